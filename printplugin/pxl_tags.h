// Tag values of the PCL XL binary stream: white space, data types, attribute
// and embedded-data prefixes, operators, and the attribute ids we look at.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pxl {

enum Tag : uint8_t {
  kBeginSession = 0x41,
  kEndSession = 0x42,
  kBeginPage = 0x43,
  kEndPage = 0x44,
  kComment = 0x47,
  kPopGS = 0x60,
  kPushGS = 0x61,
  kOpenDataSource = 0x48,
  kCloseDataSource = 0x49,
  kBeginStream = 0x5B,
  kReadStream = 0x5C,
  kEndStream = 0x5D,
  kExecStream = 0x5E,
  kRemoveStream = 0x5F,
  kSetClipReplace = 0x62,
  kSetClipIntersect = 0x67,
  kSetClipRectangle = 0x68,
  kSetClipToPage = 0x69,
  kSetCursor = 0x6B,
  kSetFont = 0x6F,
  kSetPageDefaultCTM = 0x74,
  kSetPageOrigin = 0x75,
  kSetPageRotation = 0x76,
  kSetPageScale = 0x77,
  kSetROP = 0x7B,
  kSetPathToClip = 0x80,
  kText = 0xA8,

  kUByte = 0xC0,
  kUInt16 = 0xC1,
  kUInt32 = 0xC2,
  kSInt16 = 0xC3,
  kSInt32 = 0xC4,
  kReal32 = 0xC5,
  kUByteArray = 0xC8,
  kUInt16Array = 0xC9,

  kAttrUByte = 0xF8,
  kAttrUInt16 = 0xF9,
  kDataLength = 0xFA,
  kDataLengthByte = 0xFB,
};

enum Attribute : uint16_t {
  kAttrMediaSize = 0x25,
  kAttrMediaSource = 0x26,
  kAttrOrientation = 0x28,
  kAttrPageAngle = 0x29,
  kAttrPageOrigin = 0x2A,
  kAttrPageScale = 0x2B,
  kAttrBoundingBox = 0x42,
  kAttrPoint = 0x4C,
  kAttrCommentData = 0x81,
  kAttrMeasure = 0x86,
  kAttrUnitsPerMeasure = 0x89,
  kAttrStreamName = 0x8B,
  kAttrTextData = 0xAB,
  kAttrXSpacingData = 0xAF,
};

bool IsWhiteSpace(uint8_t b);
bool IsOperator(uint8_t b);
// Operators that put marks on the page: only valid between BeginPage and EndPage.
bool IsPaintingOperator(uint8_t b);
bool IsDataType(uint8_t b);
// Size in bytes of one element of a data type, 0 for a tag that is not one.
size_t ElementSize(uint8_t type);
// Elements of a scalar (1), xy (2) or box (4) type; 0 for arrays and non-types.
size_t FixedElementCount(uint8_t type);
bool IsArrayType(uint8_t type);
bool IsSignedType(uint8_t type);
bool IsRealType(uint8_t type);
// Operators that take no attributes: a list before one is an error.
bool TakesNoAttributes(uint8_t op);
// Operators that open or end a session, data source, page or stream definition.
bool IsStructureOperator(uint8_t op);
// Width and height in inches of an enumerated MediaSize; false for one not known here.
bool MediaSizeInches(unsigned mediaSize, double& width, double& height);
const char* OperatorName(uint8_t b);

}  // namespace pxl
