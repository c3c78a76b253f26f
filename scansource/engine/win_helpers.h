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
