// What the control refuses: unusable parameter blocks and resources, pages
// whose controls cannot be made, and a failed registration.
#include "tab_fixture.h"
#include "window_seam.h"

namespace {

// Every refusal box must have both of these bits set; its other style bits are not checked.
constexpr UINT kBoxStyle = MB_ICONHAND | MB_TASKMODAL;

struct BrokenCase {
  const char* name;
  int resource;
};
// A case prints as its name (in test names and failures), not as raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class TabBrokenResourceTest : public TabDialogTest, public ::testing::WithParamInterface<BrokenCase> {};

// Each broken resource must end in exactly one box and a return of 0, and no page callback may run
// before that.
TEST_P(TabBrokenResourceTest, IsRefusedWithAMessage) {
  EXPECT_EQ(Open(GetParam().resource, 0), 0);
  ASSERT_EQ(BoxCount(), 1);
  EXPECT_STREQ(Box(0).text, "Tabbed dialog resource cannot be loaded.");
  EXPECT_STREQ(Box(0).caption, "Tabset");
  EXPECT_EQ(Box(0).style & kBoxStyle, kBoxStyle);
  EXPECT_TRUE(calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Resources, TabBrokenResourceTest,
                         ::testing::Values(BrokenCase{"MorePagesThanSlots", 600},
                                           BrokenCase{"MoreSlotsThanTables", 601}, BrokenCase{"NoTabsPerRow", 602},
                                           BrokenCase{"NoRows", 603}, BrokenCase{"CutInTheHeader", 604},
                                           BrokenCase{"CutInAPage", 605}, BrokenCase{"PageNameNotTerminated", 606},
                                           BrokenCase{"IniNameNotTerminated", 607}),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

// A numeric id is shown as its number and a name as itself, each followed by /TABBEDDIALOG.
TEST_F(TabDialogTest, AMissingResourceIsNamedInTheMessage) {
  EXPECT_EQ(Open(999, 0), 0);
  TabbedDialogParams byName{kTabbedDialogParamsSize, g_resInstance, "NOSUCH", nullptr, 0, nullptr, 0};
  EXPECT_EQ(Tab_DialogBox(&byName), 0);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Tabbed dialog resource not found - 999/TABBEDDIALOG",
                                                  "Tabbed dialog resource not found - NOSUCH/TABBEDDIALOG"}));
  EXPECT_EQ(Box(0).style & kBoxStyle, kBoxStyle);
}

// The two faults are checked one after the other: the first opening must report the load failure
// and the second the lock failure.
TEST_F(TabDialogTest, LoadingAndLockingFailuresAreReported) {
  Fault("LoadResource");
  EXPECT_EQ(Open(390, 0), 0);
  Fault("LockResource");
  EXPECT_EQ(Open(390, 0), 0);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Tabbed dialog resource cannot be loaded.",
                                                  "Tabbed dialog resource cannot be locked."}));
}

// A block one byte short of kTabbedDialogParamsSize and a null block both return 0 with no box.
// Resource 503 returns -1, also without a box.
TEST_F(TabDialogTest, AWrongBlockOrAMissingTemplateOpensNothing) {
  TabbedDialogParams params{kTabbedDialogParamsSize - 1, g_resInstance, MAKEINTRESOURCEA(390), nullptr, 0, nullptr, 0};
  EXPECT_EQ(Tab_DialogBox(&params), 0);
  EXPECT_EQ(Tab_DialogBox(nullptr), 0);
  EXPECT_EQ(Open(503, 0), -1);
  EXPECT_EQ(BoxCount(), 0);
}

// Page 513 is still shown even though one of its VB controls cannot be made, and no box appears.
TEST_F(TabDialogTest, AVbControlThatCannotBeMadeIsLeftOut) {
  NoteShown();
  Close();
  EXPECT_EQ(Open(502, 0), 1);
  EXPECT_EQ(shown, std::vector<UINT>{513});
  EXPECT_EQ(BoxCount(), 0);
}

// A page that fails ends the dialog with no page shown: the callback hears
// of no page that was never initialised.
TEST_F(TabDialogTest, APageThatCannotBeBuiltEndsTheDialog) {
  Key(VK_RIGHT);
  EXPECT_EQ(Open(502, 0), 0);
  // The box names the failing control by its id, 5141, and its class. All four recorded calls
  // belong to page 513: its initialisation, the leave query and both destroys.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Dialog control 5141 (class NoSuchClass) could not be created."});
  EXPECT_EQ(calls.size(), 4u);
  for (const TabCall& c : calls) EXPECT_EQ(c.page, 513u);
}

// Opening resource 502 on page 3 ends with 0, no box and no callback at all.
TEST_F(TabDialogTest, APageWithoutTemplateEndsTheDialogSilently) {
  EXPECT_EQ(Open(502, 3), 0);
  EXPECT_EQ(BoxCount(), 0);
  EXPECT_TRUE(calls.empty());
}

TEST_F(TabDialogTest, ALongClassNameIsCutInTheMessage) {
  EXPECT_EQ(Open(502, 2), 0);
  ASSERT_EQ(BoxCount(), 1);
  // The class name in the message is cut to 127 characters.
  EXPECT_EQ(std::string(Box(0).text),
            "Dialog control 5151 (class " + std::string(127, 'X') + ") could not be created.");
  EXPECT_TRUE(calls.empty());
}

// Registering again returns 1 and keeps the same atom, while unregistering sets both atoms to
// zero. When GlobalAddAtom fails, registration returns 0 and shows a box.
TEST_F(TabDialogTest, RegisteringAgainKeepsTheClassAndAtoms) {
  const ATOM atom = g_tabDialogAtom;
  EXPECT_EQ(Tab_Register(g_resInstance, 0, 0), 1);
  EXPECT_EQ(g_tabDialogAtom, atom);
  EXPECT_EQ(BoxCount(), 0);
  Tab_Unregister();
  EXPECT_EQ(g_tabDialogAtom, 0);
  EXPECT_EQ(g_tabControlAtom, 0);
  Fault("GlobalAddAtom");
  EXPECT_EQ(Tab_Register(g_resInstance, 0, 0), 0);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Can't add atom for tabbed dialog."});
}

}  // namespace
