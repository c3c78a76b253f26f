// Which Windows the source runs on.
#include <stdio.h>
#include <stdlib.h>

#include "job_predicates.h"
#include "winhost/win32.h"

typedef BOOL(WINAPI* GetVersionExProc)(LPOSVERSIONINFOA);

// Asks GetVersionExA of kernel32.dll, loaded by full path from the system
// directory. FALSE when the library, the entry or the call fails.
static BOOL QueryVersionEx(OSVERSIONINFOA* info, BOOL* loaded) {
  char path[MAX_PATH];
  UINT n = GetSystemDirectoryA(path, sizeof path);
  // Fourteen bytes are kept free: one backslash, the 12 characters of "kernel32.dll" and the
  // terminator.
  if (n == 0 || n >= sizeof path - 14) {
    *loaded = FALSE;
    return FALSE;
  }
  if (path[n - 1] != '\\') lstrcatA(path, "\\");
  lstrcatA(path, "kernel32.dll");
  HMODULE kernel = LoadLibraryA(path);
  *loaded = kernel != nullptr;
  if (!kernel) return FALSE;
  BOOL ok = FALSE;
  if (auto proc =
          reinterpret_cast<GetVersionExProc>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GetVersionExA")))) {
    info->dwOSVersionInfoSize = 148;
    ok = proc(info);
  }
  // The library is freed right after the call, and the entry point is not kept.
  FreeLibrary(kernel);
  return ok;
}

// The minor number is read as decimal digits after the point: 3 and 10 give "3.10", which is 3.1,
// while 3 and 51 give 3.51.
static double VersionNumber(unsigned major, unsigned minor) {
  char text[32];
  snprintf(text, sizeof text, "%d.%d", static_cast<int>(major), static_cast<int>(minor));
  return atof(text);
}

int Util_GetPlatform(void) {
  const DWORD version = GetVersion();
  // A GetVersion answer of 0 is counted as platform 2.
  if (version == 0) return 2;
  // With the high bit set, the low byte is the major version and the next byte the minor: 3.10
  // gives 3.1, below 3.5, so 1.
  if (version & 0x80000000u) return VersionNumber(version & 0xff, (version >> 8) & 0xff) < 3.5 ? 1 : 2;
  OSVERSIONINFOA info{};
  BOOL loaded = FALSE;
  // A failed query counts as platform 3, the same as NT.
  if (!QueryVersionEx(&info, &loaded)) return 3;
  switch (info.dwPlatformId) {
    case VER_PLATFORM_WIN32_NT: return 3;
    case VER_PLATFORM_WIN32_WINDOWS: return 2;
    default: return 1;
  }
}

int Util_IsWindowsVersionAbove39(void) {
  OSVERSIONINFOA info{};
  BOOL loaded = FALSE;
  if (!QueryVersionEx(&info, &loaded)) return 0;
  if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) return 1;
  // NT 4.0 gives 4.0 and answers 1, and NT 3.51 answers 0.
  if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) return VersionNumber(info.dwMajorVersion, info.dwMinorVersion) > 3.9;
  return 0;
}
