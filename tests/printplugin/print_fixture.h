// A machine root with the printer "PCL6 Printer" on LPT1: whose spool-side
// driver is the plug-in, its overlay library beside it, and helpers that
// print a described job through the spooler and read what reached the printer.
#pragma once

#include <string>
#include <vector>

#include "job_runner.h"
#include "job_stream.h"
#include "pxl_check.h"
#include "winhost/spoolhost.h"
#include "winhost_test.h"

class PrintTest : public WinhostTest {
 protected:
  static constexpr const char* kPrinter = "PCL6 Printer";
  static constexpr const char* kDriverDir = "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2";

  void SetUp() override;
  void TearDown() override;

  // Redefines the printer (port, driver main file).
  void DefinePrinter(const std::string& port, const std::string& driverPath = "KVPCL6.DLL");
  // A file in the driver directory.
  void WriteDriverFile(const std::string& name, const std::string& content) const;
  std::string ReadDriverFile(const std::string& name) const;
  bool DriverFileExists(const std::string& name) const;
  void InstallPortLock() const;

  spoolrun::JobResult PrintDescription(const printdriver::JobDescription& job);
  // The job of "key=value" items (pages=3, PageOrder=1 …); fails the test on a bad item.
  spoolrun::JobResult Print(const std::vector<std::string>& items);
  spoolrun::JobResult PrintRecords(const std::vector<printdriver::JobRecord>& records);

  int Documents() const { return WhSpool_DocumentCount(kPrinter); }
  std::vector<uint8_t> DocumentBytes(int index) const;
  std::vector<std::vector<uint8_t>> DocumentWrites(int index) const;
  pxl::Report CheckDocument(int index, bool stripMarkers = false) const;
  // The pages of a checked document as "A3 B2 1": the side prefix that opened
  // each page (A: auto-select tray, B: multi-purpose tray) and its number.
  static std::string PageSummary(const pxl::Report& report);
  // The summary of document `index`; the document must pass the checker.
  std::string PrintedPages(int index = 0) const;
};

// Bytes of a string, for comparisons with what reached the printer.
std::vector<uint8_t> Bytes(const std::string& s);
std::string Text(const std::vector<uint8_t>& bytes);
