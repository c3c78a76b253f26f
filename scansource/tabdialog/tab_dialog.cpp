// Opening a tabbed dialog, its dialog procedure and the default handling of
// its pages' messages.
#include <new>
#include <stdio.h>
#include <string.h>

#include "window_seam.h"
#include "tab_internal.h"

namespace {

// Set just before the control calls DefDlgProcA on a dialog: that call comes
// straight back into Tab_DialogProc, which must then let the default
// processing take place.
int g_tabInDefault;

// Copies the text with its terminator into zero-filled local memory; the result is null when the
// allocation fails, which HasIniPlace and FreeText both accept.
char* CopyText(const char* text) {
  const size_t n = strlen(text) + 1;
  char* copy = static_cast<char*>(LocalAlloc(LPTR, n));
  if (copy) memcpy(copy, text, n);
  return copy;
}

// Sets the pointer to null after freeing, so a second call on the same field does nothing.
void FreeText(char** text) {
  if (*text) LocalFree(*text);
  *text = nullptr;
}

// The page is read from or stored in the profile only when both the file and the section are
// present and non-empty.
bool HasIniPlace(const TabbedDialogState* s) {
  return s->iniFile && s->iniFile[0] && s->iniSection && s->iniSection[0];
}

// Passes the current page's template id as the page id, so callers must first check that
// currentPage is not negative.
LRESULT Callback(TabbedDialogState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  return s->callback(s->dialog, s->pageTemplates[s->currentPage], message, wParam, lParam);
}

// The page to open with: the opener's, else the stored or the default one.
int FirstPage(const TabbedDialogState* s, const TabInitRecord* record) {
  // With a usable profile place the stored value replaces defaultPage entirely, and a missing key
  // reads as 0. For example, a stored 7 with five pages is clamped to 4, and a stored -3 becomes
  // 0.
  int page = record->initialPage;
  if (page < 0) {
    page = record->resource->defaultPage;
    if (HasIniPlace(s)) {
      char key[32];
      Tab_LoadText(s->instance, kTabTextIniKey, key, sizeof key);
      page = static_cast<int>(GetPrivateProfileIntA(s->iniSection, key, 0, s->iniFile));
      if (page > s->pageCount - 1) page = s->pageCount - 1;
      if (page < 0) page = 0;
    }
  }
  // A page beyond the listed ones would open on an empty slot, with no page
  // shown: the first page opens instead.
  const int slot = Tab_WrapIndex(s, page);
  if (slot < 0 || slot >= s->pageCount) page = 0;
  return page;
}

// Runs once, from Initialise, before the first page is selected, so it marks every child the
// dialog has at that moment. For example, a control whose window starts at (10,10) on screen with
// a 2-pixel border has its client origin at (12,12) and is moved so that its window starts there.
void MarkOwnControls(TabbedDialogState* s) {
  for (HWND c = GetWindow(s->dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    SetPropA(c, MAKEINTATOM(g_tabControlAtom), reinterpret_cast<HANDLE>(1));
    // The window moves to where its client area began; a control without a
    // border stays where it is.
    RECT window;
    GetWindowRect(c, &window);
    POINT client{0, 0};
    ClientToScreen(c, &client);
    if (client.x == window.left && client.y == window.top) continue;
    ScreenToClient(s->dialog, &client);
    SetWindowPos(c, nullptr, client.x, client.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
  }
}

// The steps run in this order: layout, then the focus window, then marking the controls, then
// selecting the first page. Slots past pageCount get null names and zero flags, templates and
// bitmaps. The capacity is rows times tabsPerRow, for example 2 rows of 4 give 8 slots.
void Initialise(TabbedDialogState* s, const TabInitRecord* record) {
  SetPropA(s->dialog, MAKEINTATOM(g_tabDialogAtom), s);
  s->instance = record->instance;
  s->callback = record->callback;
  s->userData = record->userData;
  s->currentPage = -1;
  s->redraw = 1;
  const TabResource& r = *record->resource;
  s->layoutFlags = r.layoutFlags;
  s->pageCount = r.pageCount;
  s->rows = r.rows;
  s->tabsPerRow = r.tabsPerRow;
  s->capacity = r.rows * r.tabsPerRow;
  s->iniFile = CopyText(r.iniFile);
  s->iniSection = CopyText(r.iniSection);
  for (int i = 0; i < kTabSlots; ++i) {
    const bool listed = i < s->pageCount;
    s->pageNames[i] = listed ? CopyText(r.pages[i].name) : nullptr;
    s->pageFlags[i] = listed ? r.pages[i].flags : 0;
    s->pageTemplates[i] = listed ? r.pages[i].templateId : 0;
    s->pageBitmaps[i] = listed ? r.pages[i].bitmapId : 0;
  }
  Tab_Layout(s);
  s->focusWnd = Tab_CreateFocusWindow(s->dialog);
  MarkOwnControls(s);
  Tab_SelectPage(s, FirstPage(s, record));
}

// The current page is written to the profile before currentPage is reset. A stored -1 is read back
// as 0 by FirstPage's clamp. The page's callback receives WM_DESTROY and WM_NCDESTROY with
// changingPage cleared, and only if a page was shown.
void Close(TabbedDialogState* s) {
  for (HWND c = GetWindow(s->dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (Tab_IsMarked(c)) RemovePropA(c, MAKEINTATOM(g_tabControlAtom));
  if (HasIniPlace(s)) {
    char key[32], value[16];
    Tab_LoadText(s->instance, kTabTextIniKey, key, sizeof key);
    snprintf(value, sizeof value, "%d", s->currentPage);
    WritePrivateProfileStringA(s->iniSection, key, value, s->iniFile);
  }
  for (char*& name : s->pageNames) FreeText(&name);
  FreeText(&s->iniFile);
  FreeText(&s->iniSection);
  if (s->currentPage >= 0 && s->callback) {
    s->changingPage = 0;
    Callback(s, WM_DESTROY, 0, 0);
    Callback(s, WM_NCDESTROY, 0, 0);
  }
  s->currentPage = -1;
}

// Asks the dialog itself for its WM_CTLCOLORDLG brush, which goes through Tab_DialogProc to the
// page callback or the default handling. If no brush comes back, a temporary window-colour brush
// is created and deleted after the fill.
void EraseBackground(HWND dialog, HDC dc) {
  HBRUSH brush = reinterpret_cast<HBRUSH>(
      SendMessageA(dialog, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dialog)));
  HBRUSH own = brush ? nullptr : CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  RECT client;
  GetClientRect(dialog, &client);
  FillRect(dc, &client, brush ? brush : own);
  if (own) DeleteObject(own);
}

// These messages return their value straight from the dialog procedure instead of through
// DWL_MSGRESULT, as Win32 dialogs require; the range covers every WM_CTLCOLOR message.
bool DirectResult(UINT message) {
  return (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) || message == WM_COMPAREITEM ||
         message == WM_VKEYTOITEM || message == WM_CHARTOITEM || message == WM_QUERYDRAGICON ||
         message == WM_INITDIALOG;
}

}  // namespace

// Null when there is no window, the atom was never registered, or the property was never set on
// this window.
TabbedDialogState* Tab_StateOf(HWND dialog) {
  if (!dialog || !g_tabDialogAtom) return nullptr;
  return static_cast<TabbedDialogState*>(GetPropA(dialog, MAKEINTATOM(g_tabDialogAtom)));
}

bool Tab_IsMarked(HWND window) {
  return g_tabControlAtom && GetPropA(window, MAKEINTATOM(g_tabControlAtom)) != nullptr;
}

// Each failure returns 0, the same value Cancel gives. An integer resource name is shown as its
// number. The record and the parsed resource live on this stack frame, which stays valid because
// the modal call returns only after the dialog has ended.
INT_PTR Tab_DialogBox(const TabbedDialogParams* params) {
  if (!params || params->size != kTabbedDialogParamsSize) return 0;
  HINSTANCE instance = params->instance;
  static const char kType[] = "TABBEDDIALOG";
  HRSRC found = FindResourceA(instance, params->resourceName, kType);
  if (!found) {
    char text[256], name[24];
    const char* shown = params->resourceName ? params->resourceName : "";
    if (IS_INTRESOURCE(params->resourceName)) {
      snprintf(name, sizeof name, "%d", static_cast<int>(reinterpret_cast<ULONG_PTR>(params->resourceName)));
      shown = name;
    }
    const int n = Tab_LoadText(instance, kTabTextNotFound, text, sizeof text);
    snprintf(text + n, sizeof text - n, "%.100s/%s", shown, kType);
    Tab_ShowMessage(instance, text, MB_ICONHAND);
    return 0;
  }
  HGLOBAL loaded = LoadResource(instance, found);
  if (!loaded) {
    char text[256];
    Tab_LoadText(instance, kTabTextNotLoaded, text, sizeof text);
    Tab_ShowMessage(instance, text, MB_ICONHAND);
    return 0;
  }
  const uint8_t* data = static_cast<const uint8_t*>(LockResource(loaded));
  if (!data) {
    char text[256];
    Tab_LoadText(instance, kTabTextNotLocked, text, sizeof text);
    Tab_ShowMessage(instance, text, MB_ICONHAND);
    FreeResource(loaded);
    return 0;
  }
  // A resource that breaks its limits cannot be used as a tabbed dialog.
  TabResource resource;
  if (!Tab_ReadResource(data, SizeofResource(instance, found), &resource)) {
    char text[256];
    Tab_LoadText(instance, kTabTextNotLoaded, text, sizeof text);
    Tab_ShowMessage(instance, text, MB_ICONHAND);
    FreeResource(loaded);
    return 0;
  }
  TabInitRecord record{instance, params->owner, params->initialPage, params->callback, params->userData, &resource};
  const INT_PTR result = Loc_DialogBoxParam(instance, params->resourceName, params->owner, Tab_DialogProc,
                                            reinterpret_cast<LPARAM>(&record));
  FreeResource(loaded);
  return result;
}

// The first message for a window creates a zeroed state and attaches it. Its fields stay empty
// until WM_INITDIALOG, so earlier messages fall through to Tab_DefPageProc because there is no
// callback yet.
INT_PTR CALLBACK Tab_DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_tabInDefault) {
    g_tabInDefault = 0;
    return FALSE;
  }
  TabbedDialogState* s = Tab_StateOf(dialog);
  if (!s) {
    void* block = LocalAlloc(LPTR, sizeof(TabbedDialogState));
    if (!block) return 0;
    s = new (block) TabbedDialogState{};
    s->dialog = dialog;
    s->currentPage = -1;
    // Without the control's atoms the state cannot be found again: it would
    // be made anew for every message.
    if (!g_tabDialogAtom || !SetPropA(dialog, MAKEINTATOM(g_tabDialogAtom), s)) {
      LocalFree(block);
      return 0;
    }
  }
  LRESULT result = 0;
  switch (message) {
    case WM_DESTROY:
      Tab_DefPageProc(dialog, WM_DESTROY, wParam, lParam);
      Close(s);
      break;
    case WM_ENABLE:
      // When the dialog is being disabled while redraw is off, redraw is switched back on and the
      // whole client area is repainted before the page is told.
      if (!wParam && !s->redraw) {
        Tab_SetRedraw(s, 1);
        InvalidateRect(dialog, nullptr, TRUE);
      }
      if (s->callback && s->currentPage >= 0) Callback(s, WM_ENABLE, wParam, 0);
      break;
    case WM_PAINT: Tab_Paint(s); break;
    case WM_ERASEBKGND:
      EraseBackground(dialog, reinterpret_cast<HDC>(wParam));
      result = 1;
      break;
    case WM_NCDESTROY:
      // The default processing must run with the flag set, so that its nested call into this
      // procedure returns FALSE. The state is freed only after that call.
      g_tabInDefault = 1;
      DefDlgProcA(dialog, WM_NCDESTROY, wParam, lParam);
      g_tabInDefault = 0;
      RemovePropA(dialog, MAKEINTATOM(g_tabDialogAtom));
      LocalFree(s);
      break;
    case WM_INITDIALOG: Initialise(s, reinterpret_cast<const TabInitRecord*>(lParam)); break;
    default:
      result = s->callback && s->currentPage >= 0 ? Callback(s, message, wParam, lParam)
                                                  : Tab_DefPageProc(dialog, message, wParam, lParam);
  }
  // After WM_NCDESTROY, or after a handler destroyed the window, the state is gone and
  // DWL_MSGRESULT must not be touched.
  if (!IsWindow(dialog)) return 1;
  if (DirectResult(message)) return result;
  SetWindowLongA(dialog, DWL_MSGRESULT, static_cast<LONG>(result));
  return TRUE;
}

// Answers several messages itself for a tabbed dialog: kTabLeaveQuery and WM_INITDIALOG give 1,
// commands go to Tab_OnCommand, clicks are hit-tested against the tabs, and menu characters are
// matched to mnemonics. Everything else goes to DefDlgProcA.
LRESULT Tab_DefPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (TabbedDialogState* s = Tab_StateOf(dialog)) {
    switch (message) {
      case WM_DESTROY:
      case WM_NCDESTROY: return 0;
      case kTabLeaveQuery:
      case WM_INITDIALOG: return 1;
      case WM_COMMAND: Tab_OnCommand(s, LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam)); return 0;
      case WM_MENUCHAR: return Tab_FindMnemonic(s, static_cast<char>(LOWORD(wParam)));
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: Tab_HitTest(s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
      default: break;
    }
  }
  g_tabInDefault = 1;
  const LRESULT result = DefDlgProcA(dialog, message, wParam, lParam);
  // Consumed at once when the window is a tabbed dialog; a window whose
  // procedure never ran must not leave it for the next dialog message.
  g_tabInDefault = 0;
  return result;
}

// Menu and accelerator commands (no control) act for any code, but a control's command acts only
// when it is BN_CLICKED. OK ends the dialog with 1 and Cancel with 0.
void Tab_OnCommand(TabbedDialogState* s, UINT id, HWND control, UINT code) {
  if (control && code != BN_CLICKED) return;
  if (id == kTabOkId)
    EndDialog(s->dialog, 1);
  else if (id == kTabCancelId)
    EndDialog(s->dialog, 0);
}

int Tab_IsChangingPage(HWND dialog) {
  const TabbedDialogState* s = Tab_StateOf(dialog);
  return s ? s->changingPage : 0;
}

// Acts on the first slot whose template matches and refuses the page being shown. It returns 1
// even when the flags were already equal, and the flags are stored as 16 bits. The page area and
// every tab slot mapped to that index are repainted.
int Tab_EnablePage(HWND dialog, UINT pageId, UINT flags) {
  TabbedDialogState* s = Tab_StateOf(dialog);
  if (!s) return 0;
  for (int i = 0; i < s->capacity; ++i) {
    if (s->pageTemplates[i] != pageId) continue;
    if (i == s->currentPage) return 0;
    if (s->pageFlags[i] != flags) s->pageFlags[i] = static_cast<uint16_t>(flags);
    InvalidateRect(dialog, &s->pageArea, TRUE);
    // The tab shows the change at the next paint too.
    for (int row = 0; row < s->rows; ++row)
      for (int column = 0; column < s->tabsPerRow; ++column)
        if (Tab_SlotIndex(s, row, column) == i) {
          const RECT tab = Tab_SlotRect(s, row, column);
          InvalidateRect(dialog, &tab, TRUE);
        }
    return 1;
  }
  return 0;
}

// Does nothing for a window that has no tabbed-dialog state.
void Tab_EndDialog(HWND dialog, INT_PTR result) {
  if (Tab_StateOf(dialog)) EndDialog(dialog, result);
}
