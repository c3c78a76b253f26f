// The GDI's shared internals and the interface the window system draws
// through: surfaces, the region engine, the object table and DCs over a
// surface with a device origin and a visible region.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kernel/internal.h"
#include "winhost/gdi.h"

namespace wh::gdi {

// ---- pixels ----
// Surface pixels are 0x00RRGGBB (the byte order of a 32-bit DIB).
inline uint32_t ToPixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF ToColor(uint32_t p) { return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16); }

// A 32-bpp top-down pixel buffer: a window's (top-level) surface, the screen,
// or the storage of a bitmap.
struct Surface {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // width * height, row by row from the top

  uint32_t* Row(int y) { return pixels.data() + (size_t)y * (size_t)width; }
  const uint32_t* Row(int y) const { return pixels.data() + (size_t)y * (size_t)width; }
  uint32_t Get(int x, int y) const { return Row(y)[x]; }
  void Set(int x, int y, uint32_t p) { Row(y)[x] = p; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};
std::shared_ptr<Surface> SurfaceCreate(int width, int height, uint32_t fill = 0x00FFFFFF);
// Keeps the pixels of the common top-left part; new pixels get `fill`.
void SurfaceResize(Surface& surface, int width, int height, uint32_t fill = 0x00FFFFFF);
// PNG of a rectangle of the surface (NULL: all); false when it cannot be written.
bool WritePng(const Surface& surface, const RECT* rect, const std::string& linuxPath);

// ---- regions ----
// A region as y-x banded rectangles: sorted by top then left, bands that do
// not overlap, rectangles of a band sharing top and bottom, not touching
// each other, and no two adjacent bands with the same spans (so equal areas
// have equal rectangle lists).
class Region {
 public:
  Region() = default;
  explicit Region(const RECT& r);
  static Region FromRect(int left, int top, int right, int bottom);
  static Region Ellipse(int left, int top, int right, int bottom);
  static Region RoundRect(int left, int top, int right, int bottom, int w, int h);
  // Pixels whose centre is inside by the fill rule. With `onPixels`, vertices
  // are pixel centres and pixels on an edge are in (the fill of a drawn
  // polygon, which then meets its outline).
  static Region Polygon(const POINT* points, const int* counts, int polygons, int fillMode, bool onPixels = false);
  // From spans of single rows (y, x0, x1) in any order; overlaps are merged.
  static Region FromSpans(std::vector<std::array<int, 3>> spans);

  const std::vector<RECT>& Rects() const { return rects_; }
  bool Empty() const { return rects_.empty(); }
  RECT Box() const;
  int Complexity() const { return rects_.empty() ? NULLREGION : rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION; }
  bool Contains(int x, int y) const;
  bool Intersects(const RECT& r) const;
  void Offset(int dx, int dy);
  bool operator==(const Region& other) const;

  static Region Combine(const Region& a, const Region& b, int mode);
  Region And(const Region& b) const { return Combine(*this, b, RGN_AND); }
  Region Or(const Region& b) const { return Combine(*this, b, RGN_OR); }
  Region Diff(const Region& b) const { return Combine(*this, b, RGN_DIFF); }
  // Calls f(x0, x1) for the spans of row y clipped to [x0, x1).
  template <class F>
  void ForSpans(int y, int x0, int x1, F f) const {
    for (const RECT& r : rects_) {
      if (r.top > y) break;
      if (r.bottom <= y) continue;
      int a = r.left > x0 ? r.left : x0;
      int b = r.right < x1 ? r.right : x1;
      if (a < b) f(a, b);
    }
  }

 private:
  std::vector<RECT> rects_;
  friend struct RegionBuilder;
};

// ---- the object table ----
enum class Kind { Pen, Brush, Font, Bitmap, Palette, Region, Dc, Icon };

struct GdiObject {
  explicit GdiObject(Kind k) : kind(k) {}
  virtual ~GdiObject() = default;
  Kind kind;
  bool stock = false;
  int selected = 0;  // number of DCs that have it selected
  HGDIOBJ handle = nullptr;
};

// One lock for all GDI state: objects are shared between threads rarely and
// the calls are short.
std::recursive_mutex& Lock();
HGDIOBJ AddObject(std::shared_ptr<GdiObject> object);
std::shared_ptr<GdiObject> FindObject(HGDIOBJ h);
template <class T>
std::shared_ptr<T> Find(HGDIOBJ h) {
  return std::dynamic_pointer_cast<T>(FindObject(h));
}
bool RemoveObject(HGDIOBJ h);

struct RegionObject : GdiObject {
  RegionObject() : GdiObject(Kind::Region) {}
  Region region;
};
// The region of an HRGN (nullptr for a bad handle).
Region* RegionOf(HRGN h);
// A new HRGN holding `region`.
HRGN NewRegion(const Region& region);

// ---- DCs over surfaces (the window system's side) ----
// A DC that draws on `surface`, with its device point (0, 0) at `origin` in
// the surface and drawing limited to `visible` (surface coordinates; no
// value: the whole surface). It starts with the default state.
HDC CreateSurfaceDC(std::shared_ptr<Surface> surface, POINT origin, const std::optional<Region>& visible);
// A surface DC whose surface `make` gives when something first draws on or
// reads it (the screen's DC, which most callers only measure with).
HDC CreateLazySurfaceDC(std::function<std::shared_ptr<Surface>()> make);
// Moves a DC to another origin or visible region (a window moved, children
// appeared); the DC's own state and clip region stay.
void SetSurfaceDCVisible(HDC dc, POINT origin, const std::optional<Region>& visible);
// Back to the default state (objects, colours, modes, mapping, clip, path).
void ResetDC(HDC dc);
// Frees a DC made by CreateSurfaceDC (its selected objects stay alive).
bool ReleaseSurfaceDC(HDC dc);
// The surface and origin a DC draws on (nullptr for printer and info DCs).
std::shared_ptr<Surface> SurfaceOf(HDC dc, POINT* origin = nullptr);

// The screen's surface, for CreateDC("DISPLAY") (the window system sets it;
// without one such DCs draw on a surface of their own).
void SetScreenSurface(std::shared_ptr<Surface> screen);

// A 1-based classic system colour as a pixel and the system colour table.
COLORREF SysColor(int index);

}  // namespace wh::gdi
