// A current colour job and the tone-table sets made as at open.
#pragma once

#include <vector>

#include "command_ids.h"
#include "engine_fixture.h"
#include "tone_sets.h"
#include "img/tone_state.h"
#include "window_seam.h"

// Fixture with an RGB current job whose four channel slots all hold a full 0–255 input and output
// range with gamma 100, plus monitor gamma 100 on all four, after which the tone-table sets are
// allocated.
class ToneTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    job = MakeCurrentJob();
    job->scanMode = MODE_RGB;
    for (int c = 0; c < 4; ++c) {
      job->highlight[c] = 255;
      job->shadow[c] = 0;
      job->gamma[c] = 100;
      job->outputHigh[c] = 255;
      job->outputLow[c] = 0;
    }
    g_settings.monitorGamma[0] = g_settings.monitorGamma[1] = g_settings.monitorGamma[2] = g_settings.monitorGamma[3] =
        100;
    // ASSERT aborts SetUp unless allocation returns 1, so no test body runs against table handles
    // that were never made.
    ASSERT_EQ(Img_AllocToneTables(), 1);
  }
  void TearDown() override {
    // Runs before the base teardown, the reverse of SetUp's order.
    Img_FreeToneTables();
    EngineTest::TearDown();
  }

  // The entries of a table block.
  static std::vector<uint16_t> Entries(HGLOBAL h, int count = kToneEntries) {
    // The vector is sized first, so a failed lock still returns count zeros while EXPECT_NE
    // records the failure.
    std::vector<uint16_t> out(count);
    const uint16_t* p = static_cast<const uint16_t*>(GlobalLock(h));
    EXPECT_NE(p, nullptr);
    if (p) out.assign(p, p + count);
    GlobalUnlock(h);
    return out;
  }
  static std::vector<uint16_t> Table(int set, int channel) { return Entries(g_toneSets[set].table[channel]); }
  template <typename F>
  static void Fill(int set, int channel, F f) {
    // Each entry receives f(i) narrowed to uint16_t; the ASSERT returns only from this helper, not
    // from the calling test.
    uint16_t* p = static_cast<uint16_t*>(GlobalLock(g_toneSets[set].table[channel]));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < kToneEntries; ++i) p[i] = static_cast<uint16_t>(f(i));
    GlobalUnlock(g_toneSets[set].table[channel]);
  }
  // Entry i holds i, for comparing with a table that passes values through unchanged.
  static std::vector<uint16_t> Identity() {
    std::vector<uint16_t> t(kToneEntries);
    for (int i = 0; i < kToneEntries; ++i) t[i] = static_cast<uint16_t>(i);
    return t;
  }

  ScanJob* job = nullptr;
};
