// The action dispatcher lives with the scan window's hooks; engine tests
// built without them get this stand-in: no control to act on.
#include "cfg_pending.h"

#define PENDING __attribute__((weak))

PENDING int UI_DoAction(int, int, HWND) { return 0; }
