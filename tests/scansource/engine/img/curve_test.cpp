/*
 * Checks Crv_Evaluate, which fills a 256-entry table from one channel's knots in a KnotBlock. It
 * returns 1 when it drew a curve and 0 when it fell back to the identity. Knots builds a zeroed
 * block holding one channel's knots, and Evaluate pre-fills the table with 0xBEEF so that any
 * entry left unwritten stands out. Full mode computes every entry, while fast mode computes the
 * first entry of each group of four and repeats it across the group.
 */
#include <gtest/gtest.h>

#include "tone_fixture.h"

namespace {

struct Knot {
  int x, y;
};

KnotBlock Knots(int channel, const std::vector<Knot>& knots) {
  KnotBlock block;
  memset(&block, 0, sizeof block);
  // The count is stored as given, while at most kMaxKnots knots are copied, so a case can set a
  // count the block cannot hold.
  block.knotCount[channel] = static_cast<uint8_t>(knots.size());
  for (size_t i = 0; i < knots.size() && i < kMaxKnots; ++i) {
    block.knotX[channel][i] = static_cast<uint8_t>(knots[i].x);
    block.knotY[channel][i] = static_cast<uint8_t>(knots[i].y);
  }
  return block;
}

std::vector<uint16_t> Evaluate(const KnotBlock& block, int channel, int full, int* result) {
  // 0xBEEF is outside 0..255, so any entry the evaluation misses fails the checks.
  std::vector<uint16_t> t(kToneEntries, 0xBEEF);
  *result = Crv_Evaluate(t.data(), block, channel, full);
  return t;
}

struct CurveProbe {
  int index, value;
};

struct CurveCase {
  const char* name;
  int channel;
  std::vector<Knot> knots;
  std::vector<CurveProbe> probes;
};

TEST(CurveTest, FullModeThroughTheKnots) {
  // Each curve passes exactly through its knots, whether it rises, falls or starts inside the
  // range.
  const CurveCase cases[] = {
      {"one bend",
       0,
       {{0, 0}, {128, 200}, {255, 255}},
       {{0, 0},
        {1, 1},
        {32, 56},
        {64, 110},
        {96, 159},
        {127, 198},
        {128, 200},
        {129, 200},
        {160, 223},
        {192, 238},
        {224, 248},
        {254, 254},
        {255, 255}}},
      {"s curve",
       1,
       {{0, 0}, {64, 32}, {192, 224}, {255, 255}},
       {{0, 0}, {32, 11}, {64, 32}, {100, 81}, {128, 128}, {160, 180}, {192, 224}, {230, 246}, {254, 254}, {255, 255}}},
      {"five knots",
       2,
       {{0, 0}, {60, 90}, {130, 120}, {200, 180}, {255, 255}},
       {{30, 50}, {60, 90}, {95, 107}, {130, 120}, {165, 143}, {200, 180}, {230, 219}}},
      // Inputs outside the knots take the nearest end knot's output.
      {"inner knots",
       3,
       {{40, 30}, {128, 100}, {200, 220}},
       {{0, 30},
        {39, 30},
        {40, 30},
        {41, 30},
        {100, 71},
        {128, 100},
        {150, 132},
        {199, 218},
        {200, 220},
        {201, 220},
        {254, 220},
        {255, 220}}},
      {"falling",
       0,
       {{0, 255}, {128, 128}, {255, 0}},
       {{0, 255}, {64, 191}, {128, 128}, {192, 63}, {254, 1}, {255, 0}}},
  };
  for (const CurveCase& c : cases) {
    SCOPED_TRACE(c.name);
    int result = 0;
    const std::vector<uint16_t> t = Evaluate(Knots(c.channel, c.knots), c.channel, 1, &result);
    EXPECT_EQ(result, 1);
    for (const CurveProbe& p : c.probes) EXPECT_EQ(t[p.index], p.value) << "entry " << p.index;
    // No entry of any curve exceeds 255.
    for (uint16_t v : t) ASSERT_LE(v, 255);
  }
}

TEST(CurveTest, FastModeWritesGroupsOfFour) {
  int result = 0;
  const std::vector<uint16_t> t = Evaluate(Knots(0, {{0, 0}, {128, 200}, {255, 255}}), 0, 0, &result);
  EXPECT_EQ(result, 1);
  // Every group of four shares the value of its first entry, and the last group, 252..255, is all
  // 255.
  for (int x = 0; x < 252; x += 4) {
    for (int i = 1; i < 4; ++i) ASSERT_EQ(t[x + i], t[x]) << "group " << x;
  }
  EXPECT_EQ(t[4], 7);
  EXPECT_EQ(t[124], 195);
  EXPECT_EQ(t[128], 200);
  EXPECT_EQ(t[248], 253);
  for (int i = 252; i < 256; ++i) EXPECT_EQ(t[i], 255);
}

TEST(CurveTest, FastModeTakesAKnotBetweenStepsAtTheNextStep) {
  int result = 0;
  const std::vector<uint16_t> t = Evaluate(Knots(0, {{0, 0}, {130, 60}, {255, 255}}), 0, 0, &result);
  EXPECT_EQ(result, 1);
  // The knot at 130 lies between the steps at 128 and 132, so its output of 60 appears in the
  // group that starts at 132.
  EXPECT_EQ(t[132], 60);
  EXPECT_EQ(t[135], 60);
}

TEST(CurveTest, DegenerateCurvesGiveTheIdentity) {
  struct Case {
    const char* name;
    KnotBlock block;
    int channel;
  };
  KnotBlock tooMany = Knots(0, {{0, 0}, {128, 200}, {255, 255}});
  tooMany.knotCount[0] = 26;
  KnotBlock huge = Knots(1, {{0, 0}, {128, 200}, {255, 255}});
  huge.knotCount[1] = 255;
  // Every case returns 0 and overwrites the 0xBEEF fill with the identity. The cases are fewer
  // than three knots, a count above kMaxKnots, repeated or falling inputs, and a channel outside
  // 0..3.
  const Case cases[] = {
      {"two knots", Knots(0, {{0, 0}, {255, 255}}), 0},
      {"two knots, not straight", Knots(2, {{0, 40}, {255, 200}}), 2},
      {"no knots", Knots(0, {}), 0},
      {"one knot", Knots(3, {{10, 10}}), 3},
      {"count past the block", tooMany, 0},
      {"count 255", huge, 1},
      {"equal inputs", Knots(0, {{0, 0}, {100, 50}, {100, 80}, {255, 255}}), 0},
      {"falling inputs", Knots(1, {{0, 0}, {150, 50}, {100, 80}, {255, 255}}), 1},
      {"channel out of range", Knots(0, {{0, 0}, {128, 200}, {255, 255}}), 4},
      {"negative channel", Knots(0, {{0, 0}, {128, 200}, {255, 255}}), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeded with 1 so that the expected return of 0 really comes from the call.
    int result = 1;
    const std::vector<uint16_t> t = Evaluate(c.block, c.channel, 1, &result);
    EXPECT_EQ(result, 0);
    for (int i = 0; i < kToneEntries; ++i) ASSERT_EQ(t[i], i);
  }
}

// The full 25 knots in rising order evaluate without leaving the table.
TEST(CurveTest, TwentyFiveKnots) {
  std::vector<Knot> knots;
  // The inputs 5, 15, ..., 245 rise by ten, while the outputs i × 37 mod 256 rise and wrap around.
  for (int i = 0; i < kMaxKnots; ++i) knots.push_back({i * 10 + 5, (i * 37) % 256});
  int result = 0;
  const std::vector<uint16_t> t = Evaluate(Knots(2, knots), 2, 1, &result);
  EXPECT_EQ(result, 1);
  for (const Knot& k : knots) EXPECT_EQ(t[k.x], k.y) << k.x;
  // From the last knot at 245 to the end of the table, every entry holds that knot's output.
  for (int i = 246; i < 256; ++i) EXPECT_EQ(t[i], knots.back().y);
}

}  // namespace
