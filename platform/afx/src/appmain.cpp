// Program entry of a class-library program: the one application object was
// constructed statically; give the process its Windows identity and run it.
//
// A program copied into a machine root (WINHOST_ROOT) runs under its Windows
// path there: GetModuleFileName(NULL) and the command line name that path, as
// a Windows program started from that folder would see them, and the command
// line continues with the Linux arguments, each quoted when it holds a blank.
// A Linux working folder inside the root becomes the current directory; a
// program outside the root started there runs as if started by name from it.
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "afxroot.h"
#include "afxwin.h"
#include "winhost/host.h"

namespace {
std::string Unmap(const std::string& linuxPath) {
  char win[MAX_PATH] = "";
  if (linuxPath.empty() || !WhRoot_UnmapPath(linuxPath.c_str(), win, sizeof win) || !win[0]) return std::string();
  return win;
}

// The Windows path of a Linux path in the root, as given or with links resolved.
std::string WindowsPathOf(const char* linuxPath) {
  if (!linuxPath) return std::string();
  std::string path = linuxPath;
  if (path[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) path = std::string(cwd) + "/" + path;
  }
  if (access(path.c_str(), F_OK) != 0) return std::string();
  std::string win = Unmap(path);
  char resolved[PATH_MAX];
  if (win.empty() && realpath(linuxPath, resolved)) win = Unmap(resolved);
  return win;
}

std::string CommandLine(const std::string& program, int argc, char** argv) {
  std::string line = program;
  for (int i = 1; i < argc; ++i) {
    bool blank = strpbrk(argv[i], " \t") != nullptr;
    line += blank ? " \"" + std::string(argv[i]) + "\"" : " " + std::string(argv[i]);
  }
  return line;
}

// Selects the machine root from --root DIR, else WINHOST_ROOT, before the
// application object runs. When there is none to use, the reason goes to
// the program's command-line check, which reports it after the arguments'
// own faults; a request for the usage needs no root.
void SelectRoot(int argc, char** argv) {
  std::string given;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--help") == 0) return;
    if (strcmp(argv[i], "--root") == 0) {
      if (i + 1 == argc) return;
      given = argv[++i];
    }
  }
  std::string error;
  if (!AfxUseRoot(given, &error)) AfxSetRootProblem(error.c_str());
}
}  // namespace

int main(int argc, char** argv) {
  // "--display" is the layer's: it shows the windows on the desktop, and the
  // program's own command line goes on without it.
  WhDisplay_UseIfAsked(&argc, argv);
  SelectRoot(argc, argv);
  bool lineSet = false;
  if (WhRoot_Dir() && *WhRoot_Dir()) {
    char cwd[PATH_MAX];
    std::string current = getcwd(cwd, sizeof cwd) ? WindowsPathOf(cwd) : std::string();
    if (!current.empty()) WhProcess_SetCurrentDirectory(current.c_str());

    std::string image = WindowsPathOf(argc > 0 ? argv[0] : nullptr);
    if (image.empty()) image = WindowsPathOf("/proc/self/exe");
    if (!image.empty()) {
      WhProcess_SetImagePath(image.c_str());
      WhProcess_SetCommandLine(CommandLine("\"" + image + "\"", argc, argv).c_str());
      lineSet = true;
    } else if (!current.empty() && argc > 0) {
      // A program outside the root started from a folder in it runs as if
      // typed by name there, the way a program is started from its own folder.
      const char* base = strrchr(argv[0], '/');
      std::string name = base ? base + 1 : argv[0];
      WhProcess_SetImagePath((current + (current.back() == '\\' ? "" : "\\") + name).c_str());
      WhProcess_SetCommandLine(CommandLine(name, argc, argv).c_str());
      lineSet = true;
    }
  }
  if (!lineSet) {
    char module[MAX_PATH] = "";
    GetModuleFileNameA(NULL, module, sizeof module);
    WhProcess_SetCommandLine(CommandLine("\"" + std::string(module) + "\"", argc, argv).c_str());
  }
  return AfxWinMain(AfxGetApp());
}
