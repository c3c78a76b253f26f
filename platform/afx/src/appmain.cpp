// Program entry of a class-library program: the one application object was
// constructed statically; give the process its Windows identity and run it.
//
// A program copied into a machine root (WINHOST_ROOT) runs under its Windows
// path there: GetModuleFileName(NULL) and the command line name that path, as
// a Windows program started from that folder would see them, and the command
// line continues with the Linux arguments, each quoted when it holds a blank.
// A Linux working folder inside the root becomes the current directory.
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "afxwin.h"
#include "winhost/host.h"

namespace {
std::string WindowsPathOf(const char* linuxPath) {
  char resolved[PATH_MAX];
  if (!linuxPath || !realpath(linuxPath, resolved)) return std::string();
  char win[MAX_PATH] = "";
  if (!WhRoot_UnmapPath(resolved, win, sizeof win) || !win[0]) return std::string();
  return win;
}
}  // namespace

int main(int argc, char** argv) {
  if (WhRoot_Dir() && *WhRoot_Dir()) {
    std::string image = WindowsPathOf("/proc/self/exe");
    if (!image.empty()) {
      WhProcess_SetImagePath(image.c_str());
      std::string line = "\"" + image + "\"";
      for (int i = 1; i < argc; ++i) {
        bool blank = strpbrk(argv[i], " \t") != nullptr;
        line += blank ? " \"" + std::string(argv[i]) + "\"" : " " + std::string(argv[i]);
      }
      WhProcess_SetCommandLine(line.c_str());
    }
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) {
      std::string current = WindowsPathOf(cwd);
      if (!current.empty()) WhProcess_SetCurrentDirectory(current.c_str());
    }
  }
  return AfxWinMain(AfxGetApp());
}
