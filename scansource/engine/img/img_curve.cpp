// The tone-curve spline: a cubic through the knots of one channel, evaluated
// into a 256-entry table at every input (full mode) or every fourth (fast
// mode, while a knot is dragged).
#include "tone_sets.h"

namespace {

// One row per interior knot: sub-diagonal, diagonal, super-diagonal and
// right-hand side. Row 0 is never written.
struct SplineRow {
  float a, b, c, d;
};
SplineRow g_spline[kMaxKnots + 1];

void WriteIdentity(uint16_t* table) {
  for (int i = 0; i < kToneEntries; ++i) table[i] = static_cast<uint16_t>(i);
}

}  // namespace

int Crv_Evaluate(uint16_t* table, KnotBlock knots, int channel, int full) {
  if (!table) return 0;
  if (channel < 0 || channel >= kKnotChannels) {
    WriteIdentity(table);
    return 0;
  }
  const int n = knots.knotCount[channel];
  const uint8_t* X = knots.knotX[channel];
  const uint8_t* Y = knots.knotY[channel];

  // Knot blocks come from setting files and curve files: a count beyond the
  // block, or inputs that do not rise from knot to knot, make no curve.
  bool degenerate = n < 2 || n > kMaxKnots;
  for (int i = 0; !degenerate && i + 1 < n; ++i) {
    if (X[i + 1] <= X[i]) degenerate = true;
  }

  int h[kMaxKnots + 1] = {};
  float s[kMaxKnots + 1] = {};
  float M[kMaxKnots + 1] = {};
  if (!degenerate) {
    for (int i = 0; i + 1 < n; ++i) {
      h[i] = X[i + 1] - X[i];
      s[i] = static_cast<float>(Y[i + 1] - Y[i]) / static_cast<float>(h[i]);
    }
    for (int r = 1; r <= kMaxKnots; ++r) g_spline[r] = SplineRow{};
    if (n >= 3) {
      g_spline[1] =
          SplineRow{0.0f, static_cast<float>(3 * h[0] + 2 * h[1]), static_cast<float>(h[1]), 6.0f * (s[1] - s[0])};
    }
    for (int r = 2; r <= n - 3; ++r) {
      g_spline[r] = SplineRow{static_cast<float>(h[r - 1]), static_cast<float>(2 * (h[r - 1] + h[r])),
                              static_cast<float>(h[r]), 6.0f * (s[r] - s[r - 1])};
    }
    if (n > 3) {
      g_spline[n - 2] = SplineRow{static_cast<float>(h[n - 3]), static_cast<float>(3 * h[n - 2] + 2 * h[n - 3]), 0.0f,
                                  6.0f * (s[n - 2] - s[n - 3])};
    }
    for (int r = 1; !degenerate && r <= n - 3; ++r) {
      if (g_spline[r].b == 0.0f) {
        degenerate = true;
        break;
      }
      const float f = g_spline[r + 1].a / g_spline[r].b;
      g_spline[r + 1].b -= f * g_spline[r].c;
      g_spline[r + 1].d -= f * g_spline[r].d;
    }
    // With two knots there is no interior row: the diagonal read here is
    // row 0's, which stays zero.
    if (!degenerate && g_spline[n - 2].b == 0.0f) degenerate = true;
    if (!degenerate) {
      M[n - 2] = g_spline[n - 2].d / g_spline[n - 2].b;
      for (int r = n - 3; r >= 1; --r) M[r] = (g_spline[r].d - g_spline[r].c * M[r + 1]) / g_spline[r].b;
      M[0] = 0.0f;
      M[n - 1] = 0.0f;
    }
  }
  if (degenerate) {
    WriteIdentity(table);
    return 0;
  }

  const int step = full ? 1 : 4;
  int x = 0;
  int k = 0;
  for (; x < kToneEntries - step; x += step) {
    int v;
    if (k >= n) {
      v = Y[n - 1];  // beyond the last knot
    } else if (x >= X[k]) {
      v = Y[k];
      ++k;
    } else if (k == 0) {
      v = Y[0];  // before the first knot
    } else {
      const float H = static_cast<float>(h[k - 1]);
      const float A = static_cast<float>(X[k] - x);
      const float B = static_cast<float>(x - X[k - 1]);
      const float a = A / H;
      const float b = B / H;
      float f = a * Y[k - 1] + b * Y[k] + (H / 6.0f) * ((a * a - 1.0f) * A * M[k - 1] + (b * b - 1.0f) * B * M[k]);
      if (f < 0.0f) f = 0.0f;
      if (f > 255.0f) f = 255.0f;
      v = static_cast<int>(f);
    }
    for (int i = 0; i < step; ++i) table[x + i] = static_cast<uint16_t>(v);
  }
  // The inputs past the last step take the last knot's output, as every
  // input beyond the last knot does: a curve that ends below white (a
  // falling curve from a curve file) keeps its end.
  for (; x < kToneEntries; ++x) table[x] = Y[n - 1];
  return 1;
}
