// The built-in starting values of the settings, the window's default-settings
// action and the preset slots.
#include <stdio.h>
#include <string.h>

#include "cfg/cfg_batch.h"
#include "cfg_settings.h"
#include "command_ids.h"
#include "dev_blocks.h"
#include "pvw_coords.h"
#include "job_predicates.h"
#include "joblist.h"
#include "records.h"
#include "text_ids.h"
#include "window_hooks.h"
#include "uivalue.h"
#include "value_ids.h"
#include "dev/dev_scanner.h"
#include "window_seam.h"

// The scan-area width or height (values 7410, 7411, low 16 bits) in 1/1200 inch.
static int AreaInch1200(int id) {
  int v = 0;
  UIValue_Get(id, &v);
  return (v & 0xFFFF) * kBedUnitsPerInch / Dev_OpticalResolution();
}

int Cfg_InitSettings(DeviceInfo* info, ScanSettings* settings, Preferences* prefs) {
  (void)info;  // the descriptor is read where the device left it (g_scanner.deviceCaps)
  if (!settings) return 1;
  if (!settings->currentJob) {
    Job_New(1);
    int one = 1;
    UIValue_Set(kValJobCount, &one);
  }
  if (ScanJob* job = settings->currentJob) {
    Job_SetDefaults(job);
    job->gamma[0] = Job_GetDefaultGamma();
  }
  for (int c = 0; c < 4; ++c) settings->monitorGamma[c] = 160;
  settings->previewDpi = g_viewDpi;
  settings->zoomPercent = 100;
  settings->previewAlign = 0;
  settings->previewSizeCommand = CMD_PREVIEW_MAX;
  settings->toolMode = 0;
  settings->jobRunMode = RUN_SINGLE;
  settings->unitCommand = CMD_UNIT_INCH;
  settings->currentChannel = 3;
  settings->lampCommand = CMD_LAMP_AUTO;
  settings->unitFactor = 1.0f;
  const int w = AreaInch1200(kValScanAreaWidth), h = AreaInch1200(kValScanAreaHeight);
  settings->previewWidth = w;
  settings->previewHeight = h;
  settings->previewArea = RECT{0, 0, w - 1, h - 1};
  settings->prescanArea = RECT{0, 0, w, h};
  settings->prescanDone = 0;
  settings->showRuler = 1;
  settings->sameMonitorGamma = 1;
  settings->wholeHistogram = 0;
  if (prefs) {
    prefs->keepPreview = prefs->keepSetting = prefs->colorPreview = prefs->qualityScan = 1;
    prefs->autoDetectFrame = prefs->prevCurrentParam = prefs->enableAuto = 0;
    prefs->qualityFactor = 1.5f;
    prefs->autoMode = kTxtDlgAutoModeOff;
    prefs->autoDeskew = kTxtDlgAutoDeskewOff;
    prefs->autoCrop = kTxtDlgAutoCropOff;
  }
  return 1;
}

// Steps from the image area on, shared by the default-settings and reset
// actions.
static int ResetCurrentJob(ScanSettings* settings, const ScanJob& kept) {
  char country[8] = "";
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, country, sizeof country);
  UI_OnCommand(strcmp(country, "1") == 0 ? AREA_LETTER : AREA_A4);

  // The window goes back to its first panels and to the frame tool.
  if (g_uiHandles.mainWnd) {
    UI_DoAction(5, 14, nullptr);
    UI_DoAction(5, 16, nullptr);
    if (HWND frameTool = g_uiHandles.tools[0].wnd) SendMessageA(frameTool, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
  }

  ScanJob* job = settings->currentJob;
  if (!job) return 1;
  Job_SetDefaults(job);
  job->frame = kept.frame;
  job->toFile = kept.toFile;
  const bool warm = Dev_Caps().probeBits & QX_PROBE_QUALITY_GAMMAS;
  job->gamma[0] = 150;
  job->gamma[1] = warm ? 120 : 100;
  job->gamma[2] = warm ? 105 : 100;
  job->gamma[3] = warm ? 90 : 100;
  job->source = kept.source;
  if (Job_IsNegativeSource()) job->autoAdjust = 1;
  job->dpiCode = kept.dpiCode;
  job->lpiCode = kept.lpiCode;
  job->thirdResCode = kept.thirdResCode;
  job->resolutionKind = kept.resolutionKind;
  job->scanMode = Dev_Caps().colorBits & QX_COLOR_1PASS ? MODE_RGB : MODE_GRAY;
  UI_OnCommand(RES_DPI_300);
  return 1;
}

static ScanJob Remember(const ScanSettings* settings) {
  ScanJob kept;
  memset(&kept, 0, sizeof kept);
  if (settings->currentJob) kept = *settings->currentJob;
  return kept;
}

int Cfg_LoadDefaults(ScanSettings* settings) {
  if (!settings) return 1;
  const ScanJob kept = Remember(settings);
  UI_OnCommand(CMD_PRESET1);
  UI_OnCommand(ROTATE_NONE);
  return ResetCurrentJob(settings, kept);
}

int Cfg_ResetCurrent(ScanSettings* settings) {
  if (!settings) return 1;
  return ResetCurrentJob(settings, Remember(settings));
}

const char* Cfg_PresetFile(int slot) {
  static const char* const kSlots[5] = {"kvnew01.ini", "kvnew02.ini", "kvnew03.ini", "kvnew04.ini", "kvnew05.ini"};
  return slot >= 1 && slot <= 5 ? kSlots[slot - 1] : CFG_DEFAULTS_FILE;
}

void Cfg_LoadPreset(ScanSettings* settings, int slot) {
  const char* file = Cfg_PresetFile(slot);
  char version[16];
  GetPrivateProfileStringA("Zentro", "SettingVer", "0.0", version, sizeof version, file);
  // A file without a version keeps its values under the index 999.
  Cfg_LoadUserValues(file, strcmp(version, "0.0") == 0 ? 999 : 1, settings);
}

// The version goes first, as into a new slot file, and in the same save as
// the values: a slot never holds the new version over the old values.
int Cfg_SavePreset(ScanSettings* settings, int slot) { return Cfg_SaveNamedPreset(settings, slot, nullptr); }

// A save without a name keeps the name the slot's file holds.
int Cfg_SaveNamedPreset(ScanSettings* settings, int slot, const char* name) {
  CfgBatch out(Cfg_PresetFile(slot));
  out.Write("Zentro", "SettingVer", "300");
  if (name) out.Write("Zentro", "SettingName", name);
  Cfg_WriteSettings(out, 1, settings);
  return Cfg_CommitReported(out);
}

void Cfg_PresetName(int slot, char* out, int size) {
  if (!out || size <= 0) return;
  out[0] = 0;
  const char* file = Cfg_PresetFile(slot);
  char version[16] = "";
  GetPrivateProfileStringA("Zentro", "SettingVer", "0", version, sizeof version, file);
  if (strcmp(version, "0") == 0 || strcmp(version, "0.0") == 0) return;
  GetPrivateProfileStringA("Zentro", "SettingName", "", out, static_cast<DWORD>(size), file);
}
