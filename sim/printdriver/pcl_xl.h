// The PCL XL pieces the driver stand-in writes (protocol class 2.0,
// little-endian binary binding).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace printdriver::pclxl {

using Bytes = std::vector<uint8_t>;

// The byte writers of the binary binding, for the stand-in's job files and
// the rendering part alike: raw bytes, text, a little-endian uint16, and a
// ubyte array with its length (ubyte or uint16 as it needs).
void Append(Bytes& out, std::initializer_list<uint8_t> bytes);
void AppendText(Bytes& out, const std::string& s);
void AppendU16(Bytes& out, unsigned v);
void AppendUByteArray(Bytes& out, const std::string& s);

// UEL, "@PJL SET QTY=N" when the device makes N collated copies, and
// "@PJL ENTER LANGUAGE=PCLXL".
Bytes PjlEnter(int collatedCopies = 1);
// The XSpacingData (and, when advanceY is not 0, YSpacingData) of a Text of
// `count` characters, each advancing by the same amount: without them an
// interpreter puts every glyph of the run on one spot.
void AppendTextSpacing(Bytes& out, size_t count, int advanceX, int advanceY);
Bytes StreamHeader();  // ") HP-PCL XL;2;0;Comment …" and LF
Bytes BeginSession();  // 600 x 600 units per inch, no error report
Bytes OpenDataSource();
Bytes CloseSession();  // CloseDataSource, EndSession, UEL
Bytes PrefixA();       // MediaSource eAutoSelect, as a lone attribute
Bytes PrefixB();       // MediaSource eMultiPurposeTray
// BeginPage with orientation (1 portrait, 2 landscape) on A4.
Bytes BeginPage(int orientation);
// The page body: a Comment "KVPAGE nnn" and a filled rectangle whose place
// tells the page.
Bytes PageBody(int pageNumber);
// Text drawn with a resident font at the top of the page.
Bytes TextRun(const std::string& text);
Bytes EndPage(int deviceCopies);  // PageCopies (uncollated copies by the device) when deviceCopies > 1
Bytes BeginOverlayStream();       // BeginStream "KVO"
Bytes EndStream();
Bytes ExecOverlayStream();  // ExecStream "KVO"
// The body of a page form made in overlay-creation mode: Comment "KVOVL" and a frame.
Bytes OverlayBody();

// The booklet block: 1B F0 10 00 and its items (index, size, data).
struct BookletForm {
  bool device = false;        // BookletKind 2: AltBeginPage and BeginPage with DuplexPageMode
  bool manualDuplex = false;  // ManualDuplex 2: the side prefixes before the BeginPage snippet
  bool overlay = false;       // OverlayMode 1: the two ExecStream items at the end
  int rotationSelector = 1;   // 1: landscape sheet, 2: portrait sheet
  int oversizeItem = -1;      // fault: this item (from 0) gets 40 data bytes
};
Bytes BookletBlock(const BookletForm& form);
// The snippets, as the block carries them; origin k places a page in one of
// the four position-and-orientation slots (0, 1: a portrait page in the
// first or second half of the sheet; 2, 3: a landscape page), clipped to
// that half. With the rotation selector 1 the sheet is landscape and
// landscape pages turn; with 2 it is portrait and portrait pages turn.
Bytes BookletBeginPage(bool device, bool alternate, int rotationSelector);
Bytes SetPageOrigin(int k, int rotationSelector);
Bytes SetPageRotation(int k);  // 1: 90 degrees, 2: 270 degrees
// The scale that puts an A4 page on half an A4 sheet.
Bytes SetPageScale();
Bytes SetClipMode();
Bytes BorderData();

}  // namespace printdriver::pclxl
