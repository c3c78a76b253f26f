// The plug-in as a library file, and spoolrun driving it from the command line.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "job_file.h"
#include "print_fixture.h"

namespace {

// The command's standard output and error together; its exit status in *status.
std::string RunMerged(const std::string& command, int* status) {
  RunResult run = RunCommand(command + " 2>&1");
  *status = run.status;
  return run.out;
}

TEST(PluginLibraryTest, ExportsExactlyTheSevenSpoolEntries) {
  int status = 0;
  std::string symbols =
      RunMerged("nm -D --defined-only " + std::string(std::getenv("WH_BUILD_OUT")) + "/KVPCL6UM.so", &status);
  ASSERT_EQ(status, 0) << symbols;
  std::set<std::string> exported;
  std::istringstream lines(symbols);
  std::string address, kind, name;
  while (lines >> address >> kind >> name)
    if (kind == "T" || kind == "W" || kind == "D" || kind == "B") exported.insert(name);
  EXPECT_EQ(exported, (std::set<std::string>{"DrvSplAbort", "DrvSplClose", "DrvSplEndDoc", "DrvSplEndPage",
                                             "DrvSplStartDoc", "DrvSplStartPage", "DrvSplWritePrinter"}));
}

// ---- job files read record by record ----

std::vector<printdriver::JobRecord> ReadAll(printdriver::JobFileReader& reader) {
  std::vector<printdriver::JobRecord> records;
  printdriver::JobRecord r;
  while (reader.Next(r)) records.push_back(r);
  return records;
}

// The same through NextInPlace: each write's bytes taken from where the
// reader shows them before the next call.
std::vector<printdriver::JobRecord> ReadAllInPlace(printdriver::JobFileReader& reader) {
  std::vector<printdriver::JobRecord> records;
  printdriver::JobRecord r;
  while (reader.NextInPlace(r)) {
    const auto bytes = r.Bytes();
    records.push_back({r.kind, std::vector<uint8_t>(bytes.begin(), bytes.end())});
  }
  return records;
}

bool SameRecords(const std::vector<printdriver::JobRecord>& a, const std::vector<printdriver::JobRecord>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const auto& x, const auto& y) { return x.kind == y.kind && x.bytes == y.bytes; });
}

// The reader takes the files the whole-file decoder takes, record for
// record, and refuses the others with the decoder's message.
TEST(JobFileReaderTest, ReadsWhatTheDecoderReads) {
  std::string path = ::testing::TempDir() + "/reader-" + std::to_string(getpid()) + ".kvj";
  unsigned seed = 11;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int round = 0; round < 60; ++round) {
    std::vector<uint8_t> data;
    if (round < 50) {
      const bool many = round % 7 == 3 || round % 7 == 5;
      std::vector<printdriver::JobRecord> made(next() % (many ? 400 : 12));
      for (auto& r : made) {
        r.kind = static_cast<printdriver::JobRecord::Kind>(next() % 3);
        // Records longer than the reader's window now and then, runs of
        // middling records whose length fields cross the window's end, and
        // runs of short records between long ones, as an image job has
        // them (the check passes over the long ones' bytes).
        const size_t longest = round % 7 == 5    ? (next() % 8 == 0 ? 40000 : 40)
                               : round % 10 == 0 ? 300000
                               : round % 5 == 0  ? 70000
                               : round % 7 == 3  ? 1500
                                                 : 40;
        if (r.kind == printdriver::JobRecord::kWrite) r.bytes.resize(next() % longest);
        for (auto& b : r.bytes) b = static_cast<uint8_t>(next());
      }
      data = printdriver::EncodeJobFile(made);
      // Every fifth file is cut short or gets a stray byte.
      if (round % 5 == 1 && !data.empty()) data.resize(next() % data.size());
      if (round % 5 == 2) data.push_back(0x01);
    } else {
      data.resize(next() % 16);
      for (auto& b : data) b = static_cast<uint8_t>(next() % 4 == 0 ? 0x80 : next());
    }
    ASSERT_TRUE(printdriver::WriteWholeFile(path, data));
    std::vector<printdriver::JobRecord> decoded;
    std::string decodeError, openError;
    bool decodes = printdriver::DecodeJobFile(data, decoded, decodeError);
    printdriver::JobFileReader reader;
    ASSERT_TRUE(reader.Open(path, openError)) << openError;
    EXPECT_EQ(reader.CheckAll(), decodes) << round;
    EXPECT_EQ(reader.error(), decodes ? "" : decodeError) << round;
    // After the check the reader stands at the first record again.
    std::vector<printdriver::JobRecord> read = ReadAll(reader);
    EXPECT_EQ(reader.error(), decodes ? "" : decodeError) << round;
    if (decodes) {
      EXPECT_TRUE(SameRecords(read, decoded)) << round;
    }
    ASSERT_TRUE(reader.Rewind());
    EXPECT_EQ(ReadAll(reader).size(), read.size()) << round;
    ASSERT_TRUE(reader.Rewind());
    const std::vector<printdriver::JobRecord> inPlace = ReadAllInPlace(reader);
    EXPECT_EQ(reader.error(), decodes ? "" : decodeError) << round;
    EXPECT_TRUE(SameRecords(inPlace, read)) << round;
  }
  std::remove(path.c_str());
}

TEST(JobFileReaderTest, AFileCutAfterItWasOpenedFailsAtTheFirstRecordCut) {
  std::string path = ::testing::TempDir() + "/cut-" + std::to_string(getpid()) + ".kvj";
  std::vector<printdriver::JobRecord> made(3);
  for (size_t i = 0; i < made.size(); ++i) {
    made[i].kind = printdriver::JobRecord::kWrite;
    made[i].bytes.assign(100, static_cast<uint8_t>('a' + i));
  }
  std::vector<uint8_t> data = printdriver::EncodeJobFile(made);
  ASSERT_TRUE(printdriver::WriteWholeFile(path, data));
  printdriver::JobFileReader reader;
  std::string error;
  ASSERT_TRUE(reader.Open(path, error)) << error;
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(data.size() - 50)), 0);
  printdriver::JobRecord r;
  ASSERT_TRUE(reader.Next(r));
  EXPECT_EQ(r.bytes, made[0].bytes);
  ASSERT_TRUE(reader.Next(r));
  EXPECT_EQ(r.bytes, made[1].bytes);
  EXPECT_FALSE(reader.Next(r));
  EXPECT_FALSE(reader.error().empty());
  EXPECT_FALSE(reader.Next(r));
  std::remove(path.c_str());
}

class SpoolRunTest : public PrintTest {
 protected:
  std::string JobFile(const std::vector<std::string>& items) {
    printdriver::JobDescription job;
    std::string error;
    EXPECT_TRUE(printdriver::ParseDescription(items, job, error)) << error;
    std::string path = RootDir() + "/job.kvj";
    EXPECT_TRUE(printdriver::WriteWholeFile(path, printdriver::EncodeJobFile(printdriver::RenderJob(job))));
    return path;
  }
  std::string SpoolRun(const std::string& args, int* status) {
    return RunMerged(BuildOut() + "/spoolrun --root " + RootDir() + " --printer \"PCL6 Printer\" " + args, status);
  }
  std::vector<uint8_t> Output() const {
    std::vector<uint8_t> bytes;
    printdriver::ReadWholeFile(RootDir() + "/out.pxl", bytes);
    return bytes;
  }
};

TEST_F(SpoolRunTest, PrintsAJobFileAndWritesWhatReachedThePrinter) {
  std::string job = JobFile({"pages=3", "PageOrder=1", "Collate=1", "dmCopies=2"});
  int status = -1;
  std::string out = SpoolRun(job + " " + RootDir() + "/out.pxl", &status);
  EXPECT_EQ(status, 0) << out;
  // The driver's trace goes to the layer's debug stream, not to the output.
  EXPECT_EQ(out.find("KVXLUMPD:"), std::string::npos) << out;
  EXPECT_EQ(out.find("Manual Duplex enabled"), std::string::npos) << out;
  EXPECT_NE(out.find("document 1: \"spoolrun job\" RAW"), std::string::npos) << out;
  pxl::Report report = pxl::Check(Output());
  ASSERT_TRUE(report.ok()) << pxl::FormatReport(report);
  EXPECT_EQ(PageSummary(report), "B3 2 1 B3 2 1");
}

// spoolrun lets the driver's trace go as it comes: every record's entry
// traces its line during its call, the page table's lines come at the end
// of the document, and the event log holds none of them, so that a job of
// any length holds none of its trace.
TEST_F(SpoolRunTest, TheTraceIsLetGoAsItComes) {
  printdriver::JobDescription job;
  std::string error;
  ASSERT_TRUE(printdriver::ParseDescription({"pages=40", "PageOrder=1"}, job, error)) << error;
  const std::vector<printdriver::JobRecord> records = printdriver::RenderJob(job);
  spoolrun::TraceDrain trace;
  size_t at = 0, linesBefore = 0, recordsWithoutALine = 0;
  spoolrun::JobResult result = spoolrun::RunJob(kPrinter, [&](std::string&) -> const printdriver::JobRecord* {
    // The record before this one has traced its entry's line, and the log kept none.
    if (at > 0 && trace.lines() == linesBefore) ++recordsWithoutALine;
    EXPECT_STREQ(WhLog_DebugText(), "") << "after record " << at;
    linesBefore = trace.lines();
    return at < records.size() ? &records[at++] : nullptr;
  });
  ASSERT_TRUE(result.completed) << result.failure;
  EXPECT_EQ(recordsWithoutALine, 0u);
  // The end of the document: its entry, the page count, the byte count and
  // a line for each of the 41 entries of the page table; then the close.
  EXPECT_GE(trace.lines() - linesBefore, 1u + 2u + 41u + 1u);
  EXPECT_STREQ(WhLog_DebugText(), "");
  EXPECT_EQ(WhLog_Count(WH_EV_DEBUG), 0);
  EXPECT_EQ(PrintedPages(0).substr(0, 9), "B40 39 38");
}

TEST_F(SpoolRunTest, ShowsMessageBoxesAndFailsForARefusedJob) {
  InstallPortLock();
  WriteDriverFile("KVPCL6EN.INI", "[Function]\r\nPortContention=1\r\n[PORTCONTENTION]\r\nMESSAGE=Port busy\r\n");
  std::ofstream(RootDir() + "/sim.ini") << "[tolvar]\nmode = refuse\n";
  int status = -1;
  std::string out = SpoolRun(JobFile({"pages=1"}) + " " + RootDir() + "/out.pxl", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("Port busy"), std::string::npos) << out;
  EXPECT_NE(out.find("the job was refused"), std::string::npos) << out;
}

TEST_F(SpoolRunTest, RefusesAMalformedJobFile) {
  std::string path = RootDir() + "/bad.kvj";
  std::ofstream(path, std::ios::binary) << std::string(
      "\x10\x00\x00\x00"
      "abc",
      7);
  int status = -1;
  std::string out = SpoolRun(path + " " + RootDir() + "/out.pxl", &status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(out.find("runs past the end of the file"), std::string::npos) << out;
}

TEST_F(SpoolRunTest, MalformedRecordAfterAGoodJobPrintsNothing) {
  std::string path = JobFile({"pages=2", "PageOrder=1"});
  std::ofstream(path, std::ios::binary | std::ios::app) << std::string("\x05\x00\x00\x80", 4);
  int status = -1;
  std::string out = SpoolRun(path + " " + RootDir() + "/out.pxl", &status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(out.find("reserved record length at offset"), std::string::npos) << out;
  EXPECT_EQ(out.find("DrvSplStartDoc"), std::string::npos) << "the job was refused before it started\n" << out;
  for (const auto& entry : std::filesystem::directory_iterator(RootDir()))
    EXPECT_EQ(entry.path().filename().string().find("out.pxl"), std::string::npos) << entry.path();
}

TEST_F(SpoolRunTest, FailedJobLeavesAnEarlierOutputFileAsItWas) {
  std::ofstream(RootDir() + "/out.pxl") << "earlier";
  std::string job =
      JobFile({"pages=1", "fault.first_write_size=1625", "BookletOn=1", "BookletKind=2", "fault.oversize_snippet=3"});
  int status = -1;
  std::string out = SpoolRun(job + " " + RootDir() + "/out.pxl", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_EQ(Text(Output()), "earlier");
  for (const auto& entry : std::filesystem::directory_iterator(RootDir()))
    EXPECT_EQ(entry.path().filename().string().find("out.pxl.part"), std::string::npos) << entry.path();
}

TEST_F(SpoolRunTest, WritesOneDocumentWhenAsked) {
  std::string job = JobFile({"pages=2", "PageOrder=1"});
  int status = -1;
  SpoolRun(job + " " + RootDir() + "/out.pxl --doc 1", &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(pxl::Check(Output()).ok());
  std::string out = SpoolRun(job + " " + RootDir() + "/out.pxl --doc 2", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("there is no document 2"), std::string::npos) << out;
}

TEST_F(SpoolRunTest, FailedJobLeavesNoOutputFile) {
  std::string job =
      JobFile({"pages=1", "fault.first_write_size=1625", "BookletOn=1", "BookletKind=2", "fault.oversize_snippet=3"});
  int status = -1;
  std::string out = SpoolRun(job + " " + RootDir() + "/out.pxl", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("spoolrun: write "), std::string::npos) << out;
  EXPECT_FALSE(std::ifstream(RootDir() + "/out.pxl").good());
}

// spoolrun killed at each of its file-changing calls in turn, to the last:
// the output file is the whole job or not there, and the next run prints
// the whole job and takes away the spool file the killed one left.
TEST_F(SpoolRunTest, KilledAtEveryFileChangingCallTheOutputIsWholeOrAbsent) {
  std::string job = JobFile({"pages=3", "PageOrder=1", "Collate=1", "dmCopies=2"});
  const std::string out = RootDir() + "/out.pxl", args = job + " " + out;
  int status = -1;
  SpoolRun(args, &status);
  ASSERT_EQ(status, 0);
  const std::vector<uint8_t> whole = Output();
  ASSERT_TRUE(pxl::Check(whole).ok());
  // The spool files in the root's temporary folder.
  auto spoolFiles = [] {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    WIN32_FIND_DATAA found{};
    HANDLE find = FindFirstFileA((std::string(temp) + "KDX*.TMP").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do ++n;
    while (FindNextFileA(find, &found));
    FindClose(find);
    return n;
  };
  ASSERT_EQ(spoolFiles(), 0);
  int killed = 0;
  for (int n = 1; n < 100; ++n) {
    SCOPED_TRACE("killed before file-changing call " + std::to_string(n));
    std::filesystem::remove(out);
    std::string said = RunMerged("WINHOST_KILL_AT_FILE_CHANGE=" + std::to_string(n) + " " + BuildOut() +
                                     "/spoolrun --root " + RootDir() + " --printer \"PCL6 Printer\" " + args,
                                 &status);
    if (status == 0) {
      EXPECT_TRUE(Output() == whole) << said;
      break;
    }
    ++killed;
    EXPECT_TRUE(!std::filesystem::exists(out) || Output() == whole) << Output().size() << " of " << whole.size();
    SpoolRun(args, &status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(Output() == whole);
    EXPECT_EQ(spoolFiles(), 0);
  }
  // The spool file's creation, its writes and its removal at least.
  EXPECT_GE(killed, 3);
}

// ---- a nearly full disk under the output ----

// Whether spoolrun's message tells in words that the disk is full.
bool SaysTheDiskIsFull(const std::string& said) {
  for (const char* words : {"No space left on device", "disk is full"})
    if (said.find(words) != std::string::npos) return true;
  return false;
}

struct NearlyFullDisk {
  const char* name;
  std::vector<std::string> job;
  bool realDisk;  // a real small file system (free space in whole pages), else the layer's switch
};

void PrintTo(const NearlyFullDisk& c, std::ostream* os) { *os << c.name; }

class SpoolRunFullDiskTest : public SpoolRunTest, public ::testing::WithParamInterface<NearlyFullDisk> {};

// A print whose output does not fit the disk fails: spoolrun ends non-zero
// saying the disk is full, and the output file keeps its earlier bytes (or
// is not made) and has no part file beside it. One that fits is whole.
TEST_P(SpoolRunFullDiskTest, TheJobFailsAndTheOutputKeepsItsOldBytes) {
  const NearlyFullDisk& c = GetParam();
  if (c.realDisk) WH_NEED_SMALL_DISK();
  const std::string job = JobFile(c.job);
  int status = -1;
  const std::string whole = SpoolRun(job + " " + RootDir() + "/whole.pxl", &status);
  ASSERT_EQ(status, 0) << whole;
  std::vector<uint8_t> expected;
  ASSERT_TRUE(printdriver::ReadWholeFile(RootDir() + "/whole.pxl", expected));
  const std::string run = BuildOut() + "/spoolrun --root " + RootDir() + " --printer \"PCL6 Printer\" " + job + " ";
  // From a full disk to one with room for the spool file and the output, a
  // page at a time.
  const unsigned long long room = 2 * expected.size() + 2 * 4096, step = 4096;
  int failed = 0;
  for (const bool earlier : {true, false}) {
    if (earlier) WriteWinFile("C:\\OUT.PXL", "the earlier output");
    for (unsigned long long free = 0; free <= room; free += step) {
      SCOPED_TRACE(std::to_string(free) + " bytes free, " + (earlier ? "an earlier output" : "no earlier output"));
      const std::string outcome = RootDir() + "/outcome";
      auto print = [&] {
        const std::string env = c.realDisk ? "" : "WINHOST_DISK_FREE=" + std::to_string(free) + " ";
        int code = -1;
        const std::string said = RunMerged(env + run + "'C:\\OUT.PXL'", &code);
        std::vector<uint8_t> output;
        const bool there = printdriver::ReadWholeFile(MapPath("C:\\OUT.PXL"), output);
        std::ofstream(outcome) << (code == 0 ? "printed" : "failed");
        if (code == 0) {
          EXPECT_TRUE(output == expected) << output.size() << " of " << expected.size() << " bytes\n" << said;
          return;
        }
        EXPECT_EQ(code, 1) << said;
        EXPECT_TRUE(SaysTheDiskIsFull(said)) << said;
        if (earlier)
          EXPECT_EQ(Text(output), "the earlier output") << said;
        else
          EXPECT_FALSE(there) << output.size() << " bytes\n" << said;
        for (const auto& entry : std::filesystem::directory_iterator(MapPath("C:\\")))
          EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << entry.path();
      };
      if (c.realDisk) {
        EXPECT_EQ(RunOnSmallDisk(free, print), 0);
      } else {
        print();
        std::filesystem::remove(MapPath("C:\\OUT.PXL"));
        if (earlier) WriteWinFile("C:\\OUT.PXL", "the earlier output");
      }
      std::ifstream in(outcome);
      std::string result;
      in >> result;
      failed += result == "failed";
    }
    std::filesystem::remove(MapPath("C:\\OUT.PXL"));
  }
  EXPECT_GT(failed, 0) << "no level was too small for the job of " << expected.size() << " bytes";
}

const std::vector<std::string> kBookletWithWatermark = {"pages=8", "BookletOn=1", "BookletKind=2", "WatermarkOn=1",
                                                        "WatermarkText=DRAFT"};
const std::vector<std::string> kLongJob = {"pages=200", "PageOrder=1"};

INSTANTIATE_TEST_SUITE_P(Disks, SpoolRunFullDiskTest,
                         ::testing::Values(NearlyFullDisk{"BookletOnARealDisk", kBookletWithWatermark, true},
                                           NearlyFullDisk{"BookletWithTheSwitch", kBookletWithWatermark, false},
                                           NearlyFullDisk{"LongJobOnARealDisk", kLongJob, true},
                                           NearlyFullDisk{"LongJobWithTheSwitch", kLongJob, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The part files of out.pxl beside it.
std::vector<std::string> PartFiles(const std::string& folder) {
  std::vector<std::string> parts;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("out.pxl.part-", 0) == 0) parts.push_back(name);
  }
  return parts;
}

// A killed spoolrun leaves its part file; the next run writing the same file
// takes it away. A part file whose writer still holds its lock stays.
TEST_F(SpoolRunTest, TheNextRunRemovesTheKilledRunsPartFileButNotALiveOne) {
  // Collated copies go through a spool file, whose writes the layer can be killed at.
  std::string job = JobFile({"pages=3", "PageOrder=1", "Collate=1", "dmCopies=2"});
  const std::string out = RootDir() + "/out.pxl", args = job + " " + out;
  int status = -1;
  std::string left;
  for (int n = 1; n < 100 && left.empty(); ++n) {
    std::string said = RunMerged("WINHOST_KILL_AT_FILE_CHANGE=" + std::to_string(n) + " " + BuildOut() +
                                     "/spoolrun --root " + RootDir() + " --printer \"PCL6 Printer\" " + args,
                                 &status);
    if (status == 0) break;
    auto parts = PartFiles(RootDir());
    if (!parts.empty()) left = parts.front();
  }
  ASSERT_FALSE(left.empty()) << "no kill left a part file";

  // A part file a live writer holds (this process), beside the dead one.
  const std::string live = RootDir() + "/out.pxl.part-LIVE01";
  int fd = open(live.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  SpoolRun(args, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(PartFiles(RootDir()), std::vector<std::string>{"out.pxl.part-LIVE01"});
  close(fd);
  // Its writer gone, the next run takes it away too.
  SpoolRun(args, &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(PartFiles(RootDir()).empty());
  EXPECT_TRUE(pxl::Check(Output()).ok());
}

// One document alone is written aside too: on a disk too full for it the
// run fails saying so, the earlier output keeps its bytes and no part file
// is left; with room enough the output is that document whole.
TEST_F(SpoolRunTest, OneDocumentOnAFullDiskKeepsTheEarlierOutput) {
  const std::string job = JobFile({"pages=3"});
  int status = -1;
  std::string said = SpoolRun(job + " " + RootDir() + "/whole.pxl --doc 1", &status);
  ASSERT_EQ(status, 0) << said;
  std::vector<uint8_t> whole;
  ASSERT_TRUE(printdriver::ReadWholeFile(RootDir() + "/whole.pxl", whole));
  ASSERT_FALSE(whole.empty());
  const std::string earlier(3 * whole.size(), 'e');
  int cutOff = 0;
  bool printed = false;
  for (size_t free = 0; !printed && free <= whole.size() + 4096; free += 256) {
    SCOPED_TRACE(std::to_string(free) + " bytes free");
    std::ofstream(RootDir() + "/out.pxl", std::ios::binary | std::ios::trunc) << earlier;
    said = RunMerged("WINHOST_DISK_FREE=" + std::to_string(free) + " " + BuildOut() + "/spoolrun --root " + RootDir() +
                         " --printer \"PCL6 Printer\" " + job + " " + RootDir() + "/out.pxl --doc 1",
                     &status);
    EXPECT_TRUE(PartFiles(RootDir()).empty()) << said;
    if (status == 0) {
      printed = true;
      EXPECT_TRUE(Output() == whole) << Output().size() << " of " << whole.size() << " bytes";
      continue;
    }
    EXPECT_TRUE(SaysTheDiskIsFull(said)) << said;
    EXPECT_EQ(Text(Output()), earlier) << said;
    // The job printed and its document was cut off on its way to the file.
    cutOff += said.find("spoolrun: cannot write ") != std::string::npos;
  }
  EXPECT_TRUE(printed);
  EXPECT_GT(cutOff, 0) << "no level let the job print and not its document";
}

// ---- every order the driver sends, through the three programs ----

struct OrderCase {
  const char* name;
  std::vector<std::string> items;
  std::string pages;  // the page lines pxlcheck prints, their comments joined
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class DriverOrderTest : public SpoolRunTest, public ::testing::WithParamInterface<OrderCase> {};

// kvjob writes the job, spoolrun prints it through the plug-in, pxlcheck
// checks what reached the printer: odd pages, even pages and the booklet
// with manual duplex, as a user of the tools prints them.
TEST_P(DriverOrderTest, KvjobSpoolrunAndPxlcheckPrintIt) {
  const std::string job = RootDir() + "/order.kvj", out = RootDir() + "/out.pxl";
  std::string items;
  for (const std::string& item : GetParam().items) items += " " + item;
  int status = -1;
  std::string said = RunMerged(BuildOut() + "/kvjob " + job + items, &status);
  ASSERT_EQ(status, 0) << said;
  said = SpoolRun(job + " " + out, &status);
  ASSERT_EQ(status, 0) << said;
  said = RunMerged(BuildOut() + "/pxlcheck --no-markers " + out, &status);
  EXPECT_EQ(status, 0) << said;
  std::string pages;
  std::istringstream lines(said);
  for (std::string line; std::getline(lines, line);) {
    size_t at = line.find("comment=\"KVPAGE ");
    if (line.rfind("page ", 0) == 0 && at != std::string::npos)
      pages += (pages.empty() ? "" : " ") + line.substr(at + 16, 3);
  }
  EXPECT_EQ(pages, GetParam().pages) << said;
}

INSTANTIATE_TEST_SUITE_P(Orders, DriverOrderTest,
                         ::testing::Values(OrderCase{"OddPages", {"pages=5", "PageOrder=2"}, "001 003 005"},
                                           OrderCase{"EvenPages", {"pages=5", "PageOrder=3"}, "002 004"},
                                           // Two documents: the backs (sides 4 and 2), then the fronts (1 and 3);
                                           // each side names the page in its first position.
                                           OrderCase{"BookletWithManualDuplex",
                                                     {"pages=8", "BookletOn=1", "ManualDuplex=2"},
                                                     "004 002 008 006"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A job printed straight through (no replay) carries the device's markers,
// which the device takes: pxlcheck takes them too and counts them.
TEST_F(SpoolRunTest, PxlcheckTakesADirectJobsMarkers) {
  int status = -1;
  std::string said = SpoolRun(JobFile({"pages=2"}) + " " + RootDir() + "/out.pxl", &status);
  ASSERT_EQ(status, 0) << said;
  said = RunMerged(BuildOut() + "/pxlcheck " + RootDir() + "/out.pxl", &status);
  EXPECT_EQ(status, 0) << said;
  EXPECT_EQ(said,
            "page 1 media-source=- comment=\"KVPAGE 001\"\n"
            "page 2 media-source=- comment=\"KVPAGE 002\"\n"
            "device markers (1B F0 10): 2 page-start, 1 end\n");
  // Where none may be left, they are refused.
  said = RunMerged(BuildOut() + "/pxlcheck --no-markers " + RootDir() + "/out.pxl", &status);
  EXPECT_EQ(status, 1) << said;
  EXPECT_NE(said.find("escape inside the PCL XL stream"), std::string::npos) << said;
}

// ---- a refused job says why, in words ----

struct RefusalCase {
  const char* name;
  std::function<std::vector<printdriver::JobRecord>()> job;
  std::string environment;  // before the command
  std::string line;         // spoolrun's last line
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class SpoolRunRefusalTest : public SpoolRunTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SpoolRunRefusalTest, LastLineSaysWhy) {
  const std::string job = RootDir() + "/refused.kvj", out = RootDir() + "/out.pxl";
  ASSERT_TRUE(printdriver::WriteWholeFile(job, printdriver::EncodeJobFile(GetParam().job())));
  int status = -1;
  std::string said = RunMerged(GetParam().environment + " " + BuildOut() + "/spoolrun --root " + RootDir() +
                                   " --printer \"PCL6 Printer\" " + job + " " + out,
                               &status);
  EXPECT_EQ(status, 1) << said;
  EXPECT_NE(said.find("spoolrun: " + GetParam().line + "\n"), std::string::npos) << said;
  EXPECT_FALSE(std::filesystem::exists(out));
}

std::vector<printdriver::JobRecord> Rendered(const std::vector<std::string>& items) {
  printdriver::JobDescription job;
  std::string error;
  EXPECT_TRUE(printdriver::ParseDescription(items, job, error)) << error;
  return printdriver::RenderJob(job);
}

// A short page marker in place of the first page's.
std::vector<printdriver::JobRecord> ShortMarker() {
  std::vector<printdriver::JobRecord> records = Rendered({"pages=2", "PageOrder=1"});
  for (auto& r : records)
    if (r.bytes.size() == 5 && r.bytes[0] == 0x1B && r.bytes[1] == 0xF0 && r.bytes[3] == 0xAA) {
      r.bytes.resize(3);
      break;
    }
  return records;
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, SpoolRunRefusalTest,
    ::testing::Values(
        RefusalCase{"MorePagesThanThePageTableHolds",
                    [] {
                      return Rendered({"pages=2000", "PageOrder=1"});
                    },
                    "",
                    "write 12000 failed: The print job stopped: the job has more pages than the page table holds "
                    "(1999): print it in parts (error 8)"},
        RefusalCase{"MalformedMarker", ShortMarker, "",
                    "write 6 failed: The print job stopped: the job stream is malformed: a page marker without its "
                    "kind byte (error 13)"},
        RefusalCase{
            "MissingOverlay",
            [] {
              return Rendered({"pages=1", "OverlayMode=1", "OverlayName=NONE.OVL"});
            },
            "",
            "write 5 failed: The overlay \"NONE.OVL\" cannot be printed: the overlay library has no data for it "
            "(no overlay of that name, or an empty one) (error 2)"},
        // The spool file takes the pages, gathered, at the end marker's write.
        RefusalCase{"FullDisk",
                    [] {
                      return Rendered({"pages=40", "PageOrder=1"});
                    },
                    "WINHOST_DISK_FREE=2000", "write 245 failed: the disk is full (error 112)"}),
    [](const auto& info) { return std::string(info.param.name); });

// kvjob shows the start of a long value and its length, not the whole of it.
TEST_F(SpoolRunTest, KvjobDoesNotEchoALongValueWhole) {
  for (const std::string& item : {"PageOrder=" + std::string(3000, '7'), "OverlayName=" + std::string(3000, 'A'),
                                  "colour" + std::string(3000, 'x') + "=1"}) {
    SCOPED_TRACE(item.substr(0, 12));
    int status = -1;
    std::string said = RunMerged(BuildOut() + "/kvjob " + RootDir() + "/long.kvj " + item, &status);
    EXPECT_EQ(status, 2) << said;
    EXPECT_LT(said.size(), 200u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(" characters"), std::string::npos) << said;
  }
}

// ---- every program: --help, and one clear line on stderr for each error ----

struct UsageCase {
  const char* name;
  std::string command;  // run in the test's root folder; ROOT stands for it
  int status;
  std::string output;    // a piece of what the program prints
  std::string leftOver;  // a file that must not exist afterwards ("" for none)
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class ProgramUsageTest : public PrintTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(ProgramUsageTest, AnswersAsAUserExpects) {
  const UsageCase& c = GetParam();
  std::filesystem::create_directories(RootDir() + "/folder");
  std::string command = c.command;
  for (size_t at; (at = command.find("ROOT")) != std::string::npos;) command.replace(at, 4, RootDir());
  int status = -1;
  std::string out = RunMerged("cd " + RootDir() + " && " + BuildOut() + "/" + command, &status);
  EXPECT_EQ(status, c.status) << out;
  EXPECT_NE(out.find(c.output), std::string::npos) << out;
  if (c.status != 0) {
    // One line, and no crash report.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(out.find("terminate"), std::string::npos) << out;
  }
  if (!c.leftOver.empty()) {
    EXPECT_FALSE(std::filesystem::exists(RootDir() + "/" + c.leftOver)) << c.leftOver;
  }
}

const std::string kSpoolRun = "spoolrun --root ROOT --printer \"PCL6 Printer\" ";

INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramUsageTest,
    ::testing::Values(
        UsageCase{"KvjobHelp", "kvjob --help", 0, "fault.no_end_marker", "--help"},
        UsageCase{"KvjobNoArguments", "kvjob", 2, "kvjob: no job file to write", ""},
        UsageCase{"KvjobUnknownOption", "kvjob --pages=3", 2, "kvjob: unknown option --pages=3", "--pages=3"},
        UsageCase{"KvjobBadItem", "kvjob a.job colour=red", 2, "kvjob: unknown key: colour", "a.job"},
        UsageCase{"KvjobFolderForTheFile", "kvjob folder pages=1", 1, "kvjob: cannot write folder: Is a directory", ""},
        UsageCase{"KvjobUnwritable", "kvjob missing/a.job pages=1", 1,
                  "kvjob: cannot write missing/a.job: No such file", "missing/a.job"},
        UsageCase{"PxlcheckHelp", "pxlcheck --help", 0, "--body", ""},
        UsageCase{"PxlcheckNoArguments", "pxlcheck", 2, "pxlcheck: no file to check", ""},
        UsageCase{"PxlcheckUnknownOption", "pxlcheck --fast x.pxl", 2, "pxlcheck: unknown option --fast", ""},
        UsageCase{"PxlcheckMissingFile", "pxlcheck none.pxl", 2, "pxlcheck: cannot read none.pxl: No such file", ""},
        UsageCase{"PxlcheckFolder", "pxlcheck folder", 2, "pxlcheck: cannot read folder: Is a directory", ""},
        UsageCase{"SpoolrunHelp", "spoolrun --help", 0, "--doc N", ""},
        UsageCase{"SpoolrunNoArguments", "spoolrun", 2, "spoolrun: no printer", ""},
        UsageCase{"SpoolrunUnknownOption", kSpoolRun + "--fast a b", 2, "spoolrun: unknown option --fast", "b"},
        UsageCase{"SpoolrunDocumentNotANumber", kSpoolRun + "a.job out.pxl --doc abc", 2,
                  "spoolrun: --doc takes a document number from 1, not abc", "out.pxl"},
        UsageCase{"SpoolrunDocumentZero", kSpoolRun + "a.job out.pxl --doc 0", 2, "--doc takes a document number",
                  "out.pxl"},
        UsageCase{"SpoolrunMissingJob", kSpoolRun + "none.job out.pxl", 2,
                  "spoolrun: cannot read none.job: No such file", "out.pxl"},
        UsageCase{"SpoolrunFolderForTheJob", kSpoolRun + "folder out.pxl", 2,
                  "spoolrun: cannot read folder: Is a directory", "out.pxl"},
        UsageCase{"SpoolrunNotARoot", "spoolrun --root ROOT/none --printer P a.job out.pxl", 2,
                  "spoolrun: the machine root", "out.pxl"},
        UsageCase{"SpoolrunNoPrinterIsToldBeforeTheJob", "spoolrun --root ROOT --printer Nowhere folder out.pxl", 2,
                  "spoolrun: there is no printer \"Nowhere\"", "out.pxl"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
