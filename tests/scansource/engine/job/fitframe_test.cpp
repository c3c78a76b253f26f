// Fitting the current frame into the bed, and the preview's coordinates.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>

#include <string>
#include <vector>

#include "cfg/uivalue_state.h"
#include "command_ids.h"
#include "engine_fixture.h"
#include "job_readouts.h"
#include "pvw_coords.h"
#include "window_seam.h"
#include "window_hooks.h"

namespace {

// The fixture sets a reflective RGB current job at 100 % scale and zoom. The two capability words
// set here act as the bed's extent that the cases below clip to: 9600 wide and 14160 high. The
// hook log is cleared so each test sees only its own calls.
class FitFrameTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetCapsU16(24, 9600);
    SetCapsU16(26, 14160);
    job_ = MakeCurrentJob();
    job_->source = SRC_REFLECTIVE;
    job_->scanMode = MODE_RGB;
    job_->scaleId = SCALE_100;
    g_settings.zoomPercent = 100;
    g_hookCalls.clear();
  }
  ScanJob* job_ = nullptr;
};

// Worked cases: below the bed, the 1000-high frame keeps its height and moves up until its bottom
// is 14160, so top = 13160. Across the right edge, right is clipped to 9600. Wholly right of the
// bed (left 9700), the 300-wide frame moves until right = 9600, so left = 9300.
TEST_F(FitFrameTest, FramesOutsideTheBedMoveOrShrink) {
  const struct {
    RECT before, after;
  } kFrames[] = {
      {{0, 15000, 1200, 16000}, {0, 13160, 1200, 14160}},         // below the bed: moved up
      {{9000, 100, 10000, 900}, {9000, 100, 9600, 900}},          // across the right edge: clipped
      {{9700, 100, 10000, 900}, {9300, 100, 9600, 900}},          // right of the bed: moved left
      {{9700, 15000, 10000, 16000}, {9300, 13160, 9600, 14160}},  // both
      {{100, 100, 1200, 1200}, {100, 100, 1200, 1200}},           // inside: unchanged
  };
  for (const auto& f : kFrames) {
    job_->frame = f.before;
    EXPECT_EQ(Job_FitFrameToSource(0), 1);
    EXPECT_TRUE(EqualRect(&job_->frame, &f.after))
        << job_->frame.left << "," << job_->frame.top << "," << job_->frame.right << "," << job_->frame.bottom;
  }
  // No case shows a box, because the scale is already 100 %.
  EXPECT_EQ(BoxCount(), 0);
}

// Only a frame that fitting actually changes resets a non-100 % scale, and that reset adds exactly
// one warning box.
TEST_F(FitFrameTest, ChangedFrameResetsTheScaleWithAWarning) {
  job_->scaleId = SCALE_150;  // 150 %
  job_->frame = RECT{9000, 100, 10000, 900};
  EXPECT_EQ(Job_FitFrameToSource(0), 1);
  EXPECT_EQ(job_->scaleId, SCALE_100);
  ASSERT_EQ(BoxCount(), 1);
  EXPECT_STREQ(Box(0).text, "Image scaling is reset to 100%.");
  EXPECT_STREQ(Box(0).caption, "Warning");
  // An unchanged frame keeps a scale and shows nothing.
  job_->scaleId = SCALE_150;
  EXPECT_EQ(Job_FitFrameToSource(0), 1);
  EXPECT_EQ(job_->scaleId, SCALE_150);
  // The count stays at 1, so the second call added no box.
  EXPECT_EQ(BoxCount(), 1);
}

// The adapter area is given in 600-dpi units. The frame is still fitted to the same 9600 × 14160
// bed, and the ruler hook receives the area as given. The whole ordered list of hook calls is
// compared, so changing their order fails this test.
TEST_F(FitFrameTest, RulersModesAndCommands) {
  SetCapsU16(10, 600);    // areas in 600-dpi pixels: the same bed
  SetAreasU16(12, 4800);  // the film adapter's area
  SetAreasU16(14, 7080);
  job_->frame = RECT{0, 15000, 1200, 16000};
  job_->source = SRC_NEGATIVE_AGFA;  // negative film
  job_->scanMode = MODE_LINEART;
  EXPECT_EQ(Job_FitFrameToSource(0), 1);
  const RECT moved{0, 13160, 1200, 14160};
  EXPECT_TRUE(EqualRect(&job_->frame, &moved));
  const std::vector<std::string> expected = {"JobList_Refresh(0)", "UI_UpdateFrameSizeText",
                                             "SendToRulers(1025,4800,7080)", "UI_OnCommand(2081)",
                                             "UI_OnCommand(2016)"};
  EXPECT_EQ(g_hookCalls, expected);
}

// Capability byte 40 is 0x04 and the source is the feeder. Only the presence of command 2083 among
// the hook calls is checked, not its position.
TEST_F(FitFrameTest, FeederOnAThreePassDeviceTakesGrey) {
  SetCapsU16(40, 0x04);
  job_->source = SRC_FEEDER;
  job_->frame = RECT{0, 0, 1200, 1200};
  SetAreasU16(36, 9600);
  SetAreasU16(38, 14160);
  EXPECT_EQ(Job_FitFrameToSource(0), 1);
  EXPECT_NE(std::find(g_hookCalls.begin(), g_hookCalls.end(), "UI_OnCommand(2083)"), g_hookCalls.end());
}

// At a zoom other than 100 % and with argument 1, the call returns 0, the frame is left as it is,
// and the only hook call repaints the preview.
TEST_F(FitFrameTest, ZoomedPreviewIsOnlyRepainted) {
  g_settings.zoomPercent = 200;
  job_->frame = RECT{0, 15000, 1200, 16000};
  EXPECT_EQ(Job_FitFrameToSource(1), 0);
  EXPECT_EQ(job_->frame.top, 15000);
  EXPECT_EQ(g_hookCalls, std::vector<std::string>{"Pvw_Invalidate(1,0)"});
}

// The shown preview and mode 0's image are one handle. Afterwards both slots that held it are
// null, while mode 1's distinct handle is left in place, and the test frees that handle itself.
TEST_F(FitFrameTest, PreviewImagesAreFreedOnceEach) {
  HGLOBAL shared = GlobalAlloc(GHND, 64);
  HGLOBAL other = GlobalAlloc(GHND, 64);
  g_previewDib = shared;
  g_previewDibByMode[0] = shared;  // the shown preview is also the image of its mode
  g_previewDibByMode[1] = other;
  job_->frame = RECT{0, 0, 1200, 1200};
  EXPECT_EQ(Job_FitFrameToSource(1), 1);
  EXPECT_EQ(g_previewDib, nullptr);
  EXPECT_EQ(g_previewDibByMode[0], nullptr);
  EXPECT_EQ(g_previewDibByMode[1], other);
  GlobalFree(other);
  g_previewDibByMode[1] = nullptr;
}

// TearDown restores the saved view resolution, zeroes the ruler width and frees any preview image,
// so the globals these cases change do not carry into other tests.
class PreviewCoordsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    saved_ = g_viewDpi;
    g_settings.zoomPercent = 100;
  }
  void TearDown() override {
    g_viewDpi = saved_;
    g_store.rulerWidth = 0;
    if (g_previewDib) GlobalFree(g_previewDib);
    g_previewDib = nullptr;
    EngineTest::TearDown();
  }
  // The block is 40 bytes, with 40 in the first byte and the horizontal pels-per-metre value at
  // offset 24, the layout of a BITMAPINFOHEADER. Only those two fields are filled.
  static HGLOBAL Dib(int32_t pelsPerMeter) {
    HGLOBAL dib = GlobalAlloc(GHND, 40);
    uint8_t* header = static_cast<uint8_t*>(GlobalLock(dib));
    header[0] = 40;
    memcpy(header + 24, &pelsPerMeter, 4);
    GlobalUnlock(dib);
    return dib;
  }
  unsigned short saved_ = 0;
};

// Bed units are 1200 per inch. At 30 dpi and 100 %, 1200 → 1200×30/1200 = 30. At 50 dpi and 200 %,
// 600 → 50 pixels, plus the 20-pixel ruler gives 70. At 75 dpi and 800 %, 1201 → 600.5 → 601 and
// 1199 → 599.5 → 600, so halves round up.
TEST_F(PreviewCoordsTest, BedAndClient) {
  const struct {
    int dpi, zoom, ruler, showRuler;
    POINT bed, client;
  } kCases[] = {
      {30, 100, 0, 0, {1200, 2400}, {30, 60}},
      {30, 100, 20, 0, {1200, 2400}, {30, 60}},  // rulers hidden: no margin
      {50, 200, 20, 1, {600, 600}, {70, 70}},    // 50 pixels plus the ruler
      {75, 100, 0, 0, {0, 0}, {0, 0}},
      {75, 800, 0, 0, {1201, 1199}, {601, 600}},  // rounded to the nearest pixel
  };
  for (const auto& c : kCases) {
    g_viewDpi = static_cast<unsigned short>(c.dpi);
    g_settings.zoomPercent = c.zoom;
    g_store.rulerWidth = c.ruler;
    g_settings.showRuler = c.showRuler;
    POINT p = c.bed;
    Pvw_ScannerToClient(&p);
    EXPECT_EQ(p.x, c.client.x) << c.dpi << " " << c.zoom;
    EXPECT_EQ(p.y, c.client.y);
  }
  g_viewDpi = 30;
  g_settings.zoomPercent = 100;
  g_settings.showRuler = 0;
  POINT back{30, 60};
  Pvw_ClientToScanner(&back);
  EXPECT_EQ(back.x, 1200);
  EXPECT_EQ(back.y, 2400);
  g_viewDpi = 50;
  g_settings.zoomPercent = 200;
  g_store.rulerWidth = 20;
  g_settings.showRuler = 1;
  POINT inRuler{10, 70};
  Pvw_ClientToScanner(&inRuler);
  EXPECT_EQ(inRuler.x, -119);  // left of the bed, inside the ruler (rounded toward zero)
  EXPECT_EQ(inRuler.y, 600);
  // Without a view resolution the point stays as it is instead of dividing by zero.
  g_viewDpi = 0;
  POINT still{5, 6};
  Pvw_ClientToScanner(&still);
  EXPECT_EQ(still.x, 5);
}

TEST_F(PreviewCoordsTest, ImageAndBed) {
  // A null handle reads as 0 dpi. 11811 pels per metre × 0.0254 m per inch ≈ 299.9, which is
  // reported as 300.
  EXPECT_EQ(Dib_GetDpi(nullptr), 0);
  g_previewDib = Dib(11811);
  EXPECT_EQ(Dib_GetDpi(g_previewDib), 300);
  // At 300 dpi one image pixel is 4 bed units. Pixel 300 is 1200 units, plus the prescan origin
  // 600, giving 1800. Pixel 150 is 600 units, plus 1200, giving 1800.
  g_settings.prescanArea = RECT{600, 1200, 9600, 14000};
  POINT p{300, 150};
  Pvw_DibToScanner(&p);
  EXPECT_EQ(p.x, 1800);
  EXPECT_EQ(p.y, 1800);
  Pvw_ScannerToDib(&p);
  EXPECT_EQ(p.x, 300);
  EXPECT_EQ(p.y, 150);
  // 601 − 600 leaves 1 unit, which is a quarter of a 4-unit pixel.
  POINT odd{601, 1201};
  Pvw_ScannerToDib(&odd);  // a quarter pixel rounds down
  EXPECT_EQ(odd.x, 0);
  g_viewDpi = 75;
  // 150 pixels at 75 dpi are 2400 units; (2400 − 600) / 4 = 450. 75 pixels are 1200 units, which
  // minus the 1200 origin gives 0.
  POINT client{150, 75};
  Pvw_ClientToDib(&client);  // 2 inches, 1 inch on the bed
  EXPECT_EQ(client.x, (2400 - 600) / 4);
  EXPECT_EQ(client.y, 0);
  Pvw_DibToClient(&client);
  EXPECT_EQ(client.x, 150);
  EXPECT_EQ(client.y, 75);
}

// The three tables are summed to one index. The test checks the top corner, a mixed colour, and
// the step between green 50 and 51.
TEST_F(PreviewCoordsTest, CubeIndexTables) {
  Pvw_BuildCubeIndexTables();
  EXPECT_EQ(g_cubeIndexRed[255] + g_cubeIndexGreen[128] + g_cubeIndexBlue[0], 192);
  EXPECT_EQ(g_cubeIndexRed[50] + g_cubeIndexGreen[50] + g_cubeIndexBlue[50], 0);
  EXPECT_EQ(g_cubeIndexRed[255] + g_cubeIndexGreen[255] + g_cubeIndexBlue[255], 215);
  EXPECT_EQ(g_cubeIndexGreen[51], 6);
}

}  // namespace
