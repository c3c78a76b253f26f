// The preview's rendering of a prescan image: the step tables, the choice of
// output for the scan mode and the display, the tone mapping, the dithering,
// line-art thresholds, and images that cannot be scaled.
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "command_ids.h"
#include "pvw_coords.h"
#include "session_fixture.h"
#include "pvw/pvw_palettes.h"
#include "tone_sets.h"
#include "ui_procs.h"
#include "ui_preview.h"
#include "uivalue.h"
#include "value_ids.h"
#include "img/tone_state.h"
#include "window_seam.h"

namespace {

// A packed bottom-up DIB of 8 or 24 bits per pixel; pixel(x, y) gives the
// grey level or 0x00RRGGBB of the pixel at (x, y) from the top.
template <typename F>
HGLOBAL MakeDib(int width, int height, int bits, int dpi, F pixel) {
  const int stride = (width * bits / 8 + 3) / 4 * 4;
  const int colors = bits == 8 ? 256 : 0;
  const size_t size = sizeof(BITMAPINFOHEADER) + static_cast<size_t>(colors) * 4 + static_cast<size_t>(stride) * height;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* p = static_cast<uint8_t*>(GlobalLock(h));
  auto* info = reinterpret_cast<BITMAPINFOHEADER*>(p);
  info->biSize = sizeof(BITMAPINFOHEADER);
  info->biWidth = width;
  info->biHeight = height;
  info->biPlanes = 1;
  info->biBitCount = static_cast<WORD>(bits);
  info->biXPelsPerMeter = info->biYPelsPerMeter = static_cast<LONG>(dpi / 0.0254 + 0.5);
  info->biClrUsed = static_cast<DWORD>(colors);
  auto* quads = reinterpret_cast<RGBQUAD*>(p + sizeof(BITMAPINFOHEADER));
  for (int i = 0; i < colors; ++i) quads[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  uint8_t* rows = p + sizeof(BITMAPINFOHEADER) + colors * 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* q = rows + static_cast<size_t>(height - 1 - y) * stride + x * (bits / 8);
      const uint32_t v = pixel(x, y);
      if (bits == 8) {
        q[0] = static_cast<uint8_t>(v);
      } else {
        q[0] = v & 0xFF, q[1] = (v >> 8) & 0xFF, q[2] = (v >> 16) & 0xFF;
      }
    }
  GlobalUnlock(h);
  return h;
}

class RenderTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    preview_ = g_uiHandles.preview;
    ASSERT_NE(preview_, nullptr);
    // The painted corner lies under the rulers, which the preview's drawing
    // leaves alone: they stand aside for these tests.
    if (g_uiHandles.xRuler) ShowWindow(g_uiHandles.xRuler, SW_HIDE);
    if (g_uiHandles.yRuler) ShowWindow(g_uiHandles.yRuler, SW_HIDE);
  }
  void TearDown() override {
    for (HGLOBAL h : dibs_) GlobalFree(h);
    SessionTest::TearDown();
  }
  template <typename F>
  HGLOBAL Dib(int width, int height, int bits, int dpi, F pixel) {
    dibs_.push_back(MakeDib(width, height, bits, dpi, pixel));
    return dibs_.back();
  }
  // Sets every table of a tone set to f(channel, level).
  template <typename F>
  static void SetTones(int set, F f) {
    for (int c = 0; c < 4; ++c) {
      auto* t = static_cast<uint16_t*>(GlobalLock(g_toneSets[set].table[c]));
      ASSERT_NE(t, nullptr);
      for (int v = 0; v < 256; ++v) t[v] = static_cast<uint16_t>(f(c, v));
      GlobalUnlock(g_toneSets[set].table[c]);
    }
  }
  static void IdentityTones() {
    SetTones(kToneComposite, [](int, int v) { return v; });
    SetTones(kToneMonitorGamma, [](int, int v) { return v; });
  }
  // Paints `dib` at t pixels per inch into the preview's top-left corner.
  void Paint(HGLOBAL dib, int t, RECT source, RECT destination) {
    HDC dc = GetDC(preview_);
    Pvw_PaintImage(dc, dib, t, &source, &destination);
    ReleaseDC(preview_, dc);
  }
  COLORREF At(int x, int y) const { return WhWindow_GetPixel(preview_, x, y); }
  static void Mode(int mode) { g_settings.currentJob->scanMode = mode; }

  HWND preview_ = nullptr;
  std::vector<HGLOBAL> dibs_;
};

TEST(StepTable, EntriesAdvanceTheSourceEvenlyAndSumToTheSourceResolution) {
  const struct {
    int n, a;
    std::vector<int> expected;
  } cases[] = {
      {22, 22, std::vector<int>(22, 1)},
      {4, 2, {0, 1, 0, 1}},
      {3, 7, {2, 2, 3}},
      {5, 3, {0, 1, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> table(static_cast<size_t>(c.n), 99);
    ASSERT_EQ(Pvw_BuildStepTable(table.data(), c.n, c.a), 1);
    int sum = 0;
    for (int i = 0; i < c.n; ++i) {
      EXPECT_EQ(table[static_cast<size_t>(i)], c.expected[static_cast<size_t>(i)]) << c.n << "/" << c.a << " @" << i;
      sum += table[static_cast<size_t>(i)];
    }
    EXPECT_EQ(sum, c.a);
  }
  // At 200 % every other entry is 0.
  std::vector<uint8_t> twice(44);
  Pvw_BuildStepTable(twice.data(), 44, 22);
  for (size_t i = 0; i < twice.size(); ++i) EXPECT_EQ(twice[i], i % 2) << i;
  uint8_t table[4] = {7, 7, 7, 7};
  EXPECT_EQ(Pvw_BuildStepTable(table, 4, 0), 0) << "no resolution, no table";
  EXPECT_EQ(table[0], 7);
}

TEST(OutputChoice, FollowsTheScanModeTheImageAndTheDisplay) {
  const struct {
    int mode, image, display, outMode, depth;
  } cases[] = {
      {MODE_RGB, 24, 24, MODE_RGB, 24},          {MODE_RGB, 8, 24, MODE_GRAY, 8},
      {MODE_RGB, 24, 8, MODE_256COLOR, 8},       {MODE_GRAY, 8, 24, MODE_GRAY, 8},
      {MODE_256COLOR, 24, 24, MODE_256COLOR, 8}, {MODE_GRAY_BLUE, 24, 8, MODE_GRAY_BLUE, 8},
      {MODE_LINEART, 8, 24, MODE_LINEART, 1},    {MODE_LINEART_BLUE, 24, 24, MODE_LINEART_BLUE, 1},
      {MODE_CMYK, 24, 24, MODE_CMYK, 24},        {MODE_12BIT_COLOR, 8, 8, MODE_12BIT_COLOR, 8},
      {MODE_FAX_FINE, 24, 8, MODE_FAX_FINE, 1},
  };
  for (const auto& c : cases) {
    const PvwOutput out = Pvw_OutputFor(c.mode, c.image, c.display);
    EXPECT_EQ(out.mode, c.outMode) << c.mode << " " << c.image << " " << c.display;
    EXPECT_EQ(out.depth, c.depth) << c.mode << " " << c.image << " " << c.display;
  }
}

// True colour goes through the composite and then the monitor-gamma tables,
// scaled by whole pixels; colour matching leaves the monitor gamma out.
TEST_F(RenderTest, TrueColourPassesThroughBothTablesAtEveryZoom) {
  Mode(MODE_RGB);
  SetTones(kToneComposite, [](int c, int v) { return c == 1 ? 255 - v : v / 2 + c; });
  SetTones(kToneMonitorGamma, [](int c, int v) { return c == 3 ? 255 - v : v + c; });
  HGLOBAL dib = Dib(6, 4, 24, 30, [](int x, int y) { return (40 * x) << 16 | (30 * y) << 8 | (x + y) * 20; });
  auto expected = [](int x, int y) {
    const int R = 40 * x, G = 30 * y, B = (x + y) * 20;
    const int r = std::min(255, 256 - R), g = G / 2 + 2 + 2, b = 255 - (B / 2 + 3);
    return RGB(r, g, b);
  };
  for (int zoom : {1, 2, 3}) {
    SCOPED_TRACE(zoom);
    Paint(dib, 30 * zoom, RECT{0, 0, 6 * zoom, 4 * zoom}, RECT{0, 0, 6 * zoom, 4 * zoom});
    for (int y = 0; y < 4 * zoom; ++y)
      for (int x = 0; x < 6 * zoom; ++x) ASSERT_EQ(At(x, y), expected(x / zoom, y / zoom)) << x << "," << y;
  }
  // A source rectangle left of the image paints from its left edge, moved
  // right on the screen, and white where there is no image.
  Paint(dib, 30, RECT{-2, 1, 4, 3}, RECT{10, 10, 16, 12});
  EXPECT_EQ(At(10, 10), RGB(255, 255, 255));
  EXPECT_EQ(At(11, 11), RGB(255, 255, 255));
  EXPECT_EQ(At(12, 10), expected(0, 1));
  EXPECT_EQ(At(15, 11), expected(3, 2));
}

// A composite entry above 255 (the tables are 16 bits wide) is taken as the
// brightest level instead of reading past the 256 entries of the monitor
// table.
TEST_F(RenderTest, AWideCompositeEntryIsClampedBeforeTheMonitorTable) {
  Mode(MODE_GRAY);
  IdentityTones();
  SetTones(kToneComposite, [](int, int v) { return v == 10 ? 60000 : v; });
  SetTones(kToneMonitorGamma, [](int, int v) { return v == 255 ? 77 : v; });
  HGLOBAL dib = Dib(2, 1, 8, 30, [](int x, int) { return x ? 10 : 20; });
  Paint(dib, 30, RECT{0, 0, 2, 1}, RECT{0, 0, 2, 1});
  EXPECT_EQ(At(0, 0), RGB(20, 20, 20));
  EXPECT_EQ(At(1, 0), RGB(77, 77, 77));
}

TEST_F(RenderTest, LineArtSetsTheBitAboveLevel128) {
  Mode(MODE_LINEART);
  IdentityTones();
  HGLOBAL dib = Dib(11, 2, 8, 30, [](int x, int) { return x % 2 ? 129 : 128; });
  Paint(dib, 30, RECT{0, 0, 11, 2}, RECT{0, 0, 11, 2});
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 11; ++x) EXPECT_EQ(At(x, y), x % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0)) << x;
}

// Images that cannot be scaled (no resolution, as a bitmap read back from a
// file may be) or read (a header that promises more rows than the block
// holds) paint white instead of looping or reading past the block.
TEST_F(RenderTest, AnImageWithoutResolutionOrPixelsPaintsWhite) {
  Mode(MODE_GRAY);
  HGLOBAL noDpi = Dib(4, 4, 8, 0, [](int, int) { return 0; });
  HGLOBAL dark = Dib(4, 4, 8, 30, [](int, int) { return 0; });
  auto* info = static_cast<BITMAPINFOHEADER*>(GlobalLock(dark));
  info->biHeight = 4000;
  GlobalUnlock(dark);
  for (HGLOBAL dib : {noDpi, dark}) {
    HDC dc = GetDC(preview_);
    RECT all{0, 0, 8, 8};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(preview_, dc);
    Paint(dib, 30, RECT{0, 0, 8, 8}, RECT{0, 0, 8, 8});
    EXPECT_EQ(At(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(At(7, 7), RGB(255, 255, 255));
  }
  Paint(nullptr, 30, RECT{0, 0, 8, 8}, RECT{0, 0, 8, 8});
  EXPECT_EQ(At(3, 3), RGB(255, 255, 255));
}

// On a 256-colour display a colour prescan is dithered into the cube: every
// pixel is a cube colour and a flat area keeps its average.
TEST_F(RenderTest, ColourOnAPaletteDisplayIsDitheredIntoTheCube) {
  WhProfile_SetScreen(1024, 768, 8);
  Mode(MODE_RGB);
  IdentityTones();
  HPALETTE cube = Pvw_CreateCubePalette(), old = nullptr;
  UIValue_Get(kValDisplayPalette, &old);
  UIValue_Set(kValDisplayPalette, &cube);
  if (old) DeleteObject(old);
  HGLOBAL dib = Dib(32, 16, 24, 30, [](int, int) { return 230 << 16 | 130 << 8 | 25; });
  Paint(dib, 30, RECT{0, 0, 32, 16}, RECT{0, 0, 32, 16});
  long sum[3] = {};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      const COLORREF c = At(x, y);
      for (int k = 0; k < 3; ++k) {
        const int v = (c >> (8 * k)) & 0xFF;
        ASSERT_EQ(v % 51, 0) << "a cube level at " << x << "," << y;
        sum[k] += v;
      }
    }
  const int target[3] = {230, 130, 25};  // red, green, blue as COLORREF bytes
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(sum[k] / (32.0 * 16), target[k], 6) << k;
  WhProfile_SetScreen(1024, 768, 24);
}

// The magnifier shows the 5 x 3 pixels round the point in 10-pixel cells,
// mapped like the preview, and the line-art modes as black or white cells
// against the threshold level.
TEST_F(RenderTest, MagnifierColoursFollowTheToneTablesAndTheThreshold) {
  IdentityTones();
  SetTones(kToneMonitorGamma, [](int c, int v) { return c == 0 ? v / 2 : v; });
  EXPECT_EQ(Pvw_MagnifiedColor(0xFF102030u, MODE_RGB), RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(Pvw_MagnifiedColor(0xFF102080u, MODE_GRAY), RGB(0x10, 0x10, 0x10)) << "the master table of G";
  EXPECT_EQ(Pvw_MagnifiedColor(0xFF102080u, 2085), RGB(0x10, 0x20, 0x80)) << "unchanged";
  IdentityTones();
  const int level = Img_BrightnessToLevel(g_settings.currentJob->brightness);
  ASSERT_GT(level, 0);
  const DWORD below = 0xFF000000u | static_cast<DWORD>((level - 1) << 8);
  const DWORD at = 0xFF000000u | static_cast<DWORD>(level << 8);
  EXPECT_EQ(Pvw_MagnifiedColor(below, MODE_LINEART), RGB(0, 0, 0));
  EXPECT_EQ(Pvw_MagnifiedColor(at, MODE_LINEART), RGB(255, 255, 255));

  // Sampling: (x, y) in the image answers its pixel, outside it an invalid
  // sample.
  HGLOBAL dib = Dib(5, 3, 24, 30, [](int x, int y) { return (10 * x) << 16 | (20 * y) << 8 | 7; });
  EXPECT_EQ(Pvw_SampleDibPixel(2, 1, dib, MODE_RGB), 0xFF000000u | 20u << 8 | 20u << 16 | 20u);
  EXPECT_EQ(Pvw_SampleDibPixel(2, 1, dib, 2085), 0xFF000000u | 20u << 16 | 20u << 8 | 7u) << "unchanged";
  EXPECT_FALSE(Pvw_SampleValid(Pvw_SampleDibPixel(5, 0, dib, MODE_RGB)));
  EXPECT_FALSE(Pvw_SampleValid(Pvw_SampleDibPixel(0, -1, dib, MODE_RGB)));
  DWORD block[15];
  Pvw_SampleDibBlock(block, 0, 0, dib);
  EXPECT_FALSE(Pvw_SampleValid(block[0]));
  EXPECT_EQ(block[7], 0xFF000000u | 7u);
  EXPECT_EQ(block[13], 0xFF000000u | 10u << 16 | 20u << 8 | 7u);
}

}  // namespace
