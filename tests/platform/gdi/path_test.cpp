// Paths: recorded figures read back with GetPath, flattening, text outlines,
// stroking and filling.
#include "gdi_test_util.h"

using gditest::SurfaceDc;

namespace {

class PathTest : public WinhostTest {};

// Holds the points and type bytes from GetPath as parallel arrays of equal length.
struct Path {
  std::vector<POINT> points;
  std::vector<BYTE> types;
};

// Asks for the count first; -1 (no finished path) or 0 (empty path) returns an empty Path. The
// second call must fill exactly n entries.
Path Read(HDC dc) {
  Path p;
  int n = GetPath(dc, nullptr, nullptr, 0);
  if (n <= 0) return p;
  p.points.resize((size_t)n);
  p.types.resize((size_t)n);
  EXPECT_EQ(n, GetPath(dc, p.points.data(), p.types.data(), n));
  return p;
}

// Prints M, L or B per point from its type with the close flag masked off, adds z where the flag
// is set, and puts a space after every point, which the expected strings include.
std::string Text(const Path& p) {
  std::string s;
  for (size_t i = 0; i < p.points.size(); ++i) {
    BYTE t = p.types[i];
    s += (t & ~PT_CLOSEFIGURE) == PT_MOVETO ? "M" : (t & ~PT_CLOSEFIGURE) == PT_LINETO ? "L" : "B";
    s += std::to_string(p.points[i].x) + "," + std::to_string(p.points[i].y);
    if (t & PT_CLOSEFIGURE) s += "z";
    s += " ";
  }
  return s;
}

TEST_F(PathTest, LinesAndFigures) {
  SurfaceDc s(40, 40);
  EXPECT_EQ(-1, GetPath(s.dc, nullptr, nullptr, 0));  // no path yet
  BeginPath(s.dc);
  MoveToEx(s.dc, 10, 10, nullptr);
  LineTo(s.dc, 20, 10);
  LineTo(s.dc, 20, 20);
  // The close flag goes on the figure's last point, printed as L20,20z.
  EXPECT_TRUE(CloseFigure(s.dc));
  EXPECT_EQ(-1, GetPath(s.dc, nullptr, nullptr, 0));  // still open
  POINT tri[] = {{1, 1}, {5, 1}, {1, 5}};
  // Polyline during recording starts a new figure, so its first point becomes an M.
  Polyline(s.dc, tri, 3);
  EXPECT_TRUE(EndPath(s.dc));
  EXPECT_EQ("M10,10 L20,10 L20,20z M1,1 L5,1 L1,5 ", Text(Read(s.dc)));
  POINT one[1];
  BYTE t[1];
  EXPECT_EQ(-1, GetPath(s.dc, one, t, 1));  // too small
  // Nothing was drawn while recording.
  EXPECT_EQ(std::string(40, '.'), s.Picture().substr(10 * 41, 40));
}

TEST_F(PathTest, ShapesInLogicalCoordinates) {
  SurfaceDc s(40, 40);
  // Window origin -5 maps logical x to device x + 5.
  SetWindowOrgEx(s.dc, -5, 0, nullptr);
  BeginPath(s.dc);
  Rectangle(s.dc, 0, 0, 10, 8);
  EndPath(s.dc);
  // The recorded corners are one less than the exclusive right and bottom (9 and 7), in logical
  // coordinates.
  EXPECT_EQ("M0,0 L9,0 L9,7 L0,7z ", Text(Read(s.dc)));
  SelectObject(s.dc, GetStockObject(BLACK_BRUSH));
  // FillPath fills with the selected brush and discards the path.
  EXPECT_TRUE(FillPath(s.dc));
  EXPECT_EQ(-1, GetPath(s.dc, nullptr, nullptr, 0));  // used up
  // Logical 0..9 is device 5..14, so columns 5 and 14 are black and 4 and 15 are not.
  EXPECT_EQ(0u, s.At(5, 0));
  EXPECT_EQ(0u, s.At(14, 7));
  EXPECT_EQ(0xFFFFFFu, s.At(4, 0));
  EXPECT_EQ(0xFFFFFFu, s.At(15, 7));
}

TEST_F(PathTest, BeziersAndFlattening) {
  SurfaceDc s(40, 40);
  BeginPath(s.dc);
  POINT b[] = {{0, 0}, {10, 20}, {20, 20}, {30, 0}};
  EXPECT_TRUE(PolyBezier(s.dc, b, 4));
  // PolyBezier needs 3n + 1 points; 3 points is refused and adds nothing.
  EXPECT_FALSE(PolyBezier(s.dc, b, 3));
  EndPath(s.dc);
  EXPECT_EQ("M0,0 B10,20 B20,20 B30,0 ", Text(Read(s.dc)));
  // Flattening turns the curve into line segments ending at the curve's last point (30,0).
  EXPECT_TRUE(FlattenPath(s.dc));
  Path f = Read(s.dc);
  ASSERT_GT(f.points.size(), 4u);
  for (size_t i = 1; i < f.types.size(); ++i) EXPECT_EQ(PT_LINETO, f.types[i]);
  EXPECT_EQ(30, f.points.back().x);
  EXPECT_EQ(0, f.points.back().y);
  // The curve's middle reaches y = 15 at t = 1/2.
  LONG lowest = 0;
  for (POINT p : f.points) lowest = std::max(lowest, p.y);
  // At t = 1/2 the y value is (0 + 3·20 + 3·20 + 0) / 8 = 15, the lowest point.
  EXPECT_EQ(15, lowest);
  EXPECT_TRUE(StrokePath(s.dc));
  // StrokePath draws the flattened curve with the default black pen; (15,15) is its midpoint.
  EXPECT_EQ(0u, s.At(15, 15));
}

TEST_F(PathTest, TextOutlines) {
  SurfaceDc s(200, 60);
  // A negative height asks for a character height of 30 pixels.
  HFONT f = CreateFontA(-30, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SelectObject(s.dc, f);
  SIZE size;
  // The extent is measured before recording and bounds the outline's points.
  GetTextExtentPoint32A(s.dc, "OK", 2, &size);
  BeginPath(s.dc);
  TextOutA(s.dc, 10, 5, "OK", 2);
  EndPath(s.dc);
  Path p = Read(s.dc);
  ASSERT_GT(p.points.size(), 10u);
  EXPECT_EQ(PT_MOVETO, p.types[0]);
  int figures = 0;
  for (size_t i = 0; i < p.points.size(); ++i) {
    EXPECT_GE(p.points[i].x, 10);
    EXPECT_LE(p.points[i].x, 10 + size.cx);
    EXPECT_GE(p.points[i].y, 5);
    EXPECT_LE(p.points[i].y, 5 + size.cy);
    if (p.types[i] == PT_MOVETO) ++figures;
    if (i + 1 == p.points.size() || p.types[i + 1] == PT_MOVETO) {
      // The last point of every figure, before the next MOVETO or at the end, must carry the close
      // flag.
      EXPECT_TRUE(p.types[i] & PT_CLOSEFIGURE);
    }
  }
  EXPECT_EQ(3, figures);  // two rings of the O, one outline of the K
  EXPECT_TRUE(StrokePath(s.dc));
  // Characters the font has no glyph for give no outline at all.
  BeginPath(s.dc);
  const WCHAR hangul[] = {0xD55C, 0xAE00};
  TextOutW(s.dc, 10, 5, hangul, 2);
  EndPath(s.dc);
  // 0 means a finished but empty path, unlike the -1 returned when no path exists.
  EXPECT_EQ(0, GetPath(s.dc, nullptr, nullptr, 0));
  AbortPath(s.dc);
  // The stock font is selected again so f is not selected when deleted.
  SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST_F(PathTest, RegionsFromPaths) {
  SurfaceDc s(20, 20);
  BeginPath(s.dc);
  POINT sq[] = {{2, 2}, {10, 2}, {10, 10}, {2, 10}};
  Polygon(s.dc, sq, 4);
  EndPath(s.dc);
  // PathToRegion turns the closed square into a region and consumes the path.
  HRGN r = PathToRegion(s.dc);
  ASSERT_NE(nullptr, r);
  EXPECT_TRUE(PtInRegion(r, 2, 2));
  EXPECT_TRUE(PtInRegion(r, 10, 10));
  // The region contains the far corner (10,10) but not column 11.
  EXPECT_FALSE(PtInRegion(r, 11, 10));
  DeleteObject(r);
  // With the path consumed, both PathToRegion and StrokePath fail.
  EXPECT_EQ(nullptr, PathToRegion(s.dc));
  EXPECT_FALSE(StrokePath(s.dc));
}

}  // namespace
