// The spool file under a full disk and a killed spooler: the printer gets the
// whole job or nothing of it, a failure is the system's error, and whatever
// a killed job left behind does not stop the next one.
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "print_fixture.h"
#include "spl_job.h"

namespace {

using printdriver::JobRecord;

class SpoolFileTest : public PrintTest {
 protected:
  // A three-page job of the given settings whose second page is large
  // enough to reach the spool file in several pieces.
  static std::vector<JobRecord> LargeJob(std::vector<std::string> settings = {"PageOrder=1"}) {
    printdriver::JobDescription job;
    std::string error;
    settings.push_back("pages=3");
    EXPECT_TRUE(printdriver::ParseDescription(settings, job, error)) << error;
    std::vector<JobRecord> records = printdriver::RenderJob(job);
    // A Comment of 60000 bytes, five times, after page 2's body.
    std::vector<uint8_t> comment = {0xC8, 0xC1, 0x60, 0xEA};
    comment.resize(comment.size() + 60000, 'c');
    comment.insert(comment.end(), {0xF8, 0x81, 0x47});
    int pageStarts = 0;
    for (size_t i = 0; i < records.size(); ++i) {
      const auto& w = records[i].bytes;
      if (w.size() == 5 && w[0] == 0x1B && w[1] == 0xF0 && w[2] == 0x10 && w[3] == 0xAA && ++pageStarts == 2) {
        records.insert(records.begin() + static_cast<long>(i) + 3, 5, JobRecord{JobRecord::kWrite, comment});
        break;
      }
    }
    return records;
  }

  std::string TempDir() const {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    return temp;
  }
  // The spool files in the temporary folder.
  int SpoolFiles() const {
    int n = 0;
    WIN32_FIND_DATAA found{};
    HANDLE find = FindFirstFileA((TempDir() + "KDX*.TMP").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do ++n;
    while (FindNextFileA(find, &found));
    FindClose(find);
    return n;
  }

  static std::string ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  // Runs `records` in a child process of the root that is killed just before
  // its `killAt`-th file-changing call (0: never), with what reaches the
  // printer passed on to a host file as it is written. Answers whether the
  // child was killed, and in `output` what the printer got.
  bool RunKilled(const std::vector<JobRecord>& records, long long killAt, std::string& output) {
    const std::string path = RootDir() + "/printer-output";
    int status = RunInChildProcess([&]() {
      int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (fd < 0 || !WhSpool_SetSink(kPrinter, fd)) return 2;
      WhFault_SetKillAtFileChange(killAt);
      spoolrun::JobResult result = PrintRecords(records);
      WhFault_SetKillAtFileChange(0);
      WhSpool_SetSink(kPrinter, -1);
      return result.completed ? 0 : 1;
    });
    output = ReadHostFile(path);
    EXPECT_NE(status, 2) << "the child could not pass the printer output on";
    EXPECT_NE(status, 1) << "the job failed in the child without being killed";
    return status == -1;
  }
};

// ---- killed at every file-changing call ----

struct KilledJobCase {
  const char* name;
  std::vector<std::string> settings;
};

void PrintTo(const KilledJobCase& c, std::ostream* os) { *os << c.name; }

class KilledJobTest : public SpoolFileTest, public ::testing::WithParamInterface<KilledJobCase> {};

TEST_P(KilledJobTest, KilledAtEveryFileChangingCallThePrinterGetsTheWholeJobOrNothing) {
  const std::vector<JobRecord> job = LargeJob(GetParam().settings);
  ASSERT_TRUE(PrintRecords(job).completed);
  // What reached the printer itself (manual duplex prints its two passes
  // as two documents; the watermark's nested job prints into its file).
  std::string whole;
  for (int d = 0; d < Documents(); ++d) {
    WH_SPOOL_DOCUMENT doc{};
    ASSERT_TRUE(WhSpool_GetDocument(kPrinter, d, &doc));
    if (*doc.outputFile == 0) whole += Text(DocumentBytes(d));
  }
  pxl::Report report = pxl::Check(Bytes(whole));
  ASSERT_TRUE(report.ok()) << pxl::FormatReport(report);
  ASSERT_EQ(SpoolFiles(), 0);

  printdriver::JobDescription next;
  std::string error;
  ASSERT_TRUE(printdriver::ParseDescription({"pages=2", "PageOrder=1"}, next, error)) << error;
  // A call at a time until a run is no longer killed: how many calls a run
  // makes depends on what the killed one before it left (a watermark file
  // that is there is truncated before it is written).
  std::string lastKilled;
  long long n = 1;
  for (;; ++n) {
    SCOPED_TRACE("killed before file-changing call " + std::to_string(n));
    ASSERT_LT(n, 100) << "the job is still killed";
    std::string output;
    if (!RunKilled(job, n, output)) {
      EXPECT_TRUE(output == whole) << "not killed: " << output.size() << " of " << whole.size() << " bytes";
      break;
    }
    // Killed while the job was being spooled, nothing reached the printer;
    // killed after its replay ended, all of it.
    EXPECT_TRUE(output.empty() || output == whole) << output.size() << " of " << whole.size() << " bytes";
    lastKilled = output;
    // The next job prints whole, and takes away what the killed one left.
    WhSpool_ClearRecorder();
    spoolrun::JobResult result = PrintDescription(next);
    ASSERT_TRUE(result.completed) << result.failure;
    EXPECT_EQ(PrintedPages(0), "B2 1");
    EXPECT_EQ(SpoolFiles(), 0);
  }
  // The spool file's creation, its writes and its removal at least; the
  // last call, the spool file's removal, comes after the whole replay.
  EXPECT_GT(n, 4);
  EXPECT_TRUE(lastKilled == whole) << "killed at the last call: " << lastKilled.size() << " of " << whole.size()
                                   << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Replays, KilledJobTest,
                         ::testing::Values(KilledJobCase{"Reverse", {"PageOrder=1"}},
                                           KilledJobCase{"CollatedCopies", {"Collate=1", "dmCopies=2"}},
                                           KilledJobCase{"ManualDuplex", {"ManualDuplex=1"}},
                                           KilledJobCase{"Booklet", {"BookletOn=1", "BookletKind=2"}},
                                           KilledJobCase{"ReverseWithWatermark",
                                                         {"PageOrder=1", "WatermarkOn=1", "WatermarkText=DRAFT"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a full disk ----

TEST_F(SpoolFileTest, FullDiskFailsTheJobWithTheSystemsErrorAndPrintsNothing) {
  const std::vector<JobRecord> job = LargeJob();
  ASSERT_TRUE(PrintRecords(job).completed);
  const std::vector<uint8_t> whole = DocumentBytes(0);
  // From an empty disk to one that holds the spool file, in steps that stop
  // inside every piece the file is written in.
  int failed = 0;
  for (long long free = 0; free < 400000; free += 37000) {
    SCOPED_TRACE(std::to_string(free) + " bytes free");
    WhSpool_ClearRecorder();
    WhFault_SetDiskFree(free);
    spoolrun::JobResult result = PrintRecords(job);
    WhFault_SetDiskFree(-1);
    ASSERT_EQ(Documents(), 1);
    if (result.completed) {
      EXPECT_EQ(DocumentBytes(0), whole);
      continue;
    }
    ++failed;
    EXPECT_EQ(result.lastError, static_cast<unsigned>(ERROR_DISK_FULL));
    EXPECT_TRUE(DocumentBytes(0).empty()) << DocumentBytes(0).size() << " bytes reached the printer";
    EXPECT_EQ(SpoolFiles(), 0) << "the failed job's spool file is removed at its close";
  }
  EXPECT_GT(failed, 5);
  // With room again, the next job prints.
  WhSpool_ClearRecorder();
  ASSERT_TRUE(PrintRecords(job).completed);
  EXPECT_EQ(DocumentBytes(0), whole);
}

}  // namespace
