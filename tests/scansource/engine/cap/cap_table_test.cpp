// The table's slots and rows by device and job, and how set values reach
// the job.
#include "caps_fixture.h"
#include "command_ids.h"
#include "dev/dev_scanner.h"

namespace {

// Lets the case tables below write TW_FIX32 values as plain doubles; the result is the fixed-point
// value packed into the 32-bit item that the containers store.
TW_UINT32 FixItem(double v) { return Cap_FloatToFix32Item(v); }

// Slot 0 also means "no slot". IDs the table does not keep, such as CAP_INDICATORS or
// ICAP_BITDEPTHREDUCTION, IDs in the gaps between kept ones such as 0x1102 and 0x110B, and values
// far outside any range such as 0, 0x8000 and 0xFFFF must all come back as 0, so no kept
// capability is ever numbered 0.
TEST(CapIdToIndex, MapsEachIdToItsSlot) {
  const struct {
    TW_UINT16 id;
    int index;
  } cases[] = {
      {CAP_XFERCOUNT, 1},
      {ICAP_COMPRESSION, 2},
      {ICAP_XFERMECH, 5},
      {CAP_AUTHOR, 6},
      {CAP_FEEDERENABLED, 8},
      {CAP_FEEDERLOADED, 9},
      {CAP_SUPPORTEDCAPS, 11},
      {CAP_AUTOFEED, 13},
      {CAP_REWINDPAGE, 16},
      {CAP_INDICATORS, 0},
      {CAP_SUPPORTEDCAPSEXT, 0},
      {CAP_PAPERDETECTABLE, 0},
      {CAP_UICONTROLLABLE, 64},
      {CAP_DEVICEONLINE, 65},
      {ICAP_AUTOBRIGHT, 18},
      {ICAP_BRIGHTNESS, 19},
      {0x1102, 0},
      {ICAP_CONTRAST, 20},
      {ICAP_HIGHLIGHT, 27},
      {0x110B, 0},
      {ICAP_IMAGEFILEFORMAT, 28},
      {ICAP_LIGHTSOURCE, 30},
      {0x110F, 0},
      {ICAP_ORIENTATION, 31},
      {ICAP_FRAMES, 35},
      {0x1115, 0},
      {ICAP_XNATIVERESOLUTION, 36},
      {ICAP_YSCALING, 51},
      {ICAP_JPEGPIXELTYPE, 54},
      {0x1129, 0},
      {ICAP_TIMEFILL, 55},
      {ICAP_BITDEPTH, 56},
      {ICAP_BITDEPTHREDUCTION, 0},
      {0, 0},
      {2, 0},
      {0x00FF, 0},
      {0x0104, 0},
      {0x8000, 0},
      {0xFFFF, 0},
  };
  // Streaming the ID in hex names the failing capability in the same form as the TWAIN constants.
  for (const auto& c : cases) EXPECT_EQ(Cap_IdToIndex(c.id), c.index) << std::hex << c.id;
}

// After one build, each live slot is reached again from its own ID, owns a container and has its
// changed flag clear, so Cap_ApplyAll has nothing to apply until an application sets a value.
TEST_F(CapsTest, ThirtyTwoSlotsAreBuiltEachUnderItsOwnId) {
  Build();
  int live = 0;
  for (int index = 0; index < kCapSlots; ++index) {
    const CapEntry& e = g_capTable[index];
    if (!e.live) continue;
    ++live;
    EXPECT_EQ(Cap_IdToIndex(e.id), index) << index;
    EXPECT_NE(e.container, nullptr) << index;
    EXPECT_EQ(e.changed, 0);
  }
  // Counting the live slots catches a build that leaves a slot out as well as one that builds too
  // many.
  EXPECT_EQ(live, 32);
  EXPECT_EQ(g_capTable[11].live, 0);  // the capability list is not reported
  // Slots 32, 33, 36 and 37 are built but flagged not settable; by the ID table above, slot 36 is
  // ICAP_XNATIVERESOLUTION.
  for (int index : {32, 33, 36, 37}) EXPECT_EQ(g_capTable[index].settable, 0) << index;
}

// Cap_BuildEntry returns 0 for an index before the table (-1), an index one past its end
// (kCapSlots), a null device description, and slot 7, which no ID in the mapping table reaches.
TEST_F(CapsTest, BuildEntryOutsideTheTableTouchesNothing) {
  EXPECT_EQ(Cap_BuildEntry(&g_scanner.deviceInfo, -1, job_), 0);
  EXPECT_EQ(Cap_BuildEntry(&g_scanner.deviceInfo, kCapSlots, job_), 0);
  EXPECT_EQ(Cap_BuildEntry(nullptr, 1, job_), 0);
  EXPECT_EQ(Cap_BuildEntry(&g_scanner.deviceInfo, 7, job_), 0);
  // The whole table is checked rather than only the indices tried, so a write through a bad index
  // into a neighbouring slot would also show.
  for (const CapEntry& e : g_capTable) EXPECT_EQ(e.container, nullptr);
}

// Byte 40 is changed after Dev_InitBlocks, and the build still yields a one-item list, so the
// build reads block B through the root and that block is the storage of g_scanner.deviceCaps.
TEST_F(CapsTest, TheRootsBlockBIsRead) {
  Dev_InitBlocks();  // the root now points at the source's own blocks
  g_scanner.deviceCaps[40] = 0;
  Build();
  EXPECT_EQ(StoredItems(3), (std::vector<TW_UINT32>{TWPT_BW}));
}

// Byte 40 decides the pixel types. Grey needs bit 0x02, and the colour types need 0x02 plus 0x04
// or 0x08, so 0x0C alone still gives black and white only. Filters (slot 23) and light sources
// (slot 30) follow 0x0C alone: 0x0C gives their four-item lists, while 0x02 gives one item.
TEST_F(CapsTest, PixelTypesFollowTheColourBits) {
  const struct {
    int colorBits;
    std::vector<TW_UINT32> items;
  } cases[] = {
      {0x00, {TWPT_BW}},
      {0x0C, {TWPT_BW}},  // a colour method without grey
      {0x02, {TWPT_BW, TWPT_GRAY}},
      {0x06, {TWPT_BW, TWPT_GRAY, TWPT_RGB, TWPT_PALETTE, TWPT_CMYK}},
      {0x0A, {TWPT_BW, TWPT_GRAY, TWPT_RGB, TWPT_PALETTE, TWPT_CMYK}},
  };
  for (const auto& c : cases) {
    // Each case rebuilds over the containers the previous case left, so the lists also shrink and
    // grow in place.
    g_scanner.deviceCaps[40] = static_cast<uint8_t>(c.colorBits);
    Build();
    EXPECT_EQ(StoredItems(3), c.items) << c.colorBits;
    const std::vector<TW_UINT32> filters =
        c.colorBits & 0x0C ? std::vector<TW_UINT32>{3, 5, 6, 7} : std::vector<TW_UINT32>{3};
    EXPECT_EQ(StoredItems(23), filters) << c.colorBits;
    const std::vector<TW_UINT32> lights =
        c.colorBits & 0x0C ? std::vector<TW_UINT32>{4, 0, 1, 2} : std::vector<TW_UINT32>{4};
    EXPECT_EQ(StoredItems(30), lights) << c.colorBits;
  }
}

// The current and default index both follow the job's scan mode. MODE_GRAY_RED lands on the grey
// item (1). A mode whose type is missing from the list, such as CMYK or RGB on a grey-only device
// whose list is BW, GRAY, lands on that list's last item, index 1.
TEST_F(CapsTest, ThePixelTypeFollowsTheScanModeWithinTheList) {
  const struct {
    int colorBits, scanMode;
    TW_UINT32 index;
  } cases[] = {
      {0x0A, MODE_RGB, 2},     {0x0A, MODE_CMYK, 4},     {0x0A, MODE_GRAY, 1}, {0x0A, MODE_256COLOR, 3},
      {0x0A, MODE_LINEART, 0}, {0x0A, MODE_GRAY_RED, 1}, {0x02, MODE_CMYK, 1},  // CMYK on a grey device: the last item
      {0x02, MODE_RGB, 1},     {0x00, MODE_GRAY, 0},
  };
  for (const auto& c : cases) {
    g_scanner.deviceCaps[40] = static_cast<uint8_t>(c.colorBits);
    job_->scanMode = c.scanMode;
    Build();
    const TW_ENUMERATION e = Stored<TW_ENUMERATION>(3);
    EXPECT_EQ(V(e.CurrentIndex), c.index) << c.colorBits << " " << c.scanMode;
    EXPECT_EQ(V(e.DefaultIndex), c.index);
  }
}

// The bed's width and height come from bytes 24 and 26 in 1/1200 inch, and a size is listed only
// when the bed holds it. With 10200 x 14040 (8.5 x 11.7 inches), item 4 is dropped because
// Cap_GetPaperSize gives it as 8.5 x 14 and 14 exceeds 11.7. A zero bed keeps only TWSS_NONE.
TEST_F(CapsTest, SupportedSizesAreThoseTheBedHolds) {
  const struct {
    int width, height;  // 1/1200 inch
    std::vector<TW_UINT32> sizes;
  } cases[] = {
      {10200, 14040, {TWSS_NONE, TWSS_A4LETTER, TWSS_B5LETTER, TWSS_USLETTER, TWSS_A5}},  // 8.5 x 11.7
      {12144, 17196, {0, 1, 2, 3, 4, 5, 6}},                                              // 10.12 x 14.33
      {7000, 9924, {TWSS_NONE, TWSS_A5}},                                                 // 5.83 x 8.27
      {0, 0, {TWSS_NONE}},
  };
  for (const auto& c : cases) {
    SetCapsU16(24, c.width);
    SetCapsU16(26, c.height);
    Build();
    EXPECT_EQ(StoredItems(48), c.sizes) << c.width;
  }
  double w = 0, h = 0;
  // TWSS_NONE has no dimensions, and 7 lies past the sizes 0 to 6 that the largest bed lists, so
  // both calls report false.
  EXPECT_FALSE(Cap_GetPaperSize(0, &w, &h));
  EXPECT_FALSE(Cap_GetPaperSize(7, &w, &h));
  EXPECT_TRUE(Cap_GetPaperSize(4, &w, &h));
  EXPECT_DOUBLE_EQ(w, 8.5);
  EXPECT_DOUBLE_EQ(h, 14);
}

// Bit 0x01 of byte 15 marks the transparency adapter ready. With it, the light path lists
// reflective and transmissive, and the job's transmissive source selects index 1. Without it, only
// item 0 is offered and the current index falls back to 0, although the job still says
// transmissive.
TEST_F(CapsTest, TheLightPathOffersTransparencyWhenTheAdapterIsReady) {
  job_->source = SRC_TRANSMISSIVE;
  g_scanner.deviceCaps[15] = 0x01;
  Build();
  EXPECT_EQ(StoredItems(44), (std::vector<TW_UINT32>{0, 1}));
  EXPECT_EQ(V(Stored<TW_ENUMERATION>(44).CurrentIndex), 1u);
  g_scanner.deviceCaps[15] = 0;
  Build();
  EXPECT_EQ(StoredItems(44), (std::vector<TW_UINT32>{0}));
  EXPECT_EQ(V(Stored<TW_ENUMERATION>(44).CurrentIndex), 0u);
}

// With no job the rows take built-in defaults. Brightness (slot 19) is 500, the middle of the
// scale that maps to job brightness 0 in the tone cases below. Slot 38 is 300, slot 25 is 1, and
// auto-brightness is off. Applying slot 19 without a job returns 1, while slot 8 returns 0.
TEST_F(CapsTest, WithoutAJobTheRowsTakeTheirDefaults) {
  Cap_BuildAll(&g_scanner.deviceInfo, nullptr);
  EXPECT_EQ(V(Stored<TW_RANGE>(19).CurrentValue), FixItem(500));
  EXPECT_EQ(V(Stored<TW_RANGE>(38).CurrentValue), FixItem(300));
  EXPECT_EQ(V(Stored<TW_RANGE>(25).CurrentValue), FixItem(1));
  EXPECT_EQ(V(Stored<TW_ONEVALUE>(18).Item), 0u);
  EXPECT_EQ(Cap_ApplyEntry(19, nullptr), 1);
  EXPECT_EQ(Cap_ApplyEntry(8, nullptr), 0);
}

// The first build has five pixel types. Dropping to one item must keep the same HGLOBAL, and going
// back to five must leave a block of at least 25 bytes with all five items readable.
TEST_F(CapsTest, ARebuildReusesTheSlotsBlockWhenItIsLargeEnough) {
  Build();
  HGLOBAL before = g_capTable[3].container;
  g_scanner.deviceCaps[40] = 0;  // one item now
  Build();
  EXPECT_EQ(g_capTable[3].container, before);
  EXPECT_EQ(StoredItems(3), (std::vector<TW_UINT32>{TWPT_BW}));
  g_scanner.deviceCaps[40] = 0x0A;  // five again: a larger block
  Build();
  EXPECT_EQ(StoredItems(3).size(), 5u);
  EXPECT_GE(GlobalSize(g_capTable[3].container), 25u);
}

// ---- applying -------------------------------------------------------------------------

class CapApplyTest : public CapsTest {
 protected:
  // Building in SetUp means each MSG_SET below meets a populated table.
  void SetUp() override {
    CapsTest::SetUp();
    Build();
  }
  // Sends a one-value container through DS_Entry as an application would; the fixture frees the
  // container at tear-down, and the return code is the one the request produced.
  TW_UINT16 Set(TW_UINT16 id, TW_UINT16 type, TW_UINT32 item) {
    TW_CAPABILITY cap = OneValue(id, type, item);
    return Request(MSG_SET, &cap);
  }
};

// TWPT_GRAY becomes MODE_GRAY_RED, not MODE_GRAY. The build maps MODE_GRAY_RED back to the grey
// item, which is why the rebuild at the end reads TWPT_GRAY again.
TEST_F(CapApplyTest, PixelTypesBecomeScanModes) {
  const struct {
    TW_UINT32 type;
    int mode;
  } cases[] = {{TWPT_BW, MODE_LINEART},
               {TWPT_GRAY, MODE_GRAY_RED},
               {TWPT_RGB, MODE_RGB},
               {TWPT_PALETTE, MODE_256COLOR},
               {TWPT_CMYK, MODE_CMYK}};
  for (const auto& c : cases) {
    ASSERT_EQ(Set(ICAP_PIXELTYPE, TWTY_UINT16, c.type), TWRC_SUCCESS);
    Cap_ApplyAll(job_);
    EXPECT_EQ(job_->scanMode, c.mode) << c.type;
  }
  // A rebuild reads back the grey the job now scans.
  ASSERT_EQ(Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
  Cap_ApplyAll(job_);
  Build();
  EXPECT_EQ(Value(ICAP_PIXELTYPE), TWPT_GRAY);
}

// Brightness is moved in the job after the set but before the apply. Its slot was never set, so
// Cap_ApplyAll must leave 45, while gamma 1.8 is stored in hundredths as 180.
TEST_F(CapApplyTest, OnlyChangedSlotsAreApplied) {
  job_->gamma[0] = 150;
  job_->brightness = 30;
  ASSERT_EQ(Set(ICAP_GAMMA, TWTY_FIX32, FixItem(1.8)), TWRC_SUCCESS);
  job_->brightness = 45;  // changed by the window meanwhile
  Cap_ApplyAll(job_);
  EXPECT_EQ(job_->gamma[0], 180);
  EXPECT_EQ(job_->brightness, 45);
  // Overwriting gamma after the first apply shows that the changed flag survives Cap_ApplyAll: the
  // second apply writes 180 again.
  job_->gamma[0] = 100;
  Cap_ApplyAll(job_);  // the flag stays set: applied again at each enable
  EXPECT_EQ(job_->gamma[0], 180);
}

// Worked values: brightness maps 0..1000 onto -100..100 as (v - 500) / 5, so 250 gives -50 and 505
// gives 1. Gamma is stored in hundredths, so 1.8 gives 180. A highlight at or below the shadow is
// held one above it (10 with shadow 20 gives 21). A shadow above the highlight is held one below
// it (250 with highlight 200 gives 199).
TEST_F(CapApplyTest, TonesReachTheMasterChannel) {
  struct Case {
    TW_UINT16 cap;
    double value;
    int shadow, highlight;  // before
    int* field;
    int expected;
  };
  const Case cases[] = {
      {ICAP_BRIGHTNESS, 250, 0, 255, &job_->brightness, -50},  {ICAP_BRIGHTNESS, 1000, 0, 255, &job_->brightness, 100},
      {ICAP_BRIGHTNESS, 0, 0, 255, &job_->brightness, -100},   {ICAP_BRIGHTNESS, 505, 0, 255, &job_->brightness, 1},
      {ICAP_GAMMA, 1.8, 0, 255, &job_->gamma[0], 180},         {ICAP_GAMMA, 0.1, 0, 255, &job_->gamma[0], 10},
      {ICAP_HIGHLIGHT, 200, 0, 255, &job_->highlight[0], 200}, {ICAP_HIGHLIGHT, 10, 20, 255, &job_->highlight[0], 21},
      {ICAP_SHADOW, 30, 0, 255, &job_->shadow[0], 30},         {ICAP_SHADOW, 250, 0, 200, &job_->shadow[0], 199},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh build, and then the channel-0 shadow and highlight are set so
    // the clamping cases meet the bounds given in the table.
    Build();
    job_->shadow[0] = c.shadow;
    job_->highlight[0] = c.highlight;
    ASSERT_EQ(Set(c.cap, TWTY_FIX32, FixItem(c.value)), TWRC_SUCCESS);
    // Only the slot just set is applied, so no changed slot left by an earlier case reaches the
    // job.
    Cap_ApplyEntry(Cap_IdToIndex(c.cap), job_);
    EXPECT_EQ(*c.field, c.expected) << c.cap << " " << c.value;
  }
}

// A range whose minimum, maximum, default and current are all 7 is accepted by MSG_SET, yet
// Cap_ApplyAll leaves brightness, highlight and shadow at their previous values.
TEST_F(CapApplyTest, AnEmptyRangeLeavesTheJobAlone) {
  job_->brightness = 12;
  job_->highlight[0] = 240;
  job_->shadow[0] = 5;
  for (TW_UINT16 id : {ICAP_BRIGHTNESS, ICAP_HIGHLIGHT, ICAP_SHADOW}) {
    TW_CAPABILITY cap = Range(id, TWTY_FIX32, {FixItem(7), FixItem(7), FixItem(1), FixItem(7), FixItem(7)});
    ASSERT_EQ(Request(MSG_SET, &cap), TWRC_SUCCESS);
  }
  Cap_ApplyAll(job_);
  EXPECT_EQ(job_->brightness, 12);
  EXPECT_EQ(job_->highlight[0], 240);
  EXPECT_EQ(job_->shadow[0], 5);
}

// Cyan, magenta and yellow filters pick the red, green and blue channels, as red, green and blue
// lights do. Grey and colour modes become grey-channel modes, and the line-art family, fax and
// halftone included, becomes line-art-channel modes. TWFT_NONE or TWLS_WHITE returns a channel
// mode to plain grey or line art, while RGB stays RGB.
TEST_F(CapApplyTest, FiltersAndLightSourcesChooseAChannel) {
  const struct {
    TW_UINT16 cap;
    TW_UINT32 value;
    int modeBefore, modeAfter;
  } cases[] = {
      {ICAP_FILTER, TWFT_CYAN, MODE_RGB, MODE_GRAY_RED},
      {ICAP_FILTER, TWFT_MAGENTA, MODE_RGB, MODE_GRAY_GREEN},
      {ICAP_FILTER, TWFT_YELLOW, MODE_GRAY, MODE_GRAY_BLUE},
      {ICAP_FILTER, TWFT_CYAN, MODE_LINEART, MODE_LINEART_RED},
      {ICAP_FILTER, TWFT_MAGENTA, MODE_FAX_STANDARD, MODE_LINEART_GREEN},
      {ICAP_FILTER, TWFT_YELLOW, MODE_HALFTONE, MODE_LINEART_BLUE},
      {ICAP_FILTER, TWFT_NONE, MODE_RGB, MODE_RGB},
      {ICAP_FILTER, TWFT_NONE, MODE_GRAY_RED, MODE_GRAY},
      {ICAP_FILTER, TWFT_NONE, MODE_LINEART_GREEN, MODE_LINEART},
      {ICAP_LIGHTSOURCE, TWLS_RED, MODE_RGB, MODE_GRAY_RED},
      {ICAP_LIGHTSOURCE, TWLS_GREEN, MODE_FAX_FINE, MODE_LINEART_GREEN},
      {ICAP_LIGHTSOURCE, TWLS_BLUE, MODE_RGB, MODE_GRAY_BLUE},
      {ICAP_LIGHTSOURCE, TWLS_WHITE, MODE_GRAY_GREEN, MODE_GRAY},
      {ICAP_LIGHTSOURCE, TWLS_WHITE, MODE_LINEART_RED, MODE_LINEART},
  };
  for (const auto& c : cases) {
    job_->scanMode = c.modeBefore;
    ASSERT_EQ(Set(c.cap, TWTY_UINT16, c.value), TWRC_SUCCESS);
    Cap_ApplyEntry(Cap_IdToIndex(c.cap), job_);
    EXPECT_EQ(job_->scanMode, c.modeAfter) << c.cap << " " << c.value << " " << c.modeBefore;
  }
}

// Setting Y moves X as well, which gives TWRC_CHECKSTATUS, and slot 38 is marked changed. The
// apply truncates 600.7 to 600 for the first custom dpi, switches from lpi to dpi and resets the
// 250 percent scale to 100.
TEST_F(CapApplyTest, AResolutionBecomesTheFirstCustomDpi) {
  job_->resolutionKind = RES_KIND_LPI;  // lpi in force
  job_->scaleId = SCALE_250;
  ASSERT_EQ(Set(ICAP_YRESOLUTION, TWTY_FIX32, FixItem(600.7)), TWRC_CHECKSTATUS);  // X moves with Y
  EXPECT_EQ(g_capTable[38].changed, 1);
  Cap_ApplyAll(job_);
  EXPECT_EQ(job_->dpiCode, RES_DPI_USER1);
  EXPECT_EQ(job_->resolutionKind, RES_KIND_DPI);
  EXPECT_EQ(job_->customRes[0], 600);
  EXPECT_EQ(job_->scaleId, SCALE_100);
}

// Scaling is a factor in the container and a percent in the job. X = 2 gives scaleX 200 with a
// custom scale, the lock off and both units 6, while the Y axis, not yet custom, is reset from 3
// to 100.
TEST_F(CapApplyTest, ScalingSetsACustomPercentScale) {
  job_->scaleId = SCALE_100;
  job_->scaleLock = 1;
  job_->widthUnit = job_->heightUnit = 0;
  job_->scaleX = job_->scaleY = 3.0f;
  ASSERT_EQ(Set(ICAP_XSCALING, TWTY_FIX32, FixItem(2)), TWRC_SUCCESS);
  // Slot 50 is applied directly; the mapping table above shows only ICAP_YSCALING, at 51.
  Cap_ApplyEntry(50, job_);
  EXPECT_EQ(job_->scaleId, SCALE_CUSTOM);
  EXPECT_EQ(job_->scaleLock, 0);
  EXPECT_EQ(job_->widthUnit, 6);
  EXPECT_EQ(job_->heightUnit, 6);
  EXPECT_FLOAT_EQ(job_->scaleX, 200);
  EXPECT_FLOAT_EQ(job_->scaleY, 100);
  // Already custom: the other axis keeps its value.
  job_->scaleY = 80;
  ASSERT_EQ(Set(ICAP_YSCALING, TWTY_FIX32, FixItem(0.5)), TWRC_SUCCESS);
  Cap_ApplyEntry(51, job_);
  EXPECT_FLOAT_EQ(job_->scaleX, 200);
  EXPECT_FLOAT_EQ(job_->scaleY, 50);
  // A value outside limits the application replaced is held inside them.
  TW_CAPABILITY range =
      Range(ICAP_XSCALING, TWTY_FIX32, {FixItem(0.5), FixItem(1.5), FixItem(0.1), FixItem(1), FixItem(3)});
  // The range's current value 3 is above its maximum 1.5, so the apply holds it to 1.5 and scaleX
  // becomes 150.
  ASSERT_EQ(Request(MSG_SET, &range), TWRC_SUCCESS);
  Cap_ApplyEntry(50, job_);
  EXPECT_FLOAT_EQ(job_->scaleX, 150);
}

// With the adapter ready (bit 0x01 of byte 15) both light paths exist, and each set picks the
// job's source at the next apply.
TEST_F(CapApplyTest, TheLightPathChoosesTheSource) {
  g_scanner.deviceCaps[15] = 0x01;
  Build();
  ASSERT_EQ(Set(ICAP_LIGHTPATH, TWTY_UINT16, TWLP_TRANSMISSIVE), TWRC_SUCCESS);
  Cap_ApplyAll(job_);
  EXPECT_EQ(job_->source, SRC_TRANSMISSIVE);
  ASSERT_EQ(Set(ICAP_LIGHTPATH, TWTY_UINT16, TWLP_REFLECTIVE), TWRC_SUCCESS);
  Cap_ApplyAll(job_);
  EXPECT_EQ(job_->source, SRC_REFLECTIVE);
}

// Threshold, transfer mechanism and transfer count stay in their containers only: the job's
// settings run, compared byte for byte from kJobRunOffset over kJobRunSize, is the same after the
// apply.
TEST_F(CapApplyTest, OtherValuesStayInTheirContainers) {
  const ScanJob before = *job_;
  ASSERT_EQ(Set(ICAP_THRESHOLD, TWTY_FIX32, FixItem(40)), TWRC_SUCCESS);
  ASSERT_EQ(Set(ICAP_XFERMECH, TWTY_UINT16, TWSX_FILE), TWRC_SUCCESS);
  ASSERT_EQ(Set(CAP_XFERCOUNT, TWTY_INT16, 1), TWRC_SUCCESS);
  Cap_ApplyAll(job_);
  EXPECT_EQ(memcmp(reinterpret_cast<const char*>(&before) + kJobRunOffset,
                   reinterpret_cast<const char*>(job_) + kJobRunOffset, kJobRunSize),
            0);
}

}  // namespace
