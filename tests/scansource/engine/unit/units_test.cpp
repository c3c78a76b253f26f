/*
 * Checks the engine's length conversions between seven units, the lookups that turn job command
 * ids into device codes, the file types each mode allows, and the output resolution derived from a
 * job's scale settings. Conversions are table-driven with a tolerance relative to the expected
 * value. Several lookups read g_scanner.deviceCaps or the current job, so each test sets those
 * before calling. The output-resolution fixture fixes a 300 dpi job, which makes every fixed scale
 * a multiple of 300.
 */
#include <gtest/gtest.h>

#include "command_ids.h"
#include "engine_fixture.h"
#include "joblist.h"
#include "unit_codes.h"
#include "dev/dev_scanner.h"

namespace {

class UnitsTest : public EngineTest {};

// Fields are listed in the table's order, but Unit_Convert takes the target unit before the source
// unit. reference is the length in inches that 100 percent stands for: 50 percent of 4 inches is 2
// inches, 50.8 mm. dpi only matters where pixels are involved and is 0 elsewhere.
struct Conversion {
  float value;
  int from, to;
  float reference;
  int dpi;
  float expected;
};

TEST_F(UnitsTest, ConvertsAcrossAllSevenUnits) {
  const Conversion cases[] = {
      {600, kUnitPixel, kUnitPica, 0, 300, 12.0f},
      {600, kUnitPixel, kUnitPoint, 0, 300, 144.0f},
      {36, kUnitPoint, kUnitPica, 0, 300, 3.0f},
      {50, kUnitPercent, kUnitMm, 4.0f, 300, 50.8f},
      {2, kUnitInch, kUnitCm, 0, 0, 5.08f},
      {2, kUnitInch, kUnitMm, 0, 0, 50.8f},
      {2, kUnitInch, kUnitPixel, 0, 300, 600.0f},
      {2, kUnitInch, kUnitPercent, 4.0f, 0, 50.0f},
      {254, kUnitMm, kUnitInch, 0, 0, 10.000000f},
      {10, kUnitCm, kUnitMm, 0, 0, 100.0f},
      {25.4f, kUnitMm, kUnitPixel, 0, 300, 300.0f},
      {6, kUnitPica, kUnitPoint, 0, 0, 72.0f},
      {12, kUnitPica, kUnitInch, 0, 0, 2.0f},
      {72, kUnitPoint, kUnitCm, 0, 0, 2.54f},
      {150, kUnitPixel, kUnitCm, 0, 300, 1.27f},
      {300, kUnitPixel, kUnitPercent, 2.0f, 300, 50.0f},
      {200, kUnitPercent, kUnitPixel, 1.5f, 100, 300.0f},
      {100, kUnitPercent, kUnitPoint, 1.0f, 0, 72.0f},
      {25, kUnitPercent, kUnitPica, 4.0f, 0, 6.0f},
      {5, kUnitCm, kUnitCm, 0, 0, 5.0f},
  };
  // The tolerance is about two parts per million of the expected value. Float rounding passes, but
  // a wrong conversion factor does not.
  for (const Conversion& c : cases)
    EXPECT_NEAR(Unit_Convert(c.value, c.to, c.from, c.reference, c.dpi), c.expected, c.expected * 2e-6f)
        << c.value << " from " << c.from << " to " << c.to;
}

TEST_F(UnitsTest, EveryUnitRoundTripsThroughEveryOther) {
  // Covers every ordered pair of units, same-unit pairs included. Reference 2.5 and 240 dpi make
  // each percent and pixel factor non-trivial, so a lossy path would show as drift beyond 1e-5.
  for (int from = 0; from < kUnitCount; ++from)
    for (int to = 0; to < kUnitCount; ++to) {
      const float there = Unit_Convert(3.0f, to, from, 2.5f, 240);
      EXPECT_NEAR(Unit_Convert(there, from, to, 2.5f, 240), 3.0f, 1e-5f) << from << " -> " << to;
    }
}

TEST_F(UnitsTest, UnknownUnitsAndZeroDivisorsAreHarmless) {
  // Unit codes 9 and -1 are unknown and return the value unchanged. Pixels at 0 dpi convert to 0,
  // and percent with a zero reference converts to 0, so neither divisor of zero yields infinity.
  EXPECT_EQ(Unit_Convert(7.5f, 9, kUnitInch, 1, 300), 7.5f);
  EXPECT_EQ(Unit_Convert(7.5f, kUnitInch, -1, 1, 300), 7.5f);
  EXPECT_EQ(Unit_Convert(600, kUnitInch, kUnitPixel, 1, 0), 0.0f);
  EXPECT_EQ(Unit_Convert(2, kUnitPercent, kUnitInch, 0, 300), 0.0f);
}

// Each row pairs a lookup function with an id and the code it must give. Several ids share one
// code: line art, halftone and fax give 0, CMYK and 12-bit colour give 6, and flatbed gives 0 like
// reflective. A single red, green or blue channel selects 0x80, 0x40 or 0x20, and full RGB selects
// 0.
TEST_F(UnitsTest, DeviceCodesOfCommandIds) {
  struct {
    int (*fn)(int);
    int id, code;
  } cases[] = {
      {UI_ColorModeOf, MODE_LINEART, 0},
      {UI_ColorModeOf, MODE_HALFTONE, 0},
      {UI_ColorModeOf, MODE_FAX_FINE, 0},
      {UI_ColorModeOf, MODE_CMYK, 6},
      {UI_ColorModeOf, MODE_12BIT_COLOR, 6},
      {UI_ColorModeOf, MODE_GRAY, 2},
      {UI_ColorModeOf, MODE_GRAY_RED, 2},
      {UI_FilterCodeOf, FILTER_NONE, 0},
      {UI_FilterCodeOf, FILTER_SHARPEN, 4},
      {UI_FilterCodeOf, FILTER_SHARPEN_MORE, 5},
      {UI_FilterCodeOf, FILTER_BLUR, 2},
      {UI_FilterCodeOf, FILTER_BLUR_MORE, 3},
      {UI_FilterCodeOf, FILTER_USM_LOW, 6},
      {UI_SourceCodeOf, SRC_REFLECTIVE, 0},
      {UI_SourceCodeOf, SRC_FEEDER, 1},
      {UI_SourceCodeOf, SRC_SLIDE_TRAY, 2},
      {UI_SourceCodeOf, SRC_NEGATIVE_AGFA, 3},
      {UI_SourceCodeOf, SRC_FLATBED, 0},
      {UI_ChannelSelectOf, MODE_LINEART_RED, 0x80},
      {UI_ChannelSelectOf, MODE_GRAY_GREEN, 0x40},
      {UI_ChannelSelectOf, MODE_LINEART_BLUE, 0x20},
      {UI_ChannelSelectOf, MODE_RGB, 0},
      {UI_DescreenLpiOf, DESCREEN_ART_PRINT, 175},
      {UI_DescreenLpiOf, DESCREEN_NEWSPAPER, 85},
      {UI_DescreenLpiOf, DESCREEN_NONE, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.fn(c.id), c.code) << c.id;
}

TEST_F(UnitsTest, ThreePassColourFollowsTheOptionBits) {
  // The RGB code follows one option bit. 0x04 gives 5 and 0x08 gives 6, while 0xF7 sets every bit
  // but 0x08 and gives 5.
  g_scanner.deviceCaps[40] = 0x04;
  EXPECT_EQ(UI_ColorModeOf(MODE_RGB), 5);
  g_scanner.deviceCaps[40] = 0x08;
  EXPECT_EQ(UI_ColorModeOf(MODE_RGB), 6);
  g_scanner.deviceCaps[40] = 0xF7;
  EXPECT_EQ(UI_ColorModeOf(MODE_RGB), 5);
}

TEST_F(UnitsTest, UserRulingsAndBitDepthReadTheCurrentJob) {
  ScanJob* job = MakeCurrentJob();
  // User rulings are indexed from zero: descreenUser[0] is USER1 and descreenUser[2] is USER3.
  job->descreenUser[0] = 65;
  job->descreenUser[2] = 250;
  EXPECT_EQ(UI_DescreenLpiOf(DESCREEN_USER1), 65);
  EXPECT_EQ(UI_DescreenLpiOf(DESCREEN_USER3), 250);

  // Device codes 0 and 1 are one bit deep and code 6 is eight bits, as long as high bit depth is
  // off.
  EXPECT_EQ(UI_BitDepthOf(0), 1);
  EXPECT_EQ(UI_BitDepthOf(1), 1);
  EXPECT_EQ(UI_BitDepthOf(6), 8);
  // High bit depth in force: an application transfer on a 12-bit device.
  g_session.appClass = kAppClassPhotoshop;
  SetCapsU16(12, 0x800 | 0x200);
  job->highBitDepth = 1;
  EXPECT_EQ(UI_BitDepthOf(6), 12);
  SetCapsU16(12, 0x200);
  EXPECT_EQ(UI_BitDepthOf(2), 10);

  // Single-channel line art modes count as line art too.
  job->scanMode = MODE_LINEART_RED;
  EXPECT_TRUE(UI_IsLineArt());
  job->scanMode = MODE_GRAY;
  EXPECT_FALSE(UI_IsLineArt());
}

// Each character of `allowed` stands for file types 0 to 5 in order; subtracting '0' turns '1' and
// '0' into the expected true and false. The raw ids 2085 and 2099 allow no type.
TEST_F(UnitsTest, FileTypesByMode) {
  struct {
    int mode;
    const char* allowed;
  } cases[] = {
      {MODE_RGB, "111111"},      {MODE_GRAY, "111111"},        {MODE_16GRAY, "111111"},
      {MODE_CMYK, "010100"},     {MODE_LINEART, "111100"},     {MODE_FAX_STANDARD, "111100"},
      {MODE_256COLOR, "111110"}, {MODE_12BIT_COLOR, "111110"}, {2085, "000000"},
      {2099, "000000"},
  };
  for (const auto& c : cases)
    for (int type = 0; type < 6; ++type)
      EXPECT_EQ(Job_IsFileTypeAllowed(c.mode, type), c.allowed[type] - '0') << c.mode << " type " << type;
  // Type numbers outside 0 to 5 are refused for any mode.
  EXPECT_FALSE(Job_IsFileTypeAllowed(MODE_RGB, 6));
  EXPECT_FALSE(Job_IsFileTypeAllowed(MODE_RGB, -1));
}

class OutputDpiTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetCapsU16(4, 9600);  // highest resolution
    job_ = MakeCurrentJob();
    job_->dpiCode = RES_DPI_300;  // 300 dpi
  }
  ScanJob* job_ = nullptr;
};

// A fixed scale multiplies the job's 300 dpi: 400 percent gives 1200 and 25 percent gives 75, the
// same on both axes.
TEST_F(OutputDpiTest, FixedScales) {
  const struct {
    int scale, dpi;
  } cases[] = {{SCALE_400, 1200}, {SCALE_250, 750}, {SCALE_200, 600}, {SCALE_150, 450},
               {SCALE_100, 300},  {SCALE_50, 150},  {SCALE_25, 75}};
  for (const auto& c : cases) {
    job_->scaleId = c.scale;
    int x = -1, y = -1;
    EXPECT_EQ(UI_GetOutputDpi(&x, &y, job_, 0), 1);
    EXPECT_EQ(x, c.dpi) << c.scale;
    EXPECT_EQ(y, c.dpi) << c.scale;
  }
}

// A frame of 2400 by 1200 units is 2 by 1 inch. At 100 percent both sides stay at 300. A width of
// 4 inches doubles the 2-inch side to 600, and a height of 200 percent also gives 600.
TEST_F(OutputDpiTest, CustomSizes) {
  job_->scaleId = SCALE_CUSTOM;
  job_->scaleLock = 0;
  job_->frame = RECT{0, 0, 2400, 1200};  // 2 x 1 inch
  int x = 0, y = 0;
  job_->widthUnit = job_->heightUnit = kUnitPercent;
  job_->scaleX = job_->scaleY = 100.0f;
  UI_GetOutputDpi(&x, &y, job_, 0);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 300);

  job_->widthUnit = kUnitInch;
  job_->scaleX = 4.0f;
  job_->scaleY = 200.0f;
  UI_GetOutputDpi(&x, &y, job_, 0);
  EXPECT_EQ(x, 600);
  EXPECT_EQ(y, 600);

  // An empty frame keeps the job's resolution; an absurd size saturates.
  job_->frame = RECT{100, 100, 100, 100};
  UI_GetOutputDpi(&x, &y, job_, 0);
  EXPECT_EQ(x, 300);
  job_->frame = RECT{0, 0, 1, 1};
  job_->scaleX = 3e38f;
  UI_GetOutputDpi(&x, &y, job_, 0);
  EXPECT_EQ(x, 2147483647);
}

// With the aspect locked and width leading, 4 inches across a 2-inch frame doubles the scan. The
// 1-inch height therefore becomes 2 inches, and both resolutions are 600.
TEST_F(OutputDpiTest, LockedAspectFollowsTheLeadingSide) {
  job_->scaleId = SCALE_CUSTOM;
  job_->scaleLock = 1;
  job_->frame = RECT{0, 0, 2400, 1200};
  job_->widthUnit = job_->heightUnit = kUnitInch;
  job_->scaleLeadsX = 1;
  job_->scaleX = 4.0f;
  int x = 0, y = 0;
  UI_GetOutputDpi(&x, &y, job_, 0);
  EXPECT_FLOAT_EQ(job_->scaleY, 2.0f);
  EXPECT_EQ(x, 600);
  EXPECT_EQ(y, 600);

  // With height leading at 50 percent, Job_KeepScaleAspect sets the width to the same 50 percent.
  job_->scaleLeadsX = 0;
  job_->heightUnit = kUnitPercent;
  job_->scaleY = 50.0f;
  Job_KeepScaleAspect(job_);
  EXPECT_FLOAT_EQ(job_->scaleX, 50.0f);

  // Unlocked or a fixed scale: nothing moves.
  job_->scaleLock = 0;
  job_->scaleY = 75.0f;
  Job_KeepScaleAspect(job_);
  EXPECT_FLOAT_EQ(job_->scaleX, 50.0f);
}

// Both lenses stop at 600 dpi here. lensControl 1 picks lens 2 and lensControl 2 picks lens 1.
// With lensControl 0 the lens is chosen from the job's 300 dpi.
TEST_F(OutputDpiTest, LensChoice) {
  g_scanner.deviceCaps[14] = 2;
  SetCapsU16(16, 600);
  SetCapsU16(18, 600);
  job_->lensControl = 1;
  EXPECT_EQ(UI_LensOf(), 2);
  job_->lensControl = 2;
  EXPECT_EQ(UI_LensOf(), 1);
  job_->lensControl = 0;
  EXPECT_EQ(UI_LensOf(), 1);  // 300 dpi is within the low lens
}

}  // namespace
