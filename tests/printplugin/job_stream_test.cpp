// The entry points and the dispatch of every write: the direct path, the
// nested job, the repeated settings block, the trace, and the jobs that
// StartDoc refuses.
#include <filesystem>

#include "print_fixture.h"
#include "settings_block.h"

namespace {

using printdriver::JobRecord;

class JobStreamTest : public PrintTest {
 protected:
  // Parses the items into a job and renders its spooler records. A parse error is reported with
  // its message, and the job rendered is whatever the parser filled in.
  std::vector<JobRecord> Render(const std::vector<std::string>& items) {
    printdriver::JobDescription job;
    std::string error;
    EXPECT_TRUE(printdriver::ParseDescription(items, job, error)) << error;
    return printdriver::RenderJob(job);
  }
  static JobRecord Write(const std::string& bytes) { return JobRecord{JobRecord::kWrite, Bytes(bytes)}; }
  static JobRecord Write(const std::vector<uint8_t>& bytes) { return JobRecord{JobRecord::kWrite, bytes}; }
  // The writes of a job after its settings block.
  static std::vector<std::vector<uint8_t>> DataWrites(const std::vector<JobRecord>& records) {
    std::vector<std::vector<uint8_t>> out;
    // Index 0 is skipped as the settings block. Start-page and end-page records are dropped.
    for (size_t i = 1; i < records.size(); ++i)
      if (records[i].kind == JobRecord::kWrite) out.push_back(records[i].bytes);
    return out;
  }
  std::vector<std::string> EntryTraces() const {
    std::vector<std::string> out;
    // rfind at position 0 is a prefix test on each debug line.
    for (const std::string& line : EventTexts(WH_EV_DEBUG))
      if (line.rfind("KVXLUMPD: DrvSpl", 0) == 0) out.push_back(line);
    return out;
  }
  std::vector<std::string> SpoolFiles() const {
    std::vector<std::string> out;
    // Names in the mapped temp directory, which is where the driver's spool file goes.
    for (const auto& entry : std::filesystem::directory_iterator(MapPath("C:\\WINDOWS\\TEMP")))
      out.push_back(entry.path().filename().string());
    return out;
  }
};

TEST_F(JobStreamTest, DirectPathPassesEveryWriteButTheSettingsBlockAndDropsFeatureMarkers) {
  std::vector<JobRecord> records = Render({"pages=2"});
  // Feature markers of a job without the features, and writes that only look like them.
  records.insert(records.begin() + 5, Write("TimeToInsertWatermark"));
  records.insert(records.begin() + 5, Write("TimeToInsertOverlay"));
  records.insert(records.begin() + 5, Write("TimeToInsertWatermarX"));
  records.insert(records.begin() + 5, Write("TimeToInsertOverlaX"));
  records.insert(records.begin() + 5, Write(std::vector<uint8_t>{}));
  ASSERT_TRUE(PrintRecords(records).completed);

  std::vector<std::vector<uint8_t>> expected;
  for (const auto& w : DataWrites(records))
    if (Text(w) != "TimeToInsertWatermark" && Text(w) != "TimeToInsertOverlay") expected.push_back(w);
  ASSERT_EQ(Documents(), 1);
  EXPECT_EQ(DocumentWrites(0), expected);
}

TEST_F(JobStreamTest, DirectPathOutputIsPclXlOnceThePageMarkersAreSkipped) {
  ASSERT_TRUE(Print({"pages=3", "orientation=1,2,1"}).completed);
  // Without skipping the page markers the output fails the PCL XL check. With them skipped, the
  // three pages parse in order.
  EXPECT_FALSE(CheckDocument(0).ok()) << "the page markers reach the printer on the direct path";
  pxl::Report report = CheckDocument(0, true);
  ASSERT_TRUE(report.ok()) << pxl::FormatReport(report);
  EXPECT_EQ(PageSummary(report), "1 2 3");
}

struct CopiesCase {
  const char* name;
  std::vector<std::string> job;
  bool quantity;    // "@PJL SET QTY=2" in the header
  bool pageCopies;  // PageCopies 2 at every EndPage
  const char* pages;
};

void PrintTo(const CopiesCase& c, std::ostream* os) { *os << c.name; }

class CopiesTest : public JobStreamTest, public ::testing::WithParamInterface<CopiesCase> {};

// Collated copies the device makes come from the job's quantity; PageCopies
// on every page would print 1, 1, 2, 2.
TEST_P(CopiesTest, DeviceMakesTheCopiesTheJobAsks) {
  // Each case adds two pages and two copies to its own collation settings.
  std::vector<std::string> job = GetParam().job;
  job.insert(job.end(), {"pages=2", "dmCopies=2"});
  ASSERT_TRUE(Print(job).completed);
  std::string out = Text(DocumentBytes(0));
  EXPECT_EQ(out.find("@PJL SET QTY=2\r\n") != std::string::npos, GetParam().quantity) << out;
  EXPECT_EQ(out.find("\xC1\x02\x00\xF8\x31\x44") != std::string::npos, GetParam().pageCopies);
  pxl::Report report = CheckDocument(0, true);
  ASSERT_TRUE(report.ok()) << pxl::FormatReport(report);
  EXPECT_EQ(PageSummary(report), GetParam().pages);
}

// When the device collates, only the PJL quantity asks for copies. Uncollated copies use
// PageCopies on each page. Collating in the driver repeats the pages as 1 2 1 2 with neither of
// the two.
INSTANTIATE_TEST_SUITE_P(
    Copies, CopiesTest,
    ::testing::Values(CopiesCase{"CollatedByTheDevice", {"Collate=1", "DeviceCopies=1"}, true, false, "1 2"},
                      CopiesCase{"Uncollated", {"Collate=0"}, false, true, "1 2"},
                      CopiesCase{"CollatedHere", {"Collate=1", "DeviceCopies=0"}, false, false, "1 2 1 2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JobStreamTest, EveryEntryTracesItsName) {
  ASSERT_TRUE(Print({"pages=1"}).completed);
  std::vector<std::string> traces = EntryTraces();
  // The entry traces run from StartDoc first to EndDoc second to last and Close last, with at
  // least one StartPage and one EndPage between them.
  ASSERT_GE(traces.size(), 5u);
  EXPECT_EQ(traces.front(), "KVXLUMPD: DrvSplStartDoc \n");
  EXPECT_EQ(traces[traces.size() - 2], "KVXLUMPD: DrvSplEndDoc \n");
  EXPECT_EQ(traces.back(), "KVXLUMPD: DrvSplClose \n");
  EXPECT_NE(std::find(traces.begin(), traces.end(), "KVXLUMPD: DrvSplStartPage \n"), traces.end());
  EXPECT_NE(std::find(traces.begin(), traces.end(), "KVXLUMPD: DrvSplEndPage \n"), traces.end());
  // A direct-path job records no pages in its table.
  EXPECT_NE(DebugText().find(" pData->file_info.iTotalPage = 0 \n"), std::string::npos);
}

TEST_F(JobStreamTest, PageTableIsTracedAtEndOfDocument) {
  ASSERT_TRUE(Print({"pages=2", "PageOrder=1"}).completed);
  std::string trace = DebugText();
  // With two pages in reverse order, table entries 0 through 2 are traced and entry 3 is not: one
  // entry more than there are pages.
  EXPECT_NE(trace.find(" pData->file_info.iTotalPage = 2 \n"), std::string::npos);
  EXPECT_NE(trace.find(" pData->file_info.dwPage[0] = "), std::string::npos);
  EXPECT_NE(trace.find(" pData->file_info.dwPage[2] = "), std::string::npos);
  EXPECT_EQ(trace.find(" pData->file_info.dwPage[3] = "), std::string::npos);
}

TEST_F(JobStreamTest, MissingOverlayLibraryRefusesEveryJobSilently) {
  // Without KVPCL6O.DLL in the driver directory the job never starts. No document is created and
  // no message box is shown.
  std::filesystem::remove(MapPath(std::string(kDriverDir) + "\\KVPCL6O.DLL"));
  spoolrun::JobResult result = Print({"pages=1"});
  EXPECT_FALSE(result.started);
  EXPECT_EQ(Documents(), 0);
  EXPECT_EQ(BoxCount(), 0);
}

TEST_F(JobStreamTest, DriverFileWithoutDllExtensionRefusesTheJob) {
  // A driver file with another extension gives no names, as the driver environment tests show, and
  // the job is refused.
  DefinePrinter("LPT1:", "KVPCL6.DRV");
  EXPECT_FALSE(Print({"pages=1"}).started);
  EXPECT_EQ(Documents(), 0);
}

// The lower-case path is upper-cased into its names, so the overlay library is still found next to
// it.
TEST_F(JobStreamTest, LowerCaseDriverPathFindsTheOverlayLibrary) {
  DefinePrinter("LPT1:", "c:\\windows\\system32\\spool\\drivers\\w32x86\\2\\kvpcl6.dll");
  EXPECT_TRUE(Print({"pages=1"}).completed);
}

TEST_F(JobStreamTest, SpoolFileIsDeletedAtClose) {
  // PageOrder=1 creates a temp file, as the trace shows. Close deletes it, so the temp directory
  // ends as it began.
  std::vector<std::string> before = SpoolFiles();
  ASSERT_TRUE(Print({"pages=3", "PageOrder=1"}).completed);
  EXPECT_EQ(SpoolFiles(), before);
  EXPECT_NE(DebugText().find("  --- Temp File created ...\n"), std::string::npos);
}

TEST_F(JobStreamTest, AbortBeforeEndOfDocumentStillReplays) {
  // Drives the spooler calls by hand so that AbortPrinter, not EndDocPrinter, ends the document.
  std::vector<JobRecord> records = Render({"pages=3", "PageOrder=1"});
  HANDLE h = nullptr;
  std::string name = kPrinter;
  ASSERT_TRUE(OpenPrinterA(name.data(), &h, nullptr));
  std::string doc = "aborted", raw = "RAW";
  DOC_INFO_1A info{doc.data(), nullptr, raw.data()};
  ASSERT_NE(StartDocPrinterA(h, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
  for (const JobRecord& r : records) {
    DWORD written = 0;
    // Each record maps to its spooler call: start page, end page, or a write of its bytes.
    BOOL ok = r.kind == JobRecord::kStartPage ? StartPagePrinter(h)
              : r.kind == JobRecord::kEndPage
                  ? EndPagePrinter(h)
                  : WritePrinter(h, const_cast<uint8_t*>(r.bytes.data()), static_cast<DWORD>(r.bytes.size()), &written);
    ASSERT_TRUE(ok);
  }
  ASSERT_TRUE(AbortPrinter(h));
  ClosePrinter(h);
  std::vector<std::string> traces = EntryTraces();
  ASSERT_GE(traces.size(), 3u);
  // The abort is traced third from last. The pages still come out in the reversed order the job
  // asked for.
  EXPECT_EQ(traces[traces.size() - 3], "KVXLUMPD: DrvSplAbort \n");
  EXPECT_EQ(PrintedPages(0), "B3 2 1");
}

TEST_F(JobStreamTest, NestedJobPassesEveryWriteThrough) {
  // Every write after the settings block reaches the document unchanged.
  std::vector<JobRecord> records = Render({"pages=2", "PageOrder=1", "NestedJob=1"});
  ASSERT_TRUE(PrintRecords(records).completed);
  EXPECT_EQ(DocumentWrites(0), DataWrites(records));
}

TEST_F(JobStreamTest, FirstWriteOfAnotherSizeIsOrdinaryData) {
  // The injected fault makes the first write 1000 bytes instead of the settings block.
  std::vector<JobRecord> records = Render({"pages=2", "PageOrder=1", "fault.first_write_size=1000"});
  ASSERT_TRUE(PrintRecords(records).completed);
  // The fresh process holds no settings: the job goes straight to the printer.
  std::vector<std::vector<uint8_t>> writes = DocumentWrites(0);
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.front().size(), 1000u);
  // The first write is not taken as the block, so it is printed as data, one write more than
  // DataWrites counts.
  EXPECT_EQ(writes.size(), DataWrites(records).size() + 1);
}

class FirstWriteSizeTest : public JobStreamTest, public ::testing::WithParamInterface<int> {};

// Near the settings block's size or far from it, a first write that is not
// the block prints the job as it came, and the trace says why: otherwise the
// reverse order the job asked for is dropped without a word.
TEST_P(FirstWriteSizeTest, TracesWhyTheJobIsPrintedAsItCame) {
  const int size = GetParam();
  ASSERT_TRUE(
      PrintRecords(Render({"pages=2", "PageOrder=1", "fault.first_write_size=" + std::to_string(size)})).completed);
  EXPECT_EQ(DocumentWrites(0).front().size(), static_cast<size_t>(size));
  EXPECT_NE(DebugText().find("KVXLUMPD: the first write is " + std::to_string(size) +
                             " bytes, not the settings block's 1625: the job is printed as it came \n"),
            std::string::npos)
      << DebugText();
}

// 1624 and 1626 bracket the settings block's 1625 bytes, and 100 is far from it.
INSTANTIATE_TEST_SUITE_P(Sizes, FirstWriteSizeTest, ::testing::Values(100, 1624, 1626));

TEST_F(JobStreamTest, SettingsBlockAsTheFirstWriteLeavesNoSuchTrace) {
  ASSERT_TRUE(PrintRecords(Render({"pages=2", "PageOrder=1"})).completed);
  EXPECT_EQ(DebugText().find("the job is printed as it came"), std::string::npos);
}

TEST_F(JobStreamTest, RepeatedSettingsBlockWithAnotherOrientationIsSwallowedWhileTheWatermarkIsOn) {
  std::vector<JobRecord> records = Render({"pages=1", "WatermarkOn=1"});
  // Blocks built with a printer name. "turned" and "other" differ from the default in orientation,
  // and "other" also in printer name.
  printdriver::SettingsBlock same("PCL6 Printer"), turned("PCL6 Printer"), other("Other Printer");
  turned.SetNumber("dmOrientation", 2);
  other.SetNumber("dmOrientation", 2);
  // The three blocks end up in the order other, same, turned, since each insert lands at index 4.
  records.insert(records.begin() + 4, Write(turned.bytes()));
  records.insert(records.begin() + 4, Write(same.bytes()));
  records.insert(records.begin() + 4, Write(other.bytes()));
  ASSERT_TRUE(PrintRecords(records).completed);
  std::vector<std::vector<uint8_t>> writes = DocumentWrites(0);
  auto count = [&](const std::vector<uint8_t>& w) { return std::count(writes.begin(), writes.end(), w); };
  EXPECT_EQ(count(other.bytes()), 1) << "another printer's name: ordinary data";
  EXPECT_EQ(count(same.bytes()), 1) << "the same orientation: ordinary data";
  EXPECT_EQ(count(turned.bytes()), 0) << "another orientation: swallowed";
}

TEST_F(JobStreamTest, UserIdIsKeptInAnEmptyIniEntry) {
  // The empty UserID entry takes the job's id.
  WriteDriverFile("KVPCL6EN.INI", "[GetUserID]\r\nUserID=\r\n");
  ASSERT_TRUE(Print({"pages=1", "UserId=alice"}).completed);
  EXPECT_NE(ReadDriverFile("KVPCL6EN.INI").find("UserID=alice"), std::string::npos);

  ASSERT_TRUE(Print({"pages=1", "UserId=bob"}).completed);
  // Once an id is kept, a later job's different id does not replace it.
  EXPECT_NE(ReadDriverFile("KVPCL6EN.INI").find("UserID=alice"), std::string::npos) << "a kept id stays";
}

TEST_F(JobStreamTest, EmptyUserIdWritesAnEmptyEntry) {
  // With no [GetUserID] section, a job without an id adds the section with an empty entry.
  WriteDriverFile("KVPCL6EN.INI", "[Function]\r\nPortContention=0\r\n");
  ASSERT_TRUE(Print({"pages=1"}).completed);
  EXPECT_NE(ReadDriverFile("KVPCL6EN.INI").find("[GetUserID]"), std::string::npos);
  EXPECT_NE(ReadDriverFile("KVPCL6EN.INI").find("UserID="), std::string::npos);
}

// An empty entry written once is what every later job would write again:
// a job with no id of its own changes no file (each rewrite of the INI
// file is a whole replace, flushed to the disk).
TEST_F(JobStreamTest, AnEmptyUserIdAlreadyKeptIsNotWrittenAgain) {
  WriteDriverFile("KVPCL6EN.INI", "[Function]\r\nPortContention=0\r\n");
  ASSERT_TRUE(Print({"pages=1"}).completed);
  const std::string kept = ReadDriverFile("KVPCL6EN.INI");
  ASSERT_NE(kept.find("UserID="), std::string::npos);
  // Counts file changes across the second job: an unchanged entry must cause none.
  const long long before = WhFault_FileChanges();
  ASSERT_TRUE(Print({"pages=1"}).completed);
  EXPECT_EQ(WhFault_FileChanges() - before, 0);
  EXPECT_EQ(ReadDriverFile("KVPCL6EN.INI"), kept);
  // A job that brings an id still keeps it there.
  ASSERT_TRUE(Print({"pages=1", "UserId=carol"}).completed);
  EXPECT_NE(ReadDriverFile("KVPCL6EN.INI").find("UserID=carol"), std::string::npos);
}

}  // namespace
