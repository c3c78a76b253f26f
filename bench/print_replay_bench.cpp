// Benchmark: print jobs of realistic size through the print plug-in as
// spoolrun prints them (the job file read record by record, the printer
// output saved to a file), against copying the same bytes through files.
//
// The jobs are made here, deterministically: the stand-in driver's job for
// the settings of each case, with an 8-bit grey image on every page, 20 to
// 200 KB of PCL XL a page in ReadImage blocks of at most 32 KB, one write
// each. Every case runs in a child process of its own, so that its peak
// resident size (VmHWM) is its own:
//   capture  = the job file into the plug-in's spool file, until the last
//              record is handed over;  copy-in  = the job file copied to a file;
//   replay   = the end of the document: the replay and the output saved;
//              copy-out = the output's bytes copied from that file to another;
//   rm       = removing the copy's first file, the work the replay does
//              when the plug-in removes its spool file at the end.
// Each case runs five times, the print and its copies one after the other;
// the figures are the fastest of the five (the least disturbed on a busy
// machine), and the ratios the plug-in's time over the copy's.
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "job_runner.h"
#include "job_stream.h"
#include "pcl_xl.h"
#include "bench_support.h"
#include "winhost/host.h"
#include "winhost/spoolhost.h"

namespace fs = std::filesystem;

using bench::Best;
using bench::ExeDir;
using bench::Install;

namespace {

constexpr char kPrinter[] = "PCL6 Printer";
constexpr char kDriverDir[] = "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2";
constexpr int kRuns = 5;
constexpr int kProcessRuns = 9;        // whole processes vary more on a busy machine
constexpr size_t kImageWidth = 1024;   // grey pixels a row, a multiple of 4: no row padding
constexpr size_t kBlockRows = 32;      // rows a ReadImage block
constexpr size_t kCopyPiece = 131072;  // what cat reads at a time

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Byte by byte: GCC 12 at -O3 warns falsely about inserting a list at once.
void Put(Bytes& out, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) out.push_back(b);
}
void PutU16(Bytes& out, size_t v) { Put(out, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}); }
void PutU32(Bytes& out, size_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The image of page `page`: its size in rows cycles through 20 to 200 KB.
size_t ImageRows(int page) { return (20 + static_cast<size_t>(page) * 7919 % 181) * 1024 / kImageWidth; }

// BeginImage: direct 8-bit grey pixels, drawn an inch from the top left at
// 300 dpi on the page's 600-unit grid.
Bytes BeginImage(size_t rows) {
  Bytes out = {0xC0, 0x00, 0xF8, 0x64, 0xC0, 0x02, 0xF8, 0x62};  // ColorMapping eDirectPixel, ColorDepth e8Bit
  Put(out, {0xC1});
  PutU16(out, kImageWidth);
  Put(out, {0xF8, 0x6C, 0xC1});  // SourceWidth
  PutU16(out, rows);
  Put(out, {0xF8, 0x6B, 0xD1});  // SourceHeight
  PutU16(out, 2 * kImageWidth);
  PutU16(out, 2 * rows);
  Put(out, {0xF8, 0x67});  // DestinationSize
  Put(out, {0xD1});
  PutU16(out, 600);
  PutU16(out, 600);
  Put(out, {0xF8, 0x4C, 0x6B, 0xB0});  // SetCursor, BeginImage
  return out;
}

// One ReadImage block with its rows as embedded data: a gradient with noise,
// so that the bytes are not all alike.
Bytes ReadImage(int page, size_t first, size_t rows, uint32_t& noise) {
  Bytes out = {0xC1};
  PutU16(out, first);
  Put(out, {0xF8, 0x6D, 0xC1});  // StartLine
  PutU16(out, rows);
  Put(out, {0xF8, 0x63, 0xC0, 0x00, 0xF8, 0x65, 0xB1, 0xFA});  // BlockHeight, CompressMode eNoCompression
  PutU32(out, rows * kImageWidth);
  for (size_t y = first; y < first + rows; ++y)
    for (size_t x = 0; x < kImageWidth; ++x) {
      noise = noise * 1664525u + 1013904223u;
      out.push_back(static_cast<uint8_t>(x / 4 + y + static_cast<size_t>(page) + (noise >> 29)));
    }
  return out;
}

class JobWriter {
 public:
  explicit JobWriter(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {}
  ~JobWriter() {
    if (file_) std::fclose(file_);
  }
  bool ok() const { return file_ != nullptr && ok_; }
  void Record(const printdriver::JobRecord& r) {
    uint32_t length = r.kind == printdriver::JobRecord::kStartPage ? printdriver::kStartPageRecord
                      : r.kind == printdriver::JobRecord::kEndPage ? printdriver::kEndPageRecord
                                                                   : static_cast<uint32_t>(r.bytes.size());
    Bytes field;
    PutU32(field, length);
    Write(field);
    if (r.kind == printdriver::JobRecord::kWrite) Write(r.bytes);
  }
  void Write(const Bytes& bytes) {
    if (file_ && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) ok_ = false;
  }
  bool Close() {
    bool closed = file_ && std::fclose(file_) == 0;
    file_ = nullptr;
    return closed && ok_;
  }

 private:
  std::FILE* file_;
  bool ok_ = true;
};

// The job file of `pages` pages with the given settings: the driver
// stand-in's job with an image after every page's body, written as it is
// made so that no job is ever whole in memory.
bool MakeJob(const std::string& path, int pages, const std::vector<std::string>& settings, bool images = true) {
  std::vector<std::string> items = settings;
  items.push_back("pages=" + std::to_string(pages));
  printdriver::JobDescription job;
  std::string error;
  if (!printdriver::ParseDescription(items, job, error)) {
    std::fprintf(stderr, "print_replay_bench: %s\n", error.c_str());
    return false;
  }
  JobWriter out(path);
  int page = 0;
  uint32_t noise = 1;
  auto write = [&](Bytes bytes) {
    printdriver::JobRecord r;
    r.bytes = std::move(bytes);
    out.Record(r);
  };
  for (const printdriver::JobRecord& r : printdriver::RenderJob(job)) {
    out.Record(r);
    if (r.kind != printdriver::JobRecord::kWrite || r.bytes != printdriver::pclxl::PageBody(page + 1)) continue;
    ++page;
    if (!images) continue;
    const size_t rows = ImageRows(page);
    write(BeginImage(rows));
    for (size_t first = 0; first < rows; first += kBlockRows)
      write(ReadImage(page, first, std::min(kBlockRows, rows - first), noise));
    write({0xB2});  // EndImage
  }
  return out.Close() && page == pages;
}

// MakeJob in a child process, so that this process stays as small as it
// was and every case's child starts from the same size.
bool MakeJobApart(const std::string& path, int pages, const std::vector<std::string>& settings, bool images = true) {
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) _exit(MakeJob(path, pages, settings, images) ? 0 : 1);
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A field of /proc/self/status in KiB; -1 when missing.
long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  return -1;
}

// Copies `length` bytes of `from` to the end of `to`, starting over at the
// beginning of `from` as often as needed, in pieces as cat reads them.
bool Copy(int from, int to, uint64_t length) {
  static std::vector<uint8_t> piece(kCopyPiece);
  if (lseek(from, 0, SEEK_SET) != 0) return false;
  while (length > 0) {
    ssize_t n = read(from, piece.data(), std::min<uint64_t>(piece.size(), length));
    if (n == 0 && lseek(from, 0, SEEK_SET) == 0) continue;
    if (n <= 0 || write(to, piece.data(), static_cast<size_t>(n)) != n) return false;
    length -= static_cast<uint64_t>(n);
  }
  return true;
}

struct Figures {
  double capture = 0, replay = 0, copyIn = 0, copyOut = 0, removal = 0;  // ms, the fastest of the runs
  uint64_t jobBytes = 0, outBytes = 0;
  long startKiB = -1, peakKiB = -1;  // resident at the start of the child, and at its peak
  bool ok = false;
};

// One run of the job as spoolrun prints it.
bool PrintOnce(const std::string& jobFile, const std::string& outFile, Figures& f, std::vector<double>& capture,
               std::vector<double>& replay) {
  // The plug-in's trace is let go as it comes, as spoolrun lets it go.
  spoolrun::TraceDrain trace;
  WhSpool_ClearRecorder();
  WhLog_Clear();
  // The last run's output goes before the clock starts, as the copy's is
  // truncated before its clock starts.
  std::remove(outFile.c_str());
  Clock::time_point start = Clock::now(), captured{};
  printdriver::JobFileReader reader;
  spoolrun::PrinterOutput output;
  std::string error;
  if (!reader.Open(jobFile, error) || !reader.CheckAll() || !output.Begin(kPrinter, outFile, error)) return false;
  printdriver::JobRecord record;
  spoolrun::JobResult result = spoolrun::RunJob(kPrinter, [&](std::string& readError) {
    if (reader.NextInPlace(record)) return &record;
    readError = reader.error();
    captured = Clock::now();
    return static_cast<printdriver::JobRecord*>(nullptr);
  });
  if (!result.completed || !output.Finish(error)) return false;
  Clock::time_point end = Clock::now();
  capture.push_back(Ms(start, captured));
  replay.push_back(Ms(captured, end));
  f.outBytes = fs::file_size(outFile);
  return f.outBytes > 0;
}

// The baselines of one run: the job file copied to a file, then the output's
// bytes from that file to another, then that first file removed, as the
// plug-in removes its spool file at the end of the job.
bool CopyOnce(const std::string& jobFile, const std::string& dir, uint64_t outBytes, std::vector<double>& in,
              std::vector<double>& out, std::vector<double>& removal) {
  int job = open(jobFile.c_str(), O_RDONLY);
  int spool = open((dir + "/copy.spl").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  int printed = open((dir + "/copy.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  bool ok = job >= 0 && spool >= 0 && printed >= 0;
  Clock::time_point start = Clock::now();
  ok = ok && Copy(job, spool, fs::file_size(jobFile));
  Clock::time_point copied = Clock::now();
  ok = ok && Copy(spool, printed, outBytes);
  Clock::time_point end = Clock::now();
  for (int fd : {job, spool, printed})
    if (fd >= 0) close(fd);
  Clock::time_point removing = Clock::now();
  ok = std::remove((dir + "/copy.spl").c_str()) == 0 && ok;
  removal.push_back(Ms(removing, Clock::now()));
  in.push_back(Ms(start, copied));
  out.push_back(Ms(copied, end));
  return ok;
}

// All runs of one case, in a child process of its own.
Figures Measure(const std::string& jobFile, const std::string& dir) {
  Figures f;
  int fds[2];
  if (pipe(fds) != 0) return f;
  pid_t child = fork();
  if (child < 0) return f;
  if (child == 0) {
    close(fds[0]);
    // Memory a run frees stays for the next one, as a spooler's heap stays
    // from job to job: the runs after the first measure the work, not the
    // first touch of fresh pages for the job's buffers (which a whole
    // process, below, pays).
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    f.startKiB = StatusKiB("VmRSS");
    std::vector<double> capture, replay, in, out, removal;
    bool ok = true;
    for (int run = 0; ok && run < kRuns; ++run)
      ok = PrintOnce(jobFile, dir + "/printed.out", f, capture, replay) &&
           CopyOnce(jobFile, dir, f.outBytes, in, out, removal);
    WhSpool_ClearRecorder();
    WhSpool_UnloadDrivers();
    if (ok) {
      f.capture = Best(capture);
      f.replay = Best(replay);
      f.copyIn = Best(in);
      f.copyOut = Best(out);
      f.removal = Best(removal);
      f.jobBytes = fs::file_size(jobFile);
      f.peakKiB = StatusKiB("VmHWM");
      f.ok = f.peakKiB > 0;
    }
    bool sent = write(fds[1], &f, sizeof f) == sizeof f;
    _exit(sent && f.ok ? 0 : 1);
  }
  close(fds[1]);
  bool got = read(fds[0], &f, sizeof f) == sizeof f;
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) f.ok = false;
  return f;
}

// ---- whole processes ----

// Runs `argv` as a program of its own, its standard output into `out` (its
// standard error into /dev/null): the time from the fork to its end and its
// peak resident size. The child is forked from this small process, not
// vforked, so that the size it starts from is its own.
bool RunProgram(const std::vector<std::string>& argv, const std::string& out, double& ms, long& peakKiB) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  Clock::time_point start = Clock::now();
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), e = open("/dev/null", O_WRONLY);
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(127);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(child, &status, 0, &usage) != child) return false;
  ms = Ms(start, Clock::now());
  peakKiB = usage.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct ProcessFigures {
  double spoolrun = 0, cat = 0, least = 0;  // ms, the fastest of the runs
  long peakKiB = -1, catPeakKiB = -1;       // the lowest peak of the runs
  uint64_t jobBytes = 0, outBytes = 0;
  bool ok = false;
};

// spoolrun on the job file, cat of its output and the least, one after the
// other, kProcessRuns times.
ProcessFigures MeasureProcesses(const std::string& root, const std::string& jobFile, const std::string& dir) {
  ProcessFigures f;
  const std::string spoolrun = ExeDir() + "/spoolrun", printed = dir + "/spoolrun.out", copy = dir + "/cat.out",
                    least = dir + "/least.out";
  std::vector<double> spoolruns, cats, leasts;
  std::vector<long> peaks, catPeaks;
  for (int run = 0; run < kProcessRuns; ++run) {
    double ms = 0;
    long peak = 0;
    std::remove(printed.c_str());
    if (!RunProgram({spoolrun, "--root", root, "--printer", kPrinter, jobFile, printed}, "/dev/null", ms, peak))
      return f;
    spoolruns.push_back(ms);
    peaks.push_back(peak);
    f.outBytes = fs::file_size(printed);
    std::remove(copy.c_str());
    if (!RunProgram({"/bin/cat", printed}, copy, ms, peak)) return f;
    cats.push_back(ms);
    catPeaks.push_back(peak);
    std::remove(least.c_str());
    if (!RunProgram({WH_LEAST_PROGRAM, jobFile, dir + "/least.spl", least, std::to_string(f.outBytes)}, "/dev/null", ms,
                    peak))
      return f;
    leasts.push_back(ms);
  }
  f.spoolrun = Best(spoolruns);
  f.cat = Best(cats);
  f.least = Best(leasts);
  f.peakKiB = *std::min_element(peaks.begin(), peaks.end());
  f.catPeakKiB = *std::min_element(catPeaks.begin(), catPeaks.end());
  f.jobBytes = fs::file_size(jobFile);
  f.ok = f.outBytes > 0;
  return f;
}

// spoolrun on two job files, taking turns, kProcessRuns times each: the
// fastest run of each (ms) and the size of each one's output.
struct PairFigures {
  double first = 0, second = 0;
  uint64_t firstOut = 0, secondOut = 0;
  bool ok = false;
};

// The first file named `name` under `dir`, or "".
std::string FindFile(const std::string& dir, const std::string& name) {
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec))
    if (e.path().filename() == name) return e.path().string();
  return "";
}

// Milliseconds `opens` plain opens of `file` take, as the plug-in reads its
// watermark file: open, fstat, a read of the whole file, close. The fastest
// of kProcessRuns runs; -1 when the file cannot be opened.
double PlainOpensMs(const std::string& file, int opens) {
  std::vector<char> bytes(1 << 16);
  bool ok = true;
  std::vector<double> runs;
  for (int run = 0; run < kProcessRuns; ++run)
    runs.push_back(bench::Milliseconds([&] {
      for (int i = 0; i < opens; ++i) {
        const int fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
        struct stat st {};
        ok = ok && fd >= 0 && fstat(fd, &st) == 0 && pread(fd, bytes.data(), bytes.size(), 0) >= 0;
        if (fd >= 0) close(fd);
      }
    }));
  return ok ? bench::Best(runs) : -1;
}

PairFigures MeasurePair(const std::string& root, const std::string& firstJob, const std::string& secondJob,
                        const std::string& dir) {
  PairFigures f;
  const std::string spoolrun = ExeDir() + "/spoolrun", printed = dir + "/pair.out";
  std::vector<double> runs[2];
  for (int run = 0; run < kProcessRuns; ++run)
    for (int which = 0; which < 2; ++which) {
      double ms = 0;
      long peak = 0;
      std::remove(printed.c_str());
      if (!RunProgram({spoolrun, "--root", root, "--printer", kPrinter, which ? secondJob : firstJob, printed},
                      "/dev/null", ms, peak))
        return f;
      runs[which].push_back(ms);
      (which ? f.secondOut : f.firstOut) = fs::file_size(printed);
    }
  f.first = Best(runs[0]);
  f.second = Best(runs[1]);
  f.ok = f.firstOut > 0 && f.secondOut > 0;
  return f;
}

double Ratio(double a, double b) { return b > 0 ? a / b : 0.0; }
double Mb(uint64_t bytes) { return static_cast<double>(bytes) / 1e6; }

}  // namespace

int main() {
  std::string base = (fs::temp_directory_path() / "print-bench-XXXXXX").string();
  if (!mkdtemp(base.data()) || !WhRoot_Create(base.c_str(), "xp") || !WhRoot_Use(base.c_str())) {
    std::fprintf(stderr, "print_replay_bench: cannot make a machine root\n");
    return 1;
  }
  std::string out = ExeDir();
  // The plug-in, its overlay library and the driver's INI file, as a machine root has them.
  bool installed = Install(out + "/KVPCL6UM.so", std::string(kDriverDir) + "\\KVPCL6UM.DLL") &&
                   Install(out + "/libKVPCL6O.so", std::string(kDriverDir) + "\\KVPCL6O.DLL") &&
                   Install(WH_DRIVER_INI, std::string(kDriverDir) + "\\KVPCL6EN.INI");
  WH_PRINTER_DEF def{kPrinter, "FILE:", "KV PCL6 Driver", "KVPCL6.DLL", "KVPCL6UM.DLL", nullptr};
  if (!installed || !WhSpool_AddPrinter(&def)) {
    std::fprintf(stderr, "print_replay_bench: cannot install the plug-in from %s\n", out.c_str());
    return 1;
  }
  std::string work = base + "/bench";
  fs::create_directories(work);

  struct Case {
    const char* name;
    int pages;
    std::vector<std::string> settings;
  };
  const std::vector<Case> cases = {
      {"reverse", 1000, {"PageOrder=1"}},
      {"collated copies (2)", 1000, {"Collate=1", "dmCopies=2"}},
      {"reverse + collated (2)", 1000, {"PageOrder=1", "Collate=1", "dmCopies=2"}},
      {"booklet (device)", 1000, {"BookletOn=1", "BookletKind=2"}},
      {"booklet (manual)", 1000, {"BookletOn=1", "ManualDuplex=2"}},
      {"manual duplex", 1000, {"ManualDuplex=1"}},
      {"reverse", 100, {"PageOrder=1"}},
      {"reverse", 10, {"PageOrder=1"}},
      {"manual duplex", 10, {"ManualDuplex=1"}},
  };
  std::printf(
      "print_replay_bench: jobs of 20-200 KB of PCL XL a page with image data, printed as spoolrun prints\n"
      "them, against copying the same bytes through files (ms, the fastest of %d runs; each case in a child\n"
      "process of its own, with its peak resident size)\n\n",
      kRuns);
  std::printf("%-24s %5s %8s %8s | %8s %8s %5s | %8s %8s %5s %5s %5s | %5s | %7s %5s\n", "case", "pages", "job MB",
              "out MB", "capture", "copy-in", "ratio", "replay", "copy-out", "ratio", "rm", "+rm", "whole", "peak MB",
              "start");
  bool allOk = true;
  const std::string job = work + "/job.kvj";
  // The job of a case, made afresh; false (and said) when it cannot be made
  // or `printed` says it did not print.
  auto made = [&](const Case& c) {
    if (MakeJobApart(job, c.pages, c.settings)) return true;
    std::fprintf(stderr, "print_replay_bench: cannot make the job of %s\n", c.name);
    return allOk = false;
  };
  auto printed = [&](const Case& c, bool ok) {
    if (!ok) std::fprintf(stderr, "print_replay_bench: %s did not print\n", c.name);
    allOk = allOk && ok;
    return ok;
  };
  for (const Case& c : cases) {
    Figures f;
    if (!made(c) || !printed(c, (f = Measure(job, work)).ok)) continue;
    std::printf("%-24s %5d %8.1f %8.1f | %8.1f %8.1f %5.2f | %8.1f %8.1f %5.2f %5.1f %5.2f | %5.2f | %7.1f %5.1f\n",
                c.name, c.pages, Mb(f.jobBytes), Mb(f.outBytes), f.capture, f.copyIn, Ratio(f.capture, f.copyIn),
                f.replay, f.copyOut, Ratio(f.replay, f.copyOut), f.removal, Ratio(f.replay, f.copyOut + f.removal),
                Ratio(f.capture + f.replay, f.copyIn + f.copyOut + f.removal), static_cast<double>(f.peakKiB) / 1024.0,
                static_cast<double>(f.startKiB) / 1024.0);
    std::fflush(stdout);
  }
  std::printf(
      "\nratio = the plug-in's time over the copy's; rm = removing the copy's first file, as the replay removes\n"
      "the spool file; +rm = replay / (copy-out + rm); whole = (capture + replay) / (copy-in + copy-out + rm).\n"
      "Goals: replay ratio at most 1.5; the peak the same at 10, 100 and 1000 pages.\n");

  // The same jobs as a user prints them: spoolrun run on the job file.
  const std::vector<Case> processCases = {
      {"reverse + collated (2)", 200, {"PageOrder=1", "Collate=1", "dmCopies=2"}},
      {"reverse + collated (2)", 1000, {"PageOrder=1", "Collate=1", "dmCopies=2"}},
      {"reverse", 10, {"PageOrder=1"}},
      {"manual duplex", 10, {"ManualDuplex=1"}},
  };
  std::printf(
      "\nwhole processes: spoolrun on the job file, against cat of its output into a file and against the\n"
      "least the replay must move, in a process of its own (ms, the fastest of %d runs; peak resident size\n"
      "of spoolrun and of cat)\n\n",
      kProcessRuns);
  std::printf("%-24s %5s %8s %8s | %8s %8s %5s | %8s %5s | %7s %7s\n", "case", "pages", "job MB", "out MB", "spoolrun",
              "cat", "ratio", "least", "ratio", "peak MB", "cat MB");
  for (const Case& c : processCases) {
    ProcessFigures f;
    if (!made(c) || !printed(c, (f = MeasureProcesses(base, job, work)).ok)) continue;
    std::printf("%-24s %5d %8.1f %8.1f | %8.1f %8.1f %5.2f | %8.1f %5.2f | %7.1f %7.1f\n", c.name, c.pages,
                Mb(f.jobBytes), Mb(f.outBytes), f.spoolrun, f.cat, Ratio(f.spoolrun, f.cat), f.least,
                Ratio(f.spoolrun, f.least), static_cast<double>(f.peakKiB) / 1024.0,
                static_cast<double>(f.catPeakKiB) / 1024.0);
    std::fflush(stdout);
  }
  // A watermark on every page against the same job without it, as whole
  // processes: the plug-in opens the watermark file twice a page.
  std::printf(
      "\nwatermark: spoolrun of a job with a watermark on every page against the same job without it (ms,\n"
      "the fastest of %d runs each, taking turns)\n\n",
      kProcessRuns);
  std::printf("%-24s %5s %8s %8s | %8s %8s %5s\n", "case", "pages", "wmk MB", "out MB", "wmk", "plain", "ratio");
  struct WatermarkCase {
    const char* name;
    int pages;
    bool images;
  };
  // A machine root laid out whole: the watermark is rendered through the
  // printer's graphics driver, which this process's root does not have.
  const std::string plainJob = work + "/plain.kvj", markRoot = base + "/marked";
  double ms = 0;
  long peak = 0;
  if (!RunProgram({ExeDir() + "/mkroot", markRoot, "--os", "xp"}, "/dev/null", ms, peak)) {
    std::fprintf(stderr, "print_replay_bench: mkroot failed\n");
    allOk = false;
  }
  for (const WatermarkCase& c : {WatermarkCase{"text pages", 2000, false}, WatermarkCase{"image pages", 2000, true}}) {
    const std::vector<std::string> settings = {"WatermarkText=DRAFT"};
    std::vector<std::string> marked = settings;
    marked.push_back("WatermarkOn=1");
    if (!MakeJobApart(job, c.pages, marked, c.images) || !MakeJobApart(plainJob, c.pages, settings, c.images)) {
      std::fprintf(stderr, "print_replay_bench: cannot make the watermark jobs of %s\n", c.name);
      allOk = false;
      continue;
    }
    PairFigures f = MeasurePair(markRoot, job, plainJob, work);
    if (!f.ok) {
      std::fprintf(stderr, "print_replay_bench: the watermark jobs of %s did not print\n", c.name);
      allOk = false;
      continue;
    }
    std::printf("%-24s %5d %8.1f %8.1f | %8.1f %8.1f %5.2f\n", c.name, c.pages, Mb(f.firstOut), Mb(f.secondOut),
                f.first, f.second, Ratio(f.first, f.second));
    // The least a watermark can cost while the plug-in opens its file twice
    // a page: the plain job and two plain opens, reads and closes a page.
    const std::string wmk = FindFile(markRoot + "/C", "kvpcl6.wmk");
    const double opens = wmk.empty() ? -1 : PlainOpensMs(wmk, 2 * c.pages);
    if (opens >= 0)
      std::printf("%-24s %5d %8s %8s | %8.1f %8.1f %5.2f\n", "  plain + 2 opens a page", c.pages, "", "",
                  f.second + opens, f.second, Ratio(f.second + opens, f.second));
    std::fflush(stdout);
  }
  std::printf(
      "\nwmk MB, out MB = the output of each job. plain + 2 opens a page = the plain job and two plain opens,\n"
      "fstats, reads and closes of the watermark file a page, as the plug-in opens it (in this process, the\n"
      "fastest of %d runs): the least a watermark can cost with those opens. Goal: the watermarked job at\n"
      "most 1.3 times the plain one.\n",
      kProcessRuns);

  // What a process costs before it does any work: each program answering --help.
  std::vector<double> starts[2];
  for (int run = 0; run < kProcessRuns; ++run) {
    double ms = 0;
    long peak = 0;
    if (RunProgram({ExeDir() + "/spoolrun", "--help"}, "/dev/null", ms, peak)) starts[0].push_back(ms);
    if (RunProgram({WH_LEAST_PROGRAM, "--help"}, "/dev/null", ms, peak)) starts[1].push_back(ms);
  }
  if (!starts[0].empty() && !starts[1].empty())
    std::printf("%-24s %5s %8s %8s | %8.1f %8s %5s | %8.1f %5.2f |\n", "start (--help)", "", "", "", Best(starts[0]),
                "", "", Best(starts[1]), Ratio(Best(starts[0]), Best(starts[1])));
  std::printf(
      "\nleast = print_least, a program that reads the job file and writes it into a spool file, reads the\n"
      "output's bytes back from it and writes them, and removes the spool file. Goals: spoolrun at most 1.5\n"
      "times the least; its peak the same at 10, 200 and 1000 pages. start = each program answering --help.\n");
  WhRoot_Use(nullptr);
  std::error_code ec;
  fs::remove_all(base, ec);
  return allOk ? 0 : 1;
}
