// The rulers as a person sees them on the screen: ticks, numbers and the
// unit from the first frame of the window, whether it opens for the first
// time or again with the preview it kept; and, zoomed in, lying inside the
// preview beside its scroll bars, whose arrows show and take the clicks.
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

// The rulers are children of the preview and show only inside its client
// area: at 100 % they leave its border standing, and zoomed in, where the
// scroll bars take the client's right and bottom edges, the vertical bar's
// up arrow and the horizontal bar's left arrow show as on any window, and a
// click on the up arrow scrolls up.
TEST_F(RulersTest, ZoomedInTheScrollBarArrowsShowBesideTheRulersAndScroll) {
  HWND preview = g_uiHandles.preview;
  RECT frame{};
  GetWindowRect(preview, &frame);
  const int border = GetSystemMetrics(SM_CXBORDER);
  // The border beside the horizontal ruler is the border further down; the
  // one below the vertical ruler, the border further right.
  const RECT xRuler = ClientOnScreen(g_uiHandles.xRuler), yRuler = ClientOnScreen(g_uiHandles.yRuler);
  const std::vector<COLORREF> right = OnScreen(RECT{frame.right - border, xRuler.top, frame.right, xRuler.bottom});
  const std::vector<COLORREF> rightBelow =
      OnScreen(RECT{frame.right - border, xRuler.bottom + 40, frame.right, xRuler.bottom * 2 - xRuler.top + 40});
  EXPECT_EQ(right, rightBelow) << "the preview's right border beside the horizontal ruler";
  const std::vector<COLORREF> bottom = OnScreen(RECT{yRuler.left, frame.bottom - border, yRuler.right, frame.bottom});
  const std::vector<COLORREF> bottomRight =
      OnScreen(RECT{yRuler.right + 40, frame.bottom - border, yRuler.right * 2 - yRuler.left + 40, frame.bottom});
  EXPECT_EQ(bottom, bottomRight) << "the preview's bottom border below the vertical ruler";

  WhInput_Wait(1000);
  WhInput_ClickWindow(g_uiHandles.tools[3].wnd, 5, 5);
  Pump();
  WhInput_Wait(1000);
  WhInput_ClickWindow(preview, 120, 150);
  Pump();
  ASSERT_EQ(g_settings.zoomPercent, 200);
  ASSERT_TRUE(GetWindowLongA(preview, GWL_STYLE) & WS_VSCROLL);
  ASSERT_TRUE(GetWindowLongA(preview, GWL_STYLE) & WS_HSCROLL);

  // The same scroll bars on a window of the preview's size with nothing in it.
  const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  HWND plain = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_BORDER | WS_VSCROLL | WS_HSCROLL,
                               GetSystemMetrics(SM_CXSCREEN) - w, 0, w, h, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(plain, nullptr);
  for (int bar : {SB_HORZ, SB_VERT}) {
    int lo = 0, hi = 0;
    GetScrollRange(preview, bar, &lo, &hi);
    SetScrollRange(plain, bar, lo, hi, FALSE);
    SetScrollPos(plain, bar, GetScrollPos(preview, bar), FALSE);
  }
  ShowWindow(plain, SW_SHOWNA);
  UpdateWindow(plain);
  RECT plainFrame{};
  GetWindowRect(plain, &plainFrame);
  auto upArrow = [&](const RECT& f) {
    return RECT{f.right - border - cx, f.top + border, f.right - border, f.top + border + cx};
  };
  auto leftArrow = [&](const RECT& f) {
    return RECT{f.left + border, f.bottom - border - cy, f.left + border + cy, f.bottom - border};
  };
  const std::vector<COLORREF> plainUp = OnScreen(upArrow(plainFrame)), plainLeft = OnScreen(leftArrow(plainFrame));
  DestroyWindow(plain);
  Pump();
  EXPECT_EQ(OnScreen(upArrow(frame)), plainUp) << "the vertical bar's up arrow";
  EXPECT_EQ(OnScreen(leftArrow(frame)), plainLeft) << "the horizontal bar's left arrow";

  const int before = GetScrollPos(preview, SB_VERT);
  ASSERT_GT(before, 0);
  WhInput_Wait(1000);
  WhInput_Click(frame.right - border - cx / 2, frame.top + border + cx / 2);
  Pump();
  EXPECT_LT(GetScrollPos(preview, SB_VERT), before) << "the up arrow scrolls up";
}

}  // namespace
