// The whole Win32-like interface that the system's code is written against.
#pragma once

#include "winhost/types.h"
#include "winhost/kernel.h"
#include "winhost/device.h"
#include "winhost/resources.h"
#include "winhost/user.h"
#include "winhost/shell.h"
#include "winhost/gdi.h"
#include "winhost/dialog.h"
#include "winhost/commctrl.h"
#include "winhost/commdlg.h"
