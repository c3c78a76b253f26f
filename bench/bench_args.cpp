// The command line of every benchmark: --help prints what the benchmark
// measures and exits; a benchmark takes no other argument. Runs before main,
// so a benchmark's own main need not look at its arguments.
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  size_t start = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] != '\0') continue;
    args.push_back(all.substr(start, i - start));
    start = i + 1;
  }
  if (!args.empty()) args.erase(args.begin());
  return args;
}

__attribute__((constructor)) void CheckArguments() {
  const std::vector<std::string> args = Arguments();
  if (args.empty()) return;
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    printf("usage: %s\n\n%s\n", WH_BENCH_NAME, WH_BENCH_HELP);
    exit(0);
  }
  fprintf(stderr, "%s: unknown argument %s (a benchmark takes none; --help says what it measures)\n", WH_BENCH_NAME,
          args[0].c_str());
  exit(2);
}

}  // namespace
