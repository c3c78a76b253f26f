// The classic 3-D look: DrawEdge and DrawFrameControl with the system colours.
#include <algorithm>

#include "gdi_draw.h"

namespace wh::gdi {

// Draws classic 3-D borders and standard control pictures directly onto a DC's device pixels,
// using the system colours. EdgeDevice peels up to two one-pixel borders off a rectangle through
// Border, which shrinks the rectangle as it goes. The rectangle that remains is the interior,
// which is used for the middle fill or handed back to the caller. FrameControlDevice builds push
// buttons, check boxes, radio buttons, menu marks and caption and scroll buttons from EdgeDevice,
// solid fills and the '#' pictures that GlyphRows hands to Glyph. DrawEdge and DrawFrameControl
// take the global lock, convert the logical rectangle to device coordinates and draw inside a
// DrawScope.
static void Fill(Dc& dc, const RECT& r, COLORREF c) { PaintRegion(dc, Region(r), SolidPaint(dc, c), R2_COPYPEN); }

// One border of an edge: top and left in `tl`, bottom and right in `br`.
static void Border(Dc& dc, RECT& r, UINT flags, COLORREF tl, COLORREF br) {
  // Left and top are painted before right and bottom, so the two shared corners take `br`. For
  // example, with r = {0,0,10,10} and BF_RECT, pixel (9,0) is first painted by the top line and
  // then overwritten by the right line.
  if (flags & BF_LEFT) Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, tl);
  if (flags & BF_TOP) Fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, tl);
  if (flags & BF_RIGHT) Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, br);
  if (flags & BF_BOTTOM) Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
  // Shrinking only the sides that were drawn lets the next Border call nest inside this one. With
  // BF_RECT, {0,0,10,10} becomes {1,1,9,9}.
  if (flags & BF_LEFT) ++r.left;
  if (flags & BF_TOP) ++r.top;
  if (flags & BF_RIGHT) --r.right;
  if (flags & BF_BOTTOM) --r.bottom;
}

// Draws an edge in device coordinates; answers the interior.
RECT EdgeDevice(Dc& dc, RECT r, UINT edge, UINT flags) {
  // The colours are read on every call, so a change to the system colours shows up on the next
  // draw.
  COLORREF light = SysColor(COLOR_3DLIGHT), hi = SysColor(COLOR_BTNHIGHLIGHT), shadow = SysColor(COLOR_BTNSHADOW),
           dark = SysColor(COLOR_3DDKSHADOW), face = SysColor(COLOR_BTNFACE);
  // Mono and flat edges use one colour for the whole outer border and one for the whole inner
  // border, so they have no light and dark sides.
  if (flags & BF_MONO) {
    COLORREF frame = SysColor(COLOR_WINDOWFRAME);
    if (edge & BDR_OUTER) Border(dc, r, flags, frame, frame);
    if (edge & BDR_INNER) Border(dc, r, flags, SysColor(COLOR_WINDOW), SysColor(COLOR_WINDOW));
  } else if (flags & BF_FLAT) {
    if (edge & BDR_OUTER) Border(dc, r, flags, shadow, shadow);
    if (edge & BDR_INNER) Border(dc, r, flags, face, face);
  } else {
    // Raised is tested before sunken, so an edge with both outer bits set draws raised. BF_SOFT
    // swaps which light colour goes on the top-left.
    if (edge & BDR_RAISEDOUTER)
      Border(dc, r, flags, (flags & BF_SOFT) ? hi : light, dark);
    else if (edge & BDR_SUNKENOUTER)
      Border(dc, r, flags, shadow, hi);
    // The inner border is drawn after the outer one, so it lands one pixel further in. EDGE_RAISED
    // on {0,0,10,10} therefore ends with the interior {2,2,8,8}.
    if (edge & BDR_RAISEDINNER)
      Border(dc, r, flags, (flags & BF_SOFT) ? light : hi, shadow);
    else if (edge & BDR_SUNKENINNER)
      Border(dc, r, flags, dark, light);
  }
  // The middle is filled only if the borders left a non-empty interior, so tiny rectangles get
  // borders and no fill.
  if ((flags & BF_MIDDLE) && r.left < r.right && r.top < r.bottom)
    Fill(dc, r, (flags & BF_MONO) ? SysColor(COLOR_WINDOW) : face);
  // The value returned is the interior even when BF_MIDDLE is off, and DrawEdge uses it for
  // BF_ADJUST.
  return r;
}

// A glyph given as rows of '#' centred in a rectangle.
static void Glyph(Dc& dc, const RECT& r, const std::vector<const char*>& rows, COLORREF c, int dx = 0, int dy = 0) {
  // The width is taken from the longest row, so rows may differ in length and shorter rows simply
  // end early.
  int h = (int)rows.size(), w = 0;
  for (const char* row : rows) w = std::max(w, (int)std::char_traits<char>::length(row));
  // The picture is centred with integer division. A 7-wide glyph in a 16-wide rectangle starts at
  // left + 4, and dx and dy then move it, for example by one pixel for a pushed button.
  int x0 = r.left + (r.right - r.left - w) / 2 + dx, y0 = r.top + (r.bottom - r.top - h) / 2 + dy;
  std::vector<std::array<int, 3>> spans;
  for (int y = 0; y < h; ++y)
    for (int x = 0; rows[(size_t)y][x]; ++x)
      if (rows[(size_t)y][x] == '#') spans.push_back({y0 + y, x0 + x, x0 + x + 1});
  PaintRegion(dc, Region::FromSpans(std::move(spans)), SolidPaint(dc, c), R2_COPYPEN);
}

// Returns the '#' rows for a control type and the kind held in the low byte of the state. Any kind
// not listed falls to each switch's default picture, and an unknown type gives no rows at all.
static std::vector<const char*> GlyphRows(UINT type, UINT state) {
  UINT kind = state & 0xFF;
  switch (type) {
    case DFC_CAPTION:
      switch (kind) {
        case DFCS_CAPTIONMIN: return {"######", "######"};
        case DFCS_CAPTIONMAX:
          return {"#########", "#########", "#.......#", "#.......#",
                  "#.......#", "#.......#", "#.......#", "#########"};
        case DFCS_CAPTIONRESTORE:
          return {"..######", "..######", "..#....#", "######.#", "######.#", "#....###", "#....#..", "######.."};
        default: return {"##....##", ".##..##.", "..####..", "...##...", "..####..", ".##..##.", "##....##"};
      }
    case DFC_SCROLL:
      switch (kind) {
        case DFCS_SCROLLUP: return {"...#...", "..###..", ".#####.", "#######"};
        case DFCS_SCROLLLEFT: return {"...#", "..##", ".###", "####", ".###", "..##", "...#"};
        case DFCS_SCROLLRIGHT: return {"#...", "##..", "###.", "####", "###.", "##..", "#..."};
        case DFCS_SCROLLSIZEGRIP: return {"......#", ".....##", "....#.#", "...#..#", "..#...#", ".#....#", "#######"};
        default: return {"#######", ".#####.", "..###..", "...#..."};  // down and combo box
      }
    case DFC_MENU:
      switch (kind) {
        case DFCS_MENUCHECK: return {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};
        case DFCS_MENUBULLET: return {".##.", "####", "####", ".##."};
        default: return {"#...", "##..", "###.", "####", "###.", "##..", "#..."};
      }
    default: return {};
  }
}

BOOL FrameControlDevice(Dc& dc, RECT r, UINT type, UINT state) {
  COLORREF text = SysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  if (type == DFC_BUTTON) {
    UINT kind = state & 0xFF;
    if (kind & DFCS_BUTTONPUSH) {
      // A checked push button draws sunken like a pressed one.
      UINT edge = (state & (DFCS_PUSHED | DFCS_CHECKED)) ? EDGE_SUNKEN : EDGE_RAISED;
      EdgeDevice(dc, r, edge,
                 BF_RECT | BF_MIDDLE | ((state & DFCS_FLAT) ? BF_FLAT : 0) | ((state & DFCS_MONO) ? BF_MONO : 0));
      return TRUE;
    }
    // Check boxes and radio buttons: a 13-pixel box at the left, centred vertically.
    int size = std::min<int>(13, std::min(r.right - r.left, r.bottom - r.top));
    // The box height is the smaller of 13 and the rectangle's sides. For a 20x30 rectangle the
    // size is 13 and the box starts (30-13)/2 = 8 pixels down.
    RECT box{r.left, r.top + (r.bottom - r.top - size) / 2, r.left + size,
             r.top + (r.bottom - r.top - size) / 2 + size};
    // Pressed and inactive boxes are filled with the button face, and all others use the window
    // colour.
    bool face = (state & (DFCS_PUSHED | DFCS_INACTIVE)) != 0;
    if (kind & DFCS_BUTTONRADIO) {
      Region outer = Region::Ellipse(box.left, box.top, box.right, box.bottom);
      Region inner = Region::Ellipse(box.left + 2, box.top + 2, box.right - 2, box.bottom - 2);
      // The upper half of the ring gets the shadow colour and the lower half the highlight, which
      // makes the radio look sunken.
      Region upper = outer.Diff(inner).And(Region(RECT{box.left, box.top, box.right, box.top + size / 2}));
      PaintRegion(dc, outer.Diff(inner).Diff(upper), SolidPaint(dc, SysColor(COLOR_BTNHIGHLIGHT)), R2_COPYPEN);
      PaintRegion(dc, upper, SolidPaint(dc, SysColor(COLOR_BTNSHADOW)), R2_COPYPEN);
      PaintRegion(dc, inner, SolidPaint(dc, SysColor(face ? COLOR_BTNFACE : COLOR_WINDOW)), R2_COPYPEN);
      if (state & DFCS_CHECKED) {
        // For a 13-pixel box, c is 6, so the dot is the ellipse from box.left+4 to box.left+8.
        int c = size / 2;
        PaintRegion(dc, Region::Ellipse(box.left + c - 2, box.top + c - 2, box.left + c + 2, box.top + c + 2),
                    SolidPaint(dc, text), R2_COPYPEN);
      }
      return TRUE;
    }
    // Check boxes reuse the sunken edge, and the check mark is the menu check glyph drawn inside
    // the interior.
    RECT in = EdgeDevice(dc, box, EDGE_SUNKEN, BF_RECT);
    Fill(dc, in, SysColor(face ? COLOR_BTNFACE : COLOR_WINDOW));
    if (state & DFCS_CHECKED) Glyph(dc, in, GlyphRows(DFC_MENU, DFCS_MENUCHECK), text);
    return TRUE;
  }
  if (type == DFC_MENU) {
    // Menu marks are always black on white, whatever the system colours are.
    Fill(dc, r, 0xFFFFFF);
    Glyph(dc, r, GlyphRows(type, state), 0);
    return TRUE;
  }
  // Any type not handled above is rejected with FALSE before anything is drawn.
  if (type != DFC_CAPTION && type != DFC_SCROLL) return FALSE;
  if ((state & 0xFF) == DFCS_SCROLLSIZEGRIP) {
    Fill(dc, r, SysColor(COLOR_BTNFACE));
    Glyph(dc, r, GlyphRows(type, state), SysColor(COLOR_BTNSHADOW));
    return TRUE;
  }
  bool pushed = (state & DFCS_PUSHED) != 0;
  EdgeDevice(dc, r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | ((state & DFCS_FLAT) ? BF_FLAT : 0));
  int shift = pushed ? 1 : 0;
  // An inactive glyph is drawn twice: first in the highlight colour one pixel down and right, then
  // in the text colour on top, which gives the embossed look.
  if (state & DFCS_INACTIVE) Glyph(dc, r, GlyphRows(type, state), SysColor(COLOR_BTNHIGHLIGHT), shift + 1, shift + 1);
  Glyph(dc, r, GlyphRows(type, state), text, shift, shift);
  return TRUE;
}

}  // namespace wh::gdi

using namespace wh::gdi;

WH_BEGIN_C

WH_EXPORT BOOL WINAPI DrawEdge(HDC h, LPRECT rect, UINT edge, UINT flags) {
  // A recursive lock lets the drawing helpers take the same global lock again.
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = FindDc(h);
  // Only raster DCs are drawn on, and a missing DC or rectangle fails before any drawing.
  if (!dc || !rect || !dc->Raster()) return FALSE;
  DrawScope scope(*dc);
  RECT d = RectToDevice(*dc, *rect);
  RECT in = EdgeDevice(*dc, d, edge, flags);
  // The interior's device-pixel insets are added to the caller's logical rectangle. For example, d
  // = {0,0,10,10} and in = {2,2,8,8} move each side of *rect inward by 2.
  if (flags & BF_ADJUST) {
    rect->left += in.left - d.left, rect->top += in.top - d.top;
    rect->right -= d.right - in.right, rect->bottom -= d.bottom - in.bottom;
  }
  return TRUE;
}

WH_EXPORT BOOL WINAPI DrawFrameControl(HDC h, LPRECT rect, UINT type, UINT state) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = FindDc(h);
  if (!dc || !rect || !dc->Raster()) return FALSE;
  DrawScope scope(*dc);
  return FrameControlDevice(*dc, RectToDevice(*dc, *rect), type, state);
}

WH_END_C
