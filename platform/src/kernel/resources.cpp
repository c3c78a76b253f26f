// Resources of a module over the binary .res format: a run of entries, each
// DataSize, HeaderSize, type and name (0xFFFF + ordinal, or a UTF-16 string),
// DWORD padding, version, flags, language, version and characteristics, then
// the data; entries start on DWORD boundaries. The first entry is the empty
// 32-byte header.
#include <cstring>
#include <memory>
#include <unordered_map>

#include "internal.h"
#include "winhost/resources.h"

namespace wh {
std::shared_ptr<const void> ModuleResourceIndex(HMODULE module,
                                                std::shared_ptr<const void> (*build)(const void* blob, size_t size));
}

namespace {

struct Id {
  bool isInt = false;
  WORD id = 0;
  std::string name;  // upper-cased ANSI
};

struct Entry {
  Id type, name;
  WORD language;
  const BYTE* data;
  DWORD size;
};

std::mutex g_mutex;
struct Found {
  const BYTE* data;
  DWORD size;
};
std::vector<Found> g_found;  // HRSRC n is g_found[n - 1]

WORD Rd16(const BYTE* p) { return (WORD)(p[0] | (p[1] << 8)); }
DWORD Rd32(const BYTE* p) { return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24); }

// Reads a type or name at p (within [p, end)); false when malformed.
bool ReadId(const BYTE*& p, const BYTE* end, Id& out) {
  if (end - p < 2) return false;
  if (Rd16(p) == 0xFFFF) {
    if (end - p < 4) return false;
    out.isInt = true;
    out.id = Rd16(p + 2);
    p += 4;
    return true;
  }
  std::u16string s;
  while (true) {
    if (end - p < 2) return false;
    WORD c = Rd16(p);
    p += 2;
    if (!c) break;
    s += (char16_t)c;
  }
  out.isInt = false;
  out.name = wh::Upper(wh::ToAnsi(s.c_str()));
  return true;
}

std::vector<Entry> Parse(const BYTE* blob, size_t size) {
  std::vector<Entry> out;
  size_t pos = 0;
  while (pos + 8 <= size) {
    const BYTE* e = blob + pos;
    DWORD dataSize = Rd32(e), headerSize = Rd32(e + 4);
    if (headerSize < 16 || pos + headerSize > size || dataSize > size - pos - headerSize) break;
    const BYTE* p = e + 8;
    const BYTE* hend = e + headerSize;
    Entry entry{};
    if (!ReadId(p, hend, entry.type) || !ReadId(p, hend, entry.name)) break;
    p = blob + ((p - blob + 3) & ~(size_t)3);
    if (hend - p >= 8) entry.language = Rd16(p + 6);
    entry.data = e + headerSize;
    entry.size = dataSize;
    if (!(entry.type.isInt && entry.type.id == 0 && dataSize == 0)) out.push_back(entry);
    pos = (pos + headerSize + dataSize + 3) & ~(size_t)3;
  }
  return out;
}

bool ToId(const char* s, Id& out) {
  if (IS_INTRESOURCE(s)) {
    out.isInt = true;
    out.id = (WORD)(uintptr_t)s;
    return true;
  }
  if (s[0] == '#') {
    out.isInt = true;
    out.id = (WORD)atoi(s + 1);
    return true;
  }
  out.isInt = false;
  out.name = wh::Upper(s);
  return true;
}

bool Same(const Id& a, const Id& b) { return a.isInt == b.isInt && (a.isInt ? a.id == b.id : a.name == b.name); }

// A module's entries, parsed once and kept with the module: a look-up by
// numbers (strings, dialogs, bitmaps by id) is one hash probe; names are
// compared along the list, first entry first as before.
struct Index {
  std::vector<Entry> entries;
  std::unordered_map<uint32_t, size_t> byNumbers;  // type << 16 | name -> first entry
};

std::shared_ptr<const void> BuildIndex(const void* blob, size_t size) {
  auto index = std::make_shared<Index>();
  index->entries = Parse((const BYTE*)blob, size);
  for (size_t i = 0; i < index->entries.size(); i++) {
    const Entry& e = index->entries[i];
    if (e.type.isInt && e.name.isInt) index->byNumbers.emplace((uint32_t)e.type.id << 16 | e.name.id, i);
  }
  return index;
}

bool Find(HMODULE module, const Id& name, const Id& type, Entry& out) {
  auto held = wh::ModuleResourceIndex(module, BuildIndex);
  if (!held) return false;
  const Index& index = *static_cast<const Index*>(held.get());
  if (type.isInt && name.isInt) {
    auto it = index.byNumbers.find((uint32_t)type.id << 16 | name.id);
    if (it == index.byNumbers.end()) return false;
    out = index.entries[it->second];
    return true;
  }
  for (const auto& e : index.entries)
    if (Same(e.type, type) && Same(e.name, name)) {
      out = e;
      return true;
    }
  return false;
}

// A handle names the bytes and their length together: a module unloaded
// and loaded again at another address can put a different resource where
// an earlier load had one, and that resource must not take the old length.
HRSRC Remember(const Entry& e) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (size_t i = 0; i < g_found.size(); i++)
    if (g_found[i].data == e.data && g_found[i].size == e.size) return (HRSRC)(uintptr_t)(i + 1);
  g_found.push_back(Found{e.data, e.size});
  return (HRSRC)(uintptr_t)g_found.size();
}

bool Recall(HRSRC r, Found& out) {
  std::lock_guard<std::mutex> lock(g_mutex);
  uintptr_t i = (uintptr_t)r;
  if (i == 0 || i > g_found.size()) return false;
  out = g_found[i - 1];
  return true;
}

HRSRC FindImpl(HMODULE module, const Id& name, const Id& type) {
  if (WhFault_Check("FindResource")) {
    wh::SetError(1814);  // the resource name was not found
    return nullptr;
  }
  Entry e{};
  if (!Find(module, name, type, e)) {
    wh::SetError(1814);
    return nullptr;
  }
  return Remember(e);
}

// The string with `id`: block id/16+1 holds 16 counted UTF-16 strings.
bool StringOf(HINSTANCE instance, UINT id, const BYTE*& text, DWORD& length) {
  Id name, type;
  name.isInt = type.isInt = true;
  name.id = (WORD)((id >> 4) + 1);
  type.id = 6;
  Entry e{};
  if (!Find(instance, name, type, e)) return false;
  const BYTE* p = e.data;
  const BYTE* end = e.data + e.size;
  for (UINT i = 0; i < (id & 15); i++) {
    if (end - p < 2) return false;
    p += 2 + 2 * (size_t)Rd16(p);
    if (p > end) return false;
  }
  if (end - p < 2) return false;
  length = Rd16(p);
  text = p + 2;
  if ((size_t)(end - text) < 2 * (size_t)length) return false;
  return length > 0;
}
}  // namespace

extern "C" {

WH_EXPORT HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  Id n, t;
  if (!name || !type || !ToId(name, n) || !ToId(type, t)) return nullptr;
  return FindImpl(module, n, t);
}

WH_EXPORT HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  if (!name || !type) return nullptr;
  std::string n = IS_INTRESOURCE(name) ? "" : wh::ToAnsi(name), t = IS_INTRESOURCE(type) ? "" : wh::ToAnsi(type);
  return FindResourceA(module, IS_INTRESOURCE(name) ? (LPCSTR)name : n.c_str(),
                       IS_INTRESOURCE(type) ? (LPCSTR)type : t.c_str());
}

WH_EXPORT HGLOBAL WINAPI LoadResource(HMODULE, HRSRC resource) {
  Found f;
  if (!Recall(resource, f) || WhFault_Check("LoadResource")) {
    wh::SetError(1812);  // the resource could not be loaded
    return nullptr;
  }
  return const_cast<BYTE*>(f.data);
}

WH_EXPORT LPVOID WINAPI LockResource(HGLOBAL resource) {
  if (!resource || WhFault_Check("LockResource")) return nullptr;
  return resource;
}

WH_EXPORT DWORD WINAPI SizeofResource(HMODULE, HRSRC resource) {
  Found f;
  if (!Recall(resource, f) || WhFault_Check("SizeofResource")) return 0;
  return f.size;
}

WH_EXPORT BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }  // resources stay mapped with their module

WH_EXPORT int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  const BYTE* text;
  DWORD length;
  if (WhFault_Check("LoadString") || !StringOf(instance, id, text, length)) {
    wh::SetError(1814);
    return 0;
  }
  std::u16string w;
  for (DWORD i = 0; i < length; i++) w += (char16_t)Rd16(text + 2 * i);
  return (int)wh::CopyOut(wh::ToAnsi(w.c_str(), (int)w.size()), buffer, (DWORD)size);
}

WH_EXPORT int WINAPI LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size) {
  if (!buffer || size < 0) return 0;
  const BYTE* text;
  DWORD length;
  if (WhFault_Check("LoadString") || !StringOf(instance, id, text, length)) {
    if (size > 0) buffer[0] = 0;
    wh::SetError(1814);
    return 0;
  }
  if (size == 0) {  // the caller gets a read-only pointer to the string itself
    *(const WCHAR**)buffer = (const WCHAR*)text;
    return (int)length;
  }
  DWORD n = std::min<DWORD>(length, (DWORD)size - 1);
  for (DWORD i = 0; i < n; i++) buffer[i] = (WCHAR)Rd16(text + 2 * i);
  buffer[n] = 0;
  return (int)n;
}

}  // extern "C"
