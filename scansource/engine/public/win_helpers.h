// Thin window helpers of the engine and the scan window.
#pragma once

#include "winhost/win32.h"

void Win_SetRectFromSize(RECT* r, int x, int y, int width, int height);
void Win_GetInnerClientRect(HWND window, RECT* r);
void Win_RectClientToScreen(HWND window, RECT* r);
void Win_RectScreenToClient(HWND window, RECT* r);
void Win_SetClassCursor(HWND window, HCURSOR cursor);

void Win_SetOrigin(HDC dc, int x, int y);
// A cursor resource of the module.
HCURSOR Win_LoadCursor(LPCSTR name);
// The marquee of a selected frame: the rectangle grown by one pixel, filled
// with the module's dotted pattern (bitmap 106) merged onto the picture.
void Win_DrawMarqueeRect(HDC dc, RECT r, COLORREF background, COLORREF foreground);
// A two-pixel box around the pixels from (left, top) to (right, bottom),
// both corners included: sunken, or raised for the inverse.
void Win_DrawEdgeBox(HDC dc, int left, int top, int right, int bottom);
void Win_DrawEdgeBoxInverse(HDC dc, int left, int top, int right, int bottom);

// InvalidateRect on one window; nothing without a window (a null window would
// repaint every window of the desktop).
void Win_InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// The position of a window's scroll bar (SB_HORZ, SB_VERT).
int Win_GetScrollPos(HWND window, int bar);
// Enables or greys an item of the menu that a menu or popup button of the scan
// window opens (menu buttons 0-2, popup buttons 3-13, the menu in window long
// 16); nothing while the button or its menu does not exist.
void Win_EnableMenuButtonItem(int menuButton, int itemId, BOOL enable);
