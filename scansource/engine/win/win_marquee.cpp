/*
 * Loads module cursors and draws the selected frame's marquee.
 */
#include "ds/ds_state.h"
#include "win_helpers.h"
#include "window_seam.h"

HCURSOR Win_LoadCursor(LPCSTR name) { return LoadCursorA(g_resInstance, name); }

void Win_DrawMarqueeRect(HDC dc, RECT r, COLORREF background, COLORREF foreground) {
  HBITMAP pattern = LoadBitmapA(g_resInstance, MAKEINTRESOURCEA(106));
  if (!pattern) return;
  HBRUSH brush = CreatePatternBrush(pattern);
  if (brush) {
    const int saved = SaveDC(dc);
    SelectObject(dc, brush);
    SelectObject(dc, GetStockObject(NULL_PEN));
    // R2_MERGEPEN ORs the pattern into the picture; RestoreDC puts the brush, pen and colours back
    // before the brush is deleted.
    SetROP2(dc, R2_MERGEPEN);
    SetBkColor(dc, background);
    SetTextColor(dc, foreground);
    Rectangle(dc, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
    RestoreDC(dc, saved);
    DeleteObject(brush);
  }
  DeleteObject(pattern);
}
