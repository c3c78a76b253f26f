// The "listbox" class (single, multiple and extended selection, sorted,
// owner-drawn fixed) and "ComboLBox", the drop-down list of a combo box.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "dialog/dlg_internal.h"
#include "winhost/gdi.h"
#include "ctl_list_internal.h"

namespace wh::dlg {
namespace {

// Per-window state of a list box or drop-down list, kept in g_lists and created on the first
// message ListProc gets; `caret`, `anchor` and `top` are item indexes, and `itemHeight` is in
// pixels.
struct ListState {
  ItemList list;
  int caret = 0;   // the item with the focus rectangle
  int anchor = 0;  // where an extended (Shift) selection starts
  // The first item shown at the client's top edge; Scrolled keeps it between 0 and the count minus
  // the rows that fit.
  int top = 0;
  int itemHeight = 0;
  bool focus = false;
  bool mouseDown = false;
  bool bar = false;      // made with WS_VSCROLL: the bar shows while the items do not fit
  // Set in OnCreate from the create parameters; while set, notices go to this combo box instead of
  // the parent, and owner-draw messages name the combo.
  HWND combo = nullptr;  // for a combo box's drop-down list
};
StateMap<ListState> g_lists;

DWORD Style(HWND h) { return (DWORD)GetWindowLongA(h, GWL_STYLE); }
bool Multi(HWND h) { return (Style(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool OwnerDraw(HWND h) { return (Style(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// A list holds strings unless it is owner-drawn without LBS_HASSTRINGS; then each item carries
// only its data value.
bool Strings(HWND h) { return !OwnerDraw(h) || (Style(h) & LBS_HASSTRINGS); }
bool Notifies(HWND h) { return (Style(h) & LBS_NOTIFY) != 0; }

// A drop-down list reports every code to its combo box through WH_CBM_LISTNOTIFY; a plain list box
// reaches its parent only with LBS_NOTIFY.
void Notify(HWND h, ListState* s, WORD code) {
  if (s->combo) {
    SendMessageA(s->combo, WH_CBM_LISTNOTIFY, code, 0);
    return;
  }
  if (Notifies(h)) NotifyParent(h, code);
}

int Count(ListState* s) { return (int)s->list.items.size(); }

// Owner-drawn items go to the owner as WM_DRAWITEM on `dc` (the paint DC,
// or for a change outside painting the window's own); other lists repaint.
void DrawItems(HWND h, ListState* s, HDC dc = nullptr) {
  // A list that is not owner-drawn is invalidated and painted later by Paint rather than drawn
  // here.
  if (!OwnerDraw(h)) {
    Redraw(h);
    return;
  }
  HWND parent = s->combo ? ParentOf(s->combo) : ParentOf(h);
  if (!parent) return;
  HDC own = dc ? dc : GetDC(h);
  // Only a DC fetched here gets the control font selected (the combo's font for a drop-down list),
  // and the old font goes back before the DC is released.
  HGDIOBJ font = !dc && own ? SelectControlFont(s->combo ? s->combo : h, own) : nullptr;
  RECT client{};
  GetClientRect(h, &client);
  for (int i = s->top; i < Count(s); ++i) {
    int y = (i - s->top) * s->itemHeight;
    // With a zero-height client area this test never stops the loop, so every item from `top` on
    // is sent to the owner.
    if (y >= client.bottom && client.bottom > 0) break;
    DRAWITEMSTRUCT di{};
    di.CtlType = s->combo ? ODT_COMBOBOX : ODT_LISTBOX;
    di.CtlID = (UINT)GetDlgCtrlID(s->combo ? s->combo : h);
    di.itemID = (UINT)i;
    di.itemAction = ODA_DRAWENTIRE;
    di.itemState = (s->list.items[(size_t)i].selected ? ODS_SELECTED : 0) |
                   (s->focus && i == s->caret ? ODS_FOCUS : 0) | (IsWindowEnabled(h) ? 0 : ODS_DISABLED);
    di.hwndItem = s->combo ? s->combo : h;
    di.hDC = own;
    di.rcItem = RECT{0, y, client.right, y + s->itemHeight};
    di.itemData = s->list.items[(size_t)i].data;
    SendMessageA(parent, WM_DRAWITEM, di.CtlID, (LPARAM)&di);
    // The owner's WM_DRAWITEM handler may destroy the list, so the window and its state are
    // checked again before the next item.
    if (!IsWindow(h) || !(s = g_lists.Get(h))) break;
  }
  if (!dc && own) {
    if (font && IsWindow(h)) SelectObject(own, font);
    ReleaseDC(h, own);
  }
}

void Paint(HWND h, ListState* s) {
  ControlPaint p(h);
  HDC dc = p.dc();
  if (!dc || !s) return;
  if (OwnerDraw(h)) {
    DrawItems(h, s, dc);
    return;
  }
  RECT r = p.client();
  bool enabled = IsWindowEnabled(h) != FALSE;
  HBRUSH brush = ControlColors(s->combo ? s->combo : h, dc, WM_CTLCOLORLISTBOX);
  FillRect(dc, &r, brush);
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(dc, TRANSPARENT);
  UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT;
  if (Style(h) & LBS_USETABSTOPS) flags |= DT_EXPANDTABS;
  // At least one pixel, so rows still step down when no item height has been set.
  int ih = std::max(s->itemHeight, 1);
  for (int i = s->top; i < Count(s); ++i) {
    int y = (i - s->top) * ih;
    if (y >= r.bottom) break;
    const Item& it = s->list.items[(size_t)i];
    RECT row{0, y, r.right, y + ih};
    RECT tr{2, y, r.right - 1, y + ih};
    if (it.selected) {
      FillSys(dc, row, COLOR_HIGHLIGHT);
      COLORREF old = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      DrawTextA(dc, it.text.c_str(), (int)it.text.size(), &tr, flags);
      SetTextColor(dc, old);
    } else {
      DrawTextA(dc, it.text.c_str(), (int)it.text.size(), &tr, flags);
    }
    // The focus rectangle marks the caret item only in a plain list box, never in a combo's
    // drop-down list.
    if (s->focus && i == s->caret && !s->combo) DrawFocusRect(dc, &row);
  }
}

// The first selected item, or -1; for a single-selection list this is the current selection.
int Selected(ListState* s) {
  for (int i = 0; i < Count(s); ++i)
    if (s->list.items[(size_t)i].selected) return i;
  return -1;
}

// Single selection: `i` alone (or none); answers whether it changed.
bool SelectOnly(ListState* s, int i) {
  bool changed = false;
  for (int k = 0; k < Count(s); ++k) {
    bool want = k == i;
    if (s->list.items[(size_t)k].selected != want) s->list.items[(size_t)k].selected = want, changed = true;
  }
  // Passing -1 clears every item and leaves the caret and anchor where they were.
  if (i >= 0) s->caret = s->anchor = i;
  return changed;
}

// The items the client area shows whole (at least one).
int PageRows(HWND h, ListState* s) {
  RECT r{};
  GetClientRect(h, &r);
  // For example, a 100-pixel client with 16-pixel items gives 6 rows; a zero item height counts as
  // one row.
  return s->itemHeight ? std::max(1, (int)r.bottom / s->itemHeight) : 1;
}

// The top item kept in range and the scroll bar showing it.
void Scrolled(HWND h, ListState* s) {
  int rows = PageRows(h, s);
  // The top may not pass the count minus the rows, so the last page stays full: 10 items and 6
  // rows allow a top of 0 to 4.
  s->top = std::max(0, std::min(s->top, Count(s) - rows));
  if (s->bar) SyncListBar(h, s->top, Count(s), rows);
}

void EnsureVisible(HWND h, ListState* s) {
  int rows = PageRows(h, s);
  // Scrolls just enough to show the caret: caret 9, top 0 and 6 rows give top 4; a caret above the
  // view becomes the top.
  if (s->caret < s->top)
    s->top = s->caret;
  else if (s->caret >= s->top + rows)
    s->top = s->caret - rows + 1;
  if (s->top < 0) s->top = 0;
  Scrolled(h, s);
}

// A user's choice of item `i` (click or key) with the modifier rules of the style.
void UserSelect(HWND h, ListState* s, int i, bool ctrl, bool shift, bool toggle) {
  if (i < 0 || i >= Count(s)) return;
  DWORD st = Style(h);
  bool changed = false;
  // LBS_NOSEL ignores the choice entirely, with no scrolling, redraw or notice.
  if (st & LBS_NOSEL) return;
  if (st & LBS_MULTIPLESEL) {
    // In a multiple-selection list only a click or Space (toggle) flips the item; arrow keys just
    // move the caret.
    if (toggle) {
      s->list.items[(size_t)i].selected = !s->list.items[(size_t)i].selected;
      changed = true;
    }
    s->caret = i;
  } else if (st & LBS_EXTENDEDSEL) {
    // Shift selects every item from the anchor to `i`; with Ctrl too, items already selected
    // outside that range stay selected.
    if (shift) {
      int lo = std::min(s->anchor, i), hi = std::max(s->anchor, i);
      for (int k = 0; k < Count(s); ++k) {
        bool want = (k >= lo && k <= hi) || (ctrl && s->list.items[(size_t)k].selected);
        if (s->list.items[(size_t)k].selected != want) s->list.items[(size_t)k].selected = want, changed = true;
      }
      s->caret = i;
    } else if (ctrl) {
      s->list.items[(size_t)i].selected = !s->list.items[(size_t)i].selected;
      s->caret = s->anchor = i;
      changed = true;
    } else {
      changed = SelectOnly(s, i);
    }
  } else {
    changed = SelectOnly(s, i);
  }
  EnsureVisible(h, s);
  DrawItems(h, s);
  // LBN_SELCHANGE goes out only when some item's selected flag actually changed.
  if (changed) Notify(h, s, LBN_SELCHANGE);
}

int ItemAt(HWND h, ListState* s, LPARAM lp) {
  (void)h;
  int y = GET_Y_LPARAM(lp);
  if (y < 0 || s->itemHeight <= 0) return -1;
  // A negative y or a point below the last item yields -1.
  int i = s->top + y / s->itemHeight;
  return i < Count(s) ? i : -1;
}

LRESULT Insert(HWND h, ListState* s, int at, LPARAM lp, bool sorted) {
  int i = s->list.Insert(at, ItemList::FromParam(lp, Strings(h)), sorted && Strings(h));
  if (i < 0) return LB_ERR;
  // An item inserted at or before the caret shifts it down so it stays on the same item: caret 3
  // with an insert at 2 becomes 4; the very first item leaves it at 0.
  if (s->caret >= i && Count(s) > 1 && i <= s->caret) ++s->caret;
  Scrolled(h, s);
  DrawItems(h, s);
  return i;
}

// Sent only for owner-drawn lists, and before the item is erased, so the owner still receives its
// data value.
void DeleteNotice(HWND h, ListState* s, int i) {
  if (!OwnerDraw(h)) return;
  HWND parent = s->combo ? ParentOf(s->combo) : ParentOf(h);
  if (!parent) return;
  DELETEITEMSTRUCT d{s->combo ? (UINT)ODT_COMBOBOX : (UINT)ODT_LISTBOX, (UINT)GetDlgCtrlID(h), (UINT)i, h,
                     s->list.items[(size_t)i].data};
  SendMessageA(parent, WM_DELETEITEM, d.CtlID, (LPARAM)&d);
}

// ---- one helper per message (or group), in the order ListProc dispatches them ----

// The item height from the font, the owning combo box for a drop-down list,
// and the owner's WM_MEASUREITEM for an owner-drawn list.
LRESULT OnCreate(HWND h, ListState* s, LPARAM lp) {
  auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
  s->bar = (Style(h) & WS_VSCROLL) != 0;
  int cw;
  // Starts from the height of the default font; WM_SETFONT or the owner's reply may change it.
  FontMetrics(nullptr, &cw, &s->itemHeight);
  // Only a window created under the ComboLBox class name takes its create parameter as the owning
  // combo; a class given as an atom compares as an empty name.
  if (cs && cs->lpCreateParams &&
      SameNameNoCase(cs->lpszClass && (uintptr_t)cs->lpszClass > 0xFFFF ? cs->lpszClass : "", "ComboLBox"))
    s->combo = (HWND)cs->lpCreateParams;
  if (OwnerDraw(h) && !s->combo) {
    // A standalone owner-drawn list asks its owner once for the item height; a reply of zero keeps
    // the font height.
    MEASUREITEMSTRUCT mi{ODT_LISTBOX, (UINT)GetDlgCtrlID(h), 0, 0, (UINT)s->itemHeight, 0};
    if (HWND parent = ParentOf(h)) SendMessageA(parent, WM_MEASUREITEM, mi.CtlID, (LPARAM)&mi);
    if (mi.itemHeight) s->itemHeight = (int)mi.itemHeight;
  }
  return 0;
}

bool Valid(ListState* s, int i) { return s->list.Valid(i); }

LRESULT DeleteString(HWND h, ListState* s, int i) {
  if (!Valid(s, i)) return LB_ERR;
  DeleteNotice(h, s, i);
  s->list.items.erase(s->list.items.begin() + i);
  // Answers the count left; a caret past the new end moves to the last item, or 0 when the list is
  // empty.
  if (s->caret >= Count(s)) s->caret = std::max(0, Count(s) - 1);
  Scrolled(h, s);
  DrawItems(h, s);
  return Count(s);
}

LRESULT ResetContent(HWND h, ListState* s) {
  // Each owner-drawn item gets its WM_DELETEITEM, last item first, before all are dropped.
  for (int i = Count(s) - 1; i >= 0; --i) DeleteNotice(h, s, i);
  s->list.items.clear();
  s->caret = s->anchor = s->top = 0;
  Scrolled(h, s);
  DrawItems(h, s);
  return 0;
}

// The selection of a single-selection list: LB_SETCURSEL and LB_SELECTSTRING.
LRESULT SetCurSel(HWND h, ListState* s, int i) {
  if (Multi(h)) return LB_ERR;
  // Any index outside the list clears the selection, and the answer is then LB_ERR even though the
  // clear took effect.
  if (i < -1 || i >= Count(s)) i = -1;
  SelectOnly(s, i);
  if (i >= 0) EnsureVisible(h, s);
  DrawItems(h, s);
  return i < 0 ? LB_ERR : i;
}

LRESULT SelectString(HWND h, ListState* s, int after, LPARAM lp) {
  if (Multi(h)) return LB_ERR;
  int i = s->list.Find(after, lp ? reinterpret_cast<const char*>(lp) : "", false);
  if (i < 0) return LB_ERR;
  SelectOnly(s, i);
  EnsureVisible(h, s);
  DrawItems(h, s);
  return i;
}

// The selection of a multiple-selection list: LB_SETSEL, LB_GETSELCOUNT,
// LB_GETSELITEMS, LB_SELITEMRANGE(EX).
LRESULT SetSel(HWND h, ListState* s, bool on, int i) {
  if (!Multi(h)) return LB_ERR;
  // An index of -1 (any negative) sets or clears every item; only a single index moves the caret.
  if (i >= Count(s)) return LB_ERR;
  for (int k = 0; k < Count(s); ++k)
    if (i < 0 || k == i) s->list.items[(size_t)k].selected = on;
  if (i >= 0) s->caret = i;
  DrawItems(h, s);
  return 0;
}

LRESULT GetSelCount(HWND h, ListState* s) {
  if (!Multi(h)) return LB_ERR;
  int n = 0;
  for (auto& it : s->list.items) n += it.selected;
  return n;
}

LRESULT GetSelItems(HWND h, ListState* s, int room, LPARAM lp) {
  if (!Multi(h)) return LB_ERR;
  int n = 0;
  auto* out = reinterpret_cast<int*>(lp);
  // Writes at most `room` indexes into the caller's array, in ascending order, and answers how
  // many it wrote.
  for (int k = 0; k < Count(s) && n < room; ++k)
    if (s->list.items[(size_t)k].selected) out[n++] = k;
  return n;
}

LRESULT SelItemRange(HWND h, ListState* s, UINT msg, WPARAM wp, LPARAM lp) {
  if (!Multi(h)) return LB_ERR;
  // LB_SELITEMRANGE packs first and last into the low and high words of lp with wp as on/off; the
  // EX form takes them from wp and lp, and a reversed pair deselects: wp 5, lp 2 clears items 2 to
  // 5.
  int lo = msg == LB_SELITEMRANGE ? LOWORD(lp) : (int)wp, hi = msg == LB_SELITEMRANGE ? HIWORD(lp) : (int)lp;
  bool on = msg == LB_SELITEMRANGE ? wp != 0 : lo <= hi;
  if (lo > hi) std::swap(lo, hi);
  for (int k = std::max(0, lo); k <= hi && k < Count(s); ++k) s->list.items[(size_t)k].selected = on;
  DrawItems(h, s);
  return 0;
}

LRESULT SetItemData(ListState* s, int i, LPARAM lp) {
  if (!Valid(s, i)) return LB_ERR;
  s->list.items[(size_t)i].data = (ULONG_PTR)lp;
  return 0;
}

// The geometry: the top index, the item height, an item's rectangle, the item at a point.
LRESULT SetTopIndex(HWND h, ListState* s, int i) {
  // Index 0 is accepted on an empty list; Scrolled then pulls any top back into range.
  if (i < 0 || i >= std::max(1, Count(s))) return LB_ERR;
  s->top = i;
  Scrolled(h, s);
  DrawItems(h, s);
  return 0;
}

LRESULT SetItemHeight(HWND h, ListState* s, LPARAM lp) {
  // Heights of 1 to 255 pixels are accepted; others answer LB_ERR and keep the old height.
  if (LOWORD(lp) == 0 || LOWORD(lp) > 255) return LB_ERR;
  s->itemHeight = LOWORD(lp);
  Scrolled(h, s);
  DrawItems(h, s);
  return 0;
}

LRESULT GetItemRect(HWND h, ListState* s, int i, LPARAM lp) {
  if (i < 0 || i >= std::max(1, Count(s)) || !lp) return LB_ERR;
  RECT c{};
  GetClientRect(h, &c);
  *reinterpret_cast<RECT*>(lp) = RECT{0, (i - s->top) * s->itemHeight, c.right, (i - s->top + 1) * s->itemHeight};
  return 0;
}

LRESULT ItemFromPoint(ListState* s, LPARAM lp) {
  int i = s->itemHeight > 0 ? s->top + GET_Y_LPARAM(lp) / s->itemHeight : 0;
  bool outside = i < 0 || i >= Count(s);
  // A point past the items answers the nearest item with 1 in the high word: top 0, 16-pixel
  // items, y 100 gives item 6; with 4 items that is MAKELONG(3, 1).
  if (outside) i = std::max(0, std::min(i, Count(s) - 1));
  return MAKELONG(i, outside ? 1 : 0);
}

LRESULT SetCaretIndex(HWND h, ListState* s, int i) {
  if (!Valid(s, i)) return LB_ERR;
  s->caret = i;
  DrawItems(h, s);
  return 0;
}

LRESULT SetAnchorIndex(ListState* s, int i) {
  if (!Valid(s, i)) return LB_ERR;
  s->anchor = i;
  return 0;
}

// ---- the mouse and the keyboard ----

LRESULT OnButtonDown(HWND h, ListState* s, bool doubleClick, WPARAM wp, LPARAM lp) {
  // A drop-down list leaves the focus with its combo; the state is looked up again because the
  // focus change sends messages that may destroy the window.
  if (!s->combo && GetFocus() != h) SetFocus(h);
  if (!(s = g_lists.Get(h))) return 0;
  int i = ItemAt(h, s, lp);
  if (doubleClick) {
    // A double click only reports LBN_DBLCLK on an item; the selection was already made by the
    // first click of the pair.
    if (i >= 0) Notify(h, s, LBN_DBLCLK);
    return 0;
  }
  s->mouseDown = true;
  if (i >= 0) UserSelect(h, s, i, (wp & MK_CONTROL) != 0, (wp & MK_SHIFT) != 0, true);
  return 0;
}

LRESULT OnButtonUp(HWND h, ListState* s, LPARAM lp) {
  if (s->mouseDown) {
    s->mouseDown = false;
    // The combo receives the item under the release point, or -1 when the release lands outside
    // any item.
    if (s->combo) SendMessageA(s->combo, WH_CBM_LISTCHOSEN, (WPARAM)ItemAt(h, s, lp), 0);
  }
  return 0;
}

LRESULT OnKeyDown(HWND h, ListState* s, WPARAM key) {
  int n = Count(s);
  if (!n) return 0;
  int rows = PageRows(h, s);
  int to = s->caret;
  switch (key) {
    case VK_UP: to = s->caret - 1; break;
    case VK_DOWN: to = s->caret + 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_PRIOR: to = s->caret - rows; break;
    case VK_NEXT: to = s->caret + rows; break;
    case VK_SPACE:
      // In multiple and extended lists Space flips the caret item, treated as a Ctrl click.
      if (Style(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) UserSelect(h, s, s->caret, true, false, true);
      return 0;
    case VK_RETURN:
      if (s->combo) SendMessageA(s->combo, WH_CBM_LISTCHOSEN, (WPARAM)s->caret, 0);
      return 0;
    default: return 0;
  }
  // Every move is clamped to the list: caret 2 with 6 rows and Page Up goes to 0.
  to = std::max(0, std::min(n - 1, to));
  // A multiple-selection list moves only the caret with keys; other styles select the new item,
  // with Shift extending from the anchor.
  if (Style(h) & LBS_MULTIPLESEL) {
    s->caret = to;
    EnsureVisible(h, s);
    DrawItems(h, s);
  } else {
    UserSelect(h, s, to, false, Pressed(WH_UI_SHIFT), false);
  }
  return 0;
}

// A typed character selects the next item that begins with it.
LRESULT OnChar(HWND h, ListState* s, WPARAM ch) {
  if (!Strings(h) || ch <= ' ') return 0;
  char key[2] = {(char)ch, 0};
  // The search starts after the caret and wraps, so pressing the same letter again steps through
  // the items beginning with it; space and control characters are ignored.
  int i = s->list.Find(s->caret, key, false);
  if (i >= 0) UserSelect(h, s, i, false, false, false);
  return 0;
}

LRESULT OnFocus(HWND h, ListState* s, bool gained) {
  s->focus = gained;
  if (!gained) s->mouseDown = false;
  DrawItems(h, s);
  Notify(h, s, gained ? LBN_SETFOCUS : LBN_KILLFOCUS);
  return 0;
}

// The scroll bar and the wheel move the top item; the selection stays.
LRESULT OnScroll(HWND h, ListState* s, UINT msg, WPARAM wp) {
  int rows = PageRows(h, s);
  // The new top comes from the wheel or scroll-bar helper; Scrolled then clamps it and updates the
  // bar.
  s->top = msg == WM_MOUSEWHEEL ? WheelTop(wp, s->top, Count(s), rows) : ScrolledTop(h, wp, s->top, Count(s), rows);
  Scrolled(h, s);
  DrawItems(h, s);
  return 0;
}

LRESULT OnSetFont(HWND h, ListState* s, WPARAM wp, LPARAM lp) {
  int lh = KeepFont(h, (HFONT)wp);
  // An owner-drawn list keeps its measured height; others take the new font's line height, and lp
  // asks for a redraw.
  if (!OwnerDraw(h)) s->itemHeight = lh;
  Scrolled(h, s);
  if (lp) DrawItems(h, s);
  return 0;
}

LRESULT CALLBACK ListProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  ListState* s = g_lists.Get(h);
  // State is made on the first message except WM_NCDESTROY; `i` reads wParam as the item index
  // most messages carry.
  if (!s && msg != WM_NCDESTROY) s = g_lists.Make(h);
  const int i = (int)wp;
  switch (msg) {
    case WM_CREATE: return OnCreate(h, s, lp);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    // A combo's open list never takes the activation: the combo keeps the
    // focus (and its list) while the press goes on to the item.
    case WM_MOUSEACTIVATE:
      if (s->combo) return MA_NOACTIVATE;
      break;
    // The items.
    case LB_ADDSTRING: return Insert(h, s, -1, lp, (Style(h) & LBS_SORT) != 0);
    // LB_INSERTSTRING never sorts, even in an LBS_SORT list; only LB_ADDSTRING does.
    case LB_INSERTSTRING: return Insert(h, s, i, lp, false);
    case LB_DELETESTRING: return DeleteString(h, s, i);
    case LB_RESETCONTENT: return ResetContent(h, s);
    case LB_GETCOUNT: return Count(s);
    case LB_GETTEXT: return s->list.CopyText(i, Strings(h), lp);
    case LB_GETTEXTLEN: return s->list.TextLength(i, Strings(h));
    case LB_GETITEMDATA: return Valid(s, i) ? (LRESULT)s->list.items[(size_t)i].data : LB_ERR;
    case LB_SETITEMDATA: return SetItemData(s, i, lp);
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return Strings(h) ? s->list.Find(i, lp ? reinterpret_cast<const char*>(lp) : "", msg == LB_FINDSTRINGEXACT)
                        : LB_ERR;
    // The selection.
    case LB_SETCURSEL: return SetCurSel(h, s, i);
    // A multiple-selection list answers its caret item (LB_ERR when empty); a single-selection
    // list answers its first selected item or -1.
    case LB_GETCURSEL: return Multi(h) ? (Count(s) ? s->caret : LB_ERR) : Selected(s);
    case LB_SELECTSTRING: return SelectString(h, s, i, lp);
    case LB_SETSEL: return SetSel(h, s, wp != 0, (int)lp);
    case LB_GETSEL: return Valid(s, i) ? (s->list.items[(size_t)i].selected ? 1 : 0) : LB_ERR;
    case LB_GETSELCOUNT: return GetSelCount(h, s);
    case LB_GETSELITEMS: return GetSelItems(h, s, i, lp);
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: return SelItemRange(h, s, msg, wp, lp);
    case LB_GETCARETINDEX: return s->caret;
    case LB_SETCARETINDEX: return SetCaretIndex(h, s, i);
    case LB_GETANCHORINDEX: return s->anchor;
    case LB_SETANCHORINDEX: return SetAnchorIndex(s, i);
    // The geometry.
    case LB_GETTOPINDEX: return s->top;
    case LB_SETTOPINDEX: return SetTopIndex(h, s, i);
    case LB_GETITEMHEIGHT: return s->itemHeight;
    case LB_SETITEMHEIGHT: return SetItemHeight(h, s, lp);
    case LB_GETITEMRECT: return GetItemRect(h, s, i, lp);
    case LB_ITEMFROMPOINT: return ItemFromPoint(s, lp);
    // The mouse, the keyboard and the focus.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return OnButtonDown(h, s, msg == WM_LBUTTONDBLCLK, wp, lp);
    case WM_LBUTTONUP: return OnButtonUp(h, s, lp);
    case WM_KEYDOWN: return OnKeyDown(h, s, wp);
    case WM_CHAR: return OnChar(h, s, wp);
    case WM_VSCROLL:
    case WM_MOUSEWHEEL: return OnScroll(h, s, msg, wp);
    case WM_SIZE: Scrolled(h, s); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return OnFocus(h, s, msg == WM_SETFOCUS);
    // The font and painting.
    case WM_SETFONT: return OnSetFont(h, s, wp, lp);
    case WM_PAINT: Paint(h, s); return 0;
  }
  return ControlDefault(g_lists, h, msg, wp, lp);
}

}  // namespace

int ItemList::Insert(int at, Item it, bool sorted) {
  if (sorted) {
    size_t i = 0;
    while (i < items.size() && CompareNoCase(items[i].text, it.text) <= 0) ++i;
    items.insert(items.begin() + (ptrdiff_t)i, std::move(it));
    return (int)i;
  }
  // Any negative position appends; a position past the end answers -1 without inserting.
  if (at < 0 || at > (int)items.size()) {
    if (at >= 0) return -1;
    at = (int)items.size();
  }
  items.insert(items.begin() + at, std::move(it));
  return at;
}

int ItemList::Find(int after, const std::string& text, bool exact) const {
  int n = (int)items.size();
  if (!n) return -1;
  // The search begins after `after` and wraps around: 5 items with after 3 check 4, 0, 1, 2, 3; -1
  // or an out-of-range value starts at item 0.
  int start = after < 0 || after >= n ? 0 : after + 1;
  for (int k = 0; k < n; ++k) {
    int i = (start + k) % n;
    const std::string& t = items[(size_t)i].text;
    if (exact ? SameNameNoCase(t, text) : (t.size() >= text.size() && SameNameNoCase(t.substr(0, text.size()), text)))
      return i;
  }
  return -1;
}

Item ItemList::FromParam(LPARAM lp, bool strings) {
  Item it;
  if (strings)
    it.text = lp ? reinterpret_cast<const char*>(lp) : "";
  else
    it.data = (ULONG_PTR)lp;
  return it;
}

LRESULT ItemList::CopyText(int i, bool strings, LPARAM out) const {
  if (!Valid(i) || !out) return -1;
  if (!strings) {
    // Without strings the item's data value is copied as raw bytes, and its size is the answer.
    memcpy(reinterpret_cast<void*>(out), &items[(size_t)i].data, sizeof(ULONG_PTR));
    return sizeof(ULONG_PTR);
  }
  const std::string& t = items[(size_t)i].text;
  // Copies the terminator too, so the buffer must hold the length plus one byte.
  memcpy(reinterpret_cast<char*>(out), t.c_str(), t.size() + 1);
  return (LRESULT)t.size();
}

LRESULT ItemList::TextLength(int i, bool strings) const {
  if (!Valid(i)) return -1;
  return strings ? (LRESULT)items[(size_t)i].text.size() : (LRESULT)sizeof(ULONG_PTR);
}

int KeepFont(HWND h, HFONT font) {
  SetControlFont(h, font);
  int cw, lh;
  FontMetrics(font, &cw, &lh);
  return lh;
}

int CompareNoCase(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int x = toupper((unsigned char)a[i]), y = toupper((unsigned char)b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // Equal up to the shorter length, the shorter text sorts first: "ab" before "abc".
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

void RegisterListBox() {
  // Both classes share ListProc; OnCreate tells a drop-down list apart by its class name and
  // create parameter.
  RegisterControlClass("ListBox", ListProc, CS_DBLCLKS);
  RegisterControlClass("ComboLBox", ListProc, CS_DBLCLKS);
}

}  // namespace wh::dlg
