// The layer's registry files: the input is the machine's HKEY_LOCAL_MACHINE
// hive file. Every key is walked (names, values and their data read through
// the A and W calls, each into a tight and a roomy buffer); then one value is
// written and deleted, which saves the hive twice, and the walk must read
// the same again.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_root.h"
#include "winhost/host.h"
#include "winhost/win32.h"

namespace {

// Deeper keys are left unwalked: the walk is the harness's, not the reader's.
constexpr int kMaxDepth = 40;
constexpr size_t kMaxKeys = 2000;

[[noreturn]] void Fail(const char* what, const std::string& detail = "") {
  fprintf(stderr, "registry file: %s %s\n", what, detail.c_str());
  abort();
}

void ReadValues(HKEY key, const std::string& path, std::string& listing) {
  for (DWORD i = 0;; ++i) {
    char name[512];
    DWORD nameSize = sizeof name, type = 0, dataSize = 0;
    LONG rc = RegEnumValueA(key, i, name, &nameSize, nullptr, &type, nullptr, &dataSize);
    if (rc == ERROR_NO_MORE_ITEMS) return;
    if (rc == ERROR_MORE_DATA) continue;  // a name longer than the buffer
    if (rc != ERROR_SUCCESS) Fail("RegEnumValueA failed in", path);
    if (nameSize >= sizeof name || name[nameSize] != 0) Fail("a value name without its terminator in", path);
    if (strlen(name) != nameSize) Fail("a listed value name holds a zero byte in", path);
    std::vector<BYTE> data(dataSize + 1, 0xA5);
    DWORD size = dataSize;
    type = 0;
    rc = RegQueryValueExA(key, name, nullptr, &type, data.data(), &size);
    if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) Fail("a listed value cannot be read:", path + "\\" + name);
    if (data[dataSize] != 0xA5) Fail("RegQueryValueExA wrote past the size it gave for", path + "\\" + name);
    BYTE tight[3];
    size = sizeof tight;
    (void)RegQueryValueExA(key, name, nullptr, &type, tight, &size);
    WCHAR wide[512];
    size = sizeof wide;
    DWORD wtype = 0;
    WCHAR wname[512];
    MultiByteToWideChar(CP_ACP, 0, name, -1, wname, 512);
    (void)RegQueryValueExW(key, wname, nullptr, &wtype, reinterpret_cast<BYTE*>(wide), &size);
    listing += "V " + path + "\\" + name + " " + std::to_string(type) + " " +
               std::string(reinterpret_cast<char*>(data.data()), dataSize) + "\n";
  }
}

void Walk(HKEY key, const std::string& path, int depth, std::string& listing, size_t& keys) {
  if (depth > kMaxDepth || ++keys > kMaxKeys) return;
  DWORD subKeys = 0, values = 0;
  (void)RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                         nullptr);
  ReadValues(key, path, listing);
  for (DWORD i = 0;; ++i) {
    char name[300];
    DWORD size = sizeof name;
    LONG rc = RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc == ERROR_MORE_DATA) continue;
    if (rc != ERROR_SUCCESS) Fail("RegEnumKeyExA failed in", path);
    char tight[2];
    (void)RegEnumKeyA(key, i, tight, sizeof tight);
    listing += "K " + path + "\\" + name + "\n";
    HKEY sub = nullptr;
    if (RegOpenKeyExA(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;  // a name the path rules refuse
    Walk(sub, path + "\\" + name, depth + 1, listing, keys);
    RegCloseKey(sub);
  }
}

std::string Listing() {
  std::string listing;
  size_t keys = 0;
  Walk(HKEY_LOCAL_MACHINE, "HKLM", 0, listing, keys);
  return listing;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzRoot_Enter();
  const std::string hive = std::string(WhRoot_Dir()) + "/registry/HKLM.reg";
  std::filesystem::create_directories(std::filesystem::path(hive).parent_path());
  {
    std::ofstream out(hive, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) Fail("cannot write", hive);
  }
  // The layer notices a replaced hive by its file's identity; a new root
  // selection makes sure this input is read whatever its size and time.
  WhRoot_Use(nullptr);
  FuzzRoot_Enter();
  const std::string before = Listing();

  // A value written and taken away again at the top of the hive: the hive
  // is saved twice and must read as it did.
  const char text[] = "written";
  if (RegSetValueExA(HKEY_LOCAL_MACHINE, "WinhostFuzzProbe", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                     sizeof text) != ERROR_SUCCESS)
    return 0;
  RegDeleteValueA(HKEY_LOCAL_MACHINE, "WinhostFuzzProbe");
  if (Listing() != before) Fail("the saved hive reads back different");
  return 0;
}
