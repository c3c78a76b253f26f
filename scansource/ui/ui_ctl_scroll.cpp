// The quick-adjust slider: a track between two end bitmaps with a thumb;
// clicks on the ends or the track repeat while the mouse is held.
#include "ui_actions.h"
#include "window_seam.h"
#include "ui_ctl_common.h"
#include "ui_procs.h"
#include "ui_windows.h"

namespace {

// Draws a slider between two end bitmaps and turns presses on it into calls to
// Ctl_TrackSliderClick. A press within 7 pixels of the thumb's centre drags the thumb through
// mouse moves, and any other press repeats on a timer while the button is held. The three globals
// below are shared by every slider window, so only one slider press is tracked at a time.
// Ctl_ResetSliderState clears them. The quick-adjust action is sent once, on the button-up that
// ends the press, while this window still holds the capture.
int g_sliderPressed;
// Non-zero while the press began on the thumb; then moves drag it and no repeat timer runs, so the
// timer always passes 0 here.
int g_sliderGrabbed;
// Timer ticks since the last press, reset on each step press, so repeating starts at the fifth
// tick.
int g_sliderTicks;

// Where the thumb's centre lies for the slider's value, in client pixels.
int ThumbCentre(HWND wnd, const RECT& r) {
  const int min = CtlLong(wnd, kCtlLongMin), max = CtlLong(wnd, kCtlLongMax);
  int value = CtlLong(wnd, kCtlLongValue);
  value = value < min ? min : value > max ? max : value;
  // An empty or inverted range keeps the thumb at the left end of its travel.
  if (max <= min) return 21;
  // The thumb travels from 21 pixels in to 22 from the right edge: a 200-pixel client, range
  // 0..100 and value 50 give 157 / 100 * 50 + 21 = 99.5, cut to 99.
  return static_cast<int>(static_cast<double>(r.right - r.left - 43) / (max - min) * (value - min) + 21);
}

void Paint(HWND wnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(wnd, &ps);
  // A disabled slider only goes through BeginPaint and EndPaint; no bitmap is drawn.
  if (IsWindowEnabled(wnd)) {
    RECT r{};
    GetClientRect(wnd, &r);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    const int h = r.bottom - r.top;
    Win_StretchBitmap(dc, r.left + 16, r.top + 1, r.left + 16 + 135, r.top + 1 + 13, 902, 0);
    int left = CtlLong(wnd, kLongExtra), right = CtlLong(wnd, kLongState);
    // For action kind 0 in line-art mode the two end bitmaps change sides.
    if (CtlLong(wnd, kLongActionKind) == 0 && UI_IsLineArt()) {
      const int t = left;
      left = right;
      right = t;
    }
    Win_StretchBitmap(dc, r.left + 1, r.top + 1, r.left + h, r.top + h, left, 0);
    Win_StretchBitmap(dc, r.right - h + 1, r.top + 1, r.right, r.top + h, right, 0);
    // The thumb is 9 pixels narrower than the client height and centred on the value's position.
    const int c = ThumbCentre(wnd, r), w = h - 9;
    Win_StretchBitmap(dc, c - w / 2, r.top + 1, c - w / 2 + w, r.top + 1 + h - 2, 863, 0);
  }
  EndPaint(wnd, &ps);
}

}  // namespace

LRESULT CALLBACK Ctl_ScrollWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: Paint(wnd); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      UI_TrackHelpTip(nullptr);
      // A second press during a press is ignored until the button-up clears the flag.
      if (g_sliderPressed) return 0;
      g_sliderPressed = 1;
      SetCapture(wnd);
      RECT r{};
      GetClientRect(wnd, &r);
      const POINT at = CtlPoint(lParam);
      const int c = ThumbCentre(wnd, r);
      // Within 7 pixels either side of the thumb centre the thumb is grabbed; anywhere else is a
      // step click on an end or the track.
      g_sliderGrabbed = at.x >= c - 7 && at.x <= c + 7;
      Ctl_TrackSliderClick(wnd, at.x, at.y, g_sliderGrabbed);
      if (!g_sliderGrabbed) {
        SetTimer(wnd, kSliderTimerId, kSliderTimerPeriod, nullptr);
        g_sliderTicks = 0;
      }
      return 0;
    }
    case WM_TIMER: {
      if (wParam != kSliderTimerId) return 0;
      // The first ticks give the user time to let go after a single step.
      if (++g_sliderTicks <= 4) return 0;
      POINT at{};
      GetCursorPos(&at);
      ScreenToClient(wnd, &at);
      // Each repeat uses the cursor's position now, not the press point.
      Ctl_TrackSliderClick(wnd, at.x, at.y, g_sliderGrabbed);
      return 0;
    }
    case WM_MOUSEMOVE: {
      const POINT at = CtlPoint(lParam);
      if (g_sliderGrabbed) {
        // Dragging acts only while this window holds the capture taken on the press.
        if (GetCapture() == wnd) Ctl_TrackSliderClick(wnd, at.x, at.y, 1);
      } else if (!g_sliderPressed && Ctl_Inside(wnd, at)) {
        UI_TrackHelpTip(wnd);
      }
      return 0;
    }
    case WM_LBUTTONUP:
      // A release without a press on this window does nothing.
      if (!g_sliderPressed || GetCapture() != wnd) return 0;
      KillTimer(wnd, kSliderTimerId);
      g_sliderPressed = 0;
      g_sliderGrabbed = 0;
      ReleaseCapture();
      // Fired after the capture is released, with the action kind stored in the window.
      UI_DoAction(kActQuickAdjust, CtlLong(wnd, kLongActionKind), wnd);
      return 0;
    case WM_ENABLE: InvalidateRect(wnd, nullptr, TRUE); return 0;
    case WM_CLOSE: DestroyWindow(wnd); return 0;
    case WM_DESTROY: return 0;
    default: return DefWindowProcA(wnd, msg, wParam, lParam);
  }
}

// Without this, an unfinished press would leave g_sliderPressed set and every later press on any
// slider ignored.
void Ctl_ResetSliderState(void) { g_sliderPressed = g_sliderGrabbed = g_sliderTicks = 0; }
