// Opening a tabbed dialog: the page it opens on, the messages its callback
// gets as pages change and as it closes, the page kept in the INI file, and
// what the tabs look like.
#include "tab_fixture.h"

namespace {

using Calls = std::vector<TabCall>;

// One opening of a dialog: the resource and the initial page passed to Open, the INI contents to
// write beforehand, and the page expected to be shown first.
struct OpeningCase {
  const char* name;
  int resource;
  int initialPage;
  const char* ini;  // TABTEST.INI, or null for none
  UINT expected;
};
// A case prints as its name (in test names and failures), not as raw bytes.
void PrintTo(const OpeningCase& c, std::ostream* os) { *os << c.name; }

class TabOpenTest : public TabDialogTest, public ::testing::WithParamInterface<OpeningCase> {};

// Besides the first page shown, this checks that this page alone received WM_INITDIALOG, that it
// came while the page was changing, and that the userData 77 given to Open arrived as its lParam.
TEST_P(TabOpenTest, OpensOnTheRequestedStoredOrDefaultPage) {
  const OpeningCase& c = GetParam();
  if (c.ini) WriteWinFile("C:\\WINDOWS\\TABTEST.INI", c.ini);
  NoteShown();
  Close();
  EXPECT_EQ(Open(c.resource, c.initialPage, 77), 1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], c.expected);
  // The first page opens without a beep and is the only one initialised.
  EXPECT_EQ(Beeps(0xFFFFFFFF), 0);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), (TabCall{c.expected, WM_INITDIALOG, 1}));
  EXPECT_EQ(initParams, std::vector<LPARAM>{77});
}

// Resource 390 has two pages in four slots. Passing -1 gives the first page, empty slots 2 and 3
// fall back to the first, 5 lands on page 394 and 9 falls back to the first. For resource 500 with
// -1, a stored Entry is used: a negative one opens the first page, 9 opens the last, and an
// explicit initial page wins over the stored one.
INSTANTIATE_TEST_SUITE_P(Pages, TabOpenTest,
                         ::testing::Values(OpeningCase{"AdjustmentDefault", 390, -1, nullptr, 392},
                                           OpeningCase{"AdjustmentSecond", 390, 1, nullptr, 394},
                                           OpeningCase{"AdjustmentEmptySlotOpensFirst", 390, 2, nullptr, 392},
                                           OpeningCase{"AdjustmentLastSlotOpensFirst", 390, 3, nullptr, 392},
                                           OpeningCase{"AdjustmentWrapsOnce", 390, 5, nullptr, 394},
                                           OpeningCase{"AdjustmentFarBeyondOpensFirst", 390, 9, nullptr, 392},
                                           OpeningCase{"ThreeNothingStored", 500, -1, nullptr, 510},
                                           OpeningCase{"ThreeStored", 500, -1, "[Pages]\r\nEntry=1\r\n", 511},
                                           OpeningCase{"ThreeStoredNegative", 500, -1, "[Pages]\r\nEntry=-5\r\n", 510},
                                           OpeningCase{"ThreeStoredBeyond", 500, -1, "[Pages]\r\nEntry=9\r\n", 512},
                                           OpeningCase{"ThreeOpenerWins", 500, 2, "[Pages]\r\nEntry=0\r\n", 512},
                                           OpeningCase{"BelowResourceDefault", 501, -1, nullptr, 512}),
                         [](const ::testing::TestParamInfo<OpeningCase>& info) {
                           // Test names are taken from the case name, so each name must be a valid
                           // identifier that no other case uses.
                           return std::string(info.param.name);
                         });

// Resource 390 opens on page 392, whose fields are 3920 and 3921; after VK_RIGHT those must be
// gone and page 394's field 3940 must exist.
TEST_F(TabDialogTest, ChangingPageLeavesTheOldOneAndBuildsTheNew) {
  Step([](HWND dialog) {
    EXPECT_NE(GetDlgItem(dialog, 3920), nullptr);
    EXPECT_NE(GetDlgItem(dialog, 3921), nullptr);
  });
  Key(VK_RIGHT);
  Step([](HWND dialog) {
    EXPECT_EQ(GetDlgItem(dialog, 3920), nullptr);
    EXPECT_EQ(GetDlgItem(dialog, 3921), nullptr);
    EXPECT_NE(GetDlgItem(dialog, 3940), nullptr);
    // The dialog's own controls stay.
    for (int id : {400, 401, 402, 405, 22000, 22001, 22002, 22003, 22005})
      EXPECT_NE(GetDlgItem(dialog, id), nullptr) << id;
    // The page's field lies in the page area, at its template position.
    RECT field;
    GetWindowRect(GetDlgItem(dialog, 3940), &field);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&field), 2);
    // The field sits 10,10 dialog units into its template. MapDialogRect turns that offset into
    // pixels, and the checks allow up to 2 pixels of slack past it within the page area.
    RECT offset{10, 10, 0, 0};
    MapDialogRect(dialog, &offset);
    const RECT area = State(dialog)->pageArea;
    EXPECT_GE(field.left, area.left + offset.left);
    EXPECT_GE(field.top, area.top + offset.top);
    EXPECT_LE(field.left, area.left + offset.left + 2);
    EXPECT_LE(field.top, area.top + offset.top + 2);
  });
  Close();
  EXPECT_EQ(Open(390, 0, 5), 1);
  // The old page gets the leave query and then both destroys while changing is 1. The new page's
  // WM_INITDIALOG also comes during the change, but its destroys at close arrive with changing 0.
  // The userData 5 reaches both WM_INITDIALOGs.
  EXPECT_EQ(calls, (Calls{{392, WM_INITDIALOG, 1},
                          {392, kTabLeaveQuery, 1},
                          {392, WM_DESTROY, 1},
                          {392, WM_NCDESTROY, 1},
                          {394, WM_INITDIALOG, 1},
                          {394, WM_DESTROY, 0},
                          {394, WM_NCDESTROY, 0}}));
  EXPECT_EQ(initParams, (std::vector<LPARAM>{5, 5}));
}

TEST_F(TabDialogTest, ACallbackVetoKeepsItsPage) {
  // With leaveAnswer 0, every leave query vetoes the change, whether it comes from a key or a
  // click, and no beep sounds. Cancelling makes Open return 0.
  leaveAnswer = 0;
  Key(VK_RIGHT);
  NoteShown();
  ClickTab(1);
  NoteShown();
  Close(kTabCancelId);
  EXPECT_EQ(Open(390, 0), 0);
  EXPECT_EQ(shown, (std::vector<UINT>{392, 392}));
  EXPECT_EQ(Beeps(0xFFFFFFFF), 0);
  EXPECT_EQ(calls, (Calls{{392, WM_INITDIALOG, 1},
                          {392, kTabLeaveQuery, 1},
                          {392, kTabLeaveQuery, 1},
                          {392, WM_DESTROY, 0},
                          {392, WM_NCDESTROY, 0}}));
}

// The INI holds a second section so the test can show that writing Entry leaves it alone. Two
// VK_RIGHT presses from stored page 0 reach page 2, and that page is written even though the
// dialog is cancelled.
TEST_F(TabDialogTest, TheStoredPageIsWrittenAtClose) {
  WriteWinFile("C:\\WINDOWS\\TABTEST.INI", "[Other]\r\nKey=1\r\n[Pages]\r\nEntry=0\r\n");
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  Close(kTabCancelId);
  EXPECT_EQ(Open(500, -1), 0);
  char value[16];
  // Given only a file name, GetPrivateProfileStringA looks in the Windows folder, which is where
  // WriteWinFile put TABTEST.INI.
  GetPrivateProfileStringA("Pages", "Entry", "", value, sizeof value, "TABTEST.INI");
  EXPECT_STREQ(value, "2");
  GetPrivateProfileStringA("Other", "Key", "", value, sizeof value, "TABTEST.INI");
  EXPECT_STREQ(value, "1");
  // The next opening comes back to it.
  NoteShown();
  Close();
  EXPECT_EQ(Open(500, -1), 1);
  EXPECT_EQ(shown, std::vector<UINT>{512});
}

// Resource 501 changes page here, yet because no TABTEST.INI existed beforehand, none may exist
// afterwards.
TEST_F(TabDialogTest, NothingIsStoredWithoutAnIniFile) {
  Key(VK_LEFT);
  Close();
  EXPECT_EQ(Open(501, -1), 1);
  EXPECT_FALSE(WinFileExists("C:\\WINDOWS\\TABTEST.INI"));
}

// With initAnswer 1, the first page's WM_INITDIALOG leaves the focus on its field 3920. After a
// click on tab 1, the focus must match the state's focusWnd instead.
TEST_F(TabDialogTest, OnlyTheFirstPageMayTakeTheFocusFromTheTabs) {
  initAnswer = 1;
  std::vector<HWND> focus, expected;
  Step([&](HWND dialog) {
    focus.push_back(GetFocus());
    expected.push_back(GetDlgItem(dialog, 3920));
  });
  ClickTab(1);
  Step([&](HWND dialog) {
    focus.push_back(GetFocus());
    expected.push_back(State(dialog)->focusWnd);
  });
  Close();
  EXPECT_EQ(Open(390, 0), 1);
  EXPECT_EQ(focus, expected);
}

TEST_F(TabDialogTest, ClosingSendsTheShownPageItsDestroyMessages) {
  Close();
  EXPECT_EQ(Open(500, 1), 1);
  EXPECT_EQ(calls, (Calls{{511, WM_INITDIALOG, 1}, {511, WM_DESTROY, 0}, {511, WM_NCDESTROY, 0}}));
}

// Pages 396 and 398 are not in resource 390, and 392 is the page shown, so those three calls
// answer 0. Disabling 394 answers 1, so the first VK_RIGHT beeps once and stays on 392. After 394
// is enabled again, the second VK_RIGHT reaches it.
TEST_F(TabDialogTest, EnablingAPageChangesOnlyAnotherListedPage) {
  std::vector<int> answers;
  std::vector<COLORREF> enabled, disabled, again;
  Step([&](HWND dialog) {
    const RECT tab = Tab_SlotRect(State(dialog), 0, 1);
    enabled = Pixels(dialog, tab);
    answers.push_back(Tab_EnablePage(dialog, 396, 1));
    answers.push_back(Tab_EnablePage(dialog, 398, 1));
    answers.push_back(Tab_EnablePage(dialog, 392, 0));
    answers.push_back(Tab_EnablePage(dialog, 394, 0));
    disabled = Pixels(dialog, tab);
  });
  Key(VK_RIGHT);
  NoteShown();
  Step([&](HWND dialog) {
    answers.push_back(Tab_EnablePage(dialog, 394, 1));
    again = Pixels(dialog, Tab_SlotRect(State(dialog), 0, 1));
  });
  Key(VK_RIGHT);
  NoteShown();
  Close();
  EXPECT_EQ(Open(390, 0), 1);
  EXPECT_EQ(answers, (std::vector<int>{0, 0, 0, 1, 1}));
  EXPECT_EQ(shown, (std::vector<UINT>{392, 394}));
  EXPECT_EQ(Beeps(0xFFFFFFFF), 1);
  // The tab shows its state at once: greyed while disabled, as before after.
  EXPECT_NE(disabled, enabled);
  EXPECT_EQ(again, enabled);
  // A null dialog makes both Tab_EnablePage and Tab_IsChangingPage answer 0.
  EXPECT_EQ(Tab_EnablePage(nullptr, 394, 1), 0);
  EXPECT_EQ(Tab_IsChangingPage(nullptr), 0);
}

// Disabling and then enabling the dialog must reach the shown page 511 as WM_ENABLE, with wParam 0
// and then 1.
TEST_F(TabDialogTest, EnablingTheDialogIsPassedToTheShownPage) {
  Step([](HWND dialog) {
    EnableWindow(dialog, FALSE);
    EnableWindow(dialog, TRUE);
  });
  Close();
  EXPECT_EQ(Open(500, 1), 1);
  EXPECT_EQ(enables, (std::vector<std::pair<UINT, WPARAM>>{{511, 0}, {511, 1}}));
}

// The tab strip as drawn: the current tab's label bitmap inside it, its
// outline, the disabled tab's grey overlay, and a picture to look at.
TEST_F(TabDialogTest, TheTabsArePainted) {
  // Screenshots are saved under the root folder so the tabs can be looked at, one picture for each
  // of the two resources.
  std::string shots[2] = {RootDir() + "/tabs390.png", RootDir() + "/tabs501.png"};
  struct Seen {
    bool saved = false;
    COLORREF leftEdge = 0, face = 0;
    int labelPixels = 0;
  } seen[2];
  auto look = [&](int n) {
    Step([&, n](HWND dialog) {
      UpdateWindow(dialog);
      TabbedDialogState* s = State(dialog);
      seen[n].saved = WhWindow_Screenshot(dialog, shots[n].c_str());
      // The current tab's column in the front row is currentPage modulo tabsPerRow; for example,
      // page 4 with 3 tabs per row is in column 1.
      const RECT tab = Tab_SlotRect(s, 0, s->currentPage % s->tabsPerRow);
      const int midY = (tab.top + tab.bottom) / 2;
      // Two pixels left of the slot should be the highlight outline and two pixels inside it the
      // face colour. Label pixels are those inside a 4-by-3 margin that differ from the face; more
      // than 100 of them are expected.
      seen[n].leftEdge = WhWindow_GetPixel(dialog, tab.left - 2, midY);
      seen[n].face = WhWindow_GetPixel(dialog, tab.left + 2, midY);
      for (int x = tab.left + 4; x < tab.right - 4; ++x)
        for (int y = tab.top + 3; y < tab.bottom - 3; ++y)
          if (WhWindow_GetPixel(dialog, x, y) != seen[n].face) ++seen[n].labelPixels;
    });
    // Close is queued after the look step, so each Open that follows runs its own look and then
    // closes.
    Close();
  };
  look(0);
  EXPECT_EQ(Open(390, 0), 1);
  look(1);
  EXPECT_EQ(Open(501, 0), 1);
  for (const Seen& s : seen) {
    EXPECT_TRUE(s.saved);
    EXPECT_EQ(s.leftEdge, GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_GT(s.labelPixels, 100);
  }
}

}  // namespace
