// The option dialogs in a person's session: preview sizes, the custom
// preview size with its warnings, the monitor gamma, the preferences and the
// rotation thumbnails, opened through their menu commands.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "command_ids.h"
#include "loc_table.h"
#include "pvw_coords.h"
#include "session_fixture.h"
#include "ui_preview.h"
#include "uivalue.h"
#include "value_ids.h"
#include "text_ids.h"
#include "cfg/uivalue_state.h"
#include "window_seam.h"

namespace {

// Drives the option dialogs as a user would: each test queues steps and clicks with WhUi_PushStep
// and WhUi_PushClick, then issues the command that opens a modal dialog, and the queue is consumed
// in order while that dialog is up, so the queue order must match the order in which the dialog
// and its message boxes appear. Steps are callbacks that get the dialog handle and an opaque
// pointer, and they report back through g_seen (text read from an edit) and g_pixels (sampled
// thumbnail colours). After the command returns, each test checks what it stored in g_settings or
// g_prefs, which boxes were shown and which help events were raised.
std::string g_seen;
std::vector<COLORREF> g_pixels;

// Reads at most 63 characters into a buffer that starts empty, so a missing control or an empty
// edit yields an empty string.
std::string DlgText(HWND dialog, int id) {
  char text[64] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

void WINAPI SetText(HWND dialog, void* data) {
  // The data must point to a control id and text pair that outlives the queued step, which is why
  // the tests pass static pairs.
  const auto* edit = static_cast<const std::pair<int, const char*>*>(data);
  HWND control = GetDlgItem(dialog, edit->first);
  SetWindowTextA(control, edit->second);
  // Sets the modify flag and sends EN_CHANGE explicitly, so a dialog that checks either one treats
  // the text as typed.
  SendMessageA(control, EM_SETMODIFY, TRUE, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(edit->first, EN_CHANGE), reinterpret_cast<LPARAM>(control));
}

void WINAPI ReadEdit(HWND dialog, void* data) {
  // The control id travels in the pointer value itself; nothing is dereferenced.
  g_seen = DlgText(dialog, static_cast<int>(reinterpret_cast<intptr_t>(data)));
}

// WM_CLOSE stands in for the title bar's close box, a dismissal that is neither OK nor Cancel.
void WINAPI CloseBox(HWND dialog, void*) { SendMessageA(dialog, WM_CLOSE, 0, 0); }

using OptionsTest = SessionTest;

TEST_F(OptionsTest, PreviewSizePresetsPlaceTheAreaCentredAtTheTop) {
  int areaW = 0, areaH = 0;
  UIValue_Get(kValScanAreaWidth, &areaW);
  UIValue_Get(kValScanAreaHeight, &areaH);
  EXPECT_EQ(UI_OnCommand(CMD_PREVIEW_MAX), 1);
  EXPECT_EQ(g_settings.previewSizeCommand, CMD_PREVIEW_MAX);
  EXPECT_EQ(g_settings.previewArea.left, 0);
  EXPECT_EQ(g_settings.previewArea.top, 0);
  EXPECT_EQ(g_settings.previewArea.right, areaW);
  EXPECT_EQ(g_settings.previewArea.bottom, areaH);
  UI_OnCommand(CMD_PREVIEW_3X5);
  // The 3 by 5 preset is 3600 by 6000 in the same units as the custom size (1200 per inch) and is
  // centred horizontally; for example, an area 10200 wide gives left 3300 and right 6900.
  EXPECT_EQ(g_settings.previewArea.left, (areaW - 3600) / 2);
  EXPECT_EQ(g_settings.previewArea.right, (areaW + 3600) / 2);
  EXPECT_EQ(g_settings.previewArea.bottom, 6000);
  EXPECT_EQ(g_settings.previewAlign, 1);
  EXPECT_EQ(Dlg_SetPreviewSize(2099), 0);
}

// A custom height under one inch is answered with its warning, the edit
// shows one inch and nothing is stored; a size in range is stored.
TEST_F(OptionsTest, CustomPreviewSizeUnderAnInchIsCorrectedWithAWarning) {
  // With inches selected, typed values convert at 1200 per inch: 2 stores 2400 and 3 stores 3600.
  UI_OnCommand(CMD_UNIT_INCH);  // inches
  const int before = g_settings.previewHeight;
  static const std::pair<int, const char*> halfInch{343, "0.5"}, twoInches{343, "2"}, threeWide{342, "3"};
  // The order is type 0.5, press OK, dismiss the warning, read the edit while the dialog is still
  // open, then Cancel, so the corrected "1.000" is seen but never stored.
  WhUi_PushStep(SetText, const_cast<std::pair<int, const char*>*>(&halfInch));
  WhUi_PushClick(kTxtDlgButtonOK);
  WhUi_PushClick(IDOK);  // the warning
  WhUi_PushStep(ReadEdit, reinterpret_cast<void*>(intptr_t{343}));
  WhUi_PushClick(kTxtDlgButtonCancel);
  // The count before opening gives the index of the warning box that this command adds.
  const int boxes = BoxCount();
  EXPECT_EQ(UI_OnCommand(CMD_PREVIEW_CUSTOM), 1);
  ASSERT_EQ(BoxCount(), boxes + 1);
  char warning[128] = "";
  Loc_GetString(kTxtMsgScanAreaTooSmall, warning, sizeof warning);
  EXPECT_STREQ(Box(boxes).text, warning);
  EXPECT_EQ(g_seen, "1.000");
  EXPECT_EQ(g_settings.previewHeight, before);

  WhUi_PushStep(SetText, const_cast<std::pair<int, const char*>*>(&twoInches));
  WhUi_PushStep(SetText, const_cast<std::pair<int, const char*>*>(&threeWide));
  // Right alignment is stored as 2, and the centred presets store 1.
  WhUi_PushClick(kTxtDlgPreviewAlignRight);
  WhUi_PushClick(kTxtDlgButtonOK);
  UI_OnCommand(CMD_PREVIEW_CUSTOM);
  EXPECT_EQ(g_settings.previewHeight, 2400);
  EXPECT_EQ(g_settings.previewWidth, 3600);
  EXPECT_EQ(g_settings.previewAlign, 2);
  EXPECT_EQ(g_settings.previewSizeCommand, CMD_PREVIEW_CUSTOM);
}

TEST_F(OptionsTest, MonitorGammaClampsTypedValuesAndDefaultSharesOnePointSix) {
  static const std::pair<int, const char*> five{481, "5"}, tiny{482, "0.3"};
  // With separate channels, edits 481 and 482 feed channels 1 and 2 independently.
  g_settings.sameMonitorGamma = 0;
  WhUi_PushStep(SetText, const_cast<std::pair<int, const char*>*>(&five));
  WhUi_PushStep(SetText, const_cast<std::pair<int, const char*>*>(&tiny));
  WhUi_PushClick(kTxtDlgButtonOK);
  EXPECT_EQ(UI_OnCommand(CMD_MONITOR_GAMMA), 1);
  // Gamma is stored in hundredths and clamped: 5 becomes 400 and 0.3 becomes 50. Channel 0 is the
  // truncated mean of channels 1 to 3, so with channel 3 at 160 it is (400 + 50 + 160) / 3 = 203.
  EXPECT_EQ(g_settings.monitorGamma[1], 400);
  EXPECT_EQ(g_settings.monitorGamma[2], 50);
  EXPECT_EQ(g_settings.monitorGamma[0], (400 + 50 + g_settings.monitorGamma[3]) / 3);

  WhUi_PushClick(kTxtDlgButtonDefault);
  WhUi_PushStep(ReadEdit, reinterpret_cast<void*>(intptr_t{483}));
  WhUi_PushClick(kTxtDlgButtonOK);
  UI_OnCommand(CMD_MONITOR_GAMMA);
  EXPECT_EQ(g_seen, "1.60");
  for (int c = 0; c < 4; ++c) EXPECT_EQ(g_settings.monitorGamma[c], 160) << c;
  EXPECT_EQ(g_settings.sameMonitorGamma, 1);

  // With the shared gamma, one typed value goes to all three channels; the
  // close box stores nothing.
  WhUi_PushStep(SetText, const_cast<std::pair<int, const char*>*>(&tiny));
  WhUi_PushClick(kTxtDlgButtonOK);
  UI_OnCommand(CMD_MONITOR_GAMMA);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(g_settings.monitorGamma[c], 50) << c;
  // Restores 160 everywhere so the close-box check below has a known value to compare against.
  WhUi_PushClick(kTxtDlgButtonDefault);
  WhUi_PushClick(kTxtDlgButtonOK);
  UI_OnCommand(CMD_MONITOR_GAMMA);
  WhUi_PushStep(SetText, const_cast<std::pair<int, const char*>*>(&five));
  WhUi_PushStep(CloseBox, nullptr);
  UI_OnCommand(CMD_MONITOR_GAMMA);
  EXPECT_EQ(g_settings.monitorGamma[1], 160);
  // The mid level is half the range, truncated ((0 + 255) / 2 = 127) at gamma 1.0, and 0 at gamma
  // 0.
  EXPECT_EQ(Dlg_GammaMidLevel(0, 255, 1.0), 127);
  EXPECT_EQ(Dlg_GammaMidLevel(0, 255, 0.0), 0);
}

TEST_F(OptionsTest, PreferencesAreStoredOnOkOnly) {
  const Preferences before = g_prefs;
  WhUi_PushClick(kTxtDlgPrefKeepPreview);
  WhUi_PushClick(kTxtDlgButtonCancel);
  UI_OnCommand(CMD_PREFERENCES);
  EXPECT_EQ(g_prefs.keepPreview, before.keepPreview);
  WhUi_PushClick(kTxtDlgPrefKeepPreview);
  WhUi_PushClick(kTxtDlgButtonOK);
  UI_OnCommand(CMD_PREFERENCES);
  EXPECT_EQ(g_prefs.keepPreview, !before.keepPreview);
}

// The Help button of each option dialog asks for the dialog's own topic.
TEST_F(OptionsTest, EachOptionDialogsHelpButtonAsksForItsTopic) {
  const struct {
    const char* what;
    int (*open)();
    int topic;
  } dialogs[] = {
      {"monitor gamma", [] { return UI_OnCommand(CMD_MONITOR_GAMMA); }, 6070},
      {"preferences", [] { return UI_OnCommand(CMD_PREFERENCES); }, 6120},
      {"rotation and flip", [] { return UI_DoAction(kActToggle, 0, g_uiHandles.toggles[0].wnd); }, 5110},
  };
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.what);
    // The earlier count is also the index of the help event this dialog should add.
    const int before = Events(WH_EV_HELP);
    WhUi_PushClick(kTxtDlgButtonHelp);
    WhUi_PushClick(kTxtDlgButtonCancel);
    d.open();
    // No pending steps proves the dialog opened and took both queued clicks.
    ASSERT_EQ(WhUi_PendingSteps(), 0) << "the dialog opened";
    ASSERT_EQ(Events(WH_EV_HELP), before + 1);
    const WH_EVENT help = Event(WH_EV_HELP, before);
    EXPECT_EQ(help.arg, static_cast<DWORD>(HELP_CONTEXT));
    // The caption carries the topic number as decimal text.
    EXPECT_STREQ(help.caption, std::to_string(d.topic).c_str());
  }
}

// The thumbnails: 0 shows the framed prescan, 2 the same turned by 180
// degrees; a double click on thumbnail 5 stores flip vertical at once.
void WINAPI ReadThumbnails(HWND dialog, void*) {
  // Forces the pending paint so the pixels read below are current.
  UpdateWindow(dialog);
  g_pixels.clear();
  RECT r0{}, r2{};
  GetWindowRect(GetDlgItem(dialog, 530), &r0);
  GetWindowRect(GetDlgItem(dialog, 532), &r2);
  // Converts both screen rectangles to dialog client coordinates by treating each RECT as two
  // POINTs.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r0), 2);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r2), 2);
  // The squares inside the thumbnails (3 pixels in, then made square).
  auto square = [](RECT r) {
    InflateRect(&r, -4, -4);
    const int w = r.right - r.left, h = r.bottom - r.top, side = w < h ? w : h;
    r.left += (w - side) / 2;
    r.top += (h - side) / 2;
    r.right = r.left + side;
    r.bottom = r.top + side;
    return r;
  };
  const RECT a = square(r0), b = square(r2);
  const int n = a.right - a.left;
  // Samples every 7th row and 5th column, pairing each pixel of square a with the point-reflected
  // pixel of square b, so every pair matches only if b is a turned half round and both squares
  // have side n.
  for (int y = 2; y < n; y += 7)
    for (int x = 2; x < n; x += 5) {
      g_pixels.push_back(WhWindow_GetPixel(dialog, a.left + x, a.top + y));
      g_pixels.push_back(WhWindow_GetPixel(dialog, b.left + n - 1 - x, b.top + n - 1 - y));
    }
}

void WINAPI DoubleClickFifth(HWND dialog, void*) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, 535), &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  // The double click is sent at the centre of control 535, in dialog coordinates.
  SendMessageA(dialog, WM_LBUTTONDBLCLK, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}

TEST_F(OptionsTest, RotationThumbnailsShowTheFramedPrescanAndADoubleClickStoresIt) {
  WhInput_Wait(1000);
  // A prescan must exist first so the thumbnails have an image to show.
  WhInput_ClickWindow(g_uiHandles.buttons[kButtonPrescan].wnd, 10, 10);
  Pump();
  ASSERT_NE(g_previewDib, nullptr);
  WhUi_PushStep(ReadThumbnails, nullptr);
  WhUi_PushStep(DoubleClickFifth, nullptr);
  EXPECT_EQ(Dlg_ShowRotateFlip(), 1);
  EXPECT_EQ(g_settings.currentJob->rotateFlip, 5);
  ASSERT_FALSE(g_pixels.empty());
  int grey = 0, mismatches = 0;
  for (size_t i = 0; i < g_pixels.size(); i += 2) {
    // Even indices hold thumbnail 0's samples, so the grey count below a quarter of all entries
    // means fewer than half of its samples show the 192 grey.
    grey += g_pixels[i] == RGB(192, 192, 192);
    mismatches += g_pixels[i] != g_pixels[i + 1];
  }
  EXPECT_LT(grey, static_cast<int>(g_pixels.size() / 4)) << "thumbnail 0 shows the prescan";
  EXPECT_EQ(mismatches, 0) << "thumbnail 2 is thumbnail 0 turned half round";
}

}  // namespace
