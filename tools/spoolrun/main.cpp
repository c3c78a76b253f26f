// spoolrun --root DIR --printer NAME JOBFILE OUTFILE [--doc N]
// Feeds a job file through the printer's spool-side driver and writes what
// reached the printer: every document that went to the printer, one after the
// other (a document the job printed into a file of its own, such as a
// rendered watermark, stays in that file), or document N (from 1) alone. Prints the documents and every
// message box; the driver's trace goes to the layer's debug stream (WINHOST_TRACE=1 shows it on stderr).
// Exit status 1 when the job was refused or a call failed.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli.h"
#include "job_file.h"
#include "job_runner.h"
#include "winhost/host.h"
#include "winhost/spoolhost.h"
#include "winhost/winspool.h"

namespace {

constexpr char kUsage[] =
    "usage: spoolrun [--root DIR] --printer NAME JOBFILE OUTFILE [--doc N]\n"
    "Feeds a job file through the printer's spool-side driver and writes what reached the printer.\n"
    "  --root DIR      the machine root (else WINHOST_ROOT)\n"
    "  --printer NAME  the printer to print on\n"
    "  --doc N         write document N (from 1) alone instead of every document\n"
    "  --help          show this text\n"
    "OUTFILE is written only when the job completed; exit status 1 when the job failed.\n"
    "A Windows path (C:\\job.kvj) names a file in the machine root, any other a file on the host.\n"
    "The driver's debug output goes to the layer's event log: WINHOST_TRACE=1 shows it on stderr.\n";

int Usage(const std::string& problem) {
  std::fprintf(stderr, "spoolrun: %s (spoolrun --help for the usage)\n", problem.c_str());
  return 2;
}

// A document number from 1; false for anything else.
bool ParseDocument(const char* text, int& out) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != 0 || errno != 0 || v < 1 || v > 1000000) return false;
  out = static_cast<int>(v);
  return true;
}

// The printers of the root's printers file, "A", "B" and "C".
std::string PrinterNames() {
  char file[MAX_PATH] = "";
  WhSpool_PrintersFile(file, sizeof file);
  std::vector<char> names(16384);
  const DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", names.data(), static_cast<DWORD>(names.size()), file);
  std::vector<std::string> list;
  for (DWORD i = 0; i < n && names[i]; i += static_cast<DWORD>(list.back().size()) + 1) list.emplace_back(&names[i]);
  std::string text;
  for (size_t i = 0; i < list.size(); ++i)
    text += (i == 0 ? "" : i + 1 == list.size() ? " and " : ", ") + ("\"" + list[i] + "\"");
  return text;
}

// The job's buffers (the reader's window, the spool file's and the
// replay's pieces, the recorder's) come from the heap and go back to it, not
// mapped and unmapped one by one: an unmap flushes the processor's address
// caches, which costs milliseconds on a busy virtual machine, and the
// process ends when the job does. The heap's first 768 KB, about what a job
// holds at once (the capture's buffers go back before the replay takes its
// own), is faulted in with one call: a page fault costs some 15 to 30 us on
// such a machine, the first touch of a page faulted in ahead about half of
// that. The peak stays what the job holds, whatever its size.
void KeepTheHeap() {
  constexpr size_t kHeld = 768 << 10;
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 16 << 20);
  void* first = std::malloc(kHeld);
  if (!first) return;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t from = (reinterpret_cast<uintptr_t>(first) + page - 1) & ~(page - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(first) + kHeld) & ~(page - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);  // older kernels: faults
  std::free(first);
}

}  // namespace

int main(int argc, char** argv) {
  std::string root, printer, jobFile, outFile;
  int onlyDoc = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    bool takesValue = a == "--root" || a == "--printer" || a == "--doc";
    if (takesValue && i + 1 >= argc) return Usage(a + " needs a value");
    if (a == "--root")
      root = argv[++i];
    else if (a == "--printer")
      printer = argv[++i];
    else if (a == "--doc") {
      if (!ParseDocument(argv[++i], onlyDoc))
        return Usage(std::string("--doc takes a document number from 1, not ") + argv[i]);
    } else if (!a.empty() && a[0] == '-')
      return Usage("unknown option " + a);
    else if (jobFile.empty())
      jobFile = a;
    else if (outFile.empty())
      outFile = a;
    else
      return Usage("more than two files");
  }
  if (printer.empty()) return Usage("no printer (--printer NAME)");
  if (jobFile.empty() || outFile.empty()) return Usage("JOBFILE and OUTFILE are needed");
  // Only a job pays for the heap it will hold, not the usage text.
  KeepTheHeap();
  std::string rootError;
  if (!cli::UseRoot(root, &rootError)) {
    std::fprintf(stderr, "spoolrun: %s\n", rootError.c_str());
    return 2;
  }
  // The files by the tools' one rule: a Windows path in the root, any other on the host.
  if (!cli::HostPath(jobFile, &jobFile, &rootError) || !cli::HostPath(outFile, &outFile, &rootError)) {
    std::fprintf(stderr, "spoolrun: %s\n", rootError.c_str());
    return 2;
  }
  {
    HANDLE handle = nullptr;
    if (!OpenPrinterA(const_cast<char*>(printer.c_str()), &handle, nullptr)) {
      const std::string names = PrinterNames();
      std::fprintf(stderr, "spoolrun: there is no printer \"%s\" in %s (%s)\n", cli::Printable(printer).c_str(),
                   WhRoot_Dir(), names.empty() ? "it has none" : ("it has " + names).c_str());
      return 2;
    }
    ClosePrinter(handle);
  }
  // The job is read record by record as it prints, after one pass over the
  // record lengths that refuses a malformed file before any of it runs.
  printdriver::JobFileReader reader;
  std::string reason;
  if (!reader.Open(jobFile, reason)) {
    std::fprintf(stderr, "spoolrun: cannot read %s: %s\n", jobFile.c_str(), reason.c_str());
    return 2;
  }
  if (!reader.CheckAll()) {
    std::fprintf(stderr, "spoolrun: %s: %s\n", jobFile.c_str(), reader.error().c_str());
    return 2;
  }
  // The driver traces a line or more a record (the debug stream a debugger
  // would show; WINHOST_TRACE=1 shows it on stderr): it is let go as it
  // comes, so that a long job does not pile it up. The message boxes are
  // kept aside for the end, the rest of the event log let go as the job runs.
  spoolrun::TraceDrain trace;
  std::vector<std::string> boxes;
  auto passOnLog = [&boxes]() {
    for (int i = 0, n = WhLog_Count(WH_EV_MSGBOX); i < n; ++i) {
      WH_EVENT box{};
      WhLog_Get(WH_EV_MSGBOX, i, &box);
      char caption[64];
      std::snprintf(caption, sizeof caption, "\" style 0x%X answer %d\n", static_cast<unsigned>(box.style), box.answer);
      // The texts come from the driver's files and the job: shown so that
      // they cannot drive the terminal.
      boxes.push_back(std::string("message box: \"") + cli::Printable(box.text ? box.text : "") + "\" caption \"" +
                      cli::Printable(box.caption ? box.caption : "") + caption);
    }
    WhLog_Clear();
  };
  // Every document goes to the output file as it prints; one document alone
  // is taken from the recorder afterwards.
  spoolrun::PrinterOutput output;
  if (onlyDoc == 0 && !output.Begin(printer, outFile, reason)) {
    std::fprintf(stderr, "spoolrun: cannot write %s: %s\n", outFile.c_str(), reason.c_str());
    return 2;
  }
  printdriver::JobRecord record;
  size_t handedOver = 0;
  spoolrun::JobResult result = spoolrun::RunJob(printer, [&](std::string& error) {
    if (++handedOver % 4096 == 0) passOnLog();
    if (reader.NextInPlace(record)) return &record;
    error = reader.error();
    return static_cast<printdriver::JobRecord*>(nullptr);
  });
  passOnLog();
  for (const std::string& box : boxes) std::fputs(box.c_str(), stdout);
  int documents = WhSpool_DocumentCount(printer.c_str());
  for (int d = 0; d < documents; ++d) {
    WH_SPOOL_DOCUMENT doc{};
    WhSpool_GetDocument(printer.c_str(), d, &doc);
    std::printf("document %d: \"%s\" %s, %d writes, %u bytes%s%s\n", d + 1, doc.name, doc.datatype, doc.writes,
                static_cast<unsigned>(doc.bytes), *doc.outputFile ? ", to " : "", doc.outputFile);
  }
  WhSpool_UnloadDrivers();
  // A failed job leaves no output file: what reached the printer is not the job.
  if (!result.completed) {
    std::fprintf(stderr, "spoolrun: %s\n", cli::Printable(spoolrun::FailureLine(result)).c_str());
    return 1;
  }
  if (onlyDoc > documents) {
    std::fprintf(stderr, "spoolrun: there is no document %d (%d reached the printer)\n", onlyDoc, documents);
    return 1;
  }
  if (onlyDoc == 0 ? !output.Finish(reason) : !spoolrun::SaveDocuments(printer, onlyDoc, outFile, reason)) {
    std::fprintf(stderr, "spoolrun: cannot write %s: %s\n", outFile.c_str(), reason.c_str());
    return 2;
  }
  return 0;
}
