#include <gtest/gtest.h>

#include "tone_fixture.h"

namespace {

class PaletteTest : public ToneTest {};

// Without a palette to make, the display keeps the one it has.
TEST_F(PaletteTest, KeepsThePaletteWhenNoneCanBeMade) {
  HPALETTE planted = reinterpret_cast<HPALETTE>(static_cast<uintptr_t>(0x4321));
  ASSERT_EQ(UIValue_Set(7009, &planted), 0);
  for (int mode : {2081, 2083, 2084}) {
    job->scanMode = mode;
    EXPECT_EQ(Img_UpdateDisplayPalette(), 0);
    HPALETTE now = nullptr;
    ASSERT_EQ(UIValue_Get(7009, &now), 0);
    EXPECT_EQ(now, planted) << mode;
  }
  planted = nullptr;
  UIValue_Set(7009, &planted);
}

}  // namespace
