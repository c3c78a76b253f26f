// The Phonebook page, the entry editor and the group dial dialog driven as
// the user drives them, against the simulated machine.
#include <cstring>
#include <vector>

#include "pages_fixture.h"

namespace {
// Drives one CPhonebook page shown in the sheet. The helpers read its list, switch it to speed
// dial, find the last write frame and change a group dialog's type combo.
class PhonebookPageTest : public PagesTest {
 protected:
  HWND List() { return Item(page_, IDC_PB_LIST); }
  void ShowSpeedDial() {
    Show(page_);
    Click(page_.m_hWnd, IDC_PB_SPEED_DIAL);
    // View 1 is the 80-row speed-dial list and view 0 the 40-row one-touch list, as the first test
    // checks.
    ASSERT_EQ(page_.m_view, 1);
  }
  // The phone-book write frame the machine took last.
  Bytes WriteFrame() const {
    Bytes found;
    for (const Bytes& f : Frames())
      if (f.size() == 8290) found = f;
    return found;
  }
  static void ChooseType(HWND dialog, int index) {
    // CB_SETCURSEL does not notify the parent, so CBN_SELCHANGE is sent by hand to make the dialog
    // refill its lists as a user's choice would.
    SendDlgItemMessageA(dialog, IDC_GROUP_TYPE, CB_SETCURSEL, (WPARAM)index, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_GROUP_TYPE, CBN_SELCHANGE),
                 (LPARAM)GetDlgItem(dialog, IDC_GROUP_TYPE));
  }
  CPhonebook page_;
};

TEST_F(PhonebookPageTest, FirstShowReadsTheMachineAndListsOneTouchKeys) {
  const char number[] = "5551234";
  // In the one-touch view, row 0 is slot 80, so slot 85 shows in row 5.
  MachineSlot(85, 0, 0, "BOB", reinterpret_cast<const unsigned char*>(number), strlen(number));
  Show(page_);
  DWORD style = (DWORD)GetWindowLongA(page_.m_hWnd, GWL_STYLE);
  EXPECT_EQ(style & WS_CAPTION, 0u);
  EXPECT_EQ(style & (WS_GROUP | WS_TABSTOP), DWORD(WS_GROUP | WS_TABSTOP));
  EXPECT_EQ(TextOf(page_, IDC_PB_ONE_TOUCH), "One Touch Dial ( 1 ~ 40 )");
  EXPECT_EQ(TextOf(page_, IDC_PB_SPEED_DIAL), "Speed Dial ( 1 ~ 80 )");
  EXPECT_TRUE(IsWindowVisible(Item(page_, IDC_PB_ONE_TOUCH)));
  ASSERT_EQ(Rows(List()), 40);
  // Row numbers are right-aligned to three characters.
  EXPECT_EQ(Cell(List(), 0, 0), "  1");
  EXPECT_EQ(Cell(List(), 5, 1), "BOB");
  EXPECT_EQ(Cell(List(), 5, 2), "5551234");
  EXPECT_EQ(Cell(List(), 39, 0), " 40");
  EXPECT_EQ(g_phonebookView, 0);
  EXPECT_EQ(NotResponding(), 0);

  // Speed Dial switches the list to 80 rows and records the view in the shared g_phonebookView.
  Click(page_.m_hWnd, IDC_PB_SPEED_DIAL);
  EXPECT_EQ(Rows(List()), 80);
  EXPECT_EQ(g_phonebookView, 1);
  EXPECT_EQ(Cell(List(), 79, 0), " 80");
}

TEST_F(PhonebookPageTest, EditWriteAndReadBack) {
  ShowSpeedDial();
  SelectRows(List(), {2});
  // The queued step drives the Edit dialog that OnEdit opens. WhUi_PendingSteps() returning 0
  // afterwards shows that it ran.
  Step([](HWND dialog) {
    char title[32] = "";
    GetWindowTextA(dialog, title, sizeof title);
    EXPECT_STREQ(title, "Edit");
    TypeInto(dialog, IDC_ENTRY_NAME, "alice b");
    TypeInto(dialog, IDC_ENTRY_NUMBER, "12p34");
    // The number edit upper-cases while typing, so 'p' arrives as 'P'.
    EXPECT_EQ(TextOf(dialog, IDC_ENTRY_NUMBER), "12P34");
    Click(dialog, IDOK);
  });
  page_.OnEdit();
  EXPECT_EQ(WhUi_PendingSteps(), 0);
  // The name is stored upper-cased.
  EXPECT_EQ(SlotName(2), "ALICE B");
  EXPECT_EQ(SlotNumber(2), "12P34");
  // 'ALICE B' has 7 characters, so index 7 holds its terminator and index 8 the first 0xFF filler.
  // For '12P34' the terminator is at 5 and 0xFF at 6.
  EXPECT_EQ(PhonebookSlot(2)[kSlotName + 8], 0xFF);  // after the name's terminator
  EXPECT_EQ(PhonebookSlot(2)[kSlotData + 6], 0xFF);
  EXPECT_EQ(Cell(List(), 2, 1), "ALICE B");
  EXPECT_EQ(Cell(List(), 2, 2), "12P34");
  // A plain number is selected, so Group Dial is greyed and Edit enabled. A group entry reverses
  // both, as SpeedDialGroupMadeFromBothKinds checks.
  EXPECT_FALSE(Enabled(page_.m_hWnd, IDC_PB_GROUP_DIAL));
  EXPECT_TRUE(Enabled(page_.m_hWnd, IDC_PB_EDIT));

  page_.OnWrite();
  EXPECT_EQ(NotResponding(), 0);
  Bytes frame = WriteFrame();
  ASSERT_EQ(frame.size(), 8290u);
  // 69-byte records follow a 10-byte prefix. Slot 2's record starts at 10 + 2 * 69 = 148, and its
  // byte 0 holds 3, the 1-based slot number.
  const unsigned char* record = frame.data() + 10 + 2 * 69;
  EXPECT_EQ(record[0], 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record + 3), 20), std::string("ALICE B") + std::string(13, '\0'));
  // In the frame the name is zero-padded over its 20 bytes, while the number is followed at once
  // by 0xFF, with no zero between.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record + 23), 6), "12P34\xFF");
  BYTE slot[69];
  // The simulated machine's own copy of slot 2 shows that the write reached it.
  ASSERT_TRUE(SimMachine_GetSlot(2, slot));
  EXPECT_EQ(Text(Bytes(slot, slot + 69), 3, 7), "ALICE B");
  // The read after the write shows the machine's copy.
  EXPECT_EQ(Cell(List(), 2, 1), "ALICE B");
  EXPECT_EQ(SlotNumber(2), "12P34");
}

TEST_F(PhonebookPageTest, EditorRefusesShortNumbersAndNumbersWithoutDigits) {
  ShowSpeedDial();
  // A number needs at least three characters and at least one digit. A refused OK beeps, and the
  // slot stays empty.
  struct Case {
    const char* typed;
    bool accepted;
    const char* stored;
  } cases[] = {
      {"12", false, ""},    {"1P", false, ""},    {"P*#", false, ""},     {"", false, ""},
      {"123", true, "123"}, {"#*9", true, "#*9"}, {"1-2-3", true, "123"},  // '-' is filtered out
  };
  int row = 0;
  for (const Case& c : cases) {
    SelectRows(List(), {row});
    int beepsBefore = Beeps();
    Step([c](HWND dialog) {
      TypeInto(dialog, IDC_ENTRY_NUMBER, c.typed);
      Click(dialog, IDOK);
    });
    // A refused OK keeps the dialog open, so a second queued step presses Cancel to close it.
    if (!c.accepted) Step([](HWND dialog) { Click(dialog, IDCANCEL); });
    page_.OnEdit();
    EXPECT_EQ(WhUi_PendingSteps(), 0) << c.typed;
    EXPECT_EQ(SlotNumber(row), c.stored) << c.typed;
    // Inputs containing '-' are left out of the no-beep check, because the edit drops that
    // character while typing.
    if (c.accepted && std::strchr(c.typed, '-') == nullptr) {
      EXPECT_EQ(Beeps(), beepsBefore) << c.typed;
    }
    if (!c.accepted) {
      EXPECT_GE(Beeps(), beepsBefore + 1) << c.typed;
    }
    // Each case uses its own empty row, so accepted numbers from earlier cases do not affect it.
    ++row;
  }
}

TEST_F(PhonebookPageTest, SpeedDialGroupMadeFromBothKinds) {
  const char* numbers[] = {"111", "222", "333"};
  MachineSlot(0, 0, 0, "A", reinterpret_cast<const unsigned char*>(numbers[0]), 3);
  MachineSlot(1, 0, 0, "B", reinterpret_cast<const unsigned char*>(numbers[1]), 3);
  // Slots 0 and 1 are speed-dial entries 1 and 2, and slot 81 is one-touch key 2. Row 5 becomes
  // the group.
  MachineSlot(81, 0, 0, "KEY", reinterpret_cast<const unsigned char*>(numbers[2]), 3);
  ShowSpeedDial();
  SelectRows(List(), {5});
  Step([](HWND dialog) {
    HWND available = GetDlgItem(dialog, IDC_GROUP_AVAILABLE);
    HWND included = GetDlgItem(dialog, IDC_GROUP_INCLUDED);
    EXPECT_EQ(Rows(included), 0);
    ASSERT_EQ(Rows(available), 1);  // the one-touch entries with numbers
    // One-touch key 2 is slot 81, labelled with its 1-based key number.
    EXPECT_EQ(Cell(available, 0, 0), "OT  2");
    TypeInto(dialog, IDC_ENTRY_NAME, "friends");
    SelectRows(available, {0});
    Click(dialog, IDC_GROUP_ADD);
    // Type 1 offers speed-dial entries. A and B are both offered, since only one-touch members are
    // included so far.
    ChooseType(dialog, 1);
    ASSERT_EQ(Rows(available), 2);
    EXPECT_EQ(Cell(available, 1, 0), "SD  2");
    EXPECT_EQ(Cell(available, 1, 2), "222");
    SelectRows(available, {0, 1});
    Click(dialog, IDC_GROUP_ADD);
    EXPECT_EQ(Rows(available), 0);
    EXPECT_EQ(Rows(included), 3);
    Click(dialog, IDOK);
  });
  page_.OnGroupDial();
  EXPECT_EQ(WhUi_PendingSteps(), 0);
  // Type 1 marks a group. Its data sets speed-dial bits 0 and 1 and one-touch bit 1.
  EXPECT_EQ(PhonebookSlot(5)[kSlotType], 1);
  EXPECT_EQ(SlotName(5), "friends");
  std::string expected = GroupData({0, 1}, {1});
  EXPECT_EQ(std::memcmp(PhonebookSlot(5) + kSlotData, expected.data(), 46), 0);
  EXPECT_EQ(Cell(List(), 5, 2), "*GROUP DIAL*");
  EXPECT_TRUE(Enabled(page_.m_hWnd, IDC_PB_GROUP_DIAL));
  EXPECT_FALSE(Enabled(page_.m_hWnd, IDC_PB_EDIT));
  // Each member's reference count is now 1, which is what keeps it from being deleted.
  for (int slot : {0, 1, 81}) EXPECT_EQ(g_slotRefCounts[slot], 1) << slot;

  // Opened again: the members come one-touch first. A speed-dial member
  // removed while the list offers one-touch entries is not offered back;
  // Cancel gives the counts back.
  Step([](HWND dialog) {
    HWND available = GetDlgItem(dialog, IDC_GROUP_AVAILABLE);
    HWND included = GetDlgItem(dialog, IDC_GROUP_INCLUDED);
    ASSERT_EQ(Rows(included), 3);
    EXPECT_EQ(Cell(included, 0, 0), "OT  2");
    EXPECT_EQ(Cell(included, 1, 0), "SD  1");
    EXPECT_EQ(Cell(included, 2, 0), "SD  2");
    SelectRows(included, {1});
    Click(dialog, IDC_GROUP_REMOVE);
    EXPECT_EQ(Rows(included), 2);
    // The removed SD 1 is not offered while the list shows one-touch entries, and its count
    // already drops to 0. Switching to type 1 offers it again.
    EXPECT_EQ(Rows(available), 0);
    EXPECT_EQ(g_slotRefCounts[0], 0);
    ChooseType(dialog, 1);
    EXPECT_EQ(Rows(available), 1);
    SelectRows(included, {1});
    Click(dialog, IDC_GROUP_REMOVE);
    EXPECT_EQ(Rows(available), 2);
    // Cancel keeps the stored data and gives back the counts the removals lowered.
    Click(dialog, IDCANCEL);
  });
  page_.OnGroupDial();
  for (int slot : {0, 1, 81}) EXPECT_EQ(g_slotRefCounts[slot], 1) << slot;
  EXPECT_EQ(std::memcmp(PhonebookSlot(5) + kSlotData, expected.data(), 46), 0);
}

// OK with a name but no members clears the slot rather than storing an empty group.
TEST_F(PhonebookPageTest, AGroupWithoutMembersLeavesTheSlotEmpty) {
  ShowSpeedDial();
  SelectRows(List(), {6});
  Step([](HWND dialog) {
    TypeInto(dialog, IDC_ENTRY_NAME, "nobody");
    Click(dialog, IDOK);
  });
  page_.OnGroupDial();
  EXPECT_EQ(PhonebookSlot(6)[kSlotType], 0);
  EXPECT_EQ(SlotName(6), "");
  EXPECT_EQ(Cell(List(), 6, 1), "");
  EXPECT_EQ(Cell(List(), 6, 2), "");
}

TEST_F(PhonebookPageTest, OneTouchKeyDialsOneSpeedDialGroup) {
  const char number[] = "999";
  MachineSlot(0, 0, 0, "PLAIN", reinterpret_cast<const unsigned char*>(number), 3);
  std::string data = GroupData({0}, {});
  // Slot 3 is a speed-dial group whose member is entry 1 (bit 0).
  MachineSlot(3, 1, 0, "TEAM", reinterpret_cast<const unsigned char*>(data.data()), data.size());
  Show(page_);
  // One-touch row 0 is slot 80. For a one-touch key, the dialog fixes the type to groups and greys
  // the combo.
  SelectRows(List(), {0});
  Step([](HWND dialog) {
    HWND available = GetDlgItem(dialog, IDC_GROUP_AVAILABLE);
    HWND included = GetDlgItem(dialog, IDC_GROUP_INCLUDED);
    EXPECT_FALSE(Enabled(dialog, IDC_GROUP_TYPE));
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_GROUP_TYPE, CB_GETCURSEL, 0, 0), 1);
    ASSERT_EQ(Rows(available), 1);  // groups only
    EXPECT_EQ(Cell(available, 0, 0), "  4");
    EXPECT_EQ(Cell(available, 0, 1), "TEAM");
    EXPECT_EQ(Cell(available, 0, 2), "*GROUP DIAL*");
    EXPECT_TRUE(Enabled(dialog, IDC_GROUP_ADD));
    SelectRows(available, {0});
    Click(dialog, IDC_GROUP_ADD);
    // A one-touch key takes a single group, so Add greys once one is included.
    EXPECT_FALSE(Enabled(dialog, IDC_GROUP_ADD));
    SelectRows(included, {0});
    Click(dialog, IDC_GROUP_REMOVE);  // the only member stays
    EXPECT_EQ(Rows(included), 1);
    TypeInto(dialog, IDC_ENTRY_NAME, "TEAM KEY");
    Click(dialog, IDOK);
  });
  page_.OnGroupDial();
  EXPECT_EQ(WhUi_PendingSteps(), 0);
  // A one-touch key's data holds one slot index followed by 0. Here it is 3, the TEAM group's
  // slot, not a bit mask.
  EXPECT_EQ(PhonebookSlot(80)[kSlotType], 1);
  EXPECT_EQ(PhonebookSlot(80)[kSlotData], 3);
  EXPECT_EQ(PhonebookSlot(80)[kSlotData + 1], 0);
  EXPECT_EQ(g_slotRefCounts[3], 1);
  EXPECT_EQ(Cell(List(), 0, 2), "*GROUP DIAL*");
}

TEST_F(PhonebookPageTest, OneTouchKeyLinkedToTheFirstSpeedDialEntry) {
  std::string data = GroupData({5}, {});
  // Slot 0, speed-dial entry 1, is itself a group, so it is offered to the key in slot 83.
  MachineSlot(0, 1, 0, "FIRST", reinterpret_cast<const unsigned char*>(data.data()), data.size());
  Show(page_);
  SelectRows(List(), {3});
  Step([](HWND dialog) {
    HWND available = GetDlgItem(dialog, IDC_GROUP_AVAILABLE);
    ASSERT_EQ(Rows(available), 1);
    EXPECT_EQ(Cell(available, 0, 0), "  1");
    SelectRows(available, {0});
    Click(dialog, IDC_GROUP_ADD);
    Click(dialog, IDOK);
  });
  page_.OnGroupDial();
  // A link to slot 0 is stored as 0 followed by 0xFF, and g_linkedToFirst marks the key that holds
  // it.
  EXPECT_EQ(PhonebookSlot(83)[kSlotData], 0);
  EXPECT_EQ(PhonebookSlot(83)[kSlotData + 1], 0xFF);
  EXPECT_EQ(g_linkedToFirst[83], 1);
  EXPECT_EQ(PhonebookSlot(83)[kSlotType], 1);

  // Opened again: the link shows, entry 1 is not offered again and Add is greyed.
  Step([](HWND dialog) {
    HWND included = GetDlgItem(dialog, IDC_GROUP_INCLUDED);
    ASSERT_EQ(Rows(included), 1);
    EXPECT_EQ(Cell(included, 0, 0), "  1");
    EXPECT_EQ(Cell(included, 0, 1), "FIRST");
    EXPECT_EQ(Rows(GetDlgItem(dialog, IDC_GROUP_AVAILABLE)), 0);
    EXPECT_FALSE(Enabled(dialog, IDC_GROUP_ADD));
    Click(dialog, IDCANCEL);
  });
  page_.OnGroupDial();
  EXPECT_EQ(WhUi_PendingSteps(), 0);

  // Written and read back, the machine marks entry 1 as linked: it cannot be deleted.
  page_.OnWrite();
  // After the write and read back, slot 0's link byte is 1, so DeleteSlot refuses it.
  EXPECT_EQ(PhonebookSlot(0)[kSlotLink], 1);
  EXPECT_EQ(g_slotRefCounts[0], 1);
  EXPECT_FALSE(CPhonebook::DeleteSlot(0, 1));
}

TEST_F(PhonebookPageTest, DeleteButtonsAndDoubleClick) {
  const char number[] = "4321";
  MachineSlot(1, 0, 0, "MEMBER", reinterpret_cast<const unsigned char*>(number), 4);
  std::string data = GroupData({1}, {});
  MachineSlot(2, 1, 0, "GROUP", reinterpret_cast<const unsigned char*>(data.data()), data.size());
  ShowSpeedDial();
  EXPECT_EQ(g_slotRefCounts[1], 1);
  SelectRows(List(), {1});
  Click(page_.m_hWnd, IDC_PB_DELETE);
  // Slot 1 is a member of the group in slot 2, so Delete beeps and leaves it.
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(Cell(List(), 1, 1), "MEMBER");
  SelectRows(List(), {2});
  Click(page_.m_hWnd, IDC_PB_DELETE);
  EXPECT_EQ(Cell(List(), 2, 1), "");
  // Deleting the group releases its member.
  EXPECT_EQ(g_slotRefCounts[1], 0);

  // A hand-built NM_DBLCLK from the list. With no row selected it only beeps; with a row selected
  // it opens the Edit dialog.
  NMHDR hdr{List(), IDC_PB_LIST, (UINT)NM_DBLCLK};
  SelectRows(List(), {});
  SendMessageA(page_.m_hWnd, WM_NOTIFY, IDC_PB_LIST, (LPARAM)&hdr);
  EXPECT_EQ(Beeps(), 2);
  SelectRows(List(), {1});
  std::string title;
  Step([&title](HWND dialog) {
    char text[32] = "";
    GetWindowTextA(dialog, text, sizeof text);
    title = text;
    Click(dialog, IDCANCEL);
  });
  SendMessageA(page_.m_hWnd, WM_NOTIFY, IDC_PB_LIST, (LPARAM)&hdr);
  EXPECT_EQ(title, "Edit");

  Click(page_.m_hWnd, IDC_PB_DELETE_ALL);
  EXPECT_EQ(SlotName(1), "");
  // Delete All clears the table, and the list keeps its 80 speed-dial rows.
  EXPECT_EQ(Rows(List()), 80);
}

TEST_F(PhonebookPageTest, AMachineThatStopsAnsweringLeavesTheListAsItWas) {
  const char number[] = "777";
  MachineSlot(82, 0, 0, "KEPT", reinterpret_cast<const unsigned char*>(number), 3);
  Show(page_);
  std::vector<unsigned char> table(g_phonebook, g_phonebook + kSlotSize * g_phonebookSlots);
  // The mute option stops the machine answering. The failed read shows one box and leaves both the
  // list and the table byte for byte as they were.
  Option("mute", "1");
  Click(page_.m_hWnd, IDC_PB_READ);
  EXPECT_EQ(NotResponding(), 1);
  EXPECT_EQ(Cell(List(), 2, 1), "KEPT");
  EXPECT_EQ(std::vector<unsigned char>(g_phonebook, g_phonebook + kSlotSize * g_phonebookSlots), table);
  Click(page_.m_hWnd, IDC_PB_WRITE);
  // The failed write adds a second box.
  EXPECT_EQ(NotResponding(), 2);
}

TEST_F(PhonebookPageTest, AWriteWhoseReadBackFailsKeepsTheList) {
  Show(page_);
  // Slot 80 changes only in memory. FillList shows it in one-touch row 0 before the write.
  TableNumber(80, "LOCAL", "123");
  page_.FillList();
  // The truncate option makes the read that follows the write fail, but the machine still took the
  // write.
  Option("truncate", "phonebook:5");
  page_.OnWrite();
  EXPECT_EQ(NotResponding(), 1);
  EXPECT_EQ(Cell(List(), 0, 1), "LOCAL");
  BYTE slot[69];
  ASSERT_TRUE(SimMachine_GetSlot(80, slot));
  EXPECT_EQ(Text(Bytes(slot, slot + 69), 3, 5), "LOCAL");
}

TEST_F(PhonebookPageTest, AnUnansweredFirstReadShowsNotRespondingOnce) {
  // The machine is muted before the first show, so the read made on showing fails once. The list
  // still shows 40 one-touch rows.
  Option("mute", "1");
  Show(page_);
  EXPECT_EQ(NotResponding(), 1);
  EXPECT_EQ(Rows(List()), 40);
}

TEST_F(PhonebookPageTest, FileMenuCommandsSaveAndLoadWithTheirExtension) {
  Show(page_);
  TableNumber(81, "SAVED", "246");
  // The dialog answers without an extension, and the save adds .PBF.
  WhFileDlg_Push("C:\\book");
  SavePhonebookCommand(CWnd::FromHandle(host_));
  ASSERT_TRUE(WinFileExists("C:\\book.PBF"));
  // The table is cleared and the list refilled, so SAVED can only come back from the file.
  std::memset(g_phonebook, 0, kSlotSize * g_phonebookSlots);
  page_.FillList();
  EXPECT_EQ(Cell(List(), 1, 1), "");
  WhFileDlg_Push("C:\\book");
  LoadPhonebookCommand(CWnd::FromHandle(host_), &page_);
  EXPECT_EQ(Cell(List(), 1, 1), "SAVED");
  EXPECT_EQ(SlotNumber(81), "246");
  // A file of another kind changes nothing and shows nothing.
  WriteWinFile("C:\\other.pbf", std::string(8440, 'x'));
  WhFileDlg_Push("C:\\other.pbf");
  LoadPhonebookCommand(CWnd::FromHandle(host_), &page_);
  EXPECT_EQ(SlotName(81), "SAVED");
  EXPECT_EQ(BoxCount(), 0);
}
}  // namespace
