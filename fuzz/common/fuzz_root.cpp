/*
 * Keeps one machine root per process, made on first entry in a fresh temporary folder and laid out
 * for the given OS code. Each entry makes it current again and resets the virtual clock, faults,
 * scripted message boxes and log, so every input starts from the same host state. An exit handler
 * removes the folder. The file helpers map Windows paths through the root, and any failure aborts.
 */
#include "fuzz_root.h"

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "winhost/host.h"
#include "winhost/win32.h"

namespace fs = std::filesystem;

namespace {

// Empty until the first FuzzRoot_Enter; its emptiness is also what makes the root only once.
std::string g_root;

[[noreturn]] void Die(const char* what, const std::string& detail) {
  fprintf(stderr, "fuzz root: %s %s\n", what, detail.c_str());
  abort();
}

// The root stops being current before its folder is deleted; errors from the removal are ignored.
void RemoveRoot() {
  WhRoot_Use(nullptr);
  std::error_code ec;
  fs::remove_all(g_root, ec);
}

}  // namespace

void FuzzRoot_Enter(const char* osCode) {
  if (g_root.empty()) {
    const char* tmp = getenv("TMPDIR");
    // mkdtemp replaces the trailing six X's in place, so it needs a writable, zero-ended copy.
    std::string pattern = std::string((tmp && *tmp) ? tmp : "/tmp") + "/winhost-fuzz-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) Die("cannot make a temporary folder from", pattern);
    g_root = buf.data();
    if (!WhRoot_Create(g_root.c_str(), osCode)) Die("cannot lay out a root in", g_root);
    atexit(RemoveRoot);
  }
  if (!WhRoot_Use(g_root.c_str())) Die("cannot use the root", g_root);
  WhClock_UseVirtual(0);
  WhClock_SetPollStep(1);
  WhFault_ClearAll();
  WhMsgBox_ClearScript();
  WhLog_Clear();
  WhProcess_SetCurrentDirectory("C:\\");
}

std::string FuzzRoot_MapPath(const char* winPath) {
  char out[4096];
  // A return of zero is a failed mapping; otherwise n is the mapped path's length.
  DWORD n = WhRoot_MapPath(winPath, out, sizeof out);
  if (!n) Die("cannot map", winPath);
  return std::string(out, n);
}

void FuzzRoot_WriteFile(const char* winPath, const uint8_t* data, size_t size) {
  const std::string path = FuzzRoot_MapPath(winPath);
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  // Checked after close, so a failed open, write or flush all abort here.
  if (!out.good()) Die("cannot write", path);
}

void FuzzRoot_InstallFile(const char* linuxPath, const char* winPath) {
  std::ifstream in(linuxPath, std::ios::binary);
  if (!in) Die("cannot read", linuxPath);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  FuzzRoot_WriteFile(winPath, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void FuzzRoot_InstallBuilt(const char* file, const char* winPath) {
  const char* given = getenv("WH_BUILD_OUT");
  std::error_code ec;
  // Without WH_BUILD_OUT, /b/build/fuzz/dib_fuzz gives /b/build/out.
  const fs::path out =
      given && *given ? fs::path(given) : fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "out";
  FuzzRoot_InstallFile((out / file).c_str(), winPath);
}
