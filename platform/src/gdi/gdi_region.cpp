// The region engine: y-x banded rectangle lists, set operations band by
// band, and the HRGN calls.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi_internal.h"

namespace wh::gdi {

using Spans = std::vector<std::pair<int, int>>;  // sorted, disjoint, not touching

// Builds a banded rectangle list band by band, merging a band into the one
// above when they touch and have the same spans.
struct RegionBuilder {
  // The region under construction; its rectangles stay ordered by band top and then by left edge.
  Region out;
  // Index in out.rects_ of the first rectangle of the latest band; it is meaningful only while
  // haveLast is set.
  size_t lastBandStart = 0;
  bool haveLast = false;

  void AddBand(int top, int bottom, const Spans& spans) {
    // An empty band adds nothing. A later band can still merge with the previous one only if it
    // starts exactly at that band's bottom, which the gap prevents.
    if (spans.empty() || top >= bottom) return;
    std::vector<RECT>& r = out.rects_;
    if (haveLast) {
      size_t n = r.size() - lastBandStart;
      // Bands merge only when touching and span-for-span identical. Bands [0,2) and [2,5), both
      // with span (1,4), become the single rectangle (1,0,4,5).
      if (r[lastBandStart].bottom == top && n == spans.size()) {
        bool same = true;
        for (size_t i = 0; i < n && same; ++i)
          same = r[lastBandStart + i].left == spans[i].first && r[lastBandStart + i].right == spans[i].second;
        if (same) {
          for (size_t i = lastBandStart; i < r.size(); ++i) r[i].bottom = bottom;
          return;
        }
      }
    }
    lastBandStart = r.size();
    haveLast = true;
    for (auto& s : spans) r.push_back(RECT{s.first, top, s.second, bottom});
  }
};

static Spans BandSpans(const std::vector<RECT>& rects, int y) {
  Spans s;
  // Rectangles are ordered by top, so the scan stops at the first one starting below y. The spans
  // of the band containing y come out ordered by left.
  for (const RECT& r : rects) {
    if (r.top > y) break;
    if (r.bottom > y) s.emplace_back(r.left, r.right);
  }
  return s;
}

static bool Apply(bool a, bool b, int mode) {
  switch (mode) {
    case RGN_AND: return a && b;
    case RGN_OR: return a || b;
    case RGN_XOR: return a != b;
    case RGN_DIFF: return a && !b;
    default: return a;
  }
}

// The x axis is cut at every span edge, the mode is evaluated on each interval, and adjacent kept
// intervals are joined. For a = (0,10) and b = (5,15) under RGN_DIFF, the cuts 0,5,10,15 keep only
// [0,5).
static Spans CombineSpans(const Spans& a, const Spans& b, int mode) {
  std::vector<int> xs;
  xs.reserve((a.size() + b.size()) * 2);
  for (auto& s : a) xs.push_back(s.first), xs.push_back(s.second);
  for (auto& s : b) xs.push_back(s.first), xs.push_back(s.second);
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  Spans out;
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    int x = xs[i];
    while (ia < a.size() && a[ia].second <= x) ++ia;
    while (ib < b.size() && b[ib].second <= x) ++ib;
    bool inA = ia < a.size() && a[ia].first <= x;
    bool inB = ib < b.size() && b[ib].first <= x;
    if (!Apply(inA, inB, mode)) continue;
    if (!out.empty() && out.back().second == x)
      out.back().second = xs[i + 1];
    else
      out.emplace_back(x, xs[i + 1]);
  }
  return out;
}

Region::Region(const RECT& r) {
  if (r.left < r.right && r.top < r.bottom) rects_.push_back(r);
}

Region Region::FromRect(int left, int top, int right, int bottom) {
  // Windows orders the corners of a rectangle region.
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  return Region(RECT{left, top, right, bottom});
}

// The top comes from the first rectangle alone, since band order gives it the smallest top. An
// empty region yields an all-zero box.
RECT Region::Box() const {
  if (rects_.empty()) return RECT{0, 0, 0, 0};
  RECT b = rects_.front();
  for (const RECT& r : rects_) {
    b.left = std::min(b.left, r.left);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

bool Region::Contains(int x, int y) const {
  for (const RECT& r : rects_) {
    // The scan stops at the first rectangle below y; right and bottom edges are exclusive.
    if (r.top > y) break;
    if (y < r.bottom && x >= r.left && x < r.right) return true;
  }
  return false;
}

bool Region::Intersects(const RECT& q) const {
  if (q.left >= q.right || q.top >= q.bottom) return false;
  for (const RECT& r : rects_) {
    if (r.top >= q.bottom) break;
    if (r.bottom > q.top && r.left < q.right && r.right > q.left) return true;
  }
  return false;
}

void Region::Offset(int dx, int dy) {
  for (RECT& r : rects_) r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
}

bool Region::operator==(const Region& o) const {
  // Rectangle lists are compared field by field, so two regions are equal only when their banded
  // forms match exactly.
  if (rects_.size() != o.rects_.size()) return false;
  for (size_t i = 0; i < rects_.size(); ++i)
    if (std::memcmp(&rects_[i], &o.rects_[i], sizeof(RECT)) != 0) return false;
  return true;
}

Region Region::Combine(const Region& a, const Region& b, int mode) {
  // RGN_COPY returns a and ignores b. The later shortcuts return an operand when the other is
  // empty and the mode allows it.
  if (mode == RGN_COPY) return a;
  if (mode == RGN_AND && (a.Empty() || b.Empty())) return Region();
  if (b.Empty() && (mode == RGN_OR || mode == RGN_XOR || mode == RGN_DIFF)) return a;
  if (a.Empty() && (mode == RGN_OR || mode == RGN_XOR)) return b;
  std::vector<int> ys;
  for (const RECT& r : a.rects_) ys.push_back(r.top), ys.push_back(r.bottom);
  for (const RECT& r : b.rects_) ys.push_back(r.top), ys.push_back(r.bottom);
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  RegionBuilder builder;
  // Each slab between consecutive distinct tops and bottoms has constant spans in both regions, so
  // one combination per slab suffices. Slabs whose result is empty are dropped by AddBand.
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    Spans sa = BandSpans(a.rects_, ys[i]);
    Spans sb = BandSpans(b.rects_, ys[i]);
    builder.AddBand(ys[i], ys[i + 1], CombineSpans(sa, sb, mode));
  }
  return std::move(builder.out);
}

Region Region::FromSpans(std::vector<std::array<int, 3>> spans) {
  // Each (y, x0, x1) triple is one pixel row. After sorting, overlapping or touching spans in a
  // row merge, empty spans are skipped, and each row becomes a one-pixel band that AddBand joins
  // with identical rows above.
  std::sort(spans.begin(), spans.end());
  RegionBuilder builder;
  size_t i = 0;
  while (i < spans.size()) {
    int y = spans[i][0];
    Spans row;
    for (; i < spans.size() && spans[i][0] == y; ++i) {
      int x0 = spans[i][1], x1 = spans[i][2];
      if (x0 >= x1) continue;
      if (!row.empty() && x0 <= row.back().second)
        row.back().second = std::max(row.back().second, x1);
      else
        row.emplace_back(x0, x1);
    }
    builder.AddBand(y, y + 1, row);
  }
  return std::move(builder.out);
}

// The span of row y (pixel centres at y + 0.5) of the ellipse inscribed in
// the box; rounding the exact half-width keeps small dots symmetrical.
static bool EllipseRow(double l, double t, double r, double b, int y, int& x0, int& x1) {
  // Example: a box from 0 to 4 on both axes has centre 2 and radii 2. Row 0 gives dy = (0.5−2)/2 =
  // −0.75 and dx = 2·√(1−0.5625) ≈ 1.32, so the span is lround(0.68) = 1 to lround(3.32) = 3.
  double cx = (l + r) / 2, cy = (t + b) / 2, a = (r - l) / 2, bb = (b - t) / 2;
  if (a <= 0 || bb <= 0) return false;
  double dy = (y + 0.5 - cy) / bb;
  // A row whose centre lies on or beyond the ellipse's top or bottom has no span.
  if (dy <= -1 || dy >= 1) return false;
  double dx = a * std::sqrt(1 - dy * dy);
  x0 = (int)std::lround(cx - dx);
  x1 = (int)std::lround(cx + dx);
  return x0 < x1;
}

Region Region::Ellipse(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  std::vector<std::array<int, 3>> spans;
  for (int y = top; y < bottom; ++y) {
    int x0, x1;
    if (EllipseRow(left, top, right, bottom, y, x0, x1)) spans.push_back({y, x0, x1});
  }
  return FromSpans(std::move(spans));
}

Region Region::RoundRect(int left, int top, int right, int bottom, int w, int h) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // Corner sizes are clamped to the box. Below 2 in either direction there are no corners, and a
  // plain rectangle results.
  w = std::min(std::abs(w), right - left);
  h = std::min(std::abs(h), bottom - top);
  if (w < 2 || h < 2) return FromRect(left, top, right, bottom);
  std::vector<std::array<int, 3>> spans;
  // Rows in the top or bottom ht take the span of the matching row of a w×h ellipse, split between
  // the left and right corners; rows between use the full width. For bottom rows, y = bottom−1
  // maps to ellipse row h−1.
  int ht = h / 2;
  for (int y = top; y < bottom; ++y) {
    int x0 = left, x1 = right;
    int ey = -1;
    if (y < top + ht)
      ey = y - top;
    else if (y >= bottom - ht)
      ey = h - (bottom - y);
    if (ey >= 0) {
      int a0, a1;
      // A corner row whose ellipse span is empty is left out of the region entirely.
      if (!EllipseRow(0, 0, w, h, ey, a0, a1)) continue;
      x0 = left + a0;
      // The right corner mirrors the left: it ends w − a1 short of the box's right edge.
      x1 = right - (w - a1);
    }
    spans.push_back({y, x0, x1});
  }
  return FromSpans(std::move(spans));
}

// Scanline fill at pixel centres: a pixel is inside when its centre is
// inside by the fill rule.
Region Region::Polygon(const POINT* points, const int* counts, int polygons, int fillMode, bool onPixels) {
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
  };
  std::vector<Edge> edges;
  int minY = INT32_MAX, maxY = INT32_MIN;
  const POINT* p = points;
  for (int k = 0; k < polygons; ++k) {
    int n = counts[k];
    for (int i = 0; i < n; ++i) {
      // Edges are stored top to bottom, with dir +1 for downward and −1 for upward edges.
      // Horizontal edges cross no sample and are dropped, though their y still bounds the scan.
      POINT a = p[i], b = p[(i + 1) % n];
      minY = std::min<int>(minY, a.y);
      maxY = std::max<int>(maxY, a.y);
      if (a.y == b.y) continue;
      if (a.y < b.y)
        edges.push_back({(double)a.x, (double)a.y, (double)b.x, (double)b.y, 1});
      else
        edges.push_back({(double)b.x, (double)b.y, (double)a.x, (double)a.y, -1});
    }
    p += n;
  }
  std::vector<std::array<int, 3>> spans;
  std::vector<std::pair<double, int>> xs;
  // With onPixels, sampling is at integer y through maxY, and x ranges become inclusive so pixels
  // touching an edge count. Otherwise samples sit at pixel centres.
  double half = onPixels ? 0 : 0.5;
  for (int y = minY; y < maxY + (onPixels ? 1 : 0); ++y) {
    double cy = y + half;
    xs.clear();
    for (const Edge& e : edges) {
      // Edges are half-open in y, so a vertex shared by two edges is counted once.
      if (cy < e.y0 || cy >= e.y1) continue;
      xs.emplace_back(e.x0 + (cy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir);
    }
    std::sort(xs.begin(), xs.end());
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      // ALTERNATE counts crossings and WINDING sums directions. With xs = {(2,+1),(8,−1)}, the
      // interval [2,8) has wind 1 and is filled under either rule.
      wind += fillMode == WINDING ? xs[i].second : 1;
      bool inside = fillMode == WINDING ? wind != 0 : (wind & 1) != 0;
      if (!inside) continue;
      // Pixel x is inside when x + 0.5 lies in [xa, xb) (x in [xa, xb] on pixels).
      int x0 = (int)std::ceil(xs[i].first - half);
      // For xa = 2.0 and xb = 8.0, the centre rule gives pixels 2..7 (ceil(1.5) to ceil(7.5)),
      // while onPixels gives 2..8 (ceil(2) to floor(8)+1).
      int x1 = onPixels ? (int)std::floor(xs[i + 1].first) + 1 : (int)std::ceil(xs[i + 1].first - half);
      if (x0 < x1) spans.push_back({y, x0, x1});
    }
  }
  return FromSpans(std::move(spans));
}

// ---- HRGN ----

Region* RegionOf(HRGN h) {
  auto o = Find<RegionObject>(h);
  return o ? &o->region : nullptr;  // the table keeps the object alive
}

HRGN NewRegion(const Region& region) {
  auto o = std::make_shared<RegionObject>();
  o->region = region;
  return (HRGN)AddObject(o);
}

}  // namespace wh::gdi

using namespace wh::gdi;

WH_BEGIN_C

WH_EXPORT HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom) {
  return NewRegion(Region::FromRect(left, top, right, bottom));
}
WH_EXPORT HRGN WINAPI CreateRectRgnIndirect(const RECT* r) {
  if (!r) return nullptr;
  return CreateRectRgn(r->left, r->top, r->right, r->bottom);
}
WH_EXPORT HRGN WINAPI CreateEllipticRgn(int left, int top, int right, int bottom) {
  return NewRegion(Region::Ellipse(left, top, right, bottom));
}
WH_EXPORT HRGN WINAPI CreateEllipticRgnIndirect(const RECT* r) {
  if (!r) return nullptr;
  return CreateEllipticRgn(r->left, r->top, r->right, r->bottom);
}
WH_EXPORT HRGN WINAPI CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h) {
  return NewRegion(Region::RoundRect(left, top, right, bottom, w, h));
}
WH_EXPORT HRGN WINAPI CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  // At least 2 points and a known fill mode are required; count also serves as the one-element
  // count array.
  if (!points || count < 2 || (fillMode != ALTERNATE && fillMode != WINDING)) return nullptr;
  return NewRegion(Region::Polygon(points, &count, 1, fillMode));
}

WH_EXPORT int WINAPI CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Region* d = RegionOf(dest);
  Region* ra = RegionOf(a);
  // Under RGN_COPY the second handle is never looked up, so b may be anything.
  Region* rb = mode == RGN_COPY ? ra : RegionOf(b);
  if (!d || !ra || !rb || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  *d = Region::Combine(*ra, *rb, mode);
  return d->Complexity();
}

WH_EXPORT int WINAPI OffsetRgn(HRGN region, int dx, int dy) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Region* r = RegionOf(region);
  if (!r) return ERROR;
  r->Offset(dx, dy);
  return r->Complexity();
}

WH_EXPORT BOOL WINAPI PtInRegion(HRGN region, int x, int y) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Region* r = RegionOf(region);
  return r && r->Contains(x, y);
}

WH_EXPORT BOOL WINAPI RectInRegion(HRGN region, const RECT* rect) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Region* r = RegionOf(region);
  if (!r || !rect) return FALSE;
  RECT q = *rect;
  // The query rectangle is normalized like the region constructors do, and an empty one never
  // intersects.
  if (q.left > q.right) std::swap(q.left, q.right);
  if (q.top > q.bottom) std::swap(q.top, q.bottom);
  return r->Intersects(q);
}

WH_EXPORT int WINAPI GetRgnBox(HRGN region, LPRECT out) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Region* r = RegionOf(region);
  if (!r || !out) return ERROR;
  *out = r->Box();
  return r->Complexity();
}

WH_EXPORT BOOL WINAPI EqualRgn(HRGN a, HRGN b) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Region* ra = RegionOf(a);
  Region* rb = RegionOf(b);
  if (!ra || !rb) return ERROR;
  return *ra == *rb;
}

WH_EXPORT BOOL WINAPI SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Region* r = RegionOf(region);
  if (!r) return FALSE;
  *r = Region::FromRect(left, top, right, bottom);
  return TRUE;
}

WH_EXPORT DWORD WINAPI GetRegionData(HRGN region, DWORD size, LPRGNDATA out) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Region* r = RegionOf(region);
  if (!r) return 0;
  // The size is the header plus one RECT per band rectangle. A null buffer gets this size back,
  // and a buffer too small gets 0.
  DWORD need = (DWORD)(sizeof(RGNDATAHEADER) + r->Rects().size() * sizeof(RECT));
  if (!out) return need;
  if (size < need) return 0;
  out->rdh.dwSize = sizeof(RGNDATAHEADER);
  out->rdh.iType = 1;  // RDH_RECTANGLES
  out->rdh.nCount = (DWORD)r->Rects().size();
  out->rdh.nRgnSize = (DWORD)(r->Rects().size() * sizeof(RECT));
  out->rdh.rcBound = r->Box();
  // Rectangles are copied in banded order, which is the order callers of GetRegionData expect for
  // RDH_RECTANGLES.
  if (!r->Rects().empty()) std::memcpy(out->Buffer, r->Rects().data(), out->rdh.nRgnSize);
  return need;
}

WH_END_C
