// The tone-table sets, made at open and freed at close. The engine's modules
// fill and apply them; the window reaches them by their value ids (7400-7408,
// 7431) through the value store.
#pragma once

#include "tone_sets.h"

extern ToneTableSet g_toneSets[kToneSetCount];
