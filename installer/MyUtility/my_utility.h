// Utility functions of the installer: traces, the Wininit.ini rename list and
// the registry subkey test.
#pragma once

#include "winhost/win32.h"

// Every trace text of the installer goes here; traces are discarded.
void MyTrace(LPCSTR format, ...);
void MyTraceLastError(LPCSTR call, DWORD error);

// Adds "NUL=<target>" and "<target>=<source>" to [Rename] of Wininit.ini in
// the Windows folder (short names where the system gives them). Answers 0.
int MyRenameOnReboot(LPCSTR source, LPCSTR target);

// 1 when HKEY_LOCAL_MACHINE\<keyPath> opens and has at least one subkey.
int MyKeyHasSubKeys(LPCSTR keyPath);
