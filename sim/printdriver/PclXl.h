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

}  // namespace printdriver::pclxl
