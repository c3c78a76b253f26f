// What every benchmark needs: its own folder, installing a built library into
// the machine root, and timing a step as the median of several runs.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Runs a program as a process of its own with `env` added to the
// environment, its standard output into `outFile` (/dev/null by default),
// its standard error discarded; true when it exits with 0. `peakKiB`, when
// given, receives its peak resident size.
inline bool Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& outFile = "/dev/null", long* peakKiB = nullptr) {
  std::vector<std::string> vars(env);
  for (char** e = environ; *e; ++e) vars.emplace_back(*e);
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& v : vars) envp.push_back(const_cast<char*>(v.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  struct rusage usage {};
  const bool ok = rc == 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (peakKiB) *peakKiB = usage.ru_maxrss;
  return ok;
}

}  // namespace bench
