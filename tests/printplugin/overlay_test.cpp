// Overlays end to end: a creation job writes its first page into an overlay
// file of the driver's overlay folder, and later jobs print with that
// overlay's data at the overlay marker, on the direct and the spool path.
#include <fstream>

#include "pcl_xl.h"
#include "print_fixture.h"
#include "settings_block.h"
#include "winhost/gdi.h"

namespace {

constexpr const char* kFolder = "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2\\OVERLAY";

class OverlayTest : public PrintTest {
 protected:
  std::string OverlayFile(const std::string& name) const { return ReadWinFile(std::string(kFolder) + "\\" + name); }
  bool OverlayExists(const std::string& name) const { return WinFileExists(std::string(kFolder) + "\\" + name); }

  spoolrun::JobResult Create(const std::string& name, std::vector<std::string> extra = {}) {
    extra.insert(extra.end(), {"pages=3", "OverlayMode=2", "OverlayName=" + name});
    return Print(extra);
  }
  // The embedded stream the plug-in writes for overlay data `data`.
  static std::string Embedded(const std::string& data) {
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    uint32_t n = static_cast<uint32_t>(data.size()) + 63;
    std::string header = "HP-PCL XL;2;0;Comment KV page overlay";
    header.resize(60, ' ');
    return "\xC2" + u32(n) + "\xF8\x8C\x5C\xFA" + u32(n) + ") " + header + "\n" + data;
  }
  std::string BoxText(int i) const { return Box(i).text ? Box(i).text : ""; }
};

class OverlayPagesTest : public OverlayTest, public ::testing::WithParamInterface<int> {};

// A one-page form is the normal overlay: its trailer, which comes after the
// page has ended, must not go into it either.
TEST_P(OverlayPagesTest, CreationWritesTheFirstPageBodyOnlyAndPrintsNothing) {
  Answer("Create Page Overlay ?", IDOK);
  spoolrun::JobResult result = Print({"pages=" + std::to_string(GetParam()), "OverlayMode=2", "OverlayName=FORM1.OVL"});
  ASSERT_TRUE(result.completed) << result.failure;
  EXPECT_TRUE(DocumentBytes(0).empty());
  ASSERT_EQ(BoxCount(), 1);
  EXPECT_STREQ(Box(0).caption, "FORM1.OVL");
  EXPECT_EQ(Box(0).style, static_cast<DWORD>(MB_OKCANCEL | MB_ICONQUESTION | MB_SYSTEMMODAL));
  // Exactly page 1's writes: no header, no later page, no trailer.
  std::string form = OverlayFile("FORM1.OVL");
  EXPECT_EQ(form, Text(printdriver::pclxl::OverlayBody()));
  pxl::Options body;
  body.body = true;
  pxl::Report report = pxl::Check(Bytes(form), body);
  EXPECT_TRUE(report.ok()) << pxl::FormatReport(report);
}

INSTANTIATE_TEST_SUITE_P(Pages, OverlayPagesTest, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return std::to_string(info.param) + "Pages"; });

// A page form drawn through a printer DC: the rendering part writes the
// pages of a creation job as bodies, so the form is a page body too.
TEST_F(OverlayTest, FormDrawnOnAPrinterDcIsAPageBody) {
  Answer("Create Page Overlay ?", IDOK);
  printdriver::SettingsBlock block(kPrinter);
  block.SetNumber("OverlayMode", 2);
  ASSERT_TRUE(block.Set("OverlayName", "DC.OVL"));
  HDC dc = CreateDCA(nullptr, kPrinter, nullptr, block.bytes().data());
  ASSERT_NE(dc, nullptr);
  DOCINFOA info{};
  info.cbSize = sizeof info;
  info.lpszDocName = "Form";
  ASSERT_GT(StartDocA(dc, &info), 0);
  ASSERT_GT(StartPage(dc), 0);
  Rectangle(dc, 300, 300, 2000, 600);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  std::string form = OverlayFile("DC.OVL");
  ASSERT_FALSE(form.empty());
  pxl::Options body;
  body.body = true;
  pxl::Report report = pxl::Check(Bytes(form), body);
  EXPECT_TRUE(report.ok()) << pxl::FormatReport(report);
}

struct PathCase {
  std::string name;
  std::string overlayName;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class OverlayNameTest : public OverlayTest, public ::testing::WithParamInterface<PathCase> {};

// Names that would leave the overlay folder are refused like a file that cannot be made.
TEST_P(OverlayNameTest, NameLeavingTheFolderIsRefused) {
  Answer("Create Page Overlay ?", IDOK);
  spoolrun::JobResult result = Create(GetParam().overlayName);
  EXPECT_FALSE(result.completed);
  EXPECT_EQ(result.failedRecord, 0);
  ASSERT_EQ(BoxCount(), 2);
  EXPECT_EQ(BoxText(1), "Failed to CreateFile in Create Overlay");
  EXPECT_FALSE(WinFileExists("C:\\WINDOWS\\EVIL.OVL"));
  EXPECT_FALSE(WinFileExists("C:\\EVIL.OVL"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, OverlayNameTest,
    ::testing::Values(PathCase{"FullPathElsewhere", "C:\\WINDOWS\\EVIL.OVL"}, PathCase{"Rooted", "\\EVIL.OVL"},
                      PathCase{"Parent", "..\\..\\..\\..\\..\\EVIL.OVL"},
                      PathCase{"ParentWithSlashes", "../../../../../EVIL.OVL"},
                      PathCase{
                          "ParentInsideFolderPath",
                          "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2\\OVERLAY\\..\\..\\..\\..\\..\\EVIL.OVL"},
                      PathCase{"DriveRelative", "C:EVIL.OVL"}, PathCase{"Server", "\\\\server\\share\\EVIL.OVL"},
                      PathCase{"Stream", "FORM.OVL:hidden"}, PathCase{"Dots", "..."}),
    [](const auto& info) { return info.param.name; });

TEST_F(OverlayTest, FullPathInsideTheFolderIsTaken) {
  Answer("Create Page Overlay ?", IDOK);
  ASSERT_TRUE(Create(std::string(kFolder) + "\\FULL.OVL").completed);
  EXPECT_TRUE(OverlayExists("FULL.OVL"));
}

TEST_F(OverlayTest, QuestionIsAskedOncePerUserEvenAfterCancel) {
  Answer("Create Page Overlay ?", IDCANCEL);
  spoolrun::JobResult first = Create("FORM1.OVL");
  EXPECT_FALSE(first.completed);
  EXPECT_EQ(first.failedRecord, 0);
  EXPECT_FALSE(OverlayExists("FORM1.OVL"));
  // Asked before: the next creation job fails at once, without a question.
  spoolrun::JobResult second = Create("FORM1.OVL");
  EXPECT_FALSE(second.completed);
  EXPECT_EQ(second.failedRecord, 0);
  EXPECT_EQ(BoxCount(), 1);
  EXPECT_FALSE(OverlayExists("FORM1.OVL"));
}

TEST_F(OverlayTest, AskModeThreeAsksEveryTimeAndRecordsNothing) {
  Answer("Create Page Overlay ?", IDOK);
  Answer("Create Page Overlay ?", IDOK);
  ASSERT_TRUE(Create("A.OVL", {"OverlayAskMode=3"}).completed);
  ASSERT_TRUE(Create("B.OVL", {"OverlayAskMode=3"}).completed);
  EXPECT_EQ(BoxCount(), 2);
  // Nothing was recorded: an ordinary creation job still gets its question.
  Answer("Create Page Overlay ?", IDOK);
  ASSERT_TRUE(Create("C.OVL").completed);
  EXPECT_EQ(BoxCount(), 3);
  EXPECT_TRUE(OverlayExists("C.OVL"));
}

TEST_F(OverlayTest, QuestionTextComesFromTheDriverIniFile) {
  WriteDriverFile("KVPCL6EN.INI", "[OVERLAY]\r\nOverlayCreateMessage=Make a form?\r\n");
  Answer("Make a form?", IDOK);
  ASSERT_TRUE(Create("FORM1.OVL").completed);
  EXPECT_EQ(BoxText(0), "Make a form?");
}

struct EmptyNameCase {
  std::string name;
  std::vector<std::string> job;
  std::string question;
  int answer;
  std::vector<std::string> boxes;
};

void PrintTo(const EmptyNameCase& c, std::ostream* os) { *os << c.name; }

class OverlayEmptyNameTest : public OverlayTest, public ::testing::WithParamInterface<EmptyNameCase> {};

// An empty name converts to an empty text: the question is asked with an
// empty caption, and the answer decides as for any other name.
TEST_P(OverlayEmptyNameTest, AsksTheQuestionWithAnEmptyCaption) {
  Answer(GetParam().question.c_str(), GetParam().answer);
  spoolrun::JobResult result = Print(GetParam().job);
  EXPECT_FALSE(result.completed);
  EXPECT_EQ(result.failedRecord, 0);
  EXPECT_EQ(EventTexts(WH_EV_MSGBOX), GetParam().boxes);
  ASSERT_GE(BoxCount(), 1);
  EXPECT_STREQ(Box(0).caption, "");
}

INSTANTIATE_TEST_SUITE_P(Questions, OverlayEmptyNameTest,
                         ::testing::Values(
                             // No file can be made without a name.
                             EmptyNameCase{"Create",
                                           {"pages=1", "OverlayMode=2", "OverlayAskMode=3"},
                                           "Create Page Overlay ?",
                                           IDOK,
                                           {"Create Page Overlay ?", "Failed to CreateFile in Create Overlay"}},
                             EmptyNameCase{"PrintWithIt",
                                           {"pages=1", "OverlayMode=1", "AskOverlayPrint=1"},
                                           "Print Document with the Overlay ?",
                                           IDCANCEL,
                                           {"Print Document with the Overlay ?"}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(OverlayTest, WatermarkOnTheFirstPageGoesIntoTheOverlay) {
  Answer("Create Page Overlay ?", IDOK);
  ASSERT_TRUE(Create("FORM1.OVL", {"WatermarkOn=1", "WatermarkText=FORM"}).completed);
  std::string watermark = ReadDriverFile("kvpcl6.wmk");
  EXPECT_NE(watermark.find("KVWMK 1 FORM"), std::string::npos);
  // Saved and restored around it, as on the direct and the spool path: what
  // the watermark sets (its clip, raster operation, colours) stays out of
  // the form and of every page the form goes into.
  std::string form = OverlayFile("FORM1.OVL");
  EXPECT_EQ(form, "\x61\x69\xC0\xFC\xF8\x2C\x7B" + watermark + "\x60" + Text(printdriver::pclxl::OverlayBody()));
  pxl::Options body;
  body.body = true;
  pxl::Report report = pxl::Check(Bytes(form), body);
  EXPECT_TRUE(report.ok()) << pxl::FormatReport(report);
}

TEST_F(OverlayTest, FailedOverlayWriteIsReported) {
  Answer("Create Page Overlay ?", IDOK);
  Fault("WriteFile:short");
  spoolrun::JobResult result = Create("FORM1.OVL");
  EXPECT_FALSE(result.completed);
  ASSERT_GE(BoxCount(), 2);
  EXPECT_EQ(BoxText(BoxCount() - 1), "Failed in Writing Overlay file");
}

// Print mode: the overlay made by a creation job, at the marker, on both paths.
struct PrintCase {
  std::string name;
  std::vector<std::string> job;
  std::string pages;
};

void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

class OverlayPrintTest : public OverlayTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(OverlayPrintTest, InsertsTheOverlayData) {
  Answer("Create Page Overlay ?", IDOK);
  ASSERT_TRUE(Print({"pages=1", "OverlayMode=2", "OverlayName=FORM1.OVL"}).completed);
  WhSpool_ClearRecorder();
  std::vector<std::string> job = GetParam().job;
  job.insert(job.end(), {"OverlayMode=1", "OverlayName=FORM1.OVL"});
  spoolrun::JobResult result = Print(job);
  ASSERT_TRUE(result.completed) << result.failure;
  pxl::Report report = CheckDocument(0, true);
  ASSERT_TRUE(report.ok()) << pxl::FormatReport(report);
  EXPECT_EQ(PageSummary(report), GetParam().pages);
  std::string out = Text(DocumentBytes(0));
  std::string embedded = Embedded(OverlayFile("FORM1.OVL"));
  size_t at = out.find(embedded);
  ASSERT_NE(at, std::string::npos);
  // Between BeginStream and EndStream, once.
  EXPECT_EQ(out.substr(at - 9, 9), Text(printdriver::pclxl::BeginOverlayStream()));
  EXPECT_EQ(out[at + embedded.size()], '\x5D');
  EXPECT_EQ(out.find(embedded, at + 1), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Paths, OverlayPrintTest,
                         ::testing::Values(PrintCase{"Direct", {"pages=2"}, "1 2"},
                                           PrintCase{"Spooled", {"pages=3", "PageOrder=1"}, "B3 2 1"},
                                           PrintCase{"SpooledDuplex", {"pages=2", "ManualDuplex=1"}, "A2"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(OverlayTest, DirectPathWritesTheStreamInSevenPieces) {
  const std::string form = Text(printdriver::pclxl::OverlayBody());
  WriteWinFile(std::string(kFolder) + "\\F.OVL", form);
  ASSERT_TRUE(Print({"pages=1", "OverlayMode=1", "OverlayName=F.OVL"}).completed);
  auto writes = DocumentWrites(0);
  std::vector<size_t> sizes;
  for (const auto& w : writes) sizes.push_back(w.size());
  std::vector<size_t> pieces = {1, 8, 4, 2, 60, 1, form.size()};
  auto it = std::search(sizes.begin(), sizes.end(), pieces.begin(), pieces.end());
  ASSERT_NE(it, sizes.end());
  EXPECT_EQ(Text(writes[static_cast<size_t>(it - sizes.begin()) + 6]), form);
}

class OverlayBookletTest : public OverlayTest, public ::testing::WithParamInterface<std::vector<std::string>> {};

// Each page placed on a booklet side runs the overlay once, in its own
// placement (origin, turn and scale): never unscaled across the fold, never
// twice on one half and none on the other.
TEST_P(OverlayBookletTest, EachPageOfASideGetsTheOverlayOnceScaledWithIt) {
  WriteWinFile(std::string(kFolder) + "\\F.OVL", Text(printdriver::pclxl::OverlayBody()));
  std::vector<std::string> job = GetParam();
  job.insert(job.end(), {"BookletOn=1", "OverlayMode=1", "OverlayName=F.OVL"});
  ASSERT_TRUE(Print(job).completed);
  int placedPages = 0;
  for (int d = 0; d < Documents(); ++d) {
    pxl::Report report = CheckDocument(d);
    ASSERT_TRUE(report.ok()) << pxl::FormatReport(report);
    for (const pxl::PageInfo& side : report.AllPages()) {
      std::vector<std::string> pages, overlays;
      for (const pxl::PageInfo::Drawing& drawn : side.drawings) {
        if (drawn.stream)
          overlays.push_back(drawn.name + " at " + drawn.placement);
        else if (drawn.name.rfind("KVPAGE ", 0) == 0)
          pages.push_back("KVO at " + drawn.placement);
      }
      EXPECT_EQ(overlays, pages) << pxl::FormatReport(report);
      placedPages += static_cast<int>(pages.size());
    }
  }
  EXPECT_EQ(placedPages, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OverlayBookletTest,
    ::testing::Values(std::vector<std::string>{"pages=5", "BookletKind=2"},
                      std::vector<std::string>{"pages=5", "ManualDuplex=2"},
                      std::vector<std::string>{"pages=5", "ManualDuplex=2", "orientation=1,2", "booklet.selector=2"},
                      // Printed as they came: each page alone on a side.
                      std::vector<std::string>{"pages=5", "BookletKind=2", "fault.no_end_marker=1"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

struct RefusalCase {
  std::string name;
  std::vector<std::string> job;
  std::string fault;
  std::string box;  // the overlay's box: why it cannot be printed
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class OverlayRefusalTest : public OverlayTest, public ::testing::WithParamInterface<RefusalCase> {};

// Without the overlay's data the marker write fails, and with it the job;
// the overlay's box says why.
TEST_P(OverlayRefusalTest, MarkerWriteFails) {
  WriteWinFile(std::string(kFolder) + "\\F.OVL", Text(printdriver::pclxl::OverlayBody()));
  if (!GetParam().fault.empty()) Fault(GetParam().fault);
  std::vector<std::string> job = GetParam().job;
  job.push_back("OverlayMode=1");
  spoolrun::JobResult result = Print(job);
  EXPECT_FALSE(result.completed);
  EXPECT_EQ(Text(DocumentBytes(0)).find("HP-PCL XL;2;0;Comment KV page overlay"), std::string::npos);
  ASSERT_EQ(BoxCount(), 1);
  EXPECT_EQ(BoxText(0), GetParam().box);
}

const std::string kNoData = "the overlay library has no data for it (no overlay of that name, or an empty one).";
const std::string kNoEntry = "the overlay library has no getOverlaySize or ReadOverlay entry.";

INSTANTIATE_TEST_SUITE_P(
    Refusals, OverlayRefusalTest,
    ::testing::Values(RefusalCase{"MissingFile",
                                  {"pages=1", "OverlayName=NONE.OVL"},
                                  "",
                                  "The overlay \"NONE.OVL\" cannot be printed: " + kNoData},
                      RefusalCase{"MissingFileSpooled",
                                  {"pages=2", "PageOrder=1", "OverlayName=NONE.OVL"},
                                  "",
                                  "The overlay \"NONE.OVL\" cannot be printed: " + kNoData},
                      RefusalCase{"NameLeavingTheFolder",
                                  {"pages=1", "OverlayName=..\\KVPCL6UM.DLL"},
                                  "",
                                  "The overlay \"..\\KVPCL6UM.DLL\" cannot be printed: " + kNoData},
                      RefusalCase{"NoReadEntry",
                                  {"pages=1", "OverlayName=F.OVL"},
                                  "GetProcAddress:ReadOverlay",
                                  "The overlay \"F.OVL\" cannot be printed: " + kNoEntry},
                      RefusalCase{"NoSizeEntry",
                                  {"pages=2", "PageOrder=1", "OverlayName=F.OVL"},
                                  "GetProcAddress:getOverlaySize",
                                  "The overlay \"F.OVL\" cannot be printed: " + kNoEntry},
                      RefusalCase{"NoMemoryForTheData",
                                  {"pages=1", "OverlayName=F.OVL"},
                                  "LocalAlloc:" + std::to_string(printdriver::pclxl::OverlayBody().size()),
                                  "The overlay \"F.OVL\" cannot be printed: there is not enough memory for it."}),
    [](const auto& info) { return info.param.name; });

// The overlay library's stand-in takes its faults from its own section of
// the root's sim.ini, a key in any case and spacing, the last line with or
// without its end: a read it fails fails the job as a failed read of the
// real library would.
struct SimIniCase {
  std::string name;
  std::string ini;
  bool readFails;
};

void PrintTo(const SimIniCase& c, std::ostream* os) { *os << c.name; }

class OverlaySimIniTest : public OverlayTest, public ::testing::WithParamInterface<SimIniCase> {};

TEST_P(OverlaySimIniTest, ReadFailsOnlyWhereItsSectionSaysSo) {
  const std::string form = Text(printdriver::pclxl::OverlayBody());
  WriteWinFile(std::string(kFolder) + "\\F.OVL", form);
  std::ofstream(RootDir() + "/sim.ini", std::ios::binary) << GetParam().ini;
  spoolrun::JobResult result = Print({"pages=1", "OverlayMode=1", "OverlayName=F.OVL"});
  EXPECT_EQ(result.completed, !GetParam().readFails) << result.failure;
  EXPECT_EQ(Text(DocumentBytes(0)).find(Embedded(form)) != std::string::npos, !GetParam().readFails);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, OverlaySimIniTest,
    ::testing::Values(SimIniCase{"OwnSection", "[overlay]\r\nread_fail=1\r\n", true},
                      SimIniCase{"AnyCaseAndSpacingLastLineOpen", "[scanner]\n[Overlay]\n  Read_Fail = 1", true},
                      SimIniCase{"OtherSection", "[scanner]\r\nread_fail=1\r\n[overlay]\r\n", false},
                      SimIniCase{"CommentedOut", "[overlay]\r\n;read_fail=1\r\n", false},
                      SimIniCase{"OtherValue", "[overlay]\nread_fail=0\n", false}),
    [](const auto& info) { return info.param.name; });

TEST_F(OverlayTest, PrintQuestionCancelStopsTheJob) {
  WriteWinFile(std::string(kFolder) + "\\F.OVL", "DATA");
  Answer("Print Document with the Overlay ?", IDCANCEL);
  spoolrun::JobResult result = Print({"pages=1", "OverlayMode=1", "AskOverlayPrint=1", "OverlayName=F.OVL"});
  EXPECT_FALSE(result.completed);
  EXPECT_EQ(result.failedRecord, 0);
  EXPECT_TRUE(DocumentBytes(0).empty());
  ASSERT_EQ(BoxCount(), 1);
  EXPECT_STREQ(Box(0).caption, "F.OVL");
}

TEST_F(OverlayTest, PrintQuestionOkPrintsWithTheOverlay) {
  const std::string form = Text(printdriver::pclxl::OverlayBody());
  WriteWinFile(std::string(kFolder) + "\\F.OVL", form);
  Answer("Print Document with the Overlay ?", IDOK);
  ASSERT_TRUE(Print({"pages=1", "OverlayMode=1", "AskOverlayPrint=1", "OverlayName=F.OVL"}).completed);
  EXPECT_NE(Text(DocumentBytes(0)).find(Embedded(form)), std::string::npos);
}

// An overlay file that is no page body would stop the interpreter, end the
// page or print a blank one: it is refused before anything of it goes in,
// with the overlay's box, and the job fails on both paths.
struct BadOverlayCase {
  std::string name;
  std::string content;
  std::string reason;  // the end of the box's text
};

void PrintTo(const BadOverlayCase& c, std::ostream* os) { *os << c.name; }

class OverlayBadFileTest : public OverlayTest, public ::testing::WithParamInterface<BadOverlayCase> {};

TEST_P(OverlayBadFileTest, IsRefusedWithTheOverlaysBox) {
  WriteWinFile(std::string(kFolder) + "\\F.OVL", GetParam().content);
  for (bool spooled : {false, true}) {
    SCOPED_TRACE(spooled ? "spooled" : "direct");
    WhSpool_ClearRecorder();
    WhLog_Clear();
    std::vector<std::string> job = {"pages=3", "OverlayMode=1", "OverlayName=F.OVL"};
    if (spooled) job.push_back("PageOrder=1");
    spoolrun::JobResult result = Print(job);
    EXPECT_FALSE(result.completed);
    // The overlay marker follows the settings block and the header's three writes.
    EXPECT_EQ(result.failedRecord, 5) << result.failure;
    ASSERT_EQ(BoxCount(), 1);
    EXPECT_EQ(BoxText(0), "The overlay \"F.OVL\" cannot be printed: " + GetParam().reason + ".");
    EXPECT_EQ(Box(0).style, static_cast<DWORD>(MB_OK | MB_ICONERROR));
    EXPECT_EQ(Text(DocumentBytes(0)).find("HP-PCL XL;2;0;Comment KV page overlay"), std::string::npos);
  }
}

std::string RandomBytes(size_t n) {
  std::string out;
  unsigned seed = 300;
  for (size_t i = 0; i < n; ++i) out += static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Files, OverlayBadFileTest,
    ::testing::Values(
        BadOverlayCase{"RandomBytes", RandomBytes(300),
                       "it is not a page body (an operator that opens or ends a page, session or stream at byte 2)"},
        BadOverlayCase{"BodyWithEndPage", Text(printdriver::pclxl::OverlayBody()) + "\x44",
                       "it is not a page body (an operator that opens or ends a page, session or stream at byte " +
                           std::to_string(printdriver::pclxl::OverlayBody().size()) + ")"},
        BadOverlayCase{"PjlInFront", Text(printdriver::pclxl::PjlEnter()) + Text(printdriver::pclxl::OverlayBody()),
                       "it is not a page body (an escape at byte 0)"},
        BadOverlayCase{"Empty", "",
                       "the overlay library has no data for it (no overlay of that name, or an empty one)"},
        BadOverlayCase{"Cut", Text(printdriver::pclxl::OverlayBody()).substr(0, 5),
                       "it is not a page body (a value cut short)"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
