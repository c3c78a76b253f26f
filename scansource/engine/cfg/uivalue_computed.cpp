/*
 * Works out the scan values that depend on the current job and the device (lens areas and limits,
 * maximum output resolution, orientation code, colour match and invert) and applies the settings
 * the UI changes: unit, preview width, source and tone curves. The getters combine a ScanJob with
 * Dev_Caps and Dev_Areas, and the setters write g_settings or g_store and then update controls.
 * Orientation is held twice: as rotation and flip state in g_store and as a combined code in the
 * job's rotateFlip. UIValue_SetOrientation writes both, which keeps them matched.
 */
#include <stdio.h>
#include <string.h>

#include "command_ids.h"
#include "dev_blocks.h"
#include "ds/ds_state.h"
#include "job_predicates.h"
#include "engine_helpers.h"
#include "text_ids.h"
#include "window_hooks.h"
#include "records.h"
#include "uivalue.h"
#include "cfg/uivalue_internal.h"
#include "cfg/uivalue_state.h"
#include "value_ids.h"
#include "window_seam.h"

static bool HasTwoLenses(void) { return Dev_LensCount() > 1; }

// Gives an empty rect unless there are two lenses and lensControl is 0. The rect is inclusive
// (right is x + w - 1) and is scaled from optical units to bed units. For example, an optical
// resolution twice kBedUnitsPerInch halves every edge.
RECT UIV_HighLensArea(const ScanJob* job) {
  RECT r{0, 0, 0, 0};
  if (!HasTwoLenses() || job->lensControl != 0) return r;
  const DeviceCaps caps = Dev_Caps();
  const DeviceAreas areas = Dev_Areas();
  int x, y, w, h;
  if (job->source == SRC_REFLECTIVE) {
    x = caps.lens2OriginX, y = caps.lens2OriginY, w = caps.lens2AreaWidth, h = caps.lens2AreaHeight;
  } else {
    const DeviceArea& a = job->source == SRC_FEEDER ? areas.feederHighLens : areas.otherHighLens;
    x = a.x, y = a.y, w = a.width, h = a.height;
  }
  r = RECT{x, y, x + w - 1, y + h - 1};
  const int optical = Dev_OpticalResolution();
  if (optical != kBedUnitsPerInch) {
    r.left = r.left * kBedUnitsPerInch / optical;
    r.top = r.top * kBedUnitsPerInch / optical;
    r.right = r.right * kBedUnitsPerInch / optical;
    r.bottom = r.bottom * kBedUnitsPerInch / optical;
  }
  return r;
}

int UIV_LensLimit(const ScanJob* job, bool yAxis) {
  // The high lens applies when lensControl is 1, or when it is 0 and the job fits the high-lens
  // area. Every other value uses the lens-1 limits.
  const bool high = job->lensControl == 1 || (job->lensControl == 0 && Job_FitsHighLensArea());
  const DeviceCaps caps = Dev_Caps();
  if (high) return yAxis ? caps.lens2HeightLimit : caps.lens2WidthLimit;
  return yAxis ? caps.lens1HeightLimit : caps.lens1WidthLimit;
}

// The width (height false) or height of the job's source's scan area.
static int ScanAreaSide(const ScanJob* job, bool height) {
  const bool highLens = HasTwoLenses() && job->lensControl == 1;
  if (job->source == SRC_REFLECTIVE) {
    const DeviceCaps caps = Dev_Caps();
    if (highLens) return height ? caps.lens2AreaHeight : caps.lens2AreaWidth;
    return height ? caps.areaHeight : caps.areaWidth;
  }
  const DeviceAreas areas = Dev_Areas();
  const DeviceArea& a = job->source == SRC_FEEDER ? (highLens ? areas.feederHighLens : areas.feeder)
                                                  : (highLens ? areas.otherHighLens : areas.other);
  return height ? a.height : a.width;
}

// A null job gets the fixed sides 9600 and 14160 instead of the device's.
int UIV_ScanAreaWidth(const ScanJob* job) { return job ? ScanAreaSide(job, false) : 9600; }
int UIV_ScanAreaHeight(const ScanJob* job) { return job ? ScanAreaSide(job, true) : 14160; }

int UIV_MaxOutputResolution(const ScanJob* job) {
  const DeviceCaps caps = Dev_Caps();
  const int maximum = caps.maxResolution;
  const int lowX = caps.lens1WidthLimit;
  const int highX = caps.lens2WidthLimit;
  // Without a high-lens limit there is nothing to reduce by.
  const int reduced = highX ? static_cast<int>(static_cast<double>(lowX) * maximum / highX) : maximum;
  int r;
  if (job->lensControl == 1) {
    r = maximum;
  } else if (job->lensControl == 0) {
    // In automatic mode the full maximum holds only with a single lens or a job that fits the
    // high-lens area.
    r = !HasTwoLenses() || Job_FitsHighLensArea() ? maximum : reduced;
  } else {
    r = !HasTwoLenses() ? maximum : reduced;
  }
  // Caps the result at 10000, rounded down to a multiple of the lens width limit. For example, a
  // step of 1200 gives 10000 / 1200 * 1200 = 9600, and a step of 0 or less leaves exactly 10000.
  if (r > 10000) {
    const int step = UIV_LensLimit(job, false);
    r = step > 0 ? 10000 / step * step : 10000;
  }
  return r;
}

int UIV_HighBitDepth(const ScanJob* job) { return job->highBitDepth && Job_AllowsHighBitDepth(job) ? 1 : 0; }

namespace {

// The orientation code of a rotation state and the two mirrors; a state
// outside the table gives 5.
const int kOrientationCodes[4][4] = {{0, 5, 4, 2}, {1, 6, 7, 3}, {3, 7, 6, 1}, {2, 4, 5, 0}};

// The column is h * 2 + v, so r 0 with only h set reads index 2 and gives 4.
int OrientationCode(int r, int h, int v) {
  if (r < 0 || r > 3 || (h != 0 && h != 1) || (v != 0 && v != 1)) return 5;
  return kOrientationCodes[r][h * 2 + v];
}

}  // namespace

int UIV_RotateFlipCode(const ScanJob* job) {
  // No orientation is applied for line art, the Xscan app class, a disabled rotation or a high bit
  // depth.
  if (UI_IsLineArt() || g_session.appClass == kAppClassXscan || g_applyRotation == 0 || UIV_HighBitDepth(job)) return 0;
  return OrientationCode(g_store.rotation, g_store.flipHorizontal, g_store.flipVertical);
}

void UIValue_SetApplyRotation(int apply) { g_applyRotation = apply; }

void UIValue_SetOrientation(int rotation, int flipHorizontal, int flipVertical) {
  g_store.rotation = rotation;
  g_store.flipHorizontal = flipHorizontal;
  g_store.flipVertical = flipVertical;
  // The job's code is updated only when there is a current job, but the store always changes.
  if (ScanJob* job = g_settings.currentJob) job->rotateFlip = OrientationCode(rotation, flipHorizontal, flipVertical);
}

OrientationState UIValue_GetOrientation(void) {
  return {g_store.rotation, g_store.flipHorizontal, g_store.flipVertical};
}

int UIValue_SetOrientationCode(int code) {
  // A code outside 0..7 returns -1 and changes nothing. Every code from 0 to 7 appears exactly
  // twice in the table, so best is always set after the loop.
  if (code < 0 || code > 7) return -1;
  // Every code has two settings of the rotation state and the mirrors; the
  // one with fewer mirrors is taken (then the lower rotation state), so that
  // "Rotate 180" shows as the half turn with both flip buttons off and a
  // plain flip as that flip alone.
  int best = -1;
  for (int i = 0; i < 16; ++i) {
    const int r = i / 4, h = i % 4 / 2, v = i % 2;
    if (kOrientationCodes[r][h * 2 + v] != code) continue;
    // The strict less-than keeps the earlier, lower-rotation entry on a tie. For code 3, i = 7 (r
    // 1, both flips) is replaced by i = 8 (r 2, no flips).
    if (best < 0 || h + v < best % 4 / 2 + best % 2) best = i;
  }
  UIValue_SetOrientation(best / 4, best % 4 / 2, best % 2);
  return 0;
}

void UIValue_FollowJobOrientation(void) {
  const ScanJob* job = g_settings.currentJob;
  // Returns early when the store already yields the job's code, so an equivalent rotation and flip
  // setting chosen by the user is not replaced.
  if (!job || OrientationCode(g_store.rotation, g_store.flipHorizontal, g_store.flipVertical) == job->rotateFlip)
    return;
  UIValue_SetOrientationCode(job->rotateFlip);
}

// A null job gives 0, CMYK always gives 1, RGB follows the job's setting except on a negative
// source, and every other mode gives 0.
int UIV_ColorMatch(const ScanJob* job) {
  if (!job) return 0;
  if (job->scanMode == MODE_CMYK) return 1;
  if (job->scanMode == MODE_RGB) return Job_IsNegativeSource() ? 0 : job->colorMatch;
  return 0;
}

int UIV_Invert(const ScanJob* job) {
  if (UIV_ColorMatch(job) != 0 || UIV_HighBitDepth(job)) return 0;
  // For the Caere app class the stored invert flag is reported reversed.
  return g_session.appClass == kAppClassCaere ? !job->invert : job->invert;
}

int UIV_AppIsNotMarshaler(void) {
  // Only the first 15 characters are compared, so any product name starting with that text counts
  // as the match.
  return strncmp(g_session.appIdentity.ProductName, "PHOTO MARSHALER", 15) == 0 ? 0 : 1;
}

void UIV_SetUnit(int unit) {
  // The menu check moves from the old unit command before the new one is stored. The rulers get
  // the unit and the output resolution, or 0 without a job.
  UIFx_MoveMenuCheck(0, g_settings.unitCommand, unit);
  g_settings.unitCommand = unit;
  const ScanJob* job = g_settings.currentJob;
  const int r = job ? Job_GetOutputResolution(job) : 0;
  UIFx_SendToRulers(1027, static_cast<WPARAM>(unit), r);
  float factor;
  switch (unit) {
    case CMD_UNIT_INCH: factor = 1.0f; break;
    case CMD_UNIT_CM: factor = 2.54f; break;
    case CMD_UNIT_MM: factor = 25.4f; break;
    // For pixels the factor is the output resolution itself, so with no job it is 0.
    case CMD_UNIT_PIXEL: factor = static_cast<float>(r); break;
    case CMD_UNIT_PICA: factor = 6.0f; break;
    case CMD_UNIT_POINT: factor = 72.0f; break;
    default:
      // A unit outside the known six has no factor: the one in force stays.
      return;
  }
  UIValue_Set(kValUnitFactor, &factor);
}

void UIV_SetPreviewWidth(int width) {
  g_settings.previewWidth = width;
  // Converts the source's scan width from optical units to bed units, using unsigned arithmetic.
  const int bedWidth =
      static_cast<int>(static_cast<unsigned>(UIV_ScanAreaWidth(g_settings.currentJob)) *
                       static_cast<unsigned>(kBedUnitsPerInch) / static_cast<unsigned>(Dev_OpticalResolution()));
  RECT& area = g_settings.previewArea;
  switch (g_settings.previewAlign) {
    case 1:
      // Centred; a preview wider than the bed overhangs both edges equally.
      area.left = (bedWidth - width) / 2;
      area.right = area.left + width - 1;
      break;
    case 2:
      area.right = bedWidth - 1;
      area.left = area.right - width;
      // A right-aligned preview wider than the bed is clamped at the left edge.
      if (area.left < 0) area.left = 0;
      break;
    default:
      area.left = 0;
      area.right = width - 1;
      break;
  }
}

void UIV_SetSource(int source) {
  // The early return compares against lastSource, which is stored only while the main window
  // exists. Without the window, each call writes the source and refreshes again.
  if (source == g_store.lastSource) return;
  g_settings.currentJob->source = source;
  g_settings.zoomPercent = 100;
  if (g_uiHandles.mainWnd) {
    int zoom = 100;
    UIValue_Set(kValZoomPercent, &zoom);
    g_store.lastSource = source;
    Job_FitFrameToSource(1);
  }
  UI_RefreshControls();
}

void UIV_SetTone(int id, const int values[4]) {
  ScanJob* job = g_settings.currentJob;
  int given[4];
  memcpy(given, values, sizeof given);
  // The values are copied into given before the conflict check, which receives that copy rather
  // than the caller's array.
  if (UIValue_ToneConflictsWithMatch(id, given))
    Loc_MessageBox(UIFx_FocusWindow(), kTxtMsgResetMatchSetting, kTxtMsgWarning, 0);
  int* field = id == kValHighlight ? job->highlight : id == kValShadow ? job->shadow : job->gamma;
  memcpy(field, given, sizeof given);
  // Keeps the highlight above the shadow in each channel, adjusting only the one just set. For
  // example, a highlight of 10 against a shadow of 10 becomes 11.
  for (int c = 0; c < 4; ++c) {
    if (id == kValHighlight && job->highlight[c] <= job->shadow[c]) job->highlight[c] = job->shadow[c] + 1;
    if (id == kValShadow && job->shadow[c] >= job->highlight[c]) job->shadow[c] = job->highlight[c] - 1;
  }
  // Channels 3 to 6 map to tone slots 0 to 3, and any other channel skips the quick-edit text.
  const int channel = g_settings.currentChannel - 3;
  if (channel >= 0 && channel < 4) {
    char text[32];
    if (id == kValGamma) {
      // Gamma is stored in hundredths, so 180 shows as "1.80".
      snprintf(text, sizeof text, "%.2f", field[channel] * 0.01);
    } else {
      snprintf(text, sizeof text, "%d", field[channel]);
    }
    UIFx_QuickEditShow(id - kValHighlight, text);
  }
  UI_SetTimer(200);
}
