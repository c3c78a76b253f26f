#include "pending.h"

#include "pvw_coords.h"

// Weak, so that the real entry (or another module's stand-in) takes the place
// of each without a second definition.
#define PENDING __attribute__((weak))

PENDING void Win_InvalidateRect(HWND, const RECT*, BOOL) {}

PENDING int Win_GetScrollPos(HWND, int) { return 0; }

PENDING void Win_EnableMenuButtonItem(int, int, BOOL) {}

PENDING void Pvw_SetScrollRanges(HWND, int, int) {}

PENDING int UI_UpdateQuickEdit(HWND) { return 1; }

PENDING void Dib_FreePreview(HGLOBAL* handle) {
  if (*handle) GlobalFree(*handle);
  *handle = nullptr;
}

// The scan window sets it when it builds its rulers; zero until then.
PENDING unsigned short g_viewDpi;
