// The panel's menu bar as a person works it: a click opens File, Esc and the
// arrow keys move about the bar, Alt and F10 enter the bar, and the panel
// stays open until the person leaves the menus.
#include <string>
#include <vector>

#include "panel_app_test.h"
#include "resource.h"

namespace {
class MenuKeysTest : public PanelAppTest {
 protected:
  static HWND Main() { return AfxGetMainWnd()->m_hWnd; }
  static HMENU Bar() { return GetMenu(Main()); }
  static void ClickBarItem(int position) {
    RECT r{};
    ASSERT_TRUE(WhMenu_ItemRect(Bar(), position, &r));
    WhInput_Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // Which of the bar's popups is open now (-1: none).
  static int OpenPopup() {
    if (!WhMenu_OpenWindow()) return -1;
    for (int i = 0; i < GetMenuItemCount(Bar()); ++i) {
      RECT r{};
      HWND at = nullptr;
      if (WhMenu_ItemRect(GetSubMenu(Bar(), i), 0, &r)) at = WindowFromPoint(POINT{r.left + 1, r.top + 1});
      if (at && at == WhMenu_OpenWindow()) return i;
    }
    return -2;
  }
  // The bar item drawn in the selection colour on the screen (-1: none).
  static int BarHighlight() {
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    std::vector<DWORD> screen((size_t)cx * (size_t)cy);
    WhScreen_Compose(screen.data(), cx, cy);
    const COLORREF c = GetSysColor(COLOR_HIGHLIGHT);
    const DWORD pixel = (DWORD)((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    for (int i = 0; i < GetMenuItemCount(Bar()); ++i) {
      RECT r{};
      if (WhMenu_ItemRect(Bar(), i, &r) && screen[(size_t)(r.top + 2) * (size_t)cx + (size_t)(r.left + 2)] == pixel)
        return i;
    }
    return -1;
  }
};

TEST_F(MenuKeysTest, EscInAMenuOpenedByAClickLeavesTheBarThenThePanelKeys) {
  int afterClick = -9, afterEsc = -9, afterDown = -9, afterRight = -9, afterLeftEsc = -9;
  bool openAfterEsc = false, openAfterSecondEsc = false;
  HWND focusBefore = nullptr, focusAfterTab = nullptr;
  Step([&](HWND) { ClickBarItem(0); });
  Step([&](HWND) {
    afterClick = OpenPopup();
    WhInput_Key(VK_ESCAPE, 0);
  });
  Step([&](HWND) {
    afterEsc = OpenPopup();
    openAfterEsc = IsWindowVisible(Main()) != FALSE;
    WhInput_Key(VK_DOWN, 0);  // opens the selected bar item again
  });
  Step([&](HWND) {
    afterDown = OpenPopup();
    WhInput_Key(VK_RIGHT, 0);  // the next menu of the bar, opened
  });
  Step([&](HWND) {
    afterRight = OpenPopup();
    WhInput_Key(VK_LEFT, 0);
    WhInput_Key(VK_ESCAPE, 0);
  });
  Step([&](HWND) {
    afterLeftEsc = OpenPopup();
    WhInput_Key(VK_ESCAPE, 0);  // leaves the menus
  });
  Step([&](HWND) {
    openAfterSecondEsc = IsWindowVisible(Main()) != FALSE;
    focusBefore = GetFocus();
    WhInput_Key(VK_TAB, 0);  // the panel has the keys again
  });
  Step([&](HWND) {
    focusAfterTab = GetFocus();
    PostMessageA(Main(), WM_COMMAND, ID_FILE_EXIT, 0);
  });
  EXPECT_EQ(RunApp(), 0);
  EXPECT_EQ(WhUi_PendingSteps(), 0);
  EXPECT_EQ(afterClick, 0);
  EXPECT_EQ(afterEsc, -1);
  EXPECT_TRUE(openAfterEsc);
  EXPECT_EQ(afterDown, 0);
  EXPECT_EQ(afterRight, 1);
  EXPECT_EQ(afterLeftEsc, -1);
  EXPECT_TRUE(openAfterSecondEsc);
  EXPECT_NE(focusBefore, nullptr);
  EXPECT_NE(focusAfterTab, focusBefore);
}

// Alt alone and F10 select the bar's first item without opening it; Alt and
// a letter open that item's menu, and Enter chooses the selected item.
TEST_F(MenuKeysTest, AltF10AndAltLetterWorkTheBarFromTheKeyboard) {
  int altPopup = -9, altBar = -9, downPopup = -9, f10Popup = -9, f10Bar = -9, rightBar = -9, enterPopup = -9;
  int afterLeaving = -9, altFPopup = -9;
  Step([&](HWND) {
    WhInput_KeyDown(VK_MENU);
    WhInput_KeyUp(VK_MENU);
  });
  Step([&](HWND) {
    altPopup = OpenPopup();
    altBar = BarHighlight();
    WhInput_Key(VK_DOWN, 0);
  });
  Step([&](HWND) {
    downPopup = OpenPopup();
    WhInput_Key(VK_ESCAPE, 0);
    WhInput_Key(VK_ESCAPE, 0);
  });
  Step([&](HWND) {
    afterLeaving = BarHighlight();
    WhInput_Key(VK_F10, 0);
  });
  Step([&](HWND) {
    f10Popup = OpenPopup();
    f10Bar = BarHighlight();
    WhInput_Key(VK_RIGHT, 0);
  });
  Step([&](HWND) {
    rightBar = BarHighlight();
    WhInput_Key(VK_RETURN, 0);
  });
  Step([&](HWND) {
    enterPopup = OpenPopup();
    WhInput_Key(VK_MENU, 0);  // Alt leaves the menus at once
  });
  Step([&](HWND) { WhInput_Key('F', WH_MOD_ALT); });
  Step([&](HWND) {
    altFPopup = OpenPopup();
    WhInput_Key(VK_UP, 0);  // from the first item round to the last, Exit
    WhInput_Key(VK_RETURN, 0);
  });
  EXPECT_EQ(RunApp(), 0);
  EXPECT_EQ(WhUi_PendingSteps(), 0);
  EXPECT_EQ(altPopup, -1);
  EXPECT_EQ(altBar, 0);
  EXPECT_EQ(downPopup, 0);
  EXPECT_EQ(afterLeaving, -1);
  EXPECT_EQ(f10Popup, -1);
  EXPECT_EQ(f10Bar, 0);
  EXPECT_EQ(rightBar, 1);
  EXPECT_EQ(enterPopup, 1);
  EXPECT_EQ(altFPopup, 0);
}

}  // namespace
