// Thin window helpers of the engine and the scan window.
#pragma once

#include "winhost/win32.h"

void Win_SetRectFromSize(RECT* r, int x, int y, int width, int height);
void Win_GetInnerClientRect(HWND window, RECT* r);
void Win_RectClientToScreen(HWND window, RECT* r);
void Win_RectScreenToClient(HWND window, RECT* r);
void Win_SetClassCursor(HWND window, HCURSOR cursor);
