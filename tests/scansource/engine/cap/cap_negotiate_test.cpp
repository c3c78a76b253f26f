// The negotiation's failure codes, the application's containers checked
// against their blocks, reset, the application classes, the feeder rules and
// FIX32 conversion.
#include "caps_fixture.h"
#include "command_ids.h"
#include "dev/dev_scanner.h"
#include "window_seam.h"

namespace {

// Returns the packed Item form, with Whole in the low 16 bits and Frac in the high 16 (see
// CapFix32). Range fields and enumeration items hold FIX32 values in this form.
TW_UINT32 Fix(double v) { return Cap_FloatToFix32Item(v); }

// Each test starts from the table that the fixture's default job builds.
class CapNegotiateTest : public CapsTest {
 protected:
  void SetUp() override {
    CapsTest::SetUp();
    Build();
  }
};

TEST_F(CapNegotiateTest, UnsupportedCapabilitiesFailWithBadCap) {
  // The list mixes standard capabilities that the table does not build with 0x8001, an ID from the
  // custom range at 0x8000 and above. No get-type message may leave a container behind for the
  // caller to free.
  for (TW_UINT16 id : {CAP_INDICATORS, ICAP_BITDEPTHREDUCTION, CAP_SUPPORTEDCAPS, ICAP_CONTRAST, 0x8001}) {
    SCOPED_TRACE(id);
    for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_RESET}) {
      TW_CAPABILITY cap{id, TWON_DONTCARE16, nullptr};
      TW_UINT16 cc = 0;
      EXPECT_EQ(Request(msg, &cap, &cc), TWRC_FAILURE);
      EXPECT_EQ(cc, TWCC_BADCAP);
      EXPECT_EQ(Handle(cap), nullptr);
    }
    // Set is checked on its own because it needs a container from the caller.
    TW_CAPABILITY set = OneValue(id, TWTY_UINT16, 1);
    TW_UINT16 cc = 0;
    EXPECT_EQ(Request(MSG_SET, &set, &cc), TWRC_FAILURE);
    EXPECT_EQ(cc, TWCC_BADCAP);
  }
}

TEST_F(CapNegotiateTest, BeforeTheTableIsBuiltEveryRequestFailsWithBadCap) {
  // With the table emptied, requests must fail with TWCC_BADCAP for get and set alike.
  ClearTable();
  TW_CAPABILITY cap{ICAP_XRESOLUTION, TWON_DONTCARE16, nullptr};
  TW_UINT16 cc = 0;
  EXPECT_EQ(Request(MSG_GET, &cap, &cc), TWRC_FAILURE);
  EXPECT_EQ(cc, TWCC_BADCAP);
  TW_CAPABILITY set = OneValue(ICAP_XRESOLUTION, TWTY_FIX32, Fix(300));
  EXPECT_EQ(Request(MSG_SET, &set, &cc), TWRC_FAILURE);
  EXPECT_EQ(cc, TWCC_BADCAP);
}

TEST_F(CapNegotiateTest, OtherMessagesFailWithBadProtocol) {
  // Only get, get current, get default, reset and set are served; any other message fails with
  // TWCC_BADPROTOCOL. A null capability pointer instead gives TWCC_BADVALUE.
  for (TW_UINT16 msg : {MSG_GETFIRST, MSG_GETNEXT, MSG_QUERYSUPPORT, MSG_NULL}) {
    TW_CAPABILITY cap{ICAP_PIXELTYPE, TWON_DONTCARE16, nullptr};
    TW_UINT16 cc = 0;
    EXPECT_EQ(Request(msg, &cap, &cc), TWRC_FAILURE);
    EXPECT_EQ(cc, TWCC_BADPROTOCOL);
    EXPECT_EQ(Handle(cap), nullptr);
  }
  TW_UINT16 cc = 0;
  EXPECT_EQ(Request(MSG_GET, nullptr, &cc), TWRC_FAILURE);
  EXPECT_EQ(cc, TWCC_BADVALUE);
}

TEST_F(CapNegotiateTest, EveryMessageIsAnsweredInEveryState) {
  // The DS state does not gate negotiation. g_session is global, so the state is put back to
  // closed for later tests.
  for (int state : {kDsClosed, kDsOpen, kDsEnabled, kDsXferReady, kDsTransferring}) {
    g_session.dsState = state;
    EXPECT_DOUBLE_EQ(Value(ICAP_XSCALING), 1) << state;
  }
  g_session.dsState = kDsClosed;
}

// The outcome depends on the container. A one value of the wrong item type fails with
// TWCC_BADVALUE, a range with TWCC_BADCAP. Either way the entry is neither marked changed nor
// given a new value.
TEST_F(CapNegotiateTest, MismatchedItemTypesFailAndLeaveTheEntry) {
  struct Case {
    TW_UINT16 cap, conType, itemType, cc;
  } cases[] = {
      {ICAP_PIXELTYPE, TWON_ONEVALUE, TWTY_UINT32, TWCC_BADVALUE},
      {ICAP_BRIGHTNESS, TWON_ONEVALUE, TWTY_UINT16, TWCC_BADVALUE},
      {ICAP_PIXELTYPE, TWON_RANGE, TWTY_UINT32, TWCC_BADCAP},
      {ICAP_BRIGHTNESS, TWON_RANGE, TWTY_INT32, TWCC_BADCAP},
      {CAP_XFERCOUNT, TWON_RANGE, TWTY_INT32, TWCC_BADCAP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cap);
    const double before = Value(c.cap);
    TW_CAPABILITY cap =
        c.conType == TWON_ONEVALUE ? OneValue(c.cap, c.itemType, 2) : Range(c.cap, c.itemType, {0, 9, 1, 2, 2});
    TW_UINT16 cc = 0;
    EXPECT_EQ(Request(MSG_SET, &cap, &cc), TWRC_FAILURE);
    EXPECT_EQ(cc, c.cc);
    EXPECT_EQ(g_capTable[Cap_IdToIndex(c.cap)].changed, 0);
    EXPECT_DOUBLE_EQ(Value(c.cap), before);
  }
}

TEST_F(CapNegotiateTest, TheTransferMechanismTakesAnyIntegerType) {
  // PixelType refuses a UINT32 one value (see above), yet the transfer mechanism takes the same
  // item type.
  TW_CAPABILITY cap = OneValue(ICAP_XFERMECH, TWTY_UINT32, TWSX_MEMORY);
  EXPECT_EQ(Request(MSG_SET, &cap), TWRC_SUCCESS);
  EXPECT_EQ(Value(ICAP_XFERMECH), TWSX_MEMORY);
}

TEST_F(CapNegotiateTest, AnEnumerationIsReadAtItsCurrentIndex) {
  // Against an enumeration, a range and a one value; the sender's item type
  // is not compared.
  TW_CAPABILITY pixel = Enum(ICAP_PIXELTYPE, TWTY_UINT32, {TWPT_BW, TWPT_RGB}, 1);
  EXPECT_EQ(Request(MSG_SET, &pixel), TWRC_SUCCESS);
  EXPECT_EQ(Value(ICAP_PIXELTYPE), TWPT_RGB);

  // Item 1 is 12, above gamma's max of 10, so it is clamped and the set answers TWRC_CHECKSTATUS.
  TW_CAPABILITY gamma = Enum(ICAP_GAMMA, TWTY_FIX32, {Fix(2), Fix(12)}, 1);
  EXPECT_EQ(Request(MSG_SET, &gamma), TWRC_CHECKSTATUS);
  EXPECT_NEAR(Value(ICAP_GAMMA), 10, 1e-4);

  TW_CAPABILITY count = Enum(CAP_XFERCOUNT, TWTY_INT16, {1, 4}, 1);
  EXPECT_EQ(Request(MSG_SET, &count), TWRC_SUCCESS);
  EXPECT_EQ(Value(CAP_XFERCOUNT), 4);
}

TEST_F(CapNegotiateTest, ARangeIsReadAtItsCurrentValue) {
  // Only CurrentValue 5 is read. It is TWPT_CMYK, an item PixelType offers, so no adjustment is
  // needed.
  TW_CAPABILITY pixel = Range(ICAP_PIXELTYPE, TWTY_UINT16, {0, 5, 1, 0, 5});
  EXPECT_EQ(Request(MSG_SET, &pixel), TWRC_SUCCESS);
  EXPECT_EQ(Value(ICAP_PIXELTYPE), TWPT_CMYK);

  TW_CAPABILITY count = Range(CAP_XFERCOUNT, TWTY_INT16, {0, 9, 1, 1, 7});
  EXPECT_EQ(Request(MSG_SET, &count), TWRC_SUCCESS);
  EXPECT_EQ(Value(CAP_XFERCOUNT), 7);
}

TEST_F(CapNegotiateTest, ARangeReplacesARangeUnchecked) {
  // The limits are stored as sent, even a current of 50 outside -10 to 10.
  TW_CAPABILITY cap = Range(ICAP_BRIGHTNESS, TWTY_FIX32, {Fix(-10), Fix(10), Fix(3), Fix(0), Fix(50)});
  EXPECT_EQ(Request(MSG_SET, &cap), TWRC_SUCCESS);
  // Entry 19 is brightness, the same index ASetThatIsAdjustedStillMarksTheEntryChanged checks.
  const TW_RANGE r = Stored<TW_RANGE>(19);
  EXPECT_EQ(V(r.MinValue), Fix(-10));
  EXPECT_EQ(V(r.MaxValue), Fix(10));
  EXPECT_EQ(V(r.StepSize), Fix(3));
  EXPECT_EQ(V(r.DefaultValue), Fix(0));
  EXPECT_EQ(V(r.CurrentValue), Fix(50));
  // Clamping then works in the new limits.
  TW_CAPABILITY low = OneValue(ICAP_BRIGHTNESS, TWTY_FIX32, Fix(-20));
  // -20 is below the new min, so it clamps to -10 and not to the built limit of 0.
  EXPECT_EQ(Request(MSG_SET, &low), TWRC_CHECKSTATUS);
  EXPECT_NEAR(Value(ICAP_BRIGHTNESS), -10, 1e-4);
}

TEST_F(CapNegotiateTest, ContainersTooSmallForTheirTypeAreRefused) {
  struct Case {
    const char* what;
    TW_UINT16 cap, conType;
    SIZE_T size;
    TW_UINT32 numItems, currentIndex;
  } cases[] = {
      {"one value of 4 bytes", ICAP_BRIGHTNESS, TWON_ONEVALUE, 4, 0, 0},
      {"one value of 5 bytes", CAP_XFERCOUNT, TWON_ONEVALUE, 5, 0, 0},
      {"range of 21 bytes", ICAP_BRIGHTNESS, TWON_RANGE, 21, 0, 0},
      {"enumeration head of 13 bytes", ICAP_PIXELTYPE, TWON_ENUMERATION, 13, 0, 0},
      {"enumeration of 3 items with room for 1", ICAP_PIXELTYPE, TWON_ENUMERATION, 16, 3, 0},
      {"enumeration whose current item lies beyond the block", ICAP_PIXELTYPE, TWON_ENUMERATION, 16, 0x80000001u,
       0x80000000u},
      {"enumeration without items", ICAP_PIXELTYPE, TWON_ENUMERATION, 14, 0, 0},
      {"enumeration with its index past its items", ICAP_PIXELTYPE, TWON_ENUMERATION, 20, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double before = Value(c.cap);
    // Each block is sized just short of what its case needs. A one value needs 6 bytes, a range
    // 22, and an enumeration head 14. Three UINT16 items need 14 + 3 * 2 = 20 bytes, not 16.
    HGLOBAL h = Block(c.size);
    auto* bytes = static_cast<TW_UINT8*>(GlobalLock(h));
    const TW_UINT16 type = c.cap == ICAP_BRIGHTNESS ? TWTY_FIX32 : c.cap == CAP_XFERCOUNT ? TWTY_INT16 : TWTY_UINT16;
    memcpy(bytes, &type, 2);
    // NumItems and CurrentIndex sit at bytes 2 and 6. They are written only when the block has
    // room for both, so the smaller blocks stay zero-filled past ItemType.
    if (c.size >= 10) memcpy(bytes + 2, &c.numItems, 4), memcpy(bytes + 6, &c.currentIndex, 4);
    GlobalUnlock(h);
    TW_CAPABILITY cap{c.cap, c.conType, h};
    TW_UINT16 cc = 0;
    EXPECT_EQ(Request(MSG_SET, &cap, &cc), TWRC_FAILURE);
    EXPECT_EQ(cc, TWCC_BADVALUE);
    EXPECT_EQ(g_capTable[Cap_IdToIndex(c.cap)].changed, 0);
    EXPECT_DOUBLE_EQ(Value(c.cap), before);
  }
}

// notABlock is a stack array and not a global-memory handle. A one value that cannot be locked
// fails with TWCC_BADVALUE, while an enumeration or a range fails with TWCC_BADCAP.
TEST_F(CapNegotiateTest, ContainersThatCannotBeLockedAreRefused) {
  TW_UINT32 notABlock[8] = {};
  struct Case {
    TW_UINT16 conType;
    TW_HANDLE handle;
    TW_UINT16 cc;
  } cases[] = {
      {TWON_ONEVALUE, nullptr, TWCC_BADVALUE},  {TWON_ONEVALUE, notABlock, TWCC_BADVALUE},
      {TWON_ENUMERATION, nullptr, TWCC_BADCAP}, {TWON_ENUMERATION, notABlock, TWCC_BADCAP},
      {TWON_RANGE, nullptr, TWCC_BADCAP},       {TWON_RANGE, notABlock, TWCC_BADCAP},
  };
  for (const Case& c : cases) {
    TW_CAPABILITY cap{ICAP_PIXELTYPE, c.conType, c.handle};
    TW_UINT16 cc = 0;
    EXPECT_EQ(Request(MSG_SET, &cap, &cc), TWRC_FAILURE);
    EXPECT_EQ(cc, c.cc) << c.conType;
  }
  // Entry 3 is PixelType (see Stored<TW_ENUMERATION>(3) below). None of the six refusals may mark
  // it changed.
  EXPECT_EQ(g_capTable[3].changed, 0);
}

TEST_F(CapNegotiateTest, AnEnumerationOfStringsIsRefused) {
  TW_CAPABILITY cap = Enum(ICAP_PIXELTYPE, TWTY_UINT16, {1, 2}, 1);
  auto* e = static_cast<TW_ENUMERATION*>(GlobalLock(cap.hContainer));
  // The item type is overwritten after Enum has packed UINT16 items, so only the declared type
  // makes the set fail.
  e->ItemType = TWTY_STR32;
  GlobalUnlock(cap.hContainer);
  TW_UINT16 cc = 0;
  EXPECT_EQ(Request(MSG_SET, &cap, &cc), TWRC_FAILURE);
  EXPECT_EQ(cc, TWCC_BADVALUE);
}

TEST_F(CapNegotiateTest, ANearestValueTieGoesToTheEarlierItem) {
  // CMY (4) lies between PALETTE (3) and CMYK (5).
  TW_CAPABILITY cap = OneValue(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_CMY);
  // TWPT_CMY is not in PixelType's list {0, 1, 2, 3, 5}, so the set answers TWRC_CHECKSTATUS.
  // PALETTE sits at index 3.
  EXPECT_EQ(Request(MSG_SET, &cap), TWRC_CHECKSTATUS);
  EXPECT_EQ(Value(ICAP_PIXELTYPE), TWPT_PALETTE);
  EXPECT_EQ(V(Stored<TW_ENUMERATION>(3).CurrentIndex), 3u);
}

// Cap_FindNearest reads the value at the list's item type and writes the nearest index into
// CurrentIndex and the distance into *distance. For example, the INT8 value 0xFE is -2, which lies
// 3, 2 and 7 from -5, 0 and 5, giving index 1 and distance 2. The UINT8 value 0x1FF is read as
// 255, which lies 55 from 200 and 245 from 10.
TEST_F(CapNegotiateTest, FindNearestReadsItemsByTheListType) {
  struct Case {
    TW_UINT16 type;
    std::vector<TW_UINT32> items;
    TW_UINT32 value;
    TW_UINT32 index, distance;
  } cases[] = {
      {TWTY_INT8, {0xFB, 0x00, 0x05}, 0xFE, 1, 2},      // -5, 0, 5 against -2
      {TWTY_INT16, {0xFFF6, 0x000A}, 0xFFFF, 0, 9},     // -10, 10 against -1
      {TWTY_UINT16, {100, 300}, 0x10000 + 290, 1, 10},  // the high half is not read
      {TWTY_INT32, {0xFFFFFF00u, 0x100}, 0xFFFFFFFFu, 0, 255},
      {TWTY_UINT8, {200, 10}, 0x1FF, 0, 55},
      {TWTY_FIX32, {Fix(1.9), Fix(3.2)}, Fix(2.7), 0, 1},  // whole numbers 1, 3 against 2: a tie
      {TWTY_UINT16, {7}, 7, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The block holds a 14-byte head plus 4 bytes per item, enough for any item width up to 4.
    std::vector<TW_UINT8> block(14 + 4 * c.items.size());
    auto* list = reinterpret_cast<TW_ENUMERATION*>(block.data());
    list->ItemType = c.type;
    list->NumItems = static_cast<TW_UINT32>(c.items.size());
    // CurrentIndex starts at 99 so a search that leaves it unset cannot pass.
    list->CurrentIndex = 99;
    for (size_t i = 0; i < c.items.size(); ++i)
      Cap_WriteItem(list->ItemList + i * Cap_ItemSize(c.type), c.type, c.items[i]);
    TW_UINT32 distance = 0;
    ASSERT_TRUE(Cap_FindNearest(c.value, &distance, list));
    EXPECT_EQ(V(list->CurrentIndex), c.index);
    EXPECT_EQ(distance, c.distance);
  }
}

// A BOOL list is refused and its index left alone. An empty list succeeds, reports the largest
// distance 0xFFFFFFFF, and keeps its old index.
TEST_F(CapNegotiateTest, FindNearestRefusesBooleansAndLeavesEmptyListsAlone) {
  std::vector<TW_UINT8> block(32);
  auto* list = reinterpret_cast<TW_ENUMERATION*>(block.data());
  list->ItemType = TWTY_BOOL;
  list->NumItems = 2;
  list->CurrentIndex = 1;
  TW_UINT32 distance = 0;
  EXPECT_FALSE(Cap_FindNearest(0, &distance, list));
  EXPECT_EQ(V(list->CurrentIndex), 1u);
  list->ItemType = TWTY_UINT16;
  list->NumItems = 0;
  EXPECT_TRUE(Cap_FindNearest(0, &distance, list));
  EXPECT_EQ(distance, 0xFFFFFFFFu);
  EXPECT_EQ(V(list->CurrentIndex), 1u);
}

TEST_F(CapNegotiateTest, ASetThatIsAdjustedStillMarksTheEntryChanged) {
  TW_CAPABILITY cap = OneValue(ICAP_BRIGHTNESS, TWTY_FIX32, Fix(1200));
  EXPECT_EQ(Request(MSG_SET, &cap), TWRC_CHECKSTATUS);
  EXPECT_EQ(g_capTable[19].changed, 1);
  // After the 1200 was clamped to the range max of 1000, Cap_ApplyAll writes 100 into the job's
  // brightness.
  Cap_ApplyAll(job_);
  EXPECT_EQ(job_->brightness, 100);
}

TEST_F(CapNegotiateTest, ResetRebuildsTheEntryAndReturnsNoContainer) {
  job_->gamma[0] = 150;
  TW_CAPABILITY set = OneValue(ICAP_GAMMA, TWTY_FIX32, Fix(2.5));
  ASSERT_EQ(Request(MSG_SET, &set), TWRC_SUCCESS);
  ASSERT_EQ(g_capTable[25].changed, 1);
  // This handle is never a real block. It comes back as sent, so reset neither frees nor replaces
  // the caller's handle.
  TW_HANDLE mine = reinterpret_cast<TW_HANDLE>(0x1234);
  TW_CAPABILITY reset{ICAP_GAMMA, TWON_DONTCARE16, mine};
  EXPECT_EQ(Request(MSG_RESET, &reset), TWRC_SUCCESS);
  EXPECT_EQ(Handle(reset), mine);
  EXPECT_EQ(reset.ConType, TWON_DONTCARE16);
  EXPECT_EQ(g_capTable[25].changed, 0);
  // Reset rebuilds entry 25 from the job, so gamma[0] = 150 reads as 1.5 instead of the 2.5 that
  // was set.
  EXPECT_NEAR(Value(ICAP_GAMMA), 1.5, 1e-4);  // the job's value again
}

TEST_F(CapNegotiateTest, AReplyThatCannotBeAllocatedIsAFailure) {
  // The fault strings name the reply sizes checked in the cases test: 22 bytes for a range and 6
  // for a one value. A failed allocation answers TWCC_LOWMEMORY with no handle.
  Fault("GlobalAlloc:22");
  TW_CAPABILITY range{ICAP_BRIGHTNESS, TWON_DONTCARE16, nullptr};
  TW_UINT16 cc = 0;
  EXPECT_EQ(Request(MSG_GET, &range, &cc), TWRC_FAILURE);
  EXPECT_EQ(cc, TWCC_LOWMEMORY);
  EXPECT_EQ(Handle(range), nullptr);
  Fault("GlobalAlloc:6");
  TW_CAPABILITY one{ICAP_BRIGHTNESS, TWON_DONTCARE16, nullptr};
  EXPECT_EQ(Request(MSG_GETCURRENT, &one, &cc), TWRC_FAILURE);
  EXPECT_EQ(cc, TWCC_LOWMEMORY);
  EXPECT_EQ(Value(ICAP_BRIGHTNESS), 500);  // the next one is answered
}

TEST_F(CapNegotiateTest, AnEntryWithoutAContainerFailsWithBadCap) {
  ClearTable();
  // Build leaves the entry live but without a container. Get and set must then fail with
  // TWCC_BADCAP instead of touching a null block.
  Fault("GlobalAlloc:22");  // the first range, brightness
  Build();
  EXPECT_EQ(g_capTable[19].live, 1);
  EXPECT_EQ(g_capTable[19].container, nullptr);
  TW_UINT16 cc = 0;
  TW_CAPABILITY cap{ICAP_BRIGHTNESS, TWON_DONTCARE16, nullptr};
  EXPECT_EQ(Request(MSG_GET, &cap, &cc), TWRC_FAILURE);
  EXPECT_EQ(cc, TWCC_BADCAP);
  TW_CAPABILITY set = OneValue(ICAP_BRIGHTNESS, TWTY_FIX32, Fix(100));
  EXPECT_EQ(Request(MSG_SET, &set, &cc), TWRC_FAILURE);
  EXPECT_EQ(cc, TWCC_BADCAP);
  // A reset that can allocate mends it.
  EXPECT_EQ(Request(MSG_RESET, &cap), TWRC_SUCCESS);
  EXPECT_EQ(Value(ICAP_BRIGHTNESS), 500);
}

// ---- application classes ---------------------------------------------------------

TEST_F(CapNegotiateTest, PhotoEditorGetsZeroInEveryBuiltOneValue) {
  g_session.appClass = kAppClassPhotoEditor;
  // The RGB mode makes PixelType's current item nonzero, so the check at the end shows
  // enumerations are not zeroed for this class.
  job_->scanMode = MODE_RGB;
  Build();
  for (TW_UINT16 id : {CAP_XFERCOUNT, ICAP_PHYSICALWIDTH, ICAP_TILES, CAP_FEEDERENABLED, CAP_AUTOFEED}) {
    EXPECT_EQ(Value(id), 0) << id;
  }
  EXPECT_EQ(Value(ICAP_XSCALING), 0);                    // a range's current value
  EXPECT_EQ(Value(ICAP_BRIGHTNESS, MSG_GETDEFAULT), 0);  // and its default
  EXPECT_EQ(Value(ICAP_PIXELTYPE), TWPT_RGB);            // an enumeration's item is answered as it is
  EXPECT_EQ(Value(CAP_FEEDERLOADED), 1);
}

// Loaded means paper in the feeder, whether or not a transfer has ended.
TEST_F(CapNegotiateTest, FeederLoadedFollowsThePaper) {
  EXPECT_EQ(Value(CAP_FEEDERLOADED), 1);
  g_scanner.devStatus.transferEnded = 1;
  EXPECT_EQ(Value(CAP_FEEDERLOADED), 1);
  // With the byte set to 0x01 and transferEnded cleared, the answer drops to 0. The page manager
  // class also answers 0 even after the byte is set back to 0x03.
  g_scanner.deviceCaps[15] = 0x01;  // no paper
  g_scanner.devStatus.transferEnded = 0;
  EXPECT_EQ(Value(CAP_FEEDERLOADED), 0);
  g_scanner.deviceCaps[15] = 0x03;
  g_session.appClass = kAppClassPageManager;
  EXPECT_EQ(Value(CAP_FEEDERLOADED), 0);
}

TEST_F(CapNegotiateTest, ScanManagerGetsSignedPixelTypes) {
  g_session.appClass = kAppClassScanManager;
  Build();
  TW_CAPABILITY cap{ICAP_PIXELTYPE, TWON_DONTCARE16, nullptr};
  ASSERT_EQ(Request(MSG_GETCURRENT, &cap), TWRC_SUCCESS);
  TW_ONEVALUE one;
  ASSERT_TRUE(ReplyOneValue(&cap, &one));
  EXPECT_EQ(V(one.ItemType), TWTY_INT16);
  TW_CAPABILITY set = OneValue(ICAP_PIXELTYPE, TWTY_INT16, TWPT_GRAY);
  EXPECT_EQ(Request(MSG_SET, &set), TWRC_SUCCESS);
}

// ---- feeder -----------------------------------------------------------------------------

TEST_F(CapNegotiateTest, FeederRepliesFollowTheProbeBits) {
  // Paper in the feeder: enabled only while the job scans from it.
  EXPECT_EQ(Value(CAP_FEEDERENABLED), 0);
  job_->source = SRC_FEEDER;
  EXPECT_EQ(Value(CAP_FEEDERENABLED), 1);
  EXPECT_EQ(Value(CAP_AUTOFEED), 1);
  // Setting this bit turns both the enabled and the auto-feed answers to 0, while the loaded
  // answer stays 1.
  g_scanner.deviceCaps[15] |= 0x40;
  EXPECT_EQ(Value(CAP_FEEDERENABLED), 0);
  EXPECT_EQ(Value(CAP_AUTOFEED), 0);
  EXPECT_EQ(Value(CAP_FEEDERLOADED), 1);
}

// Each get of CAP_FEEDERENABLED (entry 8) or CAP_AUTOFEED (entry 13) writes its answer back into
// the stored one value. An entry that has not been asked keeps its old item, as 13 shows. Every
// reply here belongs to the test and is freed.
TEST_F(CapNegotiateTest, AGetStoresThePaperStateForTheNextEnable) {
  TW_CAPABILITY cap{CAP_FEEDERENABLED, TWON_DONTCARE16, nullptr};
  // Paper in the feeder but the job scans from the flatbed.
  ASSERT_EQ(Request(MSG_GET, &cap), TWRC_SUCCESS);
  GlobalFree(cap.hContainer);
  EXPECT_EQ(V(Stored<TW_ONEVALUE>(8).Item), 0u);
  job_->source = SRC_FEEDER;
  ASSERT_EQ(Request(MSG_GETCURRENT, &cap), TWRC_SUCCESS);
  GlobalFree(cap.hContainer);
  EXPECT_EQ(V(Stored<TW_ONEVALUE>(8).Item), 1u);
  g_scanner.deviceCaps[15] = 0;  // no paper
  ASSERT_EQ(Request(MSG_GET, &cap), TWRC_SUCCESS);
  GlobalFree(cap.hContainer);
  EXPECT_EQ(V(Stored<TW_ONEVALUE>(8).Item), 0u);
  EXPECT_EQ(V(Stored<TW_ONEVALUE>(13).Item), 1u);  // not asked yet
  cap.Cap = CAP_AUTOFEED;
  ASSERT_EQ(Request(MSG_GET, &cap), TWRC_SUCCESS);
  GlobalFree(cap.hContainer);
  EXPECT_EQ(V(Stored<TW_ONEVALUE>(13).Item), 0u);
}

// A command library whose feeder probe reports `g_paper`.
int g_paper;
uint32_t g_probeHandle;
// Records the handle it is called with. A wait succeeds (returns 0) only for the feeder probe. A
// descriptor request writes g_paper into the probe byte. Every other command returns 1.
int FakeCommand(uint32_t handle, uint32_t code, void* in, void*, DevStatus*) {
  g_probeHandle = handle;
  if (code == QX_CMD_WAIT) return *static_cast<uint32_t*>(in) == QX_WAIT_FEEDER_PROBE ? 0 : 1;
  if (code == QX_CMD_DESCRIPTOR) {
    g_scanner.deviceCaps[15] = g_paper ? 0x02 : 0;
    return 0;
  }
  return 1;
}

TEST_F(CapNegotiateTest, SettingTheFeederAsksTheDevice) {
  g_scanner.cmdEntries.command = FakeCommand;
  g_settings.deviceHandle = 77;
  struct Case {
    int paper;
    TW_UINT32 value;
    TW_UINT16 rc;
    int source;
  } cases[] = {
      {1, 1, TWRC_SUCCESS, SRC_FEEDER},
      {0, 1, TWRC_CHECKSTATUS, SRC_REFLECTIVE},
      {1, 0, TWRC_CHECKSTATUS, SRC_REFLECTIVE},
  };
  // Each case starts from a transmissive job, so any move to the feeder or the reflective source
  // shows up. Asking for the feeder with no paper, or turning it off, answers TWRC_CHECKSTATUS and
  // leaves the job reflective.
  for (const Case& c : cases) {
    g_paper = c.paper;
    job_->source = SRC_TRANSMISSIVE;
    TW_CAPABILITY cap = OneValue(CAP_FEEDERENABLED, TWTY_BOOL, c.value);
    EXPECT_EQ(Request(MSG_SET, &cap), c.rc) << c.paper << c.value;
    EXPECT_EQ(job_->source, c.source);
  }
  // The probe reaches the command with the handle taken from g_settings.deviceHandle.
  EXPECT_EQ(g_probeHandle, 77u);
}

TEST_F(CapNegotiateTest, SettingTheFeederWithoutACommandLibraryTurnsItOff) {
  // No command function is installed here, so the feeder cannot be probed. The job falls back to
  // reflective even though it started on the feeder.
  job_->source = SRC_FEEDER;
  TW_CAPABILITY cap = OneValue(CAP_FEEDERENABLED, TWTY_BOOL, 1);
  EXPECT_EQ(Request(MSG_SET, &cap), TWRC_CHECKSTATUS);
  EXPECT_EQ(job_->source, SRC_REFLECTIVE);
}

TEST_F(CapNegotiateTest, AFailedFeederSetStaysAFailure) {
  TW_CAPABILITY first = OneValue(CAP_FEEDERENABLED, TWTY_BOOL, 0);
  ASSERT_EQ(Request(MSG_SET, &first), TWRC_CHECKSTATUS);
  job_->source = SRC_FEEDER;
  TW_CAPABILITY array = OneValue(CAP_FEEDERENABLED, TWTY_BOOL, 1);
  // This ConType is refused. The job is moved to the feeder first, so the reflective source
  // afterwards can only come from the stored FALSE being applied again.
  array.ConType = TWON_ARRAY;
  TW_UINT16 cc = 0;
  EXPECT_EQ(Request(MSG_SET, &array, &cc), TWRC_FAILURE);
  EXPECT_EQ(cc, TWCC_BADCAP);
  EXPECT_EQ(job_->source, SRC_REFLECTIVE);  // the stored FALSE was applied again
}

// ---- FIX32 ------------------------------------------------------------------------------

TEST(CapFix32, FloatToFix32RoundsToTheNearestSixtyFifthThousandth) {
  // Whole is the floor of x and Frac is the nonnegative remainder in 1/65536 units, so x = Whole +
  // Frac / 65536. For example, -0.5 is -1 + 32768 / 65536. 2.99999 * 65536 = 196607.34 rounds to 2
  // and 65535, whereas 2.999999 * 65536 = 196607.93 rounds up to 3 and 0.
  struct Case {
    double x;
    TW_INT16 whole;
    TW_UINT16 frac;
  } cases[] = {
      {0, 0, 0},
      {1, 1, 0},
      {0.1, 0, 6554},   // 6553.6
      {1.8, 1, 52429},  // 117964.8
      {1000, 1000, 0},
      {0.4 / 65536, 0, 0},  // below half a unit
      {0.5 / 65536, 0, 1},  // half a unit rounds up
      {2.99999, 2, 65535},
      {2.999999, 3, 0},
      {-1, -1, 0},
      {-0.5, -1, 32768},
      {-0.5 / 65536, -1, 65535},  // half a unit away from zero
      {-0.4 / 65536, 0, 0},
      {40000, 32767, 65535},  // beyond the range: held at its ends
      {-40000, -32768, 0},
  };
  for (const Case& c : cases) {
    const TW_FIX32 f = Cap_FloatToFix32(c.x);
    EXPECT_EQ(V(f.Whole), c.whole) << c.x;
    EXPECT_EQ(V(f.Frac), c.frac) << c.x;
  }
}

TEST(CapFix32, Fix32ToFloatAddsTheFraction) {
  // The value is Whole plus Frac / 65536, so {-2, 32768} is -2 + 0.5 = -1.5. Any round trip must
  // land within half a unit of where it started.
  EXPECT_DOUBLE_EQ(Cap_Fix32ToFloat(TW_FIX32{2, 32768}), 2.5);
  EXPECT_DOUBLE_EQ(Cap_Fix32ToFloat(TW_FIX32{-2, 32768}), -1.5);
  EXPECT_DOUBLE_EQ(Cap_Fix32ToFloat(TW_FIX32{0, 1}), 1.0 / 65536);
  for (double x : {0.1, 1.8, 255.0, 1199.5, -3.25}) EXPECT_NEAR(Cap_Fix32ToFloat(Cap_FloatToFix32(x)), x, 0.5 / 65536);
  // In a container's Item, Whole comes first.
  const TW_UINT32 item = Cap_FloatToFix32Item(2.5);
  EXPECT_EQ(item, 2u | (32768u << 16));
  EXPECT_DOUBLE_EQ(Cap_Fix32ItemToFloat(item), 2.5);
}

TEST(CapItems, SizesByType) {
  const struct {
    TW_UINT16 type;
    int size;
  } cases[] = {{TWTY_INT8, 1},  {TWTY_UINT8, 1},  {TWTY_INT16, 2}, {TWTY_UINT16, 2}, {TWTY_BOOL, 2},
               {TWTY_INT32, 4}, {TWTY_UINT32, 4}, {TWTY_FIX32, 4}, {TWTY_FRAME, 2},  {TWTY_STR255, 2}};
  // FRAME and STR255 report 2 bytes, the same width as the 16-bit types.
  for (const auto& c : cases) EXPECT_EQ(Cap_ItemSize(c.type), c.size) << c.type;
  const TW_UINT8 bytes[4] = {0x11, 0x22, 0x33, 0x44};
  EXPECT_EQ(Cap_ReadItem(bytes, TWTY_UINT8), 0x11u);
  // Items are read little-endian, so bytes 0x11 0x22 make 0x2211.
  EXPECT_EQ(Cap_ReadItem(bytes, TWTY_INT16), 0x2211u);
  EXPECT_EQ(Cap_ReadItem(bytes, TWTY_UINT32), 0x44332211u);
  EXPECT_EQ(Cap_ReadItem(bytes, TWTY_FRAME), 0u);
}

}  // namespace
