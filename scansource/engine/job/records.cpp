// The scan records and the life of one job record.
#include "records.h"
#include "command_ids.h"

#include <string.h>

#include "job_predicates.h"
#include "cfg/uivalue_state.h"
#include "window_seam.h"

// Process-wide scan settings, preferences and window handles shared by the job code.
ScanSettings g_settings;
Preferences g_prefs;
UIHandleBlock g_uiHandles;

static void FillThreeGroups(int32_t values[9]) {
  static const int32_t kGroup[3] = {50, 125, 250};
  for (int i = 0; i < 9; ++i) values[i] = kGroup[i % 3];
}

// List links, number, position, name, directory, file type and the allocation handle are not
// assigned here.
void Job_SetDefaults(ScanJob* job) {
  // Both answers follow the current job, so take them before this record
  // (which may be the current job) changes.
  const bool color = Job_IsColorMode() != 0;
  const int32_t highlight = Job_GetDefaultHighlight();

  job->toFile = 0;
  job->frame = RECT{kBedUnitsPerInch, kBedUnitsPerInch, 3 * kBedUnitsPerInch, 3 * kBedUnitsPerInch};
  for (int c = 0; c < 4; ++c) {
    // In colour mode, channels 1 to 3 take the source's default highlight and channel 0 stays at
    // 255; in other modes only channel 0 takes it.
    const bool inUse = color ? c != 0 : c == 0;
    job->highlight[c] = inUse ? highlight : 255;
    job->shadow[c] = 0;
    job->gamma[c] = 100;
    job->outputHigh[c] = 255;
    job->outputLow[c] = 0;
  }
  job->gamma[0] = Job_GetDefaultGamma();
  FillThreeGroups(job->customRes);
  FillThreeGroups(job->descreenUser);
  job->threshold = 128;
  job->brightness = 0;
  memset(job->balance, 0, sizeof job->balance);
  memset(job->adjust, 0, sizeof job->adjust);
  memset(&job->knots, 0, sizeof job->knots);
  // After zeroing, each channel's curve has two knots, (0,0) and (255,255).
  for (int c = 0; c < kKnotChannels; ++c) {
    job->knots.knotCount[c] = 2;
    job->knots.knotX[c][1] = 255;
    job->knots.knotY[c][1] = 255;
  }
  job->saturation = 100;
  job->hue = 0;
  job->scaleId = SCALE_100;
  job->widthUnit = 6;
  job->heightUnit = 6;
  job->scaleLock = 1;
  job->scaleLeadsX = 1;
  job->scaleX = 100.0f;
  job->scaleY = 100.0f;
  job->scanMode = MODE_RGB;
  job->source = SRC_REFLECTIVE;
  job->dpiCode = RES_DPI_300;
  job->lpiCode = RES_LPI_150;
  job->thirdResCode = RES_DPI_300;
  job->resolutionKind = RES_KIND_DPI;
  job->rotateFlip = 0;
  job->descreen = DESCREEN_NONE;
  job->filter = FILTER_NONE;
  job->usmAmount = 50;
  job->usmRadius = 10;
  job->usmThreshold = 0;
  job->colorMatch = 0;
  job->autoAdjust = 0;
  job->invert = 0;
  job->highBitDepth = 0;
  job->calLamp = 128;
  job->scanLamp = 128;
  job->autoLamp = 1;
  memset(job->wheelPoints, 0, sizeof job->wheelPoints);
  job->lensControl = 0;
}

// GHND gives a zeroed block. It stays locked for the record's whole life, and its handle is kept
// in the record for Job_Free. Returns null if either allocation or locking fails.
ScanJob* Job_Alloc(void) {
  HGLOBAL block = GlobalAlloc(GHND, sizeof(ScanJob));
  if (!block) return nullptr;
  ScanJob* job = static_cast<ScanJob*>(GlobalLock(block));
  if (!job) {
    GlobalFree(block);
    return nullptr;
  }
  job->selfHandle = block;
  Job_SetDefaults(job);
  return job;
}

// Does not unlink the job, so the caller removes it from any list first.
void Job_Free(ScanJob* job) {
  if (!job) return;
  HGLOBAL block = job->selfHandle;
  GlobalUnlock(block);
  GlobalFree(block);
}
