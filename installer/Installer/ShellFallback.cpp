// Stand-ins for the window and shell functions while the layer has no window
// system and no shell: no window exists, shell calls go to the event log, and
// the start-menu folders are those of the machine's profile.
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
  const char* key = csidl == CSIDL_PROGRAMS ? "startmenu" : csidl == CSIDL_COMMON_PROGRAMS ? "commonstartmenu" : NULL;
  if (!key) return FALSE;
  char folder[MAX_PATH] = "";
  if (!WhProfile_Get(key, folder, sizeof folder) || !folder[0]) return FALSE;
  lstrcpynA(path, folder, MAX_PATH);
  if (create) CreateDirectoryA(path, NULL);
  return TRUE;
}
}
