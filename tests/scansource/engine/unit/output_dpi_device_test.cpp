// The output resolution of a job sized in pixels, made exact against the
// simulated scanner's scan-size replies.
#include <gtest/gtest.h>

#include "command_ids.h"
#include "../dev/device_fixture.h"
#include "joblist.h"
#include "unit_codes.h"
#include "dev/dev_scanner.h"
#include "window_seam.h"

namespace {

// The job is a custom-size grey reflective scan at 300 dpi, with both sides measured in pixels.
// The device is opened and its descriptor fetched, so the exact mode of UI_GetOutputDpi has an
// open device to send its scan-size commands to.
class ExactOutputDpiTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // A one-lens 1200 dpi device with a letter-sized bed.
    SetCapsU16(4, 2400);
    SetCapsU16(10, 1200);
    g_scanner.deviceCaps[14] = 1;
    SetCapsU16(16, 2400);
    SetCapsU16(18, 2400);
    SetCapsU16(24, 10200);
    SetCapsU16(26, 14040);
    g_scanner.deviceCaps[40] = 0x0A;
    g_scanner.deviceCaps[42] = 1;
    g_scanner.deviceCaps[66] = 0x08;
    job_ = MakeCurrentJob();
    job_->source = SRC_REFLECTIVE;
    job_->scanMode = MODE_GRAY;
    job_->dpiCode = RES_DPI_300;  // 300 dpi
    job_->scaleId = SCALE_CUSTOM;
    job_->scaleLock = 0;
    job_->widthUnit = job_->heightUnit = kUnitPixel;
    Open();
    Dev_InitBlocks();
    // The descriptor command fills deviceInfo and devStatus, and it must succeed before the handle
    // is stored in g_settings for the engine.
    ASSERT_EQ(
        g_scanner.cmdEntries.command(handle_, QX_CMD_DESCRIPTOR, nullptr, &g_scanner.deviceInfo, &g_scanner.devStatus),
        0);
    g_settings.deviceHandle = static_cast<int32_t>(handle_);
  }
  // The least resolution from `from` up at which the pattern spans `want`.
  static int Least(int from, int side, float want) {
    while (simscanner::WindowSpan(0, side, static_cast<uint32_t>(from), 1200) < want) ++from;
    return from;
  }
  ScanJob* job_ = nullptr;
};

// Mode 0 gives the computed resolution; mode 1 must raise it to the least resolution that delivers
// the asked pixels and lines. For example, the first frame is 1200 units, one inch, for 301
// pixels: the search starts at the computed value and climbs until WindowSpan reaches 301.
TEST_F(ExactOutputDpiTest, PixelSizesAreRaisedUntilTheDeviceDeliversThem) {
  const struct {
    RECT frame;
    float pixels, lines;
  } kCases[] = {
      {{1200, 1200, 2400, 2400}, 301, 257},
      {{600, 900, 1601, 1599}, 123, 333},
      {{0, 0, 2400, 1200}, 600, 300},  // already exact at the computed resolution
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pixels);
    job_->frame = c.frame;
    job_->scaleX = c.pixels;
    job_->scaleY = c.lines;
    int plainX = 0, plainY = 0;
    // The computed resolutions come first; they are where Least starts its search.
    ASSERT_EQ(UI_GetOutputDpi(&plainX, &plainY, job_, 0), 1);
    int x = 0, y = 0;
    // The log is cleared so the check that follows sees only the commands of the exact call.
    SimScanner_ClearLog();
    ASSERT_EQ(UI_GetOutputDpi(&x, &y, job_, 1), 1);
    EXPECT_EQ(job_->scaleId, SCALE_CUSTOM);
    EXPECT_FALSE(Log("cmd").empty());
    EXPECT_EQ(x, Least(plainX, c.frame.right - c.frame.left, c.pixels));
    EXPECT_EQ(y, Least(plainY, c.frame.bottom - c.frame.top, c.lines));
    EXPECT_GE(simscanner::WindowSpan(0, c.frame.right - c.frame.left, static_cast<uint32_t>(x), 1200), c.pixels);
  }
}

// Commands go to the device only when exact is set and both sides are in pixels. Exact off, an
// inch height or a percent width each leave the command log empty.
TEST_F(ExactOutputDpiTest, OnlyPixelSizesAskedExactlyGoToTheDevice) {
  job_->frame = RECT{1200, 1200, 2400, 2400};
  job_->scaleX = 301;
  job_->scaleY = 257;
  int plainX = 0, plainY = 0;
  UI_GetOutputDpi(&plainX, &plainY, job_, 0);
  const struct {
    int widthUnit, heightUnit, exact;
  } kCases[] = {{kUnitPixel, kUnitPixel, 0}, {kUnitPixel, kUnitInch, 1}, {kUnitPercent, kUnitPixel, 1}};
  for (const auto& c : kCases) {
    job_->widthUnit = c.widthUnit;
    job_->heightUnit = c.heightUnit;
    SimScanner_ClearLog();
    int x = 0, y = 0;
    UI_GetOutputDpi(&x, &y, job_, c.exact);
    EXPECT_TRUE(Log("cmd").empty()) << c.widthUnit << " " << c.heightUnit << " " << c.exact;
  }
  // A device that does not answer leaves the computed resolutions.
  job_->widthUnit = job_->heightUnit = kUnitPixel;
  // Once the simulated scan-size reply is set to fail, the call still returns 1. It falls back to
  // the computed resolutions and keeps the custom scale.
  Set("fail.size", "0x3F00");
  int x = 0, y = 0;
  EXPECT_EQ(UI_GetOutputDpi(&x, &y, job_, 1), 1);
  EXPECT_EQ(x, plainX);
  EXPECT_EQ(y, plainY);
  EXPECT_EQ(job_->scaleId, SCALE_CUSTOM);
}

}  // namespace
