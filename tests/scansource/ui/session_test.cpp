// A person's session on the real scan window, through DS_Entry with the user
// interface: the layer's injected input, menu choices and file dialogs drive
// the window as a user would, with the real dispatchers and hooks behind it.
#include <string.h>

#include <string>
#include <vector>

#include "cfg_settings.h"
#include "ctl_slider.h"
#include "scan_fixture.h"
#include "ui_actions.h"
#include "ui_dialogs.h"
#include "ui_joblist.h"
#include "ui_windows.h"
#include "util_timers.h"
#include "winhost/commctrl.h"
#include "winhost/commdlg.h"

// The engine fixture clears these; the real hooks do not use them.
std::vector<std::string> g_hookCalls;
int g_takeDialogMessage;

namespace {

int g_closeRequests;
int g_readyNotices;

TW_UINT16 CountingDsm(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF) {
  if (dg == DG_CONTROL && dat == DAT_NULL && msg == MSG_CLOSEDSREQ) ++g_closeRequests;
  if (dg == DG_CONTROL && dat == DAT_NULL && msg == MSG_XFERREADY) ++g_readyNotices;
  return TWRC_SUCCESS;
}

class SessionTest : public ScanTest {
 protected:
  void SetUp() override {
    ScanTest::SetUp();
    // The source manager of this session also counts the close requests.
    WhModule_UnregisterBuiltin("TWAIN_32.dll");
    const WH_EXPORT_ENTRY exports[] = {{"DSM_Entry", 1, reinterpret_cast<const void*>(&CountingDsm)}};
    WhModule_RegisterBuiltin("TWAIN_32.dll", exports, 1);
    g_closeRequests = g_readyNotices = 0;
    ASSERT_EQ(Open(), TWRC_SUCCESS) << Cc();
    ASSERT_EQ(Enable(1), TWRC_SUCCESS) << Cc();
    WhUser_Pump();
    main_ = g_uiHandles.mainWnd;
    ASSERT_NE(main_, nullptr);
    // The about window that greets the user is gone once the source is
    // enabled, and holds the mouse no more.
    ASSERT_EQ(g_aboutWnd, nullptr);
    ASSERT_EQ(GetCapture(), nullptr);
  }

  // Lets the application's loop offer each message to the source, as an
  // application does while the source is enabled.
  void Pump() { WhUser_Pump(); }

  void ClickTab(int index) {
    RECT r{};
    ASSERT_TRUE(SendMessageA(g_tabCtrl, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)));
    WhInput_Wait(1000);
    WhInput_ClickWindow(g_tabCtrl, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Pump();
  }

  void Choose(int popupKind, UINT id) {
    HWND popup = g_uiHandles.menuButtons[3 + popupKind].wnd;
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(IsWindowVisible(popup));
    WhMenu_ChooseNext(id);
    WhInput_Wait(1000);
    WhInput_ClickWindow(popup, 10, 10);
    Pump();
  }

  static std::vector<COLORREF> Pixels(HWND wnd) {
    RECT r{};
    GetClientRect(wnd, &r);
    std::vector<COLORREF> out;
    for (int x = 0; x < r.right; ++x) out.push_back(WhWindow_GetPixel(wnd, x, r.bottom / 2));
    return out;
  }

  HWND main_ = nullptr;
};

TEST_F(SessionTest, SettingsChosenInTheWindowReachTheScannedImageAndCloseAsksTheApplication) {
  ScanJob* job = g_settings.currentJob;
  ASSERT_NE(job, nullptr);
  ASSERT_EQ(g_panelState, 0);

  // The scan mode and the resolution from their popups; the popups show them.
  HWND modePopup = g_uiHandles.menuButtons[3 + 1].wnd;
  HWND dpiPopup = g_uiHandles.menuButtons[3 + 2].wnd;
  const std::vector<COLORREF> modeBefore = Pixels(modePopup);
  Choose(1, 2083);
  EXPECT_EQ(job->scanMode, 2083);
  EXPECT_EQ(GetWindowLongA(modePopup, kLongExtra), 2083);
  EXPECT_NE(Pixels(modePopup), modeBefore) << "the scan-mode popup shows its new text";
  const std::vector<COLORREF> dpiBefore = Pixels(dpiPopup);
  Choose(2, 2141);
  EXPECT_EQ(job->dpiCode, 2141);
  EXPECT_EQ(GetWindowLongA(dpiPopup, kLongExtra), 2141);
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
  WhInput_Wait(1300);
  Pump();
  char text[16] = "";
  GetWindowTextA(gammaEdit, text, sizeof text);
  EXPECT_STREQ(text, "1.50");

  // Scan: the application hears that an image is ready and takes it.
  WhInput_Wait(1000);
  WhInput_ClickWindow(g_uiHandles.buttons[1].wnd, 10, 10);
  Pump();
  EXPECT_EQ(g_readyNotices, 1);
  EXPECT_EQ(State(), 6);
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

}  // namespace
