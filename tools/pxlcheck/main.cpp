// pxlcheck [--strip-markers | --no-markers | --body] FILE: checks a PCL XL
// print file (or, with --body, an overlay or watermark file) and lists its
// pages and the device's markers.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pxl_check.h"

namespace {

// Printed on stdout by --help; the other usage problems go to stderr through Usage.
constexpr char kUsage[] =
    "usage: pxlcheck [--strip-markers | --no-markers | --body] FILE\n"
    "Checks a PCL XL print file and lists its pages; exit status 1 when it does not pass.\n"
    "The device's private 1B F0 10 markers, which a job printed straight through the\n"
    "print plug-in carries, are taken as the device takes them and counted on a line of their own.\n"
    "  --strip-markers  skip those markers without counting them\n"
    "  --no-markers     refuse them (a replayed job's output holds none)\n"
    "  --body           FILE is a page body (an overlay or watermark file), not a whole job\n"
    "  --help           show this text\n";

// Exit status 2 marks a bad command line or an unreadable file, apart from 1 for a file that fails
// the check.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "pxlcheck: %s (pxlcheck --help for the usage)\n", problem.c_str());
  return 2;
}

// The whole file, or false with the reason.
bool ReadFile(const char* path, std::vector<uint8_t>& data, std::string& error) {
  // Opened in binary mode so that CR and LF bytes reach the checker unchanged.
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    error = std::strerror(errno);
    return false;
  }
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.insert(data.end(), buffer, buffer + n);
  bool failed = std::ferror(f) != 0;
  // errno is kept before fclose, which may overwrite it.
  int readError = errno;
  std::fclose(f);
  if (failed) error = std::strerror(readError);
  return !failed;
}

}  // namespace

int main(int argc, char** argv) {
  pxl::Options options;
  // Markers are reported by default; the checks below turn this off for --strip-markers,
  // --no-markers and --body.
  options.reportMarkers = true;
  bool noMarkers = false;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Stripping skips the markers silently, so reporting is turned off with it.
    if (a == "--strip-markers") {
      options.stripMarkers = true;
      options.reportMarkers = false;
    } else if (a == "--no-markers") {
      // --no-markers leaves both marker options off, so the checker refuses a marker as an escape.
      noMarkers = true;
    } else if (a == "--body") {
      options.body = true;
    } else if (!a.empty() && a[0] == '-')
      return Usage("unknown option " + a);
    else if (!file)
      file = argv[i];
    else
      return Usage("more than one file");
  }
  if (!file) return Usage("no file to check");
  if (options.stripMarkers && noMarkers) return Usage("--strip-markers and --no-markers do not go together");
  // Body mode takes neither marker option, since a page body holds no markers.
  if (options.body && (options.stripMarkers || noMarkers))
    return Usage(std::string(options.stripMarkers ? "--strip-markers" : "--no-markers") + " does not go with --body");
  // A page body never carries the markers; nor does a job where they are refused.
  if (options.body || noMarkers) options.reportMarkers = false;
  std::vector<uint8_t> data;
  std::string error;
  if (!ReadFile(file, data, error)) {
    std::fprintf(stderr, "pxlcheck: cannot read %s: %s\n", file, error.c_str());
    return 2;
  }
  pxl::Report report = pxl::Check(data, options);
  std::fputs(pxl::FormatReport(report).c_str(), stdout);
  // Exit 0 only when the report holds no error.
  return report.ok() ? 0 : 1;
}
