// The two jobs the engine builds for itself: the prescan's job and the job
// that covers every job of the list for a batch scanned in one pass.
#include <string.h>

#include "dev_blocks.h"
#include "job_predicates.h"
#include "job_readouts.h"
#include "joblist.h"
#include "pvw_coords.h"
#include "unit_codes.h"
#include "uivalue.h"

// Auto setup always gives 2081. Codes 2081, 2082, 2087 and 2096 give 2081 or 2083, depending on
// the colorPreview preference. Codes 2091, 2092 and 2093 fold onto 2088, 2089 and 2090, and any
// other code gives 2083.
static int PreviewMode(int mode) {
  if (Cfg_IsAutoSetupActive()) return 2081;
  switch (mode) {
    case 2081: case 2082: case 2087: case 2096:
      return g_prefs.colorPreview ? 2081 : 2083;
    case 2088: case 2091:
      return 2088;
    case 2089: case 2092:
      return 2089;
    case 2090: case 2093:
      return 2090;
    default:
      return 2083;
  }
}

// Builds a prescan record that is not linked into g_jobList, taking mode and source from values
// 7209 and 7210 and the preview area as its frame. Tone comes from the current job only with
// prevCurrentParam set; otherwise gamma[0] is 100 instead of the default gamma.
ScanJob* Job_MakePreviewJob(void) {
  const ScanJob* current = g_settings.currentJob;
  int mode = 2081, source = 0;
  RECT area = g_settings.previewArea;
  UIValue_Get(7209, &mode);
  UIValue_Get(7210, &source);
  ScanJob* job = Job_Alloc();
  if (!job) return nullptr;
  job->scanMode = PreviewMode(mode);
  if (g_prefs.prevCurrentParam && current) {
    memcpy(job->highlight, current->highlight, sizeof job->highlight);
    memcpy(job->shadow, current->shadow, sizeof job->shadow);
    memcpy(job->gamma, current->gamma, sizeof job->gamma);
    memcpy(job->balance, current->balance, sizeof job->balance);
    memcpy(job->adjust, current->adjust, sizeof job->adjust);
    job->knots = current->knots;
    job->brightness = current->brightness;
    job->threshold = current->threshold;
    job->invert = current->invert;
  } else {
    job->gamma[0] = 100;
  }
  job->source = source;
  job->toFile = 0;
  job->autoAdjust = 0;
  job->colorMatch = 0;
  job->highBitDepth = 0;
  job->frame = area;
  job->dpiCode = 2146;
  // Wanting 75 with capability word 8 at 50 puts 50 in customRes[0].
  const int wanted = Cfg_IsAutoSetupActive() ? g_viewDpi : 75;
  const int limit = Dev_CapsU16(8);
  job->customRes[0] = limit < wanted ? limit : wanted;
  if (current) job->lensControl = current->lensControl;
  return job;
}

// Counts 2081, 2082, every code from 2087 to 2093, and 2096.
static bool CountsAsColour(int mode) {
  return mode == 2081 || mode == 2082 || (mode >= 2087 && mode <= 2093) || mode == 2096;
}

// Builds one unlinked record covering the list. Its frame is the union of all frames, starting
// from the head's frame, and its resolution is the highest output dpi of any job.
ScanJob* Job_MakeBoundingJob(void) {
  ScanJob* job = Job_Alloc();
  if (!job) return nullptr;
  Job_SetDefaults(job);
  const ScanJob* head = g_jobList;
  if (head) {
    job->source = head->source;
    job->frame = head->frame;
  }
  int maxX = 0, maxY = 0;
  // A colour code fixes the mode at 2081. Until then, 2083, 2084 or 2095 give 2083, so 2084
  // survives only when no job matches either test.
  int mode = 2084;
  bool descreened = false;
  for (ScanJob* each = g_jobList; each; each = each->next) {
    RECT& f = job->frame;
    if (each->frame.left < f.left) f.left = each->frame.left;
    if (each->frame.top < f.top) f.top = each->frame.top;
    if (each->frame.right > f.right) f.right = each->frame.right;
    if (each->frame.bottom > f.bottom) f.bottom = each->frame.bottom;
    int x = 0, y = 0;
    UI_GetOutputDpi(&x, &y, each, 1);
    if (x > maxX) maxX = x;
    if (y > maxY) maxY = y;
    if (mode != 2081) {
      if (CountsAsColour(each->scanMode)) {
        mode = 2081;
      } else if (each->scanMode == 2083 || each->scanMode == 2084 || each->scanMode == 2095) {
        mode = 2083;
      }
    }
    if (each->descreen != 2211) descreened = true;
  }
  job->scanMode = mode;

  // The limits switch to capability words 28 and 30 only with more than one lens, batches run in
  // one pass, and the head job on lens 1.
  int limitX = Dev_CapsU16(16), limitY = Dev_CapsU16(18);
  if (Dev_LensCount() > 1 && Dev_BatchInOnePass() && head && head->lensControl == 1) {
    job->lensControl = 1;
    limitX = Dev_CapsU16(28);
    limitY = Dev_CapsU16(30);
  }
  if (maxX > limitX) maxX = limitX;
  if (maxY > limitY) maxY = limitY;
  // Descreening needs the device's own descreening resolution at least.
  if (descreened) {
    const int descreen = Dev_CapsU16(8);
    if (maxX < descreen) maxX = descreen;
    if (maxY < descreen) maxY = descreen;
  }

  job->dpiCode = 2146;
  // Unequal axes become a custom scale with X at 100: maxX 600 and maxY 1200 give scaleY 200,
  // while maxX 0 keeps 100.
  job->customRes[0] = job->customRes[3] = job->customRes[6] = maxX;
  if (maxX == maxY) {
    job->scaleId = 2245;
  } else {
    job->scaleId = 2249;
    job->widthUnit = job->heightUnit = 6;
    job->scaleLock = 0;
    job->scaleLeadsX = 1;
    job->scaleX = 100.0f;
    job->scaleY = maxX ? static_cast<float>(maxY) / static_cast<float>(maxX) * 100.0f : 100.0f;
  }
  return job;
}
