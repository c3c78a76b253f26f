// UIValue_Set: stores the caller's value under its id, then keeps the scan
// window in step with it.
#include <stdio.h>

#include "command_ids.h"
#include "ds_state.h"
#include "pending.h"
#include "tone_sets.h"
#include "ui_effects.h"
#include "ui_handles.h"
#include "ui_hooks.h"
#include "uivalue.h"
#include "uivalue_internal.h"
#include "value_ids.h"

// IN copies sizeof(field) bytes from the caller, so the caller's value must be at least that wide.
// PLAIN returns 0 straight after the copy, for values that need no follow-up.
#define IN(field) UIV_CopyIn(&(field), in, sizeof(field))
#define PLAIN(field) return IN(field)
#define JOB_PLAIN(field) \
  if (!job) return -1;   \
  PLAIN(job->field)
#define NEED_JOB \
  if (!job) return -1

// Reads four bytes through memcpy, so in need not be aligned for an int.
static int32_t IntIn(const void* in) {
  int32_t value;
  memcpy(&value, in, sizeof value);
  return value;
}

// Stores the value under id from in, then does that value's follow-up. Returns 0, or -1 with
// nothing stored for an unknown id or for a job value with no current job.
int UIValue_Set(int id, const void* in) {
  ScanSettings& s = g_settings;
  ScanJob* job = s.currentJob;
  UIHandleBlock& ui = g_uiHandles;
  switch (id) {
    // Windows, images and handles.
    case kValPreviewWnd: PLAIN(ui.preview);
    case kValRulerWidth: PLAIN(g_rulerWidth);
    case kValUiHandles: PLAIN(ui);
    case kValPreviewDib: PLAIN(g_previewDib);
    case kValWorkBlock: PLAIN(g_workBlock);
    case kValDisplayPalette: PLAIN(g_displayPalette);
    // After the new frame is stored, the job list and the frame size text are redrawn from it.
    case kValFrame:
      NEED_JOB;
      IN(job->frame);
      JobList_Refresh(0);
      UI_UpdateFrameSizeText();
      return 0;
    case kValCurrentJob: {
      ScanJob* next;
      memcpy(&next, in, sizeof next);
      // Setting the same job again changes and refreshes nothing. Controls are refreshed only once
      // the main window exists, and not while the preview is creating a job.
      if (next == s.currentJob) return 0;
      s.currentJob = next;
      if (ui.mainWnd && !g_pvwCreatingJob) UI_RefreshControls();
      return 0;
    }
    // Stored in the job's field, while UIValue_Get answers kValColorMatch through UIV_ColorMatch.
    case kValColorMatch: JOB_PLAIN(colorMatch);

    // ScanSettings.
    case kValSettings:
      // The whole record is replaced, so every control is refreshed from it.
      IN(s);
      UI_RefreshControls();
      return 0;
    case kValPortAddress: {
      int16_t port;
      memcpy(&port, in, sizeof port);
      // The caller hands over a signed 16-bit value; its bits are kept as unsigned.
      s.portAddress = static_cast<uint16_t>(port);
      return 0;
    }
    case kValDeviceHandle: PLAIN(s.deviceHandle);
    case kValMonitorGamma: {
      IN(s.monitorGamma);
      static const int kHighlight[4] = {255, 255, 255, 255};
      static const int kShadow[4] = {0, 0, 0, 0};
      // Rebuilds the monitor-gamma tone set, 256 entries over a full 0-255 range with the new
      // gammas, then redraws the preview.
      Img_BuildLevelsTables(&g_toneSets[kToneMonitorGamma], kHighlight, kShadow, s.monitorGamma, 256);
      Pvw_Invalidate(1, 0);
      return 0;
    }
    case kValPreviewDpi: PLAIN(s.previewDpi);
    case kValZoomPercent:
      IN(s.zoomPercent);
      UIFx_ZoomChanged(s.zoomPercent);
      return 0;
    case kValJobCount:
      IN(s.jobCount);
      UIFx_JobCountChanged(s.jobCount);
      return 0;
    case kValPreviewAlign: PLAIN(s.previewAlign);
    case kValPreviewSize: {
      const int next = IntIn(in);
      // The menu check moves from the old command to the new one before the old one is
      // overwritten.
      UIFx_MoveMenuCheck(0, s.previewSizeCommand, next);
      s.previewSizeCommand = next;
      return 0;
    }
    case kValToolMode: PLAIN(s.toolMode);
    case kValJobRunMode: PLAIN(s.jobRunMode);
    case kValUnit:
      UIV_SetUnit(IntIn(in));
      return 0;
    case kValChannel: PLAIN(s.currentChannel);
    case kValLamp: PLAIN(s.lampCommand);
    case kValPreviewWidth:
      UIV_SetPreviewWidth(IntIn(in));
      return 0;
    case kValPreviewHeight:
      IN(s.previewHeight);
      // The preview area's rows follow the height: a height of 480 gives top 0 and bottom 479.
      s.previewArea.top = 0;
      s.previewArea.bottom = s.previewHeight - 1;
      return 0;
    case kValPreviewArea: PLAIN(s.previewArea);
    case kValShowRuler:
      IN(s.showRuler);
      UIFx_RulersShown(s.showRuler);
      return 0;
    case kValSameMonitorGamma: PLAIN(s.sameMonitorGamma);
    case kValWholeHistogram: PLAIN(s.wholeHistogram);
    case kValUnitFactor:
      IN(s.unitFactor);
      UI_UpdateFrameSizeText();
      return 0;
    case kValPrescanDone: PLAIN(s.prescanDone);
    case kValPrescanArea: PLAIN(s.prescanArea);
    case kValMatchDeviceState: PLAIN(s.matchDeviceState);
    case kValDocumentType: PLAIN(s.documentType);

    // The current ScanJob.
    case kValCustomRes: JOB_PLAIN(customRes);
    case kValWidthUnit: JOB_PLAIN(widthUnit);
    case kValHeightUnit: JOB_PLAIN(heightUnit);
    case kValJobRun:
      NEED_JOB;
      return UIV_CopyIn(reinterpret_cast<char*>(job) + kJobRunOffset, in, kJobRunSize);
    case kValHighlight:
    case kValShadow:
    case kValGamma: {
      NEED_JOB;
      int values[4];
      memcpy(values, in, sizeof values);
      // The three tone values share one path; UIV_SetTone uses id to tell which of them the four
      // channel values belong to.
      UIV_SetTone(id, values);
      return 0;
    }
    case kValThreshold: JOB_PLAIN(threshold);
    case kValBrightness: {
      NEED_JOB;
      IN(job->brightness);
      char text[16];
      // The new brightness is shown as text in the quick-edit display, and the UI timer is started
      // with 200.
      snprintf(text, sizeof text, "%d", job->brightness);
      UIFx_QuickEditShow(0, text);
      UI_SetTimer(200);
      return 0;
    }
    case kValScanMode:
      NEED_JOB;
      IN(job->scanMode);
      JobList_Refresh(0);
      return 0;
    case kValSource:
      NEED_JOB;
      UIV_SetSource(IntIn(in));
      return 0;
    case kValRotateFlip: JOB_PLAIN(rotateFlip);
    case kValDescreen: JOB_PLAIN(descreen);
    case kValFilter: JOB_PLAIN(filter);
    case kValResolution: {
      NEED_JOB;
      // Stored into lpiCode or dpiCode according to the job's resolution kind, the same choice
      // UIValue_Get reads by.
      IN(job->resolutionKind == RES_KIND_LPI ? job->lpiCode : job->dpiCode);
      // While the pixel unit is in force, the unit is stored again so that UIV_SetUnit runs once
      // more against the new resolution.
      if (s.unitCommand == CMD_UNIT_PIXEL) {
        const int unit = s.unitCommand;
        UIValue_Set(kValUnit, &unit);
      }
      JobList_Refresh(0);
      return 0;
    }
    case kValAutoAdjust: JOB_PLAIN(autoAdjust);
    case kValScaleLock: JOB_PLAIN(scaleLock);
    case kValHue: JOB_PLAIN(hue);
    case kValSaturation: JOB_PLAIN(saturation);
    case kValBalance: JOB_PLAIN(balance);
    case kValAdjust: JOB_PLAIN(adjust);
    case kValResolutionKind: JOB_PLAIN(resolutionKind);
    // Stored plain; reading goes through UIV_Invert.
    case kValInvert: JOB_PLAIN(invert);
    case kValKnots: JOB_PLAIN(knots);
    case kValUsmAmount: JOB_PLAIN(usmAmount);
    case kValUsmRadius: JOB_PLAIN(usmRadius);
    case kValUsmThreshold: JOB_PLAIN(usmThreshold);
    case kValDescreenUser: JOB_PLAIN(descreenUser);
    case kValWheelPoints: JOB_PLAIN(wheelPoints);
    case kValLensControl: JOB_PLAIN(lensControl);
    case kValOutputHigh:
    case kValOutputLow:
      NEED_JOB;
      if (id == kValOutputHigh) {
        IN(job->outputHigh);
      } else {
        IN(job->outputLow);
      }
      // Storing either bound rebuilds the output tables with 256 entries.
      Img_BuildOutputTables(256, 1);
      return 0;
    case kValFileType: JOB_PLAIN(fileType);
    // Stores the job's own field, while UIValue_Get answers this id through UIV_HighBitDepth.
    case kValHighBitDepth: JOB_PLAIN(highBitDepth);
    case kValJpegQuality: JOB_PLAIN(jpegQuality);
    case kValScaleId:
      NEED_JOB;
      IN(job->scaleId);
      JobList_Refresh(0);
      return 0;
    case kValScaleLeadsX: JOB_PLAIN(scaleLeadsX);
    case kValScaleX: JOB_PLAIN(scaleX);
    case kValScaleY: JOB_PLAIN(scaleY);
    case kValModePreviewDib: {
      NEED_JOB;
      HGLOBAL dib;
      memcpy(&dib, in, sizeof dib);
      // A handle fills the slot for the job's mode, 1 for CMYK and 0 otherwise; a null handle
      // empties both slots at once.
      if (dib) {
        g_previewDibByMode[job->scanMode == MODE_CMYK ? 1 : 0] = dib;
      } else {
        g_previewDibByMode[0] = g_previewDibByMode[1] = nullptr;
      }
      return 0;
    }

    // Preferences and tone tables.
    case kValQualityFactor: PLAIN(g_prefs.qualityFactor);
    case kValPrefs: PLAIN(g_prefs);
    case kValKeepPreview: PLAIN(g_prefs.keepPreview);
    case kValKeepSetting: PLAIN(g_prefs.keepSetting);
    case kValColorPreview: PLAIN(g_prefs.colorPreview);
    case kValQualityScan: PLAIN(g_prefs.qualityScan);
    case kValAutoDetectFrame: PLAIN(g_prefs.autoDetectFrame);
    case kValPrevCurrentParam: PLAIN(g_prefs.prevCurrentParam);
    case kValPreviewRes: PLAIN(g_prefs.previewRes);
    case kValEnableAuto: PLAIN(g_prefs.enableAuto);
    case kValAutoMode: PLAIN(g_prefs.autoMode);
    case kValAutoDeskew: PLAIN(g_prefs.autoDeskew);
    case kValAutoCrop: PLAIN(g_prefs.autoCrop);
    case kValToneComposite: case kValToneLevels: case kValToneSpare7402: case kValToneMonitorGamma: case kValToneCurves: case kValToneSpare7405: case kValToneDeviceGamma: case kValToneOutputLevels: case kValToneColorMatch:
      // Uses the same id-to-set mapping as UIValue_Get, with each set copied as four handles.
      PLAIN(g_toneSets[id - kValToneComposite]);
    case kValToneSpare7431: PLAIN(g_toneSets[kToneSpare7431]);
    // Ids that UIValue_Get answers but this switch lacks, such as kValMainWnd, kValVisibleBed and
    // kValOutputDpi, are read-only and end here.
    default:
      return -1;
  }
}
