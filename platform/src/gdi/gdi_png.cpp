// PNG files of surfaces, DCs and bitmaps (screenshots).
#include <png.h>

#include <cstdio>

#include "gdi_objects.h"

namespace wh::gdi {

static bool WritePngRaw(const uint32_t* pixels, int width, int height, int stride, const RECT* rect,
                        const std::string& path) {
  // The optional rectangle is clipped to the image; an empty result or null pixels writes no file.
  RECT r{0, 0, width, height};
  if (rect) {
    r.left = std::max<LONG>(rect->left, 0);
    r.top = std::max<LONG>(rect->top, 0);
    r.right = std::min<LONG>(rect->right, width);
    r.bottom = std::min<LONG>(rect->bottom, height);
  }
  if (r.left >= r.right || r.top >= r.bottom || !pixels) return false;
  int w = r.right - r.left, h = r.bottom - r.top;
  std::vector<png_byte> rgb((size_t)w * (size_t)h * 3);
  for (int y = 0; y < h; ++y) {
    // Source rows are stride pixels apart. Red is read from bits 16–23, green from 8–15 and blue
    // from 0–7, and the top byte is dropped.
    const uint32_t* src = pixels + (size_t)(y + r.top) * (size_t)stride + r.left;
    png_byte* row = rgb.data() + (size_t)y * (size_t)w * 3;
    for (int x = 0; x < w; ++x) {
      row[(size_t)x * 3] = (png_byte)(src[x] >> 16);
      row[(size_t)x * 3 + 1] = (png_byte)(src[x] >> 8);
      row[(size_t)x * 3 + 2] = (png_byte)src[x];
    }
  }
  // libpng's simplified interface: no longjmp error handling in our frames.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = (png_uint_32)w;
  image.height = (png_uint_32)h;
  image.format = PNG_FORMAT_RGB;
  // Output rows are packed at w*3 bytes, and a failed write removes any partial file.
  bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), w * 3, nullptr) != 0;
  png_image_free(&image);
  if (!ok) std::remove(path.c_str());
  return ok;
}

bool WritePng(const Surface& s, const RECT* rect, const std::string& path) {
  // Surface pixels are packed, so the stride equals the width.
  return WritePngRaw(s.pixels.data(), s.width, s.height, s.width, rect, path);
}

std::shared_ptr<Surface> SurfaceCreate(int width, int height, uint32_t fill) {
  auto s = std::make_shared<Surface>();
  SurfaceResize(*s, width, height, fill);
  return s;
}

void SurfaceResize(Surface& s, int width, int height, uint32_t fill) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // Negative sizes become 0. An unchanged size returns early, keeping the pixels and ignoring
  // fill.
  if (width == s.width && height == s.height) return;
  std::vector<uint32_t> p((size_t)width * (size_t)height, fill);
  // The overlapping top-left area is copied, and any new area takes fill.
  for (int y = 0; y < std::min(height, s.height); ++y)
    for (int x = 0; x < std::min(width, s.width); ++x) p[(size_t)y * width + x] = s.Get(x, y);
  s.pixels.swap(p);
  s.width = width;
  s.height = height;
}

}  // namespace wh::gdi

using namespace wh::gdi;

WH_BEGIN_C

WH_EXPORT BOOL WINAPI WhGdi_WritePng(const DWORD* pixels, int width, int height, int stride, const RECT* rect,
                                     const char* path) {
  // The stride is counted in pixels and must be at least the width.
  if (!path || width <= 0 || height <= 0 || stride < width) return FALSE;
  return WritePngRaw(pixels, width, height, stride, rect, path);
}

WH_EXPORT BOOL WINAPI WhGdi_WritePngDC(HDC dc, const RECT* rect, const char* path) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto s = SurfaceOf(dc);
  if (!s || !path) return FALSE;
  if (!rect) return WritePng(*s, nullptr, path);
  // The rectangle is in the DC's device coordinates.
  POINT o{0, 0};
  // This second call fetches the DC's origin within its surface, which shifts the rectangle into
  // surface coordinates.
  SurfaceOf(dc, &o);
  RECT r{rect->left + o.x, rect->top + o.y, rect->right + o.x, rect->bottom + o.y};
  return WritePng(*s, &r, path);
}

WH_EXPORT BOOL WINAPI WhGdi_WritePngBitmap(HBITMAP bitmap, const RECT* rect, const char* path) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto b = Find<BitmapObj>(bitmap);
  if (!b || !path) return FALSE;
  b->Pull();
  return WritePng(*b->surface, rect, path);
}

WH_END_C
