/*
 * Tests building 16-bit levels lookup tables in GlobalAlloc blocks from highlight, shadow and
 * gamma, at 256, 1024 and 4096 entries. It also covers how settings far outside the scale are
 * clamped and which blocks or failed locks are refused. Further tests cover filling a set of four
 * tables and converting between the brightness scale and levels. LevelsTest keeps every block made
 * through Block and frees them all in TearDown. Entries and Fault come from the ToneTest fixture.
 */
#include <gtest/gtest.h>

#include "tone_fixture.h"

namespace {

class LevelsTest : public ToneTest {
 protected:
  // A zeroed movable block of count two-byte entries, kept in blocks_ until TearDown.
  HGLOBAL Block(int count) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, count * 2);
    blocks_.push_back(h);
    return h;
  }
  void TearDown() override {
    for (HGLOBAL h : blocks_) GlobalFree(h);
    ToneTest::TearDown();
  }

 private:
  std::vector<HGLOBAL> blocks_;
};

struct Probe {
  int index, value;
};

struct LevelsCase {
  const char* name;
  int highlight, shadow, gamma, count;
  // The expected return value: 1 for a built ramp, -1 for an empty or inverted range. In both -1
  // cases the probes show an identity table.
  int result;
  std::vector<Probe> probes;
};

TEST_F(LevelsTest, TablesAtEveryDepth) {
  // The probes show rounding to nearest. With 200/50, entry 125 gives (125-50)/150 × 255 = 127.5,
  // which becomes 128, and entry 51 gives 1.7, which becomes 2. Gamma 200 gives 255 × 0.5^(1/2) ≈
  // 180.3, which becomes 180. Gamma 50 maps 128 to 255 × (128/255)² ≈ 64.25, which becomes 64.
  const LevelsCase cases[] = {
      {"identity", 255, 0, 100, 256, 1, {{0, 0}, {1, 1}, {128, 128}, {254, 254}, {255, 255}}},
      {"linear stretch",
       200,
       50,
       100,
       256,
       1,
       {{0, 0}, {50, 0}, {51, 2}, {125, 128}, {199, 253}, {200, 255}, {255, 255}}},
      {"gamma 2", 200, 50, 200, 256, 1, {{125, 180}}},
      {"gamma 0.5", 255, 0, 50, 256, 1, {{128, 64}, {255, 255}}},
      {"1024 stretch", 255, 10, 100, 1024, 1, {{0, 0}, {40, 0}, {41, 1}, {531, 511}, {1022, 1022}, {1023, 1023}}},
      {"4096 identity", 255, 0, 100, 4096, 1, {{0, 0}, {1, 1}, {2048, 2048}, {4094, 4094}, {4095, 4095}}},
      {"4096 half", 127, 0, 100, 4096, 1, {{1000, 2000}, {2046, 4093}, {2047, 4095}, {4095, 4095}}},
      {"4096 gamma", 255, 16, 150, 4096, 1, {{255, 0}, {256, 0}, {2000, 2420}, {4095, 4095}}},
      // The monitor-gamma form: highlight 256 keeps the last entry below white.
      {"highlight 256", 256, 0, 100, 256, 1, {{128, 128}, {255, 254}}},
      {"empty range", 10, 10, 100, 256, -1, {{0, 0}, {10, 10}, {255, 255}}},
      {"highlight below shadow", 20, 200, 100, 1024, -1, {{0, 0}, {500, 500}, {1023, 1023}}},
  };
  for (const LevelsCase& c : cases) {
    SCOPED_TRACE(c.name);
    HGLOBAL h = Block(c.count);
    EXPECT_EQ(Img_BuildLevelsTable(h, c.highlight, c.shadow, c.gamma, c.count), c.result);
    const std::vector<uint16_t> t = Entries(h, c.count);
    for (const Probe& p : c.probes) EXPECT_EQ(t[p.index], p.value) << "entry " << p.index;
    // Every table, including the -1 cases, must never decrease from one entry to the next.
    for (int i = 1; i < c.count; ++i) ASSERT_GE(t[i], t[i - 1]) << "entry " << i;
  }
}

// Highlight and shadow come from setting files: values far outside the
// scale stay inside the table, and the block is never written past its end.
TEST_F(LevelsTest, OutOfRangeLevelsStayInsideTheTable) {
  struct Case {
    int highlight, shadow, gamma;
    Probe probe;
  };
  // Highlight 300 gives 255 × 255/300 = 216.75, which becomes 217. Highlight 65535 gives 255 ×
  // 255/65535 ≈ 0.99, which becomes 1.
  const Case cases[] = {
      {300, 0, 100, {255, 217}},   // ramp cut at the table's end
      {65535, 0, 100, {255, 1}},   // ramp barely started
      {1000, 900, 100, {255, 0}},  // shadow past the table
      {255, -5, 100, {255, 255}},  // -5 as a 16-bit quantity: above the highlight
      {255, 0, 0, {128, 128}},     // gamma 0: no correction
      {255, 0, -50, {128, 128}},   // negative gamma: no correction
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.highlight << "/" << c.shadow << "/" << c.gamma);
    // A guard block after the table shows any write past the end.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 256 * 2 + 16);
    uint8_t* raw = static_cast<uint8_t*>(GlobalLock(h));
    // Marks the 16 bytes just past the 512-byte table with 0xA5. Any overrun shows at the check
    // below.
    memset(raw + 512, 0xA5, 16);
    GlobalUnlock(h);
    // Any nonzero return is accepted here, whether 1 or -1.
    EXPECT_NE(Img_BuildLevelsTable(h, c.highlight, c.shadow, c.gamma, 256), 0);
    raw = static_cast<uint8_t*>(GlobalLock(h));
    const uint16_t* t = reinterpret_cast<const uint16_t*>(raw);
    EXPECT_EQ(t[c.probe.index], c.probe.value);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(raw[512 + i], 0xA5);
    GlobalUnlock(h);
    GlobalFree(h);
  }
}

// Each call is refused with 0: a block that holds 256 entries but is asked for 1024, a null
// handle, a count of 0, and a GlobalLock failure set up by Fault.
TEST_F(LevelsTest, RefusesBlocksThatCannotHoldTheTable) {
  HGLOBAL small = Block(256);
  EXPECT_EQ(Img_BuildLevelsTable(small, 255, 0, 100, 1024), 0);
  EXPECT_EQ(Img_BuildLevelsTable(nullptr, 255, 0, 100, 256), 0);
  EXPECT_EQ(Img_BuildLevelsTable(small, 255, 0, 100, 0), 0);
  Fault("GlobalLock");
  EXPECT_EQ(Img_BuildLevelsTable(small, 255, 0, 100, 256), 0);
}

TEST_F(LevelsTest, SetStopsAtTheFirstFailureButNotAtAnEmptyRange) {
  ToneTableSet set{};
  for (int c = 0; c < 4; ++c) set.table[c] = Block(256);
  // Table 0 gets the empty 10/10 range that makes a single build return -1. The set still returns
  // 1 and goes on building.
  const int highlight[4] = {10, 200, 255, 255}, shadow[4] = {10, 0, 0, 0}, gamma[4] = {100, 100, 100, 100};
  EXPECT_EQ(Img_BuildLevelsTables(&set, highlight, shadow, gamma, 256), 1);
  // Table 1 is 200/0, so entry 100 gives 100 × 255/200 = 127.5, which becomes 128.
  EXPECT_EQ(Entries(set.table[1])[100], 128);  // built past the empty master range

  // A missing table stops the set; the tables after it are not touched.
  uint16_t* last = static_cast<uint16_t*>(GlobalLock(set.table[3]));
  for (int i = 0; i < 256; ++i) last[i] = 7;
  GlobalUnlock(set.table[3]);
  // With table 2 missing, the set returns 0 and table 3 keeps its filler 7s.
  set.table[2] = nullptr;
  EXPECT_EQ(Img_BuildLevelsTables(&set, highlight, shadow, gamma, 256), 0);
  EXPECT_EQ(Entries(set.table[3])[200], 7);
}

TEST_F(LevelsTest, BrightnessScale) {
  struct Case {
    int in, out;
  };
  // Brightness from -100 to 100 maps to levels 1 to 255, with 0 mapping to 128 and ±50 to 191 and
  // 65. Values beyond ±100, up to the int extremes, clamp to the ends.
  const Case toLevel[] = {{0, 128},  {100, 255}, {-100, 1},   {50, 191},        {-50, 65},        {1, 129},
                          {-1, 127}, {-101, 1},  {1000, 255}, {-1000000000, 1}, {2000000000, 255}};
  for (const Case& c : toLevel) EXPECT_EQ(Img_BrightnessToLevel(c.in), c.out) << c.in;
  // The reverse mapping sends 127 and 128 to 0 and 255 to 99. Inputs outside 0..255 clamp to -100
  // and 100.
  const Case toBrightness[] = {{0, -100}, {128, 0}, {255, 99}, {64, -50}, {192, 50}, {127, 0}, {-40, -100}, {400, 100}};
  for (const Case& c : toBrightness) EXPECT_EQ(Img_LevelToBrightness(c.in), c.out) << c.in;
}

}  // namespace
