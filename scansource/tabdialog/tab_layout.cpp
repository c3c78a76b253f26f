// Where the tabs and the page lie, and the keyboard and mouse on the strip.
#include <ctype.h>
#include <string.h>

#include "tab_internal.h"

// True when the layout flags put the tab strip above the page area; every rectangle below flips on
// this.
bool Tab_Above(const TabbedDialogState* s) { return (s->layoutFlags & kTabLayoutAbove) != 0; }

// Converts dialog units to pixels for the row offsets (2 by 2) and the tab height (22, less 4
// pixels), then derives tab width, page area and tab origin; slot rectangles, hit tests and
// painting read these fields, so this must run first.
void Tab_Layout(TabbedDialogState* s) {
  HWND dialog = s->dialog;
  RECT units{2, 2, 0, 22};
  MapDialogRect(dialog, &units);
  s->rowOffsetX = units.left;
  s->rowOffsetY = units.top;
  s->tabHeight = units.bottom - 4;

  RECT frame{};
  if (HWND control = GetDlgItem(dialog, kTabFrameId)) {
    GetWindowRect(control, &frame);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&frame), 2);
  }
  const int perRow = s->tabsPerRow > 0 ? s->tabsPerRow : 1;
  // Rounds the frame's share up: a 300-pixel frame with 4 tabs per row gives (300 + 7) / 4 = 76,
  // and neighbouring tabs overlap by one pixel.
  s->tabWidth = (frame.right - frame.left + perRow + 3) / perRow;
  if (s->tabWidth & 1) ++s->tabWidth;

  s->pageArea = frame;
  if (Tab_Above(s)) {
    // With 2 rows of 30-pixel tabs and rowOffsetY 3, the page starts 63 pixels below the frame top
    // and the front row 30 pixels below it.
    s->pageArea.top = frame.top + s->rows * s->tabHeight + s->rowOffsetY;
    // The front row lies next to the page and the rows behind it above, so
    // that every row stays inside the space the page area gave up.
    s->tabOrigin = POINT{frame.left, frame.top + (s->rows - 1) * s->tabHeight};
  } else {
    s->tabOrigin = POINT{frame.left, s->pageArea.bottom + 4};
  }
}

int Tab_SlotIndex(const TabbedDialogState* s, int row, int column) {
  // The front row is the one holding the current page, so the rows rotate: with 4 per row and page
  // 5 current, row 1 column 2 shows (4 + 4 + 2) % capacity.
  const int front = s->currentPage < 0 ? 0 : s->tabsPerRow * (s->currentPage / s->tabsPerRow);
  return (front + row * s->tabsPerRow + column) % s->capacity;
}

RECT Tab_SlotRect(const TabbedDialogState* s, int row, int column) {
  const int left = s->tabOrigin.x + row * s->rowOffsetX + column * (s->tabWidth - 1);
  const int top = Tab_Above(s) ? s->tabOrigin.y - row * s->tabHeight : s->tabOrigin.y + row * s->tabHeight;
  return RECT{left, top, left + s->tabWidth, top + s->tabHeight};
}

RECT Tab_CurrentTabRect(const TabbedDialogState* s) {
  RECT r = Tab_SlotRect(s, 0, s->currentPage % s->tabsPerRow);
  r.left -= 2;
  r.right += 2;
  if (Tab_Above(s))
    r.top -= 2;
  else
    r.bottom += 2;
  return r;
}

void Tab_HitTest(TabbedDialogState* s, POINT at) {
  for (int row = 0; row < s->rows; ++row) {
    for (int column = 0; column < s->tabsPerRow; ++column) {
      const RECT r = Tab_SlotRect(s, row, column);
      if (PtInRect(&r, at)) {
        Tab_SelectPage(s, Tab_SlotIndex(s, row, column));
        return;
      }
    }
  }
}

LRESULT Tab_FindMnemonic(TabbedDialogState* s, char pressed) {
  const int key = toupper(static_cast<unsigned char>(pressed));
  for (int i = 0; i < s->capacity; ++i) {
    const char* name = s->pageNames[i];
    if (!name) continue;  // an empty slot has no name to look in
    const char* amp = strchr(name, '&');
    if (amp && amp[1] && toupper(static_cast<unsigned char>(amp[1])) == key) {
      Tab_SelectPage(s, i);
      // The value a WM_MENUCHAR handler returns to close the menu; 0 reports no match.
      return MAKELONG(0, MNC_CLOSE);
    }
  }
  return 0;
}

void Tab_OnArrowKey(TabbedDialogState* s, UINT key) {
  // With tabs above, the rows behind lie higher, so up moves a whole row further in page order.
  const int up = Tab_Above(s) ? s->tabsPerRow : -s->tabsPerRow;
  switch (key) {
    case VK_LEFT: Tab_SelectPage(s, s->currentPage - 1); break;
    case VK_RIGHT: Tab_SelectPage(s, s->currentPage + 1); break;
    case VK_UP: Tab_SelectPage(s, s->currentPage + up); break;
    case VK_DOWN: Tab_SelectPage(s, s->currentPage - up); break;
    default: break;
  }
}
