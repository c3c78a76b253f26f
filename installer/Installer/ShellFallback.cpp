// Stand-ins for the window and shell functions while the layer has no window
// system and no shell: no window exists, shell calls go to the event log, and
// the start-menu folders follow the machine's profile.
#include <string.h>

#include "ShellApi.h"
#include "winhost/host.h"

extern "C" {

HWND WINAPI FindWindowA(LPCSTR, LPCSTR) { return NULL; }
BOOL WINAPI IsWindow(HWND) { return FALSE; }
BOOL WINAPI IsIconic(HWND) { return FALSE; }
BOOL WINAPI ShowWindow(HWND, int) { return FALSE; }
BOOL WINAPI SetForegroundWindow(HWND) { return FALSE; }

HINSTANCE WINAPI ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR, LPCSTR, int show) {
  char text[1200];
  wsprintfA(text, "%s %s", operation ? operation : "", file ? file : "");
  WhLog_Add(WH_EV_SHELL, text, "ShellExecute", (DWORD)show);
  return (HINSTANCE)(uintptr_t)33;  // above 32: success
}

BOOL WINAPI SHGetSpecialFolderPathA(HWND, LPSTR path, int csidl, BOOL create) {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  char windows[MAX_PATH] = "";
  GetWindowsDirectoryA(windows, sizeof windows);
  char user[128] = "";
  if (!WhProfile_Get("username", user, sizeof user) || !user[0]) lstrcpynA(user, "User", sizeof user);
  BOOL nt = version.dwPlatformId == VER_PLATFORM_WIN32_NT;
  char drive[3] = {windows[0] ? windows[0] : 'C', ':', 0};
  if (csidl == CSIDL_PROGRAMS)
    nt ? wsprintfA(path, "%s\\Documents and Settings\\%s\\Start Menu\\Programs", drive, user)
       : wsprintfA(path, "%s\\Start Menu\\Programs", windows);
  else if (csidl == CSIDL_COMMON_PROGRAMS)
    nt ? wsprintfA(path, "%s\\Documents and Settings\\All Users\\Start Menu\\Programs", drive)
       : wsprintfA(path, "%s\\All Users\\Start Menu\\Programs", windows);
  else
    return FALSE;
  if (create) CreateDirectoryA(path, NULL);
  return TRUE;
}
}
