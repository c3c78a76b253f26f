// Values computed on each request: scan areas, lens areas and limits, the
// highest resolution, the rotation code, colour matching, inversion and high
// bit depth.
#include "engine_fixture.h"

namespace {

class ComputedTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    job_ = MakeCurrentJob();
  }
  // Seeds the output with -12345 so a getter that returns 0 without writing the value fails the
  // comparison instead of passing on leftover memory; a non-zero return is reported with the id
  // that was asked for.
  int GetInt(int id) {
    int v = -12345;
    EXPECT_EQ(UIValue_Get(id, &v), 0) << id;
    return v;
  }
  // Every field starts at -1, so a getter that leaves the rectangle unwritten cannot pass the zero
  // and coordinate checks below.
  RECT GetRect(int id) {
    RECT r{-1, -1, -1, -1};
    EXPECT_EQ(UIValue_Get(id, &r), 0) << id;
    return r;
  }
  // A two-lens device at 1200 dpi optical with the areas of every source.
  void TwoLensDevice() {
    // The tests read back what these fields mean: offset 4 is the highest resolution (7412), 10
    // the optical resolution, 14 the lens count, 28 and 30 the high-lens limits, 16 and 18 the
    // low-lens limits, 24 and 26 the full area of source 2101, and 32 to 38 the high-lens origin
    // and size.
    SetCapsU16(4, 2400);
    SetCapsU16(10, 1200);
    g_deviceCaps[14] = 2;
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
    // Each area entry holds 1000 plus its offset, so a read value names where it came from, e.g.
    // 1036 was read from offset 36.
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
  // With lens 1 source 2101 takes the high-lens size; with lens 0 or 2 it takes the full area.
  // Source 2104 reads offsets 36/38 or 48/50 and 2102 reads 12/14 or 24/26, while 2116 with lens 2
  // matches 2102 with lens 0.
  const Case cases[] = {
      {2101, 0, 10200, 14040}, {2101, 1, 5000, 6000}, {2101, 2, 10200, 14040},
      {2104, 0, 1036, 1038},   {2104, 1, 1048, 1050}, {2102, 0, 1012, 1014},
      {2102, 1, 1024, 1026},   {2116, 2, 1012, 1014},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source << " lens " << c.lens);
    job_->source = c.source;
    job_->lensControl = c.lens;
    EXPECT_EQ(GetInt(7410), c.width);
    EXPECT_EQ(GetInt(7411), c.height);
  }
  g_deviceCaps[14] = 1;  // one lens: the high-lens areas never apply
  job_->source = 2101;
  job_->lensControl = 1;
  EXPECT_EQ(GetInt(7410), 10200);
}

TEST_F(ComputedTest, HighLensArea) {
  TwoLensDevice();
  job_->lensControl = 0;
  job_->source = 2101;
  // Right and bottom are inclusive: 100 + 5000 - 1 = 5099 and 200 + 6000 - 1 = 6199.
  RECT r = GetRect(7128);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 200);
  EXPECT_EQ(r.right, 5099);
  EXPECT_EQ(r.bottom, 6199);
  job_->source = 2104;
  r = GetRect(7128);
  // For 2104 the left edge comes from offset 44 and the width from offset 48.
  EXPECT_EQ(r.left, 1044);
  EXPECT_EQ(r.right, 1044 + 1048 - 1);
  job_->source = 2103;
  r = GetRect(7128);
  EXPECT_EQ(r.top, 1022);
  EXPECT_EQ(r.bottom, 1022 + 1026 - 1);
  // Scaled to 1/1200 inch when the optical resolution differs.
  SetCapsU16(10, 600);
  job_->source = 2101;
  r = GetRect(7128);
  // With optical 600 the factor is 1200 / 600 = 2: left 100 becomes 200 and the inclusive right
  // 5099 becomes 10198.
  EXPECT_EQ(r.left, 200);
  EXPECT_EQ(r.right, 5099 * 2);
  // Empty with a chosen lens or a single lens.
  SetCapsU16(10, 1200);
  job_->lensControl = 1;
  r = GetRect(7128);
  EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
  job_->lensControl = 0;
  g_deviceCaps[14] = 1;
  r = GetRect(7128);
  EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
}

TEST_F(ComputedTest, LensLimitsFollowTheLensInUse) {
  TwoLensDevice();
  job_->source = 2101;
  job_->lensControl = 1;
  EXPECT_EQ(GetInt(7129), 3000);
  EXPECT_EQ(GetInt(7130), 3600);
  job_->lensControl = 2;
  EXPECT_EQ(GetInt(7129), 600);
  EXPECT_EQ(GetInt(7130), 1200);
  // Automatic: the high lens while the frame lies inside its area.
  job_->lensControl = 0;
  // This frame lies inside the high-lens area {100, 200, 5099, 6199}; the next one starts at x =
  // 50, left of 100, so the low-lens limit of 600 applies.
  job_->frame = RECT{200, 300, 4000, 5000};
  EXPECT_EQ(GetInt(7129), 3000);
  job_->frame = RECT{50, 300, 4000, 5000};
  EXPECT_EQ(GetInt(7129), 600);
}

TEST_F(ComputedTest, HighestResolution) {
  TwoLensDevice();
  job_->lensControl = 1;
  EXPECT_EQ(GetInt(7412), 2400);
  // Low lens: 600 x 2400 / 3000.
  job_->lensControl = 2;
  // 600 × 2400 / 3000 = 480.
  EXPECT_EQ(GetInt(7412), 480);
  job_->lensControl = 0;
  job_->frame = RECT{50, 300, 4000, 5000};
  EXPECT_EQ(GetInt(7412), 480);
  job_->frame = RECT{200, 300, 4000, 5000};
  EXPECT_EQ(GetInt(7412), 2400);
  // Above 10000: the largest multiple of the lens limit (3000) up to 10000.
  SetCapsU16(4, 12000);
  job_->lensControl = 1;
  // 12000 is over 10000; multiples of 3000 are 3000, 6000, 9000 and 12000, and 9000 is the largest
  // that stays within 10000.
  EXPECT_EQ(GetInt(7412), 9000);
  // One lens: the maximum whatever the lens control.
  g_deviceCaps[14] = 1;
  SetCapsU16(4, 2400);
  job_->lensControl = 2;
  EXPECT_EQ(GetInt(7412), 2400);
}

TEST_F(ComputedTest, RotationAndMirrorCode) {
  // Row is the rotation, column is h * 2 + v; e.g. rotation 1 with only a horizontal flip reads
  // row 1, column 2, giving 7.
  const int expected[4][4] = {{0, 5, 4, 2}, {1, 6, 7, 3}, {3, 7, 6, 1}, {2, 4, 5, 0}};
  for (int r = 0; r < 4; ++r) {
    for (int h = 0; h < 2; ++h) {
      for (int v = 0; v < 2; ++v) {
        g_rotation = r;
        g_flipHorizontal = h;
        g_flipVertical = v;
        EXPECT_EQ(GetInt(7212), expected[r][h * 2 + v]) << r << h << v;
      }
    }
  }
  // Out-of-range inputs, rotation 4 here and a vertical flip of 2 next, both read as 5.
  g_rotation = 4;
  EXPECT_EQ(GetInt(7212), 5);
  g_rotation = 1;
  g_flipVertical = 2;
  EXPECT_EQ(GetInt(7212), 5);
  // Setting stores the code as given, while the getter computes the one in force.
  const int code = 6;
  ASSERT_EQ(UIValue_Set(7212, &code), 0);
  EXPECT_EQ(job_->rotateFlip, 6);
}

TEST_F(ComputedTest, RotationCodeIsZeroWhenRotationDoesNotApply) {
  g_rotation = 1;
  g_flipHorizontal = 1;
  // Row 1, column 2 of the table above.
  EXPECT_EQ(GetInt(7212), 7);
  g_applyRotation = 0;  // during a prescan
  EXPECT_EQ(GetInt(7212), 0);
  g_applyRotation = 1;
  g_appClass = 10;
  EXPECT_EQ(GetInt(7212), 0);
  g_appClass = 0;
  job_->scanMode = 2084;  // line art
  EXPECT_EQ(GetInt(7212), 0);
  job_->scanMode = 2081;
  // The 0x800 capability bit, application class 1 and a high bit depth request together force the
  // code to 0.
  SetCapsU16(12, 0x800);
  g_appClass = 1;
  job_->highBitDepth = 1;
  EXPECT_EQ(GetInt(7212), 0);
}

TEST_F(ComputedTest, ColourMatchInForce) {
  job_->colorMatch = 1;
  job_->scanMode = 2081;
  job_->source = 2101;
  // Matching stays on for mode 2081 on source 2101, is dropped for 2113 in that mode, holds for
  // 2082 even on 2113, and is off for 2083.
  EXPECT_EQ(GetInt(7021), 1);
  job_->source = 2113;  // negative film
  EXPECT_EQ(GetInt(7021), 0);
  job_->scanMode = 2082;
  EXPECT_EQ(GetInt(7021), 1);
  job_->scanMode = 2083;
  EXPECT_EQ(GetInt(7021), 0);
}

TEST_F(ComputedTest, InvertInForce) {
  job_->scanMode = 2083;
  job_->invert = 1;
  EXPECT_EQ(GetInt(7224), 1);
  // Under class 11 the readout is the opposite of the stored flag: 1 reads 0 and 0 reads 1.
  g_appClass = 11;
  EXPECT_EQ(GetInt(7224), 0);
  job_->invert = 0;
  EXPECT_EQ(GetInt(7224), 1);
  job_->scanMode = 2082;  // colour matching
  EXPECT_EQ(GetInt(7224), 0);
}

TEST_F(ComputedTest, HighBitDepthNeedsDeviceApplicationAndMode) {
  job_->highBitDepth = 1;
  job_->scanMode = 2083;
  g_appClass = 1;
  EXPECT_EQ(GetInt(7423), 0) << "the device offers no deep output";
  // The 0x200 capability bit allows deep output; 7424 then also reads 1.
  SetCapsU16(12, 0x200);
  EXPECT_EQ(GetInt(7423), 1);
  EXPECT_EQ(GetInt(7424), 1);
  g_appClass = 0;
  EXPECT_EQ(GetInt(7423), 0);
  // Application class 0 needs file output of type 3; mode 2087 and a batch of two jobs both turn
  // it off, and clearing the job's own request does too.
  job_->toFile = 1;
  job_->fileType = 3;  // PSD
  EXPECT_EQ(GetInt(7423), 1);
  job_->scanMode = 2087;
  EXPECT_EQ(GetInt(7423), 0);
  job_->scanMode = 2083;
  g_settings.jobCount = 2;
  g_settings.jobRunMode = 2123;  // batch
  EXPECT_EQ(GetInt(7423), 0);
  g_settings.jobRunMode = 2122;
  job_->highBitDepth = 0;
  EXPECT_EQ(GetInt(7423), 0);
}

TEST_F(ComputedTest, OutputResolutionPacksXAndY) {
  // 300 dpi at a custom 200 % wide and 100 % high.
  SetCapsU16(4, 9600);
  job_->scaleId = 2249;
  job_->scaleLock = 0;
  job_->widthUnit = job_->heightUnit = 6;
  job_->scaleX = 200.0f;
  job_->scaleY = 100.0f;
  // The high half holds 300 and the low half 600, i.e. 300 at 200 %.
  EXPECT_EQ(GetInt(7206), (300 << 16) | 600);
}

TEST_F(ComputedTest, ApplicationNameReadout) {
  strcpy(g_appIdentity.ProductName, "PHOTO MARSHALER 2");
  // A longer name starting with the same letters reads 0, the shorter one 1.
  EXPECT_EQ(GetInt(7421), 0);
  strcpy(g_appIdentity.ProductName, "PHOTO MARSHALE");
  EXPECT_EQ(GetInt(7421), 1);
}

TEST_F(ComputedTest, DescreenOnlyWhereAllowed) {
  job_->descreen = 2213;
  EXPECT_EQ(GetInt(7213), 2213);
  job_->scaleId = 2241;
  // Cleared right before the read so only hooks fired by this getter are compared: the menu check
  // moves off 2213, then command 2211 is issued.
  g_hookCalls.clear();
  EXPECT_EQ(GetInt(7213), 2211);
  EXPECT_EQ(g_hookCalls, (std::vector<std::string>{"MoveMenuCheck(8,2213,0)", "UI_OnCommand(2211)"}));
  job_->scaleId = 2245;
  job_->dpiCode = 2147;
  // Scale 2245 with dpi code 2147, and mode 2091, each also force 2211.
  EXPECT_EQ(GetInt(7213), 2211);
  job_->dpiCode = 2139;
  job_->scanMode = 2091;
  EXPECT_EQ(GetInt(7213), 2211);
}

}  // namespace
