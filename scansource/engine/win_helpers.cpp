/*
 * Rectangle conversions between sizes, client and screen coordinates, and the class cursor of a
 * window.
 */
#include "win_helpers.h"

#include <stdint.h>

void Win_SetRectFromSize(RECT* r, int x, int y, int width, int height) { *r = RECT{x, y, x + width, y + height}; }

void Win_GetInnerClientRect(HWND window, RECT* r) {
  GetClientRect(window, r);
  // Makes right and bottom inclusive.
  r->right -= 1;
  r->bottom -= 1;
}

// Only the two corners are mapped with the given function, and the rectangle is rebuilt from them.
static void MapCorners(HWND window, RECT* r, BOOL(WINAPI* map)(HWND, LPPOINT)) {
  POINT corners[2] = {{r->left, r->top}, {r->right, r->bottom}};
  map(window, &corners[0]);
  map(window, &corners[1]);
  *r = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void Win_RectClientToScreen(HWND window, RECT* r) { MapCorners(window, r, ClientToScreen); }

void Win_RectScreenToClient(HWND window, RECT* r) { MapCorners(window, r, ScreenToClient); }

void Win_SetClassCursor(HWND window, HCURSOR cursor) {
  SetClassLongA(window, GCL_HCURSOR, static_cast<LONG>(reinterpret_cast<uintptr_t>(cursor)));
}
