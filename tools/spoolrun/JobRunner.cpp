/*
 * Replays a list of job records against a printer: open it, start a RAW document, pass each page
 * call and write in order, then end the document, with JobResult telling how far the job got and
 * which error stopped it.
 */
#include "JobRunner.h"

#include "winhost/winspool.h"

namespace spoolrun {

JobResult RunJob(const std::string& printer, const std::vector<printdriver::JobRecord>& records,
                 const std::string& documentName) {
  JobResult result;
  HANDLE h = nullptr;
  // Copies because OpenPrinterA and DOC_INFO_1A take non-const char pointers.
  std::string name = printer;
  if (!OpenPrinterA(name.data(), &h, nullptr)) {
    result.lastError = GetLastError();
    result.failure = "no printer named \"" + printer + "\"";
    return result;
  }
  result.opened = true;
  std::string doc = documentName;
  std::string raw = "RAW";
  DOC_INFO_1A info{doc.data(), nullptr, raw.data()};
  result.jobId = StartDocPrinterA(h, 1, reinterpret_cast<LPBYTE>(&info));
  // A job id of zero means the spooler refused the document; the printer is closed with no job to
  // abort.
  if (result.jobId == 0) {
    result.lastError = GetLastError();
    result.failure = "the job was refused";
    ClosePrinter(h);
    return result;
  }
  result.started = true;
  for (size_t i = 0; i < records.size(); ++i) {
    const printdriver::JobRecord& r = records[i];
    BOOL ok = TRUE;
    DWORD written = 0;
    switch (r.kind) {
      case printdriver::JobRecord::kStartPage:
        ok = StartPagePrinter(h);
        break;
      case printdriver::JobRecord::kEndPage:
        ok = EndPagePrinter(h);
        break;
      case printdriver::JobRecord::kWrite:
        ok = WritePrinter(h, const_cast<uint8_t*>(r.bytes.data()), static_cast<DWORD>(r.bytes.size()), &written);
        break;
    }
    // The first failing record ends the job: its index and error are kept and the job is aborted
    // before closing.
    if (!ok) {
      result.lastError = GetLastError();
      result.failedRecord = static_cast<int>(i);
      result.failure = r.kind == printdriver::JobRecord::kWrite ? "write " + std::to_string(i) + " failed"
                                                                 : "page call " + std::to_string(i) + " failed";
      AbortPrinter(h);
      ClosePrinter(h);
      return result;
    }
  }
  EndDocPrinter(h);
  ClosePrinter(h);
  result.completed = true;
  return result;
}

}  // namespace spoolrun
