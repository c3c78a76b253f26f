// The PCL XL checker against real PCL XL from Ghostscript's pxlmono device,
// against the driver stand-in's streams, and against broken streams.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "job_stream.h"
#include "pcl_xl.h"
#include "pxl_check.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Reads a file as raw bytes; a file that cannot be opened gives an empty vector.
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Creates a unique folder under the system temp directory and removes it, with everything in it,
// when the object goes.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "pxlcheck-XXXXXX").string();
    // mkdtemp fills in the X characters inside the string's own buffer, which data() exposes as
    // writable.
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Ghostscript (which scripts/setup installs) renders a PostScript program to
// PCL XL with its pxlmono device.
Bytes Ghostscript(const TempDir& dir, const std::string& postscript, const std::string& options = "") {
  fs::path in = dir.path() / "in.ps", out = dir.path() / "out.pxl";
  std::ofstream(in) << postscript;
  // options is spliced in before the output file so a caller can add switches; all of gs's output
  // is discarded, leaving the exit status as the only sign of trouble.
  std::string command = "gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pxlmono -sPAPERSIZE=a4 " + options +
                        " -sOutputFile=" + out.string() + " " + in.string() + " > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  // If gs failed, the output file may be missing and the bytes empty, which the callers check.
  return ReadFile(out);
}

// Three showpage calls make three pages: text and a filled rectangle, text and an 8 by 8 image,
// then a stroked triangle and text.
const char kThreePages[] = R"(%!PS
/Helvetica findfont 24 scalefont setfont
72 720 moveto (Page one) show 100 100 200 200 rectfill showpage
72 720 moveto (Page two) show
gsave 100 300 translate 200 200 scale 8 8 8 [8 0 0 8 0 0]
{<00ff00ff00ff00ff ff00ff00ff00ff00 00ff00ff00ff00ff ff00ff00ff00ff00
  00ff00ff00ff00ff ff00ff00ff00ff00 00ff00ff00ff00ff ff00ff00ff00ff00>} image grestore showpage
newpath 100 100 moveto 300 400 lineto 500 100 lineto closepath 5 setlinewidth stroke
72 720 moveto (Page three) show showpage
)";

TEST(PxlCheckGhostscriptTest, AcceptsPxlmonoOutputAndListsItsPages) {
  TempDir dir;
  Bytes pxl = Ghostscript(dir, kThreePages);
  ASSERT_FALSE(pxl.empty());
  pxl::Report report = pxl::Check(pxl);
  ASSERT_TRUE(report.ok()) << pxl::FormatReport(report);
  ASSERT_EQ(report.streams.size(), 1u);
  // One stream holding the three pages, each with a mediaSource of 0 or more.
  ASSERT_EQ(report.AllPages().size(), 3u);
  for (const pxl::PageInfo& page : report.AllPages()) EXPECT_GE(page.mediaSource, 0);
}

TEST(PxlCheckGhostscriptTest, FindsDamageInPxlmonoOutput) {
  TempDir dir;
  Bytes pxl = Ghostscript(dir, kThreePages);
  ASSERT_GT(pxl.size(), 200u);
  // Cut anywhere inside the PCL XL stream: never accepted, never out of bounds.
  for (size_t cut = 100; cut < pxl.size() - 1; cut += 97) {
    Bytes shorter(pxl.begin(), pxl.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_FALSE(pxl::Check(shorter).ok()) << "cut at " << cut;
  }
  Bytes noEnd = pxl;
  // Searches from the back for the last 0x42 byte and replaces it with 0x45, so the error names
  // that tag.
  auto endSession = std::find(noEnd.rbegin(), noEnd.rend(), 0x42);
  ASSERT_NE(endSession, noEnd.rend());
  *endSession = 0x45;  // no operator has this tag
  pxl::Report report = pxl::Check(noEnd);
  EXPECT_FALSE(report.ok());
  EXPECT_EQ(report.error, "unknown tag 0x45");
}

TEST(PxlCheckStandInTest, ListsTheStandInPagesWithComments) {
  printdriver::JobDescription job;
  std::string error;
  // The parser fills job and, on failure, puts its reason in error, which the assertion prints.
  ASSERT_TRUE(printdriver::ParseDescription({"pages=3", "orientation=1,2", "text.2=Hello"}, job, error)) << error;
  Bytes stream;
  std::vector<printdriver::JobRecord> records = printdriver::RenderJob(job);
  // Starts at 1, so records[0] is never added; marker records are left out because by default the
  // checker refuses escapes inside the stream.
  for (size_t i = 1; i < records.size(); ++i) {
    const auto& w = records[i].bytes;
    if (w.size() >= 3 && w[0] == 0x1B && w[1] == 0xF0 && w[2] == 0x10) continue;  // the driver's page markers
    stream.insert(stream.end(), w.begin(), w.end());
  }
  pxl::Report report = pxl::Check(stream);
  ASSERT_TRUE(report.ok()) << pxl::FormatReport(report);
  // "-" stands where the stream sets no media source; each page carries its own comment.
  EXPECT_EQ(pxl::FormatReport(report),
            "page 1 media-source=- comment=\"KVPAGE 001\"\n"
            "page 2 media-source=- comment=\"KVPAGE 002\"\n"
            "page 3 media-source=- comment=\"KVPAGE 003\"\n");
}

// A small well-formed stream: UEL, PJL, header, session, one page with a
// prefix before BeginPage, close.
Bytes Stream(const Bytes& body) {
  // UEL, the PJL line entering PCL XL, then the stream header line opening with ")".
  std::string head = "\x1B%-12345X@PJL ENTER LANGUAGE=PCLXL\r\n) HP-PCL XL;2;0;Comment test\n";
  Bytes out(head.begin(), head.end());
  Bytes session = {0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0x41, 0xC0, 0x00, 0xF8, 0x88, 0x48};
  out.insert(out.end(), session.begin(), session.end());
  out.insert(out.end(), body.begin(), body.end());
  // With the 9-byte UEL after it, every Stream ends in these same 11 bytes, which the broken cases
  // below cut or edit.
  Bytes close = {0x49, 0x42};
  out.insert(out.end(), close.begin(), close.end());
  std::string uel = "\x1B%-12345X";
  out.insert(out.end(), uel.begin(), uel.end());
  return out;
}

// The first row is 9 bytes, so index 9 falls right after BeginPage, while index 4 falls partway
// through the bytes before it.
const Bytes kPage = {0xC0, 0x01, 0xF8, 0x26, 0xC0, 0x00, 0xF8, 0x28, 0x43,  // BeginPage
                     0xC8, 0xC0, 0x03, 'a',  'b',  'c',  0xF8, 0x81, 0x47,  // Comment
                     0xE1, 0x10, 0x00, 0x10, 0x00, 0x20, 0x00, 0x20, 0x00,
                     0xF8, 0x42, 0xA0, 0x44};  // Rectangle, EndPage

// Takes body by value and returns the copy with insert placed before index at.
Bytes With(Bytes body, size_t at, const Bytes& insert) {
  body.insert(body.begin() + static_cast<std::ptrdiff_t>(at), insert.begin(), insert.end());
  return body;
}

TEST(PxlCheckTest, WellFormedStreamPasses) {
  pxl::Report report = pxl::Check(Stream(kPage));
  ASSERT_TRUE(report.ok()) << report.error;
  // media-source=1 and the comment "abc" both come from kPage.
  EXPECT_EQ(pxl::FormatReport(report), "page 1 media-source=1 comment=\"abc\"\n");
}

TEST(PxlCheckTest, TwoStreamsInOneFile) {
  Bytes both = Stream(kPage), second = Stream(kPage);
  // Two complete streams back to back; the report marks where the second starts with "stream 2"
  // and keeps counting pages across both.
  both.insert(both.end(), second.begin(), second.end());
  pxl::Report report = pxl::Check(both);
  ASSERT_TRUE(report.ok()) << report.error;
  EXPECT_EQ(pxl::FormatReport(report),
            "page 1 media-source=1 comment=\"abc\"\nstream 2\npage 2 media-source=1 comment=\"abc\"\n");
}

// A stream the checker must refuse, with the exact error expected.
struct BrokenCase {
  const char* name;
  Bytes stream;
  const char* error;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class PxlBrokenTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(PxlBrokenTest, IsRefusedWithItsReason) {
  pxl::Report report = pxl::Check(GetParam().stream);
  EXPECT_FALSE(report.ok());
  // An exact match, so any change in wording breaks these cases.
  EXPECT_EQ(report.error, GetParam().error);
}

// Removes the first front bytes.
Bytes Dropped(Bytes b, size_t front) {
  b.erase(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(front));
  return b;
}

// Without the byte `back` places before the end.
Bytes ErasedFromEnd(Bytes b, size_t back) {
  // Erases that one byte only.
  b.erase(b.end() - static_cast<std::ptrdiff_t>(back));
  return b;
}

// Drops the last drop bytes; 0 leaves the stream whole.
Bytes Truncated(Bytes b, size_t drop) {
  b.resize(b.size() - drop);
  return b;
}

// Against Stream's layout: NoUel drops exactly the leading 9-byte UEL; NoEndSession erases the
// 10th byte from the end, the second close byte, so UEL follows the first; Truncated drops 12, the
// 11-byte trailer plus kPage's last byte; TruncatedValue drops 11, so the stream ends with its
// short body; EndPageAfterTheSession inserts just before the final UEL; EmbeddedDataPastTheEnd
// truncates by 0, so only its inserted bytes cause the error.
INSTANTIATE_TEST_SUITE_P(
    Streams, PxlBrokenTest,
    ::testing::Values(
        BrokenCase{"NoUel", Dropped(Stream(kPage), 9), "the stream does not begin with UEL"},
        BrokenCase{"NoEndSession", ErasedFromEnd(Stream(kPage), 10), "UEL before EndSession"},
        BrokenCase{"Truncated", Truncated(Stream(kPage), 12), "stream ends before EndSession"},
        BrokenCase{"TruncatedValue", Truncated(Stream(Bytes{0xC0, 0x00, 0xF8, 0x28, 0x43, 0xE1, 0x10}), 11),
                   "truncated data value"},
        BrokenCase{"RepeatedAttribute", Stream(With(kPage, 0, {0xC0, 0x03, 0xF8, 0x26})),
                   "attribute repeated in one attribute list"},
        BrokenCase{"ValueWithoutAttribute", Stream(With(kPage, 0, {0xC0, 0x03})), "data value without an attribute id"},
        BrokenCase{"AttributeWithoutValue", Stream(With(kPage, 0, {0xF8, 0x26})), "attribute id without a value"},
        BrokenCase{"EndPageWithoutBeginPage", Stream(Bytes{0x44}), "EndPage without BeginPage"},
        // What a booklet side running past the job's trailer leaves: GhostPCL
        // stops with IllegalOperatorSequence.
        BrokenCase{"EndPageAfterTheSession", With(Stream(kPage), Stream(kPage).size() - 9, {0x44}),
                   "data after EndSession"},
        BrokenCase{"SessionClosedInsideAPage", Stream(Bytes(kPage.begin(), kPage.end() - 1)),
                   "CloseDataSource inside a page"},
        BrokenCase{"PageInsidePage", Stream(With(kPage, 9, {0x43})), "BeginPage inside a page"},
        BrokenCase{"PaintingOutsideAPage", Stream(Bytes{0xE1, 1, 0, 1, 0, 2, 0, 2, 0, 0xF8, 0x42, 0xA0}),
                   "Rectangle outside a page"},
        BrokenCase{"UndefinedStream", Stream(With(kPage, 9, {0xC8, 0xC0, 0x01, 'X', 0xF8, 0x8B, 0x5E})),
                   "ExecStream of a stream not defined before: \"X\""},
        BrokenCase{"EmbeddedDataOutOfPlace", Stream(With(kPage, 4, {0xFB, 0x01, 0x00})),
                   "embedded data that does not follow an operator"},
        BrokenCase{"EmbeddedDataPastTheEnd", Truncated(Stream(With(kPage, 9, {0xFA, 0xFF, 0xFF, 0xFF, 0x7F})), 0),
                   "truncated embedded data"},
        BrokenCase{"UnknownTag", Stream(With(kPage, 9, {0x45})), "unknown tag 0x45"},
        BrokenCase{"NotPclXl",
                   Bytes{0x1B, '%', '-', '1', '2', '3', '4', '5', 'X', '@', 'P', 'J', 'L', ' ', 'E', 'N', 'T',
                         'E',  'R', ' ', 'L', 'A', 'N', 'G', 'U', 'A', 'G', 'E', '=', 'P', 'C', 'L', '\n'},
                   "PJL enters a language other than PCL XL"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- what a real interpreter rejects or draws off the page ----

// A landscape A4 sheet (7016 x 4961 units at 600 per inch) whose page is
// placed by `placement` and then paints `paint`.
Bytes Sheet(const Bytes& placement, const Bytes& paint) {
  // The sheet's own attribute list and BeginPage come first, then placement and paint, then the
  // byte kPage also ends with, labelled EndPage there.
  Bytes page = {0xC0, 0x01, 0xF8, 0x28, 0xC0, 0x02, 0xF8, 0x25, 0x43};
  page.insert(page.end(), placement.begin(), placement.end());
  page.insert(page.end(), paint.begin(), paint.end());
  page.push_back(0x44);
  return Stream(page);
}

Bytes Origin(unsigned x, unsigned y) {
  // x and y are packed low byte first, so Origin(3508, 0) writes 0xB4, 0x0D, 0, 0; values above
  // 65535 lose their high bits.
  return {0xD3, uint8_t(x), uint8_t(x >> 8), uint8_t(y), uint8_t(y >> 8), 0xF8, 0x2A, 0x75};
}
// The angle is packed low byte first, as in Origin.
Bytes Rotation(unsigned degrees) { return {0xC3, uint8_t(degrees), uint8_t(degrees >> 8), 0xF8, 0x29, 0x76}; }
// SetPageScale 0.7069 in x and y.
const Bytes kHalfScale = {0xD5, 0x66, 0xF7, 0x34, 0x3F, 0x66, 0xF7, 0x34, 0x3F, 0xF8, 0x2B, 0x77};
// A Rectangle of a portrait page's body, near its foot.
const Bytes kLowRectangle = {0xE1, 0x58, 0x02, 0xBC, 0x02, 0x08, 0x07, 0x58, 0x1B, 0xF8, 0x42, 0xA0};
const Bytes kClipLeftHalf = {0xC0, 0x00, 0xF8, 0x53, 0xE1, 0, 0, 0, 0, 0xB3, 0x0D, 0x60, 0x13, 0xF8, 0x42, 0x68};

// Concatenates the parts in the order given.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// SetFont: the resident Courier at 48 units, Roman-8.
const Bytes kCourier = {0xC8, 0xC0, 0x10, 'C',  'o',  'u',  'r',  'i',  'e',  'r',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',
                        ' ',  ' ',  ' ',  0xF8, 0xA8, 0xC1, 0x30, 0x00, 0xF8, 0xA6, 0xC1, 0x15, 0x01, 0xF8, 0xAA, 0x6F};
// A single character, which needs no spacing data, as OneCharacterNeedsNoSpacing shows.
const Bytes kTextA = {0xC8, 0xC0, 0x01, 'A', 0xF8, 0xAB, 0xA8};

struct PlacementCase {
  const char* name;
  Bytes stream;
  const char* error;  // "" when it passes
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class PxlPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PxlPlacementTest, IsCheckedAsAnInterpreterDrawsIt) {
  pxl::Report report = pxl::Check(GetParam().stream);
  // Compared even for cases that pass, since a pass leaves error empty.
  EXPECT_EQ(report.error, GetParam().error);
}

// The 0.7069 scale fits a portrait page on half the landscape sheet: 7016 × 0.7069 ≈ 4960, within
// the 4961 height, and 4961 × 0.7069 ≈ 3507, within the 3508 half width, so Origin(3508, 0) starts
// the right half. Unscaled, the low rectangle reaches y 7000, past 4961. ClipResetForTheNextPage
// differs from ClipOfThePreviousPage only by the added 0x69 byte.
INSTANTIATE_TEST_SUITE_P(
    Pages, PxlPlacementTest,
    ::testing::Values(
        PlacementCase{"PortraitPageOnTheLeftHalf", Sheet(Join({Origin(0, 0), kHalfScale}), kLowRectangle), ""},
        PlacementCase{"PortraitPageOnTheRightHalf", Sheet(Join({Origin(3508, 0), kHalfScale}), kLowRectangle), ""},
        // The page turned counter-clockwise runs up from its origin.
        PlacementCase{"TurnedAtTheFoot", Sheet(Join({Origin(0, 4960), Rotation(90), kHalfScale}), kLowRectangle), ""},
        // Turned 270 degrees at the foot of the sheet the page runs down and left, off the sheet.
        PlacementCase{"TurnedOffTheSheet", Sheet(Join({Origin(100, 4860), Rotation(270), kHalfScale}), kLowRectangle),
                      "Rectangle drawn off the page at (-395, 5284) on media of 7016 x 4961"},
        PlacementCase{"UnscaledPortraitPage", Sheet({}, kLowRectangle),
                      "Rectangle drawn off the page at (600, 7000) on media of 7016 x 4961"},
        PlacementCase{"TextPositionOffTheSheet", Sheet({}, {0xD3, 0x10, 0x00, 0x70, 0x17, 0xF8, 0x4C, 0x6B}),
                      "a text position drawn off the page at (16, 6000) on media of 7016 x 4961"},
        PlacementCase{"TextWithoutSpacing", Sheet(kCourier, {0xC8, 0xC0, 0x02, 'A', 'B', 0xF8, 0xAB, 0xA8}),
                      "Text of 2 characters without XSpacingData"},
        PlacementCase{
            "TextWithSpacing",
            Sheet(kCourier, {0xC8, 0xC0, 0x02, 'A', 'B', 0xF8, 0xAB, 0xC8, 0xC0, 0x02, 29, 29, 0xF8, 0xAF, 0xA8}), ""},
        PlacementCase{"OneCharacterNeedsNoSpacing", Sheet(kCourier, kTextA), ""},
        // GhostPCL stops the page with NoCurrentFont: no font is chosen at
        // BeginPage, and a font chosen inside PushGS goes at its PopGS.
        PlacementCase{"TextWithNoFont", Sheet({}, kTextA), "Text with no current font (NoCurrentFont)"},
        PlacementCase{"FontOfAPoppedState", Sheet(Join({{0x61}, kCourier, {0x60}}), kTextA),
                      "Text with no current font (NoCurrentFont)"},
        PlacementCase{"FontKeptInsideAPushedState", Sheet(Join({kCourier, {0x61}}), Join({kTextA, {0x60}})), ""},
        // The second page of a side painted inside the clip set for the first.
        PlacementCase{
            "ClipOfThePreviousPage",
            Sheet(Join({kClipLeftHalf, kHalfScale, {0x74}, Origin(3508, 0), kHalfScale}), kLowRectangle),
            "Rectangle with the clip of the previous page placement (SetPageDefaultCTM without SetClipToPage)"},
        PlacementCase{
            "ClipResetForTheNextPage",
            Sheet(Join({kClipLeftHalf, kHalfScale, {0x74, 0x69}, Origin(3508, 0), kHalfScale}), kLowRectangle), ""},
        // A real interpreter rejects the attribute list a dangling watermark leaves before PopGS.
        PlacementCase{"AttributesForPopGS", Sheet({0x61, 0xC0, 0x01, 0xF8, 0x26, 0x60}, {}),
                      "PopGS takes no attributes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PxlCheckTest, ListsEveryPageCommentOfABookletSide) {
  Bytes side = {0xC0, 0x01, 0xF8, 0x26, 0x43, 0xC8, 0xC0, 0x01, '8',  0xF8, 0x81,
                0x47, 0x74, 0xC8, 0xC0, 0x01, '1',  0xF8, 0x81, 0x47, 0x44};
  // One page holding two Comment operators.
  pxl::Report report = pxl::Check(Stream(side));
  ASSERT_TRUE(report.ok()) << report.error;
  // Both comments are listed on that page's line, in stream order.
  EXPECT_EQ(pxl::FormatReport(report), "page 1 media-source=1 comment=\"8\" comment=\"1\"\n");
}

// ---- page bodies: overlay and watermark files ----

struct BodyCase {
  const char* name;
  Bytes body;
  const char* error;  // "" when it passes
};

void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }

class PxlBodyTest : public ::testing::TestWithParam<BodyCase> {};

TEST_P(PxlBodyTest, IsCheckedAsAPageBody) {
  pxl::Options options;
  // The bytes are checked as something placed into a page, with no UEL, session or BeginPage of
  // their own.
  options.body = true;
  pxl::Report report = pxl::Check(GetParam().body, options);
  EXPECT_EQ(report.error, GetParam().error);
}

// The driver's overlay body, the base that each case below wraps or extends.
Bytes OverlayBody() { return printdriver::pclxl::OverlayBody(); }

// The passing cases restore or reset what they set (PopGS after PushGS, or a closing 0x69 after
// the clip); the failing ones leave state, a dangling value or list, or a stream-level operator
// behind.
INSTANTIATE_TEST_SUITE_P(
    Bodies, PxlBodyTest,
    ::testing::Values(
        BodyCase{"OverlayForm", OverlayBody(), ""},
        BodyCase{"SavedAndRestored", Join({{0x61}, OverlayBody(), {0x60}}), ""},
        BodyCase{"WithTheJobsTrailer", Join({OverlayBody(), printdriver::pclxl::CloseSession()}),
                 "CloseDataSource inside a page body"},
        BodyCase{"WithAPage", Join({{0x43}, OverlayBody()}), "BeginPage inside a page body"},
        BodyCase{"WithAnEscape", Join({OverlayBody(), {0x1B, '%'}}), "escape inside a page body"},
        BodyCase{"DanglingValue", Join({OverlayBody(), {0xC0, 0x01}}), "data value without an attribute id"},
        BodyCase{"DanglingAttributeList", Join({OverlayBody(), {0xC0, 0x01, 0xF8, 0x26}}),
                 "attribute list without an operator"},
        BodyCase{"StatePushed", Join({{0x61}, OverlayBody()}), "PushGS without PopGS in a page body"},
        // A watermark put into an overlay: what it sets outside
        // PushGS/PopGS stays set for every page the overlay goes into.
        BodyCase{"RasterOperationLeaks", Join({{0x69, 0xC0, 0xFC, 0xF8, 0x2C, 0x7B}, OverlayBody()}),
                 "SetROP outside PushGS/PopGS leaks into the page the body goes into"},
        BodyCase{"ClipLeaks", Join({kClipLeftHalf, OverlayBody()}),
                 "a clip set outside PushGS/PopGS leaks into the page the body goes into"},
        BodyCase{"WatermarkSavedAndRestored",
                 Join({{0x61, 0x69, 0xC0, 0xFC, 0xF8, 0x2C, 0x7B}, kClipLeftHalf, {0x60}, OverlayBody()}), ""},
        BodyCase{"ClipResetAtTheEnd", Join({kClipLeftHalf, OverlayBody(), {0x69}}), ""},
        BodyCase{"TextWithNoFont", kTextA, "Text with no current font (NoCurrentFont)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PxlCheckTest, DefinedStreamMayBeExecuted) {
  // Stream X is defined before the page, so the same ExecStream that UndefinedStream refuses is
  // accepted here.
  Bytes define = {0xC8, 0xC0, 0x01, 'X',  0xF8, 0x8B, 0x5B, 0xC2, 0x01, 0x00, 0x00,
                  0x00, 0xF8, 0x8C, 0x5C, 0xFA, 0x01, 0x00, 0x00, 0x00, 0x20, 0x5D};
  Bytes body = define;
  Bytes page = With(kPage, 9, {0xC8, 0xC0, 0x01, 'X', 0xF8, 0x8B, 0x5E});
  body.insert(body.end(), page.begin(), page.end());
  pxl::Report report = pxl::Check(Stream(body));
  EXPECT_TRUE(report.ok()) << report.error;
}

TEST(PxlCheckTest, DriverMarkersAreTakenOnlyWhenAsked) {
  // One marker before the page and one after it, both opening with 1B F0 10.
  Bytes body = With(kPage, 0, {0x1B, 0xF0, 0x10, 0xAA, 0x01});
  body.insert(body.end(), {0x1B, 0xF0, 0x10, 0xFF});
  // By default the escape is refused.
  EXPECT_EQ(pxl::Check(Stream(body)).error, "escape inside the PCL XL stream");
  pxl::Options options;
  options.stripMarkers = true;
  pxl::Report stripped = pxl::Check(Stream(body), options);
  EXPECT_TRUE(stripped.ok());
  // stripMarkers drops them silently: the check passes and none are recorded.
  EXPECT_TRUE(stripped.markers.empty());
  // Reported: each marker by kind, counted on a line of their own.
  options = {};
  options.reportMarkers = true;
  pxl::Report reported = pxl::Check(Stream(body), options);
  ASSERT_TRUE(reported.ok()) << reported.error;
  ASSERT_EQ(reported.markers.size(), 2u);
  EXPECT_EQ(reported.markers[0].kind, 0xAA);
  // Kinds in stream order; the report counts 0xAA as page-start and 0xFF as end.
  EXPECT_EQ(reported.markers[1].kind, 0xFF);
  const std::string report = pxl::FormatReport(reported);
  EXPECT_NE(report.find("\ndevice markers (1B F0 10): 1 page-start, 1 end\n"), std::string::npos) << report;
}

TEST(PxlCheckToolTest, PrintsPagesAndExitsNonZeroOnErrors) {
  const char* out = std::getenv("WH_BUILD_OUT");
  // WH_BUILD_OUT is needed to find the pxlcheck program.
  ASSERT_NE(out, nullptr);
  TempDir dir;
  fs::path good = dir.path() / "good.pxl", bad = dir.path() / "bad.pxl", listing = dir.path() / "out.txt";
  Bytes stream = Stream(kPage);
  std::ofstream(good, std::ios::binary).write(reinterpret_cast<const char*>(stream.data()), stream.size());
  // bad holds the same stream minus its last 3 bytes, a cut inside the trailing UEL.
  std::ofstream(bad, std::ios::binary).write(reinterpret_cast<const char*>(stream.data()), stream.size() - 3);
  std::string tool = std::string(out) + "/pxlcheck";
  // Only stdout is redirected, so the listing holds what the tool prints there.
  EXPECT_EQ(std::system((tool + " " + good.string() + " > " + listing.string()).c_str()), 0);
  Bytes text = ReadFile(listing);
  EXPECT_EQ(std::string(text.begin(), text.end()), "page 1 media-source=1 comment=\"abc\"\n");
  EXPECT_NE(std::system((tool + " " + bad.string() + " > " + listing.string()).c_str()), 0);
  text = ReadFile(listing);
  // For the bad file stdout carries the error with its offset, and the exit status is non-zero.
  EXPECT_NE(std::string(text.begin(), text.end()).find("error at offset"), std::string::npos);
}

}  // namespace
