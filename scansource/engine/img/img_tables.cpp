// The ten tone-table sets and three histogram sets, and the tables built
// from the current job: the composite set, the output ramps and the
// negative-film device tables.
#include <string.h>

#include "command_ids.h"
#include "job_predicates.h"
#include "joblist.h"
#include "tone_sets.h"
#include "unit_codes.h"
#include "uivalue.h"
#include "dev_command.h"
#include "value_ids.h"
#include "dev/dev_scanner.h"
#include "img/tone_state.h"
#include "window_seam.h"

ToneTableSet g_toneSets[kToneSetCount];
HistogramSet g_histogramSets[kHistogramSetCount];

namespace {

// The four tables of a set, locked for the length of one build.
class LockedSet {
 public:
  explicit LockedSet(const ToneTableSet& set) : set_(set) {
    for (int c = 0; c < 4; ++c) {
      t_[c] = set_.table[c] ? static_cast<uint16_t*>(GlobalLock(set_.table[c])) : nullptr;
      if (!t_[c]) ok_ = false;
    }
  }
  ~LockedSet() {
    for (int c = 0; c < 4; ++c) {
      if (t_[c]) GlobalUnlock(set_.table[c]);
    }
  }
  LockedSet(const LockedSet&) = delete;
  LockedSet& operator=(const LockedSet&) = delete;

  bool ok() const { return ok_; }
  uint16_t* operator[](int c) const { return t_[c]; }

 private:
  ToneTableSet set_;
  uint16_t* t_[4] = {};
  bool ok_ = true;
};

// A table lookup by an entry of another table; entries are kept within
// 0..255, and a handle replaced through the value store cannot lead outside.
inline uint16_t At(const uint16_t* table, unsigned v) { return table[v < 255 ? v : 255]; }

void FillIdentity(uint16_t* table) {
  for (int i = 0; i < kToneEntries; ++i) table[i] = static_cast<uint16_t>(i);
}

void FreeHandle(HGLOBAL* h) {
  if (*h) GlobalFree(*h);
  *h = nullptr;
}

void FreeAll() {
  for (ToneTableSet& set : g_toneSets) {
    for (HGLOBAL& h : set.table) FreeHandle(&h);
  }
  for (HistogramSet& set : g_histogramSets) {
    for (HGLOBAL& h : set.table) FreeHandle(&h);
  }
}

// A quad of the current job, or `fallback` in every channel without one.
void ReadQuad(int id, int out[4], int fallback) {
  for (int c = 0; c < 4; ++c) out[c] = fallback;
  UIValue_Get(id, out);
}

int ReadInt(int id, int fallback) {
  int32_t v = fallback;
  UIValue_Get(id, &v);
  return v;
}

}  // namespace

int Img_AllocToneTables(void) {
  memset(g_toneSets, 0, sizeof g_toneSets);
  memset(g_histogramSets, 0, sizeof g_histogramSets);
  for (int c = 0; c < 4; ++c) {
    for (ToneTableSet& set : g_toneSets) {
      set.table[c] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kToneTableBytes);
      if (!set.table[c]) {
        FreeAll();
        return 0;
      }
    }
  }
  for (ToneTableSet& set : g_toneSets) {
    LockedSet t(set);
    if (!t.ok()) {
      FreeAll();
      return 0;
    }
    for (int c = 0; c < 4; ++c) FillIdentity(t[c]);
  }

  // Highlight 256 rather than 255: with a monitor gamma of 100 the last
  // entry is then 254.
  static const int kHighlight[4] = {256, 256, 256, 256};
  static const int kShadow[4] = {0, 0, 0, 0};
  Img_BuildLevelsTables(&g_toneSets[kToneMonitorGamma], kHighlight, kShadow, g_settings.monitorGamma, 256);

  for (int c = 0; c < 4; ++c) {
    for (HistogramSet& set : g_histogramSets) {
      set.table[c] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kHistogramBytes);
      if (!set.table[c]) {
        FreeAll();
        return 0;
      }
    }
  }
  Img_BuildOutputTables(256, 1);
  return 1;
}

int Img_FreeToneTables(void) {
  FreeAll();
  return 0;
}

int Img_ToneFlagsForScan(int forDisplay) {
  int flags;
  if (!UI_IsLineArt()) {
    flags = kToneFlagLevels | kToneFlagCurves | kToneFlagOutput;
  } else {
    flags = forDisplay ? kToneFlagLineArtBrightness : 0;
  }
  if (ReadInt(kValInvert, 0)) flags |= kToneFlagInvert;
  return flags;
}

int Img_BuildToneTables(int count, int flags, int levelsFlag) {
  LockedSet T(g_toneSets[kToneComposite]);
  if (!T.ok()) return 0;

  // 1. Base: identity, or reversed for an inverted job.
  for (int c = 0; c < 4; ++c) {
    for (int i = 0; i < kToneEntries; ++i) {
      T[c][i] = static_cast<uint16_t>((flags & kToneFlagInvert) ? count - 1 - i : i);
    }
  }

  // 2. Levels: the master first, then each colour channel's own.
  if (flags & kToneFlagLevels) {
    int highlight[4], shadow[4], gamma[4];
    ReadQuad(kValHighlight, highlight, 255);
    ReadQuad(kValShadow, shadow, 0);
    ReadQuad(kValGamma, gamma, 100);
    if (!levelsFlag) {
      // The scanner applies the job's highlight and shadow from the window
      // block; only the gammas are left to the tables.
      const int colourMode = UI_ColorModeOf(ReadInt(kValScanMode, MODE_RGB));
      const int first = (colourMode == 5 || colourMode == 6) ? 1 : 0;
      for (int c = first; c < 4; ++c) {
        highlight[c] = 255;
        shadow[c] = 0;
      }
    } else if (!Job_IsColorMode()) {
      for (int c = 1; c < 4; ++c) {
        highlight[c] = 255;
        shadow[c] = 0;
        gamma[c] = 100;
      }
    }
    Img_BuildLevelsTables(&g_toneSets[kToneLevels], highlight, shadow, gamma, 256);
    LockedSet L(g_toneSets[kToneLevels]);
    if (!L.ok()) return 0;
    for (int k = 0; k < kToneEntries; ++k) T[0][k] = At(L[0], T[0][k]);
    for (int c = 1; c < 4; ++c) {
      for (int k = 0; k < kToneEntries; ++k) T[c][k] = At(L[c], At(L[0], T[c][k]));
    }
  }

  // 3. Curves: each colour channel's curve first, then the master curve.
  if (flags & kToneFlagCurves) {
    KnotBlock knots;
    memset(&knots, 0, sizeof knots);
    UIValue_Get(kValKnots, &knots);
    bool any = false;
    for (int c = 0; c < kKnotChannels; ++c) {
      if (knots.knotCount[c] > 2) any = true;
    }
    if (any) {
      LockedSet C(g_toneSets[kToneCurves]);
      if (!C.ok()) return 0;
      Crv_Evaluate(C[0], knots, 0, 1);
      for (int k = 0; k < kToneEntries; ++k) T[0][k] = At(C[0], T[0][k]);
      for (int c = 1; c < 4; ++c) {
        Crv_Evaluate(C[c], knots, c, 1);
        for (int k = 0; k < kToneEntries; ++k) T[c][k] = At(C[0], At(C[c], T[c][k]));
      }
    }
  }

  // 4. Output levels.
  if (flags & kToneFlagOutput) {
    LockedSet O(g_toneSets[kToneOutputLevels]);
    if (!O.ok()) return 0;
    for (int k = 0; k < kToneEntries; ++k) T[0][k] = At(O[0], T[0][k]);
    for (int c = 1; c < 4; ++c) {
      for (int k = 0; k < kToneEntries; ++k) T[c][k] = At(O[0], At(O[c], T[c][k]));
    }
  }

  // 5. Line-art brightness: the threshold shifts by the brightness.
  if (flags & kToneFlagLineArtBrightness) {
    const int a = Img_BrightnessToLevel(ReadInt(kValBrightness, 0));
    for (int c = 0; c < 4; ++c) {
      for (int k = 0; k < kToneEntries; ++k) {
        const int v = T[c][k] - (255 - a);
        T[c][k] = static_cast<uint16_t>(v < -127 ? 0 : v < 129 ? v + 127 : 255);
      }
    }
  }
  return 1;
}

int Img_BuildOutputTables(int count, int enabled) {
  if (count < 2) return 0;
  int high[4], low[4];
  ReadQuad(kValOutputHigh, high, 255);
  ReadQuad(kValOutputLow, low, 0);
  ToneTableSet set = g_toneSets[kToneOutputLevels];
  {
    LockedSet O(set);
    if (!O.ok()) return 0;
    const int last = count - 1;
    for (int c = 0; c < 4; ++c) {
      int hi = enabled ? high[c] : 255;
      int lo = enabled ? low[c] : 0;
      // The range comes from a setting file: held within the table's levels
      // so that the ramp arithmetic cannot overflow.
      hi = hi < 0 ? 0 : hi > last ? last : hi;
      lo = lo < 0 ? 0 : lo > last ? last : lo;
      const float step = static_cast<float>(hi - lo) / static_cast<float>(last);
      for (int j = 0; j < kToneEntries; ++j) {
        const uint16_t v = static_cast<uint16_t>(static_cast<int>(j * step + 0.5f) + lo);
        O[c][j] = v > last ? static_cast<uint16_t>(last) : v;
      }
    }
  }
  UIValue_Set(kValToneOutputLevels, &set);
  return 1;
}

int Img_BuildDeviceTables(int applyComposite) {
  ToneTableSet a{}, b{};
  bool made = true;
  for (int c = 0; c < 4; ++c) {
    a.table[c] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kToneTableBytes);
    b.table[c] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kToneTableBytes);
    if (!a.table[c] || !b.table[c]) made = false;
  }
  ToneTableSet device = g_toneSets[kToneDeviceGamma];
  if (made) {
    // No film profile is applied: the film's highlight, shadow and gamma are
    // those of a plain inversion.
    int filmHighlight[4] = {255, 255, 255, 255}, filmShadow[4] = {0, 0, 0, 0}, filmGamma[4] = {100, 100, 100, 100};
    int idHighlight[4] = {255, 255, 255, 255}, idShadow[4] = {0, 0, 0, 0}, idGamma[4] = {100, 100, 100, 100};
    int* bHighlight = idHighlight;
    int* bShadow = idShadow;
    int* bGamma = idGamma;
    if (g_scanner.windowBlock.imageSource == 2) {  // batch order: the second stage takes the film values too
      bHighlight = filmHighlight;
      bShadow = filmShadow;
      bGamma = filmGamma;
    }
    if (!Job_IsColorMode()) {
      filmHighlight[0] = filmHighlight[2];
      filmShadow[0] = filmShadow[2];
      filmGamma[0] = filmGamma[2];
      bHighlight[0] = bHighlight[2];
      bShadow[0] = bShadow[2];
      bGamma[0] = bGamma[2];
    }
    Img_BuildLevelsTables(&a, filmHighlight, filmShadow, filmGamma, 256);
    Img_BuildLevelsTables(&b, bHighlight, bShadow, bGamma, 256);
    LockedSet A(a), B(b), D(device);
    if (A.ok() && B.ok() && D.ok()) {
      for (int c = 0; c < 4; ++c) {
        for (int j = 0; j < kToneEntries; ++j) D[c][j] = static_cast<uint16_t>(At(A[c], B[c][j]) ^ 0xFF);
      }
      if (applyComposite) {
        LockedSet T(g_toneSets[kToneComposite]);
        if (T.ok()) {
          for (int c = 0; c < 4; ++c) {
            for (int j = 0; j < kToneEntries; ++j) D[c][j] = At(T[c], D[c][j]);
          }
        }
      }
    }
  }
  for (int c = 0; c < 4; ++c) {
    if (a.table[c]) GlobalFree(a.table[c]);
    if (b.table[c]) GlobalFree(b.table[c]);
  }
  if (made) UIValue_Set(kValToneDeviceGamma, &device);
  return 1;
}
