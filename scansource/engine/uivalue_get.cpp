// UIValue_Get: one switch on the id, a single copy for every plain value.
#include "dev_blocks.h"
#include "ds_state.h"
#include "job_predicates.h"
#include "pending.h"
#include "tone_sets.h"
#include "ui_effects.h"
#include "ui_handles.h"
#include "uivalue.h"
#include "uivalue_internal.h"

int g_rotation;
int g_flipHorizontal;
int g_flipVertical;
int g_applyRotation = 1;
int g_lastSource = 2101;
char g_settingsFileName[MAX_PATH];
HGLOBAL g_previewDib;
HGLOBAL g_previewDibByMode[2];
HPALETTE g_displayPalette;
HGLOBAL g_workBlock;
int g_rulerWidth;
int g_modelType;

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

int UIValue_Get(int id, void* out) {
  ScanSettings& s = g_settings;
  ScanJob* job = s.currentJob;
  UIHandleBlock& ui = g_uiHandles;
  switch (id) {
    // Windows, images and handles.
    case 7001: OUT(ui.uiFont);
    case 7002: OUT(ui.mainWnd);
    case 7003: OUT(ui.preview);
    case 7004: OUT(g_instance);
    case 7005: OUT(g_rulerWidth);
    case 7006: OUT(ui);
    case 7007: OUT(g_previewDib);
    case 7008: OUT(g_workBlock);
    case 7009: OUT(g_displayPalette);
    case 7010: JOB_OUT(frame);
    case 7011: OUT(ui.magnifier);
    case 7012: OUT(ui.xRuler);
    case 7013: OUT(ui.yRuler);
    case 7014: {
      RECT bed;
      UIFx_VisibleBed(&bed);
      OUT(bed);
    }
    case 7015: OUT(s.currentJob);
    case 7020: OUT(g_modelType);
    case 7021: OUT_INT(UIV_ColorMatch(job));
    case 7432: OUT(ui.previewContainer);
    case 7433: OUT(ui.hiddenOwner);
    case 7435: OUT(ui.boldFont);
    case 7437: OUT(ui.helpWnd);

    // ScanSettings.
    case 7100: OUT(s);
    case 7101: {
      const int16_t port = static_cast<int16_t>(s.portAddress);
      OUT(port);
    }
    case 7102: OUT(s.deviceHandle);
    case 7104: OUT(s.monitorGamma);
    case 7105: OUT(s.previewDpi);
    case 7106: OUT(s.zoomPercent);
    case 7108: OUT(s.jobCount);
    case 7110: OUT(s.previewAlign);
    case 7113: OUT(s.previewSizeCommand);
    case 7114: OUT(s.toolMode);
    case 7115: OUT(s.jobRunMode);
    case 7116: OUT(s.unitCommand);
    case 7117: OUT(s.currentChannel);
    case 7118: OUT(s.lampCommand);
    case 7119: OUT(s.previewWidth);
    case 7120: OUT(s.previewHeight);
    case 7121: OUT(s.previewArea);
    case 7122: OUT(s.showRuler);
    case 7123: OUT(s.sameMonitorGamma);
    case 7124: OUT(s.wholeHistogram);
    case 7125: OUT(s.unitFactor);
    case 7126: OUT(s.prescanDone);
    case 7127: OUT(s.prescanArea);
    case 7128: {
      if (!job) return -1;
      const RECT area = UIV_HighLensArea(job);
      OUT(area);
    }
    case 7129:
    case 7130:
      if (!job) return -1;
      OUT_INT(UIV_LensLimit(job, id == 7130));
    case 7131: OUT(s.matchDeviceState);
    case 7232: OUT(s.documentType);

    // The current ScanJob.
    case 7109: JOB_OUT(customRes);
    case 7111: JOB_OUT(widthUnit);
    case 7112: JOB_OUT(heightUnit);
    case 7200:
      if (!job) return -1;
      return UIV_CopyOut(out, reinterpret_cast<const char*>(job) + kJobRunOffset, kJobRunSize);
    case 7201: JOB_OUT(highlight);
    case 7202: JOB_OUT(shadow);
    case 7203: JOB_OUT(gamma);
    case 7204: JOB_OUT(threshold);
    case 7205:
      if (!job) return -1;
      OUT_INT(job->brightness * 20);
    case 7206: {
      if (!job) return -1;
      int x = 0, y = 0;
      UI_GetOutputDpi(&x, &y, job, 0);
      OUT_INT(static_cast<int32_t>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xffff)));
    }
    case 7209: OUT_INT(job ? job->scanMode : 2081);
    case 7210: OUT_INT(job ? job->source : 0);
    case 7212:
      if (!job) return -1;
      OUT_INT(UIV_RotateFlipCode(job));
    case 7213:
      if (!job) return -1;
      OUT_INT(UI_CheckDescreenAllowed() ? job->descreen : 2211);
    case 7214: JOB_OUT(filter);
    case 7215:
      if (!job) return -1;
      OUT_INT(job->resolutionKind == 2207 ? job->lpiCode : job->dpiCode);
    case 7216: JOB_OUT(autoAdjust);
    case 7217: JOB_OUT(scaleLock);
    case 7218: JOB_OUT(hue);
    case 7219: JOB_OUT(saturation);
    case 7220: JOB_OUT(balance);
    case 7221: JOB_OUT(adjust);
    case 7222: JOB_OUT(resolutionKind);
    case 7224:
      if (!job) return -1;
      OUT_INT(UIV_Invert(job));
    case 7225: JOB_OUT(knots);
    case 7226: JOB_OUT(usmAmount);
    case 7227: JOB_OUT(usmRadius);
    case 7228: JOB_OUT(usmThreshold);
    case 7229: JOB_OUT(descreenUser);
    case 7230: JOB_OUT(wheelPoints);
    case 7305: JOB_OUT(lensControl);
    case 7306: JOB_OUT(outputHigh);
    case 7307: JOB_OUT(outputLow);
    case 7422: JOB_OUT(fileType);
    case 7423:
    case 7424:
      if (!job) return -1;
      OUT_INT(UIV_HighBitDepth(job));
    case 7425: JOB_OUT(jpegQuality);
    case 7426: JOB_OUT(scaleId);
    case 7427: JOB_OUT(scaleLeadsX);
    case 7428: JOB_OUT(scaleX);
    case 7429: JOB_OUT(scaleY);
    case 7430:
      if (!job) return -1;
      OUT(g_previewDibByMode[job->scanMode == 2082 ? 1 : 0]);

    // Preferences, tone tables and device limits.
    case 7223: OUT(g_prefs.qualityFactor);
    case 7300: OUT(g_prefs);
    case 7301: OUT(g_prefs.keepPreview);
    case 7302: OUT(g_prefs.keepSetting);
    case 7303: OUT(g_prefs.colorPreview);
    case 7304: OUT(g_prefs.qualityScan);
    case 7308: OUT(g_prefs.autoDetectFrame);
    case 7309: OUT(g_prefs.prevCurrentParam);
    case 7310: OUT(g_prefs.previewRes);
    case 7311: OUT(g_prefs.enableAuto);
    case 7312: OUT(g_prefs.autoMode);
    case 7313: OUT(g_prefs.autoDeskew);
    case 7314: OUT(g_prefs.autoCrop);
    case 7400: case 7401: case 7402: case 7403: case 7404: case 7405: case 7406: case 7407: case 7408:
      OUT(g_toneSets[id - 7400]);
    case 7431: OUT(g_toneSets[kToneSpare7431]);
    case 7410: OUT_INT(UIV_ScanAreaWidth(job));
    case 7411: OUT_INT(UIV_ScanAreaHeight(job));
    case 7412:
      if (!job) return -1;
      OUT_INT(UIV_MaxOutputResolution(job));
    case 7421: OUT_INT(UIV_AppIsNotMarshaler());
    default:
      return -1;
  }
}
