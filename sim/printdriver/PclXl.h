// The PCL XL pieces the driver stand-in writes (protocol class 2.0,
// little-endian binary binding).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace printdriver::pclxl {

using Bytes = std::vector<uint8_t>;

Bytes PjlEnter();                 // UEL and "@PJL ENTER LANGUAGE=PCLXL"
Bytes StreamHeader();             // ") HP-PCL XL;2;0;Comment …" and LF
Bytes BeginSession();             // 600 x 600 units per inch, no error report
Bytes OpenDataSource();
Bytes CloseSession();             // CloseDataSource, EndSession, UEL
Bytes PrefixA();                  // MediaSource eAutoSelect, as a lone attribute
Bytes PrefixB();                  // MediaSource eMultiPurposeTray
// BeginPage with orientation (1 portrait, 2 landscape) on A4.
Bytes BeginPage(int orientation);
// The page body: a Comment "KVPAGE nnn" and a filled rectangle whose place
// tells the page.
Bytes PageBody(int pageNumber);
// Text drawn with a resident font at the top of the page.
Bytes TextRun(const std::string& text);
Bytes EndPage(int deviceCopies);  // PageCopies when deviceCopies > 1
Bytes BeginOverlayStream();       // BeginStream "KVO"
Bytes EndStream();
Bytes ExecOverlayStream();        // ExecStream "KVO"
// The body of a page form made in overlay-creation mode: Comment "KVOVL" and a frame.
Bytes OverlayBody();

// The booklet block: 1B F0 10 00 and its items (index, size, data).
struct BookletForm {
  bool device = false;        // BookletKind 2: AltBeginPage and BeginPage with DuplexPageMode
  bool manualDuplex = false;  // ManualDuplex 2: the side prefixes before the BeginPage snippet
  bool overlay = false;       // OverlayMode 1: the two ExecStream items at the end
  int rotationSelector = 2;
  int oversizeItem = -1;      // fault: this item (from 0) gets 40 data bytes
};
Bytes BookletBlock(const BookletForm& form);
// The snippets, as the block carries them; origin k places a page in one of
// the four position-and-orientation slots.
Bytes BookletBeginPage(bool device, bool alternate);
Bytes SetPageOrigin(int k);
Bytes SetPageRotation(int k);  // 1: 90 degrees, 2: 270 degrees
Bytes SetPageScale();
Bytes SetClipMode();
Bytes BorderData();

}  // namespace printdriver::pclxl
