// Levels tables and the brightness scale.
#include <math.h>

#include "tone_sets.h"

int Img_BuildLevelsTable(HGLOBAL table, int highlight, int shadow, int gamma, int count) {
  if (count <= 0) return 0;
  // The block must hold `count` entries; a smaller one is refused rather
  // than written past its end.
  if (!table || GlobalSize(table) < static_cast<SIZE_T>(count) * sizeof(uint16_t)) return 0;
  uint16_t* entries = static_cast<uint16_t*>(GlobalLock(table));
  if (!entries) return 0;

  // Highlight and shadow are 16-bit quantities on the 0-255 scale; deeper
  // tables spread each level over its 4 or 16 steps.
  int hi = static_cast<uint16_t>(highlight);
  int lo = static_cast<uint16_t>(shadow);
  if (count == 4096) {
    hi = hi * 16 + 15;
    lo = lo * 16;
  } else if (count == 1024) {
    hi = hi * 4 + 3;
    lo = lo * 4;
  }

  const int last = count - 1;
  int result = 1;
  if (hi <= lo) {
    for (int i = 0; i < count; ++i) entries[i] = static_cast<uint16_t>(i);
    result = -1;
  } else {
    // Highlight and shadow may come from a setting file: every loop stays
    // inside the table whatever their values.
    const int shadowEnd = lo < last ? lo : last;
    for (int i = 0; i <= shadowEnd; ++i) entries[i] = 0;
    // A gamma of zero or below has no meaning; it is taken as no correction.
    const long double exponent = 100.0L / (gamma > 0 ? gamma : 100);
    const long double range = static_cast<long double>(hi - lo);
    const int rampEnd = hi - 1 < last ? hi - 1 : last;
    for (int l = lo + 1; l <= rampEnd; ++l) {
      long double v = last * powl((l - lo) / range, exponent) + 0.5L;
      if (v > last) v = last;
      entries[l] = static_cast<uint16_t>(static_cast<int>(v));
    }
    for (int i = hi; i < count; ++i) entries[i] = static_cast<uint16_t>(last);
  }
  GlobalUnlock(table);
  return result;
}

int Img_BuildLevelsTables(ToneTableSet* set, const int highlight[4], const int shadow[4], const int gamma[4],
                          int count) {
  for (int c = 0; c < 4; ++c) {
    if (Img_BuildLevelsTable(set->table[c], highlight[c], shadow[c], gamma[c], count) == 0) return 0;
  }
  return 1;
}

int Img_LevelToBrightness(int level) {
  int64_t b = (200 * static_cast<int64_t>(level) - 25600) / 255;
  if (b < -100) b = -100;
  if (b > 100) b = 100;
  return static_cast<int>(b);
}

int Img_BrightnessToLevel(int brightness) {
  const int64_t level = static_cast<int64_t>(brightness) * 255 / 200 + 128;
  if (level <= 0) return 1;
  if (level >= 256) return 255;
  return static_cast<int>(level);
}
