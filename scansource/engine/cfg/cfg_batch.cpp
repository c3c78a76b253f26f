#include "cfg/cfg_batch.h"

#include <stdio.h>
#include <string.h>

#include "util/util_save.h"
#include "winhost/win32.h"

namespace {

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Names compare without regard to case, as the profile functions compare them.
std::string Folded(const std::string& name) {
  std::string out = Trim(name);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string KeyOf(const std::string& line) { return Folded(line.substr(0, line.find('='))); }

// A list of zero-terminated strings as the profile functions answer it,
// with a buffer that grows until the list fits.
template <class Read>
std::vector<std::string> ReadList(Read read) {
  std::vector<char> buffer(4096);
  for (;;) {
    const DWORD got = read(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (got + 2 < buffer.size() || buffer.size() >= (64u << 20)) {
      std::vector<std::string> items;
      for (size_t at = 0; at < got;) {
        const size_t n = strnlen(buffer.data() + at, got - at);
        if (n) items.emplace_back(buffer.data() + at, n);
        at += n + 1;
      }
      return items;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

void Cfg_FullPath(const char* path, char* out, size_t size) {
  if (strchr(path, '\\') || strchr(path, '/') || strchr(path, ':')) {
    lstrcpynA(out, path, static_cast<int>(size));
    return;
  }
  char dir[MAX_PATH];
  UINT n = GetWindowsDirectoryA(dir, sizeof dir);
  if (n == 0 || n >= sizeof dir) dir[0] = 0;
  snprintf(out, size, "%s\\%s", dir, path);
}

// The file as the profile functions read it: each section once (a second
// section of the same name is never read), its key lines in order; comments
// and blank lines are not kept.
CfgBatch::CfgBatch(const char* path) {
  if (!path || !path[0]) return;
  char full[MAX_PATH * 2];
  Cfg_FullPath(path, full, sizeof full);
  path_ = full;
  const char* file = path_.c_str();
  const auto names =
      ReadList([file](char* b, DWORD n) { return GetPrivateProfileStringA(nullptr, nullptr, "", b, n, file); });
  for (const std::string& name : names) {
    Section& s = Find(name.c_str());
    if (!s.lines.empty()) continue;  // a second section of a name is never read
    s.lines = ReadList([&](char* b, DWORD n) { return GetPrivateProfileSectionA(name.c_str(), b, n, file); });
    for (size_t i = 0; i < s.lines.size(); ++i) s.index.emplace(KeyOf(s.lines[i]), i);
  }
}

CfgBatch::Section& CfgBatch::Find(const char* section) {
  const std::string want = Folded(section);
  for (Section& s : sections_)
    if (Folded(s.name) == want) return s;
  sections_.push_back(Section{section, {}, {}});
  return sections_.back();
}

void CfgBatch::Write(const char* section, const char* key, const char* value) {
  Section& into = Find(section);
  std::string line = std::string(key) + "=" + (value ? value : "");
  const auto at = into.index.emplace(Folded(key), into.lines.size());
  if (at.second)
    into.lines.push_back(std::move(line));
  else
    into.lines[at.first->second] = std::move(line);
}

void CfgBatch::WriteInt(const char* section, const char* key, int value) {
  char text[16];
  snprintf(text, sizeof text, "%d", value);
  Write(section, key, text);
}

int CfgBatch::Commit() {
  if (path_.empty()) return 0;
  std::string text;
  for (const Section& s : sections_) {
    if (!text.empty()) text += "\r\n";
    text += "[" + s.name + "]\r\n";
    for (const std::string& l : s.lines) text += l + "\r\n";
  }
  return Path_SaveWhole(path_.c_str(), text.data(), text.size());
}
