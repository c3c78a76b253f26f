// The "combobox" class: drop-down lists (CBS_DROPDOWNLIST) with a popup
// list of class "ComboLBox", and simple text for the kinds with an edit
// part. CBN_SELCHANGE comes only from the user's choices, never from
// CB_SETCURSEL.
#include <algorithm>
#include <cstring>

#include "ctl_list_internal.h"
#include "dialog/dlg_internal.h"
#include "winhost/gdi.h"

namespace wh::dlg {
namespace {

struct ComboState {
  ItemList list;
  int cur = -1;
  std::string text;  // the edit part of simple and drop-down combos
  HWND dropped = nullptr;
  int itemHeight = 0;
  int dropHeight = 0;
  size_t limit = 0x7FFFFFFE;
  bool focus = false;
  DWORD listBars = 0;  // WS_VSCROLL / WS_HSCROLL of the template: the list's, not the field's
};
StateMap<ComboState> g_combos;

DWORD Style(HWND h) { return (DWORD)GetWindowLongA(h, GWL_STYLE); }
UINT Kind(HWND h) { return Style(h) & 3; }
bool DropList(HWND h) { return Kind(h) == CBS_DROPDOWNLIST; }
bool OwnerDraw(HWND h) { return (Style(h) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
bool Strings(HWND h) { return !OwnerDraw(h) || (Style(h) & CBS_HASSTRINGS); }
int Count(ComboState* s) { return (int)s->list.items.size(); }

void SetCur(HWND h, ComboState* s, int i) {
  s->cur = i;
  if (!DropList(h)) s->text = i >= 0 ? s->list.items[(size_t)i].text : s->text;
  DefWindowProcA(h, WM_SETTEXT, 0, (LPARAM)(i >= 0 ? s->list.items[(size_t)i].text.c_str() : ""));
  Redraw(h);
}

// The combo whose list is open: one at a time, as the list goes with the focus.
HWND g_openCombo = nullptr;

void CloseUp(HWND h, bool notify) {
  ComboState* s = g_combos.Get(h);
  if (!s || !s->dropped) return;
  HWND list = s->dropped;
  s->dropped = nullptr;
  if (g_openCombo == h) g_openCombo = nullptr;
  DestroyWindow(list);
  Redraw(h);
  if (notify) NotifyParent(h, CBN_CLOSEUP);
}

// The open list's height: the template's (eight items without one), less
// when fewer items fill it, and never less than one item.
int ListHeight(ComboState* s) {
  int items = std::max(1, Count(s)) * s->itemHeight + 2;
  int room = s->dropHeight > 0 ? s->dropHeight : 8 * s->itemHeight + 2;
  return std::max(s->itemHeight + 2, std::min(items, room));
}

void DropDown(HWND h) {
  ComboState* s = g_combos.Get(h);
  if (!s || s->dropped) return;
  NotifyParent(h, CBN_DROPDOWN);
  if (!(s = g_combos.Get(h)) || s->dropped) return;
  RECT r{};
  GetWindowRect(h, &r);
  int height = ListHeight(s);
  // Below the field, or above it where the screen ends first.
  int y = r.bottom + height > GetSystemMetrics(SM_CYSCREEN) && r.top - height >= 0 ? r.top - height : r.bottom;
  DWORD style = WS_POPUP | WS_BORDER | s->listBars | LBS_NOTIFY |
                (OwnerDraw(h) ? (Style(h) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) >> 0 : 0) |
                (Strings(h) && OwnerDraw(h) ? LBS_HASSTRINGS : 0);
  HWND top = h;
  while (GetParent(top)) top = GetParent(top);
  HWND list = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "ComboLBox", "", style, r.left, y, r.right - r.left,
                              height, top, nullptr, nullptr, (LPVOID)h);
  if (!list || !(s = g_combos.Get(h))) return;
  s->dropped = list;
  g_openCombo = h;
  SendMessageA(list, WM_SETFONT, (WPARAM)ControlFont(h), FALSE);
  SendMessageA(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(s->itemHeight, 0));
  for (auto& it : s->list.items) {
    LRESULT i = SendMessageA(list, LB_ADDSTRING, 0, Strings(h) ? (LPARAM)it.text.c_str() : (LPARAM)it.data);
    if (Strings(h) && i >= 0) SendMessageA(list, LB_SETITEMDATA, (WPARAM)i, (LPARAM)it.data);
  }
  SendMessageA(list, LB_SETCURSEL, (WPARAM)s->cur, 0);
  ShowWindow(list, SW_SHOWNA);
  Redraw(h);
}

// ---- the classic look ----
#ifndef ODS_COMBOBOXEDIT
#define ODS_COMBOBOXEDIT 0x1000
#endif

// The field: a sunken edge, the text part and the arrow button at the right.
int FieldHeight(ComboState* s) { return s->itemHeight + 8; }

void Paint(HWND h, ComboState* s) {
  ControlPaint p(h);
  HDC dc = p.dc();
  if (!dc || !s) return;
  RECT r = p.client();
  r.bottom = std::min<LONG>(r.bottom, FieldHeight(s));
  bool enabled = IsWindowEnabled(h) != FALSE;
  HBRUSH brush = ControlColors(h, dc, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
  RECT inside = r;
  DrawEdge(dc, &inside, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  RECT button = inside;
  if (Kind(h) != CBS_SIMPLE) {
    button.left = std::max(inside.left, inside.right - GetSystemMetrics(SM_CXVSCROLL));
    UINT state = DFCS_SCROLLCOMBOBOX | (s->dropped ? DFCS_PUSHED | DFCS_FLAT : 0) | (enabled ? 0 : DFCS_INACTIVE);
    DrawFrameControl(dc, &button, DFC_SCROLL, state);
  } else {
    button.left = inside.right;
  }
  RECT field{inside.left, inside.top, button.left, inside.bottom};
  FillRect(dc, &field, brush);
  RECT item = field;
  InflateRect(&item, -1, -1);
  bool hot = DropList(h) && s->focus && !s->dropped;
  if (OwnerDraw(h)) {
    DRAWITEMSTRUCT di{};
    di.CtlType = ODT_COMBOBOX;
    di.CtlID = (UINT)GetDlgCtrlID(h);
    di.itemID = (UINT)s->cur;
    di.itemAction = ODA_DRAWENTIRE;
    di.itemState = ODS_COMBOBOXEDIT | (hot ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    di.hwndItem = h;
    di.hDC = dc;
    di.rcItem = item;
    di.itemData = s->cur >= 0 && s->cur < Count(s) ? s->list.items[(size_t)s->cur].data : 0;
    if (HWND parent = ParentOf(h)) SendMessageA(parent, WM_DRAWITEM, di.CtlID, (LPARAM)&di);
    return;
  }
  std::string text =
      DropList(h) ? (s->cur >= 0 && s->cur < Count(s) ? s->list.items[(size_t)s->cur].text : "") : s->text;
  SetBkMode(dc, TRANSPARENT);
  if (hot) {
    FillSys(dc, item, COLOR_HIGHLIGHT);
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else if (!enabled) {
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  }
  RECT tr = item;
  tr.left += 1;
  DrawTextA(dc, text.c_str(), (int)text.size(), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
  if (hot) DrawFocusRect(dc, &item);
}

// Windows keeps a drop-down combo as high as its field; the template's
// height is the height with the list open.
void FitField(HWND h, ComboState* s) {
  if (Kind(h) == CBS_SIMPLE) return;
  RECT r{};
  GetWindowRect(h, &r);
  if (r.bottom - r.top != FieldHeight(s))
    SetWindowPos(h, nullptr, 0, 0, r.right - r.left, FieldHeight(s), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The user chose item `i` (from the list or with the keyboard).
void UserChoose(HWND h, int i) {
  ComboState* s = g_combos.Get(h);
  if (!s || i < 0 || i >= Count(s)) return;
  if (i == s->cur) return;
  SetCur(h, s, i);
  NotifyParent(h, CBN_SELCHANGE);
}

LRESULT Insert(HWND h, ComboState* s, int at, LPARAM lp, bool sorted) {
  int i = s->list.Insert(at, ItemList::FromParam(lp, Strings(h)), sorted && Strings(h));
  if (i < 0) return CB_ERR;
  if (s->cur >= i) ++s->cur;
  return i;
}

// ---- one helper per message (or group), in the order ComboProc dispatches them ----

// The item height from the font (or the owner's WM_MEASUREITEM) and the
// height of the open list from the template.
LRESULT OnCreate(HWND h, ComboState* s) {
  int cw;
  FontMetrics(nullptr, &cw, &s->itemHeight);
  RECT r{};
  GetClientRect(h, &r);
  // A template gives the height of the control with its list open.
  if (r.bottom > FieldHeight(s) + 2) s->dropHeight = r.bottom - FieldHeight(s);
  if (OwnerDraw(h)) {
    MEASUREITEMSTRUCT mi{ODT_COMBOBOX, (UINT)GetDlgCtrlID(h), 0, 0, (UINT)s->itemHeight, 0};
    if (HWND parent = ParentOf(h)) SendMessageA(parent, WM_MEASUREITEM, mi.CtlID, (LPARAM)&mi);
    if ((s = g_combos.Get(h)) && mi.itemHeight) s->itemHeight = (int)mi.itemHeight;
  }
  if (s) FitField(h, s);
  return 0;
}

LRESULT DeleteString(HWND h, ComboState* s, int i) {
  if (!s->list.Valid(i)) return CB_ERR;
  s->list.items.erase(s->list.items.begin() + i);
  if (s->cur == i)
    SetCur(h, s, -1);
  else if (s->cur > i)
    --s->cur;
  return Count(s);
}

LRESULT ResetContent(HWND h, ComboState* s) {
  s->list.items.clear();
  SetCur(h, s, -1);
  if (!DropList(h)) s->text.clear();
  return CB_OKAY;
}

LRESULT SetCurSel(HWND h, ComboState* s, int i) {
  if (!s->list.Valid(i)) {
    SetCur(h, s, -1);
    return CB_ERR;
  }
  SetCur(h, s, i);
  if (s->dropped) SendMessageA(s->dropped, LB_SETCURSEL, (WPARAM)i, 0);
  return i;
}

LRESULT SelectString(HWND h, ComboState* s, int after, LPARAM lp) {
  int i = Strings(h) ? s->list.Find(after, lp ? reinterpret_cast<const char*>(lp) : "", false) : -1;
  if (i < 0) return CB_ERR;
  SetCur(h, s, i);
  return i;
}

LRESULT SetItemData(ComboState* s, int i, LPARAM lp) {
  if (!s->list.Valid(i)) return CB_ERR;
  s->list.items[(size_t)i].data = (ULONG_PTR)lp;
  return CB_OKAY;
}

// The open list: CB_SHOWDROPDOWN, CB_GETDROPPEDCONTROLRECT, and the list's
// report of the item the user chose there (-1: none).
LRESULT ShowDropDown(HWND h, bool show) {
  if (show)
    DropDown(h);
  else
    CloseUp(h, true);
  return TRUE;
}

LRESULT GetDroppedRect(HWND h, ComboState* s, LPARAM lp) {
  if (!lp) return CB_ERR;
  RECT r{};
  GetWindowRect(h, &r);
  r.bottom += ListHeight(s);
  *reinterpret_cast<RECT*>(lp) = r;
  return CB_OKAY;
}

LRESULT ListChosen(HWND h, int i) {
  CloseUp(h, false);
  if (i >= 0) UserChoose(h, i);
  if (IsWindow(h)) NotifyParent(h, CBN_CLOSEUP);
  return 0;
}

LRESULT SetItemHeight(ComboState* s, LPARAM lp) {
  if (LOWORD(lp) == 0) return CB_ERR;
  s->itemHeight = LOWORD(lp);
  return CB_OKAY;
}

LRESULT LimitText(HWND h, ComboState* s, WPARAM wp) {
  if (DropList(h)) return CB_ERR;
  s->limit = wp ? wp : 0x7FFFFFFE;
  return TRUE;
}

// The text: a drop-down list's is its current item's, the other kinds keep their own.
std::string CurrentText(HWND h, ComboState* s) {
  return DropList(h) ? (s->cur >= 0 ? s->list.items[(size_t)s->cur].text : "") : s->text;
}

LRESULT OnSetText(HWND h, ComboState* s, LPARAM lp) {
  std::string t = lp ? reinterpret_cast<const char*>(lp) : "";
  if (DropList(h)) {
    int i = Strings(h) ? s->list.Find(-1, t, true) : -1;
    if (i < 0) return CB_ERR;
    SetCur(h, s, i);
    return TRUE;
  }
  s->text = t;
  DefWindowProcA(h, WM_SETTEXT, 0, (LPARAM)t.c_str());
  return TRUE;
}

LRESULT OnGetText(HWND h, ComboState* s, WPARAM room, LPARAM lp) {
  if (!lp || !room) return 0;
  return (LRESULT)CopyOut(CurrentText(h, s), reinterpret_cast<char*>(lp), (DWORD)room);
}

// ---- the mouse and the keyboard ----

LRESULT OnButtonDown(HWND h) {
  if (GetFocus() != h) SetFocus(h);
  if (!IsWindow(h)) return 0;
  if (Kind(h) == CBS_SIMPLE) return 0;
  if (g_combos.Get(h)->dropped) {
    CloseUp(h, true);
  } else {
    DropDown(h);
  }
  return 0;
}

// F4 and Alt+arrow open and close the list; an open list takes the keys;
// a closed one moves the current item.
LRESULT OnKeyDown(HWND h, ComboState* s, WPARAM wp, LPARAM lp) {
  bool altDown = Pressed(WH_UI_ALT) && (wp == VK_DOWN || wp == VK_UP);
  // Closing the list so takes the item the keys moved to, as Enter does.
  if (wp == VK_F4 || altDown) {
    if (s->dropped)
      SendMessageA(h, WH_CBM_LISTCHOSEN, (WPARAM)SendMessageA(s->dropped, LB_GETCURSEL, 0, 0), 0);
    else
      DropDown(h);
    return 0;
  }
  if (s->dropped) {
    if (wp == VK_RETURN || wp == VK_ESCAPE) {
      int i = wp == VK_RETURN ? (int)SendMessageA(s->dropped, LB_GETCURSEL, 0, 0) : -1;
      SendMessageA(h, WH_CBM_LISTCHOSEN, (WPARAM)i, 0);
    } else {
      SendMessageA(s->dropped, WM_KEYDOWN, wp, lp);
    }
    return 0;
  }
  int n = Count(s), to = s->cur;
  switch (wp) {
    case VK_UP:
    case VK_LEFT: to = s->cur - 1; break;
    case VK_DOWN:
    case VK_RIGHT: to = s->cur + 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    default: return 0;
  }
  if (n) UserChoose(h, std::max(0, std::min(n - 1, to)));
  return 0;
}

// A drop-down list selects the next item that begins with the character;
// the other kinds edit their text.
LRESULT OnChar(HWND h, ComboState* s, WPARAM wp) {
  if (DropList(h)) {
    if (wp <= ' ' || !Strings(h)) return 0;
    char key[2] = {(char)wp, 0};
    int i = s->list.Find(s->cur, key, false);
    if (i >= 0) UserChoose(h, i);
    return 0;
  }
  if (wp == 8) {
    if (s->text.empty()) return 0;
    s->text.pop_back();
  } else if (wp >= ' ') {
    if (s->text.size() >= s->limit) {
      MessageBeep(0);
      return 0;
    }
    s->text += (char)wp;
  } else {
    return 0;
  }
  DefWindowProcA(h, WM_SETTEXT, 0, (LPARAM)s->text.c_str());
  NotifyParent(h, CBN_EDITUPDATE);
  if (IsWindow(h)) NotifyParent(h, CBN_EDITCHANGE);
  return 0;
}

// The wheel scrolls an open list; over a closed one it moves the current
// item, one a notch.
LRESULT OnWheel(HWND h, ComboState* s, WPARAM wp, LPARAM lp) {
  if (s->dropped) return SendMessageA(s->dropped, WM_MOUSEWHEEL, wp, lp);
  int notches = -(int)(short)HIWORD(wp) / WHEEL_DELTA;
  if (notches && Count(s)) UserChoose(h, std::max(0, std::min(Count(s) - 1, s->cur + notches)));
  return 0;
}

LRESULT OnSetFocus(HWND h, ComboState* s) {
  s->focus = true;
  Redraw(h);
  NotifyParent(h, CBN_SETFOCUS);
  return 0;
}

LRESULT OnKillFocus(HWND h, ComboState* s) {
  s->focus = false;
  Redraw(h);
  CloseUp(h, true);
  if (IsWindow(h)) NotifyParent(h, CBN_KILLFOCUS);
  return 0;
}

LRESULT OnEnable(HWND h, bool enabled) {
  if (!enabled) CloseUp(h, true);
  Redraw(h);
  return 0;
}

LRESULT OnSetFont(HWND h, ComboState* s, WPARAM wp, LPARAM lp) {
  int lh = KeepFont(h, (HFONT)wp);
  if (!OwnerDraw(h)) s->itemHeight = lh;
  FitField(h, s);
  if (lp) Redraw(h);
  return 0;
}

// A combo's scroll-bar styles are its list's: the field has none.
LRESULT OnNcCreate(HWND h, ComboState* s, WPARAM wp, LPARAM lp) {
  DWORD style = Style(h);
  s->listBars = style & (WS_VSCROLL | WS_HSCROLL);
  if (s->listBars) SetWindowLongA(h, GWL_STYLE, (LONG)(style & ~s->listBars));
  return DefWindowProcA(h, WM_NCCREATE, wp, lp);
}

LRESULT CALLBACK ComboProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  ComboState* s = g_combos.Get(h);
  if (!s && msg != WM_NCDESTROY) s = g_combos.Make(h);
  const int i = (int)wp;
  switch (msg) {
    case WM_NCCREATE: return OnNcCreate(h, s, wp, lp);
    case WM_CREATE: return OnCreate(h, s);
    // While the list is open every key is the list's: Esc closes it and
    // Enter chooses its item, instead of the dialog's Cancel and OK.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (s->dropped ? DLGC_WANTMESSAGE : 0);
    // The items.
    case CB_ADDSTRING: return Insert(h, s, -1, lp, (Style(h) & CBS_SORT) != 0);
    case CB_INSERTSTRING: return Insert(h, s, i, lp, false);
    case CB_DELETESTRING: return DeleteString(h, s, i);
    case CB_RESETCONTENT: return ResetContent(h, s);
    case CB_GETCOUNT: return Count(s);
    case CB_GETLBTEXT: return s->list.CopyText(i, Strings(h), lp);
    case CB_GETLBTEXTLEN: return s->list.TextLength(i, Strings(h));
    case CB_GETITEMDATA: return s->list.Valid(i) ? (LRESULT)s->list.items[(size_t)i].data : CB_ERR;
    case CB_SETITEMDATA: return SetItemData(s, i, lp);
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
      return Strings(h) ? s->list.Find(i, lp ? reinterpret_cast<const char*>(lp) : "", msg == CB_FINDSTRINGEXACT)
                        : CB_ERR;
    // The current item.
    case CB_GETCURSEL: return s->cur;
    case CB_SETCURSEL: return SetCurSel(h, s, i);
    case CB_SELECTSTRING: return SelectString(h, s, i, lp);
    // The open list.
    case CB_SHOWDROPDOWN: return ShowDropDown(h, wp != 0);
    case CB_GETDROPPEDSTATE: return s->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: return GetDroppedRect(h, s, lp);
    case WH_CBM_LISTCHOSEN: return ListChosen(h, i);
    case WH_CBM_LISTNOTIFY: return 0;
    // The geometry and the edit part.
    case CB_GETITEMHEIGHT: return s->itemHeight;
    case CB_SETITEMHEIGHT: return SetItemHeight(s, lp);
    case CB_LIMITTEXT: return LimitText(h, s, wp);
    case CB_GETEDITSEL:
    case CB_SETEDITSEL: return DropList(h) ? CB_ERR : 0;
    case CB_SETEXTENDEDUI:
    case CB_GETEXTENDEDUI: return CB_OKAY;
    // The text.
    case WM_SETTEXT: return OnSetText(h, s, lp);
    case WM_GETTEXT: return OnGetText(h, s, wp, lp);
    case WM_GETTEXTLENGTH: return (LRESULT)CurrentText(h, s).size();
    // The mouse, the keyboard and the focus.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return OnButtonDown(h);
    case WM_KEYDOWN: return OnKeyDown(h, s, wp, lp);
    // Alt+Down and Alt+Up come with Alt held, as system keys: they open and
    // close the list as F4 does; other system keys are the window's (Alt+F4).
    case WM_SYSKEYDOWN:
      if (wp == VK_DOWN || wp == VK_UP) return OnKeyDown(h, s, VK_F4, lp);
      break;
    case WM_CHAR: return OnChar(h, s, wp);
    case WM_MOUSEWHEEL: return OnWheel(h, s, wp, lp);
    case WM_SETFOCUS: return OnSetFocus(h, s);
    case WM_KILLFOCUS: return OnKillFocus(h, s);
    case WM_ENABLE: return OnEnable(h, wp != 0);
    // The font and painting.
    case WM_SETFONT: return OnSetFont(h, s, wp, lp);
    case WM_PAINT: Paint(h, s); return 0;
    case WM_DESTROY: CloseUp(h, false); return 0;
  }
  return ControlDefault(g_combos, h, msg, wp, lp);
}

}  // namespace

bool PressClosesOpenList(HWND target) {
  HWND combo = g_openCombo;
  if (!combo || !IsWindow(combo)) return false;
  ComboState* s = g_combos.Get(combo);
  if (!s || !s->dropped) return false;
  auto within = [target](HWND w) { return target == w || IsChild(w, target); };
  if (within(s->dropped) || within(combo)) return false;
  CloseUp(combo, true);
  return true;
}

void RegisterComboBox() { RegisterControlClass("ComboBox", ComboProc, CS_DBLCLKS); }

}  // namespace wh::dlg
