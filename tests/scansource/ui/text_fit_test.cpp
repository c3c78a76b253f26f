// Every text of the scan window and its dialogs fits its control in the
// control's own font: each tab as the user clicks it, each dialog as it opens.
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "enhance.h"
#include "loc_table.h"
#include "session_fixture.h"
#include "text_fit.h"
#include "ui_joblist.h"
#include "window_seam.h"

namespace {

std::vector<std::string> g_faults;
std::string g_where;
// The window's own controls that hide what lies under them: the option
// popups and the picture buttons.
const std::vector<std::string> kOpaque = {"UI_POPUP_MENU", "UI_BMP_BUTTON"};
// Its labels and readouts draw their text centred in the small font.
std::vector<whtest::DrawnText> Drawn() {
  return {{"UI_TEXT", g_uiHandles.smallFont, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX}};
}

// Measures the dialog that is open, then closes it as its close box does.
void WINAPI MeasureAndClose(HWND dialog, void*) {
  for (const std::string& f : whtest::TextFitFaults(dialog, g_where, kOpaque, Drawn())) g_faults.push_back(f);
  PostMessageA(dialog, WM_CLOSE, 0, 0);
}

std::string Lines(const std::vector<std::string>& faults) {
  std::string s;
  for (const std::string& f : faults) s += "\n  " + f;
  return s;
}

class TextFitTest : public SessionTest {};

TEST_F(TextFitTest, EveryTextOfTheWindowAndItsDialogsFitsItsControl) {
  g_faults.clear();
  for (int tab = 0; tab < 4; ++tab) {
    ClickTab(tab);
    for (const std::string& f :
         whtest::TextFitFaults(main_, "scan window, tab " + std::to_string(tab), kOpaque, Drawn()))
      g_faults.push_back(f);
  }
  char name[64];
  ScanJob* job = g_settings.currentJob;
  ASSERT_NE(job, nullptr);
  const struct {
    const char* where;
    void (*open)(HWND main, ScanJob* job, char* name);
  } dialogs[] = {
      {"Enhancement, page 0", [](HWND, ScanJob*, char*) { Enh_ShowDialog(0); }},
      {"Enhancement, page 1", [](HWND, ScanJob*, char*) { Enh_ShowDialog(1); }},
      {"Histogram", [](HWND main, ScanJob*, char*) { Enh_OpenHistogramDialog(main); }},
      {"Rotate and flip", [](HWND, ScanJob*, char*) { Dlg_ShowRotateFlip(); }},
      {"Scale", [](HWND, ScanJob*, char*) { Dlg_ShowScale(); }},
      {"Monitor gamma", [](HWND, ScanJob*, char*) { Dlg_ShowMonitorGamma(); }},
      {"Preferences", [](HWND, ScanJob*, char*) { Dlg_ShowPreference(); }},
      {"Custom preview size", [](HWND, ScanJob*, char*) { Dlg_ShowCustomPreview(); }},
      {"Custom resolution", [](HWND, ScanJob*, char*) { Dlg_ShowCustomDpi(); }},
      {"Custom unit", [](HWND, ScanJob*, char*) { Dlg_ShowCustomUnit(); }},
      {"Scanner information", [](HWND, ScanJob*, char*) { Dlg_ShowScannerInfo(); }},
      {"Save setting", [](HWND, ScanJob*, char* n) { Dlg_ShowSaveSetting(2, n, 64); }},
      {"Save As", [](HWND main, ScanJob* j, char*) { JobList_SaveAsDialog(main, j); }},
  };
  for (const auto& d : dialogs) {
    g_where = d.where;
    WhUi_PushStep(MeasureAndClose, nullptr);
    d.open(main_, job, name);
    EXPECT_EQ(WhUi_PendingSteps(), 0) << d.where << " did not open";
    WhUi_ClearSteps();
    Pump();
  }
  EXPECT_TRUE(g_faults.empty()) << g_faults.size() << " texts do not fit:" << Lines(g_faults);
}

// What the open menu showed: the ink of its first item's text and the
// text's width in the menu font.
struct MenuLook {
  HMENU menu = nullptr;
  std::string shot;
  bool seen = false;
  RECT ink{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  int textWidth = 0, textHeight = 0;
};
MenuLook g_look;

BOOL WINAPI LookAtTheOpenMenu() {
  HWND window = WhMenu_OpenWindow();
  if (!window || g_look.seen) return FALSE;
  g_look.seen = true;
  WhWindow_Screenshot(window, g_look.shot.c_str());
  RECT item{};
  if (WhMenu_ItemRect(g_look.menu, 0, &item)) {
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&item), 2);
    // The text, right of the room the check mark keeps.
    for (int y = item.top; y < item.bottom; ++y)
      for (int x = item.left + GetSystemMetrics(SM_CXMENUCHECK); x < item.right; ++x)
        if (WhWindow_GetPixel(window, x, y) == 0) {
          g_look.ink.left = std::min<LONG>(g_look.ink.left, x),
          g_look.ink.right = std::max<LONG>(g_look.ink.right, x + 1);
          g_look.ink.top = std::min<LONG>(g_look.ink.top, y),
          g_look.ink.bottom = std::max<LONG>(g_look.ink.bottom, y + 1);
        }
  }
  WhInput_Key(VK_ESCAPE, 0);
  return TRUE;
}

// A person opens the Image Type popup: its owner-drawn items show in the
// menu font, MS Sans Serif 8 (not the DC's bold System font).
TEST_F(TextFitTest, TheImageTypePopupDrawsInTheMenuFont) {
  HWND popup = g_uiHandles.menuButtons[3 + 1].wnd;
  ASSERT_NE(popup, nullptr);
  g_look = MenuLook{};
  g_look.menu = reinterpret_cast<HMENU>(static_cast<intptr_t>(GetWindowLongA(popup, 16)));
  g_look.shot = ShotPath("image_type_menu.png");
  char text[100] = "";
  Loc_GetString(UI_GetCommandTextId(static_cast<int>(GetMenuItemID(g_look.menu, 0))), text, sizeof text);
  ASSERT_NE(text[0], 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT menuFont = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  HGDIOBJ old = SelectObject(dc, menuFont);
  SIZE size{};
  GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
  SelectObject(dc, old);
  DeleteObject(menuFont);
  DeleteDC(dc);
  WhUser_AddIdleHandler(LookAtTheOpenMenu);
  WhInput_Wait(1000);
  WhInput_ClickWindow(popup, 10, 10);
  Pump();
  WhUser_RemoveIdleHandler(LookAtTheOpenMenu);
  ASSERT_TRUE(g_look.seen) << "the popup did not open";
  ASSERT_LT(g_look.ink.left, g_look.ink.right) << "no text in the first item";
  EXPECT_LE(g_look.ink.right - g_look.ink.left, size.cx) << text;
  EXPECT_LE(g_look.ink.bottom - g_look.ink.top, size.cy) << text;
}

}  // namespace
