// The window effects of stored values on a built scan window: the real
// hooks, not the recording ones.
#include <string>
#include <vector>

#include "command_ids.h"
#include "scan_fixture.h"
#include "window_hooks.h"
#include "ui_windows.h"
#include "value_ids.h"
#include "window_seam.h"

// The engine fixture clears these; the real hooks do not use them.
std::vector<std::string> g_hookCalls;
int g_takeDialogMessage;

namespace {

// Counts the WM_USER messages that CountingProc receives; the pump test sets it to zero before it
// posts any.
int g_userMessages;

// Counts each WM_USER message, then hands every message, WM_USER included, to DefWindowProcA.
LRESULT CALLBACK CountingProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER) ++g_userMessages;
  return DefWindowProcA(wnd, msg, wParam, lParam);
}

class EffectsTest : public ScanTest {
 protected:
  // Each test runs on a scan window that is opened, enabled and then pumped, so the window is
  // built and its first messages are handled before the test looks at it.
  void SetUp() override {
    ScanTest::SetUp();
    // Enable needs an open source, so a failed Open stops SetUp before Enable runs.
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    WhUser_Pump();
  }
  // The menu button keeps its menu handle in window long 16; the value is widened through
  // ULONG_PTR to become an HMENU.
  static HMENU MenuOf(int button) {
    return reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(GetWindowLongA(g_uiHandles.menuButtons[button].wnd, 16)));
  }
  static bool Checked(HMENU menu, UINT id) { return GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED; }
};

TEST_F(EffectsTest, RulersFollowTheShowRulerValue) {
  // Going 0, 1, 0 checks that the rulers can be hidden again after they were shown, not only their
  // first state.
  for (int shown : {0, 1, 0}) {
    ASSERT_EQ(UIValue_Set(kValShowRuler, &shown), 0);
    EXPECT_EQ(IsWindowVisible(g_uiHandles.xRuler) != FALSE, shown != 0);
    EXPECT_EQ(IsWindowVisible(g_uiHandles.yRuler) != FALSE, shown != 0);
  }
}

TEST_F(EffectsTest, TheUnitMovesItsCheckMarkInTheSettingsMenu) {
  HMENU settings = MenuOf(0);
  ASSERT_NE(settings, nullptr);
  for (int unit : {CMD_UNIT_CM, CMD_UNIT_PIXEL, CMD_UNIT_INCH}) {
    ASSERT_EQ(UIValue_Set(kValUnit, &unit), 0);
    // Every unit command from inch to point is checked, so exactly the chosen unit must carry the
    // mark.
    for (UINT id = CMD_UNIT_INCH; id <= CMD_UNIT_POINT; ++id)
      EXPECT_EQ(Checked(settings, id), id == static_cast<UINT>(unit)) << id;
  }
}

TEST_F(EffectsTest, ScrollBarsShowOnlyAboveFullSize) {
  // 200 adds the scroll bars and 100 must take them away again.
  for (int zoom : {200, 100}) {
    ASSERT_EQ(UIValue_Set(kValZoomPercent, &zoom), 0);
    const DWORD style = static_cast<DWORD>(GetWindowLongA(g_uiHandles.preview, GWL_STYLE));
    EXPECT_EQ((style & WS_HSCROLL) != 0, zoom > 100) << zoom;
    EXPECT_EQ((style & WS_VSCROLL) != 0, zoom > 100) << zoom;
  }
}

TEST_F(EffectsTest, QuickEditShowsTheTextWithTheCaretAtItsEnd) {
  UIFx_QuickEditShow(2, "1.25");
  HWND edit = g_uiHandles.quickEdits[2].edit;
  char text[16] = "";
  GetWindowTextA(edit, text, sizeof text);
  EXPECT_STREQ(text, "1.25");
  DWORD start = 0, end = 0;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // "1.25" is four characters, so a caret at its end puts both selection ends at 4.
  EXPECT_EQ(start, 4u);
  EXPECT_EQ(end, 4u);
  // Out of range: nothing happens.
  UIFx_QuickEditShow(3, "x");
}

TEST_F(EffectsTest, PumpDispatchesEverythingWaiting) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = CountingProc;
  wc.hInstance = g_resInstance;
  wc.lpszClassName = "EffectsCounter";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND wnd = CreateWindowExA(0, "EffectsCounter", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, g_resInstance, nullptr);
  g_userMessages = 0;
  PostMessageA(wnd, WM_USER, 0, 0);
  PostMessageA(wnd, WM_USER, 0, 0);
  UIFx_PumpMessages();
  EXPECT_EQ(g_userMessages, 2);
  MSG m;
  // PM_NOREMOVE only looks, so an empty queue shows that UIFx_PumpMessages left nothing behind.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  DestroyWindow(wnd);
}

TEST_F(EffectsTest, VisibleBedLiesInsideThePreview) {
  RECT bed{};
  ASSERT_EQ(UIValue_Get(kValVisibleBed, &bed), 0);
  RECT client{};
  GetClientRect(g_uiHandles.preview, &client);
  // Only the horizontal edges are held to the client area; vertically the bed only has to be
  // non-empty.
  EXPECT_GE(bed.left, client.left);
  EXPECT_LE(bed.right, client.right);
  EXPECT_LT(bed.left, bed.right);
  EXPECT_LT(bed.top, bed.bottom);
}

}  // namespace
