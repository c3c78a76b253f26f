// Runs a program through the shell and captures what it writes, for tests that
// drive the built programs and tools:
//
//   RunResult r = RunCommand("'" + BuildOut() + "/mkroot' --show 2>&1");
//   EXPECT_EQ(r.status, 0) << r.out;
//
// Header-only so that tests which do not use the machine-root fixture can use it.
#pragma once

#include <stdio.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>

struct RunResult {
  // The exit code; -1 when the program could not be started or did not exit
  // normally (a signal).
  int status = -1;
  // Its standard output (add "2>&1" to the command for standard error too).
  std::string out;
  // Its standard error, when RunCommand was given a file for it.
  std::string err;
};

// Runs `command` through the shell. With `errFile`, standard error goes to
// that file (left in place) and comes back in `err`.
inline RunResult RunCommand(const std::string& command, const std::string& errFile = "") {
  RunResult result;
  const std::string line = errFile.empty() ? command : command + " 2>'" + errFile + "'";
  if (FILE* pipe = popen(line.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    const int raw = pclose(pipe);
    result.status = (raw != -1 && WIFEXITED(raw)) ? WEXITSTATUS(raw) : -1;
  }
  if (!errFile.empty()) {
    std::ifstream in(errFile, std::ios::binary);
    std::ostringstream err;
    err << in.rdbuf();
    result.err = err.str();
  }
  return result;
}
