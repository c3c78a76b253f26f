// A person's session on the real scan window: the source opened and enabled
// with its user interface through DS_Entry, a source manager that counts the
// close requests and ready notices, and helpers that click and choose as a
// user does with the layer's injected input.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "scan_fixture.h"
#include "ui_actions.h"
#include "ui_dialogs.h"
#include "window_hooks.h"
#include "records.h"
#include "ui_windows.h"
#include "winhost/commctrl.h"
#include "winhost/commdlg.h"
#include "window_seam.h"

inline int g_closeRequests;
inline int g_readyNotices;

inline TW_UINT16 CountingDsm(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF) {
  if (dg == DG_CONTROL && dat == DAT_NULL && msg == MSG_CLOSEDSREQ) ++g_closeRequests;
  if (dg == DG_CONTROL && dat == DAT_NULL && msg == MSG_XFERREADY) ++g_readyNotices;
  return TWRC_SUCCESS;
}

class SessionTest : public ScanTest {
 protected:
  void SetUp() override {
    ScanTest::SetUp();
    BeforeOpen();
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

  // The machine as it is before the application opens the source.
  virtual void BeforeOpen() {}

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

  // Where a screenshot to be looked at goes: the tests' output folder when
  // the build names one, else the test's machine root.
  std::string ShotPath(const char* name) const {
    std::string dir = RootDir();
#ifdef SCANWIN_SHOT_DIR
    dir = SCANWIN_SHOT_DIR;
    std::error_code error;
    std::filesystem::create_directories(dir, error);
#endif
    return dir + "/" + name;
  }

  HWND main_ = nullptr;
};
