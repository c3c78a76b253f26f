// Fitting the current frame into the bed of the current source, and moving
// it by the high-power lens's origin.
#include <initializer_list>

#include "command_ids.h"
#include "dev_blocks.h"
#include "job_predicates.h"
#include "job_readouts.h"
#include "engine_helpers.h"
#include "pvw_coords.h"
#include "window_hooks.h"
#include "records.h"
#include "uivalue.h"
#include "value_ids.h"
#include "cfg/uivalue_state.h"
#include "window_seam.h"

// Converts a raw scan-area size from optical-resolution units to bed units through a 64-bit
// product; with an optical resolution twice the bed units, 3000 becomes 1500.
static int ToBed(int raw) {
  const int optical = Dev_OpticalResolution();
  return optical == kBedUnitsPerInch ? raw : static_cast<int>(static_cast<long long>(raw) * kBedUnitsPerInch / optical);
}

// Takes every code from MODE_LINEART_RED to MODE_HALFTONE, so it relies on those codes staying in
// one run.
static bool IsLineArtMode(int mode) {
  return mode == MODE_LINEART || (mode >= MODE_LINEART_RED && mode <= MODE_HALFTONE) || mode == MODE_FAX_STANDARD ||
         mode == MODE_FAX_FINE;
}

static bool IsColourMode(int mode) {
  return mode == MODE_RGB || mode == MODE_CMYK || mode == MODE_256COLOR || mode == MODE_12BIT_COLOR;
}

static void EnableItems(int menuButton, std::initializer_list<int> items, BOOL enable) {
  for (int id : items) Win_EnableMenuButtonItem(menuButton, id, enable);
}

// Frees both preview images. The image by mode may be the very block of the
// shown preview; it is then cleared, not freed a second time.
static void FreePreviewImages(ScanJob* job) {
  // The shown handle is kept so that the by-mode slots can be compared with it after it is freed.
  HGLOBAL shown = g_previewDib;
  HGLOBAL& byMode = g_previewDibByMode[job->scanMode == MODE_CMYK ? 1 : 0];
  Dib_FreePreview(&g_previewDib);
  if (byMode == shown) byMode = nullptr;
  Dib_FreePreview(&byMode);
  for (HGLOBAL& other : g_previewDibByMode)
    if (other == shown) other = nullptr;
}

int Job_FitFrameToSource(int freePreview) {
  ScanJob* job = g_settings.currentJob;
  if (!job) return 0;
  // Past 100% zoom, only the preview is redrawn.
  if (g_settings.zoomPercent > 100) {
    Pvw_Invalidate(1, 0);
    return 0;
  }
  int rawW = 0, rawH = 0;
  UIValue_Get(kValScanAreaWidth, &rawW);
  UIValue_Get(kValScanAreaHeight, &rawH);
  const int W = ToBed(rawW), H = ToBed(rawH);

  RECT f = job->frame;
  // A frame whose top starts past the bed is moved back whole, so its far edge meets the bed: with
  // H 1000, top 1200 and bottom 1500 become 700 and 1000; a left edge past the bed is handled the
  // same way. A frame starting inside on both axes is clipped instead, and no edge passes its
  // opposite, so it may end empty but never inverted.
  if (f.top > H) {
    f.top -= f.bottom - H;
    f.bottom = H;
    if (f.left > W) {
      f.left -= f.right - W;
      f.right = W;
    }
  } else if (f.left > W) {
    f.left -= f.right - W;
    f.right = W;
  } else {
    if (f.bottom > H) f.bottom = H;
    if (f.bottom < f.top) f.bottom = f.top;
    if (f.right > W) f.right = W;
    if (f.right < f.left) f.right = f.left;
  }
  // Only a changed frame is stored, and only then is the scale reset with a warning.
  if (!EqualRect(&f, &job->frame)) {
    UIValue_Set(kValFrame, &f);
    if (job->scaleId != SCALE_100) {
      job->scaleId = SCALE_100;
      MessageBoxA(GetFocus(), "Image scaling is reset to 100%.", "Warning", MB_OK);
    }
  }

  UIFx_SendToRulers(1025, static_cast<WPARAM>(rawW), static_cast<LPARAM>(rawH));
  Pvw_SetScrollRanges(g_uiHandles.preview, g_viewDpi * g_settings.zoomPercent / 100, g_settings.showRuler);

  // The scan-mode menu follows what the source can deliver.
  const bool negative = Job_IsNegativeSource();
  // The current mode is moved off a choice before that choice is greyed out.
  if (negative && IsLineArtMode(job->scanMode)) UI_OnCommand(MODE_RGB);
  EnableItems(4, {MODE_LINEART, MODE_HALFTONE, MODE_FAX_STANDARD, MODE_FAX_FINE}, !negative);
  const bool threePassFeeder =
      job->source == SRC_FEEDER && (Dev_Caps().colorBits & QX_COLOR_METHOD_MASK) == QX_COLOR_3PASS;
  if (threePassFeeder && IsColourMode(job->scanMode)) UI_OnCommand(MODE_GRAY);
  EnableItems(4, {MODE_RGB, MODE_CMYK}, !threePassFeeder);

  // Preview sizes the bed can hold.
  const struct {
    int id, width, height;
  } kSizes[] = {{2015, 10200, 16800}, {2014, 10200, 13200}, {2013, 7200, 8400}, {2012, 4800, 6000}, {2011, 3600, 6000}};
  // A preview size is offered only when the bed holds both its width and its height in bed units.
  for (const auto& size : kSizes) Win_EnableMenuButtonItem(0, size.id, W >= size.width && H >= size.height);

  if (freePreview) FreePreviewImages(job);
  UI_OnCommand(CMD_PREVIEW_MAX);
  return 1;
}

int Job_ShiftFrameForLens(int add) {
  ScanJob* job = g_settings.currentJob;
  if (!job) return 0;
  int zoom = 100;
  // The zoom is set to 100 before the visible bed is read and taken to scanner coordinates.
  UIValue_Set(kValZoomPercent, &zoom);
  RECT bed{};
  UIValue_Get(kValVisibleBed, &bed);
  POINT corners[2] = {{bed.left, bed.top}, {bed.right, bed.bottom}};
  Pvw_ClientToScanner(&corners[0]);
  Pvw_ClientToScanner(&corners[1]);
  bed = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  const int optical = Dev_OpticalResolution();
  // The high-power lens origin is turned into bed units; add 1 shifts the frame by it, and any
  // other value shifts it back.
  const int dx = Dev_Caps().lens2OriginX * kBedUnitsPerInch / optical,
            dy = Dev_Caps().lens2OriginY * kBedUnitsPerInch / optical;
  OffsetRect(&job->frame, add == 1 ? dx : -dx, add == 1 ? dy : -dy);
  RECT clipped;
  // The shifted frame is clipped to the visible bed; with no overlap, IntersectRect leaves it
  // empty.
  IntersectRect(&clipped, &job->frame, &bed);
  job->frame = clipped;
  return 0;
}
