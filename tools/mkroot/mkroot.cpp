// mkroot: lays out a fresh machine root and installs into it every file the
// build's root manifest lists, under its Windows path.
//
//   mkroot DIR [--os CODE] [--force] [--show] [--check]
//   mkroot --root DIR --check        (or WINHOST_ROOT)
//
// A root that cannot be completed (no manifest, a file that cannot be
// installed) is taken away again, so that no half-made root passes for one.
//
// --force replaces an existing machine root (never a folder that is not one).
// --show lists what was installed. --check only checks a root that is there
// (it lays out nothing): it takes the port lock through the installed
// tolvar.dll, shows a second process refused while it is held, and releases it.
#include <errno.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "tolvar.h"
#include "winhost/host.h"
#include "winhost/win32.h"

namespace fs = std::filesystem;

namespace {

struct Options {
  std::string dir;
  std::string os = "xp";
  bool force = false, show = false, check = false;
};

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: mkroot DIR [--os CODE] [--force] [--show] [--check]\n"
               "       mkroot --root DIR --check\n"
               "  --os CODE   the machine's operating system (default xp):");
  for (int i = 0; i < WhOs_Count(); ++i) std::fprintf(to, " %s", WhOs_Code(i));
  std::fprintf(to,
               "\n  --force     replace an existing machine root\n"
               "  --show      list every file installed\n"
               "  --check     only check an existing root: take and release the port lock through its tolvar.dll\n"
               "DIR defaults to WINHOST_ROOT.\n");
}

bool IsRoot(const fs::path& dir) { return fs::is_regular_file(dir / "machine.ini"); }

std::string ExecutableDir() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? "." : self.parent_path().string();
}

// Why a machine root cannot be laid out at `dir`, or "" when it can be tried.
std::string LayoutProblem(const fs::path& dir) {
  std::error_code ec;
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) return "it is a file, not a folder";
  fs::path parent = dir.parent_path();
  while (!parent.empty() && !fs::exists(parent, ec)) parent = parent.parent_path();
  if (parent.empty()) return "no existing folder above it";
  if (!fs::is_directory(parent, ec)) return parent.string() + " is a file, not a folder";
  if (access(parent.c_str(), W_OK) != 0) return parent.string() + ": " + std::strerror(errno);
  return "";
}

// Takes away a root this run began: the folder as it was before (absent, or
// empty when it existed).
void Discard(const fs::path& dir, bool existed) {
  std::error_code ec;
  if (!existed) {
    fs::remove_all(dir, ec);
    return;
  }
  for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
}

// Copies every "source|WINPATH" line of the manifest into the current root.
bool Install(const std::string& manifest, bool show, int& installed) {
  std::ifstream in(manifest);
  if (!in) {
    std::fprintf(stderr, "mkroot: cannot read the root manifest %s\n", manifest.c_str());
    return false;
  }
  bool ok = true;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    size_t bar = line.rfind('|');
    if (bar == std::string::npos) {
      std::fprintf(stderr, "mkroot: bad manifest line: %s\n", line.c_str());
      ok = false;
      continue;
    }
    std::string source = line.substr(0, bar), winPath = line.substr(bar + 1);
    std::string dest;
    const std::string devices = "@devices\\";
    if (winPath.compare(0, devices.size(), devices) == 0) {
      dest = std::string(WhHost_DeviceFolder()) + "/" + winPath.substr(devices.size());
    } else {
      char mapped[4096];
      if (!WhRoot_MapPath(winPath.c_str(), mapped, sizeof mapped)) {
        std::fprintf(stderr, "mkroot: cannot map %s into the root\n", winPath.c_str());
        ok = false;
        continue;
      }
      dest = mapped;
    }
    std::error_code ec;
    fs::create_directories(fs::path(dest).parent_path(), ec);
    fs::copy_file(source, dest, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      std::fprintf(stderr, "mkroot: cannot install %s as %s: %s\n", source.c_str(), winPath.c_str(),
                   ec.message().c_str());
      ok = false;
      continue;
    }
    ++installed;
    if (show) std::printf("  %-60s <- %s\n", winPath.c_str(), fs::path(source).filename().c_str());
  }
  return ok;
}

// Loads tolvar.dll as the data source does and shows the lock at work.
bool CheckPortLock() {
  HMODULE lib = LoadLibraryA("tolvar.dll");
  if (!lib) {
    std::printf("LoadLibrary(\"tolvar.dll\") failed: the port counts as free\n");
    return false;
  }
  // Through void(*)(): the entries have their own signatures, not FARPROC's.
  auto acquire = reinterpret_cast<PORTACQUIRE_PROC>(reinterpret_cast<void (*)()>(GetProcAddress(lib, "PortAcquire")));
  auto release = reinterpret_cast<PORTRELEASE_PROC>(reinterpret_cast<void (*)()>(GetProcAddress(lib, "PortRelease")));
  if (!acquire || !release) {
    std::printf("tolvar.dll lacks %s\n", acquire ? "PortRelease" : "PortAcquire");
    FreeLibrary(lib);
    return false;
  }
  int granted = acquire(2);
  std::printf("PortAcquire(2) = %d (%s)\n", granted, granted ? "granted" : "refused");
  std::fflush(stdout);
  int other = -1;
  pid_t pid = fork();
  if (pid == 0) _exit(acquire(8));
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) other = WEXITSTATUS(status);
  std::printf("PortAcquire(8) from a second process = %d (%s)\n", other, other == 1 ? "granted" : "refused");
  int released = release(2);
  std::printf("PortRelease(2) = %d (%s)\n", released, released ? "released" : "not released");
  FreeLibrary(lib);
  return granted == 1 && other == 0 && released == 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--os" || a == "--root") && i + 1 < argc) {
      (a == "--os" ? o.os : o.dir) = argv[++i];
    } else if (a == "--force") {
      o.force = true;
    } else if (a == "--show") {
      o.show = true;
    } else if (a == "--check") {
      o.check = true;
    } else if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    } else if (a == "--os" || a == "--root") {
      std::fprintf(stderr, "mkroot: %s needs a value (mkroot --help lists the options)\n", a.c_str());
      return 2;
    } else if (a.empty() || a[0] == '-') {
      std::fprintf(stderr, "mkroot: unknown option %s (mkroot --help lists the options)\n", a.c_str());
      return 2;
    } else if (!o.dir.empty()) {
      std::fprintf(stderr, "mkroot: one folder only: %s and %s (mkroot --help lists the options)\n", o.dir.c_str(),
                   a.c_str());
      return 2;
    } else {
      o.dir = a;
    }
  }
  if (o.dir.empty() && std::getenv("WINHOST_ROOT")) o.dir = std::getenv("WINHOST_ROOT");
  if (o.dir.empty()) {
    std::fprintf(stderr, "mkroot: no folder given and WINHOST_ROOT is not set (mkroot --help lists the options)\n");
    return 2;
  }
  if (!WhOs_Known(o.os.c_str())) {
    std::fprintf(stderr, "mkroot: unknown --os %s (known:", o.os.c_str());
    for (int i = 0; i < WhOs_Count(); ++i) std::fprintf(stderr, " %s", WhOs_Code(i));
    std::fprintf(stderr, ")\n");
    return 2;
  }
  fs::path dir = fs::absolute(o.dir);
  std::error_code ec;
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
    std::fprintf(stderr, "mkroot: %s is a file, not a folder\n", dir.c_str());
    return 1;
  }
  // --check only checks a machine that is there; it never lays one out.
  if (o.check && !IsRoot(dir)) {
    std::fprintf(stderr, "mkroot: %s %s (mkroot %s lays one out)\n", dir.c_str(),
                 fs::exists(dir, ec) ? "is not a machine root" : "does not exist", dir.c_str());
    return 1;
  }
  bool exists = fs::exists(dir) && !fs::is_empty(dir, ec);
  // An empty folder the user made stays when a layout fails; one this run made goes.
  const bool emptyFolder = fs::is_directory(dir, ec) && !exists;
  bool create = !o.check;
  if (create && exists) {
    if (!IsRoot(dir)) {
      std::fprintf(stderr, "mkroot: %s is not empty and not a machine root; not touching it\n", dir.c_str());
      return 1;
    }
    if (!o.force) {
      std::fprintf(stderr, "mkroot: %s is already a machine root (--force replaces it)\n", dir.c_str());
      return 1;
    }
    fs::remove_all(dir, ec);
    if (ec) {
      std::fprintf(stderr, "mkroot: cannot remove %s: %s\n", dir.c_str(), ec.message().c_str());
      return 1;
    }
  }
  if (create) {
    // The manifest is read first: without it the root would be half made.
    const std::string manifest = ExecutableDir() + "/root-manifest.txt";
    if (!fs::is_regular_file(manifest)) {
      std::fprintf(stderr, "mkroot: cannot read the root manifest %s (mkroot runs from the build's out folder)\n",
                   manifest.c_str());
      return 1;
    }
    const std::string why = LayoutProblem(dir);
    if (!why.empty() || !WhRoot_Create(dir.c_str(), o.os.c_str())) {
      std::fprintf(stderr, "mkroot: cannot lay out a machine at %s: %s\n", dir.c_str(),
                   why.empty() ? "the layer could not write it" : why.c_str());
      Discard(dir, emptyFolder);
      return 1;
    }
  }
  if (!WhRoot_Use(dir.c_str())) {
    std::fprintf(stderr, "mkroot: %s is not a machine root\n", dir.c_str());
    return 1;
  }
  int status = 0;
  if (create) {
    if (o.show) std::printf("machine root %s (%s):\n", dir.c_str(), o.os.c_str());
    int installed = 0;
    if (!Install(ExecutableDir() + "/root-manifest.txt", o.show, installed)) {
      // A root that lacks some of its files must not pass for one.
      Discard(dir, emptyFolder);
      std::fprintf(stderr, "mkroot: the machine root at %s was not made\n", dir.c_str());
      return 1;
    }
    std::printf("%d files installed into %s\n", installed, dir.c_str());
  }
  if (o.check && !CheckPortLock()) status = 1;
  return status;
}
