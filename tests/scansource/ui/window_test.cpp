// Building the scan window at the first enable with the user interface,
// showing and hiding it, and taking it down at close.
#include <string.h>

#include <algorithm>
#include <set>
#include <string>

#include "command_ids.h"
#include "scan_fixture.h"
#include "tab_internal.h"
#include "ui_procs.h"
#include "ui_rulers.h"
#include "ui_windows.h"
#include "pvw_coords.h"
#include "util_timers.h"
#include "value_ids.h"
#include "text_ids.h"
#include "dev/dev_scanner.h"
#include "cfg/uivalue_state.h"
#include "util/util_timer_state.h"
#include "window_seam.h"
#include "window_hooks.h"

namespace {

// The nineteen window classes the user interface registers. The same list checks that each one
// exists after an enable with the interface and that none is left once the source closes.
const char* const kClassNames[] = {
    "UI_MAIN_WND",   "UI_PREVIEW", "UI_DUMMY_PREV",  "UI_JOB_LIST", "UI_X_RULER",    "UI_Y_RULER",    "UI_MICRO_WND",
    "UI_HELP_WND",   "UI_SCROLL",  "UI_PUSH_BUTTON", "UI_RADIO",    "UI_CHECK",      "UI_BMP_BUTTON", "UI_ICON_BUTTON",
    "UI_TOG_BUTTON", "UI_TOOL",    "UI_TEXT",        "UI_MENU",     "UI_POPUP_MENU",
};

// Asks GetClassInfoA under g_resInstance. A class with this name registered by another module
// still reads as absent, so the check covers only the classes of the resource instance.
bool Registered(const char* name) {
  WNDCLASSA wc{};
  return GetClassInfoA(g_resInstance, name, &wc) != FALSE;
}

// EnumWindows callback: the LPARAM carries the address of the caller's std::set<HWND>. Returning
// TRUE keeps the enumeration going, so every top-level window is collected.
BOOL CALLBACK CollectWindow(HWND wnd, LPARAM param) {
  reinterpret_cast<std::set<HWND>*>(param)->insert(wnd);
  return TRUE;
}

// A snapshot of the top-level windows. Tests take one before opening and one afterwards; the
// difference shows which windows an enable added or a close left behind.
std::set<HWND> TopLevelWindows() {
  std::set<HWND> all;
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&all));
  return all;
}

// The 64-byte buffer starts empty, so the result is "" if GetClassNameA writes nothing, and a
// longer name is cut short. Either way it fails a comparison with an expected class.
std::string ClassOf(HWND wnd) {
  char name[64] = "";
  GetClassNameA(wnd, name, sizeof name);
  return name;
}

// Converts the window's screen rectangle into its parent's client coordinates by mapping the RECT
// as two POINTs. The result is what the stored rect of a control entry is compared with.
RECT RectInParent(HWND wnd) {
  RECT r{};
  GetWindowRect(wnd, &r);
  MapWindowPoints(nullptr, GetParent(wnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Opening with the interface is Open, then Enable with 1, then a pump. The pump handles messages
// posted while the window was built before any check reads the window.
class ScanWindowTest : public ScanTest {
 protected:
  void OpenWithWindow() {
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    WhUser_Pump();
  }
  const UIHandleBlock& Ui() const { return g_uiHandles; }
};

// The snapshot is taken before Open, so the set difference further down holds only the windows
// this enable created.
TEST_F(ScanWindowTest, EnableWithTheInterfaceBuildsAndShowsTheWindow) {
  const std::set<HWND> before = TopLevelWindows();
  OpenWithWindow();
  EXPECT_EQ(State(), kDsEnabled);
  EXPECT_EQ(g_uiShown, 1);
  EXPECT_EQ(g_xferReadyNotices, 0);
  for (const char* name : kClassNames) EXPECT_TRUE(Registered(name)) << name;

  HWND mainWnd = nullptr;
  // UIValue_Get returns 0 when it fills the value; each read below relies on that.
  ASSERT_EQ(UIValue_Get(kValMainWnd, &mainWnd), 0);
  ASSERT_NE(mainWnd, nullptr);
  UIHandleBlock block{};
  ASSERT_EQ(UIValue_Get(kValUiHandles, &block), 0);
  EXPECT_EQ(block.mainWnd, mainWnd);
  EXPECT_TRUE(IsWindowVisible(mainWnd));
  // The main window is owned by a hidden top-level window that stays disabled. That owner is one
  // of the three new top-level windows counted at the end.
  EXPECT_EQ(GetWindow(mainWnd, GW_OWNER), block.hiddenOwner);
  EXPECT_FALSE(IsWindowEnabled(block.hiddenOwner));
  // The test expects the help text id of the whole window in the long at offset 0, and 15 in the
  // long at offset 8.
  EXPECT_EQ(GetWindowLongA(mainWnd, 0), kTxtTipWindowScanControl);
  EXPECT_EQ(GetWindowLongA(mainWnd, 8), 15);
  char caption[64] = "";
  GetWindowTextA(mainWnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "Scan Control Window");

  // Every window and object of the block exists, where it belongs.
  EXPECT_NE(block.uiFont, nullptr);
  EXPECT_NE(block.smallFont, nullptr);
  EXPECT_NE(block.boldFont, nullptr);
  EXPECT_NE(block.lightPen, nullptr);
  EXPECT_NE(block.greyPen, nullptr);
  EXPECT_NE(block.shortcutMenu, nullptr);
  EXPECT_EQ(GetParent(block.previewContainer), mainWnd);
  EXPECT_EQ(GetParent(block.preview), block.previewContainer);
  EXPECT_EQ(GetParent(block.magnifier), block.previewContainer);
  EXPECT_EQ(GetParent(block.xRuler), block.preview);
  EXPECT_EQ(GetParent(block.yRuler), block.preview);
  EXPECT_TRUE(IsWindowVisible(block.preview));
  EXPECT_FALSE(IsWindowVisible(block.magnifier));
  EXPECT_EQ(ClassOf(block.helpWnd), "UI_HELP_WND");
  EXPECT_NE(GetWindowLongA(block.helpWnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  // The session tests rely on this: the focus starts on the preview container, so F1 pressed
  // straight after opening reaches it.
  EXPECT_EQ(GetFocus(), block.previewContainer);
  HWND single = nullptr;
  const std::pair<int, HWND> singles[] = {{kValPreviewWnd, block.preview},
                                          {kValMagnifierWnd, block.magnifier},
                                          {kValXRulerWnd, block.xRuler},
                                          {kValYRulerWnd, block.yRuler},
                                          {kValPreviewContainer, block.previewContainer},
                                          {kValHiddenOwner, block.hiddenOwner},
                                          {kValHelpWnd, block.helpWnd}};
  // Each window also has its own value id. Reading it alone must give the same handle as the
  // block, and that handle must still be a live window.
  for (const auto& [id, wnd] : singles) {
    ASSERT_EQ(UIValue_Get(id, &single), 0) << id;
    EXPECT_EQ(single, wnd) << id;
    EXPECT_TRUE(IsWindow(wnd)) << id;
  }
  // The new top-level windows are the main window, its owner and the tool tip.
  std::set<HWND> added;
  // Keeps only the top-level windows that were not there before the open.
  for (HWND wnd : TopLevelWindows())
    if (!before.count(wnd)) added.insert(wnd);
  // Exactly three new top-level windows. An extra one, such as a control created without a parent,
  // fails this equality.
  EXPECT_EQ(added, (std::set<HWND>{mainWnd, block.hiddenOwner, block.helpWnd}));
  // The engine was asked to refresh the controls from the settings.
  EXPECT_NE(std::find(g_hookCalls.begin(), g_hookCalls.end(), "UI_RefreshControls"), g_hookCalls.end());
  // The timer procedure the utility timers call back must be the user interface's own.
  EXPECT_EQ(g_uiTimerProc, &UI_TimerProc);
}

// One control of the block: where it is, what it is, the longs it holds.
struct ControlCase {
  // Used only as the SCOPED_TRACE label, so a failure names the control.
  const char* name;
  HWND UIHandleBlock::*single;  // or null: an entry of an array
  // Returns a pointer into the live block. The table can therefore be written before the window
  // exists, and the entry is read after OpenWithWindow has filled the block.
  ControlEntry* (*entry)(UIHandleBlock&);
  const char* cls;
  bool inContainer;
  RECT rect;  // in the parent's client area; empty: never visible
  // The longs at offsets 0, 4, 8 and 12 of the control's window, in that order.
  LONG help, context, type, kind;
  // Byte offset of one more long to check, with extra as its value; -1 skips that check.
  int extraIndex;
  LONG extra;
};

// The argument text is pasted into a captureless lambda, which converts to the plain function
// pointer the table holds. Constants such as kButtonClose work as the index.
#define ENTRY(array, i) [](UIHandleBlock& b) { return &b.array[i]; }

// Rows with rect {0, 0, 0, 0} expect both the stored rect and the placed window to have zero width
// at left 0. Such a control is never visible.
const ControlCase kControls[] = {
    {"settings menu button",
     nullptr,
     ENTRY(menuButtons, 0),
     "UI_MENU",
     false,
     {0, 0, 0, 0},
     kTxtTipMenuSetting,
     6010,
     0,
     0,
     -1,
     0},
    {"info menu button",
     nullptr,
     ENTRY(menuButtons, 1),
     "UI_MENU",
     false,
     {0, 0, 0, 0},
     kTxtTipMenuFrame,
     6160,
     0,
     1,
     -1,
     0},
    {"scan mode popup",
     nullptr,
     ENTRY(menuButtons, 4),
     "UI_POPUP_MENU",
     false,
     {389, 180, 509, 202},
     0,
     0,
     6,
     1,
     20,
     MODE_RGB},
    {"resolution popup",
     nullptr,
     ENTRY(menuButtons, 5),
     "UI_POPUP_MENU",
     false,
     {389, 222, 509, 244},
     0,
     0,
     6,
     2,
     20,
     RES_DPI_300},
    {"scale popup",
     nullptr,
     ENTRY(menuButtons, 6),
     "UI_POPUP_MENU",
     false,
     {389, 306, 491, 328},
     0,
     0,
     6,
     3,
     20,
     SCALE_100},
    {"filter popup",
     nullptr,
     ENTRY(menuButtons, 7),
     "UI_POPUP_MENU",
     false,
     {380, 229, 500, 251},
     kTxtTipPopFilter,
     1040,
     6,
     4,
     20,
     FILTER_NONE},
    {"descreen popup",
     nullptr,
     ENTRY(menuButtons, 8),
     "UI_POPUP_MENU",
     false,
     {380, 265, 500, 287},
     kTxtTipPopDescreen,
     1050,
     6,
     5,
     20,
     DESCREEN_NONE},
    {"unit popup",
     nullptr,
     ENTRY(menuButtons, 10),
     "UI_POPUP_MENU",
     false,
     {514, 222, 557, 244},
     kTxtTipPopResolutionUnit,
     1020,
     6,
     7,
     20,
     RES_KIND_DPI},
    {"image area popup",
     nullptr,
     ENTRY(menuButtons, 13),
     "UI_POPUP_MENU",
     false,
     {389, 264, 509, 286},
     0,
     0,
     6,
     10,
     20,
     AREA_CUSTOM},
    {"close button",
     nullptr,
     ENTRY(buttons, kButtonClose),
     "UI_PUSH_BUTTON",
     false,
     {0, 0, 0, 0},
     kTxtTipButtonExit,
     4030,
     5,
     2,
     -1,
     0},
    {"red channel",
     nullptr,
     ENTRY(buttons, kButtonRed),
     "UI_PUSH_BUTTON",
     false,
     {317, 87, 397, 110},
     kTxtTipChannelSelector,
     4000,
     5,
     4,
     -1,
     0},
    {"flip on",
     nullptr,
     ENTRY(buttons, kButtonVFlipOn),
     "UI_PUSH_BUTTON",
     false,
     {310, 140, 325, 162},
     kTxtTipToolFlipRotate,
     5110,
     5,
     15,
     -1,
     0},
    {"about picture",
     nullptr,
     ENTRY(buttons, kButtonAboutPicture),
     "UI_PUSH_BUTTON",
     false,
     {284, 45, 517, 363},
     0,
     0,
     5,
     29,
     -1,
     0},
    {"custom unit",
     nullptr,
     ENTRY(buttons, kButtonCustomUnit),
     "UI_PUSH_BUTTON",
     true,
     {0, 0, 0, 0},
     kTxtTipButtonUnit,
     0,
     5,
     30,
     -1,
     0},
    {"larger scale",
     nullptr,
     ENTRY(buttons, kButtonScaleUp),
     "UI_PUSH_BUTTON",
     false,
     {490, 306, 511, 319},
     kTxtTipPopScaling,
     1030,
     5,
     33,
     -1,
     0},
    {"tool look-alike",
     nullptr,
     ENTRY(buttons, kButtonZoomOutLookAlike),
     "UI_PUSH_BUTTON",
     true,
     {42, 10, 64, 32},
     0,
     0,
     5,
     70,
     -1,
     0},
    {"level page",
     nullptr,
     ENTRY(pageButtons, 0),
     "UI_BMP_BUTTON",
     false,
     {0, 0, 0, 0},
     kTxtTipToolLevel,
     5070,
     9,
     0,
     20,
     816},
    {"tonal page",
     nullptr,
     ENTRY(pageButtons, 1),
     "UI_BMP_BUTTON",
     false,
     {0, 0, 0, 0},
     kTxtTipToolCurve,
     5080,
     9,
     1,
     20,
     817},
    {"flip and rotation",
     nullptr,
     ENTRY(toggles, 0),
     "UI_TOG_BUTTON",
     false,
     {0, 0, 0, 0},
     kTxtTipToolFlipRotate,
     5110,
     21,
     0,
     24,
     833},
    {"invert",
     nullptr,
     ENTRY(toggles, 1),
     "UI_TOG_BUTTON",
     false,
     {297, 305, 319, 327},
     kTxtTipToolInvert,
     5120,
     21,
     1,
     20,
     2},
    {"automatic adjustment",
     nullptr,
     ENTRY(checkBoxes, 0),
     "UI_CHECK",
     false,
     {0, 0, 0, 0},
     kTxtTipCheckAutoAdjust,
     3020,
     3,
     0,
     -1,
     0},
    {"frame tool", nullptr, ENTRY(tools, 0), "UI_TOOL", true, {0, 10, 20, 30}, kTxtTipToolFrame, 5010, 1, 0, 16, 1},
    {"zoom tool", nullptr, ENTRY(tools, 3), "UI_TOOL", true, {22, 10, 42, 30}, kTxtTipToolZoom, 5040, 1, 3, 20, 824},
    {"second zoom tool",
     nullptr,
     ENTRY(tools, 8),
     "UI_TOOL",
     true,
     {44, 10, 64, 30},
     kTxtTipToolZoom,
     5040,
     1,
     8,
     20,
     1079},
    {"shadow picker", nullptr, ENTRY(tools, 5), "UI_TOOL", false, {0, 0, 0, 0}, kTxtTipToolShadow, 5060, 1, 5, 20, 812},
    {"frame width",
     nullptr,
     ENTRY(texts, 5),
     "UI_TEXT",
     false,
     {102, 11, 152, 29},
     kTxtTipTextWidthHeight,
     9020,
     10,
     5,
     -1,
     0},
    {"image size",
     nullptr,
     ENTRY(texts, 7),
     "UI_TEXT",
     false,
     {212, 11, 262, 29},
     kTxtTipTextImageSize,
     9010,
     10,
     7,
     -1,
     0},
    {"red readout",
     nullptr,
     ENTRY(texts, 0),
     "UI_TEXT",
     false,
     {0, 0, 0, 0},
     kTxtTipTextPixelValue,
     9020,
     10,
     0,
     -1,
     0},
    {"saved setting label", nullptr, ENTRY(texts, 11), "UI_TEXT", false, {294, 80, 414, 102}, 0, 0, 10, 11, -1, 0},
};

TEST_F(ScanWindowTest, ControlsHoldTheirPlacesAndLongs) {
  OpenWithWindow();
  UIHandleBlock& block = g_uiHandles;
  for (const ControlCase& c : kControls) {
    SCOPED_TRACE(c.name);
    // The entry comes from the live block; a null wnd stops this case before any long is read.
    const ControlEntry* e = c.entry(block);
    ASSERT_NE(e->wnd, nullptr);
    EXPECT_EQ(ClassOf(e->wnd), c.cls);
    // Only controls marked inContainer sit in the preview container; the others are children of
    // the main window.
    EXPECT_EQ(GetParent(e->wnd), c.inContainer ? block.previewContainer : block.mainWnd);
    // The stored rect must match the table exactly on all four sides.
    EXPECT_EQ(e->rect.left, c.rect.left);
    EXPECT_EQ(e->rect.top, c.rect.top);
    EXPECT_EQ(e->rect.right, c.rect.right);
    EXPECT_EQ(e->rect.bottom, c.rect.bottom);
    // Only the left edge and the width of the real placement are compared; its top and height are
    // not checked.
    const RECT placed = RectInParent(e->wnd);
    EXPECT_EQ(placed.right - placed.left, c.rect.right - c.rect.left);
    EXPECT_EQ(placed.left, c.rect.left);
    EXPECT_EQ(GetWindowLongA(e->wnd, 0), c.help);
    EXPECT_EQ(GetWindowLongA(e->wnd, 4), c.context);
    EXPECT_EQ(GetWindowLongA(e->wnd, 8), c.type);
    EXPECT_EQ(GetWindowLongA(e->wnd, 12), c.kind);
    // Only rows with a non-negative extraIndex have their further long compared.
    if (c.extraIndex >= 0) {
      EXPECT_EQ(GetWindowLongA(e->wnd, c.extraIndex), c.extra);
    }
  }
  // Slots without a control stay empty.
  EXPECT_EQ(block.menuButtons[9].wnd, nullptr);
  EXPECT_EQ(block.tools[1].wnd, nullptr);
  EXPECT_EQ(block.buttons[8].wnd, nullptr);
  // The system buttons are told apart by their ids.
  EXPECT_EQ(GetDlgCtrlID(block.buttons[kButtonPrescan].wnd), 9001);
  EXPECT_EQ(GetDlgCtrlID(block.buttons[kButtonHelp].wnd), 9007);
  // Although it sits in the texts array, this slot holds a system Button window, not a UI_TEXT.
  EXPECT_EQ(ClassOf(block.texts[13].wnd), "Button");
}

TEST_F(ScanWindowTest, QuickAdjustSlidersStartWithTheirRangesAndEdits) {
  OpenWithWindow();
  struct Case {
    int kind;
    LONG left, right, min, max, value;
    const char* text;
  };
  // The gamma slider has its offset-16 and offset-20 longs swapped compared with the other two.
  // Its value 100 shows as "1.00", the value divided by 100 with two decimals, as the session
  // test's 150 and "1.50" also show.
  const Case cases[] = {
      {0, 861, 862, 1, 255, 255, "255"}, {1, 861, 862, 0, 254, 0, "0"}, {2, 862, 861, 10, 1000, 100, "1.00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const QuickEditEntry& q = g_uiHandles.quickEdits[c.kind];
    ASSERT_NE(q.slider, nullptr);
    ASSERT_NE(q.edit, nullptr);
    // The slider's longs: offsets 20 and 16 hold the two values called left and right, 28 and 24
    // the minimum and maximum, 32 the current value, and 8 the type, 4.
    EXPECT_EQ(GetWindowLongA(q.slider, 20), c.left);
    EXPECT_EQ(GetWindowLongA(q.slider, 16), c.right);
    EXPECT_EQ(GetWindowLongA(q.slider, 28), c.min);
    EXPECT_EQ(GetWindowLongA(q.slider, 24), c.max);
    EXPECT_EQ(GetWindowLongA(q.slider, 32), c.value);
    EXPECT_EQ(GetWindowLongA(q.slider, 8), 4);
    char text[16] = "";
    GetWindowTextA(q.edit, text, sizeof text);
    EXPECT_STREQ(text, c.text);
    // Hidden until the image-quality panel is chosen.
    EXPECT_FALSE(IsWindowVisible(q.slider));
    const RECT edit = RectInParent(q.edit);
    // The edit sits 38 pixels left of the slider rect's right edge and 22 above its top. For
    // example, a slider rect of right 300 and top 200 puts the edit at left 262, top 178.
    EXPECT_EQ(edit.left, q.sliderRect.right - 38);
    EXPECT_EQ(edit.top, q.sliderRect.top - 22);
  }
}

TEST_F(ScanWindowTest, MenusAreOwnerDrawnWithTheirTextIds) {
  OpenWithWindow();
  // A popup or menu button keeps its HMENU in the long at offset 16; the same read recurs in the
  // tests below.
  HMENU settings = reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(GetWindowLongA(g_uiHandles.menuButtons[0].wnd, 16)));
  ASSERT_NE(settings, nullptr);
  // Owner-drawn items draw their own text from text ids, which is why CommandTextIds matters.
  EXPECT_NE(GetMenuState(settings, CMD_LOAD_SETTINGS, MF_BYCOMMAND) & MF_OWNERDRAW, 0u);
  // The DPI menu starts with the popup of the higher resolutions.
  HMENU dpi = reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(GetWindowLongA(g_uiHandles.menuButtons[5].wnd, 16)));
  ASSERT_NE(dpi, nullptr);
  // Position 0 of the resolution menu is a submenu of six items, the first with command id 2162.
  HMENU higher = GetSubMenu(dpi, 0);
  ASSERT_NE(higher, nullptr);
  EXPECT_EQ(GetMenuItemCount(higher), 6);
  EXPECT_EQ(GetMenuItemID(higher, 0), 2162u);
  HMENU modes = reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(GetWindowLongA(g_uiHandles.menuButtons[4].wnd, 16)));
  // GetMenuState returns 0xFFFFFFFF for a command the menu does not hold, so any other value means
  // the RGB item exists.
  EXPECT_NE(GetMenuState(modes, MODE_RGB, MF_BYCOMMAND), 0xFFFFFFFFu);
}

// The colour option is bit 3 of the option byte at offset 40; the batch bits
// at offset 66 have nothing to do with it.
TEST_F(ScanWindowTest, WithoutTheColourOptionAColourJobComesUpInGrey) {
  struct Case {
    bool colourBit, batchBit, colourOffered;
  };
  // The first case clears the colour bit and sets the batch bit: no colour is offered. The second
  // does the reverse: colour is offered. The batch bit alone never brings colour in.
  for (const Case c : {Case{false, true, false}, Case{true, false, true}}) {
    SCOPED_TRACE(c.colourBit);
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    // The bit is changed after Open and before Enable, so the window built at the enable sees it.
    // Only bit 0x08 changes; the byte's other bits are kept.
    g_scanner.deviceCaps[40] =
        static_cast<uint8_t>(c.colourBit ? g_scanner.deviceCaps[40] | 0x08 : g_scanner.deviceCaps[40] & ~0x08);
    g_scanner.deviceCaps[66] =
        static_cast<uint8_t>(c.batchBit ? g_scanner.deviceCaps[66] | 0x08 : g_scanner.deviceCaps[66] & ~0x08);
    ASSERT_NE(g_settings.currentJob, nullptr);
    // The job asks for RGB either way; the colour bit decides whether it keeps it.
    g_settings.currentJob->scanMode = MODE_RGB;
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    HWND popup = g_uiHandles.menuButtons[4].wnd;
    HMENU modes = reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(GetWindowLongA(popup, 16)));
    // Both colour modes come and go together, while grey is always offered.
    EXPECT_EQ(GetMenuState(modes, MODE_RGB, MF_BYCOMMAND) != 0xFFFFFFFFu, c.colourOffered);
    EXPECT_EQ(GetMenuState(modes, MODE_256COLOR, MF_BYCOMMAND) != 0xFFFFFFFFu, c.colourOffered);
    EXPECT_NE(GetMenuState(modes, MODE_GRAY, MF_BYCOMMAND), 0xFFFFFFFFu);
    // The popup's long at offset 20 holds the mode it shows. Without colour the RGB job is shown
    // as grey.
    EXPECT_EQ(GetWindowLongA(popup, 20), c.colourOffered ? MODE_RGB : MODE_GRAY);
    // Disable and Close end each case, so the next Open starts from fresh capabilities and a new
    // window.
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
    ASSERT_EQ(Close(), TWRC_SUCCESS);
  }
}

TEST_F(ScanWindowTest, CommandTextIds) {
  struct Case {
    int command, text;
  };
  // A command with no text gives 0. Three cases do: 2033, the printer base and 1999, which lies
  // below the settings menu's 2000.
  const Case cases[] = {{2000, kTxtMenuSettings},
                        {CMD_SCANNER_SETUP, kTxtMenuSettingSetupScanner},
                        {CMD_HIGH_BIT_DEPTH, 10001},
                        {CMD_DEVICE_SETUP, kTxtMenuSettingDeviceSetup},
                        {CMD_ABOUT, kTxtMenuInfoAbout},
                        {SRC_REFLECTIVE, kTxtPopOriginalSheetLine},
                        {SRC_FLATBED, kTxtPopOriginalFlatbed},
                        {RES_DPI_75, kTxtPopResolution75},
                        {RES_LPI_55, 10081},
                        {DESCREEN_USER2, kTxtDlgCustomDescreen},
                        {SCALE_25, 10116},
                        {AREA_LETTER, kTxtPopImageAreaLETTER},
                        {AREA_A4, kTxtPopImageAreaA4},
                        {AREA_CUSTOM, kTxtPopImageAreaCUSTOM},
                        {CMD_PRINTER_NONE, kTxtPopNoPrinter},
                        {2033, 0},
                        {CMD_PRINTER_BASE, 0},
                        {1999, 0}};
  for (const Case& c : cases) EXPECT_EQ(UI_GetCommandTextId(c.command), c.text) << c.command;
  // This assigns 0x10 to the whole byte rather than OR-ing it in. With it, the reflective source
  // item takes the reflective text instead of the sheet-line text.
  g_scanner.deviceCaps[15] = 0x10;
  EXPECT_EQ(UI_GetCommandTextId(SRC_REFLECTIVE), kTxtPopOriginalReflective);
}

// Disable only hides the window. The next enable with the interface shows the same HWND again
// instead of building a new one.
TEST_F(ScanWindowTest, DisableHidesAndTheNextEnableShowsTheSameWindow) {
  OpenWithWindow();
  HWND mainWnd = g_uiHandles.mainWnd;
  ASSERT_NE(mainWnd, nullptr);
  ASSERT_EQ(Disable(), TWRC_SUCCESS);
  EXPECT_EQ(State(), kDsOpen);
  EXPECT_FALSE(IsWindowVisible(mainWnd));
  ASSERT_EQ(Enable(1), TWRC_SUCCESS);
  EXPECT_EQ(State(), kDsEnabled);
  EXPECT_EQ(g_uiHandles.mainWnd, mainWnd);
  EXPECT_TRUE(IsWindowVisible(mainWnd));
  // An enable without the interface leaves the window as it is.
  ASSERT_EQ(Disable(), TWRC_SUCCESS);
  // An enable without the interface neither shows the window nor builds another.
  ASSERT_EQ(Enable(0), TWRC_SUCCESS);
  EXPECT_EQ(g_uiHandles.mainWnd, mainWnd);
  EXPECT_FALSE(IsWindowVisible(mainWnd));
}

TEST_F(ScanWindowTest, CloseDestroysEveryWindowAndUnregistersTheClasses) {
  const std::set<HWND> before = TopLevelWindows();
  OpenWithWindow();
  // The block is copied before Close because Close clears g_uiHandles. The copy keeps the old
  // handles so IsWindow can prove each one is gone.
  const UIHandleBlock block = g_uiHandles;
  ASSERT_EQ(Close(), TWRC_SUCCESS);
  EXPECT_EQ(State(), kDsClosed);
  // Close must leave the same top-level windows as before Open: the main window, its owner and the
  // help window all go.
  EXPECT_EQ(TopLevelWindows(), before);
  const HWND windows[] = {block.mainWnd,     block.hiddenOwner,      block.helpWnd,
                          block.preview,     block.previewContainer, block.magnifier,
                          block.xRuler,      block.yRuler,           block.buttons[kButtonMaster].wnd,
                          block.tools[0].wnd};
  for (HWND wnd : windows) EXPECT_FALSE(IsWindow(wnd));
  for (const char* name : kClassNames) EXPECT_FALSE(Registered(name)) << name;
  // The tabbed-dialog control went with the main window: its focus class
  // and its atoms are gone too.
  EXPECT_FALSE(Registered("TabsetActiveTab"));
  EXPECT_EQ(g_tabDialogAtom, 0);
  EXPECT_EQ(g_tabControlAtom, 0);
  // The variable starts as the non-null value 1, so reading nullptr shows UIValue_Get really wrote
  // the cleared handle.
  HWND mainWnd = reinterpret_cast<HWND>(1);
  UIValue_Get(kValMainWnd, &mainWnd);
  EXPECT_EQ(mainWnd, nullptr);
  EXPECT_EQ(g_uiHandles.uiFont, nullptr);
  EXPECT_EQ(g_workBlock, nullptr);
  // The help file was told to close.
  bool quit = false;
  // Some help event must name the help file, which shows the help system was told to close it.
  for (const std::string& text : EventTexts(WH_EV_HELP)) quit = quit || text.find("zentro.hlp") != std::string::npos;
  EXPECT_TRUE(quit);
  // A second connection builds the window anew.
  OpenWithWindow();
  EXPECT_TRUE(IsWindowVisible(g_uiHandles.mainWnd));
}

TEST_F(ScanWindowTest, AFailedRegistrationKeepsTheClassesBeforeIt) {
  // UI_SCROLL is registered first under the same instance with DefWindowProcA. This makes the
  // source's own registration of that name fail.
  WNDCLASSA taken{};
  taken.lpfnWndProc = DefWindowProcA;
  taken.hInstance = g_resInstance;
  taken.lpszClassName = "UI_SCROLL";
  ASSERT_NE(RegisterClassA(&taken), 0);
  // Whatever an earlier registration in this process set.
  std::fill(std::begin(g_manualGamma), std::end(g_manualGamma), 0);
  // The failed registration returns 0. UI_HELP_WND, registered before it, stays; UI_PUSH_BUTTON,
  // after it, is never registered.
  EXPECT_EQ(UI_RegisterClasses(g_resInstance), 0);
  EXPECT_TRUE(Registered("UI_HELP_WND"));
  EXPECT_FALSE(Registered("UI_PUSH_BUTTON"));
  // The manual tone defaults are set only after all classes.
  EXPECT_EQ(g_manualGamma[0], 0);
  // Removing the blocking class and the leftovers lets a full registration succeed. The first two
  // manual gammas then become 150 and 100.
  UnregisterClassA("UI_SCROLL", g_resInstance);
  UI_UnregisterClasses(g_resInstance);
  EXPECT_EQ(UI_RegisterClasses(g_resInstance), 1);
  EXPECT_EQ(g_manualGamma[0], 150);
  EXPECT_EQ(g_manualGamma[1], 100);
}

// A window whose construction stops early (here: no resource can be
// sized, so menu 1000 does not load and no control is made) is never
// shown as if whole: the enable fails with an operation error, the source
// stays open, nothing of the window is left, and the next enable builds
// the whole window with its Scan button.
TEST_F(ScanWindowTest, AWindowBuiltWithoutItsControlsFailsTheEnableAndTheNextOneBuildsItWhole) {
  const std::set<HWND> before = TopLevelWindows();
  ASSERT_EQ(Open(), TWRC_SUCCESS);
  // With every SizeofResource call failing, the build stops before any control exists. The enable
  // must then fail with TWCC_OPERATIONERROR.
  WhFault_Set("SizeofResource", WH_FAULT_ALWAYS);
  EXPECT_EQ(Enable(1), TWRC_FAILURE);
  EXPECT_EQ(Cc(), TWCC_OPERATIONERROR);
  // The fault is cleared before the pump, so only the failed enable ran under it.
  WhFault_Clear("SizeofResource");
  WhUser_Pump();
  // The source stays open, nothing is marked shown, the main window value is null, and no
  // top-level window of the half-built window remains.
  EXPECT_EQ(State(), kDsOpen);
  EXPECT_EQ(g_uiShown, 0);
  HWND mainWnd = nullptr;
  UIValue_Get(kValMainWnd, &mainWnd);
  EXPECT_EQ(mainWnd, nullptr);
  EXPECT_EQ(TopLevelWindows(), before) << "a window of the failed build was left";

  // With the fault gone, the next enable builds the whole window; the visible control with id 9002
  // shows the controls were made.
  ASSERT_EQ(Enable(1), TWRC_SUCCESS) << Cc();
  WhUser_Pump();
  EXPECT_EQ(State(), kDsEnabled);
  UIValue_Get(kValMainWnd, &mainWnd);
  ASSERT_NE(mainWnd, nullptr);
  HWND scan = GetDlgItem(mainWnd, 9002);
  ASSERT_NE(scan, nullptr);
  EXPECT_TRUE(IsWindowVisible(scan));
}

TEST_F(ScanWindowTest, RulerWidthFollowsTheScrollArrow) {
  struct Case {
    int arrow, ruler, height;
  };
  // In every case the main window's height is 420 plus the ruler width: 435 - 15, 441 - 21 and 437
  // - 17 each give 420.
  for (const Case& c : {Case{13, 15, 435}, Case{25, 21, 441}, Case{17, 17, 437}}) {
    SCOPED_TRACE(c.arrow);
    // The profile value is set before registration and window creation, so the build reads the new
    // value.
    ASSERT_TRUE(WhProfile_Set("sm21", std::to_string(c.arrow).c_str()));
    ASSERT_EQ(UI_RegisterClasses(g_resInstance), 1);
    UIHandleBlock& block = g_uiHandles;
    // The windows are created directly, without an enable. Each case therefore takes them down by
    // hand: UI_Destroy, then the hidden owner and the help window, then an emptied block and
    // unregistered classes, so the next case registers anew.
    UI_CreateWindows(g_resInstance, &block);
    EXPECT_EQ(g_store.rulerWidth, c.ruler);
    RECT r{};
    GetWindowRect(block.mainWnd, &r);
    EXPECT_EQ(r.bottom - r.top, c.height);
    UI_Destroy();
    DestroyWindow(block.hiddenOwner);
    DestroyWindow(block.helpWnd);
    block = UIHandleBlock{};
    UI_UnregisterClasses(g_resInstance);
  }
}

TEST_F(ScanWindowTest, ScreenshotOfTheMainWindow) {
  OpenWithWindow();
  const std::string path = RootDir() + "/scan_window.png";
  ASSERT_TRUE(WhWindow_Screenshot(g_uiHandles.mainWnd, path.c_str()));
  // Only when SCANWIN_SHOT is set is the screenshot copied there through the shell. The two paths
  // are wrapped in single quotes in the command.
  if (const char* keep = getenv("SCANWIN_SHOT")) {
    const std::string copy = std::string("cp '") + path + "' '" + keep + "'";
    EXPECT_EQ(system(copy.c_str()), 0);
  }
}

}  // namespace

namespace {

TEST_F(ScanWindowTest, ProbeBitFourDecidesSourceItemsImageAreasAndGammas) {
  struct Case {
    bool bit;
    bool sourceItem, letterAndA4;
    int gamma[4];
  };
  // With bit 0x10 of byte 15 set, the reflective source item appears, Letter and A4 are missing,
  // and the gammas become 150, 120, 105, 90. Clear, it is the reverse, with gammas 150, 100, 100,
  // 100.
  const Case cases[] = {{true, true, false, {150, 120, 105, 90}}, {false, false, true, {150, 100, 100, 100}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bit);
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    if (c.bit)
      g_scanner.deviceCaps[15] |= 0x10;
    else
      g_scanner.deviceCaps[15] &= ~0x10;
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    auto menuOf = [](int button) {
      return reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(GetWindowLongA(g_uiHandles.menuButtons[button].wnd, 16)));
    };
    const UINT missing = 0xFFFFFFFFu;
    EXPECT_EQ(GetMenuState(menuOf(3), SRC_REFLECTIVE, MF_BYCOMMAND) != missing, c.sourceItem);
    EXPECT_EQ(GetMenuState(menuOf(13), AREA_LETTER, MF_BYCOMMAND) != missing, c.letterAndA4);
    EXPECT_EQ(GetMenuState(menuOf(13), AREA_A4, MF_BYCOMMAND) != missing, c.letterAndA4);
    // A5 and the third highlight and shadow values do not depend on the bit.
    EXPECT_NE(GetMenuState(menuOf(13), AREA_A5, MF_BYCOMMAND), missing);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g_manualGamma[i], c.gamma[i]) << i;
    EXPECT_EQ(g_manualHighlight[2], 255);
    EXPECT_EQ(g_manualShadow[2], 0);
    ASSERT_EQ(Close(), TWRC_SUCCESS);
  }
}

// A container of the given client size with the preview at (0, 34) and both rulers.
class ViewResolutionTest : public EngineTest {
 protected:
  // Builds only what the ruler code measures: a popup container of freeWidth by freeHeight + 34
  // and a 200 by 200 preview at (0, 34). Both rulers are children of the preview.
  void Build(int freeWidth, int freeHeight) {
    ASSERT_EQ(UI_RegisterClasses(g_resInstance), 1);
    UIHandleBlock& b = g_uiHandles;
    b.previewContainer = CreateWindowExA(0, "UI_DUMMY_PREV", "", WS_POPUP | WS_VISIBLE, 0, 0, freeWidth,
                                         freeHeight + 34, nullptr, nullptr, g_resInstance, nullptr);
    b.preview = CreateWindowExA(0, "UI_PREVIEW", "", WS_CHILD | WS_VISIBLE, 0, 34, 200, 200, b.previewContainer,
                                nullptr, g_resInstance, nullptr);
    b.xRuler =
        CreateWindowExA(0, "UI_X_RULER", "", WS_CHILD, 0, 0, 100, 16, b.preview, nullptr, g_resInstance, nullptr);
    b.yRuler =
        CreateWindowExA(0, "UI_Y_RULER", "", WS_CHILD, 0, 12, 16, 100, b.preview, nullptr, g_resInstance, nullptr);
    // Set directly because no full window build runs to compute the ruler width.
    g_store.rulerWidth = 17;
  }
};

TEST_F(ViewResolutionTest, SmallerOfTheTwoFitsAtLeastTwenty) {
  struct Case {
    int areaW, areaH;  // 1/1200 inch at an optical resolution of 1200
    int freeW, freeH;
    int dpi;
  };
  const Case cases[] = {
      {10200, 14040, 254, 336, 25},  // 8.5 by 11.7 inches: 26 across, 25 down
      {10200, 14040, 100, 100, 20},  // too little room: the least
      {1200, 1200, 254, 336, 228},   // one inch square: the width decides
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    // Offset 10 gets 1200, the resolution the Case's units assume. Offsets 24 and 26 get the
    // area's width and height.
    SetCapsU16(10, 1200);
    SetCapsU16(24, c.areaW);
    SetCapsU16(26, c.areaH);
    Build(c.freeW, c.freeH);
    // The returned resolution is also stored in g_viewDpi. With only 100 by 100 free, the result
    // stops at the least, 20.
    EXPECT_EQ(Rul_CreateWindows(), c.dpi);
    EXPECT_EQ(g_viewDpi, c.dpi);
    // The rulers are made again along the free area; what shows of the
    // horizontal one ends with the preview's client area (200 wide).
    ASSERT_NE(g_uiHandles.xRuler, nullptr);
    // The remade horizontal ruler spans the free width. Its window is clipped to the preview's
    // width: 254 free gives 200, 100 free gives 100.
    EXPECT_EQ(Rul_Length(g_uiHandles.xRuler), c.freeW);
    RECT x{};
    GetWindowRect(g_uiHandles.xRuler, &x);
    EXPECT_EQ(x.right - x.left, std::min(c.freeW, 200));
    EXPECT_EQ(x.bottom - x.top, 16);
    // Destroying the container takes the preview and both rulers with it; the block is then
    // emptied for the next case.
    DestroyWindow(g_uiHandles.previewContainer);
    g_uiHandles = UIHandleBlock{};
    UI_UnregisterClasses(g_resInstance);
  }
  // Without the preview there is nothing to measure.
  EXPECT_EQ(Rul_CreateWindows(), 0);
}

TEST_F(ScanWindowTest, WithoutTheWorkBlockTheWindowIsStillBuilt) {
  ASSERT_EQ(Open(), TWRC_SUCCESS);
  // Only the 32768-byte GlobalAlloc fails. Its one error box, captioned "Error", is answered with
  // OK, and the window is still built and shown without the work block.
  Fault("GlobalAlloc:32768");
  Answer("Not enough memory", IDOK);
  ASSERT_EQ(Enable(1), TWRC_SUCCESS);
  EXPECT_EQ(g_workBlock, nullptr);
  ASSERT_EQ(BoxCount(), 1);
  EXPECT_STREQ(Box(0).caption, "Error");
  EXPECT_TRUE(IsWindowVisible(g_uiHandles.mainWnd));
  EXPECT_NE(g_uiHandles.tools[0].wnd, nullptr);
}

TEST_F(ScanWindowTest, KeptPreviewWritesThePrescanAreaOnlyAfterAPrescan) {
  for (int prescanned : {0, 1}) {
    SCOPED_TRACE(prescanned);
    OpenWithWindow();
    // An empty ini file is written in each case, so a prescan area saved earlier cannot show
    // through as a value.
    WriteWinFile("C:\\WINDOWS\\kvds32.ini", "");
    g_prefs.keepPreview = 1;
    g_settings.prescanDone = prescanned;
    g_settings.prescanArea = RECT{10, 20, 30, 40};
    // UI_Destroy must free this preview DIB and null the global whether or not a prescan happened.
    g_previewDib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 64);
    UI_Destroy();
    EXPECT_EQ(g_previewDib, nullptr);
    char text[16] = "";
    GetPrivateProfileStringA("system", "PrescanTop", "none", text, sizeof text, "kvds32.ini");
    // Only after a prescan is the area written: the RECT's top is 20 and its right is 30.
    // Otherwise the keys are absent and the default "none" comes back.
    EXPECT_STREQ(text, prescanned ? "20" : "none");
    GetPrivateProfileStringA("system", "PrescanRight", "none", text, sizeof text, "kvds32.ini");
    EXPECT_STREQ(text, prescanned ? "30" : "none");
    ASSERT_EQ(Close(), TWRC_SUCCESS);
  }
}

}  // namespace

namespace {

TEST_F(ScanWindowTest, ControlsStartWithThePanelOfTheJobShown) {
  OpenWithWindow();
  UIHandleBlock& b = g_uiHandles;
  struct Case {
    const char* name;
    HWND wnd;
    bool visible;
  };
  // Panel 0 is shown at open: its tools, popups and buttons are visible, while the quick-adjust
  // sliders and edits and the other panels' controls stay hidden.
  const Case cases[] = {
      {"frame tool", b.tools[0].wnd, true},
      {"zoom tool", b.tools[3].wnd, true},
      {"second zoom tool", b.tools[8].wnd, false},
      {"first tool look-alike", b.buttons[kButtonZoomInLookAlike].wnd, false},
      {"second tool look-alike", b.buttons[kButtonZoomOutLookAlike].wnd, true},
      {"descreen popup", b.menuButtons[8].wnd, false},
      {"filter popup", b.menuButtons[7].wnd, false},
      {"flip and rotation popup", b.menuButtons[11].wnd, false},
      {"unit popup", b.menuButtons[10].wnd, false},
      {"scan mode popup", b.menuButtons[4].wnd, true},
      {"smaller scale", b.buttons[kButtonScaleDown].wnd, true},
      {"larger scale", b.buttons[kButtonScaleUp].wnd, true},
      {"scale look-alike", b.buttons[kButtonScaleDownLookAlike].wnd, false},
      {"master channel", b.buttons[kButtonMaster].wnd, false},
      {"blue look-alike", b.buttons[kButtonBlueLookAlike].wnd, false},
      {"advanced", b.buttons[kButtonAdvanced].wnd, false},
      {"about picture", b.buttons[kButtonAboutPicture].wnd, false},
      {"web", b.buttons[kButtonWeb].wnd, false},
      {"flip off", b.buttons[kButtonVFlipOff].wnd, false},
      {"invert", b.toggles[1].wnd, false},
      {"preview button", b.buttons[kButtonPrescan].wnd, true},
      {"save as button", b.buttons[kButtonSaveSetting].wnd, true},
      {"job setting group", b.texts[13].wnd, true},
      {"job type group", b.texts[14].wnd, true},
      {"range group", b.texts[15].wnd, false},
      {"grey label", b.texts[21].wnd, false},
      {"midtone label", b.texts[28].wnd, false},
      {"driver version", b.texts[43].wnd, false},
      {"resolution label", b.texts[30].wnd, true},
      {"highlight slider", b.quickEdits[0].slider, false},
      {"gamma edit", b.quickEdits[2].edit, false},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.wnd, nullptr) << c.name;
    EXPECT_EQ(IsWindowVisible(c.wnd) != FALSE, c.visible) << c.name;
  }
  // The labels are disabled texts; the frame tool was pressed and is the selected one.
  EXPECT_FALSE(IsWindowEnabled(b.texts[30].wnd));
  // The frame tool is the selected tool, and its long at offset 16 is 1.
  EXPECT_EQ(g_selectedTool, b.tools[0].wnd);
  EXPECT_EQ(GetWindowLongA(b.tools[0].wnd, 16), 1);
  EXPECT_EQ(ClassOf(b.quickEdits[0].edit), "Edit");
  // The quick-adjust edit and the scan-mode popup have a client edge; the tool buttons do not.
  EXPECT_NE(GetWindowLongA(b.quickEdits[0].edit, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  EXPECT_NE(GetWindowLongA(b.menuButtons[4].wnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  EXPECT_EQ(GetWindowLongA(b.tools[0].wnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  char version[64] = "";
  GetWindowTextA(b.texts[43].wnd, version, sizeof version);
  // With no driver ini present, the version text holds two spaces and then 1.0.0.
  EXPECT_NE(strstr(version, "  1.0.0"), nullptr) << version;
}

TEST_F(ScanWindowTest, DriverVersionComesFromZentroIni) {
  // A Driver Version entry in this ini, written before the open, replaces the default. The check
  // compares the text's last 7 characters, two spaces and 2.3.4.
  WriteWinFile("C:\\WINDOWS\\Zentro.ini", "[ZENTRO DRIVER]\r\nDriver Version=2.3.4\r\n");
  OpenWithWindow();
  char version[64] = "";
  GetWindowTextA(g_uiHandles.texts[43].wnd, version, sizeof version);
  const std::string text = version;
  EXPECT_EQ(text.substr(text.size() - 7), "  2.3.4");
}

}  // namespace

namespace {

TEST_F(ScanWindowTest, TheCloseBoxLeavesTheWindowToTheSource) {
  OpenWithWindow();
  HWND mainWnd = g_uiHandles.mainWnd;
  // WM_CLOSE neither destroys the window nor disables the source: the window lives on and the
  // state stays enabled.
  SendMessageA(mainWnd, WM_CLOSE, 0, 0);
  WhUser_Pump();
  EXPECT_TRUE(IsWindow(mainWnd));
  EXPECT_EQ(State(), kDsEnabled);
}

}  // namespace

namespace {

TEST_F(ScanWindowTest, ClassesTakeTheModulesIconAndCursors) {
  ASSERT_EQ(UI_RegisterClasses(g_resInstance), 1);
  struct Case {
    const char* name;
    int classBytes, windowBytes;
    bool icon, ownCursor, white;
  };
  // Only eight of the nineteen classes are checked. Their class and window extra bytes must match,
  // as must whether each has an icon, a cursor other than the system arrow, and a background
  // brush.
  const Case cases[] = {
      {"UI_MAIN_WND", 0, 16, true, false, false},    {"UI_PREVIEW", 20, 20, false, false, false},
      {"UI_DUMMY_PREV", 20, 16, true, false, false}, {"UI_MICRO_WND", 0, 16, false, false, true},
      {"UI_SCROLL", 8, 40, false, true, false},      {"UI_BMP_BUTTON", 8, 36, false, true, false},
      {"UI_TOOL", 4, 24, false, true, false},        {"UI_POPUP_MENU", 0, 28, false, false, false},
  };
  const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WNDCLASSA wc{};
    ASSERT_TRUE(GetClassInfoA(g_resInstance, c.name, &wc));
    EXPECT_EQ(wc.cbClsExtra, c.classBytes);
    EXPECT_EQ(wc.cbWndExtra, c.windowBytes);
    EXPECT_EQ(wc.hIcon != nullptr, c.icon);
    ASSERT_NE(wc.hCursor, nullptr);
    // Every class has a cursor. ownCursor tells whether it differs from the system arrow loaded
    // just above.
    EXPECT_EQ(wc.hCursor != arrow, c.ownCursor);
    EXPECT_EQ(wc.hbrBackground != nullptr, c.white);
  }
}

}  // namespace
