// A second application of the machine acting in the middle of a first one's
// scan, for the tests of two saves of one file at once: the simulated
// scanner's entries, as the source in the test's process binds them, passed
// through to the real library with a step run just before one of their reads
// (once the first scan's output file is made, before it takes its place); and
// twainhost, another process, transferring a page of its own to a file.
#pragma once

#include <dirent.h>
#include <strings.h>

#include <functional>
#include <string>
#include <vector>

#include "bronvik.h"
#include "run_command.h"
#include "winhost/host.h"
#include "winhost/win32.h"

namespace second_application {

// Where the source that twainhost loads lies in the machine root.
inline constexpr char kSource[] = "C:\\WINDOWS\\TWAIN_32\\Zentro32\\Zentro32.ds";

struct Reads {
  HMODULE real = nullptr;
  PFN_QX_Open open = nullptr;
  PFN_QX_Close close = nullptr;
  PFN_QX_Command command = nullptr;
  PFN_QX_Read read = nullptr;
  int count = 0;
  int at = 0;  // the read before which `step` runs (counted from 1); 0 none
  std::function<void()> step;
};
inline Reads g_reads;

inline int32_t WINAPI PassOpen(uint32_t* handle, uint32_t port, DevStatus* status) {
  return g_reads.open(handle, port, status);
}
inline int32_t WINAPI PassClose(uint32_t handle, DevStatus* status) { return g_reads.close(handle, status); }
inline int32_t WINAPI PassCommand(uint32_t handle, uint32_t code, void* in, void* out, DevStatus* status) {
  return g_reads.command(handle, code, in, out, status);
}
inline int32_t WINAPI WatchedRead(uint32_t handle, void* buffer, uint32_t length, uint32_t* got, DevStatus* status) {
  if (++g_reads.count == g_reads.at && g_reads.step) {
    std::function<void()> step = g_reads.step;
    g_reads.step = nullptr;
    step();
  }
  return g_reads.read(handle, buffer, length, got, status);
}

// Makes the watched entries the BRONVIK.DLL of this process (before the
// source binds it), over the real library at `realCopy` (a Windows path
// where the test installed it); false when that cannot be loaded.
inline bool Watch(const char* realCopy) {
  g_reads = Reads{};
  g_reads.real = LoadLibraryA(realCopy);
  if (!g_reads.real) return false;
  auto entry = [](const char* name) { return reinterpret_cast<void*>(GetProcAddress(g_reads.real, name)); };
  g_reads.open = reinterpret_cast<PFN_QX_Open>(entry("QX_Open"));
  g_reads.close = reinterpret_cast<PFN_QX_Close>(entry("QX_Close"));
  g_reads.command = reinterpret_cast<PFN_QX_Command>(entry("QX_Command"));
  g_reads.read = reinterpret_cast<PFN_QX_Read>(entry("QX_Read"));
  if (!g_reads.open || !g_reads.close || !g_reads.command || !g_reads.read) return false;
  const WH_EXPORT_ENTRY exports[] = {
      {"QX_Open", 0, reinterpret_cast<const void*>(&PassOpen)},
      {"QX_Close", 0, reinterpret_cast<const void*>(&PassClose)},
      {"QX_Command", 0, reinterpret_cast<const void*>(&PassCommand)},
      {"QX_Read", 0, reinterpret_cast<const void*>(&WatchedRead)},
  };
  WhModule_RegisterBuiltin("BRONVIK.DLL", exports, 4);
  return true;
}

inline void Unwatch() {
  WhModule_UnregisterBuiltin("BRONVIK.DLL");
  if (g_reads.real) FreeLibrary(g_reads.real);
  g_reads = Reads{};
}

// Runs `step` just before the nth read of the scanner from now.
inline void BeforeRead(int n, std::function<void()> step) {
  g_reads.count = 0;
  g_reads.at = n;
  g_reads.step = std::move(step);
}

// The second application: twainhost, in the machine root `root`, scans a
// page of the frame `frame` (inches "L,T,R,B") by file transfer into the
// Windows path `winPath`. Its exit status and output.
inline RunResult TransferPage(const std::string& buildOut, const std::string& root, const std::string& winPath,
                              const char* frame = "0,0,2,2") {
  return RunCommand("'" + buildOut + "/twainhost' --root '" + root + "' --source '" + kSource +
                    "' --app Second scan --xfer file --out '" + winPath + "' --frame " + frame + " 2>&1");
}

// The names of the files beside `linuxPath` that begin with its name and go
// on (the aside files a save left).
inline std::vector<std::string> Beside(const std::string& linuxPath) {
  const std::string folder = linuxPath.substr(0, linuxPath.rfind('/'));
  const std::string name = linuxPath.substr(linuxPath.rfind('/') + 1);
  std::vector<std::string> found;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      const std::string n = e->d_name;
      if (n.size() > name.size() && strncasecmp(n.c_str(), name.c_str(), name.size()) == 0) found.push_back(n);
    }
    closedir(dir);
  }
  return found;
}

}  // namespace second_application
