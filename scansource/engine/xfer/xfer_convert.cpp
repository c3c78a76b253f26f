// The strip reader's sample converters: 24-bit colour to 3-3-2 palette
// indices and to 12 bits a pixel, 16-bit samples to 8 bits, 8-bit grey to
// 4 bits. The diffusing ones keep one error row per channel; entry x + 1 of
// a row holds the error at column x of the line before, so that the columns
// either side of every pixel exist.
#include "xfer.h"

namespace {

const uint8_t kLevel8[8] = {0, 36, 73, 109, 146, 182, 219, 255};
const uint8_t kLevel4[4] = {0, 85, 170, 255};

int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Walks one line of one channel: `value(x, correction)` gives the channel's
// corrected sample and returns its error.
template <typename F>
void DiffuseLine(int* row, int pixels, F value) {
  int left = 0, upLeft = 0;
  for (int x = 0; x < pixels; ++x) {
    const int up = row[x + 1], upRight = row[x + 2];
    const int error = value(x, upRight + 4 * left + 2 * upLeft + up);
    upLeft = up;
    row[x + 1] = error;
    left = error;
  }
}

}  // namespace

void Xfer_Convert332(uint8_t* destination, int pixels, int lines, const uint8_t* source, int* errors[3]) {
  for (int line = 0; line < lines; ++line) {
    const uint8_t* in = source + static_cast<size_t>(line) * pixels * 3;
    uint8_t* out = destination + static_cast<size_t>(line) * pixels;
    for (int x = 0; x < pixels; ++x) out[x] = 0;
    for (int c = 0; c < 3; ++c) {
      DiffuseLine(errors[c], pixels, [&](int x, int sum) {
        const int v = Clamp255(in[3 * x + c] + sum * 2 / 16);
        int palette;
        if (c == 0) {
          out[x] = static_cast<uint8_t>(out[x] | (v & 0xE0));
          palette = kLevel8[v >> 5];
        } else if (c == 1) {
          out[x] = static_cast<uint8_t>(out[x] | ((v >> 5) << 2));
          palette = kLevel8[v >> 5];
        } else {
          out[x] = static_cast<uint8_t>(out[x] | (v >> 6));
          palette = kLevel4[v >> 6];
        }
        return v - palette;
      });
    }
  }
}

void Xfer_Pack444(uint8_t* destination, int pixels, int lines, const uint8_t* source) {
  const size_t outLine = static_cast<size_t>(pixels) * 3 / 2;
  for (int line = 0; line < lines; ++line) {
    const uint8_t* in = source + static_cast<size_t>(line) * pixels * 3;
    uint8_t* out = destination + line * outLine;
    int x = 0;
    for (; x + 1 < pixels; x += 2, in += 6, out += 3) {
      out[0] = static_cast<uint8_t>((in[0] & 0xF0) | (in[1] >> 4));
      out[1] = static_cast<uint8_t>((in[2] & 0xF0) | (in[3] >> 4));
      out[2] = static_cast<uint8_t>((in[4] & 0xF0) | (in[5] >> 4));
    }
    // An odd last pixel keeps what fits in the line: its red and green.
    if (x < pixels) out[0] = static_cast<uint8_t>((in[0] & 0xF0) | (in[1] >> 4));
  }
}

// One 16-bit sample (up to 10 bits) to 8 bits; returns the new error.
static int ReduceSample(int sample, int sum, uint8_t* out) {
  const int t = sample + sum / 8;
  const int v = Clamp255(t / 4);
  *out = static_cast<uint8_t>(v);
  return t - 4 * v;
}

void Xfer_Reduce16To8Rgb(uint8_t* destination, int pixels, int lines, const uint8_t* source, int* errors[3]) {
  for (int line = 0; line < lines; ++line) {
    const uint8_t* in = source + static_cast<size_t>(line) * pixels * 6;
    uint8_t* out = destination + static_cast<size_t>(line) * pixels * 3;
    // Pixel by pixel, all three channels: a pixel's output bytes lie before
    // the input words of every later pixel, so the reduction may run in place.
    int left[3] = {0, 0, 0}, upLeft[3] = {0, 0, 0};
    for (int x = 0; x < pixels; ++x) {
      for (int c = 0; c < 3; ++c) {
        int* row = errors[c];
        const int up = row[x + 1], upRight = row[x + 2];
        const int sample = in[6 * x + 2 * c] | (in[6 * x + 2 * c + 1] << 8);
        const int error = ReduceSample(sample, upRight + 4 * left[c] + 2 * upLeft[c] + up, &out[3 * x + c]);
        upLeft[c] = up;
        row[x + 1] = error;
        left[c] = error;
      }
    }
  }
}

void Xfer_Reduce16To8Gray(uint8_t* destination, int samples, int lines, const uint8_t* source, int* errors) {
  for (int line = 0; line < lines; ++line) {
    const uint8_t* in = source + static_cast<size_t>(line) * samples * 2;
    uint8_t* out = destination + static_cast<size_t>(line) * samples;
    DiffuseLine(errors, samples,
                [&](int x, int sum) { return ReduceSample(in[2 * x] | (in[2 * x + 1] << 8), sum, &out[x]); });
  }
}

void Xfer_Pack4BitGray(uint8_t* destination, int samples, int lines, const uint8_t* source) {
  const size_t outLine = static_cast<size_t>(samples) / 2;
  for (int line = 0; line < lines; ++line) {
    const uint8_t* in = source + static_cast<size_t>(line) * samples;
    uint8_t* out = destination + line * outLine;
    for (size_t i = 0; i < outLine; ++i) out[i] = static_cast<uint8_t>((in[2 * i] & 0xF0) | (in[2 * i + 1] >> 4));
  }
}
