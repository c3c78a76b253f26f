// kvjob OUT.job key=value...: writes the job file of a described print job,
// as the printer driver's rendering part would hand it to the spooler.
//   kvjob sample.job pages=4 PageOrder=1 Collate=1 dmCopies=2
#include <cstdio>
#include <string>
#include <vector>

#include "job_file.h"
#include "job_stream.h"

namespace {

constexpr char kUsage[] =
    "usage: kvjob OUT.job [key=value ...]\n"
    "Writes the job file of a described print job, as the printer driver hands it to the spooler.\n"
    "  pages=N                  number of pages\n"
    "  orientation=1,2,...      1 portrait, 2 landscape, per page (the last repeats)\n"
    "  text.K=TEXT              a line of text on page K (from 1)\n"
    "  printer=NAME             the printer the settings block names\n"
    "  FIELD=VALUE              a settings-block field (PageOrder=1, dmCopies=2, ...)\n"
    "  booklet.selector=1|2     the booklet block's rotation selector\n"
    "  fault.no_end_marker=1    leave the end marker out\n"
    "  fault.first_write_size=N write a first block of N bytes\n"
    "  fault.oversize_snippet=N make booklet block item N too long for its slot\n"
    "  --help                   show this text\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "kvjob: unknown option %s (kvjob --help for the usage)\n", a.c_str());
      return 2;
    }
  }
  if (args.empty()) {
    std::fprintf(stderr, "kvjob: no job file to write (kvjob --help for the usage)\n");
    return 2;
  }
  std::vector<std::string> items(args.begin() + 1, args.end());
  printdriver::JobDescription job;
  std::string error;
  if (!printdriver::ParseDescription(items, job, error)) {
    std::fprintf(stderr, "kvjob: %s\n", error.c_str());
    return 2;
  }
  std::vector<uint8_t> data = printdriver::EncodeJobFile(printdriver::RenderJob(job));
  if (!printdriver::WriteWholeFile(args[0], data, &error)) {
    std::fprintf(stderr, "kvjob: cannot write %s: %s\n", args[0].c_str(), error.c_str());
    return 1;
  }
  return 0;
}
