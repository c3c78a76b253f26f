// Setting files: round trips of every section, missing, extra and
// out-of-range keys, the version question, load by overwrite or append, the
// source rule against the simulated scanner, preferences, presets and the
// built-in defaults.
#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include "../dev/device_fixture.h"
#include "cfg_settings.h"
#include "command_ids.h"
#include "joblist.h"
#include "text_ids.h"
#include "dev/dev_scanner.h"
#include "cfg/uivalue_state.h"
#include "cfg/cfg_state.h"
#include "window_seam.h"

namespace {

// The fixture describes a one-lens flatbed (byte 14 = 1) whose 10200 x 14040 bed is the bound that
// loads clamp frames and prescan areas to, clears the last-file state, and starts the list with
// one job.
class SettingsTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    WhDialog_RegisterClasses();
    // A one-lens 1200 dpi flatbed of 10200 x 14040 pixels.
    SetCapsU16(4, 2400);
    SetCapsU16(10, 1200);
    g_scanner.deviceCaps[14] = 1;
    SetCapsU16(24, 10200);
    SetCapsU16(26, 14040);
    g_scanner.deviceCaps[40] = 0x0A;
    // These globals outlive a test, so clearing them keeps an earlier test's file name or version
    // flag from steering the next load or save.
    g_lastSettingsCurrent = 0;
    g_store.settingsFileName[0] = 0;
    g_settings.currentJob = nullptr;
    Job_New(1);
  }
  void TearDown() override {
    g_settings.currentJob = nullptr;
    Job_FreeAll(1);
    DeviceTest::TearDown();
  }
  static ScanJob* Current() { return g_settings.currentJob; }
  static int Count() {
    int n = 0;
    for (ScanJob* job = g_jobList; job; job = job->next) ++n;
    return n;
  }
  // Files named without a directory are read and written in C:\WINDOWS, which is where Path points
  // the checks.
  static std::string Path(const char* name) { return std::string("C:\\WINDOWS\\") + name; }
  // No key here ever holds -12345, so a result equal to this fallback means the key is absent.
  static int Key(const char* file, const char* section, const char* key, int fallback = -12345) {
    return static_cast<int>(GetPrivateProfileIntA(section, key, fallback, file));
  }
  static std::string Text(const char* file, const char* section, const char* key) {
    char text[300];
    GetPrivateProfileStringA(section, key, "<none>", text, sizeof text, file);
    return text;
  }
};

// Every field of the settings run and the [job] fields, each a valid value
// that differs from its default.
void MakeDistinct(ScanJob* job, int seed) {
  // The seed shifts the frame and the highlights so that several jobs in one file can be told
  // apart. With seeds up to 7, every highlight (200 + c + seed) stays within 255 and above its
  // shadow (10 + c).
  job->frame = RECT{100 + seed, 200 + seed, 5000 + seed, 6000 + seed};
  job->toFile = 1;
  job->fileType = 5;
  job->jpegQuality = 2;
  lstrcpyA(job->directory, "C:\\SCANS\\");
  for (int c = 0; c < 4; ++c) {
    job->highlight[c] = 200 + c + seed;
    job->shadow[c] = 10 + c;
    job->gamma[c] = 120 + 5 * c;
    job->outputHigh[c] = 240 - c;
    job->outputLow[c] = 3 + c;
  }
  // Custom resolutions 60, 67, ... 116 all differ from the default of 125 that a missing key
  // gives.
  for (int k = 0; k < 9; ++k) job->customRes[k] = 60 + 7 * k;
  job->threshold = 77;
  job->brightness = -35;
  // The comma operator fills both arrays in one loop: balance runs from -6 to 5, and adjust takes
  // the odd values from -11 to 11.
  for (int k = 0; k < 12; ++k) job->balance[k] = k - 6, job->adjust[k] = 2 * k - 11;
  for (int c = 0; c < 4; ++c) {
    // Three rising knots per channel differ from the default two-knot identity curve, and channel
    // c puts its middle knot at X = 100 + c so that the channels differ in the file.
    job->knots.knotCount[c] = 3;
    const uint8_t x[3] = {0, static_cast<uint8_t>(100 + c), 255}, y[3] = {5, static_cast<uint8_t>(90 + c), 250};
    for (int k = 0; k < 3; ++k) job->knots.knotX[c][k] = x[k], job->knots.knotY[c][k] = y[k];
  }
  job->saturation = 130;
  job->hue = -20;
  job->scaleId = SCALE_CUSTOM;
  job->widthUnit = 3;
  job->heightUnit = 2;
  job->scaleLock = 0;
  job->scaleX = 12.5f;
  job->scaleY = 7.25f;
  job->scanMode = MODE_GRAY_GREEN;
  job->source = SRC_REFLECTIVE;
  job->dpiCode = RES_DPI_1600;
  job->lpiCode = RES_LPI_300;
  job->thirdResCode = RES_DPI_1000;
  job->rotateFlip = 6;
  job->descreen = DESCREEN_MAGAZINE;
  job->filter = FILTER_USM_MEDIUM;
  job->usmAmount = 80;
  job->usmRadius = 3;
  job->usmThreshold = 9;
  job->colorMatch = 1;
  job->autoAdjust = 1;
  job->invert = 1;
  job->highBitDepth = 1;
  // A manual lamp: with autoLamp 0, levels 40 and 60 are kept, whereas a load with the automatic
  // lamp gives both levels 0.
  job->autoLamp = 0;
  job->calLamp = 40;
  job->scanLamp = 60;
  for (int k = 0; k < 8; ++k) job->wheelPoints[k] = 10 * k - 30;
  job->lensControl = 0;
}

void ExpectSameSettings(const ScanJob* a, const ScanJob* b) {
  // The frame, output and directory fields are checked one by one first, so a failure there names
  // the field.
  EXPECT_EQ(a->frame.left, b->frame.left);
  EXPECT_EQ(a->frame.top, b->frame.top);
  EXPECT_EQ(a->frame.right, b->frame.right);
  EXPECT_EQ(a->frame.bottom, b->frame.bottom);
  EXPECT_EQ(a->toFile, b->toFile);
  EXPECT_EQ(a->fileType, b->fileType);
  EXPECT_EQ(a->jpegQuality, b->jpegQuality);
  EXPECT_STREQ(a->directory, b->directory);
  // The settings run, field by field, with the floats compared as numbers.
  ScanJob x = *a, y = *b;
  EXPECT_FLOAT_EQ(x.scaleX, y.scaleX);
  EXPECT_FLOAT_EQ(x.scaleY, y.scaleY);
  // After their tolerant comparison the scale floats are zeroed in both copies, because the file's
  // two-decimal text, such as "12.50", may not give back the same bytes.
  x.scaleX = y.scaleX = x.scaleY = y.scaleY = 0;
  // Fields no file carries.
  x.descreenUser[0] = y.descreenUser[0];
  memcpy(x.descreenUser, y.descreenUser, sizeof x.descreenUser);
  x.scaleLeadsX = y.scaleLeadsX;
  x.resolutionKind = y.resolutionKind;
  // The byte loop stops at the first differing byte and reports its offset within the run.
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&x) + kJobRunOffset;
  const uint8_t* q = reinterpret_cast<const uint8_t*>(&y) + kJobRunOffset;
  for (size_t i = 0; i < kJobRunSize; ++i) ASSERT_EQ(p[i], q[i]) << "settings run byte " << i;
}

// One save of all jobs writes the version section (SettingVer 300, TotalJob 1), per-job [user]
// keys ending in the job number, and [system] keys from g_settings and g_store. For example,
// UGreenCurveKnot1X1 is knot 1's X of channel 2 (green), so 100 + 2 = 102.
TEST_F(SettingsTest, EverySectionRoundTrips) {
  ScanJob saved;
  MakeDistinct(Current(), 0);
  saved = *Current();
  g_settings.portAddress = 0x1234;
  const int gamma[4] = {170, 180, 190, 200};
  for (int c = 0; c < 4; ++c) g_settings.monitorGamma[c] = gamma[c];
  g_settings.previewAlign = 2;
  g_settings.documentType = CMD_PRESET3;
  g_settings.unitCommand = CMD_UNIT_PICA;
  g_settings.lampCommand = 2037;
  g_settings.showRuler = 0;
  g_settings.sameMonitorGamma = 0;
  g_settings.wholeHistogram = 1;
  g_settings.previewSizeCommand = CMD_PREVIEW_6X7;
  g_store.rotation = 2;
  g_store.flipVertical = 1;
  // A second argument of 1 writes every job in the list; 0 writes only the current job, as job 1.
  ASSERT_EQ(Cfg_SaveFile("round.twn", 1, &g_settings), 1);
  const std::string file = Path("round.twn");
  EXPECT_EQ(Key(file.c_str(), "Zentro", "SettingVer"), 300);
  EXPECT_EQ(Key(file.c_str(), "Zentro", "TotalJob"), 1);
  EXPECT_NE(Text(file.c_str(), "Zentro", "Version"), "<none>");
  EXPECT_EQ(Text(file.c_str(), "user", "UXScale1"), "12.50");
  EXPECT_EQ(Text(file.c_str(), "user", "UBrt1"), "-35");
  EXPECT_EQ(Key(file.c_str(), "user", "UMasterCurveKnotNumber1"), 3);
  EXPECT_EQ(Key(file.c_str(), "user", "UGreenCurveKnot1X1"), 102);
  EXPECT_EQ(Key(file.c_str(), "system", "ScanType"), MODE_GRAY_GREEN);
  EXPECT_EQ(Key(file.c_str(), "system", "nSRotate"), 2);
  EXPECT_EQ(Key(file.c_str(), "system", "ScreenWidth") > 0, true);
  // The vertical flip set above shows up in the debug output the save produces.
  EXPECT_NE(DebugText().find("VID_FLIPROTATE_ID\n1\n"), std::string::npos);

  // Back to defaults, then loaded again.
  Job_SetDefaults(Current());
  g_settings.portAddress = 0;
  for (int c = 0; c < 4; ++c) g_settings.monitorGamma[c] = 0;
  g_settings.previewAlign = g_settings.documentType = 0;
  g_settings.unitCommand = g_settings.lampCommand = 0;
  g_settings.toolMode = 3;
  g_settings.prescanDone = 1;
  ASSERT_EQ(Cfg_LoadFile("round.twn", 0, &g_settings), 1);
  ExpectSameSettings(Current(), &saved);
  EXPECT_EQ(g_settings.portAddress, 0x1234);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(g_settings.monitorGamma[c], gamma[c]);
  EXPECT_EQ(g_settings.previewAlign, 2);
  EXPECT_EQ(g_settings.documentType, CMD_PRESET3);
  EXPECT_EQ(g_settings.unitCommand, CMD_UNIT_PICA);
  EXPECT_EQ(g_settings.lampCommand, 2037);
  EXPECT_EQ(g_settings.showRuler, 0);
  EXPECT_EQ(g_settings.sameMonitorGamma, 0);
  EXPECT_EQ(g_settings.wholeHistogram, 1);
  // Set by every load, whatever the file says.
  EXPECT_EQ(g_settings.toolMode, 0);
  EXPECT_EQ(g_settings.prescanDone, 0);
  EXPECT_EQ(g_settings.previewSizeCommand, CMD_PREVIEW_MAX);
  // The preview size comes from the bed, 10200 x 14040, whatever the file held, and the pica unit
  // still gives a factor of 1.0.
  EXPECT_EQ(g_settings.previewWidth, 10200);
  EXPECT_EQ(g_settings.previewHeight, 14040);
  EXPECT_FLOAT_EQ(g_settings.unitFactor, 1.0f);
  // Loading a file of the current version marks the settings as current.
  EXPECT_EQ(g_lastSettingsCurrent, 1);
}

TEST_F(SettingsTest, AllJobsRoundTripInListOrder) {
  MakeDistinct(Current(), 1);
  Job_New(0);
  MakeDistinct(Current(), 2);
  // Different scan modes per job let the one-job save below be traced to the current job, which is
  // the third one added.
  Current()->scanMode = MODE_GRAY;
  Job_New(0);
  MakeDistinct(Current(), 3);
  Current()->scanMode = MODE_LINEART;
  std::vector<ScanJob> saved;
  for (ScanJob* job = g_jobList; job; job = job->next) saved.push_back(*job);
  ASSERT_EQ(Cfg_SaveFile("three.twn", 1, &g_settings), 1);
  EXPECT_EQ(Key(Path("three.twn").c_str(), "Zentro", "TotalJob"), 3);
  // Only the current job, as job 1.
  ASSERT_EQ(Cfg_SaveFile("one.twn", 0, &g_settings), 1);
  EXPECT_EQ(Key(Path("one.twn").c_str(), "Zentro", "TotalJob"), 1);
  EXPECT_EQ(Key(Path("one.twn").c_str(), "user", "UScMd1"), MODE_LINEART);
  // Job 2 is absent from the one-job file, so its key reads as the -12345 fallback.
  EXPECT_EQ(Key(Path("one.twn").c_str(), "user", "UScMd2"), -12345);

  // Overwrite: exactly the file's three jobs, the first current.
  Job_FreeAll(1);
  Job_New(1);
  Job_New(1);
  ASSERT_EQ(Cfg_LoadFile("three.twn", 0, &g_settings), 1);
  ASSERT_EQ(Count(), 3);
  EXPECT_EQ(g_settings.jobCount, 3);
  EXPECT_EQ(Current(), g_jobList);
  int i = 0;
  for (ScanJob* job = g_jobList; job; job = job->next, ++i) {
    SCOPED_TRACE(i);
    g_settings.currentJob = job;  // the curves are read into the current job
    ExpectSameSettings(job, &saved[i]);
  }
  g_settings.currentJob = g_jobList;
}

TEST_F(SettingsTest, AppendKeepsTheListAndAddsTheFilesJobs) {
  MakeDistinct(Current(), 1);
  // After Job_New(0) the list holds two jobs with the new one current. Appending the two-job file
  // gives four jobs and leaves that job current.
  Job_New(0);
  ASSERT_EQ(Cfg_SaveFile("two.twn", 1, &g_settings), 1);
  ScanJob* j0 = Current();
  ASSERT_EQ(Cfg_LoadFile("two.twn", 1, &g_settings), 1);
  EXPECT_EQ(Count(), 4);
  EXPECT_EQ(g_settings.jobCount, 4);
  EXPECT_EQ(Current(), j0);
  // The same file by overwrite: the list becomes the file's two jobs.
  ASSERT_EQ(Cfg_LoadFile("two.twn", 0, &g_settings), 1);
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(g_settings.jobCount, 2);
}

TEST_F(SettingsTest, OneJobFileGoesIntoTheCurrentJobAndKeepsTheList) {
  MakeDistinct(Current(), 5);
  ScanJob saved = *Current();
  ASSERT_EQ(Cfg_SaveFile("single.twn", 0, &g_settings), 1);
  // Two more jobs make a three-job list, so the one-job file goes into the current job only and
  // the count stays 3.
  Job_New(1);
  Job_New(1);
  ScanJob* current = Current();
  Job_SetDefaults(current);
  current->source = SRC_FEEDER;  // kept: the source is read only when the list had one job
  ASSERT_EQ(Cfg_LoadFile("single.twn", 0, &g_settings), 1);
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(Current(), current);
  EXPECT_EQ(current->source, SRC_FEEDER);
  // The source was kept by design, so the saved source is put back before everything else is
  // compared.
  current->source = saved.source;
  ExpectSameSettings(current, &saved);
}

// A file with only the version key gives each field the reader's own default. For example, frame
// left is 1200 and bottom 3600 (one and three inches at 1/1200 inch), threshold 128, USM radius
// 10, port address 768 and monitor gamma 160, and the prescan area is the whole bed.
TEST_F(SettingsTest, MissingKeysTakeTheReadersDefaults) {
  WriteWinFile("C:\\WINDOWS\\empty.twn", "[Zentro]\r\nSettingVer=300\r\n");
  // MakeDistinct runs first, so no default can pass just by being left over.
  MakeDistinct(Current(), 0);
  ASSERT_EQ(Cfg_LoadFile("empty.twn", 0, &g_settings), 1);
  const ScanJob* job = Current();
  EXPECT_EQ(job->frame.left, 1200);
  EXPECT_EQ(job->frame.bottom, 3600);
  EXPECT_EQ(job->toFile, 0);
  EXPECT_EQ(job->fileType, 1);
  EXPECT_EQ(job->scanMode, MODE_RGB);
  EXPECT_EQ(job->source, SRC_REFLECTIVE);
  EXPECT_EQ(job->dpiCode, RES_DPI_300);
  EXPECT_EQ(job->lpiCode, RES_LPI_100);
  EXPECT_EQ(job->thirdResCode, RES_DPI_100);
  EXPECT_EQ(job->scaleId, SCALE_100);
  EXPECT_FLOAT_EQ(job->scaleX, 1.0f);
  EXPECT_EQ(job->widthUnit, 0);
  EXPECT_EQ(job->threshold, 128);
  EXPECT_EQ(job->saturation, 100);
  EXPECT_EQ(job->usmAmount, 50);
  EXPECT_EQ(job->usmRadius, 10);
  EXPECT_EQ(job->scaleLock, 1);
  EXPECT_EQ(job->autoLamp, 1);
  EXPECT_EQ(job->calLamp, 0);  // automatic lamp: both levels 0
  EXPECT_EQ(job->scanLamp, 0);
  EXPECT_EQ(job->gamma[0], Job_GetDefaultGamma());
  EXPECT_EQ(job->gamma[1], 100);
  EXPECT_EQ(job->customRes[4], 125);
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(job->knots.knotCount[c], 2);
    EXPECT_EQ(job->knots.knotX[c][1], 255);
    EXPECT_EQ(job->outputHigh[c], 255);
    EXPECT_EQ(job->outputLow[c], 0);
  }
  EXPECT_EQ(g_settings.portAddress, 768);
  EXPECT_EQ(g_settings.monitorGamma[2], 160);
  EXPECT_EQ(g_settings.unitCommand, CMD_UNIT_INCH);
  EXPECT_EQ(g_settings.lampCommand, CMD_LAMP_AUTO);
  EXPECT_EQ(g_settings.showRuler, 1);
  EXPECT_EQ(g_settings.prescanArea.right, 10200);
  EXPECT_EQ(g_settings.prescanArea.bottom, 14040);
}

// A missing file is not an error: it reads as defaults, shows no message box, and is not created.
TEST_F(SettingsTest, AFileThatDoesNotExistReadsAsDefaultsWithoutAQuestion) {
  MakeDistinct(Current(), 0);
  ASSERT_EQ(Cfg_LoadFile("nothere.twn", 0, &g_settings), 1);
  EXPECT_EQ(BoxCount(), 0);
  EXPECT_FALSE(WinFileExists(Path("nothere.twn")));
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Current()->scanMode, MODE_RGB);
  EXPECT_EQ(Current()->threshold, 128);
}

// Threshold and brightness are clamped to 0..255 and -100..100. Other out-of-range values are
// refused and take the default; for example, scan mode 1234 becomes MODE_RGB. The cases without a
// field check per-channel arrays, where red is index 1 and blue index 3.
TEST_F(SettingsTest, OutOfRangeValuesAreClampedOrRefused) {
  struct Case {
    const char* key;
    const char* text;
    int ScanJob::*field;
    int expected;
  } cases[] = {
      {"UCnt1", "999", &ScanJob::threshold, 255},
      {"UCnt1", "-4", &ScanJob::threshold, 0},
      {"UBrt1", "500", &ScanJob::brightness, 100},
      {"UBrt1", "-101", &ScanJob::brightness, -100},
      {"UScMd1", "1234", &ScanJob::scanMode, MODE_RGB},
      {"UScaleId1", "2248", &ScanJob::scaleId, SCALE_100},
      {"UWidthUnitId1", "7", &ScanJob::widthUnit, 0},
      {"URotFlip1", "9", &ScanJob::rotateFlip, 0},
      {"UDsc1", "2215", &ScanJob::descreen, DESCREEN_NONE},
      {"UFlt1", "2240", &ScanJob::filter, FILTER_NONE},
      {"URes1", "99", &ScanJob::dpiCode, RES_DPI_300},
      {"URes2", "2198", &ScanJob::lpiCode, RES_LPI_100},
      {"UMBit1", "2", &ScanJob::highBitDepth, 0},
      {"UInv1", "-1", &ScanJob::invert, 0},
      {"ULock1", "5", &ScanJob::scaleLock, 1},
      {"ULenId1", "1", &ScanJob::lensControl, 0},  // a one-lens device reads no lens
      {"UOrg1", "2999", &ScanJob::source, SRC_REFLECTIVE},
      {"UOrg1", "2107", &ScanJob::source, SRC_REFLECTIVE},
      {"UG_M1", "0", nullptr, 0},
      {"UH_R1", "256", nullptr, 0},
      {"URangeMinB1", "-9", nullptr, 0},
      {"UCdpi21", "-50", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.text);
    // The file holds only the key under test, so every other field reads as its default.
    const std::string file = "[Zentro]\r\nSettingVer=300\r\n[user]\r\n" + std::string(c.key) + "=" + c.text + "\r\n";
    WriteWinFile("C:\\WINDOWS\\range.twn", file);
    MakeDistinct(Current(), 0);
    ASSERT_EQ(Cfg_LoadFile("range.twn", 0, &g_settings), 1);
    const ScanJob* job = Current();
    if (c.field) {
      EXPECT_EQ(job->*(c.field), c.expected);
    } else if (!strcmp(c.key, "UG_M1")) {
      EXPECT_EQ(job->gamma[0], Job_GetDefaultGamma());
    } else if (!strcmp(c.key, "UH_R1")) {
      // A red highlight of 256 reads as 255, and a blue output low of -9 reads as 0.
      EXPECT_EQ(job->highlight[1], 255);
    } else if (!strcmp(c.key, "URangeMinB1")) {
      EXPECT_EQ(job->outputLow[3], 0);
    } else {
      // customRes[1] back at the default of 125 shows that the negative custom dpi was refused.
      EXPECT_EQ(job->customRes[1], 125);
    }
  }
}

// Values past their bounds are held or replaced. The frame is held to the bed (-500 becomes 0,
// 999999 becomes 10200), JPEG option 7 becomes 3, and the prescan area is held to the bed. Unit,
// align, monitor gamma and ruler fall back to inch, 0, 160 and 1. The port keeps its low 16 bits,
// 70000 & 0xFFFF = 4464, and a negative job count still leaves one job.
TEST_F(SettingsTest, DamagedFramesScalesAndSystemValues) {
  WriteWinFile("C:\\WINDOWS\\bad.twn",
               "[Zentro]\r\nSettingVer=300\r\nTotalJob=-3\r\n"
               "[system]\r\nUnit=3000\r\nPreviewAlign=7\r\nIO_Address=70000\r\nMGammaRed=-5\r\n"
               "nDocumentType=17\r\nShowRuler=4\r\nPrescanRight=99999\r\nPrescanTop=-7\r\n"
               "[job]\r\nJFrmL1=-500\r\nJFrmT1=100\r\nJFrmR1=999999\r\nJFrmB1=900\r\nJFmt1=5\r\nJJPGOpt1=7\r\n"
               "[user]\r\nUXScale1=nan\r\nUYScale1=-3\r\nUQF1=5\r\nUnknownKey1=7\r\n");
  ASSERT_EQ(Cfg_LoadFile("bad.twn", 0, &g_settings), 1);
  EXPECT_EQ(Count(), 1);
  const ScanJob* job = Current();
  // The frame is held to the bed.
  EXPECT_EQ(job->frame.left, 0);
  EXPECT_EQ(job->frame.right, 10200);
  EXPECT_EQ(job->frame.top, 100);
  EXPECT_EQ(job->frame.bottom, 900);
  EXPECT_EQ(job->fileType, 5);
  EXPECT_EQ(job->jpegQuality, 3);
  // UXScale1=nan and UYScale1=-3 both read as 1.0, and UQF1 and the unknown key leave the load
  // successful.
  EXPECT_FLOAT_EQ(job->scaleX, 1.0f);
  EXPECT_FLOAT_EQ(job->scaleY, 1.0f);
  EXPECT_EQ(g_settings.unitCommand, CMD_UNIT_INCH);
  EXPECT_EQ(g_settings.previewAlign, 0);
  EXPECT_EQ(g_settings.portAddress, 70000 & 0xFFFF);
  EXPECT_EQ(g_settings.monitorGamma[1], 160);
  EXPECT_EQ(g_settings.documentType, 0);
  EXPECT_EQ(g_settings.showRuler, 1);
  EXPECT_EQ(g_settings.prescanArea.right, 10200);
  EXPECT_EQ(g_settings.prescanArea.top, 0);

  // An empty frame is refused for the default one.
  WriteWinFile("C:\\WINDOWS\\bad.twn", "[Zentro]\r\nSettingVer=300\r\n[job]\r\nJFrmL1=3000\r\nJFrmR1=2000\r\n");
  ASSERT_EQ(Cfg_LoadFile("bad.twn", 0, &g_settings), 1);
  EXPECT_EQ(Current()->frame.left, 1200);
  EXPECT_EQ(Current()->frame.right, 3600);
}

TEST_F(SettingsTest, BinaryGarbageLoadsAsDefaults) {
  std::string junk;
  // Since 37 is odd, the pattern runs through all 256 byte values, newlines, '[' and '=' included,
  // yet it is the same on every run. Both declared jobs must still load as defaults.
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 37 + 11) & 0xFF);
  WriteWinFile("C:\\WINDOWS\\junk.twn", "[Zentro]\r\nSettingVer=300\r\nTotalJob=2\r\n" + junk);
  MakeDistinct(Current(), 0);
  ASSERT_EQ(Cfg_LoadFile("junk.twn", 0, &g_settings), 1);
  EXPECT_EQ(Count(), 2);
  for (ScanJob* job = g_jobList; job; job = job->next) {
    EXPECT_EQ(job->threshold, 128);
    EXPECT_EQ(job->scanMode, MODE_RGB);
  }
}

// Cfg_CurveKnots reports 1 only when the master, red, green and blue curves are all valid, and the
// load takes all four curves or none. One bad master curve leaves every channel at the identity
// curve (0,0)-(255,255). Refused here: 26 knots, one knot, X not strictly rising, X or Y above
// 255, and a missing knot key.
TEST_F(SettingsTest, CurvesAreTakenOnlyWhenAllFourAreValid) {
  struct Case {
    const char* name;
    std::string keys;
    bool valid;
  };
  // Writes one channel's keys for job 1: the knot count, then X and Y for each zero-based knot
  // index, such as UMasterCurveKnot1X1.
  auto curve = [](const char* channel, std::vector<std::pair<int, int>> knots) {
    std::string s = "U" + std::string(channel) + "CurveKnotNumber1=" + std::to_string(knots.size()) + "\r\n";
    for (size_t k = 0; k < knots.size(); ++k) {
      s += "U" + std::string(channel) + "CurveKnot" + std::to_string(k) + "X1=" + std::to_string(knots[k].first) +
           "\r\n";
      s += "U" + std::string(channel) + "CurveKnot" + std::to_string(k) + "Y1=" + std::to_string(knots[k].second) +
           "\r\n";
    }
    return s;
  };
  // Red, green and blue are valid, so each case turns on the master curve alone. Red's middle knot
  // (64, 100) and green's first Y of 10 are what the valid case checks.
  const std::string good = curve("Red", {{0, 0}, {64, 100}, {255, 255}}) + curve("Green", {{0, 10}, {255, 245}}) +
                           curve("Blue", {{0, 0}, {255, 255}});
  std::vector<std::pair<int, int>> many;
  for (int k = 0; k < 26; ++k) many.push_back({k * 10, k});
  const Case cases[] = {
      {"three valid knots", curve("Master", {{0, 0}, {128, 140}, {255, 255}}) + good, true},
      {"26 knots", curve("Master", many) + good, false},
      {"one knot", curve("Master", {{0, 0}}) + good, false},
      {"X not rising", curve("Master", {{0, 0}, {128, 128}, {128, 200}, {255, 255}}) + good, false},
      {"Y above 255", curve("Master", {{0, 0}, {128, 300}, {255, 255}}) + good, false},
      {"X above 255", curve("Master", {{0, 0}, {300, 128}}) + good, false},
      {"a knot key missing",
       "UMasterCurveKnotNumber1=3\r\nUMasterCurveKnot0X1=0\r\nUMasterCurveKnot0Y1=0\r\n"
       "UMasterCurveKnot2X1=255\r\nUMasterCurveKnot2Y1=255\r\n" +
           good,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWinFile("C:\\WINDOWS\\curves.twn", "[Zentro]\r\nSettingVer=300\r\n[user]\r\n" + c.keys);
    MakeDistinct(Current(), 0);
    ASSERT_EQ(Cfg_CurveKnots("curves.twn", 1, 0), c.valid ? 1 : 0);
    ASSERT_EQ(Cfg_LoadFile("curves.twn", 0, &g_settings), 1);
    const KnotBlock& k = Current()->knots;
    if (c.valid) {
      // In the valid case channel 0 is the master curve (three knots, middle at 128, 140), 1 is
      // red and 2 is green.
      EXPECT_EQ(k.knotCount[0], 3);
      EXPECT_EQ(k.knotX[0][1], 128);
      EXPECT_EQ(k.knotY[0][1], 140);
      EXPECT_EQ(k.knotCount[1], 3);
      EXPECT_EQ(k.knotY[1][1], 100);
      EXPECT_EQ(k.knotY[2][0], 10);
    } else {
      for (int ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(k.knotCount[ch], 2);
        EXPECT_EQ(k.knotX[ch][0], 0);
        EXPECT_EQ(k.knotY[ch][0], 0);
        EXPECT_EQ(k.knotX[ch][1], 255);
        EXPECT_EQ(k.knotY[ch][1], 255);
      }
    }
  }
}

// A SettingVer below 300 asks a yes/no question. Declining returns 0 and leaves the file and the
// job as they were; Yes rewrites the file at version 300 and reads it, giving threshold 42. Three
// boxes appear in all (No, unanswered, Yes), and the fourth load asks nothing.
TEST_F(SettingsTest, OlderFileAsksBeforeItIsConverted) {
  const std::string old = "[Zentro]\r\nSettingVer=250\r\n[user]\r\nUCnt1=42\r\n";
  WriteWinFile("C:\\WINDOWS\\old.twn", old);
  MakeDistinct(Current(), 0);
  // No (the default button): nothing read, nothing written.
  Answer(nullptr, IDNO);
  EXPECT_EQ(Cfg_LoadFile("old.twn", 0, &g_settings), 0);
  ASSERT_EQ(BoxCount(), 1);
  // The mask keeps the MB_ type, icon and default-button bits of the style, so flags above them do
  // not affect the comparison.
  EXPECT_EQ(Box(0).style & 0xFFF, static_cast<DWORD>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
  EXPECT_EQ(ReadWinFile("C:\\WINDOWS\\old.twn"), old);
  EXPECT_EQ(Current()->threshold, 77);
  // Without an answer the default button declines as well.
  EXPECT_EQ(Cfg_LoadFile("old.twn", 0, &g_settings), 0);
  EXPECT_EQ(ReadWinFile("C:\\WINDOWS\\old.twn"), old);
  // Yes: converted to the current version and read.
  Answer(nullptr, IDYES);
  EXPECT_EQ(Cfg_LoadFile("old.twn", 0, &g_settings), 1);
  EXPECT_EQ(Key(Path("old.twn").c_str(), "Zentro", "SettingVer"), 300);
  EXPECT_EQ(Current()->threshold, 42);
  EXPECT_EQ(g_lastSettingsCurrent, 1);
  // Now current: no further question.
  EXPECT_EQ(Cfg_LoadFile("old.twn", 0, &g_settings), 1);
  EXPECT_EQ(BoxCount(), 3);
}

// CM gives a factor of 2.54, and both MM and INCH give 1.0. unitFactor starts at 9, so a load that
// did not set it would show.
TEST_F(SettingsTest, UnitFactorFollowsTheUnit) {
  for (int unit : {CMD_UNIT_CM, CMD_UNIT_MM, CMD_UNIT_INCH}) {
    SCOPED_TRACE(unit);
    WriteWinFile("C:\\WINDOWS\\unit.twn",
                 "[Zentro]\r\nSettingVer=300\r\n[system]\r\nUnit=" + std::to_string(unit) + "\r\n");
    g_settings.unitFactor = 9.0f;
    ASSERT_EQ(Cfg_LoadFile("unit.twn", 0, &g_settings), 1);
    EXPECT_EQ(g_settings.unitCommand, unit);
    EXPECT_FLOAT_EQ(g_settings.unitFactor, unit == CMD_UNIT_CM ? 2.54f : 1.0f);
  }
}

// Preferences live in the [preference] section of kvds32.ini; the first load gives the defaults
// checked here.
TEST_F(SettingsTest, PreferencesRoundTripInTheWorkingFile) {
  Cfg_LoadPreferences();
  EXPECT_EQ(g_prefs.keepPreview, 1);
  EXPECT_EQ(g_prefs.qualityScan, 1);
  EXPECT_EQ(g_prefs.prevCurrentParam, 0);
  EXPECT_EQ(g_prefs.autoMode, kTxtDlgAutoModeOff);
  EXPECT_EQ(g_prefs.autoDeskew, kTxtDlgAutoDeskewOff);
  EXPECT_EQ(g_prefs.autoCrop, kTxtDlgAutoCropOff);
  EXPECT_EQ(g_prefs.previewRes, 1);
  g_prefs.keepPreview = 0;
  g_prefs.colorPreview = 0;
  g_prefs.autoDetectFrame = 1;
  g_prefs.enableAuto = 1;
  g_prefs.previewRes = 3;
  g_prefs.autoMode = 22135;
  g_prefs.autoCrop = 22139;
  g_prefs.qualityFactor = 2.5f;
  const Preferences saved = g_prefs;
  Cfg_SavePreferences();
  const std::string file = Path("kvds32.ini");
  EXPECT_EQ(Text(file.c_str(), "preference", "AutoMode"), "22135");
  EXPECT_EQ(Text(file.c_str(), "preference", "KeepPreview"), "0");
  g_prefs = Preferences{};
  Cfg_LoadPreferences();
  // Compares keepPreview and the three int32 fields laid out after it in Preferences.
  EXPECT_EQ(memcmp(&g_prefs.keepPreview, &saved.keepPreview, sizeof(int32_t) * 4), 0);
  EXPECT_EQ(g_prefs.autoDetectFrame, 1);
  EXPECT_EQ(g_prefs.enableAuto, 1);
  EXPECT_EQ(g_prefs.previewRes, 3);
  EXPECT_EQ(g_prefs.autoMode, 22135);
  EXPECT_EQ(g_prefs.autoCrop, 22139);
  EXPECT_FLOAT_EQ(g_prefs.qualityFactor, 0.0f);  // in no file
  // A damaged flag reads as its default.
  WritePrivateProfileStringA("preference", "QualityScan", "7", "kvds32.ini");
  Cfg_LoadPreferences();
  EXPECT_EQ(g_prefs.qualityScan, 1);
}

// Slots 1 to 5 map to kvnew0N.ini, and slots 0 and 6 to kvdef32.ini. A preset save writes a
// version-300 file. A load after Job_SetDefaults brings back the user values, while the frame
// keeps its default of 1200.
TEST_F(SettingsTest, PresetSlots) {
  struct Slot {
    int slot;
    const char* file;
  } slots[] = {{1, "kvnew01.ini"}, {3, "kvnew03.ini"}, {5, "kvnew05.ini"}, {0, "kvdef32.ini"}, {6, "kvdef32.ini"}};
  for (const Slot& s : slots) {
    SCOPED_TRACE(s.slot);
    EXPECT_STREQ(Cfg_PresetFile(s.slot), s.file);
    MakeDistinct(Current(), s.slot);
    ScanJob saved = *Current();
    EXPECT_EQ(Cfg_SavePreset(&g_settings, s.slot), 1);
    EXPECT_EQ(Key(Path(s.file).c_str(), "Zentro", "SettingVer"), 300);
    Job_SetDefaults(Current());
    Cfg_LoadPreset(&g_settings, s.slot);
    // The user values only: the frame and the [job] keys stay.
    EXPECT_EQ(Current()->frame.left, 1200);
    EXPECT_EQ(Current()->highlight[0], saved.highlight[0]);
    EXPECT_EQ(Current()->threshold, saved.threshold);
    EXPECT_EQ(Current()->descreen, saved.descreen);
    EXPECT_EQ(Current()->knots.knotX[2][1], saved.knots.knotX[2][1]);
    EXPECT_EQ(g_lastSettingsCurrent, 1);
  }
  // Loading a preset touches only the current job.
  Job_New(1);
  // The head of the list is recorded before the load, and its threshold must be unchanged
  // afterwards.
  ScanJob* other = g_jobList;
  const int before = other->threshold;
  Cfg_LoadPreset(&g_settings, 1);
  EXPECT_EQ(other->threshold, before);
}

// A preset without SettingVer is read under job index 999 instead of 1, leaves
// g_lastSettingsCurrent at 0, and gets SettingVer 0 written into it. The next load of the same
// slot then reads index 1, giving 44 instead of 33.
TEST_F(SettingsTest, PresetWithoutAVersionReadsIndex999Once) {
  WriteWinFile("C:\\WINDOWS\\kvnew02.ini", "[user]\r\nUCnt999=33\r\nUCnt1=44\r\n");
  Cfg_LoadPreset(&g_settings, 2);
  EXPECT_EQ(Current()->threshold, 33);
  EXPECT_EQ(g_lastSettingsCurrent, 0);
  EXPECT_EQ(Text(Path("kvnew02.ini").c_str(), "Zentro", "SettingVer"), "0");
  // Marked: from now on index 1.
  Cfg_LoadPreset(&g_settings, 2);
  EXPECT_EQ(Current()->threshold, 44);
}

// Bed numbers are in optical pixels and the areas in 1/1200 inch. With 600 dpi optics the factor
// is 1200 / 600 = 2, so a 4800 x 7080 bed gives a prescan area of 9600 x 14160 and a preview area
// ending one less, at 9599 x 14159. With the list emptied, InitSettings makes one job with gamma
// 150.
TEST_F(SettingsTest, InitSettingsGivesTheFirstValues) {
  SetCapsU16(10, 600);
  SetCapsU16(24, 4800);
  SetCapsU16(26, 7080);
  g_settings.currentJob = nullptr;
  Job_FreeAll(1);
  g_settings.jobCount = 0;
  // The port address, document type and preview resolution set here survive the init; every other
  // value checked takes its first value.
  g_settings.portAddress = 0x280;
  g_settings.documentType = CMD_PRESET2;
  g_prefs.previewRes = 4;
  ASSERT_EQ(Cfg_InitSettings(&g_scanner.deviceInfo, &g_settings, &g_prefs), 1);
  ASSERT_NE(Current(), nullptr);
  EXPECT_EQ(g_settings.jobCount, 1);
  EXPECT_EQ(Current()->gamma[0], 150);
  EXPECT_EQ(g_settings.previewArea.left, 0);
  EXPECT_EQ(g_settings.previewArea.right, 9599);
  EXPECT_EQ(g_settings.previewArea.bottom, 14159);
  EXPECT_EQ(g_settings.prescanArea.right, 9600);
  EXPECT_EQ(g_settings.prescanArea.bottom, 14160);
  EXPECT_EQ(g_settings.previewWidth, 9600);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(g_settings.monitorGamma[c], 160);
  EXPECT_EQ(g_settings.zoomPercent, 100);
  EXPECT_EQ(g_settings.previewSizeCommand, CMD_PREVIEW_MAX);
  EXPECT_EQ(g_settings.jobRunMode, RUN_SINGLE);
  EXPECT_EQ(g_settings.unitCommand, CMD_UNIT_INCH);
  EXPECT_EQ(g_settings.currentChannel, 3);
  EXPECT_EQ(g_settings.lampCommand, CMD_LAMP_AUTO);
  EXPECT_EQ(g_settings.showRuler, 1);
  EXPECT_EQ(g_settings.portAddress, 0x280);
  EXPECT_EQ(g_settings.documentType, CMD_PRESET2);
  EXPECT_EQ(g_prefs.keepPreview, 1);
  EXPECT_EQ(g_prefs.qualityScan, 1);
  EXPECT_EQ(g_prefs.enableAuto, 0);
  EXPECT_FLOAT_EQ(g_prefs.qualityFactor, 1.5f);
  EXPECT_EQ(g_prefs.autoMode, kTxtDlgAutoModeOff);
  EXPECT_EQ(g_prefs.previewRes, 4);
}

// Cfg_LoadDefaults resets the current job but keeps the frame, toFile, the source and the three
// resolution codes. Probe byte 0x10 with a colour option gives channel gammas 120, 105 and 90. A
// grey-only option (0x02) gives MODE_GRAY, and a negative source turns autoAdjust on.
TEST_F(SettingsTest, DefaultSettingsKeepTheFrameSourceAndResolution) {
  struct Case {
    int probe, option, source;
    int gamma[4];
    int scanMode, autoAdjust;
  } cases[] = {
      {0x10, 0x0A, SRC_REFLECTIVE, {150, 120, 105, 90}, MODE_RGB, 0},
      {0x00, 0x02, SRC_REFLECTIVE, {150, 100, 100, 100}, MODE_GRAY, 0},
      {0x00, 0x0A, SRC_NEGATIVE, {150, 100, 100, 100}, MODE_RGB, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    g_scanner.deviceCaps[15] = static_cast<uint8_t>(c.probe);
    g_scanner.deviceCaps[40] = static_cast<uint8_t>(c.option);
    ScanJob* job = Current();
    // MakeDistinct makes every value the reset touches differ from its default before the call.
    MakeDistinct(job, 0);
    job->source = c.source;
    job->toFile = 1;
    const ScanJob kept = *job;
    g_hookCalls.clear();
    ASSERT_EQ(Cfg_LoadDefaults(&g_settings), 1);
    EXPECT_EQ(job->frame.left, kept.frame.left);
    EXPECT_EQ(job->frame.bottom, kept.frame.bottom);
    EXPECT_EQ(job->toFile, 1);
    EXPECT_EQ(job->source, c.source);
    EXPECT_EQ(job->dpiCode, kept.dpiCode);
    EXPECT_EQ(job->lpiCode, kept.lpiCode);
    EXPECT_EQ(job->thirdResCode, kept.thirdResCode);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(job->gamma[k], c.gamma[k]);
    EXPECT_EQ(job->scanMode, c.scanMode);
    EXPECT_EQ(job->autoAdjust, c.autoAdjust);
    EXPECT_EQ(job->threshold, 128);
    EXPECT_EQ(job->scaleId, SCALE_100);
    EXPECT_EQ(job->invert, 0);
    const std::vector<std::string> commands(g_hookCalls.begin(), g_hookCalls.end());
    std::vector<std::string> issued;
    for (const std::string& call : commands)
      if (call.compare(0, 12, "UI_OnCommand") == 0) issued.push_back(call);
    // Exactly four UI commands must come, in this order; the third may be either of two.
    ASSERT_EQ(issued.size(), 4u);
    EXPECT_EQ(issued[0], "UI_OnCommand(2261)");
    EXPECT_EQ(issued[1], "UI_OnCommand(2251)");
    EXPECT_TRUE(issued[2] == "UI_OnCommand(2271)" || issued[2] == "UI_OnCommand(2272)");
    EXPECT_EQ(issued[3], "UI_OnCommand(2139)");
  }
  // The reset leaves the document type and rotation alone.
  g_hookCalls.clear();
  ASSERT_EQ(Cfg_ResetCurrent(&g_settings), 1);
  for (const std::string& call : g_hookCalls) {
    EXPECT_NE(call, "UI_OnCommand(2261)");
    EXPECT_NE(call, "UI_OnCommand(2251)");
  }
}

// A default window procedure is enough, because the windows are used only for their rectangles and
// show states.
LRESULT CALLBACK PlainWindow(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(h, msg, wp, lp); }

TEST_F(SettingsTest, WindowPlacementKeys) {
  const std::string file = Path("place.twn");
  // Without windows only the screen size is written; other keys stay.
  WriteWinFile("C:\\WINDOWS\\place.twn", "[system]\r\nWndControlLeft=-77\r\n");
  Cfg_SavePlacement("place.twn");
  EXPECT_EQ(Key(file.c_str(), "system", "ScreenWidth"), GetSystemMetrics(SM_CXFULLSCREEN));
  EXPECT_EQ(Key(file.c_str(), "system", "ScreenHeight"), GetSystemMetrics(SM_CYFULLSCREEN));
  // The hand-written WndControlLeft survives, so this save changes only the screen keys and leaves
  // the rest of the section.
  EXPECT_EQ(Key(file.c_str(), "system", "WndControlLeft"), -77);
  EXPECT_EQ(Text(file.c_str(), "system", "WndPreviewLeft"), "<none>");

  WNDCLASSA wc{};
  wc.lpfnWndProc = PlainWindow;
  wc.lpszClassName = "PlacementTest";
  RegisterClassA(&wc);
  HWND main =
      CreateWindowExA(0, "PlacementTest", "", WS_OVERLAPPED, 10, 20, 300, 200, nullptr, nullptr, nullptr, nullptr);
  HWND container =
      CreateWindowExA(0, "PlacementTest", "", WS_OVERLAPPED, 40, 50, 100, 80, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(main && container);
  g_uiHandles.mainWnd = main;
  g_uiHandles.previewContainer = container;
  // The main window is minimised and its keys are compared with GetWindowRect, so they hold
  // whatever rectangle Windows reports at that point.
  ShowWindow(main, SW_MINIMIZE);
  Cfg_SavePlacement("place.twn");
  RECT r;
  GetWindowRect(main, &r);
  EXPECT_EQ(Key(file.c_str(), "system", "WndControlLeft"), r.left);
  EXPECT_EQ(Key(file.c_str(), "system", "WndControlTop"), r.top);
  EXPECT_EQ(Key(file.c_str(), "system", "WndControlRight"), r.right);
  EXPECT_EQ(Key(file.c_str(), "system", "WndControlBottom"), r.bottom);
  EXPECT_EQ(Text(file.c_str(), "system", "WndControlMinimize"), IsIconic(main) ? "1" : "0");
  // The preview container's keys are its creation rectangle: right = 40 + 100 = 140 and bottom =
  // 50 + 80 = 130.
  EXPECT_EQ(Key(file.c_str(), "system", "WndPreviewLeft"), 40);
  EXPECT_EQ(Key(file.c_str(), "system", "WndPreviewTop"), 50);
  EXPECT_EQ(Key(file.c_str(), "system", "WndPreviewRight"), 140);
  EXPECT_EQ(Key(file.c_str(), "system", "WndPreviewBottom"), 130);
  EXPECT_EQ(Text(file.c_str(), "system", "WndJobListMaximize"), "0");
  // A whole save writes the placement too.
  g_uiHandles.mainWnd = nullptr;
  ShowWindow(container, SW_MAXIMIZE);
  Cfg_SaveFile("place.twn", 1, &g_settings);
  EXPECT_EQ(Text(file.c_str(), "system", "WndJobListMaximize"), IsZoomed(container) ? "1" : "0");
  g_uiHandles.previewContainer = nullptr;
  DestroyWindow(container);
  DestroyWindow(main);
}

TEST_F(SettingsTest, SaveGoesToTheLastFileOrAsksForOne) {
  MakeDistinct(Current(), 0);
  lstrcpyA(g_store.settingsFileName, "C:\\WINDOWS\\mine.twn");
  // A file name with a directory is saved to directly, and UCnt1 = 77 shows the current job was
  // written.
  Cfg_Save(&g_settings);
  EXPECT_EQ(Key("C:\\WINDOWS\\mine.twn", "user", "UCnt1"), 77);
  // No file yet: the Save As dialog, which saves nothing when cancelled.
  lstrcpyA(g_store.settingsFileName, "a.b");
  WhFileDlg_Push(nullptr);
  Cfg_Save(&g_settings);
  EXPECT_FALSE(WinFileExists(Path("a.b")));
  WhFileDlg_Push(nullptr);
  // The file-dialog script's nullptr cancels each dialog, and both dialogs then return 0.
  EXPECT_EQ(Cfg_SaveAsDialog(&g_settings), 0);
  WhFileDlg_Push(nullptr);
  EXPECT_EQ(Cfg_LoadDialog(), 0);
  g_store.settingsFileName[0] = 0;
}

// ---- saves: the whole file or nothing ---------------------------------------------

// A save replaces the file once with every key in it: what the save does not
// write stays readable as it was, and a save refused part-way, as on a disk
// that fills up, leaves the old file whole instead of a mix of old and new
// values (the grey scan type of the new save over the old job's frame).
TEST_F(SettingsTest, ASaveKeepsWhatItDoesNotWriteAndFailsWhole) {
  // The hand-written comment, the unrelated [NVK] section, the preference key and job 7's
  // threshold must all survive a save that writes none of them. AsideFiles 0 means no other file
  // is left next to the working file.
  WriteWinFile(Path("kvds32.ini"),
               "; kept by hand\r\n[NVK]\r\nNVK_RGB=3\r\n\r\n[preference]\r\nKeepPreview=0\r\n"
               "[user]\r\nUCnt7=99\r\n");
  MakeDistinct(Current(), 0);
  ASSERT_EQ(Cfg_SaveFile(CFG_WORKING_FILE, 1, &g_settings), 1);
  const std::string file = Path("kvds32.ini");
  EXPECT_EQ(Text(file.c_str(), "NVK", "NVK_RGB"), "3");
  EXPECT_EQ(Text(file.c_str(), "preference", "KeepPreview"), "0");
  EXPECT_EQ(Key(file.c_str(), "user", "UCnt7"), 99);
  EXPECT_EQ(Key(file.c_str(), "user", "UCnt1"), 77);
  EXPECT_EQ(AsideFiles(file), 0);

  const std::string old = ReadWinFile(file);
  Current()->scanMode = MODE_GRAY;
  Current()->frame.left = 2400;
  // The disk fills up during the save: the fortieth profile write, or the
  // file's own write, is refused.
  Fault("WritePrivateProfileString", 40);
  Fault("WriteFile:short", WH_FAULT_ALWAYS);
  // With either write refused the save returns 0. The faults are cleared before the file is read,
  // so the checks themselves are not refused.
  EXPECT_EQ(Cfg_SaveFile(CFG_WORKING_FILE, 1, &g_settings), 0);
  WhFault_ClearAll();
  EXPECT_EQ(ReadWinFile(file), old);
  EXPECT_EQ(AsideFiles(file), 0);
  // ScanType still holds the MakeDistinct mode, not the grey from the failed save.
  EXPECT_EQ(Key(file.c_str(), "system", "ScanType"), MODE_GRAY_GREEN);
}

// A preset or a file the user saves says when it could not be written, and
// the slot keeps what it held.
TEST_F(SettingsTest, ASaveTheUserAskedForThatFailsSaysSo) {
  MakeDistinct(Current(), 0);
  ASSERT_EQ(Cfg_SavePreset(&g_settings, 2), 1);
  const std::string slot = Path("kvnew02.ini"), old = ReadWinFile(slot);
  // The threshold change makes the failed preset save differ from what the slot holds.
  Current()->threshold = 12;
  lstrcpyA(g_store.settingsFileName, "C:\\WINDOWS\\mine.twn");
  Fault("WritePrivateProfileString", WH_FAULT_ALWAYS);
  Fault("WriteFile:short", WH_FAULT_ALWAYS);
  EXPECT_EQ(Cfg_SavePreset(&g_settings, 2), 0);
  Cfg_Save(&g_settings);
  WhFault_ClearAll();
  EXPECT_EQ(ReadWinFile(slot), old);
  EXPECT_FALSE(WinFileExists("C:\\WINDOWS\\mine.twn"));
  EXPECT_EQ(BoxCount(), 2) << "the file could not be written (kTxtMsgErrorWriteFile), once for each save";
  g_store.settingsFileName[0] = 0;
}

// Each save of a setting file killed just before each of its file-changing
// calls in turn: the file is the whole old or the whole new version, it
// loads, and the next save writes the new version.
TEST_F(SettingsTest, AKilledSaveLeavesTheWholeOldOrTheWholeNewFile) {
  // For each kind of save, an old and a fresh version of the file are made and the old one is
  // restored. KillAtEachFileChange then stops the save before each file-changing call in turn.
  // After every stop the file must be one version or the other, must load, and the next save must
  // produce the fresh version with nothing left beside it.
  const struct {
    const char* what;
    const char* file;
    std::function<int()> save;
  } kSaves[] = {
      {"the working file", "kvds32.ini", [] { return Cfg_SaveFile(CFG_WORKING_FILE, 1, &g_settings); }},
      {"the preferences", "kvds32.ini",
       [] {
         Cfg_SavePreferences();
         return 1;
       }},
      {"a preset", "kvnew03.ini", [] { return Cfg_SavePreset(&g_settings, 3); }},
      {"a user's file", "mine.twn", [] { return Cfg_SaveFile("C:\\WINDOWS\\mine.twn", 1, &g_settings); }},
  };
  // A second job makes the list head and the current job different, so both get distinct values.
  Job_New(0);
  for (const auto& s : kSaves) {
    SCOPED_TRACE(s.what);
    const std::string file = Path(s.file);
    MakeDistinct(g_jobList, 1);
    MakeDistinct(Current(), 2);
    // autoMode differs between the two saves, so the preferences save also changes the file.
    g_prefs.autoMode = kTxtDlgAutoModeOff;
    ASSERT_EQ(s.save(), 1);
    const std::string old = ReadWinFile(file);
    MakeDistinct(Current(), 7);
    Current()->scanMode = MODE_GRAY;
    g_prefs.autoMode = 22135;
    ASSERT_EQ(s.save(), 1);
    const std::string fresh = ReadWinFile(file);
    ASSERT_NE(old, fresh);
    // The old version is put back before the kill loop starts.
    WriteWinFile(file, old);
    const int calls = KillAtEachFileChange(
        [&] { return s.save() == 1 ? 0 : 1; },
        [&](int n) {
          const std::string now = ReadWinFile(file);
          EXPECT_TRUE(now == old || now == fresh) << "killed at call " << n;
          // The load runs in a child process, so it does not alter the jobs and settings that the
          // following save writes.
          EXPECT_EQ(RunInChildProcess([&] { return Cfg_LoadFile(file.c_str(), 0, &g_settings); }), 1)
              << "killed at call " << n;
          EXPECT_EQ(s.save(), 1) << "killed at call " << n;
          EXPECT_EQ(ReadWinFile(file), fresh) << "killed at call " << n;
          EXPECT_EQ(AsideFiles(file), 0) << "what the save killed at call " << n << " left is still there";
          WriteWinFile(file, old);
        });
    // At least two file-changing calls must exist, so the kills hit more than one point in the
    // save.
    EXPECT_GE(calls, 2);
    EXPECT_EQ(ReadWinFile(file), fresh);
  }
}

// On a full disk a save fails as a whole and the file stays as it was.
TEST_F(SettingsTest, OnAFullDiskASaveFailsAndTheFileStays) {
  MakeDistinct(Current(), 0);
  ASSERT_EQ(Cfg_SaveFile(CFG_WORKING_FILE, 1, &g_settings), 1);
  const std::string file = Path("kvds32.ini"), old = ReadWinFile(file);
  Current()->scanMode = MODE_GRAY;
  // With 1000 bytes free, the save must fail as a whole.
  WhFault_SetDiskFree(1000);
  EXPECT_EQ(Cfg_SaveFile(CFG_WORKING_FILE, 1, &g_settings), 0);
  WhFault_ClearAll();
  EXPECT_EQ(ReadWinFile(file), old);
  EXPECT_EQ(AsideFiles(file), 0);
}

// The same on a real disk with little room, from none to enough: a save
// writes the whole new file or fails and leaves the old one, with nothing
// beside it.
TEST_F(SettingsTest, OnARealNearlyFullDiskASaveIsWholeOrLeavesTheFile) {
  WH_NEED_SMALL_DISK();
  MakeDistinct(Current(), 0);
  ASSERT_EQ(Cfg_SaveFile(CFG_WORKING_FILE, 1, &g_settings), 1);
  const std::string file = Path("kvds32.ini"), old = ReadWinFile(file);
  Current()->scanMode = MODE_GRAY;
  // The same state saved to another file gives the exact text that a successful save must produce.
  ASSERT_EQ(Cfg_SaveFile("C:\\fresh.ini", 1, &g_settings), 1);
  const std::string fresh = ReadWinFile("C:\\fresh.ini");
  ASSERT_NE(old, fresh);
  // Free space steps through 0, 4096, 8192 and 12288 bytes. Success is required only when at least
  // one 4096-byte block beyond the fresh file's size is free; below that, either outcome may occur
  // so long as the file is whole.
  for (unsigned long long free = 0; free <= 3 * 4096; free += 4096) {
    SCOPED_TRACE(std::to_string(free) + " bytes free");
    EXPECT_EQ(RunOnSmallDisk(free,
                             [&] {
                               const int saved = Cfg_SaveFile(CFG_WORKING_FILE, 1, &g_settings);
                               EXPECT_EQ(ReadWinFile(file), saved == 1 ? fresh : old);
                               if (free >= fresh.size() + 4096) {
                                 EXPECT_EQ(saved, 1);
                               }
                               EXPECT_EQ(AsideFiles(file), 0);
                             }),
              0);
  }
}

// ---- the source rule, against the simulated scanner ---------------------------

class SourceRuleTest : public SettingsTest {
 protected:
  // Opens the simulated scanner and passes its handle through g_settings, so that a load can ask
  // the device about the adapter and the feeder.
  void SetUp() override {
    SettingsTest::SetUp();
    Open();
    g_settings.deviceHandle = static_cast<int32_t>(handle_);
  }
  // A file of `sources.size()` jobs with these sources and thresholds 1, 2, ...
  void WriteJobs(const std::vector<int>& sources) {
    std::string text = "[Zentro]\r\nSettingVer=300\r\nTotalJob=" + std::to_string(sources.size()) + "\r\n[user]\r\n";
    for (size_t i = 0; i < sources.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      // Threshold n marks job n, so the tests can tell where each file job ended up.
      text += "UOrg" + n + "=" + std::to_string(sources[i]) + "\r\nUCnt" + n + "=" + n + "\r\n";
    }
    WriteWinFile("C:\\WINDOWS\\src.twn", text);
  }
};

TEST_F(SourceRuleTest, TransparencySourcesNeedTheAdapter) {
  for (const char* adapter : {"ready", "absent"}) {
    SCOPED_TRACE(adapter);
    Set("adapter", adapter);
    for (int source : {SRC_TRANSMISSIVE, SRC_NEGATIVE, SRC_SLIDE_TRAY, SRC_NEGATIVE_DEFAULT, SRC_NEGATIVE_KONICA}) {
      WriteJobs({source});
      ASSERT_EQ(Cfg_LoadFile("src.twn", 0, &g_settings), 1);
      EXPECT_EQ(Current()->source, strcmp(adapter, "ready") == 0 ? source : SRC_REFLECTIVE) << source;
      EXPECT_EQ(g_store.lastSource, source);
    }
  }
  // The load must have probed or commanded the device.
  EXPECT_FALSE(Log("probe").empty() && Log("cmd").empty());
}

TEST_F(SourceRuleTest, FeederWithoutPaperFallsBackToTheFlatbed) {
  WriteJobs({SRC_FEEDER});
  ASSERT_EQ(Cfg_LoadFile("src.twn", 0, &g_settings), 1);
  EXPECT_EQ(Current()->source, SRC_REFLECTIVE);
  EXPECT_EQ(Count(), 1);
}

// With three sheets in the feeder, the load stops at the first feeder job. Of three file jobs only
// the first two remain, with thresholds 1 and 2, and jobRunMode becomes 1.
TEST_F(SourceRuleTest, FeederWithPaperEndsTheLoadAtThatJob) {
  SimScanner_LoadFeeder(3);
  WriteJobs({SRC_REFLECTIVE, SRC_FEEDER, SRC_REFLECTIVE});
  Job_New(1);  // J0 and one more, replaced by the file's jobs
  ASSERT_EQ(Cfg_LoadFile("src.twn", 0, &g_settings), 1);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(g_jobList->threshold, 1);
  EXPECT_EQ(g_jobList->next->threshold, 2);
  EXPECT_EQ(g_jobList->next->source, SRC_FEEDER);
  EXPECT_EQ(g_settings.jobRunMode, 1);

  // A one-job file with the feeder: the job read is kept, not deleted.
  Job_FreeAll(0);
  g_settings.jobCount = 1;
  WriteJobs({SRC_FEEDER});
  ASSERT_EQ(Cfg_LoadFile("src.twn", 0, &g_settings), 1);
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(Current()->source, SRC_FEEDER);
  EXPECT_EQ(Current()->threshold, 1);
}

TEST_F(SourceRuleTest, AppendingReadsNoSource) {
  Set("adapter", "ready");
  WriteJobs({SRC_TRANSMISSIVE, SRC_TRANSMISSIVE});
  ASSERT_EQ(Cfg_LoadFile("src.twn", 1, &g_settings), 1);
  // Appending two transmissive jobs to the one-job list gives three jobs, all reflective even with
  // the adapter ready.
  ASSERT_EQ(Count(), 3);
  for (ScanJob* job = g_jobList; job; job = job->next) EXPECT_EQ(job->source, SRC_REFLECTIVE);
}

// ---- the shipped presets ---------------------------------------------------------

TEST_F(SettingsTest, ShippedPresetsHoldTheDefaults) {
  // Each shipped preset must be a version-300 file with one job, load without a question, and
  // equal the defaults, with gamma 0 at the default gamma.
  for (const char* name : {"kvnew01.ini", "kvnew02.ini", "kvnew03.ini", "kvnew04.ini", "kvnew05.ini", "kvdef32.ini"}) {
    SCOPED_TRACE(name);
    const std::string shipped = std::string(PRESET_DIR) + "/" + name;
    InstallFile(shipped, Path(name));
    EXPECT_EQ(Key(Path(name).c_str(), "Zentro", "SettingVer"), 300);
    EXPECT_EQ(Key(Path(name).c_str(), "Zentro", "TotalJob"), 1);
    MakeDistinct(Current(), 0);
    ASSERT_EQ(Cfg_LoadFile(name, 0, &g_settings), 1);
    EXPECT_EQ(BoxCount(), 0);
    ScanJob expected = *Current();
    Job_SetDefaults(&expected);
    expected.gamma[0] = Job_GetDefaultGamma();
    // The file's own reading of the keys Job_SetDefaults leaves to the reader.
    expected.scaleX = expected.scaleY = 100.0f;
    expected.calLamp = expected.scanLamp = 0;  // automatic lamp
    ExpectSameSettings(Current(), &expected);
  }
}

// The Open and Save As dialogs, answered by the test's file-dialog script.
TEST_F(SettingsTest, LoadDialogLoadsTheChosenFile) {
  MakeDistinct(Current(), 0);
  ASSERT_EQ(Cfg_SaveFile("chosen.twn", 1, &g_settings), 1);
  // Resetting to defaults after the save makes the load's effect visible, as threshold 128 before
  // and 77 after.
  Job_SetDefaults(Current());
  // Cancelled: nothing changes.
  WhFileDlg_Push(nullptr);
  EXPECT_EQ(Cfg_LoadDialog(), 0);
  EXPECT_EQ(Current()->threshold, 128);
  EXPECT_STREQ(g_store.settingsFileName, "");
  // One job in the list: overwrite is the first choice.
  WhFileDlg_Push("C:\\WINDOWS\\chosen.twn");
  EXPECT_EQ(Cfg_LoadDialog(), 1);
  EXPECT_EQ(g_loadAppend, 0);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Current()->threshold, 77);
  EXPECT_STREQ(g_store.settingsFileName, "C:\\WINDOWS\\chosen.twn");
  // More jobs: append.
  Job_New(1);
  WhFileDlg_Push("C:\\WINDOWS\\chosen.twn");
  EXPECT_EQ(Cfg_LoadDialog(), 1);
  // With two jobs the dialog appends, so the one-job file makes three jobs, and a note event is
  // raised.
  EXPECT_EQ(g_loadAppend, 1);
  EXPECT_EQ(Count(), 3);
  const std::vector<std::string> notes = EventTexts(WH_EV_NOTE);
  EXPECT_FALSE(notes.empty());
  g_store.settingsFileName[0] = 0;
}

// A name without an extension gets ".twn", while "both.set" keeps its own. One job saves only the
// current job (g_saveAllJobs 0); two jobs save all of them (TotalJob 2).
TEST_F(SettingsTest, SaveAsDialogAddsTheExtension) {
  MakeDistinct(Current(), 0);
  WhFileDlg_Push(nullptr);
  EXPECT_EQ(Cfg_SaveAsDialog(&g_settings), 0);
  WhFileDlg_Push("C:\\WINDOWS\\named");
  EXPECT_EQ(Cfg_SaveAsDialog(&g_settings), 1);
  EXPECT_EQ(g_saveAllJobs, 0);
  EXPECT_STREQ(g_store.settingsFileName, "C:\\WINDOWS\\named.twn");
  EXPECT_EQ(Key("C:\\WINDOWS\\named.twn", "user", "UCnt1"), 77);
  // With two jobs all are saved.
  Job_New(0);
  WhFileDlg_Push("C:\\WINDOWS\\both.set");
  EXPECT_EQ(Cfg_SaveAsDialog(&g_settings), 1);
  EXPECT_EQ(g_saveAllJobs, 1);
  EXPECT_EQ(Key("C:\\WINDOWS\\both.set", "Zentro", "TotalJob"), 2);
  g_store.settingsFileName[0] = 0;
}

}  // namespace
