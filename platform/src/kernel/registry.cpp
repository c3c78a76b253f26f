// The registry: HKEY_LOCAL_MACHINE and the current user's HKEY_CURRENT_USER
// as hive files under <root>/registry. Every call re-reads the hive when
// another process has replaced it (one stat tells); a call that changes it
// locks the hive file, reads it again if needed, and writes it back
// atomically, so all processes of a root share one registry. Reads take no
// lock: a hive is only ever replaced whole (a rename), so a reader sees the
// old or the new one. The parsed hive's file is kept open, so that its inode
// cannot be given to a later version of the file and pass for it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "internal.h"

namespace {

// data holds the bytes as written; wide records how string data is encoded, and ValueBytes
// converts between the two forms on read.
struct Value {
  std::string name;
  DWORD type;
  std::string data;
  bool wide;  // string data stored as UTF-16 (written through a W call)
};

// A node of the hive tree; key and value names are compared without regard to case, and subkeys
// keep the order they were added in.
struct Key {
  std::string name;
  std::vector<Value> values;
  std::vector<std::unique_ptr<Key>> subkeys;

  Key* Find(const std::string& n) const {
    for (const auto& k : subkeys)
      if (wh::SameNameNoCase(k->name, n)) return k.get();
    return nullptr;
  }
  // The subkey `n`, added when missing (then *added is set).
  Key* Child(const std::string& n, bool* added) {
    // *added is only ever set, never cleared, so over a whole path it ends true if any step was
    // added.
    if (Key* k = Find(n)) return k;
    subkeys.push_back(std::make_unique<Key>());
    subkeys.back()->name = n;
    *added = true;
    return subkeys.back().get();
  }
  Value* FindValue(const std::string& n) {
    for (auto& v : values)
      if (wh::SameNameNoCase(v.name, n)) return &v;
    return nullptr;
  }
  // Orders by lstrcmpiA, without regard to case, so enumeration indexes do not depend on the order
  // keys sit in the file; rebuilt on each call.
  std::vector<Key*> Sorted() const {
    std::vector<Key*> out;
    for (const auto& k : subkeys) out.push_back(k.get());
    std::sort(out.begin(), out.end(), [](Key* a, Key* b) { return lstrcmpiA(a->name.c_str(), b->name.c_str()) < 0; });
    return out;
  }
};

// file is empty until a Session picks the hive path, and stays empty while wh::HivePath gives
// nothing; Session::Ok is then false.
struct Hive {
  std::string file;
  Key root;
  wh::FileStamp stamp;  // of the file the root was read from or written to
  int held = -1;        // that file, kept open
  // Closes the descriptor held before; Hold(-1) only lets go of it.
  void Hold(int fd) {
    if (held >= 0) close(held);
    held = fd;
  }
};

// A hive replaced by a rename has a new inode, so its stamp differs even when size and time match.
wh::FileStamp StampOf(const struct stat& st) {
  return wh::FileStamp{(unsigned long long)st.st_ino, (long long)st.st_size, (long long)st.st_mtim.tv_sec,
                       (long long)st.st_mtim.tv_nsec};
}

// Recursive because a Session holds it for the whole call while helpers such as NewHandle lock it
// again on the same thread.
std::recursive_mutex g_mutex;
Hive g_hives[2];  // 0 HKLM, 1 HKCU

// Holds the key's path, not a Key pointer, because each re-read of the hive rebuilds the tree;
// value calls on a handle whose key was deleted report 1018.
struct KeyHandle {
  int hive;
  std::vector<std::string> path;
  REGSAM access;
};
std::map<uint32_t, KeyHandle> g_keys;
// Handle values start at 0x1000 and step by 4, far below the predefined values at 0x80000000.
uint32_t g_nextKey = 0x1000;

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Only bytes 0x21 to 0x7E other than '%' pass through, so an escaped name holds no space or
// newline, the separators Parse splits on: "My App" becomes "My%20App".
std::string Escape(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c > 0x20 && c < 0x7F && c != '%') {
      out += (char)c;
    } else {
      char buf[4];
      snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// A '%' needs two characters after it to be decoded; one nearer the end is copied as is.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out += (char)strtol(s.substr(i + 1, 2).c_str(), nullptr, 16);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Empty parts are skipped, so "A\\B\" and "A\B" both give A, B and an empty path gives no parts.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('\\', i);
    if (j == std::string::npos) j = path.size();
    if (j > i) parts.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

// Writes one "K <path>" line per key, depth first, each followed by its "V <type>[w] <name> <hex>"
// lines, with "-" for empty data; the root's line has an empty path. A REG_SZ value Ver holding
// "hi" and its terminator is written as "V 1 Ver 686900".
void Serialize(const Key& k, const std::string& path, std::string& out) {
  out += "K " + Escape(path) + "\n";
  for (const auto& v : k.values) {
    static const char hex[] = "0123456789abcdef";
    std::string h;
    for (unsigned char c : v.data) {
      h += hex[c >> 4];
      h += hex[c & 15];
    }
    out += "V " + std::to_string(v.type) + (v.wide ? "w " : " ") + Escape(v.name) + " " + (h.empty() ? "-" : h) + "\n";
  }
  for (const auto& s : k.subkeys) Serialize(*s, path.empty() ? s->name : path + "\\" + s->name, out);
}

// Each K line starts again from the root and creates the path as needed, so a key's parent need
// not come first; V lines go to the key of the last K line. The header line and any line of fewer
// than two characters are ignored.
void Parse(const std::string& text, Key& root) {
  root.values.clear();
  root.subkeys.clear();
  Key* cur = &root;
  wh::ForEachLine(text, [&](std::string line) {
    if (line.size() < 2) return;
    if (line[0] == 'K') {
      cur = &root;
      bool added = false;
      for (const auto& part : SplitPath(Unescape(line.substr(2)))) cur = cur->Child(part, &added);
    } else if (line[0] == 'V') {
      // a ends the type field and b the name; a V line without both spaces is dropped.
      size_t a = line.find(' ', 2), b = a == std::string::npos ? a : line.find(' ', a + 1);
      if (b == std::string::npos) return;
      std::string typeText = line.substr(2, a - 2);
      Value v;
      v.wide = !typeText.empty() && typeText.back() == 'w';
      v.type = (DWORD)strtoul(typeText.c_str(), nullptr, 10);
      v.name = Unescape(line.substr(a + 1, b - a - 1));
      std::string h = line.substr(b + 1);
      // A name with a zero byte in it (a damaged file's "%00") could be listed
      // but never asked for or deleted: the line is dropped.
      if (v.name.find('\0') != std::string::npos) return;
      // Hex digits are taken in pairs; an odd last digit is ignored.
      if (h != "-")
        for (size_t i = 0; i + 1 < h.size(); i += 2) v.data += (char)strtol(h.substr(i, 2).c_str(), nullptr, 16);
      // A key holds one value per name: a repeated name replaces the earlier one.
      if (Value* same = cur->FindValue(v.name))
        *same = std::move(v);
      else
        cur->values.push_back(std::move(v));
    }
  });
}

// Brings the hive up to date with its file: the stamp read from the very
// descriptor the text is read from, so the two always belong together.
void Refresh(Hive& h) {
  struct stat st {};
  // One stat whose stamp matches the held one means no other process replaced the file, and
  // nothing is read.
  if (stat(h.file.c_str(), &st) == 0 && StampOf(st) == h.stamp) return;
  int fd = open(h.file.c_str(), O_RDONLY | O_CLOEXEC);
  // A missing or unreadable file reads as an empty hive; the zero stamp makes the next call try
  // the file again.
  if (fd < 0 || fstat(fd, &st) != 0) {
    if (fd >= 0) close(fd);
    h.root.values.clear();
    h.root.subkeys.clear();
    h.stamp = wh::FileStamp{};
    h.Hold(-1);
    return;
  }
  std::string text;
  char buf[65536];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, (size_t)n);
  Parse(text, h.root);
  h.stamp = StampOf(st);
  h.Hold(fd);
}

// Writes the hive back; on failure (a full disk) the file stays as it was and
// the next call reads it again, so the change is gone as the error says.
LONG Save(Hive& h) {
  std::string text = "WHREG1\n";
  Serialize(h.root, "", text);
  DWORD error = 0;
  if (!wh::WriteFileAtomic(h.file, text, wh::Writer::kProgram, &error)) {
    h.stamp = wh::FileStamp{};
    return (LONG)error;
  }
  // Written under the lock: the file there is the one just written.
  struct stat st {};
  // Stamping the new file lets the next Refresh in this process skip re-parsing its own write.
  int fd = open(h.file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0 && fstat(fd, &st) == 0) {
    h.stamp = StampOf(st);
    h.Hold(fd);
  } else {
    if (fd >= 0) close(fd);
    h.stamp = wh::FileStamp{};
  }
  return ERROR_SUCCESS;
}

// One registry call: the hive current for its duration, and locked for a
// call that changes it.
class Session {
 public:
  // guard_ is declared first, so g_mutex is taken before the constructor body reads hive_ and
  // released only after the destructor's Commit and the file lock.
  enum Mode { kRead, kChange };
  Session(int hive, Mode mode) : hive_(g_hives[hive]) {
    std::string file = wh::HivePath(hive == 1);
    // A path different from the one held resets the stamp, so Refresh reads the new file.
    if (file != hive_.file) {
      hive_.file = file;
      hive_.stamp = wh::FileStamp{};
    }
    if (!file.empty()) {
      // The file lock comes before Refresh, so a change is made to the latest hive and no other
      // process writes between read and save.
      if (mode == kChange) lock_ = std::make_unique<wh::FileLock>(file + ".lock");
      Refresh(hive_);
    }
  }
  ~Session() { Commit(); }
  // Saves a changed hive; the call's answer.
  LONG Commit() {
    if (!dirty_ || hive_.file.empty()) return ERROR_SUCCESS;
    dirty_ = false;
    return Save(hive_);
  }
  // False when the hive has no file; callers then answer ERROR_FILE_NOT_FOUND or 1018.
  bool Ok() const { return !hive_.file.empty(); }
  Key* Find(const std::vector<std::string>& path) {
    Key* k = &hive_.root;
    for (const auto& p : path)
      if (!(k = k->Find(p))) return nullptr;
    return k;
  }
  // Marks the session dirty only when some part of the path was added, so creating an existing
  // path writes nothing.
  Key* Create(const std::vector<std::string>& path, bool* created) {
    Key* k = &hive_.root;
    *created = false;
    for (const auto& p : path) k = k->Child(p, created);
    if (*created) dirty_ = true;
    return k;
  }
  void Touch() { dirty_ = true; }

 private:
  std::lock_guard<std::recursive_mutex> guard_{g_mutex};
  Hive& hive_;
  std::unique_ptr<wh::FileLock> lock_;
  bool dirty_ = false;
};

// Resolves a key handle and a sub-key path to a hive and a full path.
LONG Resolve(HKEY key, const char* subKey, int& hive, std::vector<std::string>& path, REGSAM* access) {
  // Predefined values: 0x80000002 is hive 0, 0x80000001 hive 1, and 0x80000000 hive 0 under
  // Software\Classes, all with KEY_ALL_ACCESS. Any other value must be an open handle, and one
  // wider than 32 bits is refused so its low half cannot pass for one.
  uint32_t h = (uint32_t)(uintptr_t)key;
  path.clear();
  if (access) *access = KEY_ALL_ACCESS;
  if (h == 0x80000002u) {
    hive = 0;
  } else if (h == 0x80000001u) {
    hive = 1;
  } else if (h == 0x80000000u) {
    hive = 0;
    path = {"Software", "Classes"};
  } else {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    auto it = g_keys.find(h);
    if ((uintptr_t)key > 0xFFFFFFFFu || it == g_keys.end()) return ERROR_INVALID_HANDLE;
    hive = it->second.hive;
    path = it->second.path;
    if (access) *access = it->second.access;
  }
  // subKey parts are appended to the handle's path: a handle on Software plus "A\B" gives
  // Software, A, B.
  if (subKey)
    for (const auto& p : SplitPath(subKey)) path.push_back(p);
  return ERROR_SUCCESS;
}

// The text fault checks match against, such as "HKLM\Software\X".
std::string PointName(int hive, const std::vector<std::string>& path) {
  std::string s = hive ? "HKCU" : "HKLM";
  for (const auto& p : path) s += "\\" + p;
  return s;
}

HKEY NewHandle(int hive, const std::vector<std::string>& path, REGSAM access) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  uint32_t h = g_nextKey;
  g_nextKey += 4;
  g_keys[h] = KeyHandle{hive, path, access};
  return (HKEY)(uintptr_t)h;
}

// The requested access is stored on the handle unchecked; it later gates SetValue and DeleteValue.
// The fault check runs before the hive is read.
LONG OpenKey(HKEY key, const char* subKey, REGSAM access, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  int hive;
  std::vector<std::string> path;
  LONG r = Resolve(key, subKey, hive, path, nullptr);
  if (r) return r;
  if (WhFault_CheckArg("RegOpenKeyEx", PointName(hive, path).c_str())) return ERROR_ACCESS_DENIED;
  Session s(hive, Session::kRead);
  if (!s.Ok() || !s.Find(path)) return ERROR_FILE_NOT_FOUND;
  *result = NewHandle(hive, path, access);
  return ERROR_SUCCESS;
}

// A first read-only pass finds an existing key without the file lock; only a missing key takes it.
// If another process creates the key between the passes, Create finds it, nothing is saved and the
// disposition reports an opened key.
LONG CreateKey(HKEY key, const char* subKey, REGSAM access, PHKEY result, LPDWORD disposition) {
  int hive;
  std::vector<std::string> path;
  LONG r = Resolve(key, subKey, hive, path, nullptr);
  if (r) return r;
  if (WhFault_CheckArg("RegCreateKeyEx", PointName(hive, path).c_str())) return ERROR_ACCESS_DENIED;
  bool created = false, there = false;
  {
    // A key that is there is opened without the writer's lock.
    Session probe(hive, Session::kRead);
    if (!probe.Ok()) return ERROR_FILE_NOT_FOUND;
    there = probe.Find(path) != nullptr;
  }
  if (!there) {
    Session s(hive, Session::kChange);
    if (!s.Ok()) return ERROR_FILE_NOT_FOUND;
    s.Create(path, &created);
    if (LONG saved = s.Commit()) return saved;
  }
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  if (result) *result = NewHandle(hive, path, access);
  return ERROR_SUCCESS;
}

// The value's bytes as seen by an A (wide = false) or W caller.
std::string ValueBytes(const Value& v, bool wide) {
  if (!IsStringType(v.type) || v.wide == wide) return v.data;
  if (wide) {
    std::u16string w = wh::ToWide(v.data.data(), (int)v.data.size());
    return std::string((const char*)w.data(), w.size() * 2);
  }
  std::string a = wh::ToAnsi((const WCHAR*)v.data.data(), (int)(v.data.size() / 2));
  return a;
}

// Read access is not checked. A null data pointer asks only for the size; a short buffer gets
// ERROR_MORE_DATA with the needed size in *size. A null name means the default value, stored under
// the empty name.
LONG QueryValue(HKEY key, const char* name, LPDWORD type, LPBYTE data, LPDWORD size, bool wide) {
  int hive;
  std::vector<std::string> path;
  REGSAM access;
  LONG r = Resolve(key, nullptr, hive, path, &access);
  if (r) return r;
  Session s(hive, Session::kRead);
  Key* k = s.Ok() ? s.Find(path) : nullptr;
  if (!k) return 1018;  // the key was deleted
  Value* v = k->FindValue(name ? name : "");
  if (!v) return ERROR_FILE_NOT_FOUND;
  std::string bytes = ValueBytes(*v, wide);
  if (type) *type = v->type;
  if (!data) {
    if (size) *size = (DWORD)bytes.size();
    return ERROR_SUCCESS;
  }
  if (!size) return ERROR_INVALID_PARAMETER;
  if (*size < bytes.size()) {
    *size = (DWORD)bytes.size();
    return ERROR_MORE_DATA;
  }
  memcpy(data, bytes.data(), bytes.size());
  *size = (DWORD)bytes.size();
  return ERROR_SUCCESS;
}

// Needs KEY_SET_VALUE on the handle; predefined roots have it. Zero size with null data stores
// empty data. A new value keeps the caller's spelling of the name, and wide is kept only for
// string types.
LONG SetValue(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size, bool wide) {
  int hive;
  std::vector<std::string> path;
  REGSAM access;
  LONG r = Resolve(key, nullptr, hive, path, &access);
  if (r) return r;
  if (!(access & KEY_SET_VALUE) || WhFault_Check("RegSetValueEx")) return ERROR_ACCESS_DENIED;
  if (size && !data) return ERROR_INVALID_PARAMETER;
  Session s(hive, Session::kChange);
  Key* k = s.Ok() ? s.Find(path) : nullptr;
  if (!k) return 1018;
  Value* v = k->FindValue(name ? name : "");
  if (!v) {
    k->values.push_back(Value{name ? name : "", type, "", wide});
    v = &k->values.back();
  }
  v->type = type;
  v->wide = wide && IsStringType(type);
  v->data.assign((const char*)data, size);
  s.Touch();
  return s.Commit();
}

// Names match without regard to case; when none matches nothing is marked dirty, so the hive is
// not written.
LONG DeleteValue(HKEY key, const char* name) {
  int hive;
  std::vector<std::string> path;
  REGSAM access;
  LONG r = Resolve(key, nullptr, hive, path, &access);
  if (r) return r;
  if (!(access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  Session s(hive, Session::kChange);
  Key* k = s.Ok() ? s.Find(path) : nullptr;
  if (!k) return 1018;
  for (auto it = k->values.begin(); it != k->values.end(); ++it)
    if (wh::SameNameNoCase(it->name, name ? name : "")) {
      k->values.erase(it);
      s.Touch();
      return s.Commit();
    }
  return ERROR_FILE_NOT_FOUND;
}

LONG DeleteKey(HKEY key, const char* subKey) {
  int hive;
  std::vector<std::string> path;
  LONG r = Resolve(key, subKey, hive, path, nullptr);
  if (r) return r;
  if (path.empty()) return ERROR_ACCESS_DENIED;  // a predefined root
  Session s(hive, Session::kChange);
  // The parent is looked up so the key can be erased from its list; erasing the unique_ptr frees
  // the whole branch beneath it, which is how the non-NT case deletes a branch.
  std::vector<std::string> parentPath(path.begin(), path.end() - 1);
  Key* parent = s.Ok() ? s.Find(parentPath) : nullptr;
  Key* k = parent ? parent->Find(path.back()) : nullptr;
  if (!k) return ERROR_FILE_NOT_FOUND;
  // The NT family refuses a key with sub-keys (with "access denied", as it
  // does); Windows 9x deletes the whole branch.
  if (!k->subkeys.empty() && wh::IsNt()) return ERROR_ACCESS_DENIED;
  for (auto it = parent->subkeys.begin(); it != parent->subkeys.end(); ++it)
    if (it->get() == k) {
      parent->subkeys.erase(it);
      break;
    }
  s.Touch();
  return s.Commit();
}

// holder owns the session, so g_mutex stays held and k stays valid until the caller returns; a
// missing key gives 1018.
LONG WithKey(HKEY key, Session*& sessionOut, Key*& k, std::unique_ptr<Session>& holder) {
  int hive;
  std::vector<std::string> path;
  LONG r = Resolve(key, nullptr, hive, path, nullptr);
  if (r) return r;
  holder = std::make_unique<Session>(hive, Session::kRead);
  sessionOut = holder.get();
  k = holder->Ok() ? holder->Find(path) : nullptr;
  return k ? ERROR_SUCCESS : 1018;
}

// The temporary string lives until the end of the full call expression, so its c_str() stays valid
// inside the call it is passed to.
std::string A(LPCWSTR w) { return wh::ToAnsi(w); }
}  // namespace

namespace wh {
// Clearing file makes the next Session take wh::HivePath afresh and read the new root's hives from
// scratch.
void OnRootChanged() {
  ForgetProfileFiles();
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  for (auto& h : g_hives) {
    h.file.clear();
    h.stamp = FileStamp{};
    h.Hold(-1);
    h.root.values.clear();
    h.root.subkeys.clear();
  }
}

void RegistryCreateKey(bool currentUser, const std::string& key) {
  HKEY k = nullptr;
  if (CreateKey(currentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, key.c_str(), KEY_ALL_ACCESS, &k, nullptr) == 0)
    RegCloseKey(k);
}

void RegistrySetString(bool currentUser, const std::string& key, const std::string& name, const std::string& value) {
  HKEY k = nullptr;
  if (CreateKey(currentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, key.c_str(), KEY_ALL_ACCESS, &k, nullptr) != 0)
    return;
  // size counts the terminator, so the stored REG_SZ data ends in a zero byte.
  SetValue(k, name.c_str(), REG_SZ, (const BYTE*)value.c_str(), (DWORD)value.size() + 1, false);
  RegCloseKey(k);
}
}  // namespace wh

extern "C" {

WH_EXPORT LONG WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
  return OpenKey(key, subKey, access, result);
}
WH_EXPORT LONG WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM access, PHKEY result) {
  return OpenKey(key, subKey ? A(subKey).c_str() : nullptr, access, result);
}
WH_EXPORT LONG WINAPI RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
  return OpenKey(key, subKey, KEY_ALL_ACCESS, result);
}
WH_EXPORT LONG WINAPI RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access,
                                      LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
  return CreateKey(key, subKey, access, result, disposition);
}
WH_EXPORT LONG WINAPI RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM access,
                                      LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
  return CreateKey(key, subKey ? A(subKey).c_str() : nullptr, access, result, disposition);
}
WH_EXPORT LONG WINAPI RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
  return CreateKey(key, subKey, KEY_ALL_ACCESS, result, nullptr);
}
WH_EXPORT LONG WINAPI RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  return QueryValue(key, name, type, data, size, false);
}
WH_EXPORT LONG WINAPI RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  return QueryValue(key, name ? A(name).c_str() : nullptr, type, data, size, true);
}
WH_EXPORT LONG WINAPI RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  return SetValue(key, name, type, data, size, false);
}
WH_EXPORT LONG WINAPI RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  return SetValue(key, name ? A(name).c_str() : nullptr, type, data, size, true);
}
WH_EXPORT LONG WINAPI RegDeleteValueA(HKEY key, LPCSTR name) { return DeleteValue(key, name); }
WH_EXPORT LONG WINAPI RegDeleteValueW(HKEY key, LPCWSTR name) {
  return DeleteValue(key, name ? A(name).c_str() : nullptr);
}
WH_EXPORT LONG WINAPI RegDeleteKeyA(HKEY key, LPCSTR subKey) { return DeleteKey(key, subKey); }
WH_EXPORT LONG WINAPI RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
  return DeleteKey(key, subKey ? A(subKey).c_str() : nullptr);
}

// Indexes count into the case-insensitive sorted order, not the file order; the class is returned
// empty and the last-write time zero.
WH_EXPORT LONG WINAPI RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR cls,
                                    LPDWORD clsSize, PFILETIME lastWrite) {
  Session* s;
  Key* k;
  std::unique_ptr<Session> holder;
  LONG r = WithKey(key, s, k, holder);
  if (r) return r;
  auto sorted = k->Sorted();
  if (index >= sorted.size()) return ERROR_NO_MORE_ITEMS;
  const std::string& n = sorted[index]->name;
  if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
  // The name needs room for its terminator: a 5-character name needs *nameSize of at least 6.
  if (*nameSize < n.size() + 1) return ERROR_MORE_DATA;
  *nameSize = wh::CopyOut(n, name, *nameSize);
  if (cls && clsSize && *clsSize) cls[0] = 0;
  if (clsSize) *clsSize = 0;
  if (lastWrite) *lastWrite = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

WH_EXPORT LONG WINAPI RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD size) {
  // Passes a copy of size, since the Ex call writes the copied length back.
  DWORD n = size;
  return RegEnumKeyExA(key, index, name, &n, nullptr, nullptr, nullptr, nullptr);
}

// Unlike subkeys, values are enumerated in stored order; data is always given in its A form.
WH_EXPORT LONG WINAPI RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type,
                                    LPBYTE data, LPDWORD dataSize) {
  Session* s;
  Key* k;
  std::unique_ptr<Session> holder;
  LONG r = WithKey(key, s, k, holder);
  if (r) return r;
  if (index >= k->values.size()) return ERROR_NO_MORE_ITEMS;
  const Value& v = k->values[index];
  if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
  if (*nameSize < v.name.size() + 1) return ERROR_MORE_DATA;
  *nameSize = wh::CopyOut(v.name, name, *nameSize);
  if (type) *type = v.type;
  std::string bytes = ValueBytes(v, false);
  if (data) {
    if (!dataSize) return ERROR_INVALID_PARAMETER;
    if (*dataSize < bytes.size()) {
      *dataSize = (DWORD)bytes.size();
      return ERROR_MORE_DATA;
    }
    memcpy(data, bytes.data(), bytes.size());
  }
  if (dataSize) *dataSize = (DWORD)bytes.size();
  return ERROR_SUCCESS;
}

WH_EXPORT LONG WINAPI RegQueryInfoKeyA(HKEY key, LPSTR cls, LPDWORD clsSize, LPDWORD, LPDWORD subKeys,
                                       LPDWORD maxSubKeyLen, LPDWORD maxClassLen, LPDWORD values,
                                       LPDWORD maxValueNameLen, LPDWORD maxValueLen, LPDWORD securityDescriptor,
                                       PFILETIME lastWrite) {
  Session* s;
  Key* k;
  std::unique_ptr<Session> holder;
  LONG r = WithKey(key, s, k, holder);
  if (r) return r;
  // Lengths are in characters without the terminator; maxValueLen is measured on the A form of
  // each value.
  DWORD maxSub = 0, maxName = 0, maxData = 0;
  for (const auto& sk : k->subkeys) maxSub = std::max<DWORD>(maxSub, (DWORD)sk->name.size());
  for (const auto& v : k->values) {
    maxName = std::max<DWORD>(maxName, (DWORD)v.name.size());
    maxData = std::max<DWORD>(maxData, (DWORD)ValueBytes(v, false).size());
  }
  if (cls && clsSize && *clsSize) cls[0] = 0;
  if (clsSize) *clsSize = 0;
  if (subKeys) *subKeys = (DWORD)k->subkeys.size();
  if (maxSubKeyLen) *maxSubKeyLen = maxSub;
  if (maxClassLen) *maxClassLen = 0;
  if (values) *values = (DWORD)k->values.size();
  if (maxValueNameLen) *maxValueNameLen = maxName;
  if (maxValueLen) *maxValueLen = maxData;
  if (securityDescriptor) *securityDescriptor = 0;
  if (lastWrite) *lastWrite = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

WH_EXPORT LONG WINAPI RegCloseKey(HKEY key) {
  uint32_t h = (uint32_t)(uintptr_t)key;
  if (h >= 0x80000000u && h <= 0x80000003u) return ERROR_SUCCESS;  // predefined keys stay usable
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  // Values wider than 32 bits are refused, as in Resolve, so a truncated value cannot close
  // another handle.
  if ((uintptr_t)key > 0xFFFFFFFFu || !g_keys.erase(h)) return ERROR_INVALID_HANDLE;
  return ERROR_SUCCESS;
}

WH_EXPORT LONG WINAPI RegFlushKey(HKEY key) {
  int hive;
  std::vector<std::string> path;
  // Only checks that the handle resolves.
  return Resolve(key, nullptr, hive, path, nullptr);  // every change is already on disk
}

}  // extern "C"
