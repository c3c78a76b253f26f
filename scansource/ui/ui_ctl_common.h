// Small helpers shared by the custom controls.
#pragma once

#include <string>

#include "winhost/win32.h"

inline LONG CtlLong(HWND wnd, int index) { return GetWindowLongA(wnd, index); }
inline HWND CtlWindowOf(LONG value) {
  return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(static_cast<DWORD>(value)));
}
inline LONG CtlLongOf(HWND wnd) { return static_cast<LONG>(reinterpret_cast<ULONG_PTR>(wnd)); }
inline HMENU CtlMenuOf(LONG value) {
  return reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(static_cast<DWORD>(value)));
}
inline POINT CtlPoint(LPARAM lParam) {
  return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}
bool Ctl_Inside(HWND wnd, POINT at);
// A bitmap resource at its own size with its top-left corner at (x, y);
// the size it has (0 by 0 when the resource is missing).
SIZE Ctl_BitmapSize(int bitmapId);
void Ctl_DrawBitmapAt(HDC dc, int x, int y, int bitmapId);
// The grey overlay of a disabled control.
void Ctl_DrawDisabledOverlay(HWND wnd, HDC dc);
// A text without its "&" marks, drawn at (x, y) in the DC's font; the
// character after the mark is underlined. Disabled text is embossed.
void Ctl_DrawCaption(HDC dc, const char* text, RECT area, UINT format, COLORREF colour, bool disabled);
// A popup button's text in the DC's font: a text wider than the client
// width less 25 is cut to the width less 35 and ends in "...".
std::string Ctl_FitPopupText(HDC dc, std::string text, int clientWidth);
