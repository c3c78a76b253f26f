// The setters' side effects and the answers without a current job.
#include "cfg/uivalue_state.h"
#include "command_ids.h"
#include "engine_fixture.h"
#include "value_ids.h"
#include "window_hooks.h"
#include "img/tone_state.h"
#include "window_seam.h"

namespace {

using Calls = std::vector<std::string>;

class ValueEffectsTest : public EngineTest {
 protected:
  template <typename T>
  T Get(int id) {
    T value{};
    EXPECT_EQ(UIValue_Get(id, &value), 0) << id;
    return value;
  }
  template <typename T>
  void Set(int id, T value) {
    EXPECT_EQ(UIValue_Set(id, &value), 0) << id;
  }
  void SetQuad(int id, int a, int b, int c, int d) {
    const int v[4] = {a, b, c, d};
    EXPECT_EQ(UIValue_Set(id, v), 0);
  }
  std::vector<int> GetQuad(int id) {
    int v[4] = {};
    EXPECT_EQ(UIValue_Get(id, v), 0);
    return {v[0], v[1], v[2], v[3]};
  }
};

// Without a job the getters answer from fixed values: an RGB mode, source 0, no colour matching
// and a scan area of 9600 x 14160.
TEST_F(ValueEffectsTest, AnswersWithoutACurrentJob) {
  ASSERT_EQ(g_settings.currentJob, nullptr);
  EXPECT_EQ(Get<int>(kValScanMode), MODE_RGB);
  EXPECT_EQ(Get<int>(kValSource), 0);
  EXPECT_EQ(Get<int>(kValColorMatch), 0);
  EXPECT_EQ(Get<int>(kValScanAreaWidth), 9600);
  EXPECT_EQ(Get<int>(kValScanAreaHeight), 14160);
  // Other values of the current job have nothing to answer from.
  int scratch[64];
  for (int id :
       {kValFrame, kValHighlight, kValThreshold, kValRotateFlip, kValResolution, kValMaxOutputDpi, kValHighLensArea}) {
    EXPECT_EQ(UIValue_Get(id, scratch), -1) << id;
    EXPECT_EQ(UIValue_Set(id, scratch), -1) << id;
  }
}

TEST_F(ValueEffectsTest, BrightnessReadsTwentyTimesTheStoredValue) {
  ScanJob* job = MakeCurrentJob();
  Set(kValBrightness, 5);
  EXPECT_EQ(job->brightness, 5);
  // The job keeps the value as given and the getter multiplies it by 20: 5 reads back as 100 and
  // -3 as -60. The quick-edit hook is shown the stored value.
  EXPECT_EQ(Get<int>(kValBrightness), 100);
  Set(kValBrightness, -3);
  EXPECT_EQ(Get<int>(kValBrightness), -60);
  EXPECT_EQ(g_hookCalls, (Calls{"QuickEditShow(0,5)", "QuickEditShow(0,-3)"}));
}

TEST_F(ValueEffectsTest, HighlightStaysAboveShadow) {
  MakeCurrentJob();
  g_settings.currentChannel = 4;
  SetQuad(kValShadow, 20, 0, 0, 0);
  g_hookCalls.clear();
  SetQuad(kValHighlight, 10, 10, 10, 10);
  // The red shadow of 20 pushes the red highlight from 10 to 21, one above it. The other channels
  // have shadow 0, so their 10 stays. The hook shows the 10 as given, before the clamp.
  EXPECT_EQ(GetQuad(kValHighlight), (std::vector<int>{21, 10, 10, 10}));
  EXPECT_EQ(g_hookCalls, Calls{"QuickEditShow(0,10)"}) << "the red channel is shown";
}

TEST_F(ValueEffectsTest, ShadowStaysBelowHighlight) {
  MakeCurrentJob();
  g_settings.currentChannel = 3;
  SetQuad(kValHighlight, 255, 100, 255, 255);
  SetQuad(kValShadow, 0, 150, 255, 254);
  // Each shadow is held one below its highlight: 150 becomes 99 and 255 becomes 254. The 254
  // against a highlight of 255 already fits and stays.
  EXPECT_EQ(GetQuad(kValShadow), (std::vector<int>{0, 99, 254, 254}));
}

TEST_F(ValueEffectsTest, GammaIsStoredUnclampedAndShownAsAFactor) {
  MakeCurrentJob();
  g_settings.currentChannel = 6;
  g_hookCalls.clear();
  SetQuad(kValGamma, 100, 1, 2, 275);
  EXPECT_EQ(GetQuad(kValGamma), (std::vector<int>{100, 1, 2, 275}));
  // Gamma values are kept as given, even 1 and 2. Channel 6 shows the fourth value divided by 100
  // as a factor: 275 becomes 2.75.
  EXPECT_EQ(g_hookCalls, Calls{"QuickEditShow(2,2.75)"});
}

TEST_F(ValueEffectsTest, ToneConflictingWithColourMatchingResetsAndWarns) {
  ScanJob* job = MakeCurrentJob();
  job->scanMode = MODE_CMYK;  // colour matching always on
  job->threshold = 10;
  job->hue = 7;
  SetQuad(kValShadow, 5, 5, 5, 5);
  // CMYK keeps colour matching on, so a non-neutral shadow conflicts and raises exactly one
  // message box.
  ASSERT_EQ(BoxCount(), 1);
  EXPECT_STREQ(Box(0).text, "");  // no localisation file loaded: the text is empty
  EXPECT_EQ(job->threshold, 128) << "the job's tone was reset";
  EXPECT_EQ(job->hue, 0);
  EXPECT_EQ(GetQuad(kValShadow), (std::vector<int>{5, 5, 5, 5})) << "the given values are stored anyway";
  // Neutral values do not conflict.
  SetQuad(kValHighlight, 255, 255, 255, 255);
  SetQuad(kValGamma, 100, 100, 100, 100);
  EXPECT_EQ(BoxCount(), 1);
}

TEST_F(ValueEffectsTest, FrameRefreshesTheJobListAndTheFrameText) {
  MakeCurrentJob();
  const RECT frame{10, 20, 300, 400};
  ASSERT_EQ(UIValue_Set(kValFrame, &frame), 0);
  RECT back{};
  UIValue_Get(kValFrame, &back);
  EXPECT_EQ(back.right, 300);
  // The job list is refreshed before the frame size text is redrawn.
  EXPECT_EQ(g_hookCalls, (Calls{"JobList_Refresh(0)", "UI_UpdateFrameSizeText"}));
}

TEST_F(ValueEffectsTest, SwitchingTheCurrentJob) {
  ScanJob* first = MakeCurrentJob();
  ScanJob* second = MakeJob();
  // The same job: nothing at all.
  Set(kValCurrentJob, first);
  EXPECT_TRUE(g_hookCalls.empty());
  // Another job without a window: it becomes current, nothing to refresh.
  Set(kValCurrentJob, second);
  EXPECT_EQ(g_settings.currentJob, second);
  EXPECT_TRUE(g_hookCalls.empty());
  // With the window: a refresh, unless the new-frame tool is creating the job.
  FakeMainWindow();
  Set(kValCurrentJob, first);
  // The call list is never cleared here, so each later check against this single entry proves that
  // the step added no call.
  EXPECT_EQ(g_hookCalls, Calls{"UI_RefreshControls"});
  g_pvwCreatingJob = 1;
  Set(kValCurrentJob, second);
  // While the new-frame tool is creating the job, the switch happens without a refresh.
  EXPECT_EQ(g_hookCalls, Calls{"UI_RefreshControls"});
  Set(kValCurrentJob, second);
  EXPECT_EQ(g_hookCalls, Calls{"UI_RefreshControls"});
}

TEST_F(ValueEffectsTest, SourceSetterWithoutAWindow) {
  ScanJob* job = MakeCurrentJob();
  g_settings.zoomPercent = 250;
  // The source last applied: nothing, even when the job holds another one.
  job->source = SRC_FEEDER;
  Set(kValSource, SRC_REFLECTIVE);
  // The comparison is against the source last applied (reflective), not against the job's own
  // field, so the set is skipped and the feeder stays.
  EXPECT_EQ(job->source, SRC_FEEDER);
  EXPECT_EQ(g_settings.zoomPercent, 250);
  EXPECT_TRUE(g_hookCalls.empty());
  // A new source: stored, zoom back to 100; without a window it is not
  // remembered as applied.
  Set(kValSource, SRC_TRANSMISSIVE);
  EXPECT_EQ(job->source, SRC_TRANSMISSIVE);
  EXPECT_EQ(g_settings.zoomPercent, 100);
  // Without a window the last applied source stays reflective, so setting reflective again would
  // not be skipped.
  EXPECT_EQ(g_store.lastSource, SRC_REFLECTIVE);
  EXPECT_EQ(g_hookCalls, Calls{"UI_RefreshControls"});
}

TEST_F(ValueEffectsTest, SourceSetterWithAWindow) {
  ScanJob* job = MakeCurrentJob();
  FakeMainWindow();
  g_settings.zoomPercent = 250;
  // The feeder's area is given at offsets 36 and 38.
  SetAreasU16(36, 9600);  // the feeder's area holds the job's frame
  SetAreasU16(38, 14160);
  job->frame = RECT{0, 0, 1200, 1200};
  Set(kValSource, SRC_FEEDER);
  EXPECT_EQ(job->source, SRC_FEEDER);
  EXPECT_EQ(g_store.lastSource, SRC_FEEDER);
  // The frame is fitted into the new source's area: the rulers learn its size.
  EXPECT_EQ(g_hookCalls,
            (Calls{"ZoomChanged(100)", "SendToRulers(1025,9600,14160)", "UI_OnCommand(2016)", "UI_RefreshControls"}));
  g_hookCalls.clear();
  // The feeder is now the last applied source, so the repeat does nothing.
  Set(kValSource, SRC_FEEDER);
  EXPECT_TRUE(g_hookCalls.empty());
}

TEST_F(ValueEffectsTest, UnitSetsTheUnitFactor) {
  MakeCurrentJob();
  SetCapsU16(4, 9600);  // the job's 300 dpi goes to the rulers
  struct Case {
    int unit;
    float factor;
  };
  const Case cases[] = {{CMD_UNIT_INCH, 1.0f},
                        {CMD_UNIT_CM, 2.54f},
                        {CMD_UNIT_MM, 25.4f},
                        {CMD_UNIT_PICA, 6.0f},
                        {CMD_UNIT_POINT, 72.0f}};
  g_settings.unitCommand = CMD_UNIT_INCH;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    const int old = g_settings.unitCommand;
    g_hookCalls.clear();
    Set(kValUnit, c.unit);
    EXPECT_EQ(Get<int>(kValUnit), c.unit);
    EXPECT_FLOAT_EQ(Get<float>(kValUnitFactor), c.factor);
    // The menu check moves from the previous unit command to the new one, so the expected call is
    // built from the value held before each set.
    const std::string check = "MoveMenuCheck(0," + std::to_string(old) + "," + std::to_string(c.unit) + ")";
    const std::string rulers = "SendToRulers(1027," + std::to_string(c.unit) + ",300)";
    // The rulers receive the unit command together with the job's resolution of 300.
    EXPECT_EQ(g_hookCalls, (Calls{check, rulers, "UI_UpdateFrameSizeText"}));
  }
  // An unknown unit is stored but has no factor: the one in force stays.
  Set(kValUnit, CMD_LAMP_INTENSITY);
  EXPECT_EQ(Get<int>(kValUnit), CMD_LAMP_INTENSITY);
  // 72 is the factor left by the last case, points.
  EXPECT_FLOAT_EQ(Get<float>(kValUnitFactor), 72.0f);
}

TEST_F(ValueEffectsTest, ResolutionCodeGoesToTheFieldInForce) {
  ScanJob* job = MakeCurrentJob();
  g_settings.unitCommand = CMD_UNIT_INCH;
  Set(kValResolution, RES_DPI_1600);
  EXPECT_EQ(job->dpiCode, RES_DPI_1600);
  // Only the job list is refreshed; no unit calls appear while the unit is inches.
  EXPECT_EQ(g_hookCalls, Calls{"JobList_Refresh(0)"});
  Set(kValResolutionKind, RES_KIND_LPI);
  Set(kValResolution, RES_LPI_85);
  EXPECT_EQ(job->lpiCode, RES_LPI_85);
  // With the lpi kind in force the code goes to the lpi field, and the dpi code set earlier stays
  // untouched.
  EXPECT_EQ(job->dpiCode, RES_DPI_1600);
  EXPECT_EQ(Get<int>(kValResolution), RES_LPI_85);
  // In pixels the unit is set again, so that its factor follows: 65 lpi.
  SetCapsU16(4, 9600);
  g_prefs.qualityFactor = 1.0f;
  g_settings.unitCommand = CMD_UNIT_PIXEL;
  g_hookCalls.clear();
  Set(kValResolution, RES_LPI_65);
  // In pixels the unit setter runs again with the pixel command as both old and new unit. The
  // rulers get 65, the lpi value under a quality factor of 1.0, and the job list refresh comes
  // last.
  EXPECT_EQ(g_hookCalls, (Calls{"MoveMenuCheck(0,2022,2022)", "SendToRulers(1027,2022,65)", "UI_UpdateFrameSizeText",
                                "JobList_Refresh(0)"}));
}

TEST_F(ValueEffectsTest, PreviewWidthPlacesTheAreaByAlignment) {
  MakeCurrentJob();
  SetCapsU16(10, 600);   // optical resolution
  // The bed width converts to 5100 x 1200 / 600 = 10200 in 1/1200 inch.
  SetCapsU16(24, 5100);  // bed width in pixels at 600 dpi: 10200 in 1/1200 inch
  struct Case {
    int align;
    int width;
    int left;
    int right;
  };
  // Alignment 0 starts at 0. Alignment 1 centres: (10200 - 4000) / 2 = 3100, and right = 3100 +
  // 4000 - 1 = 7099. Alignment 2 ends at 10199 with left 6199. A width of 12000 under alignment 2
  // is clipped to the bed. Under alignment 1, 10204 is not clipped: (10200 - 10204) / 2 = -2 and
  // the right edge is 10201. Alignment 7 is placed like 0.
  const Case cases[] = {
      {0, 4000, 0, 3999},   {1, 4000, 3100, 7099}, {2, 4000, 6199, 10199},
      {2, 12000, 0, 10199}, {1, 10204, -2, 10201}, {7, 500, 0, 499},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.align << " " << c.width);
    g_settings.previewAlign = c.align;
    // Known top and bottom values show that only left and right are rewritten.
    g_settings.previewArea = RECT{5, 6, 7, 8};
    Set(kValPreviewWidth, c.width);
    EXPECT_EQ(g_settings.previewWidth, c.width);
    EXPECT_EQ(g_settings.previewArea.left, c.left);
    EXPECT_EQ(g_settings.previewArea.right, c.right);
    EXPECT_EQ(g_settings.previewArea.top, 6);
    EXPECT_EQ(g_settings.previewArea.bottom, 8);
  }
}

TEST_F(ValueEffectsTest, PreviewHeightSetsTopAndBottom) {
  g_settings.previewArea = RECT{5, 6, 7, 8};
  // No job is needed for this; top becomes 0 and bottom height - 1, while left and right stay as
  // they were.
  Set(kValPreviewHeight, 14040);
  EXPECT_EQ(g_settings.previewArea.top, 0);
  EXPECT_EQ(g_settings.previewArea.bottom, 14039);
  EXPECT_EQ(g_settings.previewArea.left, 5);
}

TEST_F(ValueEffectsTest, WindowEffectsOfSettings) {
  MakeCurrentJob();
  Set(kValZoomPercent, 400);
  Set(kValJobCount, 3);
  g_settings.previewSizeCommand = CMD_PREVIEW_MAX;
  Set(kValPreviewSize, CMD_PREVIEW_4X5);
  Set(kValShowRuler, 0);
  // The monitor gamma quad is kept and read back unchanged.
  SetQuad(kValMonitorGamma, 160, 170, 180, 190);
  Set(kValUnitFactor, 2.0f);
  const ScanSettings copy = g_settings;
  ASSERT_EQ(UIValue_Set(kValSettings, &copy), 0);
  SetQuad(kValOutputHigh, 250, 250, 250, 250);
  Set(kValScaleId, SCALE_400);
  Set(kValScanMode, MODE_GRAY);
  // Calls appear in the order of the setters. The preview size passes its old command (the
  // maximum) and its new one to the menu check.
  EXPECT_EQ(g_hookCalls, (Calls{"ZoomChanged(400)", "JobCountChanged(3)", "MoveMenuCheck(0,2016,2012)",
                                "RulersShown(0)", "Pvw_Invalidate(1,0)", "UI_UpdateFrameSizeText", "UI_RefreshControls",
                                "JobList_Refresh(0)", "JobList_Refresh(0)"}));
  EXPECT_EQ(g_settings.zoomPercent, 400);
  EXPECT_EQ(g_settings.previewSizeCommand, CMD_PREVIEW_4X5);
  EXPECT_EQ(GetQuad(kValMonitorGamma), (std::vector<int>{160, 170, 180, 190}));
}

TEST_F(ValueEffectsTest, PortAddressIsSixteenBits) {
  // 0x8378 is negative as an int16_t. The setter widens it without the sign, so the 32-bit field
  // holds 0x8378, and the getter returns the same 16 bits.
  Set<int16_t>(kValPortAddress, static_cast<int16_t>(0x8378));
  EXPECT_EQ(g_settings.portAddress, 0x8378) << "kept unsigned in its 32-bit field";
  EXPECT_EQ(Get<int16_t>(kValPortAddress), static_cast<int16_t>(0x8378));
}

TEST_F(ValueEffectsTest, PreviewDibSlotsByScanMode) {
  ScanJob* job = MakeCurrentJob();
  HGLOBAL a = GlobalAlloc(GHND, 16), b = GlobalAlloc(GHND, 16);
  job->scanMode = MODE_RGB;
  Set(kValModePreviewDib, a);
  job->scanMode = MODE_CMYK;
  // CMYK has its own slot, which is still empty after the RGB set.
  EXPECT_EQ(Get<HGLOBAL>(kValModePreviewDib), nullptr);
  Set(kValModePreviewDib, b);
  EXPECT_EQ(Get<HGLOBAL>(kValModePreviewDib), b);
  job->scanMode = MODE_GRAY;
  // Gray reads the same slot that RGB filled.
  EXPECT_EQ(Get<HGLOBAL>(kValModePreviewDib), a);
  // A null set clears both slots at once, not only the slot of the current mode.
  Set<HGLOBAL>(kValModePreviewDib, nullptr);
  EXPECT_EQ(g_previewDibByMode[0], nullptr);
  EXPECT_EQ(g_previewDibByMode[1], nullptr);
  // The test frees its own allocations.
  GlobalFree(a);
  GlobalFree(b);
}

TEST_F(ValueEffectsTest, ToneSetsHandOutTheirHandles) {
  ToneTableSet set{};
  // The handles are made-up values that are only compared, never used as memory.
  for (int i = 0; i < 4; ++i) set.table[i] = reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(0x100 + i));
  ASSERT_EQ(UIValue_Set(kValToneSpare7431, &set), 0);
  EXPECT_EQ(g_toneSets[kToneSpare7431].table[3], set.table[3]);
  ASSERT_EQ(UIValue_Set(kValToneMonitorGamma, &set), 0);
  EXPECT_EQ(g_toneSets[kToneMonitorGamma].table[0], set.table[0]);
  // Cleared so that the made-up handles do not stay in the global tables after the test.
  memset(g_toneSets, 0, sizeof g_toneSets);
}

}  // namespace
