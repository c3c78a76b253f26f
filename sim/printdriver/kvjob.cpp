// kvjob OUT.job key=value...: writes the job file of a described print job,
// as the printer driver's rendering part would hand it to the spooler.
//   kvjob sample.job pages=4 PageOrder=1 Collate=1 dmCopies=2
#include <cstdio>
#include <string>
#include <vector>

#include "JobFile.h"
#include "JobStream.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: kvjob OUT.job [pages=N] [orientation=1,2,...] [text.K=TEXT] [printer=NAME]\n"
                 "             [FIELD=VALUE ...] [fault.no_end_marker=1] [fault.first_write_size=N]\n");
    return 2;
  }
  std::vector<std::string> items(argv + 2, argv + argc);
  printdriver::JobDescription job;
  std::string error;
  if (!printdriver::ParseDescription(items, job, error)) {
    std::fprintf(stderr, "kvjob: %s\n", error.c_str());
    return 2;
  }
  std::vector<uint8_t> data = printdriver::EncodeJobFile(printdriver::RenderJob(job));
  if (!printdriver::WriteWholeFile(argv[1], data)) {
    std::fprintf(stderr, "kvjob: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
