// A test driver with the spool-side entries: passes every write to the port
// and logs each entry it is called at, for tests of a job's call sequence.
#include <string>

#include "winhost/winsplp.h"

namespace {

struct Job {
  HANDLE port;
};
std::string g_log;

void Log(const std::string& entry) { g_log += (g_log.empty() ? "" : " ") + entry; }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) const char* RecDrvLog() { return g_log.c_str(); }
__attribute__((visibility("default"))) void RecDrvClear() { g_log.clear(); }

__attribute__((visibility("default"))) HANDLE WINAPI DrvSplStartDoc(HANDLE printer, DWORD) {
  Log("StartDoc");
  return new Job{printer};
}

__attribute__((visibility("default"))) BOOL WINAPI DrvSplWritePrinter(HANDLE job, LPVOID buffer, DWORD size,
                                                                      LPDWORD written) {
  Log("Write");
  return WritePrinter(static_cast<Job*>(job)->port, buffer, size, written);
}

__attribute__((visibility("default"))) BOOL WINAPI DrvSplStartPage(HANDLE) {
  Log("StartPage");
  return TRUE;
}
__attribute__((visibility("default"))) BOOL WINAPI DrvSplEndPage(HANDLE) {
  Log("EndPage");
  return TRUE;
}
__attribute__((visibility("default"))) void WINAPI DrvSplEndDoc(HANDLE job) {
  Log("EndDoc");
  EndDocPrinter(static_cast<Job*>(job)->port);
}
__attribute__((visibility("default"))) void WINAPI DrvSplAbort(HANDLE) { Log("Abort"); }
__attribute__((visibility("default"))) void WINAPI DrvSplClose(HANDLE job) {
  Log("Close");
  delete static_cast<Job*>(job);
}

}  // extern "C"
