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

// Missing: the prescan image, frames, zoom, pickers and the frame animation.
PENDING LRESULT CALLBACK Pvw_WndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PaintedDefault(wnd, msg, wParam, lParam, WHITE_BRUSH);
}

// Missing: resizing the preview and its rulers, the container's readouts.
PENDING LRESULT CALLBACK Pvw_ContainerWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PaintedDefault(wnd, msg, wParam, lParam, LTGRAY_BRUSH);
}

// Missing: the scales, the unit and the cursor marks of the rulers.
PENDING LRESULT CALLBACK Rul_XWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PaintedDefault(wnd, msg, wParam, lParam, LTGRAY_BRUSH);
}

PENDING LRESULT CALLBACK Rul_YWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PaintedDefault(wnd, msg, wParam, lParam, LTGRAY_BRUSH);
}

// Missing: the magnified image around the cursor.
PENDING LRESULT CALLBACK Pvw_MicroWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PaintedDefault(wnd, msg, wParam, lParam, WHITE_BRUSH);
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

// Missing: the prescan rendering; paints the destination white.
PENDING void Pvw_PaintImage(HDC dc, HGLOBAL, int, const RECT*, const RECT* destination) {
  if (destination) FillRect(dc, destination, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

// Missing: the enhancement dialog and the automatic adjustment.
PENDING int Enh_ShowDialog(int) { return NotBuilt("Enh_ShowDialog"); }
PENDING int Enh_StartAutoAdjust(const RECT*) { return NotBuilt("Enh_StartAutoAdjust"); }
PENDING int Enh_AutoAdjustFromPrescan(const RECT*) { return NotBuilt("Enh_AutoAdjustFromPrescan"); }
