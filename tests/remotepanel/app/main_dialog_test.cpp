// The main dialog driven by script against the simulated machine: pages,
// menu states, help, the about box and the frames each page sends.
#include <cstring>
#include <vector>

#include "advanced.h"
#include "machine_data.h"
#include "panel_app_test.h"
#include "settings.h"
#include "resource.h"

namespace {
class MainDialogTest : public PanelAppTest {
 protected:
  static HWND Main() { return AfxGetMainWnd()->m_hWnd; }
  static UINT MenuState(UINT id) { return GetMenuState(GetMenu(Main()), id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED); }
  // (op, block) of the frames so far.
  std::vector<std::pair<int, int>> OpsSoFar() const {
    std::vector<std::pair<int, int>> ops;
    for (const FrameSeen& f : FramesSeen()) ops.emplace_back(f.op, f.block);
    return ops;
  }
};

using Ops = std::vector<std::pair<int, int>>;
const std::pair<int, int> kQuery{0xCD, 0}, kReadSettings{0xC1, 0x41}, kReadMachine{0xC1, 0x40},
    kWriteMachine{0xC2, 0x40}, kWriteSettings{0xC2, 0x41};

TEST_F(MainDialogTest, PagesMenuHelpAndFramesEndToEnd) {
  Ops atStart, afterAdvanced, afterApply;
  UINT loadAtStart = 0, loadOnPhonebook = 0, loadAfterPhonebook = 0;
  std::string title;
  Step([&](HWND) {
    char text[64] = "";
    GetWindowTextA(Main(), text, sizeof text);
    title = text;
    atStart = OpsSoFar();
    loadAtStart = MenuState(ID_FILE_LOADPHONEBOOK) | MenuState(ID_FILE_SAVEPHONEBOOK);
  });
  ClickTab(1);
  Step([&](HWND) {
    afterAdvanced = OpsSoFar();
    HWND edit = GetDlgItem(g_advancedPage->m_hWnd, IDC_CUSTOMER_NAME);
    SetFocus(edit);
    WhInput_Type("ACME");
  });
  Step([&](HWND) { ClickControl(g_advancedPage->m_hWnd, IDC_APPLY); });
  std::string appliedName;
  Step([&](HWND) {
    afterApply = OpsSoFar();
    appliedName = g_machineData.customerName;
  });
  ClickTab(2);
  Step([&](HWND) { loadOnPhonebook = MenuState(ID_FILE_LOADPHONEBOOK) | MenuState(ID_FILE_SAVEPHONEBOOK); });
  ClickTab(3);
  Step([&](HWND) {
    loadAfterPhonebook = MenuState(ID_FILE_LOADPHONEBOOK);
    WhInput_Key(VK_F1, 0);
  });
  Step([&](HWND) { PostMessageA(Main(), WM_COMMAND, ID_FILE_EXIT, 0); });
  EXPECT_EQ(RunApp(), 0);

  EXPECT_EQ(title, "Remote Control Panel");
  EXPECT_EQ(atStart, (Ops{kQuery, kReadSettings}));
  EXPECT_EQ(afterAdvanced, (Ops{kQuery, kReadSettings, kReadMachine}));
  EXPECT_EQ(afterApply, (Ops{kQuery, kReadSettings, kReadMachine, kWriteMachine}));
  BYTE block[259];
  ASSERT_TRUE(SimMachine_GetMachineBlock(block));
  EXPECT_NE(std::string((const char*)block, sizeof block).find("ACME"), std::string::npos);
  EXPECT_EQ(appliedName, "ACME");

  EXPECT_EQ(loadAtStart, (UINT)MF_GRAYED);
  EXPECT_EQ(loadOnPhonebook, 0u);
  EXPECT_EQ(loadAfterPhonebook, (UINT)MF_GRAYED);

  // F1 opens the help at context 1; closing the dialog closes the help.
  auto help = HelpCalls();
  ASSERT_EQ(help.size(), 2u);
  EXPECT_EQ(help[0], (std::pair<DWORD, std::string>{HELP_CONTEXT, "1"}));
  EXPECT_EQ(help[1].first, (DWORD)HELP_QUIT);
  EXPECT_EQ(BoxCount(), 0);
}

TEST_F(MainDialogTest, HelpButtonAndMenuContentsOpenContextOne) {
  Step([](HWND) { ClickControl(Main(), IDC_HELPBUTTON); });
  Step([](HWND) { PostMessageA(Main(), WM_COMMAND, ID_HELP_CONTENTS, 0); });
  Step([](HWND) { ClickControl(Main(), IDC_EXIT); });
  EXPECT_EQ(RunApp(), 0);
  auto help = HelpCalls();
  ASSERT_EQ(help.size(), 3u);
  EXPECT_EQ(help[0], (std::pair<DWORD, std::string>{HELP_CONTEXT, "1"}));
  EXPECT_EQ(help[1], (std::pair<DWORD, std::string>{HELP_CONTEXT, "1"}));
  EXPECT_EQ(help[2].first, (DWORD)HELP_QUIT);
}

TEST_F(MainDialogTest, BasicLevelShowsTheFirmwarePageWithTheFirstImage) {
  Option("feature_level", "0");
  int images = -1, image = -1, count = -1;
  RECT sheet{};
  Step([&](HWND) {
    CTabCtrl* tab = g_sheet.GetTabControl();
    count = tab->GetItemCount();
    TCITEM item{};
    item.mask = TCIF_IMAGE;
    tab->GetItem(0, &item);
    image = item.iImage;
    images = ImageList_GetImageCount(tab->GetImageList());
    GetWindowRect(g_sheet.m_hWnd, &sheet);
    MapWindowPoints(NULL, Main(), (LPPOINT)&sheet, 2);
    ClickControl(Main(), IDC_EXIT);
  });
  EXPECT_EQ(RunApp(), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(image, 0);
  EXPECT_EQ(images, 5);
  EXPECT_EQ(sheet.left, 10);
  EXPECT_EQ(sheet.top, 10);
  std::vector<FrameSeen> frames = FramesSeen();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].op, 0xC1) << "the firmware page reads the machine block when first shown";
  EXPECT_EQ(frames[1].block, 0x40);
}

TEST_F(MainDialogTest, DialogIsSizedAroundTheSheet) {
  RECT dialog{}, sheetClient{};
  int textHeight = 0;
  HANDLE dragIcon = NULL;
  Step([&](HWND) {
    GetWindowRect(Main(), &dialog);
    GetClientRect(g_sheet.m_hWnd, &sheetClient);
    HDC dc = GetDC(Main());
    HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessageA(Main(), WM_GETFONT, 0, 0));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(Main(), dc);
    textHeight = tm.tmHeight;
    dragIcon = (HANDLE)SendMessageA(Main(), WM_QUERYDRAGICON, 0, 0);
    ClickControl(Main(), IDC_EXIT);
  });
  EXPECT_EQ(RunApp(), 0);
  // The sheet was moved to W + 20 wide; the dialog is W + 30 by H + 6 text lines, a menu and a caption.
  int w = sheetClient.right - 20, h = sheetClient.bottom;
  EXPECT_EQ(dialog.right - dialog.left, w + 30);
  EXPECT_EQ(dialog.bottom - dialog.top,
            h + 6 * textHeight + GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYCAPTION));
  EXPECT_NE(dragIcon, (HANDLE)NULL);
}

// The tab strip's lower edge as the screen shows it: the white pixels of the
// rows just above the display area, right of the selected tab (where the
// edge runs unbroken), and the top of the page's first control on the screen.
struct StripEdge {
  int white = 0, width = 0;
  int controlTop = 0;
};
StripEdge ReadStripEdge(int control) {
  StripEdge edge;
  CTabCtrl* tab = g_sheet.GetTabControl();
  RECT area{}, item{};
  tab->GetClientRect(&area);
  tab->AdjustRect(FALSE, &area);
  tab->GetItemRect(tab->GetCurSel(), &item);
  POINT origin{0, 0};
  ClientToScreen(tab->m_hWnd, &origin);
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  std::vector<DWORD> screen((size_t)w * h);
  WhScreen_Compose(screen.data(), w, h);
  for (int y = area.top - 4; y < area.top; y++)
    for (int x = item.right + 4; x < area.right - 4; x++) {
      const DWORD p = screen[(size_t)(origin.y + y) * w + origin.x + x] & 0xFFFFFF;
      edge.white += p == 0xFFFFFF;
    }
  edge.width = area.right - 4 - item.right - 4;
  RECT r{};
  GetWindowRect(GetDlgItem(g_sheet.GetActivePage()->m_hWnd, control), &r);
  edge.controlTop = r.top;
  return edge;
}

// The first page lies in the tab control's display area from the start:
// it does not cover the strip's lower edge (the strip grew when the tabs got
// their images), and it stays where it is when the user goes to another tab
// and back.
TEST_F(MainDialogTest, TheFirstPageLeavesTheTabStripsEdgeAndStaysInPlace) {
  StripEdge atStart, afterTabs;
  Step([&](HWND) { atStart = ReadStripEdge(IDC_CASSETTE_SIZE); });
  ClickTab(1);
  ClickTab(0);
  Step([&](HWND) {
    afterTabs = ReadStripEdge(IDC_CASSETTE_SIZE);
    ClickControl(Main(), IDC_EXIT);
  });
  EXPECT_EQ(RunApp(), 0);
  ASSERT_GT(atStart.width, 100);
  EXPECT_GE(atStart.white, atStart.width) << "the page covers the strip's edge";
  EXPECT_EQ(afterTabs.white, atStart.white);
  EXPECT_EQ(afterTabs.controlTop, atStart.controlTop) << "the page moved when its tab came back";
}

TEST_F(MainDialogTest, EscapeClosesTheDialog) {
  Step([](HWND) { WhInput_Key(VK_ESCAPE, 0); });
  EXPECT_EQ(RunApp(), 0);
  EXPECT_EQ(HelpCalls().size(), 1u);  // the closing HELP_QUIT
}
}  // namespace
