// The window layer of the progress dialog: the modeless "STATUS_DIALOG" of
// the module's resources, centred, topmost and focused, with Abort.
#include "ds_state.h"
#include "xfer.h"
#include "xfer_progress.h"

namespace {

enum { kBarControl = 10451, kCursorTimer = 100 };

RECT g_bar;
HBRUSH g_blue;

void CentreOnScreen(HWND dialog) {
  RECT r;
  GetWindowRect(dialog, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
}

}  // namespace

HWND Xfer_CreateProgressDialog(void) {
  HWND dialog = CreateDialogParamA(g_resInstance, "STATUS_DIALOG", nullptr, Xfer_ProgressDlgProc, 0);
  if (!dialog) return nullptr;
  SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ShowWindow(dialog, SW_SHOW);
  SetFocus(dialog);
  return dialog;
}

void Xfer_DestroyProgressDialog(HWND dialog) { DestroyWindow(dialog); }

// Painting the bar waits for the window system's paint cycle; until then the
// dialog shows its controls and the state is kept by Xfer_Progress.
void Xfer_RepaintProgressBar(HWND) {}

INT_PTR Xfer_ProgressWindowMessage(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      CentreOnScreen(dialog);
      HWND bar = GetDlgItem(dialog, kBarControl);
      GetWindowRect(bar, &g_bar);
      MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&g_bar), 2);
      InflateRect(&g_bar, -2, -2);
      g_blue = CreateSolidBrush(RGB(0, 0, 255));
      SetTimer(dialog, kCursorTimer, 500, nullptr);
      return TRUE;
    }
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      SetBkMode(reinterpret_cast<HDC>(lParam) ? reinterpret_cast<HDC>(lParam) : nullptr, TRANSPARENT);
      return reinterpret_cast<INT_PTR>(GetStockObject(LTGRAY_BRUSH));
    case WM_DESTROY:
      if (g_blue) DeleteObject(g_blue);
      g_blue = nullptr;
      KillTimer(dialog, kCursorTimer);
      return TRUE;
    default:
      return FALSE;
  }
}
