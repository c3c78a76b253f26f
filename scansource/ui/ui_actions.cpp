// The action dispatcher: what each control of the scan window does when the
// user operates it.
#include <stdio.h>

#include <initializer_list>

#include "window_seam.h"
#include "command_ids.h"
#include "ui_actions.h"
#include "ui_dialogs.h"
#include "ui_preview.h"
#include "value_access.h"
#include "ui_windows.h"
#include "uivalue.h"
#include "value_ids.h"
#include "text_ids.h"

namespace {

// Looks up a button's window by its kind, which indexes g_uiHandles.buttons directly.
HWND Button(int kind) { return g_uiHandles.buttons[kind].wnd; }

// Loads the body and caption through Loc_GetString into fixed buffers of 256 and 64 characters,
// then shows the box owned by `owner`. It returns the MessageBoxA button id, which Scan compares
// with IDNO.
int Message(HWND owner, int text, int caption, UINT style) {
  char body[256] = "", title[64] = "";
  Loc_GetString(text, body, sizeof body);
  Loc_GetString(caption, title, sizeof title);
  return MessageBoxA(owner, body, title, style);
}

// True only when there is a current job, its source is the feeder, and Dev_IsPaperInFeeder reports
// no paper for the device handle read from kValDeviceHandle. No job, or any other source, gives
// false, so prescan and scan go ahead.
bool FeederWithoutPaper() {
  ScanJob* job = CurrentJob();
  if (!job || job->source != SRC_FEEDER) return false;
  int handle = 0;
  UIValue_Get(kValDeviceHandle, &handle);
  DevStatus status{};
  return !Dev_IsPaperInFeeder(static_cast<uint32_t>(handle), &status);
}

// Stores the state in the control's kLongState slot and invalidates it so it repaints with the new
// state. A null window is ignored.
void SetCheckState(HWND wnd, int state, BOOL erase) {
  if (!wnd) return;
  SetWindowLongA(wnd, kLongState, state);
  InvalidateRect(wnd, nullptr, erase);
}

// The preview is taken with rotation off (Scan turns it on). The feeder check comes before
// anything else changes, so a missing sheet leaves the previews, the buttons and the busy state as
// they were.
void Prescan() {
  UIValue_SetApplyRotation(0);
  if (FeederWithoutPaper()) {
    Message(g_uiHandles.mainWnd, kTxtMsgADFNotReady, kTxtMsgWarning, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Throws away every queued keyboard message, so keys pressed before the prescan are not handled
  // once it has run.
  MSG m;
  while (PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
  }
  Dib_FreePreviews(0);
  UI_RebuildToneAndRedraw(1);
  UI_SetBusy(1);
  // Both buttons are disabled during the transfer so that neither run can be started again while
  // the prescan is in progress.
  EnableWindow(Button(kButtonPrescan), FALSE);
  EnableWindow(Button(kButtonScan), FALSE);
  Dev_SetRunKind(kRunPrescan);
  // Only a successful preview transfer marks the prescan as done. The match-state trim and the
  // automatic adjustment further need a preview DIB to exist.
  if (Xfer_PreviewScan()) {
    int made = 1;
    UIValue_Set(kValPrescanDone, &made);
    if (PreviewDib()) {
      int match = 0;
      UIValue_Get(kValMatchDeviceState, &match);
      // Of the match state only bit 0x2000 is kept, and only when it was set. For example, 0x2003
      // becomes 0x2000, while 0x0003 stays as it is.
      if (match & 0x2000) {
        match = 0x2000;
        UIValue_Set(kValMatchDeviceState, &match);
      }
      ScanJob* job = CurrentJob();
      if (job && job->autoAdjust) Enh_AutoAdjustFromPrescan(&job->frame);
    }
  }
  // The buttons come back and the busy state ends whether or not the transfer succeeded.
  EnableWindow(Button(kButtonPrescan), TRUE);
  EnableWindow(Button(kButtonScan), TRUE);
  UI_SetBusy(0);
  UI_RebuildToneAndRedraw(1);
  Pvw_UpdateMagnifier();
}

void Scan() {
  // The final scan applies the rotation, unlike Prescan. The wait cursor is set before the checks
  // below.
  UIValue_SetApplyRotation(1);
  SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  if (FeederWithoutPaper()) {
    Message(g_uiHandles.mainWnd, kTxtMsgADFNotReady, kTxtMsgError, MB_OK | MB_ICONHAND);
    return;
  }
  // Every file job of the list counts, not only those from the current job on.
  if (Job_FindDriveWithoutSpace(g_jobList) && Message(g_uiHandles.mainWnd, kTxtMsgNoSpaceToSave, kTxtMsgWarning,
                                                      MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDNO)
    return;
  // With the keep-setting flag on, the settings are also written to the working file. The
  // preferences are saved in every case that gets this far.
  int keep = 0;
  UIValue_Get(kValKeepSetting, &keep);
  if (keep) Cfg_SaveFile(CFG_WORKING_FILE, 0, &g_settings);
  Cfg_SavePreferences();
  if (GetPrivateProfileIntA("Debug", "TestTime", 0, CFG_WORKING_FILE)) MessageBeep(0);
  Xfer_RunJobs(1);
}

// Save As keeps the settings in the chosen slot (the fifth when none of the
// first four is chosen) under the name the user gives it; the Saved Setting
// popup then shows that slot, by its name. A cancelled name saves nothing.
void SaveSettingAs() {
  // A slot of 1 to 4 is kept; 0, 5 or any other value becomes 5. For example, g_presetSlot 3 saves
  // to slot 3, and 0 saves to slot 5.
  const int slot = g_presetSlot >= 1 && g_presetSlot <= 4 ? g_presetSlot : 5;
  char name[64] = "";
  if (!Dlg_ShowSaveSetting(slot, name, sizeof name)) return;
  // When the save fails, g_presetSlot and the popup keep their old values.
  if (!Cfg_SaveNamedPreset(&g_settings, slot, name)) return;
  g_presetSlot = slot;
  // Menu button 12 is the slot popup (kBtnSlot in the command dispatcher), and the command id is
  // counted from CMD_PRESET1. For example, slot 5 selects CMD_PRESET1 + 4.
  UI_SelectOn(12, CMD_PRESET1 + slot - 1);
}

// The quick-adjust fields show channel c of the current job.
void ShowChannel(int kind) {
  HWND main = g_uiHandles.mainWnd;
  if (main) {
    // A fixed rectangle of the main window is invalidated and repainted at once, before the
    // channel value changes.
    RECT r{270, 189, 300, 245};
    InvalidateRect(main, &r, TRUE);
    UpdateWindow(main);
  }
  // The stored channel is the button kind itself, not the 0 to 3 index that c holds below.
  int channel = kind;
  UIValue_Set(kValChannel, &channel);
  OutputDebugStringA("Color Channel...\n");
  ScanJob* job = CurrentJob();
  if (!job) return;
  // The kinds run from kButtonMaster to kButtonBlue, so master gives index 0 and blue gives 3.
  const int c = kind - kButtonMaster;
  // The three quick-edit rows show, in order: brightness in line art (highlight otherwise),
  // shadow, and gamma of channel c.
  const int values[3] = {UI_IsLineArt() ? job->brightness : job->highlight[c], job->shadow[c], job->gamma[c]};
  for (int i = 0; i < 3; ++i) {
    QuickEditEntry& q = g_uiHandles.quickEdits[i];
    if (q.slider) Ctl_SetValue(q.slider, values[i], 1);
    // UI_UpdateQuickEdit runs for every row, even when its slider handle is null.
    UI_UpdateQuickEdit(q.slider);
  }
}

// The resolution codes that allow no scale above a given one.
bool CodeIn(int code, std::initializer_list<int> codes) {
  // A linear search; an empty list gives false.
  for (int c : codes)
    if (c == code) return true;
  return false;
}

// Gives the next scale id, or 0 for no step. The ids run from SCALE_400 down to SCALE_25, so
// shrinking is id + 1, and SCALE_25 or any id outside that run gives 0. Growing steps 25, 50, 100,
// 150, 200, 250, 400, but each step above 100 is refused at the listed resolutions. For example,
// SCALE_150 at RES_DPI_3000 gives 0, while at a resolution outside the list it gives SCALE_200.
// SCALE_400 gives 0.
int NextScale(int id, bool larger) {
  if (!larger) return id >= SCALE_400 && id < SCALE_25 ? id + 1 : 0;
  int code = 0;
  UIValue_Get(kValResolution, &code);
  switch (id) {
    case SCALE_25: return SCALE_50;
    case SCALE_50: return SCALE_100;
    case SCALE_100: return CodeIn(code, {RES_DPI_3600, RES_DPI_4200, RES_DPI_4800}) ? 0 : SCALE_150;
    case SCALE_150: return CodeIn(code, {RES_DPI_3000, RES_DPI_3600, RES_DPI_4200, RES_DPI_4800}) ? 0 : SCALE_200;
    case SCALE_200:
      return CodeIn(code, {RES_DPI_2400, RES_DPI_3000, RES_DPI_3600, RES_DPI_4200, RES_DPI_4800}) ? 0 : SCALE_250;
    case SCALE_250:
      return CodeIn(code,
                    {RES_DPI_1400, RES_DPI_1800, RES_DPI_2400, RES_DPI_3000, RES_DPI_3600, RES_DPI_4200, RES_DPI_4800})
                 ? 0
                 : SCALE_400;
    default: return 0;
  }
}

// The flip-and-rotation toggle shows the orientation code in force.
void ShowOrientationCode() {
  int state = 0;
  UIValue_Get(kValRotateFlip, &state);
  // Toggle 0 is the flip-and-rotation toggle, and it is repainted with erase.
  SetCheckState(g_uiHandles.toggles[0].wnd, state, TRUE);
}

// Returns 1 for every kind it knows, even when the action does nothing, and 0 for any other kind;
// UI_DoAction passes that value on.
int ButtonAction(int kind) {
  switch (kind) {
    case kButtonPrescan: Prescan(); return 1;
    case kButtonScan: Scan(); return 1;
    case kButtonClose:
      // WM_CLOSE is posted rather than sent, so the window closes only after this handler has
      // returned.
      if (g_uiHandles.mainWnd) PostMessageA(g_uiHandles.mainWnd, WM_CLOSE, 0, 0);
      return 1;
    case kButtonMaster:
    case kButtonRed:
    case kButtonGreen:
    case kButtonBlue: ShowChannel(kind); return 1;
    case kButtonDeleteSetting: {
      // The slot is read before the reset. With a slot of 1 to 5, that preset file is overwritten
      // with the reset settings and its SettingVer is set to "0". With slot 0, only the current
      // settings are reset.
      const int slot = g_presetSlot;
      Cfg_ResetCurrent(&g_settings);
      UI_ReloadSettings();
      if (slot >= 1 && slot <= 5) {
        Cfg_SavePreset(&g_settings, slot);
        WritePrivateProfileStringA("Zentro", "SettingVer", "0", Cfg_PresetFile(slot));
      }
      return 1;
    }
    case kButtonDefaults:
      Cfg_LoadDefaults(&g_settings);
      {
        // The zoom is written back unchanged, so kValZoomPercent's setter runs with the value the
        // defaults left.
        int zoom = ValueInt(kValZoomPercent);
        UIValue_Set(kValZoomPercent, &zoom);
      }
      UI_ShowPanelControls();
      UI_ReloadSettings();
      return 1;
    case kButtonAdvanced:
      UI_SetBusy(1);
      Enh_ShowDialog(kButtonAdvanced);  // no page of its own: the first
      UI_SetBusy(0);
      return 1;
    case kButtonVFlipOff:
      // Each flip button keeps the rotation and the other mirror, and sets only its own mirror.
      // The flip buttons and the toggle are then shown again to match.
      UIValue_SetOrientation(UIValue_GetOrientation().rotation, UIValue_GetOrientation().flipHorizontal, 0);
      UI_ShowFlipButtons();
      ShowOrientationCode();
      return 1;
    case kButtonVFlipOn:
      UIValue_SetOrientation(UIValue_GetOrientation().rotation, UIValue_GetOrientation().flipHorizontal, 1);
      UI_ShowFlipButtons();
      ShowOrientationCode();
      return 1;
    case kButtonHFlipOff:
      UIValue_SetOrientation(UIValue_GetOrientation().rotation, 0, UIValue_GetOrientation().flipVertical);
      UI_ShowFlipButtons();
      ShowOrientationCode();
      return 1;
    case kButtonHFlipOn:
      UIValue_SetOrientation(UIValue_GetOrientation().rotation, 1, UIValue_GetOrientation().flipVertical);
      UI_ShowFlipButtons();
      ShowOrientationCode();
      return 1;
    case kButtonWeb: UI_OpenWebPage(); return 1;
    case kButtonSaveSetting: SaveSettingAs(); return 1;
    case kButtonCustomUnit: Dlg_ShowCustomUnit(); return 1;
    case kButtonHelp: {
      char file[80];
      UI_HelpFilePath(file, sizeof file);
      WinHelpA(GetFocus(), file, HELP_CONTENTS, 0);
      return 1;
    }
    case kButtonScaleDown:
    case kButtonScaleUp: {
      ScanJob* job = CurrentJob();
      // In line art, or without a job, the press is taken as handled but nothing changes.
      if (!job || UI_IsLineArt()) return 1;
      const int next = NextScale(job->scaleId, kind == kButtonScaleUp);
      // The next scale goes through the command dispatcher, so its Scale handler updates the
      // value, the popup and descreen.
      if (next) UI_OnCommand(next);
      return 1;
    }
    default: return 0;
  }
}

// Kind 0 is brightness in line art and highlight otherwise, kind 1 is shadow, and kind 2 is gamma,
// all for the channel UI_ToneChannel gives. Highlight is kept at least one above shadow, and
// shadow at least one below highlight. For example, with shadow 40, a highlight slider at 30
// stores 41. Only the job value is clamped here.
void SliderAction(int kind, HWND slider) {
  ScanJob* job = CurrentJob();
  if (!job || !slider) return;
  const int v = Ctl_GetValue(slider);
  const int c = UI_ToneChannel();
  const bool lineArt = UI_IsLineArt() != 0;
  if (kind == 0 && lineArt)
    job->brightness = v;
  else if (kind == 0)
    job->highlight[c] = v > job->shadow[c] + 1 ? v : job->shadow[c] + 1;
  else if (kind == 1)
    job->shadow[c] = v < job->highlight[c] - 1 ? v : job->highlight[c] - 1;
  else if (kind == 2)
    job->gamma[c] = v;
  UI_RebuildToneAndRedraw(0);
  // A manual change outside line art turns automatic adjustment off and unchecks box 0, the box
  // UI_DoAction reads for it.
  if (job->autoAdjust && !lineArt) {
    job->autoAdjust = 0;
    SetCheckState(g_uiHandles.checkBoxes[0].wnd, 0, FALSE);
  }
  int match = 0;
  UIValue_Get(kValColorMatch, &match);
  // With colour matching on, a warning is shown, then Job_ResetTone runs on g_settings and the
  // controls are refreshed, so they show whatever tone the reset leaves.
  if (match) {
    Message(GetFocus(), kTxtMsgResetMatchSetting, kTxtMsgWarning, MB_OK);
    Job_ResetTone(&g_settings);
    UI_RefreshControls();
  }
}

}  // namespace

// The settings reloaded after a reset: zoom, frame tool, controls, frame.
void UI_ReloadSettings(void) {
  int zoom = ValueInt(kValZoomPercent);
  UIValue_Set(kValZoomPercent, &zoom);
  // A press and release at (1,1) is sent to the frame tool. Because SendMessageA returns only
  // after the tool has handled both, the tool is selected before the controls are refreshed.
  if (HWND frameTool = g_uiHandles.tools[0].wnd) {
    SendMessageA(frameTool, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    SendMessageA(frameTool, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
  }
  UI_RefreshControls();
  Job_FitFrameToSource(0);
  UI_UpdateLensResolutionItems();
  // This ends the busy state that callers such as LoadSettings started before the reload.
  UI_SetBusy(0);
}

// Returns 1 for every known action type, even when it ignores the kind, and 0 for an unknown type.
// For buttons, it returns ButtonAction's result.
int UI_DoAction(int type, int kind, HWND control) {
  ScanJob* job = CurrentJob();
  switch (type) {
    case kActTool: {
      int mode = kind;
      UIValue_Set(kValToolMode, &mode);
      UI_SetToolCursor(kind);
      return 1;
    }
    case kActCheck:
      if (kind == 0 && job) {
        // The flag is read from the check box's kLongState. Without a control, the job keeps its
        // flag. Enh_StartAutoAdjust runs whether the box was just checked or unchecked.
        job->autoAdjust = control ? GetWindowLongA(control, kLongState) : job->autoAdjust;
        SetFocus(nullptr);
        Enh_StartAutoAdjust(&job->frame);
      }
      return 1;
    case kActQuickAdjust:
      // A kind outside 0 to 2 is ignored. A null control falls back to that row's quick-edit
      // slider.
      if (kind >= 0 && kind < 3) SliderAction(kind, control ? control : g_uiHandles.quickEdits[kind].slider);
      return 1;
    case kActButton: return ButtonAction(kind);
    case kActPopup:
    // Type 7 is accepted like these three types and does nothing.
    case 7:
    case kActFrameButton:
    case kActText: return 1;
    case kActPage:
      if (kind >= 0 && kind <= 3) {
        UI_SetBusy(1);
        Enh_ShowDialog(kind);
        UI_SetBusy(0);
      }
      return 1;
    case kActToggle:
      if (kind == 0) {
        UI_SetBusy(1);
        // Only a dialog result of 1 updates the rotation popup and the flip buttons. The toggle is
        // refreshed from kValRotateFlip even on cancel.
        if (Dlg_ShowRotateFlip() == 1) {
          // The dialog's choice came in as a rotation state and mirrors:
          // the rotation popup and the flip buttons show it too.
          UI_OnCommand(ROTATE_NONE + UIValue_GetOrientation().rotation);
          UI_ShowFlipButtons();
        }
        UI_SetBusy(0);
        ShowOrientationCode();
      } else if (kind == 1 && job) {
        job->invert = !job->invert;
        UI_RebuildToneAndRedraw(0);
      }
      return 1;
    default: return 0;
  }
}
