// The tone-table sets, the histogram sets and the arithmetic that fills them:
// levels, curves, output ramps, negative film, the composite set, the
// brightness scale, the gamma estimate and the saturation boost.
#pragma once

#include <stdint.h>

#include "records.h"
#include "winhost/win32.h"

// Four handles (master, red, green, blue) of moveable blocks, each a table
// of 256 unsigned 16-bit entries indexed by an 8-bit sample.
struct ToneTableSet {
  HGLOBAL table[4];
};

// Four handles (luminance or master, red, green, blue) of 256 unsigned
// 32-bit counts each.
struct HistogramSet {
  HGLOBAL table[4];
};

enum { kToneEntries = 256, kToneTableBytes = kToneEntries * 2, kHistogramBytes = kToneEntries * 4 };

// The ten sets in the order of their value ids 7400-7408 and 7431.
enum ToneSetIndex {
  kToneComposite,     // 7400
  kToneLevels,        // 7401
  kToneSpare7402,     // 7402
  kToneMonitorGamma,  // 7403
  kToneCurves,        // 7404
  kToneSpare7405,     // 7405
  kToneDeviceGamma,   // 7406
  kToneOutputLevels,  // 7407
  kToneColorMatch,    // 7408
  kToneSpare7431,     // 7431
  kToneSetCount
};

enum { kHistogramSetCount = 3 };

// Flags of Img_BuildToneTables.
enum {
  kToneFlagLevels = 0x1,
  kToneFlagInvert = 0x4,
  kToneFlagCurves = 0x80,
  kToneFlagOutput = 0x400,
  kToneFlagLineArtBrightness = 0x40000,
};

// The tone sets themselves are the engine's (img/tone_state.h); the window
// reaches them by their value ids 7400-7408 and 7431. The histogram sets,
// g_histogramSets, are declared in window_seam.h.

// Made at open, freed at close.
int Img_AllocToneTables(void);
int Img_FreeToneTables(void);

// The composite set 7400 from the current job.
int Img_BuildToneTables(int count, int flags, int levelsFlag);
int Img_ToneFlagsForScan(int forDisplay);
int Img_UpdateDisplayPalette(void);
int Img_BuildOutputTables(int count, int enabled);
int Img_BuildDeviceTables(int applyComposite);

// A levels table of `count` entries (256, 1024 or 4096) in the block `table`.
int Img_BuildLevelsTable(HGLOBAL table, int highlight, int shadow, int gamma, int count);
int Img_BuildLevelsTables(ToneTableSet* set, const int highlight[4], const int shadow[4], const int gamma[4],
                          int count);

int Img_LevelToBrightness(int level);
int Img_BrightnessToLevel(int brightness);

// The tone curve of channel `channel` of the knot block into a 256-entry table.
int Crv_Evaluate(uint16_t* table, KnotBlock knots, int channel, int full);

double Img_GammaFromHistogram(const uint32_t* histogram, int histograms);

// A block of pixel lines for Img_SharpenAndHue.
struct PixelBlock {
  int32_t width;
  int32_t lines;
  int32_t bitsPerPixel;
  int32_t bytesPerPixel;
  int32_t stride;
  int32_t rgbOrder;
  int32_t strength;
};

// switches[0] is the sharpening switch (no sharpening stage exists; the engine
// passes 0), switches[1] the saturation boost.
int Img_SharpenAndHue(uint8_t* pixels, const PixelBlock* block, const int switches[2], int* error);
