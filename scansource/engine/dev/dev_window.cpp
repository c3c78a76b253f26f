// The blocks that program a scan: the scan-size request, the window block
// with its options and file blocks, and the gamma block.
#include <string.h>

#include "command_ids.h"
#include "dev_blocks.h"
#include "dev_command.h"
#include "pvw_coords.h"
#include "job_predicates.h"
#include "joblist.h"
#include "tone_sets.h"
#include "uivalue.h"
#include "cfg/uivalue_internal.h"
#include "unit_codes.h"
#include "value_access.h"
#include "value_ids.h"
#include "dev/dev_scanner.h"
#include "img/tone_state.h"
#include "cfg/uivalue_state.h"
#include "window_seam.h"
#include "window_hooks.h"

static uint16_t U16(long v) { return static_cast<uint16_t>(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v); }

static bool IsFileRun(void) { return g_scanner.runKind == kRunFromBatchFile || g_scanner.runKind == kRunFromTempFile; }

// The batch file of a one-pass batch holds the bed as the device sees it:
// each job's own levels and tones apply once, when it is read back. Film
// is the exception: its inversion comes from the device gamma set, which
// only a scan from the device can apply.
static bool IsRawBatchWrite(bool negative) { return g_scanner.runKind == kRunBatchFileWrite && !negative; }

static bool IsNegative(const ScanJob* job) { return UI_SourceCodeOf(job->source) == QX_SOURCE_NEGATIVE; }

// The job's inversion as it takes effect: off with colour matching or high
// bit depth, reversed for the application class that asks for it.
static bool Inverted(const ScanJob* job) { return UIV_Invert(job) != 0; }

// A 1/1200-inch coordinate in pixels at the optical resolution.
static long ToDevicePixels(long v) {
  const int r = Dev_OpticalResolution();
  return r == kBedUnitsPerInch ? v : v * r / kBedUnitsPerInch;
}

int Dev_BuildSizeRequest(ScanSizeRequest* request, ScanJob* job) {
  memset(request, 0, sizeof *request);
  request->length = sizeof(ScanSizeRequest);
  if (!job) return 0;
  int mode = UI_ColorModeOf(job->scanMode);
  // A batch or temporary file holds the three channels interleaved.
  if (mode == QX_MODE_COLOR_3PASS && IsFileRun()) mode = QX_MODE_COLOR;
  request->colorMode = static_cast<uint8_t>(mode);
  request->bitsPerSample = static_cast<uint8_t>(UI_BitDepthOf(mode));
  int x = 0, y = 0;
  UI_GetOutputDpi(&x, &y, job, 1);
  request->xResolution = U16(x);
  request->yResolution = U16(y);

  long left = ToDevicePixels(job->frame.left), top = ToDevicePixels(job->frame.top);
  long right = ToDevicePixels(job->frame.right), bottom = ToDevicePixels(job->frame.bottom);
  const long w = Dev_Caps().areaWidth, h = Dev_Caps().areaHeight;
  if (w > 0 && right > w - 1) right = w - 1;
  if (h > 0 && bottom > h - 1) bottom = h - 1;
  const int lens = UI_LensOf();
  if (lens == 2 && ValueInt(kValLensControl) != 1) {
    // The high-power lens has its own origin on the bed.
    const long ox = Dev_Caps().lens2OriginX, oy = Dev_Caps().lens2OriginY;
    left -= ox, right -= ox, top -= oy, bottom -= oy;
  }
  // A frame off the bed (a damaged setting file) is held at its edge rather
  // than wrapping round the 16-bit fields.
  request->left = U16(left);
  request->top = U16(top);
  request->right = U16(right);
  request->bottom = U16(bottom);
  request->lens = static_cast<uint8_t>(lens);
  return 1;
}

static int SendSizeRequest(ScanSizeRequest* request, ScanSizeReply* reply) {
  memset(reply, 0, sizeof *reply);
  if (!g_scanner.cmdEntries.command) return -1;
  g_scanner.devStatus.length = sizeof(DevStatus);
  return g_scanner.cmdEntries.command(static_cast<uint32_t>(g_settings.deviceHandle), QX_CMD_SCAN_SIZE, request, reply,
                                      &g_scanner.devStatus);
}

// The eight window levels and whether the tone tables must carry the job's
// own highlight and shadow instead.
static int FillLevels(ScanWindowBlock* w, const ScanJob* job, int mode) {
  uint16_t* lv = w->levels;
  const int pass = mode == QX_MODE_COLOR_3PASS ? 4 - g_scanner.windowPassesLeft : 0;  // 1 red, 2 green, 3 blue
  for (int c = 0; c < 4; ++c) {
    int from = 0;
    if (Job_IsColorMode() && mode != QX_MODE_COLOR_3PASS)
      from = c;
    else if (mode == QX_MODE_COLOR_3PASS)
      from = pass >= 1 && pass <= 3 ? pass : 1;
    lv[2 * c] = U16(job->highlight[from]);
    lv[2 * c + 1] = U16(job->shadow[from]);
  }
  const bool negative = IsNegative(job);
  if (g_scanner.runKind == kRunBatchOrder || IsFileRun() || IsRawBatchWrite(negative) || (Inverted(job) && !negative)) {
    for (int c = 0; c < 4; ++c) lv[2 * c] = 255, lv[2 * c + 1] = 0;
    return 1;
  }
  if (negative) {
    if (Job_IsColorMode()) {
      lv[0] = 255, lv[1] = 0;
      for (int c = 1; c < 4; ++c) lv[2 * c] = U16(job->highlight[c]), lv[2 * c + 1] = U16(job->shadow[c]);
    } else {
      lv[0] = U16(job->highlight[2]), lv[1] = U16(job->shadow[2]);
      for (int c = 1; c < 4; ++c) lv[2 * c] = 255, lv[2 * c + 1] = 0;
    }
    return 1;
  }
  return 0;
}

static uint8_t ChannelIndexOf(int channel) {
  switch (channel) {
    case QX_CHANNEL_RED: return 1;
    case QX_CHANNEL_GREEN: return 2;
    case QX_CHANNEL_BLUE: return 3;
    default: return 0;
  }
}

int Dev_GammaInputBits(void) {
  const int depth = Dev_Caps().inputDepthBits;
  return depth & QX_INPUT_12BIT ? 12 : depth & QX_INPUT_10BIT ? 10 : 8;
}

static int GammaOutputBits(const ScanJob* job) {
  if (!job->highBitDepth) return 8;
  const int flags = Dev_Caps().outputDepthFlags;
  return flags & QX_OUTPUT_12BIT ? 12 : flags & QX_OUTPUT_10BIT ? 10 : 8;
}

// The levels tables at the device's input depth: 2^bits entries per channel,
// each 0 .. 2^bits - 1. Returns false when a table cannot be had.
static bool BuildInputLevels(HGLOBAL tables[4], const ScanJob* job, int bits, int levelsFlag, int mode) {
  const int count = 1 << bits;
  for (int c = 0; c < 4; ++c) {
    tables[c] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(count) * 2);
    if (!tables[c]) return false;
    uint16_t* t = static_cast<uint16_t*>(GlobalLock(tables[c]));
    if (!t) return false;
    for (int i = 0; i < count; ++i) t[i] = static_cast<uint16_t>(i);
    GlobalUnlock(tables[c]);
  }
  // A negative source keeps the identity: its film tables are in the tone set.
  if (IsNegative(job)) return true;
  int highlight[4], shadow[4], gamma[4];
  for (int c = 0; c < 4; ++c) highlight[c] = job->highlight[c], shadow[c] = job->shadow[c], gamma[c] = job->gamma[c];
  if (!levelsFlag) {
    // The window carries the job's highlight and shadow.
    for (int c = 1; c < 4; ++c) highlight[c] = 255, shadow[c] = 0;
    if (mode != QX_MODE_COLOR) highlight[0] = 255, shadow[0] = 0;
  }
  ToneTableSet set;
  for (int c = 0; c < 4; ++c) set.table[c] = tables[c];
  Img_BuildLevelsTables(&set, highlight, shadow, gamma, count);
  return true;
}

HGLOBAL Dev_BuildGammaBlock(WindowRoot* root, DeviceInfo* info, ScanJob* job, int levelsFlag) {
  (void)info;  // the descriptor is the one the device last sent (g_scanner.deviceCaps)
  if (root) root->gamma = 0;
  if (!job) return nullptr;
  const ScanWindowBlock* window = static_cast<const ScanWindowBlock*>(WhToken_ToPointer(root ? root->window : 0));
  if (!window) window = &g_scanner.windowBlock;
  const int mode = window->colorMode;
  const int tables = mode == QX_MODE_COLOR ? 3 : 1;
  const uint8_t index = ChannelIndexOf(window->channel);
  const int inBits = Dev_GammaInputBits();
  const int outBits = GammaOutputBits(job);
  const int entries = 1 << inBits;
  const int entryBytes = outBits > 8 ? 2 : 1;

  const ToneTableSet& tone = g_toneSets[IsNegative(job) && !IsFileRun() ? kToneDeviceGamma : kToneComposite];
  const uint16_t* t[4] = {};
  bool ok = true;
  for (int c = 0; c < 4; ++c) {
    t[c] = tone.table[c] ? static_cast<const uint16_t*>(GlobalLock(tone.table[c])) : nullptr;
    if (!t[c]) ok = false;
  }
  HGLOBAL levels[4] = {};
  const uint16_t* l[4] = {};
  if (ok && inBits > 8) {
    ok = BuildInputLevels(levels, job, inBits, levelsFlag, mode);
    for (int c = 0; ok && c < 4; ++c) {
      l[c] = static_cast<const uint16_t*>(GlobalLock(levels[c]));
      if (!l[c]) ok = false;
    }
  }

  HGLOBAL block = nullptr;
  if (ok) block = GlobalAlloc(GMEM_MOVEABLE, 8 + static_cast<SIZE_T>(tables) * entries * entryBytes);
  uint8_t* p = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
  if (p) {
    GammaBlock header = {8, static_cast<uint8_t>(tables), index, static_cast<uint8_t>(inBits),
                         static_cast<uint8_t>(outBits)};
    memcpy(p, &header, sizeof header);
    uint8_t* out = p + sizeof header;
    const bool backwards = Inverted(job) && !IsNegative(job);
    const int shift = inBits - 8;
    const int scale = 1 << shift;
    for (int k = 0; k < tables; ++k) {
      const int channel = tables == 3 ? k + 1 : index;
      const uint16_t* tc = t[channel];
      for (int x = 0; x < entries; ++x) {
        uint32_t value;
        if (inBits == 8) {
          value = tc[x] & 0xFFu;
        } else {
          const int at = backwards ? entries - 1 - x : x;
          // Master levels first, then the channel's own.
          uint32_t y = l[0][at];
          if (channel != 0) y = l[channel][y < static_cast<uint32_t>(entries) ? y : entries - 1];
          if (y >= static_cast<uint32_t>(entries)) y = entries - 1;
          const uint32_t i = y >> shift;
          const uint32_t f = y - (i << shift);
          const uint32_t above = i + 1 < 255 ? i + 1 : 255;
          value = tc[above] * f + tc[i] * (scale - f);
          if (outBits == 8) value /= scale;
        }
        if (entryBytes == 1) {
          *out++ = static_cast<uint8_t>(value);
        } else {
          *out++ = static_cast<uint8_t>(value >> 8);
          *out++ = static_cast<uint8_t>(value);
        }
      }
    }
    if (root) root->gamma = WhToken_FromPointer(p);
  } else if (block) {
    GlobalFree(block);
    block = nullptr;
  }

  for (int c = 0; c < 4; ++c) {
    if (t[c]) GlobalUnlock(tone.table[c]);
    if (l[c]) GlobalUnlock(levels[c]);
    if (levels[c]) GlobalFree(levels[c]);
  }
  return block;
}

void Dev_FreeGammaBlock(WindowRoot* root, HGLOBAL block) {
  if (root) root->gamma = 0;
  if (!block) return;
  GlobalUnlock(block);
  GlobalFree(block);
}

int Dev_BuildScanWindow(WindowRoot* root, ScanSettings* settings, ScanJob* job, HGLOBAL* gammaOut) {
  if (gammaOut) *gammaOut = nullptr;
  if (!root) root = &g_scanner.windowRoot;
  root->gamma = 0;
  if (!job) return 0;
  (void)settings;
  ScanSizeRequest request;
  Dev_BuildSizeRequest(&request, job);
  const int mode = request.colorMode;
  const int bits = request.bitsPerSample;
  const bool negative = IsNegative(job);

  ScanWindowBlock* w = &g_scanner.windowBlock;
  memset(w, 0, sizeof *w);
  w->length = sizeof(ScanWindowBlock);
  w->lens = request.lens;
  w->source = static_cast<uint8_t>(UI_SourceCodeOf(job->source));
  w->colorMode = job->scanMode == MODE_HALFTONE ? QX_MODE_HALFTONE : request.colorMode;
  if (mode == QX_MODE_COLOR_3PASS) {
    w->channel = g_scanner.windowPassesLeft == 2   ? QX_CHANNEL_GREEN
                 : g_scanner.windowPassesLeft == 1 ? QX_CHANNEL_BLUE
                                                   : QX_CHANNEL_RED;
  } else {
    w->channel = static_cast<uint8_t>(UI_ChannelSelectOf(job->scanMode));
  }
  w->bitsPerSample = request.bitsPerSample;
  w->xResolution = request.xResolution;
  w->yResolution = request.yResolution;
  w->left = request.left;
  w->top = request.top;
  w->right = request.right;
  w->bottom = request.bottom;
  w->one23 = 1;
  w->max24 = 255;
  w->threshold = U16(job->threshold);
  int brightness = job->brightness;
  if (mode == QX_MODE_LINEART && Inverted(job)) brightness = -brightness;
  w->brightness = U16(Img_BrightnessToLevel(brightness));
  const int levelsFlag = FillLevels(w, job, mode);
  w->one46 = 1;
  w->quality = g_scanner.runKind == kRunPrescan ? 0 : g_prefs.qualityScan == 0 ? 3 : 2;
  if (!job->autoLamp) {
    int lamp = ((job->calLamp + 100) * 256) / 200;
    lamp = lamp < 1 ? 1 : lamp > 255 ? 255 : lamp;
    w->lamp = static_cast<uint16_t>(lamp);
    w->lampInverse = static_cast<uint16_t>(256 - lamp);
  }
  w->imageSource = g_scanner.runKind == kRunBatchOrder ? 2 : IsFileRun() ? 1 : 0;
  w->depthCode = job->scanMode == MODE_16GRAY || job->scanMode == MODE_12BIT_COLOR ? 4 : 8;
  if (g_scanner.runKind == kRunBatchOrder && !Job_DiffersFromNext(job)) {
    const ScanJob* next = Job_NextInBatch(job);
    if (next) w->nextTop = U16(ToDevicePixels(next->frame.top));
  }
  w->one57 = 1;

  ScanOptionsBlock* o = &g_scanner.optionsBlock;
  memset(o, 0, sizeof *o);
  o->length = sizeof(ScanOptionsBlock);
  if (bits >= 8) {
    o->filter = static_cast<uint16_t>(UI_FilterCodeOf(job->filter));
    if (o->filter == 6) o->unsharpAmount = U16(job->usmAmount);
    o->screenRuling = U16(UI_DescreenLpiOf(job->descreen));
  }
  if (g_scanner.runKind == kRunPrescan) {
    ScanSizeReply reply;
    if (SendSizeRequest(&request, &reply) == 0)
      o->prescanWidth = U16((static_cast<long>(reply.bytesPerLine) * g_viewDpi + 1023) >> 10);
  }
  if (IsFileRun()) {
    g_scanner.fileBlock.length = sizeof(ScanFileBlock);
    o->fileBlock = WhToken_FromPointer(&g_scanner.fileBlock);
  }

  root->length = sizeof(WindowRoot);
  root->version = 1000;
  root->window = WhToken_FromPointer(w);
  root->options = WhToken_FromPointer(o);

  // The gamma block: above 1 bit, never from a file nor into the raw batch
  // file, and for a prescan only where the preview must show the film or the
  // current settings.
  const bool wanted = bits > 1 && !IsFileRun() && !IsRawBatchWrite(negative) &&
                      (g_scanner.runKind != kRunPrescan || negative || g_prefs.prevCurrentParam);
  const bool accepted = Dev_Caps().gammaFlags & QX_GAMMA_ACCEPTED;
  g_scanner.hostToneMap = (wanted && !accepted) || g_scanner.runKind == kRunFromBatchFile ? 1 : 0;
  const bool build = wanted && accepted;

  int flags = Img_ToneFlagsForScan(0);
  if (build && (Dev_Caps().inputDepthBits & (QX_INPUT_10BIT | QX_INPUT_12BIT)) && !negative) {
    // The gamma block applies levels and inversion at the device's depth.
    flags &= ~1;
    if (Inverted(job)) flags &= ~4;
  }
  Img_BuildOutputTables(256, g_scanner.runKind == kRunFromTempFile ? 0 : 1);
  Img_BuildToneTables(256, flags, levelsFlag);
  if (negative && w->imageSource != 1) Img_BuildDeviceTables(1);

  if (build) {
    HGLOBAL gamma = Dev_BuildGammaBlock(root, &g_scanner.deviceInfo, job, levelsFlag);
    if (gammaOut)
      *gammaOut = gamma;
    else
      Dev_FreeGammaBlock(root, gamma);
  }
  return 1;
}
