// The prescan into PreviewDib: the packed bottom-up DIB, and what is kept
// of a prescan that ends early.
#include <string.h>

#include "command_ids.h"
#include "scan_fixture.h"
#include "records.h"
#include "cfg/uivalue_state.h"
#include "window_seam.h"

namespace {

class Preview : public ScanTest {
 protected:
  void SetUp() override {
    ScanTest::SetUp();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    // 2.4 x 10 inches: at the prescan's 75 dpi, 180 x 750 pixels.
    g_settings.previewArea = RECT{1200, 1200, 4080, 13200};
    g_settings.currentJob->scanMode = MODE_GRAY;
  }
  // Assembles a little-endian 32-bit value from unaligned bytes; the top byte is widened to
  // uint32_t first, because shifting an int-promoted byte left by 24 could overflow into the sign
  // bit.
  static uint32_t U32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
  }
};

TEST_F(Preview, GreyPrescanFillsABottomUpDibWithItsGreyPalette) {
  ScanJob* job = g_settings.currentJob;
  ASSERT_EQ(Xfer_PreviewScan(), 1);
  EXPECT_EQ(g_settings.currentJob, job);
  ASSERT_NE(g_previewDib, nullptr);
  EXPECT_EQ(g_previewDibByMode[0], nullptr);
  EXPECT_EQ(g_settings.previewDpi, 75);
  const uint8_t* dib = static_cast<const uint8_t*>(GlobalLock(g_previewDib));
  ASSERT_NE(dib, nullptr);
  // These offsets are BITMAPINFOHEADER fields: width at 4, height at 8, bit count at 14, image
  // size at 20, horizontal pixels per metre at 24 and colours used at 32.
  const int width = static_cast<int>(U32(dib + 4)), height = static_cast<int>(U32(dib + 8));
  EXPECT_EQ(width, 180);
  EXPECT_EQ(height, 750);
  EXPECT_EQ(dib[14], 8);
  EXPECT_EQ(U32(dib + 20), 180u * 750u);
  // 75 dpi is 75 / 0.0254, about 2952.8 pixels per metre, which rounds to 2953.
  EXPECT_EQ(U32(dib + 24), 2953u);
  EXPECT_EQ(U32(dib + 32), 256u);
  // Palette entries are 4-byte RGBQUADs starting after the 40-byte header, so entry 200's first
  // (blue) byte is 200 for a grey ramp.
  EXPECT_EQ(dib[40 + 4 * 200], 200);
  // 180 bytes a row is already a multiple of 4, so rows carry no padding and the stride is the
  // width.
  const uint8_t* pixels = dib + 40 + 1024;
  for (int j = 0; j < height; j += 7)
    for (int i = 0; i < width; i += 3)
      ASSERT_EQ(pixels[static_cast<size_t>(height - 1 - j) * 180 + i], Untoned(-1, i, j)) << i << "," << j;
  GlobalUnlock(g_previewDib);
  EXPECT_EQ(g_settings.prescanArea.bottom, 13200);
}

TEST_F(Preview, ColourPrescanStoresBlueGreenRed) {
  g_prefs.colorPreview = 1;
  g_settings.currentJob->scanMode = MODE_RGB;
  ASSERT_EQ(Xfer_PreviewScan(), 1);
  const uint8_t* dib = static_cast<const uint8_t*>(GlobalLock(g_previewDib));
  EXPECT_EQ(dib[14], 24);
  const int height = static_cast<int>(U32(dib + 8));
  // A 24-bit DIB has no palette, so rows start right after the header; 180 x 3 = 540 bytes needs
  // no padding.
  const uint8_t* last = dib + 40 + static_cast<size_t>(height - 1) * 540;  // row of image line 0
  for (int i = 0; i < 180; i += 11) {
    // Byte 0 of each pixel holds channel 2 (blue) and byte 2 holds channel 0 (red).
    EXPECT_EQ(last[3 * i], Untoned(2, i, 0));
    EXPECT_EQ(last[3 * i + 2], Untoned(0, i, 0));
  }
  GlobalUnlock(g_previewDib);
}

TEST_F(Preview, PrescanEndingAfterTwoInchesKeepsThem) {
  Set("read_fail_line", "150 1");
  ASSERT_EQ(Xfer_PreviewScan(), 1);
  const uint8_t* dib = static_cast<const uint8_t*>(GlobalLock(g_previewDib));
  ASSERT_NE(dib, nullptr);
  const int height = static_cast<int>(U32(dib + 8));
  // The strips of 75 lines before the failing one.
  EXPECT_EQ(height, 150);
  EXPECT_EQ(U32(dib + 20), 180u * 150u);
  const uint8_t* pixels = dib + 40 + 1024;
  for (int j = 0; j < height; j += 5)
    ASSERT_EQ(pixels[static_cast<size_t>(height - 1 - j) * 180 + 4], Untoned(-1, 4, j)) << j;
  GlobalUnlock(g_previewDib);
  // The preview area spans 2880 units for 2.4 inches, so 1200 units an inch; 150 lines at 75 dpi
  // are 2 inches, or 2400 units below the top at 1200.
  EXPECT_EQ(g_settings.prescanArea.bottom, 1200 + 2400 + 1);
}

TEST_F(Preview, PrescanEndingBeforeAnInchLeavesNoPreview) {
  Set("read_fail_line", "40 1");
  // 40 lines fall short of one 75-line strip, so nothing is kept.
  EXPECT_EQ(Xfer_PreviewScan(), 0);
  EXPECT_EQ(g_previewDib, nullptr);
}

// The preview shows each strip as it arrives: every strip repaints its part
// of the preview before the next one is read.
int g_previewPaints;
int g_readsAtPaint[64];

LRESULT CALLBACK CountingPreview(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(wnd, &ps);
    EndPaint(wnd, &ps);
    // Only the first 64 paints are recorded; later ones are still counted.
    if (g_previewPaints < 64) {
      int reads = 0;
      // Counts the simulator's "read " log lines so far, the strips read when this paint happened.
      for (int i = 0; i < SimScanner_LogCount(); ++i) reads += strncmp(SimScanner_LogLine(i), "read ", 5) == 0;
      g_readsAtPaint[g_previewPaints] = reads;
    }
    ++g_previewPaints;
    return 0;
  }
  return DefWindowProcA(wnd, message, wParam, lParam);
}

TEST_F(Preview, EachStripIsPaintedAsItArrives) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = CountingPreview;
  wc.lpszClassName = "PreviewTestWindow";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND preview =
      CreateWindowA("PreviewTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 800, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(preview, nullptr);
  UpdateWindow(preview);
  g_uiHandles.preview = preview;
  // Reset after UpdateWindow, so the window's first paint is not counted.
  g_previewPaints = 0;
  const int result = Xfer_PreviewScan();
  g_uiHandles.preview = nullptr;
  DestroyWindow(preview);
  ASSERT_EQ(result, 1);
  // 750 lines in strips of 75: ten strips, each painted after its own read.
  ASSERT_GE(g_previewPaints, 10);
  for (int reads = 1; reads <= 10; ++reads) {
    bool painted = false;
    // A paint seeing exactly n reads proves strip n was painted before strip n + 1 was read.
    for (int k = 0; k < g_previewPaints && k < 64; ++k) painted = painted || g_readsAtPaint[k] == reads;
    EXPECT_TRUE(painted) << "no paint after read " << reads;
  }
}

}  // namespace
