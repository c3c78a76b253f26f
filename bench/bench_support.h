// What every benchmark needs: its own folder, installing a built library into
// the machine root, and timing a step as the median of several runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "winhost/host.h"

namespace bench {

// The build's output folder, which holds the deliverables and stand-ins a
// benchmark installs (the benchmarks themselves live in a folder of their own).
inline std::string ExeDir() { return WH_BUILD_OUT_DIR; }

// Copies a built file to a Windows path of the current machine root.
inline bool Install(const std::string& from, const std::string& winPath) {
  char to[4096];
  if (!WhRoot_MapPath(winPath.c_str(), to, sizeof to)) return false;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(to).parent_path(), ec);
  return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
}

// The fastest of several runs: on a busy machine the least disturbed one.
inline double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Wall-clock time of one call, in milliseconds.
template <class F>
double Milliseconds(F f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
