// Paths: figures recorded in device coordinates between BeginPath and
// EndPath (lines, Bézier curves, shapes and text outlines), then read back,
// flattened, stroked, filled or turned into a region.
#include <algorithm>
#include <cmath>

#include "gdi_draw.h"
#include "gdi_printer.h"

namespace wh::gdi {

// A figure is open when the last point lacks PT_CLOSEFIGURE; an empty path has no open figure.
static bool FigureOpen(const PathData& p) { return !p.types.empty() && !(p.types.back() & PT_CLOSEFIGURE); }

void PathMoveTo(Dc& dc, POINT p) {
  PathData& path = dc.path;
  // Consecutive moves collapse into one, so a move that draws nothing never leaves a stray
  // one-point figure.
  if (!path.types.empty() && path.types.back() == PT_MOVETO) {
    path.points.back() = p;  // a move after a move replaces it
    return;
  }
  path.points.push_back(p);
  path.types.push_back(PT_MOVETO);
}

// Continues the open figure when it ends where the lines start, else starts one.
static void StartAt(Dc& dc, POINT p) {
  PathData& path = dc.path;
  // Continuing reuses the current end point, so a chain of connected polylines stays one figure
  // without duplicate points.
  bool continues = FigureOpen(path) && path.points.back().x == p.x && path.points.back().y == p.y;
  if (!continues) {
    path.points.push_back(p);
    path.types.push_back(PT_MOVETO);
  }
}

void PathPolyline(Dc& dc, const std::vector<POINT>& pts) {
  if (pts.empty()) return;
  StartAt(dc, pts[0]);
  for (size_t i = 1; i < pts.size(); ++i) {
    dc.path.points.push_back(pts[i]);
    dc.path.types.push_back(PT_LINETO);
  }
}

// A polygon always starts a new figure, even at the current end point, and always closes it.
void PathPolygon(Dc& dc, const std::vector<POINT>& pts) {
  if (pts.empty()) return;
  dc.path.points.push_back(pts[0]);
  dc.path.types.push_back(PT_MOVETO);
  for (size_t i = 1; i < pts.size(); ++i) {
    dc.path.points.push_back(pts[i]);
    dc.path.types.push_back(PT_LINETO);
  }
  dc.path.types.back() |= PT_CLOSEFIGURE;
}

// Raw points and types are appended without checks; the caller must keep both vectors the same
// length.
void PathAppend(Dc& dc, const std::vector<POINT>& pts, const std::vector<BYTE>& types) {
  dc.path.points.insert(dc.path.points.end(), pts.begin(), pts.end());
  dc.path.types.insert(dc.path.types.end(), types.begin(), types.end());
}

// A cubic Bézier curve as line points (the start excluded), with a number of
// segments fixed by the length of its control polygon.
static void FlattenBezier(POINT p0, POINT p1, POINT p2, POINT p3, std::vector<POINT>& out) {
  auto dist = [](POINT a, POINT b) { return std::hypot((double)(a.x - b.x), (double)(a.y - b.y)); };
  // The control polygon's length sets about one segment per 3 units, clamped to 2–128. A polygon
  // 300 long gives 100 segments, and one 4 long gives 2.
  double len = dist(p0, p1) + dist(p1, p2) + dist(p2, p3);
  int n = std::clamp((int)(len / 3), 2, 128);
  for (int i = 1; i <= n; ++i) {
    double t = (double)i / n, u = 1 - t;
    double x = u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x;
    double y = u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y;
    POINT q{(LONG)std::lround(x), (LONG)std::lround(y)};
    // A rounded point equal to the previous one is skipped, except the final point, which is
    // always emitted so the line reaches p3.
    if (out.empty() || out.back().x != q.x || out.back().y != q.y || i == n) out.push_back(q);
  }
}

static PathData Flatten(const PathData& in) {
  PathData out;
  for (size_t i = 0; i < in.types.size(); ++i) {
    BYTE t = in.types[i] & ~PT_CLOSEFIGURE;
    // A curve needs two more control points and a start point already in out. Otherwise the lone
    // PT_BEZIERTO falls through below and becomes a plain line point.
    if (t == PT_BEZIERTO && i + 2 < in.types.size() && !out.points.empty()) {
      std::vector<POINT> line;
      FlattenBezier(out.points.back(), in.points[i], in.points[i + 1], in.points[i + 2], line);
      for (POINT p : line) {
        out.points.push_back(p);
        out.types.push_back(PT_LINETO);
      }
      // The close flag of the curve's last control point moves to its last line point.
      if (in.types[i + 2] & PT_CLOSEFIGURE) out.types.back() |= PT_CLOSEFIGURE;
      i += 2;
      continue;
    }
    out.points.push_back(in.points[i]);
    out.types.push_back(t == PT_BEZIERTO ? (BYTE)PT_LINETO : t);
    if (in.types[i] & PT_CLOSEFIGURE) out.types.back() |= PT_CLOSEFIGURE;
  }
  return out;
}

struct Figure {
  std::vector<POINT> points;
  bool closed = false;
};

static std::vector<Figure> Figures(const PathData& flat) {
  std::vector<Figure> figs;
  for (size_t i = 0; i < flat.types.size(); ++i) {
    // A new figure starts on each move, at the very start, and after a closed figure. Points that
    // follow a close without a move therefore form a fresh open figure.
    if ((flat.types[i] & ~PT_CLOSEFIGURE) == PT_MOVETO || figs.empty() || figs.back().closed) figs.emplace_back();
    figs.back().points.push_back(flat.points[i]);
    if (flat.types[i] & PT_CLOSEFIGURE) figs.back().closed = true;
  }
  return figs;
}

// The pixels inside the figures and on their edges.
static Region FillRegion(Dc& dc, const std::vector<Figure>& figs, int fillMode) {
  std::vector<POINT> all;
  std::vector<int> counts;
  for (const Figure& f : figs) {
    // Figures with fewer than 3 points enclose no area, so they are left out of both the fill and
    // the added outline.
    if (f.points.size() < 3) continue;
    all.insert(all.end(), f.points.begin(), f.points.end());
    counts.push_back((int)f.points.size());
  }
  if (counts.empty()) return Region();
  // The polygon is scanned on pixel coordinates. Each figure's outline, stroked with a default
  // pen, is then added so the edge pixels are included too.
  Region r = Region::Polygon(all.data(), counts.data(), (int)counts.size(), fillMode, true);
  PenObj edge;
  for (const Figure& f : figs)
    if (f.points.size() >= 3) r = r.Or(StrokePoints(dc, edge, f.points, true, nullptr));
  return r;
}

// pathState is 0 with no path, 1 while recording between BeginPath and EndPath, and 2 once the
// path is ended and usable.
static bool Ready(Dc& dc) { return dc.pathState == 2; }

static void Discard(Dc& dc) {
  dc.pathState = 0;
  dc.path = PathData();
}

static BOOL Render(Dc& dc, bool stroke, bool fill) {
  if (!Ready(dc)) return FALSE;
  // Printers get the unflattened path, curves included, and filling forces its last figure closed.
  // The path is consumed on both branches.
  if (dc.printer) {
    PathData p = dc.path;
    if (fill && !p.types.empty()) p.types.back() |= PT_CLOSEFIGURE;
    RecordPath(dc, p.points, p.types, stroke, fill, dc.st.polyFill);
    Discard(dc);
    return TRUE;
  }
  DrawScope scope(dc);
  std::vector<Figure> figs = Figures(Flatten(dc.path));
  Region on, gaps;
  if (stroke && !PenIsNull(dc))
    for (const Figure& f : figs) {
      Region g;
      // When filling, open figures are stroked closed so the outline follows the filled shape. The
      // second region StrokePoints returns goes to PaintStroke along with the stroke.
      on = on.Or(StrokePoints(dc, *dc.st.pen, f.points, f.closed || fill, &g));
      gaps = gaps.Or(g);
    }
  if (fill)
    PaintRegion(dc, FillRegion(dc, figs, dc.st.polyFill).Diff(on), BrushPaint(dc, dc.st.brush.get()), dc.st.rop2);
  PaintStroke(dc, on, gaps);
  Discard(dc);
  return TRUE;
}

}  // namespace wh::gdi

using namespace wh::gdi;

// The macro holds the GDI lock for the rest of the calling function and returns FALSE for an
// unknown DC.
#define PATH_DC(h)                                     \
  std::lock_guard<std::recursive_mutex> lock_(Lock()); \
  auto dc = FindDc(h);                                 \
  if (!dc) return FALSE

WH_BEGIN_C

WH_EXPORT BOOL WINAPI BeginPath(HDC h) {
  PATH_DC(h);
  // Any earlier path is discarded, even one already ended.
  dc->path = PathData();
  dc->pathState = 1;
  return TRUE;
}

WH_EXPORT BOOL WINAPI EndPath(HDC h) {
  PATH_DC(h);
  // Only a path that is still recording can be ended.
  if (dc->pathState != 1) return FALSE;
  dc->pathState = 2;
  return TRUE;
}

WH_EXPORT BOOL WINAPI AbortPath(HDC h) {
  PATH_DC(h);
  Discard(*dc);
  return TRUE;
}

WH_EXPORT BOOL WINAPI CloseFigure(HDC h) {
  PATH_DC(h);
  if (dc->pathState != 1 || !FigureOpen(dc->path)) return FALSE;
  dc->path.types.back() |= PT_CLOSEFIGURE;
  return TRUE;
}

WH_EXPORT BOOL WINAPI FlattenPath(HDC h) {
  PATH_DC(h);
  // Flattening needs an ended path and leaves it ended, with every curve replaced by line points.
  if (!Ready(*dc)) return FALSE;
  dc->path = Flatten(dc->path);
  return TRUE;
}

// The closed path in logical coordinates; a size of 0 asks for the count.
WH_EXPORT int WINAPI GetPath(HDC h, LPPOINT points, LPBYTE types, int size) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = FindDc(h);
  if (!dc || !Ready(*dc)) return -1;
  int n = (int)dc->path.points.size();
  if (size == 0) return n;
  // If either buffer is null or smaller than the point count, -1 is returned and nothing is
  // copied.
  if (size < n || !points || !types) return -1;
  for (int i = 0; i < n; ++i) {
    // Points are kept in device coordinates, so each one is mapped back on the way out.
    points[i] = ToLogical(*dc, dc->path.points[(size_t)i]);
    types[i] = dc->path.types[(size_t)i];
  }
  return n;
}

WH_EXPORT BOOL WINAPI StrokePath(HDC h) {
  PATH_DC(h);
  return Render(*dc, true, false);
}

WH_EXPORT BOOL WINAPI FillPath(HDC h) {
  PATH_DC(h);
  return Render(*dc, false, true);
}

WH_EXPORT BOOL WINAPI StrokeAndFillPath(HDC h) {
  PATH_DC(h);
  return Render(*dc, true, true);
}

WH_EXPORT HRGN WINAPI PathToRegion(HDC h) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = FindDc(h);
  if (!dc || !Ready(*dc)) return nullptr;
  // The region follows the DC's polygon fill mode, and the path is consumed even though nothing is
  // drawn.
  Region r = FillRegion(*dc, Figures(Flatten(dc->path)), dc->st.polyFill);
  Discard(*dc);
  return NewRegion(r);
}

WH_EXPORT int WINAPI SelectClipPath(HDC h, int mode) {
  // The path is consumed here. The temporary region is deleted once ExtSelectClipRgn has used it,
  // and a failed conversion returns FALSE.
  HRGN r = PathToRegion(h);
  if (!r) return FALSE;
  int result = ExtSelectClipRgn(h, r, mode);
  DeleteObject(r);
  return result != ERROR;
}

static BOOL BezierImpl(Dc& dc, std::vector<POINT> pts, bool fromCurrent) {
  // While a path is recording, control points are stored unflattened. They join the current figure
  // when pts[0] is where that figure ends.
  if (dc.pathState == 1) {
    StartAt(dc, pts[0]);
    for (size_t i = 1; i < pts.size(); ++i) {
      dc.path.points.push_back(pts[i]);
      dc.path.types.push_back(PT_BEZIERTO);
    }
    return TRUE;
  }
  std::vector<POINT> line{pts[0]};
  // Outside a path, each group of three control points is flattened from the previous curve's last
  // line point, so consecutive curves join.
  for (size_t i = 1; i + 2 < pts.size(); i += 3) FlattenBezier(line.back(), pts[i], pts[i + 1], pts[i + 2], line);
  if (dc.printer) {
    // Printers receive the flattened line as one open figure.
    RecordFigures(dc, {line}, false, true, false, ALTERNATE);
    return TRUE;
  }
  if (PenIsNull(dc)) return TRUE;
  DrawScope scope(dc);
  Region gaps;
  Region on = StrokePoints(dc, *dc.st.pen, line, false, &gaps);
  PaintStroke(dc, on, gaps);
  (void)fromCurrent;
  return TRUE;
}

WH_EXPORT BOOL WINAPI PolyBezier(HDC h, const POINT* points, DWORD count) {
  // PolyBezier needs one start point plus 3 per curve: 4, 7, 10 … points.
  if (!points || count < 4 || (count - 1) % 3) return FALSE;
  PATH_DC(h);
  return BezierImpl(*dc, ToDevicePoints(*dc, points, (int)count), false);
}

WH_EXPORT BOOL WINAPI PolyBezierTo(HDC h, const POINT* points, DWORD count) {
  if (!points || count < 3 || count % 3) return FALSE;
  PATH_DC(h);
  // The current position becomes the first curve's start point, so count itself must be a multiple
  // of 3.
  std::vector<POINT> pts{ToDevice(*dc, dc->st.cur)};
  for (DWORD i = 0; i < count; ++i) pts.push_back(ToDevice(*dc, points[i]));
  // The current position moves to the last point, in logical units, before anything is drawn.
  dc->st.cur = points[count - 1];
  return BezierImpl(*dc, pts, true);
}

WH_END_C
