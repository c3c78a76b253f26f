// DCs over surfaces: device origin, visible region, clip calls, saved states.
#include "gdi_test_util.h"

using gditest::SurfaceDc;
using wh::gdi::Region;

namespace {

// Adds nothing to WinhostTest; each test builds its own surface DCs through gditest::SurfaceDc.
class ClipTest : public WinhostTest {};

// Fetches the clip box in logical coordinates, and optionally the region kind that GetClipBox
// returns; r starts zeroed so a failed call yields an empty rectangle.
RECT ClipBoxOf(HDC dc, int* kind = nullptr) {
  RECT r{};
  int k = GetClipBox(dc, &r);
  if (kind) *kind = k;
  return r;
}

// RECT has no operator==, so the four edges are compared one by one.
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(ClipTest, OriginAndVisibleRegionLimitTheDc) {
  // A window's client area at (10, 5) of its surface, 20 x 10, with a child
  // covering its right half excluded.
  Region vis = Region::FromRect(10, 5, 30, 15).Diff(Region::FromRect(20, 5, 30, 15));
  // Surface 40 x 20 with the DC origin at (10, 5); the visible region is surface (10,5)-(20,15),
  // its right half removed, leaving (10,5)-(20,15) minus (20,5)-(30,15).
  SurfaceDc s(40, 20, POINT{10, 5}, vis);
  int kind;
  // The remaining visible part, surface (10,5)-(20,15), less the origin (10,5) gives device
  // (0,0)-(10,10); it is one rectangle, hence SIMPLEREGION.
  EXPECT_TRUE(Same(RECT{0, 0, 10, 10}, ClipBoxOf(s.dc, &kind)));
  EXPECT_EQ(SIMPLEREGION, kind);
  EXPECT_TRUE(PtVisible(s.dc, 0, 0));
  EXPECT_TRUE(PtVisible(s.dc, 9, 9));
  // Device x 10 is surface column 20, the first excluded column; right edges are exclusive.
  EXPECT_FALSE(PtVisible(s.dc, 10, 0));
  // Device x -1 is surface column 9, left of the client area.
  EXPECT_FALSE(PtVisible(s.dc, -1, 0));
  POINT org;
  GetDCOrgEx(s.dc, &org);
  EXPECT_EQ(10, org.x);
  EXPECT_EQ(5, org.y);
  // The window system moves the DC.
  wh::gdi::SetSurfaceDCVisible(s.dc, POINT{0, 0}, std::nullopt);
  EXPECT_TRUE(Same(RECT{0, 0, 40, 20}, ClipBoxOf(s.dc)));
}

TEST_F(ClipTest, ClipCallsCombineInDeviceUnits) {
  SurfaceDc s(50, 50);
  EXPECT_EQ(SIMPLEREGION, IntersectClipRect(s.dc, 10, 10, 40, 40));
  // Cutting the hole (20,20)-(30,30) out of (10,10)-(40,40) leaves a ring, so the result becomes
  // COMPLEXREGION.
  EXPECT_EQ(COMPLEXREGION, ExcludeClipRect(s.dc, 20, 20, 30, 30));
  EXPECT_TRUE(PtVisible(s.dc, 10, 10));
  EXPECT_FALSE(PtVisible(s.dc, 25, 25));
  // The clip box is the bounding box of the ring; the hole does not shrink it.
  EXPECT_TRUE(Same(RECT{10, 10, 40, 40}, ClipBoxOf(s.dc)));
  RECT inHole{21, 21, 29, 29}, acrossHole{15, 21, 29, 29};
  EXPECT_FALSE(RectVisible(s.dc, &inHole));
  // RectVisible is true when any part overlaps: acrossHole starts at x 15, inside the ring's left
  // band.
  EXPECT_TRUE(RectVisible(s.dc, &acrossHole));
  HRGN got = CreateRectRgn(0, 0, 0, 0);
  // 1 means a clip region exists and was copied into got; the ring splits into four bands: the top
  // strip, two side pieces beside the hole, and the bottom strip.
  EXPECT_EQ(1, GetClipRgn(s.dc, got));
  EXPECT_EQ(4u, wh::gdi::RegionOf(got)->Rects().size());
  // SelectClipRgn copies the region; NULL removes the clip.
  HRGN r = CreateRectRgn(0, 0, 5, 5);
  // Selecting a region replaces the ring rather than intersecting with it, as the 0..5 clip box
  // below shows.
  EXPECT_EQ(SIMPLEREGION, SelectClipRgn(s.dc, r));
  DeleteObject(r);
  EXPECT_TRUE(Same(RECT{0, 0, 5, 5}, ClipBoxOf(s.dc)));
  // A null region removes the clip; the whole device is one rectangle, hence SIMPLEREGION.
  EXPECT_EQ(SIMPLEREGION, SelectClipRgn(s.dc, nullptr));
  // 0 from GetClipRgn means the DC has no clip region.
  EXPECT_EQ(0, GetClipRgn(s.dc, got));
  EXPECT_TRUE(Same(RECT{0, 0, 50, 50}, ClipBoxOf(s.dc)));
  DeleteObject(got);
}

TEST_F(ClipTest, ExtSelectClipRgnModes) {
  SurfaceDc s(30, 30);
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 20, 20);
  EXPECT_EQ(SIMPLEREGION, ExtSelectClipRgn(s.dc, a, RGN_COPY));
  // (0,0)-(10,10) joined with (5,5)-(20,20) is an overlapping L-like shape, so it becomes
  // COMPLEXREGION with bounding box (0,0)-(20,20).
  EXPECT_EQ(COMPLEXREGION, ExtSelectClipRgn(s.dc, b, RGN_OR));
  EXPECT_TRUE(Same(RECT{0, 0, 20, 20}, ClipBoxOf(s.dc)));
  EXPECT_EQ(SIMPLEREGION, ExtSelectClipRgn(s.dc, a, RGN_AND));
  EXPECT_TRUE(Same(RECT{0, 0, 10, 10}, ClipBoxOf(s.dc)));
  // A null region is refused in every mode but RGN_COPY, which on the next line resets the clip.
  EXPECT_EQ(ERROR, ExtSelectClipRgn(s.dc, nullptr, RGN_AND));
  EXPECT_EQ(SIMPLEREGION, ExtSelectClipRgn(s.dc, nullptr, RGN_COPY));
  // Without a clip region DIFF starts from the whole device.
  EXPECT_EQ(COMPLEXREGION, ExtSelectClipRgn(s.dc, b, RGN_DIFF));
  // (6,6) lies inside b and is cut away; (25,25) lies outside b but inside the 30 x 30 device.
  EXPECT_FALSE(PtVisible(s.dc, 6, 6));
  EXPECT_TRUE(PtVisible(s.dc, 25, 25));
  DeleteObject(a), DeleteObject(b);
}

TEST_F(ClipTest, WindowOriginMovesLogicalCoordinates) {
  SurfaceDc s(20, 20);
  SetWindowOrgEx(s.dc, -1, -1, nullptr);
  // With the window origin at -1, logical 0 maps to device 1, and the clip is stored in device
  // units from then on.
  IntersectClipRect(s.dc, 0, 0, 5, 5);  // device (1, 1)-(6, 6)
  SetWindowOrgEx(s.dc, 0, 0, nullptr);
  // Back at origin 0, logical and device coordinates agree, so the box reads as the device
  // rectangle.
  EXPECT_TRUE(Same(RECT{1, 1, 6, 6}, ClipBoxOf(s.dc)));
  SetWindowOrgEx(s.dc, 3, 3, nullptr);
  // With origin 3, logical = device + 3: device 1..6 reads as 4..9.
  EXPECT_TRUE(Same(RECT{4, 4, 9, 9}, ClipBoxOf(s.dc)));
  POINT p{4, 4};
  // Logical 4 minus the origin 3 gives device 1; DPtoLP adds it back.
  LPtoDP(s.dc, &p, 1);
  EXPECT_EQ(1, p.x);
  DPtoLP(s.dc, &p, 1);
  EXPECT_EQ(4, p.x);
}

TEST_F(ClipTest, SaveAndRestoreTheClip) {
  SurfaceDc s(20, 20);
  // The first SaveDC returns level 1; each later call returns the next level.
  int level = SaveDC(s.dc);
  EXPECT_EQ(1, level);
  IntersectClipRect(s.dc, 0, 0, 5, 5);
  SetTextColor(s.dc, RGB(1, 2, 3));
  EXPECT_EQ(2, SaveDC(s.dc));
  IntersectClipRect(s.dc, 0, 0, 2, 2);
  // -1 restores the latest save (level 2), undoing only the 2 x 2 clip.
  EXPECT_TRUE(RestoreDC(s.dc, -1));
  EXPECT_TRUE(Same(RECT{0, 0, 5, 5}, ClipBoxOf(s.dc)));
  // Restoring level 1 also discards level 2 and returns to the state before the first save: no
  // clip and the default text colour 0.
  EXPECT_TRUE(RestoreDC(s.dc, 1));
  EXPECT_TRUE(Same(RECT{0, 0, 20, 20}, ClipBoxOf(s.dc)));
  EXPECT_EQ(0u, GetTextColor(s.dc));
  EXPECT_FALSE(RestoreDC(s.dc, 1));  // nothing left to restore
  // -1 fails as well once the save stack is empty.
  EXPECT_FALSE(RestoreDC(s.dc, -1));
}

TEST_F(ClipTest, ResetGivesTheDefaults) {
  SurfaceDc s(10, 10);
  SetBkMode(s.dc, TRANSPARENT);
  SetROP2(s.dc, R2_XORPEN);
  IntersectClipRect(s.dc, 0, 0, 1, 1);
  SelectObject(s.dc, GetStockObject(NULL_PEN));
  // wh::gdi::ResetDC puts back the default modes, colours, stock pen and brush, and the clip, as
  // the checks below expect.
  wh::gdi::ResetDC(s.dc);
  EXPECT_EQ(OPAQUE, GetBkMode(s.dc));
  EXPECT_EQ(R2_COPYPEN, GetROP2(s.dc));
  EXPECT_EQ(0xFFFFFFu, GetBkColor(s.dc));
  EXPECT_EQ(GetStockObject(BLACK_PEN), GetCurrentObject(s.dc, OBJ_PEN));
  EXPECT_EQ(GetStockObject(WHITE_BRUSH), GetCurrentObject(s.dc, OBJ_BRUSH));
  RECT r;
  GetClipBox(s.dc, &r);
  // A right edge of 10, the full width, shows the 1 x 1 clip was dropped.
  EXPECT_EQ(10, r.right);
}

}  // namespace
