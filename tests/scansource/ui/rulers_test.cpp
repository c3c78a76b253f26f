// The rulers as a person sees them on the screen: ticks, numbers and the
// unit from the first frame of the window, whether it opens for the first
// time or again with the preview it kept.
#include <vector>

#include "cfg/uivalue_state.h"
#include "session_fixture.h"
#include "text_ids.h"
#include "ui_preview.h"
#include "window_seam.h"

namespace {

class RulersTest : public SessionTest {
 protected:
  // A window's rectangle (screen coordinates) as the screen shows it.
  static std::vector<COLORREF> OnScreen(const RECT& r) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    std::vector<DWORD> screen(static_cast<size_t>(width) * static_cast<size_t>(height));
    EXPECT_TRUE(WhScreen_Compose(screen.data(), width, height));
    std::vector<COLORREF> out;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        out.push_back(x >= 0 && y >= 0 && x < width && y < height
                          ? screen[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]
                          : CLR_INVALID);
    return out;
  }

  static RECT ClientOnScreen(HWND wnd) {
    RECT r{};
    GetClientRect(wnd, &r);
    MapWindowPoints(wnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  // Black pixels (ticks, numbers, the unit) in part of a ruler as shown.
  static int Black(HWND ruler, const RECT& part) {
    int n = 0;
    for (int y = part.top; y < part.bottom; ++y)
      for (int x = part.left; x < part.right; ++x) n += WhWindow_GetPixel(ruler, x, y) == RGB(0, 0, 0);
    return n;
  }

  // Each ruler shows what it paints: its ticks and numbers (and, on the
  // horizontal one, the unit in the corner) are on the screen as a fresh
  // repaint of the ruler draws them.
  void ExpectRulersDrawn() {
    for (HWND ruler : {g_uiHandles.xRuler, g_uiHandles.yRuler}) {
      const bool vertical = ruler == g_uiHandles.yRuler;
      SCOPED_TRACE(vertical ? "vertical ruler" : "horizontal ruler");
      ASSERT_NE(ruler, nullptr);
      ASSERT_TRUE(IsWindowVisible(ruler));
      RECT client{};
      GetClientRect(ruler, &client);
      EXPECT_GT(Black(ruler, client), 20) << "ticks and numbers on the screen";
      const std::vector<COLORREF> shown = OnScreen(ClientOnScreen(ruler));
      InvalidateRect(ruler, nullptr, TRUE);
      UpdateWindow(ruler);
      EXPECT_EQ(shown, OnScreen(ClientOnScreen(ruler))) << "the screen showed less than the ruler draws";
      if (!vertical) {
        EXPECT_GT(Black(ruler, RECT{1, 1, 14, 11}), 0) << "the unit in the corner";
      }
    }
  }
};

TEST_F(RulersTest, TheRulersShowTheirTicksNumbersAndUnitFromTheFirstFrame) { ExpectRulersDrawn(); }

// Keep preview image set (in Preferences when it is not); Preview; the
// application closes the source and opens it again: the window comes back
// with the kept preview and its rulers drawn.
TEST_F(RulersTest, AWindowReopenedWithItsKeptPreviewShowsItsRulersAtOnce) {
  if (!g_prefs.keepPreview) {
    WhUi_PushClick(kTxtDlgPrefKeepPreview);
    WhUi_PushClick(kTxtDlgButtonOK);
    UI_OnCommand(CMD_PREFERENCES);
  }
  ASSERT_EQ(g_prefs.keepPreview, 1);
  WhInput_Wait(1000);
  WhInput_ClickWindow(g_uiHandles.buttons[kButtonPrescan].wnd, 10, 10);
  Pump();
  ASSERT_NE(g_previewDib, nullptr);
  ASSERT_EQ(Disable(), TWRC_SUCCESS);
  ASSERT_EQ(Close(), TWRC_SUCCESS);
  ASSERT_EQ(Open(), TWRC_SUCCESS) << Cc();
  ASSERT_EQ(Enable(1), TWRC_SUCCESS) << Cc();
  Pump();
  ASSERT_NE(g_uiHandles.mainWnd, nullptr);
  ASSERT_NE(g_previewDib, nullptr) << "the window came back with the kept preview";
  ExpectRulersDrawn();
}

}  // namespace
