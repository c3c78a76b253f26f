// Menus and accelerators: the item table, templates, the popup menu loop
// driven by the script hook and by injected input, menu bars, the window
// menu and accelerator tables.
#include <cstring>
#include <string>
#include <vector>

#include "winhost_test.h"
#include "winhost/dialog.h"
#include "winhost/user.h"

namespace {

std::vector<MSG> g_msgs;  // what the owner heard
UINT g_measureHeight = 20;
TEXTMETRICA g_drawFont;  // the font of the DC the last WM_DRAWITEM gave

bool Interesting(UINT m) {
  return m == WM_COMMAND || m == WM_INITMENUPOPUP || m == WM_MEASUREITEM || m == WM_DRAWITEM || m == WM_TIMER ||
         m == WM_INITMENU || m == WM_ENTERMENULOOP || m == WM_EXITMENULOOP || m == WM_ENTERIDLE;
}

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (Interesting(m)) g_msgs.push_back(MSG{h, m, wp, lp, 0, {0, 0}});
  if (m == WM_MEASUREITEM) {
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
    mis->itemWidth = 50;
    mis->itemHeight = g_measureHeight;
    return TRUE;
  }
  if (m == WM_DRAWITEM) {
    GetTextMetricsA(reinterpret_cast<DRAWITEMSTRUCT*>(lp)->hDC, &g_drawFont);
    return TRUE;
  }
  return DefWindowProcA(h, m, wp, lp);
}

class MenuTest : public WinhostTest {
 protected:
  void SetUp() override {
    WinhostTest::SetUp();
    g_msgs.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "Mn";
    ASSERT_TRUE(RegisterClassA(&wc));
    owner = CreateWindowExA(0, "Mn", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200, nullptr, nullptr,
                            nullptr, nullptr);
    ASSERT_TRUE(owner);
    WhUser_Pump();
    g_msgs.clear();
  }
  // File (popup: Open 101, separator, Recent (popup: One 111), Exit 102), Help 200.
  HMENU Build() {
    HMENU bar = CreateMenu(), file = CreatePopupMenu(), recent = CreatePopupMenu();
    AppendMenuA(recent, MF_STRING, 111, "One");
    AppendMenuA(file, MF_STRING, 101, "&Open");
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(file, MF_POPUP, (UINT_PTR)recent, "&Recent");
    AppendMenuA(file, MF_STRING, 102, "E&xit\tAlt+F4");
    AppendMenuA(bar, MF_POPUP, (UINT_PTR)file, "&File");
    AppendMenuA(bar, MF_STRING, 200, "&Help");
    return bar;
  }
  std::vector<MSG> Of(UINT m) const {
    std::vector<MSG> out;
    for (auto& x : g_msgs)
      if (x.message == m) out.push_back(x);
    return out;
  }
  HWND owner = nullptr;
};

TEST_F(MenuTest, ItemsPositionsAndNestedCommands) {
  HMENU bar = Build();
  HMENU file = GetSubMenu(bar, 0);
  ASSERT_TRUE(file);
  EXPECT_EQ(GetSubMenu(bar, 1), nullptr);  // a command, not a popup
  EXPECT_EQ(GetSubMenu(bar, 5), nullptr);
  EXPECT_EQ(GetMenuItemCount(file), 4);
  EXPECT_EQ(GetMenuItemID(file, 0), 101u);
  EXPECT_EQ(GetMenuItemID(file, 1), 0u);                    // separator
  EXPECT_EQ(GetMenuItemID(file, 2), 0xFFFFFFFFu);           // popup
  EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION) >> 8, 4u);  // a popup's state holds its count
  char text[32];
  EXPECT_EQ(GetMenuStringA(bar, 102, text, sizeof text, MF_BYCOMMAND), 12);
  EXPECT_STREQ(text, "E&xit\tAlt+F4");
  // By command the nested popups are searched; missing items answer -1.
  EXPECT_EQ(CheckMenuItem(bar, 111, MF_BYCOMMAND | MF_CHECKED), 0u);
  EXPECT_EQ(CheckMenuItem(bar, 111, MF_BYCOMMAND | MF_UNCHECKED), (DWORD)MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(bar, 999, MF_BYCOMMAND | MF_CHECKED), 0xFFFFFFFFu);
  EXPECT_EQ(EnableMenuItem(bar, 101, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(EnableMenuItem(bar, 101, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(bar, 999, MF_BYCOMMAND | MF_GRAYED), -1);
  EXPECT_EQ(EnableMenuItem((HMENU)owner, 101, MF_BYCOMMAND | MF_GRAYED), -1);  // a window is no menu
  EXPECT_EQ(GetMenuState(bar, 101, MF_BYCOMMAND), MF_ENABLED);
  // Radio checks within a range.
  AppendMenuA(file, MF_STRING, 103, "A");
  AppendMenuA(file, MF_STRING, 104, "B");
  EXPECT_TRUE(CheckMenuRadioItem(bar, 103, 104, 104, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuState(bar, 104, MF_BYCOMMAND) & MF_CHECKED, (UINT)MF_CHECKED);
  EXPECT_EQ(GetMenuState(bar, 103, MF_BYCOMMAND) & MF_CHECKED, 0u);
  // Insert before a command found in a popup; delete by command from a nested popup.
  EXPECT_TRUE(InsertMenuA(bar, 102, MF_BYCOMMAND | MF_STRING, 105, "Save"));
  EXPECT_EQ(GetMenuItemID(file, 3), 105u);
  EXPECT_TRUE(DeleteMenu(bar, 111, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(file, 2)), 0);
  EXPECT_FALSE(DeleteMenu(bar, 111, MF_BYCOMMAND));
  // Destroying the bar destroys every popup in it, once.
  HMENU recent = GetSubMenu(file, 2);
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(file));
  EXPECT_FALSE(IsMenu(recent));
  EXPECT_FALSE(DestroyMenu(bar));
}

TEST_F(MenuTest, ModifyMenuMakesOwnerDrawnItemsAndReplacesTheState) {
  HMENU bar = Build();
  CheckMenuItem(bar, 101, MF_BYCOMMAND | MF_CHECKED);
  ASSERT_TRUE(ModifyMenuA(bar, 101, MF_BYCOMMAND | MF_OWNERDRAW, 101, (LPCSTR)(uintptr_t)4711));
  UINT state = GetMenuState(bar, 101, MF_BYCOMMAND);
  EXPECT_EQ(state & MF_OWNERDRAW, (UINT)MF_OWNERDRAW);
  EXPECT_EQ(state & MF_CHECKED, 0u);  // the check mark survives only when passed
  ASSERT_TRUE(ModifyMenuA(bar, 101, MF_BYCOMMAND | MF_OWNERDRAW | MF_CHECKED, 101, (LPCSTR)(uintptr_t)4711));
  EXPECT_EQ(GetMenuState(bar, 101, MF_BYCOMMAND) & MF_CHECKED, (UINT)MF_CHECKED);
  // The popup at position 0 of the bar becomes owner-drawn and keeps its popup.
  HMENU file = GetSubMenu(bar, 0);
  ASSERT_TRUE(ModifyMenuA(bar, 0, MF_BYPOSITION | MF_POPUP | MF_OWNERDRAW, (UINT_PTR)file, (LPCSTR)(uintptr_t)77));
  EXPECT_EQ(GetSubMenu(bar, 0), file);
  EXPECT_FALSE(ModifyMenuA(bar, 999, MF_BYCOMMAND | MF_STRING, 999, "x"));
  DestroyMenu(bar);
}

TEST_F(MenuTest, TemplatesBuildNestedMenus) {
  // version 0: POPUP "&File" { MENUITEM "&Open", 101; MENUITEM SEPARATOR; MENUITEM "E&xit", 102, GRAYED }, MENUITEM
  // "&Help", 200
  std::vector<BYTE> t = {0, 0, 0, 0};
  auto w16 = [&](unsigned v) {
    t.push_back((BYTE)(v & 0xFF));
    t.push_back((BYTE)(v >> 8));
  };
  auto text = [&](const char* s) {
    for (; *s; s++) w16((unsigned char)*s);
    w16(0);
  };
  w16(MF_POPUP);
  text("&File");
  w16(0), w16(101), text("&Open");
  w16(0), w16(0), text("");
  w16(MF_END | MF_GRAYED), w16(102), text("E&xit");
  w16(MF_END), w16(200), text("&Help");
  HMENU m = LoadMenuIndirectA(t.data());
  ASSERT_TRUE(m);
  EXPECT_EQ(GetMenuItemCount(m), 2);
  HMENU file = GetSubMenu(m, 0);
  ASSERT_EQ(GetMenuItemCount(file), 3);
  EXPECT_EQ(GetMenuItemID(file, 1), 0u);
  EXPECT_EQ(GetMenuState(m, 102, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED);
  EXPECT_EQ(GetMenuItemID(m, 1), 200u);
  DestroyMenu(m);
  // A resource that does not exist gives no menu.
  EXPECT_EQ(LoadMenuA(nullptr, MAKEINTRESOURCEA(12345)), nullptr);
  // An unknown template version is refused.
  std::vector<BYTE> bad = {7, 0, 0, 0, 0, 0};
  EXPECT_EQ(LoadMenuIndirectA(bad.data()), nullptr);
}

TEST_F(MenuTest, ScriptedChoiceArrivesAsCommandAfterTheMenuCloses) {
  HMENU bar = Build();
  HMENU file = GetSubMenu(bar, 0);
  WhMenu_ChooseNext(102);
  EXPECT_TRUE(TrackPopupMenu(file, TPM_LEFTBUTTON, 100, 100, 0, owner, nullptr));
  ASSERT_FALSE(Of(WM_INITMENUPOPUP).empty());
  EXPECT_EQ(Of(WM_INITMENUPOPUP)[0].wParam, (WPARAM)file);
  EXPECT_TRUE(Of(WM_COMMAND).empty());  // posted, not yet seen
  EXPECT_EQ(WhMenu_OpenWindow(), nullptr);
  WhUser_Pump();
  auto cmd = Of(WM_COMMAND);
  ASSERT_EQ(cmd.size(), 1u);
  EXPECT_EQ(cmd[0].wParam, MAKEWPARAM(102, 0));
  EXPECT_EQ(cmd[0].lParam, 0);
  // TPM_RETURNCMD answers the id and posts nothing.
  g_msgs.clear();
  WhMenu_ChooseNext(111);
  EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 111);
  WhUser_Pump();
  EXPECT_TRUE(Of(WM_COMMAND).empty());
  // A greyed item is not chosen; 0 closes as Esc does.
  EnableMenuItem(file, 101, MF_BYCOMMAND | MF_GRAYED);
  WhMenu_ChooseNext(101);
  EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 0);
  WhMenu_ChooseNext(0);
  EXPECT_FALSE(TrackPopupMenu(file, 0, 100, 100, 0, owner, nullptr));
  WhUser_Pump();
  EXPECT_TRUE(Of(WM_COMMAND).empty());
  DestroyMenu(bar);
}

TEST_F(MenuTest, OwnerDrawnItemsAreMeasuredOnceAndDrawnByTheOwner) {
  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_OWNERDRAW, 301, (LPCSTR)(uintptr_t)0xAB);
  AppendMenuA(popup, MF_OWNERDRAW | MF_GRAYED, 302, (LPCSTR)(uintptr_t)0xCD);
  for (int round = 0; round < 2; round++) {
    WhMenu_ChooseNext(301);
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 301);
  }
  auto measured = Of(WM_MEASUREITEM);
  ASSERT_EQ(measured.size(), 2u);  // once per item, before its first display
  auto drawn = Of(WM_DRAWITEM);
  ASSERT_GE(drawn.size(), 2u);
  // The owner draws with the DC's font: the menu font (MS Sans Serif 8,
  // normal weight), not the DC's default bold System font.
  EXPECT_EQ(g_drawFont.tmHeight, 13);
  EXPECT_EQ(g_drawFont.tmWeight, FW_NORMAL);
  DestroyMenu(popup);
}

// Acts for the user from the idle point of the menu loop: clicks the item at
// `g_clickIndex` of the open popup (or outside it, or presses Esc).
int g_clickIndex = -1;
HMENU g_clickMenu = nullptr;
enum { kItem, kOutside, kEscape } g_action = kItem;
int g_idleActs = 0;

BOOL WINAPI ClickFromIdle() {
  if (!WhMenu_OpenWindow() || g_idleActs > 0) return FALSE;
  g_idleActs++;
  RECT r;
  switch (g_action) {
    case kItem:
      if (!WhMenu_ItemRect(g_clickMenu, g_clickIndex, &r)) return FALSE;
      WhInput_Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      return TRUE;
    case kOutside: WhInput_Click(700, 600); return TRUE;
    case kEscape: WhInput_Key(VK_ESCAPE, 0); return TRUE;
  }
  return FALSE;
}

TEST_F(MenuTest, InjectedInputChoosesCancelsAndSkipsGreyedItems) {
  HMENU bar = Build();
  HMENU file = GetSubMenu(bar, 0);
  WhUser_AddIdleHandler(ClickFromIdle);
  struct Case {
    const char* name;
    int action;
    int index;
    UINT expect;
  } cases[] = {
      {"click on Open", kItem, 0, 101},
      {"click on Exit", kItem, 3, 102},
      {"click elsewhere", kOutside, 0, 0},
      {"Esc", kEscape, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_idleActs = 0;
    g_action = (decltype(g_action))c.action;
    g_clickMenu = file;
    g_clickIndex = c.index;
    EXPECT_EQ((UINT)TrackPopupMenu(file, TPM_RETURNCMD, 120, 90, 0, owner, nullptr), c.expect);
    WhUser_Pump();
  }
  // A click on a greyed item leaves the menu open; Esc afterwards closes it.
  EnableMenuItem(file, 101, MF_BYCOMMAND | MF_GRAYED);
  static int step;
  step = 0;
  WhUser_RemoveIdleHandler(ClickFromIdle);
  WhUser_AddIdleHandler([]() -> BOOL {
    if (!WhMenu_OpenWindow()) return FALSE;
    RECT r;
    if (step == 0 && WhMenu_ItemRect(g_clickMenu, 0, &r)) {
      WhInput_Click(r.left + 5, r.top + 3);  // the greyed first item
      step = 1;
      return TRUE;
    }
    if (step == 1) {
      WhInput_Key(VK_ESCAPE, 0);
      step = 2;
      return TRUE;
    }
    return FALSE;
  });
  EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 120, 90, 0, owner, nullptr), 0);
  EXPECT_EQ(step, 2);
  DestroyMenu(bar);
}

TEST_F(MenuTest, TimersGoOnDuringTheMenuLoop) {
  HMENU popup = CreatePopupMenu();
  AppendMenuA(popup, MF_STRING, 1, "One");
  SetTimer(owner, 5, 100, nullptr);
  WhUser_AddIdleHandler([]() -> BOOL {
    int ticks = 0;
    for (auto& m : g_msgs) ticks += m.message == WM_TIMER;
    if (ticks < 3 || !WhMenu_OpenWindow()) return FALSE;
    WhMenu_ChooseNext(1);
    WhInput_MoveTo(0, 0);  // wakes the loop up
    return TRUE;
  });
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 1);
  EXPECT_EQ(Of(WM_TIMER).size(), 3u);
  KillTimer(owner, 5);
  DestroyMenu(popup);
}

TEST_F(MenuTest, MenuBarTakesClientSpaceAndOpensItsPopup) {
  RECT before, after;
  GetClientRect(owner, &before);
  HMENU bar = Build();
  ASSERT_TRUE(SetMenu(owner, bar));
  EXPECT_EQ(GetMenu(owner), bar);
  GetClientRect(owner, &after);
  EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
  WhUser_Pump();
  RECT item;
  ASSERT_TRUE(WhMenu_ItemRect(bar, 0, &item));
  WhMenu_ChooseNext(101);
  WhInput_Click(item.left + 3, item.top + 3);
  WhUser_Pump();
  ASSERT_FALSE(Of(WM_INITMENU).empty());
  auto cmd = Of(WM_COMMAND);
  ASSERT_EQ(cmd.size(), 1u);
  EXPECT_EQ(LOWORD(cmd[0].wParam), 101);
  // A command on the bar itself.
  g_msgs.clear();
  ASSERT_TRUE(WhMenu_ItemRect(bar, 1, &item));
  WhInput_Click(item.left + 3, item.top + 3);
  WhUser_Pump();
  ASSERT_EQ(Of(WM_COMMAND).size(), 1u);
  EXPECT_EQ(LOWORD(Of(WM_COMMAND)[0].wParam), 200);
  // The window's menu goes with the window.
  HMENU file = GetSubMenu(bar, 0);
  DestroyWindow(owner);
  EXPECT_FALSE(IsMenu(bar));
  EXPECT_FALSE(IsMenu(file));
}

// The keyboard on a window's menu bar: Alt or F10 alone selects File,
// Alt+letter opens an item, arrows move along the bar and in the popup,
// Esc closes the popup first and leaves the bar second.
TEST_F(MenuTest, KeysWorkTheMenuBar) {
  HMENU bar = Build();
  ASSERT_TRUE(SetMenu(owner, bar));
  WhUser_Pump();
  SetFocus(owner);
  struct Key {
    UINT vk, mods;
  };
  const Key kAlt{VK_MENU, 0}, kF10{VK_F10, 0}, kDown{VK_DOWN, 0}, kUp{VK_UP, 0}, kLeft{VK_LEFT, 0}, kRight{VK_RIGHT, 0},
      kEnter{VK_RETURN, 0}, kEsc{VK_ESCAPE, 0};
  const Key kAltF{'F', WH_MOD_ALT}, kAltX{'X', WH_MOD_ALT}, kX{'X', 0};
  struct Case {
    const char* name;
    bool click;  // File opened by a click first
    std::vector<Key> keys;
    UINT command;  // 0: none
    int beeps;
  } cases[] = {
      {"Alt, Down opens File, Enter chooses Open", false, {kAlt, kDown, kEnter}, 101, 0},
      {"F10, Enter opens File, Enter chooses Open", false, {kF10, kEnter, kEnter}, 101, 0},
      {"Alt+F, Up wraps to Exit", false, {kAltF, kUp, kEnter}, 102, 0},
      {"Alt+F, Right moves to the Help command", false, {kAltF, kRight, kEnter}, 200, 0},
      {"Alt+F, Down, Right opens Recent", false, {kAltF, kDown, kRight, kEnter}, 111, 0},
      {"Alt+F, X mnemonic in the popup", false, {kAltF, kX}, 102, 0},
      {"click, Esc keeps the bar, Left wraps to Help", true, {kEsc, kLeft, kEnter}, 200, 0},
      {"click, Esc, Esc leaves the menus", true, {kEsc, kEsc}, 0, 0},
      {"Alt, Esc leaves the menus", false, {kAlt, kEsc}, 0, 0},
      {"Alt, Alt leaves the menus", false, {kAlt, kAlt}, 0, 0},
      {"Alt+X: no bar item has the letter", false, {kAltX}, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_msgs.clear();
    int beeps = Events(WH_EV_BEEP);
    if (c.click) {
      RECT item;
      ASSERT_TRUE(WhMenu_ItemRect(bar, 0, &item));
      WhInput_Click(item.left + 3, item.top + 3);
    }
    for (const Key& k : c.keys) {
      if (k.vk == VK_MENU) {
        WhInput_KeyDown(VK_MENU);
        WhInput_KeyUp(VK_MENU);
      } else {
        WhInput_Key(k.vk, k.mods);
      }
    }
    WhUser_Pump();
    EXPECT_EQ(WhMenu_OpenWindow(), nullptr);
    auto cmd = Of(WM_COMMAND);
    if (c.command) {
      ASSERT_EQ(cmd.size(), 1u);
      EXPECT_EQ(LOWORD(cmd[0].wParam), c.command);
    } else {
      EXPECT_TRUE(cmd.empty());
    }
    EXPECT_EQ(Events(WH_EV_BEEP) - beeps, c.beeps);
    // Menu mode ended with its own key: the window has the keys again.
    EXPECT_EQ(GetFocus(), owner);
  }
  DestroyWindow(owner);
}

// A test's steps run inside a popup menu's loop, where the owner hears
// WM_ENTERIDLE for the menu, as they run inside a dialog's loop.
TEST_F(MenuTest, StepsRunInsideThePopupMenuLoop) {
  HMENU bar = Build();
  HMENU file = GetSubMenu(bar, 0);
  static HWND openAtStep;
  static HMENU menu;
  openAtStep = nullptr;
  menu = file;
  WhUi_PushStep(
      [](HWND, void*) {
        openAtStep = WhMenu_OpenWindow();
        RECT r;
        if (WhMenu_ItemRect(menu, 3, &r)) WhInput_Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      },
      nullptr);
  EXPECT_EQ((UINT)TrackPopupMenu(file, TPM_RETURNCMD, 120, 90, 0, owner, nullptr), 102u);
  EXPECT_NE(openAtStep, nullptr);
  EXPECT_EQ(WhUi_PendingSteps(), 0);
  auto idle = Of(WM_ENTERIDLE);
  ASSERT_FALSE(idle.empty());
  EXPECT_EQ(idle[0].wParam, (WPARAM)MSGF_MENU);
  EXPECT_EQ((HWND)idle[0].lParam, openAtStep);
  // Key steps are pressed at the open menu.
  WhUi_PushKey(VK_UP, 0);
  WhUi_PushKey(VK_RETURN, 0);
  EXPECT_EQ((UINT)TrackPopupMenu(file, TPM_RETURNCMD, 120, 90, 0, owner, nullptr), 102u);
  EXPECT_EQ(WhUi_PendingSteps(), 0);
  DestroyMenu(bar);
}

TEST_F(MenuTest, SystemMenuCloseCanBeGreyed) {
  HMENU sys = GetSystemMenu(owner, FALSE);
  ASSERT_TRUE(sys);
  EXPECT_EQ(GetSystemMenu(owner, FALSE), sys);
  EXPECT_NE(GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND), (UINT)-1);
  EXPECT_EQ(EnableMenuItem(sys, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED);
  HWND plain = CreateWindowExA(0, "Mn", "p", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetSystemMenu(plain, FALSE), nullptr);  // no WS_SYSMENU
}

TEST_F(MenuTest, AcceleratorsSendCommandsWithHighWordOne) {
  ACCEL table[] = {{FVIRTKEY | FALT, 'P', 2281}, {FVIRTKEY | FCONTROL, 'S', 2285}, {0, 'x', 77}};
  HACCEL acc = CreateAcceleratorTableA(table, 3);
  ASSERT_TRUE(acc);
  EXPECT_EQ(CopyAcceleratorTableA(acc, nullptr, 0), 3);
  SetFocus(owner);
  struct Case {
    UINT vk;
    UINT mods;
    int cmd;  // 0: none
  } cases[] = {{'P', WH_MOD_ALT, 2281},
               {'P', 0, 0},
               {'S', WH_MOD_CONTROL, 2285},
               {'S', WH_MOD_CONTROL | WH_MOD_SHIFT, 0},
               {'X', 0, 77}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vk);
    g_msgs.clear();
    WhInput_Key(c.vk, c.mods);
    MSG m;
    int translated = 0;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (TranslateAcceleratorA(owner, acc, &m)) {
        translated++;
        continue;
      }
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    auto cmd = Of(WM_COMMAND);
    if (c.cmd) {
      ASSERT_EQ(cmd.size(), 1u);
      EXPECT_EQ(cmd[0].wParam, MAKEWPARAM(c.cmd, 1));
      EXPECT_EQ(translated, 1);
    } else {
      EXPECT_TRUE(cmd.empty());
    }
  }
  EXPECT_TRUE(DestroyAcceleratorTable(acc));
  MSG m{owner, WM_KEYDOWN, 'P', 0, 0, {0, 0}};
  EXPECT_EQ(TranslateAcceleratorA(owner, acc, &m), 0);  // a destroyed table
}

}  // namespace

namespace {

// The pixels of the open popup's item at `index` that have `color`, in the
// right-hand part where a submenu's arrow goes.
int g_arrowPixels = -1;
HMENU g_arrowMenu = nullptr;
BOOL WINAPI LookAtTheArrowThenLeave() {
  HWND open = WhMenu_OpenWindow();
  if (!open || g_arrowPixels >= 0) return FALSE;
  RECT r{};
  if (!WhMenu_ItemRect(g_arrowMenu, 0, &r)) return FALSE;
  POINT a{r.right - 16, r.top}, b{r.right, r.bottom};
  ScreenToClient(open, &a);
  ScreenToClient(open, &b);
  g_arrowPixels = 0;
  for (int y = a.y; y < b.y; y++)
    for (int x = a.x; x < b.x; x++) g_arrowPixels += WhWindow_GetPixel(open, x, y) == GetSysColor(COLOR_MENUTEXT);
  WhInput_Key(VK_ESCAPE, 0);
  return TRUE;
}

}  // namespace

// An owner-drawn item that opens a submenu gets its arrow from the system,
// after the owner drew the item (the owner here draws nothing).
TEST_F(MenuTest, AnOwnerDrawnItemThatOpensASubmenuShowsItsArrow) {
  HMENU popup = CreatePopupMenu(), higher = CreatePopupMenu();
  AppendMenuA(higher, MF_OWNERDRAW, 401, (LPCSTR)(uintptr_t)1);
  AppendMenuA(popup, MF_OWNERDRAW | MF_POPUP, (UINT_PTR)higher, (LPCSTR)(uintptr_t)2);
  AppendMenuA(popup, MF_OWNERDRAW, 402, (LPCSTR)(uintptr_t)3);
  g_arrowMenu = popup;
  g_arrowPixels = -1;
  WhUser_AddIdleHandler(LookAtTheArrowThenLeave);
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 40, 40, 0, owner, nullptr), 0);
  WhUser_RemoveIdleHandler(LookAtTheArrowThenLeave);
  EXPECT_GE(g_arrowPixels, 10) << "no arrow at the item that opens a submenu";
  DestroyMenu(popup);
}
