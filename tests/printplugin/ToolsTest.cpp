// The plug-in as a library file, and spoolrun driving it from the command line.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "JobFile.h"
#include "PrintFixture.h"

namespace {

// Runs the command through the shell with stderr merged into stdout and returns all the output.
// The exit code goes to status, or -1 if the process did not exit normally. If popen fails, it
// returns empty text and leaves status as the caller set it.
std::string RunCommand(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  int raw = pclose(pipe);
  *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

TEST(PluginLibraryTest, ExportsExactlyTheSevenSpoolEntries) {
  int status = 0;
  // The build directory comes from WH_BUILD_OUT. nm -D --defined-only lists the dynamic symbols
  // the library defines.
  std::string symbols = RunCommand("nm -D --defined-only " + std::string(std::getenv("WH_BUILD_OUT")) + "/KVPCL6UM.so", &status);
  ASSERT_EQ(status, 0) << symbols;
  std::set<std::string> exported;
  std::istringstream lines(symbols);
  std::string address, kind, name;
  // Each line is read as address, kind and name. Kinds T and W are code, D and B are data.
  while (lines >> address >> kind >> name)
    if (kind == "T" || kind == "W" || kind == "D" || kind == "B") exported.insert(name);
  // Set equality, so any extra export fails the test as surely as a missing one.
  EXPECT_EQ(exported, (std::set<std::string>{"DrvSplAbort", "DrvSplClose", "DrvSplEndDoc", "DrvSplEndPage",
                                             "DrvSplStartDoc", "DrvSplStartPage", "DrvSplWritePrinter"}));
}

// Adds helpers that write a job file, run spoolrun on it, and read back what reached the printer.
class SpoolRunTest : public PrintTest {
 protected:
  // Parses "key=value" items into a job, renders and encodes it, and writes the result to
  // RootDir()/job.kvj. Each call overwrites that same file.
  std::string JobFile(const std::vector<std::string>& items) {
    printdriver::JobDescription job;
    std::string error;
    EXPECT_TRUE(printdriver::ParseDescription(items, job, error)) << error;
    std::string path = RootDir() + "/job.kvj";
    EXPECT_TRUE(printdriver::WriteWholeFile(path, printdriver::EncodeJobFile(printdriver::RenderJob(job))));
    return path;
  }
  std::string SpoolRun(const std::string& args, int* status) {
    // The printer name is quoted because it contains a space.
    return RunCommand(BuildOut() + "/spoolrun --root " + RootDir() + " --printer \"PCL6 Printer\" " + args, status);
  }
  std::vector<uint8_t> Output() const {
    std::vector<uint8_t> bytes;
    printdriver::ReadWholeFile(RootDir() + "/out.pxl", bytes);
    return bytes;
  }
};

TEST_F(SpoolRunTest, PrintsAJobFileAndWritesWhatReachedThePrinter) {
  // Three pages with two collated copies, so the expected summary repeats the same page run once
  // per copy.
  std::string job = JobFile({"pages=3", "PageOrder=1", "Collate=1", "dmCopies=2"});
  int status = -1;
  std::string out = SpoolRun(job + " " + RootDir() + "/out.pxl", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("KVXLUMPD: DrvSplStartDoc \n"), std::string::npos) << out;
  EXPECT_NE(out.find("document 1: \"spoolrun job\" RAW"), std::string::npos) << out;
  pxl::Report report = pxl::Check(Output());
  ASSERT_TRUE(report.ok()) << pxl::FormatReport(report);
  EXPECT_EQ(PageSummary(report), "B3 2 1 B3 2 1");
}

TEST_F(SpoolRunTest, ShowsMessageBoxesAndFailsForARefusedJob) {
  // The port lock, the driver INI message and the refusing simulator together must produce exit
  // status 1, with both texts in the output.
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
  std::ofstream(path, std::ios::binary) << std::string("\x10\x00\x00\x00" "abc", 7);
  int status = -1;
  std::string out = SpoolRun(path + " " + RootDir() + "/out.pxl", &status);
  // Status 2 marks an unreadable job file, apart from status 1 for a refused or failed job.
  EXPECT_EQ(status, 2);
  EXPECT_NE(out.find("runs past the end of the file"), std::string::npos) << out;
}

TEST_F(SpoolRunTest, WritesOneDocumentWhenAsked) {
  std::string job = JobFile({"pages=2", "PageOrder=1"});
  int status = -1;
  // The job holds one document: --doc 1 writes valid output, and --doc 2 fails with status 1.
  SpoolRun(job + " " + RootDir() + "/out.pxl --doc 1", &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(pxl::Check(Output()).ok());
  std::string out = SpoolRun(job + " " + RootDir() + "/out.pxl --doc 2", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("there is no document 2"), std::string::npos) << out;
}

}  // namespace
