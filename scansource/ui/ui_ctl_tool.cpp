// The tool buttons of the preview: one radio group through g_selectedTool.
#include "ui_actions.h"
#include "ui_ctl_common.h"
#include "ui_procs.h"
#include "ui_windows.h"
#include "window_seam.h"

// Makes the preview's tool buttons behave as one radio group. Each button paints its bitmap and
// face for its stored state, and a release inside the button toggles that state and gives the
// opposite state to the button g_selectedTool names, then sends the tool action. g_selectedTool is
// set both by painting a button whose state is 1 and by the release handler. g_toolPressed is
// shared by all tool buttons, so only one press is tracked at a time.
HWND g_selectedTool;
// Non-zero from a press until its release, for any tool button.
int g_toolPressed;

namespace {

void DrawTool(HWND wnd, HDC dc, int state) {
  RECT r{};
  GetClientRect(wnd, &r);
  Ctl_DrawFace(wnd, kActTool, dc, r.left, r.top, r.right, r.bottom, state, 0);
}

void PaintTool(HWND wnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(wnd, &ps);
  RECT r{};
  GetClientRect(wnd, &r);
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  Win_StretchBitmap(dc, r.left, r.top, r.right, r.bottom, CtlLong(wnd, kLongExtra), 1);
  const int state = CtlLong(wnd, kLongState);
  DrawTool(wnd, dc, state);
  if (!IsWindowEnabled(wnd)) Ctl_DrawDisabledOverlay(wnd, dc);
  // Painting a button that is on makes it the selected one.
  if (state == 1) g_selectedTool = wnd;
  EndPaint(wnd, &ps);
}

void Invalidate(HWND wnd) { InvalidateRect(wnd, nullptr, TRUE); }

}  // namespace

LRESULT CALLBACK Ctl_ToolWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: PaintTool(wnd); return 0;
    case WM_MOUSEMOVE: {
      const bool inside = Ctl_Inside(wnd, CtlPoint(lParam));
      if (!g_toolPressed) {
        if (inside) UI_TrackHelpTip(wnd);
      } else if (GetCapture() == wnd) {
        HDC dc = GetDC(wnd);
        // While pressed, the face shows state 1 with the pointer inside and the stored state
        // outside, without changing the state.
        DrawTool(wnd, dc, inside ? 1 : CtlLong(wnd, kLongState));
        ReleaseDC(wnd, dc);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (g_uiBusy) return 0;
      UI_TrackHelpTip(nullptr);
      if (!g_toolPressed) {
        SetCapture(wnd);
        g_toolPressed = 1;
      }
      return 0;
    case WM_LBUTTONUP: {
      if (!g_toolPressed) return 0;
      g_toolPressed = 0;
      ReleaseCapture();
      // A release outside cancels: the state stays and only the face is redrawn.
      if (!Ctl_Inside(wnd, CtlPoint(lParam))) {
        Invalidate(wnd);
        return 0;
      }
      const int state = !CtlLong(wnd, kLongState);
      SetWindowLongA(wnd, kLongState, state);
      Invalidate(wnd);
      if (!g_selectedTool || !IsWindow(g_selectedTool)) g_selectedTool = wnd;
      // When the pressed tool is itself the selected one, this undoes its toggle: clicking the
      // selected tool sets it to 0, then back to 1, so it stays on as in a radio group.
      SetWindowLongA(g_selectedTool, kLongState, !state);
      Invalidate(g_selectedTool);
      // The tool switched on is the selected one from now, even before it
      // has been painted, so that quick clicks never leave two selected.
      if (CtlLong(wnd, kLongState)) g_selectedTool = wnd;
      UI_DoAction(kActTool, CtlLong(wnd, kLongActionKind), wnd);
      return 0;
    }
    // A double click replaces the second press, so its button-up finds no press and does nothing.
    case WM_LBUTTONDBLCLK: return 0;
    case WM_ENABLE: Invalidate(wnd); return 0;
    case WM_CLOSE: DestroyWindow(wnd); return 0;
    default: return DefWindowProcA(wnd, msg, wParam, lParam);
  }
}
