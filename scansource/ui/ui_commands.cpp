// The command dispatcher: every command id of the scan window's menus,
// popups and accelerators, and the commands the window issues to itself.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cfg_settings.h"
#include "ctl_slider.h"
#include "dev_blocks.h"
#include "dev_command.h"
#include "dib_file.h"
#include "job_predicates.h"
#include "job_readouts.h"
#include "joblist.h"
#include "loc_table.h"
#include "records.h"
#include "ui_actions.h"
#include "ui_dialogs.h"
#include "ui_hooks.h"
#include "ui_joblist.h"
#include "ui_pending.h"
#include "ui_windows.h"
#include "unit_codes.h"
#include "uivalue.h"
#include "util_timers.h"
#include "xfer.h"

int g_lastScanMode;
int g_rgbPrinter;
int g_cmykPrinter;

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
  return button ? reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(static_cast<DWORD>(GetWindowLongA(button, kLongState))))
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

int ValueInt(int id) {
  int v = 0;
  UIValue_Get(id, &v);
  return v;
}

void SetValueInt(int id, int v) { UIValue_Set(id, &v); }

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
  Show(b[32].wnd, steps);
  Show(b[33].wnd, steps);
  Show(b[74].wnd, !steps);
  Show(b[75].wnd, !steps);
}


bool IsColourClass(int id) { return id == 2081 || id == 2087 || id == 2096; }

void SetCheckBox(HWND wnd, int state) {
  if (!wnd) return;
  SetWindowLongA(wnd, kLongState, state);
  InvalidateRect(wnd, nullptr, TRUE);
}

void ScanMode(int id) {
  ScanJob* job = g_settings.currentJob;
  if (!job) return;
  if (id == 2081 && job->colorMatch) {
    job->colorMatch = 0;
    SetValueInt(7131, 0);
    SetCheckBox(g_uiHandles.checkBoxes[1].wnd, 0);
  }
  if (id != g_lastScanMode && job->toFile && !Job_IsFileTypeAllowed(id, job->fileType)) {
    Message(21068, 21002, MB_OK | MB_ICONHAND);
    const int kept = job->scanMode;
    job->scanMode = id;
    const int chosen = JobList_SaveAsDialog(g_uiHandles.mainWnd, job);
    job->scanMode = kept;
    if (!chosen) return;
    JobList_Refresh(1);
  }
  // The colour-matching printer list of the mode.
  if (HWND printer = MenuButton(kBtnPrinter)) {
    HMENU wanted = id == 2082 ? g_cmykProfileMenu : g_rgbProfileMenu;
    if (MenuOf(printer) != wanted) {
      if (HMENU old = MenuOf(printer))
        CheckMenuItem(old, static_cast<UINT>(GetWindowLongA(printer, kLongExtra)), MF_BYCOMMAND | MF_UNCHECKED);
      const unsigned number = static_cast<unsigned>(id == 2082 ? g_cmykPrinter : g_rgbPrinter);
      char key[32];
      snprintf(key, sizeof key, "Printer%u", number);
      const int n = static_cast<int>(GetPrivateProfileIntA("NVK", key, 0, CFG_WORKING_FILE));
      SetWindowLongA(printer, kLongExtra, n == 5408 ? (id == 2082 ? 2303 : 2300) : n + 2302);
      SetMenuOf(printer, wanted);
      char text[16];
      snprintf(text, sizeof text, "%u", number);
      WritePrivateProfileStringA("NVK", "NVK_Printer", text, CFG_WORKING_FILE);
    }
  }
  SetValueInt(7209, id);
  const bool lineArt = UI_IsLineArt() != 0;
  const bool colour = IsColourClass(id);
  UIHandleBlock& b = g_uiHandles;
  if (id != g_lastScanMode) {
    for (int kind = 3; kind <= 6; ++kind) Enable(b.buttons[kind].wnd, colour);
    if (lineArt && (g_settings.toolMode == 4 || g_settings.toolMode == 5)) {
      if (HWND frameTool = b.tools[0].wnd) {
        SendMessageA(frameTool, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        SendMessageA(frameTool, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
      }
      SetValueInt(7114, 0);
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
      Loc_GetString(lineArt ? 22114 : 22055, caption, sizeof caption);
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
      for (int kind = 3; kind <= 6; ++kind)
        if (b.buttons[kind].wnd && GetWindowLongA(b.buttons[kind].wnd, kLongState))
          UI_DoAction(kActButton, kind, MenuButton(kBtnMode));
    } else {
      UI_DoAction(kActButton, 3, MenuButton(kBtnMode));
    }
    if (id == 2082 || (id == 2081 && job->colorMatch)) {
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
  const bool high = ValueInt(7424) != 0, match = ValueInt(7021) != 0;
  if (HWND toggle = b.toggles[0].wnd) {
    Enable(toggle, !(lineArt || high));
    const int state = ValueInt(7212);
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
    int code = ValueInt(7215);
    if (id == 2084 || id == 2094) {
      SetMenuOf(res, g_lineArtDpiMenu);
      if (code != 2139 && code != 2140 && code != 2141) code = 2139;
      SetValueInt(7215, code);
      SetWindowLongA(res, kLongExtra, code);
      SetValueInt(7426, 2245);
      SelectOn(kBtnScale, 2245);
      Enable(MenuButton(kBtnScale), false);
    } else {
      SetMenuOf(res, g_dpiMenu);
      SetValueInt(7215, code);
      SetWindowLongA(res, kLongExtra, code);
      Enable(MenuButton(kBtnScale), g_scaleAllowed == 1);
    }
    InvalidateRect(res, nullptr, TRUE);
  }
  SelectOn(kBtnMode, id);
}

void Source(int id) {
  int handle = ValueInt(7102);
  DevStatus status{};
  if (id != 2101 && id != 2104) {
    if (!Dev_IsAdapterReady(static_cast<uint32_t>(handle), &status)) {
      Message(21022, 21002, MB_OK);
      return;
    }
    if (id == 2105) UI_OnCommand(2016);
  }
  if (id == 2104 && ValueInt(7210) != 2104 && !Dev_IsPaperInFeeder(static_cast<uint32_t>(handle), &status)) {
    Message(21057, 21002, MB_OK);
    return;
  }
  SetValueInt(7210, id);
  if (ScanJob* job = g_settings.currentJob) job->scanMode = ValueInt(7209);
  SetValueInt(7210, id);
  SelectOn(kBtnSource, id);
}

void AfterResolution(int selected) {
  Enable(MenuButton(kBtnDescreen), UI_CheckDescreenAllowed() != 0);
  UI_CheckScaleLimit();
  SelectOn(kBtnResolution, selected);
}

void Resolution(int id) {
  const bool page0 = g_panelState == 0 && !UI_IsLineArt();
  if (id == 2131 || id == 2132) g_scaleAllowed = 1;
  if (page0) {
    if ((id >= 2131 && id <= 2142) || (id >= 2150 && id <= 2174)) {
      Enable(MenuButton(kBtnScale), true);
      ShowScaleSteps(true);
      g_scaleAllowed = 1;
    } else if (id == 2143) {
      Enable(MenuButton(kBtnScale), true);
      ShowScaleSteps(false);
      g_scaleAllowed = 1;
    } else if (id >= 2146 && id <= 2148) {
      Enable(MenuButton(kBtnScale), false);
      ShowScaleSteps(false);
      g_scaleAllowed = 0;
    }
  }
  SetValueInt(7215, id);
  AfterResolution(id);
}

void CustomResolution() {
  Busy(true);
  Dlg_ShowCustomDpi();
  Busy(false);
  const int code = ValueInt(7215);
  ScanJob* job = g_settings.currentJob;
  HMENU menu = MenuOf(MenuButton(kBtnResolution));
  if (job && menu) {
    const bool lpi = job->resolutionKind == 2207;
    const int first = lpi ? 2195 : 2146;
    for (int k = 0; k < 3; ++k) {
      // The owner-drawn items draw the custom values themselves.
      ModifyMenuA(menu, static_cast<UINT>(first + k), MF_BYCOMMAND | MF_OWNERDRAW, static_cast<UINT_PTR>(first + k),
                  nullptr);
    }
  }
  AfterResolution(code);
}

void ResolutionUnit(int id) {
  ScanJob* job = g_settings.currentJob;
  if (!job) return;
  HWND res = MenuButton(kBtnResolution);
  HMENU before = MenuOf(res);
  SetMenuOf(res, job->scanMode == 2084 || job->scanMode == 2094 ? g_lineArtDpiMenu : g_dpiMenu);
  HWND unit = MenuButton(kBtnUnit);
  if (!unit || GetWindowLongA(unit, kLongExtra) != id) {
    if (res && before)
      CheckMenuItem(before, static_cast<UINT>(GetWindowLongA(res, kLongExtra)), MF_BYCOMMAND | MF_UNCHECKED);
    SetValueInt(7222, id);
    UI_OnCommand(ValueInt(7215));
    if (g_settings.unitCommand == 2022) {
      // Value 7206 packs the output width (low half) and height (high half).
      const DWORD packed = static_cast<DWORD>(ValueInt(7206));
      if (g_uiHandles.xRuler) SendMessageA(g_uiHandles.xRuler, 1027, 2022, LOWORD(packed));
      if (g_uiHandles.yRuler) SendMessageA(g_uiHandles.yRuler, 1027, 2022, HIWORD(packed));
    }
  }
  UI_UpdateLensResolutionItems();
  SelectOn(kBtnUnit, id);
}

void Printer(int id) {
  ScanJob* job = g_settings.currentJob;
  if (id == 2300) {
    if (g_rgbPrinter == 0) return;
    g_rgbPrinter = 0;
    WritePrivateProfileStringA("NVK", "NVK_RGB", "0", CFG_WORKING_FILE);
  } else {
    const int k = id - 2301;
    const bool cmyk = job && job->scanMode == 2082;
    int& number = cmyk ? g_cmykPrinter : g_rgbPrinter;
    if (number == k) return;
    number = k;
    char text[16];
    snprintf(text, sizeof text, "%u", static_cast<unsigned>(k));
    WritePrivateProfileStringA("NVK", cmyk ? "NVK_CMYK" : "NVK_RGB", text, CFG_WORKING_FILE);
  }
  SetValueInt(7131, 0x2000);
  Dib_FreePreview(&g_previewDibByMode[1]);
  UIValue_Set(7430, &g_previewDibByMode[1]);
  SetValueInt(7131, 0);
  UI_RebuildToneAndRedraw(0);
  SelectOn(kBtnPrinter, id);
}

// An image-area command (the document type a preset file names).
bool IsImageArea(int id) { return (id >= 2271 && id <= 2275) || id == 2277; }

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
  uint32_t handle = static_cast<uint32_t>(ValueInt(7102));
  if (handle && g_cmdEntries.command) {
    uint32_t token = g_reserveToken;
    g_cmdEntries.command(handle, QX_CMD_RELEASE, &token, nullptr, &g_devStatus);
    if (g_cmdEntries.close) g_cmdEntries.close(handle, &g_devStatus);
  }
  Busy(true);
  Busy(false);
  handle = 0;
  if (g_cmdEntries.open && g_cmdEntries.open(&handle, static_cast<uint32_t>(Dev_GetPortAddress()), &g_devStatus) == 0) {
    if (g_cmdEntries.command) g_cmdEntries.command(handle, QX_CMD_RESERVE, nullptr, &g_reserveToken, &g_devStatus);
  } else {
    handle = 0;
  }
  SetValueInt(7102, static_cast<int>(handle));
}

// The scan window centred with the preview container beside it.
void ArrangeCentred() {
  HWND main = g_uiHandles.mainWnd, container = g_uiHandles.previewContainer;
  if (!main) return;
  if (IsIconic(main)) UI_OnCommand(2064);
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
  ScanJob* job = g_settings.currentJob;
  if (!job) return 1;
  float x = 100, y = 100;
  switch (job->scaleId) {
    case 2241: x = y = 400; break;
    case 2242: x = y = 250; break;
    case 2243: x = y = 200; break;
    case 2244: x = y = 150; break;
    case 2245: return 1;
    case 2246: x = y = 50; break;
    case 2247: x = y = 25; break;
    case 2249: {
      const int r = Job_GetOutputResolution(job);
      const float w = (job->frame.right - job->frame.left) / 1200.0f, h = (job->frame.bottom - job->frame.top) / 1200.0f;
      x = Unit_Convert(job->scaleX, kUnitPercent, job->widthUnit, w, r);
      y = Unit_Convert(job->scaleY, kUnitPercent, job->heightUnit, h, r);
      break;
    }
    default: break;
  }
  if (Dlg_IsScaleWithinLimit(job, static_cast<int>(x), static_cast<int>(y))) return 1;
  MessageBeep(0xFFFFFFFF);
  Dev_ShowMessage(51);
  UI_OnCommand(2245);
  return 0;
}

int UI_OnCommand(int id) {
  UI_TrackHelpTip(nullptr);
  ScanJob* job = g_settings.currentJob;
  switch (id) {
    case 2001:
      Busy(true);
      if (Cfg_LoadDialog()) UI_ReloadSettings();
      else Busy(false);
      return 1;
    case 2002: Cfg_Save(&g_settings); return 1;
    case 2003: Cfg_SaveAsDialog(&g_settings); return 1;
    case 2004: Cfg_LoadPreset(&g_settings, 1); UI_ReloadSettings(); return 1;
    case 2005: Busy(true); Cfg_SavePreset(&g_settings, 1); Busy(false); return 1;
    case 2006: Cfg_LoadDefaults(&g_settings); UI_ReloadSettings(); return 1;
    case 2009:
      if (job) {
        job->highBitDepth = !job->highBitDepth;
        if (HMENU settings = MenuOf(MenuButton(kBtnSettings)))
          CheckMenuItem(settings, 2009, MF_BYCOMMAND | (job->highBitDepth ? MF_CHECKED : MF_UNCHECKED));
        UI_RefreshControls();
        UI_RebuildToneAndRedraw(0);
      }
      return 1;
    case 2019: case 2020: case 2021: case 2022: case 2023: case 2024: SetValueInt(7116, id); return 1;
    case 2042:
      Busy(true);
      if (Job_New(0) && Dlg_ShowNewFrame() == 2) Job_DeleteCurrent();
      Busy(false);
      return 1;
    case 2043: Job_DeleteCurrent(); return 1;
    case 2044:
      JobList_Open();
      if (ValueInt(7115) == 2121) SetValueInt(7115, 2122);
      Job_New(0);
      return 1;
    case 2045:
      Busy(true);
      if (job && JobList_SaveAsDialog(g_jobListWnd, job)) JobList_Refresh(1);
      Busy(false);
      return 1;
    case 2051: {
      char file[80];
      UI_HelpFilePath(file, sizeof file);
      WinHelpA(GetFocus(), file, HELP_CONTENTS, 0);
      return 1;
    }
    case 2052: Busy(true); Dlg_ShowScannerInfo(); Busy(false); return 1;
    case 2053: SetValueInt(7122, !ValueInt(7122)); return 1;
    case 2054: UI_ShowAbout(g_uiHandles.mainWnd); return 1;
    case 2061: case 2281: UI_DoAction(kActButton, 0, g_uiHandles.buttons[0].wnd); return 1;
    case 2062: case 2282: case 2285: UI_DoAction(kActButton, 1, g_uiHandles.buttons[1].wnd); return 1;
    case 2064: ToggleIconic(g_uiHandles.mainWnd); return 1;
    case 2065: ToggleIconic(g_jobListWnd); return 1;
    case 2068: if (g_uiHandles.mainWnd) SetFocus(g_uiHandles.mainWnd); return 1;
    case 2069: if (g_jobListWnd) SetFocus(g_jobListWnd); return 1;
    case 2145: case 2194: CustomResolution(); return 1;
    case 2206: case 2207: ResolutionUnit(id); return 1;
    case 2249:
      Busy(true);
      if (Dlg_ShowScale()) {
        SetValueInt(7426, 2249);
        SelectOn(kBtnScale, 2249);
      }
      Enable(MenuButton(kBtnDescreen), UI_CheckDescreenAllowed() != 0);
      Busy(false);
      return 1;
    case 2251: case 2252: case 2253: case 2254:
      g_rotation = id - 2251;
      SelectOn(kBtnFlip, id);
      return 1;
    case 2261: case 2262: case 2263: case 2264: case 2265: PresetSlot(id - 2260, id); return 1;
    case 2266: PresetSlot(1, 2261); return 1;
    case 2277: SetValueInt(7232, 2277); SelectOn(kBtnArea, 2277); return 1;
    case 2007: Busy(true); Dlg_ShowMonitorGamma(); Busy(false); return 1;
    case 2008: ReopenScanner(); return 1;
    case 2011: case 2012: case 2013: case 2014: case 2015: case 2016:
      SetValueInt(7113, id);
      SetValueInt(7110, 1);
      Dlg_SetPreviewSize(id);
      return 1;
    case 2017: SetValueInt(7113, 2017); Busy(true); Dlg_ShowCustomPreview(); Busy(false); return 1;
    case 2027: Busy(true); Dlg_ShowPreference(); Busy(false); return 1;
    case 2071: ArrangeCentred(); return 1;
    case 2072: ArrangeFull(); return 1;
    default: break;
  }
  if (id == 2081 || id == 2083 || id == 2084 || (id >= 2087 && id <= 2098)) {
    ScanMode(id);
  } else if ((id >= 2101 && id <= 2105) || id == 2111 || (id >= 2113 && id <= 2116)) {
    Source(id);
  } else if ((id >= 2131 && id <= 2143) || (id >= 2146 && id <= 2148) || (id >= 2150 && id <= 2174) ||
             (id >= 2181 && id <= 2192) || (id >= 2195 && id <= 2197)) {
    Resolution(id);
  } else if ((id >= 2211 && id <= 2214) || (id >= 2217 && id <= 2219)) {
    SetValueInt(7213, id);
    SelectOn(kBtnDescreen, id);
  } else if ((id >= 2223 && id <= 2227) || (id >= 2232 && id <= 2234)) {
    SetValueInt(7214, id);
    SelectOn(kBtnFilter, id);
  } else if (id >= 2241 && id <= 2247) {
    SetValueInt(7426, id);
    SelectOn(kBtnScale, id);
    Enable(MenuButton(kBtnDescreen), UI_CheckDescreenAllowed() != 0);
  } else if (id >= 2271 && id <= 2275) {
    SetValueInt(7232, id);
    Pvw_SetPaperSize(id - 2271);
    SelectOn(kBtnArea, id);
  } else if (id == 2300 || (id >= 2302 && id <= 2499)) {
    Printer(id);
  }
  return 1;
}
