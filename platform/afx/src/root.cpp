/*
 * Picks the machine root folder and checks it before the host uses it. A folder that is given wins
 * over WINHOST_ROOT. The folder must exist, be a directory and hold a regular machine.ini before
 * WhRoot_Use is called. Every failure returns false and sets *error.
 */
#include "afxroot.h"

#include <stdlib.h>
#include <sys/stat.h>

#include "winhost/host.h"

bool AfxUseRoot(const std::string& given, std::string* error) {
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
  // A machine.ini that is itself a folder fails as well.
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
