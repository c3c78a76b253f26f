// The whole Win32-like interface that the system's code is written against.
#pragma once

#include "winhost/types.h"
#include "winhost/kernel.h"
#include "winhost/device.h"
#include "winhost/resources.h"
#include "winhost/user.h"
#include "winhost/shell.h"
// Headers of the window system's further modules, each present once it lands.
#if __has_include("winhost/gdi.h")
#include "winhost/gdi.h"
#endif
#if __has_include("winhost/dialog.h")
#include "winhost/dialog.h"
#endif
#if __has_include("winhost/commctrl.h")
#include "winhost/commctrl.h"
#endif
#if __has_include("winhost/commdlg.h")
#include "winhost/commdlg.h"
#endif
