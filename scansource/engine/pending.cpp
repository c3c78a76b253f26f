#include "pending.h"

#include "pvw_coords.h"

// Weak, so that the real entry (or another module's stand-in) takes the place
// of each without a second definition.
#define PENDING __attribute__((weak))

int Loc_MessageBox(HWND owner, int textId, int captionId, UINT flags) {
  char text[256];
  char caption[129];
  if (textId == 10200 || !Loc_GetString(textId, text, sizeof text)) text[0] = '\0';
  if (captionId == 10200 || !Loc_GetString(captionId, caption, sizeof caption)) caption[0] = '\0';
  return MessageBoxA(owner, text, caption, flags);
}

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
