/*
 * Tests in-place strip operations on strips built by hand. These cover the seven orientation
 * changes in every pixel layout, inversion, cropping, and tone-table lookup by layout. The pixel
 * unit for a layout follows from both job->scanMode and the colour mode passed in, so each test
 * sets scanMode before calling. Strip gives every byte a distinct value, so torn or reordered
 * pixels show as mismatches. ToneLineTest fills four composite tables with different curves, so
 * each expected byte shows which table it went through.
 */
#include <gtest/gtest.h>

#include "command_ids.h"
#include "img/img_line.h"
#include "joblist.h"
#include "tone_fixture.h"
#include "dev/dev_scanner.h"

namespace {

class LineTest : public ToneTest {
 protected:
  // The negative-film test changes g_scanner.runKind. Restoring kRunPrescan keeps later tests from
  // inheriting that value.
  void TearDown() override {
    g_scanner.runKind = kRunPrescan;
    ToneTest::TearDown();
  }
};

// The layouts that reach the orientations: the pixel unit each gives.
struct Layout {
  const char* name;
  int scanMode, colourMode, unit;
};
// Colour mode 6 gives unit 3 under RGB, 4 under CMYK and 1 under the palette mode. Colour mode 5
// gives 1 even with RGB.
const Layout kLayouts[] = {
    {"8-bit grey", MODE_GRAY, 2, 1},          {"24-bit RGB", MODE_RGB, 6, 3},        {"32-bit CMYK", MODE_CMYK, 6, 4},
    {"palette indexes", MODE_256COLOR, 6, 1}, {"one pass of three", MODE_RGB, 5, 1},
};

// A strip of pixel ids, each pixel `unit` bytes: id x 16 + byte index, so
// that a pixel torn apart or reordered inside shows.
std::vector<uint8_t> Strip(const std::vector<std::vector<int>>& ids, int unit) {
  // For example, id 2 with unit 3 becomes the bytes 32, 33, 34.
  std::vector<uint8_t> out;
  for (const auto& line : ids) {
    for (int id : line) {
      for (int b = 0; b < unit; ++b) out.push_back(static_cast<uint8_t>(id * 16 + b));
    }
  }
  return out;
}

using Orientation = int (*)(uint8_t*, int, int, int);
// Adapts the 16-bit width and height of Img_MirrorHorizontal to the common Orientation signature.
// Flip drops the colour mode.
int Mirror(uint8_t* d, int w, int h, int m) { return Img_MirrorHorizontal(d, uint16_t(w), uint16_t(h), m); }
int Flip(uint8_t* d, int w, int h, int) { return Img_FlipVertical(d, w, h); }

struct OrientationCase {
  // Only labels the case in the trace.
  int rotation;
  Orientation op;
  std::vector<std::vector<int>> out;
};

// The 3 x 2 strip 1 2 3 / 4 5 6 in each of the seven orientations.
const OrientationCase kOrientations[] = {
    {1, Img_RotateClockwise, {{4, 1}, {5, 2}, {6, 3}}},
    {2, Img_Rotate180, {{6, 5, 4}, {3, 2, 1}}},
    {3, Img_RotateCounterClockwise, {{3, 6}, {2, 5}, {1, 4}}},
    {4, Mirror, {{3, 2, 1}, {6, 5, 4}}},
    {5, Flip, {{4, 5, 6}, {1, 2, 3}}},
    {6, Img_MirrorAntiDiagonal, {{6, 3}, {5, 2}, {4, 1}}},
    {7, Img_MirrorMainDiagonal, {{1, 4}, {2, 5}, {3, 6}}},
};

TEST_F(LineTest, EveryOrientationInEveryLayout) {
  for (const Layout& layout : kLayouts) {
    job->scanMode = layout.scanMode;
    EXPECT_EQ(Img_PixelUnit(layout.colourMode), layout.unit) << layout.name;
    for (const OrientationCase& c : kOrientations) {
      SCOPED_TRACE(testing::Message() << layout.name << ", rotation " << c.rotation);
      std::vector<uint8_t> strip = Strip({{1, 2, 3}, {4, 5, 6}}, layout.unit);
      // Width is given in bytes, 3 pixels × unit. A quarter turn leaves a 2-wide, 3-line strip in
      // the same buffer.
      EXPECT_EQ(c.op(strip.data(), 3 * layout.unit, 2, layout.colourMode), 1);
      EXPECT_EQ(strip, Strip(c.out, layout.unit));
    }
  }
}

TEST_F(LineTest, PaletteStripsTurnByBytes) {
  job->scanMode = MODE_256COLOR;
  std::vector<uint8_t> strip = {1, 2, 3, 4, 5, 6};  // one line of six indexes
  // In the palette mode each one-byte index counts as a pixel, so all six bytes reverse.
  ASSERT_EQ(Img_MirrorHorizontal(strip.data(), 6, 1, 6), 1);
  EXPECT_EQ(strip, (std::vector<uint8_t>{6, 5, 4, 3, 2, 1}));
}

TEST_F(LineTest, RgbMirrorKeepsBytesInsideAPixel) {
  std::vector<uint8_t> line = {10, 20, 30, 40, 50, 60};
  // The two three-byte pixels swap as wholes, and their byte order inside each pixel stays.
  ASSERT_EQ(Img_MirrorHorizontal(line.data(), 6, 1, 6), 1);
  EXPECT_EQ(line, (std::vector<uint8_t>{40, 50, 60, 10, 20, 30}));
}

TEST_F(LineTest, QuarterTurnOfAPartPixelLine) {
  // Seven bytes a line: two whole pixels and one byte over. The turned strip
  // holds two lines of two pixels and ends in zeros.
  std::vector<uint8_t> strip = {1, 2, 3, 4, 5, 6, 0x77, 11, 12, 13, 14, 15, 16, 0x88};
  // Each 7-byte line holds two whole pixels, and the spare bytes 0x77 and 0x88 are dropped. The
  // turned 2 × 2 strip fills 12 bytes, and the last two bytes become 0.
  ASSERT_EQ(Img_RotateClockwise(strip.data(), 7, 2, 6), 1);
  EXPECT_EQ(strip, (std::vector<uint8_t>{11, 12, 13, 1, 2, 3, 14, 15, 16, 4, 5, 6, 0, 0}));
  // A line shorter than a pixel is not mirrored.
  std::vector<uint8_t> shortLine = {1, 2, 3, 4};
  // A width of 2 bytes holds no whole three-byte pixel, so nothing moves.
  ASSERT_EQ(Img_MirrorHorizontal(shortLine.data(), 2, 2, 6), 1);
  EXPECT_EQ(shortLine, (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(LineTest, OddLineCountsAndOddPixelCounts) {
  std::vector<uint8_t> strip = {1, 2, 3, 4, 5, 6, 7, 8, 9};  // 3 x 3 grey
  // The middle line of an odd line count stays in place. Rotate180 then reverses the order of the
  // lines and the bytes within each line.
  ASSERT_EQ(Img_FlipVertical(strip.data(), 3, 3), 1);
  EXPECT_EQ(strip, (std::vector<uint8_t>{7, 8, 9, 4, 5, 6, 1, 2, 3}));
  ASSERT_EQ(Img_Rotate180(strip.data(), 3, 3, 2), 1);
  EXPECT_EQ(strip, (std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 9, 8, 7}));
  job->scanMode = MODE_CMYK;
  std::vector<uint8_t> cmyk = Strip({{1, 2, 3}}, 4);
  // Width 12 is three four-byte pixels. The middle pixel of the odd count stays where it is.
  ASSERT_EQ(Img_MirrorHorizontal(cmyk.data(), 12, 1, 6), 1);
  EXPECT_EQ(cmyk, Strip({{3, 2, 1}}, 4));
}

// After Fault("GlobalAlloc"), each quarter turn and diagonal mirror must return 0 and leave the
// strip byte for byte as it was.
TEST_F(LineTest, QuarterTurnWithoutMemoryLeavesTheStrip) {
  const std::vector<uint8_t> original = {1, 2, 3, 4, 5, 6};
  for (Orientation op :
       {Img_RotateClockwise, Img_RotateCounterClockwise, Img_MirrorMainDiagonal, Img_MirrorAntiDiagonal}) {
    std::vector<uint8_t> strip = original;
    Fault("GlobalAlloc");
    EXPECT_EQ(op(strip.data(), 3, 2, 2), 0);
    EXPECT_EQ(strip, original);
  }
}

TEST_F(LineTest, Inversion) {
  std::vector<uint8_t> lineArt = {0x0F, 0x00, 0xFF, 0xA5};  // 1-bit, 16 pixels a line, 2 lines
  // Every byte is complemented, e.g. 0x0F becomes 0xF0.
  ASSERT_EQ(Img_InvertLines(lineArt.data(), 2, 2), 1);
  EXPECT_EQ(lineArt, (std::vector<uint8_t>{0xF0, 0xFF, 0x00, 0x5A}));
  std::vector<uint8_t> deep = {0x34, 0x12, 0x00, 0x00};  // 16-bit grey 0x1234, 0
  ASSERT_EQ(Img_InvertLines(deep.data(), 4, 1), 1);
  // 0x1234 stored low byte first inverts to 0xEDCB, stored as CB ED.
  EXPECT_EQ(deep, (std::vector<uint8_t>{0xCB, 0xED, 0xFF, 0xFF}));
  std::vector<uint8_t> none = {1, 2};
  // Zero lines still returns 1 and touches nothing.
  ASSERT_EQ(Img_InvertLines(none.data(), 2, 0), 1);
  EXPECT_EQ(none, (std::vector<uint8_t>{1, 2}));
}

TEST_F(LineTest, CropKeepsTheStartOfEachLine) {
  struct Case {
    const char* name;
    int in, out;
  };
  const Case cases[] = {{"1-bit", 2, 1}, {"8-bit grey", 5, 3}, {"24-bit RGB", 9, 6}, {"16-bit grey", 8, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> strip;
    for (int i = 0; i < c.in * 3; ++i) strip.push_back(static_cast<uint8_t>(i));
    // Packs the first out bytes of each in-byte line together at the start of the buffer. When in
    // equals out the data is unchanged.
    ASSERT_EQ(Img_CropLines(strip.data(), c.in, c.out, 3), 1);
    for (int r = 0; r < 3; ++r) {
      for (int b = 0; b < c.out; ++b) ASSERT_EQ(strip[r * c.out + b], r * c.in + b) << r << "/" << b;
    }
  }
  std::vector<uint8_t> same = {1, 2, 3, 4};
  ASSERT_EQ(Img_CropLines(same.data(), 2, 2, 2), 1);
  EXPECT_EQ(same, (std::vector<uint8_t>{1, 2, 3, 4}));
}

class ToneLineTest : public LineTest {
 protected:
  // Table 0 inverts, table 1 adds one, table 2 halves, and table 3 flips the low four bits. Tables
  // 1 and 3 set high bits that the lookup must ignore.
  void SetUp() override {
    LineTest::SetUp();
    Fill(kToneComposite, 0, [](int i) { return 255 - i; });
    Fill(kToneComposite, 1, [](int i) { return 0x100 | ((i + 1) & 0xFF); });  // only the low byte counts
    Fill(kToneComposite, 2, [](int i) { return i / 2; });
    Fill(kToneComposite, 3, [](int i) { return 0x200 | (i ^ 0x0F); });
  }
};

TEST_F(ToneLineTest, LookupByLayout) {
  struct Case {
    const char* name;
    int colourMode, select, bgr, width, lines;
    std::vector<uint8_t> in, out;
  };
  // Line art and halftone stay unchanged. Grey with select 0x80 uses table 0, so 10 becomes 245.
  // RGB sends red through table 1, green through table 2 and blue through table 3, so 10,20,30
  // becomes 11,10,17. With bgr, the first byte goes through table 3. Single-pass select bits 0x80,
  // 0x40 and 0x20 pick tables 1 to 3, and 0x10 picks table 0. For 0x140 only the low byte 0x40
  // counts.
  const Case cases[] = {
      {"line art", 0, 0, 0, 2, 1, {0x0F, 0xF0}, {0x0F, 0xF0}},
      {"halftone", 1, 0, 0, 2, 1, {10, 200}, {10, 200}},
      {"grey", 2, 0x80, 0, 3, 1, {0, 10, 255}, {255, 245, 0}},
      {"rgb", 6, 0, 0, 3, 2, {10, 20, 30, 0, 255, 255}, {11, 10, 17, 1, 127, 240}},
      {"bgr", 6, 0, 1, 3, 1, {10, 20, 30}, {5, 10, 31}},
      {"rgb, one-byte lines", 6, 0, 0, 1, 3, {10, 20, 30}, {10, 20, 30}},
      {"red pass", 5, 0x80, 0, 2, 1, {10, 20}, {11, 21}},
      {"green pass", 5, 0x40, 0, 2, 1, {10, 20}, {5, 10}},
      {"blue pass", 5, 0x20, 0, 2, 1, {10, 20}, {5, 27}},
      {"unnamed pass", 5, 0x10, 0, 2, 1, {10, 20}, {245, 235}},
      {"select read as a byte", 5, 0x140, 0, 2, 1, {10, 20}, {5, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> data = c.in;
    EXPECT_EQ(Img_ApplyToneLine(data.data(), c.width, c.lines, c.colourMode, c.select, c.bgr), 1);
    EXPECT_EQ(data, c.out);
  }
}

TEST_F(ToneLineTest, ColourRunStopsAtTheStripEnd) {
  // Five bytes a line: the run of whole pixels would reach past the strip.
  std::vector<uint8_t> data = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 0xEE, 0xEE};
  // Width 5 × 2 lines is ten bytes, handled as one run. That is three pixels, e.g. 70,80,90
  // becoming 71,40,85, plus a tenth byte through the red table (100 becomes 101). The two 0xEE
  // bytes past the strip stay.
  ASSERT_EQ(Img_ApplyToneLine(data.data(), 5, 2, 6, 0, 0), 1);
  EXPECT_EQ(data, (std::vector<uint8_t>{11, 10, 17, 41, 25, 51, 71, 40, 85, 101, 0xEE, 0xEE}));
}

TEST_F(ToneLineTest, NegativeFilmUsesTheDeviceSetOutsideTheFileReplay) {
  // Device table 0 is filled with 77. A negative-film source in single-jobs, prescan or
  // temp-file-write runs gives 77. Batch-file or temp-file replay, or a reflective source, uses
  // composite table 0, so 10 becomes 245.
  job->source = SRC_NEGATIVE;
  Fill(kToneDeviceGamma, 0, [](int) { return 77; });
  struct Case {
    int runKind, source, value;
  };
  const Case cases[] = {{kRunSingleJobs, SRC_NEGATIVE, 77},    {kRunPrescan, SRC_NEGATIVE, 77},
                        {kRunTempFileWrite, SRC_NEGATIVE, 77}, {kRunFromBatchFile, SRC_NEGATIVE, 245},
                        {kRunFromTempFile, SRC_NEGATIVE, 245}, {kRunSingleJobs, SRC_REFLECTIVE, 245}};
  for (const Case& c : cases) {
    g_scanner.runKind = c.runKind;
    job->source = c.source;
    uint8_t b = 10;
    ASSERT_EQ(Img_ApplyToneLine(&b, 1, 1, 2, 0, 0), 1);
    EXPECT_EQ(b, c.value) << c.runKind << " " << c.source;
  }
}

TEST_F(ToneLineTest, FailedLockLeavesTheData) {
  std::vector<uint8_t> data = {1, 2, 3};
  // With the lock failure set up by Fault, the call returns 0 and the bytes stay as they were.
  Fault("GlobalLock", 2);
  EXPECT_EQ(Img_ApplyToneLine(data.data(), 3, 1, 2, 0, 0), 0);
  EXPECT_EQ(data, (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
