// The test image of the simulated scanner, as functions tests can compute.
//
// The bed is an 8-bit RGB image in pixels at the optical resolution R:
//     BedValue(X, Y, c, sheet) = (X / 8 + Y / 8 + 85 c + sheet) mod 256
// for channel c (0 red, 1 green, 2 blue). `sheet` is 0 on the flatbed and
// the transparency adapter; a feeder scan adds the number of the sheet being
// scanned (1 for the first sheet after the feeder was loaded), so that tests
// can tell sheets apart.
//
// A window (left, top, right, bottom in pixels at R; x and y dpi) delivers
// Pixels() x Lines() output pixels; output pixel (i, j) samples the bed at
//     X = left + i R / xdpi,  Y = top + j R / ydpi   (integer division).
// Per sample, in this order:
//   1. grey and three-pass modes take the channel of the window's channel
//      select (0x80 red, 0x40 green, 0x20 blue), else Luminance();
//   2. levels: grey uses the master pair, colour the master pair and then
//      the channel's own pair (ApplyLevels; 255/0 changes nothing);
//   3. with a gamma block: x = v << (input bits - 8), v = table[x] at the
//      block's output bits (colour: table c of three, or the only table);
//   4. the value is scaled to the window's bits per sample (ScaleBits).
// Line art is white (bit 1) where the grey value (steps 1 and 2) is at
// least the window's threshold; halftone where it is at least
// DitherThreshold(i, j). 1-bit lines are packed most significant bit first,
// unused bits 0. Samples above 8 bits are 16-bit little-endian words.
#pragma once

#include <cstdint>

namespace simscanner {

inline constexpr uint8_t BedValue(uint32_t x, uint32_t y, int channel, uint32_t sheet = 0) {
  return static_cast<uint8_t>((x / 8 + y / 8 + 85u * static_cast<uint32_t>(channel) + sheet) & 0xFFu);
}

inline constexpr uint8_t Luminance(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint8_t>((299u * r + 587u * g + 114u * b) / 1000u);
}

// (v - shadow) x 255 / (highlight - shadow), limited to 0..255. A pair whose
// highlight is not above its shadow changes nothing.
inline constexpr uint8_t ApplyLevels(uint8_t v, int highlight, int shadow) {
  if (highlight <= shadow || (highlight == 255 && shadow == 0)) return v;
  int out = (static_cast<int>(v) - shadow) * 255 / (highlight - shadow);
  return static_cast<uint8_t>(out < 0 ? 0 : out > 255 ? 255 : out);
}

// v of `from` bits to `to` bits, full scale to full scale: v (2^to - 1) / (2^from - 1).
inline constexpr uint32_t ScaleBits(uint32_t v, int from, int to) {
  if (from == to) return v;
  uint64_t maxFrom = (1ull << from) - 1, maxTo = (1ull << to) - 1;
  return static_cast<uint32_t>(v * maxTo / maxFrom);
}

// The halftone's 4 x 4 ordered dither: m x 16 + 8 for the Bayer index m.
inline constexpr int DitherThreshold(uint32_t i, uint32_t j) {
  constexpr int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return bayer[j & 3][i & 3] * 16 + 8;
}

// Output pixels and lines of a window, each at least 1:
//   P = (right - left) xdpi / R,  L = (bottom - top) ydpi / R.
inline constexpr uint32_t WindowSpan(int from, int to, uint32_t dpi, uint32_t optical) {
  if (optical == 0) return 1;
  int64_t span = static_cast<int64_t>(to) - from;
  if (span <= 0) return 1;
  uint64_t n = static_cast<uint64_t>(span) * dpi / optical;
  return n == 0 ? 1 : static_cast<uint32_t>(n);
}

// Bytes of one line of one pass: (P + 7) / 8 at 1 bit; P S for grey and
// three-pass colour; 3 P S for one-pass colour; S = (bits + 7) / 8.
inline constexpr uint32_t LineBytes(int colorMode, int bitsPerSample, uint32_t pixels) {
  if (colorMode == 0 || colorMode == 1) return (pixels + 7) / 8;
  uint32_t s = static_cast<uint32_t>(bitsPerSample + 7) / 8;
  return colorMode == 6 ? 3 * pixels * s : pixels * s;
}

// The bed position of output pixel i (or line j).
inline constexpr uint32_t BedPosition(int origin, uint32_t index, uint32_t dpi, uint32_t optical) {
  return static_cast<uint32_t>(origin) + (dpi == 0 ? 0 : static_cast<uint32_t>(uint64_t{index} * optical / dpi));
}

// The 8-bit sample a plain window (levels 255/0, no gamma block) delivers at
// output pixel (i, j): channel c (0..2) of a colour window, or for grey
// (c = -1) the channel of the window's channel select (0x80, 0x40, 0x20) or
// the luminance.
inline constexpr uint8_t ExpectedSample(int left, int top, uint32_t xdpi, uint32_t ydpi, uint32_t optical,
                                        uint8_t channelSelect, int c, uint32_t i, uint32_t j, uint32_t sheet = 0) {
  const uint32_t x = BedPosition(left, i, xdpi, optical), y = BedPosition(top, j, ydpi, optical);
  if (c < 0) c = channelSelect == 0x80 ? 0 : channelSelect == 0x40 ? 1 : channelSelect == 0x20 ? 2 : -1;
  if (c >= 0) return BedValue(x, y, c, sheet);
  return Luminance(BedValue(x, y, 0, sheet), BedValue(x, y, 1, sheet), BedValue(x, y, 2, sheet));
}

}  // namespace simscanner
