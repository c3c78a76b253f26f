/*
 * Small window and rectangle helpers, plus the enabling of items in the menus that the engine's
 * menu buttons keep in their window long 16.
 */
#include "win_helpers.h"

#include <stdint.h>

#include "records.h"
#include "window_seam.h"

// The window long of a menu or popup button that holds its menu.
enum { kMenuButtonLongMenu = 16 };

void Win_SetRectFromSize(RECT* r, int x, int y, int width, int height) { *r = RECT{x, y, x + width, y + height}; }

void Win_GetInnerClientRect(HWND window, RECT* r) {
  GetClientRect(window, r);
  // Right and bottom become the last pixel inside: a 100 by 50 client gives right 99 and bottom
  // 49.
  r->right -= 1;
  r->bottom -= 1;
}

static void MapCorners(HWND window, RECT* r, BOOL(WINAPI* map)(HWND, LPPOINT)) {
  POINT corners[2] = {{r->left, r->top}, {r->right, r->bottom}};
  map(window, &corners[0]);
  map(window, &corners[1]);
  *r = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void Win_RectClientToScreen(HWND window, RECT* r) { MapCorners(window, r, ClientToScreen); }

void Win_RectScreenToClient(HWND window, RECT* r) { MapCorners(window, r, ScreenToClient); }

void Win_SetClassCursor(HWND window, HCURSOR cursor) {
  // The cursor is set on the class, so it changes for every window of that class.
  SetClassLongA(window, GCL_HCURSOR, static_cast<LONG>(reinterpret_cast<uintptr_t>(cursor)));
}

void Win_InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  if (window) InvalidateRect(window, rect, erase);
}

int Win_GetScrollPos(HWND window, int bar) { return GetScrollPos(window, bar); }

void Win_EnableMenuButtonItem(int menuButton, int itemId, BOOL enable) {
  constexpr int kButtons = static_cast<int>(sizeof g_uiHandles.menuButtons / sizeof g_uiHandles.menuButtons[0]);
  // The index is checked against the number of entries of g_uiHandles.menuButtons; an index out of
  // range, a missing button or a button without a menu does nothing.
  if (menuButton < 0 || menuButton >= kButtons) return;
  const HWND button = g_uiHandles.menuButtons[menuButton].wnd;
  if (!button) return;
  const HMENU menu = reinterpret_cast<HMENU>(GetWindowLongPtrA(button, kMenuButtonLongMenu));
  if (menu) EnableMenuItem(menu, static_cast<UINT>(itemId), MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}
