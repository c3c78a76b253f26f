// The caret, WinHelp's record and the wide-character entry points.
#include <string>

#include "winhost_test.h"
#include "winhost/user.h"
#include "winhost/gdi.h"

namespace {

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(h, m, wp, lp); }

class MiscTest : public WinhostTest {
 protected:
  void SetUp() override {
    WinhostTest::SetUp();
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = u"Wide";
    wc.hbrBackground = (HBRUSH)(uintptr_t)(COLOR_WINDOW + 1);
    ASSERT_TRUE(RegisterClassW(&wc));
    win = CreateWindowExW(0, u"Wide", u"W\u00e9", WS_POPUP | WS_VISIBLE, 10, 10, 60, 40, nullptr, nullptr, nullptr,
                          nullptr);
    ASSERT_TRUE(win);
    WhUser_Pump();
  }
  HWND win = nullptr;
};

TEST_F(MiscTest, WideCallsReachTheSameWindows) {
  char text[8];
  GetWindowTextA(win, text, sizeof text);
  EXPECT_STREQ(text, "W\xe9");  // converted to the ANSI code page
  EXPECT_EQ(FindWindowW(u"wide", nullptr), win);
  SetWindowTextW(win, u"abc");
  WCHAR back[8];
  EXPECT_EQ(GetWindowTextW(win, back, 3), 2);  // at most size - 1
  EXPECT_EQ(std::u16string(back), u"ab");
}

TEST_F(MiscTest, TheCaretInvertsWhileShownAndHidesWhileItsWindowPaints) {
  COLORREF bg = WhWindow_GetPixel(win, 5, 5);
  ASSERT_TRUE(CreateCaret(win, nullptr, 2, 10));
  SetCaretPos(4, 2);
  EXPECT_EQ(WhWindow_GetPixel(win, 5, 5), bg);  // a new caret is hidden
  ShowCaret(win);
  EXPECT_EQ(WhWindow_GetPixel(win, 5, 5), bg ^ 0x00FFFFFF);
  SetCaretPos(20, 2);
  EXPECT_EQ(WhWindow_GetPixel(win, 5, 5), bg);  // moving it restores the old place
  EXPECT_EQ(WhWindow_GetPixel(win, 21, 5), bg ^ 0x00FFFFFF);
  // Painting over it does not leave a stale inverted block behind.
  InvalidateRect(win, nullptr, TRUE);
  WhUser_Pump();
  EXPECT_EQ(WhWindow_GetPixel(win, 21, 5), bg ^ 0x00FFFFFF);
  HideCaret(win);
  HideCaret(win);
  ShowCaret(win);
  EXPECT_EQ(WhWindow_GetPixel(win, 21, 5), bg);  // hidden twice, shown once
  ShowCaret(win);
  POINT p;
  ASSERT_TRUE(GetCaretPos(&p));
  EXPECT_EQ(p.x, 20);
  EXPECT_TRUE(DestroyCaret());
  EXPECT_EQ(WhWindow_GetPixel(win, 21, 5), bg);
  EXPECT_FALSE(DestroyCaret());
}

TEST_F(MiscTest, WinHelpIsRecorded) {
  int before = Events(WH_EV_HELP);
  EXPECT_TRUE(WinHelpA(win, "app.hlp", HELP_CONTEXT, 1234));
  ASSERT_EQ(Events(WH_EV_HELP), before + 1);
  auto texts = EventTexts(WH_EV_HELP);
  EXPECT_EQ(texts.back(), "app.hlp");
}

}  // namespace
