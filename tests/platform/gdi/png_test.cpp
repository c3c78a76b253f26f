// PNG files of surfaces, read back with libpng.
#include <png.h>

#include <cstdio>

#include "gdi_test_util.h"

namespace {

class PngTest : public WinhostTest {};

// Reads an RGB PNG into 0x00RRGGBB pixels.
bool ReadPng(const std::string& path, int& w, int& h, std::vector<uint32_t>& out) {
  // Binary mode; a missing file returns false before libpng is touched.
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by longjmp to this point, set before any reading; the handler frees both
  // structs and closes the file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  w = (int)png_get_image_width(png, info);
  h = (int)png_get_image_height(png, info);
  // A wrong colour type or depth is recorded as a test failure, but reading goes on.
  EXPECT_EQ(PNG_COLOR_TYPE_RGB, png_get_color_type(png, info));
  EXPECT_EQ(8, png_get_bit_depth(png, info));
  // One row holds 3 bytes per pixel, packed below into R << 16 | G << 8 | B.
  std::vector<png_byte> row((size_t)w * 3);
  out.clear();
  for (int y = 0; y < h; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (int x = 0; x < w; ++x)
      out.push_back((uint32_t)row[x * 3] << 16 | (uint32_t)row[x * 3 + 1] << 8 | row[x * 3 + 2]);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

TEST_F(PngTest, SurfaceRoundTrip) {
  auto s = wh::gdi::SurfaceCreate(7, 3, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) s->Set(x, y, (uint32_t)(x * 30) << 16 | (uint32_t)(y * 90) << 8 | (x + y));
  std::string path = RootDir() + "/shot.png";
  // A null rectangle writes the whole surface.
  ASSERT_TRUE(wh::gdi::WritePng(*s, nullptr, path));
  int w, h;
  std::vector<uint32_t> px;
  ASSERT_TRUE(ReadPng(path, w, h, px));
  EXPECT_EQ(7, w);
  EXPECT_EQ(3, h);
  // The whole vector is compared, so rows must come back top row first, left to right.
  EXPECT_EQ(s->pixels, px);
}

TEST_F(PngTest, RectangleOfADc) {
  // Origin (2,3): device (x,y) is surface (x + 2, y + 3).
  gditest::SurfaceDc s(10, 10, POINT{2, 3});
  s.surface->Set(2 + 1, 3 + 1, 0x00FF0000);  // device (1, 1)
  std::string path = RootDir() + "/part.png";
  RECT r{1, 1, 4, 3};
  // The rectangle is in device units: 4 - 1 = 3 columns by 3 - 1 = 2 rows, with px[0] at device
  // (1,1).
  ASSERT_TRUE(WhGdi_WritePngDC(s.dc, &r, path.c_str()));
  int w, h;
  std::vector<uint32_t> px;
  ASSERT_TRUE(ReadPng(path, w, h, px));
  EXPECT_EQ(3, w);
  EXPECT_EQ(2, h);
  EXPECT_EQ(0x00FF0000u, px[0]);
  EXPECT_EQ(0x00FFFFFFu, px[1]);
}

TEST_F(PngTest, RefusesEmptyRectanglesAndBadPaths) {
  auto s = wh::gdi::SurfaceCreate(4, 4);
  RECT outside{10, 10, 20, 20};
  // A rectangle entirely outside the 4 x 4 surface leaves nothing to write, so nothing is written
  // and false is returned.
  EXPECT_FALSE(wh::gdi::WritePng(*s, &outside, RootDir() + "/x.png"));
  EXPECT_FALSE(wh::gdi::WritePng(*s, nullptr, RootDir() + "/no/such/folder/x.png"));
  std::vector<DWORD> raw(4 * 4, 0x123456);
  // A fourth argument of 4 succeeds; 3, less than the width 4, is refused.
  EXPECT_TRUE(WhGdi_WritePng(raw.data(), 4, 4, 4, nullptr, (RootDir() + "/raw.png").c_str()));
  EXPECT_FALSE(WhGdi_WritePng(raw.data(), 4, 4, 3, nullptr, (RootDir() + "/raw.png").c_str()));
}

TEST_F(PngTest, ResizeKeepsTheTopLeft) {
  auto s = wh::gdi::SurfaceCreate(2, 2, 0x111111);
  s->Set(1, 1, 0x222222);
  // Pixels from the top-left are kept: row 0's two 0x111111 values stay, the new column 2 gets
  // 0x333333, and (1,1)'s 0x222222 falls outside the new height.
  wh::gdi::SurfaceResize(*s, 3, 1, 0x333333);
  EXPECT_EQ(3, s->width);
  EXPECT_EQ(1, s->height);
  EXPECT_EQ((std::vector<uint32_t>{0x111111, 0x111111, 0x333333}), s->pixels);
}

}  // namespace
