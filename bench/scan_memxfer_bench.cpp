// Benchmark: the memory transfer of an A4 page from the simulated scanner at
// 300 and 600 dpi in colour, grey and line art, through the data source's
// DS_Entry as an application drives it (image information, then memory
// transfers of the preferred 1 MiB until the transfer is done), against a
// plain copy of the same number of bytes in the same run. Prints both times
// and their ratio; the median of three runs each.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ds_state.h"
#include "records.h"
#include "bench_support.h"
#include "winhost/host.h"
#include "xfer.h"

namespace fs = std::filesystem;

using bench::ExeDir;
using bench::Install;
using bench::Median;
using bench::Milliseconds;

namespace {

int g_anchor;

TW_UINT16 DsmEntry(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF) { return TWRC_SUCCESS; }

TW_IDENTITY g_app, g_source;

TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
  return DS_Entry(&g_app, dg, dat, msg, data);
}

// One page: open, the job's mode, resolution and an A4 frame, enable, the
// whole memory transfer, close. Returns the bytes delivered, 0 on failure.
size_t ScanPage(int scanMode, int dpiCode, std::vector<uint8_t>& buffer) {
  TW_IDENTITY source{};
  Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &source);
  source.Id = 2;
  g_source = source;
  if (Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &g_source) != TWRC_SUCCESS) return 0;
  ScanJob* job = g_settings.currentJob;
  job->scanMode = scanMode;
  job->dpiCode = dpiCode;
  job->frame = RECT{0, 0, 9921, 14031};  // 210 x 297 mm
  TW_USERINTERFACE ui{};
  size_t bytes = 0;
  TW_IMAGEINFO info{};
  if (Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) == TWRC_SUCCESS &&
      Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) == TWRC_SUCCESS) {
    for (;;) {
      TW_IMAGEMEMXFER x{};
      x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
      x.Memory.Length = static_cast<TW_UINT32>(buffer.size());
      x.Memory.TheMem = buffer.data();
      const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
      if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) {
        bytes = 0;
        break;
      }
      bytes += x.BytesWritten;
      if (rc == TWRC_XFERDONE) break;
    }
    TW_PENDINGXFERS pending{};
    Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  }
  Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &g_source);
  return bytes;
}

}  // namespace

int main() {
  std::string base = (fs::temp_directory_path() / "scan-bench-XXXXXX").string();
  if (!mkdtemp(base.data()) || !WhRoot_Create(base.c_str(), "xp") || !WhRoot_Use(base.c_str())) {
    std::fprintf(stderr, "scan_memxfer_bench: cannot make a machine root\n");
    return 1;
  }
  const std::string out = ExeDir();
  if (!Install(out + "/bronvik.so", "C:\\WINDOWS\\BRONVIK.DLL") ||
      !Install(ZENTRO_LOC_FILE, "C:\\WINDOWS\\Zentro.loc")) {
    std::fprintf(stderr, "scan_memxfer_bench: cannot install the scanner from %s\n", out.c_str());
    return 1;
  }
  const WH_EXPORT_ENTRY exports[] = {{"DSM_Entry", 1, reinterpret_cast<const void*>(&DsmEntry)}};
  WhModule_RegisterBuiltin("TWAIN_32.dll", exports, 1);
  DS_ProcessAttach(WhModule_FromAddress(&g_anchor));
  g_app.Id = 1;
  strcpy(g_app.ProductName, "scan_memxfer_bench");

  struct Case {
    const char* mode;
    int scanMode;
    int dpi;
    int dpiCode;
  };
  const Case cases[] = {{"colour", 2081, 300, 2139}, {"grey", 2083, 300, 2139}, {"line art", 2084, 300, 2139},
                        {"colour", 2081, 600, 2136}, {"grey", 2083, 600, 2136}, {"line art", 2084, 600, 2136}};
  std::vector<uint8_t> buffer(1048576);
  std::printf("%-9s %4s %12s %12s %12s %8s\n", "mode", "dpi", "bytes", "transfer ms", "copy ms", "ratio");
  int status = 0;
  for (const Case& c : cases) {
    std::vector<double> scan, copy;
    size_t bytes = 0;
    for (int run = 0; run < 3; ++run) {
      scan.push_back(Milliseconds([&] { bytes = ScanPage(c.scanMode, c.dpiCode, buffer); }));
      if (bytes == 0) break;
      std::vector<uint8_t> from(bytes, static_cast<uint8_t>(run)), to(bytes);
      copy.push_back(Milliseconds([&] { memcpy(to.data(), from.data(), bytes); }));
      if (to[bytes / 2] != from[bytes / 2]) return 1;
    }
    if (bytes == 0) {
      std::fprintf(stderr, "scan_memxfer_bench: the %s scan at %d dpi failed\n", c.mode, c.dpi);
      status = 1;
      continue;
    }
    const double s = Median(scan), k = Median(copy);
    std::printf("%-9s %4d %12zu %12.1f %12.2f %8.0f\n", c.mode, c.dpi, bytes, s, k, k > 0 ? s / k : 0.0);
  }
  WhModule_UnregisterBuiltin("TWAIN_32.dll");
  WhRoot_Use(nullptr);
  std::error_code ec;
  fs::remove_all(base, ec);
  return status;
}
