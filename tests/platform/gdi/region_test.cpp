// The region engine: banded rectangle lists, combinations and the HRGN calls.
#include "gdi_test_util.h"

using gditest::Rects;
using wh::gdi::Region;

namespace {

class RegionTest : public WinhostTest {};

// One row of the CombineModes table: two source rectangles, an RGN_* mode, the expected CombineRgn
// return and the expected list as Rects prints it, each "(left,top,right,bottom)" separated by
// single spaces, empty for a null region.
struct CombineCase {
  const char* name;
  RECT a, b;
  int mode;
  int result;
  const char* rects;
};

TEST_F(RegionTest, CombineModes) {
  const RECT a{0, 0, 10, 10}, b{5, 5, 15, 15};
  // The expected lists are banded: sorted by top, then by left, and cut where any edge starts or
  // ends. For "or", y 0..5 holds only a (x 0..10), y 5..10 holds the merged span 0..15 and y
  // 10..15 only b (x 5..15), so there are three rectangles. Adjacent equal spans and bands fuse,
  // so each "merges" row yields one rectangle.
  const CombineCase cases[] = {
      {"and", a, b, RGN_AND, SIMPLEREGION, "(5,5,10,10)"},
      {"or", a, b, RGN_OR, COMPLEXREGION, "(0,0,10,5) (0,5,15,10) (5,10,15,15)"},
      {"xor", a, b, RGN_XOR, COMPLEXREGION, "(0,0,10,5) (0,5,5,10) (10,5,15,10) (5,10,15,15)"},
      {"diff", a, b, RGN_DIFF, COMPLEXREGION, "(0,0,10,5) (0,5,5,10)"},
      {"copy", a, b, RGN_COPY, SIMPLEREGION, "(0,0,10,10)"},
      {"disjoint and", a, {20, 0, 30, 10}, RGN_AND, NULLREGION, ""},
      {"side by side or merges", {0, 0, 5, 10}, {5, 0, 10, 10}, RGN_OR, SIMPLEREGION, "(0,0,10,10)"},
      {"stacked or merges", {0, 0, 10, 5}, {0, 5, 10, 10}, RGN_OR, SIMPLEREGION, "(0,0,10,10)"},
      {"hole", {0, 0, 10, 10}, {3, 3, 7, 7}, RGN_DIFF, COMPLEXREGION, "(0,0,10,3) (0,3,3,7) (7,3,10,7) (0,7,10,10)"},
      {"contained xor",
       {3, 3, 7, 7},
       {0, 0, 10, 10},
       RGN_XOR,
       COMPLEXREGION,
       "(0,0,10,3) (0,3,3,7) (7,3,10,7) (0,7,10,10)"},
      {"diff to nothing", {3, 3, 7, 7}, {0, 0, 10, 10}, RGN_DIFF, NULLREGION, ""},
      {"self xor", a, a, RGN_XOR, NULLREGION, ""},
  };
  for (const auto& c : cases) {
    // d starts as an empty region and only receives the result; ra and rb stay as created.
    HRGN ra = CreateRectRgnIndirect(&c.a), rb = CreateRectRgnIndirect(&c.b), d = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(c.result, CombineRgn(d, ra, rb, c.mode)) << c.name;
    EXPECT_EQ(c.rects, Rects(d)) << c.name;
    // The comma operator runs all three deletes, so no handle outlives its turn of the loop.
    DeleteObject(ra), DeleteObject(rb), DeleteObject(d);
  }
}

TEST_F(RegionTest, CombineIntoAnOperand) {
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 0, 20, 10);
  // The destination may also be a source: a grows in place from width 10 to width 20.
  EXPECT_EQ(SIMPLEREGION, CombineRgn(a, a, b, RGN_OR));
  EXPECT_EQ("(0,0,20,10)", Rects(a));
  // 9 is not one of the RGN_* modes, so the call fails instead of picking a mode.
  EXPECT_EQ(ERROR, CombineRgn(a, a, b, 9));
  // A value no create call returned is not a region handle and makes CombineRgn return ERROR.
  EXPECT_EQ(ERROR, CombineRgn(a, a, (HRGN)(uintptr_t)0x1234, RGN_AND));
  DeleteObject(a), DeleteObject(b);
}

TEST_F(RegionTest, EqualAreasHaveEqualRectangles) {
  // The same L shape built two ways.
  HRGN one = CreateRectRgn(0, 0, 10, 5), part = CreateRectRgn(0, 5, 5, 10);
  CombineRgn(one, one, part, RGN_OR);
  HRGN two = CreateRectRgn(0, 0, 5, 10), part2 = CreateRectRgn(5, 0, 10, 5);
  CombineRgn(two, two, part2, RGN_OR);
  // Both unions reduce to the bands y 0..5 over x 0..10 and y 5..10 over x 0..5, so equal areas
  // give equal rectangle lists.
  EXPECT_TRUE(EqualRgn(one, two));
  EXPECT_EQ("(0,0,10,5) (0,5,5,10)", Rects(one));
  // A one-pixel shift keeps the shape but moves it, so the regions must compare unequal.
  OffsetRgn(two, 1, 0);
  EXPECT_FALSE(EqualRgn(one, two));
  for (HRGN h : {one, part, two, part2}) DeleteObject(h);
}

TEST_F(RegionTest, PointsRectanglesAndBoxes) {
  HRGN r = CreateRectRgn(10, 20, 30, 40);
  EXPECT_TRUE(PtInRegion(r, 10, 20));
  EXPECT_FALSE(PtInRegion(r, 30, 20));  // right edge excluded
  EXPECT_FALSE(PtInRegion(r, 10, 40));  // bottom edge excluded
  RECT touching{30, 20, 40, 40}, overlapping{29, 39, 50, 50};
  // touching shares only x = 30, the excluded right edge, so no pixel is common; overlapping
  // shares the single pixel (29,39).
  EXPECT_FALSE(RectInRegion(r, &touching));
  EXPECT_TRUE(RectInRegion(r, &overlapping));
  // Moving by (-10,-20) turns (10,20,30,40) into (0,0,20,20), which the box checks confirm.
  EXPECT_EQ(SIMPLEREGION, OffsetRgn(r, -10, -20));
  RECT box;
  EXPECT_EQ(SIMPLEREGION, GetRgnBox(r, &box));
  EXPECT_EQ((RECT{0, 0, 20, 20}).right, box.right);
  EXPECT_EQ(0, box.left);
  EXPECT_EQ(20, box.bottom);
  EXPECT_TRUE(SetRectRgn(r, 5, 5, 1, 1));  // corners are ordered
  EXPECT_EQ("(1,1,5,5)", Rects(r));
  EXPECT_TRUE(SetRectRgn(r, 0, 0, 0, 0));
  EXPECT_EQ(NULLREGION, GetRgnBox(r, &box));
  DeleteObject(r);
}

TEST_F(RegionTest, EllipseIsSymmetric) {
  HRGN e = CreateEllipticRgn(0, 0, 5, 5);
  // RegionOf reaches the Region object behind the handle, so Contains can test single pixels.
  Region* r = wh::gdi::RegionOf(e);
  std::string pic;
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 5; ++x) pic += r->Contains(x, y) ? '#' : '.';
    pic += '\n';
  }
  // Only the four corner pixels are cut, so the picture reads the same mirrored left to right and
  // top to bottom.
  EXPECT_EQ(".###.\n#####\n#####\n#####\n.###.\n", pic);
  RECT box;
  GetRgnBox(e, &box);
  EXPECT_EQ(0, box.left);
  EXPECT_EQ(5, box.right);
  DeleteObject(e);
}

TEST_F(RegionTest, PolygonFillModes) {
  // A triangle: pixel centres inside the edges are in.
  POINT tri[] = {{0, 0}, {4, 0}, {0, 4}};
  HRGN t = CreatePolygonRgn(tri, 3, ALTERNATE);
  // Each row tests its pixel centres against the edge x + y = 4. Row 0 (y 0.5) keeps x below 3.5,
  // pixels 0..2; row 1 keeps 0..1; row 2 keeps 0. Row 3 (y 3.5) needs x below 0.5 and keeps
  // nothing.
  EXPECT_EQ("(0,0,3,1) (0,1,2,2) (0,2,1,3)", Rects(t));
  // Two overlapping squares in one figure, the same direction: the overlap
  // is a hole with ALTERNATE and filled with WINDING.
  POINT twice[] = {{0, 0}, {6, 0}, {6, 6}, {0, 6}, {0, 0}, {2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}};
  HRGN alt = CreatePolygonRgn(twice, 10, ALTERNATE), win = CreatePolygonRgn(twice, 10, WINDING);
  // (3,3) lies in both squares. ALTERNATE counts two crossings and leaves it out; WINDING adds two
  // windings of the same sign and keeps it.
  EXPECT_FALSE(PtInRegion(alt, 3, 3));
  EXPECT_TRUE(PtInRegion(win, 3, 3));
  EXPECT_TRUE(PtInRegion(alt, 1, 1));
  // 7 is neither ALTERNATE nor WINDING, so no region is made.
  EXPECT_EQ(nullptr, CreatePolygonRgn(tri, 3, 7));
  for (HRGN h : {t, alt, win}) DeleteObject(h);
}

TEST_F(RegionTest, RegionData) {
  HRGN r = CreateRectRgn(0, 0, 10, 10), hole = CreateRectRgn(3, 3, 7, 7);
  CombineRgn(r, r, hole, RGN_DIFF);
  // With a null buffer the call only reports the bytes needed: the header plus one RECT per
  // rectangle, four for the square with a hole.
  DWORD need = GetRegionData(r, 0, nullptr);
  EXPECT_EQ(sizeof(RGNDATAHEADER) + 4 * sizeof(RECT), need);
  std::vector<char> buf(need);
  auto* data = reinterpret_cast<RGNDATA*>(buf.data());
  // A buffer one byte short receives nothing, and the call returns 0.
  EXPECT_EQ(0u, GetRegionData(r, need - 1, data));
  EXPECT_EQ(need, GetRegionData(r, need, data));
  EXPECT_EQ(4u, data->rdh.nCount);
  EXPECT_EQ(10, data->rdh.rcBound.right);
  DeleteObject(r), DeleteObject(hole);
}

TEST_F(RegionTest, DeletedHandlesFail) {
  // WhGdi_LiveObjects counts the GDI objects now alive, so the create and the delete each move it
  // by one.
  int before = WhGdi_LiveObjects();
  HRGN r = CreateRectRgn(0, 0, 1, 1);
  EXPECT_EQ(before + 1, WhGdi_LiveObjects());
  EXPECT_TRUE(DeleteObject(r));
  EXPECT_EQ(before, WhGdi_LiveObjects());
  // A second delete of the same handle fails, as do the later uses of it.
  EXPECT_FALSE(DeleteObject(r));
  EXPECT_EQ(ERROR, OffsetRgn(r, 1, 1));
  EXPECT_FALSE(PtInRegion(r, 0, 0));
}

}  // namespace
