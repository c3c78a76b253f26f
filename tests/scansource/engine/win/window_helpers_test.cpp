// The window calls the helpers wrap: repainting a slider's track, stepping a
// scroll-bar control, and greying items of the scan window's menu buttons as
// frame fitting does.
#include <gtest/gtest.h>

#include "command_ids.h"
#include "ctl_slider.h"
#include "engine_fixture.h"
#include "job_readouts.h"
#include "pvw_coords.h"
#include "win_helpers.h"
#include "window_seam.h"
#include "window_hooks.h"

namespace {

// Child windows and menu buttons share one registered class whose window proc is DefWindowProcA;
// owner_ is the parent of every child.
class WindowHelpersTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    // 40 extra bytes leave room for the pointer-sized value that MenuButton stores at offset 16.
    wc.cbWndExtra = 40;
    wc.lpszClassName = "HelperTestWnd";
    ASSERT_NE(RegisterClassA(&wc), 0);
    owner_ = CreateWindowExA(0, "HelperTestWnd", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(owner_, nullptr);
  }
  void TearDown() override {
    // g_uiHandles is reset before the windows are destroyed, so the global keeps no handle to a
    // destroyed window. Popup menus that belong to no window are not destroyed with the owner, so
    // each one is destroyed here.
    g_uiHandles = UIHandleBlock{};
    for (HMENU m : menus_) DestroyMenu(m);
    DestroyWindow(owner_);
    EngineTest::TearDown();
  }
  HWND Child(const char* cls, DWORD style, int width, int height) {
    HWND w = CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, 0, 0, width, height, owner_, nullptr, nullptr,
                             nullptr);
    EXPECT_NE(w, nullptr);
    return w;
  }
  // A menu button holding a popup menu with the given items in window long 16.
  HMENU MenuButton(int index, std::initializer_list<int> items) {
    HMENU menu = CreatePopupMenu();
    for (int id : items) AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(id), "item");
    // menus_ records the menu for TearDown, and the menuButtons slot is how
    // Win_EnableMenuButtonItem finds the button.
    menus_.push_back(menu);
    HWND button = Child("HelperTestWnd", 0, 40, 20);
    SetWindowLongPtrA(button, 16, reinterpret_cast<LONG_PTR>(menu));
    g_uiHandles.menuButtons[index].wnd = button;
    return menu;
  }
  // Looks the item up by its command id, not by its position.
  static bool Greyed(HMENU menu, int id) {
    return (GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND) & MF_GRAYED) != 0;
  }
  HWND owner_ = nullptr;
  std::vector<HMENU> menus_;
};

TEST_F(WindowHelpersTest, SliderRepaintInvalidatesTheTrackBetweenTheArrows) {
  HWND slider = Child("HelperTestWnd", 0, 244, 20);
  // Painting the owner and validating the slider clear any pending repaint, so an update region
  // seen afterwards can only come from the helpers.
  UpdateWindow(owner_);
  ValidateRect(slider, nullptr);
  // With a last argument of 0, setting the range leaves nothing to repaint.
  Ctl_SetRange(slider, 0, 100, 0);
  RECT update{};
  EXPECT_FALSE(GetUpdateRect(slider, &update, FALSE));
  Ctl_SetValue(slider, 40, 1);
  ASSERT_TRUE(GetUpdateRect(slider, &update, FALSE));
  // Only the track is invalidated: on a 244-pixel-wide slider it runs from 15 to 229, leaving 15
  // pixels at each end for the arrows, over the full height.
  EXPECT_EQ(update.left, 15);
  EXPECT_EQ(update.right, 229);
  EXPECT_EQ(update.top, 0);
  EXPECT_EQ(update.bottom, 20);
  // A null window repaints nothing (rather than every window).
  ValidateRect(owner_, nullptr);
  // Win_InvalidateRect is given a null window here.
  Win_InvalidateRect(nullptr, nullptr, TRUE);
  EXPECT_FALSE(GetUpdateRect(owner_, &update, FALSE));
}

TEST_F(WindowHelpersTest, ScrollBarSteps) {
  HWND bar = Child("SCROLLBAR", SBS_HORZ, 200, 16);
  // The range is 10 to 110, so steps are clamped at both ends: 108 up five gives 110, not 113, and
  // 12 down five gives 10.
  SetScrollRange(bar, SB_CTL, 10, 110, FALSE);
  const struct {
    int start, step, expected;
  } kSteps[] = {
      {50, kStepUp, 51},
      {50, kStepDown, 49},
      {50, kStepUpFive, 55},
      {50, kStepDownFive, 45},
      {108, kStepUpFive, 110},
      {12, kStepDownFive, 10},
      {50, kStepToMin, 10},
      {50, kStepToMax, 110},
      {50, MAKELONG(kStepToValue, 77), 77},
      {50, 8, 50},  // an unknown kind keeps the position
  };
  // Each case sets its own start position, so no case depends on the one before. The value
  // returned, the bar's position and Win_GetScrollPos must all agree.
  for (const auto& s : kSteps) {
    SetScrollPos(bar, SB_CTL, s.start, FALSE);
    EXPECT_EQ(Ctl_StepScrollBar(bar, s.step), s.expected) << s.start << " " << s.step;
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), s.expected);
    EXPECT_EQ(Win_GetScrollPos(bar, SB_CTL), s.expected);
  }
}

TEST_F(WindowHelpersTest, MenuButtonItemsGreyAndEnable) {
  HMENU menu = MenuButton(4, {MODE_RGB, MODE_LINEART});
  // Only the named item is greyed; the other item in the same menu keeps its state.
  Win_EnableMenuButtonItem(4, MODE_LINEART, FALSE);
  EXPECT_TRUE(Greyed(menu, MODE_LINEART));
  EXPECT_FALSE(Greyed(menu, MODE_RGB));
  Win_EnableMenuButtonItem(4, MODE_LINEART, TRUE);
  EXPECT_FALSE(Greyed(menu, MODE_LINEART));
  // Buttons that do not exist, or hold no menu, are passed over.
  Win_EnableMenuButtonItem(5, MODE_LINEART, FALSE);
  Win_EnableMenuButtonItem(-1, MODE_LINEART, FALSE);
  Win_EnableMenuButtonItem(14, MODE_LINEART, FALSE);
  // Window 6 exists, but its extra bytes at offset 16 were never set, so it holds no menu handle.
  g_uiHandles.menuButtons[6].wnd = Child("HelperTestWnd", 0, 10, 10);
  Win_EnableMenuButtonItem(6, MODE_LINEART, FALSE);
}

TEST_F(WindowHelpersTest, FrameFittingGreysTheModesAndPreviewSizesTheBedCannotTake) {
  // These two device fields give the 9600 x 14160 bed named in the comment below.
  SetCapsU16(24, 9600);
  SetCapsU16(26, 14160);
  ScanJob* job = MakeCurrentJob();
  job->scaleId = SCALE_100;
  job->scanMode = MODE_RGB;
  job->frame = RECT{0, 0, 1200, 1200};
  g_settings.zoomPercent = 100;
  HMENU modes = MenuButton(4, {MODE_RGB, MODE_CMYK, MODE_LINEART, MODE_HALFTONE, MODE_FAX_STANDARD, MODE_FAX_FINE});
  HMENU settings =
      MenuButton(0, {CMD_PREVIEW_3X5, CMD_PREVIEW_4X5, CMD_PREVIEW_6X7, CMD_PREVIEW_LETTER, CMD_PREVIEW_LEGAL});

  // The fixture leaves the device areas zeroed, which is why the film holder has no area.
  job->source = SRC_NEGATIVE;  // negative film
  // Job_FitFrameToSource reports 1 when the fit went through.
  ASSERT_EQ(Job_FitFrameToSource(0), 1);
  for (int id : {MODE_LINEART, MODE_HALFTONE, MODE_FAX_STANDARD, MODE_FAX_FINE}) EXPECT_TRUE(Greyed(modes, id)) << id;
  EXPECT_FALSE(Greyed(modes, MODE_RGB));
  // The film holder of this device has no area: no preview size fits it.
  for (int id : {CMD_PREVIEW_3X5, CMD_PREVIEW_4X5, CMD_PREVIEW_6X7, CMD_PREVIEW_LETTER, CMD_PREVIEW_LEGAL})
    EXPECT_TRUE(Greyed(settings, id)) << id;

  // Switching the same job to reflective must grey nothing among the modes that negative film
  // greyed.
  job->source = SRC_REFLECTIVE;
  ASSERT_EQ(Job_FitFrameToSource(0), 1);
  for (int id : {MODE_LINEART, MODE_HALFTONE, MODE_FAX_STANDARD, MODE_FAX_FINE}) EXPECT_FALSE(Greyed(modes, id)) << id;
  // A 9600 x 14160 flatbed takes the sizes up to 6 x 7 inch, not letter or legal.
  for (int id : {CMD_PREVIEW_3X5, CMD_PREVIEW_4X5, CMD_PREVIEW_6X7}) EXPECT_FALSE(Greyed(settings, id)) << id;
  EXPECT_TRUE(Greyed(settings, CMD_PREVIEW_LETTER));
  EXPECT_TRUE(Greyed(settings, CMD_PREVIEW_LEGAL));
}

TEST_F(WindowHelpersTest, PreviewCoordinatesFollowTheScrollBars) {
  HWND preview = Child("HelperTestWnd", WS_HSCROLL | WS_VSCROLL, 200, 150);
  SetScrollRange(preview, SB_HORZ, 0, 1000, FALSE);
  SetScrollRange(preview, SB_VERT, 0, 1000, FALSE);
  SetScrollPos(preview, SB_HORZ, 40, FALSE);
  SetScrollPos(preview, SB_VERT, 25, FALSE);
  g_uiHandles.preview = preview;
  const unsigned short savedDpi = g_viewDpi;
  // g_viewDpi is not reset by the fixture, so it is saved and restored by hand.
  g_viewDpi = 30;
  g_settings.zoomPercent = 100;
  g_settings.showRuler = 0;
  // At g_viewDpi 30, scanner coordinates 1200 and 2400 become 30 and 60, 1/40 of their values; the
  // scroll positions 40 and 25 are then subtracted. Converting back must give the exact starting
  // point.
  POINT p{1200, 2400};
  Pvw_ScannerToClient(&p);
  EXPECT_EQ(p.x, 30 - 40);
  EXPECT_EQ(p.y, 60 - 25);
  Pvw_ClientToScanner(&p);
  EXPECT_EQ(p.x, 1200);
  EXPECT_EQ(p.y, 2400);
  g_viewDpi = savedDpi;
}

}  // namespace
