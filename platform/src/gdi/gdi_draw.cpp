// Lines and shapes: pens stroked into regions, shapes filled with the brush
// (the outline's pixels excluded, so each pixel takes the raster operation
// once), rectangles and regions filled, framed and inverted.
#include <algorithm>
#include <array>
#include <cmath>

#include "gdi_draw.h"
#include "gdi_printer.h"

namespace wh::gdi {

namespace {

// On/off run lengths of the styled pens, in pixels.
const std::vector<int>& DashPattern(int style) {
  static const std::vector<int> dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3};
  static const std::vector<int> none;
  // Styles without a pattern answer an empty list, which StrokeLine treats as solid.
  switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return none;
  }
}

// The caller passes only non-empty patterns, since the period is a divisor. Even-indexed runs are
// ink. For example, with dash {18,6}, position 20 reduces to 2 in the second run (off), and
// position 24 wraps to 0 (on).
bool DashOn(const std::vector<int>& pattern, int pos) {
  int period = 0;
  for (int v : pattern) period += v;
  pos %= period;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pos < pattern[i]) return (i & 1) == 0;
    pos -= pattern[i];
  }
  return true;
}

}  // namespace

int PenWidth(const Dc& dc, const PenObj& pen) {
  // Widths 0 and 1 always mean one pixel; wider pens scale with the x axis and never fall below 1.
  if (pen.width <= 1) return 1;
  return std::max(1, ScaleX(dc, pen.width));
}

void StrokeLine(const Dc& dc, const PenObj& pen, POINT a, POINT b, bool includeEnd, int& stylePos, Stroke& out) {
  int w = PenWidth(dc, pen);
  // Only one-pixel pens are dashed; wider pens stroke solid.
  const std::vector<int>& pattern = w == 1 ? DashPattern(pen.Dash()) : DashPattern(PS_SOLID);
  int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
  int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  // Bresenham's walk, one pixel per step, with the end point drawn only when includeEnd is set.
  // For example, from (0,0) to (3,1) it plots (0,0), (1,0), (2,1) and stops before (3,1).
  int steps = std::max(dx, dy) + (includeEnd ? 1 : 0);
  int err = dx - dy;
  int x = a.x, y = a.y;
  for (int k = 0; k < steps; ++k) {
    bool on = pattern.empty() || DashOn(pattern, stylePos);
    // stylePos is shared across the segments of one figure, so a dash continues around corners.
    ++stylePos;
    auto& dest = on ? out.on : out.gap;
    if (w == 1) {
      dest.push_back({y, x, x + 1});
    } else {
      // A wide pen stamps a w-by-w square per step. For example, w=4 covers x-2..x+1, one more
      // pixel left of centre than right.
      int x0 = x - w / 2, y0 = y - w / 2;
      for (int r = 0; r < w; ++r) dest.push_back({y0 + r, x0, x0 + w});
    }
    int e2 = 2 * err;
    if (e2 > -dy) err -= dy, x += sx;
    if (e2 < dx) err += dx, y += sy;
  }
}

Region StrokePoints(Dc& dc, const PenObj& pen, const std::vector<POINT>& pts, bool closed, Region* gaps) {
  Stroke s;
  int pos = 0;
  int w = PenWidth(dc, pen);
  size_t n = pts.size();
  // A single point still produces one dot.
  if (n == 1) StrokeLine(dc, pen, pts[0], pts[0], true, pos, s);
  for (size_t i = 0; i + 1 < n; ++i) {
    bool last = i + 2 == n;
    // A wide open line keeps its end point; closed figures reach every vertex anyway.
    StrokeLine(dc, pen, pts[i], pts[i + 1], last && !closed && w > 1, pos, s);
  }
  // The closing edge is added only when the figure isn't already closed. Its end point is skipped
  // because the first vertex is drawn.
  if (closed && n > 2 && (pts[0].x != pts[n - 1].x || pts[0].y != pts[n - 1].y))
    StrokeLine(dc, pen, pts[n - 1], pts[0], false, pos, s);
  Region on = Region::FromSpans(std::move(s.on));
  // Pixels that are both ink and gap (crossings, overlapping wide steps) are kept only as ink, so
  // no pixel is painted twice.
  if (gaps) *gaps = Region::FromSpans(std::move(s.gap)).Diff(on);
  return on;
}

Paint PenPaint(Dc& dc) {
  const PenObj& pen = *dc.st.pen;
  // The caller must have a pen selected; the DC pen colour replaces the pen's own colour for dcPen
  // pens.
  return SolidPaint(dc, pen.dcPen ? dc.st.dcPen : pen.color);
}

bool PenIsNull(const Dc& dc) { return !dc.st.pen || dc.st.pen->Dash() == PS_NULL; }

void PaintStroke(Dc& dc, const Region& on, const Region& gaps) {
  PaintRegion(dc, on, PenPaint(dc), dc.st.rop2);
  // Dash gaps take the background colour only in OPAQUE background mode, with the same raster
  // operation as the ink.
  if (!gaps.Empty() && dc.st.bkMode == OPAQUE) PaintRegion(dc, gaps, SolidPaint(dc, dc.st.bk), dc.st.rop2);
}

void StrokeAndFill(Dc& dc, const std::vector<std::vector<POINT>>& figures, const Region* interior, bool stroke) {
  Region on, gaps;
  if (stroke && !PenIsNull(dc)) {
    for (const auto& f : figures) {
      Region g;
      on = on.Or(StrokePoints(dc, *dc.st.pen, f, true, &g));
      gaps = gaps.Or(g);
    }
  }
  // Gap pixels are removed from the fill as well as ink, so an opaque-mode gap is not painted over
  // by the brush.
  if (interior) PaintRegion(dc, interior->Diff(on).Diff(gaps), BrushPaint(dc, dc.st.brush.get()), dc.st.rop2);
  PaintStroke(dc, on, gaps);
}

// ---- printer DCs: shapes as paths ----

static LOGPEN PenOf(Dc& dc) {
  // The LOGPEN carries the already-scaled device width and the colour resolved for this DC.
  const PenObj& p = *dc.st.pen;
  return LOGPEN{p.style, POINT{PenWidth(dc, p), 0}, ResolveColor(dc, p.dcPen ? dc.st.dcPen : p.color)};
}

void RecordFigures(Dc& dc, const std::vector<std::vector<POINT>>& figures, bool closed, bool stroke, bool fill,
                   int fillMode) {
  std::vector<POINT> pts;
  std::vector<BYTE> types;
  for (const auto& f : figures) {
    for (size_t i = 0; i < f.size(); ++i) {
      pts.push_back(f[i]);
      // Each figure starts with a MOVETO, and under closed its last point gets the CLOSEFIGURE
      // flag.
      types.push_back(i == 0 ? PT_MOVETO : PT_LINETO);
    }
    if (closed && !types.empty()) types.back() |= PT_CLOSEFIGURE;
  }
  RecordPath(dc, pts, types, stroke, fill, fillMode);
}

void RecordPath(Dc& dc, const std::vector<POINT>& pts, const std::vector<BYTE>& types, bool stroke, bool fill,
                int fillMode) {
  // pts and types must be the same length. The op points at the vectors' storage, which is valid
  // only during PrinterDraw.
  if (pts.empty()) return;
  const BrushObj* b = dc.st.brush.get();
  bool hasBrush = b && b->style != BS_NULL;
  WH_PRN_OP op{};
  op.kind = WH_PRN_PATH;
  op.count = (int)pts.size();
  op.points = pts.data();
  op.types = types.data();
  op.stroke = stroke && !PenIsNull(dc);
  op.fill = fill && hasBrush;
  // An op with neither a usable pen nor a usable brush is dropped.
  if (!op.stroke && !op.fill) return;
  op.fillMode = fillMode;
  op.pen = PenOf(dc);
  op.brush = LOGBRUSH{hasBrush ? b->style : (UINT)BS_NULL,
                      hasBrush ? ResolveColor(dc, b->dcBrush ? dc.st.dcBrush : b->color) : 0,
                      hasBrush ? (ULONG_PTR)b->hatch : 0};
  op.rop2 = dc.st.rop2;
  PrinterDraw(dc, op);
}

static std::vector<POINT> BoxPoints(const RECT& d) {
  // Corners are inclusive pixels, hence the -1 on right and bottom.
  return {{d.left, d.top}, {d.right - 1, d.top}, {d.right - 1, d.bottom - 1}, {d.left, d.bottom - 1}};
}

// Erosion by one pixel in each of the four directions.
static Region Erode(const Region& r) {
  // Keeps pixels whose four neighbours all lie in r. For example, a 5x5 square erodes to 3x3.
  Region out = r;
  const int off[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (auto& o : off) {
    Region m = r;
    m.Offset(o[0], o[1]);
    out = out.And(m);
  }
  return out;
}

// Ellipses and rounded rectangles: an outer region around the pen's centre
// line, eroded by the pen's width for the interior.
static void DrawRounded(Dc& dc, RECT d, bool ellipse, int cw, int ch) {
  auto shape = [&](int l, int t, int r, int b) {
    return ellipse ? Region::Ellipse(l, t, r, b) : Region::RoundRect(l, t, r, b, cw, ch);
  };
  // With no pen, only the interior of the inclusive box is filled.
  if (PenIsNull(dc)) {
    Region fill = shape(d.left, d.top, d.right - 1, d.bottom - 1);
    PaintRegion(dc, fill, BrushPaint(dc, dc.st.brush.get()), dc.st.rop2);
    return;
  }
  int w = PenWidth(dc, *dc.st.pen);
  // An inside-frame pen is capped at half the smaller side so the erosions don't consume the whole
  // shape.
  if (dc.st.pen->Dash() == PS_INSIDEFRAME) w = std::min<int>(w, std::min(d.right - d.left, d.bottom - d.top) / 2);
  int grow = dc.st.pen->Dash() == PS_INSIDEFRAME ? 0 : 1;
  // Other pens grow the shape outward around the box edge. For example, w=5 extends 2 each way,
  // and w=4 extends 2 left/top and 1 right/bottom.
  Region outer = shape(d.left - grow * (w / 2), d.top - grow * (w / 2), d.right + grow * ((w - 1) / 2),
                       d.bottom + grow * ((w - 1) / 2));
  Region inner = outer;
  // Eroding w times leaves a border exactly w pixels deep for the pen, with the rest filled by the
  // brush.
  for (int i = 0; i < w; ++i) inner = Erode(inner);
  PaintRegion(dc, inner, BrushPaint(dc, dc.st.brush.get()), dc.st.rop2);
  PaintRegion(dc, outer.Diff(inner), PenPaint(dc), dc.st.rop2);
}

// An elliptic outline as a polygon for printer paths.
static std::vector<POINT> EllipsePoints(const RECT& d) {
  std::vector<POINT> pts;
  double cx = (d.left + d.right) / 2.0, cy = (d.top + d.bottom) / 2.0;
  double a = (d.right - d.left) / 2.0, b = (d.bottom - d.top) / 2.0;
  // Sixty-four vertices at even angles around the box centre, rounded to pixels.
  for (int i = 0; i < 64; ++i) {
    double t = i * 6.283185307179586 / 64;
    pts.push_back(POINT{(LONG)std::lround(cx + a * std::cos(t)), (LONG)std::lround(cy + b * std::sin(t))});
  }
  return pts;
}

std::vector<POINT> ToDevicePoints(const Dc& dc, const POINT* p, int n) {
  // A negative count gives an empty list.
  std::vector<POINT> out((size_t)std::max(n, 0));
  for (int i = 0; i < n; ++i) out[(size_t)i] = ToDevice(dc, p[i]);
  return out;
}

Region LogicalRegionToDevice(const Dc& dc, const Region& r) {
  // Regions are only shifted to where logical (0,0) lands, never scaled by the mapping mode.
  Region out = r;
  POINT o = ToDevice(dc, POINT{0, 0});
  out.Offset(o.x, o.y);
  return out;
}

HBRUSH BrushArg(HBRUSH brush) {
  // FillRect and friends take a system colour index + 1 in place of a brush.
  uintptr_t v = (uintptr_t)brush;
  // Other values pass through unchanged as brush handles.
  if (v > 0 && v <= 31) return GetSysColorBrush((int)v - 1);
  return brush;
}

}  // namespace wh::gdi

using namespace wh::gdi;

// The common start of a closed shape over the device box `d`: nothing to
// draw for an empty box; under BeginPath the `outline` goes into the path;
// a printer DC records the `printed` outline. Answers whether the shape is
// done, otherwise it is painted on the surface.
template <class Outline, class Printed>
static bool ShapeDone(Dc& dc, const RECT& d, Outline outline, Printed printed) {
  // A box with zero width or height draws nothing and counts as done.
  if (d.right - d.left < 1 || d.bottom - d.top < 1) return true;
  if (dc.pathState == 1) {
    PathPolygon(dc, outline());
    return true;
  }
  if (dc.printer) {
    RecordFigures(dc, {printed()}, true, true, true, ALTERNATE);
    return true;
  }
  return false;
}

// Like DC_OR, but information DCs are refused, and a DrawScope lives until the function returns.
#define DRAW_DC(h)                                     \
  std::lock_guard<std::recursive_mutex> lock_(Lock()); \
  auto dc = FindDc(h);                                 \
  if (!dc || dc->type == Dc::Type::Info) return FALSE; \
  DrawScope scope_(*dc)

WH_BEGIN_C

WH_EXPORT BOOL WINAPI MoveToEx(HDC h, int x, int y, LPPOINT old) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = FindDc(h);
  if (!dc) return FALSE;
  if (old) *old = dc->st.cur;
  // The current position is kept in logical units. Inside a path, the move also starts a new
  // subpath at its device point.
  dc->st.cur = POINT{x, y};
  if (dc->pathState == 1) PathMoveTo(*dc, ToDevice(*dc, dc->st.cur));
  return TRUE;
}

WH_EXPORT BOOL WINAPI GetCurrentPositionEx(HDC h, LPPOINT out) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = FindDc(h);
  if (!dc || !out) return FALSE;
  *out = dc->st.cur;
  return TRUE;
}

// Points arrive in device coordinates. A path takes precedence over a printer, which takes
// precedence over raster drawing; a null pen succeeds without drawing.
static BOOL PolylineImpl(Dc& dc, std::vector<POINT> pts) {
  if (dc.pathState == 1) {
    PathPolyline(dc, pts);
    return TRUE;
  }
  if (dc.printer) {
    RecordFigures(dc, {pts}, false, true, false, ALTERNATE);
    return TRUE;
  }
  if (PenIsNull(dc)) return TRUE;
  Region gaps;
  Region on = StrokePoints(dc, *dc.st.pen, pts, false, &gaps);
  PaintStroke(dc, on, gaps);
  return TRUE;
}

WH_EXPORT BOOL WINAPI LineTo(HDC h, int x, int y) {
  DRAW_DC(h);
  // The current position moves before drawing. The end pixel is left out for one-pixel pens, so
  // joined LineTo calls don't overlap.
  std::vector<POINT> pts{ToDevice(*dc, dc->st.cur), ToDevice(*dc, POINT{x, y})};
  dc->st.cur = POINT{x, y};
  return PolylineImpl(*dc, pts);
}

WH_EXPORT BOOL WINAPI Polyline(HDC h, const POINT* points, int count) {
  if (!points || count < 2) return FALSE;
  DRAW_DC(h);
  return PolylineImpl(*dc, ToDevicePoints(*dc, points, count));
}

WH_EXPORT BOOL WINAPI PolylineTo(HDC h, const POINT* points, DWORD count) {
  if (!points || count < 1) return FALSE;
  DRAW_DC(h);
  std::vector<POINT> pts{ToDevice(*dc, dc->st.cur)};
  for (DWORD i = 0; i < count; ++i) pts.push_back(ToDevice(*dc, points[i]));
  // The current position becomes the last point in logical units.
  dc->st.cur = points[count - 1];
  return PolylineImpl(*dc, pts);
}

WH_EXPORT BOOL WINAPI PolyPolyline(HDC h, const POINT* points, const DWORD* counts, DWORD n) {
  if (!points || !counts) return FALSE;
  DRAW_DC(h);
  // Each polyline is drawn on its own, so dash patterns restart. A count below 2 stops with FALSE
  // after the earlier polylines are already drawn.
  for (DWORD i = 0; i < n; ++i) {
    if (counts[i] < 2) return FALSE;
    PolylineImpl(*dc, ToDevicePoints(*dc, points, (int)counts[i]));
    points += counts[i];
  }
  return TRUE;
}

static BOOL PolygonImpl(Dc& dc, const POINT* points, const INT* counts, int polygons) {
  std::vector<std::vector<POINT>> figures;
  std::vector<POINT> all;
  std::vector<int> n;
  const POINT* p = points;
  // All counts are checked before anything is drawn. all holds every vertex in order for the
  // combined fill of Region::Polygon.
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 2) return FALSE;
    figures.push_back(ToDevicePoints(dc, p, counts[i]));
    all.insert(all.end(), figures.back().begin(), figures.back().end());
    n.push_back(counts[i]);
    p += counts[i];
  }
  if (dc.pathState == 1) {
    for (auto& f : figures) PathPolygon(dc, f);
    return TRUE;
  }
  if (dc.printer) {
    RecordFigures(dc, figures, true, true, true, dc.st.polyFill);
    return TRUE;
  }
  Region interior = Region::Polygon(all.data(), n.data(), (int)n.size(), dc.st.polyFill, true);
  StrokeAndFill(dc, figures, &interior, true);
  return TRUE;
}

WH_EXPORT BOOL WINAPI Polygon(HDC h, const POINT* points, int count) {
  if (!points || count < 2) return FALSE;
  DRAW_DC(h);
  return PolygonImpl(*dc, points, &count, 1);
}

WH_EXPORT BOOL WINAPI PolyPolygon(HDC h, const POINT* points, const INT* counts, int polygons) {
  if (!points || !counts || polygons < 1) return FALSE;
  DRAW_DC(h);
  return PolygonImpl(*dc, points, counts, polygons);
}

WH_EXPORT BOOL WINAPI Rectangle(HDC h, int left, int top, int right, int bottom) {
  DRAW_DC(h);
  RECT d = RectToDevice(*dc, RECT{left, top, right, bottom});
  auto box = [&] { return BoxPoints(d); };
  // In a path the inclusive corners are used; the printer receives the box extended by one so its
  // corners land on the exclusive bounds.
  if (ShapeDone(*dc, d, box, [&] { return BoxPoints(RECT{d.left, d.top, d.right + 1, d.bottom + 1}); })) return TRUE;
  if (PenIsNull(*dc)) {
    // Without a pen the fill stops one pixel short on the right and bottom, as on Windows.
    PaintRegion(*dc, Region(RECT{d.left, d.top, d.right - 1, d.bottom - 1}), BrushPaint(*dc, dc->st.brush.get()),
                dc->st.rop2);
    return TRUE;
  }
  RECT path = d;
  if (dc->st.pen->Dash() == PS_INSIDEFRAME) {
    int w = PenWidth(*dc, *dc->st.pen);
    // An inside-frame pen moves the centre line inward. For example, w=3 insets it by 1, so the
    // 3-pixel stroke ends on the box edge. If the inset collapses the box, the full box is used.
    path = RECT{d.left + w / 2, d.top + w / 2, d.right - (w - 1) / 2, d.bottom - (w - 1) / 2};
    if (path.right <= path.left || path.bottom <= path.top) path = d;
  }
  // The fill covers the whole box; StrokeAndFill removes the outline's pixels from it.
  Region interior(d);
  StrokeAndFill(*dc, {BoxPoints(path)}, &interior, true);
  return TRUE;
}

WH_EXPORT BOOL WINAPI Ellipse(HDC h, int left, int top, int right, int bottom) {
  DRAW_DC(h);
  RECT d = RectToDevice(*dc, RECT{left, top, right, bottom});
  auto outline = [&] { return EllipsePoints(d); };
  if (ShapeDone(*dc, d, outline, outline)) return TRUE;
  DrawRounded(*dc, d, true, 0, 0);
  return TRUE;
}

WH_EXPORT BOOL WINAPI RoundRect(HDC h, int left, int top, int right, int bottom, int cw, int ch) {
  DRAW_DC(h);
  RECT d = RectToDevice(*dc, RECT{left, top, right, bottom});
  auto box = [&] { return BoxPoints(d); };
  if (ShapeDone(*dc, d, box, box)) return TRUE;
  // Corner sizes scale with the mapping mode, like the box.
  DrawRounded(*dc, d, false, ScaleX(*dc, cw), ScaleY(*dc, ch));
  return TRUE;
}

WH_EXPORT int WINAPI FillRect(HDC h, const RECT* rect, HBRUSH brush) {
  if (!rect) return FALSE;
  DRAW_DC(h);
  auto b = Find<BrushObj>(BrushArg(brush));
  if (!b) return FALSE;
  RECT d = RectToDevice(*dc, *rect);
  // For printers, the brush and a null pen are swapped in only while recording, then the DC's own
  // objects are put back.
  if (dc->printer) {
    auto saved = dc->st.brush;
    dc->st.brush = b;
    auto pen = dc->st.pen;
    dc->st.pen = StockPen(NULL_PEN);
    RecordFigures(*dc, {BoxPoints(RECT{d.left, d.top, d.right + 1, d.bottom + 1})}, true, false, true, ALTERNATE);
    dc->st.brush = saved, dc->st.pen = pen;
    return TRUE;
  }
  // The fill always copies the brush, ignoring the DC's ROP2 mode.
  PaintRegion(*dc, Region(d), BrushPaint(*dc, b.get()), R2_COPYPEN);
  return TRUE;
}

WH_EXPORT int WINAPI FrameRect(HDC h, const RECT* rect, HBRUSH brush) {
  if (!rect) return FALSE;
  DRAW_DC(h);
  auto b = Find<BrushObj>(BrushArg(brush));
  if (!b) return FALSE;
  RECT d = RectToDevice(*dc, *rect);
  if (d.right <= d.left || d.bottom <= d.top) return TRUE;
  // A one-pixel frame is the box minus its one-pixel inset; an empty box draws nothing but
  // succeeds.
  Region ring = Region(d).Diff(Region(RECT{d.left + 1, d.top + 1, d.right - 1, d.bottom - 1}));
  PaintRegion(*dc, ring, BrushPaint(*dc, b.get()), R2_COPYPEN);
  return TRUE;
}

WH_EXPORT BOOL WINAPI InvertRect(HDC h, const RECT* rect) {
  if (!rect) return FALSE;
  DRAW_DC(h);
  // R2_NOT inverts the destination, so the colour given is irrelevant.
  PaintRegion(*dc, Region(RectToDevice(*dc, *rect)), SolidPaint(*dc, 0), R2_NOT);
  return TRUE;
}

// A dotted frame inverted pixel by pixel: drawing it twice restores the pixels.
WH_EXPORT BOOL WINAPI DrawFocusRect(HDC h, const RECT* rect) {
  if (!rect) return FALSE;
  DRAW_DC(h);
  Surface* t = dc->Target();
  // With no raster target there is nothing to invert.
  if (!t) return TRUE;
  RECT d = RectToDevice(*dc, *rect);
  Region ring = Region(d).Diff(Region(RECT{d.left + 1, d.top + 1, d.right - 1, d.bottom - 1}));
  POINT o = DeviceToTarget(*dc);
  ring.Offset(o.x, o.y);
  // Clipping is applied here by hand because the pixels are written directly rather than through
  // PaintRegion.
  ring = ring.And(EffectiveClip(*dc));
  for (const RECT& q : ring.Rects())
    for (int y = q.top; y < q.bottom; ++y)
      for (int x = q.left; x < q.right; ++x)
        if (((x - o.x - d.left + y - o.y - d.top) & 1) == 0) t->Set(x, y, ~t->Get(x, y) & 0xFFFFFF);
  return TRUE;
}

WH_EXPORT BOOL WINAPI FillRgn(HDC h, HRGN region, HBRUSH brush) {
  DRAW_DC(h);
  Region* r = RegionOf(region);
  auto b = Find<BrushObj>(BrushArg(brush));
  if (!r || !b) return FALSE;
  // The region is moved to device coordinates, and the brush is copied regardless of ROP2.
  PaintRegion(*dc, LogicalRegionToDevice(*dc, *r), BrushPaint(*dc, b.get()), R2_COPYPEN);
  return TRUE;
}

WH_EXPORT BOOL WINAPI PaintRgn(HDC h, HRGN region) {
  DRAW_DC(h);
  Region* r = RegionOf(region);
  if (!r) return FALSE;
  // Unlike FillRgn, the selected brush and the DC's ROP2 mode are used.
  PaintRegion(*dc, LogicalRegionToDevice(*dc, *r), BrushPaint(*dc, dc->st.brush.get()), dc->st.rop2);
  return TRUE;
}

WH_EXPORT BOOL WINAPI InvertRgn(HDC h, HRGN region) {
  DRAW_DC(h);
  Region* r = RegionOf(region);
  if (!r) return FALSE;
  PaintRegion(*dc, LogicalRegionToDevice(*dc, *r), SolidPaint(*dc, 0), R2_NOT);
  return TRUE;
}

WH_EXPORT BOOL WINAPI FrameRgn(HDC h, HRGN region, HBRUSH brush, int w, int ht) {
  DRAW_DC(h);
  Region* r = RegionOf(region);
  auto b = Find<BrushObj>(BrushArg(brush));
  if (!r || !b || w < 1 || ht < 1) return FALSE;
  // The inner part keeps pixels that stay inside after shifts of w sideways and ht vertically. For
  // example, a 10x10 square with w=2 and ht=1 leaves a ring 2 pixels wide at the sides and 1 pixel
  // tall at top and bottom. The widths are not scaled by the mapping mode.
  Region inner = *r;
  for (int dx : {-w, w}) {
    Region m = *r;
    m.Offset(dx, 0);
    inner = inner.And(m);
  }
  for (int dy : {-ht, ht}) {
    Region m = *r;
    m.Offset(0, dy);
    inner = inner.And(m);
  }
  PaintRegion(*dc, LogicalRegionToDevice(*dc, r->Diff(inner)), BrushPaint(*dc, b.get()), R2_COPYPEN);
  return TRUE;
}

WH_END_C
