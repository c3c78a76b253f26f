/*
 * Describes the driver's settings block as a fixed table of named fields, each with an offset, a
 * type and a byte width, and edits a 1625-byte buffer through that table. FindSettingsField turns
 * a name into its table entry, and the SettingsBlock methods read and write fields in place by
 * offset: numbers little-endian and cut to the field's width, texts zero-filled and
 * zero-terminated. The constructor zeroes the buffer and then writes the public part's defaults
 * through these same methods.
 */
#include "settings_block.h"

#include <cstdlib>

namespace printdriver {

// The table is a function-local static, built on the first call and shared by every later lookup.
const std::vector<SettingsField>& SettingsFields() {
  using F = SettingsField;
  static const std::vector<SettingsField> fields = {
      {"dmDeviceName", 0, F::kWide, 64},
      {"dmSpecVersion", 64, F::kU16, 2},
      {"dmDriverVersion", 66, F::kU16, 2},
      {"dmSize", 68, F::kU16, 2},
      {"dmDriverExtra", 70, F::kU16, 2},
      {"dmFields", 72, F::kU32, 4},
      {"dmOrientation", 76, F::kI16, 2},
      {"dmPaperSize", 78, F::kI16, 2},
      {"dmScale", 84, F::kI16, 2},
      {"dmCopies", 86, F::kI16, 2},
      {"OhpMedia", 334, F::kU16, 2},
      {"OhpInterleave", 336, F::kI16, 2},
      {"OverlayAskMode", 360, F::kU16, 2},
      {"TextOutCapture", 624, F::kU16, 2},
      {"TextOutMode", 626, F::kU16, 2},
      {"WatermarkSizeSnap", 628, F::kU16, 2},
      {"BookletOn", 632, F::kU16, 2},
      {"NoClipToPage", 634, F::kU16, 2},
      {"OverlayName", 640, F::kAnsi, 260},
      {"OverlayMode", 900, F::kU16, 2},
      {"ManualDuplex", 902, F::kU16, 2},
      {"InstructionPage", 904, F::kI16, 2},
      {"SecondPassOrder", 906, F::kU16, 2},
      {"PageOrder", 914, F::kU16, 2},
      {"Collate", 916, F::kU16, 2},
      {"DeviceCopies", 994, F::kU16, 2},
      {"BSheetFirst", 996, F::kU16, 2},
      {"AskOverlayPrint", 998, F::kU16, 2},
      {"BookletKind", 1000, F::kU16, 2},
      {"FirstSheetVariant", 1002, F::kU16, 2},
      {"WatermarkOn", 1004, F::kU16, 2},
      {"WatermarkText", 1006, F::kAnsi, 80},
      {"WatermarkSize", 1086, F::kI16, 2},
      {"WatermarkAngle", 1088, F::kI16, 2},
      {"NestedJob", 1090, F::kU16, 2},
      {"WatermarkFace", 1092, F::kAnsi, 32},
      {"WatermarkOffsetX", 1124, F::kI16, 2},
      {"WatermarkOffsetY", 1126, F::kI16, 2},
      {"WatermarkOutline", 1130, F::kU16, 2},
      {"WatermarkFirstPage", 1132, F::kU16, 2},
      {"WatermarkColor", 1134, F::kU32, 4},
      {"WatermarkWeight", 1140, F::kI32, 4},
      {"WatermarkItalic", 1144, F::kU8, 1},
      {"UserId", 1407, F::kAnsi, 174},
      {"BookletBinding", 1581, F::kU16, 2},
  };
  return fields;
}

// Linear search by exact name; the first matching entry wins, and an unknown name gives nullptr,
// which every caller treats as a refusal.
const SettingsField* FindSettingsField(const std::string& name) {
  for (const auto& f : SettingsFields())
    if (name == f.name) return &f;
  return nullptr;
}

// The public part's size and the driver's part add up to the whole block: 220 + 1405 = 1625. A
// device name that does not fit dmDeviceName is refused by Set, and the field then stays all zero.
SettingsBlock::SettingsBlock(const std::string& printerName) : bytes_(kSettingsBlockSize, 0) {
  Set("dmDeviceName", printerName);
  SetNumber("dmSpecVersion", 0x0401);
  SetNumber("dmSize", 220);
  SetNumber("dmDriverExtra", kSettingsBlockSize - 220);
  SetNumber("dmOrientation", 1);
  SetNumber("dmPaperSize", 9);  // A4
  SetNumber("dmScale", 100);
  SetNumber("dmCopies", 1);
}

// Only the field's low bytes are written, least significant first, so an out-of-range value is
// truncated. For example, -1 in a two-byte field becomes FF FF.
void SettingsBlock::SetNumber(const std::string& name, long value) {
  const SettingsField* f = FindSettingsField(name);
  if (!f || f->type == SettingsField::kWide || f->type == SettingsField::kAnsi) return;
  auto v = static_cast<unsigned long>(value);
  for (size_t i = 0; i < f->width; ++i) bytes_[f->offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Text fields read as 0. The signed types are sign-extended from their width, so FF FF reads as -1
// for kI16 but 65535 for kU16.
long SettingsBlock::Number(const std::string& name) const {
  const SettingsField* f = FindSettingsField(name);
  if (!f || f->type == SettingsField::kWide || f->type == SettingsField::kAnsi) return 0;
  unsigned long v = 0;
  for (size_t i = 0; i < f->width; ++i) v |= static_cast<unsigned long>(bytes_[f->offset + i]) << (8 * i);
  switch (f->type) {
    case SettingsField::kI16: return static_cast<int16_t>(v);
    case SettingsField::kI32: return static_cast<int32_t>(v);
    default: return static_cast<long>(v);
  }
}

bool SettingsBlock::Set(const std::string& name, const std::string& value) {
  const SettingsField* f = FindSettingsField(name);
  if (!f) return false;
  if (f->type == SettingsField::kWide || f->type == SettingsField::kAnsi) {
    // A wide field stores each character in the low byte of a two-byte unit, with a zero high
    // byte. dmDeviceName's 64 bytes therefore hold at most 31 characters plus the terminator;
    // "PCL6 Printer" needs (12 + 1) x 2 = 26 bytes.
    size_t unit = f->type == SettingsField::kWide ? 2 : 1;
    // Text fields stay zero-terminated inside their width.
    if ((value.size() + 1) * unit > f->width) return false;
    // The whole field is cleared first, so a shorter text leaves no bytes of an earlier, longer
    // one.
    for (size_t i = 0; i < f->width; ++i) bytes_[f->offset + i] = 0;
    for (size_t i = 0; i < value.size(); ++i) bytes_[f->offset + i * unit] = static_cast<uint8_t>(value[i]);
    return true;
  }
  char* end = nullptr;
  // Base 0 accepts a 0x prefix for hex and a leading 0 for octal. The whole string must be
  // consumed, so "12 " or "12a" is refused.
  long v = std::strtol(value.c_str(), &end, 0);
  if (value.empty() || *end) return false;
  SetNumber(name, v);
  return true;
}

}  // namespace printdriver
