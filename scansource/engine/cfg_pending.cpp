// Stand-ins for scan-window entries until the window exists: without a
// window there is no job list to open and no control to act on.
#include "cfg_pending.h"

#define PENDING __attribute__((weak))

PENDING int JobList_Open(void) { return 0; }

PENDING HWND JobList_Window(void) { return nullptr; }

PENDING int UI_DoAction(int, int, HWND) { return 0; }
