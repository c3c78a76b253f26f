// Keyboard navigation in dialogs: tab order over WS_TABSTOP controls (into
// WS_EX_CONTROLPARENT children), arrow keys inside WS_GROUP groups, Enter
// and Escape, and mnemonics.
#include <algorithm>
#include <cctype>

#include "dlg_internal.h"

namespace wh::dlg {
namespace {

DWORD Style(HWND h) { return (DWORD)GetWindowLongA(h, GWL_STYLE); }
DWORD ExStyle(HWND h) { return (DWORD)GetWindowLongA(h, GWL_EXSTYLE); }

// The controls of a dialog in navigation order: children in z-order, the
// children of a visible and enabled WS_EX_CONTROLPARENT child in its place.
void Flatten(HWND parent, std::vector<HWND>* out) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if ((ExStyle(c) & WS_EX_CONTROLPARENT) && (Style(c) & WS_VISIBLE) && !(Style(c) & WS_DISABLED))
      Flatten(c, out);
    else
      out->push_back(c);
  }
}

// A control's own style decides, so that a dialog not yet shown navigates too.
bool Shown(HWND c) { return (Style(c) & WS_VISIBLE) != 0; }
bool Usable(HWND c) { return Shown(c) && !(Style(c) & WS_DISABLED); }

bool TabStop(HWND c) { return Usable(c) && (Style(c) & WS_TABSTOP); }

LRESULT DlgCode(HWND c, const MSG* msg) { return SendMessageA(c, WM_GETDLGCODE, msg ? msg->wParam : 0, (LPARAM)msg); }

bool IsGroupBox(HWND c) {
  char cls[16] = {};
  GetClassNameA(c, cls, sizeof cls);
  return SameNameNoCase(cls, "button") && (Style(c) & BS_TYPEMASK) == BS_GROUPBOX;
}

// The control of the dialog whose text carries the mnemonic `ch`, searched from after `from`.
HWND FindMnemonic(HWND dialog, HWND from, char ch) {
  std::vector<HWND> all;
  Flatten(dialog, &all);
  if (all.empty()) return nullptr;
  size_t start = 0;
  auto it = std::find(all.begin(), all.end(), from);
  if (it != all.end()) start = (size_t)(it - all.begin()) + 1;
  char want = (char)toupper((unsigned char)ch);
  for (size_t n = 0; n < all.size(); ++n) {
    HWND c = all[(start + n) % all.size()];
    if (!Shown(c)) continue;
    LRESULT code = DlgCode(c, nullptr);
    if ((code & DLGC_STATIC) && (Style(c) & SS_NOPREFIX)) continue;
    if (!(code & (DLGC_STATIC | DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON)))
      continue;  // edits and lists show text, not mnemonics
    char text[256];
    GetWindowTextA(c, text, sizeof text);
    char m = 0;
    StripMnemonic(text, &m);
    if (m && toupper((unsigned char)m) == want) return c;
  }
  return nullptr;
}

// Carries out a mnemonic: a label or group box moves the focus to the next
// control that takes it; a push button is clicked; a check box or radio
// button gets the focus and is clicked; anything else gets the focus.
void ActivateMnemonic(HWND dialog, HWND c) {
  LRESULT code = DlgCode(c, nullptr);
  if ((code & DLGC_STATIC) || IsGroupBox(c)) {
    std::vector<HWND> all;
    Flatten(dialog, &all);
    auto it = std::find(all.begin(), all.end(), c);
    for (++it; it != all.end(); ++it) {
      if (!Usable(*it)) continue;
      LRESULT next = DlgCode(*it, nullptr);
      if ((next & DLGC_STATIC) || IsGroupBox(*it)) continue;
      SetDlgFocus(dialog, *it);
      if ((next & DLGC_RADIOBUTTON) && (Style(*it) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
        SendMessageA(*it, BM_CLICK, 0, 0);
      return;
    }
    return;
  }
  if (!IsWindowEnabled(c)) return;
  if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
    SendMessageA(c, BM_CLICK, 0, 0);
  } else if (code & (DLGC_BUTTON | DLGC_RADIOBUTTON)) {
    SetDlgFocus(dialog, c);
    SendMessageA(c, BM_CLICK, 0, 0);
  } else {
    SetDlgFocus(dialog, c);
  }
}

// A mnemonic key; when no control has it the dialog is asked with
// WM_MENUCHAR, and only an answer other than MNC_CLOSE beeps.
void Mnemonic(HWND dialog, char ch, bool alt) {
  HWND c = FindMnemonic(dialog, GetFocus(), ch);
  if (c && (IsWindowEnabled(c) || (DlgCode(c, nullptr) & DLGC_STATIC))) {
    ActivateMnemonic(dialog, c);
    return;
  }
  if (!alt) return;
  // A dialog with a menu bar: the bar's item with that letter.
  HWND root = dialog;
  while (GetParent(root) && (GetWindowLongA(root, GWL_STYLE) & WS_CHILD)) root = GetParent(root);
  if (GetMenu(root)) {
    SendMessageA(root, WM_SYSCOMMAND, SC_KEYMENU, (LPARAM)(BYTE)ch);
    return;
  }
  LRESULT r = SendMessageA(dialog, WM_MENUCHAR, MAKEWPARAM((BYTE)ch, 0), 0);
  if (HIWORD(r) != MNC_CLOSE) MessageBeep(0);
}

void Command(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  if (c && !IsWindowEnabled(c)) {
    MessageBeep(0);
    return;
  }
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)c);
}

}  // namespace

bool Pressed(UINT modifier) {
  if (WhUi_ModifierHeld(modifier)) return true;
  int vk = modifier == WH_UI_SHIFT ? 0x10 : modifier == WH_UI_CONTROL ? 0x11 : 0x12;
  return GetKeyState(vk) < 0;
}

}  // namespace wh::dlg

using namespace wh::dlg;

extern "C" {

WH_EXPORT HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  if (!IsWindow(dialog)) return nullptr;
  std::vector<HWND> all;
  Flatten(dialog, &all);
  if (previous) std::reverse(all.begin(), all.end());
  auto it = control ? std::find(all.begin(), all.end(), control) : all.end();
  size_t start = it == all.end() ? 0 : (size_t)(it - all.begin()) + 1;
  for (size_t n = 0; n < all.size(); ++n) {
    HWND c = all[(start + n) % all.size()];
    if (c != control && TabStop(c)) return c;
  }
  if (control && TabStop(control)) return control;
  return dialog;  // no control takes the focus: the dialog itself
}

WH_EXPORT HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  if (!IsWindow(dialog)) return nullptr;
  std::vector<HWND> all;
  Flatten(dialog, &all);
  if (all.empty()) return nullptr;
  auto it = control ? std::find(all.begin(), all.end(), control) : all.end();
  size_t at = it == all.end() ? 0 : (size_t)(it - all.begin());
  // The group runs from the last WS_GROUP control at or before `at` to the next WS_GROUP control.
  size_t begin = at;
  while (begin > 0 && !(Style(all[begin]) & WS_GROUP)) --begin;
  size_t end = at + 1;
  while (end < all.size() && !(Style(all[end]) & WS_GROUP)) ++end;
  size_t count = end - begin;
  for (size_t n = 1; n < count; ++n) {
    size_t i = previous ? begin + (at - begin + count - n) % count : begin + (at - begin + n) % count;
    if (Usable(all[i])) return all[i];
  }
  return control ? control : all[at];
}

WH_EXPORT BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG msg) {
  if (!msg || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  HWND focus = GetFocus();
  HWND target = msg->hwnd;
  switch (msg->message) {
    case WM_KEYDOWN: {
      LRESULT code = DlgCode(target, msg);
      if (code & DLGC_WANTMESSAGE) break;
      switch (msg->wParam) {
        case VK_TAB: {
          if (code & DLGC_WANTTAB) break;
          HWND next = TabTarget(dialog, GetNextDlgTabItem(dialog, focus && IsChild(dialog, focus) ? focus : nullptr,
                                                          Pressed(WH_UI_SHIFT)));
          if (next && next != dialog) SetDlgFocus(dialog, next);
          return TRUE;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          if (!focus || !IsChild(dialog, focus)) return TRUE;
          bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
          HWND next = GetNextDlgGroupItem(dialog, focus, back);
          if (next && next != focus) {
            LRESULT nextCode = DlgCode(next, nullptr);
            SetDlgFocus(dialog, next);
            if ((nextCode & DLGC_RADIOBUTTON) && (Style(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
              SendMessageA(next, BM_CLICK, 0, 0);
          }
          return TRUE;
        }
        case VK_RETURN: {
          // The focused push button, else the default button, else IDOK.
          int id = IDOK;
          LRESULT fcode = focus && IsChild(dialog, focus) ? DlgCode(focus, nullptr) : 0;
          if (fcode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            id = GetDlgCtrlID(focus);
          } else {
            LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
            if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
          }
          Command(dialog, id);
          return TRUE;
        }
        case VK_ESCAPE: Command(dialog, IDCANCEL); return TRUE;
      }
      break;
    }
    case WM_CHAR: {
      LRESULT code = DlgCode(target, msg);
      if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) break;
      if (msg->wParam == '\t' && !(code & DLGC_WANTTAB)) return TRUE;
      if (msg->wParam == '\r' || msg->wParam == 27) return TRUE;  // acted on as keys
      if (msg->wParam > ' ') {
        Mnemonic(dialog, (char)msg->wParam, false);
        return TRUE;
      }
      break;
    }
    case WM_SYSCHAR:
      if (msg->wParam > ' ') {
        Mnemonic(dialog, (char)msg->wParam, true);
        return TRUE;
      }
      break;
  }
  TranslateMessage(msg);
  DispatchMessageA(msg);
  return TRUE;
}

}  // extern "C"
