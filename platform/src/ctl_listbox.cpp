// The "listbox" class (single, multiple and extended selection, sorted,
// owner-drawn fixed) and "ComboLBox", the drop-down list of a combo box.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "dlg_internal.h"
#include "winhost/gdi.h"
#include "ctl_list_internal.h"

namespace wh::dlg {
namespace {

// Per-window state of a list box, kept in g_lists under its HWND from the first message until
// WM_NCDESTROY. The `selected` flags of the items are the selection for every style, and caret,
// anchor and top are item indices into `list.items`.
struct ListState {
  ItemList list;
  int caret = 0;     // the item with the focus rectangle
  int anchor = 0;    // where an extended (Shift) selection starts
  // Index of the first row shown; rows are laid out from here down, each itemHeight pixels tall,
  // so item i sits at y = (i - top) * itemHeight.
  int top = 0;
  // One pixel height shared by every row, taken from the system font at WM_CREATE, the owner's
  // WM_MEASUREITEM answer, WM_SETFONT or LB_SETITEMHEIGHT.
  int itemHeight = 0;
  bool focus = false;
  // Set by a button press inside the list and cleared on release or focus loss, so only a release
  // that follows a press here reports a choice to the combo box.
  bool mouseDown = false;
  // Set only for a "ComboLBox" created with the combo's HWND as its creation parameter; it sends
  // notifications, owner-draw messages and colour requests through the combo instead of this
  // window.
  HWND combo = nullptr;  // for a combo box's drop-down list
};
StateMap<ListState> g_lists;

DWORD Style(HWND h) { return (DWORD)GetWindowLongA(h, GWL_STYLE); }
// Multiple and extended selection both count as multi: LB_SETCURSEL, LB_SELECTSTRING and
// LB_GETCURSEL change behaviour on this, and the multi-only messages answer LB_ERR without it.
bool Multi(HWND h) { return (Style(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool OwnerDraw(HWND h) { return (Style(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// Plain lists always keep text; owner-drawn lists keep text only with LBS_HASSTRINGS, otherwise
// the lParam of an add is stored as the item's data and the string messages work on that.
bool Strings(HWND h) { return !OwnerDraw(h) || (Style(h) & LBS_HASSTRINGS); }
bool Notifies(HWND h) { return (Style(h) & LBS_NOTIFY) != 0; }

// A drop-down list reports every code to its combo box with WH_CBM_LISTNOTIFY whatever its style;
// a plain list tells its parent only when it has LBS_NOTIFY.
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
  if (!OwnerDraw(h)) {
    Redraw(h);
    return;
  }
  // The owner of a drop-down list's items is the combo box's parent, and the combo's id and handle
  // go into the item structure in place of the list's.
  HWND parent = s->combo ? ParentOf(s->combo) : ParentOf(h);
  if (!parent) return;
  // Outside painting a window DC is borrowed and the control's font is selected into it; both are
  // undone after the loop. A paint DC from Paint already carries the font selected by
  // ControlPaint.
  HDC own = dc ? dc : GetDC(h);
  HGDIOBJ font = !dc && own ? SelectControlFont(s->combo ? s->combo : h, own) : nullptr;
  RECT client{};
  GetClientRect(h, &client);
  for (int i = s->top; i < Count(s); ++i) {
    int y = (i - s->top) * s->itemHeight;
    // The bottom test only applies to a client area with height; with a zero-height client every
    // item from top to the end is sent.
    if (y >= client.bottom && client.bottom > 0) break;
    DRAWITEMSTRUCT di{};
    di.CtlType = s->combo ? ODT_COMBOBOX : ODT_LISTBOX;
    di.CtlID = (UINT)GetDlgCtrlID(s->combo ? s->combo : h);
    di.itemID = (UINT)i;
    di.itemAction = ODA_DRAWENTIRE;
    // ODS_FOCUS goes only to the caret item while the list has the focus, and every item gets
    // ODS_DISABLED while the window is disabled.
    di.itemState = (s->list.items[(size_t)i].selected ? ODS_SELECTED : 0) |
                   (s->focus && i == s->caret ? ODS_FOCUS : 0) | (IsWindowEnabled(h) ? 0 : ODS_DISABLED);
    di.hwndItem = s->combo ? s->combo : h;
    di.hDC = own;
    di.rcItem = RECT{0, y, client.right, y + s->itemHeight};
    di.itemData = s->list.items[(size_t)i].data;
    SendMessageA(parent, WM_DRAWITEM, di.CtlID, (LPARAM)&di);
    // The owner's WM_DRAWITEM handler can destroy the list, so the window and its state are
    // checked again before the next item and `s` is re-read rather than trusted.
    if (!IsWindow(h) || !(s = g_lists.Get(h))) break;
  }
  if (!dc && own) {
    // The previous font is put back only while the window still exists; the borrowed DC is
    // released either way.
    if (font && IsWindow(h)) SelectObject(own, font);
    ReleaseDC(h, own);
  }
}

// Paints a text list: the client area is filled with the brush the parent answers to
// WM_CTLCOLORLISTBOX (asked for the combo box when there is one), then each visible row is drawn.
// Owner-drawn lists hand the paint DC to DrawItems instead.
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
  // A zero item height is raised to 1 so that rows still advance and the loop stops at the client
  // bottom.
  int ih = std::max(s->itemHeight, 1);
  for (int i = s->top; i < Count(s); ++i) {
    int y = (i - s->top) * ih;
    if (y >= r.bottom) break;
    const Item& it = s->list.items[(size_t)i];
    RECT row{0, y, r.right, y + ih};
    // Text is inset 2 pixels from the left and 1 from the right of its row; selected rows fill the
    // whole row with the highlight colour first.
    RECT tr{2, y, r.right - 1, y + ih};
    if (it.selected) {
      FillSys(dc, row, COLOR_HIGHLIGHT);
      COLORREF old = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      DrawTextA(dc, it.text.c_str(), (int)it.text.size(), &tr, flags);
      SetTextColor(dc, old);
    } else {
      DrawTextA(dc, it.text.c_str(), (int)it.text.size(), &tr, flags);
    }
    // A drop-down list shows no focus rectangle; the combo box shows the focus itself.
    if (s->focus && i == s->caret && !s->combo) DrawFocusRect(dc, &row);
  }
}

// Index of the first selected item, or -1 when none is; for single-selection lists this is the
// selection.
int Selected(ListState* s) {
  for (int i = 0; i < Count(s); ++i)
    if (s->list.items[(size_t)i].selected) return i;
  return -1;
}

// Single selection: `i` alone (or none); answers whether it changed.
bool SelectOnly(ListState* s, int i) {
  // Every item other than `i` is cleared, so `i` = -1 or out of range leaves nothing selected.
  bool changed = false;
  for (int k = 0; k < Count(s); ++k) {
    bool want = k == i;
    if (s->list.items[(size_t)k].selected != want) s->list.items[(size_t)k].selected = want, changed = true;
  }
  // Caret and anchor move only to a real index; clearing the selection leaves them where they
  // were.
  if (i >= 0) s->caret = s->anchor = i;
  return changed;
}

// Scrolls so the caret row lies in the client area. Example: client height 100 and item height 16
// give 6 rows; caret 10 with top 2 moves top to 10 - 6 + 1 = 5, caret 1 with top 5 moves top to 1.
void EnsureVisible(HWND h, ListState* s) {
  RECT r{};
  GetClientRect(h, &r);
  int rows = s->itemHeight ? std::max(1, (int)r.bottom / s->itemHeight) : 1;
  if (s->caret < s->top) s->top = s->caret;
  else if (s->caret >= s->top + rows) s->top = s->caret - rows + 1;
  if (s->top < 0) s->top = 0;
}

// A user's choice of item `i` (click or key) with the modifier rules of the style.
void UserSelect(HWND h, ListState* s, int i, bool ctrl, bool shift, bool toggle) {
  // Indices outside the list change nothing, and LBS_NOSEL lists ignore every choice, not even
  // moving the caret.
  if (i < 0 || i >= Count(s)) return;
  DWORD st = Style(h);
  bool changed = false;
  if (st & LBS_NOSEL) return;
  // Multiple selection: a click (toggle) flips the item, while a key only moves the caret; the
  // anchor does not move.
  if (st & LBS_MULTIPLESEL) {
    if (toggle) {
      s->list.items[(size_t)i].selected = !s->list.items[(size_t)i].selected;
      changed = true;
    }
    s->caret = i;
  } else if (st & LBS_EXTENDEDSEL) {
    // Extended selection with Shift selects the span from the anchor to `i`; with Ctrl as well,
    // items already selected outside the span stay. Example: anchor 2, Shift-click on 5 selects 2
    // to 5 and clears the rest.
    if (shift) {
      int lo = std::min(s->anchor, i), hi = std::max(s->anchor, i);
      for (int k = 0; k < Count(s); ++k) {
        bool want = (k >= lo && k <= hi) || (ctrl && s->list.items[(size_t)k].selected);
        if (s->list.items[(size_t)k].selected != want) s->list.items[(size_t)k].selected = want, changed = true;
      }
      s->caret = i;
    } else if (ctrl) {
      // Ctrl alone flips one item and makes it the new anchor for a later Shift span.
      s->list.items[(size_t)i].selected = !s->list.items[(size_t)i].selected;
      s->caret = s->anchor = i;
      changed = true;
    } else {
      changed = SelectOnly(s, i);
    }
  } else {
    changed = SelectOnly(s, i);
  }
  // Every accepted choice scrolls the caret into view and redraws, but LBN_SELCHANGE goes out only
  // when a flag changed, so clicking the already selected item of a single list sends none.
  EnsureVisible(h, s);
  DrawItems(h, s);
  if (changed) Notify(h, s, LBN_SELCHANGE);
}

// Maps a mouse lParam to an item: with top 3 and item height 16, y = 37 gives 3 + 37 / 16 = 5.
// Points above the client area or below the last item give -1.
int ItemAt(HWND h, ListState* s, LPARAM lp) {
  (void)h;
  int y = GET_Y_LPARAM(lp);
  if (y < 0 || s->itemHeight <= 0) return -1;
  int i = s->top + y / s->itemHeight;
  return i < Count(s) ? i : -1;
}

// Adds one item and answers its index or LB_ERR. Strings are copied from lParam (null becomes
// empty text); data-only lists keep lParam as the item data, and sorting applies only to lists
// with text.
LRESULT Insert(HWND h, ListState* s, int at, LPARAM lp, bool sorted) {
  Item it;
  if (Strings(h)) it.text = lp ? reinterpret_cast<const char*>(lp) : "";
  else it.data = (ULONG_PTR)lp;
  int i = s->list.Insert(at, std::move(it), sorted && Strings(h));
  if (i < 0) return LB_ERR;
  // An item inserted at or before the caret moves it down one so it stays on the same item; an
  // insert into an empty list leaves the caret at 0. The anchor is not adjusted.
  if (s->caret >= i && Count(s) > 1 && i <= s->caret) ++s->caret;
  DrawItems(h, s);
  return i;
}

// Owner-drawn lists tell their owner with WM_DELETEITEM, carrying the item's data, while the item
// still exists; other lists send nothing.
void DeleteNotice(HWND h, ListState* s, int i) {
  if (!OwnerDraw(h)) return;
  HWND parent = s->combo ? ParentOf(s->combo) : ParentOf(h);
  if (!parent) return;
  DELETEITEMSTRUCT d{s->combo ? (UINT)ODT_COMBOBOX : (UINT)ODT_LISTBOX, (UINT)GetDlgCtrlID(h), (UINT)i, h,
                     s->list.items[(size_t)i].data};
  SendMessageA(parent, WM_DELETEITEM, d.CtlID, (LPARAM)&d);
}

LRESULT CALLBACK ListProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  ListState* s = g_lists.Get(h);
  // State is made on the first message any window of the class gets; WM_NCDESTROY is left out so
  // the state dropped there is not made again.
  if (!s && msg != WM_NCDESTROY) s = g_lists.Make(h);
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
      int cw;
      // Row height starts as the system font's line height; the character width is not used.
      FontMetrics(nullptr, &cw, &s->itemHeight);
      // lpszClass may be an atom (a value of 0xFFFF or less) rather than a string, so it is
      // compared by name only when it is a pointer; only a "ComboLBox" takes lpCreateParams as its
      // combo box.
      if (cs && cs->lpCreateParams && SameNameNoCase(cs->lpszClass && (uintptr_t)cs->lpszClass > 0xFFFF
                                                         ? cs->lpszClass : "", "ComboLBox"))
        s->combo = (HWND)cs->lpCreateParams;
      // A plain owner-drawn list asks its owner once for the fixed row height, starting from the
      // font height; a zero answer keeps that height. A drop-down list does not ask here.
      if (OwnerDraw(h) && !s->combo) {
        MEASUREITEMSTRUCT mi{ODT_LISTBOX, (UINT)GetDlgCtrlID(h), 0, 0, (UINT)s->itemHeight, 0};
        if (HWND parent = ParentOf(h)) SendMessageA(parent, WM_MEASUREITEM, mi.CtlID, (LPARAM)&mi);
        if (mi.itemHeight) s->itemHeight = (int)mi.itemHeight;
      }
      return 0;
    }
    // The dialog manager leaves arrow keys and typed characters to the list, so keyboard movement
    // and type-to-find reach WM_KEYDOWN and WM_CHAR.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    // LB_ADDSTRING appends, or with LBS_SORT places the item by case-insensitive order;
    // LB_INSERTSTRING never sorts, and its index -1 appends.
    case LB_ADDSTRING: return Insert(h, s, -1, lp, (Style(h) & LBS_SORT) != 0);
    case LB_INSERTSTRING: return Insert(h, s, (int)wp, lp, false);
    case LB_DELETESTRING: {
      int i = (int)wp;
      if (i < 0 || i >= Count(s)) return LB_ERR;
      // The owner hears of the deletion before the item goes; afterwards a caret past the new end
      // moves to the last item (0 when the list is empty). The answer is the count left.
      DeleteNotice(h, s, i);
      s->list.items.erase(s->list.items.begin() + i);
      if (s->caret >= Count(s)) s->caret = std::max(0, Count(s) - 1);
      DrawItems(h, s);
      return Count(s);
    }
    case LB_RESETCONTENT:
      // Deletion notices go from the last item to the first, then caret, anchor and scroll
      // position all return to 0.
      for (int i = Count(s) - 1; i >= 0; --i) DeleteNotice(h, s, i);
      s->list.items.clear();
      s->caret = s->anchor = s->top = 0;
      DrawItems(h, s);
      return 0;
    case LB_GETCOUNT: return Count(s);
    case LB_GETTEXT: {
      int i = (int)wp;
      if (i < 0 || i >= Count(s) || !lp) return LB_ERR;
      // For lists without text LB_GETTEXT copies the bytes of the item's data into the buffer and
      // answers their size, matching LB_GETTEXTLEN.
      if (!Strings(h)) {
        memcpy(reinterpret_cast<void*>(lp), &s->list.items[(size_t)i].data, sizeof(ULONG_PTR));
        return sizeof(ULONG_PTR);
      }
      const std::string& t = s->list.items[(size_t)i].text;
      // The text is copied with its terminator, so the caller's buffer must hold LB_GETTEXTLEN + 1
      // bytes; the answer excludes the terminator.
      memcpy(reinterpret_cast<char*>(lp), t.c_str(), t.size() + 1);
      return (LRESULT)t.size();
    }
    case LB_GETTEXTLEN: {
      int i = (int)wp;
      if (i < 0 || i >= Count(s)) return LB_ERR;
      return Strings(h) ? (LRESULT)s->list.items[(size_t)i].text.size() : (LRESULT)sizeof(ULONG_PTR);
    }
    case LB_SETCURSEL: {
      // Only for single-selection lists. An index below -1 or past the end is treated as -1: the
      // selection is cleared and LB_ERR answered. No LBN_SELCHANGE is sent.
      if (Multi(h)) return LB_ERR;
      int i = (int)wp;
      if (i < -1 || i >= Count(s)) i = -1;
      SelectOnly(s, i);
      if (i >= 0) EnsureVisible(h, s);
      DrawItems(h, s);
      return i < 0 ? LB_ERR : i;
    }
    // A multi list answers its caret index (LB_ERR when empty); a single list answers its selected
    // item.
    case LB_GETCURSEL: return Multi(h) ? (Count(s) ? s->caret : LB_ERR) : Selected(s);
    case LB_SETSEL: {
      if (!Multi(h)) return LB_ERR;
      // lParam is the item, -1 meaning every item; wParam nonzero selects, zero clears. A single
      // index also becomes the caret. No notification is sent.
      int i = (int)lp;
      if (i >= Count(s)) return LB_ERR;
      for (int k = 0; k < Count(s); ++k)
        if (i < 0 || k == i) s->list.items[(size_t)k].selected = wp != 0;
      if (i >= 0) s->caret = i;
      DrawItems(h, s);
      return 0;
    }
    case LB_GETSEL: {
      int i = (int)wp;
      if (i < 0 || i >= Count(s)) return LB_ERR;
      return s->list.items[(size_t)i].selected ? 1 : 0;
    }
    case LB_GETSELCOUNT: {
      if (!Multi(h)) return LB_ERR;
      int n = 0;
      for (auto& it : s->list.items) n += it.selected;
      return n;
    }
    case LB_GETSELITEMS: {
      if (!Multi(h)) return LB_ERR;
      int n = 0;
      auto* out = reinterpret_cast<int*>(lp);
      // At most wParam indices are written, in ascending order, into the int array at lParam; the
      // answer is how many were written.
      for (int k = 0; k < Count(s) && n < (int)wp; ++k)
        if (s->list.items[(size_t)k].selected) out[n++] = k;
      return n;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
      if (!Multi(h)) return LB_ERR;
      // LB_SELITEMRANGE packs first and last into lParam's words with wParam as on/off;
      // LB_SELITEMRANGEEX passes first in wParam and last in lParam, and a first above last
      // clears. Example: EX with 5, 2 clears items 2 to 5; with 2, 5 selects them.
      int lo = msg == LB_SELITEMRANGE ? LOWORD(lp) : (int)wp, hi = msg == LB_SELITEMRANGE ? HIWORD(lp) : (int)lp;
      bool on = msg == LB_SELITEMRANGE ? wp != 0 : lo <= hi;
      if (lo > hi) std::swap(lo, hi);
      // The range is clipped to the list: a negative first starts at 0 and a last past the end
      // stops at the last item.
      for (int k = std::max(0, lo); k <= hi && k < Count(s); ++k) s->list.items[(size_t)k].selected = on;
      DrawItems(h, s);
      return 0;
    }
    case LB_GETITEMDATA: {
      int i = (int)wp;
      if (i < 0 || i >= Count(s)) return LB_ERR;
      return (LRESULT)s->list.items[(size_t)i].data;
    }
    case LB_SETITEMDATA: {
      int i = (int)wp;
      if (i < 0 || i >= Count(s)) return LB_ERR;
      s->list.items[(size_t)i].data = (ULONG_PTR)lp;
      return 0;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      // The search starts after the index in wParam and wraps round; LB_FINDSTRING matches a
      // prefix, LB_FINDSTRINGEXACT the whole text, both ignoring case.
      return Strings(h) ? s->list.Find((int)wp, lp ? reinterpret_cast<const char*>(lp) : "", msg == LB_FINDSTRINGEXACT)
                        : LB_ERR;
    case LB_SELECTSTRING: {
      if (Multi(h)) return LB_ERR;
      // Selects the first prefix match after wParam, as LB_FINDSTRING finds it, for single lists
      // only; no notification is sent.
      int i = s->list.Find((int)wp, lp ? reinterpret_cast<const char*>(lp) : "", false);
      if (i < 0) return LB_ERR;
      SelectOnly(s, i);
      EnsureVisible(h, s);
      DrawItems(h, s);
      return i;
    }
    case LB_GETTOPINDEX: return s->top;
    case LB_SETTOPINDEX:
      // The new top must name an item, though 0 is accepted for an empty list.
      if ((int)wp < 0 || (int)wp >= std::max(1, Count(s))) return LB_ERR;
      s->top = (int)wp;
      DrawItems(h, s);
      return 0;
    case LB_GETITEMHEIGHT: return s->itemHeight;
    case LB_SETITEMHEIGHT:
      // The height is the low word of lParam, 1 to 255; it replaces the measured height of
      // owner-drawn lists too.
      if (LOWORD(lp) == 0 || LOWORD(lp) > 255) return LB_ERR;
      s->itemHeight = LOWORD(lp);
      DrawItems(h, s);
      return 0;
    case LB_GETITEMRECT: {
      int i = (int)wp;
      if (i < 0 || i >= std::max(1, Count(s)) || !lp) return LB_ERR;
      RECT c{};
      GetClientRect(h, &c);
      *reinterpret_cast<RECT*>(lp) = RECT{0, (i - s->top) * s->itemHeight, c.right, (i - s->top + 1) * s->itemHeight};
      return 0;
    }
    case LB_ITEMFROMPOINT: {
      // Answers the row under lParam's y in the low word and 1 in the high word when that row is
      // outside the list. Example: top 0, height 16, 5 items, y = 200 gives row 12, clamped to 4,
      // answer MAKELONG(4, 1).
      int i = s->itemHeight > 0 ? s->top + GET_Y_LPARAM(lp) / s->itemHeight : 0;
      bool outside = i < 0 || i >= Count(s);
      if (outside) i = std::max(0, std::min(i, Count(s) - 1));
      return MAKELONG(i, outside ? 1 : 0);
    }
    case LB_GETCARETINDEX: return s->caret;
    case LB_SETCARETINDEX:
      if ((int)wp < 0 || (int)wp >= Count(s)) return LB_ERR;
      s->caret = (int)wp;
      DrawItems(h, s);
      return 0;
    case LB_GETANCHORINDEX: return s->anchor;
    case LB_SETANCHORINDEX:
      if ((int)wp < 0 || (int)wp >= Count(s)) return LB_ERR;
      s->anchor = (int)wp;
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A drop-down list leaves the focus with its combo box. SetFocus runs other window
      // procedures that can destroy this list, so the state is looked up again before use.
      if (!s->combo && GetFocus() != h) SetFocus(h);
      if (!(s = g_lists.Get(h))) return 0;
      int i = ItemAt(h, s, lp);
      // A double click only notifies; the selection came from the press that started it.
      if (msg == WM_LBUTTONDBLCLK) {
        if (i >= 0) Notify(h, s, LBN_DBLCLK);
        return 0;
      }
      s->mouseDown = true;
      // Ctrl and Shift come from the key flags in wParam; a click always toggles in
      // multiple-selection lists.
      if (i >= 0) UserSelect(h, s, i, (wp & MK_CONTROL) != 0, (wp & MK_SHIFT) != 0, true);
      return 0;
    }
    case WM_LBUTTONUP:
      if (s->mouseDown) {
        s->mouseDown = false;
        // The combo box learns the item under the release point, or -1 when the release is outside
        // the rows.
        if (s->combo) SendMessageA(s->combo, WH_CBM_LISTCHOSEN, (WPARAM)ItemAt(h, s, lp), 0);
      }
      return 0;
    case WM_KEYDOWN: {
      int n = Count(s);
      if (!n) return 0;
      RECT r{};
      GetClientRect(h, &r);
      // A page is the number of whole rows in the client area, at least 1, computed as in
      // EnsureVisible.
      int rows = s->itemHeight ? std::max(1, (int)r.bottom / s->itemHeight) : 1;
      int to = s->caret;
      switch (wp) {
        case VK_UP: to = s->caret - 1; break;
        case VK_DOWN: to = s->caret + 1; break;
        case VK_HOME: to = 0; break;
        case VK_END: to = n - 1; break;
        case VK_PRIOR: to = s->caret - rows; break;
        case VK_NEXT: to = s->caret + rows; break;
        case VK_SPACE:
          // Space toggles the caret item of multi lists, with Ctrl set so an extended list keeps
          // its other selected items.
          if (Style(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) UserSelect(h, s, s->caret, true, false, true);
          return 0;
        case VK_RETURN:
          if (s->combo) SendMessageA(s->combo, WH_CBM_LISTCHOSEN, (WPARAM)s->caret, 0);
          return 0;
        default: return 0;
      }
      // The target is clamped to the list. Example: caret 2 and Page Up with 6 rows gives -4,
      // clamped to 0.
      to = std::max(0, std::min(n - 1, to));
      // In multiple-selection lists keys move only the caret; other lists select the target, and
      // an extended list extends from the anchor while Shift is held.
      if (Style(h) & LBS_MULTIPLESEL) {
        s->caret = to;
        EnsureVisible(h, s);
        DrawItems(h, s);
      } else {
        UserSelect(h, s, to, false, Pressed(WH_UI_SHIFT), false);
      }
      return 0;
    }
    case WM_CHAR: {
      // Type-to-find needs item text; control characters and space are ignored.
      if (!Strings(h) || wp <= ' ') return 0;
      char key[2] = {(char)wp, 0};
      // The search starts after the caret and wraps, so pressing the same letter again steps
      // through the items that begin with it.
      int i = s->list.Find(s->caret, key, false);
      if (i >= 0) UserSelect(h, s, i, false, false, false);
      return 0;
    }
    case WM_SETFOCUS:
      s->focus = true;
      DrawItems(h, s);
      Notify(h, s, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focus = false;
      s->mouseDown = false;
      DrawItems(h, s);
      Notify(h, s, LBN_KILLFOCUS);
      return 0;
    case WM_SETFONT: {
      SetControlFont(h, (HFONT)wp);
      int cw, lh;
      FontMetrics((HFONT)wp, &cw, &lh);
      // Owner-drawn lists keep the height their owner measured; a nonzero lParam asks for an
      // immediate redraw.
      if (!OwnerDraw(h)) s->itemHeight = lh;
      if (lp) DrawItems(h, s);
      return 0;
    }
    case WM_GETFONT: return (LRESULT)ControlFont(h);
    case WM_PAINT: Paint(h, s); return 0;
    case WM_ERASEBKGND: return TRUE;  // painted whole in WM_PAINT
    case WM_NCDESTROY:
      // The state and the control's common part are dropped here; any message after this would
      // find no state.
      g_lists.Drop(h);
      ForgetControl(h);
      return DefWindowProcA(h, msg, wp, lp);
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace

// Sorted inserts walk past every item that compares less or equal, so equal texts keep their
// insertion order: "b" into a, b, c lands at index 2. Unsorted, -1 appends and an index past the
// end answers -1.
int ItemList::Insert(int at, Item it, bool sorted) {
  if (sorted) {
    size_t i = 0;
    while (i < items.size() && CompareNoCase(items[i].text, it.text) <= 0) ++i;
    items.insert(items.begin() + (ptrdiff_t)i, std::move(it));
    return (int)i;
  }
  if (at < 0 || at > (int)items.size()) {
    if (at >= 0) return -1;
    at = (int)items.size();
  }
  items.insert(items.begin() + at, std::move(it));
  return at;
}

// Searches round the whole list once, starting after `after`: with 5 items and after 3 the order
// is 4, 0, 1, 2, 3; an `after` out of range starts at 0. Answers the index or -1.
int ItemList::Find(int after, const std::string& text, bool exact) const {
  int n = (int)items.size();
  if (!n) return -1;
  int start = after < 0 || after >= n ? 0 : after + 1;
  for (int k = 0; k < n; ++k) {
    int i = (start + k) % n;
    const std::string& t = items[(size_t)i].text;
    if (exact ? SameNameNoCase(t, text) : (t.size() >= text.size() && SameNameNoCase(t.substr(0, text.size()), text)))
      return i;
  }
  return -1;
}

// Compares byte by byte after toupper on the unsigned value; when one text is a prefix of the
// other, the shorter sorts first: "AB" before "abc".
int CompareNoCase(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int x = toupper((unsigned char)a[i]), y = toupper((unsigned char)b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Both classes share ListProc; a "ComboLBox" differs only by being created with its combo box as
// the creation parameter. CS_DBLCLKS makes WM_LBUTTONDBLCLK arrive.
void RegisterListBox() {
  RegisterControlClass("ListBox", ListProc, CS_DBLCLKS);
  RegisterControlClass("ComboLBox", ListProc, CS_DBLCLKS);
}

}  // namespace wh::dlg
