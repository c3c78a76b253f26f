// Pens, brushes, raster operations and shapes, checked pixel by pixel.
#include "gdi_test_util.h"

using gditest::SurfaceDc;

namespace {

class DrawTest : public WinhostTest {};

// Surface pixels are 0x00RRGGBB; Picture's default ink 0 prints as '#' and white as '.'.
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

TEST_F(DrawTest, LinesStopBeforeTheirEndPoint) {
  SurfaceDc s(6, 4);
  MoveToEx(s.dc, 1, 1, nullptr);
  // From (1,1) to (5,1) only x 1..4 are set; the end point itself is not drawn.
  EXPECT_TRUE(LineTo(s.dc, 5, 1));
  // From (5,1) this sets (5,1) and (5,2); (5,3) is left white.
  LineTo(s.dc, 5, 3);  // continues from the current position
  POINT cur;
  // The current position is the last end point even though that pixel was not drawn.
  GetCurrentPositionEx(s.dc, &cur);
  EXPECT_EQ(5, cur.x);
  EXPECT_EQ(3, cur.y);
  // The second line starts on the first one's end point.
  EXPECT_EQ("......\n.#####\n.....#\n......\n", s.Picture());
}

TEST_F(DrawTest, PolylineDiagonalAndPolygon) {
  SurfaceDc s(5, 5);
  POINT diag[] = {{0, 0}, {4, 4}};
  // Four pixels from (0,0) to (3,3); (4,4) is the excluded end point.
  Polyline(s.dc, diag, 2);
  EXPECT_EQ("#....\n.#...\n..#..\n...#.\n.....\n", s.Picture());
  SurfaceDc t(6, 6);
  SelectObject(t.dc, GetStockObject(BLACK_BRUSH));
  POINT tri[] = {{0, 0}, {5, 0}, {0, 5}};
  // The black brush fills and the black pen outlines, including the closing edge from (0,5) back
  // to (0,0); row y ends up with 6 - y pixels.
  Polygon(t.dc, tri, 3);
  EXPECT_EQ("######\n#####.\n####..\n###...\n##....\n#.....\n", t.Picture());
}

TEST_F(DrawTest, RectangleEdgesAndNullObjects) {
  SurfaceDc s(7, 6);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // A fresh DC holds the stock white brush, returned here as the previous object.
  HGDIOBJ old = SelectObject(s.dc, red);
  EXPECT_EQ(GetStockObject(WHITE_BRUSH), old);
  Rectangle(s.dc, 1, 1, 6, 5);  // outline inside [1,6) x [1,5), red inside
  // The pen draws the border on the rectangle's inside edges (x 1 and 5, y 1 and 4); '?' marks the
  // red fill.
  EXPECT_EQ(".......\n.#####.\n.#???#.\n.#???#.\n.#####.\n.......\n", s.Picture());
  EXPECT_EQ(0xFF0000u, s.At(2, 2));
  // The null pen fills one pixel short on the right and bottom.
  SurfaceDc n(12, 12);
  SelectObject(n.dc, GetStockObject(NULL_PEN));
  SelectObject(n.dc, GetStockObject(BLACK_BRUSH));
  // With no outline the fill covers [0,10) x [0,10), not [0,11): (9,9) is black, column 10 and row
  // 10 stay white.
  Rectangle(n.dc, 0, 0, 11, 11);
  EXPECT_EQ(kBlack, n.At(9, 9));
  EXPECT_EQ(kWhite, n.At(10, 0));
  EXPECT_EQ(kWhite, n.At(0, 10));
  // The null brush leaves the inside alone.
  SurfaceDc h(5, 5);
  SelectObject(h.dc, GetStockObject(NULL_BRUSH));
  RECT all{0, 0, 5, 5};
  // The surface is filled red first, so any brush painting of the inside would show.
  FillRect(h.dc, &all, red);
  Rectangle(h.dc, 0, 0, 5, 5);
  EXPECT_EQ(0xFF0000u, h.At(2, 2));
  // (4,4) is on the outline of the default black pen, drawn inside [0,5).
  EXPECT_EQ(kBlack, h.At(4, 4));
  // The red brush is deselected from s before it is deleted; ObjectRules shows that deleting a
  // selected object fails.
  SelectObject(s.dc, old);
  EXPECT_TRUE(DeleteObject(red));
}

TEST_F(DrawTest, EllipseDots) {
  SurfaceDc a(5, 5), b(6, 5);
  for (HDC dc : {a.dc, b.dc}) SelectObject(dc, GetStockObject(BLACK_BRUSH));
  Ellipse(a.dc, 0, 0, 5, 5);
  Ellipse(b.dc, 0, 0, 6, 5);
  // The 5 x 5 ellipse is drawn with its four corner pixels cut off.
  EXPECT_EQ(".###.\n#####\n#####\n#####\n.###.\n", a.Picture());
  EXPECT_EQ(".####.\n######\n######\n######\n.####.\n", b.Picture());
  // The outline and the fill split the pixels: a white brush shows the ring.
  SurfaceDc c(7, 7);
  // Default white brush and black pen: the centre stays white while the extreme points at x 0 and
  // y 0 are black.
  Ellipse(c.dc, 0, 0, 7, 7);
  EXPECT_EQ(kWhite, c.At(3, 3));
  EXPECT_EQ(kBlack, c.At(0, 3));
  EXPECT_EQ(kBlack, c.At(3, 0));
}

TEST_F(DrawTest, AllBinaryRasterOperations) {
  // Pen 0b1100 pattern against screen 0b1010, per bit, as the R2 table defines.
  const uint32_t pen = 0x00F0F0, dst = 0x00CCCC;
  struct Case {
    int rop;
    uint32_t expect;
  } cases[] = {
      {R2_BLACK, 0},
      {R2_NOTMERGEPEN, ~(pen | dst) & 0xFFFFFF},
      {R2_MASKNOTPEN, ~pen & dst & 0xFFFFFF},
      {R2_NOTCOPYPEN, ~pen & 0xFFFFFF},
      {R2_MASKPENNOT, pen & ~dst & 0xFFFFFF},
      {R2_NOT, ~dst & 0xFFFFFF},
      {R2_XORPEN, pen ^ dst},
      {R2_NOTMASKPEN, ~(pen & dst) & 0xFFFFFF},
      {R2_MASKPEN, pen & dst},
      {R2_NOTXORPEN, ~(pen ^ dst) & 0xFFFFFF},
      {R2_NOP, dst},
      {R2_MERGENOTPEN, (~pen | dst) & 0xFFFFFF},
      {R2_COPYPEN, pen},
      {R2_MERGEPENNOT, (pen | ~dst) & 0xFFFFFF},
      {R2_MERGEPEN, pen | dst},
      {R2_WHITE, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    // A fresh 3 x 1 surface for each case, so no earlier result carries over.
    SurfaceDc s(3, 1);
    s.surface->Set(0, 0, dst);
    // The colour goes through wh::gdi::ToColor because the expectations compare surface values:
    // R2_COPYPEN must write exactly `pen`.
    HPEN p = CreatePen(PS_SOLID, 1, wh::gdi::ToColor(pen));
    SelectObject(s.dc, p);
    SetROP2(s.dc, c.rop);
    MoveToEx(s.dc, 0, 0, nullptr);
    // A line from x 0 to 1 touches only pixel (0,0), the one that is checked.
    LineTo(s.dc, 1, 0);
    EXPECT_EQ(c.expect, s.At(0, 0)) << "rop " << c.rop;
    // The pen is deselected before it is deleted.
    SelectObject(s.dc, GetStockObject(BLACK_PEN));
    DeleteObject(p);
  }
}

TEST_F(DrawTest, XorDrawingTwiceRestoresThePixels) {
  struct Shape {
    const char* name;
    void (*draw)(HDC);
  } shapes[] = {
      {"line", [](HDC dc) { MoveToEx(dc, 1, 2, nullptr), LineTo(dc, 17, 9); }},
      {"rectangle", [](HDC dc) { Rectangle(dc, 2, 2, 15, 12); }},
      {"ellipse", [](HDC dc) { Ellipse(dc, 1, 1, 18, 13); }},
      {"polygon",
       [](HDC dc) {
         POINT p[] = {{2, 2}, {17, 5}, {6, 13}};
         Polygon(dc, p, 3);
       }},
      {"wide line",
       [](HDC dc) {
         HPEN w = CreatePen(PS_SOLID, 2, RGB(0, 0, 255));
         HGDIOBJ o = SelectObject(dc, w);
         // The wide pen is swapped in and out inside the lambda, so the green pen is selected
         // again before the second draw.
         MoveToEx(dc, 2, 12, nullptr), LineTo(dc, 16, 3), LineTo(dc, 18, 12);
         SelectObject(dc, o), DeleteObject(w);
       }},
  };
  // XOR, NOTXOR and NOT are each their own inverse per pixel: for NOTXOR, ~(p ^ ~(p ^ d)) = d, so
  // drawing the same pixels twice restores them.
  for (int rop : {R2_XORPEN, R2_NOTXORPEN, R2_NOT}) {
    for (const Shape& sh : shapes) {
      SurfaceDc s(20, 15);
      for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x) s.surface->Set(x, y, (uint32_t)(x * 12) << 16 | (uint32_t)(y * 17) << 8 | 0x55);
      auto before = s.surface->pixels;
      SetROP2(s.dc, rop);
      HPEN green = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
      HGDIOBJ oldPen = SelectObject(s.dc, green);
      // The gray brush is combined with the same raster operation, so filled shapes test the fill
      // as well as the outline.
      SelectObject(s.dc, GetStockObject(GRAY_BRUSH));
      sh.draw(s.dc);
      // The first draw must change something, or the equality after the second draw would prove
      // nothing.
      EXPECT_NE(before, s.surface->pixels) << sh.name << " rop " << rop;
      sh.draw(s.dc);
      EXPECT_EQ(before, s.surface->pixels) << sh.name << " rop " << rop;
      SelectObject(s.dc, oldPen);
      DeleteObject(green);
    }
  }
}

TEST_F(DrawTest, StyledPenGaps) {
  HPEN dot = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  SurfaceDc opaque(12, 1), clear(12, 1);
  for (SurfaceDc* s : {&opaque, &clear}) {
    SelectObject(s->dc, dot);
    // Both DCs share the dotted pen and a red background; they differ only in the background mode
    // set below.
    SetBkColor(s->dc, RGB(255, 0, 0));
    MoveToEx(s->dc, 0, 0, nullptr);
  }
  SetBkMode(clear.dc, TRANSPARENT);
  LineTo(opaque.dc, 12, 0);
  LineTo(clear.dc, 12, 0);
  // Dots and gaps alternate in runs of three; in opaque mode the gaps take the red background
  // ('?'), in transparent mode they stay white. x 12 is the excluded end point.
  EXPECT_EQ("###???###???\n", opaque.Picture());
  EXPECT_EQ("###...###...\n", clear.Picture());
  // The shared pen is deselected from both DCs before DeleteObject.
  SelectObject(opaque.dc, GetStockObject(BLACK_PEN));
  SelectObject(clear.dc, GetStockObject(BLACK_PEN));
  DeleteObject(dot);
}

TEST_F(DrawTest, WidePenIsCentredOnTheLine) {
  SurfaceDc s(6, 5);
  HPEN w = CreatePen(PS_SOLID, 2, 0);
  SelectObject(s.dc, w);
  MoveToEx(s.dc, 1, 2, nullptr);
  LineTo(s.dc, 4, 2);
  // Width 2 covers rows 1 and 2 and columns 0..4, one pixel more on each side than a thin line's
  // columns 1..3.
  EXPECT_EQ("......\n#####.\n#####.\n......\n......\n", s.Picture());
  SelectObject(s.dc, GetStockObject(BLACK_PEN));
  DeleteObject(w);
}

TEST_F(DrawTest, AreaCallsAndTheRasterOperation) {
  SurfaceDc s(6, 4);
  // R2_XORPEN is set to show that FillRect overwrites pixels instead of combining them.
  SetROP2(s.dc, R2_XORPEN);  // FillRect ignores it
  RECT r{1, 1, 4, 3};
  // [1,4) x [1,3) sets columns 1..3 of rows 1 and 2.
  EXPECT_TRUE(FillRect(s.dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ("......\n.###..\n.###..\n......\n", s.Picture());
  // A system colour index + 1 stands for its brush.
  RECT one{0, 0, 1, 1};
  // COLOR_BTNSHADOW is 0x808080, as ObjectRules also checks with GetSysColor.
  FillRect(s.dc, &one, (HBRUSH)(uintptr_t)(COLOR_BTNSHADOW + 1));
  EXPECT_EQ(0x808080u, s.At(0, 0));
  // InvertRect flips every colour bit, so black becomes white and a second call restores black.
  InvertRect(s.dc, &r);
  EXPECT_EQ(kWhite, s.At(1, 1));
  InvertRect(s.dc, &r);
  EXPECT_EQ(kBlack, s.At(1, 1));
  SurfaceDc f(5, 4);
  RECT all{0, 0, 5, 4};
  // FrameRect paints a one-pixel border just inside the rectangle.
  FrameRect(f.dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
  EXPECT_EQ("#####\n#...#\n#...#\n#####\n", f.Picture());
  SurfaceDc g(6, 4);
  auto before = g.surface->pixels;
  RECT fr{0, 0, 6, 4};
  DrawFocusRect(g.dc, &fr);
  // A dotted outline of alternating pixels; the second call must bring back the untouched surface.
  EXPECT_EQ("#.#.#.\n.....#\n#.....\n.#.#.#\n", g.Picture());
  DrawFocusRect(g.dc, &fr);
  EXPECT_EQ(before, g.surface->pixels);
}

TEST_F(DrawTest, ClippingOriginAndVisibleRegion) {
  // A DC at (2, 1) on its surface that may only touch surface columns < 6.
  SurfaceDc s(8, 4, POINT{2, 1}, wh::gdi::Region::FromRect(0, 0, 6, 4));
  // Logical (1,0)-(10,2) is surface (3,1)-(12,3); the visible limit at column 6 trims it to
  // columns 3..5 of rows 1 and 2, as the picture shows.
  IntersectClipRect(s.dc, 1, 0, 10, 2);
  RECT r{0, 0, 10, 10};
  FillRect(s.dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
  EXPECT_EQ("........\n...###..\n...###..\n........\n", s.Picture());
  // Device (0,0) lies left of the clip's x 1, so the pixel is refused.
  EXPECT_EQ(CLR_INVALID, SetPixel(s.dc, 0, 0, 0));
  // Device x 5 is surface column 7, past the visible columns < 6.
  EXPECT_EQ(CLR_INVALID, GetPixel(s.dc, 5, 0));
  // Device (1,0) is surface (3,1), blackened by the FillRect.
  EXPECT_EQ(0u, GetPixel(s.dc, 1, 0));
  // SetPixel returns the colour written; device (2,1) is surface (4,2), inside both limits.
  EXPECT_EQ(RGB(1, 2, 3), SetPixel(s.dc, 2, 1, RGB(1, 2, 3)));
  EXPECT_EQ(RGB(1, 2, 3), GetPixel(s.dc, 2, 1));
}

TEST_F(DrawTest, PatternAndHatchBrushes) {
  // A monochrome 8 x 8 pattern: 0 bits take the text colour, 1 bits the background colour.
  BYTE rows[16] = {0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0};
  HBITMAP bm = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH pat = CreatePatternBrush(bm);
  SurfaceDc s(4, 2);
  SetTextColor(s.dc, RGB(255, 0, 0));
  SetBkColor(s.dc, RGB(0, 0, 255));
  RECT r{0, 0, 4, 2};
  FillRect(s.dc, &r, pat);
  EXPECT_EQ(0xFF0000u, s.At(0, 0));  // bit 0 of 0x55 leftmost
  EXPECT_EQ(0x0000FFu, s.At(1, 0));
  EXPECT_EQ(0x0000FFu, s.At(0, 1));
  // The brush is deleted before the bitmap it was made from.
  DeleteObject(pat);
  DeleteObject(bm);
  HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, 0);
  SurfaceDc h(2, 8);
  // Transparent mode leaves the hatch gaps white instead of painting the background colour.
  SetBkMode(h.dc, TRANSPARENT);
  RECT hr{0, 0, 2, 8};
  FillRect(h.dc, &hr, hatch);
  // The horizontal hatch paints one row of each 8-row cell, here row 4.
  EXPECT_EQ("..\n..\n..\n..\n##\n..\n..\n..\n", h.Picture());
  DeleteObject(hatch);
}

TEST_F(DrawTest, ObjectRules) {
  SurfaceDc s(2, 2);
  HPEN p = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
  LOGPEN lp{};
  // GetObjectA returns the number of bytes it wrote, here the full LOGPEN.
  EXPECT_EQ((int)sizeof lp, GetObjectA(p, sizeof lp, &lp));
  EXPECT_EQ((UINT)PS_DASH, lp.lopnStyle);
  EXPECT_EQ(RGB(1, 2, 3), lp.lopnColor);
  EXPECT_EQ(GetStockObject(BLACK_PEN), SelectObject(s.dc, p));
  EXPECT_FALSE(DeleteObject(p));  // still selected
  // Selecting the white pen hands p back, so it is no longer selected and can be deleted.
  EXPECT_EQ((HGDIOBJ)p, SelectObject(s.dc, GetStockObject(WHITE_PEN)));
  EXPECT_TRUE(DeleteObject(p));
  // A deleted handle cannot be selected; SelectObject returns null.
  EXPECT_EQ(nullptr, SelectObject(s.dc, p));
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));  // stock objects stay
  EXPECT_EQ((DWORD)OBJ_BRUSH, GetObjectType(GetStockObject(BLACK_BRUSH)));
  LOGBRUSH lb{};
  GetObjectA(GetStockObject(LTGRAY_BRUSH), sizeof lb, &lb);
  EXPECT_EQ(0xC0C0C0u, lb.lbColor);
  EXPECT_EQ(0xC0C0C0u, GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(0x808080u, GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(0xFFFFFFu, GetSysColor(COLOR_WINDOW));
  GetObjectA(GetSysColorBrush(COLOR_BTNFACE), sizeof lb, &lb);
  EXPECT_EQ(0xC0C0C0u, lb.lbColor);
  // Deleting a memory DC leaves its selected bitmap alive.
  HDC mem = CreateCompatibleDC(s.dc);
  HBITMAP bm = CreateCompatibleBitmap(s.dc, 3, 3);
  SelectObject(mem, bm);
  // The bitmap is still selected into mem, so it cannot be deleted yet.
  EXPECT_FALSE(DeleteObject(bm));
  EXPECT_TRUE(DeleteDC(mem));
  BITMAP info{};
  EXPECT_EQ((int)sizeof info, GetObjectA(bm, sizeof info, &info));
  EXPECT_EQ(3, info.bmWidth);
  EXPECT_TRUE(DeleteObject(bm));
}

TEST_F(DrawTest, AnisotropicMappingScales) {
  SurfaceDc s(8, 8);
  // SetMapMode returns the previous mode, MM_TEXT for a fresh DC.
  EXPECT_EQ(MM_TEXT, SetMapMode(s.dc, MM_ANISOTROPIC));
  SetWindowExtEx(s.dc, 1, 1, nullptr);
  SetViewportExtEx(s.dc, 2, 2, nullptr);
  // Extents 1 to 2 and viewport origin 1 give device = 1 + 2 × logical.
  SetViewportOrgEx(s.dc, 1, 1, nullptr);
  RECT r{0, 0, 2, 1};
  FillRect(s.dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
  // Logical (0,0)-(2,1) becomes device (1,1)-(5,3): columns 1..4 of rows 1 and 2.
  EXPECT_EQ("........\n.####...\n.####...\n........\n........\n........\n........\n........\n", s.Picture());
  POINT p{3, 3};
  LPtoDP(s.dc, &p, 1);
  // 1 + 2 × 3 = 7; the inverse (7 - 1) / 2 gives back 3.
  EXPECT_EQ(7, p.x);
  DPtoLP(s.dc, &p, 1);
  EXPECT_EQ(3, p.x);
  // Back in MM_TEXT the viewport extent reads 1, as the next check expects.
  EXPECT_EQ(MM_ANISOTROPIC, SetMapMode(s.dc, MM_TEXT));
  SIZE ext;
  GetViewportExtEx(s.dc, &ext);
  EXPECT_EQ(1, ext.cx);
}

}  // namespace
