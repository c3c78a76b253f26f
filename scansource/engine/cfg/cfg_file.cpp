// Reading and writing setting files: [Zentro], [system], [job] and [user]
// sections, the curve keys, the window placement and the preferences.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cfg/uivalue_state.h"
#include "cfg/cfg_batch.h"
#include "cfg_settings.h"
#include "command_ids.h"
#include "dev_blocks.h"
#include "dev_command.h"
#include "ds/ds_state.h"
#include "job_predicates.h"
#include "joblist.h"
#include "engine_helpers.h"
#include "records.h"
#include "text_ids.h"
#include "window_hooks.h"
#include "uivalue.h"
#include "value_ids.h"
#include "dev/dev_scanner.h"
#include "cfg/cfg_state.h"
#include "window_seam.h"

// The load dialog's choice: 1 adds the file's jobs to the list, 0 replaces them.
int g_loadAppend;
// The save dialog's choice: 1 writes every job, 0 only the current one.
int g_saveAllJobs;
// 1 when the last file Cfg_LoadUserValues read had SettingVer of 300 or more, else 0.
int g_lastSettingsCurrent;

// The SettingVer every save writes; files below it count as out of date.
enum { kCurrentVersion = 300 };

// Appends the index in decimal: base "UH_M" with index 3 gives "UH_M3". No size is passed; the
// callers supply 64-byte keys.
void Cfg_MakeKey(char* key, const char* base, int index) { sprintf(key, "%s%d", base, index); }

// ---- reading ------------------------------------------------------------------

static int ReadInt(const char* section, const char* key, int fallback, const char* path) {
  // Goes through the profile functions, so a missing key or file yields the fallback and a bare
  // name means a file in the Windows directory.
  return static_cast<int>(GetPrivateProfileIntA(section, key, fallback, path));
}

static int ReadIndexed(const char* section, const char* base, int index, int fallback, const char* path) {
  char key[64];
  Cfg_MakeKey(key, base, index);
  return ReadInt(section, key, fallback, path);
}

// A value held to [low, high].
static int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

// A value outside [low, high] is refused: the key's default stands.
static int InRange(int v, int low, int high, int fallback) { return v >= low && v <= high ? v : fallback; }

// Unlike Clamp, which pins 300 to 255, InRange and Flag discard an out-of-range value: 2 with
// fallback 1 reads as 1.
static int Flag(int v, int fallback) { return v == 0 || v == 1 ? v : fallback; }

// These tests rely on each group of ids running consecutively between the named ends.
static bool IsScanMode(int v) { return v >= MODE_RGB && v <= MODE_FAX_FINE; }
static bool IsScaleId(int v) { return (v >= SCALE_400 && v <= SCALE_25) || v == SCALE_CUSTOM; }
static bool IsDpiCode(int v) { return v >= RES_DPI_1400 && v <= RES_DPI_10000; }
static bool IsLpiCode(int v) { return v >= RES_LPI_600 && v <= RES_LPI_USER3; }
static bool IsResolutionCode(int v) { return IsDpiCode(v) || IsLpiCode(v); }
static bool IsDescreen(int v) {
  return (v >= DESCREEN_NONE && v <= DESCREEN_NEWSPAPER) || (v >= DESCREEN_USER1 && v <= DESCREEN_USER3);
}
static bool IsFilter(int v) { return v >= FILTER_NONE && v <= FILTER_USM_CUSTOM; }

// The decimal text of a scale factor; a factor that is not a positive finite
// number is refused.
static float ReadScale(const char* base, int index, float fallback, const char* path) {
  char key[64], text[64];
  Cfg_MakeKey(key, base, index);
  GetPrivateProfileStringA("user", key, "1.0", text, sizeof text, path);
  // atof gives 0 for text that is not a number, and the check below refuses that, along with
  // negatives and values above a million.
  const double v = atof(text);
  if (!isfinite(v) || v <= 0.0 || v > 1.0e6) return fallback;
  return static_cast<float>(v);
}

// The scan-area width or height (values 7410, 7411, low 16 bits) in 1/1200 inch.
static int AreaInch1200(int id) {
  int v = 0;
  UIValue_Get(id, &v);
  // The low 16 bits are optical pixels; scaling by 1200 over the optical resolution gives 1/1200
  // inch, so 5100 pixels at 600 dpi become 10200.
  return (v & 0xFFFF) * kBedUnitsPerInch / Dev_OpticalResolution();
}

// The same low 16 bits without conversion, in the device pixels the prescan keys use.
static int AreaRaw(int id) {
  int v = 0;
  UIValue_Get(id, &v);
  return v & 0xFFFF;
}

static bool FileExists(const char* path) {
  char full[MAX_PATH * 2];
  // Expanded as the profile functions expand it, so a bare name is looked for in the Windows
  // directory.
  Cfg_FullPath(path, full, sizeof full);
  return GetFileAttributesA(full) != INVALID_FILE_ATTRIBUTES;
}

// Letters for master, red, green and blue, joined into keys such as "UBlsRM" and "URangeMaxG".
static const char* const kChannels = "MRGB";
static const char* const kCurveChannels[4] = {"Master", "Red", "Green", "Blue"};
// Range letters of the balance and adjust keys; a letter's position is r, the slot within each
// group of three.
static const char* const kRanges = "HML";

// The current job's curves under job `index`.
static void WriteCurves(CfgBatch& out, const ScanJob* job, int index) {
  char base[64], text[16];
  for (int c = 0; c < kKnotChannels; ++c) {
    // At most kMaxKnots knots are written, even if the count holds more.
    const int count = job->knots.knotCount[c] <= kMaxKnots ? job->knots.knotCount[c] : static_cast<int>(kMaxKnots);
    snprintf(base, sizeof base, "U%sCurveKnotNumber%d", kCurveChannels[c], index);
    sprintf(text, "%d", count);
    out.Write("user", base, text);
    for (int k = 0; k < count; ++k) {
      // The knot index comes before the job index: knot 0 of job 2 is "UMasterCurveKnot0X2".
      snprintf(base, sizeof base, "U%sCurveKnot%dX%d", kCurveChannels[c], k, index);
      sprintf(text, "%d", job->knots.knotX[c][k]);
      out.Write("user", base, text);
      snprintf(base, sizeof base, "U%sCurveKnot%dY%d", kCurveChannels[c], k, index);
      sprintf(text, "%d", job->knots.knotY[c][k]);
      out.Write("user", base, text);
    }
  }
}

// With write set, stores the current job's curves under index in a batch of its own and answers
// the commit's result. Otherwise reads them. With no current job it answers 0.
int Cfg_CurveKnots(const char* path, int index, int write) {
  ScanJob* job = g_settings.currentJob;
  if (!job) return 0;
  char base[64];
  if (write) {
    CfgBatch out(path);
    WriteCurves(out, job, index);
    return out.Commit();
  }
  KnotBlock knots;
  // Knots are read into this local block and copied into the job only after every channel passes,
  // so a bad file leaves the job's curves untouched.
  memset(&knots, 0, sizeof knots);
  for (int c = 0; c < kKnotChannels; ++c) {
    snprintf(base, sizeof base, "U%sCurveKnotNumber%d", kCurveChannels[c], index);
    // A missing count reads as 2, so a file without curve keys yields the straight line from (0,0)
    // to (255,255).
    const int count = ReadInt("user", base, 2, path);
    if (count < 2 || count > kMaxKnots) return 0;
    knots.knotCount[c] = static_cast<uint8_t>(count);
    int previous = -1;
    for (int k = 0; k < count; ++k) {
      snprintf(base, sizeof base, "U%sCurveKnot%dX%d", kCurveChannels[c], k, index);
      // The first and last knots default to 0 and 255. A missing middle knot reads -1 and fails
      // the check below.
      const int x = ReadInt("user", base, k == 0 ? 0 : k == count - 1 ? 255 : -1, path);
      snprintf(base, sizeof base, "U%sCurveKnot%dY%d", kCurveChannels[c], k, index);
      const int y = ReadInt("user", base, k == 0 ? 0 : k == count - 1 ? 255 : -1, path);
      // X must stay in 0..255 and rise strictly from knot to knot; Y must stay in 0..255. X values
      // 0, 128, 128, 255 refuse the whole block.
      if (x < 0 || x > 255 || x <= previous || y < 0 || y > 255) return 0;
      previous = x;
      knots.knotX[c][k] = static_cast<uint8_t>(x);
      knots.knotY[c][k] = static_cast<uint8_t>(y);
    }
  }
  job->knots = knots;
  return 1;
}

// Sets the identity curve in every channel: two knots, the zeroed first at (0,0) and the second at
// (255,255).
static void ResetCurves(ScanJob* job) {
  memset(&job->knots, 0, sizeof job->knots);
  for (int c = 0; c < kKnotChannels; ++c) {
    job->knots.knotCount[c] = 2;
    job->knots.knotX[c][1] = 255;
    job->knots.knotY[c][1] = 255;
  }
}

// The scale keys, read by Cfg_LoadUserValues and once more by Cfg_LoadFile.
static void ReadScaleKeys(ScanJob* job, int i, const char* path) {
  job->scaleId = ReadIndexed("user", "UScaleId", i, SCALE_100, path);
  if (!IsScaleId(job->scaleId)) job->scaleId = SCALE_100;
  job->scaleX = ReadScale("UXScale", i, 1.0f, path);
  job->scaleY = ReadScale("UYScale", i, 1.0f, path);
  job->widthUnit = InRange(ReadIndexed("user", "UWidthUnitId", i, 0, path), 0, 6, 0);
  job->heightUnit = InRange(ReadIndexed("user", "UHeightUnitId", i, 0, path), 0, 6, 0);
}

// Fills the settings' current job from the [user] keys of job index. Cfg_LoadPreset passes 999 for
// files without a version. Answers 1 even without a current job, after the version check has run.
int Cfg_LoadUserValues(const char* path, int index, ScanSettings* settings) {
  ScanJob* job = settings ? settings->currentJob : nullptr;
  const int version = ReadInt("Zentro", "SettingVer", 0, path);
  // Every call updates g_lastSettingsCurrent, including each per-job call of a whole-file load.
  if (version >= kCurrentVersion) {
    g_lastSettingsCurrent = 1;
  } else {
    g_lastSettingsCurrent = 0;
    // Reading creates no file.
    if (FileExists(path)) WritePrivateProfileStringA("Zentro", "SettingVer", "0", path);
  }
  if (!job) return 1;
  const int i = index;
  // The channels in use default to the scan mode's highlight.
  const bool color = Job_IsColorMode() != 0;
  const int highlight = Job_GetDefaultHighlight();
  static const char* const kH[4] = {"UH_M", "UH_R", "UH_G", "UH_B"};
  static const char* const kS[4] = {"US_M", "US_R", "US_G", "US_B"};
  static const char* const kG[4] = {"UG_M", "UG_R", "UG_G", "UG_B"};
  for (int c = 0; c < 4; ++c) {
    // In colour mode the red, green and blue channels are in use; otherwise only master is.
    // Channels in use default to the mode's highlight, the others to 255.
    const bool inUse = color ? c != 0 : c == 0;
    job->highlight[c] = Clamp(ReadIndexed("user", kH[c], i, inUse ? highlight : 255, path), 0, 255);
  }
  for (int c = 0; c < 4; ++c) job->shadow[c] = Clamp(ReadIndexed("user", kS[c], i, 0, path), 0, 255);
  for (int c = 0; c < 4; ++c) {
    const int fallback = c == 0 ? Job_GetDefaultGamma() : 100;
    // A gamma of zero or below has no curve.
    job->gamma[c] = ReadIndexed("user", kG[c], i, fallback, path);
    if (job->gamma[c] <= 0) job->gamma[c] = fallback;
  }
  static const char* const kRes[9] = {"UCdpi1", "UCdpi2", "UCdpi3", "UClpi1", "UClpi2",
                                      "UClpi3", "UCdp21", "UCdp22", "UCdp23"};
  // Defaults repeat by k % 3: UCdpi1, UClpi1 and UCdp21 default to 50, the second key of each
  // group to 125, and the third to 250.
  static const int kResDefault[3] = {50, 125, 250};
  for (int k = 0; k < 9; ++k) {
    // A resolution must be positive.
    const int v = ReadIndexed("user", kRes[k], i, kResDefault[k % 3], path);
    job->customRes[k] = v > 0 ? v : kResDefault[k % 3];
  }
  job->threshold = Clamp(ReadIndexed("user", "UCnt", i, 128, path), 0, 255);
  // Brightness is held to -100..100, the range the ICAP_BRIGHTNESS row maps to 0..1000.
  job->brightness = Clamp(ReadIndexed("user", "UBrt", i, 0, path), -100, 100);
  char base[16];
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 3; ++r) {
      snprintf(base, sizeof base, "UBls%c%c", kChannels[c], kRanges[r]);
      // Channel c and range r share slot 3 * c + r: "UBlsGM" is c 2, r 1, slot 7.
      job->balance[3 * c + r] = ReadIndexed("user", base, i, 0, path);
    }
  }
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 3; ++r) {
      snprintf(base, sizeof base, "UAdj%c%c", kChannels[c], kRanges[r]);
      job->adjust[3 * c + r] = ReadIndexed("user", base, i, 0, path);
    }
  }
  // Saturation, hue and the three unsharp-mask values are taken as read, without a range test.
  job->saturation = ReadIndexed("user", "USat", i, 100, path);
  job->hue = ReadIndexed("user", "UHue", i, 0, path);
  // Read again by ReadJobOnlyKeys during a whole-file load, from the same keys.
  ReadScaleKeys(job, i, path);
  job->rotateFlip = InRange(ReadIndexed("user", "URotFlip", i, 0, path), 0, 7, 0);
  job->descreen = ReadIndexed("user", "UDsc", i, DESCREEN_NONE, path);
  if (!IsDescreen(job->descreen)) job->descreen = DESCREEN_NONE;
  job->filter = ReadIndexed("user", "UFlt", i, FILTER_NONE, path);
  if (!IsFilter(job->filter)) job->filter = FILTER_NONE;
  job->usmAmount = ReadIndexed("user", "UUSMAmt", i, 50, path);
  job->usmRadius = ReadIndexed("user", "UUSMRad", i, 10, path);
  job->usmThreshold = ReadIndexed("user", "UUSMThd", i, 0, path);
  job->colorMatch = Flag(ReadIndexed("user", "UMatch", i, 0, path), 0);
  job->autoAdjust = Flag(ReadIndexed("user", "UAAdj", i, 0, path), 0);
  job->scaleLock = Flag(ReadIndexed("user", "ULock", i, 1, path), 1);
  job->invert = Flag(ReadIndexed("user", "UInv", i, 0, path), 0);
  job->highBitDepth = Flag(ReadIndexed("user", "UMBit", i, 0, path), 0);
  job->autoLamp = Flag(ReadIndexed("user", "UAutoLamp", i, 1, path), 1);
  // Lamp levels are read only with the automatic lamp off; with it on, both are zeroed whatever
  // the file holds.
  if (job->autoLamp == 0) {
    job->calLamp = ReadIndexed("user", "UCalLamp", i, 128, path);
    job->scanLamp = ReadIndexed("user", "UScanLamp", i, 128, path);
  } else {
    job->calLamp = job->scanLamp = 0;
  }
  // A missing or refused curve block gives identity curves, not the job's previous ones.
  if (!Cfg_CurveKnots(path, i, 0)) ResetCurves(job);
  return 1;
}

// A source read from a file, tested against the device. `last` is set when
// the feeder holds paper: that job ends the load.
static int TestSource(int source, ScanSettings* settings, bool* last) {
  // The stored handle is narrowed to 32 bits for the device calls.
  const uint32_t handle = static_cast<uint32_t>(settings->deviceHandle);
  switch (source) {
    case SRC_TRANSMISSIVE:
    case SRC_NEGATIVE:
    case SRC_SLIDE_TRAY:
    case SRC_NEGATIVE_DEFAULT:
    case SRC_NEGATIVE_AGFA:
    case SRC_NEGATIVE_FUJI:
    case SRC_NEGATIVE_KODAK:
    case SRC_NEGATIVE_KONICA:
      // The length field is set before each status call on the shared status block.
      g_scanner.devStatus.length = sizeof(DevStatus);
      // Every film or transparency source needs a ready adapter; otherwise the job falls back to
      // SRC_REFLECTIVE.
      return Dev_IsAdapterReady(handle, &g_scanner.devStatus) ? source : SRC_REFLECTIVE;
    case SRC_FEEDER:
      g_scanner.devStatus.length = sizeof(DevStatus);
      if (!Dev_IsPaperInFeeder(handle, &g_scanner.devStatus)) return SRC_REFLECTIVE;
      *last = true;
      return SRC_FEEDER;
    // Unknown codes, and SRC_REFLECTIVE itself, give SRC_REFLECTIVE.
    default: return SRC_REFLECTIVE;
  }
}

// The part of a job's [user] keys only a whole-file load reads.
static void ReadJobOnlyKeys(ScanJob* job, int i, const char* path, bool readSource, ScanSettings* settings,
                            bool* last) {
  // These keys were already read through Cfg_LoadUserValues; the same values are read again.
  ReadScaleKeys(job, i, path);
  job->scanMode = ReadIndexed("user", "UScMd", i, MODE_RGB, path);
  if (!IsScanMode(job->scanMode)) job->scanMode = MODE_RGB;
  if (readSource) {
    const int source = ReadIndexed("user", "UOrg", i, SRC_REFLECTIVE, path);
    // The file's code is remembered even when TestSource replaces it.
    g_store.lastSource = source;
    // Without readSource, the job's source is left untouched.
    job->source = TestSource(source, settings, last);
  }
  job->dpiCode = ReadIndexed("user", "URes1", i, RES_DPI_300, path);
  if (!IsResolutionCode(job->dpiCode)) job->dpiCode = RES_DPI_300;
  job->lpiCode = ReadIndexed("user", "URes2", i, RES_LPI_100, path);
  if (!IsResolutionCode(job->lpiCode)) job->lpiCode = RES_LPI_100;
  job->thirdResCode = ReadIndexed("user", "URes3", i, RES_DPI_100, path);
  if (!IsResolutionCode(job->thirdResCode)) job->thirdResCode = RES_DPI_100;
  job->autoLamp = Flag(ReadIndexed("user", "UAutoLamp", i, 1, path), 1);
  if (job->autoLamp == 0) {
    job->calLamp = ReadIndexed("user", "UCalLamp", i, 128, path);
    job->scanLamp = ReadIndexed("user", "UScanLamp", i, 128, path);
  } else {
    job->calLamp = job->scanLamp = 0;
  }
  static const char* const kWheel[8] = {"UWheelMPtX", "UWheelMPtY", "UWheelRPtX", "UWheelRPtY",
                                        "UWheelGPtX", "UWheelGPtY", "UWheelBPtX", "UWheelBPtY"};
  for (int k = 0; k < 8; ++k) job->wheelPoints[k] = ReadIndexed("user", kWheel[k], i, 0, path);
  // With one lens or none, the lens choice is forced to 0.
  job->lensControl = Dev_LensCount() > 1 ? InRange(ReadIndexed("user", "ULenId", i, 0, path), 0, 2, 0) : 0;
  for (int c = 0; c < 4; ++c) {
    char key[16];
    snprintf(key, sizeof key, "URangeMax%c", kChannels[c]);
    job->outputHigh[c] = Clamp(ReadIndexed("user", key, i, 255, path), 0, 255);
    snprintf(key, sizeof key, "URangeMin%c", kChannels[c]);
    job->outputLow[c] = Clamp(ReadIndexed("user", key, i, 0, path), 0, 255);
  }
}

// Reads the frame, output folder and file options of job i from [job] into job itself.
static void ReadJobKeys(ScanJob* job, int i, const char* path) {
  // A frame is kept on the bed; an empty one is refused.
  const int w = AreaInch1200(kValScanAreaWidth), h = AreaInch1200(kValScanAreaHeight);
  RECT f;
  // The default frame spans 1 to 3 inches on each axis, in 1/1200 inch (1200 to 3600).
  f.left = ReadIndexed("job", "JFrmL", i, kBedUnitsPerInch, path);
  f.top = ReadIndexed("job", "JFrmT", i, kBedUnitsPerInch, path);
  f.right = ReadIndexed("job", "JFrmR", i, 3600, path);
  f.bottom = ReadIndexed("job", "JFrmB", i, 3600, path);
  // A bed size not yet known (0) allows any value up to 0x7FFF.
  f.left = Clamp(f.left, 0, w > 0 ? w : 0x7FFF);
  f.right = Clamp(f.right, 0, w > 0 ? w : 0x7FFF);
  f.top = Clamp(f.top, 0, h > 0 ? h : 0x7FFF);
  f.bottom = Clamp(f.bottom, 0, h > 0 ? h : 0x7FFF);
  // After clamping, a frame with no width or height is replaced: left 5000 with right 4000 gives
  // the default square of 1 to 3 inches.
  if (f.left >= f.right || f.top >= f.bottom)
    f = RECT{kBedUnitsPerInch, kBedUnitsPerInch, 3 * kBedUnitsPerInch, 3 * kBedUnitsPerInch};
  job->frame = f;

  char key[64], fallback[MAX_PATH + 2];
  DWORD n = GetCurrentDirectoryA(sizeof fallback - 1, fallback);
  // A failed or too-long current directory gives an empty fallback, which then becomes "\".
  if (n == 0 || n >= sizeof fallback - 1) fallback[0] = 0, n = 0;
  if (n == 0 || fallback[n - 1] != '\\') lstrcatA(fallback, "\\");
  Cfg_MakeKey(key, "JJPh", i);
  char directory[257];
  // The file's value may have up to 256 characters; job->directory keeps what fits.
  GetPrivateProfileStringA("job", key, fallback, directory, sizeof directory, path);
  lstrcpynA(job->directory, directory, sizeof job->directory);

  job->toFile = Flag(ReadIndexed("job", "JToF", i, 0, path), 0);
  // File types outside 0..5 give 1. JPEG quality (1..5, default 3) is read only for type 5, as
  // WriteJob writes it.
  job->fileType = InRange(ReadIndexed("job", "JFmt", i, 1, path), 0, 5, 1);
  if (job->fileType == 5) job->jpegQuality = InRange(ReadIndexed("job", "JJPGOpt", i, 3, path), 1, 5, 3);
  // The extension of the job name follows the file type just read.
  Job_SetExtension(job->name, job->fileType);
}

// Fills the [system] settings. The tool, preview size, preview dimensions and prescan state are
// reset, not read.
static void ReadSystemKeys(const char* path, ScanSettings* s) {
  // Only the low 16 bits are kept, as WriteSystemKeys writes them.
  s->portAddress = ReadInt("system", "IO_Address", 768, path) & 0xFFFF;
  static const char* const kGamma[4] = {"MGammaMaster", "MGammaRed", "MGammaGreen", "MGammaBlue"};
  for (int c = 0; c < 4; ++c) {
    const int v = ReadInt("system", kGamma[c], 160, path);
    s->monitorGamma[c] = v > 0 ? v : 160;
  }
  s->previewAlign = InRange(ReadInt("system", "PreviewAlign", 0, path), 0, 2, 0);
  const int document = ReadInt("system", "nDocumentType", 0, path);
  // Anything other than 0 or a command in CMD_PRESET1..CMD_PRESET1_AGAIN reads as 0.
  s->documentType = document == 0 || (document >= CMD_PRESET1 && document <= CMD_PRESET1_AGAIN) ? document : 0;
  s->unitCommand =
      InRange(ReadInt("system", "Unit", CMD_UNIT_INCH, path), CMD_UNIT_INCH, CMD_UNIT_POINT, CMD_UNIT_INCH);
  s->lampCommand = ReadInt("system", "Lamp", CMD_LAMP_AUTO, path);
  s->showRuler = Flag(ReadInt("system", "ShowRuler", 1, path), 1);
  s->sameMonitorGamma = Flag(ReadInt("system", "SameM_Gamma", 1, path), 1);
  s->wholeHistogram = Flag(ReadInt("system", "WholeHistogram", 0, path), 0);
  // The rotation state and mirrors the window showed when the file was
  // saved. The current job's code (URotFlip) decides the orientation; these
  // keys only choose which of the code's two forms the window shows, and a
  // file without them keeps the state as it is.
  g_store.rotation = InRange(ReadInt("system", "nSRotate", g_store.rotation, path), 0, 3, 0);
  // The fallback is the current state, so a missing key keeps it; a key outside 0 or 1 gives 0.
  g_store.flipHorizontal = Flag(ReadInt("system", "nFlipHorizontal", g_store.flipHorizontal, path), 0);
  g_store.flipVertical = Flag(ReadInt("system", "nFlipVertical", g_store.flipVertical, path), 0);
  // The prescan keys are in raw device pixels, the unit AreaRaw gives, not 1/1200 inch.
  const int w = AreaRaw(kValScanAreaWidth), h = AreaRaw(kValScanAreaHeight);
  RECT p;
  p.top = ReadInt("system", "PrescanTop", 0, path);
  p.left = ReadInt("system", "PrescanLeft", 0, path);
  // A missing bottom or right defaults to the bed's full height or width.
  p.bottom = ReadInt("system", "PrescanBottom", h, path);
  p.right = ReadInt("system", "PrescanRight", w, path);
  // The prescan area is held to the bed.
  p.left = Clamp(p.left, 0, w), p.right = Clamp(p.right, 0, w);
  p.top = Clamp(p.top, 0, h), p.bottom = Clamp(p.bottom, 0, h);
  s->prescanArea = p;

  s->toolMode = 0;
  // The factor follows the unit read: 2.54 for centimetres, 1 for every other unit.
  s->unitFactor = s->unitCommand == CMD_UNIT_CM ? 2.54f : 1.0f;
  s->previewSizeCommand = CMD_PREVIEW_MAX;
  s->previewWidth = AreaInch1200(kValScanAreaWidth);
  s->previewHeight = AreaInch1200(kValScanAreaHeight);
  s->prescanDone = 0;
}

// Loads a setting file into the job list; append adds its jobs, otherwise they replace the list.
// Answers 0 for null arguments, a declined conversion or a missing current job, and 1 otherwise.
int Cfg_LoadFile(const char* path, int append, ScanSettings* settings) {
  if (!path || !settings) return 0;
  // A file that does not exist reads as all defaults: there is nothing to
  // convert, so nothing is asked and nothing is written.
  const bool exists = FileExists(path);
  // An older file is converted only if the user agrees. No is the default button and returns
  // before anything is written or read.
  if (exists && ReadInt("Zentro", "SettingVer", 0, path) < kCurrentVersion) {
    if (Loc_MessageBox(g_uiHandles.mainWnd, kTxtMsgSettingFileOutOfDate, kTxtMsgWarning,
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDNO)
      return 0;
  }
  // The stamp comes before any job is read, so every Cfg_LoadUserValues call below sets
  // g_lastSettingsCurrent to 1.
  if (exists) WritePrivateProfileStringA("Zentro", "SettingVer", "300", path);

  int n = ReadInt("Zentro", "TotalJob", 1, path);
  // Counts below 1 or above kCfgMaxJobs are pinned: 0 reads one job.
  n = Clamp(n, 1, kCfgMaxJobs);
  // The system keys are applied on an append as well as on a replace.
  ReadSystemKeys(path, settings);

  const int countBefore = settings->jobCount;
  if (!settings->currentJob) Job_New(1);
  // Replacing with a multi-job file empties the list first. A one-job file is read into the
  // current job instead.
  if (!append && n > 1) {
    Job_FreeAll(0);
    int one = 1;
    UIValue_Set(kValJobCount, &one);
  }
  ScanJob* j0 = settings->currentJob;
  if (!j0) return 0;
  // The source is read, and tested against the device, only on a replace, and then only for a
  // multi-job file or a list that held at most one job.
  const bool readSource = !append && (n > 1 || countBefore <= 1);

  ScanJob* lastRead = nullptr;
  for (int i = 1; i <= n; ++i) {
    // An append or a multi-job file gets a new job for each index; a single-job replace reads into
    // the current job.
    ScanJob* job = append || n > 1 ? Job_New(0) : settings->currentJob;
    if (!job) break;
    // The order is [job] keys into job, then [user] keys through Cfg_LoadUserValues into the
    // settings' current job, then the remaining keys into job.
    ReadJobKeys(job, i, path);
    Cfg_LoadUserValues(path, i, settings);
    bool last = false;
    ReadJobOnlyKeys(job, i, path, readSource, settings, &last);
    lastRead = job;
    // A feeder job with paper ends the load; later jobs in the file are not read.
    if (last) break;
  }

  const bool feeder = lastRead && lastRead->source == SRC_FEEDER;
  // A feeder job sets the run mode to 1.
  if (feeder) settings->jobRunMode = 1;
  // j0, the current job from before the loop, is made current again.
  UIValue_Set(kValCurrentJob, &j0);
  UIValue_FollowJobOrientation();
  // J0 goes when the file's jobs replaced it, never when it is the job read.
  if (((!append && n > 1) || feeder) && lastRead != j0) Job_DeleteCurrent();
  // The job list window opens whenever the load may have left more than one job.
  if (append || n > 1) JobList_Open();
  JobList_Refresh(1);
  return 1;
}

// ---- writing ------------------------------------------------------------------

static void WriteIndexed(CfgBatch& out, const char* section, const char* base, int index, int v) {
  char key[64];
  Cfg_MakeKey(key, base, index);
  out.WriteInt(section, key, v);
}

// Two decimals are kept: 0.333 is written as "0.33".
static void WriteScale(CfgBatch& out, const char* base, int index, float v) {
  char key[64], text[64];
  Cfg_MakeKey(key, base, index);
  snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
  out.Write("user", key, text);
}

// A null right or bottom key leaves that edge unwritten, so the job list stores only its position.
static void WriteRect(CfgBatch& out, const char* const keys[4], const RECT& r) {
  out.WriteInt("system", keys[0], r.left);
  out.WriteInt("system", keys[1], r.top);
  if (keys[2]) out.WriteInt("system", keys[2], r.right);
  if (keys[3]) out.WriteInt("system", keys[3], r.bottom);
}

static void WritePlacement(CfgBatch& out) {
  // The full-screen client size is saved next to the window rectangles.
  out.WriteInt("system", "ScreenWidth", GetSystemMetrics(SM_CXFULLSCREEN));
  out.WriteInt("system", "ScreenHeight", GetSystemMetrics(SM_CYFULLSCREEN));
  // Windows that do not exist leave their keys as they were.
  RECT r;
  if (g_uiHandles.mainWnd && GetWindowRect(g_uiHandles.mainWnd, &r)) {
    static const char* const keys[4] = {"WndControlLeft", "WndControlTop", "WndControlRight", "WndControlBottom"};
    WriteRect(out, keys, r);
    out.Write("system", "WndControlMinimize", IsIconic(g_uiHandles.mainWnd) ? "1" : "0");
  }
  HWND jobList = JobList_Window();
  if (jobList && GetWindowRect(jobList, &r)) {
    static const char* const keys[4] = {"WndJobListLeft", "WndJobListTop", nullptr, nullptr};
    WriteRect(out, keys, r);
    out.Write("system", "WndJobListMinimize", IsIconic(jobList) ? "1" : "0");
  }
  HWND container = nullptr;
  UIValue_Get(kValPreviewContainer, &container);
  if (container && GetWindowRect(container, &r)) {
    static const char* const keys[4] = {"WndPreviewLeft", "WndPreviewTop", "WndPreviewRight", "WndPreviewBottom"};
    WriteRect(out, keys, r);
    out.Write("system", "WndJobListMaximize", IsZoomed(container) ? "1" : "0");
  }
}

// The window's current scan mode, resolution, document type and channel are first copied into
// settings, so the settings and the file agree.
static void WriteSystemKeys(CfgBatch& out, ScanSettings* s) {
  UIValue_Get(kValScanMode, &s->scanTypeCopy);
  UIValue_Get(kValResolution, &s->scanResolutionCopy);
  UIValue_Get(kValDocumentType, &s->documentType);
  UIValue_Get(kValChannel, &s->currentChannel);
  // Only the low 16 bits are written, as ReadSystemKeys reads them.
  out.WriteInt("system", "IO_Address", s->portAddress & 0xFFFF);
  static const char* const kGamma[4] = {"MGammaMaster", "MGammaRed", "MGammaGreen", "MGammaBlue"};
  for (int c = 0; c < 4; ++c) out.WriteInt("system", kGamma[c], s->monitorGamma[c]);
  out.WriteInt("system", "PreviewAlign", s->previewAlign);
  out.WriteInt("system", "ScanType", s->scanTypeCopy);
  out.WriteInt("system", "ScanResolution", s->scanResolutionCopy);
  out.WriteInt("system", "nDocumentType", s->documentType);
  out.WriteInt("system", "nColorChannel", s->currentChannel);
  out.WriteInt("system", "nSRotate", g_store.rotation);
  out.WriteInt("system", "nFlipHorizontal", g_store.flipHorizontal);
  out.WriteInt("system", "nFlipVertical", g_store.flipVertical);
  // The vertical flip value is also sent to the debugger output.
  char trace[48];
  snprintf(trace, sizeof trace, "%d", g_store.flipVertical);
  OutputDebugStringA("VID_FLIPROTATE_ID\n");
  OutputDebugStringA(trace);
  OutputDebugStringA("\n");
  out.WriteInt("system", "PreviewSize", s->previewSizeCommand);
  out.WriteInt("system", "Unit", s->unitCommand);
  out.WriteInt("system", "Lamp", s->lampCommand);
  out.WriteInt("system", "ShowRuler", s->showRuler);
  out.WriteInt("system", "SameM_Gamma", s->sameMonitorGamma);
  out.WriteInt("system", "WholeHistogram", s->wholeHistogram);
}

// Writes job i's [job] and [user] keys under the names the three readers take, so a saved job
// reloads into the same fields.
static void WriteJob(CfgBatch& out, const ScanJob* job, int i) {
  WriteIndexed(out, "job", "JFrmL", i, job->frame.left);
  WriteIndexed(out, "job", "JFrmT", i, job->frame.top);
  WriteIndexed(out, "job", "JFrmR", i, job->frame.right);
  WriteIndexed(out, "job", "JFrmB", i, job->frame.bottom);
  char key[64], text[sizeof job->directory];
  Cfg_MakeKey(key, "JJNm", i);
  // Bounded by the name's size; text is sized for the larger directory field.
  lstrcpynA(text, job->name, sizeof job->name);
  out.Write("job", key, text);
  Cfg_MakeKey(key, "JJPh", i);
  lstrcpynA(text, job->directory, sizeof job->directory);
  out.Write("job", key, text);
  WriteIndexed(out, "job", "JToF", i, job->toFile);
  WriteIndexed(out, "job", "JFmt", i, job->fileType);
  // The quality is written only for type 5, the only type for which it is read.
  if (job->fileType == 5) WriteIndexed(out, "job", "JJPGOpt", i, job->jpegQuality);

  static const char* const kH[4] = {"UH_M", "UH_R", "UH_G", "UH_B"};
  static const char* const kS[4] = {"US_M", "US_R", "US_G", "US_B"};
  static const char* const kG[4] = {"UG_M", "UG_R", "UG_G", "UG_B"};
  for (int c = 0; c < 4; ++c) WriteIndexed(out, "user", kH[c], i, job->highlight[c]);
  for (int c = 0; c < 4; ++c) WriteIndexed(out, "user", kS[c], i, job->shadow[c]);
  for (int c = 0; c < 4; ++c) WriteIndexed(out, "user", kG[c], i, job->gamma[c]);
  static const char* const kRes[9] = {"UCdpi1", "UCdpi2", "UCdpi3", "UClpi1", "UClpi2",
                                      "UClpi3", "UCdp21", "UCdp22", "UCdp23"};
  for (int k = 0; k < 9; ++k) WriteIndexed(out, "user", kRes[k], i, job->customRes[k]);
  WriteIndexed(out, "user", "UCnt", i, job->threshold);
  WriteIndexed(out, "user", "UBrt", i, job->brightness);
  char base[16];
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 3; ++r) {
      snprintf(base, sizeof base, "UBls%c%c", kChannels[c], kRanges[r]);
      WriteIndexed(out, "user", base, i, job->balance[3 * c + r]);
    }
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 3; ++r) {
      snprintf(base, sizeof base, "UAdj%c%c", kChannels[c], kRanges[r]);
      WriteIndexed(out, "user", base, i, job->adjust[3 * c + r]);
    }
  WriteIndexed(out, "user", "USat", i, job->saturation);
  WriteIndexed(out, "user", "UHue", i, job->hue);
  // The curves are those of the current job (the writer makes each job
  // current in turn).
  WriteCurves(out, job, i);
  WriteIndexed(out, "user", "UScaleId", i, job->scaleId);
  WriteScale(out, "UXScale", i, job->scaleX);
  WriteScale(out, "UYScale", i, job->scaleY);
  WriteIndexed(out, "user", "UWidthUnitId", i, job->widthUnit);
  WriteIndexed(out, "user", "UHeightUnitId", i, job->heightUnit);
  WriteIndexed(out, "user", "UScMd", i, job->scanMode);
  WriteIndexed(out, "user", "UOrg", i, job->source);
  WriteIndexed(out, "user", "URes1", i, job->dpiCode);
  WriteIndexed(out, "user", "URes2", i, job->lpiCode);
  WriteIndexed(out, "user", "URes3", i, job->thirdResCode);
  WriteIndexed(out, "user", "URotFlip", i, job->rotateFlip);
  WriteIndexed(out, "user", "UDsc", i, job->descreen);
  WriteIndexed(out, "user", "UFlt", i, job->filter);
  WriteIndexed(out, "user", "UUSMAmt", i, job->usmAmount);
  WriteIndexed(out, "user", "UUSMRad", i, job->usmRadius);
  WriteIndexed(out, "user", "UUSMThd", i, job->usmThreshold);
  WriteIndexed(out, "user", "UMatch", i, job->colorMatch);
  WriteIndexed(out, "user", "UAAdj", i, job->autoAdjust);
  WriteIndexed(out, "user", "ULock", i, job->scaleLock);
  WriteIndexed(out, "user", "UInv", i, job->invert);
  WriteIndexed(out, "user", "UMBit", i, job->highBitDepth);
  WriteIndexed(out, "user", "UAutoLamp", i, job->autoLamp);
  WriteIndexed(out, "user", "UCalLamp", i, job->calLamp);
  WriteIndexed(out, "user", "UScanLamp", i, job->scanLamp);
  static const char* const kWheel[8] = {"UWheelMPtX", "UWheelMPtY", "UWheelRPtX", "UWheelRPtY",
                                        "UWheelGPtX", "UWheelGPtY", "UWheelBPtX", "UWheelBPtY"};
  for (int k = 0; k < 8; ++k) WriteIndexed(out, "user", kWheel[k], i, job->wheelPoints[k]);
  WriteIndexed(out, "user", "ULenId", i, job->lensControl);
  for (int c = 0; c < 4; ++c) {
    char key2[16];
    snprintf(key2, sizeof key2, "URangeMax%c", kChannels[c]);
    WriteIndexed(out, "user", key2, i, job->outputHigh[c]);
    snprintf(key2, sizeof key2, "URangeMin%c", kChannels[c]);
    WriteIndexed(out, "user", key2, i, job->outputLow[c]);
  }
}

// Writes only the screen and window keys into path; a failed commit is ignored.
void Cfg_SavePlacement(const char* path) {
  CfgBatch out(path);
  WritePlacement(out);
  out.Commit();
}

void Cfg_WriteSettings(CfgBatch& out, int allJobs, ScanSettings* settings) {
  char product[64] = "";
  // String resource 2 of the resource module, or of the main module when there is none; it stays
  // empty if the string is missing.
  LoadStringA(g_resInstance ? g_resInstance : g_instance, 2, product, sizeof product);
  out.Write("Zentro", "Version", product);
  out.WriteInt("Zentro", "SettingVer", kCurrentVersion);
  int count = 0;
  if (allJobs) {
    for (ScanJob* job = g_jobList; job; job = job->next) ++count;
  }
  // All jobs with an empty list still writes 1, and the current job is then written as job 1.
  out.WriteInt("Zentro", "TotalJob", allJobs && count > 0 ? count : 1);
  WriteSystemKeys(out, settings);
  WritePlacement(out);
  ScanJob* current = settings->currentJob;
  if (allJobs && g_jobList) {
    // Each job is made current while it is written, for its curves; the
    // current job is put back afterwards without the window's refresh.
    int i = 1;
    // Jobs are numbered from 1 in list order, the indexes Cfg_LoadFile reads back.
    for (ScanJob* job = g_jobList; job; job = job->next, ++i) {
      settings->currentJob = job;
      WriteJob(out, job, i);
    }
    settings->currentJob = current;
  } else if (current) {
    WriteJob(out, current, 1);
  }
}

// Every key of the save goes into the file at once: a save cut off or
// refused leaves the file as it was, never a mix of two saves.
int Cfg_SaveFile(const char* path, int allJobs, ScanSettings* settings) {
  // Null arguments answer 1, as if there were nothing to save.
  if (!path || !settings) return 1;
  CfgBatch out(path);
  Cfg_WriteSettings(out, allJobs, settings);
  return out.Commit();
}

int Cfg_CommitReported(CfgBatch& out) {
  if (out.Commit()) return 1;
  // A failed commit shows the write-error box, owned by the focus window, and answers 0.
  Loc_MessageBox(GetFocus(), kTxtMsgErrorWriteFile, kTxtMsgError, MB_OK | MB_ICONHAND);
  return 0;
}

int Cfg_SaveFileReported(const char* path, int allJobs, ScanSettings* settings) {
  // Null arguments answer 1, as in Cfg_SaveFile; no message is shown.
  if (!path || !settings) return 1;
  CfgBatch out(path);
  Cfg_WriteSettings(out, allJobs, settings);
  return Cfg_CommitReported(out);
}

// ---- preferences ------------------------------------------------------------

namespace {
// One preference: its key, the Preferences field it fills, its fallback, and whether only 0 or 1
// is accepted.
struct PreferenceKey {
  const char* key;
  // A member pointer, applied to g_prefs in the load and save loops.
  int32_t Preferences::*field;
  int fallback;
  bool flag;
};
const PreferenceKey kPreferenceKeys[] = {
    {"KeepPreview", &Preferences::keepPreview, 1, true},
    {"KeepSetting", &Preferences::keepSetting, 1, true},
    {"ColorPreview", &Preferences::colorPreview, 1, true},
    {"AutoDetectFrame", &Preferences::autoDetectFrame, 0, true},
    {"PrevCurrentParam", &Preferences::prevCurrentParam, 0, true},
    {"PreviewRes", &Preferences::previewRes, 1, false},
    {"QualityScan", &Preferences::qualityScan, 1, true},
    {"EnableAuto", &Preferences::enableAuto, 0, true},
    {"AutoMode", &Preferences::autoMode, kTxtDlgAutoModeOff, false},
    {"AutoDeskew", &Preferences::autoDeskew, kTxtDlgAutoDeskewOff, false},
    {"AutoCrop", &Preferences::autoCrop, kTxtDlgAutoCropOff, false},
};
}  // namespace

void Cfg_LoadPreferences(void) {
  for (const PreferenceKey& k : kPreferenceKeys) {
    // Read from the [preference] section of CFG_WORKING_FILE. Flag keys outside 0 or 1 fall back;
    // the others are taken as read.
    const int v = ReadInt("preference", k.key, k.fallback, CFG_WORKING_FILE);
    g_prefs.*k.field = k.flag ? Flag(v, k.fallback) : v;
  }
}

void Cfg_SavePreferences(void) {
  CfgBatch out(CFG_WORKING_FILE);
  char text[16];
  for (const PreferenceKey& k : kPreferenceKeys) {
    // Written as unsigned decimal. All keys go in one batch, and a failed commit is ignored.
    sprintf(text, "%u", static_cast<unsigned>(g_prefs.*k.field));
    out.Write("preference", k.key, text);
  }
  out.Commit();
}

void Cfg_Save(ScanSettings* settings) {
  // A name of three characters or fewer counts as no file, so Save As is asked for instead. A
  // known file is saved with every job.
  if (strlen(g_store.settingsFileName) > 3) {
    Cfg_SaveFileReported(g_store.settingsFileName, 1, settings);
  } else {
    Cfg_SaveAsDialog(settings);
  }
}
