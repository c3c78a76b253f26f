// Every built capability: its reply to MSG_GET, its current and default
// values, a set with a value it takes, a set with a value it must adjust,
// and a set with a container of the wrong type.
#include "caps_fixture.h"
#include "command_ids.h"

namespace {

// A sentinel rather than a number: Expected() swaps it for Job_GetOutputResolution(job_) when the
// test runs, so the resolution rows follow whatever the job computes. It is far below every real
// value in the table, so no genuine row value can be mistaken for it.
constexpr double kOutputResolution = -1e9;  // stands for the job's output resolution
// NaN equals nothing, not even itself, so rows are tested for it with std::isnan (see
// AdjustableCases) and never with ==.
constexpr double kAnyValue = NAN;           // a one value takes whatever it is sent

// One row per built capability, read by every CapCaseTest. For enumerations, current and def are
// list items that the test finds at CurrentIndex and DefaultIndex. For ranges and one values they
// are numbers. When settable is false, a set must fail with TWCC_BADCAP and the value must stay at
// current.
struct CapCase {
  const char* name;
  TW_UINT16 cap;
  TW_UINT16 conType;
  TW_UINT16 itemType;
  std::vector<double> values;  // enumeration: the items; range: min, max, step; one value: the item
  double current, def;
  bool settable;
  double valid;
  double adjust, adjusted;  // kAnyValue: nothing is adjusted
};

// For the fixture's device (grey and colour, adapter ready, paper in the
// feeder, 8.5 x 11.7 inches at 1200, up to 2400 dpi) and the job the test
// case sets up.
const CapCase kCases[] = {
    {"XferCount", CAP_XFERCOUNT, TWON_ONEVALUE, TWTY_INT16, {-1}, -1, -1, true, 3, kAnyValue, kAnyValue},
    {"Compression", ICAP_COMPRESSION, TWON_ENUMERATION, TWTY_UINT16, {0}, 0, 0, true, 0, 5, 0},
    {"PixelType", ICAP_PIXELTYPE, TWON_ENUMERATION, TWTY_UINT16, {0, 1, 2, 3, 5}, 1, 1, true, 2, 4, 3},
    {"Units", ICAP_UNITS, TWON_ENUMERATION, TWTY_UINT16, {0}, 0, 0, true, 0, 3, 0},
    {"XferMech", ICAP_XFERMECH, TWON_ENUMERATION, TWTY_UINT16, {0, 1, 2}, 0, 0, true, 2, 9, 2},
    {"AutoBright", ICAP_AUTOBRIGHT, TWON_ONEVALUE, TWTY_BOOL, {1}, 1, 1, true, 0, kAnyValue, kAnyValue},
    {"Brightness", ICAP_BRIGHTNESS, TWON_RANGE, TWTY_FIX32, {0, 1000, 10}, 600, 500, true, 250, 1200, 1000},
    {"Filter", ICAP_FILTER, TWON_ENUMERATION, TWTY_UINT16, {3, 5, 6, 7}, 3, 3, true, 6, 4, 3},
    {"Gamma", ICAP_GAMMA, TWON_RANGE, TWTY_FIX32, {0.1, 10, 0.1}, 1.8, 1, true, 2.2, 0.05, 0.1},
    {"Highlight", ICAP_HIGHLIGHT, TWON_RANGE, TWTY_FIX32, {0, 255, 1}, 240, 255, true, 200, 300, 255},
    {"ImageFileFormat", ICAP_IMAGEFILEFORMAT, TWON_ENUMERATION, TWTY_UINT16, {2}, 2, 2, true, 2, 0, 2},
    {"LightSource", ICAP_LIGHTSOURCE, TWON_ENUMERATION, TWTY_UINT16, {4, 0, 1, 2}, 4, 4, true, 1, 3, 4},
    {"PhysicalWidth", ICAP_PHYSICALWIDTH, TWON_ONEVALUE, TWTY_FIX32, {8.5}, 8.5, 8.5, false, 0, 0, 0},
    {"PhysicalHeight", ICAP_PHYSICALHEIGHT, TWON_ONEVALUE, TWTY_FIX32, {11.7}, 11.7, 11.7, false, 0, 0, 0},
    {"Shadow", ICAP_SHADOW, TWON_RANGE, TWTY_FIX32, {0, 255, 1}, 10, 0, true, 20, 300, 255},
    {"XNativeResolution", ICAP_XNATIVERESOLUTION, TWON_ONEVALUE, TWTY_FIX32, {2400}, 2400, 2400, false, 0, 0, 0},
    {"YNativeResolution", ICAP_YNATIVERESOLUTION, TWON_ONEVALUE, TWTY_FIX32, {2400}, 2400, 2400, false, 0, 0, 0},
    {"XResolution",
     ICAP_XRESOLUTION,
     TWON_RANGE,
     TWTY_FIX32,
     {1, 2400, 1},
     kOutputResolution,
     300,
     true,
     600,
     4800,
     2400},
    {"YResolution", ICAP_YRESOLUTION, TWON_RANGE, TWTY_FIX32, {1, 2400, 1}, kOutputResolution, 300, true, 150, 0.5, 1},
    {"Tiles", ICAP_TILES, TWON_ONEVALUE, TWTY_BOOL, {1}, 1, 1, true, 0, kAnyValue, kAnyValue},
    {"BitOrder", ICAP_BITORDER, TWON_ENUMERATION, TWTY_UINT16, {1}, 1, 1, true, 1, 0, 1},
    {"LightPath", ICAP_LIGHTPATH, TWON_ENUMERATION, TWTY_UINT16, {0, 1}, 1, 0, true, 0, 7, 1},
    {"PixelFlavor", ICAP_PIXELFLAVOR, TWON_ONEVALUE, TWTY_UINT16, {0}, 0, 0, true, 1, kAnyValue, kAnyValue},
    {"SupportedSizes", ICAP_SUPPORTEDSIZES, TWON_ENUMERATION, TWTY_UINT16, {0, 1, 2, 3, 5}, 0, 0, true, 3, 4, 3},
    {"Threshold", ICAP_THRESHOLD, TWON_RANGE, TWTY_FIX32, {0, 255, 1}, 100, 128, true, 90, 256, 255},
    {"XScaling", ICAP_XSCALING, TWON_RANGE, TWTY_FIX32, {0.1, 4, 0.1}, 1, 1, true, 2, 5, 4},
    {"YScaling", ICAP_YSCALING, TWON_RANGE, TWTY_FIX32, {0.1, 4, 0.1}, 1, 1, true, 0.5, 0, 0.1},
    {"UIControllable", CAP_UICONTROLLABLE, TWON_ONEVALUE, TWTY_BOOL, {1}, 1, 1, true, 0, kAnyValue, kAnyValue},
    {"DeviceOnline", CAP_DEVICEONLINE, TWON_ONEVALUE, TWTY_BOOL, {1}, 1, 1, true, 0, kAnyValue, kAnyValue},
};

// gtest calls this to print the parameter in failure messages, so a failing row is shown by its
// name rather than as raw bytes.
void PrintTo(const CapCase& c, std::ostream* os) { *os << c.name; }

class CapCaseTest : public CapsTest, public ::testing::WithParamInterface<CapCase> {
 protected:
  // The job fields are set before Build() because the rows' current values are read from the table
  // that Build() fills from the job. For example, gamma[0] = 180 appears as Gamma's current 1.8,
  // highlight 240, shadow 10 and threshold 100 appear unchanged, and the grey mode gives PixelType
  // current 1.
  void SetUp() override {
    CapsTest::SetUp();
    job_->scanMode = MODE_GRAY;  // grey
    job_->brightness = 20;
    job_->gamma[0] = 180;
    job_->highlight[0] = 240;
    job_->shadow[0] = 10;
    job_->threshold = 100;
    job_->autoAdjust = 1;
    job_->source = SRC_TRANSMISSIVE;  // transmissive
    Build();
  }
  // Passes every ordinary value straight through. Only the kOutputResolution sentinel is replaced,
  // and it is looked up on each call.
  double Expected(double v) const { return v == kOutputResolution ? Job_GetOutputResolution(job_) : v; }
  // FIX32 holds steps of 1/65536, so a value such as 1.8 cannot come back exactly. Every other
  // item type is an integer and must match exactly.
  static double Tolerance(const CapCase& c) { return c.itemType == TWTY_FIX32 ? 1e-4 : 0; }
};

TEST_P(CapCaseTest, GetAnswersTheWholeContainer) {
  const CapCase& c = GetParam();
  // With TWON_DONTCARE16 and a null handle, the source chooses the container type and allocates
  // the reply. The test owns that block and frees it at the end.
  TW_CAPABILITY cap{c.cap, TWON_DONTCARE16, nullptr};
  ASSERT_EQ(Request(MSG_GET, &cap), TWRC_SUCCESS);
  ASSERT_EQ(cap.ConType, c.conType);
  ASSERT_NE(Handle(cap), nullptr);
  const void* block = GlobalLock(cap.hContainer);
  switch (c.conType) {
    case TWON_ONEVALUE: {
      // A one value is a 2-byte ItemType plus a 4-byte Item, 6 bytes in all. A range is ItemType
      // plus five 4-byte fields, 2 + 5 * 4 = 22.
      EXPECT_EQ(GlobalSize(cap.hContainer), 6u);
      const auto* one = static_cast<const TW_ONEVALUE*>(block);
      EXPECT_EQ(V(one->ItemType), c.itemType);
      EXPECT_NEAR(AsNumber(one->ItemType, one->Item), c.values[0], Tolerance(c));
      break;
    }
    case TWON_RANGE: {
      EXPECT_EQ(GlobalSize(cap.hContainer), 22u);
      const auto* r = static_cast<const TW_RANGE*>(block);
      EXPECT_EQ(V(r->ItemType), c.itemType);
      // This uses a fixed 1e-4 instead of Tolerance(c) because every range row in kCases is FIX32.
      EXPECT_NEAR(AsNumber(r->ItemType, r->MinValue), c.values[0], 1e-4);
      EXPECT_NEAR(AsNumber(r->ItemType, r->MaxValue), c.values[1], 1e-4);
      EXPECT_NEAR(AsNumber(r->ItemType, r->StepSize), c.values[2], 1e-4);
      EXPECT_NEAR(AsNumber(r->ItemType, r->DefaultValue), c.def, 1e-4);
      EXPECT_NEAR(AsNumber(r->ItemType, r->CurrentValue), Expected(c.current), 1e-4);
      break;
    }
    case TWON_ENUMERATION: {
      const auto* e = static_cast<const TW_ENUMERATION*>(block);
      // For the five PixelType items this comes to 15 + 2 * 5 = 25 bytes.
      EXPECT_EQ(GlobalSize(cap.hContainer), 15 + 2 * c.values.size());
      EXPECT_EQ(V(e->ItemType), c.itemType);
      ASSERT_EQ(V(e->NumItems), c.values.size());
      for (size_t i = 0; i < c.values.size(); ++i) {
        // The 2-byte stride matches the item width, since every enumeration row in kCases is
        // TWTY_UINT16. The comparison is exact.
        EXPECT_EQ(Cap_ReadItem(e->ItemList + 2 * i, e->ItemType), c.values[i]) << i;
      }
      // This check must stop the test before CurrentIndex and DefaultIndex are used to index
      // c.values, because an out-of-range index would read past the vector.
      ASSERT_LT(V(e->CurrentIndex), V(e->NumItems));
      EXPECT_EQ(c.values[V(e->CurrentIndex)], c.current);
      EXPECT_EQ(c.values[V(e->DefaultIndex)], c.def);
      break;
    }
  }
  GlobalUnlock(cap.hContainer);
  GlobalFree(cap.hContainer);
}

TEST_P(CapCaseTest, CurrentAndDefaultAreOneValues) {
  const CapCase& c = GetParam();
  // Whatever container a capability stores, these two messages answer a single value. A range
  // answers its CurrentValue or DefaultValue, and an enumeration answers the item at its index.
  EXPECT_NEAR(Value(c.cap, MSG_GETCURRENT), Expected(c.current), Tolerance(c));
  EXPECT_NEAR(Value(c.cap, MSG_GETDEFAULT), c.def, Tolerance(c));
}

TEST_P(CapCaseTest, SetWithAValueItTakes) {
  const CapCase& c = GetParam();
  TW_CAPABILITY cap = OneValue(c.cap, c.itemType, AsItem(c.itemType, c.valid));
  TW_UINT16 cc = 0;
  // Every read-only row is a one value without the resolution sentinel, so c.current can be
  // compared directly.
  if (!c.settable) {
    EXPECT_EQ(Request(MSG_SET, &cap, &cc), TWRC_FAILURE);
    EXPECT_EQ(cc, TWCC_BADCAP);
    EXPECT_NEAR(Value(c.cap), c.current, Tolerance(c));
    return;
  }
  // A resolution moves the other axis with it, and says so.
  const bool resolution = c.cap == ICAP_XRESOLUTION || c.cap == ICAP_YRESOLUTION;
  EXPECT_EQ(Request(MSG_SET, &cap, &cc), resolution ? TWRC_CHECKSTATUS : TWRC_SUCCESS);
  // A set that is taken unchanged still marks the table entry as changed.
  EXPECT_EQ(g_capTable[Cap_IdToIndex(c.cap)].changed, 1);
  EXPECT_NEAR(Value(c.cap), c.valid, Tolerance(c));
  if (resolution) {
    // For example, setting XResolution to 600 must leave YResolution at 600 as well.
    EXPECT_NEAR(Value(c.cap == ICAP_XRESOLUTION ? ICAP_YRESOLUTION : ICAP_XRESOLUTION), c.valid, Tolerance(c));
  }
}

TEST_P(CapCaseTest, SetWithAWrongContainerTypeFails) {
  const CapCase& c = GetParam();
  const int index = Cap_IdToIndex(c.cap);
  // The stored container's bytes are copied before the sets, so the test can prove the failed sets
  // left the whole block unchanged and not just the current value.
  HGLOBAL before = g_capTable[index].container;
  const SIZE_T size = GlobalSize(before);
  std::vector<uint8_t> bytes(size);
  memcpy(bytes.data(), GlobalLock(before), size);
  GlobalUnlock(before);

  TW_CAPABILITY array = OneValue(c.cap, c.itemType, AsItem(c.itemType, c.valid));
  // The first set uses a container type the set path refuses, the second a ConType that matches no
  // TWON_ constant. Both carry the same payload as a valid set.
  array.ConType = TWON_ARRAY;
  TW_CAPABILITY unknown = OneValue(c.cap, c.itemType, AsItem(c.itemType, c.valid));
  unknown.ConType = 9;
  for (TW_CAPABILITY* cap : {&array, &unknown}) {
    TW_UINT16 cc = 0;
    EXPECT_EQ(Request(MSG_SET, cap, &cc), TWRC_FAILURE);
    EXPECT_EQ(cc, TWCC_BADCAP);
  }
  // Neither refused set may mark the entry as changed.
  EXPECT_EQ(g_capTable[index].changed, 0);
  EXPECT_EQ(memcmp(bytes.data(), GlobalLock(before), size), 0);
  GlobalUnlock(before);
}

// gtest builds the test names from this, so every row name must stay unique and contain only
// letters, digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<CapCase>& info) { return info.param.name; }

// Every TEST_P above runs once per row of kCases.
INSTANTIATE_TEST_SUITE_P(Built, CapCaseTest, ::testing::ValuesIn(kCases), CaseName);

// A set with a value outside what the capability offers. Only the settable
// capabilities with a value to adjust take part: the read-only ones refuse
// every set (SetWithAValueItTakes checks that) and the one values that take
// whatever they are sent have nothing to adjust.
std::vector<CapCase> AdjustableCases() {
  std::vector<CapCase> cases;
  for (const CapCase& c : kCases)
    if (c.settable && !std::isnan(c.adjust)) cases.push_back(c);
  return cases;
}

// A separate fixture class lets this suite be instantiated with the filtered rows only. It
// inherits the job set up by CapCaseTest.
class CapAdjustTest : public CapCaseTest {};

TEST_P(CapAdjustTest, SetWithAValueItMustAdjust) {
  const CapCase& c = GetParam();
  TW_CAPABILITY cap = OneValue(c.cap, c.itemType, AsItem(c.itemType, c.adjust));
  // Every adjustment answers TWRC_CHECKSTATUS. Traced through the rows: Brightness 1200 clamps to
  // its max 1000, Gamma 0.05 clamps to its min 0.1, and XferMech 9 goes to the nearest item 2.
  // LightSource 3 is one away from both 4 and 2, so the tie goes to the earlier item, 4 at index
  // 0.
  EXPECT_EQ(Request(MSG_SET, &cap), TWRC_CHECKSTATUS);
  EXPECT_EQ(g_capTable[Cap_IdToIndex(c.cap)].changed, 1);
  EXPECT_NEAR(Value(c.cap), c.adjusted, Tolerance(c));
}

INSTANTIATE_TEST_SUITE_P(Built, CapAdjustTest, ::testing::ValuesIn(AdjustableCases()), CaseName);

}  // namespace
