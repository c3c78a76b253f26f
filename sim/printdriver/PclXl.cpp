#include "PclXl.h"

#include <cstdio>

namespace printdriver::pclxl {
namespace {

void Append(Bytes& out, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) out.push_back(b);
}
void AppendText(Bytes& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }
// The low byte comes first: 600 becomes 58 02. Values above 65535 keep only their low 16 bits.
void AppendU16(Bytes& out, unsigned v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
// A ubyte array with its length (ubyte or uint16 as it needs).
void AppendUByteArray(Bytes& out, const std::string& s) {
  // A string of 300 bytes takes the two-byte form: C8 C1 2C 01.
  if (s.size() < 256) {
    Append(out, {0xC8, 0xC0, static_cast<uint8_t>(s.size())});
  } else {
    Append(out, {0xC8, 0xC1});
    AppendU16(out, static_cast<unsigned>(s.size()));
  }
  AppendText(out, s);
}

}  // namespace

Bytes PjlEnter() {
  Bytes out;
  AppendText(out, "\x1B%-12345X@PJL ENTER LANGUAGE=PCLXL\r\n");
  return out;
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
  // Only orientation 2 gives 1 here; 1 and every other value give 0.
  return {0xC0, static_cast<uint8_t>(orientation == 2 ? 1 : 0), 0xF8, 0x28, 0xC0, 0x02, 0xF8, 0x25, 0x43};
}

Bytes PageBody(int pageNumber) {
  Bytes out;
  char comment[32];
  // %03d pads to three digits: page 7 gives "KVPAGE 007", and page 1234 gives "KVPAGE 1234".
  std::snprintf(comment, sizeof comment, "KVPAGE %03d", pageNumber);
  // The comment names the page; the rectangle's height on the sheet shows it
  // too, cycling every 64 pages so that it stays on an A4 page at 600 dpi.
  Append(out, {0xC8, 0xC1});
  AppendU16(out, static_cast<unsigned>(std::string(comment).size()));
  AppendText(out, comment);
  Append(out, {0xF8, 0x81, 0x47});
  Append(out, {0xC0, 0x01, 0xF8, 0x03, 0x6A});
  Append(out, {0xC0, 0x00, 0xF8, 0x09, 0x63});
  // Page 1 gives y 700, so the rectangle runs from 700 to 760. Page 64 gives 7000 to 7060, and
  // page 65 is back at 700.
  unsigned y = 600 + 100 * static_cast<unsigned>((pageNumber - 1) % 64 + 1);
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
  // The text goes through AppendUByteArray, so text of 256 bytes or more switches to the two-byte
  // length.
  AppendUByteArray(out, text);
  Append(out, {0xF8, 0xAB, 0xA8});
  return out;
}

Bytes EndPage(int deviceCopies) {
  // Counts of 0, 1 and below all give the lone end byte. A count of 3 gives C1 03 00 F8 31 44.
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

Bytes BookletBeginPage(bool device, bool alternate) {
  // The device part comes before the alternate part, and 0x43 is always last. With both flags set
  // the snippet is 17 bytes; with neither it equals BeginPage(2).
  Bytes out = {0xC0, 0x01, 0xF8, 0x28, 0xC0, 0x02, 0xF8, 0x25};
  if (device) Append(out, {0xC0, 0x00, 0xF8, 0x35});
  if (alternate) Append(out, {0xC0, 0x04, 0xF8, 0x26});
  out.push_back(0x43);
  return out;
}

Bytes SetPageOrigin(int k) {
  // Left and right halves of the landscape sheet; the landscape slots sit a
  // little lower so that each slot has an origin of its own.
  static const unsigned x[4] = {100, 3600, 120, 3620};
  static const unsigned y[4] = {4860, 4860, 200, 200};
  // k indexes both tables unchecked, so only 0 to 3 are valid. k = 1 gives x 3600 and y 4860.
  Bytes out = {0xD3};
  AppendU16(out, x[k]);
  AppendU16(out, y[k]);
  Append(out, {0xF8, 0x2A, 0x75});
  return out;
}

Bytes SetPageRotation(int k) {
  // Every k other than 1, 2 included, gives the second form.
  if (k == 1) return {0xC3, 0x5A, 0x00, 0xF8, 0x29, 0x76};
  return {0xC3, 0x0E, 0x01, 0xF8, 0x29, 0x76};
}

Bytes SetPageScale() { return {0xD5, 0xF3, 0x04, 0x35, 0x3F, 0xF3, 0x04, 0x35, 0x3F, 0xF8, 0x2B, 0x77}; }
Bytes SetClipMode() { return {0xC0, 0x00, 0xF8, 0x54, 0x7F}; }
// Not PCL XL: the plug-in keeps it and never sends it.
Bytes BorderData() { return {0xBD, 0xBD, 0xBD}; }

Bytes BookletBlock(const BookletForm& form) {
  Bytes out = {0x1B, 0xF0, 0x10, 0x00};
  int index = 0;
  auto item = [&](Bytes data) {
    // resize pads short data with zero bytes or cuts longer data down, and the size byte then
    // reads 40.
    if (index == form.oversizeItem) data.resize(40, 0x00);
    out.push_back(static_cast<uint8_t>(index++));
    // The size is kept in one byte.
    out.push_back(static_cast<uint8_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
  };
  // device takes precedence over manualDuplex when both are set.
  if (form.device) {
    item(BookletBeginPage(true, true));
    item(BookletBeginPage(true, false));
  } else if (form.manualDuplex) {
    Bytes first = PrefixA();
    Bytes b = PrefixB(), page = BookletBeginPage(false, false);
    first.insert(first.end(), b.begin(), b.end());
    first.insert(first.end(), page.begin(), page.end());
    item(first);
  } else {
    item(BookletBeginPage(false, false));
  }
  item({0x44});
  // The origins are items 3 to 6 in the device form and items 2 to 5 otherwise, so an oversizeItem
  // number means a different item in each form.
  for (int k = 0; k < 4; ++k) item(SetPageOrigin(k));
  item(SetPageRotation(1));
  item(SetPageRotation(2));
  item(SetPageScale());
  item(SetClipMode());
  item(BorderData());
  // The selector takes the next index, but its value has no size byte and never passes through
  // item, so oversizeItem does not touch it.
  out.push_back(static_cast<uint8_t>(index++));
  out.push_back(static_cast<uint8_t>(form.rotationSelector));
  if (form.overlay) {
    // Without device these two items take indexes 12 and 13; with device, 13 and 14.
    item(ExecOverlayStream());
    item(ExecOverlayStream());
  }
  return out;
}

}  // namespace printdriver::pclxl
