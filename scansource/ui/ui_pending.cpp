// Stand-ins for the parts of the scan window that are not built yet. Each
// window procedure here only paints its background, so that the window is
// never left unpainted; each entry does the least its callers need.
#include "ui_pending.h"

#include <stdio.h>

#include "dib_file.h"
#include "ui_handles.h"

#define PENDING __attribute__((weak))

std::vector<std::string> g_uiActions;
PENDING HWND g_aboutWnd;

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

// Missing: the tab control, the background picture, owner-drawn menu items,
// the system buttons' actions, accelerators and closing (the main window).
PENDING LRESULT CALLBACK UI_MainWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CREATE) {
    // The second window of the class is the main window: the block already
    // holds the hidden owner.
    if (g_uiHandles.hiddenOwner && !g_uiHandles.mainWnd) g_uiHandles.mainWnd = wnd;
    return 0;
  }
  if (msg == WM_GETFONT) return reinterpret_cast<LRESULT>(g_uiHandles.uiFont);
  // Closing is the application's to decide; until it can be asked, the
  // window stays.
  if (msg == WM_CLOSE) return 0;
  return PaintedDefault(wnd, msg, wParam, lParam, LTGRAY_BRUSH);
}

// Missing: the prescan image, frames, zoom, pickers and the frame animation.
PENDING LRESULT CALLBACK Pvw_WndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PaintedDefault(wnd, msg, wParam, lParam, WHITE_BRUSH);
}

// Missing: resizing the preview and its rulers, the container's readouts.
PENDING LRESULT CALLBACK Pvw_ContainerWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PaintedDefault(wnd, msg, wParam, lParam, LTGRAY_BRUSH);
}

// Missing: the job list (no window of the class is created).
PENDING LRESULT CALLBACK JobList_WndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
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

// Missing: the tool-tip text and its timing.
PENDING LRESULT CALLBACK UI_HelpWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PaintedDefault(wnd, msg, wParam, lParam, WHITE_BRUSH);
}

// Missing: the tabbed-dialog class.
PENDING int Tab_Register(HINSTANCE, int, int) { return 1; }

// Missing: applying a typed quick-adjust value after the pause.
PENDING void CALLBACK UI_TimerProc(HWND, UINT, UINT_PTR, DWORD) {}

// Missing: the tool tip.
PENDING void UI_TrackHelpTip(HWND) {}

// Missing: the scale dialog's limits; every scale counts as allowed.
PENDING int Dlg_IsScaleWithinLimit(ScanJob*, int, int) { return 1; }

PENDING int UI_AppendResolutionItems(HINSTANCE, HMENU, HMENU popup, int) {
  const UINT ids[] = {2162, 2161, 2159, 2156, 2154, 2151};
  const UINT texts[] = {20552, 20551, 20549, 20546, 20544, 20541};
  for (int i = 0; i < 6; ++i)
    AppendMenuA(popup, MF_OWNERDRAW, ids[i], reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(texts[i])));
  return 1;
}

// Missing: the lens-dependent resolution items.
PENDING void UI_UpdateLensResolutionItems(void) {}

// Missing: the job-list window.
PENDING void JobList_Destroy(void) {}

// Until the DIB files land the prescan is not kept.
PENDING int Dib_Save(LPCSTR, HGLOBAL) { return 0; }

// Missing: the action dispatcher. The call is recorded so that the controls'
// reports can be seen.
int UI_DoAction(int type, int kind, HWND) {
  char text[32];
  snprintf(text, sizeof text, "%d,%d", type, kind);
  g_uiActions.push_back(text);
  return 1;
}
