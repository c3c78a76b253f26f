// Changing the page: leaving the old one (when its callback agrees), building
// the new one's controls and telling the callback.
#include <vector>

#include "tab_internal.h"

namespace {

struct ChildList {
  HWND dialog;
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectPageControl(HWND window, LPARAM param) {
  ChildList* list = reinterpret_cast<ChildList*>(param);
  if (GetParent(window) == list->dialog) list->windows.push_back(window);
  return TRUE;
}

bool VisibleDialog(const TabbedDialogState* s) { return IsWindowVisible(s->dialog) != FALSE; }

// Destroys the old page's controls: the dialog's children that are neither
// its own controls nor the focus window.
bool DestroyPageControls(TabbedDialogState* s) {
  ChildList list{s->dialog, {}};
  if (!EnumChildWindows(s->dialog, CollectPageControl, reinterpret_cast<LPARAM>(&list))) return false;
  for (HWND c : list.windows)
    if (IsWindow(c) && c != s->focusWnd && !Tab_IsMarked(c)) DestroyWindow(c);
  return true;
}

// Paints the emptied page area at once, so that no control of the old page
// stays on the screen while the new one is built.
void RepaintEmptiedPage(TabbedDialogState* s) {
  HWND dialog = s->dialog;
  Tab_SetRedraw(s, 1);
  ValidateRect(dialog, nullptr);
  InvalidateRect(dialog, &s->pageArea, TRUE);
  UpdateWindow(dialog);
  ValidateRect(dialog, nullptr);
  InvalidateRect(dialog, &s->pageArea, TRUE);
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!Tab_IsMarked(c)) continue;
    RECT r;
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    ValidateRect(dialog, &r);
  }
  UpdateWindow(dialog);
  Tab_SetRedraw(s, 0);
}

HWND FirstTabStop(HWND dialog) {
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (GetWindowLongA(c, GWL_STYLE) & WS_TABSTOP) return c;
  return nullptr;
}

}  // namespace

void Tab_SetRedraw(TabbedDialogState* s, int on) {
  s->redraw = on;
  SendMessageA(s->dialog, WM_SETREDRAW, on, 0);
}

int Tab_WrapIndex(const TabbedDialogState* s, int index) {
  if (index >= s->capacity)
    index -= s->capacity;
  else if (index < 0)
    index += s->capacity;
  return index >= 0 && index < s->capacity ? index : -1;
}

int Tab_SelectPage(TabbedDialogState* s, int index) {
  HWND dialog = s->dialog;
  const bool opening = s->currentPage == -1 || !s->callback;
  index = Tab_WrapIndex(s, index);
  const bool empty = index < 0;
  if (!empty && index == s->currentPage) {
    SetFocus(s->focusWnd);
    return 1;
  }
  if (empty || !s->pageFlags[index]) {
    MessageBeep(static_cast<UINT>(-1));
    return 1;
  }
  if (s->currentPage >= 0 && s->callback) {
    const UINT leaving = s->pageTemplates[s->currentPage];
    s->changingPage = 1;
    if (!s->callback(dialog, leaving, kTabLeaveQuery, 0, 0)) {
      s->changingPage = 0;
      return 0;
    }
    s->callback(dialog, leaving, WM_DESTROY, 0, 0);
    s->callback(dialog, leaving, WM_NCDESTROY, 0, 0);
    s->changingPage = 0;
  }

  s->currentPage = index;
  const bool visible = VisibleDialog(s);
  if (visible) Tab_SetRedraw(s, 0);
  SetFocus(s->focusWnd);
  if (!DestroyPageControls(s)) {
    s->currentPage = -1;
    EndDialog(dialog, 0);
    return 0;
  }
  if (visible) RepaintEmptiedPage(s);
  if (!Tab_CreatePageControls(s)) {
    // No page was initialised, so none is shown: closing must not tell the
    // callback to destroy one.
    s->currentPage = -1;
    EndDialog(dialog, 0);
    return 0;
  }

  HWND firstStop = FirstTabStop(dialog);
  s->changingPage = 1;
  const LRESULT focus = s->callback ? s->callback(dialog, s->pageTemplates[index], WM_INITDIALOG,
                                                  reinterpret_cast<WPARAM>(firstStop), static_cast<LPARAM>(s->userData))
                                    : 0;
  if (!IsWindow(dialog)) return 0;
  s->changingPage = 0;
  // Otherwise the focus stays on the tab strip, so that the arrow keys keep
  // moving between tabs.
  if (opening && focus && firstStop) SetFocus(firstStop);

  if (VisibleDialog(s)) {
    Tab_SetRedraw(s, 1);
    RedrawWindow(dialog, nullptr, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
    InvalidateRect(dialog, nullptr, FALSE);
    UpdateWindow(dialog);
  }
  return 1;
}
