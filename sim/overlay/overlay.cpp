// The overlay library stand-in. Overlays live in the folder "OVERLAY" beside
// the library (the driver directory); getOverlaySize finds one by the name a
// job's settings block gives, as a name inside that folder or a full path
// into it, and ReadOverlay hands back its bytes. Names that would leave the
// folder find nothing.
//
// Settings come from the [overlay] section of <root>/sim.ini, read at every call:
//   size = N        getOverlaySize answers N whatever the file holds
//   read_fail = 1   ReadOverlay fills nothing and answers 0
// Every call is logged as a note: "getsize name=<name> size=<n>",
// "read size=<n> result=<r>".
#include <cstdint>
#include <cstdio>
#include <string>

#include "sim_files.h"
#include "winhost/host.h"
#include "winhost/win32.h"

namespace {

HINSTANCE g_self = nullptr;
std::string g_path;  // the overlay of the last getOverlaySize, "" for none
uint32_t g_size = 0;

BOOL WINAPI Entry(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_self = instance;
  return TRUE;
}

std::string Setting(const std::string& key) {
  const simsupport::Section section = simsupport::ReadSimSection("overlay");
  auto it = section.find(key);
  return it == section.end() ? "" : it->second;
}

void Log(const std::string& text) { WhLog_Add(WH_EV_NOTE, text.c_str(), "KVPCL6O", 0); }

std::string Folder() {
  char self[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(g_self, self, MAX_PATH);
  std::string path(self, n);
  size_t slash = path.rfind('\\');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1) + "OVERLAY\\";
}

// The overlay's path inside the folder, "" for a name that leaves it.
std::string Resolve(const std::string& folder, std::string name) {
  if (folder.empty() || name.empty()) return "";
  for (char& c : name)
    if (c == '/') c = '\\';
  if (name.size() > folder.size() && lstrcmpiA(name.substr(0, folder.size()).c_str(), folder.c_str()) == 0)
    name = name.substr(folder.size());
  size_t start = 0;
  while (true) {
    size_t end = name.find('\\', start);
    std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part.find_first_not_of(". ") == std::string::npos) return "";
    for (unsigned char c : part)
      if (c < 0x20 || std::string(":*?\"<>|").find(static_cast<char>(c)) != std::string::npos) return "";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return folder + name;
}

}  // namespace

WH_DLLMAIN(Entry)

extern "C" {

__attribute__((visibility("default"))) uint32_t getOverlaySize(const char* name) {
  std::string given = name ? name : "";
  g_path = Resolve(Folder(), given);
  g_size = 0;
  if (!g_path.empty()) {
    HANDLE h = CreateFileA(g_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      DWORD size = GetFileSize(h, nullptr);
      g_size = size == INVALID_FILE_SIZE ? 0 : size;
      CloseHandle(h);
    } else {
      g_path.clear();
    }
  }
  std::string forced = Setting("size");
  if (!forced.empty()) g_size = static_cast<uint32_t>(std::strtoul(forced.c_str(), nullptr, 0));
  Log("getsize name=" + given + " size=" + std::to_string(g_size));
  return g_size;
}

__attribute__((visibility("default"))) int32_t ReadOverlay(void* block) {
  int32_t result = 0;
  if (block && !g_path.empty() && Setting("read_fail") != "1") {
    HANDLE h = CreateFileA(g_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      DWORD read = 0;
      // Never more than the block the caller took for the size it was told.
      result = ReadFile(h, block, g_size, &read, nullptr) ? 1 : 0;
      CloseHandle(h);
    }
  }
  Log("read size=" + std::to_string(g_size) + " result=" + std::to_string(result));
  return result;
}

}  // extern "C"
