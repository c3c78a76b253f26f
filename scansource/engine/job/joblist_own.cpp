// The two jobs the engine builds for itself: the prescan's job and the job
// that covers every job of the list for a batch scanned in one pass.
#include <string.h>

#include "command_ids.h"
#include "dev_blocks.h"
#include "job_predicates.h"
#include "job_readouts.h"
#include "joblist.h"
#include "pvw_coords.h"
#include "unit_codes.h"
#include "uivalue.h"
#include "value_ids.h"
#include "cfg/uivalue_state.h"
#include "window_seam.h"
#include "window_hooks.h"

// Auto setup always previews in RGB. Colour modes preview in RGB or gray, depending on the
// colorPreview preference. A red, green or blue gray or line-art mode previews in that channel's
// gray, and every other mode previews in gray.
static int PreviewMode(int mode) {
  if (Cfg_IsAutoSetupActive()) return MODE_RGB;
  switch (mode) {
    case MODE_RGB:
    case MODE_CMYK:
    case MODE_256COLOR:
    case MODE_12BIT_COLOR: return g_prefs.colorPreview ? MODE_RGB : MODE_GRAY;
    case MODE_GRAY_RED:
    case MODE_LINEART_RED: return MODE_GRAY_RED;
    case MODE_GRAY_GREEN:
    case MODE_LINEART_GREEN: return MODE_GRAY_GREEN;
    case MODE_GRAY_BLUE:
    case MODE_LINEART_BLUE: return MODE_GRAY_BLUE;
    default: return MODE_GRAY;
  }
}

// Builds a prescan record that is not linked into g_jobList, taking mode and source from UI values
// and the preview area as its frame. Tone comes from the current job only when prevCurrentParam is
// set; otherwise gamma[0] is 100 in place of the default gamma.
ScanJob* Job_MakePreviewJob(void) {
  const ScanJob* current = g_settings.currentJob;
  int mode = MODE_RGB, source = 0;
  RECT area = g_settings.previewArea;
  UIValue_Get(kValScanMode, &mode);
  UIValue_Get(kValSource, &source);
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
  job->dpiCode = RES_DPI_USER1;
  // The prescan resolution goes in the first user dpi slot: wanting 75 with a preview cap of 50
  // gives 50.
  const int wanted = Cfg_IsAutoSetupActive() ? g_viewDpi : 75;
  const int limit = Dev_Caps().previewDpiCap;
  job->customRes[0] = limit < wanted ? limit : wanted;
  if (current) job->lensControl = current->lensControl;
  return job;
}

// The range test relies on every code from MODE_256COLOR to MODE_LINEART_BLUE lying between those
// two values.
static bool CountsAsColour(int mode) {
  return mode == MODE_RGB || mode == MODE_CMYK || (mode >= MODE_256COLOR && mode <= MODE_LINEART_BLUE) ||
         mode == MODE_12BIT_COLOR;
}

// Builds one unlinked record that covers the whole list. Its frame is the union of all frames,
// starting from the head's frame, and its resolution is the highest output dpi of any job.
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
  int mode = MODE_LINEART;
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
    // Once RGB is reached it stays. A gray, line-art or 16-gray job gives gray, so line art
    // survives only when no job matches either test.
    if (mode != MODE_RGB) {
      if (CountsAsColour(each->scanMode)) {
        mode = MODE_RGB;
      } else if (each->scanMode == MODE_GRAY || each->scanMode == MODE_LINEART || each->scanMode == MODE_16GRAY) {
        mode = MODE_GRAY;
      }
    }
    if (each->descreen != DESCREEN_NONE) descreened = true;
  }
  job->scanMode = mode;

  int limitX = Dev_Caps().lens1WidthLimit, limitY = Dev_Caps().lens1HeightLimit;
  // The second lens limits apply only with more than one lens, batches run in one pass, and the
  // head job set to lens 1.
  if (Dev_LensCount() > 1 && Dev_BatchInOnePass() && head && head->lensControl == 1) {
    job->lensControl = 1;
    limitX = Dev_Caps().lens2WidthLimit;
    limitY = Dev_Caps().lens2HeightLimit;
  }
  if (maxX > limitX) maxX = limitX;
  if (maxY > limitY) maxY = limitY;
  // Descreening needs the device's own descreening resolution at least.
  if (descreened) {
    const int descreen = Dev_Caps().previewDpiCap;
    if (maxX < descreen) maxX = descreen;
    if (maxY < descreen) maxY = descreen;
  }

  job->dpiCode = RES_DPI_USER1;
  // The same value goes to slot 0 of each user group. Unequal axes become a custom scale with X at
  // 100: maxX 600 and maxY 1200 give scaleY 200.
  job->customRes[0] = job->customRes[3] = job->customRes[6] = maxX;
  if (maxX == maxY) {
    job->scaleId = SCALE_100;
  } else {
    job->scaleId = SCALE_CUSTOM;
    job->widthUnit = job->heightUnit = 6;
    job->scaleLock = 0;
    job->scaleLeadsX = 1;
    job->scaleX = 100.0f;
    job->scaleY = maxX ? static_cast<float>(maxY) / static_cast<float>(maxX) * 100.0f : 100.0f;
  }
  return job;
}
