// A person's session on the real scan window, through DS_Entry with the user
// interface: the layer's injected input, menu choices and file dialogs drive
// the window as a user would, with the real dispatchers and hooks behind it.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "cfg_settings.h"
#include "command_ids.h"
#include "ctl_slider.h"
#include "session_fixture.h"
#include "ui_actions.h"
#include "ui_dialogs.h"
#include "window_hooks.h"
#include "ui_joblist.h"
#include "joblist.h"
#include "loc_table.h"
#include "ui_windows.h"
#include "util_timers.h"
#include "value_ids.h"
#include "winhost/commctrl.h"
#include "winhost/commdlg.h"
#include "text_ids.h"
#include "cfg/uivalue_state.h"
#include "window_seam.h"

// The engine fixture clears these; the real hooks do not use them.
std::vector<std::string> g_hookCalls;
int g_takeDialogMessage;

namespace {

TEST_F(SessionTest, SettingsChosenInTheWindowReachTheScannedImageAndCloseAsksTheApplication) {
  ScanJob* job = g_settings.currentJob;
  ASSERT_NE(job, nullptr);
  ASSERT_EQ(g_panelState, 0);

  // The scan mode and the resolution from their popups; the popups show them.
  HWND modePopup = g_uiHandles.menuButtons[3 + 1].wnd;
  HWND dpiPopup = g_uiHandles.menuButtons[3 + 2].wnd;
  const std::vector<COLORREF> modeBefore = Pixels(modePopup);
  Choose(1, MODE_GRAY);
  EXPECT_EQ(job->scanMode, MODE_GRAY);
  EXPECT_EQ(GetWindowLongA(modePopup, kLongExtra), MODE_GRAY);
  EXPECT_NE(Pixels(modePopup), modeBefore) << "the scan-mode popup shows its new text";
  const std::vector<COLORREF> dpiBefore = Pixels(dpiPopup);
  Choose(2, RES_DPI_150);
  EXPECT_EQ(job->dpiCode, RES_DPI_150);
  EXPECT_EQ(GetWindowLongA(dpiPopup, kLongExtra), RES_DPI_150);
  EXPECT_NE(Pixels(dpiPopup), dpiBefore) << "the resolution popup shows its new text";

  // The Image Quality tab shows its panel and hides the first one.
  ClickTab(1);
  EXPECT_EQ(g_panelState, 1);
  for (const QuickEditEntry& q : g_uiHandles.quickEdits) {
    EXPECT_TRUE(IsWindowVisible(q.slider));
    EXPECT_TRUE(IsWindowVisible(q.edit));
  }
  EXPECT_FALSE(IsWindowVisible(modePopup));
  EXPECT_TRUE(WhWindow_Screenshot(main_, (RootDir() + "/image_quality.png").c_str()));

  // A gamma typed into its field takes effect after the pause.
  HWND gammaEdit = g_uiHandles.quickEdits[2].edit;
  WhInput_Wait(1000);
  WhInput_ClickWindow(gammaEdit, 5, 5);
  Pump();
  ASSERT_EQ(GetFocus(), gammaEdit);
  SendMessageA(gammaEdit, EM_SETSEL, 0, -1);
  WhInput_Type("1.50");
  Pump();
  EXPECT_EQ(job->gamma[0], 150);
  EXPECT_EQ(Ctl_GetValue(g_uiHandles.quickEdits[2].slider), 150);
  SetWindowTextA(gammaEdit, "1.5");  // what the field shows until the pause ends
  WhClock_Advance(1300);
  Pump();
  char text[16] = "";
  GetWindowTextA(gammaEdit, text, sizeof text);
  EXPECT_STREQ(text, "1.50");

  // Scan: the application hears that an image is ready and takes it.
  WhInput_Wait(1000);
  WhInput_ClickWindow(g_uiHandles.buttons[kButtonScan].wnd, 10, 10);
  Pump();
  EXPECT_EQ(g_readyNotices, 1);
  EXPECT_EQ(State(), kDsXferReady);
  const ScannedImage image = Transfer();
  ASSERT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
  EXPECT_EQ(image.info.BitsPerPixel, 8);
  EXPECT_EQ(image.info.XResolution.Whole, 150);
  const RECT f = job->frame;
  EXPECT_EQ(image.info.ImageWidth, (f.right - f.left) * 150 / 1200);
  EXPECT_EQ(image.info.ImageLength, (f.bottom - f.top) * 150 / 1200);
  int mismatches = 0;
  for (int j = 0; j < image.info.ImageLength; j += 7)
    for (int i = 0; i < image.info.ImageWidth; i += 5)
      if (image.At(0, j, i) != Expected(-1, i, j)) ++mismatches;
  EXPECT_EQ(mismatches, 0);
  int left = -1;
  ASSERT_EQ(EndXfer(&left), TWRC_SUCCESS);
  EXPECT_EQ(left, 0);

  // The close box writes the working settings and asks the application to
  // close the source; the window stays until it does.
  const std::string ini = "C:\\WINDOWS\\" CFG_WORKING_FILE;
  SendMessageA(main_, WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump();
  EXPECT_EQ(g_closeRequests, 1);
  EXPECT_TRUE(IsWindow(main_));
  ASSERT_TRUE(WinFileExists(ini));
  EXPECT_NE(ReadWinFile(ini).find("2083"), std::string::npos) << "the grey mode is among the saved settings";
}

// Typed quick-adjust values are filtered, clamped and stored in the channel
// the quick-adjust controls show.
TEST_F(SessionTest, TypedQuickAdjustValuesAreClampedIntoTheShownChannel) {
  ScanJob* job = g_settings.currentJob;
  struct Case {
    int mode, channel, index;
    const char* text;
    int shadow;
    int ScanJob::*single;  // brightness, or null for a tone quadruple
    int (ScanJob::*quad)[4];
    int slot, stored;
  } const cases[] = {
      {MODE_GRAY, 3, 0, "300", 0, nullptr, &ScanJob::highlight, 0, 255},
      {MODE_GRAY, 3, 0, "5", 10, nullptr, &ScanJob::highlight, 0, 11},
      {MODE_GRAY, 3, 2, "0.05", 0, nullptr, &ScanJob::gamma, 0, 10},
      {MODE_GRAY, 3, 2, "2.345", 0, nullptr, &ScanJob::gamma, 0, 235},
      {MODE_GRAY, 3, 2, "12", 0, nullptr, &ScanJob::gamma, 0, 1000},
      {MODE_LINEART, 3, 0, "50", 0, &ScanJob::brightness, nullptr, 0, 2},
      // A grey mode keeps the master channel whatever channel is current.
      {MODE_GRAY, 5, 2, "1.7", 0, nullptr, &ScanJob::gamma, 0, 170},
      {MODE_RGB, 5, 2, "1.6", 0, nullptr, &ScanJob::gamma, 2, 160},
      // A current channel from a setting file outside 3-6 is the master one.
      {MODE_RGB, 99, 2, "1.8", 0, nullptr, &ScanJob::gamma, 0, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    UI_OnCommand(c.mode);
    g_settings.currentChannel = c.channel;
    for (int i = 0; i < 4; ++i) job->shadow[i] = c.shadow;
    HWND edit = g_uiHandles.quickEdits[c.index].edit;
    SetWindowTextA(edit, c.text);
    UI_ApplyQuickEditText(edit, c.index);
    if (c.single)
      EXPECT_EQ(job->*c.single, c.stored);
    else
      EXPECT_EQ((job->*c.quad)[c.slot], c.stored);
    EXPECT_EQ(Ctl_GetValue(g_uiHandles.quickEdits[c.index].slider), c.stored);
  }
  // The slider's own report follows the same rule.
  UI_OnCommand(MODE_RGB);
  g_settings.currentChannel = 99;
  Ctl_SetValue(g_uiHandles.quickEdits[2].slider, 140, 0);
  EXPECT_EQ(UI_DoAction(kActQuickAdjust, 2, g_uiHandles.quickEdits[2].slider), 1);
  EXPECT_EQ(job->gamma[0], 140);
  // Characters that are not part of a number go at once, with a beep.
  HWND edit = g_uiHandles.quickEdits[1].edit;
  const int beeps = Events(WH_EV_BEEP);
  SetWindowTextA(edit, "1x2");
  Pump();
  char text[16] = "";
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "1");
  EXPECT_EQ(Events(WH_EV_BEEP), beeps + 1);
}

TEST_F(SessionTest, LineArtGivesTheFirstSliderTheBrightnessRange) {
  UI_OnCommand(MODE_LINEART);
  int min = 0, max = 0;
  Ctl_GetRange(g_uiHandles.quickEdits[0].slider, &min, &max);
  EXPECT_EQ(min, -2);
  EXPECT_EQ(max, 2);
  UI_OnCommand(MODE_GRAY);
  Ctl_GetRange(g_uiHandles.quickEdits[0].slider, &min, &max);
  EXPECT_EQ(min, 1);
  EXPECT_EQ(max, 255);
}

// A preset file names the image area it was saved with; any other number
// there (a slot command would come back to itself) is not dispatched.
TEST_F(SessionTest, PresetSlotsDispatchOnlyTheImageAreaTheirFileNames) {
  for (int stored : {CMD_PRESET2, CMD_PRESET1_AGAIN, AREA_A5}) {
    SCOPED_TRACE(stored);
    WriteWinFile("C:\\WINDOWS\\kvnew02.ini", "[system]\r\nnDocumentType=" + std::to_string(stored) + "\r\n");
    EXPECT_EQ(UI_OnCommand(CMD_PRESET2), 1);
    EXPECT_EQ(g_presetSlot, 2);
    EXPECT_EQ(GetWindowLongA(g_uiHandles.menuButtons[12].wnd, kLongExtra), CMD_PRESET2);
    EXPECT_EQ(GetWindowLongA(g_uiHandles.menuButtons[13].wnd, kLongExtra) == AREA_A5, stored == AREA_A5);
  }
}

TEST_F(SessionTest, CustomResolutionItemsStayInTheirTableWhateverTheUnit) {
  ScanJob* job = g_settings.currentJob;
  for (int k = 0; k < 9; ++k) job->customRes[k] = 100 + k;
  const struct {
    int unit;
    UINT id;
    const char* text;
  } cases[] = {{RES_KIND_DPI, RES_DPI_USER2, "101"},
               {RES_KIND_LPI, RES_LPI_USER3, "105"},
               {2300, RES_DPI_USER3, "102"},
               {-5, RES_DPI_USER1, "100"}};
  for (const auto& c : cases) {
    job->resolutionKind = c.unit;
    char text[32] = "";
    UI_MenuItemText(c.id, 0, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.unit;
  }
}

TEST_F(SessionTest, DivisionsByZeroFactorsAndResolutionsAreGuarded) {
  g_prefs.qualityFactor = 0;
  EXPECT_EQ(Dlg_CustomDpiLimit(RES_KIND_LPI), Dlg_CustomDpiLimit(RES_KIND_DPI));
  g_prefs.qualityFactor = 1.5f;
  EXPECT_EQ(Dlg_CustomDpiLimit(RES_KIND_LPI), static_cast<int>(Dlg_CustomDpiLimit(RES_KIND_DPI) / 1.5f));
  EXPECT_EQ(Dlg_ClampScalePercent(0, 150.0f), 150.0f);
  EXPECT_EQ(Dlg_ClampScalePercent(1, 50.0f), 100.0f);
}

// Value 7206 packs the output width and height; each ruler gets its half.
int g_rulerUnitMessages[2];
LPARAM g_rulerExtent[2];
WNDPROC g_rulerProc[2];
LRESULT CALLBACK XRulerSpy(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == 1027 && wp == CMD_UNIT_PIXEL) ++g_rulerUnitMessages[0], g_rulerExtent[0] = lp;
  return CallWindowProcA(g_rulerProc[0], w, m, wp, lp);
}
LRESULT CALLBACK YRulerSpy(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == 1027 && wp == CMD_UNIT_PIXEL) ++g_rulerUnitMessages[1], g_rulerExtent[1] = lp;
  return CallWindowProcA(g_rulerProc[1], w, m, wp, lp);
}

TEST_F(SessionTest, PixelUnitRulersGetTheirOwnHalfOfThePackedOutputSize) {
  int unit = CMD_UNIT_PIXEL;
  UIValue_Set(kValUnit, &unit);
  g_rulerUnitMessages[0] = g_rulerUnitMessages[1] = 0;
  g_rulerProc[0] = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(g_uiHandles.xRuler, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(XRulerSpy)));
  g_rulerProc[1] = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(g_uiHandles.yRuler, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(YRulerSpy)));
  UI_OnCommand(RES_KIND_LPI);
  int packed = 0;
  UIValue_Get(kValOutputDpi, &packed);
  EXPECT_GE(g_rulerUnitMessages[0], 1);
  EXPECT_GE(g_rulerUnitMessages[1], 1);
  EXPECT_EQ(g_rulerExtent[0], LOWORD(packed));
  EXPECT_EQ(g_rulerExtent[1], HIWORD(packed));
}

// The Save As dialog of a job: the file type swaps the name's extension, and
// a name longer than the job keeps is refused with a message.
std::string g_shownName;
void WINAPI ChooseSecondType(HWND dialog, void*) {
  SendDlgItemMessageA(dialog, 1136, CB_SETCURSEL, 1, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1136, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1136)));
  char name[MAX_PATH] = "";
  GetDlgItemTextA(dialog, 1152, name, sizeof name);
  g_shownName = name;
}

TEST_F(SessionTest, SaveAsSwapsTheExtensionAndRefusesNamesTheJobCannotHold) {
  ScanJob* job = g_settings.currentJob;
  job->scanMode = MODE_GRAY;
  job->fileType = 0;
  snprintf(job->name, sizeof job->name, "%s", "page.bmp");
  snprintf(job->directory, sizeof job->directory, "%s", "C:\\SCANS\\");
  WriteWinFile("C:\\SCANS\\keep.txt", "");
  g_shownName.clear();
  WhUi_PushStep(ChooseSecondType, nullptr);
  WhUi_PushClick(IDCANCEL);
  EXPECT_EQ(JobList_SaveAsDialog(main_, job), 0);
  EXPECT_EQ(g_shownName, "page.tif");
  EXPECT_STREQ(job->name, "page.bmp");

  const std::string longName(40, 'n');
  WhFileDlg_Push(("C:\\SCANS\\" + longName + ".bmp").c_str());
  const int boxes = BoxCount();
  EXPECT_EQ(JobList_SaveAsDialog(main_, job), 1);
  EXPECT_STREQ(job->name, "page.bmp") << "the name that does not fit is not cut into another";
  EXPECT_EQ(BoxCount(), boxes + 1);

  WhFileDlg_Push("C:\\SCANS\\cover.bmp");
  EXPECT_EQ(JobList_SaveAsDialog(main_, job), 1);
  EXPECT_STREQ(job->name, "cover.bmp");
  EXPECT_STREQ(job->directory, "C:\\SCANS\\");
}

// The custom resolution dialog clamps a value above the limit, warns once
// and stays open.
std::string g_clampedText;
void WINAPI TypeTooLarge(HWND dialog, void*) {
  HWND edit = GetDlgItem(dialog, 265);
  SetWindowTextA(edit, "5000");
}
void WINAPI ReadClamped(HWND dialog, void*) {
  char text[16] = "";
  GetDlgItemTextA(dialog, 265, text, sizeof text);
  g_clampedText = text;
}

TEST_F(SessionTest, CustomResolutionDialogClampsATooLargeValueWithItsWarning) {
  int before[9] = {};
  UIValue_Get(kValCustomRes, before);
  g_clampedText.clear();
  WhUi_PushStep(TypeTooLarge, nullptr);
  WhUi_PushClick(kTxtDlgButtonOK);
  WhUi_PushClick(IDOK);  // the warning
  WhUi_PushStep(ReadClamped, nullptr);
  WhUi_PushClick(kTxtDlgButtonCancel);
  const int boxes = BoxCount();
  Dlg_ShowCustomDpi();
  EXPECT_EQ(g_clampedText, std::to_string(Dlg_CustomDpiLimit(RES_KIND_DPI)));
  ASSERT_EQ(BoxCount(), boxes + 1);
  char warning[256] = "";
  Loc_GetString(kTxtMsgDpiOutOfRange, warning, sizeof warning);
  EXPECT_STREQ(Box(boxes).text, warning);
  int after[9] = {};
  UIValue_Get(kValCustomRes, after);
  EXPECT_EQ(memcmp(before, after, sizeof before), 0) << "cancelled: the table is unchanged";
}

TEST_F(SessionTest, HelpTipShowsOnARestingPointerAndGoesAgain) {
  HWND control = g_uiHandles.buttons[kButtonScaleUp].wnd;
  ASSERT_TRUE(IsWindowVisible(control));
  HWND tip = g_uiHandles.helpWnd;
  WhInput_Wait(100);
  WhInput_MoveToWindow(control, 5, 5);
  Pump();
  EXPECT_FALSE(IsWindowVisible(tip));
  WhClock_Advance(1100);
  Pump();
  EXPECT_TRUE(IsWindowVisible(tip));
  char text[257] = "", expected[257] = "";
  UI_GetHelpText(control, text);
  Loc_GetString(kTxtTipPopScaling, expected, sizeof expected);
  EXPECT_STREQ(text, expected);
  for (int second = 0; second < 5; ++second) {
    WhClock_Advance(1000);
    Pump();
  }
  EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(SessionTest, F1AsksForTheHelpOfTheShownPanel) {
  for (int panel : {0, 1}) {
    ClickTab(panel);
    SetFocus(main_);
    const int before = Events(WH_EV_HELP);
    WhInput_Key(VK_F1, 0);
    Pump();
    ASSERT_EQ(Events(WH_EV_HELP), before + 1);
    EXPECT_STREQ(Event(WH_EV_HELP, before).caption, std::to_string(100 + 10 * panel).c_str());
  }
}

// The window opens with the focus on the preview container: F1 there asks
// for the topic of the panel shown, as it does on the main window, and never
// for the help contents.
TEST_F(SessionTest, F1OnThePreviewContainerAsksForTheShownPanelsTopic) {
  HWND container = g_uiHandles.previewContainer;
  ASSERT_EQ(GetFocus(), container) << "where the focus is when the window opens";
  for (int panel : {0, 1, 2, 3}) {
    SCOPED_TRACE(panel);
    if (panel) {
      ClickTab(panel);
      ASSERT_EQ(g_panelState, panel);
      SetFocus(container);
    }
    const int before = Events(WH_EV_HELP);
    WhInput_Key(VK_F1, 0);
    Pump();
    ASSERT_EQ(Events(WH_EV_HELP), before + 1);
    const WH_EVENT help = Event(WH_EV_HELP, before);
    EXPECT_EQ(help.arg, static_cast<DWORD>(HELP_CONTEXT));
    EXPECT_STREQ(help.caption, std::to_string(100 + 10 * panel).c_str());
  }
}

TEST_F(SessionTest, TheScanButtonRunsTheJobListOnceThereAreSeveralJobs) {
  char scan[128] = "", doJob[128] = "", shown[128] = "";
  Loc_GetString(kTxtDlgButtonScan, scan, sizeof scan);
  Loc_GetString(kTxtDlgButtonDoJob, doJob, sizeof doJob);
  ASSERT_STRNE(scan, doJob);
  HWND button = g_uiHandles.buttons[kButtonScan].wnd;
  ASSERT_EQ(g_settings.jobCount, 1);
  ASSERT_NE(Job_New(0), nullptr);
  GetWindowTextA(button, shown, sizeof shown);
  EXPECT_STREQ(shown, doJob);
  ASSERT_EQ(Job_DeleteCurrent(), 1);
  GetWindowTextA(button, shown, sizeof shown);
  EXPECT_STREQ(shown, scan);
}

}  // namespace
