// Values computed on each request: scan areas, lens areas and limits, the
// highest resolution, the rotation code, colour matching, inversion and high
// bit depth.
#include "cfg/uivalue_state.h"
#include "command_ids.h"
#include "engine_fixture.h"
#include "value_ids.h"
#include "dev/dev_scanner.h"
#include "window_seam.h"

namespace {

class ComputedTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    job_ = MakeCurrentJob();
  }
  // Starts from -12345 so that a getter which answers 0 without writing is caught by the value
  // check that follows.
  int GetInt(int id) {
    int v = -12345;
    EXPECT_EQ(UIValue_Get(id, &v), 0) << id;
    return v;
  }
  // Starts from all -1 so that an empty answer of all zeros can only come from the getter.
  RECT GetRect(int id) {
    RECT r{-1, -1, -1, -1};
    EXPECT_EQ(UIValue_Get(id, &r), 0) << id;
    return r;
  }
  // A two-lens device at 1200 dpi optical with the areas of every source.
  void TwoLensDevice() {
    SetCapsU16(4, 2400);
    SetCapsU16(10, 1200);
    g_scanner.deviceCaps[14] = 2;
    SetCapsU16(16, 600);
    SetCapsU16(18, 1200);
    SetCapsU16(24, 10200);
    SetCapsU16(26, 14040);
    SetCapsU16(28, 3000);
    SetCapsU16(30, 3600);
    SetCapsU16(32, 100);
    SetCapsU16(34, 200);
    SetCapsU16(36, 5000);
    SetCapsU16(38, 6000);
    for (int off : {20, 22, 24, 26, 12, 14, 36, 38, 44, 46, 48, 50}) SetAreasU16(off, 1000 + off);
  }
  ScanJob* job_ = nullptr;
};

TEST_F(ComputedTest, ScanAreaBySourceAndLens) {
  TwoLensDevice();
  struct Case {
    int source;
    int lens;
    int width;
    int height;
  };
  // Lens 1 uses the high lens's areas and lens 2 the ordinary ones. The feeder reads offsets 36/38
  // and, for the high lens, 48/50. The transmissive source reads 12/14 and 24/26. Negative film
  // with lens 2 falls back to the transmissive area.
  const Case cases[] = {
      {SRC_REFLECTIVE, 0, 10200, 14040}, {SRC_REFLECTIVE, 1, 5000, 6000},      {SRC_REFLECTIVE, 2, 10200, 14040},
      {SRC_FEEDER, 0, 1036, 1038},       {SRC_FEEDER, 1, 1048, 1050},          {SRC_TRANSMISSIVE, 0, 1012, 1014},
      {SRC_TRANSMISSIVE, 1, 1024, 1026}, {SRC_NEGATIVE_KONICA, 2, 1012, 1014},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source << " lens " << c.lens);
    job_->source = c.source;
    job_->lensControl = c.lens;
    EXPECT_EQ(GetInt(kValScanAreaWidth), c.width);
    EXPECT_EQ(GetInt(kValScanAreaHeight), c.height);
  }
  g_scanner.deviceCaps[14] = 1;  // one lens: the high-lens areas never apply
  job_->source = SRC_REFLECTIVE;
  job_->lensControl = 1;
  EXPECT_EQ(GetInt(kValScanAreaWidth), 10200);
}

TEST_F(ComputedTest, HighLensArea) {
  TwoLensDevice();
  job_->lensControl = 0;
  job_->source = SRC_REFLECTIVE;
  // Automatic lens control with two lenses: the rectangle runs from left 100, top 200 to 100 +
  // 5000 - 1 = 5099 and 200 + 6000 - 1 = 6199, so right and bottom are inclusive.
  RECT r = GetRect(kValHighLensArea);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 200);
  EXPECT_EQ(r.right, 5099);
  EXPECT_EQ(r.bottom, 6199);
  // The feeder takes its left edge from area offset 44 and its width from offset 48.
  job_->source = SRC_FEEDER;
  r = GetRect(kValHighLensArea);
  EXPECT_EQ(r.left, 1044);
  EXPECT_EQ(r.right, 1044 + 1048 - 1);
  // Negative film shares the transmissive high-lens area: top from offset 22, height from offset
  // 26.
  job_->source = SRC_NEGATIVE;
  r = GetRect(kValHighLensArea);
  EXPECT_EQ(r.top, 1022);
  EXPECT_EQ(r.bottom, 1022 + 1026 - 1);
  // Scaled to 1/1200 inch when the optical resolution differs.
  SetCapsU16(10, 600);
  job_->source = SRC_REFLECTIVE;
  // At 600 dpi optical each edge doubles, so left becomes 100 x 2 = 200 and right 5099 x 2 = 10198
  // (not 10199).
  r = GetRect(kValHighLensArea);
  EXPECT_EQ(r.left, 200);
  EXPECT_EQ(r.right, 5099 * 2);
  // Empty with a chosen lens or a single lens.
  SetCapsU16(10, 1200);
  job_->lensControl = 1;
  r = GetRect(kValHighLensArea);
  EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
  job_->lensControl = 0;
  g_scanner.deviceCaps[14] = 1;
  r = GetRect(kValHighLensArea);
  EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
}

TEST_F(ComputedTest, LensLimitsFollowTheLensInUse) {
  TwoLensDevice();
  job_->source = SRC_REFLECTIVE;
  job_->lensControl = 1;
  EXPECT_EQ(GetInt(kValHighLensLimitX), 3000);
  EXPECT_EQ(GetInt(kValHighLensLimitY), 3600);
  job_->lensControl = 2;
  EXPECT_EQ(GetInt(kValHighLensLimitX), 600);
  EXPECT_EQ(GetInt(kValHighLensLimitY), 1200);
  // Automatic: the high lens while the frame lies inside its area.
  job_->lensControl = 0;
  // The frame's left edge of 200 lies inside the high lens's area, which starts at 100, so the
  // high lens's limit of 3000 applies. Moving it to 50 leaves that area and gives the low lens's
  // 600.
  job_->frame = RECT{200, 300, 4000, 5000};
  EXPECT_EQ(GetInt(kValHighLensLimitX), 3000);
  job_->frame = RECT{50, 300, 4000, 5000};
  EXPECT_EQ(GetInt(kValHighLensLimitX), 600);
}

TEST_F(ComputedTest, HighestResolution) {
  TwoLensDevice();
  job_->lensControl = 1;
  // The high lens reaches the full maximum held at offset 4, here 2400.
  EXPECT_EQ(GetInt(kValMaxOutputDpi), 2400);
  // Low lens: 600 x 2400 / 3000.
  job_->lensControl = 2;
  EXPECT_EQ(GetInt(kValMaxOutputDpi), 480);
  job_->lensControl = 0;
  job_->frame = RECT{50, 300, 4000, 5000};
  EXPECT_EQ(GetInt(kValMaxOutputDpi), 480);
  job_->frame = RECT{200, 300, 4000, 5000};
  EXPECT_EQ(GetInt(kValMaxOutputDpi), 2400);
  // Above 10000: the largest multiple of the lens limit (3000) up to 10000.
  SetCapsU16(4, 12000);
  job_->lensControl = 1;
  // With a maximum of 12000 and a lens limit of 3000, the multiples are 3000, 6000 and 9000; 12000
  // passes 10000, so 9000 is the answer.
  EXPECT_EQ(GetInt(kValMaxOutputDpi), 9000);
  // One lens: the maximum whatever the lens control.
  g_scanner.deviceCaps[14] = 1;
  SetCapsU16(4, 2400);
  job_->lensControl = 2;
  EXPECT_EQ(GetInt(kValMaxOutputDpi), 2400);
}

TEST_F(ComputedTest, RotationAndMirrorCode) {
  // Row r is the rotation state, column h * 2 + v the mirrors: for example rotation 1 with only
  // the horizontal mirror reads expected[1][2] = 7.
  const int expected[4][4] = {{0, 5, 4, 2}, {1, 6, 7, 3}, {3, 7, 6, 1}, {2, 4, 5, 0}};
  for (int r = 0; r < 4; ++r) {
    for (int h = 0; h < 2; ++h) {
      for (int v = 0; v < 2; ++v) {
        g_store.rotation = r;
        g_store.flipHorizontal = h;
        g_store.flipVertical = v;
        EXPECT_EQ(GetInt(kValRotateFlip), expected[r][h * 2 + v]) << r << h << v;
      }
    }
  }
  // The loop leaves both mirrors set. With them, an out-of-range rotation of 4 answers 5, and so
  // does a vertical mirror value of 2 with rotation 1.
  g_store.rotation = 4;
  EXPECT_EQ(GetInt(kValRotateFlip), 5);
  g_store.rotation = 1;
  g_store.flipVertical = 2;
  EXPECT_EQ(GetInt(kValRotateFlip), 5);
  // Setting a code takes it apart into the rotation state and the mirrors
  // (fewer mirrors first), so that the getter answers it too; the job stores
  // it. A code outside 0-7 changes nothing.
  const int codes[8][3] = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 0}};
  for (int code = 0; code < 8; ++code) {
    ASSERT_EQ(UIValue_Set(kValRotateFlip, &code), 0);
    EXPECT_EQ(job_->rotateFlip, code);
    EXPECT_EQ(GetInt(kValRotateFlip), code);
    EXPECT_EQ(g_store.rotation, codes[code][0]) << code;
    EXPECT_EQ(g_store.flipHorizontal, codes[code][1]) << code;
    EXPECT_EQ(g_store.flipVertical, codes[code][2]) << code;
  }
  const int bad = 8;
  EXPECT_EQ(UIValue_Set(kValRotateFlip, &bad), -1);
  // The failed set leaves the job at 7, the last code the loop stored.
  EXPECT_EQ(job_->rotateFlip, 7);
}

TEST_F(ComputedTest, RotationCodeIsZeroWhenRotationDoesNotApply) {
  g_store.rotation = 1;
  g_store.flipHorizontal = 1;
  // Rotation 1 with only the horizontal mirror gives expected[1][2] = 7 from the table above. Each
  // change below clears one condition and then restores it, so every 0 comes from a single cause.
  EXPECT_EQ(GetInt(kValRotateFlip), 7);
  g_applyRotation = 0;  // during a prescan
  EXPECT_EQ(GetInt(kValRotateFlip), 0);
  g_applyRotation = 1;
  g_session.appClass = kAppClassXscan;
  EXPECT_EQ(GetInt(kValRotateFlip), 0);
  g_session.appClass = kAppClassNone;
  job_->scanMode = MODE_LINEART;  // line art
  EXPECT_EQ(GetInt(kValRotateFlip), 0);
  job_->scanMode = MODE_RGB;
  // With the device flag at offset 12, this application class and high bit depth in RGB, the code
  // is again 0.
  SetCapsU16(12, 0x800);
  g_session.appClass = kAppClassPhotoshop;
  job_->highBitDepth = 1;
  EXPECT_EQ(GetInt(kValRotateFlip), 0);
}

TEST_F(ComputedTest, ColourMatchInForce) {
  job_->colorMatch = 1;
  job_->scanMode = MODE_RGB;
  job_->source = SRC_REFLECTIVE;
  EXPECT_EQ(GetInt(kValColorMatch), 1);
  // Negative film turns colour matching off in RGB, but CMYK keeps it on whatever the source. Gray
  // answers 0 even though the job asks for matching.
  job_->source = SRC_NEGATIVE_AGFA;  // negative film
  EXPECT_EQ(GetInt(kValColorMatch), 0);
  job_->scanMode = MODE_CMYK;
  EXPECT_EQ(GetInt(kValColorMatch), 1);
  job_->scanMode = MODE_GRAY;
  EXPECT_EQ(GetInt(kValColorMatch), 0);
}

TEST_F(ComputedTest, InvertInForce) {
  job_->scanMode = MODE_GRAY;
  job_->invert = 1;
  EXPECT_EQ(GetInt(kValInvert), 1);
  // Under this application class the answer is the job's flag reversed: 1 gives 0 and 0 gives 1.
  g_session.appClass = kAppClassCaere;
  EXPECT_EQ(GetInt(kValInvert), 0);
  job_->invert = 0;
  EXPECT_EQ(GetInt(kValInvert), 1);
  // Colour matching in CMYK forces 0 regardless of the stored flag.
  job_->scanMode = MODE_CMYK;  // colour matching
  EXPECT_EQ(GetInt(kValInvert), 0);
}

TEST_F(ComputedTest, HighBitDepthNeedsDeviceApplicationAndMode) {
  job_->highBitDepth = 1;
  job_->scanMode = MODE_GRAY;
  g_session.appClass = kAppClassPhotoshop;
  EXPECT_EQ(GetInt(kValHighBitDepth), 0) << "the device offers no deep output";
  // The device flag 0x200 at offset 12 is what makes deep output available.
  SetCapsU16(12, 0x200);
  EXPECT_EQ(GetInt(kValHighBitDepth), 1);
  EXPECT_EQ(GetInt(kValHighBitDepthInForce), 1);
  g_session.appClass = kAppClassNone;
  // Without the application class, deep output also comes from writing to a file of type 3.
  EXPECT_EQ(GetInt(kValHighBitDepth), 0);
  job_->toFile = 1;
  job_->fileType = 3;  // PSD
  EXPECT_EQ(GetInt(kValHighBitDepth), 1);
  job_->scanMode = MODE_256COLOR;
  EXPECT_EQ(GetInt(kValHighBitDepth), 0);
  job_->scanMode = MODE_GRAY;
  // Batch running with more than one job rules it out. Multiple-run mode allows it again, so the
  // final 0 comes only from the job's own flag.
  g_settings.jobCount = 2;
  g_settings.jobRunMode = RUN_BATCH;  // batch
  EXPECT_EQ(GetInt(kValHighBitDepth), 0);
  g_settings.jobRunMode = RUN_MULTIPLE;
  job_->highBitDepth = 0;
  EXPECT_EQ(GetInt(kValHighBitDepth), 0);
}

TEST_F(ComputedTest, OutputResolutionPacksXAndY) {
  // 300 dpi at a custom 200 % wide and 100 % high.
  SetCapsU16(4, 9600);
  job_->scaleId = SCALE_CUSTOM;
  job_->scaleLock = 0;
  job_->widthUnit = job_->heightUnit = 6;
  job_->scaleX = 200.0f;
  job_->scaleY = 100.0f;
  // Y goes in the high 16 bits and X in the low 16 bits. The 300 dpi at 200 % wide gives X = 600;
  // at 100 % high it gives Y = 300.
  EXPECT_EQ(GetInt(kValOutputDpi), (300 << 16) | 600);
}

TEST_F(ComputedTest, ApplicationNameReadout) {
  strcpy(g_session.appIdentity.ProductName, "PHOTO MARSHALER 2");
  EXPECT_EQ(GetInt(kValNotMarshaler), 0);
  // Cutting one character from the name stops the match, so the readout turns to 1.
  strcpy(g_session.appIdentity.ProductName, "PHOTO MARSHALE");
  EXPECT_EQ(GetInt(kValNotMarshaler), 1);
}

TEST_F(ComputedTest, DescreenOnlyWhereAllowed) {
  job_->descreen = DESCREEN_MAGAZINE;
  EXPECT_EQ(GetInt(kValDescreen), DESCREEN_MAGAZINE);
  job_->scaleId = SCALE_400;
  g_hookCalls.clear();
  EXPECT_EQ(GetInt(kValDescreen), DESCREEN_NONE);
  // Turning descreening off in the getter also moves the menu check and sends a command; these
  // calls are the only change the hooks record.
  EXPECT_EQ(g_hookCalls, (std::vector<std::string>{"MoveMenuCheck(8,2213,0)", "UI_OnCommand(2211)"}));
  job_->scaleId = SCALE_100;
  job_->dpiCode = RES_DPI_USER2;
  EXPECT_EQ(GetInt(kValDescreen), DESCREEN_NONE);
  job_->dpiCode = RES_DPI_300;
  job_->scanMode = MODE_LINEART_RED;
  EXPECT_EQ(GetInt(kValDescreen), DESCREEN_NONE);
}

}  // namespace
