// The blocks that program a scan (size request, window, options, file and
// gamma blocks), the exact-pixel resolution search and the built-in
// descriptor; and scans programmed through them and read back from the
// simulated scanner.
#include <algorithm>

#include "command_ids.h"
#include "pvw_coords.h"
#include "device_fixture.h"
#include "joblist.h"
#include "unit_codes.h"
#include "value_ids.h"
#include "dev/dev_scanner.h"
#include "img/tone_state.h"
#include "cfg/uivalue_state.h"
#include "window_seam.h"
#include "window_hooks.h"

namespace {

// Reads a little-endian 16-bit value at any offset, returned as a non-negative int so it compares
// with plain numbers.
int U16At(const void* block, int offset) {
  const uint8_t* p = static_cast<const uint8_t*>(block) + offset;
  return p[0] | (p[1] << 8);
}
int U8At(const void* block, int offset) { return static_cast<const uint8_t*>(block)[offset]; }

// Runs the block builders against hand-set descriptor bytes instead of a device. SetUp fixes the
// globals the builders read, so every test starts from single jobs, three passes left and quality
// scan on.
class BlockTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    g_scanner.runKind = kRunSingleJobs;
    g_scanner.windowPassesLeft = 3;
    g_scanner.hostToneMap = 0;
    g_prefs.qualityScan = 1;
    // A one-lens 1200 dpi device with a letter-sized bed, gamma accepted.
    SetCapsU16(4, 2400);
    // Offset 10 is the optical resolution that frame coordinates are scaled by. Offsets 24 and 26
    // bound the bed, and right and bottom are cut to one below them.
    SetCapsU16(10, 1200);
    g_scanner.deviceCaps[14] = 1;
    SetCapsU16(16, 2400);
    SetCapsU16(18, 2400);
    SetCapsU16(24, 10200);
    SetCapsU16(26, 14040);
    // The tests switch offset 40 between 0x0A for one-pass and 0x06 for three-pass colour. Offset
    // 42 at 1 lets a gamma block be built.
    g_scanner.deviceCaps[40] = 0x0A;
    g_scanner.deviceCaps[42] = 1;
    g_scanner.deviceCaps[66] = 0x08;
    job_ = MakeCurrentJob();
    job_->scanMode = MODE_GRAY;
  }
  void TearDown() override {
    // Tone tables are global and some tests allocate them, so they are freed here. runKind also
    // outlives the test, so it is put back to prescan.
    Img_FreeToneTables();
    g_scanner.runKind = kRunPrescan;
    DeviceTest::TearDown();
  }
  // The 256 entries of one table of a tone set, as they stand.
  static std::vector<int> Tone(int set, int channel) {
    std::vector<int> out(256);
    // The tables are movable global memory, so the handle is locked for the copy and unlocked
    // after it. A failed lock records a failure and leaves 256 zeros.
    const uint16_t* t = static_cast<const uint16_t*>(GlobalLock(g_toneSets[set].table[channel]));
    EXPECT_NE(t, nullptr);
    if (!t) return out;
    for (int x = 0; x < 256; ++x) out[x] = t[x];
    GlobalUnlock(g_toneSets[set].table[channel]);
    return out;
  }
  static bool IsIdentity(const std::vector<int>& t) {
    for (int x = 0; x < 256; ++x)
      if (t[x] != x) return false;
    return true;
  }
  void SetJobLevels() {
    // Each channel gets its own highlight and shadow, so a level in a block shows which channel it
    // came from: 0 is 250/5, 1 is 240/6, 2 is 230/7 and 3 is 220/8.
    const int highlight[4] = {250, 240, 230, 220}, shadow[4] = {5, 6, 7, 8};
    for (int c = 0; c < 4; ++c) job_->highlight[c] = highlight[c], job_->shadow[c] = shadow[c];
  }
  ScanJob* job_ = nullptr;
};

TEST_F(BlockTest, SizeRequestLayout) {
  struct Case {
    const char* name;
    // Inputs are the optical resolution, bed width, scan mode, run kind, three-pass flag and
    // frame; the rest are the expected mode, bits and coordinates.
    int optical, width, scanMode, runKind, threePass;
    RECT frame;
    int mode, bits, left, top, right, bottom;
  } cases[] = {
      {"grey at R 1200",
       1200,
       10200,
       MODE_GRAY,
       kRunSingleJobs,
       0,
       {1200, 1300, 3600, 3700},
       2,
       8,
       1200,
       1300,
       3600,
       3700},
      {"coordinates at R 600",
       600,
       5100,
       MODE_GRAY,
       kRunSingleJobs,
       0,
       {1200, 1300, 3601, 3700},
       2,
       8,
       600,
       650,
       1800,
       1850},
      {"right cut to W - 1",
       1200,
       3000,
       MODE_GRAY,
       kRunSingleJobs,
       0,
       {1200, 1300, 3600, 3700},
       2,
       8,
       1200,
       1300,
       2999,
       3700},
      {"line art", 1200, 10200, MODE_LINEART, kRunSingleJobs, 0, {0, 0, 1200, 1200}, 0, 1, 0, 0, 1200, 1200},
      {"halftone asks for line art",
       1200,
       10200,
       MODE_HALFTONE,
       kRunSingleJobs,
       0,
       {0, 0, 1200, 1200},
       0,
       1,
       0,
       0,
       1200,
       1200},
      {"one-pass colour", 1200, 10200, MODE_RGB, kRunSingleJobs, 0, {0, 0, 1200, 1200}, 6, 8, 0, 0, 1200, 1200},
      {"three-pass colour", 1200, 10200, MODE_RGB, kRunSingleJobs, 1, {0, 0, 1200, 1200}, 5, 8, 0, 0, 1200, 1200},
      {"three-pass from a batch file",
       1200,
       10200,
       MODE_RGB,
       kRunFromBatchFile,
       1,
       {0, 0, 1200, 1200},
       6,
       8,
       0,
       0,
       1200,
       1200},
      {"three-pass from a temporary file",
       1200,
       10200,
       MODE_RGB,
       kRunFromTempFile,
       1,
       {0, 0, 1200, 1200},
       6,
       8,
       0,
       0,
       1200,
       1200},
      {"bottom cut to H - 1", 1200, 10200, MODE_GRAY, kRunSingleJobs, 0, {0, 0, 1200, 20000}, 2, 8, 0, 0, 1200, 14039},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetCapsU16(10, c.optical);
    SetCapsU16(24, c.width);
    // The bed height follows the optical resolution, so both beds are the same size in frame
    // units: 7020 at 600 and 14040 at 1200.
    SetCapsU16(26, c.optical == 600 ? 7020 : 14040);
    g_scanner.deviceCaps[40] = c.threePass ? 0x06 : 0x0A;
    g_scanner.runKind = c.runKind;
    job_->scanMode = c.scanMode;
    job_->frame = c.frame;
    ScanSizeRequest r;
    // 0xEE everywhere first, so padding the builder leaves unwritten fails the zero checks below.
    memset(&r, 0xEE, sizeof r);
    EXPECT_EQ(Dev_BuildSizeRequest(&r, job_), 1);
    EXPECT_EQ(U32(&r, 0), 24u);
    EXPECT_EQ(U8At(&r, 4), 0);
    // Grey is 2. Line art and halftone are 0 at one bit, and one-pass colour is 6. Three-pass
    // gives 5 only for single jobs, so a run from a batch or temporary file asks a three-pass
    // device for 6.
    EXPECT_EQ(U8At(&r, 5), c.mode);
    EXPECT_EQ(U8At(&r, 6), c.bits);
    EXPECT_EQ(U8At(&r, 7), 0);
    // Every row expects 300 in both axes, since no row changes the job's resolution.
    EXPECT_EQ(U16At(&r, 8), 300);
    EXPECT_EQ(U16At(&r, 10), 300);
    // In "coordinates at R 600" frame units are scaled by 600 / 1200: 1300 becomes 650 and 3601
    // becomes 1800 with the half dropped.
    EXPECT_EQ(U16At(&r, 12), c.left);
    EXPECT_EQ(U16At(&r, 14), c.top);
    EXPECT_EQ(U16At(&r, 16), c.right);
    EXPECT_EQ(U16At(&r, 18), c.bottom);
    // Lens 1 on this one-lens device; bytes 21 to 23 must stay zero.
    EXPECT_EQ(U8At(&r, 20), 1);
    EXPECT_EQ(U8At(&r, 21) | U8At(&r, 22) | U8At(&r, 23), 0);
  }
}

TEST_F(BlockTest, SizeRequestOnTheHighPowerLensIsRelativeToItsOrigin) {
  // Two lenses; the low lens is limited to 200 dpi, so a 300 dpi frame inside
  // the high-power area goes to lens 2 under automatic lens control.
  g_scanner.deviceCaps[14] = 2;
  SetCapsU16(16, 200);
  SetCapsU16(18, 200);
  SetCapsU16(28, 2400);
  SetCapsU16(30, 2400);
  // Offsets 32 and 34 hold the origin that lens 2 coordinates are taken from.
  SetCapsU16(32, 1000);
  SetCapsU16(34, 500);
  SetCapsU16(36, 8000);
  SetCapsU16(38, 12000);
  job_->frame = RECT{1200, 1300, 3600, 3700};
  for (int control : {0, 1}) {
    SCOPED_TRACE(control);
    job_->lensControl = control;
    ScanSizeRequest r;
    Dev_BuildSizeRequest(&r, job_);
    EXPECT_EQ(r.lens, 2);
    // With control 0 the frame is shifted by that origin, so left 1200 becomes 200 and top 1300
    // becomes 800. With control 1 it is sent unchanged.
    const int dx = control == 1 ? 0 : 1000, dy = control == 1 ? 0 : 500;
    EXPECT_EQ(U16At(&r, 12), 1200 - dx);
    EXPECT_EQ(U16At(&r, 14), 1300 - dy);
    EXPECT_EQ(U16At(&r, 16), 3600 - dx);
    EXPECT_EQ(U16At(&r, 18), 3700 - dy);
  }
}

TEST_F(BlockTest, WindowAndOptionsBlocksByteForByte) {
  job_->frame = RECT{1200, 1300, 3600, 3700};
  job_->threshold = 100;
  job_->brightness = 40;
  job_->autoLamp = 0;
  job_->calLamp = 50;
  job_->filter = FILTER_USM_HIGH;
  job_->usmAmount = 70;
  job_->descreen = DESCREEN_MAGAZINE;
  job_->source = SRC_TRANSMISSIVE;
  SetJobLevels();
  g_prefs.qualityScan = 0;
  HGLOBAL gamma = nullptr;
  memset(&g_scanner.windowBlock, 0xEE, sizeof g_scanner.windowBlock);
  memset(&g_scanner.optionsBlock, 0xEE, sizeof g_scanner.optionsBlock);
  // Returns 1 and fills both blocks through the links in the root.
  ASSERT_EQ(Dev_BuildScanWindow(&g_scanner.windowRoot, &g_settings, job_, &gamma), 1);

  // The expected window, built byte by byte; every byte not set here must be 0.
  uint8_t w[79] = {};
  auto put16 = [&](int at, int v) { w[at] = static_cast<uint8_t>(v), w[at + 1] = static_cast<uint8_t>(v >> 8); };
  put16(0, 79);
  w[5] = 1;  // lens
  w[6] = 2;  // transparency
  w[7] = 2;  // grey
  w[9] = 8;
  put16(10, 300), put16(12, 300);
  put16(14, 1200), put16(16, 1300), put16(18, 3600), put16(20, 3700);
  w[23] = 1;
  put16(24, 255);
  put16(26, 100);
  // Brightness 40 maps to 40 * 255 / 200 + 128 = 179 in integer arithmetic.
  put16(28, 40 * 255 / 200 + 128);
  for (int c = 0; c < 4; ++c) put16(30 + 4 * c, 250), put16(32 + 4 * c, 5);  // the master pair four times
  w[46] = 1;
  w[47] = 3;  // QualityScan off
  // With the automatic lamp off, calibration lamp 50 gives 150 * 256 / 200 = 192 at offset 51 and
  // 256 - 192 = 64 at offset 49.
  put16(49, 256 - 192);
  put16(51, (150 * 256) / 200);
  w[54] = 8;
  put16(57, 1);
  for (int i = 0; i < 79; ++i) EXPECT_EQ(U8At(&g_scanner.windowBlock, i), w[i]) << "window offset " << i;

  uint8_t o[36] = {};
  // Options: length 36, filter code 6 for the strong unsharp mask, its amount 70 at offset 10, and
  // 133 for the magazine descreen.
  o[0] = 36;
  o[8] = 6;
  o[10] = 70;
  o[16] = 133;
  for (int i = 0; i < 36; ++i) EXPECT_EQ(U8At(&g_scanner.optionsBlock, i), o[i]) << "options offset " << i;

  EXPECT_EQ(U32(&g_scanner.windowRoot, 0), 32u);
  EXPECT_EQ(U32(&g_scanner.windowRoot, 4), 1000u);
  EXPECT_EQ(WhToken_ToPointer(U32(&g_scanner.windowRoot, 12)), &g_scanner.windowBlock);
  EXPECT_EQ(WhToken_ToPointer(U32(&g_scanner.windowRoot, 16)), &g_scanner.optionsBlock);
  // No tone tables exist, so no gamma block can be made: none is linked.
  EXPECT_EQ(gamma, nullptr);
  EXPECT_EQ(U32(&g_scanner.windowRoot, 8), 0u);
}

TEST_F(BlockTest, WindowFieldsThatFollowTheJob) {
  struct Case {
    const char* name;
    // Inputs come first, then the expected mode byte, channel byte, bits, brightness, the two lamp
    // words, depth code, filter code and screen ruling.
    int scanMode, invert, autoLamp, calLamp, bits, filter;
    int mode7, channel8, brightness28, lamp49, lamp51, depth54, filter8, ruling16;
  } cases[] = {
      {"halftone is mode 1, no filter below 8 bits", MODE_HALFTONE, 0, 1, 0, 1, FILTER_SHARPEN, 1, 0, 179, 0, 0, 8, 0,
       0},
      {"line art with invert negates the brightness", MODE_LINEART, 1, 1, 0, 1, FILTER_SHARPEN, 0, 0,
       -40 * 255 / 200 + 128, 0, 0, 8, 0, 0},
      {"inverted grey keeps the brightness", MODE_GRAY, 1, 1, 0, 8, FILTER_SHARPEN, 2, 0, 179, 0, 0, 8, 4, 133},
      {"green channel in grey", MODE_GRAY_GREEN, 0, 1, 0, 8, FILTER_BLUR, 2, 0x40, 179, 0, 0, 8, 2, 133},
      {"blue channel in line art", MODE_LINEART_BLUE, 0, 1, 0, 1, FILTER_BLUR, 0, 0x20, 179, 0, 0, 8, 0, 0},
      {"16 greys", MODE_16GRAY, 0, 1, 0, 8, FILTER_SHARPEN_MORE, 2, 0, 179, 0, 0, 4, 5, 133},
      {"12-bit colour", MODE_12BIT_COLOR, 0, 1, 0, 8, FILTER_BLUR_MORE, 6, 0, 179, 0, 0, 4, 3, 133},
      {"lamp clamped low", MODE_GRAY, 0, 0, -100, 8, FILTER_NONE, 2, 0, 179, 255, 1, 8, 0, 133},
      {"lamp clamped high", MODE_GRAY, 0, 0, 128, 8, FILTER_NONE, 2, 0, 179, 1, 255, 8, 0, 133},
  };
  // Brightness 40 gives 179, and inverted line art negates it to -51 + 128 = 77, while inverted
  // grey keeps 179. Below 8 bits, filter and ruling are 0. The lamp rows clamp to 1..255: -100
  // gives 0 at offset 51, raised to 1, and 128 gives 291, cut to 255.
  job_->brightness = 40;
  job_->descreen = DESCREEN_MAGAZINE;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    job_->scanMode = c.scanMode;
    job_->invert = c.invert;
    job_->autoLamp = c.autoLamp;
    job_->calLamp = c.calLamp;
    job_->filter = c.filter;
    // No gamma handle is passed, so only the window and options blocks are built.
    Dev_BuildScanWindow(&g_scanner.windowRoot, &g_settings, job_, nullptr);
    EXPECT_EQ(U8At(&g_scanner.windowBlock, 7), c.mode7);
    EXPECT_EQ(U8At(&g_scanner.windowBlock, 8), c.channel8);
    EXPECT_EQ(U8At(&g_scanner.windowBlock, 9), c.bits);
    EXPECT_EQ(U16At(&g_scanner.windowBlock, 28), c.brightness28);
    EXPECT_EQ(U16At(&g_scanner.windowBlock, 49), c.lamp49);
    EXPECT_EQ(U16At(&g_scanner.windowBlock, 51), c.lamp51);
    EXPECT_EQ(U8At(&g_scanner.windowBlock, 54), c.depth54);
    EXPECT_EQ(U16At(&g_scanner.optionsBlock, 8), c.filter8);
    EXPECT_EQ(U16At(&g_scanner.optionsBlock, 16), c.ruling16);
    // The unsharp amount stays 0 for every filter in these rows.
    EXPECT_EQ(U16At(&g_scanner.optionsBlock, 10), 0);
  }
}

TEST_F(BlockTest, WindowLevels) {
  struct Case {
    const char* name;
    // Inputs come first; levels is the expected eight words from window offset 30.
    int scanMode, threePass, passesLeft, source, invert, runKind;
    int levels[8];
  } cases[] = {
      {"colour: the job's eight", MODE_RGB, 0, 3, SRC_REFLECTIVE, 0, kRunSingleJobs, {250, 5, 240, 6, 230, 7, 220, 8}},
      {"three-pass red pass", MODE_RGB, 1, 3, SRC_REFLECTIVE, 0, kRunSingleJobs, {240, 6, 240, 6, 240, 6, 240, 6}},
      {"three-pass green pass", MODE_RGB, 1, 2, SRC_REFLECTIVE, 0, kRunSingleJobs, {230, 7, 230, 7, 230, 7, 230, 7}},
      {"three-pass blue pass", MODE_RGB, 1, 1, SRC_REFLECTIVE, 0, kRunSingleJobs, {220, 8, 220, 8, 220, 8, 220, 8}},
      {"grey: the master pair", MODE_GRAY, 0, 3, SRC_REFLECTIVE, 0, kRunSingleJobs, {250, 5, 250, 5, 250, 5, 250, 5}},
      {"inverted: full range", MODE_GRAY, 0, 3, SRC_REFLECTIVE, 1, kRunSingleJobs, {255, 0, 255, 0, 255, 0, 255, 0}},
      {"batch order: full range", MODE_RGB, 0, 3, SRC_REFLECTIVE, 0, kRunBatchOrder, {255, 0, 255, 0, 255, 0, 255, 0}},
      {"from the batch file: full range",
       MODE_RGB,
       0,
       3,
       SRC_REFLECTIVE,
       0,
       kRunFromBatchFile,
       {255, 0, 255, 0, 255, 0, 255, 0}},
      {"negative colour", MODE_RGB, 0, 3, SRC_NEGATIVE, 0, kRunSingleJobs, {255, 0, 240, 6, 230, 7, 220, 8}},
      {"inverted negative colour",
       MODE_RGB,
       0,
       3,
       SRC_NEGATIVE_AGFA,
       1,
       kRunSingleJobs,
       {255, 0, 240, 6, 230, 7, 220, 8}},
      {"negative grey: green as master",
       MODE_GRAY,
       0,
       3,
       SRC_NEGATIVE,
       0,
       kRunSingleJobs,
       {230, 7, 255, 0, 255, 0, 255, 0}},
  };
  // Distinct pairs per channel let each expected level name its source.
  SetJobLevels();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    job_->scanMode = c.scanMode;
    job_->source = c.source;
    job_->invert = c.invert;
    // Each row sets the colour method, passes left and run kind afresh, since the previous row
    // changed them.
    g_scanner.deviceCaps[40] = c.threePass ? 0x06 : 0x0A;
    g_scanner.windowPassesLeft = c.passesLeft;
    g_scanner.runKind = c.runKind;
    Dev_BuildScanWindow(&g_scanner.windowRoot, &g_settings, job_, nullptr);
    // Colour takes the job's pairs in order, and each three-pass pass repeats its own channel: red
    // with 3 left, green with 2, blue with 1. Grey repeats the master, and inversion and batch
    // runs give full range. A negative replaces the master pair with 255/0, and negative grey
    // moves the green pair to the front.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(U16At(&g_scanner.windowBlock, 30 + 2 * i), c.levels[i]) << i;
    if (c.threePass && c.runKind == kRunSingleJobs) {
      // In a three-pass single-job run the channel byte follows the pass: 0x80, 0x40 and 0x20 for
      // 3, 2 and 1 passes left.
      EXPECT_EQ(U8At(&g_scanner.windowBlock, 8), c.passesLeft == 3 ? 0x80 : c.passesLeft == 2 ? 0x40 : 0x20);
    }
  }
}

TEST_F(BlockTest, RunKindsMarkTheWindow) {
  // A batch file feeds the image: the file block is linked, offset 53 is 1.
  for (int kind : {kRunFromBatchFile, kRunFromTempFile}) {
    SCOPED_TRACE(kind);
    g_scanner.runKind = kind;
    g_scanner.fileBlock.file = 77;
    Dev_BuildScanWindow(&g_scanner.windowRoot, &g_settings, job_, nullptr);
    EXPECT_EQ(U8At(&g_scanner.windowBlock, 53), 1);
    // The options block links the file block at offset 20, and the file block carries its length
    // 48 and the file field at offset 4.
    EXPECT_EQ(WhToken_ToPointer(U32(&g_scanner.optionsBlock, 20)), &g_scanner.fileBlock);
    EXPECT_EQ(U32(&g_scanner.fileBlock, 0), 48u);
    EXPECT_EQ(U32(&g_scanner.fileBlock, 4), 77u);
    // Quality byte 2 for either file run, against 3 with quality scan off and 0 for a prescan.
    EXPECT_EQ(U8At(&g_scanner.windowBlock, 47), 2);
    // The host maps the tones of the batch file; never of the temporary file.
    EXPECT_EQ(g_scanner.hostToneMap, kind == 5 ? 1 : 0);
  }
  // A prescan: quality 0 and, without a device, no line width.
  g_scanner.runKind = kRunPrescan;
  Dev_BuildScanWindow(&g_scanner.windowRoot, &g_settings, job_, nullptr);
  EXPECT_EQ(U8At(&g_scanner.windowBlock, 47), 0);
  EXPECT_EQ(U8At(&g_scanner.windowBlock, 53), 0);
  EXPECT_EQ(U32(&g_scanner.optionsBlock, 20), 0u);
}

TEST_F(BlockTest, BatchOrderCarriesTheNextJobsTop) {
  g_settings.currentJob = nullptr;
  ScanJob* first = Job_New(1);
  ScanJob* second = Job_New(1);
  ASSERT_TRUE(first && second);
  first->frame = RECT{0, 100, 1200, 1200};
  second->frame = RECT{0, 2400, 1200, 3600};
  g_settings.currentJob = first;
  SetCapsU16(10, 600);
  // Job_BuildBatch orders the two jobs; the first job's window then carries the top of the job
  // after it.
  Job_BuildBatch();
  g_scanner.runKind = kRunBatchOrder;
  Dev_BuildScanWindow(&g_scanner.windowRoot, &g_settings, first, nullptr);
  // 53 = 2 marks a batch-order window, against 1 for the file runs.
  EXPECT_EQ(U8At(&g_scanner.windowBlock, 53), 2);
  EXPECT_EQ(U16At(&g_scanner.windowBlock, 55), 1200);  // 2400 / 1200 x 600
  g_settings.currentJob = second;
  Dev_BuildScanWindow(&g_scanner.windowRoot, &g_settings, second, nullptr);
  EXPECT_EQ(U16At(&g_scanner.windowBlock, 55), 0);  // the last job has none after it
  g_scanner.runKind = kRunSingleJobs;
  Dev_BuildScanWindow(&g_scanner.windowRoot, &g_settings, first, nullptr);
  EXPECT_EQ(U16At(&g_scanner.windowBlock, 55), 0);
  Job_ClearBatch();
  g_settings.currentJob = nullptr;
  Job_FreeAll(1);
}

// The gamma block as the device receives it.
struct GammaView {
  // tables is how many tables follow, index which table a single one is, then input and output
  // bits; data is the bytes after the 8-byte header.
  int tables, index, inBits, outBits;
  std::vector<uint8_t> data;
};

GammaView ReadGamma(HGLOBAL block) {
  GammaView v{};
  // Follows the gamma link at offset 8 of the window root, which must be the locked address of the
  // same handle the builder returned.
  const uint8_t* p = static_cast<const uint8_t*>(WhToken_ToPointer(U32(&g_scanner.windowRoot, 8)));
  EXPECT_EQ(p, GlobalLock(block));
  GlobalUnlock(block);
  if (!p) return v;
  EXPECT_EQ(U32(p, 0), 8u);
  // The header is length 8 in four bytes, then table count, index, input bits and output bits, one
  // byte each.
  v.tables = p[4], v.index = p[5], v.inBits = p[6], v.outBits = p[7];
  // The data runs from the header to the end of the allocation, so its size gives the table sizes.
  v.data.assign(p + 8, p + GlobalSize(block));
  return v;
}

TEST_F(BlockTest, GammaBlockAtEightBits) {
  // The tone tables must exist before a gamma block can be made.
  ASSERT_EQ(Img_AllocToneTables(), 1);
  // Tones that differ by channel: output ramps of their own.
  const int high[4] = {200, 180, 160, 140};
  // Different output highs per channel make each table a non-identity ramp of its own.
  for (int c = 0; c < 4; ++c) job_->outputHigh[c] = high[c];
  HGLOBAL gamma = nullptr;
  Dev_BuildScanWindow(&g_scanner.windowRoot, &g_settings, job_, &gamma);
  ASSERT_NE(gamma, nullptr);
  GammaView v = ReadGamma(gamma);
  EXPECT_EQ(v.tables, 1);
  EXPECT_EQ(v.index, 0);
  EXPECT_EQ(v.inBits, 8);
  EXPECT_EQ(v.outBits, 8);
  ASSERT_EQ(v.data.size(), 256u);
  // The low byte of the scan's master tone table.
  std::vector<int> t = Tone(kToneComposite, 0);
  EXPECT_FALSE(IsIdentity(t));
  for (int x = 0; x < 256; ++x) ASSERT_EQ(v.data[x], t[x] & 0xFF) << x;
  // The device applies the tones, so the host does not map them.
  EXPECT_EQ(g_scanner.hostToneMap, 0);
  Dev_FreeGammaBlock(&g_scanner.windowRoot, gamma);
  // Freeing the block also clears the root's gamma link.
  EXPECT_EQ(U32(&g_scanner.windowRoot, 8), 0u);

  // One-pass colour: red, green and blue.
  job_->scanMode = MODE_RGB;
  Dev_BuildScanWindow(&g_scanner.windowRoot, &g_settings, job_, &gamma);
  v = ReadGamma(gamma);
  EXPECT_EQ(v.tables, 3);
  // Three tables of 256 entries, red, green and blue, taken from composite tables 1 to 3.
  ASSERT_EQ(v.data.size(), 768u);
  for (int k = 0; k < 3; ++k) {
    t = Tone(kToneComposite, k + 1);
    for (int x = 0; x < 256; ++x) ASSERT_EQ(v.data[256 * k + x], t[x] & 0xFF) << k << "," << x;
  }
  Dev_FreeGammaBlock(&g_scanner.windowRoot, gamma);

  // The blue channel alone names its table.
  job_->scanMode = MODE_GRAY_BLUE;
  Dev_BuildScanWindow(&g_scanner.windowRoot, &g_settings, job_, &gamma);
  v = ReadGamma(gamma);
  EXPECT_EQ(v.tables, 1);
  // A single-channel scan names its channel's table by index, 3 for blue.
  EXPECT_EQ(v.index, 3);
  t = Tone(kToneComposite, 3);
  for (int x = 0; x < 256; ++x) ASSERT_EQ(v.data[x], t[x] & 0xFF) << x;
  Dev_FreeGammaBlock(&g_scanner.windowRoot, gamma);
}

TEST_F(BlockTest, GammaBlockAtTheDevicesDepth) {
  ASSERT_EQ(Img_AllocToneTables(), 1);
  // The master gamma is applied by the block at the device's depth; the
  // output ramp comes through the tone table.
  job_->gamma[0] = 150;
  for (int c = 1; c < 4; ++c) job_->gamma[c] = 100;
  for (int c = 0; c < 4; ++c) job_->outputHigh[c] = 210;
  g_session.appClass = kAppClassPhotoshop;  // to the application, so high bit depth is allowed
  struct Case {
    const char* name;
    // depthBits goes to caps offset 44 and outputFlags to offset 12. Input bits follow the device,
    // and output stays 8 unless the job asks for high bit depth.
    int depthBits, outputFlags, highBitDepth, inBits, outBits;
  } cases[] = {
      {"10 in, 8 out", QX_INPUT_10BIT, 0x200, 0, 10, 8},
      {"12 in, 8 out without high bit depth", QX_INPUT_12BIT, 0x800, 0, 12, 8},
      {"12 in, 12 out", QX_INPUT_12BIT, 0x800, 1, 12, 12},
      {"10 in, 10 out", QX_INPUT_10BIT, 0x200, 1, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_scanner.deviceCaps[44] = static_cast<uint8_t>(c.depthBits);
    SetCapsU16(12, c.outputFlags);
    job_->highBitDepth = c.highBitDepth;
    HGLOBAL gamma = nullptr;
    Dev_BuildScanWindow(&g_scanner.windowRoot, &g_settings, job_, &gamma);
    ASSERT_NE(gamma, nullptr);
    GammaView v = ReadGamma(gamma);
    EXPECT_EQ(v.inBits, c.inBits);
    EXPECT_EQ(v.outBits, c.outBits);
    // At 10 bits in there are 1024 entries and each tone step covers scale = 4 of them; at 12 bits
    // there are 4096 and 16.
    const int entries = 1 << c.inBits, bytes = c.outBits > 8 ? 2 : 1, scale = 1 << (c.inBits - 8);
    ASSERT_EQ(v.data.size(), static_cast<size_t>(entries * bytes));
    // The master levels at full depth: full range, the job's gamma.
    HGLOBAL levels = GlobalAlloc(GMEM_MOVEABLE, entries * 2);
    // The expected levels at full depth: full range, gamma 150, one entry per input value.
    ASSERT_EQ(Img_BuildLevelsTable(levels, 255, 0, 150, entries), 1);
    const uint16_t* l = static_cast<const uint16_t*>(GlobalLock(levels));
    const std::vector<int> t = Tone(kToneComposite, 0);
    // The tone table carries no levels of its own here: only the ramp.
    EXPECT_LE(t[255], 210);
    for (int x = 0; x < entries; ++x) {
      // Each level y splits into a tone index i and a fraction f, and the expected value
      // interpolates between t[i] and t[i + 1]. With scale 4 and y = 10, i is 2 and f is 2, giving
      // (2 * t[3] + 2 * t[2]) / 4 at 8 bits out and the undivided sum at full depth.
      const int y = l[x], i = y / scale, f = y % scale;
      // The last tone entry has nothing above it, so it interpolates with itself.
      const int above = std::min(i + 1, 255);
      int expected = t[above] * f + t[i] * (scale - f);
      if (c.outBits == 8) expected /= scale;
      // Two-byte entries are stored high byte first, unlike the little-endian image samples.
      const int actual = bytes == 1 ? v.data[x] : (v.data[2 * x] << 8) | v.data[2 * x + 1];
      ASSERT_EQ(actual, expected) << x;
    }
    GlobalUnlock(levels);
    GlobalFree(levels);
    Dev_FreeGammaBlock(&g_scanner.windowRoot, gamma);
  }
}

// On a deep device the gamma block carries the inversion, and only where the
// job's inversion takes effect: colour matching and high bit depth switch it
// off, and one application class asks for the opposite of the flag.
TEST_F(BlockTest, GammaBlockInvertsWhereTheJobsInversionHolds) {
  ASSERT_EQ(Img_AllocToneTables(), 1);
  g_scanner.deviceCaps[44] = QX_INPUT_10BIT;
  SetCapsU16(12, 0x200);
  // Full-range levels and gamma 100 on every channel, the same in each row, so rows differ only in
  // the inversion inputs.
  for (int c = 0; c < 4; ++c) job_->gamma[c] = 100, job_->highlight[c] = 255, job_->shadow[c] = 0;
  struct Case {
    const char* name;
    int appClass, scanMode, invert, colorMatch, highBitDepth;
    bool backwards;
  } cases[] = {
      {"inverted grey", kAppClassPhotoshop, MODE_GRAY, 1, 0, 0, true},
      {"plain grey", kAppClassPhotoshop, MODE_GRAY, 0, 0, 0, false},
      {"inverted colour", kAppClassPhotoshop, MODE_RGB, 1, 0, 0, true},
      {"colour matching switches inversion off", kAppClassPhotoshop, MODE_RGB, 1, 1, 0, false},
      {"high bit depth switches inversion off", kAppClassPhotoshop, MODE_GRAY, 1, 0, 1, false},
      {"the Caere class inverts a plain job", kAppClassCaere, MODE_GRAY, 0, 0, 0, true},
      {"the Caere class keeps an inverted job plain", kAppClassCaere, MODE_GRAY, 1, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_session.appClass = c.appClass;
    job_->scanMode = c.scanMode;
    job_->invert = c.invert;
    job_->colorMatch = c.colorMatch;
    job_->highBitDepth = c.highBitDepth;
    HGLOBAL gamma = nullptr;
    Dev_BuildScanWindow(&g_scanner.windowRoot, &g_settings, job_, &gamma);
    ASSERT_NE(gamma, nullptr);
    const GammaView v = ReadGamma(gamma);
    const int bytes = v.outBits > 8 ? 2 : 1;
    // Entries per table: the data size over the entry width and the table count.
    const size_t entries = v.data.size() / bytes / v.tables;
    const auto at = [&](size_t x) { return bytes == 1 ? v.data[x] : (v.data[2 * x] << 8) | v.data[2 * x + 1]; };
    // A block whose first entry is above its last runs backwards, that is, it inverts.
    EXPECT_EQ(at(0) > at(entries - 1), c.backwards) << at(0) << " " << at(entries - 1);
    // Inversion happens once: the tone tables never add a second one here.
    const std::vector<int> t = Tone(kToneComposite, c.scanMode == MODE_RGB ? 1 : 0);
    EXPECT_LT(t[0], t[255]);
    Dev_FreeGammaBlock(&g_scanner.windowRoot, gamma);
  }
  // appClass is global, so it is put back for later tests.
  g_session.appClass = kAppClassNone;
}

TEST_F(BlockTest, GammaBlockOnlyWhereItIsWanted) {
  ASSERT_EQ(Img_AllocToneTables(), 1);
  struct Case {
    const char* name;
    // prevCurrent is the preference for prescanning with the current settings; accepted goes to
    // caps byte 42.
    int scanMode, runKind, source, prevCurrent, accepted;
    bool built;
    int hostToneMap;
  } cases[] = {
      {"grey scan", MODE_GRAY, kRunSingleJobs, SRC_REFLECTIVE, 0, 1, true, 0},
      {"line art has none", MODE_LINEART, kRunSingleJobs, SRC_REFLECTIVE, 0, 1, false, 0},
      {"prescan has none", MODE_GRAY, kRunPrescan, SRC_REFLECTIVE, 0, 1, false, 0},
      {"prescan with the current settings", MODE_GRAY, kRunPrescan, SRC_REFLECTIVE, 1, 1, true, 0},
      {"prescan of a negative", MODE_GRAY, kRunPrescan, SRC_NEGATIVE, 0, 1, true, 0},
      {"temporary file has none", MODE_GRAY, kRunFromTempFile, SRC_REFLECTIVE, 0, 1, false, 0},
      {"batch file: the host maps", MODE_GRAY, kRunFromBatchFile, SRC_REFLECTIVE, 0, 1, false, 1},
      {"writing the batch file: raw lines", MODE_GRAY, kRunBatchFileWrite, SRC_REFLECTIVE, 0, 1, false, 0},
      {"writing the batch file of a negative: the film", MODE_GRAY, kRunBatchFileWrite, SRC_NEGATIVE, 0, 1, true, 0},
      {"device without gamma: the host maps", MODE_GRAY, kRunSingleJobs, SRC_REFLECTIVE, 0, 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    job_->scanMode = c.scanMode;
    job_->source = c.source;
    g_scanner.runKind = c.runKind;
    g_prefs.prevCurrentParam = c.prevCurrent;
    g_scanner.deviceCaps[42] = static_cast<uint8_t>(c.accepted);
    HGLOBAL gamma = nullptr;
    Dev_BuildScanWindow(&g_scanner.windowRoot, &g_settings, job_, &gamma);
    // A block is built for grey scans, and in a prescan only with the current settings or for a
    // negative. Line art, temporary-file runs and batch-file runs get none, and so does a device
    // that does not accept gamma. A batch-file run or such a device leaves the tones to the host
    // instead.
    EXPECT_EQ(gamma != nullptr, c.built);
    EXPECT_EQ(U32(&g_scanner.windowRoot, 8) != 0, c.built);
    EXPECT_EQ(g_scanner.hostToneMap, c.hostToneMap);
    // A negative takes the device gamma set.
    // A negative takes the device gamma set (the film, inverted).
    if (gamma) {
      // Negatives read the device gamma set, whose table runs downwards; all others read the
      // composite master.
      const std::vector<int> t = Tone(c.source == SRC_NEGATIVE ? kToneDeviceGamma : kToneComposite, 0);
      const GammaView v = ReadGamma(gamma);
      for (int x = 0; x < 256; ++x) ASSERT_EQ(v.data[x], t[x] & 0xFF) << x;
      if (c.source == SRC_NEGATIVE) {
        EXPECT_GT(t[0], t[255]);
      }
    }
    // Called for each row, including those where no block was built.
    Dev_FreeGammaBlock(&g_scanner.windowRoot, gamma);
  }
}

TEST_F(BlockTest, BuiltInDescriptor) {
  Dev_InitBlocks();
  // Everything but the four length bytes is set to 0xEE, so each byte the built-in descriptor
  // leaves alone still reads 0xEE.
  memset(&g_scanner.deviceInquiry.reserved, 0xEE, sizeof g_scanner.deviceInquiry - 4);
  memset(g_scanner.deviceCaps + 4, 0xEE, kDeviceCapsSize - 4);
  memset(g_scanner.deviceBlockD.data, 0xEE, sizeof g_scanner.deviceBlockD.data);
  Dev_SetDefaultInfo(&g_scanner.deviceInfo);
  EXPECT_STREQ(g_scanner.deviceInquiry.vendor, "QORN");
  EXPECT_STREQ(g_scanner.deviceInquiry.product, "HX5100R");
  EXPECT_STREQ(g_scanner.deviceInquiry.revision, "V3.0");
  EXPECT_EQ(U8At(&g_scanner.deviceInquiry, 4), 0xEE);
  const struct {
    // Each entry is an offset, a width in bytes and a value. 0xEE and 0xEEEE mark bytes the
    // built-in descriptor does not write, and 1200 at offset 10 is the optical resolution read
    // back at the end.
    int offset, size, value;
  } caps[] = {{4, 2, 2400},  {6, 2, 1},      {8, 2, 0xEEEE}, {10, 2, 1200}, {12, 2, 0x89},
              {14, 1, 1},    {15, 1, 0xEE},  {16, 2, 600},   {18, 2, 1200}, {20, 2, 0xEEEE},
              {24, 2, 9600}, {26, 2, 14160}, {28, 2, 600},   {30, 2, 1200}, {32, 2, 0xEEEE},
              {36, 2, 9600}, {38, 2, 14160}, {40, 2, 1},     {42, 2, 14},   {44, 1, 1},
              {45, 1, 0},    {46, 1, 0xEE},  {47, 1, 1},     {48, 2, 0},    {66, 1, 0xEE}};
  for (const auto& f : caps) {
    SCOPED_TRACE(f.offset);
    EXPECT_EQ(f.size == 1 ? U8At(g_scanner.deviceCaps, f.offset) : U16At(g_scanner.deviceCaps, f.offset), f.value);
  }
  // Block D: bytes 4, 5, 6 and 9 are written, byte 8 is left alone.
  EXPECT_EQ(U8At(&g_scanner.deviceBlockD, 4), 1);
  EXPECT_EQ(U8At(&g_scanner.deviceBlockD, 5), 1);
  EXPECT_EQ(U16At(&g_scanner.deviceBlockD, 6), 127);
  EXPECT_EQ(U8At(&g_scanner.deviceBlockD, 8), 0xEE);
  EXPECT_EQ(U8At(&g_scanner.deviceBlockD, 9), 3);
  EXPECT_EQ(Dev_OpticalResolution(), 1200);
}

// ---- against the simulated scanner -----------------------------------------

class ProgrammedScanTest : public BlockTest {
 protected:
  void OpenDevice() {
    Open();
    // The blocks are linked before the descriptor command fills them.
    Dev_InitBlocks();
    ASSERT_EQ(
        g_scanner.cmdEntries.command(handle_, QX_CMD_DESCRIPTOR, nullptr, &g_scanner.deviceInfo, &g_scanner.devStatus),
        0);
    g_settings.deviceHandle = static_cast<int32_t>(handle_);
  }
  // The wait carries the window's source, as ScanPass does before each step.
  void Wait() { ASSERT_EQ(Dev_SendWaitCommand(handle_, g_scanner.windowBlock.source, &g_scanner.devStatus), 0); }
  // One pass: window, start, every line; returns the pass's bytes.
  std::vector<uint8_t> ScanPass(const ScanSizeReply& reply, bool firstPass) {
    std::vector<uint8_t> image(size_t{reply.bytesPerLine} * reply.lines);
    HGLOBAL gamma = nullptr;
    // The window is built with a gamma block, which has to stay allocated until SET_WINDOW has
    // sent it and is freed just after.
    EXPECT_EQ(Dev_BuildScanWindow(&g_scanner.windowRoot, &g_settings, job_, &gamma), 1);
    // A later pass first ends the pass before it; the first pass has nothing to end.
    if (!firstPass) {
      EXPECT_EQ(Dev_SendWaitCommand(handle_, g_scanner.windowBlock.source, &g_scanner.devStatus), 0);
      g_scanner.endScanByte = 0;
      EXPECT_EQ(
          g_scanner.cmdEntries.command(handle_, QX_CMD_END, &g_scanner.endScanByte, nullptr, &g_scanner.devStatus), 0);
    }
    EXPECT_EQ(Dev_SendWaitCommand(handle_, g_scanner.windowBlock.source, &g_scanner.devStatus), 0);
    EXPECT_EQ(
        g_scanner.cmdEntries.command(handle_, QX_CMD_SET_WINDOW, &g_scanner.windowRoot, nullptr, &g_scanner.devStatus),
        0);
    Dev_FreeGammaBlock(&g_scanner.windowRoot, gamma);
    EXPECT_EQ(g_scanner.cmdEntries.command(handle_, QX_CMD_START, nullptr, nullptr, &g_scanner.devStatus), 0);
    size_t got = 0;
    // Reads seven lines at a time, with a wait before each read.
    const uint32_t strip = reply.bytesPerLine * 7;
    while (got < image.size()) {
      EXPECT_EQ(Dev_SendWaitCommand(handle_, g_scanner.windowBlock.source, &g_scanner.devStatus), 0);
      uint32_t n = 0;
      const uint32_t want = static_cast<uint32_t>(std::min<size_t>(strip, image.size() - got));
      EXPECT_EQ(g_scanner.cmdEntries.read(handle_, image.data() + got, want, &n, &g_scanner.devStatus), 0);
      // A short read ends the pass with a failure instead of looping on a stalled device.
      if (n != want) {
        ADD_FAILURE() << "short read";
        break;
      }
      got += n;
    }
    return image;
  }
  void EndScan() {
    g_scanner.endScanByte = 0;
    EXPECT_EQ(g_scanner.cmdEntries.command(handle_, QX_CMD_END, &g_scanner.endScanByte, nullptr, &g_scanner.devStatus),
              0);
  }
};

struct ProgrammedCase {
  const char* name;
  const char* colour;  // the simulator's descriptor
  // Anything other than 8 is sent as the simulator's input_bits: 12 as "12", every other value as
  // "10".
  int inputBits;
  int scanMode, highBitDepth;
  RECT frame;
  int dpi;
  bool shapeTones;  // output ramps that the gamma block applies
};

void PrintTo(const ProgrammedCase& c, std::ostream* os) { *os << c.name; }

class ProgrammedLayoutTest : public ProgrammedScanTest, public ::testing::WithParamInterface<ProgrammedCase> {};

TEST_P(ProgrammedLayoutTest, ImageMatchesThePattern) {
  const ProgrammedCase c = GetParam();
  Set("colour", c.colour);
  if (c.inputBits != 8) Set("input_bits", c.inputBits == 12 ? "12" : "10");
  OpenDevice();
  ASSERT_EQ(Img_AllocToneTables(), 1);
  if (c.shapeTones) {
    // Output highs of 190, 180, 170 and 160 give the master and each colour a ramp of its own.
    for (int k = 0; k < 4; ++k) job_->outputHigh[k] = 190 - 10 * k;
  }
  g_session.appClass = kAppClassPhotoshop;
  job_->scanMode = c.scanMode;
  job_->highBitDepth = c.highBitDepth;
  job_->frame = c.frame;
  for (int k = 0; k < 4; ++k) job_->gamma[k] = 100;
  // Only 300, 150 and 600 have codes here; any other dpi scans at 75.
  job_->dpiCode = c.dpi == 300 ? RES_DPI_300 : c.dpi == 150 ? RES_DPI_150 : c.dpi == 600 ? RES_DPI_600 : RES_DPI_75;

  ScanSizeRequest request;
  Dev_BuildSizeRequest(&request, job_);
  ScanSizeReply reply{};
  ASSERT_EQ(g_scanner.cmdEntries.command(handle_, QX_CMD_SCAN_SIZE, &request, &reply, &g_scanner.devStatus), 0);
  // Mode and bits are what the builder chose for the device, not the job's own scan mode.
  const int mode = request.colorMode, bits = request.bitsPerSample;
  const uint32_t optical = static_cast<uint32_t>(Dev_OpticalResolution());
  const uint32_t x = request.xResolution, y = request.yResolution;
  EXPECT_EQ(static_cast<int>(x), c.dpi);
  const uint32_t pixels = simscanner::WindowSpan(request.left, request.right, x, optical);
  const uint32_t lines = simscanner::WindowSpan(request.top, request.bottom, y, optical);
  ASSERT_EQ(reply.bytesPerLine, simscanner::LineBytes(mode, bits, pixels));
  ASSERT_EQ(reply.lines, lines);

  // A three-pass device sends colour as three single-channel passes.
  const int passes = mode == QX_MODE_COLOR_3PASS ? 3 : 1;
  std::vector<std::vector<uint8_t>> images;
  for (int pass = 0; pass < passes; ++pass) {
    // Passes left count down 3, 2, 1, which picks red, green and blue in turn.
    g_scanner.windowPassesLeft = 3 - pass;
    images.push_back(ScanPass(reply, pass == 0));
    // Stops after a failed pass so that the comparisons below do not pile up.
    if (HasFailure()) return;
  }
  EndScan();

  std::vector<int> tones[4];
  for (int k = 0; k < 4; ++k) tones[k] = Tone(kToneComposite, k);
  if (c.shapeTones) {
    EXPECT_FALSE(IsIdentity(tones[1]));
  }
  const int samples = mode == QX_MODE_COLOR ? 3 : 1;
  const int gammaOut = c.highBitDepth ? bits : 8;  // the block's output bits
  for (int pass = 0; pass < passes; ++pass) {
    // Three passes select 0x80, 0x40 and 0x20 in turn; otherwise the scan mode's own channel byte
    // is used.
    const uint8_t select = passes == 3 ? (0x80 >> pass) : static_cast<uint8_t>(UI_ChannelSelectOf(c.scanMode));
    for (uint32_t j = 0; j < lines; ++j) {
      const uint8_t* line = images[pass].data() + size_t{j} * reply.bytesPerLine;
      for (uint32_t i = 0; i < pixels; ++i) {
        for (int s = 0; s < samples; ++s) {
          const uint8_t v =
              simscanner::ExpectedSample(request.left, request.top, x, y, optical, select, samples == 3 ? s : -1, i, j);
          if (mode == QX_MODE_LINEART) {
            // Line art compares against the job's threshold, not a fixed 128.
            ASSERT_EQ((line[i / 8] >> (7 - i % 8)) & 1, v >= job_->threshold ? 1 : 0) << i << "," << j;
            continue;
          }
          // Through the gamma block: the tone table at the block's output
          // depth, then scaled to the window's bits.
          const int inShift = bits > 8 ? Dev_GammaInputBits() - 8 : 0;
          // The table of the sample's channel: red, green, blue in colour,
          // else the window's single channel or the master.
          const int table = samples == 3 ? s + 1 : select == 0x80 ? 1 : select == 0x40 ? 2 : select == 0x20 ? 3 : 0;
          // Table 1, 2 or 3 for 0x80, 0x40 or 0x20, and the master table 0 when no channel is
          // selected.
          uint32_t toned = static_cast<uint32_t>(tones[table][v]);
          // Above 8 output bits the 8-bit tone is shifted up by the gamma input's extra bits
          // before scaling: with 12 input bits, a tone of 100 becomes 1600.
          if (gammaOut > 8) toned <<= inShift;
          // ScaleBits then goes from the block's output bits to the window's bits.
          const uint32_t expected = simscanner::ScaleBits(toned, gammaOut, bits);
          uint32_t actual;
          if (bits > 8) {
            const size_t at = (size_t{i} * samples + s) * 2;
            // Deep samples are two bytes, low byte first.
            actual = line[at] | (line[at + 1] << 8);
          } else {
            actual = line[size_t{i} * samples + s];
          }
          ASSERT_EQ(actual, expected) << "pass " << pass << " at " << i << "," << j << "," << s;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ProgrammedLayoutTest,
    ::testing::Values(
        ProgrammedCase{"line art", "onepass", 8, MODE_LINEART, 0, {1200, 1300, 2400, 2000}, 300, false},
        ProgrammedCase{"grey", "onepass", 8, MODE_GRAY, 0, {600, 1300, 2410, 2000}, 300, true},
        ProgrammedCase{"grey channel", "onepass", 8, MODE_GRAY_GREEN, 0, {600, 1300, 2410, 2000}, 150, false},
        ProgrammedCase{"colour", "onepass", 8, MODE_RGB, 0, {1200, 1200, 2400, 1800}, 600, true},
        ProgrammedCase{"three-pass", "threepass", 8, MODE_RGB, 0, {1200, 1200, 2400, 1800}, 300, true},
        ProgrammedCase{"12-bit grey", "onepass", 12, MODE_GRAY, 1, {1200, 1200, 2400, 1800}, 300, true},
        ProgrammedCase{"10-bit colour", "onepass", 10, MODE_RGB, 1, {1200, 1200, 2400, 1800}, 150, false}),
    [](const ::testing::TestParamInfo<ProgrammedCase>& info) {
      std::string name = info.param.name;
      // gtest names take only letters, digits and underscores, so "12-bit grey" becomes
      // "12_bit_grey".
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST_F(ProgrammedScanTest, PrescanWidthFromTheSizeReply) {
  OpenDevice();
  g_scanner.runKind = kRunPrescan;
  job_->frame = RECT{1200, 1200, 2400, 2400};
  ScanSizeRequest request;
  Dev_BuildSizeRequest(&request, job_);
  ScanSizeReply reply{};
  ASSERT_EQ(g_scanner.cmdEntries.command(handle_, QX_CMD_SCAN_SIZE, &request, &reply, &g_scanner.devStatus), 0);
  // At 100 view dpi, the options word at offset 18 is bytesPerLine * 100 / 1024 rounded up: 1200
  // bytes give (120000 + 1023) >> 10 = 118.
  g_viewDpi = 100;
  Dev_BuildScanWindow(&g_scanner.windowRoot, &g_settings, job_, nullptr);
  EXPECT_EQ(U16At(&g_scanner.optionsBlock, 18), static_cast<int>((reply.bytesPerLine * 100 + 1023) >> 10));
  EXPECT_GT(reply.bytesPerLine, 0u);
}

TEST_F(ProgrammedScanTest, ExactPixelsRaiseTheResolutionUntilTheDeviceDeliversThem) {
  OpenDevice();
  struct Case {
    int scanMode, frameWidth, frameHeight;
    float pixels, lines;
    int startX, startY;  // a few steps below the answer, to keep the search short
  } cases[] = {{MODE_GRAY, 1200, 1200, 301, 257, 290, 250},
               {MODE_RGB, 1000, 700, 123, 333, 140, 565},
               {MODE_LINEART, 1201, 999, 77, 64, 70, 70}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scanMode);
    job_->scanMode = c.scanMode;
    job_->frame = RECT{1200, 1200, 1200 + c.frameWidth, 1200 + c.frameHeight};
    job_->scaleId = SCALE_CUSTOM;
    job_->scaleX = c.pixels;
    job_->scaleY = c.lines;
    int x = c.startX, y = c.startY;
    SimScanner_ClearLog();
    // The search raises x and y from the start values, querying the device each time, until the
    // spans reach scaleX pixels and scaleY lines.
    ASSERT_EQ(Dev_ExactOutputDpi(job_, &x, &y), 1);
    EXPECT_EQ(job_->scaleId, SCALE_CUSTOM);
    // The least resolutions at which the pattern's spans reach the targets.
    // Line art counts whole bytes of pixels.
    auto width = [&](int dpi) {
      const uint32_t p = simscanner::WindowSpan(0, c.frameWidth, dpi, 1200);
      // For 77 pixels of line art a span of 73 is enough, since (73 + 7) / 8 * 8 = 80, while 72
      // stays 72.
      return c.scanMode == MODE_LINEART ? (p + 7) / 8 * 8 : p;
    };
    int wantX = c.startX, wantY = c.startY;
    while (width(wantX) < c.pixels) ++wantX;
    while (simscanner::WindowSpan(0, c.frameHeight, wantY, 1200) < c.lines) ++wantY;
    EXPECT_EQ(x, wantX);
    EXPECT_EQ(y, wantY);
    // Each start lies below its answer, so at least one step is taken.
    EXPECT_GT(wantX - c.startX + wantY - c.startY, 0);
    // The bound counts one command per step of the longer search, plus one, rather than the sum of
    // both searches.
    EXPECT_GE(Log("cmd").size(), static_cast<size_t>(std::max(wantX - c.startX, wantY - c.startY) + 1));
  }
}

TEST_F(ProgrammedScanTest, ExactPixelsStopAtTheHighestResolutionOrAFailure) {
  OpenDevice();
  job_->frame = RECT{1200, 1200, 1210, 1210};
  // A 10-unit frame can never give 60000 pixels, so x climbs to the highest output resolution and
  // stops there with success.
  job_->scaleX = 60000;
  job_->scaleY = 2;
  int highest = 0;
  ASSERT_EQ(UIValue_Get(kValMaxOutputDpi, &highest), 0);
  int x = highest - 3, y = 100;
  EXPECT_EQ(Dev_ExactOutputDpi(job_, &x, &y), 1);
  EXPECT_EQ(x, highest);
  // A failing size query ends the search with 0 and leaves both values as given.
  Set("fail.size", "0x3F00");
  x = y = 100;
  EXPECT_EQ(Dev_ExactOutputDpi(job_, &x, &y), 0);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 100);
}

}  // namespace
