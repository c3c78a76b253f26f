// Painting the tab strip and the page frame. Each tab is composed in an
// off-screen bitmap over what the screen holds, then copied back, so that the
// strip does not flicker while it is redrawn.
#include "tab_internal.h"
#include "ui_windows.h"
#include "window_seam.h"

namespace {

constexpr COLORREF kLightGrey = 0xDFDFDF;
constexpr COLORREF kDisabledBack = 0xC0C0C0;

struct Painter {
  TabbedDialogState* s;
  HDC screen;
  RECT paint;
  HBRUSH background;
  HPEN highlight, shadow, black, grey;
  HDC compose;  // null: the tabs are drawn directly
  int composeWidth, composeHeight;
};

void Line(HDC dc, HPEN pen, int x0, int y0, int x1, int y1) {
  SelectObject(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// A tab's outline as drawn: its columns, the row on the side away from the
// page (`far`) and the row just past its side towards the page (`near`).
struct TabBox {
  int left, right, far, near;
  bool above;
  int Y(int k) const { return above ? far + k : far - k; }
  int Depth() const { return above ? near - far : far - near; }
};

TabBox BoxOf(const TabbedDialogState* s, int row, int column, bool current) {
  RECT r = current ? Tab_CurrentTabRect(s) : Tab_SlotRect(s, row, column);
  const bool above = Tab_Above(s);
  TabBox box{r.left, r.right, above ? r.top : r.bottom - 1, above ? r.bottom : r.top - 1, above};
  // The front row reaches the page frame; the current tab reaches into it,
  // so that it and the page form one surface.
  if (row == 0) {
    const int into = current ? 2 : 0;
    box.near = above ? s->pageArea.top + into : s->pageArea.bottom - 1 - into;
  }
  return box;
}

RECT BoxRect(const TabBox& b) {
  return b.above ? RECT{b.left, b.far, b.right, b.near} : RECT{b.left, b.near + 1, b.right, b.far + 1};
}

void DrawTabAt(const Painter& p, HDC dc, int dx, int dy, const TabBox& box, int row, int column, int index,
               bool current) {
  const TabbedDialogState* s = p.s;
  const int l = box.left + dx, r = box.right + dx, k = box.Depth();
  auto y = [&](int d) { return box.Y(d) + dy; };
  RECT face = BoxRect(box);
  OffsetRect(&face, dx, dy);
  InflateRect(&face, -1, 0);
  if (box.above)
    ++face.top;
  else
    --face.bottom;
  FillRect(dc, &face, p.background);
  Line(dc, p.highlight, l, y(k), l, y(2));
  LineTo(dc, l + 2, y(0));
  LineTo(dc, r - 3, y(0));
  Line(dc, p.grey, l + 1, y(k), l + 1, y(2));
  Line(dc, p.grey, l + 2, y(1), r - 3, y(1));
  Line(dc, p.black, r - 3, y(0), r - 1, y(2));
  LineTo(dc, r - 1, y(k));
  Line(dc, p.shadow, r - 2, y(2), r - 2, y(k));

  if (index < 0 || (!s->pageNames[index] && !s->pageBitmaps[index])) return;
  // The label sits in a tab of normal width, clear of the far edge.
  RECT label = Tab_SlotRect(s, row, column);
  label.left += 4;
  label.right -= 4;
  if (box.above)
    label.top += 3;
  else
    label.bottom -= 3;
  if (current) OffsetRect(&label, 2, box.above ? -2 : 2);
  OffsetRect(&label, dx, dy);
  const bool disabled = s->pageFlags[index] == 0;
  if (disabled) SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
  Win_StretchBitmap(dc, label.left, label.top, label.right, label.bottom, s->pageBitmaps[index], 1);
  if (disabled) Win_DrawMarqueeRect(dc, label, kDisabledBack, 0x000000);
}

void DrawTab(const Painter& p, int row, int column, int index, bool current) {
  const TabBox box = BoxOf(p.s, row, column, current);
  const RECT outline = BoxRect(box);
  RECT meet;
  if (!IntersectRect(&meet, &outline, &p.paint)) return;
  // The composing area: the tab with room for the current tab's extra size.
  const RECT slot = Tab_SlotRect(p.s, row, column);
  const int x = slot.left - 5;
  const int y = box.above ? outline.top - 3 : outline.bottom + 3 - p.composeHeight;
  if (!p.compose || outline.bottom - outline.top + 5 > p.composeHeight) {
    DrawTabAt(p, p.screen, 0, 0, box, row, column, index, current);
    return;
  }
  BitBlt(p.compose, 0, 0, p.composeWidth, p.composeHeight, p.screen, x, y, SRCCOPY);
  DrawTabAt(p, p.compose, -x, -y, box, row, column, index, current);
  BitBlt(p.screen, x, y, p.composeWidth, p.composeHeight, p.compose, 0, 0, SRCCOPY);
}

// The raised border of the page area, open along the current tab; the band
// of the front row is cleared first.
void DrawPageFrame(const Painter& p) {
  const TabbedDialogState* s = p.s;
  HDC dc = p.screen;
  const RECT a = s->pageArea;
  const bool above = Tab_Above(s);
  if (above) {
    RECT band{a.left - 3, a.top - s->tabHeight - 3, a.right + 3, a.top + 3};
    FillRect(dc, &band, p.background);
  } else if (s->currentPage >= 0) {
    const RECT tab = Tab_CurrentTabRect(s);
    RECT band{tab.left, a.bottom - 3, tab.right, a.bottom};
    FillRect(dc, &band, p.background);
  }
  const int tabSide = above ? a.top : a.bottom - 1;
  const int farSide = above ? a.bottom - 1 : a.top;
  const int inward = above ? 1 : -1;
  Line(dc, p.highlight, a.left, a.top, a.left, a.bottom);
  Line(dc, p.grey, a.left + 1, a.top + 1, a.left + 1, a.bottom - 1);
  Line(dc, p.black, a.left, farSide, a.right, farSide);
  Line(dc, p.shadow, a.left + 1, farSide - inward, a.right - 1, farSide - inward);
  Line(dc, p.black, a.right - 1, a.top, a.right - 1, a.bottom);
  Line(dc, p.shadow, a.right - 2, a.top + 1, a.right - 2, a.bottom - 1);
  Line(dc, p.highlight, a.left, tabSide, a.right - 1, tabSide);
  Line(dc, p.grey, a.left + 1, tabSide + inward, a.right - 2, tabSide + inward);
}

// The right-hand edge of a page lying behind the page area, one per row
// behind the front row, so that the pages look stacked.
void DrawPageBehind(const Painter& p, int row) {
  const TabbedDialogState* s = p.s;
  const RECT a = s->pageArea;
  const int shift = (Tab_Above(s) ? -1 : 1) * row * s->tabHeight;
  const int x = a.right + row * s->rowOffsetX;
  Line(p.screen, p.shadow, x - 2, a.top + shift, x - 2, a.bottom + shift);
  Line(p.screen, p.black, x - 1, a.top + shift, x - 1, a.bottom + shift);
}

void PaintTabs(Painter& p) {
  TabbedDialogState* s = p.s;
  DrawPageFrame(p);
  for (int row = 0; row < s->rows; ++row) {
    for (int column = 0; column < s->tabsPerRow; ++column) {
      const int index = Tab_SlotIndex(s, row, column);
      if (index != s->currentPage && column < s->pageCount) DrawTab(p, row, column, index, false);
    }
    if (row > 0) DrawPageBehind(p, row);
  }
  if (s->currentPage >= 0) DrawTab(p, 0, s->currentPage % s->tabsPerRow, s->currentPage, true);
}

}  // namespace

void Tab_Paint(TabbedDialogState* s) {
  HWND dialog = s->dialog;
  if (!IsIconic(dialog)) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    Painter p{s, dc, ps.rcPaint, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0};
    p.background = reinterpret_cast<HBRUSH>(
        SendMessageA(dialog, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dialog)));
    HBRUSH own = p.background ? nullptr : CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    if (own) p.background = own;
    p.highlight = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    p.shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    p.black = CreatePen(PS_SOLID, 1, 0x000000);
    p.grey = CreatePen(PS_SOLID, 1, kLightGrey);
    HGDIOBJ oldPen = SelectObject(dc, p.black);

    // The composing bitmap also holds a front-row tab's reach to the page.
    p.composeWidth = s->tabWidth + 10;
    p.composeHeight = s->tabHeight + 5 + s->rowOffsetY + 4;
    HDC compose = CreateCompatibleDC(dc);
    HBITMAP bitmap = compose ? CreateCompatibleBitmap(dc, p.composeWidth, p.composeHeight) : nullptr;
    HGDIOBJ oldBitmap = nullptr, oldComposePen = nullptr;
    if (bitmap) {
      oldBitmap = SelectObject(compose, bitmap);
      oldComposePen = SelectObject(compose, p.black);
      SetBkColor(compose, GetSysColor(COLOR_WINDOW));
      SetTextColor(compose, GetSysColor(COLOR_WINDOWTEXT));
      SendMessageA(dialog, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(compose), reinterpret_cast<LPARAM>(dialog));
      p.compose = compose;
    }
    PaintTabs(p);

    if (bitmap) {
      SelectObject(compose, oldComposePen);
      SelectObject(compose, oldBitmap);
      DeleteObject(bitmap);
    }
    if (compose) DeleteDC(compose);
    SelectObject(dc, oldPen);
    DeleteObject(p.highlight);
    DeleteObject(p.shadow);
    DeleteObject(p.black);
    DeleteObject(p.grey);
    if (own) DeleteObject(own);
    EndPaint(dialog, &ps);
  }
  if (s->callback && s->currentPage >= 0) s->callback(dialog, s->pageTemplates[s->currentPage], WM_PAINT, 0, 0);
}
