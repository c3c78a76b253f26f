// Display palettes, the transfer palette and the drawing helpers.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "pvw_coords.h"
#include "pvw/pvw_palettes.h"
#include "win_helpers.h"

namespace {

// Each test draws into a 16 x 16, 32-bit DIB section selected into a memory DC; pixels no drawing
// reaches are expected to read black.
class DrawTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 16;
    // The negative height makes the DIB top-down.
    info.bmiHeader.biHeight = -16;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap_, nullptr);
    // old_ keeps the DC's own bitmap so that TearDown can select it back before bitmap_ is
    // deleted, since a bitmap still selected into a DC should not be deleted.
    old_ = SelectObject(dc_, bitmap_);
  }
  void TearDown() override {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
    EngineTest::TearDown();
  }
  // Asks for one entry more than count. GetPaletteEntries returns how many it copied, so the check
  // proves the palette holds exactly count entries; for the mono palette it asks for 3 and must
  // get 2. The spare slot is then dropped.
  static std::vector<PALETTEENTRY> Entries(HPALETTE palette, int count) {
    std::vector<PALETTEENTRY> entries(count + 1);
    EXPECT_EQ(GetPaletteEntries(palette, 0, count + 1, entries.data()), static_cast<UINT>(count));
    entries.resize(count);
    return entries;
  }
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// Pvw_BuildCubeIndexTables runs before g_transferPalette is read.
TEST_F(DrawTest, TransferPaletteIs332) {
  Pvw_BuildCubeIndexTables();
  // 0xE3 splits as red 7 of 7 steps, green 0 and blue 3 of 3 steps, so red and blue are full.
  const RGBQUAD e3 = g_transferPalette[0xE3];  // 111 000 11
  EXPECT_EQ(e3.rgbRed, 255);
  EXPECT_EQ(e3.rgbGreen, 0);
  EXPECT_EQ(e3.rgbBlue, 255);
  const RGBQUAD mid = g_transferPalette[0x49];  // 010 010 01
  // Red and green at 2 of 7 steps give 73 (255 * 2 / 7 is about 72.9, rounded), and blue at 1 of 3
  // steps gives 85.
  EXPECT_EQ(mid.rgbRed, 73);
  EXPECT_EQ(mid.rgbGreen, 73);
  EXPECT_EQ(mid.rgbBlue, 85);
  EXPECT_EQ(mid.rgbReserved, 0);
  RGBQUAD table[256];
  // Img_Fill332Palette reports how many entries it wrote into table.
  EXPECT_EQ(Img_Fill332Palette(table), 256);
}

// The box's right and bottom edges are drawn on pixel 12 itself. The sunken look has a dark outer
// edge at the top and left, a white one at the bottom and right, including the corners (2,12) and
// (12,2), and a second ring one pixel in. The interior at (6,6) and the pixels just outside at x 1
// and 13 stay untouched.
TEST_F(DrawTest, EdgeBoxes) {
  const COLORREF dark = RGB(50, 50, 50), white = RGB(255, 255, 255);
  const COLORREF innerDark = RGB(80, 80, 80), innerLight = RGB(200, 200, 200);
  Win_DrawEdgeBox(dc_, 2, 2, 12, 12);
  const struct {
    int x, y;
    COLORREF colour;
  } kSunken[] = {{2, 6, dark},         {6, 2, dark},         {2, 2, dark},         {12, 6, white},
                 {6, 12, white},       {12, 12, white},      {2, 12, white},       {12, 2, white},
                 {3, 6, innerDark},    {6, 3, innerDark},    {11, 6, innerLight},  {6, 11, innerLight},
                 {6, 6, RGB(0, 0, 0)}, {1, 6, RGB(0, 0, 0)}, {13, 6, RGB(0, 0, 0)}};
  for (const auto& p : kSunken) EXPECT_EQ(GetPixel(dc_, p.x, p.y), p.colour) << p.x << "," << p.y;
  // The inverse box swaps the light and dark sides of both rings over the same coordinates.
  Win_DrawEdgeBoxInverse(dc_, 2, 2, 12, 12);
  EXPECT_EQ(GetPixel(dc_, 2, 6), white);
  EXPECT_EQ(GetPixel(dc_, 12, 6), dark);
  EXPECT_EQ(GetPixel(dc_, 3, 6), innerLight);
  EXPECT_EQ(GetPixel(dc_, 11, 6), innerDark);
}

TEST_F(DrawTest, MarqueeMergesThePatternAndRestoresTheDC) {
  // Known ROP2 and background values are set first so the checks below prove that the helper puts
  // them back.
  SetROP2(dc_, R2_COPYPEN);
  SetBkColor(dc_, RGB(1, 2, 3));
  Win_DrawMarqueeRect(dc_, RECT{4, 4, 10, 10}, RGB(0, 0, 255), RGB(255, 0, 0));
  EXPECT_EQ(GetROP2(dc_), R2_COPYPEN);
  EXPECT_EQ(GetBkColor(dc_), RGB(1, 2, 3));
  // The pattern alternates its two colours over the grown rectangle, and
  // nothing outside it changes.
  int red = 0, blue = 0;
  // The scan starts one pixel left of and above the rectangle; more than 10 pixels of each colour
  // shows that both colours of the pattern appear. Pixels at x 2 and 12 stay black, so the drawing
  // stays inside.
  for (int y = 3; y < 10; ++y)
    for (int x = 3; x < 10; ++x) {
      const COLORREF c = GetPixel(dc_, x, y);
      red += c == RGB(255, 0, 0);
      blue += c == RGB(0, 0, 255);
    }
  EXPECT_GT(red, 10);
  EXPECT_GT(blue, 10);
  EXPECT_EQ(GetPixel(dc_, 2, 6), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc_, 12, 6), RGB(0, 0, 0));
}

TEST_F(DrawTest, Origin) {
  Win_SetOrigin(dc_, 5, 7);
  POINT origin{};
  GetWindowOrgEx(dc_, &origin);
  EXPECT_EQ(origin.x, 5);
  EXPECT_EQ(origin.y, 7);
  // A cursor name with no resource behind it gives a null handle.
  EXPECT_EQ(Win_LoadCursor("NOSUCHCURSOR"), nullptr);
}

TEST_F(DrawTest, DisplayPalettes) {
  HPALETTE cube = Pvw_CreateCubePalette();
  ASSERT_NE(cube, nullptr);
  const std::vector<PALETTEENTRY> c = Entries(cube, 216);
  // Index 192 is 5 * 36 + 2 * 6 + 0, so red step 5 gives 255 and green step 2 gives 102 at 51 per
  // step; index 215 is the last cube entry, with every channel at step 5.
  EXPECT_EQ(c[192].peRed, 255);  // 5, 2, 0
  EXPECT_EQ(c[192].peGreen, 102);
  EXPECT_EQ(c[192].peBlue, 0);
  EXPECT_EQ(c[215].peBlue, 255);
  DeleteObject(cube);
  HPALETTE grey = Pvw_CreateGrayPalette();
  const std::vector<PALETTEENTRY> g = Entries(grey, 256);
  // Each grey entry n holds the level n in every channel.
  EXPECT_EQ(g[77].peRed, 77);
  EXPECT_EQ(g[77].peBlue, 77);
  DeleteObject(grey);
  HPALETTE mono = Pvw_CreateMonoPalette();
  const std::vector<PALETTEENTRY> m = Entries(mono, 2);
  EXPECT_EQ(m[0].peGreen, 0);
  EXPECT_EQ(m[1].peGreen, 255);
  DeleteObject(mono);
  // With GlobalAlloc made to fail, creating the cube palette gives no palette.
  Fault("GlobalAlloc");
  EXPECT_EQ(Pvw_CreateCubePalette(), nullptr);
}

}  // namespace
