// Version, locale and the Windows, system and temporary folders of the profile.
#include <cstring>

#include "internal.h"

namespace {
// Reads a LANGID from the profile key, falling back to 0x0409; both "userlang" and "syslang" go
// through here, so the language IDs and LCIDs below all come from these two keys.
LANGID Lang(const char* key) { return (LANGID)wh::ProfileInt(key, 0x0409); }

// Matches only the primary language (PRIMARYLANGID), so any sublanguage gives the same name:
// 0x0407 has primary 0x07 and gives "German". A primary that is not in the table gives "Neutral".
const char* LanguageName(LANGID lang) {
  static const struct {
    WORD primary;
    const char* name;
  } names[] = {{0x04, "Chinese"},    {0x07, "German"},   {0x09, "English"},   {0x0A, "Spanish"}, {0x0C, "French"},
               {0x10, "Italian"},    {0x11, "Japanese"}, {0x12, "Korean"},    {0x13, "Dutch"},   {0x15, "Polish"},
               {0x16, "Portuguese"}, {0x19, "Russian"},  {0x1D, "Swedish"},   {0x06, "Danish"},  {0x14, "Norwegian"},
               {0x0B, "Finnish"},    {0x05, "Czech"},    {0x0E, "Hungarian"}, {0x08, "Greek"},   {0x1F, "Turkish"}};
  for (const auto& n : names)
    if (n.primary == PRIMARYLANGID(lang)) return n.name;
  return "Neutral";
}

// An unknown code gives the empty string, which GetLocaleInfoA/W still return as a valid answer
// for LOCALE_SENGCOUNTRY.
const char* CountryName(long country) {
  switch (country) {
    case 1: return "United States";
    case 2: return "Canada";
    case 33: return "France";
    case 49: return "Germany";
    case 44: return "United Kingdom";
    case 82: return "Korea";
    case 55: return "Brazil";
    case 351: return "Portugal";
    case 86: return "People's Republic of China";
    case 886: return "Taiwan";
    case 81: return "Japan";
    default: return "";
  }
}

// The user default or 0 maps to "userlang" and the system default to "syslang"; any other LCID
// gives its low word as the LANGID. The type is masked to its low word, so flag bits above it are
// ignored. The country and code page come from the profile whatever the locale. Any other type
// answers "", which the callers report as ERROR_INVALID_PARAMETER.
std::string LocaleText(LCID locale, LCTYPE type) {
  LANGID lang = locale == LOCALE_USER_DEFAULT || locale == 0 ? Lang("userlang")
                : locale == LOCALE_SYSTEM_DEFAULT            ? Lang("syslang")
                                                             : (LANGID)(locale & 0xFFFF);
  char buf[32];
  switch (type & 0xFFFF) {
    case LOCALE_ILANGUAGE:
    // Four lowercase hex digits, so 0x0409 becomes "0409".
    case LOCALE_IDEFAULTLANGUAGE: snprintf(buf, sizeof buf, "%04x", lang); return buf;
    case LOCALE_ICOUNTRY: return std::to_string(wh::ProfileInt("country", 1));
    case LOCALE_SENGLANGUAGE: {
      std::string name = wh::ProfileGet("langname", "");
      // A non-empty "langname" in the profile overrides the table.
      return name.empty() ? LanguageName(lang) : name;
    }
    case LOCALE_SENGCOUNTRY: return CountryName(wh::ProfileInt("country", 1));
    case LOCALE_IDEFAULTANSICODEPAGE: return std::to_string(wh::ProfileInt("codepage", 1252));
    default: return "";
  }
}

// When the buffer is missing or too small, returns the size needed including the terminator, and
// writes nothing.
UINT DirOut(const std::string& dir, LPSTR buffer, UINT size) {
  if (!buffer || size < dir.size() + 1) return (UINT)dir.size() + 1;
  return wh::CopyOut(dir, buffer, size);
}

// Counts UTF-16 units. If it fits, it copies with the terminator and returns the count without it.
// For a 10-unit path, size 10 returns 11 and copies nothing, and size 11 copies and returns 10.
UINT DirOutW(const std::string& dir, LPWSTR buffer, UINT size) {
  std::u16string w = wh::ToWide(dir.c_str());
  if (!buffer || size < w.size() + 1) return (UINT)w.size() + 1;
  memcpy(buffer, w.c_str(), (w.size() + 1) * sizeof(WCHAR));
  return (UINT)w.size();
}
}  // namespace

extern "C" {

// A non-empty "versionword" is returned as is, parsed with base 0, so "0x..." works. Otherwise
// major sits in the low byte and minor in the next one. NT adds the build's low 15 bits in the
// high word, so 5.1 build 2600 gives 0x0A280105.
WH_EXPORT DWORD WINAPI GetVersion(void) {
  std::string word = wh::ProfileGet("versionword", "");
  if (!word.empty()) return (DWORD)strtoul(word.c_str(), nullptr, 0);
  DWORD major = (DWORD)wh::ProfileInt("major", 5), minor = (DWORD)wh::ProfileInt("minor", 1);
  DWORD build = (DWORD)wh::ProfileInt("build", 2600);
  DWORD v = (major & 0xFF) | ((minor & 0xFF) << 8);
  if (wh::IsNt())
    v |= (build & 0x7FFF) << 16;
  else
    v |= 0x80000000u;  // every non-NT platform sets the top bit
  return v;
}

// Only the two structure sizes are accepted. The larger one is also refused when "exknown" is 0,
// and any size is refused when WhFault_CheckArg answers nonzero for it.
WH_EXPORT BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info) {
  if (!info) {
    wh::SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD size = info->dwOSVersionInfoSize;
  bool ex = size == sizeof(OSVERSIONINFOEXA);
  if ((size != sizeof(OSVERSIONINFOA) && !ex) || (ex && wh::ProfileInt("exknown", 1) == 0) ||
      WhFault_CheckArg("GetVersionEx", std::to_string(size).c_str())) {
    wh::SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->dwMajorVersion = (DWORD)wh::ProfileInt("major", 5);
  info->dwMinorVersion = (DWORD)wh::ProfileInt("minor", 1);
  info->dwPlatformId = wh::PlatformId();
  // Example for the non-NT branch: 4.10 with build 2222 (0x8AE) gives 0x040A08AE.
  DWORD build = (DWORD)wh::ProfileInt("build", 2600);
  // On 9x the high word of the build field repeats major and minor.
  info->dwBuildNumber =
      wh::IsNt() ? build : ((info->dwMajorVersion << 24) | (info->dwMinorVersion << 16) | (build & 0xFFFF));
  // Zeroed first, so the whole field past the copied text reads as zeros.
  memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  wh::CopyOut(wh::ProfileGet("csd", ""), info->szCSDVersion, sizeof info->szCSDVersion);
  // The extended fields are written only for the larger structure, so a caller's smaller structure
  // is never written past its end.
  if (ex) {
    auto* x = reinterpret_cast<LPOSVERSIONINFOEXA>(info);
    x->wServicePackMajor = (WORD)wh::ProfileInt("spmajor", 0);
    x->wServicePackMinor = (WORD)wh::ProfileInt("spminor", 0);
    x->wSuiteMask = 0x0100;  // single user
    x->wProductType = 1;     // workstation
    x->wReserved = 0;
  }
  return TRUE;
}

WH_EXPORT LANGID WINAPI GetSystemDefaultLangID(void) { return Lang("syslang"); }
WH_EXPORT LANGID WINAPI GetUserDefaultLangID(void) { return Lang("userlang"); }
// The LCIDs equal the LANGIDs, which leaves zero in the bits above the low word.
WH_EXPORT LCID WINAPI GetUserDefaultLCID(void) { return Lang("userlang"); }
WH_EXPORT LCID WINAPI GetSystemDefaultLCID(void) { return Lang("syslang"); }
WH_EXPORT UINT WINAPI GetACP(void) { return (UINT)wh::ProfileInt("codepage", 1252); }

// An empty text means the type is unsupported, except for the English country name, where it
// stands for an unknown country. Size 0 asks for the count needed, and every count includes the
// terminator.
WH_EXPORT int WINAPI GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int size) {
  std::string text = LocaleText(locale, type);
  if (text.empty() && (type & 0xFFFF) != LOCALE_SENGCOUNTRY) {
    wh::SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (size == 0) return (int)text.size() + 1;
  if (!data || size < (int)text.size() + 1) {
    wh::SetError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  wh::CopyOut(text, data, (DWORD)size);
  return (int)text.size() + 1;
}

// Same checks as the ANSI form, but the counts are UTF-16 units of the converted text.
WH_EXPORT int WINAPI GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size) {
  std::string text = LocaleText(locale, type);
  if (text.empty() && (type & 0xFFFF) != LOCALE_SENGCOUNTRY) {
    wh::SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string w = wh::ToWide(text.c_str());
  if (size == 0) return (int)w.size() + 1;
  if (!data || size < (int)w.size() + 1) {
    wh::SetError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(data, w.c_str(), (w.size() + 1) * sizeof(WCHAR));
  return (int)w.size() + 1;
}

WH_EXPORT UINT WINAPI GetWindowsDirectoryA(LPSTR buffer, UINT size) { return DirOut(wh::WindowsDir(), buffer, size); }
WH_EXPORT UINT WINAPI GetWindowsDirectoryW(LPWSTR buffer, UINT size) { return DirOutW(wh::WindowsDir(), buffer, size); }
WH_EXPORT UINT WINAPI GetSystemDirectoryA(LPSTR buffer, UINT size) { return DirOut(wh::SystemDir(), buffer, size); }
WH_EXPORT UINT WINAPI GetSystemDirectoryW(LPWSTR buffer, UINT size) { return DirOutW(wh::SystemDir(), buffer, size); }
// The arguments come size first, then buffer, the reverse of the directory functions above.
WH_EXPORT DWORD WINAPI GetTempPathA(DWORD size, LPSTR buffer) {
  return DirOut(wh::JoinWin(wh::TempDir(), ""), buffer, size);
}
WH_EXPORT DWORD WINAPI GetTempPathW(DWORD size, LPWSTR buffer) {
  return DirOutW(wh::JoinWin(wh::TempDir(), ""), buffer, size);
}

}  // extern "C"
