// The tab control "SysTabControl32": items with text, image and data, the
// current tab, the tab strip's layout, the display area (TCM_ADJUSTRECT) and
// TCN_SELCHANGING / TCN_SELCHANGE for the user's clicks and keys.
#include <algorithm>
#include <cstring>

#include "dialog/dlg_internal.h"
#include "winhost/gdi.h"

namespace wh::dlg {
namespace {

// Keeps one TabState per window in g_tabs, made on the first message TabProc sees, and edits its
// item vector, current tab and focus tab through the TCM_ messages. ItemRect lays the tabs in one
// row from left to right, and painting, hit testing, TCM_GETITEMRECT and TCM_ADJUSTRECT all share
// that layout and TabHeight. Clicks and the arrow keys go through UserSelect, which lets the
// parent refuse with TCN_SELCHANGING before reporting TCN_SELCHANGE. TCM_SETCURSEL changes the
// selection with no notification.
struct TabItem {
  std::string text;
  int image = -1;
  LPARAM param = 0;
  DWORD state = 0;
};
struct TabState {
  std::vector<TabItem> items;
  int cur = -1;
  int focus = -1;
  HIMAGELIST images = nullptr;
  int fixedWidth = 0, fixedHeight = 0;
};
StateMap<TabState> g_tabs;

int Count(TabState* s) { return (int)s->items.size(); }

// A height fixed by TCM_SETITEMSIZE wins; otherwise the taller of the font's line and the image
// list's icon, plus 6, e.g. a 13-pixel line and 16-pixel icons give 22.
int TabHeight(HWND h, TabState* s) {
  if (s->fixedHeight) return s->fixedHeight;
  int cw, lh;
  FontMetrics(ControlFont(h), &cw, &lh);
  int ih = 0, iw = 0;
  if (s->images) ImageList_GetIconSize(s->images, &iw, &ih);
  return std::max(lh, ih) + 6;
}

// Walks tabs 0..i adding widths, so the result is tab i's rectangle. A width is 12 plus the text
// width without mnemonic plus icon width + 6 when the tab has an image, e.g. 40-pixel text and no
// image give 52, so tab 0 is {2,2,54,2+height} and tab 1 starts at 54. An i past the end yields
// the last tab; an empty control yields an empty rect.
RECT ItemRect(HWND h, TabState* s, int i) {
  int cw, lh;
  FontMetrics(ControlFont(h), &cw, &lh);
  int iw = 0, ih = 0;
  if (s->images) ImageList_GetIconSize(s->images, &iw, &ih);
  int x = 2;
  int height = TabHeight(h, s);
  RECT r{};
  for (int k = 0; k <= i && k < Count(s); ++k) {
    const TabItem& it = s->items[(size_t)k];
    int w = s->fixedWidth
                ? s->fixedWidth
                : 12 + ControlTextWidth(h, StripMnemonic(it.text, nullptr)) + (it.image >= 0 && s->images ? iw + 6 : 0);
    r = RECT{x, 2, x + w, 2 + height};
    x += w;
  }
  // With TCS_BOTTOM only the vertical span moves, to 2 pixels above the client bottom.
  if (GetWindowLongA(h, GWL_STYLE) & TCS_BOTTOM) {
    RECT c{};
    GetClientRect(h, &c);
    r.top = c.bottom - 2 - height;
    r.bottom = c.bottom - 2;
  }
  return r;
}

// The classic look: the display area in a raised edge, the tabs above it
// with rounded tops, the current one larger and joined to the area.
void Paint(HWND h, TabState* s) {
  ControlPaint p(h);
  HDC dc = p.dc();
  if (!dc || !s) return;
  RECT c = p.client();
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  FillRect(dc, &c, face);
  bool bottom = (GetWindowLongA(h, GWL_STYLE) & TCS_BOTTOM) != 0;
  int height = TabHeight(h, s);
  RECT body = c;
  // The body leaves out the tab band on the strip's side.
  if (bottom)
    body.bottom = c.bottom - 2 - height;
  else
    body.top = 2 + height;
  DrawEdge(dc, &body, EDGE_RAISED, BF_RECT | BF_SOFT);
  bool enabled = IsWindowEnabled(h) != FALSE;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  auto drawTab = [&](int i) {
    RECT r = ItemRect(h, s, i);
    bool cur = i == s->cur;
    // The current tab grows 2 pixels at each side and 2 outward, and 1 into the body so that it
    // covers the body's edge there.
    if (cur) {
      InflateRect(&r, 2, 0);
      if (bottom)
        r.bottom += 2, r.top -= 1;
      else
        r.top -= 2, r.bottom += 1;
    }
    FillRect(dc, &r, face);
    RECT e = r;
    DrawEdge(dc, &e, EDGE_RAISED, (bottom ? BF_BOTTOM : BF_TOP) | BF_LEFT | BF_RIGHT | BF_SOFT);
    // Rounded corners: the corner pixels take the face colour.
    COLORREF bg = GetSysColor(COLOR_BTNFACE);
    int cy = bottom ? r.bottom - 1 : r.top;
    SetPixel(dc, r.left, cy, bg);
    SetPixel(dc, r.right - 1, cy, bg);
    const TabItem& it = s->items[(size_t)i];
    RECT tr = r;
    InflateRect(&tr, -6, -2);
    // The text moves with the raised tab.
    if (cur) OffsetRect(&tr, 0, bottom ? 1 : -1);
    int iw = 0, ih = 0;
    if (it.image >= 0 && s->images && ImageList_GetIconSize(s->images, &iw, &ih)) {
      ImageList_Draw(s->images, it.image, dc, tr.left, tr.top + (tr.bottom - tr.top - ih) / 2, ILD_TRANSPARENT);
      tr.left += iw + 6;
    }
    DrawControlText(dc, it.text, tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT, !enabled);
    if (cur && GetFocus() == h) {
      RECT f = r;
      InflateRect(&f, -3, -3);
      DrawFocusRect(dc, &f);
    }
  };
  // The current tab is drawn last so its enlarged rectangle lies over its neighbours.
  for (int i = 0; i < Count(s); ++i)
    if (i != s->cur) drawTab(i);
  if (s->cur >= 0 && s->cur < Count(s)) drawTab(s->cur);
}

// `result`, when given, receives the parent's return value.
void Notify(HWND h, UINT code, LRESULT* result) {
  NMHDR nm{};
  nm.code = code;
  LRESULT r = NotifyParentNm(h, &nm);
  if (result) *result = r;
}

// A user's choice of tab `i`: asks first, then selects and reports.
void UserSelect(HWND h, int i) {
  TabState* s = g_tabs.Get(h);
  if (!s || i < 0 || i >= Count(s)) return;
  if (i == s->cur) return;
  LRESULT refuse = 0;
  Notify(h, TCN_SELCHANGING, &refuse);
  // Any nonzero reply cancels; the state is looked up again because the parent's handler may have
  // destroyed the window.
  if (refuse || !(s = g_tabs.Get(h))) return;
  // Focus follows the selection; TCN_SELCHANGE comes only after the new state is in place and
  // repaint was requested.
  s->cur = s->focus = i;
  Redraw(h);
  Notify(h, TCN_SELCHANGE, nullptr);
}

// Fills only the fields named in out->mask, and text only into a non-empty buffer; fails only for
// a null out.
bool CopyItem(const TabItem& it, TCITEMA* out) {
  if (!out) return false;
  if (out->mask & TCIF_TEXT) {
    if (out->pszText && out->cchTextMax > 0) CopyOut(it.text, out->pszText, (DWORD)out->cchTextMax);
  }
  if (out->mask & TCIF_IMAGE) out->iImage = it.image;
  if (out->mask & TCIF_PARAM) out->lParam = it.param;
  if (out->mask & TCIF_STATE) out->dwState = it.state & out->dwStateMask;
  return true;
}

void Apply(TabItem* it, const TCITEMA* in) {
  // Text is stored as given; a null or callback pointer stores an empty string.
  if (in->mask & TCIF_TEXT) it->text = in->pszText && in->pszText != LPSTR_TEXTCALLBACKA ? in->pszText : "";
  if (in->mask & TCIF_IMAGE) it->image = in->iImage;
  if (in->mask & TCIF_PARAM) it->param = in->lParam;
  // Only the state bits in dwStateMask are replaced, the others kept.
  if (in->mask & TCIF_STATE) it->state = (it->state & ~in->dwStateMask) | (in->dwState & in->dwStateMask);
}

LRESULT CALLBACK TabProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  TabState* s = g_tabs.Get(h);
  // State is made on demand for every message but WM_NCDESTROY.
  if (!s && msg != WM_NCDESTROY) s = g_tabs.Make(h);
  switch (msg) {
    case TCM_GETITEMCOUNT: return Count(s);
    case TCM_INSERTITEMA: {
      auto* in = reinterpret_cast<const TCITEMA*>(lp);
      if (!in) return -1;
      // The index is clamped to [0, count], so wp 99 with 3 tabs appends at 3.
      int at = std::max(0, std::min((int)wp, Count(s)));
      TabItem it;
      Apply(&it, in);
      s->items.insert(s->items.begin() + at, it);
      // The current tab keeps its item: with cur 1, inserting at 0 makes cur 2.
      if (s->cur >= at) ++s->cur;
      if (s->cur < 0 && Count(s) == 1) s->cur = 0;  // the first tab is selected
      Redraw(h);
      return at;
    }
    case TCM_SETITEMA: {
      int i = (int)wp;
      auto* in = reinterpret_cast<const TCITEMA*>(lp);
      if (!in || i < 0 || i >= Count(s)) return FALSE;
      Apply(&s->items[(size_t)i], in);
      Redraw(h);
      return TRUE;
    }
    case TCM_GETITEMA: {
      int i = (int)wp;
      if (i < 0 || i >= Count(s)) return FALSE;
      return CopyItem(s->items[(size_t)i], reinterpret_cast<TCITEMA*>(lp)) ? TRUE : FALSE;
    }
    case TCM_DELETEITEM: {
      int i = (int)wp;
      if (i < 0 || i >= Count(s)) return FALSE;
      s->items.erase(s->items.begin() + i);
      // Deleting the current tab leaves no selection.
      if (s->cur == i)
        s->cur = -1;
      else if (s->cur > i)
        --s->cur;
      Redraw(h);
      return TRUE;
    }
    case TCM_DELETEALLITEMS:
      s->items.clear();
      s->cur = s->focus = -1;
      Redraw(h);
      return TRUE;
    case TCM_GETCURSEL: return s->cur;
    case TCM_SETCURSEL: {
      int i = (int)wp, old = s->cur;
      if (i < 0 || i >= Count(s)) return -1;
      s->cur = s->focus = i;  // no notification
      Redraw(h);
      return old;
    }
    // Without a focus tab the current tab is reported.
    case TCM_GETCURFOCUS: return s->focus >= 0 ? s->focus : s->cur;
    // Unlike TCM_SETCURSEL this goes through the parent's notifications and returns 0 whether or
    // not it changed anything.
    case TCM_SETCURFOCUS: UserSelect(h, (int)wp); return 0;
    case TCM_GETIMAGELIST: return (LRESULT)s->images;
    case TCM_SETIMAGELIST: {
      HIMAGELIST old = s->images;
      s->images = (HIMAGELIST)lp;
      Redraw(h);
      return (LRESULT)old;
    }
    case TCM_GETITEMRECT: {
      int i = (int)wp;
      if (i < 0 || i >= Count(s) || !lp) return FALSE;
      *reinterpret_cast<RECT*>(lp) = ItemRect(h, s, i);
      return TRUE;
    }
    case TCM_HITTEST: {
      auto* info = reinterpret_cast<TCHITTESTINFO*>(lp);
      if (!info) return -1;
      // The first tab whose rectangle holds the point wins.
      for (int i = 0; i < Count(s); ++i) {
        RECT r = ItemRect(h, s, i);
        if (PtInRect(&r, info->pt)) {
          info->flags = TCHT_ONITEMLABEL;
          return i;
        }
      }
      info->flags = TCHT_NOWHERE;
      return -1;
    }
    case TCM_ADJUSTRECT: {
      // FALSE: the display area inside a window rectangle; TRUE: the window rectangle for a display area.
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r) return 0;
      // The band is the tab height plus 2, and the tab side takes band + 2: a 22-pixel tab height
      // makes band 24, so a window rectangle with top 0 gives a display area with top 26, and the
      // other three sides shrink by 4.
      int band = TabHeight(h, s) + 2;
      bool bottom = (GetWindowLongA(h, GWL_STYLE) & TCS_BOTTOM) != 0;
      if (!wp) {
        r->left += 4, r->right -= 4;
        if (bottom)
          r->top += 4, r->bottom -= band + 2;
        else
          r->top += band + 2, r->bottom -= 4;
      } else {
        r->left -= 4, r->right += 4;
        if (bottom)
          r->top -= 4, r->bottom += band + 2;
        else
          r->top -= band + 2, r->bottom += 4;
      }
      return 0;
    }
    // Width in the low word, height in the high; a zero keeps the computed size. The previous pair
    // comes back packed the same way, and nothing is repainted.
    case TCM_SETITEMSIZE: {
      LRESULT old = MAKELONG(s->fixedWidth, s->fixedHeight);
      s->fixedWidth = LOWORD(lp);
      s->fixedHeight = HIWORD(lp);
      return old;
    }
    // All tabs lie in one row.
    case TCM_GETROWCOUNT: return Count(s) ? 1 : 0;
    case TCM_SETITEMEXTRA: return TRUE;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN: {
      // Focus comes first unless TCS_FOCUSNEVER; SetFocus can run other code, so the state is
      // fetched again before use.
      if (!(GetWindowLongA(h, GWL_STYLE) & TCS_FOCUSNEVER) && GetFocus() != h) SetFocus(h);
      if (!(s = g_tabs.Get(h))) return 0;
      TCHITTESTINFO info{LParamPoint(lp), 0};
      // The hit test goes through this window's own TCM_HITTEST.
      int i = (int)SendMessageA(h, TCM_HITTEST, 0, (LPARAM)&info);
      if (i >= 0) UserSelect(h, i);
      NMHDR nm{};
      nm.code = NM_CLICK;
      // NM_CLICK follows any selection change, and only if the window still exists.
      if (IsWindow(h)) NotifyParentNm(h, &nm);
      return 0;
    }
    case WM_KEYDOWN:
      // The arrows move one tab without wrapping; with no selection, Right selects tab 0.
      if (wp == VK_LEFT && s->cur > 0)
        UserSelect(h, s->cur - 1);
      else if (wp == VK_RIGHT && s->cur + 1 < Count(s))
        UserSelect(h, s->cur + 1);
      return 0;
    case WM_PAINT: Paint(h, s); return 0;
    // Focus changes repaint so the focus rectangle appears or goes.
    case WM_SETFOCUS:
    case WM_KILLFOCUS: Redraw(h); return 0;
  }
  return ControlDefault(g_tabs, h, msg, wp, lp);
}

}  // namespace

// CS_DBLCLKS makes the window class receive double-click messages.
void RegisterTab() { RegisterControlClass(WC_TABCONTROLA, TabProc, CS_DBLCLKS); }

}  // namespace wh::dlg
