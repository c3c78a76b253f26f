// Manual duplex end to end: two spooler documents around the request to put
// the sheets back, the even pages from the last one down in the first, the
// odd pages in the second, each document well-formed PCL XL.
#include "pcl_xl.h"
#include "print_fixture.h"

namespace {

// One manual duplex job: its settings, the expected PrintedPages text of each spooler document in
// order, and the expected message box count.
struct DuplexCase {
  std::string name;
  std::vector<std::string> job;
  std::vector<std::string> documents;  // PrintedPages of each document
  int boxes;
};

void PrintTo(const DuplexCase& c, std::ostream* os) { *os << c.name; }

class DuplexTest : public PrintTest, public ::testing::WithParamInterface<DuplexCase> {};

TEST_P(DuplexTest, PrintsBothPasses) {
  const DuplexCase& c = GetParam();
  std::vector<std::string> job = c.job;
  // Every case runs with ManualDuplex=1 appended to its own items.
  job.push_back("ManualDuplex=1");
  spoolrun::JobResult result = Print(job);
  ASSERT_TRUE(result.completed) << result.failure;
  ASSERT_EQ(Documents(), static_cast<int>(c.documents.size()));
  // Each failing comparison is streamed with its document index.
  for (size_t i = 0; i < c.documents.size(); ++i) EXPECT_EQ(PrintedPages(static_cast<int>(i)), c.documents[i]) << i;
  EXPECT_EQ(BoxCount(), c.boxes);
}

// Worked case for SixPagesAscending: the first document holds the even pages from the last one
// down (6 4 2), and the second holds the odd pages upward (1 3 5). SecondPassOrder=1 turns the odd
// pages around (5 3 1). With five pages the first pass stops at 4, since page 5's sheet has a
// blank back.
INSTANTIATE_TEST_SUITE_P(
    Passes, DuplexTest,
    ::testing::Values(DuplexCase{"TwoPages", {"pages=2"}, {"A2", "B1"}, 1},
                      DuplexCase{"SixPagesAscending", {"pages=6"}, {"A6 4 2", "B1 3 5"}, 1},
                      DuplexCase{"FourPagesDescending", {"pages=4", "SecondPassOrder=1"}, {"A4 2", "B3 1"}, 1},
                      DuplexCase{"SixPagesDescending", {"pages=6", "SecondPassOrder=1"}, {"A6 4 2", "B5 3 1"}, 1},
                      // An order the driver does not offer: the second document holds header and trailer only.
                      DuplexCase{"NoSecondPass", {"pages=4", "SecondPassOrder=2"}, {"A4 2", ""}, 1},
                      // Odd page counts: the last sheet has a blank back.
                      DuplexCase{"FivePagesAscending", {"pages=5"}, {"A4 2", "B1 3 5"}, 1},
                      DuplexCase{"FivePagesDescending", {"pages=5", "SecondPassOrder=1"}, {"A4 2", "B5 3 1"}, 1},
                      DuplexCase{"ThreePages", {"pages=3"}, {"A2", "B1 3"}, 1},
                      // One page: nothing to turn, so no split and no message.
                      DuplexCase{"OnePage", {"pages=1"}, {"A1"}, 0}, DuplexCase{"NoPage", {"pages=0"}, {""}, 0}),
    [](const auto& info) { return info.param.name; });

// Replaces the message box with AtBox, which snapshots the spooler state at the moment the
// re-insert message is shown.
class DuplexSplitTest : public PrintTest {
 protected:
  // Records how many documents exist and whether document 0 has ended. This lets a test prove the
  // message comes after the first pass closes and before the second pass opens. It returns the
  // answer it is handed.
  static int WINAPI AtBox(HWND, const char* text, const char* caption, UINT style, int answer, BOOL) {
    WH_SPOOL_DOCUMENT first{};
    seen.documents = WhSpool_DocumentCount(kPrinter);
    seen.firstEnded = WhSpool_GetDocument(kPrinter, 0, &first) && first.ended;
    seen.text = text;
    seen.caption = caption;
    seen.style = style;
    return answer;
  }
  struct Seen {
    int documents = -1;
    bool firstEnded = false;
    std::string text, caption;
    UINT style = 0;
  };
  // Static because the handler is a plain function with no fixture instance. SetUp resets it for
  // each test.
  static Seen seen;

  void SetUp() override {
    PrintTest::SetUp();
    seen = Seen{};
    // Installed after the base SetUp, and removed in TearDown before the base TearDown runs.
    WhMsgBox_SetHandler(AtBox);
  }
  void TearDown() override {
    WhMsgBox_SetHandler(nullptr);
    PrintTest::TearDown();
  }
  // "?" marks an index with no document.
  std::string DocumentName(int index) const {
    WH_SPOOL_DOCUMENT doc{};
    return WhSpool_GetDocument(kPrinter, index, &doc) ? doc.name : "?";
  }
};
DuplexSplitTest::Seen DuplexSplitTest::seen;

TEST_F(DuplexSplitTest, MessageComesBetweenTheTwoDocuments) {
  ASSERT_TRUE(Print({"pages=4", "ManualDuplex=1"}).completed);
  // At the message exactly one document exists and it has ended, so the second document is not
  // opened until the box returns.
  EXPECT_EQ(seen.documents, 1);
  EXPECT_TRUE(seen.firstEnded);
  EXPECT_EQ(seen.text, "Re-insert the sheets into Multi-purpose tray");
  EXPECT_EQ(seen.caption, "Manual Duplex");
  EXPECT_EQ(seen.style, static_cast<UINT>(MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL | MB_SETFOREGROUND));
  ASSERT_EQ(Documents(), 2);
  // The second document carries the same name as the first. The test below shows an empty name
  // becomes Untitled.
  EXPECT_EQ(DocumentName(1), "spoolrun job");
  WH_SPOOL_DOCUMENT second{};
  ASSERT_TRUE(WhSpool_GetDocument(kPrinter, 1, &second));
  EXPECT_STREQ(second.datatype, "RAW");
  EXPECT_STREQ(second.outputFile, "");
}

TEST_F(DuplexSplitTest, MessageTextComesFromTheDriverIniFile) {
  // The [DUPLEX] section's MD_Message and MD_CAPTION entries replace the built-in text and
  // caption.
  WriteDriverFile("KVPCL6EN.INI", "[DUPLEX]\r\nMD_Message=Turn the stack over\r\nMD_CAPTION=Second side\r\n");
  ASSERT_TRUE(Print({"pages=2", "ManualDuplex=1"}).completed);
  EXPECT_EQ(seen.text, "Turn the stack over");
  EXPECT_EQ(seen.caption, "Second side");
}

TEST_F(DuplexSplitTest, DocumentWithoutNameGivesUntitledSecondDocument) {
  // RunJob is called directly so the first document can be given an empty name.
  spoolrun::JobResult result = spoolrun::RunJob(kPrinter, printdriver::RenderJob([] {
                                                  printdriver::JobDescription job;
                                                  job.pages.resize(2);
                                                  job.settings = {{"ManualDuplex", "1"}};
                                                  return job;
                                                }()),
                                                "");
  ASSERT_TRUE(result.completed) << result.failure;
  ASSERT_EQ(Documents(), 2);
  EXPECT_EQ(DocumentName(0), "");
  EXPECT_EQ(DocumentName(1), "Untitled");
}

TEST_F(DuplexSplitTest, UnreadableJobInformationGivesUntitledAndTheSecondPassStillPrints) {
  // GetJob fails on every call, so the second document cannot learn the job's name. It is still
  // opened, as Untitled, and page 1 prints.
  Fault("GetJob", WH_FAULT_ALWAYS);
  ASSERT_TRUE(Print({"pages=2", "ManualDuplex=1"}).completed);
  ASSERT_EQ(Documents(), 2);
  EXPECT_EQ(DocumentName(1), "Untitled");
  EXPECT_EQ(PrintedPages(1), "B1");
}

TEST_F(DuplexSplitTest, RefusedSecondDocumentLosesOnlyTheSecondPass) {
  // The job still completes: only the second pass is lost, and the first document keeps page 2.
  Fault("StartDocPrinter");
  ASSERT_TRUE(Print({"pages=2", "ManualDuplex=1"}).completed);
  ASSERT_EQ(Documents(), 1);
  EXPECT_EQ(PrintedPages(0), "A2");
}

// The instruction page: a whole page from the driver directory, before the first pass.
struct InstructionCase {
  std::string name;
  std::vector<std::string> job;
  std::string first;  // PrintedPages of the first document
};

void PrintTo(const InstructionCase& c, std::ostream* os) { *os << c.name; }

class InstructionPageTest : public PrintTest, public ::testing::WithParamInterface<InstructionCase> {};

// Two one-page instruction files are numbered 901 (portrait) and 902 (landscape), so PrintedPages
// shows which one was sent ahead of the first pass.
TEST_P(InstructionPageTest, GoesBeforeTheFirstPass) {
  using namespace printdriver::pclxl;
  // Each page is BeginPage, then the numbered body, then EndPage(1). Text turns the bytes into the
  // string WriteDriverFile takes.
  auto page = [](int number, int orientation) {
    std::vector<uint8_t> out = BeginPage(orientation), body = PageBody(number), end = EndPage(1);
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), end.begin(), end.end());
    return Text(out);
  };
  // Each value is a file name in the driver directory, written with its leading backslash.
  WriteDriverFile("KVPCL6EN.INI", "[DUPLEX]\r\nINSTRUCT_PORT=\\INSTPORT.PRN\r\nINSTRUCT_LAND=\\INSTLAND.PRN\r\n");
  WriteDriverFile("INSTPORT.PRN", page(901, 1));
  WriteDriverFile("INSTLAND.PRN", page(902, 2));
  ASSERT_TRUE(Print(GetParam().job).completed);
  EXPECT_EQ(PrintedPages(0), GetParam().first);
}

// The landscape job takes INSTRUCT_LAND. InstructionPage=0 sends nothing. Booklet with
// ManualDuplex=2 still gets the portrait page.
INSTANTIATE_TEST_SUITE_P(
    Orientations, InstructionPageTest,
    ::testing::Values(
        InstructionCase{"Portrait", {"pages=2", "ManualDuplex=1", "InstructionPage=1"}, "901 A2"},
        InstructionCase{"Landscape", {"pages=2", "orientation=2", "ManualDuplex=1", "InstructionPage=1"}, "902 A2"},
        InstructionCase{"Off", {"pages=2", "ManualDuplex=1", "InstructionPage=0"}, "A2"},
        InstructionCase{
            "BookletWithManualDuplex", {"pages=2", "BookletOn=1", "ManualDuplex=2", "InstructionPage=1"}, "901 A2"}),
    [](const auto& info) { return info.param.name; });

TEST_F(PrintTest, MissingInstructionFileLeavesTheFirstDocumentWithoutIt) {
  WriteDriverFile("KVPCL6EN.INI", "[DUPLEX]\r\nINSTRUCT_PORT=\\MISSING.PRN\r\n");
  // Answers the re-insert message with OK.
  Answer("Re-insert", IDOK);
  ASSERT_TRUE(Print({"pages=2", "ManualDuplex=1", "InstructionPage=1"}).completed);
  // A missing file is skipped without a message of its own: the single box counted is the
  // re-insert one.
  EXPECT_EQ(PrintedPages(0), "A2");
  EXPECT_EQ(BoxCount(), 1);
}

TEST_F(PrintTest, LargeInstructionFileGoesOutInPiecesOf8192Bytes) {
  using namespace printdriver::pclxl;
  std::vector<uint8_t> file = BeginPage(1);
  // A long comment makes the page larger than two pieces.
  std::string comment(20000, 'x');
  // The comment's length follows as two bytes, low byte first (20000 bytes in all).
  file.insert(file.end(),
              {0xC8, 0xC1, static_cast<uint8_t>(comment.size() & 0xFF), static_cast<uint8_t>(comment.size() >> 8)});
  file.insert(file.end(), comment.begin(), comment.end());
  file.insert(file.end(), {0xF8, 0x81, 0x47, 0x44});
  WriteDriverFile("KVPCL6EN.INI", "[DUPLEX]\r\nINSTRUCT_PORT=\\BIG.PRN\r\n");
  WriteDriverFile("BIG.PRN", Text(file));
  ASSERT_TRUE(Print({"pages=2", "ManualDuplex=1", "InstructionPage=1"}).completed);
  std::vector<size_t> sizes;
  for (const auto& w : DocumentWrites(0)) sizes.push_back(w.size());
  // 20000 comment bytes make the file larger than 16384, so it must appear as two full 8192-byte
  // writes followed by the remainder.
  std::vector<size_t> pieces = {8192, 8192, file.size() - 16384};
  // std::search requires the three sizes to appear consecutively among the document's writes.
  EXPECT_NE(std::search(sizes.begin(), sizes.end(), pieces.begin(), pieces.end()), sizes.end());
  EXPECT_TRUE(CheckDocument(0).ok()) << pxl::FormatReport(CheckDocument(0));
}

}  // namespace
