/*
 * Answers yes-or-no questions about the scan settings and resets a job's tone. The answers come
 * from UI values read by numeric id, from device capability bits and from the current job in
 * g_settings. Functions that look at the current job return 0 when there is none. CurrentInt hands
 * back its fallback whenever the read leaves the value unwritten.
 */
#include "job_predicates.h"

#include <string.h>

#include "dev_blocks.h"
#include "ds_state.h"
#include "pending.h"
#include "unit_codes.h"
#include "ui_effects.h"
#include "ui_hooks.h"
#include "uivalue.h"

// UIValue_Get's result is ignored; the value simply starts as the fallback.
static int CurrentInt(int id, int fallback) {
  int value = fallback;
  UIValue_Get(id, &value);
  return value;
}

// Four codes count as colour, the fallback among them.
int Job_IsColorMode(void) {
  const int mode = CurrentInt(7209, 2081);
  return mode == 2081 || mode == 2082 || mode == 2087 || mode == 2096;
}

int Job_IsNegativeSource(void) {
  switch (CurrentInt(7210, 0)) {
    case 2103: case 2111: case 2113: case 2114: case 2115: case 2116:
      return 1;
    default:
      return 0;
  }
}

// Needs value 7108 above 1 and value 7115 equal to 2123.
int Job_IsBatchMode(void) { return CurrentInt(7108, 0) > 1 && CurrentInt(7115, 0) == 2123; }

// All of these must hold. Capability word 12 has bit 0x200 or 0x800. Output goes to the
// application (g_appClass 1, not to a file) or to a file of type 3. Batch mode is off. The scan
// mode is not one of the listed codes, and colour matching is off.
int Job_AllowsHighBitDepth(const ScanJob* job) {
  if (!job) return 0;
  if (!(Dev_CapsU16(12) & (0x200 | 0x800))) return 0;
  const bool toApplication = g_appClass == 1 && !job->toFile;
  const bool toPsdFile = job->toFile && job->fileType == 3;
  if (!toApplication && !toPsdFile) return 0;
  if (Job_IsBatchMode()) return 0;
  switch (job->scanMode) {
    case 2082: case 2084: case 2087: case 2091: case 2092: case 2093: case 2094: case 2096: case 2097: case 2098:
      return 0;
    default:
      break;
  }
  return job->colorMatch == 0;
}

// Lens setting 1 always fits, and other settings besides 0 never do. Setting 0 fits when the frame
// lies inside the area from value 7128: frame {10,10,20,20} in area {0,0,100,100} unions to the
// area, so 1. An empty frame fits any non-empty area; with both empty, the union stays all zero.
int Job_FitsHighLensArea(void) {
  const ScanJob* job = g_settings.currentJob;
  if (!job) return 0;
  switch (job->lensControl) {
    case 1:
      return 1;
    case 0: {
      // union(frame, area) == area, with the empty-rectangle rules of UnionRect.
      RECT area{};
      UIValue_Get(7128, &area);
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
      return u.left == area.left && u.top == area.top && u.right == area.right && u.bottom == area.bottom;
    }
    default:
      return 0;
  }
}

// The menu check moves to the job's descreen setting whatever the answer, and a refusal also sends
// command 2211. Allowed only outside line art, with a code outside both fixed ranges and scale
// 2245.
int UI_CheckDescreenAllowed(void) {
  const ScanJob* job = g_settings.currentJob;
  if (!job) return 0;
  UIFx_MoveMenuCheck(8, job->descreen, 0);
  const int code = job->resolutionKind == 2207 ? job->lpiCode : job->dpiCode;
  const bool fixedLowCode = (code >= 2141 && code <= 2143) || (code >= 2146 && code <= 2148);
  if (!UI_IsLineArt() && !fixedLowCode && job->scaleId == 2245) return 1;
  UI_OnCommand(2211);
  return 0;
}

// Acts only for ids 7201, 7202 and 7203, and only while value 7021 is nonzero. Values that differ
// in any of the four ints from that id's neutral set reset the current job's tone and return 1.
int UIValue_ToneConflictsWithMatch(int id, const int values[4]) {
  if (CurrentInt(7021, 0) == 0) return 0;
  int neutral[4];
  switch (id) {
    case 7201:
      neutral[0] = neutral[1] = neutral[2] = neutral[3] = 255;
      break;
    case 7202:
      neutral[0] = neutral[1] = neutral[2] = neutral[3] = 0;
      break;
    case 7203:
      neutral[0] = Dev_GetDefaultGamma();
      neutral[1] = neutral[2] = neutral[3] = 100;
      break;
    default:
      return 0;
  }
  if (memcmp(values, neutral, sizeof neutral) == 0) return 0;
  Job_ResetTone(&g_settings);
  return 1;
}

int Job_GetDefaultHighlight(void) {
  const int source = CurrentInt(7210, 0);
  return source == 2102 || source == 2105 ? 175 : 255;
}

int Job_GetDefaultGamma(void) { return 150; }

int Dev_GetDefaultGamma(void) { return 100; }

// Sets all four channels to neutral, including gamma 100 on channel 0 and highlight 255
// everywhere, unlike the mode-dependent values of Job_SetDefaults.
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

// Batches go in one pass unless bit 0x08 of capability byte 66 is set.
int Dev_BatchInOnePass(void) { return !(Dev_CapsU8(66) & 0x08); }

// Compares the current job's output dpi with capability words 16 and 18, the limits the bounding
// job uses for its first lens.
int Job_ExceedsLowLensLimit(void) {
  int x = 0, y = 0;
  UI_GetOutputDpi(&x, &y, g_settings.currentJob, 1);
  return x > Dev_CapsU16(16) || y > Dev_CapsU16(18);
}
