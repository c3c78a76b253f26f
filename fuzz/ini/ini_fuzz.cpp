// INI files as the profile functions read and rewrite them: the input is the
// whole file. Every section and key the file lists is looked up as text (in
// a roomy and in a tight buffer) and as an integer, and one value is then
// replaced in place and read back; no name or value holds a CR, and the
// write leaves every other value as it read.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "fuzz_root.h"
#include "winhost/win32.h"

namespace {

constexpr char kFile[] = "C:\\WINDOWS\\FUZZ.INI";
// Lookups past this many names add nothing and slow the fuzzer down.
constexpr int kMaxNames = 16;

// The names of a double-null list, at most kMaxNames of them.
std::vector<std::string> Names(const char* list, DWORD length) {
  std::vector<std::string> names;
  for (DWORD at = 0; at < length && list[at] && names.size() < kMaxNames;) {
    names.emplace_back(list + at);
    at += static_cast<DWORD>(names.back().size()) + 1;
  }
  return names;
}

struct Entry {
  std::string section, key, value;
};

void Check(bool ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "INI lookup: %s\n", what);
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzRoot_Enter();
  FuzzRoot_WriteFile(kFile, data, size);

  std::vector<char> big(4096, '#');
  DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", big.data(), static_cast<DWORD>(big.size()), kFile);
  Check(n < big.size(), "section list longer than its buffer");
  std::vector<Entry> entries;
  for (const std::string& section : Names(big.data(), n)) {
    Check(section.find('\r') == std::string::npos, "section name with a CR");
    std::vector<char> keys(4096, '#');
    DWORD k =
        GetPrivateProfileStringA(section.c_str(), nullptr, "", keys.data(), static_cast<DWORD>(keys.size()), kFile);
    Check(k < keys.size(), "key list longer than its buffer");
    for (const std::string& key : Names(keys.data(), k)) {
      Check(key.find('\r') == std::string::npos, "key name with a CR");
      char value[512];
      DWORD v = GetPrivateProfileStringA(section.c_str(), key.c_str(), "def", value, sizeof value, kFile);
      Check(v < sizeof value && value[v] == 0, "value not terminated at its count");
      Check(strchr(value, '\r') == nullptr, "value with a CR");
      entries.push_back(Entry{section, key, value});
      char tight[4];
      DWORD t = GetPrivateProfileStringA(section.c_str(), key.c_str(), "default", tight, sizeof tight, kFile);
      Check(t < sizeof tight && tight[t] == 0, "tight value not cut to its buffer");
      (void)GetPrivateProfileIntA(section.c_str(), key.c_str(), -7, kFile);
    }
    char sectionText[1024];
    (void)GetPrivateProfileSectionA(section.c_str(), sectionText, sizeof sectionText, kFile);
  }

  // Replacing a value keeps the file readable and the new value found.
  const std::vector<std::string> sections = Names(big.data(), n);
  const std::string section = sections.empty() ? "Fuzz" : sections.front();
  if (WritePrivateProfileStringA(section.c_str(), "FuzzKey", "42", kFile)) {
    Check(GetPrivateProfileIntA(section.c_str(), "FuzzKey", -1, kFile) == 42, "written value not read back");
    // Every other value reads as it did.
    for (const Entry& e : entries) {
      if (strcasecmp(e.key.c_str(), "FuzzKey") == 0) continue;
      char value[512];
      GetPrivateProfileStringA(e.section.c_str(), e.key.c_str(), "def", value, sizeof value, kFile);
      Check(e.value == value, "a write changed another value");
    }
  }
  return 0;
}
