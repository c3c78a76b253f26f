/*
 * Collects what the driver's other parts need about the printer and driver. Spooler blocks are
 * fetched with the size-then-data protocol. The driver's base name and directory are cut from its
 * main file's path. A language INI file is found by trying a registry or locale suffix and then
 * fallbacks. Features and strings are read from that INI, with defaults when there is none.
 * Registry keys live under Software\KVPrint\<base name>, and fixed paths sit under the Windows
 * directory. Fixed-size names are built in place by Join and CopyBounded, never allocated.
 */
#include "driver_env.h"

#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <string_view>

#include "local_alloc.h"
#include "spl_job.h"

const ModelFeatureRow ModelFeature2[kModelFeatureRows] = {
    {0, u"Function", u"AutoConfiguration", 0}, {1, u"Common", u"LayoutDoubleSided", 0},
    {2, u"Function", u"PortContention", 0},    {3, u"Function", u"RegCustomSize", 0},
    {4, u"Function", u"PrintRate", 0},         {5, u"Function", u"PrintRateUnit", 0},
    {6, u"Function", u"ColorDevice", 0},       {7, u"Common", u"PrinterStapler", 0},
    {8, u"Function", u"BookletOrder", 0},      {9, u"Common", u"PaperCollate", 0},
};

namespace {

using QueryFn = BOOL (*)(HANDLE, DWORD, LPBYTE, DWORD, LPDWORD);

// The spooler's two-call protocol: ask for the size, then for the block.
LPBYTE QueryBlock(HANDLE hPrinter, DWORD level, QueryFn query) {
  DWORD needed = 0;
  // A first call that succeeds with no buffer leaves nothing to return; only
  // ERROR_INSUFFICIENT_BUFFER with a nonzero size goes on to allocate.
  if (query(hPrinter, level, nullptr, 0, &needed)) return nullptr;
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return nullptr;
  LPBYTE block = static_cast<LPBYTE>(LocalAlloc(LPTR, needed));
  if (!block) return nullptr;
  // If the second call fails, the block is freed here, so a caller never owns a half-filled block.
  if (!query(hPrinter, level, block, needed, &needed)) {
    LocalFree(block);
    return nullptr;
  }
  return block;
}

BOOL PrinterQuery(HANDLE h, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  return GetPrinterW(h, level, buffer, size, needed);
}
BOOL DriverQuery(HANDLE h, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  return GetPrinterDriverW(h, nullptr, level, buffer, size, needed);
}

size_t Len(const WCHAR* s) { return s ? static_cast<size_t>(lstrlenW(s)) : 0; }

void CopyBounded(LPWSTR out, const WCHAR* s, size_t length, size_t chars) {
  // At most chars-1 characters are copied, so the terminator always fits; with length 300 and
  // chars 260, 259 are copied and out[259] is 0. The caller must pass chars of at least 1.
  size_t n = length < chars ? length : chars - 1;
  for (size_t i = 0; i < n; ++i) out[i] = s[i];
  out[n] = 0;
}

// The parts one after the other into `out` (`chars` wide characters, the
// terminator included); false, and `out` empty, when they do not fit. The
// names the library looks up at the start and the end of every job are
// built in place: the port lock's release must be made whatever memory
// there is.
bool Join(LPWSTR out, size_t chars, std::initializer_list<const WCHAR*> parts) {
  size_t n = 0;
  for (const WCHAR* part : parts) {
    const size_t length = Len(part);
    // Using >= keeps one slot for the terminator. With chars 10, parts of 4 and 5 characters fit
    // (n=9, out[9]=0), but one more character fails. Null parts count as empty through Len.
    if (n + length >= chars) {
      out[0] = 0;
      return false;
    }
    std::char_traits<char16_t>::copy(out + n, part, length);
    n += length;
  }
  out[n] = 0;
  return true;
}

KvWString WindowsDirW() {
  WCHAR dir[MAX_PATH] = {};
  GetWindowsDirectoryW(dir, MAX_PATH);
  KvWString s(dir);
  // A root such as "C:\" loses its backslash, so the "\\system32..." that callers append does not
  // double it.
  if (!s.empty() && s.back() == u'\\') s.pop_back();
  return s;
}

// A language suffix read from the registry names a file in the driver's
// directory; only letters and digits keep it there.
bool IsPlainSuffix(const WCHAR* s) {
  // An empty suffix is refused, so GetMultiLangINIFile falls back to the locale's suffix.
  if (!*s) return false;
  for (; *s; ++s)
    if (!((*s >= u'A' && *s <= u'Z') || (*s >= u'a' && *s <= u'z') || (*s >= u'0' && *s <= u'9'))) return false;
  return true;
}

}  // namespace

LPBYTE MyGetPrinter(HANDLE hPrinter, DWORD level) { return QueryBlock(hPrinter, level, PrinterQuery); }

LPBYTE MyGetPrinterDriver(HANDLE hPrinter, DWORD level) { return QueryBlock(hPrinter, level, DriverQuery); }

BOOL GetDrvFileNameAndPath(HANDLE hPrinter, LPWSTR baseName, LPWSTR directory, LPCWSTR extension) {
  if (baseName) baseName[0] = 0;
  if (directory) directory[0] = 0;
  if (!hPrinter || !extension || !baseName || !directory) return FALSE;
  LocalBlock block(MyGetPrinterDriver(hPrinter, 2));
  if (!block) return FALSE;
  // pDriverPath points inside the block, so it is copied into path before the block is released.
  const WCHAR* driverPath = reinterpret_cast<const DRIVER_INFO_2W*>(block.get())->pDriverPath;
  WCHAR path[MAX_PATH], ext[MAX_PATH];
  CopyBounded(path, driverPath ? driverPath : u"", Len(driverPath), MAX_PATH);
  block.reset();
  CopyBounded(ext, extension, Len(extension), MAX_PATH);
  CharUpperW(path);
  CharUpperW(ext);
  const std::u16string_view whole(path), dot(ext);
  // Both strings are upper-cased, so the extension matches in any case. For "C:\DRV\KVX.DLL" with
  // ".DLL", at=10 and the last backslash is at 6, so baseFrom=7: the base is "KVX" and the
  // directory "C:\DRV\". At 0 there is no base name, and last error 0 marks "not found" rather
  // than a spooler failure.
  const size_t at = dot.empty() ? whole.npos : whole.rfind(dot);
  if (at == whole.npos || at == 0) {
    SetLastError(0);
    return FALSE;
  }
  const size_t slash = whole.substr(0, at).rfind(u'\\');
  const size_t baseFrom = slash == whole.npos ? 0 : slash + 1;
  CopyBounded(baseName, path + baseFrom, at - baseFrom, MAX_PATH);
  CopyBounded(directory, path, baseFrom, MAX_PATH);
  return TRUE;
}

DWORD ConvertChartoHex(LPWSTR text) {
  DWORD value = 0;
  size_t length = Len(text);
  for (size_t i = 0; i < length; ++i) {
    // Letters are lower-cased in the caller's own buffer. For example, "0411" becomes 0x411.
    if (text[i] >= u'A' && text[i] <= u'F') text[i] = static_cast<WCHAR>(text[i] - u'A' + u'a');
    DWORD digit = (text[i] >= u'a' && text[i] <= u'f') ? static_cast<DWORD>(text[i] - u'a' + 10)
                                                       : static_cast<DWORD>(text[i] - u'0');
    value = value * 16 + digit;
  }
  return value;
}

void GetLanguageSuffix(LPWSTR suffix) {
  WCHAR text[16] = {};
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTLANGUAGE, text, 16);
  DWORD language = ConvertChartoHex(text);
  // The low 10 bits select the primary value and the next 6 the sub value: 0x411 gives primary
  // 0x11 ("JP"), and 0x804 gives primary 4 with sub 2 ("CP"). Any primary value not listed keeps
  // "EN".
  DWORD primary = language & 0x3FF;
  DWORD sub = (language >> 10) & 0x3F;
  const char16_t* s = u"EN";
  switch (primary) {
    case 0x01: s = u"AB"; break;
    case 0x04: s = sub == 2 ? u"CP" : u"CT"; break;
    case 0x06: s = u"DN"; break;
    case 0x07: s = u"GR"; break;
    case 0x0A: s = u"SP"; break;
    case 0x0B: s = u"FI"; break;
    case 0x0C: s = sub == 3 ? u"FC" : u"FN"; break;
    case 0x0D: s = u"HB"; break;
    case 0x10: s = u"IT"; break;
    case 0x11: s = u"JP"; break;
    case 0x12: s = u"KR"; break;
    case 0x13: s = u"DT"; break;
    case 0x14: s = u"NR"; break;
    case 0x16: s = sub == 2 ? u"PT" : u"BP"; break;
    case 0x19: s = u"RU"; break;
    case 0x1D: s = u"SW"; break;
    default: break;
  }
  lstrcpyW(suffix, s);
}

void GetMultiLangINIFile(HANDLE hPrinter, LPWSTR iniPath) {
  WCHAR base[MAX_PATH], dir[MAX_PATH];
  if (!GetDrvFileNameAndPath(hPrinter, base, dir, u".DLL")) return;
  WCHAR suffix[256] = {};
  HKEY key = nullptr;
  GetCurrentUserKeyAccess();
  if (GetKVPrintRegKey(&key, base, u"") == ERROR_SUCCESS) {
    // A missing value or a failed read leaves suffix empty, which IsPlainSuffix then rejects.
    if (GetSZValFromReg(key, u"DrvCntCode", suffix, sizeof suffix) != ERROR_SUCCESS) suffix[0] = 0;
    RegCloseKey(key);
  }
  if (!IsPlainSuffix(suffix)) GetLanguageSuffix(suffix);
  // For base "KVX" and suffix "JP", the tries are KVXJP.INI, KVXEN.INI and then KVXU.INI, in the
  // driver's directory. The "EN" try is skipped when the suffix already is "EN", in any case.
  const WCHAR* tries[] = {suffix, u"EN", u"U"};
  for (size_t i = 0; i < 3; ++i) {
    if (i == 1 && lstrcmpiW(suffix, u"EN") == 0) continue;
    WCHAR name[MAX_PATH];
    if (!Join(name, MAX_PATH, {base, tries[i], u".INI"})) continue;
    WCHAR found[MAX_PATH] = {};
    DWORD n = SearchPathW(dir, name, nullptr, MAX_PATH, found, nullptr);
    // SearchPathW returns the size it needs when found does not hold the path, so only n <
    // MAX_PATH means the whole path was copied.
    if (n > 0 && n < MAX_PATH) {
      lstrcpyW(iniPath, found);
      return;
    }
  }
}

UINT GetModelFeature2(const ModelFeatureRow* table, int row, LPCWSTR iniPath) {
  if (!table || row < 0 || row >= kModelFeatureRows) return 0;
  const ModelFeatureRow& r = table[row];
  // With no INI file, the row's default is used, as GetPrivateProfileIntW would return it for a
  // missing key.
  if (!iniPath || !*iniPath) return static_cast<UINT>(static_cast<INT>(r.defaultValue));
  return GetPrivateProfileIntW(r.section, r.key, r.defaultValue, iniPath);
}

DWORD ReadDriverIniString(LPCWSTR iniPath, LPCWSTR section, LPCWSTR key, LPCWSTR def, LPWSTR out, DWORD chars) {
  if (!iniPath || !*iniPath) {
    // The default's length is returned, matching what GetPrivateProfileStringW reports when it
    // falls back to the default.
    CopyBounded(out, def ? def : u"", Len(def), chars);
    return static_cast<DWORD>(Len(out));
  }
  return GetPrivateProfileStringW(section, key, def, out, chars, iniPath);
}

void GetCurrentUserKeyAccess() { RegCloseKey(HKEY_CURRENT_USER); }

LONG GetKVPrintRegKey(HKEY* key, LPCWSTR baseName, LPCWSTR subKey) {
  if (!key) return -1;
  WCHAR path[3 * MAX_PATH];
  // ERROR_INVALID_NAME means the joined path would not fit in 3*MAX_PATH characters.
  if (!Join(path, std::size(path), {u"Software\\KVPrint\\", baseName, subKey})) return ERROR_INVALID_NAME;
  return RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_QUERY_VALUE, key);
}

LONG CreateKVPrintRegKey(HANDLE hPrinter, HKEY* key, LPCWSTR subKey) {
  if (!key) return -1;
  WCHAR base[MAX_PATH], dir[MAX_PATH];
  GetDrvFileNameAndPath(hPrinter, base, dir, u".DLL");
  WCHAR path[3 * MAX_PATH];
  if (!Join(path, std::size(path), {u"Software\\KVPrint\\", base, subKey})) return ERROR_INVALID_NAME;
  DWORD disposition = 0;
  return RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, key,
                         &disposition);
}

void KeepIntValToReg(HKEY key, LPCWSTR valueName, int value) {
  char text[16];
  // Any int fits in 16 characters ("-2147483648" has 11). The value is stored without a
  // terminator, since its size is n*2 bytes. GetSZValFromReg terminates such values on reading.
  std::snprintf(text, sizeof text, "%d", value);
  WCHAR wide[16];
  size_t n = 0;
  for (; text[n]; ++n) wide[n] = static_cast<WCHAR>(text[n]);
  RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide), static_cast<DWORD>(n * sizeof(WCHAR)));
}

LONG GetSZValFromReg(HKEY key, LPCWSTR valueName, LPWSTR buffer, WORD bufferBytes) {
  if (!key || !valueName) return -1;
  // There must be room for at least the terminator.
  if (!buffer || bufferBytes < sizeof(WCHAR)) return ERROR_INVALID_PARAMETER;
  DWORD type = 0, size = bufferBytes;
  LONG result = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
  // A value stored without its terminator still reads as a string.
  DWORD chars = bufferBytes / sizeof(WCHAR);
  DWORD end = result == ERROR_SUCCESS ? size / sizeof(WCHAR) : 0;
  // size is in bytes. A 5-character value stored without a terminator gives size 10, so end=5 and
  // buffer[5]=0. A value that fills the buffer has its last character replaced by the terminator.
  // On any failure, the buffer becomes "".
  buffer[end < chars ? end : chars - 1] = 0;
  return result;
}

KvWString SpoolDriverPath(const char16_t* name) {
  return WindowsDirW() + u"\\system32\\spool\\drivers\\w32x86\\2\\" + name;
}

bool SystemFolderFile(const char16_t* name, LPWSTR out) {
  WCHAR dir[MAX_PATH] = {};
  UINT n = GetWindowsDirectoryW(dir, MAX_PATH);
  // A result of MAX_PATH or more is the size the call needs, with dir left unfilled.
  if (n == 0 || n >= MAX_PATH) return false;
  if (dir[n - 1] == u'\\') dir[n - 1] = 0;
  return Join(out, MAX_PATH, {dir, u"\\system32\\", name});
}

void PrinterPortHead(HANDLE hPrinter, LPWSTR out) {
  out[0] = 0;
  LocalBlock block(MyGetPrinter(hPrinter, 2));
  if (!block) return;
  const WCHAR* port = reinterpret_cast<const PRINTER_INFO_2W*>(block.get())->pPortName;
  // A port name shorter than 3 characters leaves out as the "" set at the start.
  if (Len(port) < 3) return;
  for (int i = 0; i < 3; ++i) out[i] = port[i];
  out[3] = 0;
}
