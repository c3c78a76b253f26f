/*
 * Checks how the tone-table engine allocates its tone and histogram handle sets, which flag words
 * it picks for scan and display, and how the current job's levels, gammas, curves and output ramps
 * combine into the composite tables, along with the device tables for negative film. Each test
 * sets fields of the job and reads the 256-entry tables back through the fixture's Table helper.
 * Where the composite should include output ramps, Img_BuildOutputTables runs before
 * Img_BuildToneTables, because the composite reads the output tables. Fault makes chosen
 * allocation or lock calls fail, so the tests can check that a builder stops and frees what it
 * made.
 */
#include <gtest/gtest.h>

#include "command_ids.h"
#include "dev_command.h"
#include "joblist.h"
#include "tone_fixture.h"
#include "value_ids.h"
#include "dev/dev_scanner.h"
#include "img/tone_state.h"
#include "window_seam.h"

namespace {

class CompositeTest : public ToneTest {};

// Each tone set holds four 512-byte blocks, that is 256 entries of 16 bits, and every set except
// the monitor gamma set starts as the identity.
TEST_F(CompositeTest, AllocationMakesIdentitySetsAndMonitorGamma) {
  for (int s = 0; s < kToneSetCount; ++s) {
    for (int c = 0; c < 4; ++c) {
      ASSERT_NE(g_toneSets[s].table[c], nullptr);
      EXPECT_EQ(GlobalSize(g_toneSets[s].table[c]), 512u);
      if (s != kToneMonitorGamma) {
        EXPECT_EQ(Table(s, c), Identity()) << s << "/" << c;
      }
    }
  }
  for (int c = 0; c < 4; ++c) {
    const std::vector<uint16_t> m = Table(kToneMonitorGamma, c);
    // Under the fixture's default gamma the monitor table maps 128 to itself but 255 to 254.
    EXPECT_EQ(m[128], 128);
    EXPECT_EQ(m[255], 254);
  }
  for (const HistogramSet& set : g_histogramSets) {
    for (HGLOBAL h : set.table) {
      ASSERT_NE(h, nullptr);
      EXPECT_EQ(GlobalSize(h), 1024u);
    }
  }
  // The value store hands out the same handles.
  ToneTableSet composite{};
  // UIValue_Get returns 0 on success and hands back the composite set's own handles.
  ASSERT_EQ(UIValue_Get(kValToneComposite, &composite), 0);
  EXPECT_EQ(composite.table[2], g_toneSets[kToneComposite].table[2]);
}

TEST_F(CompositeTest, MonitorGammaPerChannel) {
  Img_FreeToneTables();
  // A gamma of 100 leaves entry 128 unchanged. For 180 the red entry is 255 × (128/255)^(100/180)
  // ≈ 173.9, which rounds to 174.
  const int gammas[4] = {100, 180, 100, 50};
  memcpy(g_settings.monitorGamma, gammas, sizeof gammas);
  // Monitor gamma is read at allocation, so the tables are freed and reallocated to pick up the
  // new values.
  ASSERT_EQ(Img_AllocToneTables(), 1);
  EXPECT_EQ(Table(kToneMonitorGamma, 1)[128], 174);
  EXPECT_EQ(Table(kToneMonitorGamma, 0)[128], 128);
}

TEST_F(CompositeTest, FailedAllocationLeavesNoHandle) {
  Img_FreeToneTables();
  // The first tone block, a later tone block, the first and the last
  // histogram block.
  for (int nth : {1, 17, 41, 52}) {
    SCOPED_TRACE(nth);
    Fault("GlobalAlloc", nth);
    // A failure at any point in the sequence returns 0 and frees every block made so far, tone and
    // histogram alike.
    EXPECT_EQ(Img_AllocToneTables(), 0);
    for (const ToneTableSet& set : g_toneSets) {
      for (HGLOBAL h : set.table) EXPECT_EQ(h, nullptr);
    }
    for (const HistogramSet& set : g_histogramSets) {
      for (HGLOBAL h : set.table) EXPECT_EQ(h, nullptr);
    }
    WhFault_ClearAll();
  }
  ASSERT_EQ(Img_AllocToneTables(), 1);
  // Freeing returns 0 and nulls every tone handle. The final allocation leaves the fixture with a
  // full set again.
  EXPECT_EQ(Img_FreeToneTables(), 0);
  for (const ToneTableSet& set : g_toneSets) {
    for (HGLOBAL h : set.table) EXPECT_EQ(h, nullptr);
  }
  ASSERT_EQ(Img_AllocToneTables(), 1);
}

// Pins the flag word for each combination of mode, invert and display. Lineart and halftone get
// 0x40000 only for display, and invert adds 4 in both grey and lineart.
TEST_F(CompositeTest, FlagsForScanAndDisplay) {
  struct Case {
    int scanMode, invert, forDisplay, flags;
  };
  const Case cases[] = {
      {MODE_RGB, 0, 0, 0x481},       {MODE_RGB, 0, 1, 0x481},        {MODE_GRAY, 1, 0, 0x485},
      {MODE_LINEART, 0, 0, 0},       {MODE_LINEART, 0, 1, 0x40000},  {MODE_LINEART, 1, 0, 4},
      {MODE_LINEART, 1, 1, 0x40004}, {MODE_HALFTONE, 0, 1, 0x40000},
  };
  for (const Case& c : cases) {
    job->scanMode = c.scanMode;
    job->invert = c.invert;
    EXPECT_EQ(Img_ToneFlagsForScan(c.forDisplay), c.flags) << c.scanMode << " " << c.invert << " " << c.forDisplay;
  }
}

TEST_F(CompositeTest, InvertedJobWithIdentityLevels) {
  // With identity levels and the inverted grey flags 0x485, every channel of the composite becomes
  // 255 - i.
  ASSERT_EQ(Img_BuildToneTables(256, 0x485, 1), 1);
  for (int c = 0; c < 4; ++c) {
    const std::vector<uint16_t> t = Table(kToneComposite, c);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(t[i], 255 - i) << c;
  }
}

TEST_F(CompositeTest, LevelsMasterThenChannel) {
  job->highlight[0] = 200;  // master stretch
  job->shadow[1] = 100;     // red shadow on top of it
  // The master's levels are applied first, and each colour channel's levels are applied to the
  // master's output. So the red entry at 100 is the red levels taken at the master's 128.
  ASSERT_EQ(Img_BuildToneTables(256, kToneFlagLevels, 1), 1);
  const std::vector<uint16_t> master = Table(kToneComposite, 0), red = Table(kToneComposite, 1),
                              green = Table(kToneComposite, 2);
  EXPECT_EQ(master[100], 128);  // trunc(255 x 100 / 200 + 0.5)
  EXPECT_EQ(master[200], 255);
  EXPECT_EQ(green[100], 128);  // the master's levels reach every channel
  EXPECT_EQ(red[100], 46);     // red levels of master 128: trunc(255 x 28 / 155 + 0.5)
  EXPECT_EQ(red[78], 0);       // master 99 is below the red shadow
  // kToneLevels holds the red levels alone, without the master stage: its entry 128 equals the
  // composite red entry at 100.
  EXPECT_EQ(Table(kToneLevels, 1)[128], 46);
}

TEST_F(CompositeTest, LevelsFlagZeroLeavesHighlightAndShadowToTheScanner) {
  job->highlight[0] = 200;
  job->highlight[1] = 100;
  job->gamma[2] = 200;
  // Colour: the master keeps its levels, the channels keep only their gammas.
  ASSERT_EQ(Img_BuildToneTables(256, kToneFlagLevels, 0), 1);
  EXPECT_EQ(Table(kToneComposite, 0)[100], 128);
  // The red highlight of 100 does not reach the red levels table, while the green gamma of 200
  // does.
  EXPECT_EQ(Table(kToneLevels, 1), Identity());
  EXPECT_EQ(Table(kToneLevels, 2)[64], 128);  // trunc(255 x (64/255)^0.5 + 0.5)
  // Grey: the master's levels go to the scanner too.
  job->scanMode = MODE_GRAY;
  ASSERT_EQ(Img_BuildToneTables(256, kToneFlagLevels, 0), 1);
  // In grey the master's levels go to the scanner, so the composite master is the identity.
  EXPECT_EQ(Table(kToneComposite, 0), Identity());
}

TEST_F(CompositeTest, GreyJobIgnoresChannelLevels) {
  job->scanMode = MODE_GRAY;
  job->shadow[1] = 100;
  job->gamma[3] = 300;
  // A grey job uses only the master, so a channel shadow or gamma leaves channels 1 and 3 as the
  // identity.
  ASSERT_EQ(Img_BuildToneTables(256, kToneFlagLevels, 1), 1);
  EXPECT_EQ(Table(kToneComposite, 1), Identity());
  EXPECT_EQ(Table(kToneComposite, 3), Identity());
}

// Every stage at once: each channel is read through its levels, its curve,
// the master curve, its output ramp and the master ramp, in that order.
TEST_F(CompositeTest, StagesComposeInOrder) {
  job->highlight[0] = 230;
  job->shadow[1] = 20;
  job->gamma[2] = 150;
  // The master curve bends 100 to 160 and the red curve bends 128 to 60. Channels 2 and 3 keep the
  // fixture's two-knot curves, which count as no curve.
  const uint8_t masterX[3] = {0, 100, 255}, masterY[3] = {0, 160, 255};
  const uint8_t redX[3] = {0, 128, 255}, redY[3] = {0, 60, 255};
  job->knots.knotCount[0] = job->knots.knotCount[1] = 3;
  memcpy(job->knots.knotX[0], masterX, 3);
  memcpy(job->knots.knotY[0], masterY, 3);
  memcpy(job->knots.knotX[1], redX, 3);
  memcpy(job->knots.knotY[1], redY, 3);
  job->outputHigh[0] = 240;
  job->outputLow[3] = 30;
  // Built before the tone tables, since the composite reads the output ramps.
  ASSERT_EQ(Img_BuildOutputTables(256, 1), 1);
  ASSERT_EQ(Img_BuildToneTables(256, 0x481, 1), 1);
  std::vector<uint16_t> L[4], C[4], O[4], T[4];
  for (int c = 0; c < 4; ++c) {
    L[c] = Table(kToneLevels, c);
    C[c] = Table(kToneCurves, c);
    O[c] = Table(kToneOutputLevels, c);
    T[c] = Table(kToneComposite, c);
  }
  EXPECT_EQ(C[0][100], 160);
  EXPECT_EQ(C[1][128], 60);
  EXPECT_EQ(C[2], Identity());  // two knots
  EXPECT_EQ(O[0][255], 240);
  EXPECT_EQ(O[3][0], 30);
  for (int k = 0; k < 256; ++k) {
    // The master chain is output(curve(levels)). The colour chains nest their own stage inside
    // each master stage, as the expression in the next assertion spells out.
    ASSERT_EQ(T[0][k], O[0][C[0][L[0][k]]]) << k;
    for (int c = 1; c < 4; ++c) ASSERT_EQ(T[c][k], O[0][O[c][C[0][C[c][L[c][L[0][k]]]]]]) << c << "/" << k;
  }
}

TEST_F(CompositeTest, CurvesOnlyWhenSomeChannelBends) {
  // A two-knot curve counts as no curve even when it is not straight; this one ends at 200 and
  // still gives the identity.
  job->knots.knotY[0][1] = 200;  // master (0,0)-(255,200): two knots only
  ASSERT_EQ(Img_BuildToneTables(256, kToneFlagCurves, 1), 1);
  EXPECT_EQ(Table(kToneComposite, 0), Identity());
  // Knot counts past the block from a setting file: no curve, no overrun.
  job->knots.knotCount[1] = 200;
  ASSERT_EQ(Img_BuildToneTables(256, kToneFlagCurves, 1), 1);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(Table(kToneComposite, c), Identity());
}

TEST_F(CompositeTest, LineArtBrightnessShiftsTheThreshold) {
  job->scanMode = MODE_LINEART;
  job->brightness = 1;  // value 7205 reads 20: level 153
  ASSERT_EQ(Img_BuildToneTables(256, Img_ToneFlagsForScan(1), 1), 1);
  // At brightness 1 the lineart table is an offset ramp: 0 maps to 25 and 100 to 125, reaching 255
  // at 230 and staying clamped there.
  const std::vector<uint16_t> t = Table(kToneComposite, 2);
  EXPECT_EQ(t[0], 25);
  EXPECT_EQ(t[100], 125);
  EXPECT_EQ(t[230], 255);
  EXPECT_EQ(t[255], 255);
  job->brightness = -5;  // -100: level 1
  // At -5 the table becomes a step: entries up to 127 are 0 and entry 128 is 1.
  ASSERT_EQ(Img_BuildToneTables(256, kToneFlagLineArtBrightness, 1), 1);
  EXPECT_EQ(Table(kToneComposite, 0)[0], 0);
  EXPECT_EQ(Table(kToneComposite, 0)[127], 0);
  EXPECT_EQ(Table(kToneComposite, 0)[128], 1);
}

TEST_F(CompositeTest, FailedLockStopsTheBuild) {
  Fault("GlobalLock");
  // When the first GlobalLock fails, the build returns 0.
  EXPECT_EQ(Img_BuildToneTables(256, 0x481, 1), 0);
  // A failed lock of the levels set, after the base was written.
  job->highlight[0] = 100;
  Fault("GlobalLock", 5 + 4 + 1);
  EXPECT_EQ(Img_BuildToneTables(256, 0x485, 1), 0);
  // When the build stops, the composite's entry 0 already holds 255 from the inverted base.
  EXPECT_EQ(Table(kToneComposite, 0)[0], 255);
}

// A ramp maps 0 to outputLow and 255 to outputHigh: red 50..200 gives 50 + 150 × 128/255 ≈ 125.3,
// which is 125, at 128. Low above high reverses the ramp, and out-of-range values leave the
// channel as the identity.
TEST_F(CompositeTest, OutputRamps) {
  job->outputHigh[1] = 200;
  job->outputLow[1] = 50;
  job->outputHigh[2] = 0;
  job->outputLow[2] = 255;
  job->outputHigh[3] = 1000;  // from a setting file
  job->outputLow[3] = -20;
  ASSERT_EQ(Img_BuildOutputTables(256, 1), 1);
  const std::vector<uint16_t> red = Table(kToneOutputLevels, 1), green = Table(kToneOutputLevels, 2);
  EXPECT_EQ(red[0], 50);
  EXPECT_EQ(red[128], 125);
  EXPECT_EQ(red[255], 200);
  EXPECT_EQ(green[0], 255);  // reversed range
  EXPECT_EQ(green[255], 1);  // trunc(-254.5) + 255
  EXPECT_EQ(Table(kToneOutputLevels, 3), Identity());
  EXPECT_EQ(Table(kToneOutputLevels, 0), Identity());
  // Disabled: identity whatever the job says.
  ASSERT_EQ(Img_BuildOutputTables(256, 0), 1);
  EXPECT_EQ(Table(kToneOutputLevels, 1), Identity());
  // Storing the output range rebuilds the ramps.
  const int high[4] = {255, 128, 255, 255};
  // UIValue_Set returns 0 on success and rebuilds the ramps at once.
  ASSERT_EQ(UIValue_Set(kValOutputHigh, high), 0);
  EXPECT_EQ(Table(kToneOutputLevels, 1)[255], 128);
}

TEST_F(CompositeTest, NegativeFilmTablesInvert) {
  job->source = SRC_NEGATIVE;
  // For negative film each device gamma table is a plain inversion of its channel.
  ASSERT_EQ(Img_BuildDeviceTables(0), 1);
  for (int c = 0; c < 4; ++c) {
    const std::vector<uint16_t> d = Table(kToneDeviceGamma, c);
    for (int j = 0; j < 256; ++j) ASSERT_EQ(d[j], 255 - j) << c;
  }
  // Through the composite set: 7406[c][j] = 7400[c][255 - j].
  Fill(kToneComposite, 1, [](int i) { return i / 2; });
  ASSERT_EQ(Img_BuildDeviceTables(1), 1);
  const std::vector<uint16_t> red = Table(kToneDeviceGamma, 1);
  // The red composite holds i/2, so reversing it gives 255/2 = 127 at entry 0 and 0 at entry 255.
  EXPECT_EQ(red[0], 127);
  EXPECT_EQ(red[255], 0);
  // Channel 0's composite is still the identity, so its reversed entry 10 reads 245.
  EXPECT_EQ(Table(kToneDeviceGamma, 0)[10], 245);
  // A batch order, and a grey mode, keep it a plain inversion.
  g_scanner.windowBlock.imageSource = 2;
  job->scanMode = MODE_GRAY;
  ASSERT_EQ(Img_BuildDeviceTables(0), 1);
  EXPECT_EQ(Table(kToneDeviceGamma, 0)[10], 245);
  g_scanner.windowBlock.imageSource = 0;
}

TEST_F(CompositeTest, NegativeFilmWithoutMemoryBuildsNothing) {
  Fill(kToneDeviceGamma, 0, [](int) { return 9; });
  Fault("GlobalAlloc", 3);
  // With the third GlobalAlloc failing, the call still returns 1 and leaves the old device table
  // (all 9s) in place.
  EXPECT_EQ(Img_BuildDeviceTables(1), 1);
  EXPECT_EQ(Table(kToneDeviceGamma, 0)[100], 9);
}

TEST_F(CompositeTest, NoCurrentJobGivesIdentityTables) {
  g_settings.currentJob = nullptr;
  // Without a current job, every builder still succeeds and writes identity tables.
  ASSERT_EQ(Img_BuildToneTables(256, 0x481, 1), 1);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(Table(kToneComposite, c), Identity());
  ASSERT_EQ(Img_BuildOutputTables(256, 1), 1);
  EXPECT_EQ(Table(kToneOutputLevels, 1), Identity());
}

}  // namespace
