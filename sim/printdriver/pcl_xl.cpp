#include "pcl_xl.h"

#include <cstdio>
#include <cstring>

namespace printdriver::pclxl {

void Append(Bytes& out, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) out.push_back(b);
}
void AppendText(Bytes& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }
void AppendU16(Bytes& out, unsigned v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void AppendUByteArray(Bytes& out, const std::string& s) {
  if (s.size() < 256) {
    Append(out, {0xC8, 0xC0, static_cast<uint8_t>(s.size())});
  } else {
    Append(out, {0xC8, 0xC1});
    AppendU16(out, static_cast<unsigned>(s.size()));
  }
  AppendText(out, s);
}

Bytes PjlEnter(int collatedCopies) {
  Bytes out;
  AppendText(out, "\x1B%-12345X");
  if (collatedCopies > 1) AppendText(out, "@PJL SET QTY=" + std::to_string(collatedCopies) + "\r\n");
  AppendText(out, "@PJL ENTER LANGUAGE=PCLXL\r\n");
  return out;
}

void AppendTextSpacing(Bytes& out, size_t count, int advanceX, int advanceY) {
  auto array = [&](int advance, uint8_t attribute) {
    // sint16 elements, with a ubyte or uint16 count as the length needs.
    if (count < 256)
      Append(out, {0xCB, 0xC0, static_cast<uint8_t>(count)});
    else {
      Append(out, {0xCB, 0xC1});
      AppendU16(out, static_cast<unsigned>(count));
    }
    for (size_t i = 0; i < count; ++i) AppendU16(out, static_cast<unsigned>(static_cast<int16_t>(advance)));
    Append(out, {0xF8, attribute});
  };
  array(advanceX, 0xAF);                     // XSpacingData
  if (advanceY != 0) array(advanceY, 0xB0);  // YSpacingData
}

Bytes StreamHeader() {
  Bytes out;
  AppendText(out, ") HP-PCL XL;2;0;Comment KV stand-in\n");
  return out;
}

Bytes BeginSession() {
  return {0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0xC0, 0x00, 0xF8, 0x86, 0xC0, 0x00, 0xF8, 0x8F, 0x41};
}

Bytes OpenDataSource() { return {0xC0, 0x00, 0xF8, 0x88, 0xC0, 0x01, 0xF8, 0x82, 0x48}; }

Bytes CloseSession() {
  Bytes out = {0x49, 0x42};
  AppendText(out, "\x1B%-12345X");
  return out;
}

Bytes PrefixA() { return {0xC0, 0x01, 0xF8, 0x26}; }
Bytes PrefixB() { return {0xC0, 0x03, 0xF8, 0x26}; }

Bytes BeginPage(int orientation) {
  return {0xC0, static_cast<uint8_t>(orientation == 2 ? 1 : 0), 0xF8, 0x28, 0xC0, 0x02, 0xF8, 0x25, 0x43};
}

Bytes PageBody(int pageNumber) {
  Bytes out;
  char comment[32];
  std::snprintf(comment, sizeof comment, "KVPAGE %03d", pageNumber);
  // The comment names the page; the rectangle's height on the sheet shows it
  // too, cycling every 40 pages so that it stays on an A4 page at 600 dpi in
  // either orientation (4960 units high in landscape).
  Append(out, {0xC8, 0xC1});
  AppendU16(out, static_cast<unsigned>(std::string(comment).size()));
  AppendText(out, comment);
  Append(out, {0xF8, 0x81, 0x47});
  Append(out, {0xC0, 0x01, 0xF8, 0x03, 0x6A});
  Append(out, {0xC0, 0x00, 0xF8, 0x09, 0x63});
  unsigned y = 600 + 100 * static_cast<unsigned>((pageNumber - 1) % 40 + 1);
  Append(out, {0xE1});
  AppendU16(out, 600);
  AppendU16(out, y);
  AppendU16(out, 1800);
  AppendU16(out, y + 60);
  Append(out, {0xF8, 0x42, 0xA0});
  return out;
}

Bytes TextRun(const std::string& text) {
  Bytes out;
  AppendUByteArray(out, "Courier         ");
  Append(out, {0xF8, 0xA8});
  Append(out, {0xC1});
  AppendU16(out, 48);
  Append(out, {0xF8, 0xA6});
  Append(out, {0xC1});
  AppendU16(out, 277);  // Roman-8
  Append(out, {0xF8, 0xAA, 0x6F});
  Append(out, {0xD3});
  AppendU16(out, 600);
  AppendU16(out, 400);
  Append(out, {0xF8, 0x4C, 0x6B});
  AppendUByteArray(out, text);
  Append(out, {0xF8, 0xAB});
  // Courier's advance is 0.6 of its size: 29 units at 48.
  AppendTextSpacing(out, text.size(), 29, 0);
  out.push_back(0xA8);
  return out;
}

Bytes EndPage(int deviceCopies) {
  if (deviceCopies <= 1) return {0x44};
  Bytes out = {0xC1};
  AppendU16(out, static_cast<unsigned>(deviceCopies));
  Append(out, {0xF8, 0x31, 0x44});
  return out;
}

Bytes BeginOverlayStream() { return {0xC8, 0xC0, 0x03, 'K', 'V', 'O', 0xF8, 0x8B, 0x5B}; }
Bytes EndStream() { return {0x5D}; }
Bytes ExecOverlayStream() { return {0xC8, 0xC0, 0x03, 'K', 'V', 'O', 0xF8, 0x8B, 0x5E}; }

Bytes OverlayBody() {
  Bytes out;
  Append(out, {0xC8, 0xC1});
  AppendU16(out, 5);
  AppendText(out, "KVOVL");
  Append(out, {0xF8, 0x81, 0x47});
  Append(out, {0xC0, 0x01, 0xF8, 0x03, 0x6A});
  Append(out, {0xC0, 0x00, 0xF8, 0x09, 0x63});
  Append(out, {0xE1});
  for (unsigned v : {300u, 300u, 4600u, 500u}) AppendU16(out, v);
  Append(out, {0xF8, 0x42, 0xA0});
  return out;
}

Bytes BookletBeginPage(bool device, bool alternate, int rotationSelector) {
  // The sheet: landscape with the selector 1 (pages side by side), portrait
  // with the selector 2 (pages one above the other).
  uint8_t orientation = rotationSelector == 2 ? 0 : 1;
  Bytes out = {0xC0, orientation, 0xF8, 0x28, 0xC0, 0x02, 0xF8, 0x25};
  if (device) Append(out, {0xC0, 0x00, 0xF8, 0x35});
  if (alternate) Append(out, {0xC0, 0x04, 0xF8, 0x26});
  out.push_back(0x43);
  return out;
}

namespace {

// An A4 sheet at 600 units per inch, and the scale that puts an A4 page on
// half of it.
constexpr unsigned kSheetShort = 4960, kSheetLong = 7015, kHalf = 3507;
constexpr float kBookletScale = 0.7069f;

struct Placement {
  unsigned clip[4];  // the half of the sheet, in sheet units
  int originX, originY;
};

// Slot k: a portrait (0, 1) or landscape (2, 3) page in the first or second
// half. A page turned by PageAngle 90 runs up from its origin, one turned
// by 270 runs left from it (the page turns counter-clockwise on the sheet).
Placement Place(int k, int rotationSelector) {
  const bool second = k % 2 == 1;
  const bool landscapePage = k >= 2;
  if (rotationSelector != 2) {
    // Landscape sheet, halves left and right; landscape pages turn 90.
    unsigned left = second ? kHalf + 1 : 0, right = second ? kSheetLong : kHalf;
    Placement p{
        {left, 0, right, kSheetShort}, static_cast<int>(left), landscapePage ? static_cast<int>(kSheetShort) : 0};
    return p;
  }
  // Portrait sheet, halves top and bottom; portrait pages turn 270.
  unsigned top = second ? kHalf + 1 : 0, bottom = second ? kSheetLong : kHalf;
  Placement p{{0, top, kSheetShort, bottom}, landscapePage ? 0 : static_cast<int>(kSheetShort), static_cast<int>(top)};
  return p;
}

}  // namespace

Bytes SetPageOrigin(int k, int rotationSelector) {
  // The clip is reset and set to the page's half before the page is placed,
  // so that no page keeps the clip of the page placed before it on the sheet
  // and none draws over the other half.
  Placement p = Place(k, rotationSelector);
  Bytes out = {0x69, 0xC0, 0x00, 0xF8, 0x53, 0xE1};  // SetClipToPage; ClipRegion eInterior
  for (unsigned v : p.clip) AppendU16(out, v);
  Append(out, {0xF8, 0x42, 0x68, 0xD3});  // BoundingBox, SetClipRectangle
  AppendU16(out, static_cast<unsigned>(p.originX));
  AppendU16(out, static_cast<unsigned>(p.originY));
  Append(out, {0xF8, 0x2A, 0x75});
  return out;
}

Bytes SetPageRotation(int k) {
  if (k == 1) return {0xC3, 0x5A, 0x00, 0xF8, 0x29, 0x76};
  return {0xC3, 0x0E, 0x01, 0xF8, 0x29, 0x76};
}

Bytes SetPageScale() {
  uint32_t bits = 0;
  std::memcpy(&bits, &kBookletScale, sizeof bits);
  Bytes out = {0xD5};
  for (int i = 0; i < 2; ++i)
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(bits >> (8 * b)));
  Append(out, {0xF8, 0x2B, 0x77});
  return out;
}
Bytes SetClipMode() { return {0xC0, 0x00, 0xF8, 0x54, 0x7F}; }
// Not PCL XL: the plug-in keeps it and never sends it.
Bytes BorderData() { return {0xBD, 0xBD, 0xBD}; }

Bytes BookletBlock(const BookletForm& form) {
  Bytes out = {0x1B, 0xF0, 0x10, 0x00};
  int index = 0;
  auto item = [&](Bytes data) {
    if (index == form.oversizeItem) data.resize(40, 0x00);
    out.push_back(static_cast<uint8_t>(index++));
    out.push_back(static_cast<uint8_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
  };
  const int selector = form.rotationSelector;
  if (form.device) {
    item(BookletBeginPage(true, true, selector));
    item(BookletBeginPage(true, false, selector));
  } else if (form.manualDuplex) {
    Bytes first = PrefixA();
    Bytes b = PrefixB(), page = BookletBeginPage(false, false, selector);
    first.insert(first.end(), b.begin(), b.end());
    first.insert(first.end(), page.begin(), page.end());
    item(first);
  } else {
    item(BookletBeginPage(false, false, selector));
  }
  item({0x44});
  for (int k = 0; k < 4; ++k) item(SetPageOrigin(k, selector));
  item(SetPageRotation(1));
  item(SetPageRotation(2));
  item(SetPageScale());
  item(SetClipMode());
  item(BorderData());
  out.push_back(static_cast<uint8_t>(index++));
  out.push_back(static_cast<uint8_t>(form.rotationSelector));
  if (form.overlay) {
    item(ExecOverlayStream());
    item(ExecOverlayStream());
  }
  return out;
}

}  // namespace printdriver::pclxl
