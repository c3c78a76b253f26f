// The value store: one row per value id, saying where the value is held, how
// it is read and how it is stored. UIValue_Get and UIValue_Set look the row
// up and follow it.
#include <stdio.h>
#include <string.h>

#include <array>

#include "cfg/uivalue_state.h"
#include "command_ids.h"
#include "dev_blocks.h"
#include "ds/ds_state.h"
#include "job_predicates.h"
#include "engine_helpers.h"
#include "tone_sets.h"
#include "window_hooks.h"
#include "records.h"
#include "uivalue.h"
#include "cfg/uivalue_internal.h"
#include "value_ids.h"
#include "img/tone_state.h"
#include "window_seam.h"

// Defined here with its defaults. The StoreField rows hand out the addresses of its members, so
// reads and writes of those values go straight into this object.
StoreState g_store;
// Starts at 1. No row of the table reaches it.
int g_applyRotation = 1;
// These handles belong to other modules. Rows copy them in and out by address, so storing a new
// one overwrites the old handle without freeing it.
HGLOBAL g_previewDib;
HGLOBAL g_previewDibByMode[2];
HGLOBAL g_workBlock;
// Its row has no store function, so UIValue_Set on it always returns -1.
int g_modelType;

namespace {

// Where a value's bytes are held. A field of the current job has no address
// while there is no job.
struct Field {
  // Gives the address of the value's bytes for the given job, or null when the value lives in a
  // job and there is none. Every plain Get and CopyIn moves exactly size bytes there.
  void* (*at)(ScanJob* job);
  // The byte count copied in both directions. The caller's buffer must be at least this large.
  size_t size;
};

// Declared ahead because StoreFn takes a row by reference before the row type is complete.
struct ValueRow;
// Reads a computed value: 0, or -1 when there is none.
using ReadFn = int (*)(ScanJob* job, void* out);
// Stores a value: 0, or -1 when it cannot be stored (nothing then changes).
using StoreFn = int (*)(const ValueRow& row, ScanJob* job, const void* in);
// What follows a stored value to keep the scan window in step with it.
using ThenFn = void (*)(ScanJob* job);

// Get uses read when it is set and otherwise the field. Set requires store, and runs then only
// after store returns 0.
struct ValueRow {
  // Must lie in 7000-7499. FindValue indexes by it, so a later row with the same id takes the
  // earlier one's slot.
  int id;
  Field field;    // kNoField for a computed value
  ReadFn read;    // null: the field's bytes
  StoreFn store;  // null: the value is not held
  ThenFn then;    // null: nothing follows
};

// The captureless lambda converts to the plain function pointer Field holds. The address does not
// depend on the job, so these values answer even without one.
template <auto Member>
constexpr Field SettingsField() {
  return {[](ScanJob*) -> void* { return &(g_settings.*Member); }, sizeof(g_settings.*Member)};
}
// The only member helper that consults the job: with none, the address is null, so plain reads and
// CopyIn fail with -1. The sizeof operand is unevaluated, so the null pointer is never
// dereferenced.
template <auto Member>
constexpr Field JobField() {
  return {[](ScanJob* job) -> void* { return job ? &(job->*Member) : nullptr; },
          sizeof(static_cast<ScanJob*>(nullptr)->*Member)};
}
// Same pattern as SettingsField, over g_uiHandles; PrefsField and StoreField below do the same
// over g_prefs and g_store.
template <auto Member>
constexpr Field HandleField() {
  return {[](ScanJob*) -> void* { return &(g_uiHandles.*Member); }, sizeof(g_uiHandles.*Member)};
}
template <auto Member>
constexpr Field PrefsField() {
  return {[](ScanJob*) -> void* { return &(g_prefs.*Member); }, sizeof(g_prefs.*Member)};
}
template <auto Member>
constexpr Field StoreField() {
  return {[](ScanJob*) -> void* { return &(g_store.*Member); }, sizeof(g_store.*Member)};
}
// The global's own address is the template argument, so the size is that of the whole object. For
// g_settings or g_prefs, every member is copied at once.
template <auto* Global>
constexpr Field GlobalField() {
  return {[](ScanJob*) -> void* { return Global; }, sizeof(*Global)};
}
// One whole tone set, chosen by a compile-time index into g_toneSets.
template <int Set>
constexpr Field ToneField() {
  return {[](ScanJob*) -> void* { return &g_toneSets[Set]; }, sizeof(g_toneSets[Set])};
}
// Computed rows carry it. Its null address and zero size mean such a row answers Get only through
// its read function.
constexpr Field kNoField = {[](ScanJob*) -> void* { return nullptr; }, 0};

// The job's settings run, every field from highlight through outputLow.
constexpr Field kJobRunField = {
    [](ScanJob* job) -> void* { return job ? reinterpret_cast<char*>(job) + kJobRunOffset : nullptr; }, kJobRunSize};
// The resolution code in force: the lpi code for an lpi job, else the dpi code.
constexpr Field kResolutionField = {[](ScanJob* job) -> void* {
                                      // The member is chosen again on each call, so after
                                      // resolutionKind changes, both Get and Set reach the other
                                      // code.
                                      if (!job) return nullptr;
                                      // With resolutionKind RES_KIND_LPI, the value is lpiCode;
                                      // with any other kind it is dpiCode. Both are copied as
                                      // sizeof(int) bytes.
                                      return job->resolutionKind == RES_KIND_LPI ? &job->lpiCode : &job->dpiCode;
                                    },
                                    sizeof(int)};
// The preview DIB kept for the current job's mode (slot 1 for CMYK).
constexpr Field kModePreviewDibField = {
    [](ScanJob* job) -> void* { return job ? &g_previewDibByMode[job->scanMode == MODE_CMYK ? 1 : 0] : nullptr; },
    sizeof(HGLOBAL)};

// memcpy lets out be any byte buffer with no alignment needed. It must hold 4 bytes.
int PutInt(void* out, int32_t value) {
  memcpy(out, &value, sizeof value);
  return 0;
}
// Reads 4 bytes from the caller's buffer in the same unaligned-safe way.
int32_t IntIn(const void* in) {
  int32_t value;
  memcpy(&value, in, sizeof value);
  return value;
}

// The default store. When the field has no address it returns -1 having changed nothing, and
// UIValue_Set then skips the row's then step.
int CopyIn(const ValueRow& row, ScanJob* job, const void* in) {
  void* at = row.field.at(job);
  if (!at) return -1;
  memcpy(at, in, row.field.size);
  return 0;
}

// Computed readings.
int ReadVisibleBed(ScanJob*, void* out) {
  // Ignores the job, so it answers even when none is current.
  RECT bed;
  UIFx_VisibleBed(&bed);
  memcpy(out, &bed, sizeof bed);
  return 0;
}
int ReadColorMatch(ScanJob* job, void* out) { return PutInt(out, UIV_ColorMatch(job)); }
int ReadPortAddress(ScanJob*, void* out) {
  // The value crosses the store as 2 bytes. A portAddress of 0xFFFF reads as -1, and
  // StorePortAddress turns -1 back into 0xFFFF.
  const int16_t port = static_cast<int16_t>(g_settings.portAddress);
  memcpy(out, &port, sizeof port);
  return 0;
}
int ReadHighLensArea(ScanJob* job, void* out) {
  // The lens area is defined only for a job; without one, Get fails.
  if (!job) return -1;
  const RECT area = UIV_HighLensArea(job);
  memcpy(out, &area, sizeof area);
  return 0;
}
int ReadHighLensLimitX(ScanJob* job, void* out) { return job ? PutInt(out, UIV_LensLimit(job, false)) : -1; }
int ReadHighLensLimitY(ScanJob* job, void* out) { return job ? PutInt(out, UIV_LensLimit(job, true)) : -1; }
// Reports the held brightness times 20. CopyIn writes the field unscaled, so storing 3 and reading
// back gives 60.
int ReadBrightness(ScanJob* job, void* out) { return job ? PutInt(out, job->brightness * 20) : -1; }
int ReadOutputDpi(ScanJob* job, void* out) {
  if (!job) return -1;
  int x = 0, y = 0;
  UI_GetOutputDpi(&x, &y, job, 0);
  // Packs y into the high 16 bits and x into the low 16. x 300 and y 600 give (600 << 16) | 300 =
  // 0x0258012C.
  return PutInt(out, static_cast<int32_t>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xffff)));
}
// Unlike most job readings this one answers without a job, giving MODE_RGB; ReadSource likewise
// gives 0.
int ReadScanMode(ScanJob* job, void* out) { return PutInt(out, job ? job->scanMode : MODE_RGB); }
int ReadSource(ScanJob* job, void* out) { return PutInt(out, job ? job->source : 0); }
int ReadRotateFlip(ScanJob* job, void* out) { return job ? PutInt(out, UIV_RotateFlipCode(job)) : -1; }
// Asking may itself switch the descreen off (UI_CheckDescreenAllowed).
int ReadDescreen(ScanJob* job, void* out) {
  // When the check fails, the reading is DESCREEN_NONE whatever the job holds.
  return job ? PutInt(out, UI_CheckDescreenAllowed() ? job->descreen : DESCREEN_NONE) : -1;
}
int ReadInvert(ScanJob* job, void* out) { return job ? PutInt(out, UIV_Invert(job)) : -1; }
int ReadHighBitDepth(ScanJob* job, void* out) { return job ? PutInt(out, UIV_HighBitDepth(job)) : -1; }
// The job is passed on even when null; these two readings never return -1 themselves.
int ReadScanAreaWidth(ScanJob* job, void* out) { return PutInt(out, UIV_ScanAreaWidth(job)); }
int ReadScanAreaHeight(ScanJob* job, void* out) { return PutInt(out, UIV_ScanAreaHeight(job)); }
int ReadMaxOutputDpi(ScanJob* job, void* out) { return job ? PutInt(out, UIV_MaxOutputResolution(job)) : -1; }
int ReadNotMarshaler(ScanJob*, void* out) { return PutInt(out, UIV_AppIsNotMarshaler()); }

// Stores with algorithms of their own.
int StoreCurrentJob(const ValueRow&, ScanJob*, const void* in) {
  // The buffer holds the job pointer itself, not a job.
  ScanJob* next;
  memcpy(&next, in, sizeof next);
  // Storing the job already current returns before the orientation follows and before any refresh.
  if (next == g_settings.currentJob) return 0;
  g_settings.currentJob = next;
  // Each job keeps its own orientation: the window's state follows the job.
  UIValue_FollowJobOrientation();
  // Controls are refreshed only once a main window exists, and not while g_pvwCreatingJob is set.
  if (g_uiHandles.mainWnd && !g_pvwCreatingJob) UI_RefreshControls();
  return 0;
}
int StoreRotateFlip(const ValueRow&, ScanJob* job, const void* in) {
  // The field is not written here; the orientation call's result becomes the store's, so a nonzero
  // result makes Set return -1.
  return job ? UIValue_SetOrientationCode(IntIn(in)) : -1;
}
int StorePortAddress(const ValueRow&, ScanJob*, const void* in) {
  int16_t port;
  memcpy(&port, in, sizeof port);
  // Widens the 2-byte value back, the inverse of ReadPortAddress.
  g_settings.portAddress = static_cast<uint16_t>(port);
  return 0;
}
int StorePreviewSize(const ValueRow&, ScanJob*, const void* in) {
  const int next = IntIn(in);
  // The menu check moves before the field is overwritten, since the old command is known only
  // until then.
  UIFx_MoveMenuCheck(0, g_settings.previewSizeCommand, next);
  g_settings.previewSizeCommand = next;
  return 0;
}
int StoreUnit(const ValueRow&, ScanJob*, const void* in) {
  // UIV_SetUnit does the storing, and this store never fails. The row's field serves reads only.
  UIV_SetUnit(IntIn(in));
  return 0;
}
int StorePreviewWidth(const ValueRow&, ScanJob*, const void* in) {
  UIV_SetPreviewWidth(IntIn(in));
  return 0;
}
int StoreSource(const ValueRow&, ScanJob* job, const void* in) {
  // UIV_SetSource takes no job, but a source is stored only while a job is current.
  if (!job) return -1;
  UIV_SetSource(IntIn(in));
  return 0;
}
// Shared by the highlight, shadow and gamma rows; row.id tells UIV_SetTone which one. Exactly four
// ints are read from the buffer.
int StoreTone(const ValueRow& row, ScanJob* job, const void* in) {
  if (!job) return -1;
  int values[4];
  memcpy(values, in, sizeof values);
  UIV_SetTone(row.id, values);
  return 0;
}
// A handle goes into the slot of the current job's mode; null clears both.
int StoreModePreviewDib(const ValueRow& row, ScanJob* job, const void* in) {
  HGLOBAL dib;
  memcpy(&dib, in, sizeof dib);
  // A non-null handle goes through CopyIn into the slot the field picks: 1 for a CMYK job, else 0.
  // Without a job it fails.
  if (dib) return CopyIn(row, job, in);
  if (!job) return -1;
  // A null handle clears both slots, not only the current mode's, and the dropped handles are not
  // freed here.
  g_previewDibByMode[0] = g_previewDibByMode[1] = nullptr;
  return 0;
}

// What follows a stored value.
void RefreshControls(ScanJob*) { UI_RefreshControls(); }
void RefreshJobList(ScanJob*) { JobList_Refresh(0); }
// A frame change refreshes the job list and the frame size text.
void RefreshFrame(ScanJob*) {
  JobList_Refresh(0);
  UI_UpdateFrameSizeText();
}
void RebuildMonitorGamma(ScanJob*) {
  static const int kHighlight[4] = {255, 255, 255, 255};
  static const int kShadow[4] = {0, 0, 0, 0};
  // Rebuilds the monitor-gamma tone set from the gamma just stored, with full-range levels
  // (highlight 255 and shadow 0 on all four entries), then has the preview redrawn.
  Img_BuildLevelsTables(&g_toneSets[kToneMonitorGamma], kHighlight, kShadow, g_settings.monitorGamma, 256);
  Pvw_Invalidate(1, 0);
}
// These follow-up steps read the value back from g_settings, which already holds it, because then
// runs only after a successful store.
void ZoomChanged(ScanJob*) { UIFx_ZoomChanged(g_settings.zoomPercent); }
void JobCountChanged(ScanJob*) { UIFx_JobCountChanged(g_settings.jobCount); }
void PreviewHeightChanged(ScanJob*) {
  g_settings.previewArea.top = 0;
  // Keeps previewArea spanning rows 0 to height-1: a height of 480 gives top 0 and bottom 479.
  // Left and right are left as they are.
  g_settings.previewArea.bottom = g_settings.previewHeight - 1;
}
void RulersShown(ScanJob*) { UIFx_RulersShown(g_settings.showRuler); }
void UpdateFrameSizeText(ScanJob*) { UI_UpdateFrameSizeText(); }
void ShowBrightness(ScanJob* job) {
  char text[16];
  // The job is non-null here: this step follows only a successful CopyIn into a job field. The raw
  // brightness is shown, so 3 shows as "3" while Get reads 60.
  snprintf(text, sizeof text, "%d", job->brightness);
  UIFx_QuickEditShow(0, text);
  UI_SetTimer(200);
}
// In pixels the unit factor follows the resolution: the unit is set again.
void ResolutionChanged(ScanJob*) {
  if (g_settings.unitCommand == CMD_UNIT_PIXEL) {
    // Copied to a local because UIValue_Set takes the new value by pointer. Setting the unit to
    // itself runs StoreUnit and UIV_SetUnit again, a nested Set from inside a follow-up step.
    const int unit = g_settings.unitCommand;
    UIValue_Set(kValUnit, &unit);
  }
  // The job list is refreshed whatever the unit.
  JobList_Refresh(0);
}
void RebuildOutputTables(ScanJob*) { Img_BuildOutputTables(256, 1); }

using S = ScanSettings;
using J = ScanJob;
using H = UIHandleBlock;
using P = Preferences;

// Lookup goes by id, so row order and grouping do not matter. A row with a held field and no store
// is read-only through this store. A row with both read and CopyIn reads computed but writes raw.
const ValueRow kValues[] = {
    // Windows, images and handles.
    {kValUiFont, HandleField<&H::uiFont>(), nullptr, nullptr, nullptr},
    {kValMainWnd, HandleField<&H::mainWnd>(), nullptr, nullptr, nullptr},
    {kValPreviewWnd, HandleField<&H::preview>(), nullptr, CopyIn, nullptr},
    {kValInstance, GlobalField<&g_instance>(), nullptr, nullptr, nullptr},
    {kValRulerWidth, StoreField<&StoreState::rulerWidth>(), nullptr, CopyIn, nullptr},
    {kValUiHandles, GlobalField<&g_uiHandles>(), nullptr, CopyIn, nullptr},
    {kValPreviewDib, GlobalField<&g_previewDib>(), nullptr, CopyIn, nullptr},
    {kValWorkBlock, GlobalField<&g_workBlock>(), nullptr, CopyIn, nullptr},
    {kValDisplayPalette, StoreField<&StoreState::displayPalette>(), nullptr, CopyIn, nullptr},
    {kValFrame, JobField<&J::frame>(), nullptr, CopyIn, RefreshFrame},
    {kValMagnifierWnd, HandleField<&H::magnifier>(), nullptr, nullptr, nullptr},
    {kValXRulerWnd, HandleField<&H::xRuler>(), nullptr, nullptr, nullptr},
    {kValYRulerWnd, HandleField<&H::yRuler>(), nullptr, nullptr, nullptr},
    {kValVisibleBed, kNoField, ReadVisibleBed, nullptr, nullptr},
    {kValCurrentJob, SettingsField<&S::currentJob>(), nullptr, StoreCurrentJob, nullptr},
    {kValModelType, GlobalField<&g_modelType>(), nullptr, nullptr, nullptr},
    {kValColorMatch, JobField<&J::colorMatch>(), ReadColorMatch, CopyIn, nullptr},
    {kValPreviewContainer, HandleField<&H::previewContainer>(), nullptr, nullptr, nullptr},
    {kValHiddenOwner, HandleField<&H::hiddenOwner>(), nullptr, nullptr, nullptr},
    {kValBoldFont, HandleField<&H::boldFont>(), nullptr, nullptr, nullptr},
    {kValHelpWnd, HandleField<&H::helpWnd>(), nullptr, nullptr, nullptr},

    // ScanSettings.
    {kValSettings, GlobalField<&g_settings>(), nullptr, CopyIn, RefreshControls},
    {kValPortAddress, kNoField, ReadPortAddress, StorePortAddress, nullptr},
    {kValDeviceHandle, SettingsField<&S::deviceHandle>(), nullptr, CopyIn, nullptr},
    {kValMonitorGamma, SettingsField<&S::monitorGamma>(), nullptr, CopyIn, RebuildMonitorGamma},
    {kValPreviewDpi, SettingsField<&S::previewDpi>(), nullptr, CopyIn, nullptr},
    {kValZoomPercent, SettingsField<&S::zoomPercent>(), nullptr, CopyIn, ZoomChanged},
    {kValJobCount, SettingsField<&S::jobCount>(), nullptr, CopyIn, JobCountChanged},
    {kValPreviewAlign, SettingsField<&S::previewAlign>(), nullptr, CopyIn, nullptr},
    {kValPreviewSize, SettingsField<&S::previewSizeCommand>(), nullptr, StorePreviewSize, nullptr},
    {kValToolMode, SettingsField<&S::toolMode>(), nullptr, CopyIn, nullptr},
    {kValJobRunMode, SettingsField<&S::jobRunMode>(), nullptr, CopyIn, nullptr},
    {kValUnit, SettingsField<&S::unitCommand>(), nullptr, StoreUnit, nullptr},
    {kValChannel, SettingsField<&S::currentChannel>(), nullptr, CopyIn, nullptr},
    {kValLamp, SettingsField<&S::lampCommand>(), nullptr, CopyIn, nullptr},
    {kValPreviewWidth, SettingsField<&S::previewWidth>(), nullptr, StorePreviewWidth, nullptr},
    {kValPreviewHeight, SettingsField<&S::previewHeight>(), nullptr, CopyIn, PreviewHeightChanged},
    {kValPreviewArea, SettingsField<&S::previewArea>(), nullptr, CopyIn, nullptr},
    {kValShowRuler, SettingsField<&S::showRuler>(), nullptr, CopyIn, RulersShown},
    {kValSameMonitorGamma, SettingsField<&S::sameMonitorGamma>(), nullptr, CopyIn, nullptr},
    {kValWholeHistogram, SettingsField<&S::wholeHistogram>(), nullptr, CopyIn, nullptr},
    {kValUnitFactor, SettingsField<&S::unitFactor>(), nullptr, CopyIn, UpdateFrameSizeText},
    {kValPrescanDone, SettingsField<&S::prescanDone>(), nullptr, CopyIn, nullptr},
    {kValPrescanArea, SettingsField<&S::prescanArea>(), nullptr, CopyIn, nullptr},
    {kValHighLensArea, kNoField, ReadHighLensArea, nullptr, nullptr},
    {kValHighLensLimitX, kNoField, ReadHighLensLimitX, nullptr, nullptr},
    {kValHighLensLimitY, kNoField, ReadHighLensLimitY, nullptr, nullptr},
    {kValMatchDeviceState, SettingsField<&S::matchDeviceState>(), nullptr, CopyIn, nullptr},
    {kValDocumentType, SettingsField<&S::documentType>(), nullptr, CopyIn, nullptr},

    // The current ScanJob.
    {kValCustomRes, JobField<&J::customRes>(), nullptr, CopyIn, nullptr},
    {kValWidthUnit, JobField<&J::widthUnit>(), nullptr, CopyIn, nullptr},
    {kValHeightUnit, JobField<&J::heightUnit>(), nullptr, CopyIn, nullptr},
    {kValJobRun, kJobRunField, nullptr, CopyIn, nullptr},
    {kValHighlight, JobField<&J::highlight>(), nullptr, StoreTone, nullptr},
    {kValShadow, JobField<&J::shadow>(), nullptr, StoreTone, nullptr},
    {kValGamma, JobField<&J::gamma>(), nullptr, StoreTone, nullptr},
    {kValThreshold, JobField<&J::threshold>(), nullptr, CopyIn, nullptr},
    {kValBrightness, JobField<&J::brightness>(), ReadBrightness, CopyIn, ShowBrightness},
    {kValOutputDpi, kNoField, ReadOutputDpi, nullptr, nullptr},
    {kValScanMode, JobField<&J::scanMode>(), ReadScanMode, CopyIn, RefreshJobList},
    {kValSource, JobField<&J::source>(), ReadSource, StoreSource, nullptr},
    {kValRotateFlip, JobField<&J::rotateFlip>(), ReadRotateFlip, StoreRotateFlip, nullptr},
    {kValDescreen, JobField<&J::descreen>(), ReadDescreen, CopyIn, nullptr},
    {kValFilter, JobField<&J::filter>(), nullptr, CopyIn, nullptr},
    {kValResolution, kResolutionField, nullptr, CopyIn, ResolutionChanged},
    {kValAutoAdjust, JobField<&J::autoAdjust>(), nullptr, CopyIn, nullptr},
    {kValScaleLock, JobField<&J::scaleLock>(), nullptr, CopyIn, nullptr},
    {kValHue, JobField<&J::hue>(), nullptr, CopyIn, nullptr},
    {kValSaturation, JobField<&J::saturation>(), nullptr, CopyIn, nullptr},
    {kValBalance, JobField<&J::balance>(), nullptr, CopyIn, nullptr},
    {kValAdjust, JobField<&J::adjust>(), nullptr, CopyIn, nullptr},
    {kValResolutionKind, JobField<&J::resolutionKind>(), nullptr, CopyIn, nullptr},
    {kValInvert, JobField<&J::invert>(), ReadInvert, CopyIn, nullptr},
    {kValKnots, JobField<&J::knots>(), nullptr, CopyIn, nullptr},
    {kValUsmAmount, JobField<&J::usmAmount>(), nullptr, CopyIn, nullptr},
    {kValUsmRadius, JobField<&J::usmRadius>(), nullptr, CopyIn, nullptr},
    {kValUsmThreshold, JobField<&J::usmThreshold>(), nullptr, CopyIn, nullptr},
    {kValDescreenUser, JobField<&J::descreenUser>(), nullptr, CopyIn, nullptr},
    {kValWheelPoints, JobField<&J::wheelPoints>(), nullptr, CopyIn, nullptr},
    {kValLensControl, JobField<&J::lensControl>(), nullptr, CopyIn, nullptr},
    {kValOutputHigh, JobField<&J::outputHigh>(), nullptr, CopyIn, RebuildOutputTables},
    {kValOutputLow, JobField<&J::outputLow>(), nullptr, CopyIn, RebuildOutputTables},
    {kValFileType, JobField<&J::fileType>(), nullptr, CopyIn, nullptr},
    {kValHighBitDepth, JobField<&J::highBitDepth>(), ReadHighBitDepth, CopyIn, nullptr},
    {kValHighBitDepthInForce, kNoField, ReadHighBitDepth, nullptr, nullptr},
    {kValJpegQuality, JobField<&J::jpegQuality>(), nullptr, CopyIn, nullptr},
    {kValScaleId, JobField<&J::scaleId>(), nullptr, CopyIn, RefreshJobList},
    {kValScaleLeadsX, JobField<&J::scaleLeadsX>(), nullptr, CopyIn, nullptr},
    {kValScaleX, JobField<&J::scaleX>(), nullptr, CopyIn, nullptr},
    {kValScaleY, JobField<&J::scaleY>(), nullptr, CopyIn, nullptr},
    {kValModePreviewDib, kModePreviewDibField, nullptr, StoreModePreviewDib, nullptr},

    // Preferences.
    {kValQualityFactor, PrefsField<&P::qualityFactor>(), nullptr, CopyIn, nullptr},
    {kValPrefs, GlobalField<&g_prefs>(), nullptr, CopyIn, nullptr},
    {kValKeepPreview, PrefsField<&P::keepPreview>(), nullptr, CopyIn, nullptr},
    {kValKeepSetting, PrefsField<&P::keepSetting>(), nullptr, CopyIn, nullptr},
    {kValColorPreview, PrefsField<&P::colorPreview>(), nullptr, CopyIn, nullptr},
    {kValQualityScan, PrefsField<&P::qualityScan>(), nullptr, CopyIn, nullptr},
    {kValAutoDetectFrame, PrefsField<&P::autoDetectFrame>(), nullptr, CopyIn, nullptr},
    {kValPrevCurrentParam, PrefsField<&P::prevCurrentParam>(), nullptr, CopyIn, nullptr},
    {kValPreviewRes, PrefsField<&P::previewRes>(), nullptr, CopyIn, nullptr},
    {kValEnableAuto, PrefsField<&P::enableAuto>(), nullptr, CopyIn, nullptr},
    {kValAutoMode, PrefsField<&P::autoMode>(), nullptr, CopyIn, nullptr},
    {kValAutoDeskew, PrefsField<&P::autoDeskew>(), nullptr, CopyIn, nullptr},
    {kValAutoCrop, PrefsField<&P::autoCrop>(), nullptr, CopyIn, nullptr},

    // Tone sets.
    {kValToneComposite, ToneField<kToneComposite>(), nullptr, CopyIn, nullptr},
    {kValToneLevels, ToneField<kToneLevels>(), nullptr, CopyIn, nullptr},
    {kValToneSpare7402, ToneField<kToneSpare7402>(), nullptr, CopyIn, nullptr},
    {kValToneMonitorGamma, ToneField<kToneMonitorGamma>(), nullptr, CopyIn, nullptr},
    {kValToneCurves, ToneField<kToneCurves>(), nullptr, CopyIn, nullptr},
    {kValToneSpare7405, ToneField<kToneSpare7405>(), nullptr, CopyIn, nullptr},
    {kValToneDeviceGamma, ToneField<kToneDeviceGamma>(), nullptr, CopyIn, nullptr},
    {kValToneOutputLevels, ToneField<kToneOutputLevels>(), nullptr, CopyIn, nullptr},
    {kValToneColorMatch, ToneField<kToneColorMatch>(), nullptr, CopyIn, nullptr},
    {kValToneSpare7431, ToneField<kToneSpare7431>(), nullptr, CopyIn, nullptr},

    // Device limits and the calling application.
    {kValScanAreaWidth, kNoField, ReadScanAreaWidth, nullptr, nullptr},
    {kValScanAreaHeight, kNoField, ReadScanAreaHeight, nullptr, nullptr},
    {kValMaxOutputDpi, kNoField, ReadMaxOutputDpi, nullptr, nullptr},
    {kValNotMarshaler, kNoField, ReadNotMarshaler, nullptr, nullptr},
};

// Every id lies in 7000-7499; the rows are indexed by id on first use.
constexpr int kFirstId = 7000, kIdCount = 500;

const ValueRow* FindValue(int id) {
  // Built once, on the first lookup, as a function-local static.
  static const std::array<const ValueRow*, kIdCount> index = [] {
    std::array<const ValueRow*, kIdCount> rows{};
    // Each id in kValues must lie in 7000-7499 to land inside the array.
    for (const ValueRow& row : kValues) rows[static_cast<size_t>(row.id - kFirstId)] = &row;
    return rows;
  }();
  // Ids out of range and ids in range with no row both give null, so Get and Set return -1. For
  // example, 7499 maps to slot 499 and 7500 is refused.
  if (id < kFirstId || id >= kFirstId + kIdCount) return nullptr;
  return index[static_cast<size_t>(id - kFirstId)];
}

}  // namespace

int UIValue_Get(int id, void* out) {
  const ValueRow* row = FindValue(id);
  if (!row) return -1;
  // The current job is taken at call time, so the same id can read different jobs from one call to
  // the next.
  ScanJob* job = g_settings.currentJob;
  // A reading function wins over the field, and its result is returned as it is.
  if (row->read) return row->read(job, out);
  const void* at = row->field.at(job);
  // No address means a job field with no job, or kNoField.
  if (!at) return -1;
  memcpy(out, at, row->field.size);
  return 0;
}

int UIValue_Set(int id, const void* in) {
  const ValueRow* row = FindValue(id);
  // Rows without a store function are read-only.
  if (!row || !row->store) return -1;
  ScanJob* job = g_settings.currentJob;
  // A failed store returns -1 before then runs, so follow-up work runs only for stored values.
  if (row->store(*row, job, in) != 0) return -1;
  // then gets the job taken before the store. The current-job row, the one whose store changes the
  // job, has no then.
  if (row->then) row->then(job);
  return 0;
}
