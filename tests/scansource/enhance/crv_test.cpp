// CRV curve files byte for byte, the files they refuse, and the knot rows
// the tone-curve page edits.
#include <string.h>

#include "enh_fixture.h"

namespace {

class CurveTest : public EnhTest {
 protected:
  void SetUp() override {
    EnhTest::SetUp();
    g_enh.current = 1;
    for (int c = 0; c < 4; ++c) {
      Knots().knotCount[c] = 0;
      Crv_MakeEditable(&Knots(), c);
    }
  }
  static KnotBlock& Knots() { return g_enhSamples[1].knots; }
  static std::string Path(const char* name) { return std::string("C:\\") + name; }
};

using Bytes = std::vector<uint8_t>;

Bytes Straight() { return {0, 2, 0, 0, 0, 0, 0, 255, 0, 255}; }

Bytes FileOf(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(CurveTest, SavedCurvesAreBigEndianOutputInputPairsAndLoadBack) {
  // Master with a knot at (64, 100); blue with two.
  KnotBlock& k = Knots();
  k.knotCount[0] = 3;
  k.knotX[0][1] = 64, k.knotY[0][1] = 100;
  k.knotX[0][2] = k.knotY[0][2] = 255;
  k.knotCount[3] = 4;
  k.knotX[3][1] = 10, k.knotY[3][1] = 20;
  k.knotX[3][2] = 200, k.knotY[3][2] = 180;
  k.knotX[3][3] = k.knotY[3][3] = 255;
  const std::string path = Path("TONE.CRV");
  ASSERT_EQ(Crv_WriteFile(path.c_str()), 1);
  const Bytes expected = FileOf({{0, 1, 0, 5},
                                 {0, 3, 0, 0, 0, 0, 0, 100, 0, 64, 0, 255, 0, 255},
                                 Straight(),
                                 Straight(),
                                 {0, 4, 0, 0, 0, 0, 0, 20, 0, 10, 0, 180, 0, 200, 0, 255, 0, 255},
                                 Straight()});
  const std::string text = ReadWinFile(path);
  EXPECT_EQ(Bytes(text.begin(), text.end()), expected);
  const KnotBlock saved = k;
  for (int c = 0; c < 4; ++c) k.knotCount[c] = 0, Crv_MakeEditable(&k, c);
  ASSERT_EQ(Crv_ReadFile(path.c_str()), 1);
  EXPECT_EQ(memcmp(&k, &saved, sizeof k), 0);
  // Four straight curves: 54 bytes.
  for (int c = 0; c < 4; ++c) k.knotCount[c] = 0, Crv_MakeEditable(&k, c);
  ASSERT_EQ(Crv_WriteFile(path.c_str()), 1);
  EXPECT_EQ(ReadWinFile(path).size(), 54u);
}

TEST_F(CurveTest, FilesThatAreNotFourCurvesOfTwoToTwentyFiveRisingPointsAreRefused) {
  const Bytes header = {0, 1, 0, 5};
  const Bytes good = FileOf({header, Straight(), Straight(), Straight(), Straight(), Straight()});
  Bytes twentySix = {0, 26};
  for (int j = 0; j < 26; ++j) twentySix.insert(twentySix.end(), {0, 0, 0, static_cast<uint8_t>(j * 9)});
  Bytes one = {0, 1, 0, 0, 0, 0};
  const struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"header only", header},
      {"three curves", FileOf({{0, 1, 0, 3}, Straight(), Straight(), Straight()})},
      {"six curves", FileOf({{0, 1, 0, 6}, Straight(), Straight(), Straight(), Straight(), Straight(), Straight()})},
      {"cut in a point", Bytes(good.begin(), good.end() - 3)},
      {"fifth curve missing", Bytes(good.begin(), good.end() - 10)},
      {"bytes after the curves", FileOf({good, {0, 0}})},
      {"a curve of one point", FileOf({header, one, Straight(), Straight(), Straight(), Straight()})},
      {"a curve of 26 points", FileOf({header, twentySix, Straight(), Straight(), Straight(), Straight()})},
      {"a count of 256 curves", FileOf({{0, 1, 1, 4}, Straight(), Straight(), Straight(), Straight()})},
      {"inputs not rising",
       FileOf(
           {header, {0, 3, 0, 0, 0, 0, 0, 9, 0, 0, 0, 255, 0, 255}, Straight(), Straight(), Straight(), Straight()})},
      {"a level above 255",
       FileOf({header, {0, 2, 0, 0, 0, 0, 1, 0, 0, 255}, Straight(), Straight(), Straight(), Straight()})},
  };
  KnotBlock& k = Knots();
  k.knotCount[2] = 3;
  k.knotX[2][1] = 99, k.knotY[2][1] = 42;
  k.knotX[2][2] = k.knotY[2][2] = 255;
  const KnotBlock before = k;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("BAD.CRV");
    WriteWinFile(path, std::string(c.bytes.begin(), c.bytes.end()));
    EXPECT_EQ(Crv_ReadFile(path.c_str()), 0);
    EXPECT_EQ(memcmp(&k, &before, sizeof k), 0);
  }
  EXPECT_EQ(Crv_ReadFile(Path("NONE.CRV").c_str()), 0);
  EXPECT_EQ(memcmp(&k, &before, sizeof k), 0);
  // Four curves without the straight fifth are a curve set too.
  const std::string path = Path("FOUR.CRV");
  const Bytes four = FileOf({{0, 1, 0, 4}, Straight(), Straight(), Straight(), Straight()});
  WriteWinFile(path, std::string(four.begin(), four.end()));
  EXPECT_EQ(Crv_ReadFile(path.c_str()), 1);
  EXPECT_EQ(k.knotCount[2], 2);
}

TEST_F(CurveTest, KnotsAreAddedOnlyWhereTheRowAndTheNeighboursLeaveRoom) {
  const RECT graph{0, 0, 256, 256};
  KnotBlock& k = Knots();
  // A channel a file left without knots is made straight before the press,
  // so the new knot goes between the two end knots.
  k.knotCount[1] = 0;
  EXPECT_EQ(Crv_HitOrInsertKnot(100, 100, graph, 1), 1);
  EXPECT_EQ(k.knotCount[1], 3);
  EXPECT_EQ(k.knotX[1][0], 0);
  EXPECT_EQ(k.knotX[1][2], 255);
  // One knot only: the end knot is not handed out for editing.
  k.knotCount[1] = 1;
  EXPECT_EQ(Crv_HitOrInsertKnot(100, 100, graph, 1), 1);
  EXPECT_EQ(k.knotCount[1], 3);
  // A press on an interior knot grabs it.
  k.knotX[1][1] = 100;
  EXPECT_EQ(Crv_HitOrInsertKnot(100 * 255 / 256 + 3, 50, graph, 1), 1);
  EXPECT_EQ(k.knotCount[1], 3);
  // A full row takes no 26th knot and leaves the next channel's row alone.
  k.knotCount[0] = 25;
  for (int i = 0; i < 25; ++i) k.knotX[0][i] = static_cast<uint8_t>(i * 10), k.knotY[0][i] = 7;
  const KnotBlock before = k;
  EXPECT_EQ(Crv_HitOrInsertKnot(250, 10, graph, 0), -1);
  EXPECT_EQ(memcmp(&k, &before, sizeof k), 0);
  // Neighbours one input apart leave no input for a knot between them: on a
  // wide graph a press falls between their grab zones.
  const RECT wide{0, 0, 4096, 4096};
  k.knotCount[2] = 4;
  k.knotX[2][1] = 100, k.knotX[2][2] = 101, k.knotX[2][3] = 255;
  EXPECT_EQ(Crv_HitOrInsertKnot(1610, 10, wide, 2), -1);
  EXPECT_EQ(k.knotCount[2], 4);
}

}  // namespace
