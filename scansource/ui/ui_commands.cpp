// The command dispatcher: every command id of the scan window's menus,
// popups and accelerators, and the commands the window issues to itself.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "window_seam.h"
#include "command_ids.h"
#include "text_ids.h"
#include "ui_actions.h"
#include "ui_dialogs.h"
#include "value_access.h"
#include "ui_joblist.h"
#include "ui_procs.h"
#include "ui_windows.h"
#include "uivalue.h"
#include "value_ids.h"

namespace {

// Indexes into g_uiHandles.menuButtons. kBtnSlot is the 12 that the action dispatcher passes to
// UI_SelectOn.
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

// A menu button keeps its popup's handle in its kLongState slot as a 32-bit LONG. It is widened
// back through DWORD without sign extension. A null button gives a null menu.
HMENU MenuOf(HWND button) {
  return button
             ? reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(static_cast<DWORD>(GetWindowLongA(button, kLongState))))
             : nullptr;
}

void SetMenuOf(HWND button, HMENU menu) {
  // The counterpart of MenuOf: the handle is cut to a LONG to fit the window slot.
  if (button) SetWindowLongA(button, kLongState, static_cast<LONG>(reinterpret_cast<ULONG_PTR>(menu)));
}

// The named button's popup loses the check of its old selection and the
// button shows the new one.
void SelectOn(int index, int id) {
  // The button's current selection id lives in its kLongExtra slot. That id is unchecked in the
  // popup by command id; the new id is only stored and drawn, not checked here.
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
  // The box is owned by the window that has the focus, not by the main window.
  return MessageBoxA(GetFocus(), body, title, style);
}

// The scale step buttons or their inert look-alikes.
void ShowScaleSteps(bool steps) {
  // The real step buttons and their look-alikes are always shown in opposite states.
  ControlEntry* b = g_uiHandles.buttons;
  Show(b[kButtonScaleDown].wnd, steps);
  Show(b[kButtonScaleUp].wnd, steps);
  Show(b[kButtonScaleDownLookAlike].wnd, !steps);
  Show(b[kButtonScaleUpLookAlike].wnd, !steps);
}

// The three modes that enable the channel buttons.
bool IsColourClass(int id) { return id == MODE_RGB || id == MODE_256COLOR || id == MODE_12BIT_COLOR; }

void SetCheckBox(HWND wnd, int state) {
  if (!wnd) return;
  SetWindowLongA(wnd, kLongState, state);
  InvalidateRect(wnd, nullptr, TRUE);
}

// Colour matching is for RGB only: a job that had it on for another mode
// comes to RGB without it.
void DropColourMatch(ScanJob* job, int id) {
  // checkBoxes[1] is the colour-matching box, which ChannelsAndMatchForMode checks again for CMYK.
  if (id != MODE_RGB || !job->colorMatch) return;
  job->colorMatch = 0;
  SetValueInt(kValMatchDeviceState, 0);
  SetCheckBox(g_uiHandles.checkBoxes[1].wnd, 0);
}

// A job that scans to a file whose type the new mode cannot write asks for
// another file; false when the user cancels (the mode stays).
bool FileTypeAllows(ScanJob* job, int id) {
  // No question is asked when the mode is unchanged, the job does not scan to a file, or the file
  // type suits the new mode. Otherwise, the Save As dialog runs with the job's mode set to the new
  // id only for its duration, and the old mode is put back. ScanMode stores the new mode
  // afterwards.
  if (id == g_lastScanMode || !job->toFile || Job_IsFileTypeAllowed(id, job->fileType)) return true;
  Message(kTxtMsgInvalidFileFormat, kTxtMsgError, MB_OK | MB_ICONHAND);
  const int kept = job->scanMode;
  job->scanMode = id;
  const int chosen = JobList_SaveAsDialog(g_uiHandles.mainWnd, job);
  job->scanMode = kept;
  if (!chosen) return false;
  JobList_Refresh(1);
  return true;
}

// The colour-matching printer list of the mode.
void PrinterListOfMode(int id) {
  HWND printer = MenuButton(kBtnPrinter);
  if (!printer) return;
  // CMYK uses the CMYK profile list and every other mode uses the RGB list. When the button
  // already holds the wanted list, nothing changes.
  HMENU wanted = id == MODE_CMYK ? g_cmykProfileMenu : g_rgbProfileMenu;
  if (MenuOf(printer) == wanted) return;
  if (HMENU old = MenuOf(printer))
    CheckMenuItem(old, static_cast<UINT>(GetWindowLongA(printer, kLongExtra)), MF_BYCOMMAND | MF_UNCHECKED);
  const unsigned number = static_cast<unsigned>(id == MODE_CMYK ? g_cmykPrinter : g_rgbPrinter);
  char key[32];
  snprintf(key, sizeof key, "Printer%u", number);
  // The printer's entry "Printer<number>" is read from the NVK section of the working file. A
  // value of 5408 selects a fixed id, and any other value n selects n + 2302. For example, 3
  // selects 2305.
  const int n = static_cast<int>(GetPrivateProfileIntA("NVK", key, 0, CFG_WORKING_FILE));
  SetWindowLongA(printer, kLongExtra, n == 5408 ? (id == MODE_CMYK ? 2303 : CMD_PRINTER_NONE) : n + 2302);
  SetMenuOf(printer, wanted);
  char text[16];
  snprintf(text, sizeof text, "%u", number);
  // The number of the printer now in use is written back as NVK_Printer.
  WritePrivateProfileStringA("NVK", "NVK_Printer", text, CFG_WORKING_FILE);
}

// What the new mode enables: the channels in colour, the shadow and
// midtone sliders, filters, flips and descreen outside line art, and the
// scale on the Basic page; line art leaves the pickers for the frame tool.
void EnableForMode(bool lineArt, bool colour) {
  UIHandleBlock& b = g_uiHandles;
  for (int kind = kButtonMaster; kind <= kButtonBlue; ++kind) Enable(b.buttons[kind].wnd, colour);
  const int tool = ValueInt(kValToolMode);
  // In line art, tool modes 4 and 5 cannot stay. The frame tool is clicked at (10,10) and the tool
  // mode is set to 0.
  if (lineArt && (tool == 4 || tool == 5)) {
    if (HWND frameTool = b.tools[0].wnd) {
      SendMessageA(frameTool, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
      SendMessageA(frameTool, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    }
    SetValueInt(kValToolMode, 0);
  }
  const bool e = !lineArt;
  // The loop starts at 1, so the first slider and edit (brightness in line art) stay enabled.
  for (int i = 1; i < 3; ++i) {
    Enable(b.quickEdits[i].slider, e);
    Enable(b.quickEdits[i].edit, e);
  }
  Enable(MenuButton(kBtnFilter), e);
  Enable(MenuButton(kBtnFlip), e);
  Enable(MenuButton(kBtnDescreen), e && UI_CheckDescreenAllowed());
  // The scale controls are touched only while the Basic tab (panel 0) is shown.
  if (g_panelState == 0) {
    ShowScaleSteps(!lineArt);
    Enable(MenuButton(kBtnScale), !lineArt);
  }
}

// The first slider is the brightness in line art, the highlight otherwise;
// line art shows no shadow or midtone edit.
void QuickAdjustForMode(bool lineArt) {
  UIHandleBlock& b = g_uiHandles;
  if (HWND first = b.quickEdits[0].slider) {
    char caption[64] = "";
    Loc_GetString(lineArt ? kTxtDlgJobInfoBright : kTxtDlgTextHighlight, caption, sizeof caption);
    SetWindowTextA(first, caption);
    // Brightness runs from -2 to 2, and highlight from 1 to 255. The lower bound of 1 leaves room
    // for the shadow one below it.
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
    // This rectangle of the main window covers more than the one ShowChannel repaints.
    RECT r{270, 189, 506, 274};
    InvalidateRect(b.mainWnd, &r, TRUE);
    UpdateWindow(b.mainWnd);
  }
}

// The pressed channel button acts again for the new mode (master outside
// colour), and the colour-matching box follows CMYK and matched RGB.
void ChannelsAndMatchForMode(ScanJob* job, int id, bool colour) {
  UIHandleBlock& b = g_uiHandles;
  if (colour) {
    // In colour, every channel button whose state is set runs its action again through
    // UI_DoAction. If several are set, the last one's channel stays. The mode button passed as the
    // control is not used by ButtonAction.
    for (int kind = kButtonMaster; kind <= kButtonBlue; ++kind)
      if (b.buttons[kind].wnd && GetWindowLongA(b.buttons[kind].wnd, kLongState))
        UI_DoAction(kActButton, kind, MenuButton(kBtnMode));
  } else {
    UI_DoAction(kActButton, kButtonMaster, MenuButton(kBtnMode));
  }
  // CMYK, or RGB with matching on, checks the box, enables the printer popup and resets the tone.
  // Every other mode only unchecks the box.
  if (id == MODE_CMYK || (id == MODE_RGB && job->colorMatch)) {
    SetCheckBox(b.checkBoxes[1].wnd, 1);
    Enable(MenuButton(kBtnPrinter), true);
    Job_ResetTone(&g_settings);
    UI_RefreshControls();
  } else {
    SetCheckBox(b.checkBoxes[1].wnd, 0);
  }
}

// The steps that run only when the mode really changes.
void ChangeMode(ScanJob* job, int id, bool lineArt, bool colour) {
  EnableForMode(lineArt, colour);
  QuickAdjustForMode(lineArt);
  ChannelsAndMatchForMode(job, id, colour);
  // g_lastScanMode is stored last, so every step before it still sees the old mode. The automatic
  // adjustment runs only once the window is shown, a preview exists and the job has the option on.
  UI_SetTimer(-1);
  if (g_uiShown && PreviewDib() && job->autoAdjust) Enh_AutoAdjustFromPrescan(&job->frame);
  UI_RebuildToneAndRedraw(0);
  g_lastScanMode = id;
}

// Orientation, invert, pages, pickers and automatic adjustment, by mode,
// bit depth and colour matching.
void EnableAdjustmentsForMode(bool lineArt, bool colour) {
  UIHandleBlock& b = g_uiHandles;
  const bool high = ValueInt(kValHighBitDepthInForce) != 0, match = ValueInt(kValColorMatch) != 0;
  // The flip-and-rotation toggle is disabled in line art or at high bit depth. Its state is copied
  // from kValRotateFlip and repainted only when the two differ.
  if (HWND toggle = b.toggles[0].wnd) {
    Enable(toggle, !(lineArt || high));
    const int state = ValueInt(kValRotateFlip);
    if (GetWindowLongA(toggle, kLongState) != state) {
      SetWindowLongA(toggle, kLongState, state);
      InvalidateRect(toggle, nullptr, TRUE);
    }
  }
  // Toggle 1, the invert toggle, is disabled at high bit depth or with colour matching. Pages 2
  // and 3 need colour without matching; pages 0 and 1, and tools 4 and 5, need a mode other than
  // line art and no matching.
  Enable(b.toggles[1].wnd, !(high || match));
  Enable(b.pageButtons[2].wnd, colour && !match);
  Enable(b.pageButtons[3].wnd, colour && !match);
  Enable(b.pageButtons[0].wnd, !(lineArt || match));
  Enable(b.pageButtons[1].wnd, !(lineArt || match));
  Enable(b.tools[4].wnd, !(lineArt || match));
  Enable(b.tools[5].wnd, !(lineArt || match));
  Enable(b.checkBoxes[0].wnd, !lineArt);
}

// Line art and halftone choose from the line-art resolutions (300, 200 or
// 150 dpi) at 100 %; the other modes from the whole list.
void ResolutionMenuForMode(int id) {
  HWND res = MenuButton(kBtnResolution);
  if (!res) return;
  if (HMENU old = MenuOf(res))
    CheckMenuItem(old, static_cast<UINT>(GetWindowLongA(res, kLongExtra)), MF_BYCOMMAND | MF_UNCHECKED);
  int code = ValueInt(kValResolution);
  // In line art or halftone, any code other than 300, 200 or 150 dpi becomes RES_DPI_300 (600 dpi,
  // for example). The scale is then fixed at 100 % and disabled. Other modes keep the code and
  // enable the scale only when g_scaleAllowed is 1.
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

void ScanMode(int id) {
  ScanJob* job = CurrentJob();
  if (!job) return;
  // Colour matching is dropped before the file-type check, so a cancelled file choice still leaves
  // it off.
  DropColourMatch(job, id);
  if (!FileTypeAllows(job, id)) return;
  PrinterListOfMode(id);
  SetValueInt(kValScanMode, id);
  const bool lineArt = UI_IsLineArt() != 0;
  const bool colour = IsColourClass(id);
  // The rest runs even when the mode is chosen again, so reselecting a mode refreshes the enables
  // and the resolution list without the mode-change steps.
  if (id != g_lastScanMode) ChangeMode(job, id, lineArt, colour);
  EnableAdjustmentsForMode(lineArt, colour);
  ResolutionMenuForMode(id);
  SelectOn(kBtnMode, id);
}

void Source(int id) {
  int handle = ValueInt(kValDeviceHandle);
  DevStatus status{};
  // Any source other than reflective or feeder needs a ready adapter. The slide tray also switches
  // the preview to its largest size through the dispatcher.
  if (id != SRC_REFLECTIVE && id != SRC_FEEDER) {
    if (!Dev_IsAdapterReady(static_cast<uint32_t>(handle), &status)) {
      Message(kTxtMsgQJDNotReady, kTxtMsgError, MB_OK);
      return;
    }
    if (id == SRC_SLIDE_TRAY) UI_OnCommand(CMD_PREVIEW_MAX);
  }
  // Paper is checked only when switching to the feeder from another source. Reselecting the feeder
  // skips the check.
  if (id == SRC_FEEDER && ValueInt(kValSource) != SRC_FEEDER &&
      !Dev_IsPaperInFeeder(static_cast<uint32_t>(handle), &status)) {
    Message(kTxtMsgADFNotReady, kTxtMsgError, MB_OK);
    return;
  }
  SetValueInt(kValSource, id);
  // The source value is written before and after the job takes the current scan mode.
  if (ScanJob* job = CurrentJob()) job->scanMode = ValueInt(kValScanMode);
  SetValueInt(kValSource, id);
  SelectOn(kBtnSource, id);
}

void AfterResolution(int selected) {
  // After any resolution change, descreen is re-evaluated and the scale limit is checked. The
  // check may dispatch SCALE_100 before the resolution popup shows the new id.
  Enable(MenuButton(kBtnDescreen), UI_CheckDescreenAllowed() != 0);
  UI_CheckScaleLimit();
  SelectOn(kBtnResolution, selected);
}

void Resolution(int id) {
  const bool page0 = g_panelState == 0 && !UI_IsLineArt();
  // These two codes allow the scale even away from the Basic tab.
  if (id == RES_DPI_1400 || id == RES_DPI_1200) g_scaleAllowed = 1;
  if (page0) {
    // The ranges follow the order of the ids, as in the command table. An id outside these three
    // cases, such as an lpi code, leaves the scale controls as they are.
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
  // The code is read after the dialog, so AfterResolution shows whatever resolution the dialog
  // left.
  const int code = ValueInt(kValResolution);
  ScanJob* job = CurrentJob();
  HMENU menu = MenuOf(MenuButton(kBtnResolution));
  if (job && menu) {
    const bool lpi = job->resolutionKind == RES_KIND_LPI;
    const int first = lpi ? RES_LPI_USER1 : RES_DPI_USER1;
    // The three user codes of the job's current kind (dpi or lpi) are turned into owner-drawn
    // items with no text; UI_MenuItemText supplies what they show.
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
  // The button gets the line-art list or the full list according to the job's mode, even when the
  // unit does not change.
  SetMenuOf(res, job->scanMode == MODE_LINEART || job->scanMode == MODE_HALFTONE ? g_lineArtDpiMenu : g_dpiMenu);
  HWND unit = MenuButton(kBtnUnit);
  // Only a unit that differs from the button's selection (or a missing button) unchecks the old
  // item, stores the kind and sends the current resolution through the dispatcher again, so
  // Resolution re-applies it for the new unit.
  if (!unit || GetWindowLongA(unit, kLongExtra) != id) {
    if (res && before)
      CheckMenuItem(before, static_cast<UINT>(GetWindowLongA(res, kLongExtra)), MF_BYCOMMAND | MF_UNCHECKED);
    SetValueInt(kValResolutionKind, id);
    UI_OnCommand(ValueInt(kValResolution));
    if (ValueInt(kValUnit) == CMD_UNIT_PIXEL) {
      // Value 7206 packs the output width (low half) and height (high half).
      const DWORD packed = static_cast<DWORD>(ValueInt(kValOutputDpi));
      // In pixel units, each ruler gets message 1027 with the pixel unit and its half of the
      // packed value.
      if (g_uiHandles.xRuler) SendMessageA(g_uiHandles.xRuler, 1027, CMD_UNIT_PIXEL, LOWORD(packed));
      if (g_uiHandles.yRuler) SendMessageA(g_uiHandles.yRuler, 1027, CMD_UNIT_PIXEL, HIWORD(packed));
    }
  }
  UI_UpdateLensResolutionItems();
  SelectOn(kBtnUnit, id);
}

void Printer(int id) {
  ScanJob* job = CurrentJob();
  // "None" applies only to the RGB printer and does nothing when it is already 0.
  if (id == CMD_PRINTER_NONE) {
    if (g_rgbPrinter == 0) return;
    g_rgbPrinter = 0;
    WritePrivateProfileStringA("NVK", "NVK_RGB", "0", CFG_WORKING_FILE);
  } else {
    // Ids 2302 to 2499 reach this branch. The number is stored for CMYK when the job scans CMYK,
    // and for RGB otherwise. Choosing the printer already in use returns before anything is
    // rebuilt.
    const int k = id - CMD_PRINTER_BASE;
    const bool cmyk = job && job->scanMode == MODE_CMYK;
    int& number = cmyk ? g_cmykPrinter : g_rgbPrinter;
    if (number == k) return;
    number = k;
    char text[16];
    snprintf(text, sizeof text, "%u", static_cast<unsigned>(k));
    WritePrivateProfileStringA("NVK", cmyk ? "NVK_CMYK" : "NVK_RGB", text, CFG_WORKING_FILE);
  }
  // The match state is set to 0x2000 while the CMYK preview is freed and is then set back to 0,
  // before the tone is rebuilt.
  SetValueInt(kValMatchDeviceState, 0x2000);
  Dib_FreeCmykPreview();
  SetValueInt(kValMatchDeviceState, 0);
  UI_RebuildToneAndRedraw(0);
  SelectOn(kBtnPrinter, id);
}

// An image-area command (the document type a preset file names).
bool IsImageArea(int id) { return (id >= AREA_LETTER && id <= AREA_B6) || id == AREA_CUSTOM; }

void PresetSlot(int k, int selected) {
  // The slot is stored before the dispatch, so an image-area command dispatched from here already
  // sees the new slot.
  g_presetSlot = k;
  const int area = Cfg_ReadPresetDocumentType(k, "nDocumentType");
  // The file names the image area; any other number (another slot command
  // among them, which would come back here) is not dispatched.
  if (IsImageArea(area)) UI_OnCommand(area);
  // The settings are loaded after the area, so a value in the file wins over what the area command
  // set.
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
  // The x formula centres the window together with a fixed extra width. For example, a 1024-pixel
  // screen and a 400-pixel window give (1024 + 166 - 400 - 423) / 2 = 183. Below 800 by 600 both
  // coordinates move 5 pixels up and left. The container, 254 wide and as tall as the window, is
  // placed only while it has no parent.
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
  // The container starts one pixel right of the window and fills the rest of the full-screen area.
  // For example, a window right edge of 500 on a 1024 full-screen width gives 523.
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
  // Slots outside 1 to 4 read from file 5, the same slot rule as SaveSettingAs.
  snprintf(path, sizeof path, "%s\\kvnew0%d.ini", windows, slot >= 1 && slot <= 4 ? slot : 5);
  char text[32] = "";
  GetPrivateProfileStringA("system", key, "UNKNOWN", text, sizeof text, path);
  // A missing key leaves "UNKNOWN", which atoi turns into 0; IsImageArea then rejects it.
  const int number = atoi(text);
  char trace[96];
  snprintf(trace, sizeof trace, "---------%s, ***** %d\n\n", text, number);
  OutputDebugStringA(trace);
  return number;
}

int UI_CheckScaleLimit(void) {
  ScanJob* job = CurrentJob();
  // Without a job, or at 100 %, the check passes without asking the dialog code. An unknown scale
  // id is checked as 100 %.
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
      // The frame's size in bed units is divided by kBedUnitsPerInch to get inches. For example, a
      // frame two kBedUnitsPerInch wide is 2 inches, and that size converts the custom scale to a
      // percent.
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
  // Over the limit, the function beeps, shows device message 51, switches back to 100 % through
  // the dispatcher and returns 0.
  MessageBeep(0xFFFFFFFF);
  Dev_ShowMessage(51);
  UI_OnCommand(SCALE_100);
  return 0;
}

namespace {

// A modal step of the window: the busy cursor around it.
template <int (*step)()>
void WhileBusy(int) {
  Busy(true);
  step();
  Busy(false);
}

// ---- settings files and presets ----

void LoadSettings(int) {
  Busy(true);
  // On success, UI_ReloadSettings ends the busy state; otherwise it is ended here.
  if (Cfg_LoadDialog())
    UI_ReloadSettings();
  else
    Busy(false);
}

void SaveSettings(int) { Cfg_Save(&g_settings); }
void SaveSettingsAs(int) { Cfg_SaveAsDialog(&g_settings); }

void LoadPreset(int) {
  Cfg_LoadPreset(&g_settings, 1);
  UI_ReloadSettings();
}

void SavePreset(int) {
  Busy(true);
  Cfg_SavePreset(&g_settings, 1);
  Busy(false);
}

void LoadDefaults(int) {
  Cfg_LoadDefaults(&g_settings);
  UI_ReloadSettings();
}

// Command 2261 to 2265 gives slot 1 to 5. For example, 2263 gives slot 3.
void PresetSlotCommand(int id) { PresetSlot(id - 2260, id); }
// Reloads slot 1 and shows it as CMD_PRESET1.
void PresetOneAgain(int) { PresetSlot(1, CMD_PRESET1); }

// ---- the job and its frames ----

void HighBitDepth(int) {
  ScanJob* job = CurrentJob();
  if (!job) return;
  job->highBitDepth = !job->highBitDepth;
  if (HMENU settings = MenuOf(MenuButton(kBtnSettings)))
    CheckMenuItem(settings, CMD_HIGH_BIT_DEPTH, MF_BYCOMMAND | (job->highBitDepth ? MF_CHECKED : MF_UNCHECKED));
  UI_RefreshControls();
  UI_RebuildToneAndRedraw(0);
}

void Unit(int id) { SetValueInt(kValUnit, id); }

void NewFrame(int) {
  Busy(true);
  // A new job whose dialog returns 2 is deleted again straight away.
  if (Job_New(0) && Dlg_ShowNewFrame() == 2) Job_DeleteCurrent();
  Busy(false);
}

void DeleteFrame(int) { Job_DeleteCurrent(); }

void DuplicateFrame(int) {
  JobList_Open();
  // A single run becomes a multiple run before the copy is made, so the list holds both jobs.
  if (ValueInt(kValJobRunMode) == RUN_SINGLE) SetValueInt(kValJobRunMode, RUN_MULTIPLE);
  Job_New(0);
}

void RenameFrame(int) {
  Busy(true);
  if (ScanJob* job = CurrentJob(); job && JobList_SaveAsDialog(g_jobListWnd, job)) JobList_Refresh(1);
  Busy(false);
}

// ---- help, information and the windows ----

void Help(int) {
  char file[80];
  UI_HelpFilePath(file, sizeof file);
  WinHelpA(GetFocus(), file, HELP_CONTENTS, 0);
}

// Flips the ruler value between 0 and 1.
void ShowRuler(int) { SetValueInt(kValShowRuler, !ValueInt(kValShowRuler)); }
void About(int) { UI_ShowAbout(g_uiHandles.mainWnd); }
// Menu and key commands go through the button action, so they run the same checks as a click.
void Prescan(int) { UI_DoAction(kActButton, kButtonPrescan, g_uiHandles.buttons[kButtonPrescan].wnd); }
void Scan(int) { UI_DoAction(kActButton, kButtonScan, g_uiHandles.buttons[kButtonScan].wnd); }
void ShowScanControl(int) { ToggleIconic(g_uiHandles.mainWnd); }
void ShowJobList(int) { ToggleIconic(g_jobListWnd); }

void FocusScanControl(int) {
  if (g_uiHandles.mainWnd) SetFocus(g_uiHandles.mainWnd);
}

void FocusJobList(int) {
  if (g_jobListWnd) SetFocus(g_jobListWnd);
}

void NormalSize(int) { ArrangeCentred(); }
void MaxSize(int) { ArrangeFull(); }
void ScannerSetup(int) { ReopenScanner(); }

// ---- the popups' choices ----

void CustomResolutionCommand(int) { CustomResolution(); }

void CustomScale(int) {
  Busy(true);
  // The scale becomes custom only when the dialog returns true. Descreen is re-evaluated either
  // way.
  if (Dlg_ShowScale()) {
    SetValueInt(kValScaleId, SCALE_CUSTOM);
    SelectOn(kBtnScale, SCALE_CUSTOM);
  }
  Enable(MenuButton(kBtnDescreen), UI_CheckDescreenAllowed() != 0);
  Busy(false);
}

void Rotate(int id) {
  // The rotation is the id's distance from ROTATE_NONE; both mirrors are kept.
  UIValue_SetOrientation(id - ROTATE_NONE, UIValue_GetOrientation().flipHorizontal,
                         UIValue_GetOrientation().flipVertical);
  SelectOn(kBtnFlip, id);
  SetCheckBox(g_uiHandles.toggles[0].wnd, ValueInt(kValRotateFlip));
}

void CustomArea(int) {
  SetValueInt(kValDocumentType, AREA_CUSTOM);
  SelectOn(kBtnArea, AREA_CUSTOM);
}

void PreviewSize(int id) {
  SetValueInt(kValPreviewSize, id);
  // Choosing a preset size also sets the preview alignment value to 1.
  SetValueInt(kValPreviewAlign, 1);
  Dlg_SetPreviewSize(id);
}

void CustomPreview(int) {
  // The size value becomes custom before the dialog runs, even if it is then cancelled.
  SetValueInt(kValPreviewSize, CMD_PREVIEW_CUSTOM);
  Busy(true);
  Dlg_ShowCustomPreview();
  Busy(false);
}

void Descreen(int id) {
  SetValueInt(kValDescreen, id);
  SelectOn(kBtnDescreen, id);
}

void Filter(int id) {
  SetValueInt(kValFilter, id);
  SelectOn(kBtnFilter, id);
}

void Scale(int id) {
  SetValueInt(kValScaleId, id);
  SelectOn(kBtnScale, id);
  Enable(MenuButton(kBtnDescreen), UI_CheckDescreenAllowed() != 0);
}

void ImageArea(int id) {
  SetValueInt(kValDocumentType, id);
  // The paper size index counts from AREA_LETTER; AREA_LETTER itself gives 0.
  Pvw_SetPaperSize(id - AREA_LETTER);
  SelectOn(kBtnArea, id);
}

// A command id or a run of them (first..last) and what it does. The table
// is searched from the top: the single commands come before the runs that
// would hold some of them (RES_DPI_CUSTOM, SCALE_CUSTOM, AREA_CUSTOM).
struct Command {
  // An inclusive range of command ids.
  int first, last;
  void (*handle)(int id);
};

// Builds a row that covers a single id.
constexpr Command One(int id, void (*handle)(int)) { return {id, id, handle}; }

// The first row whose range holds the id wins, so the rows must stay in this order. The printer
// range is the last row.
const Command kCommands[] = {
    One(CMD_LOAD_SETTINGS, LoadSettings),
    One(CMD_SAVE_SETTINGS, SaveSettings),
    One(CMD_SAVE_SETTINGS_AS, SaveSettingsAs),
    One(CMD_LOAD_PRESET, LoadPreset),
    One(CMD_SAVE_PRESET, SavePreset),
    One(CMD_LOAD_DEFAULTS, LoadDefaults),
    One(CMD_HIGH_BIT_DEPTH, HighBitDepth),
    One(CMD_UNIT_INCH, Unit),
    One(CMD_UNIT_CM, Unit),
    One(CMD_UNIT_MM, Unit),
    One(CMD_UNIT_PIXEL, Unit),
    One(CMD_UNIT_PICA, Unit),
    One(CMD_UNIT_POINT, Unit),
    One(CMD_FRAME_NEW, NewFrame),
    One(CMD_FRAME_DELETE, DeleteFrame),
    One(CMD_FRAME_DUPLICATE, DuplicateFrame),
    One(CMD_FRAME_RENAME, RenameFrame),
    One(CMD_HELP, Help),
    One(CMD_SCANNER_INFO, WhileBusy<Dlg_ShowScannerInfo>),
    One(CMD_SHOW_RULER, ShowRuler),
    One(CMD_ABOUT, About),
    One(CMD_PRESCAN, Prescan),
    One(CMD_KEY_PRESCAN, Prescan),
    One(CMD_SCAN, Scan),
    One(CMD_KEY_SCAN_JOB, Scan),
    One(CMD_KEY_SCAN, Scan),
    One(CMD_SHOW_SCAN_CONTROL, ShowScanControl),
    One(CMD_SHOW_JOB_LIST, ShowJobList),
    One(CMD_FOCUS_SCAN_CONTROL, FocusScanControl),
    One(CMD_FOCUS_JOB_LIST, FocusJobList),
    One(RES_DPI_CUSTOM, CustomResolutionCommand),
    One(RES_LPI_CUSTOM, CustomResolutionCommand),
    One(RES_KIND_DPI, ResolutionUnit),
    One(RES_KIND_LPI, ResolutionUnit),
    One(SCALE_CUSTOM, CustomScale),
    One(ROTATE_NONE, Rotate),
    One(ROTATE_90, Rotate),
    One(ROTATE_180, Rotate),
    One(ROTATE_270, Rotate),
    One(CMD_PRESET1, PresetSlotCommand),
    One(CMD_PRESET2, PresetSlotCommand),
    One(CMD_PRESET3, PresetSlotCommand),
    One(CMD_PRESET4, PresetSlotCommand),
    One(CMD_PRESET5, PresetSlotCommand),
    One(CMD_PRESET1_AGAIN, PresetOneAgain),
    One(AREA_CUSTOM, CustomArea),
    One(CMD_MONITOR_GAMMA, WhileBusy<Dlg_ShowMonitorGamma>),
    One(CMD_SCANNER_SETUP, ScannerSetup),
    One(CMD_PREVIEW_3X5, PreviewSize),
    One(CMD_PREVIEW_4X5, PreviewSize),
    One(CMD_PREVIEW_6X7, PreviewSize),
    One(CMD_PREVIEW_LETTER, PreviewSize),
    One(CMD_PREVIEW_LEGAL, PreviewSize),
    One(CMD_PREVIEW_MAX, PreviewSize),
    One(CMD_PREVIEW_CUSTOM, CustomPreview),
    One(CMD_PREFERENCES, WhileBusy<Dlg_ShowPreference>),
    One(CMD_NORMAL_SIZE, NormalSize),
    One(CMD_MAX_SIZE, MaxSize),
    // The popups' runs.
    One(MODE_RGB, ScanMode),
    One(MODE_GRAY, ScanMode),
    One(MODE_LINEART, ScanMode),
    {MODE_256COLOR, MODE_FAX_FINE, ScanMode},
    {SRC_REFLECTIVE, SRC_SLIDE_TRAY, Source},
    One(SRC_NEGATIVE_DEFAULT, Source),
    {SRC_NEGATIVE_AGFA, SRC_NEGATIVE_KONICA, Source},
    {RES_DPI_1400, RES_DPI_75, Resolution},
    {RES_DPI_USER1, RES_DPI_USER3, Resolution},
    {RES_DPI_1600, RES_DPI_10000, Resolution},
    {RES_LPI_600, RES_LPI_55, Resolution},
    {RES_LPI_USER1, RES_LPI_USER3, Resolution},
    {DESCREEN_NONE, DESCREEN_NEWSPAPER, Descreen},
    {DESCREEN_USER1, DESCREEN_USER3, Descreen},
    {FILTER_NONE, FILTER_BLUR_MORE, Filter},
    {FILTER_USM_HIGH, FILTER_USM_LOW, Filter},
    {SCALE_400, SCALE_25, Scale},
    {AREA_LETTER, AREA_B6, ImageArea},
    One(CMD_PRINTER_NONE, Printer),
    {2302, 2499, Printer},
};

}  // namespace

int UI_OnCommand(int id) {
  // Any help tip is cleared before each command. An id found in no row is ignored, and 1 is
  // returned either way. Handlers may call this function again, for example Source with
  // CMD_PREVIEW_MAX, or ResolutionUnit with the current resolution.
  UI_TrackHelpTip(nullptr);
  for (const Command& c : kCommands)
    if (id >= c.first && id <= c.last) {
      c.handle(id);
      break;
    }
  return 1;
}

// Lets other files change a popup's selection without reaching the dispatcher's internals.
void UI_SelectOn(int menuButton, int id) { SelectOn(menuButton, id); }
