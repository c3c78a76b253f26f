// UIValue_Set: stores the caller's value under its id, then keeps the scan
// window in step with it.
#include <stdio.h>

#include "ds_state.h"
#include "pending.h"
#include "tone_sets.h"
#include "ui_effects.h"
#include "ui_handles.h"
#include "ui_hooks.h"
#include "uivalue.h"
#include "uivalue_internal.h"

#define IN(field) UIV_CopyIn(&(field), in, sizeof(field))
#define PLAIN(field) return IN(field)
#define JOB_PLAIN(field) \
  if (!job) return -1;   \
  PLAIN(job->field)
#define NEED_JOB \
  if (!job) return -1

static int32_t IntIn(const void* in) {
  int32_t value;
  memcpy(&value, in, sizeof value);
  return value;
}

int UIValue_Set(int id, const void* in) {
  ScanSettings& s = g_settings;
  ScanJob* job = s.currentJob;
  UIHandleBlock& ui = g_uiHandles;
  switch (id) {
    // Windows, images and handles.
    case 7003: PLAIN(ui.preview);
    case 7005: PLAIN(g_rulerWidth);
    case 7006: PLAIN(ui);
    case 7007: PLAIN(g_previewDib);
    case 7008: PLAIN(g_workBlock);
    case 7009: PLAIN(g_displayPalette);
    case 7010:
      NEED_JOB;
      IN(job->frame);
      JobList_Refresh(0);
      UI_UpdateFrameSizeText();
      return 0;
    case 7015: {
      ScanJob* next;
      memcpy(&next, in, sizeof next);
      if (next == s.currentJob) return 0;
      s.currentJob = next;
      if (ui.mainWnd && !g_pvwCreatingJob) UI_RefreshControls();
      return 0;
    }
    case 7021: JOB_PLAIN(colorMatch);

    // ScanSettings.
    case 7100:
      IN(s);
      UI_RefreshControls();
      return 0;
    case 7101: {
      int16_t port;
      memcpy(&port, in, sizeof port);
      s.portAddress = static_cast<uint16_t>(port);
      return 0;
    }
    case 7102: PLAIN(s.deviceHandle);
    case 7104: {
      IN(s.monitorGamma);
      static const int kHighlight[4] = {255, 255, 255, 255};
      static const int kShadow[4] = {0, 0, 0, 0};
      Img_BuildLevelsTables(&g_toneSets[kToneMonitorGamma], kHighlight, kShadow, s.monitorGamma, 256);
      Pvw_Invalidate(1, 0);
      return 0;
    }
    case 7105: PLAIN(s.previewDpi);
    case 7106:
      IN(s.zoomPercent);
      UIFx_ZoomChanged(s.zoomPercent);
      return 0;
    case 7108:
      IN(s.jobCount);
      UIFx_JobCountChanged(s.jobCount);
      return 0;
    case 7110: PLAIN(s.previewAlign);
    case 7113: {
      const int next = IntIn(in);
      UIFx_MoveMenuCheck(0, s.previewSizeCommand, next);
      s.previewSizeCommand = next;
      return 0;
    }
    case 7114: PLAIN(s.toolMode);
    case 7115: PLAIN(s.jobRunMode);
    case 7116:
      UIV_SetUnit(IntIn(in));
      return 0;
    case 7117: PLAIN(s.currentChannel);
    case 7118: PLAIN(s.lampCommand);
    case 7119:
      UIV_SetPreviewWidth(IntIn(in));
      return 0;
    case 7120:
      IN(s.previewHeight);
      s.previewArea.top = 0;
      s.previewArea.bottom = s.previewHeight - 1;
      return 0;
    case 7121: PLAIN(s.previewArea);
    case 7122:
      IN(s.showRuler);
      UIFx_RulersShown(s.showRuler);
      return 0;
    case 7123: PLAIN(s.sameMonitorGamma);
    case 7124: PLAIN(s.wholeHistogram);
    case 7125:
      IN(s.unitFactor);
      UI_UpdateFrameSizeText();
      return 0;
    case 7126: PLAIN(s.prescanDone);
    case 7127: PLAIN(s.prescanArea);
    case 7131: PLAIN(s.matchDeviceState);
    case 7232: PLAIN(s.documentType);

    // The current ScanJob.
    case 7109: JOB_PLAIN(customRes);
    case 7111: JOB_PLAIN(widthUnit);
    case 7112: JOB_PLAIN(heightUnit);
    case 7200:
      NEED_JOB;
      return UIV_CopyIn(reinterpret_cast<char*>(job) + kJobRunOffset, in, kJobRunSize);
    case 7201:
    case 7202:
    case 7203: {
      NEED_JOB;
      int values[4];
      memcpy(values, in, sizeof values);
      UIV_SetTone(id, values);
      return 0;
    }
    case 7204: JOB_PLAIN(threshold);
    case 7205: {
      NEED_JOB;
      IN(job->brightness);
      char text[16];
      snprintf(text, sizeof text, "%d", job->brightness);
      UIFx_QuickEditShow(0, text);
      UI_SetTimer(200);
      return 0;
    }
    case 7209:
      NEED_JOB;
      IN(job->scanMode);
      JobList_Refresh(0);
      return 0;
    case 7210:
      NEED_JOB;
      UIV_SetSource(IntIn(in));
      return 0;
    case 7212: JOB_PLAIN(rotateFlip);
    case 7213: JOB_PLAIN(descreen);
    case 7214: JOB_PLAIN(filter);
    case 7215: {
      NEED_JOB;
      IN(job->resolutionKind == 2207 ? job->lpiCode : job->dpiCode);
      if (s.unitCommand == 2022) {
        const int unit = s.unitCommand;
        UIValue_Set(7116, &unit);
      }
      JobList_Refresh(0);
      return 0;
    }
    case 7216: JOB_PLAIN(autoAdjust);
    case 7217: JOB_PLAIN(scaleLock);
    case 7218: JOB_PLAIN(hue);
    case 7219: JOB_PLAIN(saturation);
    case 7220: JOB_PLAIN(balance);
    case 7221: JOB_PLAIN(adjust);
    case 7222: JOB_PLAIN(resolutionKind);
    case 7224: JOB_PLAIN(invert);
    case 7225: JOB_PLAIN(knots);
    case 7226: JOB_PLAIN(usmAmount);
    case 7227: JOB_PLAIN(usmRadius);
    case 7228: JOB_PLAIN(usmThreshold);
    case 7229: JOB_PLAIN(descreenUser);
    case 7230: JOB_PLAIN(wheelPoints);
    case 7305: JOB_PLAIN(lensControl);
    case 7306:
    case 7307:
      NEED_JOB;
      if (id == 7306) {
        IN(job->outputHigh);
      } else {
        IN(job->outputLow);
      }
      Img_BuildOutputTables(256, 1);
      return 0;
    case 7422: JOB_PLAIN(fileType);
    case 7423: JOB_PLAIN(highBitDepth);
    case 7425: JOB_PLAIN(jpegQuality);
    case 7426:
      NEED_JOB;
      IN(job->scaleId);
      JobList_Refresh(0);
      return 0;
    case 7427: JOB_PLAIN(scaleLeadsX);
    case 7428: JOB_PLAIN(scaleX);
    case 7429: JOB_PLAIN(scaleY);
    case 7430: {
      NEED_JOB;
      HGLOBAL dib;
      memcpy(&dib, in, sizeof dib);
      if (dib) {
        g_previewDibByMode[job->scanMode == 2082 ? 1 : 0] = dib;
      } else {
        g_previewDibByMode[0] = g_previewDibByMode[1] = nullptr;
      }
      return 0;
    }

    // Preferences and tone tables.
    case 7223: PLAIN(g_prefs.qualityFactor);
    case 7300: PLAIN(g_prefs);
    case 7301: PLAIN(g_prefs.keepPreview);
    case 7302: PLAIN(g_prefs.keepSetting);
    case 7303: PLAIN(g_prefs.colorPreview);
    case 7304: PLAIN(g_prefs.qualityScan);
    case 7308: PLAIN(g_prefs.autoDetectFrame);
    case 7309: PLAIN(g_prefs.prevCurrentParam);
    case 7310: PLAIN(g_prefs.previewRes);
    case 7311: PLAIN(g_prefs.enableAuto);
    case 7312: PLAIN(g_prefs.autoMode);
    case 7313: PLAIN(g_prefs.autoDeskew);
    case 7314: PLAIN(g_prefs.autoCrop);
    case 7400: case 7401: case 7402: case 7403: case 7404: case 7405: case 7406: case 7407: case 7408:
      PLAIN(g_toneSets[id - 7400]);
    case 7431: PLAIN(g_toneSets[kToneSpare7431]);
    default:
      return -1;
  }
}
