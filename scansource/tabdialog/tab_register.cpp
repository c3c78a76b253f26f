// The control's process-wide parts: its two atoms, the class of the window
// that takes the keyboard for the tab strip, and its message boxes.
#include "tab_internal.h"
#include "uivalue.h"
#include "value_ids.h"

ATOM g_tabDialogAtom;
ATOM g_tabControlAtom;

namespace {

// The focus-window class's name, as registered.
char g_focusClass[64];

// The data source's module (value 7004), which owns the focus-window class.
HINSTANCE SourceInstance() {
  HINSTANCE instance = nullptr;
  UIValue_Get(kValInstance, &instance);
  return instance;
}

}  // namespace

int Tab_LoadText(HINSTANCE instance, UINT id, char* buffer, int size) {
  if (size <= 0) return 0;
  buffer[0] = '\0';
  return LoadStringA(instance, id, buffer, size);
}

void Tab_ShowMessage(HINSTANCE instance, const char* text, UINT flags) {
  char caption[64];
  Tab_LoadText(instance, kTabTextCaption, caption, sizeof caption);
  MessageBoxA(nullptr, text, caption, flags | MB_TASKMODAL);
}

static void ShowText(HINSTANCE instance, UINT id, UINT flags) {
  char text[256];
  Tab_LoadText(instance, id, text, sizeof text);
  Tab_ShowMessage(instance, text, flags);
}

int Tab_Register(HINSTANCE instance, int, int) {
  // The scan window is built again at each enable: atoms that exist are kept.
  if (!g_tabDialogAtom) g_tabDialogAtom = GlobalAddAtomA("Tabset_TabbedDialog");
  if (!g_tabControlAtom) g_tabControlAtom = GlobalAddAtomA("Tabset_TabbedControl");
  if (!g_tabDialogAtom || !g_tabControlAtom) {
    ShowText(instance, kTabTextNoAtom, 0);
    return 0;
  }
  Tab_LoadText(instance, kTabTextFocusClass, g_focusClass, sizeof g_focusClass);
  WNDCLASSA wc{};
  wc.lpfnWndProc = Tab_FocusWndProc;
  wc.hInstance = SourceInstance();
  wc.lpszClassName = g_focusClass;
  if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    ShowText(instance, kTabTextNoClass, 0);
    return 0;
  }
  return 1;
}

void Tab_Unregister(void) {
  if (g_tabDialogAtom) GlobalDeleteAtom(g_tabDialogAtom);
  if (g_tabControlAtom) GlobalDeleteAtom(g_tabControlAtom);
  g_tabDialogAtom = g_tabControlAtom = 0;
  if (g_focusClass[0]) UnregisterClassA(g_focusClass, SourceInstance());
}

// Creates the focus window of a tabbed dialog (null when the class is missing).
HWND Tab_CreateFocusWindow(HWND dialog) {
  if (!g_focusClass[0]) return nullptr;
  return CreateWindowExA(0, g_focusClass, "", WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP, 0, 0, 0, 0, dialog,
                         nullptr, SourceInstance(), nullptr);
}

LRESULT CALLBACK Tab_FocusWndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      if (TabbedDialogState* s = Tab_StateOf(GetParent(wnd))) Tab_OnArrowKey(s, static_cast<UINT>(wParam));
      return 0;
    default: return DefWindowProcA(wnd, message, wParam, lParam);
  }
}
