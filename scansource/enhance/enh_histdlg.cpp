// The histogram dialog: one channel's histogram of the framed prescan with
// its mean, deviation and median, and the share of pixels at or between
// levels read with the pointer.
#include <stdio.h>

#include <algorithm>

#include "enhance.h"
#include "window_seam.h"
#include "text_ids.h"

namespace {

// Ids of the static texts this dialog writes: mean, deviation and median from ShowStats, and the
// level and percentage from ShowPercentAt, ShowRange and the button-down handler.
enum { kMean = 565, kDeviation = 566, kMedian = 567, kLevel = 568, kPercent = 569 };

// Kept in one global that outlives the dialog, so channelId carries over between openings unless
// WM_INITDIALOG resets it in colour mode.
struct HistogramDialogState {
  // Holds the checked radio button's id, not a channel index; Channel turns it into 0-3.
  int channelId = kEnhMaster;
  // Nonzero from a press inside the pane until the button is released; mouse moves then show a
  // range instead of one level.
  int selecting;
  POINT anchor;
  int anchorLevel;
  // The x of the band currently inverted on screen; inverting the same band again restores it, so
  // each move first undoes this one.
  int lastX;
} g_hd;

// Radio id to channel index, clamped: kEnhMaster + 2 gives 2, and an id outside the four buttons
// lands on 0 or 3.
int Channel() { return std::clamp(g_hd.channelId - static_cast<int>(kEnhMaster), 0, 3); }

void SetText(HWND dialog, int id, const char* text) { SetDlgItemTextA(dialog, id, text); }

// Shows the figures Enh_ComputeHistogram last left in g_histogramStats for the selected channel;
// nothing is recomputed here.
void ShowStats(HWND dialog) {
  const int c = Channel();
  char text[32];
  snprintf(text, sizeof text, "%u", static_cast<unsigned>(g_histogramStats.median[c]));
  SetText(dialog, kMedian, text);
  snprintf(text, sizeof text, "%.2f", g_histogramStats.mean[c]);
  SetText(dialog, kMean, text);
  snprintf(text, sizeof text, "%.2f", g_histogramStats.deviation[c]);
  SetText(dialog, kDeviation, text);
}

// The pane shrunk by 2 pixels on each side, the same area Enh_DrawHistogramPane draws bars in, so
// pointer positions map to the levels drawn under them.
RECT Inner(HWND dialog) {
  RECT r = Enh_ControlRect(dialog, kEnhHistogramPane);
  InflateRect(&r, -2, -2);
  return r;
}

// Inverts the band between the anchor and x, clipped to the pane.
void InvertBand(HWND dialog, int x) {
  const RECT inner = Inner(dialog);
  // When x equals the anchor the band has no width, IntersectRect reports an empty result and
  // nothing is drawn; this is what happens on the first move after a press.
  RECT band{std::min<LONG>(g_hd.anchor.x, x), inner.top, std::max<LONG>(g_hd.anchor.x, x), inner.bottom};
  RECT clipped;
  if (!IntersectRect(&clipped, &band, &inner)) return;
  HDC dc = GetDC(dialog);
  InvertRect(dc, &clipped);
  ReleaseDC(dialog, dc);
}

// The tables are cumulative, so the figure is the share of pixels at or below level.
void ShowPercentAt(HWND dialog, int level) {
  char text[32];
  snprintf(text, sizeof text, "%d", level);
  SetText(dialog, kLevel, text);
  snprintf(text, sizeof text, "%.2f%%", Enh_HistogramPercentAt(level, Channel()));
  SetText(dialog, kPercent, text);
}

void ShowRange(HWND dialog, int level) {
  const int lo = std::min(g_hd.anchorLevel, level), hi = std::max(g_hd.anchorLevel, level);
  char text[32];
  snprintf(text, sizeof text, "%d..%d", lo, hi);
  SetText(dialog, kLevel, text);
  // A difference of two cumulative shares: with the anchor at 100 and the pointer at 50 the text
  // reads 50..100 and the share covers levels 51 through 100.
  snprintf(text, sizeof text, "%.2f%%", Enh_HistogramPercentAt(hi, Channel()) - Enh_HistogramPercentAt(lo, Channel()));
  SetText(dialog, kPercent, text);
}

}  // namespace

INT_PTR CALLBACK Enh_HistogramDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT brush = 0;
  if (Enh_GreyBackground(message, wParam, &brush)) return static_cast<INT_PTR>(brush);
  // Decoded for every message but meaningful only for the mouse ones.
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_INITDIALOG: {
      Loc_SetWindowText(dialog, kTxtDlgHistogram);
      RECT r{};
      GetWindowRect(dialog, &r);
      // Centres the dialog on the full-screen client area, keeping its size and z-order.
      SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXFULLSCREEN) - (r.right - r.left)) / 2,
                   (GetSystemMetrics(SM_CYFULLSCREEN) - (r.bottom - r.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      const bool colour = Job_IsColorMode() != 0;
      // Outside colour mode only the master button stays usable.
      for (int i = 1; i < 4; ++i) EnableWindow(GetDlgItem(dialog, kEnhMaster + i), colour ? TRUE : FALSE);
      if (colour) g_hd.channelId = kEnhMaster;
      CheckRadioButton(dialog, kEnhMaster, kEnhMaster + 3, g_hd.channelId);
      // A selection never survives a reopening, since the capture and the inverted band are gone
      // by then.
      g_hd.selecting = 0;
      ShowStats(dialog);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(dialog, &ps);
      Enh_DrawGradientBar(dc, Enh_ControlRect(dialog, kEnhGradientBar), Channel());
      Enh_DrawHistogramPane(dc, Enh_ControlRect(dialog, kEnhHistogramPane), Channel());
      EndPaint(dialog, &ps);
      return 1;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == kEnhOk) {
        EndDialog(dialog, 1);
        return 1;
      }
      // The bar is redrawn without erasing because the gradient covers it; the pane is erased
      // because the new channel's bars can be lower.
      if (id >= kEnhMaster && id <= kEnhMaster + 3) {
        g_hd.channelId = id;
        CheckRadioButton(dialog, kEnhMaster, kEnhMaster + 3, id);
        ShowStats(dialog);
        const RECT bar = Enh_ControlRect(dialog, kEnhGradientBar);
        const RECT pane = Enh_ControlRect(dialog, kEnhHistogramPane);
        InvalidateRect(dialog, &bar, FALSE);
        InvalidateRect(dialog, &pane, TRUE);
        return 1;
      }
      return 0;
    }
    case WM_CLOSE: EndDialog(dialog, 2); return 1;
    case WM_MOUSEMOVE: {
      const RECT inner = Inner(dialog);
      // Outside the pane the band and the texts stay as they were.
      if (!PtInRect(&inner, p)) return 0;
      const int level = Enh_LevelFromSliderPos(inner, p.x);
      if (!g_hd.selecting) {
        ShowPercentAt(dialog, level);
      } else {
        ShowRange(dialog, level);
        // The old band is undone before the new one is drawn; lastX then names what is on screen.
        InvertBand(dialog, g_hd.lastX);
        InvertBand(dialog, p.x);
        g_hd.lastX = p.x;
      }
      return 1;
    }
    case WM_LBUTTONDOWN: {
      RECT area = Enh_ControlRect(dialog, kEnhHistogramPane);
      // The press area is 10 pixels wider on each side than the pane and 2 shorter at top and
      // bottom; a press in the side margins clamps to level 0 or 255.
      InflateRect(&area, 10, -2);
      if (g_hd.selecting || !PtInRect(&area, p)) return 0;
      g_hd.selecting = 1;
      g_hd.anchor = p;
      g_hd.lastX = p.x;
      g_hd.anchorLevel = Enh_LevelFromSliderPos(Inner(dialog), p.x);
      char text[32];
      snprintf(text, sizeof text, "%d..%d", g_hd.anchorLevel, g_hd.anchorLevel);
      SetText(dialog, kLevel, text);
      SetText(dialog, kPercent, "0.0%");
      // Capture keeps button-up arriving here even when the button is released outside the dialog.
      SetCapture(dialog);
      return 1;
    }
    case WM_LBUTTONUP: {
      if (!g_hd.selecting) return 0;
      g_hd.selecting = 0;
      const RECT inner = Inner(dialog);
      // A release inside the pane shows that single level; the band is undone either way.
      if (PtInRect(&inner, p)) ShowPercentAt(dialog, Enh_LevelFromSliderPos(inner, p.x));
      InvertBand(dialog, g_hd.lastX);
      ReleaseCapture();
      return 1;
    }
    default: return 0;
  }
}
