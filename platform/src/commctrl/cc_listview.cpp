// The list view "SysListView32" in report view: columns, items with sub-item
// texts, single and multiple selection (Ctrl and Shift clicks), full-row
// select, LVN_ITEMCHANGED, NM_CLICK and NM_DBLCLK to the parent, and a
// vertical scroll bar while the rows do not fit (keys and the wheel scroll
// too, and keys keep the focused row in sight).
#include <algorithm>

#include "dialog/dlg_internal.h"
#include "winhost/gdi.h"

namespace wh::dlg {
namespace {

struct Column {
  int fmt = LVCFMT_LEFT, cx = 60;
  std::string text;
};
// texts may be shorter than the column count, because Text grows it on demand. image is stored and
// returned but never drawn.
struct Row {
  std::vector<std::string> texts;  // one per column
  UINT state = 0;
  LPARAM param = 0;
  int image = -1;
};
// anchor is the row that Shift-clicks select from, -1 for none. top is the first row shown, kept
// in range by Scrolled.
struct ViewState {
  std::vector<Column> columns;
  std::vector<Row> rows;
  DWORD exStyle = 0;
  int anchor = -1;
  int top = 0;
};
StateMap<ViewState> g_views;

int Count(ViewState* s) { return (int)s->rows.size(); }
DWORD Style(HWND h) { return (DWORD)GetWindowLongA(h, GWL_STYLE); }

// A row is one font line plus 2 pixels. The header is a row plus 6, or nothing with
// LVS_NOCOLUMNHEADER.
int RowHeight(HWND h) {
  int cw, lh;
  FontMetrics(ControlFont(h), &cw, &lh);
  return lh + 2;
}
int HeaderHeight(HWND h) { return (Style(h) & LVS_NOCOLUMNHEADER) ? 0 : RowHeight(h) + 6; }

// Declared ahead because Paint reads the cell texts through it.
std::string& Text(Row& r, int sub);

// The rows the client area shows whole (at least one).
int PageRows(HWND h) {
  RECT c{};
  GetClientRect(h, &c);
  // For example, 200 pixels of client area, a 22-pixel header and 16-pixel rows give (200 - 22) /
  // 16 = 11 rows.
  return std::max(1, (int)(c.bottom - HeaderHeight(h)) / RowHeight(h));
}

// The top row kept in range and the scroll bar showing it; repaints.
void Scrolled(HWND h, ViewState* s) {
  int rows = PageRows(h);
  // With 30 rows and 11 per page, top stays within 0..19. When every row fits, the upper bound
  // goes negative and top becomes 0.
  s->top = std::max(0, std::min(s->top, Count(s) - rows));
  if (!(Style(h) & LVS_NOSCROLL)) SyncListBar(h, s->top, Count(s), rows);
  Redraw(h);
}

// The classic look of report view: a header of raised buttons with the
// column titles, then the rows; selected rows in the highlight colour (the
// whole row with full-row select, the first column's cell otherwise), the
// focused row in a focus rectangle while the control has the focus.
void Paint(HWND h, ViewState* s) {
  ControlPaint p(h);
  HDC dc = p.dc();
  if (!dc || !s) return;
  RECT c = p.client();
  FillSys(dc, c, COLOR_WINDOW);
  SetBkMode(dc, TRANSPARENT);
  bool enabled = IsWindowEnabled(h) != FALSE, focused = GetFocus() == h;
  int hh = HeaderHeight(h), rh = RowHeight(h);
  auto cellFlags = [](int fmt) {
    return DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | ((fmt & LVCFMT_RIGHT) ? DT_RIGHT : DT_LEFT);
  };
  int x = 0;
  if (hh) {
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (const Column& col : s->columns) {
      RECT r{x, 0, x + col.cx, hh};
      DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH);
      RECT tr{r.left + 6, 0, r.right - 6, hh};
      DrawControlText(dc, col.text, tr, cellFlags(col.fmt), !enabled);
      x += col.cx;
    }
    if (x < c.right) {  // the header goes on as an empty button
      RECT rest{x, 0, c.right + 2, hh};
      DrawFrameControl(dc, &rest, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
  }
  int width = 0;
  for (const Column& col : s->columns) width += col.cx;
  bool fullRow = (s->exStyle & LVS_EX_FULLROWSELECT) != 0;
  // Without the focus, a selection shows only with LVS_SHOWSELALWAYS, and then in the button face
  // colour.
  bool showSel = focused || (Style(h) & LVS_SHOWSELALWAYS);
  // Rows are clipped below the header, so a row that is partly scrolled cannot draw over it.
  IntersectClipRect(dc, 0, hh, c.right, c.bottom);
  for (int i = s->top; i < Count(s); ++i) {
    int y = hh + (i - s->top) * rh;
    if (y >= c.bottom) break;
    Row& row = s->rows[(size_t)i];
    bool sel = (row.state & LVIS_SELECTED) && showSel;
    int firstWidth = s->columns.empty() ? width : s->columns[0].cx;
    // With full-row select the marked area spans every column; otherwise it spans the first
    // column, or all of them when there are none.
    RECT mark{0, y, fullRow ? width : firstWidth, y + rh};
    if (sel) FillSys(dc, mark, focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    int cx = 0;
    for (size_t k = 0; k < s->columns.size(); ++k) {
      const Column& col = s->columns[k];
      bool onMark = sel && (fullRow || k == 0);
      COLORREF color = !enabled            ? GetSysColor(COLOR_GRAYTEXT)
                       : onMark && focused ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                           : GetSysColor(COLOR_WINDOWTEXT);
      SetTextColor(dc, color);
      // Cells are inset 6 pixels on each side, except the first column, which is inset only 2 on
      // the left.
      RECT tr{cx + (k == 0 ? 2 : 6), y, cx + col.cx - 6, y + rh};
      const std::string& t = Text(row, (int)k);
      DrawTextA(dc, t.c_str(), (int)t.size(), &tr, cellFlags(col.fmt));
      cx += col.cx;
    }
    if (s->exStyle & LVS_EX_GRIDLINES) {
      RECT line{0, y + rh - 1, width, y + rh};
      FillSys(dc, line, COLOR_BTNFACE);
    }
    if (focused && (row.state & LVIS_FOCUSED)) DrawFocusRect(dc, &mark);
  }
}

// Reading a sub-item that was never set grows texts with empty strings, so the reference is always
// valid; painting and the getters lengthen rows too.
std::string& Text(Row& r, int sub) {
  if ((int)r.texts.size() <= sub) r.texts.resize((size_t)sub + 1);
  return r.texts[(size_t)sub];
}

// LVN_ITEMCHANGED is sent only when the state really changed. The view is looked up by handle, so
// a view whose state is gone sends nothing.
void Changed(HWND h, int i, UINT oldState, UINT newState) {
  ViewState* s = g_views.Get(h);
  if (!s || oldState == newState) return;
  NMLISTVIEW nm{};
  nm.hdr.code = LVN_ITEMCHANGED;
  nm.iItem = i;
  nm.uOldState = oldState;
  nm.uNewState = newState;
  nm.uChanged = LVIF_STATE;
  nm.lParam = i >= 0 && i < Count(s) ? s->rows[(size_t)i].param : 0;
  NotifyParentNm(h, &nm.hdr);
}

// Sets the state bits in `mask` of row i (-1: every row), reporting each change.
void SetState(HWND h, int i, UINT state, UINT mask) {
  ViewState* s = g_views.Get(h);
  if (!s) return;
  // i = -1 covers rows 0 to count-1. On an empty list no row is touched, but the control is still
  // redrawn.
  int lo = i < 0 ? 0 : i, hi = i < 0 ? Count(s) - 1 : i;
  for (int k = lo; k <= hi && k < Count(s); ++k) {
    // Each Changed runs parent code that may delete rows or destroy the view, so the state and
    // count are fetched again on every pass.
    if (!(s = g_views.Get(h)) || k >= Count(s)) return;
    UINT old = s->rows[(size_t)k].state;
    UINT now = (old & ~mask) | (state & mask);
    // The other rows lose the focus bit without an LVN_ITEMCHANGED of their own. Row k keeps the
    // bit, because now was computed before the clear.
    if ((state & mask & LVIS_FOCUSED))  // one focused row
      for (auto& r : s->rows) r.state &= ~(UINT)LVIS_FOCUSED;
    // With LVS_SINGLESEL, selecting row k first deselects every other selected row, each with its
    // own notification.
    if ((now & LVIS_SELECTED) && (Style(h) & LVS_SINGLESEL))
      for (int j = 0; j < Count(s); ++j)
        if (j != k && (s->rows[(size_t)j].state & LVIS_SELECTED)) {
          UINT o = s->rows[(size_t)j].state;
          s->rows[(size_t)j].state &= ~(UINT)LVIS_SELECTED;
          Changed(h, j, o, o & ~(UINT)LVIS_SELECTED);
          if (!(s = g_views.Get(h))) return;
        }
    s->rows[(size_t)k].state = now;
    Changed(h, k, old, now);
  }
  Redraw(h);
}

int HitRow(HWND h, ViewState* s, POINT p) {
  int y = p.y - HeaderHeight(h);
  if (y < 0) return -1;
  // For example, y = 50 with a 22-pixel header and 16-pixel rows gives (50 - 22) / 16 = 1 row
  // below top.
  int i = s->top + y / RowHeight(h);
  if (i >= Count(s)) return -1;
  // Without full-row select only the first column hits, or 60 pixels when there are no columns.
  if (!(s->exStyle & LVS_EX_FULLROWSELECT)) {
    int w = s->columns.empty() ? 60 : s->columns[0].cx;
    if (p.x < 0 || p.x >= w) return -1;
  }
  return i;
}

void Click(HWND h, LPARAM lp, WPARAM keys, bool dbl) {
  ViewState* s = g_views.Get(h);
  if (!s) return;
  POINT p = LParamPoint(lp);
  int i = HitRow(h, s, p);
  bool single = (Style(h) & LVS_SINGLESEL) != 0;
  // A double click leaves the selection as it is and only notifies.
  if (!dbl) {
    if (i < 0) {
      // A click on no row clears every selection, unless Ctrl or Shift is held.
      if (!(keys & (MK_CONTROL | MK_SHIFT))) SetState(h, -1, 0, LVIS_SELECTED);
    } else if ((keys & MK_CONTROL) && !single) {
      UINT now = s->rows[(size_t)i].state & LVIS_SELECTED;
      // Ctrl toggles the row's selection, moves the focus there and makes the row the new anchor.
      SetState(h, i, (now ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      if ((s = g_views.Get(h))) s->anchor = i;
    } else if ((keys & MK_SHIFT) && !single && s->anchor >= 0) {
      // Shift selects exactly the rows from the anchor to i and deselects the rest. The anchor
      // stays put, so later Shift clicks pivot on the same row. With no anchor, or with single
      // selection, a Ctrl or Shift click acts as a plain one.
      int lo = std::min(s->anchor, i), hi = std::max(s->anchor, i);
      for (int k = 0; (s = g_views.Get(h)) && k < Count(s); ++k)
        SetState(h, k, k >= lo && k <= hi ? LVIS_SELECTED : 0, LVIS_SELECTED);
      SetState(h, i, LVIS_FOCUSED, LVIS_FOCUSED);
    } else {
      for (int k = 0; (s = g_views.Get(h)) && k < Count(s); ++k)
        if (k != i) SetState(h, k, 0, LVIS_SELECTED);
      SetState(h, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      if ((s = g_views.Get(h))) s->anchor = i;
    }
  }
  // The notification goes out even for a miss, with iItem -1, unless a handler has destroyed the
  // control meanwhile.
  if (!IsWindow(h)) return;
  NMITEMACTIVATE nm{};
  nm.hdr.code = dbl ? NM_DBLCLK : NM_CLICK;
  nm.iItem = i;
  nm.ptAction = p;
  nm.uKeyFlags = (keys & MK_CONTROL ? 1u : 0u) | (keys & MK_SHIFT ? 2u : 0u);
  NotifyParentNm(h, &nm.hdr);
}

// ---- one helper per message (or group), in the order ViewProc dispatches them ----

LRESULT SetExtendedStyle(HWND h, ViewState* s, WPARAM wp, LPARAM lp) {
  DWORD old = s->exStyle;
  // A zero mask means every bit. For example, old 0x20 with wp 0 and lp 0x1 becomes 0x1, while wp
  // 0x1 and lp 0x1 give 0x21.
  DWORD mask = wp ? (DWORD)wp : 0xFFFFFFFFu;
  s->exStyle = (old & ~mask) | ((DWORD)lp & mask);
  Redraw(h);
  return (LRESULT)old;
}

// ---- the columns ----

bool ValidColumn(ViewState* s, int i) { return i >= 0 && i < (int)s->columns.size(); }

// The fields of `c` its mask names go into `col`.
void ApplyColumn(Column& col, const LVCOLUMNA* c) {
  if (c->mask & LVCF_FMT) col.fmt = c->fmt;
  if (c->mask & LVCF_WIDTH) col.cx = c->cx;
  if ((c->mask & LVCF_TEXT) && c->pszText) col.text = c->pszText;
}

LRESULT InsertColumn(HWND h, ViewState* s, int at, const LVCOLUMNA* c) {
  if (!c) return -1;
  Column col;
  ApplyColumn(col, c);
  // A position past the end appends: inserting at 99 among 3 columns returns 3.
  at = std::max(0, std::min(at, (int)s->columns.size()));
  s->columns.insert(s->columns.begin() + at, col);
  // Rows that already hold a text at or past that column get an empty one inserted, so each
  // existing sub-item stays under its column.
  for (auto& r : s->rows)
    if ((int)r.texts.size() > at) r.texts.insert(r.texts.begin() + at, std::string());
  Redraw(h);
  return at;
}

LRESULT ColumnInfo(ViewState* s, bool set, int i, LVCOLUMNA* c) {
  if (!c || !ValidColumn(s, i)) return FALSE;
  Column& col = s->columns[(size_t)i];
  if (set) {
    ApplyColumn(col, c);
  } else {
    if (c->mask & LVCF_FMT) c->fmt = col.fmt;
    if (c->mask & LVCF_WIDTH) c->cx = col.cx;
    // Getting copies only the fields the mask names, and the text only into a buffer with room.
    if ((c->mask & LVCF_TEXT) && c->pszText && c->cchTextMax > 0) CopyOut(col.text, c->pszText, (DWORD)c->cchTextMax);
  }
  return TRUE;
}

LRESULT DeleteColumn(ViewState* s, int i) {
  if (!ValidColumn(s, i)) return FALSE;
  s->columns.erase(s->columns.begin() + i);
  // Each row's text for the deleted column goes with it, so later sub-items move left with their
  // columns.
  for (auto& r : s->rows)
    if ((int)r.texts.size() > i) r.texts.erase(r.texts.begin() + i);
  return TRUE;
}

LRESULT SetColumnWidth(ViewState* s, int i, LPARAM lp) {
  if (!ValidColumn(s, i)) return FALSE;
  // The width is the signed low word of lp.
  s->columns[(size_t)i].cx = (int)(short)LOWORD(lp);
  return TRUE;
}

// ---- the rows ----

bool ValidRow(ViewState* s, int i) { return i >= 0 && i < Count(s); }

LRESULT InsertItem(HWND h, ViewState* s, const LVITEMA* it) {
  // Only whole items can be inserted, so iSubItem must be 0. A callback text is not stored.
  if (!it || it->iSubItem != 0) return -1;
  Row r;
  if ((it->mask & LVIF_TEXT) && it->pszText && it->pszText != LPSTR_TEXTCALLBACKA) Text(r, 0) = it->pszText;
  if (it->mask & LVIF_PARAM) r.param = it->lParam;
  if (it->mask & LVIF_IMAGE) r.image = it->iImage;
  // The initial state is taken through stateMask, with no LVN_ITEMCHANGED and without the
  // single-selection rule.
  if (it->mask & LVIF_STATE) r.state = it->state & it->stateMask;
  int at = std::max(0, std::min(it->iItem, Count(s)));
  s->rows.insert(s->rows.begin() + at, std::move(r));
  // The anchor moves with its row when the insert lands at or before it.
  if (s->anchor >= at) ++s->anchor;
  Scrolled(h, s);
  return at;
}

LRESULT GetItem(ViewState* s, LVITEMA* it) {
  if (!it || !ValidRow(s, it->iItem) || it->iSubItem < 0) return FALSE;
  Row& r = s->rows[(size_t)it->iItem];
  if ((it->mask & LVIF_TEXT) && it->pszText && it->cchTextMax > 0)
    CopyOut(Text(r, it->iSubItem), it->pszText, (DWORD)it->cchTextMax);
  if (it->mask & LVIF_PARAM) it->lParam = r.param;
  if (it->mask & LVIF_IMAGE) it->iImage = r.image;
  if (it->mask & LVIF_STATE) it->state = r.state & it->stateMask;
  return TRUE;
}

LRESULT SetItem(HWND h, ViewState* s, const LVITEMA* it) {
  if (!it || !ValidRow(s, it->iItem) || it->iSubItem < 0) return FALSE;
  Row& r = s->rows[(size_t)it->iItem];
  if ((it->mask & LVIF_TEXT) && it->pszText) Text(r, it->iSubItem) = it->pszText;
  if (it->mask & LVIF_PARAM) r.param = it->lParam;
  if (it->mask & LVIF_IMAGE) r.image = it->iImage;
  // The state goes through SetState, so notifications and single selection apply just as for
  // LVM_SETITEMSTATE.
  if (it->mask & LVIF_STATE) SetState(h, it->iItem, it->state, it->stateMask);
  Redraw(h);
  return TRUE;
}

LRESULT ItemText(HWND h, ViewState* s, bool set, int i, LVITEMA* it) {
  if (!it || !ValidRow(s, i) || it->iSubItem < 0) return set ? FALSE : 0;
  std::string& t = Text(s->rows[(size_t)i], it->iSubItem);
  if (set) {
    // A null text or the callback marker leaves the cell empty.
    t = it->pszText && it->pszText != LPSTR_TEXTCALLBACKA ? it->pszText : "";
    Redraw(h);
    return TRUE;
  }
  if (!it->pszText || it->cchTextMax <= 0) return 0;
  return (LRESULT)CopyOut(t, it->pszText, (DWORD)it->cchTextMax);
}

// The owner hears of a row before it goes.
LRESULT DeleteItem(HWND h, ViewState* s, int i) {
  if (!ValidRow(s, i)) return FALSE;
  NMLISTVIEW nm{};
  nm.hdr.code = LVN_DELETEITEM;
  nm.iItem = i;
  nm.lParam = s->rows[(size_t)i].param;
  NotifyParentNm(h, &nm.hdr);
  // The parent may remove rows or destroy the view while handling LVN_DELETEITEM, so the row is
  // checked again before it is erased.
  if (!(s = g_views.Get(h)) || i >= Count(s)) return FALSE;
  s->rows.erase(s->rows.begin() + i);
  // The anchor is dropped with its own row or shifted down: anchor 5 becomes 4 when row 2 is
  // deleted.
  if (s->anchor == i)
    s->anchor = -1;
  else if (s->anchor > i)
    --s->anchor;
  Scrolled(h, s);
  return TRUE;
}

LRESULT DeleteAllItems(HWND h) {
  NMLISTVIEW nm{};
  nm.hdr.code = LVN_DELETEALLITEMS;
  nm.iItem = -1;
  // The parent is told before the rows go, even if the view has no state yet.
  NotifyParentNm(h, &nm.hdr);
  ViewState* s = g_views.Get(h);
  if (!s) return FALSE;
  s->rows.clear();
  s->anchor = -1;
  s->top = 0;
  Scrolled(h, s);
  return TRUE;
}

// ---- the states and the geometry ----

LRESULT SelectedCount(ViewState* s) {
  int n = 0;
  for (auto& r : s->rows) n += (r.state & LVIS_SELECTED) != 0;
  return n;
}

LRESULT NextItem(ViewState* s, int after, LPARAM lp) {
  // Only the selected and focused bits of the low word are read. The search runs forward from
  // after + 1, so -1 starts at row 0; with neither bit set, the next row matches.
  UINT want = (UINT)LOWORD(lp) & (LVNI_SELECTED | LVNI_FOCUSED);
  for (int i = after + 1; i < Count(s); ++i)
    if ((s->rows[(size_t)i].state & want) == want) return i;
  return -1;
}

LRESULT SetItemState(HWND h, ViewState* s, int i, const LVITEMA* it) {
  // i = -1 passes this check and reaches every row through SetState.
  if (!it || i >= Count(s)) return FALSE;
  SetState(h, i, it->state, it->stateMask);
  return TRUE;
}

LRESULT GetItemRect(HWND h, ViewState* s, int i, RECT* r) {
  if (!ValidRow(s, i) || !r) return FALSE;
  RECT c{};
  GetClientRect(h, &c);
  // A row scrolled out of view gets a rectangle above or below the client area. Whatever the
  // caller put in *r is not read.
  int y = HeaderHeight(h) + (i - s->top) * RowHeight(h);
  *r = RECT{0, y, c.right, y + RowHeight(h)};
  return TRUE;
}

LRESULT HitTest(HWND h, ViewState* s, LVHITTESTINFO* info) {
  if (!info) return -1;
  info->iItem = HitRow(h, s, info->pt);
  info->iSubItem = 0;
  info->flags = info->iItem >= 0 ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
  return info->iItem;
}

LRESULT EnsureVisible(HWND h, ViewState* s, int i) {
  if (!ValidRow(s, i)) return FALSE;
  // Scrolls as little as it can. For example, top 10 with 11 rows per page and row 25 gives top 25
  // - 11 + 1 = 15.
  int rows = PageRows(h);
  if (i < s->top)
    s->top = i;
  else if (i >= s->top + rows)
    s->top = i - rows + 1;
  Scrolled(h, s);
  return TRUE;
}

// ---- the mouse and the keyboard ----

LRESULT OnButtonDown(HWND h, bool doubleClick, WPARAM wp, LPARAM lp) {
  // Taking the focus can run handlers that destroy the control, hence the IsWindow check.
  if (GetFocus() != h) SetFocus(h);
  if (IsWindow(h)) Click(h, lp, wp, doubleClick);
  return 0;
}

// The arrows, Page Up and Down, Home and End move the selection and the
// focus, and scroll the focused row into sight.
LRESULT OnKeyDown(HWND h, ViewState* s, WPARAM key) {
  int n = Count(s);
  // With no focused row, focus is -1, so Down goes to row 0 and Up is clamped to it.
  int focus = (int)SendMessageA(h, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_FOCUSED);
  // The page keys move one row less than PageRows, at least 1.
  int page = std::max(1, PageRows(h) - 1), to;
  switch (key) {
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_UP: to = focus - 1; break;
    case VK_DOWN: to = focus + 1; break;
    case VK_PRIOR: to = focus - page; break;
    case VK_NEXT: to = focus + page; break;
    default: return 0;
  }
  // Other keys have already returned, so an empty list only ignores the navigation keys.
  if (!n) return 0;
  to = std::max(0, std::min(n - 1, to));
  // Works like a plain click: every other row is deselected, and the target is selected, focused
  // and made the anchor.
  for (int k = 0; (s = g_views.Get(h)) && k < Count(s); ++k)
    if (k != to) SetState(h, k, 0, LVIS_SELECTED);
  SetState(h, to, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  if ((s = g_views.Get(h))) {
    s->anchor = to;
    EnsureVisible(h, s, to);
  }
  return 0;
}

LRESULT OnScroll(HWND h, ViewState* s, UINT msg, WPARAM wp) {
  if (Style(h) & LVS_NOSCROLL) return 0;
  int rows = PageRows(h);
  s->top = msg == WM_MOUSEWHEEL ? WheelTop(wp, s->top, Count(s), rows) : ScrolledTop(h, wp, s->top, Count(s), rows);
  Scrolled(h, s);
  return 0;
}

LRESULT CALLBACK ViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  ViewState* s = g_views.Get(h);
  // State is made on the first message, so every handler below gets a non-null view; WM_NCDESTROY
  // is passed on without creating state.
  if (!s && msg != WM_NCDESTROY) s = g_views.Make(h);
  const int i = (int)wp;
  switch (msg) {
    case LVM_SETEXTENDEDLISTVIEWSTYLE: return SetExtendedStyle(h, s, wp, lp);
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return (LRESULT)s->exStyle;
    // The columns.
    case LVM_INSERTCOLUMNA: return InsertColumn(h, s, i, reinterpret_cast<const LVCOLUMNA*>(lp));
    case LVM_SETCOLUMNA:
    case LVM_GETCOLUMNA: return ColumnInfo(s, msg == LVM_SETCOLUMNA, i, reinterpret_cast<LVCOLUMNA*>(lp));
    case LVM_DELETECOLUMN: return DeleteColumn(s, i);
    case LVM_GETCOLUMNWIDTH: return ValidColumn(s, i) ? s->columns[(size_t)i].cx : 0;
    case LVM_SETCOLUMNWIDTH: return SetColumnWidth(s, i, lp);
    // The rows.
    case LVM_INSERTITEMA: return InsertItem(h, s, reinterpret_cast<const LVITEMA*>(lp));
    case LVM_SETITEMA: return SetItem(h, s, reinterpret_cast<const LVITEMA*>(lp));
    case LVM_GETITEMA: return GetItem(s, reinterpret_cast<LVITEMA*>(lp));
    case LVM_SETITEMTEXTA:
    case LVM_GETITEMTEXTA: return ItemText(h, s, msg == LVM_SETITEMTEXTA, i, reinterpret_cast<LVITEMA*>(lp));
    case LVM_DELETEITEM: return DeleteItem(h, s, i);
    case LVM_DELETEALLITEMS: return DeleteAllItems(h);
    case LVM_GETITEMCOUNT: return Count(s);
    // The states and the geometry.
    case LVM_GETSELECTEDCOUNT: return SelectedCount(s);
    case LVM_GETNEXTITEM: return NextItem(s, i, lp);
    case LVM_SETITEMSTATE: return SetItemState(h, s, i, reinterpret_cast<const LVITEMA*>(lp));
    case LVM_GETITEMSTATE: return ValidRow(s, i) ? (LRESULT)(s->rows[(size_t)i].state & (UINT)lp) : 0;
    case LVM_GETITEMRECT: return GetItemRect(h, s, i, reinterpret_cast<RECT*>(lp));
    case LVM_HITTEST: return HitTest(h, s, reinterpret_cast<LVHITTESTINFO*>(lp));
    case LVM_ENSUREVISIBLE: return EnsureVisible(h, s, i);
    case LVM_GETTOPINDEX: return s->top;
    case LVM_GETCOUNTPERPAGE: return PageRows(h);
    // The mouse, the keyboard and the focus.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return OnButtonDown(h, msg == WM_LBUTTONDBLCLK, wp, lp);
    case WM_KEYDOWN: return OnKeyDown(h, s, wp);
    case WM_VSCROLL:
    case WM_MOUSEWHEEL: return OnScroll(h, s, msg, wp);
    // A resize changes how many rows fit, so top is clamped again.
    case WM_SIZE: Scrolled(h, s); return 0;
    case WM_SETFOCUS:
    // The selection colour and the focus rectangle depend on the focus, so gaining or losing it
    // repaints.
    case WM_KILLFOCUS: Redraw(h); return DefWindowProcA(h, msg, wp, lp);
    case WM_PAINT: Paint(h, s); return 0;
  }
  return ControlDefault(g_views, h, msg, wp, lp);
}

}  // namespace

// CS_DBLCLKS lets WM_LBUTTONDBLCLK reach ViewProc.
void RegisterListView() { RegisterControlClass(WC_LISTVIEWA, ViewProc, CS_DBLCLKS); }

}  // namespace wh::dlg
