// Benchmark: a 1,000-page job captured into the spool file and replayed in
// reverse order by the print plug-in, against copying the same bytes through
// a file in the same run (write them, read them back in 8192-byte pieces).
// Prints both times and their ratio; the median of five runs each.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "JobRunner.h"
#include "JobStream.h"
#include "bench_support.h"
#include "winhost/host.h"
#include "winhost/spoolhost.h"

namespace fs = std::filesystem;

using bench::ExeDir;
using bench::Install;
using bench::Median;
using bench::Milliseconds;

namespace {

constexpr char kPrinter[] = "PCL6 Printer";
constexpr char kDriverDir[] = "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2";

// The baseline: the job's writes into a file, then read back as the replay reads them.
void CopyThroughFile(const std::vector<printdriver::JobRecord>& records, std::vector<uint8_t>& sink) {
  HANDLE file = CreateFileA("C:\\WINDOWS\\TEMP\\COPY.TMP", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD total = 0;
  for (const auto& r : records) {
    if (r.kind != printdriver::JobRecord::kWrite || r.bytes.empty()) continue;
    DWORD written = 0;
    WriteFile(file, r.bytes.data(), static_cast<DWORD>(r.bytes.size()), &written, nullptr);
    total += written;
  }
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  std::vector<uint8_t> buffer(8192);
  sink.clear();
  for (DWORD left = total; left > 0;) {
    DWORD read = 0;
    ReadFile(file, buffer.data(), std::min<DWORD>(left, 8192), &read, nullptr);
    if (read == 0) break;
    sink.insert(sink.end(), buffer.begin(), buffer.begin() + read);
    left -= read;
  }
  CloseHandle(file);
  DeleteFileA("C:\\WINDOWS\\TEMP\\COPY.TMP");
}

}  // namespace

int main() {
  std::string base = (fs::temp_directory_path() / "print-bench-XXXXXX").string();
  if (!mkdtemp(base.data()) || !WhRoot_Create(base.c_str(), "xp") || !WhRoot_Use(base.c_str())) {
    std::fprintf(stderr, "print_replay_bench: cannot make a machine root\n");
    return 1;
  }
  std::string out = ExeDir();
  bool installed = Install(out + "/KVPCL6UM.so", std::string(kDriverDir) + "\\KVPCL6UM.DLL") &&
                   Install(out + "/libKVPCL6O.so", std::string(kDriverDir) + "\\KVPCL6O.DLL");
  WH_PRINTER_DEF def{kPrinter, "FILE:", "KV PCL6 Driver", "KVPCL6.DLL", "KVPCL6UM.DLL", nullptr};
  if (!installed || !WhSpool_AddPrinter(&def)) {
    std::fprintf(stderr, "print_replay_bench: cannot install the plug-in from %s\n", out.c_str());
    return 1;
  }

  printdriver::JobDescription job;
  std::string error;
  printdriver::ParseDescription({"pages=1000", "PageOrder=1", "text.1=first page", "text.1000=last page"}, job, error);
  std::vector<printdriver::JobRecord> records = printdriver::RenderJob(job);
  size_t bytes = 0;
  for (const auto& r : records) bytes += r.bytes.size();

  std::vector<double> replay, copy;
  std::vector<uint8_t> sink;
  for (int run = 0; run < 5; ++run) {
    WhSpool_ClearRecorder();
    bool ok = true;
    replay.push_back(Milliseconds([&] { ok = spoolrun::RunJob(kPrinter, records).completed; }));
    if (!ok || WhSpool_GetDocumentBytes(kPrinter, 0, nullptr, 0) == 0) {
      std::fprintf(stderr, "print_replay_bench: the job did not print\n");
      return 1;
    }
    copy.push_back(Milliseconds([&] { CopyThroughFile(records, sink); }));
  }
  WhSpool_UnloadDrivers();
  WhRoot_Use(nullptr);
  std::error_code ec;
  fs::remove_all(base, ec);

  double r = Median(replay), c = Median(copy);
  std::printf("capture and reverse replay of a 1000-page job (%zu bytes): %.2f ms\n", bytes, r);
  std::printf("copying the same bytes through a file: %.2f ms\n", c);
  std::printf("ratio: %.2f\n", c > 0 ? r / c : 0.0);
  return 0;
}
