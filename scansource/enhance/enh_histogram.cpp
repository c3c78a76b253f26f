// Histograms of the framed prescan, their statistics, the automatic levels,
// gamma and threshold derived from them, and the drawing of a histogram and
// of a channel's gradient bar.
#include <math.h>
#include <string.h>

#include <algorithm>

#include "command_ids.h"
#include "enhance.h"
#include "window_seam.h"
#include "text_ids.h"
#include "value_access.h"
#include "ui_windows.h"
#include "uivalue.h"
#include "value_ids.h"

// Per channel: 0 luminance, 1 red, 2 green, 3 blue, as Enh_ComputeHistogram passes them to
// Statistics.
HistogramStats g_histogramStats;

namespace {

// Locks a histogram block for one scope and unlocks it on destruction only if the lock succeeded;
// a null handle gives null data. Copying is deleted so the unlock happens once.
struct LockedTable {
  explicit LockedTable(HGLOBAL h) : handle(h), data(h ? static_cast<uint32_t*>(GlobalLock(h)) : nullptr) {}
  ~LockedTable() {
    if (data) GlobalUnlock(handle);
  }
  LockedTable(const LockedTable&) = delete;
  LockedTable& operator=(const LockedTable&) = delete;
  HGLOBAL handle;
  uint32_t* data;
};

// The count of level k of a cumulative table.
uint32_t CountAt(const uint32_t* t, int k) { return k == 0 ? t[0] : t[k] - t[k - 1]; }

// Takes raw counts, fills the channel's mean, deviation and median, then turns h into a cumulative
// table in place. Every other reader of the tables (percentages, auto levels, Otsu, drawing
// through CountAt) relies on that form, so the sums must be taken before the running total.
void Statistics(uint32_t* h, int channel) {
  // The sums are kept exact, so that a uniform frame has no deviation at all.
  uint64_t n = 0, sum = 0, squares = 0;
  for (uint64_t k = 0; k < 256; ++k) n += h[k], sum += k * h[k], squares += k * k * h[k];
  const double mean = n ? static_cast<double>(sum) / static_cast<double>(n) : 0.0;
  // Variance as the mean of squares minus the squared mean; rounding can leave it slightly
  // negative, which the deviation step turns into zero.
  const double variance = n ? static_cast<double>(squares) / static_cast<double>(n) - mean * mean : 0.0;
  for (int k = 1; k < 256; ++k) h[k] += h[k - 1];
  int median = 0;
  // First level whose running total exceeds half the pixels: counts of 4 at level 3 and 6 at level
  // 7 give n / 2 = 5 and totals 4 then 10, so the median is 7. An empty table leaves 0.
  for (int k = 0; k < 256; ++k)
    if (h[k] > n / 2) {
      median = k;
      break;
    }
  g_histogramStats.mean[channel] = static_cast<float>(mean);
  g_histogramStats.deviation[channel] = variance > 0 ? static_cast<float>(sqrt(variance)) : 0.0f;
  g_histogramStats.median[channel] = median;
}

// Scan modes counted as colour; a colour histogram also needs a DIB of more than 8 bits.
bool ColourScanMode() {
  const int mode = ValueInt(kValScanMode);
  return mode == MODE_RGB || mode == MODE_CMYK || mode == MODE_256COLOR || mode == MODE_12BIT_COLOR;
}

// Set while a control refresh re-applies the automatic adjustment: it runs
// inside setters of the value store, where no message box may open.
bool g_quiet = false;

// Histograms the framed part of the preview DIB into set 0 and writes results to the value store:
// a brightness for line art, otherwise highlight, shadow and gamma per channel. With the
// auto-adjust value off, the saved manual values are written instead of the computed ones. Returns
// 0 with no DIB, no frame or a failed histogram.
int AutoAdjust(const RECT* frame, bool keepManualFirst) {
  HGLOBAL dib = nullptr;
  UIValue_Get(kValPreviewDib, &dib);
  if (!dib || !frame) return 0;
  int bits = 0;
  // The header is locked only long enough to read the bit depth.
  if (const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib))) {
    bits = header->biBitCount;
    GlobalUnlock(dib);
  }
  const bool colour = bits > 8 && ColourScanMode();
  HistogramSet* set = &g_histogramSets[0];
  if (!Enh_ComputeHistogram(set, colour, dib, 0, *frame)) return 0;
  if (UI_IsLineArt()) {
    // Enh_OtsuBrightness overwrites b; the brightness is set only when the new value differs from
    // the stored one divided by 20.
    int b = ValueInt(kValBrightness) / 20;
    Enh_OtsuBrightness(set->table[0], 256, &b);
    if (b != ValueInt(kValBrightness) / 20) UIValue_Set(kValBrightness, &b);
    return 1;
  }
  int hi[4], sh[4], ga[4];
  UIValue_Get(kValHighlight, hi);
  UIValue_Get(kValShadow, sh);
  UIValue_Get(kValGamma, ga);
  if (colour) {
    // Negative sources get levels and gamma per colour channel; others share the widest highlight
    // and shadow over red, green and blue and one gamma from the luminance table, copied to all
    // three.
    if (Job_IsNegativeSource()) {
      for (int c = 1; c < 4; ++c) {
        Enh_AutoLevels(set->table[c], 256, &hi[c], &sh[c]);
        Enh_AutoGamma(set->table[c], 256, hi[c], sh[c], &ga[c]);
      }
    } else {
      // g starts from red's gamma, which stays if Enh_AutoGamma cannot compute one.
      int h = 255, s = 0, g = ga[1];
      Enh_AutoLevelsAll(set, 256, &h, &s);
      Enh_AutoGamma(set->table[0], 256, h, s, &g);
      for (int c = 1; c < 4; ++c) hi[c] = h, sh[c] = s, ga[c] = g;
    }
    // On a start with auto-adjust on, the store's current values are kept as the manual ones
    // before the computed ones overwrite them below.
    if (keepManualFirst && ValueInt(kValAutoAdjust)) {
      UIValue_Get(kValHighlight, g_manualHighlight);
      UIValue_Get(kValShadow, g_manualShadow);
      UIValue_Get(kValGamma, g_manualGamma);
    }
    hi[0] = 255, sh[0] = 0, ga[0] = 100;
  } else {
    Enh_AutoLevels(set->table[0], 256, &hi[0], &sh[0]);
    Enh_AutoGamma(set->table[0], 256, hi[0], sh[0], &ga[0]);
  }
  if (ValueInt(kValAutoAdjust)) {
    UIValue_Set(kValHighlight, hi);
    UIValue_Set(kValShadow, sh);
    UIValue_Set(kValGamma, ga);
  } else {
    UIValue_Set(kValHighlight, g_manualHighlight);
    UIValue_Set(kValShadow, g_manualShadow);
    UIValue_Set(kValGamma, g_manualGamma);
  }
  return 1;
}

}  // namespace

// Counts the area's pixels into the set's tables, luminance always and red, green and blue only
// for a 24-bit DIB with withColour, then Statistics leaves them cumulative. A missing or unusable
// DIB clears all four tables; an area with no pixels warns unless quiet and leaves the tables as
// they were. Returns 1 only when counting ran.
int Enh_ComputeHistogram(HistogramSet* set, int withColour, HGLOBAL dib, int whole, RECT area) {
  const auto clearTable = [set](int c) {
    LockedTable t(set->table[c]);
    if (t.data) memset(t.data, 0, kHistogramBytes);
  };
  if (!dib) {
    for (int c = 0; c < 4; ++c) clearTable(c);
    return 0;
  }
  auto* base = static_cast<const uint8_t*>(GlobalLock(dib));
  if (!base) {
    for (int c = 0; c < 4; ++c) clearTable(c);
    return 0;
  }
  // Every extent is checked against the block: a DIB read from disk may name
  // a colour table or rows that the block does not hold.
  const size_t blockSize = GlobalSize(dib);
  BITMAPINFOHEADER h{};
  if (blockSize >= sizeof h) memcpy(&h, base, sizeof h);
  const int64_t width = h.biWidth, height = h.biHeight;
  // Colour-table entries: biClrUsed if set, else 2^bits up to 8 bits, none for 24 bits.
  const int64_t colours = h.biClrUsed         ? static_cast<int64_t>(h.biClrUsed)
                          : h.biBitCount <= 8 ? (1ll << h.biBitCount)
                                              : 0;
  // Rows are padded to 4 bytes: width 10 at 24 bits gives (240 + 31) / 32 = 8 words, 32 bytes.
  const int64_t stride = ((width * h.biBitCount + 31) / 32) * 4;
  // Pixels are taken to follow the header and colour table directly.
  const int64_t offset = static_cast<int64_t>(h.biSize) + colours * 4;
  // Only positive heights pass, so rows are always read bottom-up, and only 8 and 24 bits are
  // counted.
  if (blockSize < sizeof h || h.biSize < 40 || width <= 0 || height <= 0 || h.biClrUsed > 65536 ||
      (h.biBitCount != 8 && h.biBitCount != 24) || offset + stride * height > static_cast<int64_t>(blockSize)) {
    GlobalUnlock(dib);
    for (int c = 0; c < 4; ++c) clearTable(c);
    return 0;
  }
  // An 8-bit DIB holds only one value per pixel, so only luminance is counted.
  if (h.biBitCount != 24) withColour = 0;
  int64_t left = 0, top = 0, right = width - 1, bottom = height - 1;
  if (!whole) {
    // The frame's corners arrive in scanner coordinates; after mapping they are clipped to the DIB
    // and used as inclusive bounds.
    POINT a{area.left, area.top}, b{area.right, area.bottom};
    Pvw_ScannerToDib(&a);
    Pvw_ScannerToDib(&b);
    left = std::max<int64_t>(a.x, 0);
    top = std::max<int64_t>(a.y, 0);
    right = std::min<int64_t>(b.x, width - 1);
    bottom = std::min<int64_t>(b.y, height - 1);
  }
  // Both spans must be at least one step, so a one-column or one-row area is rejected as empty.
  if (right - left <= 0 || bottom - top <= 0) {
    GlobalUnlock(dib);
    if (!g_quiet) Loc_MessageBox(GetFocus(), kTxtMsgNoImageInSelection, kTxtMsgWarning, 0);
    return 0;
  }
  // All four tables are locked even when only luminance is counted, but only the luminance one
  // must lock unless colour is counted.
  LockedTable lum(set->table[0]), red(set->table[1]), green(set->table[2]), blue(set->table[3]);
  if (!lum.data || (withColour && (!red.data || !green.data || !blue.data))) {
    GlobalUnlock(dib);
    return 0;
  }
  memset(lum.data, 0, kHistogramBytes);
  if (withColour) {
    memset(red.data, 0, kHistogramBytes);
    memset(green.data, 0, kHistogramBytes);
    memset(blue.data, 0, kHistogramBytes);
  }
  const uint8_t* bits = base + offset;
  for (int64_t y = top; y <= bottom; ++y) {
    // Rows are stored bottom-up, so y = 0 is the last row in the block.
    const uint8_t* row = bits + stride * (height - 1 - y);
    for (int64_t x = left; x <= right; ++x) {
      if (h.biBitCount == 8) {
        ++lum.data[row[x]];
      } else {
        // 24-bit pixels are in blue, green, red order.
        const uint8_t b = row[x * 3], g = row[x * 3 + 1], r = row[x * 3 + 2];
        if (withColour) ++red.data[r], ++green.data[g], ++blue.data[b];
        // The weights sum to 128, so >> 7 divides by it and white stays white: (255 * 128) >> 7 =
        // 255.
        ++lum.data[(b * 14 + r * 38 + g * 76) >> 7];
      }
    }
  }
  // Without colour the red, green and blue tables and their statistics keep what an earlier run
  // left.
  if (withColour) {
    Statistics(red.data, 1);
    Statistics(green.data, 2);
    Statistics(blue.data, 3);
  }
  Statistics(lum.data, 0);
  GlobalUnlock(dib);
  return 1;
}

// Share of pixels at or below level in set 0's cumulative table, whose last entry is the total; 0
// for a bad channel, an unlockable table or an empty one. Levels outside 0-255 clamp.
float Enh_HistogramPercentAt(int level, int channel) {
  if (channel < 0 || channel > 3) return 0;
  LockedTable t(g_histogramSets[0].table[channel]);
  if (!t.data || !t.data[255]) return 0;
  level = std::clamp(level, 0, 255);
  return static_cast<float>(t.data[level]) * 100.0f / static_cast<float>(t.data[255]);
}

// Draws one vertical line per pixel column up from the bottom. Without together only first is
// drawn, scaled by its own peak; with together the scale is the peak over red, green and blue, and
// first 0 draws all three while 1-3 draws that one against the common scale.
void Enh_DrawHistogram(HDC dc, int left, int top, int right, int bottom, HistogramSet* set, int first, int together) {
  // An empty pane has no scale.
  if (right <= left || bottom <= top || first < 0 || first > 3) return;
  bool draw[4] = {}, scale[4] = {};
  if (!together) {
    draw[first] = scale[first] = true;
  } else {
    for (int c = 1; c < 4; ++c) scale[c] = true;
    if (first)
      draw[first] = true;
    else
      draw[1] = draw[2] = draw[3] = true;
  }
  static const COLORREF colours[4] = {RGB(60, 60, 60), RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200)};
  uint32_t peak = 1;
  for (int c = 0; c < 4; ++c) {
    if (!scale[c]) continue;
    LockedTable t(set->table[c]);
    if (!t.data) continue;
    // Levels 0 and 255 are left out of the peak so counts at the extremes do not set the scale;
    // their columns are capped at the pane height instead. peak starts at 1 so the scale never
    // divides by zero.
    for (int k = 1; k < 255; ++k) peak = std::max(peak, CountAt(t.data, k));
  }
  const double vscale = static_cast<double>(bottom - top) / peak;
  // Levels per pixel: a 128-pixel pane gives 2, and each column shows the count of the first level
  // of its pair only.
  const double hscale = 256.0 / (right - left);
  for (int c = 0; c < 4; ++c) {
    if (!draw[c]) continue;
    LockedTable t(set->table[c]);
    if (!t.data) continue;
    HPEN pen = CreatePen(PS_SOLID, 1, colours[c]);
    HGDIOBJ old = SelectObject(dc, pen);
    for (int x = left; x < right; ++x) {
      const int level = std::min(255, static_cast<int>((x - left) * hscale));
      const uint32_t count = CountAt(t.data, level);
      int hgt = std::min(bottom - top, static_cast<int>(count * vscale));
      // A nonzero count keeps at least one pixel of height.
      if (count && !hgt) hgt = 1;
      MoveToEx(dc, x, bottom, nullptr);
      LineTo(dc, x, bottom - hgt);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
  }
}

// Clips 0.35% of the pixels at each end of a cumulative table. The highlight is one above the
// highest level below count - 1 whose total is at most 99.65% of n; the shadow is one below the
// first level from 1 whose total reaches 0.35%. With n = 1000, hi = 996 and lo = 3; a total first
// reaching 3 at level 20 gives shadow 19. A missing or empty table, or count outside 2-256, gives
// 255 and 0.
int Enh_AutoLevels(HGLOBAL cumulative, int count, int* highlight, int* shadow) {
  LockedTable t(cumulative);
  if (!t.data || count < 2 || count > 256) {
    *highlight = 255, *shadow = 0;
    return 1;
  }
  const uint32_t n = t.data[count - 1];
  if (!n) {
    *highlight = 255, *shadow = 0;
    return 1;
  }
  const uint32_t hi = static_cast<uint32_t>(static_cast<float>(n) * 0.9965f);
  const uint32_t lo = static_cast<uint32_t>(static_cast<float>(n) * 0.0035f);
  *highlight = 1;
  for (int k = count - 2; k >= 1; --k)
    if (t.data[k] <= hi) {
      *highlight = k + 1;
      break;
    }
  *shadow = count - 1;
  for (int k = 1; k < count; ++k)
    if (t.data[k] >= lo) {
      *shadow = k - 1;
      break;
    }
  return 1;
}

// The widest range over the three colour tables: the largest highlight and the smallest shadow.
int Enh_AutoLevelsAll(HistogramSet* set, int count, int* highlight, int* shadow) {
  int hi = 0, sh = 255;
  for (int c = 1; c < 4; ++c) {
    int h = 255, s = 0;
    Enh_AutoLevels(set->table[c], count, &h, &s);
    hi = std::max(hi, h);
    sh = std::min(sh, s);
  }
  *highlight = hi, *shadow = sh;
  return 1;
}

// Builds a levels tone table for highlight and shadow at gamma 100, moves each level's count to
// its mapped output level (capped at 255) and hands that remapped histogram to
// Img_GammaFromHistogram; the result times 100 is stored. Returns 0 in every case, and *gamma
// keeps the caller's value when no table is built.
int Enh_AutoGamma(HGLOBAL cumulative, int, int highlight, int shadow, int* gamma) {
  LockedTable t(cumulative);
  if (!t.data) return 0;  // *gamma keeps what the caller put there
  HGLOBAL block = nullptr;
  void* p = nullptr;
  if (!Mem_AllocGlobal(&block, &p, kToneTableBytes)) return 0;
  // Unlocked at once since Img_BuildLevelsTable takes the handle; once allocated, the block is
  // freed on every path.
  GlobalUnlock(block);
  if (Img_BuildLevelsTable(block, highlight, shadow, 100, 256) != 0) {
    if (const auto* table = static_cast<const uint16_t*>(GlobalLock(block))) {
      uint32_t remapped[256] = {};
      for (int k = 0; k < 256; ++k) remapped[std::min<int>(table[k], 255)] += CountAt(t.data, k);
      GlobalUnlock(block);
      *gamma = static_cast<int>(Img_GammaFromHistogram(remapped, 1) * 100);
    }
  }
  p = nullptr;
  Mem_FreeGlobal(&block, &p);
  return 0;
}

// Otsu's method on a cumulative table: omega and mu are the running probability and first moment
// up to the last occupied level, and the level with the largest between-class variance wins. Half
// the pixels at 0 and half at 255 give equal variance at levels 0 through 254, and the strict >
// keeps 0. An empty table gives 128.
int Enh_OtsuThreshold(HGLOBAL cumulative) {
  LockedTable t(cumulative);
  if (!t.data || !t.data[255]) return 128;
  int last = 0;
  for (int k = 255; k >= 1; --k)
    if (t.data[k] != t.data[k - 1]) {
      last = k;
      break;
    }
  const float n = static_cast<float>(t.data[255]);
  float omega[256], mu[256], w = 0, m = 0;
  for (int k = 0; k <= last; ++k) {
    const float p = static_cast<float>(CountAt(t.data, k)) / n;
    w += p;
    m += static_cast<float>(k) * p;
    omega[k] = w, mu[k] = m;
  }
  const float muT = mu[last];
  float best = 0;
  int threshold = -1;
  for (int k = 0; k <= last; ++k) {
    const float d = omega[k] * (1 - omega[k]);
    if (d == 0) continue;
    const float v = (muT * omega[k] - mu[k]) * (muT * omega[k] - mu[k]) / d;
    if (v > best) best = v, threshold = k;
  }
  // One single level (every variance 0) has no best split: the middle.
  return threshold < 0 ? 128 : threshold;
}

// The threshold is lowered by 15, inverted and clamped before conversion: threshold 128 gives
// level 142.
int Enh_OtsuBrightness(HGLOBAL cumulative, int, int* brightness) {
  *brightness = Img_LevelToBrightness(std::clamp(255 - (Enh_OtsuThreshold(cumulative) - 15), 0, 255));
  return 1;
}

int Enh_AutoAdjustFromPrescan(const RECT* frame) { return AutoAdjust(frame, false); }
int Enh_StartAutoAdjust(const RECT* frame) { return AutoAdjust(frame, true); }

// g_quiet is set only for this call, suppressing Enh_ComputeHistogram's warning.
int Enh_AutoAdjustQuietly(const RECT* frame) {
  g_quiet = true;
  const int done = AutoAdjust(frame, false);
  g_quiet = false;
  return done;
}

// Pointer x to level by rounding its offset in 256ths of the width: a strip from 0 to 128 with x =
// 64 gives 128.5, hence 128. Positions outside clamp to 0 or 255, and a zero-width strip gives 0.
int Enh_LevelFromSliderPos(RECT strip, int x) {
  const int w = strip.right - strip.left;
  if (w <= 0) return 0;
  // The right edge itself would be 256: levels end at 255.
  return std::clamp(static_cast<int>((x - strip.left) * 256.0 / w + 0.5), 0, 255);
}

void Enh_DrawGradientBar(HDC dc, RECT r, int channel) {
  // 65 bands, each 1/64 of the width less 2 pixels, at brightness 4k, the last capped at 255.
  const float step = static_cast<float>(r.right - r.left - 2) / 64;
  float x = static_cast<float>(r.left);
  int left = r.left;
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  for (int k = 0; k <= 64; ++k) {
    x += step;
    const int right = static_cast<int>(x);
    const int v = std::min(4 * k, 255);
    // Channels 1-3 ramp in their own colour, anything else in grey.
    const COLORREF c = channel == 1   ? RGB(v, 0, 0)
                       : channel == 2 ? RGB(0, v, 0)
                       : channel == 3 ? RGB(0, 0, v)
                                      : RGB(v, v, v);
    HBRUSH brush = CreateSolidBrush(c);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    // Each band is widened by a pixel on both sides so truncated edges leave no gap.
    Rectangle(dc, left - 1, r.top, right + 1, r.bottom);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    left = right;
  }
  SelectObject(dc, oldPen);
}

// A sunken frame (black top and left, white bottom and right) with the histogram drawn 2 pixels
// inside; channel doubles as together, so the master draws luminance alone and a colour channel is
// drawn against the common red, green and blue scale.
void Enh_DrawHistogramPane(HDC dc, RECT r, int channel) {
  HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
  MoveToEx(dc, r.left, r.bottom, nullptr);
  LineTo(dc, r.left, r.top);
  LineTo(dc, r.right, r.top);
  SelectObject(dc, GetStockObject(WHITE_PEN));
  MoveToEx(dc, r.left, r.bottom, nullptr);
  LineTo(dc, r.right, r.bottom);
  LineTo(dc, r.right, r.top);
  SelectObject(dc, old);
  Enh_DrawHistogram(dc, r.left + 2, r.top + 2, r.right - 2, r.bottom - 2, &g_histogramSets[0], channel, channel);
}
