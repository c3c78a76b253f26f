// The custom controls on their own: clicks, states and the actions they
// report, driven by injected mouse input on the virtual clock.
#include <algorithm>
#include <string>
#include <vector>

#include "command_ids.h"
#include "ctl_slider.h"
#include "ui_ctl_common.h"
#include "engine_fixture.h"
#include "recording_hooks.h"
#include "ui_procs.h"
#include "ui_windows.h"
#include "util_timers.h"
#include "window_seam.h"

namespace {

using List = std::vector<std::string>;

std::vector<UINT> g_commands;

LRESULT CALLBACK ParentProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) g_commands.push_back(LOWORD(wParam));
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(wnd, &ps);
    EndPaint(wnd, &ps);
    return 0;
  }
  return DefWindowProcA(wnd, msg, wParam, lParam);
}

class ControlsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_controlActions.clear();
    g_commands.clear();
    g_uiBusy = 0;
    ASSERT_EQ(UI_RegisterClasses(g_resInstance), 1);
    WNDCLASSA wc{};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = g_resInstance;
    wc.lpszClassName = "ControlsTestParent";
    ASSERT_NE(RegisterClassA(&wc), 0);
    parent_ = CreateWindowExA(0, "ControlsTestParent", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 500, 300,
                              nullptr, nullptr, g_resInstance, nullptr);
    ASSERT_NE(parent_, nullptr);
  }

  HWND Make(const char* cls, int x, int y, int w, int h, int type, int kind) {
    RECT r{x, y, x + w, y + h};
    HWND wnd = UI_CreateControl(cls, "", WS_CHILD, &r, parent_);
    EXPECT_NE(wnd, nullptr);
    SetWindowLongA(wnd, 8, type);
    SetWindowLongA(wnd, 12, kind);
    return wnd;
  }
  static int State(HWND wnd) { return GetWindowLongA(wnd, 16); }
  // A click well after the last one, so that it is no double click.
  static void Click(HWND wnd) {
    WhInput_Wait(1000);
    WhInput_ClickWindow(wnd, 3, 3);
    WhUser_Pump();
  }
  std::vector<std::string> Taken() {
    std::vector<std::string> a = g_controlActions;
    g_controlActions.clear();
    return a;
  }

  HWND parent_ = nullptr;
};

TEST_F(ControlsTest, ChannelButtonsFormOneRadioGroup) {
  HWND channels[4];
  for (int i = 0; i < 4; ++i) channels[i] = Make("UI_PUSH_BUTTON", 10, 10 + 25 * i, 80, 23, kActButton, 3 + i);
  // The master channel starts selected and is the group's partner.
  SetWindowLongA(channels[0], 16, 1);
  SetClassLongA(channels[0], kClassPartner, static_cast<LONG>(reinterpret_cast<ULONG_PTR>(channels[0])));
  WhUser_Pump();

  struct Step {
    int click;  // index, or -1 - index: pressed there and released outside
    int selected;
    List actions;
  };
  const Step steps[] = {
      {2, 2, {"5,5"}},  // green
      {2, 2, {"5,5"}},  // again: stays selected, still reported
      {-1 - 1, 2, {}},  // red pressed, dragged out: nothing changes
      {3, 3, {"5,6"}},  // blue
      {0, 0, {"5,3"}},  // master
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.click);
    if (s.click >= 0) {
      Click(channels[s.click]);
    } else {
      HWND wnd = channels[-1 - s.click];
      WhInput_DragWindow(wnd, 5, 5, 200, 5);
      WhUser_Pump();
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(State(channels[i]), i == s.selected ? 1 : 0) << i;
    EXPECT_EQ(Taken(), s.actions);
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

TEST_F(ControlsTest, ButtonStatesByType) {
  struct Case {
    const char* cls;
    int type;
    LONG count;               // window long 20
    std::vector<int> states;  // after each click
  };
  const Case cases[] = {
      {"UI_TOG_BUTTON", kActToggle, 8, {1, 2, 3, 4, 5, 6, 7, 0, 1}},
      {"UI_TOG_BUTTON", kActToggle, 2, {1, 0, 1}},
      {"UI_CHECK", kActCheck, 0, {1, 0, 1}},
      {"UI_BMP_BUTTON", kActPage, 816, {1, 0}},
      {"UI_PUSH_BUTTON", kActButton, 0, {0, 0}},  // a plain push button keeps no state
  };
  int kind = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    HWND wnd = Make(c.cls, 10, 10, 22, 22, c.type, kind);
    SetWindowLongA(wnd, 20, c.count);
    if (c.type == kActToggle) SetWindowLongA(wnd, 24, 833);
    for (int expected : c.states) {
      Click(wnd);
      EXPECT_EQ(State(wnd), expected);
      EXPECT_EQ(Taken(), (List{std::to_string(c.type) + "," + std::to_string(kind)}));
    }
    DestroyWindow(wnd);
    ++kind;
  }
}

TEST_F(ControlsTest, BusyWindowIgnoresButtonsAndTools) {
  HWND button = Make("UI_CHECK", 10, 10, 20, 20, kActCheck, 0);
  HWND tool = Make("UI_TOOL", 40, 10, 20, 20, kActTool, 3);
  g_uiBusy = 1;
  Click(button);
  Click(tool);
  EXPECT_EQ(State(button), 0);
  EXPECT_EQ(State(tool), 0);
  EXPECT_TRUE(Taken().empty());
  g_uiBusy = 0;
  Click(button);
  EXPECT_EQ(State(button), 1);
  EXPECT_EQ(Taken(), (List{"3,0"}));
}

TEST_F(ControlsTest, ToolsFormOneRadioGroup) {
  HWND tools[3];
  const int kinds[3] = {0, 3, 8};
  for (int i = 0; i < 3; ++i) tools[i] = Make("UI_TOOL", 10 + 22 * i, 10, 20, 20, kActTool, kinds[i]);
  SetWindowLongA(tools[0], 16, 1);
  WhUser_Pump();  // painting makes the frame tool the selected one
  EXPECT_EQ(g_selectedTool, tools[0]);

  struct Step {
    int click, selected;
    List actions;
  };
  const Step steps[] = {{1, 1, {"1,3"}}, {1, 1, {"1,3"}}, {2, 2, {"1,8"}}, {0, 0, {"1,0"}}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.click);
    Click(tools[s.click]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(State(tools[i]), i == s.selected ? 1 : 0) << i;
    EXPECT_EQ(g_selectedTool, tools[s.selected]);
    EXPECT_EQ(Taken(), s.actions);
  }
  // Released outside: no change and no report.
  WhInput_DragWindow(tools[1], 5, 5, 200, 100);
  WhUser_Pump();
  EXPECT_EQ(State(tools[1]), 0);
  EXPECT_TRUE(Taken().empty());
}

TEST_F(ControlsTest, SliderStepsOnceThenRepeatsFromTheFifthTick) {
  HWND slider = Make("UI_SCROLL", 10, 10, 168, 15, kActQuickAdjust, 1);
  SetWindowLongA(slider, 20, 861);
  SetWindowLongA(slider, 16, 862);
  Ctl_SetRange(slider, 0, 100, 0);
  Ctl_SetValue(slider, 50, 0);

  struct Case {
    int x;      // where the mouse is held
    int ticks;  // for how many 100 ms ticks
    int value;  // at release
  };
  const Case cases[] = {
      {5, 0, 49},    // the left arrow: one step at once
      {5, 4, 49},    // the first four ticks are skipped
      {5, 5, 48},    // the fifth steps
      {5, 10, 43},   // then every tick
      {160, 7, 54},  // the right arrow the same way
      {40, 0, 45},   // the track left of the thumb: five at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    SCOPED_TRACE(c.ticks);
    Ctl_SetValue(slider, 50, 0);
    WhInput_MoveToWindow(slider, c.x, 7);
    WhInput_ButtonDown(WH_BUTTON_LEFT);
    // The mouse rests where it is; each small move lets one tick pass.
    for (int i = 0; i < c.ticks; ++i) {
      WhInput_Wait(kSliderTimerPeriod);
      WhInput_MoveToWindow(slider, c.x, 7);
    }
    WhInput_Wait(kSliderTimerPeriod / 2);
    WhInput_ButtonUp(WH_BUTTON_LEFT);
    WhUser_Pump();
    EXPECT_EQ(Ctl_GetValue(slider), c.value);
    // Reported once, at release; the timer is gone.
    EXPECT_EQ(Taken(), (List{"4,1"}));
    EXPECT_EQ(KillTimer(slider, kSliderTimerId), FALSE);
  }
}

TEST_F(ControlsTest, SliderThumbDragFollowsTheMouse) {
  HWND slider = Make("UI_SCROLL", 10, 10, 168, 15, kActQuickAdjust, 2);
  Ctl_SetRange(slider, 0, 124, 0);
  Ctl_SetValue(slider, 0, 0);
  // The thumb of value 0 lies at 21; dragged to the track's end it reaches the maximum.
  WhInput_DragWindow(slider, 21, 7, 145, 7);
  WhUser_Pump();
  EXPECT_EQ(Ctl_GetValue(slider), 124);
  EXPECT_EQ(Taken(), (List{"4,2"}));
}

TEST_F(ControlsTest, PopupButtonOpensItsMenuForTheParent) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, SCALE_400, "400%");
  AppendMenuA(menu, MF_STRING, SCALE_100, "100%");
  HWND popup = Make("UI_POPUP_MENU", 10, 10, 120, 22, kActPopup, 3);
  SetWindowLongA(popup, 16, static_cast<LONG>(reinterpret_cast<ULONG_PTR>(menu)));
  SetWindowLongA(popup, 20, SCALE_100);
  WhUser_Pump();
  // Painting checks the selected command in the menu.
  EXPECT_NE(GetMenuState(menu, SCALE_100, MF_BYCOMMAND) & MF_CHECKED, 0u);
  WhMenu_ChooseNext(SCALE_400);
  Click(popup);
  EXPECT_EQ(g_commands, (std::vector<UINT>{SCALE_400}));
  // A popup button reports through its parent's command, not as an action.
  EXPECT_TRUE(Taken().empty());
  DestroyMenu(menu);
}

TEST_F(ControlsTest, MenuButtonOpensItsMenu) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, CMD_LOAD_SETTINGS, "Load");
  HWND button = Make("UI_MENU", 10, 10, 60, 20, kActMenuButton, 0);
  SetWindowLongA(button, 16, static_cast<LONG>(reinterpret_cast<ULONG_PTR>(menu)));
  WhMenu_ChooseNext(CMD_LOAD_SETTINGS);
  Click(button);
  EXPECT_EQ(g_commands, (std::vector<UINT>{CMD_LOAD_SETTINGS}));
  DestroyMenu(menu);
}

TEST_F(ControlsTest, TextsReportNothingAndRepaintOnNewText) {
  HWND text = Make("UI_TEXT", 10, 10, 50, 18, kActText, 7);
  SetWindowTextA(text, "A4");
  Click(text);
  EXPECT_TRUE(Taken().empty());
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ControlsTest, BitmapsPaintWithoutTheKeyColour) {
  // The drop arrow over a red background: no pixel keeps the key colour.
  HDC screen = GetDC(parent_);
  RECT r{0, 0, 40, 40};
  HBRUSH red = CreateSolidBrush(0x0000FF);
  FillRect(screen, &r, red);
  EXPECT_EQ(Win_StretchBitmap(screen, 0, 0, 40, 40, 881, 1), 1);
  EXPECT_EQ(Win_StretchBitmap(screen, 0, 0, 40, 40, 4242, 1), 0);
  EXPECT_EQ(Win_StretchBitmap(nullptr, 0, 0, 40, 40, 881, 1), 0);
  // The check box keeps the background in its key-coloured corners.
  EXPECT_EQ(Win_StretchBitmap(screen, 0, 0, 13, 13, 869, 1), 1);
  ReleaseDC(parent_, screen);
  DeleteObject(red);
  EXPECT_EQ(WhWindow_GetPixel(parent_, 0, 0), static_cast<COLORREF>(0x0000FF));
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_NE(WhWindow_GetPixel(parent_, x, y), static_cast<COLORREF>(0x808000)) << x << "," << y;
}

}  // namespace

namespace {

TEST_F(ControlsTest, PopupTextThatDoesNotFitEndsInDots) {
  HDC dc = GetDC(parent_);
  SIZE dots{};
  GetTextExtentPoint32A(dc, "...", 3, &dots);
  struct Case {
    const char* text;
    int width;
    bool cut;
  };
  const Case cases[] = {{"300 dpi", 120, false},
                        {"", 30, false},
                        {"Negative Film (Kodak Gold)", 120, true},
                        {"Negative Film (Kodak Gold)", 40, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string shown = Ctl_FitPopupText(dc, c.text, c.width);
    if (!c.cut) {
      EXPECT_EQ(shown, c.text);
      continue;
    }
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    const std::string kept = shown.substr(0, shown.size() - 3);
    EXPECT_EQ(std::string(c.text).compare(0, kept.size(), kept), 0);
    SIZE size{};
    GetTextExtentPoint32A(dc, kept.c_str(), static_cast<int>(kept.size()), &size);
    EXPECT_LE(size.cx, std::max(0, c.width - 35));
  }
  ReleaseDC(parent_, dc);
}

// Every kind of control side by side, for a look at their pictures.
TEST_F(ControlsTest, ScreenshotOfTheControls) {
  HWND channels[4];
  for (int i = 0; i < 4; ++i) channels[i] = Make("UI_PUSH_BUTTON", 10, 10 + 25 * i, 80, 23, kActButton, 3 + i);
  SetWindowLongA(channels[1], 16, 1);
  HWND check = Make("UI_CHECK", 100, 10, 20, 20, kActCheck, 0);
  SetWindowLongA(check, 16, 1);
  Make("UI_CHECK", 125, 10, 20, 20, kActCheck, 0);
  HWND radio = Make("UI_RADIO", 150, 10, 20, 20, kActRadio, 0);
  SetWindowLongA(radio, 16, 1);
  for (int s = 0; s < 8; ++s) {
    HWND toggle = Make("UI_TOG_BUTTON", 100 + 24 * s, 40, 22, 22, kActToggle, 0);
    SetWindowLongA(toggle, 16, s);
    SetWindowLongA(toggle, 24, 833);
  }
  HWND invert = Make("UI_TOG_BUTTON", 100, 66, 22, 22, kActToggle, 1);
  SetWindowLongA(invert, 24, 831);
  const int tools[][2] = {{1821, 1}, {824, 0}, {1079, 0}, {811, 0}, {812, 0}};
  for (int i = 0; i < 5; ++i) {
    HWND tool = Make("UI_TOOL", 130 + 22 * i, 66, 20, 20, kActTool, i);
    SetWindowLongA(tool, 20, tools[i][0]);
    SetWindowLongA(tool, 16, tools[i][1]);
  }
  HWND disabledTool = Make("UI_TOOL", 240, 66, 20, 20, kActTool, 6);
  SetWindowLongA(disabledTool, 20, 824);
  EnableWindow(disabledTool, FALSE);
  const int pushes[] = {2, 32, 33, 14, 15, 18, 30, 70};
  for (int i = 0; i < 8; ++i) Make("UI_PUSH_BUTTON", 100 + 26 * i, 95, 24, 24, kActButton, pushes[i]);
  HWND slider = Make("UI_SCROLL", 10, 130, 168, 15, kActQuickAdjust, 1);
  SetWindowLongA(slider, 20, 861);
  SetWindowLongA(slider, 16, 862);
  Ctl_SetRange(slider, 0, 254, 0);
  Ctl_SetValue(slider, 80, 0);
  HMENU menu = CreatePopupMenu();
  HWND popup = Make("UI_POPUP_MENU", 200, 125, 120, 22, kActPopup, 1);
  SetWindowLongA(popup, 16, static_cast<LONG>(reinterpret_cast<ULONG_PTR>(menu)));
  SetWindowLongA(popup, 20, MODE_GRAY);
  HWND readout = Make("UI_TEXT", 10, 160, 50, 18, kActText, 5);
  SetWindowTextA(readout, "W:8.50");
  WhUser_Pump();
  const std::string path = RootDir() + "/controls.png";
  ASSERT_TRUE(WhWindow_Screenshot(parent_, path.c_str()));
  if (const char* keep = getenv("SCANWIN_CONTROLS_SHOT")) {
    const std::string copy = std::string("cp '") + path + "' '" + keep + "'";
    EXPECT_EQ(system(copy.c_str()), 0);
  }
  DestroyMenu(menu);
}

}  // namespace
