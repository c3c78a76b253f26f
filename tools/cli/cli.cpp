/*
 * Converts command-line paths between host form and the machine root's Windows form through the
 * layer's WhRoot_ calls. HostPath maps a Windows path to a host file and RootPath unmaps a host
 * path to a Windows path, and each passes the other form through unchanged. Both work against the
 * current root, so UseRoot has to select it first.
 */
#include "cli.h"

#include <stdlib.h>

#include "afxroot.h"
#include "winhost/host.h"

namespace cli {

bool UseRoot(const std::string& given, std::string* error) { return AfxUseRoot(given, error); }

bool HostPath(const std::string& given, std::string* hostPath, std::string* error) {
  if (!WhRoot_IsWindowsPath(given.c_str())) {
    *hostPath = given;
    return true;
  }
  char mapped[4096] = "";
  // An empty result counts as a failure, just like a false return.
  if (!WhRoot_MapPath(given.c_str(), mapped, sizeof mapped) || !mapped[0]) {
    *error = "cannot map " + Printable(given) + " into the machine root " + WhRoot_Dir() +
             " (a Windows path names a file in the root: C:\\...)";
    return false;
  }
  *hostPath = mapped;
  return true;
}

bool RootPath(const std::string& given, std::string* winPath, std::string* error) {
  if (WhRoot_IsWindowsPath(given.c_str())) {
    *winPath = given;
    return true;
  }
  // The folder is resolved (the file itself need not exist yet).
  const size_t slash = given.find_last_of('/');
  // "scans/page.bmp" gives "scans", "/page.bmp" gives "/", and "page.bmp" gives ".".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : given.substr(0, slash);
  char real[4096];
  // If realpath fails, the given text goes to the unmapping as it stands, and that call decides.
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
