// The window's side of the hooks the engine calls to keep the scan window in
// step with the settings: the refresh of the controls, the frame readouts,
// the preview's repaint and the job list's readout.
#include "value_access.h"
#include "window_seam.h"
#include "command_ids.h"

#include <stdio.h>
#include <string.h>

#include "ui_actions.h"
#include "ui_joblist.h"
#include "ui_windows.h"
#include "uivalue.h"
#include "value_ids.h"
#include "text_ids.h"

namespace {

int g_refreshing;

void SetToggle(HWND wnd, int state, bool update) {
  if (!wnd || GetWindowLongA(wnd, kLongState) == state) return;
  SetWindowLongA(wnd, kLongState, state);
  InvalidateRect(wnd, nullptr, TRUE);
  if (update) UpdateWindow(wnd);
}

}  // namespace

int JobList_Refresh(int what) {
  if (g_jobListWnd) SendMessageA(g_jobListWnd, 1042, static_cast<WPARAM>(what), 0);
  UI_UpdateImageSizeText();
  return 0;
}

void UI_RefreshControls(void) {
  UIHandleBlock& b = g_uiHandles;
  ScanJob* job = CurrentJob();
  // A refresh that the re-issued commands start again has nothing to add.
  if (!b.mainWnd || !b.yRuler || !job || g_refreshing) return;
  ++g_refreshing;
  const ScanJob copy = *job;
  // The orientation shown is the current job's: the rotation popup, the
  // flip pair and (below) the orientation toggle.
  UIValue_FollowJobOrientation();
  UI_SelectOn(11, ROTATE_NONE + UIValue_GetOrientation().rotation);
  if (!UI_IsLineArt()) UI_ShowFlipButtons();
  UI_OnCommand(ValueInt(kValSource));
  UI_OnCommand(ValueInt(kValScanMode));
  UI_OnCommand(ValueInt(kValResolution));
  UI_OnCommand(ValueInt(kValResolutionKind));
  if (HWND scale = b.menuButtons[3 + 3].wnd) {
    HMENU menu = reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(static_cast<DWORD>(GetWindowLongA(scale, kLongState))));
    if (menu) CheckMenuItem(menu, static_cast<UINT>(GetWindowLongA(scale, kLongExtra)), MF_BYCOMMAND | MF_UNCHECKED);
    SetWindowLongA(scale, kLongExtra, ValueInt(kValScaleId));
    InvalidateRect(scale, nullptr, TRUE);
  }
  UI_OnCommand(ValueInt(kValDescreen));
  UI_OnCommand(ValueInt(kValFilter));
  UI_OnCommand(ValueInt(kValDocumentType));
  job = CurrentJob();
  const bool high = ValueInt(kValHighBitDepth) != 0, match = ValueInt(kValColorMatch) != 0;
  if (HWND invert = b.toggles[1].wnd) {
    SetToggle(invert, ValueInt(kValInvert), true);
    EnableWindow(invert, !(high || match));
  }
  if (HWND flip = b.toggles[0].wnd) {
    SetToggle(flip, ValueInt(kValRotateFlip), false);
    EnableWindow(flip, !(high || UI_IsLineArt()));
  }
  SetToggle(b.checkBoxes[0].wnd, ValueInt(kValAutoAdjust), false);
  if (job) job->autoAdjust = copy.autoAdjust;
  if (b.checkBoxes[0].wnd) SetWindowLongA(b.checkBoxes[0].wnd, kLongState, copy.autoAdjust);
  int ruler = ValueInt(kValShowRuler);
  UIValue_Set(kValShowRuler, &ruler);
  // The automatic adjustment that a refresh re-applies shows no message: it
  // runs inside setters of the value store.
  if (PreviewDib() && job && job->autoAdjust) Enh_AutoAdjustQuietly(&job->frame);
  if (job && UI_IsLineArt()) {
    char text[16];
    snprintf(text, sizeof text, "%d", job->brightness);
    if (HWND edit = b.quickEdits[0].edit) SetWindowTextA(edit, text);
    int brightness = copy.brightness;
    UIValue_Set(kValBrightness, &brightness);
  } else if (job) {
    int values[4];
    memcpy(values, job->highlight, sizeof values);
    UIValue_Set(kValHighlight, values);
    memcpy(values, job->shadow, sizeof values);
    UIValue_Set(kValShadow, values);
    memcpy(values, job->gamma, sizeof values);
    UIValue_Set(kValGamma, values);
  }
  Img_UpdateDisplayPalette();
  Img_BuildOutputTables(256, 1);
  Img_BuildToneTables(256, Img_ToneFlagsForScan(1), 1);
  RECT client{};
  GetClientRect(b.mainWnd, &client);
  client.right -= 279;
  InvalidateRect(b.mainWnd, &client, FALSE);
  UI_UpdateFreeMemoryText();
  Img_BuildToneTables(256, Img_ToneFlagsForScan(1), 1);
  UI_UpdateFrameSizeText();
  --g_refreshing;
}

void UI_UpdateFrameSizeText(void) {
  HWND width = g_uiHandles.texts[5].wnd, height = g_uiHandles.texts[6].wnd;
  if (!width || !height) return;
  RECT frame{};
  UIValue_Get(kValFrame, &frame);
  float factor = 1;
  UIValue_Get(kValUnitFactor, &factor);
  const int unit = ValueInt(kValUnit);
  const float w = static_cast<float>(frame.right - frame.left) * factor * (1.0f / kBedUnitsPerInch);
  const float h = static_cast<float>(frame.bottom - frame.top) * factor * (1.0f / kBedUnitsPerInch);
  const struct {
    HWND wnd;
    int label;
    float value;
  } readouts[] = {{width, kTxtDlgTxtWidth, w}, {height, kTxtDlgTxtHeight, h}};
  for (const auto& r : readouts) {
    char label[16] = "", text[64];
    char full[64] = "";
    Loc_GetString(r.label, full, sizeof full);
    // The readout shows at most the label's first 15 characters.
    snprintf(label, sizeof label, "%.*s", static_cast<int>(sizeof label) - 1, full);
    if (unit == CMD_UNIT_PIXEL)
      snprintf(text, sizeof text, "%s:%d", label, static_cast<int>(r.value));
    else
      snprintf(text, sizeof text, "%s:%.2f", label, static_cast<double>(r.value));
    SetWindowTextA(r.wnd, text);
  }
}

void Pvw_Invalidate(int flags, int erase) {
  UIHandleBlock& b = g_uiHandles;
  if ((flags & 1) && b.preview) InvalidateRect(b.preview, nullptr, erase);
  // The magnifier shows the pixels under the pointer mapped as the preview
  // maps them (image type, tone tables): it looks again with the preview,
  // not only at the next mouse move.
  if ((flags & 1) && b.magnifier && IsWindowVisible(b.magnifier)) InvalidateRect(b.magnifier, nullptr, FALSE);
  if (!ValueInt(kValShowRuler)) return;
  if ((flags & 0x10) && b.xRuler) {
    InvalidateRect(b.xRuler, nullptr, TRUE);
    UpdateWindow(b.xRuler);
  }
  if ((flags & 0x20) && b.yRuler) {
    InvalidateRect(b.yRuler, nullptr, TRUE);
    UpdateWindow(b.yRuler);
  }
}
