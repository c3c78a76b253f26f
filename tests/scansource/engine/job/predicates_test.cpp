// Job and device predicates, size readouts and the two jobs the engine
// builds for itself.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "command_ids.h"
#include "engine_fixture.h"
#include "job_readouts.h"
#include "joblist.h"
#include "pvw_coords.h"
#include "unit_codes.h"
#include "text_ids.h"
#include "dev/dev_scanner.h"
#include "cfg/uivalue_state.h"
#include "window_seam.h"

namespace {

// A copy that keeps the record's own block.
void CopyJob(ScanJob* to, const ScanJob* from) {
  // The destination's own block handle is kept and its link cleared, so the copy stays a separate,
  // unlinked record and does not share the source's block.
  HGLOBAL self = to->selfHandle;
  *to = *from;
  to->selfHandle = self;
  to->next = nullptr;
}

// Writes a 16-bit value into two capability bytes, low byte first.
void Caps(int offset, int value) {
  g_scanner.deviceCaps[offset] = static_cast<uint8_t>(value);
  g_scanner.deviceCaps[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// The fixture sets a reflective RGB current job at 300 dpi and 100 %, with one job counted.
// Capability words 4, 16 and 18 are set to 9600, 2400 and 2400, the same baseline the predicate
// loop restores after each case.
class PredicateTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_jobList = nullptr;
    SetCapsU16(4, 9600);
    SetCapsU16(16, 2400);
    SetCapsU16(18, 2400);
    job_ = MakeCurrentJob();
    job_->scanMode = MODE_RGB;
    job_->source = SRC_REFLECTIVE;
    job_->scaleId = SCALE_100;
    job_->resolutionKind = RES_KIND_DPI;
    job_->dpiCode = RES_DPI_300;  // 300 dpi
    g_settings.jobCount = 1;
  }
  void TearDown() override {
    g_jobList = nullptr;
    EngineTest::TearDown();
  }
  ScanJob* job_ = nullptr;
};

// Each case changes the job or some globals and asks one predicate. The loop then restores the
// job, the count, the run mode, the preferences and the capabilities, so no case sees another's
// changes.
TEST_F(PredicateTest, CurrentJobPredicates) {
  struct Case {
    const char* what;
    std::function<void(PredicateTest&, ScanJob*)> set;
    std::function<int()> ask;
    int expected;
  };
  const Case kCases[] = {
      {"RGB is colour", [](PredicateTest&, ScanJob* j) { j->scanMode = MODE_RGB; }, Job_IsColorMode, 1},
      {"256 colours is colour", [](PredicateTest&, ScanJob* j) { j->scanMode = MODE_256COLOR; }, Job_IsColorMode, 1},
      {"grey is not colour", [](PredicateTest&, ScanJob* j) { j->scanMode = MODE_GRAY; }, Job_IsColorMode, 0},
      {"negative source", [](PredicateTest&, ScanJob* j) { j->source = SRC_NEGATIVE_AGFA; }, Job_IsNegativeSource, 1},
      {"flatbed is not negative", [](PredicateTest&, ScanJob* j) { j->source = SRC_REFLECTIVE; }, Job_IsNegativeSource,
       0},
      {"two jobs in batch run mode",
       [](PredicateTest&, ScanJob*) {
         g_settings.jobCount = 2;
         g_settings.jobRunMode = RUN_BATCH;
       },
       Job_IsBatchMode, 1},
      {"one job is never a batch",
       [](PredicateTest&, ScanJob*) {
         g_settings.jobCount = 1;
         g_settings.jobRunMode = RUN_BATCH;
       },
       Job_IsBatchMode, 0},
      {"one-pass batch when option bit 3 is clear", [](PredicateTest&, ScanJob*) { Caps(66, 0x04); },
       Dev_BatchInOnePass, 1},
      {"no one-pass batch with bit 3 set", [](PredicateTest&, ScanJob*) { Caps(66, 0x08); }, Dev_BatchInOnePass, 0},
      {"three-pass device, CMYK needs a whole pass",
       [](PredicateTest&, ScanJob* j) {
         Caps(40, 0x04);
         j->scanMode = MODE_CMYK;
       },
       Job_NeedsWholeImagePass, 1},
      {"three-pass device, RGB to the application rotated",
       [](PredicateTest&, ScanJob* j) {
         Caps(40, 0x04);
         j->rotateFlip = 1;
       },
       Job_NeedsWholeImagePass, 1},
      {"three-pass device, RGB unrotated to the application",
       [](PredicateTest&, ScanJob* j) {
         Caps(40, 0x04);
         j->rotateFlip = 4;
       },
       Job_NeedsWholeImagePass, 0},
      {"one-pass colour device never needs a whole pass",
       [](PredicateTest&, ScanJob* j) {
         Caps(40, 0x0C);
         j->scanMode = MODE_CMYK;
       },
       Job_NeedsWholeImagePass, 0},
      {"low lens exceeded",
       [](PredicateTest&, ScanJob* j) {
         // 1400 dpi is under the 2400 set at offset 16 by the fixture, so the limit is not
         // exceeded.
         j->dpiCode = RES_DPI_1400; /* 1400 */
       },
       Job_ExceedsLowLensLimit, 0},
      {"low lens exceeded above its limit",
       [](PredicateTest&, ScanJob* j) {
         Caps(16, 1000);
         j->dpiCode = RES_DPI_1200;  // 1200
       },
       Job_ExceedsLowLensLimit, 1},
      {"oversized for the high lens",
       [](PredicateTest&, ScanJob* j) {
         // Capability byte 14 at 2 is needed: the last case in this group leaves it unset and gets
         // 0 even at 700 dpi. With 100 at offsets 28 and 30 the bound is eight times that, 800,
         // which 700 stays under.
         Caps(14, 2);
         Caps(28, 100);
         Caps(30, 100);
         j->dpiCode = RES_DPI_700;  // 700 dpi, below the maximum
       },
       Job_IsOversizedForHighLens, 0},
      {"oversized for the high lens beyond eight times its limit",
       [](PredicateTest&, ScanJob* j) {
         Caps(14, 2);
         Caps(28, 80);
         Caps(30, 80);
         j->dpiCode = RES_DPI_700;  // 700 > 640
       },
       Job_IsOversizedForHighLens, 1},
      {"oversized needs two lenses",
       [](PredicateTest&, ScanJob* j) {
         Caps(28, 80);
         j->dpiCode = RES_DPI_700;
       },
       Job_IsOversizedForHighLens, 0},
      {"automatic setup with one job",
       [](PredicateTest&, ScanJob*) {
         // Automatic setup needs enableAuto, a single job, and at least one of its parts (crop,
         // mode) turned on.
         g_prefs.enableAuto = 1;
         g_prefs.autoCrop = kTxtDlgAutoCropOn;
       },
       Cfg_IsAutoSetupActive, 1},
      {"automatic setup off with two jobs",
       [](PredicateTest&, ScanJob*) {
         g_prefs.enableAuto = 1;
         g_prefs.autoMode = kTxtDlgAutoModeOn;
         g_settings.jobCount = 2;
       },
       Cfg_IsAutoSetupActive, 0},
      {"automatic setup needs one of its parts on",
       [](PredicateTest&, ScanJob*) {
         g_prefs.enableAuto = 1;
         g_prefs.autoMode = kTxtDlgAutoModeOff;
       },
       Cfg_IsAutoSetupActive, 0},
      {"automatic deskew",
       [](PredicateTest&, ScanJob*) {
         // Deskew counts only together with enableAuto, as the next case shows.
         g_prefs.enableAuto = 1;
         g_prefs.autoDeskew = kTxtDlgAutoDeskewOn;
       },
       Cfg_IsAutoDeskewOn, 1},
      {"deskew alone without automatic setup",
       [](PredicateTest&, ScanJob*) { g_prefs.autoDeskew = kTxtDlgAutoDeskewOn; }, Cfg_IsAutoDeskewOn, 0},
      {"transparency highlight", [](PredicateTest&, ScanJob* j) { j->source = SRC_SLIDE_TRAY; },
       Job_GetDefaultHighlight, 175},
      {"reflective highlight", [](PredicateTest&, ScanJob* j) { j->source = SRC_REFLECTIVE; }, Job_GetDefaultHighlight,
       255},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const ScanJob saved = *job_;
    c.set(*this, job_);
    EXPECT_EQ(c.ask(), c.expected);
    *job_ = saved;
    g_settings.jobCount = 1;
    g_settings.jobRunMode = 0;
    g_prefs = Preferences{};
    memset(g_scanner.deviceCaps, 0, sizeof g_scanner.deviceCaps);
    SetCapsU16(4, 9600);
    SetCapsU16(16, 2400);
    SetCapsU16(18, 2400);
  }
}

// Allowed with capability word 12 set, file output of type 3 and no colour matching. Colour
// matching or type 1 blocks it. Without file output, a Photoshop-class application allows it, and
// a zero capability word refuses it.
TEST_F(PredicateTest, HighBitDepth) {
  SetCapsU16(12, 0x800);
  job_->toFile = 1;
  job_->fileType = 3;
  EXPECT_EQ(Job_AllowsHighBitDepth(job_), 1);
  job_->colorMatch = 1;
  EXPECT_EQ(Job_AllowsHighBitDepth(job_), 0);
  job_->colorMatch = 0;
  job_->fileType = 1;
  EXPECT_EQ(Job_AllowsHighBitDepth(job_), 0);
  job_->toFile = 0;
  g_session.appClass = kAppClassPhotoshop;
  EXPECT_EQ(Job_AllowsHighBitDepth(job_), 1);
  SetCapsU16(12, 0);
  EXPECT_EQ(Job_AllowsHighBitDepth(job_), 0);
}

// Over kinds 0–15, features are unsupported exactly at 0, 1, 8 and 12. Units without subdivision
// are those above 3 other than 6 and 7.
TEST_F(PredicateTest, KindTables) {
  for (int kind = 0; kind < 16; ++kind) {
    EXPECT_EQ(Dev_IsFeatureSupported(kind), kind != 0 && kind != 1 && kind != 8 && kind != 12) << kind;
    EXPECT_EQ(Rul_IsUnitWithoutSubdivision(kind), !(kind <= 3 || kind == 6 || kind == 7)) << kind;
  }
}

// Lookup ignores case and allows trailing text after a known name. An unknown name is copied as it
// is, and output is cut to the buffer with its terminator: 6 bytes give 5 characters.
TEST_F(PredicateTest, ModelDisplayNames) {
  const struct {
    const char* product;
    const char* shown;
  } kNames[] = {{"HV-II 4800", "Halvorn II"},
                {"hv-ii", "Halvorn II"},
                {"HX-5100R", "Hal Vorn"},
                {"HX5100R", "HX5100R"},
                {"", ""}};
  for (const auto& n : kNames) {
    char out[32];
    Dev_GetModelDisplayName(n.product, out, sizeof out);
    EXPECT_STREQ(out, n.shown);
  }
  char small[6];
  Dev_GetModelDisplayName("A very long product", small, sizeof small);
  EXPECT_STREQ(small, "A ver");
}

// One square inch at 300 dpi is 90000 pixels: RGB at 3 bytes is 270000, CMYK at 4 is 360000, grey
// 90000, and line art at one bit 11250. The text counts K as 1024 bytes: 270000 / 1024 = 263.67,
// shown as 263.7K.
TEST_F(PredicateTest, ImageBytesAndTheirText) {
  job_->frame = RECT{0, 0, 1200, 1200};  // one square inch at 300 dpi
  const struct {
    int mode;
    float bytes;
    const char* text;
  } kModes[] = {{MODE_RGB, 270000.0f, "263.7K"},
                {MODE_CMYK, 360000.0f, "351.6K"},
                {MODE_GRAY, 90000.0f, "87.9K"},
                {MODE_LINEART, 11250.0f, "11.0K"}};
  for (const auto& m : kModes) {
    job_->scanMode = m.mode;
    EXPECT_NEAR(Job_GetImageBytes(job_), m.bytes, m.bytes * 1e-5) << m.mode;
    char text[32];
    Job_FormatImageSize(job_, text);
    EXPECT_STREQ(text, m.text);
  }
  job_->scanMode = MODE_RGB;
  // Ten inches square is 3000 × 3000 × 3 = 27000000 bytes; divided by 1048576 that is 25.75, shown
  // as 25.7M.
  job_->frame = RECT{0, 0, 12000, 12000};
  char text[32];
  Job_FormatImageSize(job_, text);
  EXPECT_STREQ(text, "25.7M");
  // High bit depth doubles only where it is allowed.
  job_->highBitDepth = 1;
  const float plain = 27000000.0f;
  EXPECT_NEAR(Job_GetImageBytes(job_), plain, 10.0f);
  // Doubling needs both the capability bit and a Photoshop-class application; the flag alone left
  // the size at 27000000.
  SetCapsU16(12, 0x200);
  g_session.appClass = kAppClassPhotoshop;
  EXPECT_NEAR(Job_GetImageBytes(job_), 2 * plain, 20.0f);
}

TEST_F(PredicateTest, DriveWithoutSpace) {
  // Drive C of the machine has room for a small image but not for one of
  // several terabytes; the free space is only asked for drives jobs use.
  WhProfile_SetDiskFree('C', 8, 512, 1000000, 2000000);
  // Drive 3 is C, the drive given free space above; 0 and 27 are out of range and report 0.
  const int freeKB = Util_GetDriveFreeKB(3);
  ASSERT_GT(freeKB, 0);
  EXPECT_EQ(Util_GetDriveFreeKB(0), 0);
  EXPECT_EQ(Util_GetDriveFreeKB(27), 0);
  ScanJob* second = MakeJob();
  job_->next = second;
  CopyJob(second, job_);
  job_->toFile = 1;
  strcpy(job_->directory, "c:\\scans\\");
  job_->frame = RECT{0, 0, 1200, 1200};
  // The search walks from job_ through next. The first job's one-inch image fits. second's
  // 10000-dpi, 400 % frame on C exceeds it, so 3 is returned. Once second no longer writes to a
  // file, it is not counted.
  EXPECT_EQ(Job_FindDriveWithoutSpace(job_), 0);
  second->toFile = 1;
  strcpy(second->directory, "C:\\");
  second->frame = RECT{0, 0, 14000, 14000};
  second->dpiCode = RES_DPI_10000;  // 10000 dpi
  second->scaleId = SCALE_400;      // 400 %
  EXPECT_EQ(Job_FindDriveWithoutSpace(job_), 3);
  second->toFile = 0;
  EXPECT_EQ(Job_FindDriveWithoutSpace(job_), 0);
}

class SpecialJobTest : public PredicateTest {};

// Each preview mode is RGB or a grey mode. Line-art channel modes become the grey of the same
// channel. CMYK without colour preview becomes grey, and 16-grey becomes grey.
TEST_F(SpecialJobTest, PreviewJobModesAndParameters) {
  g_settings.previewArea = RECT{0, 0, 10200, 14040};
  SetCapsU16(8, 600);
  const struct {
    int mode, colourPreview, expected;
  } kModes[] = {{MODE_RGB, 1, MODE_RGB},
                {MODE_CMYK, 0, MODE_GRAY},
                {MODE_12BIT_COLOR, 1, MODE_RGB},
                {MODE_LINEART_RED, 0, MODE_GRAY_RED},
                {MODE_LINEART_GREEN, 0, MODE_GRAY_GREEN},
                {MODE_LINEART_BLUE, 0, MODE_GRAY_BLUE},
                {MODE_LINEART, 1, MODE_GRAY},
                {MODE_16GRAY, 1, MODE_GRAY}};
  for (const auto& m : kModes) {
    job_->scanMode = m.mode;
    g_prefs.colorPreview = m.colourPreview;
    ScanJob* preview = Job_MakePreviewJob();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->scanMode, m.expected) << m.mode;
    Job_Free(preview);
  }
  // By default the preview keeps the source and lens, drops file output and colour matching,
  // resets gamma to 100 and changes brightness. It scans the preview area at a custom resolution,
  // 75 here with capability word 8 at 600.
  job_->scanMode = MODE_GRAY;
  job_->source = SRC_TRANSMISSIVE;
  job_->toFile = 1;
  job_->colorMatch = 1;
  job_->lensControl = 2;
  job_->gamma[0] = 180;
  job_->brightness = 12;
  ScanJob* preview = Job_MakePreviewJob();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->source, SRC_TRANSMISSIVE);
  EXPECT_EQ(preview->toFile, 0);
  EXPECT_EQ(preview->colorMatch, 0);
  EXPECT_EQ(preview->lensControl, 2);
  EXPECT_EQ(preview->gamma[0], 100);
  EXPECT_NE(preview->brightness, 12);
  EXPECT_EQ(preview->dpiCode, RES_DPI_USER1);
  EXPECT_EQ(preview->customRes[0], 75);
  EXPECT_TRUE(EqualRect(&preview->frame, &g_settings.previewArea));
  Job_Free(preview);

  // prevCurrentParam keeps the job's gamma and brightness, and with the word at 50 the custom
  // resolution is 50.
  g_prefs.prevCurrentParam = 1;
  SetCapsU16(8, 50);
  preview = Job_MakePreviewJob();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->gamma[0], 180);
  EXPECT_EQ(preview->brightness, 12);
  EXPECT_EQ(preview->customRes[0], 50);
  Job_Free(preview);
}

// The frame is the union of both frames and grey wins over line art. The higher resolution, 500
// against 300, becomes a custom value stored in customRes 0, 3 and 6.
TEST_F(SpecialJobTest, BoundingJobCoversEveryJob) {
  ScanJob* second = MakeJob();
  CopyJob(second, job_);
  g_jobList = job_;
  job_->next = second;
  second->next = nullptr;
  job_->frame = RECT{1200, 2400, 3600, 4800};
  job_->scanMode = MODE_LINEART;
  second->frame = RECT{600, 3000, 2400, 9000};
  second->scanMode = MODE_GRAY;
  second->dpiCode = RES_DPI_500;  // 500 dpi against 300
  ScanJob* bounding = Job_MakeBoundingJob();
  ASSERT_NE(bounding, nullptr);
  const RECT expected{600, 2400, 3600, 9000};
  EXPECT_TRUE(EqualRect(&bounding->frame, &expected));
  EXPECT_EQ(bounding->scanMode, MODE_GRAY);
  EXPECT_EQ(bounding->dpiCode, RES_DPI_USER1);
  EXPECT_EQ(bounding->customRes[0], 500);
  EXPECT_EQ(bounding->customRes[3], 500);
  EXPECT_EQ(bounding->customRes[6], 500);
  EXPECT_EQ(bounding->scaleId, SCALE_100);
  Job_Free(bounding);

  // A colour job makes the whole pass colour; unequal axes become a custom
  // scale; the low lens limits the resolution.
  second->scanMode = MODE_GRAY_RED;
  second->scaleId = SCALE_CUSTOM;
  second->widthUnit = second->heightUnit = kUnitPercent;
  second->scaleX = 100.0f;
  second->scaleY = 200.0f;
  // 500 dpi at 200 % is 1000, above the 800 limit, so the Y scale drops to 800 / 500 = 160 % while
  // X stays at 100 %.
  SetCapsU16(18, 800);
  bounding = Job_MakeBoundingJob();
  ASSERT_NE(bounding, nullptr);
  EXPECT_EQ(bounding->scanMode, MODE_RGB);
  EXPECT_EQ(bounding->customRes[0], 500);
  EXPECT_EQ(bounding->scaleId, SCALE_CUSTOM);
  EXPECT_EQ(bounding->widthUnit, kUnitPercent);
  EXPECT_EQ(bounding->scaleLock, 0);
  EXPECT_FLOAT_EQ(bounding->scaleX, 100.0f);
  EXPECT_FLOAT_EQ(bounding->scaleY, 160.0f);
  Job_Free(bounding);

  // Descreening raises both axes to the device's descreening resolution.
  second->scaleId = SCALE_100;
  second->descreen = DESCREEN_ART_PRINT;
  // Descreening takes its resolution from capability word 8, giving 1200 with the lens limits at
  // 2400.
  SetCapsU16(8, 1200);
  SetCapsU16(16, 2400);
  SetCapsU16(18, 2400);
  bounding = Job_MakeBoundingJob();
  ASSERT_NE(bounding, nullptr);
  EXPECT_EQ(bounding->customRes[0], 1200);
  EXPECT_EQ(bounding->scaleId, SCALE_100);
  Job_Free(bounding);
}

}  // namespace
