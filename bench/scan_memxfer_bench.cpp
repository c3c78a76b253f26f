// Benchmark: an A4 page from the simulated scanner at 300 and 600 dpi in
// colour, grey and line art, through the data source's DS_Entry as an
// application drives it, in the memory, native and file transfers. For each
// transfer it prints the whole scan (open to close), the transfer itself
// (image information to the last byte), the time spent inside the simulated
// device's reads (the scanner's own read meter), the source's own time (the
// transfer less the reads), and, over the same number of bytes in the same
// run, a plain copy and one pass of a 256-entry table (the least a source
// that tone-maps its lines must do). Each figure is the fastest of five runs,
// the scans and the baselines taking turns, so that a busy machine disturbs
// both alike.
//
// Then the peak resident size of a memory transfer with a 1 MiB buffer: A4
// at 600 dpi in colour against a 2 x 2 inch scan, each in a fresh child
// process, after a warm-up scan, with the peak reset just before the scan.
// --help (bench_args.cpp) says what the columns are.
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "cfg_settings.h"
#include "flush_switch.h"
#include "ds/ds_state.h"
#include "records.h"
#include "simscanner/control.h"
#include "winhost/host.h"
#include "winhost/kernel.h"
#include "xfer.h"

namespace fs = std::filesystem;

using bench::Best;
using bench::ExeDir;
using bench::Install;
using bench::Milliseconds;

namespace {

enum class Kind { kMemory, kNative, kFile };

const char* KindName(Kind k) { return k == Kind::kMemory ? "memory" : k == Kind::kNative ? "native" : "file"; }

constexpr char kBenchFile[] = "C:\\WINDOWS\\TEMP\\BENCH.BMP";

int g_anchor;

TW_UINT16 DsmEntry(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF) { return TWRC_SUCCESS; }

TW_IDENTITY g_app, g_source;

TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) { return DS_Entry(&g_app, dg, dat, msg, data); }

// A machine root of the benchmark's own with the scanner installed and the
// data source attached. Removed again by Leave().
std::string g_root;

bool Enter() {
  g_root = (fs::temp_directory_path() / "scan-bench-XXXXXX").string();
  if (!mkdtemp(g_root.data()) || !WhRoot_Create(g_root.c_str(), "xp") || !WhRoot_Use(g_root.c_str())) {
    std::fprintf(stderr, "scan_memxfer_bench: cannot make a machine root\n");
    return false;
  }
  const std::string out = ExeDir();
  if (!Install(out + "/bronvik.so", "C:\\WINDOWS\\BRONVIK.DLL") ||
      !Install(ZENTRO_LOC_FILE, "C:\\WINDOWS\\Zentro.loc")) {
    std::fprintf(stderr, "scan_memxfer_bench: cannot install the scanner from %s\n", out.c_str());
    return false;
  }
  static const WH_EXPORT_ENTRY exports[] = {{"DSM_Entry", 1, reinterpret_cast<const void*>(&DsmEntry)}};
  WhModule_RegisterBuiltin("TWAIN_32.dll", exports, 1);
  DS_ProcessAttach(WhModule_FromAddress(&g_anchor));
  g_app.Id = 1;
  strcpy(g_app.ProductName, "scan_memxfer_bench");
  return true;
}

void Leave() {
  WhModule_UnregisterBuiltin("TWAIN_32.dll");
  WhRoot_Use(nullptr);
  std::error_code ec;
  fs::remove_all(g_root, ec);
}

struct Page {
  int scanMode;
  int dpiCode;
  RECT frame;  // in 1/1200 inch
};

constexpr RECT kA4{0, 0, 9921, 14031};  // 210 x 297 mm
constexpr RECT kTwoInches{0, 0, 2400, 2400};

struct Timing {
  size_t bytes = 0;  // image bytes delivered (native: the DIB; file: the file)
  double page = 0, xfer = 0, device = 0;
};

// The memory transfer: strips into the application's buffer until done.
size_t MemoryTransfer(std::vector<uint8_t>& buffer) {
  size_t bytes = 0;
  for (;;) {
    TW_IMAGEMEMXFER x{};
    x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    x.Memory.Length = static_cast<TW_UINT32>(buffer.size());
    x.Memory.TheMem = buffer.data();
    const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
    if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) return 0;
    bytes += x.BytesWritten;
    if (rc == TWRC_XFERDONE) return bytes;
  }
}

size_t NativeTransfer() {
  TW_HANDLE dib = nullptr;
  if (Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib) != TWRC_XFERDONE || !dib) return 0;
  const size_t bytes = GlobalSize(static_cast<HGLOBAL>(dib));
  GlobalFree(static_cast<HGLOBAL>(dib));
  return bytes;
}

// The file transfer leaves its file for the next one to replace (the
// measurement of the flushes); else it removes it.
bool g_keepFile;

size_t FileTransfer() {
  if (Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr) != TWRC_XFERDONE) return 0;
  char path[4096];
  if (!WhRoot_MapPath(kBenchFile, path, sizeof path)) return 0;
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return 0;
  if (!g_keepFile) fs::remove(path, ec);
  return static_cast<size_t>(size);
}

bool OpenSource() {
  TW_IDENTITY source{};
  Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &source);
  source.Id = 2;
  g_source = source;
  return Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &g_source) == TWRC_SUCCESS;
}

void CloseSource() { Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &g_source); }

// One page: open, the job's mode, resolution and frame, enable, the whole
// transfer, close. bytes is 0 on failure.
Timing ScanPage(Kind kind, const Page& page, std::vector<uint8_t>& buffer) {
  Timing t;
  const auto pageStart = std::chrono::steady_clock::now();
  if (!OpenSource()) return t;
  ScanJob* job = g_settings.currentJob;
  job->scanMode = page.scanMode;
  job->dpiCode = page.dpiCode;
  job->frame = page.frame;
  bool ready = true;
  if (kind == Kind::kFile) {
    TW_SETUPFILEXFER setup{};
    strcpy(setup.FileName, kBenchFile);
    setup.Format = TWFF_BMP;
    ready = Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup) == TWRC_SUCCESS;
  }
  TW_USERINTERFACE ui{};
  if (ready && Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) == TWRC_SUCCESS) {
    SimScanner_ResetReadMeter();
    size_t bytes = 0;
    t.xfer = Milliseconds([&] {
      TW_IMAGEINFO info{};
      if (Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS) return;
      bytes = kind == Kind::kMemory   ? MemoryTransfer(buffer)
              : kind == Kind::kNative ? NativeTransfer()
                                      : FileTransfer();
    });
    SIMSCANNER_READ_METER meter{};
    if (!SimScanner_ReadMeter(&meter)) bytes = 0;
    t.device = static_cast<double>(meter.nanoseconds) / 1e6;
    t.bytes = bytes;
    TW_PENDINGXFERS pending{};
    Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  }
  CloseSource();
  t.page = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pageStart).count();
  return t;
}

// The baselines, kept out of line so that the compiler cannot merge them
// with their callers.
__attribute__((noinline)) void CopyBytes(uint8_t* to, const uint8_t* from, size_t n) { memcpy(to, from, n); }

__attribute__((noinline)) void TablePass(uint8_t* data, size_t n, const uint8_t table[256]) {
  for (size_t i = 0; i < n; ++i) data[i] = table[data[i]];
}

// ---- the flushes ------------------------------------------------------------------

// An operation timed with the layer's flushes and without them
// (flush_switch.cpp), the fastest of five runs of each, taking turns.
struct FlushCost {
  std::string what;
  size_t bytes = 0;  // the file replaced
  long flushes = 0;  // fsync and fdatasync calls of one run
  double on = 0, off = 0;
};

// `run` does the operation once and answers its time in milliseconds and
// the bytes of the file it replaced (0 on failure).
template <class Run>
bool MeasureFlushes(const std::string& what, Run run, std::vector<FlushCost>& out) {
  FlushCost cost;
  cost.what = what;
  std::vector<double> on, off;
  for (int i = 0; i < 5; ++i) {
    for (bool flush : {true, false}) {
      BenchFlush_Enable(flush);
      const long before = BenchFlush_Calls();
      size_t bytes = 0;
      const double ms = run(&bytes);
      if (bytes == 0) {
        BenchFlush_Enable(1);
        std::fprintf(stderr, "scan_memxfer_bench: %s failed\n", what.c_str());
        return false;
      }
      (flush ? on : off).push_back(ms);
      if (flush) cost.flushes = BenchFlush_Calls() - before;
      cost.bytes = bytes;
    }
  }
  BenchFlush_Enable(1);
  cost.on = Best(on);
  cost.off = Best(off);
  out.push_back(cost);
  return true;
}

// The file transfer of an A4 page over the file of the transfer before:
// the time from the image information to the last byte, the replace of
// the file with it.
double FileOverFile(const Page& page, std::vector<uint8_t>& buffer, size_t* bytes) {
  const Timing t = ScanPage(Kind::kFile, page, buffer);
  *bytes = t.bytes;
  return t.xfer;
}

// A save of the source's working settings, every job, as the window saves
// them when it closes.
double SaveSettings(size_t* bytes) {
  if (!OpenSource()) return 0;
  int saved = 0;
  const double ms = Milliseconds([&] { saved = Cfg_SaveFile(CFG_WORKING_FILE, 1, &g_settings); });
  CloseSource();
  char path[4096];
  std::error_code ec;
  if (saved && WhRoot_MapPath("C:\\WINDOWS\\" CFG_WORKING_FILE, path, sizeof path)) {
    const auto size = fs::file_size(path, ec);
    if (!ec) *bytes = static_cast<size_t>(size);
  }
  return ms;
}

void PrintFlushCosts(const std::vector<FlushCost>& costs) {
  std::printf("\nthe layer's flushes (fsync of the data before the rename, of the folder after it), ms:\n");
  std::printf("%-34s %10s %7s %9s %9s %8s %7s\n", "operation", "bytes", "flushes", "flushed", "unflushed", "cost",
              "ratio");
  for (const FlushCost& c : costs)
    std::printf("%-34s %10zu %7ld %9.2f %9.2f %8.2f %7.2f\n", c.what.c_str(), c.bytes, c.flushes, c.on, c.off,
                c.on - c.off, c.off > 0 ? c.on / c.off : 0.0);
}

// ---- peak resident size ----------------------------------------------------------

// A field of /proc/self/status in KiB; -1 when missing.
long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return atol(line.c_str() + key.size());
  return -1;
}

// Sets the peak resident size back to the current resident size.
bool ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return clear.good();
}

struct Peak {
  long before = -1, peak = -1;  // KiB: resident before the scan, the peak during it
  size_t bytes = 0;             // image bytes delivered
};

// In a child process of its own: a warm-up scan of two inches, then the
// measured memory transfer with the peak reset just before it.
bool MeasurePeak(const Page& page, Peak& result) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    close(fds[0]);
    Peak p;
    std::vector<uint8_t> buffer(1048576);
    if (Enter()) {
      const Page warmUp{page.scanMode, page.dpiCode, kTwoInches};
      if (ScanPage(Kind::kMemory, warmUp, buffer).bytes && ResetPeak()) {
        p.before = StatusKiB("VmRSS");
        p.bytes = ScanPage(Kind::kMemory, page, buffer).bytes;
        if (p.bytes) p.peak = StatusKiB("VmHWM");
      }
      Leave();
    }
    const bool ok = write(fds[1], &p, sizeof p) == sizeof p;
    _exit(ok && p.peak >= 0 ? 0 : 1);
  }
  close(fds[1]);
  const bool got = read(fds[0], &result, sizeof result) == sizeof result;
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main() {
  // The peaks first, while this process is still small and has no threads.
  const Page colour600{2081, 2136, kA4}, small600{2081, 2136, kTwoInches};
  Peak large, small;
  const bool peaks = MeasurePeak(small600, small) && MeasurePeak(colour600, large);

  if (!Enter()) return 1;
  struct Case {
    const char* mode;
    int scanMode;
    int dpi;
    int dpiCode;
  };
  const Case cases[] = {{"colour", 2081, 300, 2139}, {"grey", 2083, 300, 2139}, {"line art", 2084, 300, 2139},
                        {"colour", 2081, 600, 2136}, {"grey", 2083, 600, 2136}, {"line art", 2084, 600, 2136}};
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
  std::vector<uint8_t> buffer(1048576);
  // Both baselines run over two buffers of the largest image, made and
  // touched once before the first scan, so that no page fault is timed and
  // the baselines give the process no new memory between its scans.
  const size_t most = 105 << 20;
  std::vector<uint8_t> from(most), to(most, 1);
  std::printf("%-6s %-8s %4s %10s %8s %8s %8s %8s %7s %7s %7s %9s\n", "xfer", "mode", "dpi", "bytes", "page", "xfer",
              "device", "source", "copy", "table", "src/tbl", "page/copy");
  int status = 0;
  // The goal holds the colour and grey rows of every transfer: the source's
  // own time at most twice the table pass. Line art's table pass runs over
  // its packed output, an eighth of what the source reads, so its rows are
  // shown but not held to it.
  const double kGoal = 2.0;
  std::string missed;
  for (Kind kind : {Kind::kMemory, Kind::kNative, Kind::kFile}) {
    for (const Case& c : cases) {
      std::vector<double> page, xfer, device, own, copy, pass;
      size_t bytes = 0;
      for (int run = 0; run < 5; ++run) {
        const Timing t = ScanPage(kind, Page{c.scanMode, c.dpiCode, kA4}, buffer);
        bytes = t.bytes;
        if (bytes == 0) break;
        page.push_back(t.page);
        xfer.push_back(t.xfer);
        device.push_back(t.device);
        own.push_back(t.xfer - t.device);
        if (bytes > most) {
          std::fprintf(stderr, "scan_memxfer_bench: an image of %zu bytes exceeds the baselines' buffers\n", bytes);
          return 1;
        }
        for (size_t i = 0; i < bytes; ++i) from[i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(run));
        copy.push_back(Milliseconds([&] { CopyBytes(to.data(), from.data(), bytes); }));
        pass.push_back(Milliseconds([&] { TablePass(from.data(), bytes, table); }));
        if (to[bytes / 2] != static_cast<uint8_t>(255 - from[bytes / 2])) return 1;
      }
      if (bytes == 0) {
        std::fprintf(stderr, "scan_memxfer_bench: the %s transfer of %s at %d dpi failed\n", KindName(kind), c.mode,
                     c.dpi);
        status = 1;
        continue;
      }
      const double p = Best(page), x = Best(xfer), d = Best(device), s = Best(own), k = Best(copy), t = Best(pass);
      std::printf("%-6s %-8s %4d %10zu %8.1f %8.1f %8.1f %8.1f %7.2f %7.2f %7.2f %9.1f\n", KindName(kind), c.mode,
                  c.dpi, bytes, p, x, d, s, k, t, t > 0 ? s / t : 0.0, k > 0 ? p / k : 0.0);
      if (c.scanMode != 2084 && !(t > 0 && s / t <= kGoal)) {
        char row[96];
        std::snprintf(row, sizeof row, "%s%s %s %d dpi (%.2f)", missed.empty() ? "" : ", ", KindName(kind), c.mode,
                      c.dpi, t > 0 ? s / t : 0.0);
        missed += row;
      }
    }
  }
  std::vector<FlushCost> flushCosts;
  g_keepFile = true;
  for (const Case& c : {cases[0], cases[3]}) {
    char what[64];
    std::snprintf(what, sizeof what, "file transfer, %s %d dpi", c.mode, c.dpi);
    const Page page{c.scanMode, c.dpiCode, kA4};
    if (!MeasureFlushes(
            what, [&](size_t* bytes) { return FileOverFile(page, buffer, bytes); }, flushCosts))
      status = 1;
  }
  g_keepFile = false;
  if (!MeasureFlushes("settings save (kvds32.ini)", SaveSettings, flushCosts)) status = 1;
  Leave();
  PrintFlushCosts(flushCosts);
  // The last line: which rows miss the goal.
  const auto goal = [&] {
    if (missed.empty())
      std::printf("\nsource/table at most %.1f in every colour and grey row: met\n", kGoal);
    else
      std::printf("\nsource/table above %.1f: %s\n", kGoal, missed.c_str());
  };

  std::printf("\npeak resident size of a memory transfer, 1 MiB buffer (KiB):\n");
  if (!peaks) {
    std::fprintf(stderr, "scan_memxfer_bench: the peak resident size could not be measured\n");
    goal();
    return 1;
  }
  std::printf("%-22s %10s %10s %10s\n", "scan", "before", "peak", "growth");
  std::printf("%-22s %10ld %10ld %10ld\n", "2 x 2 in 600 colour", small.before, small.peak, small.peak - small.before);
  std::printf("%-22s %10ld %10ld %10ld\n", "A4 600 colour", large.before, large.peak, large.peak - large.before);
  std::printf("A4 growth - 2 x 2 in growth: %ld KiB (images of %zu and %zu KiB)\n",
              (large.peak - large.before) - (small.peak - small.before), large.bytes / 1024, small.bytes / 1024);
  goal();
  return status;
}
