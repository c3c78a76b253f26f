// kvjob OUT.job key=value...: writes the job file of a described print job,
// as the printer driver's rendering part would hand it to the spooler.
//   kvjob sample.job pages=4 PageOrder=1 Collate=1 dmCopies=2
#include <cstdio>
#include <cstdlib>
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
    "  --help                   show this text\n"
    "A value the driver never sends (pages=0, PageOrder=7) is refused; a fault.* key writes a\n"
    "deliberately bad job, and kvjob says so.\n";

// The driver's switches and small choices, with the values its dialogs can
// send; a job with any other value is not one the driver writes.
const struct {
  const char* field;
  long min, max;
} kDriverRanges[] = {
    // PageOrder 1 reverse, 2 odd pages, 3 even pages; ManualDuplex 2 is the
    // booklet with manual duplex.
    {"dmOrientation", 1, 2},   {"dmCopies", 1, 999},         {"PageOrder", 0, 3},    {"Collate", 0, 1},
    {"BookletOn", 0, 1},       {"ManualDuplex", 0, 2},       {"WatermarkOn", 0, 1},  {"WatermarkOutline", 0, 1},
    {"WatermarkItalic", 0, 1}, {"WatermarkFirstPage", 0, 1}, {"DeviceCopies", 0, 1}, {"NoClipToPage", 0, 1},
};

// Why the driver could not have written this job, or "" when it could.
std::string NotFromTheDriver(const std::vector<std::string>& items) {
  for (const std::string& item : items) {
    const size_t eq = item.find('=');
    const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
    if (key == "pages" && value == "0") return "pages=0: the driver writes a job of one page or more";
    for (const auto& r : kDriverRanges) {
      if (key != r.field) continue;
      char* end = nullptr;
      const long n = std::strtol(value.c_str(), &end, 0);
      if (*end || n < r.min || n > r.max)
        return std::string(r.field) + "=" + printdriver::ShownValue(value) + ": the driver sends " + r.field +
               " from " + std::to_string(r.min) + " to " + std::to_string(r.max);
    }
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "kvjob: unknown option %s (kvjob --help for the usage)\n",
                   printdriver::ShownValue(a).c_str());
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
  const std::string refused = NotFromTheDriver(items);
  if (!refused.empty()) {
    std::fprintf(stderr, "kvjob: %s (kvjob --help for the usage)\n", refused.c_str());
    return 2;
  }
  std::vector<uint8_t> data = printdriver::EncodeJobFile(printdriver::RenderJob(job));
  if (!printdriver::WriteWholeFile(args[0], data, &error)) {
    std::fprintf(stderr, "kvjob: cannot write %s: %s\n", args[0].c_str(), error.c_str());
    return 1;
  }
  for (const std::string& item : items)
    if (item.rfind("fault.", 0) == 0)
      std::printf("kvjob: %s: wrote a deliberately bad job\n", printdriver::ShownValue(item).c_str());
  return 0;
}
