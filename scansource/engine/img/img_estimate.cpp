// The automatic-gamma estimate from a histogram and the saturation boost
// applied to colour strips under automatic adjustment.
#include <math.h>

#include "tone_sets.h"

namespace {

// From `start`, adds bins to the running sum until it exceeds `threshold`;
// the bin where that happens, or 256. A walk that would start past the last
// bin ends where it starts.
int WalkTo(const uint32_t* histogram, int start, uint64_t threshold, uint64_t* sum) {
  int bin = start;
  while (bin < kToneEntries) {
    *sum += histogram[bin];
    // The sum carries over from earlier walks, so each threshold counts pixels from bin 0, not
    // from this walk's start.
    if (*sum > threshold) break;
    ++bin;
  }
  return bin;
}

// The power that takes the reference fraction to the bin's fraction: bin 64 against 0.25 gives
// log(0.251)/log(0.25), about 0.997; bin 0 has no logarithm and yields 10.
double Exponent(int bin, double reference) { return bin == 0 ? 10.0 : log(bin / 255.0) / log(reference); }

int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// A trapezoid over the hue circle: rising over 0-60, at m2 through 180, falling to 240, then at
// m1.
int HueToLevel(int h, int m1, int m2) {
  if (h >= 360) h -= 360;
  if (h < 0) h += 360;
  int v;
  if (h < 60) {
    v = m1 + (m2 - m1) * h / 60;
  } else if (h < 180) {
    v = m2;
  } else if (h < 240) {
    v = m1 + (m2 - m1) * (240 - h) / 60;
  } else {
    v = m1;
  }
  return Clamp255(v);
}

void BoostPixel(uint8_t* p, int rgbOrder) {
  // rgbOrder puts red first; otherwise red is the third byte and blue the first.
  uint8_t* pr = rgbOrder ? p : p + 2;
  uint8_t* pb = rgbOrder ? p + 2 : p;
  const int R = *pr, G = p[1], B = *pb;
  // Grey pixels stay as they are; this also keeps d, and mx+mn, above zero for the divisions
  // below.
  if (R == G && G == B) return;
  const int mx = R > G ? (R > B ? R : B) : (G > B ? G : B);
  const int mn = R < G ? (R < B ? R : B) : (G < B ? G : B);
  const int L = (mx + mn) / 2;
  const int d = mx - mn;
  int S = L <= 128 ? d * 100 / (mx + mn) : d * 100 / (510 - mx - mn);
  int H;
  if (mx == R) {
    H = (G - B) * 60 / d;
  } else if (mx == G) {
    H = (B - R) * 60 / d + 120;
  } else {
    H = (R - G) * 60 / d + 240;
  }
  if (H < 0) H += 360;
  if (H > 360) H -= 360;
  // Saturation rises by a quarter, 40 to 50, capped at 100.
  S += S / 4;
  if (S > 100) S = 100;
  const int m2 = L <= 128 ? L * (S + 100) / 100 : L + (255 - L) * S / 100;
  const int m1 = 2 * L - m2;
  *pr = static_cast<uint8_t>(Clamp255(HueToLevel(H + 120, m1, m2)));
  p[1] = static_cast<uint8_t>(Clamp255(HueToLevel(H, m1, m2)));
  *pb = static_cast<uint8_t>(Clamp255(HueToLevel(H - 120, m1, m2)));
}

}  // namespace

double Img_GammaFromHistogram(const uint32_t* histogram, int histograms) {
  (void)histograms;  // one histogram at every call
  uint64_t total = 0;
  for (int i = 0; i < kToneEntries; ++i) total += histogram[i];
  // The bins holding 24, 48 and 72 percent of all counted pixels.
  const uint64_t t24 = static_cast<uint64_t>(0.24 * static_cast<double>(total));
  const uint64_t t48 = static_cast<uint64_t>(0.48 * static_cast<double>(total));
  const uint64_t t72 = static_cast<uint64_t>(0.72 * static_cast<double>(total));
  uint64_t sum = 0;
  const int q24 = WalkTo(histogram, 0, t24, &sum);
  // Each walk begins after the bin where the last one stopped.
  const int q48 = WalkTo(histogram, q24 + 1, t48, &sum);
  const int q72 = WalkTo(histogram, q48 + 1, t72, &sum);
  const double a = Exponent(q48, 0.5);
  const double b = Exponent(q24, 0.25);
  const double g = Exponent(q72, 0.75);
  double result;
  // Both lower points give at least 1: a quarter above the smaller; a result over 2 is replaced by
  // 1.6.
  if (a >= 1.0 && b >= 1.0) {
    result = 1.25 * (a < b ? a : b);
  } else if (a >= 1.0) {
    result = 1.15 * a;
  } else if (b >= 1.0) {
    result = 1.15 * b;
  } else {
    // Neither lower point reaches 1: the 72 percent point alone picks 1.4 or 1.2.
    return g >= 1.0 ? 1.4 : 1.2;
  }
  return result > 2.0 ? 1.6 : result;
}

int Img_SharpenAndHue(uint8_t* pixels, const PixelBlock* block, const int switches[2], int* error) {
  if (error) *error = 0;
  // Error 2 marks a bit depth other than 8 or 24.
  if (!block || (block->bitsPerPixel != 8 && block->bitsPerPixel != 24)) {
    if (error) *error = 2;
    return 0;
  }
  // With the boost switch off, or fewer than three bytes a pixel, nothing changes and the call
  // still succeeds.
  if (!pixels || !switches || !switches[1] || block->bytesPerPixel < 3) return 1;
  for (int line = 0; line < block->lines; ++line) {
    // Lines start a stride apart, whatever their pixel bytes fill.
    uint8_t* p = pixels + static_cast<ptrdiff_t>(line) * block->stride;
    for (int x = 0; x < block->width; ++x, p += 3) BoostPixel(p, block->rgbOrder);
  }
  return 1;
}
