// Window effects of stored values on the scan window. Each acts on the
// handles of the UIHandleBlock and does nothing while they are null.
#include "value_access.h"
#include "window_seam.h"
#include "command_ids.h"

#include <string.h>

#include "uivalue.h"
#include "value_ids.h"
#include "text_ids.h"

namespace {

// Applies stored values to the scan window's controls: menu check marks and enabled items, preview
// scroll bars, rulers, quick-adjust edit texts, and the visible part of the scan bed. Menus are
// found through MenuOfButton, which reads the HMENU kept at window long 16 of a menu button, and
// ToRulers forwards a message to both rulers. The same file also offers messages to the main
// window's dialog handling and accelerators, and empties the thread's message queue on request.
HMENU MenuOfButton(int menuButton) {
  if (menuButton < 0 || menuButton >= 14) return nullptr;
  HWND button = g_uiHandles.menuButtons[menuButton].wnd;
  if (!button) return nullptr;
  return reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(static_cast<DWORD>(GetWindowLongA(button, 16))));
}

void ToRulers(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (g_uiHandles.xRuler) SendMessageA(g_uiHandles.xRuler, msg, wParam, lParam);
  if (g_uiHandles.yRuler) SendMessageA(g_uiHandles.yRuler, msg, wParam, lParam);
}

}  // namespace

void UIFx_MoveMenuCheck(int menuButton, int oldId, int newId) {
  HMENU menu = MenuOfButton(menuButton);
  if (!menu) return;
  // A zero id skips that half, so a mark can be only set or only cleared.
  if (oldId) CheckMenuItem(menu, static_cast<UINT>(oldId), MF_BYCOMMAND | MF_UNCHECKED);
  if (newId) CheckMenuItem(menu, static_cast<UINT>(newId), MF_BYCOMMAND | MF_CHECKED);
}

void UIFx_ZoomChanged(int zoom) {
  HWND preview = g_uiHandles.preview;
  if (preview) {
    // At or below 100 % the view goes back to the origin and both scroll bars are hidden; above
    // 100 % they are shown.
    if (zoom <= 100) {
      SetScrollPos(preview, SB_HORZ, 0, TRUE);
      SetScrollPos(preview, SB_VERT, 0, TRUE);
    }
    ShowScrollBar(preview, SB_BOTH, zoom > 100);
    SendMessageA(preview, 1043, 0, 0);
  }
  // Rulers get the zoom in wParam of message 1026.
  ToRulers(1026, static_cast<WPARAM>(zoom), 0);
}

void UIFx_JobCountChanged(int count) {
  if (HMENU info = MenuOfButton(1))
    EnableMenuItem(info, CMD_FRAME_DELETE, MF_BYCOMMAND | (count <= 1 ? MF_GRAYED : MF_ENABLED));
  if (HWND popup = g_uiHandles.menuButtons[3].wnd) EnableWindow(popup, count <= 1);
  if (HMENU settings = MenuOfButton(0))
    EnableMenuItem(settings, CMD_LENS_CONTROL, MF_BYCOMMAND | (count > 1 ? MF_GRAYED : MF_ENABLED));
}

void UIFx_RulersShown(int shown) {
  if (HMENU menu = MenuOfButton(2))
    ModifyMenuA(
        menu, CMD_SHOW_RULER, MF_BYCOMMAND | MF_OWNERDRAW, CMD_SHOW_RULER,
        reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(shown ? kTxtMenuInfoHideRuler : kTxtMenuInfoShowRuler)));
  HWND preview = g_uiHandles.preview;
  if (preview) SendMessageA(preview, 1043, 0, 0);
  if (g_uiHandles.xRuler) ShowWindow(g_uiHandles.xRuler, shown ? SW_SHOW : SW_HIDE);
  if (g_uiHandles.yRuler) ShowWindow(g_uiHandles.yRuler, shown ? SW_SHOW : SW_HIDE);
  if (preview) {
    // Repainted at once, so the preview shows the change without waiting for a later paint.
    InvalidateRect(preview, nullptr, TRUE);
    UpdateWindow(preview);
  }
}

void UIFx_SendToRulers(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The scan-area lengths come as a pair, width and height: each ruler takes
  // its own, the vertical one the height.
  if (msg == 1025) {
    if (g_uiHandles.xRuler) SendMessageA(g_uiHandles.xRuler, msg, wParam, 0);
    if (g_uiHandles.yRuler) SendMessageA(g_uiHandles.yRuler, msg, static_cast<WPARAM>(lParam), 0);
    return;
  }
  ToRulers(msg, wParam, lParam);
}

void UIFx_QuickEditShow(int index, const char* text) {
  if (index < 0 || index >= 3) return;
  HWND edit = g_uiHandles.quickEdits[index].edit;
  if (!edit) return;
  SetWindowTextA(edit, text);
  const int end = static_cast<int>(strlen(text));
  // The caret goes to the end of the new text with nothing selected.
  SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(end), end);
}

void UIFx_VisibleBed(RECT* out) {
  *out = RECT{0, 0, 0, 0};
  HWND preview = g_uiHandles.preview;
  if (!preview) return;
  int width = 0, height = 0;
  UIValue_Get(kValScanAreaWidth, &width);
  UIValue_Get(kValScanAreaHeight, &height);
  // The first and last scanner pixels of the scan area, mapped into client pixels.
  POINT corners[2] = {{0, 0}, {width - 1, height - 1}};
  Pvw_ScannerToClient(&corners[0]);
  Pvw_ScannerToClient(&corners[1]);
  const RECT bed{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  RECT client{};
  GetClientRect(preview, &client);
  // With rulers shown, the ruler width is cut from the left and top of the client area.
  if (ValueInt(kValShowRuler)) {
    client.left += ValueInt(kValRulerWidth);
    client.top += ValueInt(kValRulerWidth);
  }
  if (!IntersectRect(out, &bed, &client)) *out = RECT{0, 0, 0, 0};
}

HWND UIFx_FocusWindow(void) { return GetFocus(); }

namespace {

// The main window and the preview container start the prescan (Alt+P) and
// the job list (Alt+S, Alt+J) themselves when the dialog handling hands them
// the key: the accelerator of the same key would start it a second time.
bool ActsOnItsOwn(HWND mainWnd, const MSG& m) {
  if (m.message != WM_SYSKEYDOWN) return false;
  if (m.wParam != 'P' && m.wParam != 'S' && m.wParam != 'J') return false;
  return m.hwnd == mainWnd || (m.hwnd && m.hwnd == g_uiHandles.previewContainer);
}

}  // namespace

int UIFx_TakeDialogMessage(HWND mainWnd, HACCEL accel, void* msg) {
  MSG* m = static_cast<MSG*>(msg);
  // A message the dialog handling does not take gives 0, for the caller to dispatch.
  if (!m || !IsDialogMessageA(mainWnd, m)) return 0;
  // Accelerators are tried only on taken messages, and skipped for the keys ActsOnItsOwn names.
  if (!ActsOnItsOwn(mainWnd, *m)) TranslateAcceleratorA(mainWnd, accel, m);
  return 1;
}

void UIFx_PumpMessages(void) {
  MSG m;
  // Returns once the queue is empty; messages posted by the handlers are handled in the same loop.
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}
