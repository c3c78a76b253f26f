// A person's session on the real window with the application's road: every
// message the application's loop gets goes to the source through
// DAT_EVENT / MSG_PROCESSEVENT first, and only what the source leaves is
// dispatched. Keys and clicks arrive through the layer's injected input.
// The screenshots of the tabs, the rotation dialog and a zoomed preview go
// to the tests' output folder (SCANWIN_SHOT_DIR) to be looked at.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "command_ids.h"
#include "ctl_slider.h"
#include "joblist.h"
#include "loc_table.h"
#include "pvw_coords.h"
#include "session_fixture.h"
#include "ds_module.h"
#include "tab_internal.h"
#include "ui_actions.h"
#include "ui_ctl_common.h"
#include "ui_dialogs.h"
#include "ui_preview.h"
#include "ui_rulers.h"
#include "uivalue.h"
#include "value_access.h"
#include "value_ids.h"
#include "text_ids.h"
#include "cfg/uivalue_state.h"
#include "window_seam.h"

namespace {

class EventRoadTest : public SessionTest {
 protected:
  // The application's loop: the source sees each message first.
  void AppPump() {
    for (int guard = 0; guard < 100000; ++guard) {
      MSG m;
      if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TW_EVENT event{&m, MSG_NULL};
        if (Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT) {
          ++taken_;
          continue;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
        continue;
      }
      if (!WhInput_Pending()) return;
      WhClock_Advance(10);
    }
  }

  void ClickThroughSource(HWND wnd, int x, int y) {
    WhInput_Wait(1000);
    WhInput_ClickWindow(wnd, x, y);
    AppPump();
  }

  void ClickTabThroughSource(int index) {
    RECT r{};
    ASSERT_TRUE(SendMessageA(g_tabCtrl, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)));
    ClickThroughSource(g_tabCtrl, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ASSERT_EQ(g_panelState, index);
  }

  static int Prescans() { return SimScanner_Counter("flatbed"); }

  // Kept in the tests' output folder when the build names one.
  void Shot(HWND wnd, const char* name) const {
    UpdateWindow(wnd);
    EXPECT_TRUE(WhWindow_Screenshot(wnd, ShotPath(name).c_str())) << name;
  }

  static std::vector<COLORREF> Strip(HWND wnd, bool vertical) {
    RECT r{};
    GetClientRect(wnd, &r);
    std::vector<COLORREF> out;
    if (vertical)
      for (int y = 0; y < r.bottom; ++y) out.push_back(WhWindow_GetPixel(wnd, r.right - 3, y));
    else
      for (int x = 0; x < r.right; ++x) out.push_back(WhWindow_GetPixel(wnd, x, r.bottom - 3));
    return out;
  }

  static void Repaint(HWND wnd) {
    InvalidateRect(wnd, nullptr, TRUE);
    UpdateWindow(wnd);
  }

  static std::string Loc(int id) {
    char text[256] = "";
    Loc_GetString(id, text, sizeof text);
    return text;
  }

  int taken_ = 0;
};

// Alt+P prescans once and Alt+S and Alt+J run the job list once, whether
// the focus is on the preview container or on the main window: the window's
// own key handling and its accelerator do not both start the action.
TEST_F(EventRoadTest, AltKeysStartTheirActionOnceThroughTheApplicationsLoop) {
  for (HWND focus : {g_uiHandles.previewContainer, main_}) {
    SCOPED_TRACE(focus == main_ ? "main window" : "container");
    SetFocus(focus);
    ASSERT_EQ(GetFocus(), focus);
    const int before = Prescans();
    WhInput_Key('P', WH_MOD_ALT);
    AppPump();
    EXPECT_EQ(Prescans(), before + 1) << "Alt+P prescans once";
    EXPECT_GT(taken_, 0) << "the source took the window's messages";

    for (UINT key : {'S', 'J'}) {
      SetFocus(focus);
      const int notices = g_readyNotices;
      const int scans = Prescans();
      WhInput_Key(key, WH_MOD_ALT);
      AppPump();
      EXPECT_EQ(g_readyNotices, notices + 1) << static_cast<char>(key);
      ASSERT_EQ(State(), kDsXferReady);
      const ScannedImage image = Transfer();
      EXPECT_EQ(image.lastRc, TWRC_XFERDONE);
      int left = -1;
      ASSERT_EQ(EndXfer(&left), TWRC_SUCCESS);
      EXPECT_EQ(left, 0);
      AppPump();
      EXPECT_EQ(g_readyNotices, notices + 1) << static_cast<char>(key) << " runs the job list once";
      EXPECT_EQ(Prescans(), scans + 1) << static_cast<char>(key) << " scans the job once";
      ASSERT_EQ(State(), kDsEnabled);
    }
  }
}

// Clicks through the application's road reach the window as they do on the
// window's own: the Preview button prescans once, a tab shows its panel.
TEST_F(EventRoadTest, ClicksThroughTheApplicationsLoopPressButtonsAndTabs) {
  const int before = Prescans();
  ClickThroughSource(g_uiHandles.buttons[kButtonPrescan].wnd, 10, 10);
  EXPECT_EQ(Prescans(), before + 1);
  ASSERT_NE(g_previewDib, nullptr);
  ClickTabThroughSource(1);
  EXPECT_TRUE(IsWindowVisible(g_uiHandles.quickEdits[0].slider));
  ClickTabThroughSource(0);
  EXPECT_FALSE(IsWindowVisible(g_uiHandles.quickEdits[0].slider));
}

// Every tab shows its own controls; the Image Quality tab labels the
// midtone slider; leaving it for Filters leaves no trace of its Advanced
// button. The screenshots of the four tabs are kept, and each shows the
// whole window: the tools and both rulers beside the page, which the main
// window's repaint at a tab switch covers and which must paint again.
TEST_F(EventRoadTest, EveryTabShowsItsPanelAndLeavesNothingBehind) {
  ClickThroughSource(g_uiHandles.buttons[kButtonPrescan].wnd, 10, 10);
  const char* names[4] = {"tab_basic.png", "tab_image_quality.png", "tab_filters.png", "tab_about.png"};
  // A painted tool or ruler shows more than one colour on the screen.
  auto colours = [this](HWND wnd) {
    RECT r{};
    GetClientRect(wnd, &r);
    MapWindowPoints(wnd, main_, reinterpret_cast<POINT*>(&r), 2);
    std::vector<COLORREF> seen;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) seen.push_back(WhWindow_GetPixel(main_, x, y));
    std::sort(seen.begin(), seen.end());
    return std::unique(seen.begin(), seen.end()) - seen.begin();
  };
  for (int tab : {1, 2, 3, 0}) {
    SCOPED_TRACE(names[tab]);
    ClickTabThroughSource(tab);
    Shot(main_, names[tab]);
    const struct {
      const char* what;
      HWND wnd;
    } parts[] = {{"frame tool", g_uiHandles.tools[0].wnd},
                 {"zoom tool", g_uiHandles.tools[3].wnd},
                 {"X ruler", g_uiHandles.xRuler},
                 {"Y ruler", g_uiHandles.yRuler}};
    for (const auto& part : parts) {
      ASSERT_NE(part.wnd, nullptr) << part.what;
      ASSERT_TRUE(IsWindowVisible(part.wnd)) << part.what;
      EXPECT_GT(colours(part.wnd), 1) << "the " << part.what << " is not on the screen";
    }
  }

  ClickTabThroughSource(1);
  HWND midtone = g_uiHandles.texts[28].wnd;
  ASSERT_NE(midtone, nullptr);
  EXPECT_TRUE(IsWindowVisible(midtone)) << "the midtone slider has its label";
  char text[64] = "";
  GetWindowTextA(midtone, text, sizeof text);
  EXPECT_EQ(text, Loc(kTxtDlgTxtMidtone));

  // Where the Advanced button was, the Filters tab shows none of its face.
  HWND advanced = g_uiHandles.buttons[kButtonAdvanced].wnd;
  ASSERT_TRUE(IsWindowVisible(advanced));
  RECT r{};
  GetWindowRect(advanced, &r);
  MapWindowPoints(nullptr, main_, reinterpret_cast<POINT*>(&r), 2);
  UpdateWindow(advanced);
  // The button's face: the colour it shows most, apart from the window's.
  const COLORREF windowFace = WhWindow_GetPixel(main_, r.left - 4, r.top + 8);
  std::vector<COLORREF> seen;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (const COLORREF p = WhWindow_GetPixel(main_, x, y); p != windowFace) seen.push_back(p);
  ASSERT_FALSE(seen.empty()) << "the button stands out";
  std::sort(seen.begin(), seen.end());
  COLORREF buttonFace = seen[0];
  size_t best = 0;
  for (size_t i = 0; i < seen.size();) {
    size_t j = i;
    while (j < seen.size() && seen[j] == seen[i]) ++j;
    if (j - i > best) best = j - i, buttonFace = seen[i];
    i = j;
  }
  ClickTabThroughSource(2);
  EXPECT_FALSE(IsWindowVisible(advanced));
  EXPECT_FALSE(IsWindowVisible(midtone));
  int strange = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) strange += WhWindow_GetPixel(main_, x, y) == buttonFace;
  EXPECT_EQ(strange, 0) << "the Advanced button left pixels behind";
}

// A tab page shows one face colour: inside its group boxes and around its
// labels the page is the tab control's face, never the window's background
// picture under it, whichever tab the click chose and in whatever order.
TEST_F(EventRoadTest, EachTabPageIsOneColourInsideAndOutsideItsGroupBoxes) {
  // The window's background picture where the tab control lies.
  HBITMAP picture = LoadBitmapA(g_resInstance, MAKEINTRESOURCEA(887));
  ASSERT_NE(picture, nullptr);
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(memory, picture);
  const COLORREF window = GetPixel(memory, 400, 200);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(picture);
  RECT page{};
  GetClientRect(g_tabCtrl, &page);
  SendMessageA(g_tabCtrl, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
  MapWindowPoints(g_tabCtrl, main_, reinterpret_cast<POINT*>(&page), 2);
  ASSERT_GT(page.right - page.left, 100);
  for (int tab : {2, 1, 0, 2, 1}) {
    ClickTabThroughSource(tab);
    SCOPED_TRACE(tab);
    const COLORREF face = WhWindow_GetPixel(main_, page.left + 2, page.bottom - 3);
    ASSERT_NE(face, window) << "the page's face differs from the picture under it";
    int background = 0, firstX = -1, firstY = -1;
    for (int y = page.top; y < page.bottom; ++y)
      for (int x = page.left; x < page.right; ++x)
        if (WhWindow_GetPixel(main_, x, y) == window) {
          if (!background++) firstX = x, firstY = y;
        }
    EXPECT_EQ(background, 0) << "the window's picture shows on the page, first at " << firstX << "," << firstY;
    // Inside every group box shown and around every label shown: the face.
    for (int kind = 0; kind < static_cast<int>(sizeof g_uiHandles.texts / sizeof g_uiHandles.texts[0]); ++kind) {
      HWND text = g_uiHandles.texts[kind].wnd;
      if (!text || !IsWindowVisible(text) || GetParent(text) != main_) continue;
      RECT r{};
      GetWindowRect(text, &r);
      MapWindowPoints(nullptr, main_, reinterpret_cast<POINT*>(&r), 2);
      if (r.left < page.left || r.right > page.right) continue;
      // A group box's inside above its frame; a label's corner beside its text.
      char cls[32] = "";
      GetClassNameA(text, cls, sizeof cls);
      const bool box = strcmp(cls, "Button") == 0 || strcmp(cls, "BUTTON") == 0;
      const POINT at = box ? POINT{r.left + 5, r.bottom - 6} : POINT{r.left + 1, r.top + 1};
      EXPECT_EQ(WhWindow_GetPixel(main_, at.x, at.y), face) << cls << " " << kind;
    }
  }
}

// After every zoom step the rulers still show their ticks: the preview's
// repaint does not paint over them.
TEST_F(EventRoadTest, TheRulersKeepTheirTicksThroughEveryZoomStep) {
  ClickThroughSource(g_uiHandles.buttons[kButtonPrescan].wnd, 10, 10);
  HWND x = g_uiHandles.xRuler, y = g_uiHandles.yRuler;
  ASSERT_TRUE(IsWindowVisible(x));
  ASSERT_TRUE(IsWindowVisible(y));
  ClickThroughSource(g_uiHandles.tools[3].wnd, 5, 5);
  ASSERT_EQ(g_settings.toolMode, kToolZoomIn);
  for (int step = 0; step < 2; ++step) {
    ClickThroughSource(g_uiHandles.preview, 120, 150);
    ASSERT_EQ(g_settings.zoomPercent, 200 + 100 * step);
    const std::vector<COLORREF> shownX = Strip(x, false), shownY = Strip(y, true);
    Repaint(x);
    Repaint(y);
    EXPECT_EQ(shownX, Strip(x, false)) << "the horizontal ruler after zoom step " << step;
    EXPECT_EQ(shownY, Strip(y, true)) << "the vertical ruler after zoom step " << step;
  }
  Shot(g_uiHandles.previewContainer, "preview_zoomed_rulers.png");
  ClickThroughSource(g_uiHandles.tools[8].wnd, 5, 5);
  ASSERT_EQ(g_settings.toolMode, kToolZoomOut);
  ClickThroughSource(g_uiHandles.preview, 120, 150);
  ASSERT_EQ(g_settings.zoomPercent, 200);
  const std::vector<COLORREF> shown = Strip(y, true);
  Repaint(y);
  EXPECT_EQ(shown, Strip(y, true)) << "the vertical ruler after zooming out";
}

// The vertical ruler measures the bed's height, the horizontal one its
// width; the shared corner names the unit once.
TEST_F(EventRoadTest, EachRulerMeasuresItsOwnSideOfTheBed) {
  const int width = ValueInt(kValScanAreaWidth), height = ValueInt(kValScanAreaHeight);
  ASSERT_GT(height, width);
  UI_OnCommand(CMD_UNIT_MM);
  ClickThroughSource(g_uiHandles.tools[3].wnd, 5, 5);
  ClickThroughSource(g_uiHandles.preview, 120, 150);
  ASSERT_EQ(g_settings.zoomPercent, 200);
  // Scrolled to the bottom and to the right end of the bed.
  HWND preview = g_uiHandles.preview;
  SendMessageA(preview, WM_VSCROLL, SB_BOTTOM, 0);
  SendMessageA(preview, WM_HSCROLL, SB_BOTTOM, 0);
  AppPump();
  HWND x = g_uiHandles.xRuler, y = g_uiHandles.yRuler;
  Repaint(x);
  Repaint(y);
  ASSERT_FALSE(Rul_DrawnLabels(y).empty());
  ASSERT_FALSE(Rul_DrawnLabels(x).empty());
  const int lastY = Rul_DrawnLabels(y).back(), lastX = Rul_DrawnLabels(x).back();
  // Labels every 20 mm at 200 %: the last one lies within 20 mm of the end.
  const int heightMm = height * 254 / 12000, widthMm = width * 254 / 12000;
  EXPECT_LE(lastY, heightMm);
  EXPECT_GT(lastY, heightMm - 20) << "the vertical ruler reaches the bed's bottom";
  EXPECT_LE(lastX, widthMm);
  EXPECT_GT(lastX, widthMm - 20);

  // Only one ruler writes the unit in the corner: the vertical ruler's top
  // end, beside the horizontal ruler, holds no text.
  UI_OnCommand(CMD_UNIT_INCH);
  SendMessageA(preview, WM_VSCROLL, SB_TOP, 0);
  AppPump();
  Repaint(y);
  int black = 0;
  for (int row = 0; row < 12; ++row)
    for (int col = 1; col < 12; ++col) black += WhWindow_GetPixel(y, col, row) == RGB(0, 0, 0);
  EXPECT_EQ(black, 0) << "the vertical ruler writes no second unit name";
}

void WINAPI ReadCaptions(HWND dialog, void* data) {
  auto* out = static_cast<std::vector<std::string>*>(data);
  // The caption under each thumbnail: the text control whose middle lies
  // within the thumbnail's width, just below it.
  for (int code = 0; code < 8; ++code) {
    RECT thumb{};
    GetWindowRect(GetDlgItem(dialog, 530 + code), &thumb);
    std::string found;
    for (int id = kTxtDlgFlipHorzRotate90CCW; id <= kTxtDlgRotate180; ++id) {
      RECT c{};
      GetWindowRect(GetDlgItem(dialog, id), &c);
      const int middle = (c.left + c.right) / 2;
      if (middle > thumb.left && middle < thumb.right && c.top >= thumb.bottom && c.top < thumb.bottom + 20) {
        char text[128] = "";
        GetDlgItemTextA(dialog, id, text, sizeof text);
        found = text;
        // The whole caption shows: wrapped in its control's width with its
        // font, it needs no more lines than the control is high.
        HWND caption = GetDlgItem(dialog, id);
        RECT client{};
        GetClientRect(caption, &client);
        HDC dc = GetDC(caption);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(caption, WM_GETFONT, 0, 0)));
        RECT need{0, 0, client.right, 0};
        DrawTextA(dc, text, -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
        SelectObject(dc, old);
        ReleaseDC(caption, dc);
        if (need.bottom > client.bottom) found += " (cut)";
      }
    }
    out->push_back(found);
  }
}

void WINAPI ShootDialog(HWND dialog, void* data) {
  const auto* path = static_cast<const std::string*>(data);
  UpdateWindow(dialog);
  EXPECT_TRUE(WhWindow_Screenshot(dialog, path->c_str()));
}

// Under each thumbnail of the rotation dialog stands the name of what that
// thumbnail shows; choosing by the caption stores that orientation.
TEST_F(EventRoadTest, RotationCaptionsNameTheirThumbnails) {
  ClickThroughSource(g_uiHandles.buttons[kButtonPrescan].wnd, 10, 10);
  std::vector<std::string> captions;
  std::string shot = ShotPath("rotation_dialog.png");
  WhUi_PushStep(ShootDialog, &shot);
  WhUi_PushStep(ReadCaptions, &captions);
  WhUi_PushClick(kTxtDlgButtonCancel);
  Dlg_ShowRotateFlip();
  // Orientation code: 0 as it is, 1 90 degrees clockwise, 2 half round,
  // 3 90 degrees counter-clockwise, 4 and 5 the flips, 6 and 7 the
  // horizontal flip turned clockwise and counter-clockwise.
  const int keys[8] = {kTxtDlgNormalImage,        kTxtDlgRotate90CW,         kTxtDlgRotate180,
                       kTxtDlgRotate90CCW,        kTxtDlgFlipHorzontal,      kTxtDlgFlipVertical,
                       kTxtDlgFlipHorzRotate90CW, kTxtDlgFlipHorzRotate90CCW};
  ASSERT_EQ(captions.size(), 8u);
  for (int code = 0; code < 8; ++code) EXPECT_EQ(captions[code], Loc(keys[code])) << "thumbnail " << code;
}

// A transparency source with the adapter not ready is refused with the
// message about the adapter; the source stays. (The source popup has no
// place on this layout; its command comes as the popup would send it.)
TEST_F(EventRoadTest, AnUnreadyAdapterIsNamedWhenItsSourceIsChosen) {
  Set("adapter", "notready");
  const int source = ValueInt(kValSource);
  const int boxes = BoxCount();
  EXPECT_EQ(UI_OnCommand(SRC_TRANSMISSIVE), 1);
  ASSERT_EQ(BoxCount(), boxes + 1);
  const std::string text = Box(BoxCount() - 1).text;
  EXPECT_EQ(text, Loc(kTxtMsgQJDNotReady));
  EXPECT_NE(text.find("adapter"), std::string::npos) << text;
  EXPECT_EQ(ValueInt(kValSource), source);
}

}  // namespace

namespace {

// A window built again in the same process applies the job's scan mode in
// full, even when it is the mode the last window ended with: line art gets
// its brightness slider.
TEST_F(EventRoadTest, AReopenedWindowAppliesTheJobsScanModeInFull) {
  Choose(1, MODE_LINEART);
  ASSERT_EQ(g_settings.currentJob->scanMode, MODE_LINEART);
  ASSERT_EQ(Disable(), TWRC_SUCCESS);
  ASSERT_EQ(Close(), TWRC_SUCCESS);
  ASSERT_EQ(Open(), TWRC_SUCCESS) << Cc();
  g_settings.currentJob->scanMode = MODE_LINEART;
  ASSERT_EQ(Enable(1), TWRC_SUCCESS) << Cc();
  AppPump();
  ASSERT_NE(g_uiHandles.mainWnd, nullptr);
  int min = 0, max = 0;
  Ctl_GetRange(g_uiHandles.quickEdits[0].slider, &min, &max);
  EXPECT_EQ(min, -2);
  EXPECT_EQ(max, 2);
  char caption[64] = "";
  GetWindowTextA(g_uiHandles.quickEdits[0].slider, caption, sizeof caption);
  EXPECT_EQ(caption, Loc(kTxtDlgJobInfoBright)) << "the first slider is the brightness";
  EXPECT_FALSE(IsWindowEnabled(g_uiHandles.menuButtons[7].wnd)) << "line art has no filter";
}

}  // namespace

namespace {

// The colour-matching printers chosen in an earlier session come back from
// the working INI file when the window is built.
class EarlierPrintersTest : public SessionTest {
 protected:
  void BeforeOpen() override { WriteWinFile("C:\\WINDOWS\\kvds32.ini", "[NVK]\r\nNVK_RGB=3\r\nNVK_CMYK=7\r\n"); }
};

TEST_F(EarlierPrintersTest, ThePrinterNumbersAreReadWhenTheWindowIsBuilt) {
  EXPECT_EQ(g_rgbPrinter, 3);
  EXPECT_EQ(g_cmykPrinter, 7);
}

}  // namespace

namespace {

std::string Ini(const std::string& text, const char* key) {
  const size_t at = text.find(std::string(key) + "=");
  if (at == std::string::npos) return "";
  const size_t end = text.find_first_of("\r\n", at);
  return text.substr(at + strlen(key) + 1, end - at - strlen(key) - 1);
}

// The Basic tab's buttons through the application's road: Save As stores the
// settings in the chosen slot, Delete resets them and marks the slot empty,
// Default All brings back the built-in defaults, Help opens the help file.
TEST_F(EventRoadTest, TheBasicTabsButtonsStoreResetAndHelp) {
  // The chosen slot lives for the process: this session is on the first.
  g_presetSlot = 1;
  ScanJob* job = g_settings.currentJob;
  Choose(1, MODE_GRAY);
  ASSERT_EQ(job->scanMode, MODE_GRAY);
  const std::string slot = "C:\\WINDOWS\\kvnew01.ini";
  WhUi_PushType("Grey");
  WhUi_PushClick(kTxtDlgButtonOK);
  ClickThroughSource(g_uiHandles.buttons[kButtonSaveSetting].wnd, 10, 10);
  ASSERT_TRUE(WinFileExists(slot));
  std::string text = ReadWinFile(slot);
  EXPECT_EQ(Ini(text, "SettingVer"), "300");
  EXPECT_NE(text.find(std::to_string(MODE_GRAY)), std::string::npos) << "the grey mode is in the slot";

  ClickThroughSource(g_uiHandles.buttons[kButtonDeleteSetting].wnd, 10, 10);
  text = ReadWinFile(slot);
  EXPECT_EQ(Ini(text, "SettingVer"), "0") << "Delete marks the slot empty";
  EXPECT_NE(g_settings.currentJob->scanMode, MODE_GRAY) << "Delete resets the current settings";

  Choose(1, MODE_GRAY);
  ClickThroughSource(g_uiHandles.buttons[kButtonDefaults].wnd, 10, 10);
  EXPECT_NE(g_settings.currentJob->scanMode, MODE_GRAY) << "Default All";

  const size_t helps = EventTexts(WH_EV_HELP).size();
  ClickThroughSource(g_uiHandles.buttons[kButtonHelp].wnd, 10, 10);
  const std::vector<std::string> after = EventTexts(WH_EV_HELP);
  ASSERT_EQ(after.size(), helps + 1);
  EXPECT_NE(after.back().find("Zentro.hlp"), std::string::npos) << after.back();
}

}  // namespace

namespace {

// The Saved Setting popup: the text each of its five slots shows, as its
// owner-drawn items paint them, and the slot the popup shows chosen.
struct SavedSettings {
  std::vector<std::string> items;
  int chosen = 0;
};

SavedSettings ReadSavedSettings() {
  SavedSettings out;
  HWND popup = g_uiHandles.menuButtons[12].wnd;
  HMENU menu = popup ? CtlMenuOf(GetWindowLongA(popup, kLongState)) : nullptr;
  for (int pos = 0; menu && pos < GetMenuItemCount(menu); ++pos) {
    // An owner-drawn item's data is the text id of its command.
    const UINT id = GetMenuItemID(menu, pos);
    char text[128] = "";
    UI_MenuItemText(id, static_cast<ULONG_PTR>(UI_GetCommandTextId(static_cast<int>(id))), text, sizeof text);
    out.items.push_back(text);
  }
  if (popup) out.chosen = GetWindowLongA(popup, kLongExtra) - CMD_PRESET1 + 1;
  return out;
}

// Save As asks for a name and keeps the settings under it in the chosen
// slot; the Saved Setting popup shows each saved setting by its name. An
// empty name and one the popup shows already are refused with a message
// that says so, and the dialog stays for another; Cancel saves nothing;
// Delete empties the slot again.
TEST_F(EventRoadTest, SaveAsKeepsTheSettingsUnderANameThePopupShows) {
  const std::string none = Loc(kTxtPopNewsavenone01);
  Choose(9, CMD_PRESET2);
  ASSERT_EQ(g_presetSlot, 2);
  Choose(1, MODE_GRAY);
  std::string dialogShot = ShotPath("save_setting_dialog.png");
  WhUi_PushType("Letters");
  WhUi_PushStep(ShootDialog, &dialogShot);
  WhUi_PushClick(kTxtDlgButtonOK);
  ClickThroughSource(g_uiHandles.buttons[kButtonSaveSetting].wnd, 10, 10);
  EXPECT_EQ(WhUi_PendingSteps(), 0) << "Save As asked for a name";
  Shot(g_uiHandles.menuButtons[12].wnd, "saved_setting_named.png");

  const std::string second = ReadWinFile("C:\\WINDOWS\\kvnew02.ini");
  EXPECT_EQ(Ini(second, "SettingName"), "Letters");
  EXPECT_EQ(Ini(second, "SettingVer"), "300");
  EXPECT_EQ(Ini(second, "ScanType"), std::to_string(MODE_GRAY)) << "the settings went into the slot";
  SavedSettings shown = ReadSavedSettings();
  ASSERT_EQ(shown.items.size(), 5u);
  EXPECT_EQ(shown.items, (std::vector<std::string>{none, "Letters", none, none, none}));
  EXPECT_EQ(shown.chosen, 2);

  // No name, then the name of slot 2 in other letters: each refused with
  // its message; the third name is taken.
  Choose(9, CMD_PRESET3);
  Choose(1, MODE_RGB);
  const int boxes = BoxCount();
  WhUi_PushClick(kTxtDlgButtonOK);
  WhUi_PushClick(IDOK);
  WhUi_PushType("letters");
  WhUi_PushClick(kTxtDlgButtonOK);
  WhUi_PushClick(IDOK);
  WhUi_PushType("Photos");
  WhUi_PushClick(kTxtDlgButtonOK);
  ClickThroughSource(g_uiHandles.buttons[kButtonSaveSetting].wnd, 10, 10);
  EXPECT_EQ(WhUi_PendingSteps(), 0);
  ASSERT_EQ(BoxCount(), boxes + 2);
  char text[256] = "";
  LoadStringA(g_resInstance, 10132, text, sizeof text);
  EXPECT_EQ(Box(boxes).text, std::string(text));
  LoadStringA(g_resInstance, 10133, text, sizeof text);
  EXPECT_EQ(Box(boxes + 1).text, std::string(text));
  shown = ReadSavedSettings();
  EXPECT_EQ(shown.items, (std::vector<std::string>{none, "Letters", "Photos", none, none}));
  EXPECT_EQ(shown.chosen, 3);
  EXPECT_EQ(Ini(ReadWinFile("C:\\WINDOWS\\kvnew02.ini"), "ScanType"), std::to_string(MODE_GRAY))
      << "the other slot keeps its settings";

  // Cancel keeps the slot's file as it was.
  Choose(9, CMD_PRESET4);
  const std::string fourth = WinFileExists("C:\\WINDOWS\\kvnew04.ini") ? ReadWinFile("C:\\WINDOWS\\kvnew04.ini") : "";
  WhUi_PushType("Maps");
  WhUi_PushClick(kTxtDlgButtonCancel);
  ClickThroughSource(g_uiHandles.buttons[kButtonSaveSetting].wnd, 10, 10);
  EXPECT_EQ(WhUi_PendingSteps(), 0);
  EXPECT_EQ(WinFileExists("C:\\WINDOWS\\kvnew04.ini") ? ReadWinFile("C:\\WINDOWS\\kvnew04.ini") : "", fourth);
  EXPECT_EQ(ReadSavedSettings().items[3], none);

  // Delete empties slot 3: it shows the empty slot's text again.
  Choose(9, CMD_PRESET3);
  ClickThroughSource(g_uiHandles.buttons[kButtonDeleteSetting].wnd, 10, 10);
  EXPECT_EQ(ReadSavedSettings().items, (std::vector<std::string>{none, "Letters", none, none, none}));
}

}  // namespace
