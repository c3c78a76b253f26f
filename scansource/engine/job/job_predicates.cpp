/*
 * Answers questions and gives defaults about the current job. It reads either the value store,
 * with a fallback, or g_settings.currentJob and the device caps directly. Besides Job_ResetTone,
 * which rewrites the tone fields, two of these functions also act: UI_CheckDescreenAllowed sets
 * descreening to none when it answers no, and UIValue_ToneConflictsWithMatch resets the tone when
 * it answers yes.
 */
#include "job_predicates.h"
#include "command_ids.h"

#include <string.h>

#include "dev_blocks.h"
#include "ds/ds_state.h"
#include "engine_helpers.h"
#include "unit_codes.h"
#include "window_hooks.h"
#include "uivalue.h"
#include "value_ids.h"
#include "window_seam.h"

// The answer is the fallback whenever UIValue_Get leaves the variable unwritten.
static int CurrentInt(int id, int fallback) {
  int value = fallback;
  UIValue_Get(id, &value);
  return value;
}

int Job_IsColorMode(void) {
  const int mode = CurrentInt(kValScanMode, MODE_RGB);
  return mode == MODE_RGB || mode == MODE_CMYK || mode == MODE_256COLOR || mode == MODE_12BIT_COLOR;
}

int Job_IsNegativeSource(void) {
  switch (CurrentInt(kValSource, 0)) {
    case SRC_NEGATIVE:
    case SRC_NEGATIVE_DEFAULT:
    case SRC_NEGATIVE_AGFA:
    case SRC_NEGATIVE_FUJI:
    case SRC_NEGATIVE_KODAK:
    case SRC_NEGATIVE_KONICA: return 1;
    default: return 0;
  }
}

int Job_IsBatchMode(void) { return CurrentInt(kValJobCount, 0) > 1 && CurrentInt(kValJobRunMode, 0) == RUN_BATCH; }

// High bit depth needs all of these: 10- or 12-bit output on the device, output to a
// Photoshop-class host or to a file of type 3, no batch run, a scan mode not listed below, and no
// colour matching.
int Job_AllowsHighBitDepth(const ScanJob* job) {
  if (!job) return 0;
  if (!(Dev_Caps().outputDepthFlags & (QX_OUTPUT_10BIT | QX_OUTPUT_12BIT))) return 0;
  const bool toApplication = g_session.appClass == kAppClassPhotoshop && !job->toFile;
  const bool toPsdFile = job->toFile && job->fileType == 3;
  if (!toApplication && !toPsdFile) return 0;
  if (Job_IsBatchMode()) return 0;
  switch (job->scanMode) {
    case MODE_CMYK:
    case MODE_LINEART:
    case MODE_256COLOR:
    case MODE_LINEART_RED:
    case MODE_LINEART_GREEN:
    case MODE_LINEART_BLUE:
    case MODE_HALFTONE:
    case MODE_12BIT_COLOR:
    case MODE_FAX_STANDARD:
    case MODE_FAX_FINE: return 0;
    default: break;
  }
  return job->colorMatch == 0;
}

int Job_FitsHighLensArea(void) {
  const ScanJob* job = g_settings.currentJob;
  if (!job) return 0;
  switch (job->lensControl) {
    case 1: return 1;
    case 0: {
      // union(frame, area) == area, with the empty-rectangle rules of UnionRect.
      RECT area{};
      UIValue_Get(kValHighLensArea, &area);
      const RECT& f = job->frame;
      const bool frameEmpty = f.left >= f.right || f.top >= f.bottom;
      const bool areaEmpty = area.left >= area.right || area.top >= area.bottom;
      RECT u{};
      if (frameEmpty && !areaEmpty) {
        u = area;
      } else if (!frameEmpty && areaEmpty) {
        u = f;
      } else if (!frameEmpty) {
        u = RECT{f.left < area.left ? f.left : area.left, f.top < area.top ? f.top : area.top,
                 f.right > area.right ? f.right : area.right, f.bottom > area.bottom ? f.bottom : area.bottom};
      }
      // A frame inside the area answers 1: frame 10,10,50,50 in area 0,0,100,100 gives the area
      // back, but a right edge of 150 widens the union and answers 0. An empty frame fits any
      // non-empty area, and two empty rectangles fit only when the area is all zero.
      return u.left == area.left && u.top == area.top && u.right == area.right && u.bottom == area.bottom;
    }
    default: return 0;
  }
}

int UI_CheckDescreenAllowed(void) {
  const ScanJob* job = g_settings.currentJob;
  if (!job) return 0;
  UIFx_MoveMenuCheck(8, job->descreen, 0);
  const int code = job->resolutionKind == RES_KIND_LPI ? job->lpiCode : job->dpiCode;
  // Both ranges rely on the resolution codes running in order between their ends.
  const bool fixedLowCode =
      (code >= RES_DPI_150 && code <= RES_DPI_75) || (code >= RES_DPI_USER1 && code <= RES_DPI_USER3);
  // Descreening stays only for a non-line-art job at 100% scale without one of those codes;
  // otherwise it is switched to none.
  if (!UI_IsLineArt() && !fixedLowCode && job->scaleId == SCALE_100) return 1;
  UI_OnCommand(DESCREEN_NONE);
  return 0;
}

int UIValue_ToneConflictsWithMatch(int id, const int values[4]) {
  // This only matters while colour matching is on, and an id other than highlight, shadow or gamma
  // never conflicts.
  if (CurrentInt(kValColorMatch, 0) == 0) return 0;
  int neutral[4];
  switch (id) {
    case kValHighlight: neutral[0] = neutral[1] = neutral[2] = neutral[3] = 255; break;
    case kValShadow: neutral[0] = neutral[1] = neutral[2] = neutral[3] = 0; break;
    case kValGamma:
      neutral[0] = Dev_GetDefaultGamma();
      neutral[1] = neutral[2] = neutral[3] = 100;
      break;
    default: return 0;
  }
  // All four channels must equal the neutral values; one differing channel resets the job's whole
  // tone, not just this value.
  if (memcmp(values, neutral, sizeof neutral) == 0) return 0;
  Job_ResetTone(&g_settings);
  return 1;
}

int Job_GetDefaultHighlight(void) {
  const int source = CurrentInt(kValSource, 0);
  return source == SRC_TRANSMISSIVE || source == SRC_SLIDE_TRAY ? 175 : 255;
}

int Job_GetDefaultGamma(void) { return 150; }

int Dev_GetDefaultGamma(void) { return 100; }

int Job_ResetTone(ScanSettings* settings) {
  ScanJob* job = settings->currentJob;
  if (!job) return 0;
  for (int c = 0; c < 4; ++c) {
    job->highlight[c] = 255;
    job->shadow[c] = 0;
    job->gamma[c] = 100;
    for (int range = 0; range < 3; ++range) {
      job->balance[c * 3 + range] = 0;
      job->adjust[c * 3 + range] = 0;
    }
    // Two knots, 0,0 and 255,255, make the straight curve that Img_BuildToneTables skips, since it
    // needs more than two knots in some channel.
    job->knots.knotCount[c] = 2;
    job->knots.knotX[c][0] = 0;
    job->knots.knotY[c][0] = 0;
    job->knots.knotX[c][1] = 255;
    job->knots.knotY[c][1] = 255;
    job->wheelPoints[c * 2] = 0;
    job->wheelPoints[c * 2 + 1] = 0;
  }
  job->threshold = 128;
  job->brightness = 0;
  job->saturation = 100;
  job->hue = 0;
  job->autoAdjust = 0;
  job->invert = 0;
  job->calLamp = 128;
  job->scanLamp = 128;
  job->autoLamp = 1;
  return 1;
}

int Dev_BatchInOnePass(void) { return !(Dev_Caps().optionBits & QX_OPTION_BATCH_PASSES); }

int Job_ExceedsLowLensLimit(void) {
  int x = 0, y = 0;
  UI_GetOutputDpi(&x, &y, g_settings.currentJob, 1);
  return x > Dev_Caps().lens1WidthLimit || y > Dev_Caps().lens1HeightLimit;
}
