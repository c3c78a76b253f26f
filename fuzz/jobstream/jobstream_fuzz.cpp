// Print job streams: the input is a job file (the writes and page calls an
// application's driver hands the spooler, as kvjob writes them), printed on a
// printer whose spool-side plug-in is linked into this program and found by
// the spooler under its file name, with the stand-in overlay library beside
// it. Whatever the stream holds, the job ends, completed or failed, and the
// spooler's records stay readable.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "job_file.h"
#include "job_runner.h"
#include "fuzz_root.h"
#include "winhost/host.h"
#include "winhost/spoolhost.h"

extern "C" {
HANDLE WINAPI DrvSplStartDoc(HANDLE hPrinter, DWORD JobId);
BOOL WINAPI DrvSplWritePrinter(HANDLE hDriver, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
BOOL WINAPI DrvSplStartPage(HANDLE hDriver);
BOOL WINAPI DrvSplEndPage(HANDLE hDriver);
BOOL WINAPI DrvSplEndDoc(HANDLE hDriver);
BOOL WINAPI DrvSplAbort(HANDLE hDriver);
BOOL WINAPI DrvSplClose(HANDLE hDriver);
uint32_t getOverlaySize(const char* name);
int32_t ReadOverlay(void* block);
}

namespace {

constexpr char kPrinter[] = "PCL6 Printer";
constexpr char kDriverDir[] = "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2";

// Once per process: the two libraries as built-in modules, the printer,
// and the driver's language file from the sources.
void Prepare() {
  static bool done = false;
  if (done) return;
  const WH_EXPORT_ENTRY plugin[] = {
      {"DrvSplStartDoc", 0, reinterpret_cast<const void*>(&DrvSplStartDoc)},
      {"DrvSplWritePrinter", 0, reinterpret_cast<const void*>(&DrvSplWritePrinter)},
      {"DrvSplStartPage", 0, reinterpret_cast<const void*>(&DrvSplStartPage)},
      {"DrvSplEndPage", 0, reinterpret_cast<const void*>(&DrvSplEndPage)},
      {"DrvSplEndDoc", 0, reinterpret_cast<const void*>(&DrvSplEndDoc)},
      {"DrvSplAbort", 0, reinterpret_cast<const void*>(&DrvSplAbort)},
      {"DrvSplClose", 0, reinterpret_cast<const void*>(&DrvSplClose)},
  };
  const WH_EXPORT_ENTRY overlay[] = {
      {"getOverlaySize", 0, reinterpret_cast<const void*>(&getOverlaySize)},
      {"ReadOverlay", 0, reinterpret_cast<const void*>(&ReadOverlay)},
  };
  WhModule_RegisterBuiltin("KVPCL6UM.DLL", plugin, 7);
  WhModule_RegisterBuiltin("KVPCL6O.DLL", overlay, 2);
  WH_PRINTER_DEF def{kPrinter, "LPT1:", "KV PCL6 Driver", "KVPCL6.DLL", "KVPCL6UM.DLL", nullptr};
  if (!WhSpool_AddPrinter(&def)) abort();
  std::ifstream in(JOBSTREAM_DRIVER_INI, std::ios::binary);
  const std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  FuzzRoot_WriteFile((std::string(kDriverDir) + "\\KVPCL6EN.INI").c_str(), reinterpret_cast<const uint8_t*>(ini.data()),
                     ini.size());
  done = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzRoot_Enter();
  Prepare();
  std::vector<printdriver::JobRecord> records;
  std::string error;
  if (!printdriver::DecodeJobFile(std::span<const uint8_t>(data, size), records, error)) return 0;
  (void)spoolrun::RunJob(kPrinter, records, "fuzz job");
  for (int d = 0, n = WhSpool_DocumentCount(kPrinter); d < n; ++d) {
    WH_SPOOL_DOCUMENT doc{};
    WhSpool_GetDocument(kPrinter, d, &doc);
    std::vector<uint8_t> bytes(doc.bytes);
    WhSpool_GetDocumentBytes(kPrinter, d, bytes.data(), doc.bytes);
  }
  WhSpool_UnloadDrivers();
  WhSpool_ClearRecorder();
  // The spool files a failed replay may leave.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(FuzzRoot_MapPath("C:\\WINDOWS\\TEMP"), ec))
    std::filesystem::remove_all(entry.path(), ec);
  return 0;
}
