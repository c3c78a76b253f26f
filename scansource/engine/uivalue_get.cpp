// UIValue_Get: one switch on the id, a single copy for every plain value.
#include "command_ids.h"
#include "dev_blocks.h"
#include "ds_state.h"
#include "job_predicates.h"
#include "pending.h"
#include "tone_sets.h"
#include "ui_effects.h"
#include "ui_handles.h"
#include "uivalue.h"
#include "uivalue_internal.h"
#include "value_ids.h"

int g_rotation;
int g_flipHorizontal;
int g_flipVertical;
int g_applyRotation = 1;
int g_lastSource = SRC_REFLECTIVE;
char g_settingsFileName[MAX_PATH];
// This is the current preview image; Dib_GetDpi reads its resolution for the image-to-bed
// conversions.
HGLOBAL g_previewDib;
HGLOBAL g_previewDibByMode[2];
HPALETTE g_displayPalette;
HGLOBAL g_workBlock;
int g_rulerWidth;
int g_modelType;

// OUT copies the whole field and returns UIV_CopyOut's 0 from UIValue_Get, so each case ends there
// and none falls through. OUT_INT first narrows a computed value to a 32-bit int, so the caller
// receives four bytes.
#define OUT(field) return UIV_CopyOut(out, &(field), sizeof(field))
#define OUT_INT(expr)              \
  do {                             \
    const int32_t value_ = (expr); \
    OUT(value_);                   \
  } while (0)
// Values of the current job; without one there is nothing to answer.
#define JOB_OUT(field) \
  if (!job) return -1; \
  OUT(job->field)

// Copies the value under id into out, which must be wide enough for the whole value, and returns
// 0. An unknown id, or a job value asked for with no current job, returns -1 and writes nothing.
int UIValue_Get(int id, void* out) {
  ScanSettings& s = g_settings;
  ScanJob* job = s.currentJob;
  UIHandleBlock& ui = g_uiHandles;
  switch (id) {
    // Windows, images and handles.
    case kValUiFont: OUT(ui.uiFont);
    case kValMainWnd: OUT(ui.mainWnd);
    case kValPreviewWnd: OUT(ui.preview);
    case kValInstance: OUT(g_instance);
    case kValRulerWidth: OUT(g_rulerWidth);
    case kValUiHandles: OUT(ui);
    case kValPreviewDib: OUT(g_previewDib);
    case kValWorkBlock: OUT(g_workBlock);
    case kValDisplayPalette: OUT(g_displayPalette);
    case kValFrame: JOB_OUT(frame);
    case kValMagnifierWnd: OUT(ui.magnifier);
    case kValXRulerWnd: OUT(ui.xRuler);
    case kValYRulerWnd: OUT(ui.yRuler);
    // Computed on each read by UIFx_VisibleBed rather than stored.
    case kValVisibleBed: {
      RECT bed;
      UIFx_VisibleBed(&bed);
      OUT(bed);
    }
    case kValCurrentJob: OUT(s.currentJob);
    case kValModelType: OUT(g_modelType);
    case kValColorMatch: OUT_INT(UIV_ColorMatch(job));
    case kValPreviewContainer: OUT(ui.previewContainer);
    case kValHiddenOwner: OUT(ui.hiddenOwner);
    case kValBoldFont: OUT(ui.boldFont);
    case kValHelpWnd: OUT(ui.helpWnd);

    // ScanSettings.
    case kValSettings: OUT(s);
    // Stored as 16 unsigned bits but answered as a signed 16-bit value, two bytes wide.
    case kValPortAddress: {
      const int16_t port = static_cast<int16_t>(s.portAddress);
      OUT(port);
    }
    case kValDeviceHandle: OUT(s.deviceHandle);
    case kValMonitorGamma: OUT(s.monitorGamma);
    case kValPreviewDpi: OUT(s.previewDpi);
    case kValZoomPercent: OUT(s.zoomPercent);
    case kValJobCount: OUT(s.jobCount);
    case kValPreviewAlign: OUT(s.previewAlign);
    case kValPreviewSize: OUT(s.previewSizeCommand);
    case kValToolMode: OUT(s.toolMode);
    case kValJobRunMode: OUT(s.jobRunMode);
    case kValUnit: OUT(s.unitCommand);
    case kValChannel: OUT(s.currentChannel);
    case kValLamp: OUT(s.lampCommand);
    case kValPreviewWidth: OUT(s.previewWidth);
    case kValPreviewHeight: OUT(s.previewHeight);
    case kValPreviewArea: OUT(s.previewArea);
    case kValShowRuler: OUT(s.showRuler);
    case kValSameMonitorGamma: OUT(s.sameMonitorGamma);
    case kValWholeHistogram: OUT(s.wholeHistogram);
    case kValUnitFactor: OUT(s.unitFactor);
    case kValPrescanDone: OUT(s.prescanDone);
    case kValPrescanArea: OUT(s.prescanArea);
    case kValHighLensArea: {
      if (!job) return -1;
      const RECT area = UIV_HighLensArea(job);
      OUT(area);
    }
    // Both limits share one helper; the flag tells it which axis to use.
    case kValHighLensLimitX:
    case kValHighLensLimitY:
      if (!job) return -1;
      OUT_INT(UIV_LensLimit(job, id == kValHighLensLimitY));
    case kValMatchDeviceState: OUT(s.matchDeviceState);
    case kValDocumentType: OUT(s.documentType);

    // The current ScanJob.
    case kValCustomRes: JOB_OUT(customRes);
    case kValWidthUnit: JOB_OUT(widthUnit);
    case kValHeightUnit: JOB_OUT(heightUnit);
    case kValJobRun:
      if (!job) return -1;
      // Copies kJobRunSize bytes from kJobRunOffset inside the job, answering that run of fields
      // as one block; UIValue_Set writes back the same span.
      return UIV_CopyOut(out, reinterpret_cast<const char*>(job) + kJobRunOffset, kJobRunSize);
    case kValHighlight: JOB_OUT(highlight);
    case kValShadow: JOB_OUT(shadow);
    case kValGamma: JOB_OUT(gamma);
    case kValThreshold: JOB_OUT(threshold);
    // Answers twenty times the stored brightness, so a stored 3 reads as 60.
    case kValBrightness:
      if (!job) return -1;
      OUT_INT(job->brightness * 20);
    // Packs both resolutions into one int, with y in the high 16 bits and x, masked to 16 bits, in
    // the low half. Example: x 300 and y 600 give 600 x 65536 + 300 = 39321900.
    case kValOutputDpi: {
      if (!job) return -1;
      int x = 0, y = 0;
      UI_GetOutputDpi(&x, &y, job, 0);
      OUT_INT(static_cast<int32_t>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xffff)));
    }
    // Unlike most job values, these two answer a default when there is no job: RGB mode and source
    // 0.
    case kValScanMode: OUT_INT(job ? job->scanMode : MODE_RGB);
    case kValSource: OUT_INT(job ? job->source : 0);
    case kValRotateFlip:
      if (!job) return -1;
      OUT_INT(UIV_RotateFlipCode(job));
    // While UI_CheckDescreenAllowed is false, DESCREEN_NONE is answered in place of the job's
    // setting, which stays untouched.
    case kValDescreen:
      if (!job) return -1;
      OUT_INT(UI_CheckDescreenAllowed() ? job->descreen : DESCREEN_NONE);
    case kValFilter: JOB_OUT(filter);
    // The code answered belongs to the job's current resolution kind: lpiCode for RES_KIND_LPI,
    // else dpiCode.
    case kValResolution:
      if (!job) return -1;
      OUT_INT(job->resolutionKind == RES_KIND_LPI ? job->lpiCode : job->dpiCode);
    case kValAutoAdjust: JOB_OUT(autoAdjust);
    case kValScaleLock: JOB_OUT(scaleLock);
    case kValHue: JOB_OUT(hue);
    case kValSaturation: JOB_OUT(saturation);
    case kValBalance: JOB_OUT(balance);
    case kValAdjust: JOB_OUT(adjust);
    case kValResolutionKind: JOB_OUT(resolutionKind);
    case kValInvert:
      if (!job) return -1;
      OUT_INT(UIV_Invert(job));
    case kValKnots: JOB_OUT(knots);
    case kValUsmAmount: JOB_OUT(usmAmount);
    case kValUsmRadius: JOB_OUT(usmRadius);
    case kValUsmThreshold: JOB_OUT(usmThreshold);
    case kValDescreenUser: JOB_OUT(descreenUser);
    case kValWheelPoints: JOB_OUT(wheelPoints);
    case kValLensControl: JOB_OUT(lensControl);
    case kValOutputHigh: JOB_OUT(outputHigh);
    case kValOutputLow: JOB_OUT(outputLow);
    case kValFileType: JOB_OUT(fileType);
    // Both ids read the same computed value; only kValHighBitDepth can be stored.
    case kValHighBitDepth:
    case kValHighBitDepthInForce:
      if (!job) return -1;
      OUT_INT(UIV_HighBitDepth(job));
    case kValJpegQuality: JOB_OUT(jpegQuality);
    case kValScaleId: JOB_OUT(scaleId);
    case kValScaleLeadsX: JOB_OUT(scaleLeadsX);
    case kValScaleX: JOB_OUT(scaleX);
    case kValScaleY: JOB_OUT(scaleY);
    // Answers slot 1 for a CMYK job and slot 0 for any other mode.
    case kValModePreviewDib:
      if (!job) return -1;
      OUT(g_previewDibByMode[job->scanMode == MODE_CMYK ? 1 : 0]);

    // Preferences, tone tables and device limits.
    case kValQualityFactor: OUT(g_prefs.qualityFactor);
    case kValPrefs: OUT(g_prefs);
    case kValKeepPreview: OUT(g_prefs.keepPreview);
    case kValKeepSetting: OUT(g_prefs.keepSetting);
    case kValColorPreview: OUT(g_prefs.colorPreview);
    case kValQualityScan: OUT(g_prefs.qualityScan);
    case kValAutoDetectFrame: OUT(g_prefs.autoDetectFrame);
    case kValPrevCurrentParam: OUT(g_prefs.prevCurrentParam);
    case kValPreviewRes: OUT(g_prefs.previewRes);
    case kValEnableAuto: OUT(g_prefs.enableAuto);
    case kValAutoMode: OUT(g_prefs.autoMode);
    case kValAutoDeskew: OUT(g_prefs.autoDeskew);
    case kValAutoCrop: OUT(g_prefs.autoCrop);
    // Subtracting kValToneComposite maps ids 7400-7408 to sets 0-8, which needs these ids to be
    // consecutive and in ToneSetIndex's order. Each set is copied whole, as four handles.
    case kValToneComposite: case kValToneLevels: case kValToneSpare7402: case kValToneMonitorGamma: case kValToneCurves: case kValToneSpare7405: case kValToneDeviceGamma: case kValToneOutputLevels: case kValToneColorMatch:
      OUT(g_toneSets[id - kValToneComposite]);
    // 7431 does not follow the others, so its case names its set directly.
    case kValToneSpare7431: OUT(g_toneSets[kToneSpare7431]);
    // These two pass the job along even when there is none.
    case kValScanAreaWidth: OUT_INT(UIV_ScanAreaWidth(job));
    case kValScanAreaHeight: OUT_INT(UIV_ScanAreaHeight(job));
    case kValMaxOutputDpi:
      if (!job) return -1;
      OUT_INT(UIV_MaxOutputResolution(job));
    case kValNotMarshaler: OUT_INT(UIV_AppIsNotMarshaler());
    default:
      return -1;
  }
}
