// What every benchmark needs: its own folder, installing a built library into
// the machine root, and timing a step as the median of several runs.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "winhost/host.h"

namespace bench {

// The folder of the running executable (the build's output folder).
inline std::string ExeDir() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = 0;
  return std::filesystem::path(path).parent_path().string();
}

// Copies a built file to a Windows path of the current machine root.
inline bool Install(const std::string& from, const std::string& winPath) {
  char to[4096];
  if (!WhRoot_MapPath(winPath.c_str(), to, sizeof to)) return false;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(to).parent_path(), ec);
  return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
}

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
