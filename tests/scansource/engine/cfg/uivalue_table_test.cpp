// Every id of the value store: get answers 0 and writes exactly its kind,
// set answers 0 where the id is settable and -1 where it is read-only; any
// other id answers -1 and changes nothing.
#include <map>

#include "cfg/uivalue_state.h"
#include "command_ids.h"
#include "engine_fixture.h"
#include "value_ids.h"
#include "dev/dev_scanner.h"
#include "img/tone_state.h"
#include "window_seam.h"

namespace {

// A handle is pointer-sized, a rectangle and a quad are four 4-byte values, and kShort matches the
// 16-bit port address.
constexpr size_t kInt = 4, kShort = 2, kFloat = 4, kHandle = sizeof(void*), kRect = 16, kQuad = 16;
// A tone set holds four handles, as ToneTableSet has table[0] to table[3].
constexpr size_t kToneSet = 4 * sizeof(void*);

// One held id: the exact number of bytes its getter writes, and whether its setter accepts a value
// (0) or refuses it (-1).
struct IdRow {
  int id;
  size_t size;
  bool settable;
};

// The id range scanned in the last test treats any id missing here as not held, so a new id must
// be added to this table too.
const IdRow kIds[] = {
    // Windows, images and handles.
    {kValUiFont, kHandle, false},
    {kValMainWnd, kHandle, false},
    {kValPreviewWnd, kHandle, true},
    {kValInstance, kHandle, false},
    {kValRulerWidth, kInt, true},
    {kValUiHandles, sizeof(UIHandleBlock), true},
    {kValPreviewDib, kHandle, true},
    {kValWorkBlock, kHandle, true},
    {kValDisplayPalette, kHandle, true},
    {kValFrame, kRect, true},
    {kValMagnifierWnd, kHandle, false},
    {kValXRulerWnd, kHandle, false},
    {kValYRulerWnd, kHandle, false},
    {kValVisibleBed, kRect, false},
    {kValCurrentJob, kHandle, true},
    {kValModelType, kInt, false},
    {kValColorMatch, kInt, true},
    {kValPreviewContainer, kHandle, false},
    {kValHiddenOwner, kHandle, false},
    {kValBoldFont, kHandle, false},
    {kValHelpWnd, kHandle, false},
    // ScanSettings.
    {kValSettings, sizeof(ScanSettings), true},
    {kValPortAddress, kShort, true},
    {kValDeviceHandle, kInt, true},
    {kValMonitorGamma, kQuad, true},
    {kValPreviewDpi, kInt, true},
    {kValZoomPercent, kInt, true},
    {kValJobCount, kInt, true},
    {kValPreviewAlign, kInt, true},
    {kValPreviewSize, kInt, true},
    {kValToolMode, kInt, true},
    {kValJobRunMode, kInt, true},
    {kValUnit, kInt, true},
    {kValChannel, kInt, true},
    {kValLamp, kInt, true},
    {kValPreviewWidth, kInt, true},
    {kValPreviewHeight, kInt, true},
    {kValPreviewArea, kRect, true},
    {kValShowRuler, kInt, true},
    {kValSameMonitorGamma, kInt, true},
    {kValWholeHistogram, kInt, true},
    {kValUnitFactor, kFloat, true},
    {kValPrescanDone, kInt, true},
    {kValPrescanArea, kRect, true},
    {kValHighLensArea, kRect, false},
    {kValHighLensLimitX, kInt, false},
    {kValHighLensLimitY, kInt, false},
    {kValMatchDeviceState, kInt, true},
    {kValDocumentType, kInt, true},
    // The current ScanJob.
    {kValCustomRes, 9 * kInt, true},
    {kValWidthUnit, kInt, true},
    {kValHeightUnit, kInt, true},
    {kValJobRun, kJobRunSize, true},
    {kValHighlight, kQuad, true},
    {kValShadow, kQuad, true},
    {kValGamma, kQuad, true},
    {kValThreshold, kInt, true},
    {kValBrightness, kInt, true},
    {kValOutputDpi, kInt, false},
    {kValScanMode, kInt, true},
    {kValSource, kInt, true},
    {kValRotateFlip, kInt, true},
    {kValDescreen, kInt, true},
    {kValFilter, kInt, true},
    {kValResolution, kInt, true},
    {kValAutoAdjust, kInt, true},
    {kValScaleLock, kInt, true},
    {kValHue, kInt, true},
    {kValSaturation, kInt, true},
    {kValBalance, 12 * kInt, true},
    {kValAdjust, 12 * kInt, true},
    {kValResolutionKind, kInt, true},
    {kValInvert, kInt, true},
    {kValKnots, sizeof(KnotBlock), true},
    {kValUsmAmount, kInt, true},
    {kValUsmRadius, kInt, true},
    {kValUsmThreshold, kInt, true},
    {kValDescreenUser, 9 * kInt, true},
    {kValWheelPoints, 8 * kInt, true},
    {kValLensControl, kInt, true},
    {kValOutputHigh, kQuad, true},
    {kValOutputLow, kQuad, true},
    {kValFileType, kInt, true},
    {kValHighBitDepth, kInt, true},
    {kValHighBitDepthInForce, kInt, false},
    {kValJpegQuality, kInt, true},
    {kValScaleId, kInt, true},
    {kValScaleLeadsX, kInt, true},
    {kValScaleX, kFloat, true},
    {kValScaleY, kFloat, true},
    {kValModePreviewDib, kHandle, true},
    // Preferences, tone tables and device limits.
    {kValQualityFactor, kFloat, true},
    {kValPrefs, sizeof(Preferences), true},
    {kValKeepPreview, kInt, true},
    {kValKeepSetting, kInt, true},
    {kValColorPreview, kInt, true},
    {kValQualityScan, kInt, true},
    {kValAutoDetectFrame, kInt, true},
    {kValPrevCurrentParam, kInt, true},
    {kValPreviewRes, kInt, true},
    {kValEnableAuto, kInt, true},
    {kValAutoMode, kInt, true},
    {kValAutoDeskew, kInt, true},
    {kValAutoCrop, kInt, true},
    {kValToneComposite, kToneSet, true},
    {kValToneLevels, kToneSet, true},
    {kValToneSpare7402, kToneSet, true},
    {kValToneMonitorGamma, kToneSet, true},
    {kValToneCurves, kToneSet, true},
    {kValToneSpare7405, kToneSet, true},
    {kValToneDeviceGamma, kToneSet, true},
    {kValToneOutputLevels, kToneSet, true},
    {kValToneColorMatch, kToneSet, true},
    {kValToneSpare7431, kToneSet, true},
    {kValScanAreaWidth, kInt, false},
    {kValScanAreaHeight, kInt, false},
    {kValMaxOutputDpi, kInt, false},
    {kValNotMarshaler, kInt, false},
};

// Must exceed the largest row size plus the 64 guard bytes checked after it.
constexpr size_t kBufferSize = 16384;

// Everything the store can reach, as bytes.
std::string Snapshot() {
  // The current job is included only when one is set. Padding bytes are copied as well, so a
  // comparison sees any change in these blocks.
  std::string s;
  auto add = [&s](const void* p, size_t n) { s.append(static_cast<const char*>(p), n); };
  add(&g_settings, sizeof g_settings);
  add(&g_prefs, sizeof g_prefs);
  add(&g_uiHandles, sizeof g_uiHandles);
  add(g_toneSets, sizeof g_toneSets);
  if (g_settings.currentJob) add(g_settings.currentJob, sizeof(ScanJob));
  // Copied out into an array so that their values join the byte string in a fixed order.
  const int globals[] = {g_store.rotation,   g_store.flipHorizontal, g_store.flipVertical, g_applyRotation,
                         g_store.lastSource, g_store.rulerWidth,     g_modelType};
  add(globals, sizeof globals);
  const void* handles[] = {g_previewDib, g_previewDibByMode[0], g_previewDibByMode[1], g_store.displayPalette,
                           g_workBlock};
  add(handles, sizeof handles);
  return s;
}

class ValueTableTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Gives the computed ids a two-lens device and a bed, so that their getters have data to
    // answer from.
    SetCapsU16(4, 2400);
    SetCapsU16(10, 1200);
    g_scanner.deviceCaps[14] = 2;
    SetCapsU16(16, 600);
    SetCapsU16(28, 1200);
    SetCapsU16(24, 10200);
    SetCapsU16(26, 14040);
    job_ = MakeCurrentJob();
    // A channel and a unit are set so that the tone and unit values have somewhere to read from.
    g_settings.currentChannel = 3;
    g_settings.unitCommand = CMD_UNIT_INCH;
  }
  ScanJob* job_ = nullptr;
};

TEST_F(ValueTableTest, EveryHeldIdAnswersAndWritesItsKindOnly) {
  // Static because 16 KB is a lot for the stack.
  alignas(16) static unsigned char buffer[kBufferSize];
  for (const IdRow& row : kIds) {
    SCOPED_TRACE(row.id);
    memset(buffer, 0xAB, sizeof buffer);
    ASSERT_EQ(UIValue_Get(row.id, buffer), 0);
    // Every byte from the row's size to 64 past it must still be 0xAB, so a getter that writes
    // more than its kind fails here.
    for (size_t i = row.size; i < row.size + 64; ++i) ASSERT_EQ(buffer[i], 0xAB) << "byte " << i;
    // Each setter is given back the bytes its getter just wrote, so the settable ones store the
    // store's own values.
    EXPECT_EQ(UIValue_Set(row.id, buffer), row.settable ? 0 : -1);
  }
}

TEST_F(ValueTableTest, ReadOnlyIdsChangeNothingWhenSet) {
  alignas(16) static unsigned char buffer[kBufferSize];
  // The buffer is filled with 0x5A, a pattern that would change stored values if a refused set
  // wrote it anyway.
  memset(buffer, 0x5A, sizeof buffer);
  for (const IdRow& row : kIds) {
    if (row.settable) continue;
    SCOPED_TRACE(row.id);
    const std::string before = Snapshot();
    g_hookCalls.clear();
    EXPECT_EQ(UIValue_Set(row.id, buffer), -1);
    // Both the reachable state and the hook calls must be unchanged, so a refused set has no side
    // effect at all.
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(g_hookCalls.empty());
  }
}

TEST_F(ValueTableTest, EveryOtherIdAnswersMinusOneAndChangesNothing) {
  std::map<int, bool> held;
  for (const IdRow& row : kIds) held[row.id] = true;
  alignas(16) static unsigned char buffer[kBufferSize];
  // Every id in 6900 to 7500 that is not in the table must answer -1 both ways and leave the
  // buffer, the state and the hooks untouched.
  for (int id = 6900; id <= 7500; ++id) {
    if (held.count(id)) continue;
    SCOPED_TRACE(id);
    memset(buffer, 0xCD, sizeof buffer);
    const std::string before = Snapshot();
    g_hookCalls.clear();
    ASSERT_EQ(UIValue_Get(id, buffer), -1);
    for (size_t i = 0; i < 256; ++i) ASSERT_EQ(buffer[i], 0xCD);
    ASSERT_EQ(UIValue_Set(id, buffer), -1);
    ASSERT_EQ(Snapshot(), before);
    ASSERT_TRUE(g_hookCalls.empty());
  }
  // Zero, a negative id, two ids that are not held and a large id are checked too.
  for (int id : std::initializer_list<int>{0, -1, kValRotationNotHeld, kValFlipNotHeld, 100000}) {
    EXPECT_EQ(UIValue_Get(id, buffer), -1);
    EXPECT_EQ(UIValue_Set(id, buffer), -1);
  }
}

TEST_F(ValueTableTest, PlainIdsRoundTrip) {
  // Each plain setter stores exactly what its getter hands back.
  const int plainInts[] = {
      kValRulerWidth,  kValDeviceHandle,     kValPreviewDpi,   kValPreviewAlign,     kValToolMode,
      kValJobRunMode,  kValChannel,          kValLamp,         kValSameMonitorGamma, kValWholeHistogram,
      kValPrescanDone, kValMatchDeviceState, kValDocumentType, kValWidthUnit,        kValHeightUnit,
      kValThreshold,   kValFilter,           kValAutoAdjust,   kValScaleLock,        kValHue,
      kValSaturation,  kValResolutionKind,   kValUsmAmount,    kValUsmRadius,        kValUsmThreshold,
      kValLensControl, kValFileType,         kValJpegQuality,  kValScaleLeadsX,      kValKeepPreview,
      kValKeepSetting, kValColorPreview,     kValQualityScan,  kValAutoDetectFrame,  kValPrevCurrentParam,
      kValPreviewRes,  kValEnableAuto,       kValAutoMode,     kValAutoDeskew,       kValAutoCrop};
  // Each id gets a different value from 1001 upward, so a setter and getter that used another id's
  // field would read back the wrong number.
  int value = 1000;
  for (int id : plainInts) {
    SCOPED_TRACE(id);
    ++value;
    ASSERT_EQ(UIValue_Set(id, &value), 0);
    int back = 0;
    ASSERT_EQ(UIValue_Get(id, &back), 0);
    EXPECT_EQ(back, value);
  }
  for (int id : {kValQualityFactor, kValScaleX, kValScaleY}) {
    // The value is derived from the id, so each float id gets its own distinct value.
    const float f = 1.25f * static_cast<float>(id);
    ASSERT_EQ(UIValue_Set(id, &f), 0);
    float back = 0;
    ASSERT_EQ(UIValue_Get(id, &back), 0);
    EXPECT_EQ(back, f) << id;
  }
  EXPECT_TRUE(g_hookCalls.empty()) << "plain values have no side effects";
}

}  // namespace
