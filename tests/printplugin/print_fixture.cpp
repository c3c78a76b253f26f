/*
 * Test fixture for driving whole print jobs through the simulated spooler. SetUp copies the
 * driver's built libraries into the simulated driver folder and defines kPrinter on LPT1:. Print
 * parses text items into a job description, renders it into records and runs them against
 * kPrinter. The recorder keeps each document's output for DocumentBytes, DocumentWrites,
 * CheckDocument and PrintedPages to read back. TearDown unloads the drivers before clearing that
 * recorder.
 */
#include "print_fixture.h"

#include <cstdlib>

// Bytes and Text copy byte for byte in both directions, so embedded zero bytes and high bytes
// survive the round trip.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

void PrintTest::SetUp() {
  WinhostTest::SetUp();
  // A fatal failure in the base setup leaves nothing to install into, so the driver files are
  // skipped.
  if (HasFatalFailure()) return;
  InstallFile(BuildOut() + "/KVPCL6UM.so", std::string(kDriverDir) + "\\KVPCL6UM.DLL");
  InstallFile(BuildOut() + "/libKVPCL6O.so", std::string(kDriverDir) + "\\KVPCL6O.DLL");
  // The rendering part, for the printer DC of the nested watermark job.
  InstallFile(BuildOut() + "/KVPCL6.so", std::string(kDriverDir) + "\\KVPCL6.DLL");
  DefinePrinter("LPT1:");
}

void PrintTest::TearDown() {
  // Drivers are unloaded before the recorder is cleared and the simulated host is torn down, so no
  // loaded driver outlives the host it runs in.
  WhSpool_UnloadDrivers();
  WhSpool_ClearRecorder();
  WinhostTest::TearDown();
}

// The ASSERT inside this void helper only returns from the helper; callers such as tests that
// redefine the port keep running after a failed add.
void PrintTest::DefinePrinter(const std::string& port, const std::string& driverPath) {
  WH_PRINTER_DEF def{kPrinter, port.c_str(), "KV PCL6 Driver", driverPath.c_str(), "KVPCL6UM.DLL", nullptr};
  ASSERT_TRUE(WhSpool_AddPrinter(&def));
}

void PrintTest::WriteDriverFile(const std::string& name, const std::string& content) const {
  WriteWinFile(std::string(kDriverDir) + "\\" + name, content);
}

std::string PrintTest::ReadDriverFile(const std::string& name) const {
  return ReadWinFile(std::string(kDriverDir) + "\\" + name);
}

bool PrintTest::DriverFileExists(const std::string& name) const {
  return WinFileExists(std::string(kDriverDir) + "\\" + name);
}

void PrintTest::InstallPortLock() const {
  InstallFile(BuildOut() + "/tolvar.dll", "C:\\WINDOWS\\system32\\tolvar.dll");
}

spoolrun::JobResult PrintTest::PrintRecords(const std::vector<printdriver::JobRecord>& records) {
  return spoolrun::RunJob(kPrinter, records);
}

spoolrun::JobResult PrintTest::PrintDescription(const printdriver::JobDescription& job) {
  return PrintRecords(printdriver::RenderJob(job));
}

// A description that fails to parse is reported as a non-fatal failure, and the job still runs
// with whatever the parser left in job.
spoolrun::JobResult PrintTest::Print(const std::vector<std::string>& items) {
  printdriver::JobDescription job;
  std::string error;
  EXPECT_TRUE(printdriver::ParseDescription(items, job, error)) << error;
  return PrintDescription(job);
}

std::vector<uint8_t> PrintTest::DocumentBytes(int index) const {
  // Two calls: the first, with no buffer, returns the size, and the second fills a vector of
  // exactly that size.
  DWORD size = WhSpool_GetDocumentBytes(kPrinter, index, nullptr, 0);
  std::vector<uint8_t> bytes(size);
  WhSpool_GetDocumentBytes(kPrinter, index, bytes.data(), size);
  return bytes;
}

std::vector<std::vector<uint8_t>> PrintTest::DocumentWrites(int index) const {
  std::vector<std::vector<uint8_t>> writes;
  WH_SPOOL_DOCUMENT doc{};
  // An unknown document index gives an empty list instead of a failure.
  if (!WhSpool_GetDocument(kPrinter, index, &doc)) return writes;
  for (int i = 0; i < doc.writes; ++i) {
    const BYTE* data = nullptr;
    DWORD size = 0;
    WhSpool_GetWrite(kPrinter, index, i, &data, &size);
    writes.emplace_back(data, data + size);
  }
  return writes;
}

pxl::Report PrintTest::CheckDocument(int index, bool stripMarkers) const {
  pxl::Options options;
  options.stripMarkers = stripMarkers;
  return pxl::Check(DocumentBytes(index), options);
}

// One token per page, separated by spaces. Media source 1 gives 'A', 3 gives 'B', any other
// non-negative n gives "Sn:", and a negative source gives no prefix. The page number is read with
// atoi after "KVPAGE ", or '?' if the comment lacks that prefix. For example, pages from source 3
// with comment "KVPAGE 3", then no source with "KVPAGE 2", give "B3 2".
std::string PrintTest::PageSummary(const pxl::Report& report) {
  std::string out;
  for (const pxl::PageInfo& page : report.AllPages()) {
    if (!out.empty()) out += ' ';
    if (page.mediaSource == 1)
      out += 'A';
    else if (page.mediaSource == 3)
      out += 'B';
    else if (page.mediaSource >= 0)
      out += "S" + std::to_string(page.mediaSource) + ":";
    if (page.comment.rfind("KVPAGE ", 0) == 0)
      out += std::to_string(std::atoi(page.comment.c_str() + 7));
    else
      out += "?";
  }
  return out;
}

// A failed check is reported without stopping; the summary of whatever pages were parsed is still
// returned.
std::string PrintTest::PrintedPages(int index) const {
  pxl::Report report = CheckDocument(index);
  EXPECT_TRUE(report.ok()) << pxl::FormatReport(report);
  return PageSummary(report);
}
