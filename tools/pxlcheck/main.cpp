// pxlcheck [--strip-markers | --body] FILE: checks a PCL XL print file (or,
// with --body, an overlay or watermark file) and lists its pages.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pxl_check.h"

namespace {

constexpr char kUsage[] =
    "usage: pxlcheck [--strip-markers | --body] FILE\n"
    "Checks a PCL XL print file and lists its pages; exit status 1 when it does not pass.\n"
    "  --strip-markers  skip the driver's private 1B F0 10 page markers\n"
    "  --body           FILE is a page body (an overlay or watermark file), not a whole job\n"
    "  --help           show this text\n";

int Usage(const std::string& problem) {
  std::fprintf(stderr, "pxlcheck: %s (pxlcheck --help for the usage)\n", problem.c_str());
  return 2;
}

// The whole file, or false with the reason.
bool ReadFile(const char* path, std::vector<uint8_t>& data, std::string& error) {
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    error = std::strerror(errno);
    return false;
  }
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.insert(data.end(), buffer, buffer + n);
  bool failed = std::ferror(f) != 0;
  int readError = errno;
  std::fclose(f);
  if (failed) error = std::strerror(readError);
  return !failed;
}

}  // namespace

int main(int argc, char** argv) {
  pxl::Options options;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "--strip-markers")
      options.stripMarkers = true;
    else if (a == "--body")
      options.body = true;
    else if (!a.empty() && a[0] == '-')
      return Usage("unknown option " + a);
    else if (!file)
      file = argv[i];
    else
      return Usage("more than one file");
  }
  if (!file) return Usage("no file to check");
  if (options.body && options.stripMarkers) return Usage("--body and --strip-markers do not go together");
  std::vector<uint8_t> data;
  std::string error;
  if (!ReadFile(file, data, error)) {
    std::fprintf(stderr, "pxlcheck: cannot read %s: %s\n", file, error.c_str());
    return 2;
  }
  pxl::Report report = pxl::Check(data, options);
  std::fputs(pxl::FormatReport(report).c_str(), stdout);
  return report.ok() ? 0 : 1;
}
