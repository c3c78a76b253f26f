// Stand-ins for the tone-table module until it lands: no tone tables exist
// until they are allocated at open, so there is nothing to build.
#include "tone_sets.h"

int Img_BuildLevelsTables(ToneTableSet* set, const int highlight[4], const int shadow[4], const int gamma[4],
                          int count) {
  return 0;
}

int Img_BuildOutputTables(int count, int enabled) { return 0; }

ToneTableSet g_toneSets[kToneSetCount];
