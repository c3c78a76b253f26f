// The file checks of cli.h, apart from the layer so that build tools link them too.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli.h"

namespace cli {

namespace {

// No slash gives "." and a slash only at the front gives "/", so a bare name checks the working
// folder.
std::string Parent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string Printable(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    // Bytes 32 to 126 stay; ESC (27) becomes "\x1B" and 0xE9 becomes "\xE9", with uppercase hex
    // digits.
    if (b >= 32 && b < 127) {
      out += c;
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out;
}

bool CheckInputFile(const std::string& path, std::string* error) {
  struct stat st {};
  // stat comes first, so a missing path reports strerror's reason and a folder is named as one
  // before the permission check.
  if (stat(path.c_str(), &st) != 0) {
    *error = "cannot read " + path + ": " + strerror(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    *error = path + " is a folder, not a file";
    return false;
  }
  // Catches a file that exists but that this process may not read.
  if (access(path.c_str(), R_OK) != 0) {
    *error = "cannot read " + path + ": " + strerror(errno);
    return false;
  }
  return true;
}

bool CheckOutputFile(const std::string& path, std::string* error) {
  if (path.empty()) {
    *error = "an empty output file name";
    return false;
  }
  struct stat st {};
  // For an existing path, only the path itself is checked: it must not be a folder and must be
  // writable, and its folder is not examined.
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      *error = "cannot write " + path + ": it is a folder";
      return false;
    }
    if (access(path.c_str(), W_OK) != 0) {
      *error = "cannot write " + path + ": " + strerror(errno);
      return false;
    }
    return true;
  }
  const std::string parent = Parent(path);
  // Any stat failure on the parent, as well as a parent that is not a folder, is reported as "does
  // not exist".
  if (stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *error = "cannot write " + path + ": the folder " + parent + " does not exist";
    return false;
  }
  // The new file needs a writable folder; nothing is created here.
  if (access(parent.c_str(), W_OK) != 0) {
    *error = "cannot write " + path + ": " + strerror(errno);
    return false;
  }
  return true;
}

}  // namespace cli
