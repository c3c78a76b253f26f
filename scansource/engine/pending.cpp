#include "pending.h"

#include "pvw_coords.h"

// Weak, so that the scan window's own definition takes the place of each
// without a second definition. The owner of the scan window (scansource/ui)
// replaces them: the preview's scroll ranges with the preview window, the
// quick-adjust edits with the scan window's controls, the view resolution with
// the rulers, and the job-list handle with the job-list hooks.
#define PENDING __attribute__((weak))

PENDING void Pvw_SetScrollRanges(HWND, int, int) {}

PENDING int UI_UpdateQuickEdit(HWND) { return 1; }

// The scan window sets it when it builds its rulers; zero until then.
PENDING unsigned short g_viewDpi;

PENDING HWND g_jobListWnd;
