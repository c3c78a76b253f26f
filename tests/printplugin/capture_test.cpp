// Spool-file capture edge cases, text-out capture, and job streams that
// break the driver's contract.
#include <algorithm>
#include <random>

#include "pcl_xl.h"
#include "print_fixture.h"
#include "settings_block.h"
#include "spl_job.h"

namespace {

using printdriver::JobRecord;

const std::vector<uint8_t> kPageStart = {0x1B, 0xF0, 0x10, 0xAA, 0x01};
const std::vector<uint8_t> kEnd = {0x1B, 0xF0, 0x10, 0xFF};
const std::vector<uint8_t> kTextStart = {0x1B, 0xFB, 0x0B, 0xFA};
const std::vector<uint8_t> kTextEnd = {0x1B, 0xFB, 0x0B, 0xFB};

class CaptureTest : public PrintTest {
 public:
  static JobRecord W(const std::vector<uint8_t>& bytes) { return JobRecord{JobRecord::kWrite, bytes}; }
  static JobRecord W(const std::string& bytes) { return JobRecord{JobRecord::kWrite, Bytes(bytes)}; }
  static JobRecord StartPage() { return JobRecord{JobRecord::kStartPage, {}}; }
  static JobRecord EndPage() { return JobRecord{JobRecord::kEndPage, {}}; }
  static JobRecord Settings(const std::vector<std::pair<std::string, long>>& fields) {
    printdriver::SettingsBlock block("PCL6 Printer");
    for (const auto& [name, value] : fields) block.SetNumber(name, value);
    return W(block.bytes());
  }
  std::vector<JobRecord> Render(const std::vector<std::string>& items) {
    printdriver::JobDescription job;
    std::string error;
    EXPECT_TRUE(printdriver::ParseDescription(items, job, error)) << error;
    return printdriver::RenderJob(job);
  }
  std::string Output() const { return Text(DocumentBytes(0)); }
};

// ---- spool-file capture ----

TEST_F(CaptureTest, PageMarkersSplitTheSpoolFileIntoHeaderPagesAndTrailer) {
  // Reverse order with bare text pages, so that the page ranges show.
  ASSERT_TRUE(PrintRecords({Settings({{"PageOrder", 1}}), W("head"), W("PPPPQQQQ"), W(kPageStart), W("one"),
                            W(kPageStart), W("two"), W(kEnd), W("tail")})
                  .completed);
  // The header's last 8 bytes are the side prefixes.
  EXPECT_EQ(Output(),
            "headQQQQtwoone"
            "tail");
}

TEST_F(CaptureTest, ReverseOrderWithPrefixRowTwoByteForByte) {
  ASSERT_TRUE(
      PrintRecords({Settings({{"PageOrder", 1}, {"FirstSheetVariant", 1}}), W("head"), W("AAAABBBB"), W(kPageStart),
                    W("one"), W(kPageStart), W("two"), W(kPageStart), W("three"), W(kEnd), W("tail")})
          .completed);
  EXPECT_EQ(Output(), "headAAAAthreeBBBBtwoonetail");
}

TEST_F(CaptureTest, RandomJobStreamsNeverBreakThePlugin) {
  // Writes of any size, with markers cut short or in the wrong places, on
  // every replay path: each job either prints or fails, and the process lives.
  std::mt19937 random(20040601);
  const std::vector<std::vector<std::pair<std::string, long>>> settings = {
      {{"PageOrder", 1}},
      {{"PageOrder", 3}, {"Collate", 1}, {"dmCopies", 2}},
      {{"Collate", 1}, {"dmCopies", 3}},
      {{"OhpMedia", 3}, {"OhpInterleave", 2}},
      {{"TextOutCapture", 1}},
      {}};
  const std::vector<std::vector<uint8_t>> pieces = {
      kPageStart,       kEnd, kTextStart, kTextEnd, {0x1B, 0xF0, 0x10}, {0x1B, 0xF0}, {0x1B, 0xF0, 0x10, 0x00, 0x05},
      Bytes("abcdefgh")};
  for (int job = 0; job < 60; ++job) {
    std::vector<JobRecord> records = {Settings(settings[static_cast<size_t>(job) % settings.size()])};
    int writes = static_cast<int>(random() % 40);
    for (int i = 0; i < writes; ++i) {
      switch (random() % 4) {
        case 0: records.push_back(W(pieces[random() % pieces.size()])); break;
        case 1: records.push_back(random() % 2 ? StartPage() : EndPage()); break;
        default: {
          std::vector<uint8_t> bytes(random() % 300);
          for (auto& b : bytes) b = static_cast<uint8_t>(random());
          records.push_back(W(bytes));
        }
      }
    }
    PrintRecords(records);
  }
  SUCCEED();
}

TEST_F(CaptureTest, MarkersWithoutDataGiveEmptyPages) {
  ASSERT_TRUE(
      PrintRecords({Settings({{"Collate", 1}, {"dmCopies", 2}}), W(kPageStart), W(kPageStart), W(kEnd)}).completed);
  ASSERT_EQ(Documents(), 1);
  EXPECT_EQ(DocumentBytes(0).size(), 0u);
}

TEST_F(CaptureTest, OnlyTheLastEndMarkerCounts) {
  ASSERT_TRUE(PrintRecords({Settings({{"Collate", 1}, {"dmCopies", 2}}), W("H"), W(kPageStart), W("1"), W(kEnd), W("x"),
                            W(kPageStart), W("2"), W(kEnd), W("T")})
                  .completed);
  // "x" after the first end marker belongs to page 1 once page 2 starts.
  EXPECT_EQ(Output(), "H1x21x2T");
}

TEST_F(CaptureTest, UnknownPageMarkerDisappearsOnTheSpoolPath) {
  std::vector<uint8_t> other = {0x1B, 0xF0, 0x10, 0x42, 0x99};
  ASSERT_TRUE(PrintRecords({Settings({{"Collate", 1}, {"dmCopies", 2}}), W("H"), W(other), W(kPageStart), W("1"),
                            W(kEnd), W("T")})
                  .completed);
  EXPECT_EQ(Output(), "H11T");
}

TEST_F(CaptureTest, PageStartWithoutOrientationIsFineOutsideBooklets) {
  std::vector<uint8_t> bare(kPageStart.begin(), kPageStart.begin() + 4);
  ASSERT_TRUE(PrintRecords({Settings({{"Collate", 1}, {"dmCopies", 2}}), W(bare), W("1"), W(kEnd)}).completed);
  EXPECT_EQ(Output(), "11");
}

TEST_F(CaptureTest, JobWithoutPagesSendsHeaderAndTrailer) {
  ASSERT_TRUE(PrintRecords({Settings({{"PageOrder", 1}}), W("header"), W(kEnd), W("trailer")}).completed);
  EXPECT_EQ(Output(), "headertrailer");
}

TEST_F(CaptureTest, HeaderShorterThanThePrefixesSendsHeaderAndTrailer) {
  ASSERT_TRUE(PrintRecords({Settings({{"PageOrder", 1}}), W("hdr"), W(kPageStart), W("1"), W(kEnd), W("T")}).completed);
  EXPECT_EQ(Output(), "hdrT");
}

TEST_F(CaptureTest, LongPagesGoOutInPiecesOfAtMost8192Bytes) {
  std::string big(20000, 'p');
  ASSERT_TRUE(
      PrintRecords({Settings({{"Collate", 1}, {"dmCopies", 2}}), W("H"), W(kPageStart), W(big), W(kEnd)}).completed);
  EXPECT_EQ(Output(), "H" + big + big);
  for (const auto& w : DocumentWrites(0)) EXPECT_LE(w.size(), 8192u);
}

// ---- text-out capture ----

TEST_F(CaptureTest, CapturedTextReachesThePrinterAtTheEndOfItsPage) {
  ASSERT_TRUE(Print({"pages=2", "TextOutCapture=1", "text.1=HELLO", "text.2=WORLD"}).completed);
  pxl::Report report = CheckDocument(0);
  ASSERT_TRUE(report.ok()) << pxl::FormatReport(report);
  EXPECT_EQ(PageSummary(report), "1 2");
  std::string out = Output();
  size_t hello = out.find("HELLO"), world = out.find("WORLD"), page2 = out.find("KVPAGE 002");
  ASSERT_NE(hello, std::string::npos);
  EXPECT_LT(hello, page2);
  EXPECT_GT(world, page2);
  EXPECT_EQ(out.find("\x1B\xFB\x0B"), std::string::npos) << "the text-out markers never reach the printer";
  EXPECT_FALSE(DriverFileExists("textout.teq"));
}

TEST_F(CaptureTest, TextIsHeldBackUntilTheEndOfThePage) {
  ASSERT_TRUE(PrintRecords({Settings({{"TextOutCapture", 1}}), W("a"), W(kTextStart), W("text"), W(kTextEnd), W("b"),
                            EndPage(), W("c")})
                  .completed);
  EXPECT_EQ(Output(), "abtextc");
}

TEST_F(CaptureTest, MarkersAreOrdinaryDataInCaptureMode) {
  ASSERT_TRUE(PrintRecords({Settings({{"TextOutCapture", 1}, {"PageOrder", 1}}), W(kPageStart),
                            W("TimeToInsertWatermark"), W(kEnd)})
                  .completed);
  EXPECT_EQ(DocumentWrites(0), (std::vector<std::vector<uint8_t>>{kPageStart, Bytes("TimeToInsertWatermark"), kEnd}));
}

TEST_F(CaptureTest, CaptureModeTwoIsOff) {
  ASSERT_TRUE(PrintRecords({Settings({{"TextOutCapture", 1}, {"TextOutMode", 2}}), W(kTextStart), W("x"), W(kTextEnd),
                            EndPage()})
                  .completed);
  EXPECT_EQ(DocumentWrites(0), (std::vector<std::vector<uint8_t>>{kTextStart, Bytes("x"), kTextEnd}));
}

TEST_F(CaptureTest, EndMarkerWithoutStartSendsNothingAtTheEndOfThePage) {
  ASSERT_TRUE(
      PrintRecords({Settings({{"TextOutCapture", 1}}), W(kTextEnd), W("direct"), EndPage(), W("after")}).completed);
  EXPECT_EQ(Output(), "directafter");
}

TEST_F(CaptureTest, TwoTextRunsOnOnePageAreBothSent) {
  ASSERT_TRUE(PrintRecords({Settings({{"TextOutCapture", 1}}), W(kTextStart), W("one"), W(kTextEnd), W("-"),
                            W(kTextStart), W("two"), W(kTextEnd), EndPage()})
                  .completed);
  EXPECT_EQ(Output(), "-onetwo");
}

TEST_F(CaptureTest, CaptureFileThatCannotBeCreatedFailsTheWrite) {
  Fault("CreateFile:C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2\\textout.teq", WH_FAULT_ALWAYS);
  spoolrun::JobResult result =
      PrintRecords({Settings({{"TextOutCapture", 1}}), W(kTextStart), W("x"), W(kTextEnd), EndPage()});
  EXPECT_EQ(result.failedRecord, 1);
  ASSERT_EQ(BoxCount(), 1);
  EXPECT_STREQ(Box(0).text, "Could not create temporary file.");
}

// ---- malformed job streams ----

// The first write of the block's size is the settings block whatever its
// own size fields say: the job prints as its fields ask, and the copy the
// nested watermark job gets is read no further than the block's 1625 bytes.
TEST_F(CaptureTest, SettingsBlockWithOtherInnerSizesIsStillTheSettingsBlock) {
  for (const auto& [field, value] :
       std::vector<std::pair<std::string, std::string>>{{"dmSize", "200"}, {"dmDriverExtra", "9000"}}) {
    SCOPED_TRACE(field);
    WhSpool_ClearRecorder();
    spoolrun::JobResult result = Print(
        {"pages=3", "PageOrder=1", "WatermarkOn=1", "WatermarkText=DRAFT", "WatermarkSize=72", field + "=" + value});
    ASSERT_TRUE(result.completed) << result.failure;
    EXPECT_EQ(BoxCount(), 0);
    pxl::Report report = CheckDocument(0);
    ASSERT_TRUE(report.ok()) << pxl::FormatReport(report);
    EXPECT_EQ(PageSummary(report), "B3 2 1");
    for (const pxl::PageInfo& page : report.AllPages())
      EXPECT_EQ(page.insertedComments, std::vector<std::string>{"KVWMK 1 DRAFT"});
  }
}

TEST_F(CaptureTest, PageMarkerCutShortFailsTheJob) {
  spoolrun::JobResult result = PrintRecords({Settings({{"PageOrder", 1}}), W("HHHHHHHHHH"), W(kPageStart), W("1"),
                                             W(std::vector<uint8_t>{0x1B, 0xF0, 0x10}), W(kEnd)});
  EXPECT_EQ(result.failedRecord, 4);
  EXPECT_EQ(DocumentBytes(0).size(), 0u) << "a broken job is not replayed";
  ASSERT_EQ(BoxCount(), 1);
  EXPECT_STREQ(Box(0).text, "The print job stopped: the job stream is malformed: a page marker without its kind byte.");
  EXPECT_EQ(Box(0).style, static_cast<DWORD>(MB_OK | MB_ICONERROR));
}

TEST_F(CaptureTest, BookletPageStartWithoutOrientationFailsTheJob) {
  std::vector<uint8_t> bare(kPageStart.begin(), kPageStart.begin() + 4);
  spoolrun::JobResult result = PrintRecords({Settings({{"BookletOn", 1}}), W("H"), W(bare), W("1"), W(kEnd)});
  EXPECT_EQ(result.failedRecord, 2);
}

TEST_F(CaptureTest, MorePagesThanThePageTableHoldsFailTheJob) {
  spoolrun::JobResult result = Print({"pages=2000", "PageOrder=1"});
  EXPECT_FALSE(result.completed);
  EXPECT_GT(result.failedRecord, 0);
  EXPECT_EQ(DocumentBytes(0).size(), 0u);
  // Said in words, once, by the write that met it.
  ASSERT_EQ(BoxCount(), 1);
  EXPECT_STREQ(Box(0).text,
               "The print job stopped: the job has more pages than the page table holds (1999): print it in parts.");
}

TEST_F(CaptureTest, The1999thPageStillFits) {
  ASSERT_TRUE(Print({"pages=1999", "PageOrder=1"}).completed);
  pxl::Report report = CheckDocument(0);
  ASSERT_TRUE(report.ok()) << report.error;
  std::vector<std::string> comments = report.Comments();
  ASSERT_EQ(comments.size(), 1999u);
  EXPECT_EQ(comments.front(), "KVPAGE 1999");
  EXPECT_EQ(comments.back(), "KVPAGE 001");
}

// ---- a replay that cannot be done ----

constexpr const char* kAsCameBox =
    "The pages could not be printed in the order the job asks for: they are printed as they came.";

struct UncoveredCase {
  const char* name;
  std::vector<std::string> job;
  const char* pages;  // the pages printed, as PageSummary gives them
};

void PrintTo(const UncoveredCase& c, std::ostream* os) { *os << c.name; }

class UncoveredTableTest : public CaptureTest, public ::testing::WithParamInterface<UncoveredCase> {};

// Without the end marker the page table does not cover the spool file: the
// job is not dropped, its pages print once as they came, and a box says so.
TEST_P(UncoveredTableTest, MissingEndMarkerPrintsThePagesAsTheyCame) {
  std::vector<std::string> job = GetParam().job;
  job.push_back("fault.no_end_marker=1");
  ASSERT_TRUE(Print(job).completed);
  ASSERT_EQ(Documents(), 1);
  EXPECT_EQ(PrintedPages(0), GetParam().pages);
  ASSERT_EQ(BoxCount(), 1);
  EXPECT_STREQ(Box(0).text, kAsCameBox);
  EXPECT_EQ(Box(0).style, static_cast<DWORD>(MB_OK | MB_ICONWARNING));
}

INSTANTIATE_TEST_SUITE_P(
    Replays, UncoveredTableTest,
    ::testing::Values(UncoveredCase{"PageOrder", {"pages=3", "PageOrder=1"}, "A1 2 3"},
                      UncoveredCase{"Collation", {"pages=3", "Collate=1", "dmCopies=2"}, "1 2 3"},
                      UncoveredCase{"Transparencies", {"pages=3", "OhpMedia=3", "OhpInterleave=1"}, "A1 2 3"},
                      UncoveredCase{"ManualDuplex", {"pages=4", "ManualDuplex=1"}, "A1 2 3 4"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a job that recorded no page ----

class NoPageTest : public CaptureTest, public ::testing::WithParamInterface<std::vector<std::string>> {};

// A spooled job with no page sends its header and trailer only, and without
// an end marker too: the side prefixes that end its header do not go out as
// an attribute list of nothing, which an interpreter rejects.
TEST_P(NoPageTest, SendsTheHeaderAndTrailerOnlyWellFormed) {
  for (bool endMarker : {true, false}) {
    SCOPED_TRACE(endMarker ? "with the end marker" : "without the end marker");
    WhSpool_ClearRecorder();
    std::vector<std::string> job = GetParam();
    job.push_back("pages=0");
    if (!endMarker) job.push_back("fault.no_end_marker=1");
    ASSERT_TRUE(Print(job).completed);
    ASSERT_EQ(Documents(), 1);
    pxl::Report report = CheckDocument(0);
    EXPECT_TRUE(report.ok()) << pxl::FormatReport(report);
    EXPECT_TRUE(report.AllPages().empty());
    const std::vector<uint8_t> close = printdriver::pclxl::CloseSession();
    const std::vector<uint8_t> out = DocumentBytes(0);
    ASSERT_GE(out.size(), close.size());
    EXPECT_TRUE(std::equal(close.begin(), close.end(), out.end() - static_cast<long>(close.size())));
  }
}

INSTANTIATE_TEST_SUITE_P(Replays, NoPageTest,
                         ::testing::Values(std::vector<std::string>{"PageOrder=1"},
                                           std::vector<std::string>{"ManualDuplex=1"},
                                           std::vector<std::string>{"OhpMedia=3", "OhpInterleave=1"},
                                           std::vector<std::string>{"Collate=1", "dmCopies=2"}),
                         [](const auto& info) { return info.param.front().substr(0, info.param.front().find('=')); });

// ---- a spool file that cannot be written ----

struct SpoolWriteCase {
  const char* name;
  int failingFileWrite;  // the spool file's n-th write fails
  int failedRecord;      // the job's write that reports it
};

void PrintTo(const SpoolWriteCase& c, std::ostream* os) { *os << c.name; }

class SpoolWriteFailureTest : public CaptureTest, public ::testing::WithParamInterface<SpoolWriteCase> {};

// The spool file takes the job's writes in pieces of kSpoolGatherSize, the
// rest at the end marker, and the trailer at once. Wherever the file refuses
// a write, the job write that met it fails with the system's error and the
// printer gets nothing: no pages printed as they came from half a file.
TEST_P(SpoolWriteFailureTest, FailsTheJobAndPrintsNothing) {
  const std::string xs(2 * kSpoolGatherSize - 4, 'x');
  Fault("WriteFile", GetParam().failingFileWrite);
  spoolrun::JobResult result = PrintRecords({Settings({{"PageOrder", 1}}), W("head"), W(xs), W("AAAABBBB"),
                                             W(kPageStart), W("one"), W(kPageStart), W("two"), W(kEnd), W("tail")});
  EXPECT_FALSE(result.completed);
  EXPECT_EQ(result.failedRecord, GetParam().failedRecord);
  EXPECT_EQ(result.lastError, static_cast<unsigned>(ERROR_WRITE_FAULT));
  ASSERT_EQ(Documents(), 1);
  EXPECT_EQ(DocumentBytes(0).size(), 0u);
  EXPECT_EQ(BoxCount(), 0);
  EXPECT_NE(DebugText().find("the spool file could not be written"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Writes, SpoolWriteFailureTest,
                         ::testing::Values(SpoolWriteCase{"GatheredPiece", 1, 2}, SpoolWriteCase{"LastPiece", 2, 2},
                                           SpoolWriteCase{"AtTheEndMarker", 3, 8}, SpoolWriteCase{"Trailer", 4, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- spool files left by killed jobs ----

TEST_F(CaptureTest, SpoolFilesNoRunningJobHoldsAreRemovedAtTheNextJobsStart) {
  char temp[MAX_PATH] = {};
  ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
  const std::string dir = temp;
  for (const char* name : {"KDX1.TMP", "kdx2a.tmp", "KDXFFFF.TMP", "KDX3.TMP", "KDXG.TMP", "KDX.TMP", "KDX1.TXT",
                           "OTHER.TMP", "KDX12345.TMP"})
    WriteWinFile(dir + name, "left");
  // A running job holds its spool file open without sharing.
  HANDLE held = CreateFileA((dir + "KDX3.TMP").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // A job that needs no spool file of its own reclaims them too.
  ASSERT_TRUE(Print({"pages=1"}).completed);
  for (const char* gone : {"KDX1.TMP", "kdx2a.tmp", "KDXFFFF.TMP"}) EXPECT_FALSE(WinFileExists(dir + gone)) << gone;
  for (const char* kept : {"KDX3.TMP", "KDXG.TMP", "KDX.TMP", "KDX1.TXT", "OTHER.TMP", "KDX12345.TMP"})
    EXPECT_TRUE(WinFileExists(dir + kept)) << kept;
  CloseHandle(held);
  // The next spooled job takes a free name beside the held one and prints.
  ASSERT_TRUE(Print({"pages=2", "PageOrder=1"}).completed);
  EXPECT_EQ(PrintedPages(1), "B2 1");
  EXPECT_FALSE(WinFileExists(dir + "KDX3.TMP")) << "no job holds it any more";
}

// A job without the end marker has its last bytes written at the end of
// the document, which can report nothing: the job prints nothing either.
TEST_F(CaptureTest, FailedLastWriteOfAJobWithoutEndMarkerPrintsNothing) {
  Fault("WriteFile", 1);
  ASSERT_TRUE(
      PrintRecords({Settings({{"PageOrder", 1}}), W("headAAAABBBB"), W(kPageStart), W("one"), W("tail")}).completed);
  EXPECT_EQ(DocumentBytes(0).size(), 0u);
  EXPECT_NE(DebugText().find("no replay of a failed job"), std::string::npos);
}

TEST_F(CaptureTest, WritesOfEverySizeReachTheSpoolFileInTheirOrder) {
  // Small writes are gathered before they go to the file, larger ones go at
  // once: around the gathering size, and many small ones in a row, the
  // pages come back byte for byte, in reverse order.
  const std::string large(200000, 'L'), exact(131072, 'E'), nearly(131071, 'N');
  std::vector<JobRecord> records = {Settings({{"PageOrder", 1}}),
                                    W("head"),
                                    W("PPPPQQQQ"),
                                    W(kPageStart),
                                    W("a"),
                                    W(large),
                                    W("b"),
                                    W(kPageStart),
                                    W(exact),
                                    W(nearly)};
  std::string second = exact + nearly;
  for (int i = 0; i < 5000; ++i) {
    std::string piece = std::to_string(i) + ",";
    records.push_back(W(piece));
    second += piece;
  }
  records.push_back(W(kEnd));
  records.push_back(W("tail"));
  ASSERT_TRUE(PrintRecords(records).completed);
  EXPECT_TRUE(Output() == "headQQQQ" + second + "a" + large + "b" + "tail") << Output().size() << " bytes";
  EXPECT_EQ(BoxCount(), 0);
}

TEST_F(CaptureTest, PageTableCoveringTheFileIsReplayedWithoutABox) {
  ASSERT_TRUE(Print({"pages=3", "PageOrder=1"}).completed);
  EXPECT_EQ(PrintedPages(0), "B3 2 1");
  EXPECT_EQ(BoxCount(), 0);
}

// ---- the last error of a write that breaks the stream contract ----

struct ContractCase {
  const char* name;
  std::vector<JobRecord> records;
  int failedRecord;
  DWORD lastError;
};

void PrintTo(const ContractCase& c, std::ostream* os) { *os << c.name; }

class ContractErrorTest : public CaptureTest, public ::testing::WithParamInterface<ContractCase> {};

TEST_P(ContractErrorTest, FailingWriteSetsAMeaningfulLastError) {
  // A leftover code from an earlier call must not show through.
  SetLastError(ERROR_FILE_NOT_FOUND);
  spoolrun::JobResult result = PrintRecords(GetParam().records);
  EXPECT_FALSE(result.completed);
  EXPECT_EQ(result.failedRecord, GetParam().failedRecord);
  EXPECT_EQ(result.lastError, GetParam().lastError);
}

std::vector<ContractCase> ContractCases() {
  std::vector<JobRecord> pages = {CaptureTest::W("H")};
  for (int i = 0; i < 2000; ++i) {
    pages.push_back(CaptureTest::W(kPageStart));
    pages.push_back(CaptureTest::W("p"));
  }
  JobRecord pageOrder = CaptureTest::W(std::vector<uint8_t>{});
  {
    printdriver::SettingsBlock block("PCL6 Printer");
    block.SetNumber("PageOrder", 1);
    pageOrder.bytes = block.bytes();
  }
  pages.insert(pages.begin(), pageOrder);
  JobRecord booklet = pageOrder;
  {
    printdriver::SettingsBlock block("PCL6 Printer");
    block.SetNumber("BookletOn", 1);
    block.SetNumber("BookletKind", 2);
    booklet.bytes = block.bytes();
  }
  const std::vector<uint8_t> shortMarker = {0x1B, 0xF0, 0x10};
  const std::vector<uint8_t> badBlock = {0x1B, 0xF0, 0x10, 0x00, 0x00, 0x09, 0x43};
  return {
      {"TooManyPages", pages, 2 + 2 * 1999, ERROR_NOT_ENOUGH_MEMORY},
      {"ShortMarker", {pageOrder, CaptureTest::W("H"), CaptureTest::W(shortMarker)}, 2, 13 /* ERROR_INVALID_DATA */},
      {"BadBookletBlock", {booklet, CaptureTest::W("H"), CaptureTest::W(badBlock)}, 2, 13},
  };
}

INSTANTIATE_TEST_SUITE_P(Failures, ContractErrorTest, ::testing::ValuesIn(ContractCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CaptureTest, SpoolFileThatCannotBeCreatedFailsTheDataWrites) {
  Fault("CreateFile", 1);
  spoolrun::JobResult result =
      PrintRecords({Settings({{"PageOrder", 1}}), W(kPageStart), W(kEnd), W("data"), W(kPageStart)});
  EXPECT_EQ(result.failedRecord, 3) << "markers are still consumed";
  EXPECT_NE(DebugText().find("Could not create temporary file."), std::string::npos);
  EXPECT_EQ(BoxCount(), 0);
}

// ---- memory that cannot be had ----

// Whether the nth check of `point` set n checks ago is still to come: the
// fault then fails one of the next n checks.
bool FaultStillPending(const char* point, int n) {
  for (int i = 0; i <= n; ++i)
    if (WhFault_Check(point)) return true;
  return false;
}

// Each allocation of a job fails in its turn, those of the library's own
// containers included: no exception leaves an entry point into the
// spooler, a job that fails or prints less than it should has said so in a
// box, and the next job prints whole.
TEST_F(CaptureTest, EachAllocationFailingInItsTurnFailsTheJobInWords) {
  const std::vector<std::string> job = {"pages=3", "PageOrder=1", "WatermarkOn=1", "WatermarkText=DRAFT"};
  ASSERT_TRUE(Print(job).completed);
  const std::vector<uint8_t> whole = DocumentBytes(0);
  int failed = 0, containers = 0, n = 1;
  for (; n < 5000; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    WhSpool_ClearRecorder();
    WhLog_Clear();
    Fault("LocalAlloc", n);
    spoolrun::JobResult result;
    EXPECT_NO_THROW(result = Print(job));
    if (FaultStillPending("LocalAlloc", n)) break;
    WhFault_ClearAll();
    // A job refused at its start (no record for it) is refused silently.
    if (!result.started) continue;
    if (!result.completed || DocumentBytes(0) != whole) {
      ++failed;
      EXPECT_GT(BoxCount(), 0) << result.failure;
    }
    // A container of the library that could not grow: the memory box.
    if (DebugText().find("KVXLUMPD: no memory: the job fails") != std::string::npos) {
      ++containers;
      const std::vector<std::string> boxes = EventTexts(WH_EV_MSGBOX);
      EXPECT_NE(std::find(boxes.begin(), boxes.end(), "failed to allocate memeory"), boxes.end());
    }
  }
  WhFault_ClearAll();
  EXPECT_GT(n, 20) << "the job made hardly any allocation";
  EXPECT_GT(failed, 0);
  EXPECT_GT(containers, 0);
  WhSpool_ClearRecorder();
  ASSERT_TRUE(Print(job).completed);
  EXPECT_TRUE(DocumentBytes(0) == whole);
}

}  // namespace
