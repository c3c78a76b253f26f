// INI files. Every write rewrites the file at once, so a write is seen by the
// very next read, also by other processes. Reads keep the parsed file and
// parse it again only when it changed (its stamp: inode, size, modification
// time) or the layer wrote to it. Rewrites keep every other line (comments,
// blank lines, other sections) where it was and keep the file's line endings.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "internal.h"

namespace {

// "[name]", built by appending (GCC 12 at -O3 warns falsely on "[" + string).
std::string SectionHeader(const char* section) {
  std::string header = "[";
  header += section;
  header += ']';
  return header;
}

enum Kind { kOther, kSection, kKey };
struct Line {
  std::string raw;
  Kind kind;
  std::string name;        // section or key name, blanks trimmed
  std::string value;       // text after '=', untrimmed
  std::string bytes = {};  // the line as it stands in the file with its ending; empty once rewritten
};
struct IniFile {
  std::vector<Line> lines;
  std::string eol = "\r\n";
  bool exists = false;
};

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The full Windows path of a profile file; a name without a folder means the Windows folder.
bool FullFile(const char* file, std::string& full) {
  if (!file || !*file || wh::BadName(file, false)) return false;
  std::string f = file;
  if (f.find_first_of("\\/:") == std::string::npos) f = wh::JoinWin(wh::WindowsDir(), f);
  return wh::FullPath(f, full);
}

bool ResolveFile(const char* file, std::string& linuxPath) {
  std::string full;
  return FullFile(file, full) && wh::MapFull(full, linuxPath);
}

// A line ends at CR-LF, LF or a lone CR, so no name or value holds a CR.
// New and rewritten lines take the ending of the file's first line (CR-LF
// for a lone CR, as Windows writes them).
IniFile Load(const std::string& path) {
  IniFile ini;
  std::string text;
  ini.exists = wh::ReadWholeFile(path, text);
  if (!ini.exists) return ini;
  size_t first = text.find_first_of("\r\n");
  ini.eol = first != std::string::npos && text[first] == '\n' ? "\n" : "\r\n";
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    size_t next = end == text.size() ? end : end + 1;
    if (end < text.size() && text[end] == '\r' && next < text.size() && text[next] == '\n') next++;
    std::string raw = text.substr(pos, end - pos);
    std::string bytes = text.substr(pos, next - pos);
    pos = next;
    Line line{raw, kOther, "", "", bytes};
    std::string t = Trim(raw);
    if (!t.empty() && t[0] == '[') {
      size_t close = t.find(']');
      line.kind = kSection;
      line.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    } else if (!t.empty() && t[0] != ';') {
      size_t eq = t.find('=');
      line.kind = kKey;
      line.name = Trim(t.substr(0, eq));
      line.value = eq == std::string::npos ? "" : t.substr(eq + 1);
    }
    ini.lines.push_back(std::move(line));
  }
  return ini;
}

bool Save(const std::string& path, const IniFile& ini) {
  // Lines nobody touched go back byte for byte; rewritten and new ones end
  // with the file's line ending.
  std::string text;
  bool open = false;  // the line before had no ending (the file's last line, with more after it now)
  for (const auto& l : ini.lines) {
    if (open) text += ini.eol;
    text += l.bytes.empty() ? l.raw + ini.eol : l.bytes;
    open = !l.bytes.empty() && l.bytes.back() != '\n' && l.bytes.back() != '\r';
  }
  DWORD error = 0;
  bool ok = wh::WriteFileAtomic(path, text, wh::Writer::kProgram, &error);
  wh::ForgetProfileFile(path);
  if (!ok) wh::SetError(error);
  return ok;
}

// ---- the parsed files, kept between reads ----
// Mapping a path (a look at every folder on the way) and parsing the file
// cost more than the read itself; a kept file costs one stat. A file that is
// not there is kept as missing while its folder does not change (creating or
// renaming an entry changes the folder's stamp); a file that goes is mapped
// again, since the name may then find another file.
struct Cached {
  std::string linuxPath;
  wh::FileStamp stamp;  // the file's, taken before it was read; for a missing file its folder's
  bool missing = false;
  IniFile ini;
};
constexpr size_t kCacheFiles = 64;  // beyond that the cache starts over
std::mutex g_cacheMutex;
std::map<std::string, Cached>& Cache() {
  static auto* c = new std::map<std::string, Cached>;  // keyed by root and full Windows path
  return *c;
}

std::string Folder(const std::string& linuxPath) { return linuxPath.substr(0, linuxPath.rfind('/')); }

// Runs `use` on the profile file as it is now (empty when there is none)
// with the cache locked, and answers what it answers.
template <class F>
auto WithIni(const char* file, F use) {
  static const IniFile kNone;
  std::string full;
  if (!FullFile(file, full)) return use(kNone);
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  auto& cache = Cache();
  std::string key = wh::Root() + '|' + wh::Upper(full);
  auto it = cache.find(key);
  if (it != cache.end()) {
    Cached& c = it->second;
    if (c.missing) {
      if (wh::FileStamp::Of(Folder(c.linuxPath)) == c.stamp) return use(kNone);
    } else if (wh::FileStamp now = wh::FileStamp::Of(c.linuxPath); now.size >= 0) {
      if (!(now == c.stamp)) c.stamp = now, c.ini = Load(c.linuxPath);
      return use(c.ini);
    }
    cache.erase(it);
  }
  if (cache.size() >= kCacheFiles) cache.clear();
  std::string path;
  if (!wh::MapFull(full, path)) return use(kNone);
  wh::FileStamp now = wh::FileStamp::Of(path);
  if (now.size < 0) {
    // Kept as missing with its folder's stamp taken before a second look:
    // whatever is made after that look changes the stamp.
    wh::FileStamp folder = wh::FileStamp::Of(Folder(path));
    if (!wh::MapFull(full, path)) return use(kNone);
    now = wh::FileStamp::Of(path);
    if (now.size < 0) {
      cache[key] = Cached{path, folder, true, IniFile{}};
      return use(kNone);
    }
  }
  Cached& c = cache[key] = Cached{path, now, false, Load(path)};
  return use(c.ini);
}

}  // namespace

namespace wh {
void ForgetProfileFile(const std::string& linuxPath) {
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  auto& cache = Cache();
  if (cache.empty()) return;
  // A file made under another spelling of a missing one's name is that file.
  for (auto it = cache.begin(); it != cache.end();)
    it = it->second.missing || it->second.linuxPath == linuxPath ? cache.erase(it) : ++it;
}

void ForgetProfileFiles() {
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  Cache().clear();
}
}  // namespace wh

namespace {

// [begin, end) of the section's body lines (after its header); begin = -1 when absent.
void FindSection(const IniFile& ini, const std::string& section, int& header, int& end) {
  header = -1;
  end = -1;
  std::string want = Trim(section);
  for (int i = 0; i < (int)ini.lines.size(); i++) {
    if (ini.lines[i].kind != kSection) continue;
    if (header >= 0) {
      end = i;
      return;
    }
    if (wh::SameNameNoCase(ini.lines[i].name, want)) header = i;
  }
  if (header >= 0) end = (int)ini.lines.size();
}

std::string CleanValue(const std::string& v) {
  std::string t = Trim(v);
  if (t.size() >= 2 && (t[0] == '"' || t[0] == '\'') && t.back() == t[0]) t = t.substr(1, t.size() - 2);
  return t;
}

// Looks a value up; false when the file, section or key is absent.
bool Lookup(const IniFile& ini, const std::string& section, const std::string& key, std::string& value) {
  int header, end;
  FindSection(ini, section, header, end);
  if (header < 0) return false;
  std::string want = Trim(key);
  for (int i = header + 1; i < end; i++)
    if (ini.lines[i].kind == kKey && wh::SameNameNoCase(ini.lines[i].name, want)) {
      value = CleanValue(ini.lines[i].value);
      return true;
    }
  return false;
}

// A result: a single string (cut to size-1 characters) or a list of strings,
// each NUL-terminated, plus a final NUL (cut answers size-2).
struct Result {
  std::string text;
  bool list;
};

DWORD CopyResultA(const Result& r, char* out, DWORD size) {
  if (!out || size == 0) return 0;
  if (!r.list) return wh::CopyOut(r.text, out, size);
  if (r.text.size() + 1 <= size) {
    memcpy(out, r.text.data(), r.text.size());
    out[r.text.size()] = 0;
    if (r.text.empty() && size > 1) out[1] = 0;
    return (DWORD)r.text.size();
  }
  if (size < 2) {
    out[0] = 0;
    return 0;
  }
  memcpy(out, r.text.data(), size - 2);
  out[size - 2] = 0;
  out[size - 1] = 0;
  return size - 2;
}

DWORD CopyResultW(const Result& r, WCHAR* out, DWORD size) {
  std::u16string wide = wh::ToWide(r.text.data(), (int)r.text.size());
  if (!out || size == 0) return 0;
  if (!r.list) {
    DWORD n = (DWORD)std::min<size_t>(wide.size(), size - 1);
    memcpy(out, wide.data(), n * sizeof(WCHAR));
    out[n] = 0;
    return n;
  }
  if (wide.size() + 1 <= size) {
    memcpy(out, wide.data(), wide.size() * sizeof(WCHAR));
    out[wide.size()] = 0;
    if (wide.empty() && size > 1) out[1] = 0;
    return (DWORD)wide.size();
  }
  if (size < 2) {
    out[0] = 0;
    return 0;
  }
  memcpy(out, wide.data(), (size - 2) * sizeof(WCHAR));
  out[size - 2] = 0;
  out[size - 1] = 0;
  return size - 2;
}

Result GetString(const IniFile& ini, const char* section, const char* key, const char* def) {
  if (!section) {
    Result r{"", true};
    for (const auto& l : ini.lines)
      if (l.kind == kSection) r.text += l.name + '\0';
    return r;
  }
  if (!key) {
    Result r{"", true};
    int header, end;
    FindSection(ini, section, header, end);
    for (int i = header + 1; header >= 0 && i < end; i++)
      if (ini.lines[i].kind == kKey) r.text += ini.lines[i].name + '\0';
    return r;
  }
  std::string value;
  if (Lookup(ini, section, key, value)) return Result{value, false};
  std::string d = def ? def : "";
  size_t last = d.find_last_not_of(' ');
  d = last == std::string::npos ? "" : d.substr(0, last + 1);  // the default loses trailing blanks
  return Result{d, false};
}

Result GetString(const char* section, const char* key, const char* def, const char* file) {
  return WithIni(file, [&](const IniFile& ini) { return GetString(ini, section, key, def); });
}

UINT ParseInt(const std::string& v) {
  size_t i = 0;
  while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) i++;
  bool negative = i < v.size() && v[i] == '-';
  if (negative || (i < v.size() && v[i] == '+')) i++;
  // Numbers beyond the 32-bit range saturate, as the C library's strtol does there.
  const long long limit = negative ? 2147483648LL : 2147483647LL;
  long long n = 0;
  for (; i < v.size() && isdigit((unsigned char)v[i]); i++) n = std::min(limit, n * 10 + (v[i] - '0'));
  return (UINT)(INT)(negative ? -n : n);
}

UINT GetInt(const char* section, const char* key, INT def, const char* file) {
  if (!section || !key) return (UINT)def;
  return WithIni(file, [&](const IniFile& ini) {
    std::string value;
    return Lookup(ini, section, key, value) ? ParseInt(value) : (UINT)def;
  });
}

// Writers of one file take turns through a lock file kept out of the folders programs list.
std::string LockFor(const std::string& path) {
  char name[40];
  snprintf(name, sizeof name, "ini-%016zx", std::hash<std::string>{}(path));
  return wh::Root() + "/winhost/locks/" + name;
}

bool Writable(const std::string& path) {
  size_t slash = path.rfind('/');
  struct stat st {};
  return slash != std::string::npos && stat(path.substr(0, slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The file a write to `section` of `file` goes to; false with the error set
// without a section, for a name that cannot be written, or at the fault point.
bool WriteTarget(const char* section, const char* file, std::string& path) {
  if (!section || !ResolveFile(file, path) || !Writable(path) || WhFault_Check("WritePrivateProfileString")) {
    wh::SetError(file && wh::BadName(file, false) ? ERROR_INVALID_NAME : ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

// One change to `section` of `file` under the file's writer lock: `edit`
// gets the file read afresh and the section's header line and end (header
// -1 when there is none) and answers whether it changed the file, which is
// then saved.
template <class F>
BOOL EditSection(const char* section, const char* file, F&& edit) {
  std::string path;
  if (!WriteTarget(section, file, path)) return FALSE;
  wh::FileLock guard(LockFor(path), wh::FileLock::kTransient);
  IniFile ini = Load(path);
  int header, end;
  FindSection(ini, section, header, end);
  return edit(ini, header, end) ? Save(path, ini) : TRUE;
}

// The end of a section's lines before the blank lines that part it from the next.
int BodyEnd(const IniFile& ini, int header, int end) {
  while (end > header + 1 && Trim(ini.lines[end - 1].raw).empty()) end--;
  return end;
}

// A new section at the end of the file, parted from what comes before by a blank line.
void AppendSection(IniFile& ini, const char* section) {
  if (!ini.lines.empty() && !Trim(ini.lines.back().raw).empty()) ini.lines.push_back(Line{"", kOther, "", ""});
  ini.lines.push_back(Line{SectionHeader(section), kSection, Trim(section), ""});
}

BOOL WriteString(const char* section, const char* key, const char* value, const char* file) {
  if (!section && !key && !value) return TRUE;  // flushes: every write is already on disk
  return EditSection(section, file, [&](IniFile& ini, int header, int end) {
    if (!key) {  // deletes the section
      if (header >= 0) ini.lines.erase(ini.lines.begin() + header, ini.lines.begin() + end);
      return true;
    }
    std::string want = Trim(key);
    if (header >= 0) {
      for (int i = header + 1; i < end; i++) {
        if (ini.lines[i].kind == kKey && wh::SameNameNoCase(ini.lines[i].name, want)) {
          if (!value) {
            ini.lines.erase(ini.lines.begin() + i);
          } else {
            ini.lines[i].raw = std::string(key) + "=" + value;
            ini.lines[i].value = value;
            ini.lines[i].bytes.clear();
          }
          return true;
        }
      }
      if (!value) return false;
      // A new key goes after the section's last non-blank line.
      int at = BodyEnd(ini, header, end);
      ini.lines.insert(ini.lines.begin() + at, Line{std::string(key) + "=" + value, kKey, want, value});
      return true;
    }
    if (!value) return false;
    AppendSection(ini, section);
    ini.lines.push_back(Line{std::string(key) + "=" + value, kKey, want, value});
    return true;
  });
}

DWORD GetSection(const char* section, Result& r, const char* file) {
  r = Result{"", true};
  if (!section) return 0;
  return WithIni(file, [&](const IniFile& ini) {
    int header, end;
    FindSection(ini, section, header, end);
    for (int i = header + 1; header >= 0 && i < end; i++)
      if (ini.lines[i].kind == kKey) r.text += Trim(ini.lines[i].raw) + '\0';
    return (DWORD)1;
  });
}

BOOL WriteSection(const char* section, const char* data, const char* file) {
  return EditSection(section, file, [&](IniFile& ini, int header, int end) {
    std::vector<Line> body;
    for (const char* p = data; p && *p; p += strlen(p) + 1) {
      std::string raw = p;
      size_t eq = raw.find('=');
      body.push_back(Line{raw, kKey, Trim(raw.substr(0, eq)), eq == std::string::npos ? "" : raw.substr(eq + 1)});
    }
    if (header >= 0) {
      // Keep the blank lines that separate this section from the next one.
      int bodyEnd = BodyEnd(ini, header, end);
      if (!data) {
        ini.lines.erase(ini.lines.begin() + header, ini.lines.begin() + end);
      } else {
        ini.lines.erase(ini.lines.begin() + header + 1, ini.lines.begin() + bodyEnd);
        ini.lines.insert(ini.lines.begin() + header + 1, body.begin(), body.end());
      }
      return true;
    }
    if (!data) return false;
    AppendSection(ini, section);
    ini.lines.insert(ini.lines.end(), body.begin(), body.end());
    return true;
  });
}

struct A {
  std::string s;
  bool null;
  explicit A(LPCWSTR w) : s(w ? wh::ToAnsi(w) : ""), null(!w) {}
  const char* c() const { return null ? nullptr : s.c_str(); }
};
}  // namespace

extern "C" {

WH_EXPORT DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, DWORD size,
                                                LPCSTR file) {
  return CopyResultA(GetString(section, key, def, file), buffer, size);
}

WH_EXPORT DWORD WINAPI GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR def, LPWSTR buffer, DWORD size,
                                                LPCWSTR file) {
  A s(section), k(key), d(def), f(file);
  return CopyResultW(GetString(s.c(), k.c(), d.c(), f.c()), buffer, size);
}

WH_EXPORT UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT def, LPCSTR file) {
  return GetInt(section, key, def, file);
}

WH_EXPORT UINT WINAPI GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT def, LPCWSTR file) {
  A s(section), k(key), f(file);
  return GetInt(s.c(), k.c(), def, f.c());
}

WH_EXPORT BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  return WriteString(section, key, value, file);
}

WH_EXPORT BOOL WINAPI WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file) {
  A s(section), k(key), v(value), f(file);
  return WriteString(s.c(), k.c(), v.c(), f.c());
}

WH_EXPORT DWORD WINAPI GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR file) {
  Result r;
  GetSection(section, r, file);
  return CopyResultA(r, buffer, size);
}

WH_EXPORT BOOL WINAPI WritePrivateProfileSectionA(LPCSTR section, LPCSTR data, LPCSTR file) {
  return WriteSection(section, data, file);
}

WH_EXPORT DWORD WINAPI GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, DWORD size) {
  return GetPrivateProfileStringA(section, key, def, buffer, size, "WIN.INI");
}

WH_EXPORT UINT WINAPI GetProfileIntA(LPCSTR section, LPCSTR key, INT def) {
  return GetPrivateProfileIntA(section, key, def, "WIN.INI");
}

WH_EXPORT BOOL WINAPI WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value) {
  return WritePrivateProfileStringA(section, key, value, "WIN.INI");
}

}  // extern "C"
