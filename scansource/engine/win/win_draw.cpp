/*
 * Draws two-pixel bevelled boxes as two nested rings of one-pixel lines, and sets a device
 * context's window origin.
 */
#include "win_helpers.h"

void Win_SetOrigin(HDC dc, int x, int y) { SetWindowOrgEx(dc, x, y, nullptr); }

// One ring of the box: the top-left pair in one colour, the bottom-right
// pair in the other.
static void Ring(HDC dc, int left, int top, int right, int bottom, COLORREF topLeft, COLORREF bottomRight) {
  HPEN first = CreatePen(PS_SOLID, 1, topLeft);
  HPEN second = CreatePen(PS_SOLID, 1, bottomRight);
  // The previous pen is selected back before the two pens are deleted, since a pen still selected
  // in the DC should not be deleted.
  HGDIOBJ old = SelectObject(dc, first);
  MoveToEx(dc, left, bottom - 1, nullptr);
  LineTo(dc, left, top);
  LineTo(dc, right, top);
  SelectObject(dc, second);
  MoveToEx(dc, right, top, nullptr);
  LineTo(dc, right, bottom);
  // LineTo leaves out its end point, so the bottom row ends at left - 1 to reach column left, and
  // the top-left corner comes from the first pen.
  LineTo(dc, left - 1, bottom);
  SelectObject(dc, old);
  DeleteObject(first);
  DeleteObject(second);
}

static const COLORREF kOuterDark = RGB(50, 50, 50), kOuterLight = RGB(255, 255, 255);
static const COLORREF kInnerDark = RGB(80, 80, 80), kInnerLight = RGB(200, 200, 200);

void Win_DrawEdgeBox(HDC dc, int left, int top, int right, int bottom) {
  Ring(dc, left, top, right, bottom, kOuterDark, kOuterLight);
  Ring(dc, left + 1, top + 1, right - 1, bottom - 1, kInnerDark, kInnerLight);
}

void Win_DrawEdgeBoxInverse(HDC dc, int left, int top, int right, int bottom) {
  Ring(dc, left, top, right, bottom, kOuterLight, kOuterDark);
  Ring(dc, left + 1, top + 1, right - 1, bottom - 1, kInnerLight, kInnerDark);
}
