// Helpers of the GDI tests: rectangle lists of regions, surface DCs.
#pragma once

#include <string>
#include <vector>

#include "gdi/gdi_internal.h"
#include "winhost_test.h"

namespace gditest {

inline std::string Rects(const wh::gdi::Region& r) {
  std::string s;
  for (const RECT& q : r.Rects()) {
    if (!s.empty()) s += " ";
    s += "(" + std::to_string(q.left) + "," + std::to_string(q.top) + "," + std::to_string(q.right) + "," +
         std::to_string(q.bottom) + ")";
  }
  return s;
}

inline std::string Rects(HRGN h) { return Rects(*wh::gdi::RegionOf(h)); }

// A surface DC on a fresh white surface, freed with the fixture object.
struct SurfaceDc {
  std::shared_ptr<wh::gdi::Surface> surface;
  HDC dc;
  SurfaceDc(int w, int h, POINT origin = {0, 0}, std::optional<wh::gdi::Region> visible = std::nullopt)
      : surface(wh::gdi::SurfaceCreate(w, h, 0x00FFFFFF)), dc(wh::gdi::CreateSurfaceDC(surface, origin, visible)) {}
  ~SurfaceDc() { wh::gdi::ReleaseSurfaceDC(dc); }
  uint32_t At(int x, int y) const { return surface->Get(x, y); }
  // Pixels as text rows: '#' for `ink`, '.' for white, '?' otherwise.
  std::string Picture(uint32_t ink = 0) const {
    std::string s;
    for (int y = 0; y < surface->height; ++y) {
      for (int x = 0; x < surface->width; ++x) {
        uint32_t p = surface->Get(x, y);
        s += p == ink ? '#' : p == 0xFFFFFF ? '.' : '?';
      }
      s += "\n";
    }
    return s;
  }
};

}  // namespace gditest
