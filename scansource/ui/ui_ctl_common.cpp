/*
 * Helpers shared by the custom controls: hit-testing in client coordinates, measuring and drawing
 * bitmap resources, the disabled overlay, captions with "&" marks, and shortening popup texts. The
 * painters draw through these, so every control places bitmaps and captions the same way.
 */
#include "ui_ctl_common.h"

#include <string.h>

#include <string>

#include "window_seam.h"
#include "ui_windows.h"

bool Ctl_Inside(HWND wnd, POINT at) {
  RECT client{};
  GetClientRect(wnd, &client);
  return PtInRect(&client, at) != FALSE;
}

// Loads and frees the bitmap on each call. No resource instance, id 0 or a failed load give 0 by
// 0, which callers test through cx.
SIZE Ctl_BitmapSize(int bitmapId) {
  SIZE size{0, 0};
  if (!g_resInstance || !bitmapId) return size;
  HBITMAP bitmap = LoadBitmapA(g_resInstance, MAKEINTRESOURCEA(bitmapId));
  if (!bitmap) return size;
  BITMAP info{};
  GetObjectA(bitmap, sizeof info, &info);
  DeleteObject(bitmap);
  size.cx = info.bmWidth;
  size.cy = info.bmHeight;
  return size;
}

void Ctl_DrawBitmapAt(HDC dc, int x, int y, int bitmapId) {
  const SIZE size = Ctl_BitmapSize(bitmapId);
  if (size.cx > 0) Win_StretchBitmap(dc, x, y, x + size.cx, y + size.cy, bitmapId, 1);
}

void Ctl_DrawDisabledOverlay(HWND wnd, HDC dc) {
  RECT client{};
  GetClientRect(wnd, &client);
  Win_DrawMarqueeRect(dc, client, 0xC0C0C0, 0x000000);
}

// "&&" becomes a literal "&", "&x" marks x for underlining (the last mark wins), and a trailing
// "&" is dropped: "S&can" shows "Scan" with index 1 marked. Disabled text is white offset by one
// pixel under grey, with no underline.
void Ctl_DrawCaption(HDC dc, const char* text, RECT area, UINT format, COLORREF colour, bool disabled) {
  std::string shown;
  int underline = -1;
  for (const char* p = text; *p; ++p) {
    if (*p == '&') {
      if (p[1] && p[1] != '&') underline = static_cast<int>(shown.size());
      if (p[1] == '&') ++p, shown += '&';
      continue;
    }
    shown += *p;
  }
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  SetBkColor(dc, 0xC0C0C0);
  auto draw = [&](int dx, int dy, COLORREF c) {
    RECT r{area.left + dx, area.top + dy, area.right + dx, area.bottom + dy};
    SetTextColor(dc, c);
    DrawTextA(dc, shown.c_str(), static_cast<int>(shown.size()), &r, format | DT_SINGLELINE | DT_NOPREFIX);
  };
  if (disabled) {
    draw(1, 1, 0xFFFFFF);
    draw(0, 0, 0x808080);
  } else {
    draw(0, 0, colour);
  }
  if (underline >= 0 && !disabled) {
    // Where the marked character lies: measure the text before it.
    SIZE whole{}, before{}, mark{};
    GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(shown.size()), &whole);
    GetTextExtentPoint32A(dc, shown.c_str(), underline, &before);
    GetTextExtentPoint32A(dc, shown.c_str() + underline, 1, &mark);
    int x = area.left;
    if (format & DT_CENTER) x = (area.left + area.right - whole.cx) / 2;
    // Half the text height below the vertical centre, less 1, is the baseline area of the centred
    // line.
    const int y = (area.top + area.bottom + whole.cy) / 2 - 1;
    HPEN pen = CreatePen(PS_SOLID, 1, 0x000000);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x + before.cx, y, nullptr);
    LineTo(dc, x + before.cx + mark.cx, y);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  SetBkMode(dc, oldMode);
}

static int TextWidth(HDC dc, const std::string& s) {
  SIZE size{};
  GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &size);
  return size.cx;
}

// For a client width of 100: a text up to 75 pixels is kept; a longer one loses characters until
// it is at most 65, leaving room for the "...".
std::string Ctl_FitPopupText(HDC dc, std::string text, int clientWidth) {
  if (TextWidth(dc, text) <= clientWidth - 25) return text;
  while (!text.empty() && TextWidth(dc, text) > clientWidth - 35) text.pop_back();
  return text + "...";
}
