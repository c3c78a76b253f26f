// What a TWAIN application's process pays around the data source, each
// figure beside its baseline of the same run: twainhost's memory transfer of
// an A4 colour page against its native transfer (whole processes, time and
// peak resident size), a client's resident size over a thousand opens and
// closes under the stand-in source manager, the waits of a window script,
// and the panel's prescribed wait (the processor time it takes against the
// time it lasts).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_support.h"
#include "transport.h"

namespace fs = std::filesystem;
using bench::Best;
using bench::ExeDir;

namespace {

struct Process {
  double ms = 0;     // from the spawn to the end
  long peakKiB = 0;  // its peak resident size
  std::string out;   // its standard output
  bool ok = false;   // it exited with 0
};

// Runs `argv` with `env` added to the environment, its standard output into
// `outFile` (read back into out), its standard error discarded.
Process Run(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& outFile) {
  Process p;
  p.ms = bench::Milliseconds([&] { p.ok = bench::Spawn(argv, env, outFile, &p.peakKiB); });
  std::ifstream in(outFile);
  p.out.assign(std::istreambuf_iterator<char>(in), {});
  return p;
}

// The number after `key` in a program's output, or -1.
long Field(const std::string& out, const std::string& key) {
  const size_t at = out.find(key);
  return at == std::string::npos ? -1 : strtol(out.c_str() + at + key.size(), nullptr, 10);
}

const char kSource[] = "C:\\WINDOWS\\TWAIN_32\\Zentro32\\Zentro32.ds";

struct Transfers {
  int dpi = 0;
  double pageMB = 0, stripKB = 0;
  double nativeMs = 1e30, memoryMs = 1e30;
  long nativePeakKiB = 0, memoryPeakKiB = 0;
  bool ok = true;
};

// An A4 colour page at `dpi` by each transfer, taking turns, `runs` times.
Transfers MeasureTransfers(const std::string& root, const std::string& dir, int dpi, int runs) {
  Transfers t;
  t.dpi = dpi;
  const std::string twainhost = ExeDir() + "/twainhost";
  for (int run = 0; run < runs && t.ok; ++run) {
    for (const char* xfer : {"native", "memory"}) {
      const std::string page = dir + "/page-" + xfer + ".bmp";
      fs::remove(page);
      const Process p = Run({twainhost, "--root", root, "--source", kSource, "scan", "--xfer", xfer, "--out", page,
                             "--cap", "ICAP_XRESOLUTION=" + std::to_string(dpi), "--frame", "0,0,8.27,11.69"},
                            {"WINHOST_DISPLAY=0"}, dir + "/out.txt");
      if (!p.ok) {
        fprintf(stderr, "scan_host_bench: twainhost scan --xfer %s at %d dpi failed\n", xfer, dpi);
        t.ok = false;
        break;
      }
      const double bytes = 3.0 * Field(p.out, "ImageWidth: ") * Field(p.out, "ImageLength: ");
      t.pageMB = bytes / 1e6;
      const bool memory = strcmp(xfer, "memory") == 0;
      if (memory) t.stripKB = bytes / static_cast<double>(std::max(1L, Field(p.out, "strips: "))) / 1e3;
      double& ms = memory ? t.memoryMs : t.nativeMs;
      long& peak = memory ? t.memoryPeakKiB : t.nativePeakKiB;
      ms = std::min(ms, p.ms);
      peak = peak ? std::min(peak, p.peakKiB) : p.peakKiB;
      fs::remove(page);
    }
  }
  return t;
}

}  // namespace

int main() {
  std::string dir = (fs::temp_directory_path() / "scan-host-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  const std::string root = dir + "/root", out = dir + "/out.txt";
  int status = 0;
  if (!Run({ExeDir() + "/mkroot", root, "--os", "xp"}, {}, out).ok) {
    fprintf(stderr, "scan_host_bench: mkroot failed\n");
    fs::remove_all(dir);
    return 1;
  }

  // ---- the memory transfer against the native one, as whole processes ----
  printf("twainhost scan of an A4 colour page, whole processes (fastest of 5 runs, 2 at 1200 dpi, taking turns)\n");
  printf("%5s %8s %8s %10s %10s %8s %12s %12s %18s\n", "dpi", "page MB", "strip KB", "native ms", "memory ms",
         "mem/nat", "native peak", "memory peak", "mem peak/(page+strip)");
  for (int dpi : {150, 300, 600, 1200}) {
    const Transfers t = MeasureTransfers(root, dir, dpi, dpi >= 1200 ? 2 : 5);
    if (!t.ok) {
      status = 1;
      continue;
    }
    const double pagePlusStripMB = t.pageMB + t.stripKB / 1e3;
    printf("%5d %8.1f %8.0f %10.1f %10.1f %8.2f %9.1f MB %9.1f MB %18.2f\n", t.dpi, t.pageMB, t.stripKB, t.nativeMs,
           t.memoryMs, t.memoryMs / t.nativeMs, t.nativePeakKiB / 1024.0, t.memoryPeakKiB / 1024.0,
           t.memoryPeakKiB * 1.024e-3 / pagePlusStripMB);
  }

  // ---- a client's memory over many opens and closes ----
  // The source in a folder of the manager's search root, as an installation
  // has it; the client is a program that links neither the layer nor the
  // source, so the manager loads them at every open and unloads them at
  // every close.
  fs::create_directories(dir + "/twain/zentro");
  fs::copy_file(ExeDir() + "/Zentro32.ds", dir + "/twain/zentro/Zentro32.ds");
  const Process cycles =
      Run({OPEN_CLOSE_CYCLES, TWAINDSM_PATH, "1000", "10", "100", "1000"},
          {"WINHOST_ROOT=" + root, "WINHOST_CLOCK=virtual", "TWAINDSM_SEARCH_ROOT=" + dir + "/twain"}, out);
  printf("\nopen and close of the source under the stand-in source manager, one client process\n");
  printf("%8s %14s %14s\n", "cycles", "resident KiB", "heap in use KiB");
  long first = -1, last = -1;
  for (int n : {10, 100, 1000}) {
    const std::string key = "after " + std::to_string(n) + " cycles: ";
    const long kib = Field(cycles.out, key);
    const size_t line = cycles.out.find(key);
    const long heap = line == std::string::npos ? -1 : Field(cycles.out.substr(line), "resident, ");
    printf("%8d %14ld %14ld\n", n, kib, heap);
    if (n == 10) first = kib;
    if (n == 1000) last = kib;
  }
  if (!cycles.ok || first < 0 || last < 0) {
    fprintf(stderr, "scan_host_bench: open_close_cycles failed\n");
    status = 1;
  } else {
    printf("after 1000 - after 10: %ld KiB (goal: at most 2048); %.2f ms a cycle\n", last - first, cycles.ms / 1000);
  }

  // ---- a window script's waits ----
  // Five waits of a second before the click on Scan, against the same
  // script without them: without the display they pass on the virtual clock.
  std::ofstream(dir + "/waits.script") << "wait 1000\nwait 1000\nwait 1000\nwait 1000\nwait 1000\nclick Scan\n";
  std::ofstream(dir + "/nowaits.script") << "click Scan\n";
  std::vector<double> waits, plain;
  for (int run = 0; run < 3 && status == 0; ++run) {
    for (const char* script : {"waits", "nowaits"}) {
      const Process p = Run({ExeDir() + "/twainhost", "--root", root, "--source", kSource, "scan", "--xfer", "memory",
                             "--out", dir + "/ui.bmp", "--cap", "ICAP_XRESOLUTION=75", "--frame", "0,0,2,2", "--ui",
                             "--script", dir + "/" + script + ".script"},
                            {"WINHOST_DISPLAY=0"}, out);
      if (!p.ok) {
        fprintf(stderr, "scan_host_bench: twainhost --ui --script %s failed\n", script);
        status = 1;
        break;
      }
      (strcmp(script, "waits") == 0 ? waits : plain).push_back(p.ms);
    }
  }
  if (status == 0) {
    printf("\ntwainhost scan --ui --script, whole processes (fastest of 3)\n");
    printf("%-44s %10s %10s %8s\n", "script", "ms", "no waits", "ratio");
    printf("%-44s %10.1f %10.1f %8.2f\n", "five `wait 1000`, then click Scan", Best(waits), Best(plain),
           Best(waits) / Best(plain));
  }

  // ---- the panel's prescribed wait ----
  // On the real clock: the processor time the wait takes against the time
  // it lasts (a busy wait takes all of it).
  struct rusage before {
  }, after{};
  getrusage(RUSAGE_SELF, &before);
  const double wall = bench::Milliseconds([] { DelayMs(500); });
  getrusage(RUSAGE_SELF, &after);
  const auto cpuMs = [](const struct rusage& r) {
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
  };
  printf("\nthe panel's DelayMs(500) on the real clock\n");
  printf("%10s %10s %12s\n", "wall ms", "cpu ms", "cpu / wall");
  printf("%10.1f %10.1f %12.3f\n", wall, cpuMs(after) - cpuMs(before), (cpuMs(after) - cpuMs(before)) / wall);

  fs::remove_all(dir);
  return status;
}
