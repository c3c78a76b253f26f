// The quick-adjust fields, the tool cursor, the four control panels, the UI
// timer and the tone rebuild that follows a change of the tone values.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "window_seam.h"
#include "command_ids.h"
#include "ui_actions.h"
#include "value_access.h"
#include "ui_windows.h"
#include "uivalue.h"
#include "value_ids.h"
#include "text_ids.h"

// Drives the scan window's four control panels and its three quick-adjust fields. g_panelState
// picks which kPanels entry UI_ShowPanelControls shows after hiding the others, and per-panel
// rules then choose between real and look-alike buttons. A typed quick-adjust value goes through
// UI_ApplyQuickEditText, which clamps it into the current job's tone arrays, moves the slider and
// arms the UI timer. When that timer fires, UI_TimerProc rebuilds the tone tables, redraws the
// preview and rewrites each edit from its slider. The cursor, help path, web page and resolution
// menu helpers use the same handle block, g_uiHandles.
int g_panelState;
// Kept with the window, which resets it when it goes.
int g_lastScanMode;
// The colour-matching printers, mirrored in the working INI file; the
// window reads them back when it is built.
int g_rgbPrinter;
int g_cmykPrinter;
int g_presetSlot = 1;
// When zero, panel 0 shows the look-alike buttons in place of the scale arrows.
int g_scaleAllowed = 1;
// The last kind UI_SetToolCursor applied, so that asking for the same kind again loads nothing.
int g_toolCursorKind;

namespace {

void Show(HWND wnd, bool show) {
  if (!wnd) return;
  // Taken before ShowWindow, so the repaint below runs only when the control really goes from
  // shown to hidden.
  const bool wasShown = IsWindowVisible(wnd) != FALSE;
  ShowWindow(wnd, show ? SW_SHOW : SW_HIDE);
  // A panel control lies over the tab control: what it uncovers is the tab
  // control's to repaint, and at once, while the next panel's group boxes
  // (which leave their inside to what lies below) are not yet shown over it.
  HWND parent = GetParent(wnd);
  if (!show && wasShown && parent) {
    RECT r{};
    GetWindowRect(wnd, &r);
    // The window rectangle is in screen coordinates; mapping both corners as two POINTs turns it
    // into the parent's client coordinates that RedrawWindow expects.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    RedrawWindow(parent, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
}

void SetEditText(HWND edit, const char* text) {
  if (!edit) return;
  SetWindowTextA(edit, text);
  const int end = static_cast<int>(strlen(text));
  // Selecting an empty range at the end of the text leaves the caret after the last character.
  SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(end), end);
}

// How long after a typed quick-adjust value the tones are rebuilt, in ms,
// so that typing a number rebuilds them once.
constexpr int kQuickEditRebuildDelay = 1200;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The members of each control panel, by the arrays of the handle block.
struct PanelMembers {
  // Each index here is offset by 3 into menuButtons by ShowMembers.
  int popups[6];   // popup kinds, -1 ends
  int buttons[8];  // button kinds, -1 ends
  int texts[12];   // text kinds, -1 ends
  bool quickEdits;
  bool invertToggle;
};

// Indexed by g_panelState. Each list stops at its first -1, so a panel with no popups starts its
// list with -1.
const PanelMembers kPanels[4] = {
    {{1, 2, 3, 9, 10, -1},
     {kButtonDeleteSetting, kButtonSaveSetting, kButtonScaleDown, kButtonScaleUp, kButtonScaleDownLookAlike,
      kButtonScaleUpLookAlike, -1},
     {11, 12, 13, 14, 29, 30, 31, -1},
     false,
     false},
    {{-1},
     {kButtonMaster, kButtonRed, kButtonGreen, kButtonBlue, kButtonBlueLookAlike, kButtonRedLookAlike,
      kButtonGreenLookAlike, -1},
     {15, 21, 22, 23, 24, 25, 26, 27, 28, -1},
     true,
     false},
    {{4, 5, 8, -1},
     {kButtonVFlipOff, kButtonVFlipOn, kButtonHFlipOff, kButtonHFlipOn, -1},
     {16, 17, 32, 34, 35, 36, 37, 38, 39, -1},
     false,
     true},
    {{-1}, {kButtonWeb, kButtonAboutPicture, -1}, {43, -1}, false, false},
};

// The Advanced button and the look-alike beside it belong to panel 1 too; they are handled with
// the panel's own rules below.
void ShowMembers(const PanelMembers& p, bool show) {
  UIHandleBlock& b = g_uiHandles;
  for (int kind : p.popups) {
    if (kind < 0) break;
    Show(b.menuButtons[3 + kind].wnd, show);
  }
  for (int kind : p.buttons) {
    if (kind < 0) break;
    Show(b.buttons[kind].wnd, show);
  }
  for (int kind : p.texts) {
    if (kind < 0) break;
    Show(b.texts[kind].wnd, show);
  }
  if (p.quickEdits)
    for (QuickEditEntry& q : b.quickEdits) {
      Show(q.slider, show);
      Show(q.edit, show);
    }
  if (p.invertToggle) Show(b.toggles[1].wnd, show);
  // The test compares addresses, so it holds only for the kPanels[1] entry itself and not for an
  // equal copy.
  if (&p == &kPanels[1]) {
    Show(b.buttons[kButtonAdvanced].wnd, show);
    Show(b.buttons[kButtonLookAlike].wnd, show);
  }
}

}  // namespace

int UI_IsColourScanMode(int mode) {
  return mode == MODE_RGB || mode == MODE_CMYK || mode == MODE_256COLOR || mode == MODE_12BIT_COLOR;
}

// Channels 3 to 6 map to tone slots 0 to 3, so channel 4 gives slot 1. Any other channel, no job
// or a mode that isn't colour gives slot 0.
int UI_ToneChannel(void) {
  ScanJob* job = CurrentJob();
  if (!job || !UI_IsColourScanMode(job->scanMode)) return 0;
  const int channel = ValueInt(kValChannel);
  return channel >= 3 && channel <= 6 ? channel - 3 : 0;
}

int UI_SetToolCursor(int kind) {
  if (kind == g_toolCursorKind) return 1;
  HCURSOR cursor = nullptr;
  switch (kind) {
    case 0:
    case 1: cursor = LoadCursorA(nullptr, IDC_ARROW); break;
    case 2: cursor = Win_LoadCursor(MAKEINTRESOURCEA(771)); break;
    case 3: cursor = Win_LoadCursor(MAKEINTRESOURCEA(753)); break;
    case 4: cursor = Win_LoadCursor(MAKEINTRESOURCEA(755)); break;
    case 5: cursor = Win_LoadCursor(MAKEINTRESOURCEA(756)); break;
    case 6:
    case 8: cursor = Win_LoadCursor(MAKEINTRESOURCEA(754)); break;
    case 7: cursor = Win_LoadCursor(MAKEINTRESOURCEA(766)); break;
    // Any other kind is passed to SetCursor as the cursor handle itself.
    default: cursor = reinterpret_cast<HCURSOR>(static_cast<intptr_t>(kind)); break;
  }
  SetCursor(cursor);
  // Setting the class cursor as well keeps the preview from putting its own cursor back on later
  // mouse moves.
  if (g_uiHandles.preview) Win_SetClassCursor(g_uiHandles.preview, cursor);
  g_toolCursorKind = kind;
  return 1;
}

int UI_RebuildToneAndRedraw(int erase) {
  Img_UpdateDisplayPalette();
  // The palette is updated before the tables are built, and the preview is invalidated last, so
  // that it redraws with both.
  Img_BuildToneTables(256, Img_ToneFlagsForScan(1), 1);
  Pvw_Invalidate(1, erase);
  return 1;
}

// Edits that are not one of the three quick-adjust fields are ignored and return 1.
int UI_OnQuickEditChange(HWND edit) {
  if (!edit) return 1;
  for (int i = 0; i < 3; ++i)
    if (g_uiHandles.quickEdits[i].edit == edit) return UI_ApplyQuickEditText(edit, i);
  return 1;
}

int UI_ApplyQuickEditText(HWND edit, int index) {
  if (index < 0 || index >= 3) return 1;
  char text[10] = "";
  GetWindowTextA(edit, text, sizeof text);
  char filtered[32];
  snprintf(filtered, sizeof filtered, "%s", text);
  // On a failed filter the edit gets the filtered text back, with the old selection restored, and
  // the call returns 0 without touching the job.
  if (!Txt_FilterNumeric(filtered, index < 2)) {
    MessageBeep(0);
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    SetWindowTextA(edit, filtered);
    SendMessageA(edit, EM_SETSEL, start, static_cast<LPARAM>(end));
    return 0;
  }
  // Fields 0 and 1 take integers. Field 2 stores gamma times 100, rounded, so typing 1.25 gives
  // 125.
  const int number = index < 2 ? atoi(filtered) : static_cast<int>(atof(filtered) * 100 + 0.5);
  HWND slider = g_uiHandles.quickEdits[index].slider;
  // A value that equals the slider's needs no rebuild, so the timer is not armed.
  if (slider && number == Ctl_GetValue(slider)) return 1;
  ScanJob* job = CurrentJob();
  if (!job) return 1;
  // Armed before the job changes; each new keystroke arms it again, so the rebuild waits for a
  // pause in typing.
  UI_SetTimer(kQuickEditRebuildDelay);
  const int c = UI_ToneChannel();
  int stored = number;
  if (index == 0 && UI_IsLineArt()) {
    // In line art, field 0 is brightness, from -2 to 2.
    stored = job->brightness = Clamp(number, -2, 2);
  } else if (index == 0) {
    stored = Clamp(number, 1, 255);
    // Highlight stays above shadow: with shadow 100, typing 50 stores 101.
    if (stored <= job->shadow[c]) stored = job->shadow[c] + 1;
    job->highlight[c] = stored;
  } else if (index == 1) {
    stored = Clamp(number, 0, 254);
    // Shadow stays below highlight: with highlight 200, typing 230 stores 199.
    if (stored >= job->highlight[c]) stored = job->highlight[c] - 1;
    job->shadow[c] = stored;
  } else {
    // 10 to 1000 is 0.10 to 10.00 as the field shows it.
    stored = job->gamma[c] = Clamp(number, 10, 1000);
  }
  if (slider) Ctl_SetValue(slider, stored, 1);
  return 1;
}

// A quick-adjust value typed by hand replaces the automatic adjustment and
// the colour-matched tone values.
static void LeaveAutomaticTone(ScanJob* job, bool alsoWithoutAuto) {
  (void)alsoWithoutAuto;
  // Turning automatic adjustment off also clears the state of the first check box and repaints it,
  // so the box matches the job.
  if (job->autoAdjust) {
    job->autoAdjust = 0;
    if (HWND check = g_uiHandles.checkBoxes[0].wnd) {
      SetWindowLongA(check, kLongState, 0);
      InvalidateRect(check, nullptr, FALSE);
    }
  }
  int match = 0;
  UIValue_Get(kValColorMatch, &match);
  // With colour matching on, the user is warned, the tone values in g_settings are reset and every
  // control is refreshed.
  if (match) {
    char text[256] = "", caption[64] = "";
    Loc_GetString(kTxtMsgResetMatchSetting, text, sizeof text);
    Loc_GetString(kTxtMsgWarning, caption, sizeof caption);
    MessageBoxA(GetFocus(), text, caption, MB_OK);
    Job_ResetTone(&g_settings);
    UI_RefreshControls();
  }
}

int UI_OnQuickEditFocus(HWND edit) {
  // Acts only while this edit really has focus, it is one of the quick-adjust fields and a job
  // exists; it returns 1 only then.
  if (!edit || GetFocus() != edit) return 0;
  bool mine = false;
  for (QuickEditEntry& q : g_uiHandles.quickEdits) mine = mine || q.edit == edit;
  ScanJob* job = CurrentJob();
  if (!mine || !job) return 0;
  LeaveAutomaticTone(job, true);
  return 1;
}

int UI_UpdateQuickEdit(HWND slider) {
  if (!slider) return 1;
  for (int i = 0; i < 3; ++i) {
    if (g_uiHandles.quickEdits[i].slider != slider) continue;
    char text[32];
    const int value = Ctl_GetValue(slider);
    // The gamma slider holds hundredths, so 125 is written as "1.25".
    if (i == 2)
      snprintf(text, sizeof text, "%.2f", value * 0.01);
    else
      snprintf(text, sizeof text, "%d", value);
    SetEditText(g_uiHandles.quickEdits[i].edit, text);
  }
  return 1;
}

void CALLBACK UI_TimerProc(HWND, UINT msg, UINT_PTR, DWORD) {
  if (msg != WM_TIMER) return;
  // UI_SetTimer is called with -1 before the rebuild; the edits are then rewritten from the
  // sliders, which shows any value the clamps changed.
  UI_SetTimer(-1);
  UI_RebuildToneAndRedraw(0);
  for (QuickEditEntry& q : g_uiHandles.quickEdits) UI_UpdateQuickEdit(q.slider);
}

void UI_ShowFlipButtons(void) {
  // Acts only while panel 2 is up. For each axis, a flip value of 1 shows the Off button and
  // anything else shows the On button.
  if (g_panelState != 2) return;
  const UIHandleBlock& b = g_uiHandles;
  Show(b.buttons[kButtonVFlipOff].wnd, UIValue_GetOrientation().flipVertical == 1);
  Show(b.buttons[kButtonVFlipOn].wnd, UIValue_GetOrientation().flipVertical != 1);
  Show(b.buttons[kButtonHFlipOff].wnd, UIValue_GetOrientation().flipHorizontal == 1);
  Show(b.buttons[kButtonHFlipOn].wnd, UIValue_GetOrientation().flipHorizontal != 1);
}

void UI_ShowPanelControls(void) {
  if (g_panelState < 0 || g_panelState > 3) return;
  for (int p = 0; p < 4; ++p)
    if (p != g_panelState) ShowMembers(kPanels[p], false);
  ShowMembers(kPanels[g_panelState], true);

  UIHandleBlock& b = g_uiHandles;
  const bool lineArt = UI_IsLineArt() != 0;
  ScanJob* job = CurrentJob();
  const int mode = job ? job->scanMode : 0;
  switch (g_panelState) {
    case 0: {
      const bool arrows = !lineArt && g_scaleAllowed;
      Show(b.buttons[kButtonScaleDown].wnd, arrows);
      Show(b.buttons[kButtonScaleUp].wnd, arrows);
      Show(b.buttons[kButtonScaleDownLookAlike].wnd, !arrows);
      Show(b.buttons[kButtonScaleUpLookAlike].wnd, !arrows);
      break;
    }
    case 1: {
      // The colour channel buttons need the device's one-pass colour capability and a colour scan
      // mode; otherwise their look-alikes are shown.
      const bool colour = (Dev_Caps().colorBits & QX_COLOR_1PASS) && UI_IsColourScanMode(mode);
      for (int kind = kButtonRed; kind <= kButtonBlue; ++kind) Show(b.buttons[kind].wnd, colour);
      for (int kind = kButtonBlueLookAlike; kind <= kButtonGreenLookAlike; ++kind) Show(b.buttons[kind].wnd, !colour);
      for (int kind = 22; kind <= 24; ++kind)
        if (b.texts[kind].wnd) EnableWindow(b.texts[kind].wnd, colour);
      // Line art keeps the Advanced button as it was; the shadow and gamma
      // fields have no meaning there.
      if (lineArt) {
        Show(b.buttons[kButtonAdvanced].wnd, false);
        // Fields 1 and 2 are shadow and gamma; field 0 stays, as it holds brightness in line art.
        for (int i = 1; i < 3; ++i) Show(b.quickEdits[i].edit, false);
      }
      break;
    }
    case 2:
      // In line art all four flip buttons stay as ShowMembers left them.
      if (!lineArt) UI_ShowFlipButtons();
      break;
    default: break;
  }
}

void UI_HelpFilePath(char* out, int size) {
  char fallback[80];
  char windows[64] = "";
  GetWindowsDirectoryA(windows, sizeof windows);
  snprintf(fallback, sizeof fallback, "%s\\Zentro.hlp", windows);
  // The working INI file can name the help file; if it doesn't, the fallback path in the Windows
  // directory is used. The result is cut to size.
  GetPrivateProfileStringA("ZENTRO_TWAIN", "Help File", fallback, out, static_cast<DWORD>(size), CFG_WORKING_FILE);
}

void UI_OpenWebPage(void) {
  char address[64] = "";
  // If the localized address is missing or empty, a built-in address is used. Either one opens
  // with the shell's default handler.
  if (!Loc_GetString(kTxtTxtWeb, address, sizeof address) || !address[0])
    snprintf(address, sizeof address, "%s", "http://www.dornel.example/");
  ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWNORMAL);
}

void UI_UpdateLensResolutionItems(void) {
  HWND res = g_uiHandles.menuButtons[3 + 2].wnd;
  // The state long of the resolution popup button holds its menu handle.
  HMENU menu =
      res ? reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(static_cast<DWORD>(GetWindowLongA(res, kLongState))))
          : nullptr;
  if (!res || !menu) return;
  // With two or more lenses and a job that doesn't fit the high lens area, the three highest
  // resolutions are greyed. A current choice among them is first switched to 6400 through
  // UI_OnCommand.
  const bool grey = Dev_LensCount() >= 2 && !Job_FitsHighLensArea();
  const int items[] = {RES_DPI_7200, RES_DPI_8000, RES_DPI_9600};
  if (grey) {
    int code = 0;
    UIValue_Get(kValResolution, &code);
    for (int item : items)
      if (code == item) UI_OnCommand(RES_DPI_6400);
  }
  for (int item : items) EnableMenuItem(menu, static_cast<UINT>(item), MF_BYCOMMAND | (grey ? MF_GRAYED : MF_ENABLED));
}

int UI_AppendResolutionItems(HINSTANCE, HMENU, HMENU popup, int) {
  const UINT ids[] = {RES_DPI_4800, RES_DPI_4200, RES_DPI_3600, RES_DPI_3000, RES_DPI_2400, RES_DPI_1800};
  const UINT texts[] = {kTxtPopResolution4800, kTxtPopResolution4200, kTxtPopResolution3600,
                        kTxtPopResolution3000, kTxtPopResolution2400, kTxtPopResolution1800};
  for (int i = 0; i < 6; ++i)
    AppendMenuA(popup, MF_OWNERDRAW, ids[i], reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(texts[i])));
  return 1;
}
