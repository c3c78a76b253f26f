// A test driver with the spool-side entries: passes every write to the port
// and, at end of document, ends the document and starts a second one on its
// port handle, as a driver that splits a job in two does.
#include <cstring>
#include <string>

#include "winhost/winsplp.h"

namespace {

struct Job {
  HANDLE port;
  DWORD id;
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) HANDLE WINAPI DrvSplStartDoc(HANDLE printer, DWORD jobId) {
  return new Job{printer, jobId};
}

__attribute__((visibility("default"))) BOOL WINAPI DrvSplWritePrinter(HANDLE job, LPVOID buffer, DWORD size,
                                                                      LPDWORD written) {
  return WritePrinter(static_cast<Job*>(job)->port, buffer, size, written);
}

__attribute__((visibility("default"))) BOOL WINAPI DrvSplStartPage(HANDLE) { return TRUE; }
__attribute__((visibility("default"))) BOOL WINAPI DrvSplEndPage(HANDLE) { return TRUE; }

__attribute__((visibility("default"))) void WINAPI DrvSplEndDoc(HANDLE handle) {
  Job* job = static_cast<Job*>(handle);
  DWORD needed = 0;
  std::u16string name = u"Untitled";
  if (!GetJobW(job->port, job->id, 1, nullptr, 0, &needed) && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    std::string buffer(needed, '\0');
    auto* info = reinterpret_cast<JOB_INFO_1W*>(buffer.data());
    if (GetJobW(job->port, job->id, 1, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed) && info->pDocument)
      name = info->pDocument;
  }
  EndDocPrinter(job->port);
  name += u" (2)";
  std::u16string raw = u"RAW";
  DOC_INFO_1W doc{name.data(), nullptr, raw.data()};
  if (StartDocPrinterW(job->port, 1, reinterpret_cast<LPBYTE>(&doc)) == 0) return;
  DWORD written = 0;
  char second[] = "second";
  WritePrinter(job->port, second, 6, &written);
}

__attribute__((visibility("default"))) void WINAPI DrvSplAbort(HANDLE) {}
__attribute__((visibility("default"))) void WINAPI DrvSplClose(HANDLE handle) { delete static_cast<Job*>(handle); }

}  // extern "C"
