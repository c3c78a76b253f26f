// ShellExecute recorded in the event log; the start-menu folders of the profile.
#include "internal.h"
#include "winhost/host.h"
#include "winhost/kernel.h"
#include "winhost/shell.h"

extern "C" {

// Records the request as a WH_EV_SHELL event: operation and file joined by a space, a null one
// counting as empty, with the show value beside it.
WH_EXPORT HINSTANCE WINAPI ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR, LPCSTR, int show) {
  std::string text = std::string(operation ? operation : "") + " " + (file ? file : "");
  WhLog_Add(WH_EV_SHELL, text.c_str(), "ShellExecute", (DWORD)show);
  return (HINSTANCE)(uintptr_t)33;  // above 32: success
}

WH_EXPORT BOOL WINAPI SHGetSpecialFolderPathA(HWND, LPSTR path, int csidl, BOOL create) {
  const char* key = csidl == CSIDL_PROGRAMS          ? "startmenu"
                    : csidl == CSIDL_COMMON_PROGRAMS ? "commonstartmenu"
                                                     : nullptr;
  // Only the two program folders are known; any other CSIDL, or a null buffer, gives FALSE.
  if (!key || !path) return FALSE;
  std::string folder = wh::ProfileGet(key);
  if (folder.empty()) return FALSE;
  wh::CopyOut(folder, path, MAX_PATH);
  // Whether the folder gets made is not checked, so TRUE comes back whether it was made or was
  // there already.
  if (create) CreateDirectoryA(path, nullptr);
  return TRUE;
}

}  // extern "C"
