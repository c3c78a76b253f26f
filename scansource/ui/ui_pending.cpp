// Stand-ins for the parts of the scan window that are not built yet. Each
// window procedure here only paints its background, so that the window is
// never left unpainted; each entry does the least its callers need.
#include "ui_pending.h"

#include <stdio.h>


#define PENDING __attribute__((weak))

namespace {

LRESULT PaintedDefault(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, int brush) {
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT r{};
      GetClientRect(wnd, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, static_cast<HBRUSH>(GetStockObject(brush)));
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(wnd, &ps);
      if (ps.fErase) {
        RECT r{};
        GetClientRect(wnd, &r);
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(brush)));
      }
      EndPaint(wnd, &ps);
      return 0;
    }
    default:
      return DefWindowProcA(wnd, msg, wParam, lParam);
  }
}

}  // namespace

// Missing: the scales, the unit and the cursor marks of the rulers.
PENDING LRESULT CALLBACK Rul_XWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PaintedDefault(wnd, msg, wParam, lParam, LTGRAY_BRUSH);
}

PENDING LRESULT CALLBACK Rul_YWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PaintedDefault(wnd, msg, wParam, lParam, LTGRAY_BRUSH);
}


// Missing: the tabbed-dialog class.
PENDING int Tab_Register(HINSTANCE, int, int) { return 1; }

namespace {
int NotBuilt(const char* name) {
  char text[96];
  snprintf(text, sizeof text, "%s: not available yet\n", name);
  OutputDebugStringA(text);
  return 0;
}
}  // namespace

// Missing: the enhancement dialog and the automatic adjustment.
PENDING int Enh_ShowDialog(int) { return NotBuilt("Enh_ShowDialog"); }
PENDING int Enh_StartAutoAdjust(const RECT*) { return NotBuilt("Enh_StartAutoAdjust"); }
PENDING int Enh_AutoAdjustFromPrescan(const RECT*) { return NotBuilt("Enh_AutoAdjustFromPrescan"); }
