// The check of a page body: the PCL XL bytes of a watermark or overlay file,
// which go into the middle of another job's pages.
#include "page_body.h"

#include "local_alloc.h"
#include "pxl_tags.h"

namespace {

constexpr BYTE kPushGS = 0x61;
constexpr BYTE kPopGS = 0x60;

unsigned long LittleEndian(const BYTE* p, size_t n) {
  unsigned long v = 0;
  for (size_t i = 0; i < n; ++i) v |= static_cast<unsigned long>(p[i]) << (8 * i);
  return v;
}

}  // namespace

KvString BodyProblem(const BYTE* data, DWORD size) {
  if (size == 0) return "the file is empty";
  size_t at = 0;
  int saved = 0;
  // The body goes in at the start of a page, which has no font: a Text
  // needs a SetFont of the body before it, not inside a state popped since.
  bool font = false;
  KvVector<bool> savedFont;
  bool value = false;       // a data value waits for its attribute id
  bool attributes = false;  // an attribute list waits for its operator
  bool afterOperator = false;
  auto cut = [&](size_t need) { return need > size - at; };
  auto where = [&](size_t byte) { return " at byte " + KvDecimal(byte); };
  while (at < size) {
    BYTE b = data[at];
    if (pxl::IsWhiteSpace(b)) {
      ++at;
    } else if (b == 0x1B) {
      return "an escape" + where(at);
    } else if (pxl::IsDataType(b)) {
      if (value) return "a data value without an attribute id" + where(at);
      size_t count = pxl::FixedElementCount(b);
      ++at;
      if (pxl::IsArrayType(b)) {
        if (cut(1)) return "a value cut short";
        BYTE lengthType = data[at];
        size_t width = lengthType == 0xC0 ? 1 : lengthType == 0xC1 ? 2 : 0;
        if (width == 0) return "an array length that is not ubyte or uint16" + where(at);
        if (cut(1 + width)) return "a value cut short";
        count = LittleEndian(data + at + 1, width);
        at += 1 + width;
      }
      if (cut(count * pxl::ElementSize(b))) return "a value cut short";
      at += count * pxl::ElementSize(b);
      value = true;
      afterOperator = false;
    } else if (b == 0xF8 || b == 0xF9) {
      if (!value) return "an attribute id without a value" + where(at);
      if (cut(b == 0xF8 ? 2 : 3)) return "an attribute id cut short";
      at += b == 0xF8 ? 2 : 3;
      value = false;
      attributes = true;
    } else if (b == 0xFA || b == 0xFB) {
      if (!afterOperator) return "embedded data that does not follow an operator" + where(at);
      size_t width = b == 0xFA ? 4 : 1;
      if (cut(1 + width)) return "embedded data cut short";
      unsigned long length = LittleEndian(data + at + 1, width);
      at += 1 + width;
      if (cut(length)) return "embedded data cut short";
      at += length;
      afterOperator = false;
    } else if (pxl::IsOperator(b)) {
      if (value) return "a data value without an attribute id" + where(at);
      if (pxl::IsStructureOperator(b)) return "an operator that opens or ends a page, session or stream" + where(at);
      if (b == kPushGS) {
        ++saved;
        savedFont.push_back(font);
      }
      if (b == kPopGS) {
        if (--saved < 0) return "PopGS without PushGS" + where(at);
        font = savedFont.back();
        savedFont.pop_back();
      }
      if (b == pxl::kSetFont) font = true;
      if (b == pxl::kText && !font) return "Text with no font set before it" + where(at);
      ++at;
      attributes = false;
      afterOperator = true;
    } else {
      return "an unknown tag" + where(at);
    }
  }
  if (value) return "a data value without an attribute id at the end";
  if (attributes) return "an attribute list without an operator at the end";
  if (saved != 0) return "PushGS without PopGS";
  return {};
}
