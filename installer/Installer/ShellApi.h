// The window and shell functions setup uses beyond the kernel. They come from
// the layer's window system and shell when it has them; until then
// ShellFallback.cpp supplies them (see the CMakeLists.txt).
#pragma once

#include "winhost/win32.h"

#if __has_include("winhost/user.h")
#include "winhost/user.h"
#else
WH_BEGIN_C
HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName);
BOOL WINAPI IsWindow(HWND window);
BOOL WINAPI IsIconic(HWND window);
BOOL WINAPI ShowWindow(HWND window, int command);
BOOL WINAPI SetForegroundWindow(HWND window);
WH_END_C
#endif

#if __has_include("winhost/shell.h")
#include "winhost/shell.h"
#else
#define CSIDL_PROGRAMS 0x0002
#define CSIDL_COMMON_PROGRAMS 0x0017
WH_BEGIN_C
HINSTANCE WINAPI ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                               int show);
BOOL WINAPI SHGetSpecialFolderPathA(HWND owner, LPSTR path, int csidl, BOOL create);
WH_END_C
#endif
