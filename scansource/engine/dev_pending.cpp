// Stand-ins for tone-table and preview entries that have not landed yet.
// Each goes as soon as its owner's version exists.
#include "dev_pending.h"

// Weak, so that the real entry takes the place of each without a second
// definition.
#define PENDING __attribute__((weak))
#include "unit_codes.h"
#include "uivalue.h"

PENDING int Img_BrightnessToLevel(int brightness) {
  const int level = brightness * 255 / 200 + 128;
  if (level <= 0) return 1;
  if (level >= 256) return 255;
  return level;
}

PENDING int Img_ToneFlagsForScan(int forDisplay) {
  int flags = 0x481;
  if (UI_IsLineArt()) flags = forDisplay ? 0x40000 : 0;
  int invert = 0;
  UIValue_Get(7224, &invert);
  if (invert) flags |= 4;
  return flags;
}

PENDING int Img_BuildToneTables(int, int, int) { return 1; }

PENDING int Img_BuildDeviceTables(int) { return 1; }

// Zero until the scan window builds its rulers.
PENDING unsigned short g_viewDpi;
