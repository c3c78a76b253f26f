// The window layer of the progress dialog: the modeless "STATUS_DIALOG" of
// the module's resources from its localised template, centred, topmost and
// focused, painting a blue bar with its percentage or a status text.
#include <stdio.h>

#include "ds/ds_state.h"
#include "loc_table.h"
#include "xfer.h"
#include "xfer/xfer_progress.h"
#include "window_seam.h"

namespace {

enum { kBarControl = 10451, kCursorTimer = 100 };

const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kWhite = RGB(255, 255, 255);

RECT g_bar;  // dialog client coordinates, 2 pixels inside control 10451
HBRUSH g_blue;
HFONT g_font;

void CentreOnScreen(HWND dialog) {
  RECT r;
  GetWindowRect(dialog, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
}

// The text centred in the bar, in `colour`, limited to `part` of it.
void DrawBarText(HDC dc, const char* text, const RECT& part, COLORREF colour) {
  if (part.right <= part.left || !text[0]) return;
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, part.left, part.top, part.right, part.bottom);
  SetTextColor(dc, colour);
  RECT box = g_bar;
  DrawTextA(dc, text, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  RestoreDC(dc, saved);
}

void PaintBar(HWND dialog) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  if (!dc) return;
  const ProgressState& state = Xfer_ProgressState();
  char percentText[16];
  const char* text = state.text;
  RECT blue = g_bar;
  blue.right = blue.left;
  if (state.percent > 0) {
    snprintf(percentText, sizeof percentText, "%d %%", state.percent);
    text = percentText;
    blue.right = g_bar.left + (g_bar.right - g_bar.left) * state.percent / 100;
  }
  RECT white = g_bar;
  white.left = blue.right;
  if (blue.right > blue.left) FillRect(dc, &blue, g_blue);
  if (white.right > white.left) FillRect(dc, &white, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HGDIOBJ oldFont = g_font ? SelectObject(dc, g_font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  DrawBarText(dc, text, blue, kWhite);
  DrawBarText(dc, text, white, kBlue);
  if (oldFont) SelectObject(dc, oldFont);
  EndPaint(dialog, &ps);
}

}  // namespace

HWND Xfer_CreateProgressDialog(void) {
  HWND dialog = Loc_CreateDialog(g_resInstance, "STATUS_DIALOG", nullptr, Xfer_ProgressDlgProc);
  if (!dialog) return nullptr;
  SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ShowWindow(dialog, SW_SHOW);
  SetFocus(dialog);
  return dialog;
}

void Xfer_DestroyProgressDialog(HWND dialog) { DestroyWindow(dialog); }

// Only the bar changes with a new percentage or text: it is repainted at
// once, without erasing, so the strip reader's progress shows between strips.
void Xfer_RepaintProgressBar(HWND dialog) {
  InvalidateRect(dialog, &g_bar, FALSE);
  UpdateWindow(dialog);
}

const RECT& Xfer_ProgressBarRect(void) { return g_bar; }

INT_PTR Xfer_ProgressWindowMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      LOGFONTA font;
      Loc_GetUIFont(&font);
      g_font = CreateFontIndirectA(&font);
      CentreOnScreen(dialog);
      HWND bar = GetDlgItem(dialog, kBarControl);
      SetRectEmpty(&g_bar);
      if (bar) {
        GetClientRect(bar, &g_bar);
        MapWindowPoints(bar, dialog, reinterpret_cast<POINT*>(&g_bar), 2);
        InflateRect(&g_bar, -2, -2);
        // The control only marks where the bar goes; the dialog paints the
        // bar itself, and a shown control would paint its face over it.
        ShowWindow(bar, SW_HIDE);
      }
      g_blue = CreateSolidBrush(kBlue);
      SetTimer(dialog, kCursorTimer, 500, nullptr);
      return TRUE;
    }
    case WM_TIMER: SetCursor(LoadCursorA(nullptr, IDC_WAIT)); return TRUE;
    case WM_PAINT: PaintBar(dialog); return TRUE;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<INT_PTR>(GetStockObject(LTGRAY_BRUSH));
    case WM_DESTROY:
      if (g_blue) DeleteObject(g_blue);
      g_blue = nullptr;
      if (g_font) DeleteObject(g_font);
      g_font = nullptr;
      KillTimer(dialog, kCursorTimer);
      return TRUE;
    default: return FALSE;
  }
}
