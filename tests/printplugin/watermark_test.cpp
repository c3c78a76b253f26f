// The watermark end to end: the nested job on a printer DC of the same
// printer renders the watermark file, and the plug-in inserts it at every
// watermark marker, on the direct and the spool path, again after an
// orientation change; files that are missing or no page body print nothing.
#include <fstream>
#include <sstream>

#include "pcl_xl.h"
#include "print_fixture.h"

namespace {

using namespace std::string_literals;

constexpr char kRop[] = "\xC0\xFC\xF8\x2C\x7B";
// PushGS and SetFont of the resident Courier at 48 units, Roman-8.
const std::string kCourier = std::string("\x61\xC8\xC0\x10") + "Courier         " +
                             std::string("\xF8\xA8\xC1\x30\x00\xF8\xA6\xC1\x15\x01\xF8\xAA\x6F", 13);

class WatermarkTest : public PrintTest {
 protected:
  // A job of `pages` pages with the watermark "DRAFT" and the `extra` items.
  spoolrun::JobResult PrintMarked(int pages, std::vector<std::string> extra = {}) {
    std::vector<std::string> items = {
        "pages=" + std::to_string(pages), "WatermarkOn=1",      "WatermarkText=DRAFT", "WatermarkSize=72",
        "WatermarkFace=Courier New",      "WatermarkColor=255", "WatermarkWeight=400"};
    items.insert(items.end(), extra.begin(), extra.end());
    return Print(items);
  }
  std::string Portrait() const { return ReadDriverFile("kvpcl6.wmk"); }
  std::string Landscape() const { return ReadDriverFile("kvpcl6_2.wmk"); }
  static std::string Insertion(const std::string& file, bool clip = true) {
    return std::string("\x61") + (clip ? "\x69" : "") + kRop + file + "\x60";
  }
  static int Occurrences(const std::string& haystack, const std::string& needle) {
    int n = 0;
    for (size_t at = haystack.find(needle); !needle.empty() && at != std::string::npos;
         at = haystack.find(needle, at + 1))
      ++n;
    return n;
  }
  std::string Output(int document = 0) const { return Text(DocumentBytes(document)); }
  // The watermark comments pxlcheck found on each page of a document.
  std::vector<std::string> PageWatermarks(int document = 0, bool direct = true) const {
    pxl::Report report = CheckDocument(document, direct);
    EXPECT_TRUE(report.ok()) << pxl::FormatReport(report);
    std::vector<std::string> out;
    for (const pxl::PageInfo& page : report.AllPages()) {
      std::string all;
      for (const std::string& c : page.insertedComments) all += (all.empty() ? "" : "+") + c;
      out.push_back(all);
    }
    return out;
  }
  int WatermarkDocuments() const {
    int n = 0;
    for (int d = 0; d < Documents(); ++d) {
      WH_SPOOL_DOCUMENT doc{};
      if (WhSpool_GetDocument(kPrinter, d, &doc) && std::string(doc.name) == "watermark file") ++n;
    }
    return n;
  }
  // Without the rendering part no printer DC can be made for the nested job.
  void RemoveRenderingPart() const { std::remove(MapPath(std::string(kDriverDir) + "\\KVPCL6.DLL").c_str()); }
  std::vector<std::string> BoxTexts() const { return EventTexts(WH_EV_MSGBOX); }
  bool Traced(const std::string& text) const { return DebugText().find(text) != std::string::npos; }
};

// ---- insertion on both paths, outline and fill ----

struct InsertCase {
  std::string name;
  std::vector<std::string> job;
  bool direct;
  std::string pages;  // the page summary of the printed document
};

void PrintTo(const InsertCase& c, std::ostream* os) { *os << c.name; }

class WatermarkInsertTest : public WatermarkTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(WatermarkInsertTest, EveryPageCarriesTheRenderedWatermark) {
  const InsertCase& c = GetParam();
  spoolrun::JobResult result = PrintMarked(3, c.job);
  ASSERT_TRUE(result.completed) << result.failure;
  EXPECT_TRUE(BoxTexts().empty());
  std::string file = Portrait();
  ASSERT_FALSE(file.empty());
  // A page body: the comment naming it, the RGB colour space, the drawing.
  EXPECT_EQ(file.rfind("\xC8\xC1\x0D\x00KVWMK 1 DRAFT\xF8\x81\x47\xC0\x02\xF8\x03\x6A"s, 0), 0u);
  bool outline = std::find(c.job.begin(), c.job.end(), "WatermarkOutline=1") != c.job.end();
  if (outline) {
    // The text's outlines as a path stroked with the two-unit pen in red, no fill.
    EXPECT_NE(file.find("\x85"), std::string::npos);
    EXPECT_NE(file.find(std::string("\xC1\x02\x00\xF8\x4B\x7A", 6)), std::string::npos);
    EXPECT_NE(file.find(std::string("\xC8\xC0\x03\xFF\x00\x00\xF8\x0B\x79", 9)), std::string::npos);
    EXPECT_NE(file.find(std::string("\xC0\x00\xF8\x04\x63\x86", 6)), std::string::npos);
    EXPECT_EQ(file.find("\xC8\xC0\x05"
                        "DRAFT\xF8\xAB"),
              std::string::npos);
  } else {
    // The text itself, filled with the red brush, each character 0.6 of the
    // 600-unit size (360) after the last: without the spacing an interpreter
    // puts every glyph on one spot.
    EXPECT_NE(file.find("\xC8\xC0\x05"
                        "DRAFT\xF8\xAB\xCB\xC0\x05\x68\x01\x68\x01\x68\x01\x68\x01\x68\x01\xF8\xAF\xA8"s),
              std::string::npos);
    EXPECT_NE(file.find(std::string("\xC8\xC0\x03\xFF\x00\x00\xF8\x0B\x63", 9)), std::string::npos);
  }
  pxl::Options body;
  body.body = true;
  pxl::Report bodyReport = pxl::Check(Bytes(file), body);
  EXPECT_TRUE(bodyReport.ok()) << pxl::FormatReport(bodyReport);
  size_t printed = static_cast<size_t>(std::count(c.pages.begin(), c.pages.end(), ' ')) + 1;
  EXPECT_EQ(Occurrences(Output(), Insertion(file)), static_cast<int>(printed));
  EXPECT_EQ(PageWatermarks(0, c.direct), (std::vector<std::string>(printed, "KVWMK 1 DRAFT")));
  if (c.direct)
    EXPECT_EQ(PageSummary(CheckDocument(0, true)), c.pages);
  else
    EXPECT_EQ(PrintedPages(0), c.pages);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WatermarkInsertTest,
    ::testing::Values(InsertCase{"DirectFill", {}, true, "1 2 3"},
                      InsertCase{"DirectOutline", {"WatermarkOutline=1"}, true, "1 2 3"},
                      InsertCase{"SpooledFill", {"PageOrder=1"}, false, "B3 2 1"},
                      InsertCase{"SpooledOutline", {"PageOrder=1", "WatermarkOutline=1"}, false, "B3 2 1"},
                      InsertCase{"Collated", {"Collate=1", "dmCopies=2"}, false, "1 2 3 1 2 3"}),
    [](const auto& info) { return info.param.name; });

TEST_F(WatermarkTest, DirectPathWritesTheInsertionAsSeparateWrites) {
  ASSERT_TRUE(PrintMarked(1).completed);
  std::vector<std::vector<uint8_t>> writes = DocumentWrites(0);
  std::vector<std::vector<uint8_t>> expected = {Bytes("\x61"), Bytes("\x69"), Bytes(kRop), Bytes(Portrait()),
                                                Bytes("\x60")};
  EXPECT_NE(std::search(writes.begin(), writes.end(), expected.begin(), expected.end()), writes.end());
}

struct MarkerCase {
  std::string name;
  std::vector<std::string> job;
  bool direct;
  bool clip;
  std::vector<std::string> pages;  // watermark comments per page, in printed order
};

void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.name; }

class WatermarkMarkerTest : public WatermarkTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(WatermarkMarkerTest, ExpandsTheMarkersItShould) {
  const MarkerCase& c = GetParam();
  ASSERT_TRUE(PrintMarked(3, c.job).completed);
  int expanded = static_cast<int>(std::count(c.pages.begin(), c.pages.end(), "KVWMK 1 DRAFT"));
  EXPECT_EQ(Occurrences(Output(), Insertion(Portrait(), c.clip)), expanded);
  EXPECT_EQ(PageWatermarks(0, c.direct), c.pages);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, WatermarkMarkerTest,
    ::testing::Values(
        MarkerCase{"FirstPageDirect", {"WatermarkFirstPage=1"}, true, true, {"KVWMK 1 DRAFT", "", ""}},
        // The spool path counts page calls as they come: only the first page's marker.
        MarkerCase{"FirstPageSpooled", {"WatermarkFirstPage=1", "PageOrder=1"}, false, true, {"", "", "KVWMK 1 DRAFT"}},
        MarkerCase{
            "NoClipDirect", {"NoClipToPage=1"}, true, false, {"KVWMK 1 DRAFT", "KVWMK 1 DRAFT", "KVWMK 1 DRAFT"}},
        MarkerCase{"NoClipIsNotReadWhenSpooled",
                   {"NoClipToPage=1", "PageOrder=1"},
                   false,
                   true,
                   {"KVWMK 1 DRAFT", "KVWMK 1 DRAFT", "KVWMK 1 DRAFT"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(WatermarkTest, MarkerWithTheWatermarkOffIsDropped) {
  std::vector<printdriver::JobRecord> records = printdriver::RenderJob([] {
    printdriver::JobDescription job;
    job.pages.resize(1);
    return job;
  }());
  records.insert(records.begin() + 6,
                 printdriver::JobRecord{printdriver::JobRecord::kWrite, Bytes("TimeToInsertWatermark")});
  WriteDriverFile("kvpcl6.wmk", Text(printdriver::pclxl::OverlayBody()));
  ASSERT_TRUE(PrintRecords(records).completed);
  EXPECT_EQ(Output().find(kRop), std::string::npos);
  EXPECT_EQ(WatermarkDocuments(), 0);
}

// ---- the nested job ----

TEST_F(WatermarkTest, NestedJobRunsThroughTheEntryPointsInsideTheFirstWrite) {
  ASSERT_TRUE(PrintMarked(1).completed);
  std::vector<std::string> calls;
  for (const std::string& line : EventTexts(WH_EV_DEBUG)) {
    if (line.rfind("KVXLUMPD: DrvSpl", 0) != 0) continue;
    std::string name = line.substr(16, line.find(' ', 16) - 16);
    // Runs of writes count as one.
    if (name == "WritePrinter" && !calls.empty() && calls.back() == name) continue;
    calls.push_back(name);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "StartDoc", "WritePrinter",
                       // the nested job, inside the outer job's first write
                       "StartDoc", "WritePrinter", "StartPage", "WritePrinter", "EndPage", "EndDoc", "Close",
                       // the outer job goes on
                       "WritePrinter", "StartPage", "WritePrinter", "EndPage", "WritePrinter", "EndDoc", "Close"}));
  ASSERT_EQ(Documents(), 2);
  WH_SPOOL_DOCUMENT doc{};
  ASSERT_TRUE(WhSpool_GetDocument(kPrinter, 1, &doc));
  EXPECT_STREQ(doc.name, "watermark file");
  EXPECT_STREQ(doc.outputFile, "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2\\kvpcl6.wmk");
  // The nested job's settings block stays in the plug-in: the file is the body alone.
  EXPECT_EQ(Output(1), Portrait());
}

TEST_F(WatermarkTest, NestedJobTakesThePortLockAgainInsideTheOuterJob) {
  InstallPortLock();
  WriteDriverFile("KVPCL6EN.INI", "[Function]\r\nPortContention=1\r\n");
  ASSERT_TRUE(PrintMarked(1).completed);
  std::vector<std::string> calls;
  for (const std::string& text : EventTexts(WH_EV_NOTE)) {
    std::istringstream in(text);
    std::string library, event;
    in >> library >> event;
    if (library == "tolvar" && (event == "acquire" || event == "release")) calls.push_back(event);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"acquire", "acquire", "release", "release"}));
  EXPECT_NE(Output().find(Insertion(Portrait())), std::string::npos);
}

// ---- the place and the font ----

struct PlaceCase {
  std::string name;
  std::vector<std::string> job;
  std::string font;   // the traced font line
  std::string place;  // the traced reference point
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class WatermarkPlaceTest : public WatermarkTest, public ::testing::WithParamInterface<PlaceCase> {};

// A4 at 600 dpi less 100 units at each edge: 4760 x 6816 in portrait. At 72
// points the font's characters are 600 units high; Courier New's cell
// (tmHeight) is its ascent and descent, 1705 and 615 of 2048 units to the
// em, each rounded: 500 + 180 = 680, so half is 340. The point is the page's
// centre less half the cell along the angle (truncated), plus the offsets.
TEST_P(WatermarkPlaceTest, FontAndReferencePointFollowTheSettings) {
  ASSERT_TRUE(PrintMarked(1, GetParam().job).completed);
  EXPECT_TRUE(Traced("KVXLUMPD: watermark font " + GetParam().font + " \n")) << DebugText();
  EXPECT_TRUE(Traced("KVXLUMPD: watermark at " + GetParam().place + ", 5 characters \n")) << DebugText();
}

INSTANTIATE_TEST_SUITE_P(
    Settings, WatermarkPlaceTest,
    ::testing::Values(
        PlaceCase{"Level", {}, "height -600 escapement 0 weight 400 italic 0", "(2380, 3068), half height 340"},
        PlaceCase{"Offsets",
                  {"WatermarkOffsetX=-80", "WatermarkOffsetY=25"},
                  "height -600 escapement 0 weight 400 italic 0",
                  "(2300, 3093), half height 340"},
        // 90 x 0.01745327777777778 is a little short of a right angle: 340
        // x sin is 339.99 (339), 340 x cos nearly 0.
        PlaceCase{"Upright",
                  {"WatermarkAngle=90", "WatermarkWeight=700", "WatermarkItalic=1"},
                  "height -600 escapement 900 weight 700 italic 1",
                  "(2041, 3408), half height 340"},
        PlaceCase{"Diagonal",
                  {"WatermarkAngle=45"},
                  "height -600 escapement 450 weight 400 italic 0",
                  "(2140, 3168), half height 340"},
        PlaceCase{"Landscape",
                  {"orientation=2"},
                  "height -600 escapement 0 weight 400 italic 0",
                  "(3408, 2040), half height 340"},
        PlaceCase{"SnapDown",
                  {"WatermarkSize=115", "WatermarkSizeSnap=1"},
                  "height -950 escapement 0 weight 400 italic 0",
                  "(2380, 2870), half height 538"},
        PlaceCase{"SnapUp",
                  {"WatermarkSize=125", "WatermarkSizeSnap=1"},
                  "height -1050 escapement 0 weight 400 italic 0",
                  "(2380, 2814), half height 594"},
        PlaceCase{"SnapKeeps114",
                  {"WatermarkSize=114", "WatermarkSizeSnap=1"},
                  "height -950 escapement 0 weight 400 italic 0",
                  "(2380, 2870), half height 538"},
        PlaceCase{"NoSnap",
                  {"WatermarkSize=117"},
                  "height -975 escapement 0 weight 400 italic 0",
                  "(2380, 2856), half height 552"},
        // No line taller than the page's shorter side (4760 units, 571 points):
        // a size from the settings block cannot make the rendering take unbounded memory.
        PlaceCase{"BoundedByThePage",
                  {"WatermarkSize=2000"},
                  "height -4758 escapement 0 weight 400 italic 0",
                  "(2380, 713), half height 2695"},
        PlaceCase{"NegativeBoundedByThePage",
                  {"WatermarkSize=-30000"},
                  "height 4758 escapement 0 weight 400 italic 0",
                  "(2380, 1029), half height 2379"}),
    [](const auto& info) { return info.param.name; });

TEST_F(WatermarkTest, EmptyOutlineIsDrawnAgainWithTheCodePagesCharacterSet) {
  spoolrun::JobResult result = PrintMarked(1, {"WatermarkOutline=1", "WatermarkText=     "});
  ASSERT_TRUE(result.completed) << result.failure;
  EXPECT_TRUE(Traced("KVXLUMPD: empty watermark path, again with character set 0 \n")) << DebugText();
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_NE(Output().find(Insertion(Portrait())), std::string::npos);
}

// ---- orientation changes ----

struct TurnCase {
  std::string name;
  std::string orientations;
  std::vector<std::string> pages;
  int renders;
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class WatermarkTurnTest : public WatermarkTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(WatermarkTurnTest, OtherOrientationIsRenderedOnce) {
  const TurnCase& c = GetParam();
  int pages = static_cast<int>(c.pages.size());
  for (bool spooled : {false, true}) {
    SCOPED_TRACE(spooled ? "spooled" : "direct");
    WhSpool_ClearRecorder();
    std::vector<std::string> extra = {"orientation=" + c.orientations};
    if (spooled) extra.push_back("Collate=1");
    if (spooled) extra.push_back("dmCopies=2");
    spoolrun::JobResult result = PrintMarked(pages, extra);
    ASSERT_TRUE(result.completed) << result.failure;
    EXPECT_EQ(WatermarkDocuments(), c.renders);
    std::vector<std::string> expected = c.pages;
    if (spooled) expected.insert(expected.end(), c.pages.begin(), c.pages.end());
    EXPECT_EQ(PageWatermarks(0, !spooled), expected);
    // The settings blocks never reach the printer.
    EXPECT_EQ(Output().find("PCL6 Printer"), std::string::npos);
  }
  EXPECT_EQ(Landscape().rfind("\xC8\xC1\x0D\x00KVWMK 2 DRAFT"s, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, WatermarkTurnTest,
    ::testing::Values(
        TurnCase{"OneChange", "1,2,2", {"KVWMK 1 DRAFT", "KVWMK 2 DRAFT", "KVWMK 2 DRAFT"}, 2},
        // A change back uses the first file; a second change renders nothing.
        TurnCase{"BackAndForth", "1,2,1,2", {"KVWMK 1 DRAFT", "KVWMK 2 DRAFT", "KVWMK 1 DRAFT", "KVWMK 2 DRAFT"}, 2},
        TurnCase{"LandscapeFirst", "2,1", {"KVWMK 2 DRAFT", "KVWMK 1 DRAFT"}, 2}),
    [](const auto& info) { return info.param.name; });

// ---- rendering failures and bad watermark files ----

// A failed rendering is shown and the job goes on; the marker that then
// finds no watermark file fails its write, and with it the job: no page
// prints without the watermark it asked for. On the direct path the
// operators before the watermark's bytes have gone to the printer first.
TEST_F(WatermarkTest, RenderingFailureIsShownAndTheMissingFileFailsTheMarkerWrite) {
  RemoveRenderingPart();
  for (bool spooled : {false, true}) {
    SCOPED_TRACE(spooled ? "spooled" : "direct");
    WhSpool_ClearRecorder();
    WhLog_Clear();
    spoolrun::JobResult result =
        PrintMarked(2, spooled ? std::vector<std::string>{"PageOrder=1"} : std::vector<std::string>{});
    EXPECT_FALSE(result.completed);
    // The settings block, the header's three writes (and the side prefixes
    // when spooled), the first page's call, its page-start marker and
    // BeginPage: then the first watermark marker.
    EXPECT_EQ(result.failedRecord, spooled ? 8 : 7) << result.failure;
    EXPECT_EQ(result.lastError, static_cast<unsigned>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{"Failed to createDC in PSUI", std::to_string(ERROR_UNKNOWN_PRINTER_DRIVER),
                                        "Failed to makewatermark: WMark", "Failed to CreateFile"}));
    EXPECT_EQ(Box(2).style, static_cast<DWORD>(MB_OK | MB_ICONERROR));
    ASSERT_EQ(Documents(), 1);
    if (spooled) {
      EXPECT_TRUE(DocumentBytes(0).empty()) << "a failed job is not replayed";
    } else {
      std::vector<std::vector<uint8_t>> writes = DocumentWrites(0);
      ASSERT_GE(writes.size(), 3u);
      EXPECT_EQ(std::vector<std::vector<uint8_t>>(writes.end() - 3, writes.end()),
                (std::vector<std::vector<uint8_t>>{Bytes("\x61"), Bytes("\x69"), Bytes(kRop)}));
    }
  }
}

// The watermark file made a folder: the marker cannot read it, and spoolrun
// fails the job with the plug-in's box for its reason and keeps no output.
TEST_F(WatermarkTest, WatermarkFileThatIsAFolderFailsTheJobThroughSpoolrun) {
  ASSERT_TRUE(CreateDirectoryA((std::string(kDriverDir) + "\\kvpcl6.wmk").c_str(), nullptr));
  printdriver::JobDescription job;
  std::string error;
  ASSERT_TRUE(printdriver::ParseDescription({"pages=2", "WatermarkOn=1", "WatermarkText=DRAFT"}, job, error));
  const std::string jobFile = RootDir() + "/wmk.kvj", out = RootDir() + "/wmk.pxl";
  ASSERT_TRUE(printdriver::WriteWholeFile(jobFile, printdriver::EncodeJobFile(printdriver::RenderJob(job))));
  RunResult run = RunCommand(BuildOut() + "/spoolrun --root " + RootDir() + " --printer \"PCL6 Printer\" " + jobFile +
                             " " + out + " 2>&1");
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("message box: \"Failed to CreateFile\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("spoolrun: write 7 failed: Failed to CreateFile (error 5)"), std::string::npos) << run.out;
  EXPECT_FALSE(std::ifstream(out).good());
}

// A disk too full for the watermark file: the rendering fails, the file it
// leaves (empty, or cut off) cannot be inserted, and the job fails on both
// paths with the cause, the full disk, not with what the remains look like.
TEST_F(WatermarkTest, RenderingOnAFullDiskFailsTheJobWithTheFullDisk) {
  const std::string out = RootDir() + "/wmk.pxl";
  for (const bool spooled : {false, true}) {
    const std::string path = spooled ? "spooled" : "direct";
    printdriver::JobDescription job;
    std::string error;
    std::vector<std::string> items = {"pages=2", "WatermarkOn=1", "WatermarkText=DRAFT"};
    if (spooled) items.push_back("PageOrder=1");
    ASSERT_TRUE(printdriver::ParseDescription(items, job, error));
    const std::string jobFile = RootDir() + "/wmk.kvj";
    ASSERT_TRUE(printdriver::WriteWholeFile(jobFile, printdriver::EncodeJobFile(printdriver::RenderJob(job))));
    for (int free : {0, 100}) {
      SCOPED_TRACE(path + ", " + std::to_string(free) + " bytes free");
      RunResult run = RunCommand("WINHOST_DISK_FREE=" + std::to_string(free) + " " + BuildOut() + "/spoolrun --root " +
                                 RootDir() + " --printer \"PCL6 Printer\" " + jobFile + " " + out + " 2>&1");
      EXPECT_EQ(run.status, 1) << run.out;
      EXPECT_NE(run.out.find("message box: \"Failed to makewatermark: WMark\" caption \"Error\" style 0x10 answer 1\n"
                             "message box: \"failed to read watermark data\" caption \"Error\" style 0x10 answer 1\n"),
                std::string::npos)
          << run.out;
      // The first watermark marker, after the side prefixes when spooled.
      const std::string failed = "spoolrun: write " + std::string(spooled ? "8" : "7") + " failed: ";
      EXPECT_NE(run.out.find(failed + "failed to read watermark data: the disk is full (error 112)"), std::string::npos)
          << run.out;
      EXPECT_FALSE(std::ifstream(out).good());
    }
  }
}

struct RenderFailCase {
  std::string name;
  std::string fault;
  std::vector<std::string> boxes;
};

void PrintTo(const RenderFailCase& c, std::ostream* os) { *os << c.name; }

class WatermarkRenderFailTest : public WatermarkTest, public ::testing::WithParamInterface<RenderFailCase> {};

TEST_P(WatermarkRenderFailTest, IsShownOnceAndTheFileLeftByAnEarlierJobIsUsed) {
  std::string earlier = Text(printdriver::pclxl::OverlayBody());
  WriteDriverFile("kvpcl6.wmk", earlier);
  Fault(GetParam().fault);
  spoolrun::JobResult result = PrintMarked(1);
  ASSERT_TRUE(result.completed) << result.failure;
  EXPECT_EQ(BoxTexts(), GetParam().boxes);
  EXPECT_EQ(Portrait(), earlier);
  EXPECT_EQ(WatermarkDocuments(), 0);
  EXPECT_NE(Output().find(Insertion(earlier)), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WatermarkRenderFailTest,
    ::testing::Values(RenderFailCase{"CreateDC",
                                     "CreateDC",
                                     {"Failed to createDC in PSUI", std::to_string(ERROR_INVALID_PRINTER_NAME),
                                      "Failed to makewatermark: WMark"}},
                      RenderFailCase{"Font", "CreateFont", {"Failed to makewatermark: WMark"}},
                      RenderFailCase{"StartDoc", "StartDoc", {"Failed to startDoc", "Failed to makewatermark: WMark"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(WatermarkTest, FailedTextOutEndsTheDocumentWithoutADrawing) {
  WriteDriverFile("kvpcl6.wmk", Text(printdriver::pclxl::OverlayBody()));
  Fault("TextOut");
  ASSERT_TRUE(PrintMarked(1).completed);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Failed to TextOut", "Failed to makewatermark: WMark"}));
  // The other job's watermark is gone: the file holds the comment and nothing drawn.
  EXPECT_EQ(Portrait(), "\xC8\xC1\x0D\x00KVWMK 1 DRAFT\xF8\x81\x47\xC0\x02\xF8\x03\x6A"s);
  EXPECT_EQ(PageWatermarks(), (std::vector<std::string>{"KVWMK 1 DRAFT"}));
}

struct BadFileCase {
  std::string name;
  std::string content;
  std::string problem;
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class WatermarkBadFileTest : public WatermarkTest, public ::testing::WithParamInterface<BadFileCase> {};

// A file that is no page body fails the marker write as an unreadable one
// does, with its box; what is wrong goes to the trace.
TEST_P(WatermarkBadFileTest, FailsTheMarkerWriteWithItsBox) {
  // The rendering fails, so the file of an earlier job is what there is.
  RemoveRenderingPart();
  WriteDriverFile("kvpcl6.wmk", GetParam().content);
  for (bool spooled : {false, true}) {
    SCOPED_TRACE(spooled ? "spooled" : "direct");
    WhSpool_ClearRecorder();
    WhLog_Clear();
    spoolrun::JobResult result =
        PrintMarked(2, spooled ? std::vector<std::string>{"PageOrder=1"} : std::vector<std::string>{});
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.failedRecord, spooled ? 8 : 7) << result.failure;
    EXPECT_TRUE(Traced("KVXLUMPD: watermark file malformed (" + GetParam().problem + ") \n")) << DebugText();
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().back(), "failed to read watermark data");
    EXPECT_EQ(Box(BoxCount() - 1).style, static_cast<DWORD>(MB_OK | MB_ICONERROR));
    if (spooled) {
      EXPECT_TRUE(DocumentBytes(0).empty()) << "a failed job is not replayed";
    }
  }
  EXPECT_EQ(ReadDriverFile("kvpcl6.wmk"), GetParam().content) << "the file is left as it is";
}

INSTANTIATE_TEST_SUITE_P(
    Files, WatermarkBadFileTest,
    ::testing::Values(
        BadFileCase{"Empty", "", "the file is empty"},
        BadFileCase{"CutValue", std::string("\xC8\xC1\x0D\x00KVWMK", 9), "a value cut short"},
        BadFileCase{"CutEmbeddedData",
                    std::string("\x47\xFA\x10\x00\x00\x00"
                                "abc",
                                9),
                    "embedded data cut short"},
        BadFileCase{"EmbeddedDataWithoutOperator",
                    std::string("\xFA\x01\x00\x00\x00"
                                "a",
                                6),
                    "embedded data that does not follow an operator at byte 0"},
        // A real interpreter rejects these at the PopGS after the insertion.
        BadFileCase{"DanglingValue", std::string("\xC0\x01", 2), "a data value without an attribute id at the end"},
        BadFileCase{"DanglingAttributeList", std::string("\xC0\x01\xF8\x26", 4),
                    "an attribute list without an operator at the end"},
        BadFileCase{"TwoValuesForOneId", std::string("\xC0\x01\xC0\x02\xF8\x26\x6A", 7),
                    "a data value without an attribute id at byte 2"},
        BadFileCase{"ValueBeforeAnOperator", std::string("\xC0\x01\x6A", 3),
                    "a data value without an attribute id at byte 2"},
        BadFileCase{"IdWithoutValue", std::string("\xF8\x26\x6A", 3), "an attribute id without a value at byte 0"},
        BadFileCase{"Text", "WMK", "an unknown tag at byte 1"},
        BadFileCase{"Escape", std::string("\x61\x60\x1B%-12345X", 11), "an escape at byte 2"},
        BadFileCase{"EndsThePage", std::string("\xC0\x01\xF8\x03\x6A\x44", 6),
                    "an operator that opens or ends a page, session or stream at byte 5"},
        BadFileCase{"WholeJob", Text(printdriver::pclxl::BeginSession()),
                    "an operator that opens or ends a page, session or stream at byte 15"},
        // GhostPCL stops every page at such a Text (NoCurrentFont): the page
        // the watermark goes into has chosen no font yet.
        BadFileCase{"TextWithoutFont", std::string("\xC8\xC0\x01W\xF8\xAB\xA8", 7),
                    "Text with no font set before it at byte 6"},
        BadFileCase{"FontOfAPoppedState", kCourier + "\x60" + std::string("\xC8\xC0\x01W\xF8\xAB\xA8", 7),
                    "Text with no font set before it at byte " + std::to_string(kCourier.size() + 7)},
        BadFileCase{"PopsTheInsertion", std::string("\x60", 1), "PopGS without PushGS at byte 0"},
        BadFileCase{"LeavesAStatePushed", std::string("\x61", 1), "PushGS without PopGS"}),
    [](const auto& info) { return info.param.name; });

// ---- no memory for the watermark ----

struct NoMemoryCase {
  std::string name;
  std::vector<std::string> job;
  int failedRecord;  // the watermark marker's write
};

void PrintTo(const NoMemoryCase& c, std::ostream* os) { *os << c.name; }

class WatermarkNoMemoryTest : public WatermarkTest, public ::testing::WithParamInterface<NoMemoryCase> {};

// The watermark's bytes go into a block of their own: when it cannot be
// had, the box says so and the marker write fails, on every road the
// watermark takes (the printer, the spool file, a new overlay).
TEST_P(WatermarkNoMemoryTest, ShowsItsBoxAndFailsTheMarkerWrite) {
  // A first job renders the watermark file, whose size the block takes.
  ASSERT_TRUE(PrintMarked(1).completed);
  const std::string file = Portrait();
  ASSERT_FALSE(file.empty());
  WhSpool_ClearRecorder();
  WhLog_Clear();
  Answer("Create Page Overlay ?", IDOK);
  Fault("LocalAlloc:" + std::to_string(file.size()));
  spoolrun::JobResult result = PrintMarked(2, GetParam().job);
  EXPECT_FALSE(result.completed);
  EXPECT_EQ(result.failedRecord, GetParam().failedRecord) << result.failure;
  EXPECT_EQ(result.lastError, static_cast<unsigned>(ERROR_NOT_ENOUGH_MEMORY));
  ASSERT_FALSE(BoxTexts().empty());
  EXPECT_EQ(BoxTexts().back(), "failed to allocate memeory");
  EXPECT_EQ(Box(BoxCount() - 1).style, static_cast<DWORD>(MB_OK | MB_ICONERROR));
  EXPECT_EQ(Output().find(file), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Roads, WatermarkNoMemoryTest,
                         ::testing::Values(NoMemoryCase{"Direct", {}, 7}, NoMemoryCase{"Spooled", {"PageOrder=1"}, 8},
                                           NoMemoryCase{"IntoANewOverlay", {"OverlayMode=2", "OverlayName=W.OVL"}, 5}),
                         [](const auto& info) { return info.param.name; });

// ---- text in the code page ----

// The text of the settings block is in the ANSI code page: its characters
// over 127 reach the watermark as they are, in that code page's symbol set
// (Windows Latin 1), not as "?".
TEST_F(WatermarkTest, TextBeyondAsciiIsDrawnInTheCodePage) {
  ASSERT_TRUE(Print({"pages=1", "WatermarkOn=1", "WatermarkText=CAF\xC9 \x80 \xFC", "WatermarkSize=72"}).completed);
  const std::string file = Portrait();
  // SetFont with the symbol set 19U (629), then the text's bytes as the block holds them.
  EXPECT_NE(file.find("\xF8\xA8\xC1\x58\x02\xF8\xA6\xC1\x75\x02\xF8\xAA\x6F"s), std::string::npos);
  EXPECT_NE(file.find("\xC8\xC0\x08"
                      "CAF\xC9 \x80 \xFC\xF8\xAB"s),
            std::string::npos);
  EXPECT_EQ(file.find('?'), std::string::npos);
  pxl::Options body;
  body.body = true;
  pxl::Report report = pxl::Check(Bytes(file), body);
  EXPECT_TRUE(report.ok()) << pxl::FormatReport(report);
}

// ---- booklets ----

TEST_F(WatermarkTest, EightPageDeviceBookletCarriesTheWatermarkOnEveryPage) {
  spoolrun::JobResult result = PrintMarked(8, {"BookletOn=1", "BookletKind=2"});
  ASSERT_TRUE(result.completed) << result.failure;
  pxl::Report report = CheckDocument(0);
  ASSERT_TRUE(report.ok()) << pxl::FormatReport(report);
  // Two sheets, two sides each, two pages a side.
  ASSERT_EQ(report.AllPages().size(), 2u * 2u);
  for (const pxl::PageInfo& side : report.AllPages())
    EXPECT_EQ(side.insertedComments, (std::vector<std::string>{"KVWMK 1 DRAFT", "KVWMK 1 DRAFT"}));
  EXPECT_EQ(Occurrences(Output(), Insertion(Portrait())), 8);
}

}  // namespace
