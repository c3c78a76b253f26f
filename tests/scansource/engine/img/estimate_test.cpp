/*
 * Tests two tone helpers on small hand-built inputs with exact expected outputs. The first
 * estimates gamma from a 256-bin histogram. The second boosts saturation in pixel strips, and the
 * tests cover stride, channel order, the on/off switch, grey data and unsupported bit depths.
 * Img_GammaFromHistogram and Img_SharpenAndHue come in through tone_fixture.h.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <map>

#include "tone_fixture.h"

namespace {

std::vector<uint32_t> Histogram(const std::map<int, uint32_t>& bins) {
  std::vector<uint32_t> h(256, 0);
  for (const auto& [bin, count] : bins) h[bin] = count;
  return h;
}

// Each case must match within 1e-9. The cases cover a flat histogram, single spikes, a two-peak
// image, all white, all empty, and counts at the 32-bit maximum.
TEST(GammaEstimateTest, FromHistograms) {
  struct Case {
    const char* name;
    std::vector<uint32_t> histogram;
    double gamma;
  };
  const Case cases[] = {
      // Quartile bins 61, 122, 184: both exponents above 1, 1.25 x the smaller.
      {"flat", std::vector<uint32_t>(256, 1), 1.25 * (log(61 / 255.0) / log(0.25))},
      // Each walk takes at least one bin: bins 0, 1, 2, a product above 2.
      {"all black", Histogram({{0, 1000}}), 1.6},
      {"mid grey", Histogram({{150, 10}}), 1.4},
      {"dark grey", Histogram({{100, 10}}), 1.15 * (log(101 / 255.0) / log(0.5))},
      {"shadows and lights", Histogram({{40, 30}, {200, 70}}), 1.15 * (log(40 / 255.0) / log(0.25))},
      // The later walks start past the last bin and end where they start.
      {"all white", Histogram({{255, 5}}), 1.2},
      {"empty", std::vector<uint32_t>(256, 0), 1.2},
      {"large counts", Histogram({{0, 0xFFFFFFFFu}, {1, 0xFFFFFFFFu}}), 1.6},
  };
  // The second argument is 1 in every call.
  for (const Case& c : cases) {
    EXPECT_NEAR(Img_GammaFromHistogram(c.histogram.data(), 1), c.gamma, 1e-9) << c.name;
  }
  // The flat gamma works out to 1.25 × log(0.2392)/log(0.25) ≈ 1.25 × 1.0318 ≈ 1.2898. Times 100
  // and truncated, that gives 128.
  EXPECT_EQ(static_cast<int>(Img_GammaFromHistogram(std::vector<uint32_t>(256, 1).data(), 1) * 100), 128);
}

// Passed by the address of r as a three-byte pixel buffer. The defaulted == lets EXPECT_EQ compare
// all three channels at once.
struct Pixel {
  uint8_t r, g, b;
  bool operator==(const Pixel&) const = default;
};

// Fields in the order width, lines, bits, bytes per pixel, stride, rgbOrder. The trailing 100 is
// the same for every block.
PixelBlock Block(int width, int lines, int bits, int bytes, int stride, int rgbOrder) {
  return PixelBlock{width, lines, bits, bytes, stride, rgbOrder, 100};
}

// Equal channels stay unchanged. Coloured pixels spread away from their grey level, e.g.
// 200,100,100 becomes 210,90,90.
TEST(SaturationTest, BoostKeepsHueAndGrey) {
  struct Case {
    Pixel in, out;
  };
  const Case cases[] = {
      {{200, 100, 100}, {210, 90, 90}},  // light red: more saturated, same hue
      {{50, 100, 200}, {32, 94, 218}},   // dark blue
      {{128, 128, 128}, {128, 128, 128}}, {{0, 0, 0}, {0, 0, 0}}, {{255, 255, 255}, {255, 255, 255}},
      {{255, 0, 0}, {254, 0, 0}},  // full saturation: the lightness halving loses one level
  };
  for (const Case& c : cases) {
    Pixel p = c.in;
    // One 24-bit pixel of 3 bytes, with stride 3 and rgbOrder 1.
    const PixelBlock block = Block(1, 1, 24, 3, 3, 1);
    // Switches {0, 1} enable the boost. GreySwitchedOffAndBadDepths shows {1, 0} leaving a colour
    // pixel untouched.
    const int switches[2] = {0, 1};
    // Starts at -1 so that the next check proves the call wrote 0.
    int error = -1;
    EXPECT_EQ(Img_SharpenAndHue(&p.r, &block, switches, &error), 1);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(p, c.out) << int(c.in.r) << "," << int(c.in.g) << "," << int(c.in.b) << " -> " << int(p.r) << ","
                        << int(p.g) << "," << int(p.b);
  }
}

TEST(SaturationTest, StripsByStrideAndOrder) {
  // Two lines of two pixels with a padding byte per line; blue first.
  uint8_t strip[] = {100, 100, 200, 128, 128, 128, 0xEE, 100, 200, 50, 9, 9, 9, 0xEE};
  // Stride 7 is 2 pixels × 3 bytes + 1 padding byte, and rgbOrder 0 reads blue first. The first
  // pixel is the light red case and becomes 90,90,210. The second line holds the dark-blue values
  // in another channel order, and its result permutes the same way. The 9,9,9 grey and the 0xEE
  // padding bytes stay as they are.
  const PixelBlock block = Block(2, 2, 24, 3, 7, 0);
  const int switches[2] = {0, 1};
  int error = -1;
  ASSERT_EQ(Img_SharpenAndHue(strip, &block, switches, &error), 1);
  const uint8_t expected[] = {90, 90, 210, 128, 128, 128, 0xEE, 94, 218, 32, 9, 9, 9, 0xEE};
  EXPECT_EQ(memcmp(strip, expected, sizeof strip), 0);
}

// An 8-bit grey block with the boost on returns 1 and error 0. A colour block with the switches
// off returns 1. Neither changes the bytes.
TEST(SaturationTest, GreySwitchedOffAndBadDepths) {
  uint8_t pixels[] = {10, 200, 30, 40};
  const uint8_t original[] = {10, 200, 30, 40};
  int error = -1;
  const int on[2] = {0, 1}, off[2] = {1, 0};
  PixelBlock grey = Block(4, 1, 8, 1, 4, 1);
  EXPECT_EQ(Img_SharpenAndHue(pixels, &grey, on, &error), 1);
  EXPECT_EQ(error, 0);
  PixelBlock colour = Block(1, 1, 24, 3, 3, 1);
  EXPECT_EQ(Img_SharpenAndHue(pixels, &colour, off, &error), 1);
  EXPECT_EQ(memcmp(pixels, original, sizeof pixels), 0);
  // Depths 1, 16, 32 and 0 must each return 0 with error 2. The error is reset to 0 first, so the
  // 2 comes from this call.
  for (int bits : {1, 16, 32, 0}) {
    PixelBlock bad = Block(1, 1, bits, 3, 3, 1);
    error = 0;
    EXPECT_EQ(Img_SharpenAndHue(pixels, &bad, on, &error), 0) << bits;
    EXPECT_EQ(error, 2);
  }
  EXPECT_EQ(memcmp(pixels, original, sizeof pixels), 0);
}

}  // namespace
