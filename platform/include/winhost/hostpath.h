// Which kind a path is: a file of the machine, which the layer maps under the
// root, or the host's own. Programs that take either kind (a Linux client's
// own file name in a file transfer) and the tools ask the layer, so that
// they all follow its one rule.
#pragma once

#include "winhost/kernel.h"

WH_BEGIN_C

// TRUE for a path in one of the Windows forms, a drive letter ("C:\PAGE.BMP",
// "c:page.bmp") or a backslash anywhere ("\PAGE.BMP", "scans\page.bmp"): a
// file of the machine, which the layer maps under the root. Any other path
// ("/tmp/page.bmp", "page.bmp") is the host's own, to be opened as it stands
// by the C library. The one rule for programs and tools that take either.
BOOL WINAPI WhRoot_IsWindowsPath(const char* path);

WH_END_C
