// Benchmark: what the layer's flushes cost a print job, and one replace.
//
// A print job: spoolrun on a job file made by kvjob (4 and 100 pages, reverse
// order and two collated copies), as a whole process, with its flushes and
// with them switched off by the flush switch (flush_switch.cpp, loaded by
// LD_PRELOAD), the runs taking turns; the number of flushes of a run too.
//
// One replace, through the calls the layer's atomic replace makes: the new
// content written beside the file, fdatasync, rename over the file, fsync of
// the folder; against the same without the two flushes. At the size of a
// settings file (2 KB) and of an A4 colour page at 300 dpi (26 MB).
//
// Times are the fastest of five runs of each, in milliseconds.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"

namespace fs = std::filesystem;

using bench::Best;
using bench::ExeDir;
using bench::Milliseconds;

namespace {

// Runs a program with its output discarded and these variables added to
// the environment; true when it exits with 0.
bool Run(const std::vector<std::string>& argv, const std::vector<std::string>& env) { return bench::Spawn(argv, env); }

struct Cost {
  std::string what;
  size_t bytes = 0;  // the job file, or the file replaced
  long flushes = 0;
  double on = 0, off = 0;
};

void Print(const Cost& c) {
  std::printf("%-40s %10zu %7ld %9.2f %9.2f %8.2f %7.2f\n", c.what.c_str(), c.bytes, c.flushes, c.on, c.off,
              c.on - c.off, c.off > 0 ? c.on / c.off : 0.0);
}

// One replace of `path` with `bytes` bytes, flushed or not; -1 on failure.
double Replace(const std::string& path, const std::vector<char>& data, bool flush) {
  bool ok = true;
  const double ms = Milliseconds([&] {
    const std::string aside = path + ".tmp";
    const int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      ok = false;
      return;
    }
    for (size_t done = 0; ok && done < data.size();) {
      const ssize_t n = write(fd, data.data() + done, data.size() - done);
      if (n <= 0) ok = false;
      done += n > 0 ? static_cast<size_t>(n) : 0;
    }
    if (flush && fdatasync(fd) != 0) ok = false;
    close(fd);
    if (ok && rename(aside.c_str(), path.c_str()) != 0) ok = false;
    if (ok && flush) {
      const int dir = open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir < 0 || fsync(dir) != 0) ok = false;
      if (dir >= 0) close(dir);
    }
  });
  return ok ? ms : -1;
}

}  // namespace

int main() {
  std::string dir = (fs::temp_directory_path() / "flush-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  const std::string out = ExeDir(), root = dir + "/root", calls = dir + "/calls";
  const std::string preload = std::string("LD_PRELOAD=") + BENCH_FLUSH_SWITCH;
  int status = 0;
  std::printf("%-40s %10s %7s %9s %9s %8s %7s\n", "ms (fastest of 5)", "bytes", "flushes", "flushed", "unflushed",
              "cost", "ratio");
  if (!Run({out + "/mkroot", root, "--os", "xp"}, {})) {
    std::fprintf(stderr, "flush_cost_bench: mkroot failed\n");
    status = 1;
  }
  for (int pages : {4, 100}) {
    if (status) break;
    const std::string job = dir + "/job" + std::to_string(pages) + ".kvj", pxl = dir + "/out.pxl";
    if (!Run({out + "/kvjob", job, "pages=" + std::to_string(pages), "PageOrder=1", "Collate=1", "dmCopies=2"}, {})) {
      std::fprintf(stderr, "flush_cost_bench: kvjob failed\n");
      status = 1;
      break;
    }
    Cost cost;
    cost.what = "print job, " + std::to_string(pages) + " pages (spoolrun)";
    cost.bytes = static_cast<size_t>(fs::file_size(job));
    std::vector<double> on, off;
    for (int run = 0; run < 5 && !status; ++run) {
      for (bool flush : {true, false}) {
        bool ok = false;
        const double ms = Milliseconds([&] {
          ok = Run({out + "/spoolrun", "--root", root, "--printer", "PCL6 Printer", job, pxl},
                   {preload, std::string("BENCH_FLUSH=") + (flush ? "on" : "off"), "BENCH_FLUSH_CALLS=" + calls});
        });
        if (!ok) {
          std::fprintf(stderr, "flush_cost_bench: spoolrun failed on %s\n", job.c_str());
          status = 1;
          break;
        }
        (flush ? on : off).push_back(ms);
        if (flush) std::ifstream(calls) >> cost.flushes;
      }
    }
    if (status) break;
    cost.on = Best(on);
    cost.off = Best(off);
    Print(cost);
  }
  for (size_t bytes : {size_t{2102}, size_t{26092134}}) {
    if (status) break;
    const std::vector<char> data(bytes, 'x');
    const std::string path = dir + "/replaced";
    Cost cost;
    cost.what = "one replace through the same calls";
    cost.bytes = bytes;
    cost.flushes = 2;
    std::vector<double> on, off;
    for (int run = 0; run < 5 && !status; ++run)
      for (bool flush : {true, false}) {
        const double ms = Replace(path, data, flush);
        if (ms < 0) status = 1;
        (flush ? on : off).push_back(ms);
      }
    if (status) {
      std::fprintf(stderr, "flush_cost_bench: the replace of %s failed\n", path.c_str());
      break;
    }
    cost.on = Best(on);
    cost.off = Best(off);
    Print(cost);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return status;
}
