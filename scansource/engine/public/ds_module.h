// What the scan window reads of the data source's module and session: the
// module instances, the accelerators, the initial preview image, and the
// close request it may send.
#pragma once

#include "winhost/win32.h"

extern int g_versionAbove39;      // the application speaks TWAIN above 1.9
extern char g_initScanPath[256];  // the preview image kept from the last session
extern HINSTANCE g_instance;      // the data source's module
extern HINSTANCE g_resInstance;   // the module holding the resources
extern HACCEL g_accelTable;       // the main window's accelerators

// Asks the application to close the source (MSG_CLOSEDSREQ).
void DS_SendCloseRequest(void);
