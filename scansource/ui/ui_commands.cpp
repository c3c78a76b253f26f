// The command dispatcher: every command id of the scan window's menus,
// popups and accelerators, and the commands the window issues to itself.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cfg_settings.h"
#include "command_ids.h"
#include "ctl_slider.h"
#include "dev_blocks.h"
#include "dev_command.h"
#include "dib_file.h"
#include "job_predicates.h"
#include "job_readouts.h"
#include "joblist.h"
#include "loc_table.h"
#include "records.h"
#include "text_ids.h"
#include "ui_actions.h"
#include "ui_dialogs.h"
#include "value_access.h"
#include "window_hooks.h"
#include "ui_joblist.h"
#include "ui_procs.h"
#include "ui_windows.h"
#include "unit_codes.h"
#include "uivalue.h"
#include "util_timers.h"
#include "value_ids.h"
#include "xfer.h"

namespace {

enum {
  kBtnSettings = 0,
  kBtnSource = 3,
  kBtnMode = 4,
  kBtnResolution = 5,
  kBtnScale = 6,
  kBtnFilter = 7,
  kBtnDescreen = 8,
  kBtnPrinter = 9,
  kBtnUnit = 10,
  kBtnFlip = 11,
  kBtnSlot = 12,
  kBtnArea = 13,
};

HWND MenuButton(int index) { return g_uiHandles.menuButtons[index].wnd; }

HMENU MenuOf(HWND button) {
  return button
             ? reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(static_cast<DWORD>(GetWindowLongA(button, kLongState))))
             : nullptr;
}

void SetMenuOf(HWND button, HMENU menu) {
  if (button) SetWindowLongA(button, kLongState, static_cast<LONG>(reinterpret_cast<ULONG_PTR>(menu)));
}

// The named button's popup loses the check of its old selection and the
// button shows the new one.
void SelectOn(int index, int id) {
  HWND button = MenuButton(index);
  if (!button) return;
  if (HMENU menu = MenuOf(button))
    CheckMenuItem(menu, static_cast<UINT>(GetWindowLongA(button, kLongExtra)), MF_BYCOMMAND | MF_UNCHECKED);
  SetWindowLongA(button, kLongExtra, id);
  InvalidateRect(button, nullptr, TRUE);
}

void Enable(HWND wnd, bool on) {
  if (wnd) EnableWindow(wnd, on);
}

void Show(HWND wnd, bool on) {
  if (wnd) ShowWindow(wnd, on ? SW_SHOW : SW_HIDE);
}

void Busy(bool on) { UI_SetBusy(on ? 1 : 0); }

int Message(int text, int caption, UINT style) {
  char body[256] = "", title[64] = "";
  Loc_GetString(text, body, sizeof body);
  Loc_GetString(caption, title, sizeof title);
  return MessageBoxA(GetFocus(), body, title, style);
}

// The scale step buttons or their inert look-alikes.
void ShowScaleSteps(bool steps) {
  ControlEntry* b = g_uiHandles.buttons;
  Show(b[kButtonScaleDown].wnd, steps);
  Show(b[kButtonScaleUp].wnd, steps);
  Show(b[kButtonScaleDownLookAlike].wnd, !steps);
  Show(b[kButtonScaleUpLookAlike].wnd, !steps);
}

bool IsColourClass(int id) { return id == MODE_RGB || id == MODE_256COLOR || id == MODE_12BIT_COLOR; }

void SetCheckBox(HWND wnd, int state) {
  if (!wnd) return;
  SetWindowLongA(wnd, kLongState, state);
  InvalidateRect(wnd, nullptr, TRUE);
}

void ScanMode(int id) {
  ScanJob* job = CurrentJob();
  if (!job) return;
  if (id == MODE_RGB && job->colorMatch) {
    job->colorMatch = 0;
    SetValueInt(kValMatchDeviceState, 0);
    SetCheckBox(g_uiHandles.checkBoxes[1].wnd, 0);
  }
  if (id != g_lastScanMode && job->toFile && !Job_IsFileTypeAllowed(id, job->fileType)) {
    Message(kTxtMsgInvalidFileFormat, kTxtMsgError, MB_OK | MB_ICONHAND);
    const int kept = job->scanMode;
    job->scanMode = id;
    const int chosen = JobList_SaveAsDialog(g_uiHandles.mainWnd, job);
    job->scanMode = kept;
    if (!chosen) return;
    JobList_Refresh(1);
  }
  // The colour-matching printer list of the mode.
  if (HWND printer = MenuButton(kBtnPrinter)) {
    HMENU wanted = id == MODE_CMYK ? g_cmykProfileMenu : g_rgbProfileMenu;
    if (MenuOf(printer) != wanted) {
      if (HMENU old = MenuOf(printer))
        CheckMenuItem(old, static_cast<UINT>(GetWindowLongA(printer, kLongExtra)), MF_BYCOMMAND | MF_UNCHECKED);
      const unsigned number = static_cast<unsigned>(id == MODE_CMYK ? g_cmykPrinter : g_rgbPrinter);
      char key[32];
      snprintf(key, sizeof key, "Printer%u", number);
      const int n = static_cast<int>(GetPrivateProfileIntA("NVK", key, 0, CFG_WORKING_FILE));
      SetWindowLongA(printer, kLongExtra, n == 5408 ? (id == MODE_CMYK ? 2303 : CMD_PRINTER_NONE) : n + 2302);
      SetMenuOf(printer, wanted);
      char text[16];
      snprintf(text, sizeof text, "%u", number);
      WritePrivateProfileStringA("NVK", "NVK_Printer", text, CFG_WORKING_FILE);
    }
  }
  SetValueInt(kValScanMode, id);
  const bool lineArt = UI_IsLineArt() != 0;
  const bool colour = IsColourClass(id);
  UIHandleBlock& b = g_uiHandles;
  if (id != g_lastScanMode) {
    for (int kind = kButtonMaster; kind <= kButtonBlue; ++kind) Enable(b.buttons[kind].wnd, colour);
    const int tool = ValueInt(kValToolMode);
    if (lineArt && (tool == 4 || tool == 5)) {
      if (HWND frameTool = b.tools[0].wnd) {
        SendMessageA(frameTool, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        SendMessageA(frameTool, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
      }
      SetValueInt(kValToolMode, 0);
    }
    const bool e = !lineArt;
    for (int i = 1; i < 3; ++i) {
      Enable(b.quickEdits[i].slider, e);
      Enable(b.quickEdits[i].edit, e);
    }
    Enable(MenuButton(kBtnFilter), e);
    Enable(MenuButton(kBtnFlip), e);
    Enable(MenuButton(kBtnDescreen), e && UI_CheckDescreenAllowed());
    if (g_panelState == 0) {
      ShowScaleSteps(!lineArt);
      Enable(MenuButton(kBtnScale), !lineArt);
    }
    if (HWND first = b.quickEdits[0].slider) {
      char caption[64] = "";
      Loc_GetString(lineArt ? kTxtDlgJobInfoBright : kTxtDlgTextHighlight, caption, sizeof caption);
      SetWindowTextA(first, caption);
      Ctl_SetRange(first, lineArt ? -2 : 1, lineArt ? 2 : 255, 1);
    }
    if (lineArt) {
      Show(b.quickEdits[1].edit, false);
      Show(b.quickEdits[2].edit, false);
    } else if (g_panelState == 1) {
      Show(b.quickEdits[1].edit, true);
      Show(b.quickEdits[2].edit, true);
    }
    if (b.mainWnd) {
      RECT r{270, 189, 506, 274};
      InvalidateRect(b.mainWnd, &r, TRUE);
      UpdateWindow(b.mainWnd);
    }
    if (colour) {
      for (int kind = kButtonMaster; kind <= kButtonBlue; ++kind)
        if (b.buttons[kind].wnd && GetWindowLongA(b.buttons[kind].wnd, kLongState))
          UI_DoAction(kActButton, kind, MenuButton(kBtnMode));
    } else {
      UI_DoAction(kActButton, kButtonMaster, MenuButton(kBtnMode));
    }
    if (id == MODE_CMYK || (id == MODE_RGB && job->colorMatch)) {
      SetCheckBox(b.checkBoxes[1].wnd, 1);
      Enable(MenuButton(kBtnPrinter), true);
      Job_ResetTone(&g_settings);
      UI_RefreshControls();
    } else {
      SetCheckBox(b.checkBoxes[1].wnd, 0);
    }
    UI_SetTimer(-1);
    if (g_uiShown && g_previewDib && job->autoAdjust) Enh_AutoAdjustFromPrescan(&job->frame);
    UI_RebuildToneAndRedraw(0);
    g_lastScanMode = id;
  }
  const bool high = ValueInt(kValHighBitDepthInForce) != 0, match = ValueInt(kValColorMatch) != 0;
  if (HWND toggle = b.toggles[0].wnd) {
    Enable(toggle, !(lineArt || high));
    const int state = ValueInt(kValRotateFlip);
    if (GetWindowLongA(toggle, kLongState) != state) {
      SetWindowLongA(toggle, kLongState, state);
      InvalidateRect(toggle, nullptr, TRUE);
    }
  }
  Enable(b.toggles[1].wnd, !(high || match));
  Enable(b.pageButtons[2].wnd, colour && !match);
  Enable(b.pageButtons[3].wnd, colour && !match);
  Enable(b.pageButtons[0].wnd, !(lineArt || match));
  Enable(b.pageButtons[1].wnd, !(lineArt || match));
  Enable(b.tools[4].wnd, !(lineArt || match));
  Enable(b.tools[5].wnd, !(lineArt || match));
  Enable(b.checkBoxes[0].wnd, !lineArt);

  if (HWND res = MenuButton(kBtnResolution)) {
    if (HMENU old = MenuOf(res))
      CheckMenuItem(old, static_cast<UINT>(GetWindowLongA(res, kLongExtra)), MF_BYCOMMAND | MF_UNCHECKED);
    int code = ValueInt(kValResolution);
    if (id == MODE_LINEART || id == MODE_HALFTONE) {
      SetMenuOf(res, g_lineArtDpiMenu);
      if (code != RES_DPI_300 && code != RES_DPI_200 && code != RES_DPI_150) code = RES_DPI_300;
      SetValueInt(kValResolution, code);
      SetWindowLongA(res, kLongExtra, code);
      SetValueInt(kValScaleId, SCALE_100);
      SelectOn(kBtnScale, SCALE_100);
      Enable(MenuButton(kBtnScale), false);
    } else {
      SetMenuOf(res, g_dpiMenu);
      SetValueInt(kValResolution, code);
      SetWindowLongA(res, kLongExtra, code);
      Enable(MenuButton(kBtnScale), g_scaleAllowed == 1);
    }
    InvalidateRect(res, nullptr, TRUE);
  }
  SelectOn(kBtnMode, id);
}

void Source(int id) {
  int handle = ValueInt(kValDeviceHandle);
  DevStatus status{};
  if (id != SRC_REFLECTIVE && id != SRC_FEEDER) {
    if (!Dev_IsAdapterReady(static_cast<uint32_t>(handle), &status)) {
      Message(kTxtMsgQJDNotReady, kTxtMsgError, MB_OK);
      return;
    }
    if (id == SRC_SLIDE_TRAY) UI_OnCommand(CMD_PREVIEW_MAX);
  }
  if (id == SRC_FEEDER && ValueInt(kValSource) != SRC_FEEDER &&
      !Dev_IsPaperInFeeder(static_cast<uint32_t>(handle), &status)) {
    Message(kTxtMsgADFNotReady, kTxtMsgError, MB_OK);
    return;
  }
  SetValueInt(kValSource, id);
  if (ScanJob* job = CurrentJob()) job->scanMode = ValueInt(kValScanMode);
  SetValueInt(kValSource, id);
  SelectOn(kBtnSource, id);
}

void AfterResolution(int selected) {
  Enable(MenuButton(kBtnDescreen), UI_CheckDescreenAllowed() != 0);
  UI_CheckScaleLimit();
  SelectOn(kBtnResolution, selected);
}

void Resolution(int id) {
  const bool page0 = g_panelState == 0 && !UI_IsLineArt();
  if (id == RES_DPI_1400 || id == RES_DPI_1200) g_scaleAllowed = 1;
  if (page0) {
    if ((id >= RES_DPI_1400 && id <= RES_DPI_100) || (id >= RES_DPI_1600 && id <= RES_DPI_10000)) {
      Enable(MenuButton(kBtnScale), true);
      ShowScaleSteps(true);
      g_scaleAllowed = 1;
    } else if (id == RES_DPI_75) {
      Enable(MenuButton(kBtnScale), true);
      ShowScaleSteps(false);
      g_scaleAllowed = 1;
    } else if (id >= RES_DPI_USER1 && id <= RES_DPI_USER3) {
      Enable(MenuButton(kBtnScale), false);
      ShowScaleSteps(false);
      g_scaleAllowed = 0;
    }
  }
  SetValueInt(kValResolution, id);
  AfterResolution(id);
}

void CustomResolution() {
  Busy(true);
  Dlg_ShowCustomDpi();
  Busy(false);
  const int code = ValueInt(kValResolution);
  ScanJob* job = CurrentJob();
  HMENU menu = MenuOf(MenuButton(kBtnResolution));
  if (job && menu) {
    const bool lpi = job->resolutionKind == RES_KIND_LPI;
    const int first = lpi ? RES_LPI_USER1 : RES_DPI_USER1;
    for (int k = 0; k < 3; ++k) {
      // The owner-drawn items draw the custom values themselves.
      ModifyMenuA(menu, static_cast<UINT>(first + k), MF_BYCOMMAND | MF_OWNERDRAW, static_cast<UINT_PTR>(first + k),
                  nullptr);
    }
  }
  AfterResolution(code);
}

void ResolutionUnit(int id) {
  ScanJob* job = CurrentJob();
  if (!job) return;
  HWND res = MenuButton(kBtnResolution);
  HMENU before = MenuOf(res);
  SetMenuOf(res, job->scanMode == MODE_LINEART || job->scanMode == MODE_HALFTONE ? g_lineArtDpiMenu : g_dpiMenu);
  HWND unit = MenuButton(kBtnUnit);
  if (!unit || GetWindowLongA(unit, kLongExtra) != id) {
    if (res && before)
      CheckMenuItem(before, static_cast<UINT>(GetWindowLongA(res, kLongExtra)), MF_BYCOMMAND | MF_UNCHECKED);
    SetValueInt(kValResolutionKind, id);
    UI_OnCommand(ValueInt(kValResolution));
    if (ValueInt(kValUnit) == CMD_UNIT_PIXEL) {
      // Value 7206 packs the output width (low half) and height (high half).
      const DWORD packed = static_cast<DWORD>(ValueInt(kValOutputDpi));
      if (g_uiHandles.xRuler) SendMessageA(g_uiHandles.xRuler, 1027, CMD_UNIT_PIXEL, LOWORD(packed));
      if (g_uiHandles.yRuler) SendMessageA(g_uiHandles.yRuler, 1027, CMD_UNIT_PIXEL, HIWORD(packed));
    }
  }
  UI_UpdateLensResolutionItems();
  SelectOn(kBtnUnit, id);
}

void Printer(int id) {
  ScanJob* job = CurrentJob();
  if (id == CMD_PRINTER_NONE) {
    if (g_rgbPrinter == 0) return;
    g_rgbPrinter = 0;
    WritePrivateProfileStringA("NVK", "NVK_RGB", "0", CFG_WORKING_FILE);
  } else {
    const int k = id - CMD_PRINTER_BASE;
    const bool cmyk = job && job->scanMode == MODE_CMYK;
    int& number = cmyk ? g_cmykPrinter : g_rgbPrinter;
    if (number == k) return;
    number = k;
    char text[16];
    snprintf(text, sizeof text, "%u", static_cast<unsigned>(k));
    WritePrivateProfileStringA("NVK", cmyk ? "NVK_CMYK" : "NVK_RGB", text, CFG_WORKING_FILE);
  }
  SetValueInt(kValMatchDeviceState, 0x2000);
  Dib_FreePreview(&g_previewDibByMode[1]);
  UIValue_Set(kValModePreviewDib, &g_previewDibByMode[1]);
  SetValueInt(kValMatchDeviceState, 0);
  UI_RebuildToneAndRedraw(0);
  SelectOn(kBtnPrinter, id);
}

// An image-area command (the document type a preset file names).
bool IsImageArea(int id) { return (id >= AREA_LETTER && id <= AREA_B6) || id == AREA_CUSTOM; }

void PresetSlot(int k, int selected) {
  g_presetSlot = k;
  const int area = Cfg_ReadPresetDocumentType(k, "nDocumentType");
  // The file names the image area; any other number (another slot command
  // among them, which would come back here) is not dispatched.
  if (IsImageArea(area)) UI_OnCommand(area);
  Cfg_LoadFile(Cfg_PresetFile(k), 0, &g_settings);
  UI_RefreshControls();
  Job_FitFrameToSource(0);
  UI_UpdateLensResolutionItems();
  SelectOn(kBtnSlot, selected);
}

void ToggleIconic(HWND wnd) {
  if (wnd) ShowWindow(wnd, IsIconic(wnd) ? SW_RESTORE : SW_MINIMIZE);
}

// Scanner set-up: the device is released and closed, then opened afresh
// and reserved; the handle it gives (0 when the reopen failed) is kept.
void ReopenScanner() {
  Busy(true);
  Busy(false);
  Dev_ReopenScanner();
}

// The scan window centred with the preview container beside it.
void ArrangeCentred() {
  HWND main = g_uiHandles.mainWnd, container = g_uiHandles.previewContainer;
  if (!main) return;
  if (IsIconic(main)) UI_OnCommand(CMD_SHOW_SCAN_CONTROL);
  RECT r{};
  GetWindowRect(main, &r);
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  const int h = r.bottom - r.top;
  int x = (sw + 166 + r.left - r.right - 423) / 2;
  int y = (sh - h - GetSystemMetrics(SM_CYCAPTION)) / 2;
  if (sw < 800 && sh < 600) x -= 5, y -= 5;
  SetWindowPos(main, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  if (container && GetParent(container) == nullptr) {
    GetWindowRect(main, &r);
    MoveWindow(container, r.right, y, 254, h, TRUE);
  }
}

// The scan window in the top-left corner, the container filling the rest.
void ArrangeFull() {
  HWND main = g_uiHandles.mainWnd, container = g_uiHandles.previewContainer;
  if (!main) return;
  SetWindowPos(main, nullptr, 1, 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  if (container && GetParent(container) == nullptr) {
    RECT r{};
    GetWindowRect(main, &r);
    MoveWindow(container, r.right + 1, 1, GetSystemMetrics(SM_CXFULLSCREEN) - r.right - 1,
               GetSystemMetrics(SM_CYFULLSCREEN) - 1, TRUE);
  }
}

}  // namespace

int Cfg_ReadPresetDocumentType(int slot, const char* key) {
  char windows[MAX_PATH] = "", path[MAX_PATH + 16];
  GetWindowsDirectoryA(windows, sizeof windows);
  snprintf(path, sizeof path, "%s\\kvnew0%d.ini", windows, slot >= 1 && slot <= 4 ? slot : 5);
  char text[32] = "";
  GetPrivateProfileStringA("system", key, "UNKNOWN", text, sizeof text, path);
  const int number = atoi(text);
  char trace[96];
  snprintf(trace, sizeof trace, "---------%s, ***** %d\n\n", text, number);
  OutputDebugStringA(trace);
  return number;
}

int UI_CheckScaleLimit(void) {
  ScanJob* job = CurrentJob();
  if (!job) return 1;
  float x = 100, y = 100;
  switch (job->scaleId) {
    case SCALE_400: x = y = 400; break;
    case SCALE_250: x = y = 250; break;
    case SCALE_200: x = y = 200; break;
    case SCALE_150: x = y = 150; break;
    case SCALE_100: return 1;
    case SCALE_50: x = y = 50; break;
    case SCALE_25: x = y = 25; break;
    case SCALE_CUSTOM: {
      const int r = Job_GetOutputResolution(job);
      const float w = (job->frame.right - job->frame.left) / static_cast<float>(kBedUnitsPerInch),
                  h = (job->frame.bottom - job->frame.top) / static_cast<float>(kBedUnitsPerInch);
      x = Unit_Convert(job->scaleX, kUnitPercent, job->widthUnit, w, r);
      y = Unit_Convert(job->scaleY, kUnitPercent, job->heightUnit, h, r);
      break;
    }
    default: break;
  }
  if (Dlg_IsScaleWithinLimit(job, x, y)) return 1;
  MessageBeep(0xFFFFFFFF);
  Dev_ShowMessage(51);
  UI_OnCommand(SCALE_100);
  return 0;
}

int UI_OnCommand(int id) {
  UI_TrackHelpTip(nullptr);
  ScanJob* job = CurrentJob();
  switch (id) {
    case CMD_LOAD_SETTINGS:
      Busy(true);
      if (Cfg_LoadDialog())
        UI_ReloadSettings();
      else
        Busy(false);
      return 1;
    case CMD_SAVE_SETTINGS: Cfg_Save(&g_settings); return 1;
    case CMD_SAVE_SETTINGS_AS: Cfg_SaveAsDialog(&g_settings); return 1;
    case CMD_LOAD_PRESET:
      Cfg_LoadPreset(&g_settings, 1);
      UI_ReloadSettings();
      return 1;
    case CMD_SAVE_PRESET:
      Busy(true);
      Cfg_SavePreset(&g_settings, 1);
      Busy(false);
      return 1;
    case CMD_LOAD_DEFAULTS:
      Cfg_LoadDefaults(&g_settings);
      UI_ReloadSettings();
      return 1;
    case CMD_HIGH_BIT_DEPTH:
      if (job) {
        job->highBitDepth = !job->highBitDepth;
        if (HMENU settings = MenuOf(MenuButton(kBtnSettings)))
          CheckMenuItem(settings, CMD_HIGH_BIT_DEPTH, MF_BYCOMMAND | (job->highBitDepth ? MF_CHECKED : MF_UNCHECKED));
        UI_RefreshControls();
        UI_RebuildToneAndRedraw(0);
      }
      return 1;
    case CMD_UNIT_INCH:
    case CMD_UNIT_CM:
    case CMD_UNIT_MM:
    case CMD_UNIT_PIXEL:
    case CMD_UNIT_PICA:
    case CMD_UNIT_POINT: SetValueInt(kValUnit, id); return 1;
    case CMD_FRAME_NEW:
      Busy(true);
      if (Job_New(0) && Dlg_ShowNewFrame() == 2) Job_DeleteCurrent();
      Busy(false);
      return 1;
    case CMD_FRAME_DELETE: Job_DeleteCurrent(); return 1;
    case CMD_FRAME_DUPLICATE:
      JobList_Open();
      if (ValueInt(kValJobRunMode) == RUN_SINGLE) SetValueInt(kValJobRunMode, RUN_MULTIPLE);
      Job_New(0);
      return 1;
    case CMD_FRAME_RENAME:
      Busy(true);
      if (job && JobList_SaveAsDialog(g_jobListWnd, job)) JobList_Refresh(1);
      Busy(false);
      return 1;
    case CMD_HELP: {
      char file[80];
      UI_HelpFilePath(file, sizeof file);
      WinHelpA(GetFocus(), file, HELP_CONTENTS, 0);
      return 1;
    }
    case CMD_SCANNER_INFO:
      Busy(true);
      Dlg_ShowScannerInfo();
      Busy(false);
      return 1;
    case CMD_SHOW_RULER: SetValueInt(kValShowRuler, !ValueInt(kValShowRuler)); return 1;
    case CMD_ABOUT: UI_ShowAbout(g_uiHandles.mainWnd); return 1;
    case CMD_PRESCAN:
    case CMD_KEY_PRESCAN: UI_DoAction(kActButton, kButtonPrescan, g_uiHandles.buttons[kButtonPrescan].wnd); return 1;
    case CMD_SCAN:
    case CMD_KEY_SCAN_JOB:
    case CMD_KEY_SCAN: UI_DoAction(kActButton, kButtonScan, g_uiHandles.buttons[kButtonScan].wnd); return 1;
    case CMD_SHOW_SCAN_CONTROL: ToggleIconic(g_uiHandles.mainWnd); return 1;
    case CMD_SHOW_JOB_LIST: ToggleIconic(g_jobListWnd); return 1;
    case CMD_FOCUS_SCAN_CONTROL:
      if (g_uiHandles.mainWnd) SetFocus(g_uiHandles.mainWnd);
      return 1;
    case CMD_FOCUS_JOB_LIST:
      if (g_jobListWnd) SetFocus(g_jobListWnd);
      return 1;
    case RES_DPI_CUSTOM:
    case RES_LPI_CUSTOM: CustomResolution(); return 1;
    case RES_KIND_DPI:
    case RES_KIND_LPI: ResolutionUnit(id); return 1;
    case SCALE_CUSTOM:
      Busy(true);
      if (Dlg_ShowScale()) {
        SetValueInt(kValScaleId, SCALE_CUSTOM);
        SelectOn(kBtnScale, SCALE_CUSTOM);
      }
      Enable(MenuButton(kBtnDescreen), UI_CheckDescreenAllowed() != 0);
      Busy(false);
      return 1;
    case ROTATE_NONE:
    case ROTATE_90:
    case ROTATE_180:
    case ROTATE_270:
      UIValue_SetOrientation(id - ROTATE_NONE, g_flipHorizontal, g_flipVertical);
      SelectOn(kBtnFlip, id);
      SetCheckBox(g_uiHandles.toggles[0].wnd, ValueInt(kValRotateFlip));
      return 1;
    case CMD_PRESET1:
    case CMD_PRESET2:
    case CMD_PRESET3:
    case CMD_PRESET4:
    case CMD_PRESET5: PresetSlot(id - 2260, id); return 1;
    case CMD_PRESET1_AGAIN: PresetSlot(1, CMD_PRESET1); return 1;
    case AREA_CUSTOM:
      SetValueInt(kValDocumentType, AREA_CUSTOM);
      SelectOn(kBtnArea, AREA_CUSTOM);
      return 1;
    case CMD_MONITOR_GAMMA:
      Busy(true);
      Dlg_ShowMonitorGamma();
      Busy(false);
      return 1;
    case CMD_SCANNER_SETUP: ReopenScanner(); return 1;
    case CMD_PREVIEW_3X5:
    case CMD_PREVIEW_4X5:
    case CMD_PREVIEW_6X7:
    case CMD_PREVIEW_LETTER:
    case CMD_PREVIEW_LEGAL:
    case CMD_PREVIEW_MAX:
      SetValueInt(kValPreviewSize, id);
      SetValueInt(kValPreviewAlign, 1);
      Dlg_SetPreviewSize(id);
      return 1;
    case CMD_PREVIEW_CUSTOM:
      SetValueInt(kValPreviewSize, CMD_PREVIEW_CUSTOM);
      Busy(true);
      Dlg_ShowCustomPreview();
      Busy(false);
      return 1;
    case CMD_PREFERENCES:
      Busy(true);
      Dlg_ShowPreference();
      Busy(false);
      return 1;
    case CMD_NORMAL_SIZE: ArrangeCentred(); return 1;
    case CMD_MAX_SIZE: ArrangeFull(); return 1;
    default: break;
  }
  if (id == MODE_RGB || id == MODE_GRAY || id == MODE_LINEART || (id >= MODE_256COLOR && id <= MODE_FAX_FINE)) {
    ScanMode(id);
  } else if ((id >= SRC_REFLECTIVE && id <= SRC_SLIDE_TRAY) || id == SRC_NEGATIVE_DEFAULT ||
             (id >= SRC_NEGATIVE_AGFA && id <= SRC_NEGATIVE_KONICA)) {
    Source(id);
  } else if ((id >= RES_DPI_1400 && id <= RES_DPI_75) || (id >= RES_DPI_USER1 && id <= RES_DPI_USER3) ||
             (id >= RES_DPI_1600 && id <= RES_DPI_10000) || (id >= RES_LPI_600 && id <= RES_LPI_55) ||
             (id >= RES_LPI_USER1 && id <= RES_LPI_USER3)) {
    Resolution(id);
  } else if ((id >= DESCREEN_NONE && id <= DESCREEN_NEWSPAPER) || (id >= DESCREEN_USER1 && id <= DESCREEN_USER3)) {
    SetValueInt(kValDescreen, id);
    SelectOn(kBtnDescreen, id);
  } else if ((id >= FILTER_NONE && id <= FILTER_BLUR_MORE) || (id >= FILTER_USM_HIGH && id <= FILTER_USM_LOW)) {
    SetValueInt(kValFilter, id);
    SelectOn(kBtnFilter, id);
  } else if (id >= SCALE_400 && id <= SCALE_25) {
    SetValueInt(kValScaleId, id);
    SelectOn(kBtnScale, id);
    Enable(MenuButton(kBtnDescreen), UI_CheckDescreenAllowed() != 0);
  } else if (id >= AREA_LETTER && id <= AREA_B6) {
    SetValueInt(kValDocumentType, id);
    Pvw_SetPaperSize(id - AREA_LETTER);
    SelectOn(kBtnArea, id);
  } else if (id == CMD_PRINTER_NONE || (id >= 2302 && id <= 2499)) {
    Printer(id);
  }
  return 1;
}

void UI_SelectOn(int menuButton, int id) { SelectOn(menuButton, id); }
