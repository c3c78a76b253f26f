// Finding files, short names and SearchPath.
//
// FindFirstFile lists a folder in a stable order: "." and ".." first (not in
// a drive's root folder), then the entries sorted by name without regard to
// case (ties by byte order).
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "files.h"

namespace wh {
namespace {

// Windows wildcard matching without regard to case; "*.*" matches every name
// and a pattern ending in "." also matches names without an extension.
bool Match(const char* p, const char* n) {
  // An empty pattern matches only when the name is used up too.
  if (!*p) return !*n;
  if (*p == '*') {
    // '*' tries every remainder of the name, down to the empty one at its end, so it matches zero
    // or more characters; "a*c" against "abc" tries "bc", then "c", which matches.
    for (const char* k = n;; k++) {
      if (Match(p + 1, k)) return true;
      if (!*k) return false;
    }
  }
  // '?' takes one character, or none once the name has ended, so "ab?" also matches "ab".
  if (*p == '?') return *n ? Match(p + 1, n + 1) : Match(p + 1, n);
  if (*p == '.' && !*n) return Match(p + 1, n);  // "name." and "*." match names without a dot
  // Bytes go through unsigned char so that values above 127 reach tolower as valid non-negative
  // values.
  return tolower((unsigned char)*p) == tolower((unsigned char)*n) && Match(p + 1, n + 1);
}

bool MatchName(const std::string& pattern, const std::string& name) {
  if (pattern == "*.*" || pattern == "*") return true;
  // For a name without a dot, a trailing ".*" is dropped and only the rest is matched, so
  // "read*.*" matches "readme".
  if (name.find('.') == std::string::npos && pattern.size() > 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0)
    return Match(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
  return Match(pattern.c_str(), name.c_str());
}

// Accepts bytes above space other than the listed separators and the dot; a space itself is
// refused and bytes above 0x7F pass.
bool ValidShortChar(unsigned char c) { return c > 0x20 && !strchr("\"*+,/:;<=>?[\\]|.", c); }

bool IsShortName(const std::string& n) {
  if (n == "." || n == "..") return true;
  size_t dot = n.find('.');
  std::string base = n.substr(0, dot), ext = dot == std::string::npos ? "" : n.substr(dot + 1);
  // The extension must hold no second dot, so "a.b.c" (extension "b.c") is not a short name.
  if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string::npos) return false;
  for (unsigned char c : base + ext)
    if (!ValidShortChar(c)) return false;
  return true;
}

// The name is split at its last dot, but a name whose only dot leads, like ".profile", keeps it
// all as base with no extension. Invalid characters are dropped and the rest is upper-cased, cut
// to six and three characters: "long file.html" gives "LONGFI" and "HTM".
std::string ShortStem(const std::string& n, std::string* ext) {
  size_t dot = n.rfind('.');
  std::string base = dot == std::string::npos || dot == 0 ? n : n.substr(0, dot);
  std::string e = dot == std::string::npos || dot == 0 ? "" : n.substr(dot + 1);
  std::string b6, e3;
  for (unsigned char c : base)
    if (ValidShortChar(c) && b6.size() < 6) b6 += (char)toupper(c);
  for (unsigned char c : e)
    if (ValidShortChar(c) && e3.size() < 3) e3 += (char)toupper(c);
  // A base made only of invalid characters becomes "_".
  if (b6.empty()) b6.push_back('_');
  *ext = e3;
  return b6;
}

// "." and ".." are left out so callers can place them themselves; a folder that cannot be opened
// gives an empty list.
std::vector<std::string> SortedEntries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  // Byte order breaks ties between names equal without case, so "A" sorts before "a" and the order
  // never depends on readdir.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    int c = strcasecmp(a.c_str(), b.c_str());
    return c ? c < 0 : a < b;
  });
  return names;
}

}  // namespace

// The 8.3 alias of an entry of a folder listed (in find order) as `names`:
// the name itself when it is a valid short name, else the first six
// characters, "~n" and the extension's first three, n counting the folder's
// long names with the same stem in listing order.
std::string ShortAliasIn(const std::vector<std::string>& names, const std::string& name) {
  if (IsShortName(name)) return name;
  std::string ext;
  std::string stem = ShortStem(name, &ext);
  int n = 0;
  // Short names get no alias and are skipped. Long names with the same stem and extension are
  // counted in listing order, stopping at `name`, so n is its rank: with "Long File A.txt" and
  // "long file b.txt" both give "LONGFI"/"TXT", and the second becomes "LONGFI~2.TXT".
  for (const auto& other : names) {
    if (IsShortName(other)) continue;
    std::string otherExt;
    if (ShortStem(other, &otherExt) == stem && otherExt == ext) {
      n++;
      if (other == name) break;
    }
  }
  // n is 0 only when `name` is not in `names`; it then gets "~1".
  std::string alias = stem + "~" + std::to_string(n ? n : 1);
  return ext.empty() ? alias : alias + "." + ext;
}

std::string ShortAlias(const std::string& dir, const std::string& name) {
  if (IsShortName(name)) return name;
  // The folder is listed only when an alias has to be numbered.
  return ShortAliasIn(SortedEntries(dir), name);
}

namespace {
// Lives in the handle table; `listing` is kept so that Fill numbers aliases from the same listing
// the matching used.
struct FindObject : Object {
  std::string dir;
  std::vector<std::string> listing;  // the whole folder, for short names
  std::vector<std::string> names;    // the matches
  size_t next = 0;
};

void Fill(const FindObject& find, const std::string& name, LPWIN32_FIND_DATAA data) {
  const std::string& dir = find.dir;
  memset(data, 0, sizeof *data);
  // "." stands for the folder itself and ".." for the folder with its last component cut off.
  std::string path = name == "." ? dir : name == ".." ? dir.substr(0, dir.rfind('/')) : dir + "/" + name;
  struct stat st {};
  stat(path.c_str(), &st);
  DWORD a = AttrGet(path);
  // When AttrGet reports the path missing, the entry is given FILE_ATTRIBUTE_DIRECTORY.
  data->dwFileAttributes = a == INVALID_FILE_ATTRIBUTES ? FILE_ATTRIBUTE_DIRECTORY : a;
  FILETIME t = UnixToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  // Creation, access and write times all come from the modification time.
  data->ftCreationTime = data->ftLastAccessTime = data->ftLastWriteTime = t;
  if (!S_ISDIR(st.st_mode)) {
    // The size is split into low and high 32-bit halves; folders keep the zero left by memset.
    data->nFileSizeLow = (DWORD)st.st_size;
    data->nFileSizeHigh = (DWORD)((unsigned long long)st.st_size >> 32);
  }
  CopyOut(name, data->cFileName, sizeof data->cFileName);
  std::string alias = name == "." || name == ".." ? name : ShortAliasIn(find.listing, name);
  // The alternate name stays empty whenever the name is already its own alias.
  if (alias != name) CopyOut(alias, data->cAlternateFileName, sizeof data->cAlternateFileName);
}
}  // namespace
}  // namespace wh

using namespace wh;

extern "C" {

WH_EXPORT HANDLE WINAPI FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  std::string full;
  if (!pattern || !data || !FullPath(pattern, full)) {
    SetError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::string winDir = DirName(full), mask = BaseName(full), dir;
  // A full path of three characters is a drive root such as "C:\", whose mask is empty.
  if (full.size() == 3) {  // "C:\" itself
    SetError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  struct stat st {};
  // A folder that does not map, does not exist or is not a directory gives ERROR_PATH_NOT_FOUND,
  // unlike ERROR_FILE_NOT_FOUND for a folder without matches.
  if (!MapFull(winDir, dir) || stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto find = std::make_shared<FindObject>();
  find->dir = dir;
  // A folder longer than "C:\" is no drive root, so "." and ".." are offered first.
  if (winDir.size() > 3)
    for (const char* dot : {".", ".."})
      if (MatchName(mask, dot)) find->names.push_back(dot);
  find->listing = SortedEntries(dir);
  for (const auto& n : find->listing) {
    // A mask without wildcards also matches an entry by its 8.3 alias, so "LONGFI~1.TXT" finds the
    // long name; masks with wildcards match long names only.
    if (MatchName(mask, n) ||
        (mask.find_first_of("*?") == std::string::npos && MatchName(mask, ShortAliasIn(find->listing, n))))
      find->names.push_back(n);
  }
  if (find->names.empty()) {
    SetError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  Fill(*find, find->names[0], data);
  // The first match goes out with the handle; FindNextFile continues from the second.
  find->next = 1;
  return HandleAdd(find);
}

WH_EXPORT BOOL WINAPI FindNextFileA(HANDLE h, LPWIN32_FIND_DATAA data) {
  auto find = HandleAs<FindObject>(h);
  if (!find || !data) {
    SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Once the matches are used up, each further call fails with ERROR_NO_MORE_FILES.
  if (find->next >= find->names.size()) {
    SetError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  Fill(*find, find->names[find->next++], data);
  return TRUE;
}

WH_EXPORT BOOL WINAPI FindClose(HANDLE h) {
  // Handles of any other kind are refused and stay open.
  if (!HandleAs<FindObject>(h)) {
    SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(h);
}

WH_EXPORT DWORD WINAPI GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size) {
  std::string full;
  if (!longPath || !FullPath(longPath, full)) {
    SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string linuxPath;
  struct stat st {};
  if (!MapFull(full, linuxPath) || stat(linuxPath.c_str(), &st) != 0) {
    SetError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  // Walk the mapped path: each component as found on disk, then its alias.
  std::string out = full.substr(0, 3);
  // cur is the drive's folder under the root; rest is what follows it, starting with '/', which i
  // = 1 skips.
  std::string cur = Root() + "/" + std::string(1, full[0]);
  std::string rest = linuxPath.substr(cur.size());
  size_t i = 1;
  bool first = true;
  // Each component's alias is taken in the folder built so far; empty components from doubled
  // slashes are skipped.
  while (i <= rest.size() && !rest.empty()) {
    size_t j = rest.find('/', i);
    if (j == std::string::npos) j = rest.size();
    std::string name = rest.substr(i, j - i);
    i = j + 1;
    if (name.empty()) continue;
    if (!first) out += "\\";
    out += ShortAlias(cur, name);
    cur += "/" + name;
    first = false;
  }
  // Too small a buffer writes nothing and returns the size needed, NUL included.
  if (!shortPath || size < out.size() + 1) return (DWORD)out.size() + 1;
  return CopyOut(out, shortPath, size);
}

WH_EXPORT DWORD WINAPI SearchPathA(LPCSTR path, LPCSTR file, LPCSTR extension, DWORD size, LPSTR buffer,
                                   LPSTR* filePart) {
  if (!file || !*file) {
    SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string name = file;
  // The extension is added only when the file's last component has no dot.
  if (extension && BaseName(name).find('.') == std::string::npos) name += extension;
  std::vector<std::string> dirs;
  if (path) {
    std::string p = path;
    size_t i = 0;
    // The list is split at ';', and empty entries such as in ";;" are skipped.
    while (i <= p.size()) {
      size_t j = p.find(';', i);
      if (j == std::string::npos) j = p.size();
      if (j > i) dirs.push_back(p.substr(i, j - i));
      i = j + 1;
    }
  } else {
    // Without a list, the folders are searched in this order: the program's folder, the current,
    // system and Windows folders.
    dirs = {DirName(ImagePath()), CurrentDir(), SystemDir(), WindowsDir()};
  }
  for (const auto& d : dirs) {
    std::string full, linuxPath;
    if (!FullPath(JoinWin(d, name), full) || !MapFull(full, linuxPath)) continue;
    struct stat st {};
    if (stat(linuxPath.c_str(), &st) != 0) continue;
    // The file name is taken from the mapped path, so the result carries its spelling on disk.
    std::string result = JoinWin(DirName(full), linuxPath.substr(linuxPath.rfind('/') + 1));
    if (!buffer || size < result.size() + 1) return (DWORD)result.size() + 1;
    DWORD n = CopyOut(result, buffer, size);
    // filePart points just past the last backslash, at the file name inside the buffer.
    if (filePart) *filePart = buffer + result.rfind('\\') + 1;
    return n;
  }
  SetError(ERROR_FILE_NOT_FOUND);
  return 0;
}

WH_EXPORT DWORD WINAPI SearchPathW(LPCWSTR path, LPCWSTR file, LPCWSTR extension, DWORD size, LPWSTR buffer,
                                   LPWSTR* filePart) {
  char out[MAX_PATH * 2];
  // Null arguments stay null so SearchPathA applies its own defaults.
  std::string p = path ? ToAnsi(path) : "", f = file ? ToAnsi(file) : "", e = extension ? ToAnsi(extension) : "";
  DWORD n = SearchPathA(path ? p.c_str() : nullptr, file ? f.c_str() : nullptr, extension ? e.c_str() : nullptr,
                        sizeof out, out, nullptr);
  if (!n) return 0;
  std::u16string w = ToWide(out);
  // The size is checked in wide characters after conversion, and the size needed returned counts
  // the NUL.
  if (!buffer || size < w.size() + 1) return (DWORD)w.size() + 1;
  memcpy(buffer, w.c_str(), (w.size() + 1) * sizeof(WCHAR));
  if (filePart) *filePart = buffer + w.rfind(u'\\') + 1;
  return (DWORD)w.size();
}

}  // extern "C"
