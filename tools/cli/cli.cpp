#include "cli.h"

#include <stdlib.h>
#include <sys/stat.h>

#include "winhost/host.h"

namespace cli {

bool UseRoot(const std::string& given, std::string* error) {
  std::string dir = given;
  const char* env = getenv("WINHOST_ROOT");
  if (dir.empty() && env) dir = env;
  if (dir.empty()) {
    *error = "no machine root: give --root DIR or set WINHOST_ROOT (mkroot lays one out)";
    return false;
  }
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0) {
    *error = "the machine root " + dir + " does not exist (mkroot lays one out)";
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *error = "the machine root " + dir + " is not a folder";
    return false;
  }
  if (stat((dir + "/machine.ini").c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = dir + " is not a machine root (it holds no machine.ini; mkroot lays one out)";
    return false;
  }
  if (!WhRoot_Use(dir.c_str())) {
    *error = "cannot use the machine root " + dir;
    return false;
  }
  return true;
}

bool HostPath(const std::string& given, std::string* hostPath, std::string* error) {
  if (!IsWindowsPath(given)) {
    *hostPath = given;
    return true;
  }
  char mapped[4096] = "";
  if (!WhRoot_MapPath(given.c_str(), mapped, sizeof mapped) || !mapped[0]) {
    *error = "cannot map " + Printable(given) + " into the machine root " + WhRoot_Dir() +
             " (a Windows path names a file in the root: C:\\...)";
    return false;
  }
  *hostPath = mapped;
  return true;
}

bool RootPath(const std::string& given, std::string* winPath, std::string* error) {
  if (IsWindowsPath(given)) {
    *winPath = given;
    return true;
  }
  // The folder is resolved (the file itself need not exist yet).
  const size_t slash = given.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : given.substr(0, slash);
  char real[4096];
  const std::string full = realpath(folder.c_str(), real) ? std::string(real) + "/" + given.substr(slash + 1) : given;
  char unmapped[4096] = "";
  if (!WhRoot_UnmapPath(full.c_str(), unmapped, sizeof unmapped) || !unmapped[0]) {
    *error = Printable(given) + " is outside the machine root " + WhRoot_Dir() +
             ", where the source writes the file itself: give a Windows path (C:\\scan.bmp) or a path below the root";
    return false;
  }
  *winPath = unmapped;
  return true;
}

}  // namespace cli
