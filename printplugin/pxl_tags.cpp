/*
 * Classifies single PCL XL tag bytes for the page-body check: whitespace, operators, data types
 * and array types, how wide a data type's elements are and how many a fixed type holds, and which
 * operators paint, take no attributes or open and end structure. Operator recognition rests on a
 * 256-entry name table built at compile time from one list of tags, so adding a row both makes its
 * byte an operator and gives it a name. MediaSizeInches maps a media code to its size in inches.
 */
#include "pxl_tags.h"

#include <array>

namespace pxl {
namespace {

struct OperatorRow {
  uint8_t tag;
  const char* name;
};

// Protocol classes 1.1 to 3.0.
constexpr OperatorRow kOperators[] = {
    {0x41, "BeginSession"},
    {0x42, "EndSession"},
    {0x43, "BeginPage"},
    {0x44, "EndPage"},
    {0x47, "Comment"},
    {0x48, "OpenDataSource"},
    {0x49, "CloseDataSource"},
    {0x4A, "EchoComment"},
    {0x4B, "Query"},
    {0x4C, "Diagnostic3"},
    {0x4F, "BeginFontHeader"},
    {0x50, "ReadFontHeader"},
    {0x51, "EndFontHeader"},
    {0x52, "BeginChar"},
    {0x53, "ReadChar"},
    {0x54, "EndChar"},
    {0x55, "RemoveFont"},
    {0x56, "SetCharAttributes"},
    {0x57, "SetDefaultGS"},
    {0x58, "SetColorTreatment"},
    {0x5B, "BeginStream"},
    {0x5C, "ReadStream"},
    {0x5D, "EndStream"},
    {0x5E, "ExecStream"},
    {0x5F, "RemoveStream"},
    {0x60, "PopGS"},
    {0x61, "PushGS"},
    {0x62, "SetClipReplace"},
    {0x63, "SetBrushSource"},
    {0x64, "SetCharAngle"},
    {0x65, "SetCharScale"},
    {0x66, "SetCharShear"},
    {0x67, "SetClipIntersect"},
    {0x68, "SetClipRectangle"},
    {0x69, "SetClipToPage"},
    {0x6A, "SetColorSpace"},
    {0x6B, "SetCursor"},
    {0x6C, "SetCursorRel"},
    {0x6D, "SetHalftoneMethod"},
    {0x6E, "SetFillMode"},
    {0x6F, "SetFont"},
    {0x70, "SetLineDash"},
    {0x71, "SetLineCap"},
    {0x72, "SetLineJoin"},
    {0x73, "SetMiterLimit"},
    {0x74, "SetPageDefaultCTM"},
    {0x75, "SetPageOrigin"},
    {0x76, "SetPageRotation"},
    {0x77, "SetPageScale"},
    {0x78, "SetPaintTxMode"},
    {0x79, "SetPenSource"},
    {0x7A, "SetPenWidth"},
    {0x7B, "SetROP"},
    {0x7C, "SetSourceTxMode"},
    {0x7D, "SetCharBoldValue"},
    {0x7E, "SetNeutralAxis"},
    {0x7F, "SetClipMode"},
    {0x80, "SetPathToClip"},
    {0x81, "SetCharSubMode"},
    {0x82, "BeginUserDefinedLineCap"},
    {0x83, "EndUserDefinedLineCap"},
    {0x84, "CloseSubPath"},
    {0x85, "NewPath"},
    {0x86, "PaintPath"},
    {0x91, "ArcPath"},
    {0x92, "SetColorTrapping"},
    {0x93, "BezierPath"},
    {0x94, "SetAdaptiveHalftoning"},
    {0x95, "BezierRelPath"},
    {0x96, "Chord"},
    {0x97, "ChordPath"},
    {0x98, "Ellipse"},
    {0x99, "EllipsePath"},
    {0x9B, "LinePath"},
    {0x9D, "LineRelPath"},
    {0x9E, "Pie"},
    {0x9F, "PiePath"},
    {0xA0, "Rectangle"},
    {0xA1, "RectanglePath"},
    {0xA2, "RoundRectangle"},
    {0xA3, "RoundRectanglePath"},
    {0xA8, "Text"},
    {0xA9, "TextPath"},
    {0xB0, "BeginImage"},
    {0xB1, "ReadImage"},
    {0xB2, "EndImage"},
    {0xB3, "BeginRastPattern"},
    {0xB4, "ReadRastPattern"},
    {0xB5, "EndRastPattern"},
    {0xB6, "BeginScan"},
    {0xB8, "EndScan"},
    {0xB9, "ScanLineRel"},
    {0xBF, "PassThrough"},
};

// Bytes with no row stay null, which is what IsOperator and OperatorName test; a tag listed twice
// keeps its later name.
constexpr std::array<const char*, 256> MakeNameTable() {
  std::array<const char*, 256> table{};
  for (const auto& row : kOperators) table[row.tag] = row.name;
  return table;
}
constexpr auto kNames = MakeNameTable();

}  // namespace

// Null, tab through carriage return, and space.
bool IsWhiteSpace(uint8_t b) { return b == 0x00 || (b >= 0x09 && b <= 0x0D) || b == 0x20; }

bool IsOperator(uint8_t b) { return kNames[b] != nullptr; }

bool IsPaintingOperator(uint8_t b) {
  switch (b) {
    case 0x86:  // PaintPath
    case 0x96:  // Chord
    case 0x98:  // Ellipse
    case 0x9E:  // Pie
    case 0xA0:  // Rectangle
    case 0xA2:  // RoundRectangle
    case 0xA8:  // Text
    case 0xB0:  // BeginImage
    case 0xB3:  // BeginRastPattern
    case 0xB6:  // BeginScan
      return true;
    default: return false;
  }
}

// Groups C0, D0 and E0 share the same six widths, and C8 to CD are the array forms of C0 to C5, so
// 8 is taken off their index. For example, 0xC9 gives index 1 and 2 bytes, and 0xE5 gives 4 bytes.
// Any other byte gives 0, which IsDataType reads as not a data type.
size_t ElementSize(uint8_t type) {
  static constexpr size_t kBase[6] = {1, 2, 4, 2, 4, 4};
  uint8_t group = type & 0xF0;
  uint8_t index = type & 0x0F;
  if (group == 0xC0) {
    if (index < 6) return kBase[index];
    if (index >= 8 && index < 14) return kBase[index - 8];
    return 0;
  }
  if ((group == 0xD0 || group == 0xE0) && index < 6) return kBase[index];
  return 0;
}

bool IsArrayType(uint8_t type) { return type >= 0xC8 && type <= 0xCD; }

// Reads only the low three bits, so a type and its other forms agree: 0xC3, 0xCB and 0xD3 all give
// 3.
bool IsSignedType(uint8_t type) {
  uint8_t index = type & 0x07;
  return index == 3 || index == 4;
}

bool IsRealType(uint8_t type) { return (type & 0x07) == 5; }

bool TakesNoAttributes(uint8_t op) {
  switch (op) {
    case 0x42:  // EndSession
    case 0x49:  // CloseDataSource
    case 0x51:  // EndFontHeader
    case 0x54:  // EndChar
    case 0x57:  // SetDefaultGS
    case 0x5D:  // EndStream
    case 0x60:  // PopGS
    case 0x61:  // PushGS
    case 0x69:  // SetClipToPage
    case 0x74:  // SetPageDefaultCTM
    case 0x84:  // CloseSubPath
    case 0x85:  // NewPath
    case 0x86:  // PaintPath
    case 0xB2:  // EndImage
    case 0xB5:  // EndRastPattern
    case 0xB8:  // EndScan
      return true;
    default: return false;
  }
}

// BodyProblem rejects these, since a body goes inside a page that is already open.
bool IsStructureOperator(uint8_t op) {
  switch (op) {
    case 0x41:
    case 0x42:  // BeginSession, EndSession
    case 0x43:
    case 0x44:  // BeginPage, EndPage
    case 0x48:
    case 0x49:  // OpenDataSource, CloseDataSource
    case 0x5B:
    case 0x5C:
    case 0x5D:  // BeginStream, ReadStream, EndStream
      return true;
    default: return false;
  }
}

bool MediaSizeInches(unsigned mediaSize, double& width, double& height) {
  constexpr double kMm = 1.0 / 25.4;
  switch (mediaSize) {
    case 0: width = 8.5, height = 11; return true;               // Letter
    case 1: width = 8.5, height = 14; return true;               // Legal
    case 2: width = 210 * kMm, height = 297 * kMm; return true;  // A4
    case 3: width = 7.25, height = 10.5; return true;            // Executive
    case 4: width = 11, height = 17; return true;                // Ledger
    case 5: width = 297 * kMm, height = 420 * kMm; return true;  // A3
    default: return false;
  }
}

// Arrays give 0 here because their count is read from the length that follows the type.
// BodyProblem multiplies the count by ElementSize, so 0xD1 takes 2 times 2 bytes.
size_t FixedElementCount(uint8_t type) {
  if (type >= 0xC0 && type <= 0xC5) return 1;
  if (type >= 0xD0 && type <= 0xD5) return 2;
  if (type >= 0xE0 && type <= 0xE5) return 4;
  return 0;
}

bool IsDataType(uint8_t type) { return ElementSize(type) != 0; }

// Unknown tags read as a question mark, never null.
const char* OperatorName(uint8_t b) { return kNames[b] ? kNames[b] : "?"; }

}  // namespace pxl
