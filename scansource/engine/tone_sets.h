// The tone-table sets: four handles (master, red, green, blue) each.
#pragma once

#include "winhost/win32.h"

struct ToneTableSet {
  HGLOBAL table[4];
};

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

extern ToneTableSet g_toneSets[kToneSetCount];

int Img_BuildLevelsTables(ToneTableSet* set, const int highlight[4], const int shadow[4], const int gamma[4],
                          int count);
int Img_BuildOutputTables(int count, int enabled);
