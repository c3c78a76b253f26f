// The shell calls the system uses: ShellExecute goes to the event log (no
// program is started), special folders come from the machine profile.
#pragma once

#include "winhost/types.h"

WH_BEGIN_C

#define CSIDL_PROGRAMS 0x0002
#define CSIDL_COMMON_PROGRAMS 0x0017

HINSTANCE WINAPI ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                               int show);
BOOL WINAPI SHGetSpecialFolderPathA(HWND owner, LPSTR path, int csidl, BOOL create);
#define ShellExecute ShellExecuteA

WH_END_C
