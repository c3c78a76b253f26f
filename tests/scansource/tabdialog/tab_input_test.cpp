// The keyboard and the mouse on the tab strip.
#include "tab_fixture.h"

namespace {

struct KeyCase {
  const char* name;
  int resource;
  int initialPage;
  std::vector<UINT> keys;
  // The page shown and the control's beeps so far, after each key.
  std::vector<UINT> pages;
  std::vector<int> beeps;
};
// A case prints as its name (in test names and failures), not as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class TabKeyTest : public TabDialogTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TabKeyTest, ArrowKeysMoveBetweenTabs) {
  const KeyCase& c = GetParam();
  std::vector<int> beeps;
  for (UINT key : c.keys) {
    Key(key);
    NoteShown();
    Step([&](HWND) { beeps.push_back(Beeps(0xFFFFFFFF)); });
  }
  Close();
  EXPECT_EQ(Open(c.resource, c.initialPage), 1);
  EXPECT_EQ(shown, c.pages);
  EXPECT_EQ(beeps, c.beeps);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TabKeyTest,
    ::testing::Values(
        // Two pages in four slots above: the slots past the last page and
        // before the first are empty and only beep; up and down stay in the
        // one row, on the current tab.
        KeyCase{"AdjustmentDialog",
                390,
                0,
                {VK_RIGHT, VK_RIGHT, VK_LEFT, VK_LEFT, VK_UP, VK_DOWN},
                {394, 394, 392, 392, 392, 392},
                {0, 1, 1, 2, 2, 2}},
        // A full row of three below with the middle page disabled: right
        // beeps at it, left wraps round to the last page.
        KeyCase{
            "BelowWithDisabled", 501, 0, {VK_RIGHT, VK_LEFT, VK_LEFT, VK_RIGHT}, {510, 512, 512, 510}, {1, 1, 2, 2}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(TabDialogTest, MnemonicsChooseTabsAndSkipEmptySlots) {
  Key('G', WH_UI_ALT);
  NoteShown();
  // No tab has Z; the search passes the empty fourth slot.
  Key('Z', WH_UI_ALT);
  NoteShown();
  Key('B', WH_UI_ALT);
  NoteShown();
  Close();
  EXPECT_EQ(Open(500, 0), 1);
  EXPECT_EQ(shown, (std::vector<UINT>{512, 512, 511}));
  // Only the character no one had is refused by the dialog manager.
  EXPECT_EQ(Beeps(0), 1);
}

TEST_F(TabDialogTest, ClicksOnTheStripChooseTabs) {
  std::vector<std::string> focusClass;
  auto noteFocus = [&] {
    Step([&](HWND) {
      char name[64] = "";
      GetClassNameA(GetFocus(), name, sizeof name);
      focusClass.push_back(name);
    });
  };
  initAnswer = 1;  // the first page takes the focus
  noteFocus();
  ClickTab(1);
  NoteShown();
  // The current tab only takes the focus back to the strip.
  Step([](HWND dialog) { SetFocus(GetDlgItem(dialog, 3940)); });
  ClickTab(1);
  NoteShown();
  noteFocus();
  // An empty slot is not drawn, and beeps.
  ClickTab(3);
  NoteShown();
  // A double click chooses as a click does.
  Step([](HWND dialog) {
    const RECT r = Tab_SlotRect(State(dialog), 0, 0);
    WhInput_DoubleClickWindow(dialog, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  });
  NoteShown();
  Close();
  EXPECT_EQ(Open(390, 0), 1);
  EXPECT_EQ(shown, (std::vector<UINT>{394, 394, 394, 392}));
  EXPECT_EQ(focusClass, (std::vector<std::string>{"Edit", "TabsetActiveTab"}));
  EXPECT_EQ(Beeps(0xFFFFFFFF), 1);
}

}  // namespace
