// Entries of the scan window that the setting files call and that do not
// exist yet; cfg_pending.cpp stands in for them until the window lands.
#pragma once

#include "winhost/win32.h"

// Opens the job-list window (when it is not open).
int JobList_Open(void);
// The job-list window, or null when it is not open.
HWND JobList_Window(void);
// A control's action, as the control itself reports it when clicked.
int UI_DoAction(int type, int kind, HWND control);
