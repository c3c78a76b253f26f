// The scan window's owner-drawn popup menus as a person sees and uses them:
// opened by a click on their button (or a right click on the preview), every
// item's text painted, the current item marked, the item under the pointer
// drawn highlighted, and an item chosen by a click. The pixels are read back
// from the screen while the menu is open.
#include <string>
#include <vector>

#include "command_ids.h"
#include "session_fixture.h"
#include "ui_ctl_common.h"
#include "window_seam.h"

namespace {

const COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kHighlight = RGB(128, 128, 128);

// The screen as it shows now.
struct Screen {
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  std::vector<DWORD> pixels = std::vector<DWORD>((size_t)width * (size_t)height);
  Screen() { WhScreen_Compose(pixels.data(), width, height); }
  COLORREF At(int x, int y) const {
    DWORD p = pixels[(size_t)y * (size_t)width + (size_t)x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  int Count(const RECT& r, COLORREF colour) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += At(x, y) == colour;
    return n;
  }
};

// What one item showed while its menu was open.
struct ItemSeen {
  UINT id = 0;
  bool checked = false;
  int textPixels = 0;  // of the text's colour right of the check column
  int markPixels = 0;  // of the text's colour in the check column
  COLORREF fill = 0;   // at the item's right end
};

// What the steps inside the menu loop saw and did.
struct Visit {
  HMENU menu = nullptr;
  UINT choose = 0;  // the item the pointer goes to, then clicks
  HWND openWindow = nullptr;
  std::vector<ItemSeen> before, hovered;  // as it opened, and with the pointer on `choose`
  RECT chosenRect{};
};
Visit g_visit;

std::vector<ItemSeen> Look(HMENU menu) {
  std::vector<ItemSeen> items;
  Screen screen;
  const int check = LOWORD(GetMenuCheckMarkDimensions());
  for (int pos = 0; pos < GetMenuItemCount(menu); ++pos) {
    const UINT id = GetMenuItemID(menu, pos);
    RECT r{};
    if (id == 0 || id == (UINT)-1 || !WhMenu_ItemRect(menu, pos, &r)) continue;  // separators and submenus
    ItemSeen seen;
    seen.id = id;
    seen.checked = (GetMenuState(menu, pos, MF_BYPOSITION) & MF_CHECKED) != 0;
    seen.fill = screen.At(r.right - 2, r.top + 1);
    const COLORREF text = seen.fill == kHighlight ? kWhite : kBlack;
    seen.textPixels = screen.Count(RECT{r.left + check, r.top, r.right, r.bottom}, text);
    seen.markPixels = screen.Count(RECT{r.left, r.top, r.left + check, r.bottom}, text);
    items.push_back(seen);
  }
  return items;
}

void WINAPI LookThenPoint(HWND, void*) {
  g_visit.openWindow = WhMenu_OpenWindow();
  g_visit.before = Look(g_visit.menu);
  for (int pos = 0; pos < GetMenuItemCount(g_visit.menu); ++pos)
    if (GetMenuItemID(g_visit.menu, pos) == g_visit.choose) WhMenu_ItemRect(g_visit.menu, pos, &g_visit.chosenRect);
  const RECT& r = g_visit.chosenRect;
  WhInput_MoveTo((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void WINAPI LookThenClick(HWND, void*) {
  g_visit.hovered = Look(g_visit.menu);
  const RECT& r = g_visit.chosenRect;
  WhInput_Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

class MenuPaintTest : public SessionTest {
 protected:
  // Opens `menu` by `open`, looks at it, points at and clicks `choose`.
  void Visit(HMENU menu, UINT choose, const std::function<void()>& open) {
    g_visit = {};
    g_visit.menu = menu;
    g_visit.choose = choose;
    WhUi_PushStep(LookThenPoint, nullptr);
    WhUi_PushStep(LookThenClick, nullptr);
    open();
    Pump();
    EXPECT_EQ(WhUi_PendingSteps(), 0) << "the steps ran inside the menu's loop";
    WhUi_ClearSteps();
    EXPECT_NE(g_visit.openWindow, nullptr);
    EXPECT_EQ(WhMenu_OpenWindow(), nullptr) << "the click closed the menu";
  }
  // Every item drew its text; exactly the checked ones their mark, with
  // nothing highlighted as the menu opened; with the pointer on `choose`
  // that item alone is highlighted and still shows its text.
  static void ExpectPainted(bool marks) {
    ASSERT_FALSE(g_visit.before.empty());
    ASSERT_EQ(g_visit.hovered.size(), g_visit.before.size());
    int checked = 0;
    for (size_t i = 0; i < g_visit.before.size(); ++i) {
      const ItemSeen& a = g_visit.before[i];
      const ItemSeen& b = g_visit.hovered[i];
      SCOPED_TRACE("item " + std::to_string(a.id));
      EXPECT_NE(a.fill, kHighlight);
      const bool greyed = (GetMenuState(g_visit.menu, a.id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) != 0;
      if (!greyed) {
        EXPECT_GT(a.textPixels, 10);
        if (marks) {
          EXPECT_EQ(a.markPixels > 0, a.checked);
        }
      }
      checked += a.checked;
      if (a.id == g_visit.choose) {
        EXPECT_EQ(b.fill, kHighlight);
        EXPECT_GT(b.textPixels, 10);
      } else {
        EXPECT_NE(b.fill, kHighlight);
      }
    }
    if (marks) {
      EXPECT_EQ(checked, 1);
    }
  }
  void ClickButton(int kind) {
    HWND button = g_uiHandles.menuButtons[3 + kind].wnd;
    ASSERT_TRUE(button && IsWindowVisible(button));
    WhInput_Wait(1000);
    WhInput_ClickWindow(button, 10, 10);
  }
  static HMENU MenuOf(int kind) { return CtlMenuOf(CtlLong(g_uiHandles.menuButtons[3 + kind].wnd, kLongState)); }
  static LONG Selected(int kind) { return CtlLong(g_uiHandles.menuButtons[3 + kind].wnd, kLongExtra); }
};

TEST_F(MenuPaintTest, PopupButtonsPaintTheirItemsAndTakeAClick) {
  struct Case {
    const char* name;
    int kind;
    UINT choose;
  } cases[] = {
      {"Image Type", 1, MODE_GRAY},
      {"Resolution", 2, RES_DPI_600},
      {"Saved Setting", 9, CMD_PRESET2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(Selected(c.kind), (LONG)c.choose);
    Visit(MenuOf(c.kind), c.choose, [&] { ClickButton(c.kind); });
    ExpectPainted(true);
    EXPECT_EQ(Selected(c.kind), (LONG)c.choose) << "the clicked item is the popup's choice";
  }
}

TEST_F(MenuPaintTest, ThePreviewsRightClickMenuPaintsAndTakesAClick) {
  ASSERT_FALSE(IsIconic(main_));
  Visit(g_uiHandles.shortcutMenu, CMD_SHOW_SCAN_CONTROL, [&] {
    WhInput_Wait(1000);
    WhInput_RightClickWindow(g_uiHandles.preview, 100, 100);
  });
  ExpectPainted(false);
  EXPECT_TRUE(IsIconic(main_)) << "the clicked item hid the scan control";
}

}  // namespace
