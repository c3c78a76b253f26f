// pxlcheck [--strip-markers] FILE: checks a PCL XL print file and lists its pages.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "PxlCheck.h"

int main(int argc, char** argv) {
  pxl::Options options;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--strip-markers") == 0)
      options.stripMarkers = true;
    else if (!file && argv[i][0] != '-')
      file = argv[i];
    else {
      std::fprintf(stderr, "usage: pxlcheck [--strip-markers] FILE\n");
      return 2;
    }
  }
  if (!file) {
    std::fprintf(stderr, "usage: pxlcheck [--strip-markers] FILE\n");
    return 2;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "pxlcheck: cannot open %s\n", file);
    return 2;
  }
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  pxl::Report report = pxl::Check(data, options);
  std::fputs(pxl::FormatReport(report).c_str(), stdout);
  return report.ok() ? 0 : 1;
}
