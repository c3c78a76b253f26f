/*
 * Installer helpers: a trace sink that drops its arguments, a formatter that turns a Win32 error
 * code into system text for that sink, a routine that schedules a file move for the next restart
 * through the [Rename] section of Wininit.ini, and a test for subkeys under HKEY_LOCAL_MACHINE.
 */
#include "my_utility.h"

#include <string.h>

#include <string>

void MyTrace(LPCSTR, ...) {}

void MyTraceLastError(LPCSTR call, DWORD error) {
  LPSTR text = NULL;
  // The system allocates the text itself with LocalAlloc, so it is freed with LocalFree; if
  // formatting fails, text stays NULL and an empty string is traced.
  FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, NULL, error,
                 MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), (LPSTR)&text, 0, NULL);
  MyTrace("[%s]%s\n", call ? call : "", text ? text : "");
  if (text) LocalFree(text);
}

namespace {
const DWORD kRenameBuffer = 16384;

std::string ShortOrSame(LPCSTR path) {
  char shortPath[MAX_PATH];
  DWORD n = GetShortPathNameA(path, shortPath, sizeof shortPath);
  if (n == 0 || n >= sizeof shortPath) return path;
  return shortPath;
}
}  // namespace

int MyRenameOnReboot(LPCSTR source, LPCSTR target) {
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, sizeof windows);
  std::string wininit = std::string(windows) + "\\WININIT.INI";

  std::string section(kRenameBuffer, '\0');
  DWORD got = GetPrivateProfileSectionA("Rename", &section[0], kRenameBuffer, wininit.c_str());
  // The read returns the buffer size minus 2 when the section does not fit, so a count this high
  // means the list may be cut short.
  if (got >= kRenameBuffer - 2) {
    MyTrace("[MyUtility]rename list full\n");
    return 0;
  }

  std::string shortTarget = ShortOrSame(target);
  std::string shortSource = ShortOrSame(source);
  // NUL as the key deletes the target first; the second entry then moves the source onto it.
  std::string first = "NUL=" + shortTarget;
  std::string second = shortTarget + "=" + shortSource;
  // The list so far (entries each ending in a zero), the two entries, and the final zero.
  size_t needed = got + first.size() + 1 + second.size() + 1 + 1;
  if (needed > kRenameBuffer) {
    MyTrace("[MyUtility]rename list full\n");
    return 0;
  }
  std::string list = section.substr(0, got);
  list += first;
  list += '\0';
  list += second;
  list += '\0';
  list += '\0';
  WritePrivateProfileSectionA("Rename", list.data(), wininit.c_str());
  return 0;
}

int MyKeyHasSubKeys(LPCSTR keyPath) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  DWORD subKeys = 0;
  LONG rc = RegQueryInfoKeyA(key, NULL, NULL, NULL, &subKeys, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS && subKeys > 0 ? 1 : 0;
}
