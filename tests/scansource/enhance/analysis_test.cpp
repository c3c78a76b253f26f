// Histograms of the framed prescan, their statistics and the automatic
// levels, gamma and threshold derived from them.
#include <math.h>
#include <string.h>

#include "command_ids.h"
#include "enh_fixture.h"
#include "dib_file.h"
#include "loc_table.h"
#include "value_ids.h"
#include "text_ids.h"
#include "cfg/uivalue_state.h"
#include "window_seam.h"

namespace {

class AnalysisTest : public EnhTest {
 protected:
  // Puts counts into table `c` of the first histogram set in cumulative form.
  static void SetCounts(int c, const std::vector<std::pair<int, uint32_t>>& counts) {
    auto* t = static_cast<uint32_t*>(GlobalLock(g_histogramSets[0].table[c]));
    memset(t, 0, kHistogramBytes);
    for (auto [level, n] : counts) t[level] += n;
    for (int k = 1; k < 256; ++k) t[k] += t[k - 1];
    GlobalUnlock(g_histogramSets[0].table[c]);
  }
  static uint32_t Total(int c) {
    auto* t = static_cast<uint32_t*>(GlobalLock(g_histogramSets[0].table[c]));
    const uint32_t n = t[255];
    GlobalUnlock(g_histogramSets[0].table[c]);
    return n;
  }
  static int Compute(int withColour) {
    return Enh_ComputeHistogram(&g_histogramSets[0], withColour, g_previewDib, 0, g_settings.currentJob->frame);
  }
};

TEST_F(AnalysisTest, UniformFramesGiveTheirLevelAsMeanAndMedianWithNoDeviation) {
  struct Case {
    const char* name;
    int bits;
    uint32_t pixel;
    int withColour;
    float mean[4];
  } const cases[] = {
      {"grey 100", 8, 100, 1, {100, 0, 0, 0}},
      {"grey 0", 8, 0, 0, {0, 0, 0, 0}},
      // Luminance (14 B + 38 R + 76 G) >> 7 of (200, 100, 50): 124.
      {"colour", 24, Rgb(200, 100, 50), 1, {124, 200, 100, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memset(&g_histogramStats, 0, sizeof g_histogramStats);
    MakePreview(c.bits, 40, 30, 100, [&](int, int) { return c.pixel; });
    ASSERT_EQ(Compute(c.withColour), 1);
    const int channels = c.bits == 24 && c.withColour ? 4 : 1;
    for (int k = 0; k < channels; ++k) {
      EXPECT_FLOAT_EQ(g_histogramStats.mean[k], c.mean[k]) << k;
      EXPECT_EQ(g_histogramStats.deviation[k], 0.0f) << k;
      EXPECT_EQ(g_histogramStats.median[k], static_cast<int>(c.mean[k])) << k;
      EXPECT_EQ(Total(k), 40u * 30u) << k;
      EXPECT_FLOAT_EQ(Enh_HistogramPercentAt(static_cast<int>(c.mean[k]), k), 100.0f);
    }
  }
  // An 8-bit image computes only the luminance: the colour tables keep the
  // counts of the colour image before.
  MakePreview(8, 10, 10, 100, [](int, int) { return 7u; });
  ASSERT_EQ(Compute(1), 1);
  EXPECT_EQ(Total(1), 40u * 30u);
  EXPECT_EQ(g_histogramStats.mean[1], 200.0f);
  EXPECT_EQ(Total(0), 100u);
}

TEST_F(AnalysisTest, TwoLevelsGiveTheirMeanDeviationAndMedian) {
  MakePreview(8, 20, 10, 100, [](int x, int) { return x < 10 ? 50u : 150u; });
  ASSERT_EQ(Compute(0), 1);
  EXPECT_FLOAT_EQ(g_histogramStats.mean[0], 100.0f);
  EXPECT_NEAR(g_histogramStats.deviation[0], 50.0f, 0.01f);
  EXPECT_EQ(g_histogramStats.median[0], 150);  // the first level above half the pixels
  EXPECT_FLOAT_EQ(Enh_HistogramPercentAt(50, 0), 50.0f);
}

TEST_F(AnalysisTest, AFrameOutsideThePrescanWarnsOnceAndKeepsTheHistogram) {
  MakePreview(8, 20, 10, 100, [](int, int) { return 80u; });
  ASSERT_EQ(Compute(0), 1);
  g_settings.currentJob->frame = RECT{5000, 5000, 6000, 6000};
  const int boxes = BoxCount();
  EXPECT_EQ(Compute(0), 0);
  ASSERT_EQ(BoxCount(), boxes + 1);
  char warning[256] = "";
  Loc_GetString(kTxtMsgNoImageInSelection, warning, sizeof warning);
  EXPECT_STREQ(Box(boxes).text, warning);
  EXPECT_EQ(Total(0), 200u);
  EXPECT_EQ(g_histogramStats.median[0], 80);
}

// The automatic adjustment a control refresh re-applies runs inside setters
// of the value store: there it gives up without a box.
TEST_F(AnalysisTest, TheQuietAutoAdjustOfARefreshOpensNoBox) {
  MakePreview(8, 20, 10, 100, [](int, int) { return 80u; });
  const RECT outside{5000, 5000, 6000, 6000};
  const int boxes = BoxCount();
  EXPECT_EQ(Enh_AutoAdjustQuietly(&outside), 0);
  EXPECT_EQ(BoxCount(), boxes);
  EXPECT_EQ(Enh_AutoAdjustFromPrescan(&outside), 0);
  EXPECT_EQ(BoxCount(), boxes + 1);
}

// A DIB read from disk may name a colour table or rows its block does not
// hold; the histogram refuses it instead of reading past the block.
TEST_F(AnalysisTest, DibsWhoseTablesOrRowsRunPastTheirBlockAreRefused) {
  struct Case {
    const char* name;
    void (*spoil)(BITMAPINFOHEADER*);
  } const cases[] = {
      {"palette past the block", [](BITMAPINFOHEADER* h) { h->biClrUsed = 0x10000000; }},
      {"palette a little too long", [](BITMAPINFOHEADER* h) { h->biClrUsed = 300; }},
      {"rows past the block", [](BITMAPINFOHEADER* h) { h->biHeight = 100000; }},
      {"negative width", [](BITMAPINFOHEADER* h) { h->biWidth = -5; }},
      {"four bits", [](BITMAPINFOHEADER* h) { h->biBitCount = 4; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakePreview(8, 16, 8, 100, [](int, int) { return 9u; });
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(g_previewDib));
    c.spoil(h);
    GlobalUnlock(g_previewDib);
    EXPECT_EQ(Enh_ComputeHistogram(&g_histogramSets[0], 1, g_previewDib, 1, RECT{}), 0);
    EXPECT_EQ(Total(0), 0u);
  }
  EXPECT_EQ(Enh_ComputeHistogram(&g_histogramSets[0], 1, nullptr, 1, RECT{}), 0);
}

TEST_F(AnalysisTest, AutoLevelsCutTheOutermostThirdOfAPercent) {
  int highlight = 0, shadow = 0;
  SetCounts(0, {{50, 100}, {128, 800}, {220, 100}});
  Enh_AutoLevels(g_histogramSets[0].table[0], 256, &highlight, &shadow);
  EXPECT_EQ(shadow, 49);
  EXPECT_EQ(highlight, 220);
  SetCounts(0, {});
  Enh_AutoLevels(g_histogramSets[0].table[0], 256, &highlight, &shadow);
  EXPECT_EQ(shadow, 0);
  EXPECT_EQ(highlight, 255);
  // Across the colour channels the widest range wins.
  SetCounts(1, {{30, 1000}, {200, 1000}});
  SetCounts(2, {{60, 1000}, {240, 1000}});
  SetCounts(3, {{90, 1000}, {100, 1000}});
  Enh_AutoLevelsAll(&g_histogramSets[0], 256, &highlight, &shadow);
  EXPECT_EQ(shadow, 29);
  EXPECT_EQ(highlight, 240);
}

TEST_F(AnalysisTest, OtsuSplitsTwoLevelsAndGivesTheMiddleForOne) {
  SetCounts(0, {{40, 500}, {200, 500}});
  const int t = Enh_OtsuThreshold(g_histogramSets[0].table[0]);
  EXPECT_GE(t, 40);
  EXPECT_LT(t, 200);
  // One level: every variance is 0, no split is better than another.
  SetCounts(0, {{77, 1000}});
  EXPECT_EQ(Enh_OtsuThreshold(g_histogramSets[0].table[0]), 128);
  SetCounts(0, {});
  EXPECT_EQ(Enh_OtsuThreshold(g_histogramSets[0].table[0]), 128);
  EXPECT_EQ(Enh_OtsuThreshold(nullptr), 128);
  int brightness = 99;
  Enh_OtsuBrightness(nullptr, 256, &brightness);
  EXPECT_EQ(brightness, Img_LevelToBrightness(270 - 128));
}

TEST_F(AnalysisTest, AutoGammaWithoutATableKeepsTheGammaItWasGiven) {
  int gamma = 137;
  EXPECT_EQ(Enh_AutoGamma(nullptr, 256, 255, 0, &gamma), 0);
  EXPECT_EQ(gamma, 137);
  SetCounts(0, {{64, 100}, {128, 100}, {192, 100}});
  Enh_AutoGamma(g_histogramSets[0].table[0], 256, 255, 0, &gamma);
  uint32_t h[256] = {};
  h[64] = h[128] = h[192] = 100;
  EXPECT_EQ(gamma, static_cast<int>(Img_GammaFromHistogram(h, 1) * 100));
}

TEST_F(AnalysisTest, ScalesOfEmptyPanesAndStripsDivideByNothing) {
  EXPECT_EQ(Enh_LevelFromSliderPos(RECT{10, 0, 10, 7}, 50), 0);
  EXPECT_EQ(Enh_LevelFromSliderPos(RECT{10, 0, 266, 7}, 266), 255) << "the right edge is the last level";
  EXPECT_EQ(Enh_LevelFromSliderPos(RECT{10, 0, 266, 7}, 0), 0);
  EXPECT_EQ(Enh_LevelFromSliderPos(RECT{10, 0, 266, 7}, 138), 128);
  EXPECT_EQ(Enh_MidtoneToGamma(128, 0, 255), log(128.0 / 256) / log(0.5));
  EXPECT_EQ(static_cast<int>(Enh_MidtoneToGamma(128, 0, 255) * 100), 100);
  EXPECT_EQ(Enh_GammaToMidtone(1.0f, 0, 255), 128);
  // Highlight below shadow: no range to divide by.
  EXPECT_EQ(Enh_MidtoneToGamma(12, 10, 9), 10.0);
  EXPECT_EQ(Enh_MidtoneToGamma(5, 10, 9), 10.0);
  // A zero-width histogram pane draws nothing and does not fault.
  SetCounts(0, {{10, 5}});
  HDC dc = GetDC(main_);
  const COLORREF before = WhWindow_GetPixel(main_, 30, 30);
  Enh_DrawHistogram(dc, 30, 20, 30, 40, &g_histogramSets[0], 0, 0);
  Enh_DrawHistogram(dc, 30, 40, 60, 40, &g_histogramSets[0], 0, 0);
  ReleaseDC(main_, dc);
  EXPECT_EQ(WhWindow_GetPixel(main_, 30, 30), before);
}

TEST_F(AnalysisTest, AutoAdjustOnAColourPrescanGivesTheColoursOneRangeAndTheMasterNone) {
  g_settings.currentJob->scanMode = MODE_RGB;
  g_settings.currentJob->autoAdjust = 1;
  // Red 20-220, green 40-200, blue 60-180 in three bands.
  MakePreview(24, 30, 30, 100, [](int x, int) {
    return x < 10 ? Rgb(20, 40, 60) : x < 20 ? Rgb(120, 120, 120) : Rgb(220, 200, 180);
  });
  ASSERT_EQ(Enh_AutoAdjustFromPrescan(&g_settings.currentJob->frame), 1);
  const std::vector<int> hi = Quad(kValHighlight), sh = Quad(kValShadow), ga = Quad(kValGamma);
  EXPECT_EQ(hi[0], 255);
  EXPECT_EQ(sh[0], 0);
  EXPECT_EQ(ga[0], 100);
  for (int c = 1; c < 4; ++c) {
    EXPECT_EQ(hi[c], 220) << c;
    EXPECT_EQ(sh[c], 19) << c;
    EXPECT_EQ(ga[c], ga[1]) << c;
  }
  // Switched off, the start entry stores the user's own values back.
  for (int c = 0; c < 4; ++c) g_manualHighlight[c] = 240, g_manualShadow[c] = 3, g_manualGamma[c] = 110;
  g_settings.currentJob->autoAdjust = 0;
  ASSERT_EQ(Enh_StartAutoAdjust(&g_settings.currentJob->frame), 1);
  EXPECT_EQ(Quad(kValHighlight), std::vector<int>(4, 240));
  EXPECT_EQ(Quad(kValGamma), std::vector<int>(4, 110));
  // Switched on again, the values in force are kept first.
  g_settings.currentJob->autoAdjust = 1;
  ASSERT_EQ(Enh_StartAutoAdjust(&g_settings.currentJob->frame), 1);
  EXPECT_EQ(g_manualHighlight[1], 240);
  EXPECT_EQ(Quad(kValHighlight)[1], 220);
}

TEST_F(AnalysisTest, AutoAdjustOnLineArtSetsTheBrightnessFromTheThreshold) {
  g_settings.currentJob->scanMode = MODE_LINEART;
  g_settings.currentJob->autoAdjust = 1;
  // A threshold low in the range lightens, a high one darkens.
  MakePreview(8, 20, 20, 100, [](int x, int) { return x < 10 ? 30u : 230u; });
  ASSERT_EQ(Enh_AutoAdjustFromPrescan(&g_settings.currentJob->frame), 1);
  EXPECT_GT(g_settings.currentJob->brightness, 0);
  MakePreview(8, 20, 20, 100, [](int x, int) { return x < 10 ? 200u : 250u; });
  ASSERT_EQ(Enh_AutoAdjustFromPrescan(&g_settings.currentJob->frame), 1);
  EXPECT_LT(g_settings.currentJob->brightness, 0);
  Dib_FreePreview(&g_previewDib);
  EXPECT_EQ(Enh_AutoAdjustFromPrescan(&g_settings.currentJob->frame), 0);
}

}  // namespace
