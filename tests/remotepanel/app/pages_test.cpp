// The Settings and Advanced pages in a sheet of their own: read, change and
// apply against the simulated machine, the number edits' ranges and the
// filtered entry fields.
#include <cstring>

#include "advanced.h"
#include "machine_data.h"
#include "panel_app_test.h"
#include "settings.h"
#include "resource.h"

namespace {
// Hosts one page in a property sheet of its own under a plain popup window, so a page can be
// driven without the main dialog or its message loop.
class PageTest : public PanelAppTest {
 protected:
  // The base SetUp runs first; the UsbNt transport is chosen before any page exists, then a popup
  // with DefWindowProcA as its procedure becomes the 600 by 400 parent of the sheet.
  void SetUp() override {
    PanelAppTest::SetUp();
    Use(Transport::UsbNt);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "PageHost";
    // The result is not checked, so a class still registered from an earlier test does not stop
    // the window from being created.
    RegisterClassA(&wc);
    host_ = CreateWindowExA(0, "PageHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, NULL, NULL,
                            GetModuleHandleA(NULL), NULL);
  }
  // The sheet is destroyed before its host window, and both before the base TearDown.
  void TearDown() override {
    sheet_.DestroyWindow();
    DestroyWindow(host_);
    PanelAppTest::TearDown();
  }
  // Shows the page as its tab does, and waits until it has read the machine.
  void Show(CPropertyPage& page) {
    // A page added before Create becomes the sheet's first and active page, so Create makes its
    // window, as the check on m_hWnd confirms. The Settings page has finished its read when Create
    // returns, as the frame counts right after Show expect; only CAdvanced needs AwaitRead to wait
    // for its reply.
    sheet_.AddPage(&page);
    ASSERT_TRUE(sheet_.Create(CWnd::FromHandle(host_)));
    ASSERT_TRUE(page.m_hWnd);
    if (auto* advanced = dynamic_cast<CAdvanced*>(&page)) AwaitRead(*advanced);
  }
  static HWND Item(CWnd& page, int id) { return GetDlgItem(page.m_hWnd, id); }
  // Text past 127 characters is cut off.
  static std::string TextOf(CWnd& page, int id) {
    char text[128] = "";
    GetDlgItemTextA(page.m_hWnd, id, text, sizeof text);
    return text;
  }
  // CB_ERR (-1) when the list has no selection.
  static int Selection(CWnd& page, int id) { return (int)SendDlgItemMessageA(page.m_hWnd, id, CB_GETCURSEL, 0, 0); }
  // A list choice as the user makes it: the selection, then its notification.
  static void Choose(CWnd& page, int id, int index) {
    // CB_SETCURSEL sends no notification itself, so CBN_SELCHANGE is sent by hand, carrying the
    // combo's handle as a real one does.
    SendDlgItemMessageA(page.m_hWnd, id, CB_SETCURSEL, (WPARAM)index, 0);
    SendMessageA(page.m_hWnd, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)Item(page, id));
  }
  static void Click(CWnd& page, int id) {
    // The pump lets messages posted by the click be handled before the test checks.
    ClickControl(page.m_hWnd, id);
    WhUser_Pump();
  }
  // Replaces an edit's text by typing, as the user does after selecting it all.
  static void TypeInto(CWnd& page, int id, const char* text) {
    // Focus comes first so that handlers for focus leaving, such as the clamping of numbers, run
    // when a later SetFocus moves it. With all text selected, the first character replaces it;
    // "\b" alone leaves the edit empty. Each WM_CHAR passes through the edit's own procedure, so
    // its filter and length limit apply. The cast to unsigned char keeps characters above 127 from
    // becoming a negative WPARAM.
    HWND edit = Item(page, id);
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    for (const char* p = text; *p; ++p) SendMessageA(edit, WM_CHAR, (WPARAM)(unsigned char)*p, 0);
  }
  static void Scroll(CWnd& page, int bar, int code) {
    // The high word, the thumb position, is always 0, and lParam names the spin control.
    SendMessageA(page.m_hWnd, WM_VSCROLL, MAKEWPARAM(code, 0), (LPARAM)Item(page, bar));
  }
  // A running count; tests compare it before and after an action.
  int Beeps() const { return Events(WH_EV_BEEP); }
  // The customer name in the machine's block (20 bytes at 153).
  static void SetMachineCustomerName(const char* name) {
    // Only strlen(name) bytes are overwritten, with no terminator or padding, so the rest of the
    // 20-byte field keeps what it held.
    BYTE block[259];
    ASSERT_TRUE(SimMachine_GetMachineBlock(block));
    memcpy(block + 153, name, strlen(name));
    ASSERT_TRUE(SimMachine_SetMachineBlock(block));
  }

  HWND host_ = NULL;
  CPropertySheet sheet_;
};

// ---- Settings ----------------------------------------------------------------------------

const BYTE kMachineSettings[17] = {1, 2, 3, 2, 1, 4, 0, 1, 0, 1, 12, 3, 5, 4, 1, 0, 1};

// Bytes 10 to 13 show as text in the four number edits (12, 3, 5, 4).
TEST_F(PageTest, SettingsShowTheMachinesValuesWhenFirstShown) {
  ASSERT_TRUE(SimMachine_SetSettings(kMachineSettings));
  CSettings page;
  Show(page);
  EXPECT_EQ(Selection(page, IDC_CASSETTE_SIZE), 1);
  EXPECT_EQ(Selection(page, IDC_BYPASS_SIZE), 2);
  EXPECT_EQ(Selection(page, IDC_BYPASS_TYPE), 3);
  EXPECT_EQ(Selection(page, IDC_REMOTE_RECEIVE_CODE), 4);
  EXPECT_EQ(IsDlgButtonChecked(page.m_hWnd, IDC_AUTO_JOURNAL), 1u);
  EXPECT_EQ(IsDlgButtonChecked(page.m_hWnd, IDC_RX_REDUCTION), 0u);
  EXPECT_EQ(TextOf(page, IDC_DISCARD_SIZE), "12");
  EXPECT_EQ(TextOf(page, IDC_REDIAL_INTERVAL), "3");
  EXPECT_EQ(TextOf(page, IDC_REDIAL_COUNT), "5");
  EXPECT_EQ(TextOf(page, IDC_RINGS_TO_ANSWER), "4");
  EXPECT_EQ(Selection(page, IDC_CLOCK_MODE), 1);
  // Power save 0: "Off", and "15" in the disabled minutes list.
  EXPECT_EQ(IsDlgButtonChecked(page.m_hWnd, IDC_POWERSAVE_OFF), 1u);
  EXPECT_EQ(Selection(page, IDC_POWERSAVE_MINUTES), 2);
  EXPECT_FALSE(IsWindowEnabled(Item(page, IDC_POWERSAVE_MINUTES)));
  // Nothing is written back while the controls are filled.
  EXPECT_EQ(memcmp(g_machineData.settings, kMachineSettings, 17), 0) << "showing the values changes none";
  // One frame only: the page's read, with no write.
  ASSERT_EQ(FramesSeen().size(), 1u);
  EXPECT_EQ(FramesSeen()[0].op, 0xC1);
  EXPECT_EQ(FramesSeen()[0].block, 0x41);
}

TEST_F(PageTest, SettingsChangeApplyRoundTrip) {
  ASSERT_TRUE(SimMachine_SetSettings(kMachineSettings));
  CSettings page;
  Show(page);
  // List index 2 is stored in byte 0 as 2.
  Choose(page, IDC_CASSETTE_SIZE, 2);
  EXPECT_EQ(g_machineData.settings[0], 2) << "every change reaches MachineData at once";
  Click(page, IDC_POWERSAVE_ON);
  // The minutes list stores its index plus one: index 3 gives 4 in byte 6, and the other tests
  // show 3 as index 2 and 5 as index 4, while 0 means Off.
  Choose(page, IDC_POWERSAVE_MINUTES, 3);  // 30 minutes
  EXPECT_EQ(g_machineData.settings[6], 4);
  EXPECT_TRUE(IsWindowEnabled(Item(page, IDC_POWERSAVE_MINUTES)));
  // The box starts checked (byte 7 is 1), so the click clears it and stores 0.
  Click(page, IDC_ECM_MODE);
  EXPECT_EQ(g_machineData.settings[7], 0);
  Click(page, IDC_APPLY);

  BYTE machine[17];
  ASSERT_TRUE(SimMachine_GetSettings(machine));
  BYTE expected[17];
  memcpy(expected, kMachineSettings, 17);
  expected[0] = 2;
  expected[6] = 4;
  expected[7] = 0;
  // The machine holds its starting values with just the three changed bytes.
  EXPECT_EQ(memcmp(machine, expected, 17), 0);
  std::vector<FrameSeen> frames = FramesSeen();
  // The second frame, after the read, is the write of the settings block.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].op, 0xC2);
  EXPECT_EQ(frames[1].block, 0x41);

  // Choosing "Off" stores 0 and disables the minutes.
  Click(page, IDC_POWERSAVE_OFF);
  EXPECT_EQ(g_machineData.settings[6], 0);
  EXPECT_FALSE(IsWindowEnabled(Item(page, IDC_POWERSAVE_MINUTES)));

  // Refresh shows what the machine holds now.
  BYTE changed[17];
  // Rings 6 and power save 5 (index 4, On) are set on the machine only, so the page can show them
  // only by reading again.
  memcpy(changed, expected, 17);
  changed[13] = 6;
  changed[6] = 5;
  ASSERT_TRUE(SimMachine_SetSettings(changed));
  Click(page, IDC_REFRESH);
  EXPECT_EQ(TextOf(page, IDC_RINGS_TO_ANSWER), "6");
  EXPECT_EQ(IsDlgButtonChecked(page.m_hWnd, IDC_POWERSAVE_ON), 1u);
  EXPECT_EQ(Selection(page, IDC_POWERSAVE_MINUTES), 4);
  EXPECT_EQ(BoxCount(), 0);
}

// A click on Refresh waits as the exchange asks, a second for the reply and
// half a second after it, asleep: the tick count is read a few times, where a
// busy wait reads it once a millisecond and keeps a processor busy meanwhile.
TEST_F(PageTest, SettingsRefreshWaitsItsTimeWithoutPollingTheClock) {
  CSettings page;
  Show(page);
  // Both readings are taken after Show, so the page's first read counts toward neither; 1500 ms is
  // the second plus the half second.
  const ULONGLONG before = WhClock_Now();
  const long reads = g_tickReads;
  Click(page, IDC_REFRESH);
  EXPECT_GE(WhClock_Now() - before, 1500u);
  EXPECT_LE(g_tickReads - reads, 20);
  EXPECT_EQ(BoxCount(), 0);
}

TEST_F(PageTest, SettingsTypedNumberIsClampedWhenTheFocusLeaves) {
  ASSERT_TRUE(SimMachine_SetSettings(kMachineSettings));
  CSettings page;
  Show(page);
  // While typing, the number is stored as it stands, even beyond the range.
  TypeInto(page, IDC_RINGS_TO_ANSWER, "45");
  EXPECT_EQ(TextOf(page, IDC_RINGS_TO_ANSWER), "45");
  EXPECT_EQ(g_machineData.settings[13], 45) << "unclamped while typing";
  SetFocus(Item(page, IDC_REDIAL_COUNT));
  // When focus leaves, 45 is clamped to 7, the rings' maximum.
  EXPECT_EQ(TextOf(page, IDC_RINGS_TO_ANSWER), "7");
  EXPECT_EQ(g_machineData.settings[13], 7);
  // An empty edit counts as 0, then the range's minimum.
  TypeInto(page, IDC_REDIAL_INTERVAL, "\b");
  EXPECT_EQ(g_machineData.settings[11], 0);
  SetFocus(Item(page, IDC_DISCARD_SIZE));
  EXPECT_EQ(TextOf(page, IDC_REDIAL_INTERVAL), "1");
  EXPECT_EQ(g_machineData.settings[11], 1);
  // Two characters at most.
  TypeInto(page, IDC_DISCARD_SIZE, "123");
  // The third character is refused by the edit's limit.
  EXPECT_EQ(TextOf(page, IDC_DISCARD_SIZE), "12");
}

// The edit and its spin control, the text set first, the scroll code sent, and the text expected
// afterwards.
struct ArrowCase {
  int edit, bar;
  const char* start;
  int code;
  const char* after;
};

TEST_F(PageTest, SettingsArrowsKeepTheRange) {
  CSettings page;
  Show(page);
  // The cases show the ranges at their ends: discard 0 to 30, redial interval from 1 up to 15,
  // rings at most 7; a step inside the range moves by one (9 to 10, 4 to 3). SB_THUMBPOSITION,
  // sent with position 0, leaves 3 as it was.
  const ArrowCase cases[] = {
      {IDC_DISCARD_SIZE, IDC_DISCARD_SPIN, "30", SB_LINEUP, "30"},
      {IDC_DISCARD_SIZE, IDC_DISCARD_SPIN, "0", SB_LINEDOWN, "0"},
      {IDC_DISCARD_SIZE, IDC_DISCARD_SPIN, "9", SB_LINEUP, "10"},
      {IDC_REDIAL_INTERVAL, IDC_REDIAL_INTERVAL_SPIN, "1", SB_LINEDOWN, "1"},
      {IDC_REDIAL_INTERVAL, IDC_REDIAL_INTERVAL_SPIN, "15", SB_LINEUP, "15"},
      {IDC_REDIAL_COUNT, IDC_REDIAL_COUNT_SPIN, "4", SB_LINEDOWN, "3"},
      {IDC_RINGS_TO_ANSWER, IDC_RINGS_SPIN, "7", SB_LINEUP, "7"},
      {IDC_RINGS_TO_ANSWER, IDC_RINGS_SPIN, "3", SB_THUMBPOSITION, "3"},
  };
  // Indexes into the settings for the four edits, in the order the lookup below picks them; any
  // edit but the first three maps to 13.
  const int slots[] = {10, 11, 12, 13};
  for (const ArrowCase& c : cases) {
    SCOPED_TRACE(std::string("edit ") + std::to_string(c.edit) + " from " + c.start);
    SetDlgItemTextA(page.m_hWnd, c.edit, c.start);
    Scroll(page, c.bar, c.code);
    EXPECT_EQ(TextOf(page, c.edit), c.after);
    // Every scroll also leaves the focus in the edit it changed.
    EXPECT_EQ(GetFocus(), Item(page, c.edit));
    int slot = slots[c.edit == IDC_DISCARD_SIZE      ? 0
                     : c.edit == IDC_REDIAL_INTERVAL ? 1
                     : c.edit == IDC_REDIAL_COUNT    ? 2
                                                     : 3];
    // The stored byte always matches the shown text.
    EXPECT_EQ(g_machineData.settings[slot], atoi(c.after));
  }
}

TEST_F(PageTest, SettingsApplyFailureSaysNotRespondingAndKeepsThePageValues) {
  CSettings page;
  Show(page);
  // The change is stored in byte 2 at once, before the failing Apply.
  Choose(page, IDC_BYPASS_TYPE, 5);
  Option("mute", "1");
  Answer("Not responding", IDOK);
  Click(page, IDC_APPLY);
  ASSERT_EQ(BoxCount(), 1);
  EXPECT_STREQ(Box(0).caption, "Remote Control Panel");
  // The low four bits of the style give the buttons, and MB_OK is 0, so this checks the error icon
  // and a lone OK.
  EXPECT_EQ(Box(0).style & (MB_ICONERROR | 0xF), (DWORD)(MB_ICONERROR | MB_OK));
  EXPECT_EQ(g_machineData.settings[2], 5);
  // A failed refresh leaves the page as it was.
  Answer("Not responding", IDOK);
  Click(page, IDC_REFRESH);
  // The failed refresh shows a second box and leaves the selection at 5.
  EXPECT_EQ(BoxCount(), 2);
  EXPECT_EQ(Selection(page, IDC_BYPASS_TYPE), 5);
}

TEST_F(PageTest, SettingsLoadedFromDataKeepTheMinutesWhenOff) {
  CSettings page;
  Show(page);
  Click(page, IDC_POWERSAVE_ON);
  Choose(page, IDC_POWERSAVE_MINUTES, 4);
  // UpdateFromData fills the page from MachineData alone, without asking the machine.
  g_machineData.settings[6] = 3;
  page.UpdateFromData();
  EXPECT_EQ(IsDlgButtonChecked(page.m_hWnd, IDC_POWERSAVE_ON), 1u);
  EXPECT_EQ(Selection(page, IDC_POWERSAVE_MINUTES), 2) << "3 is 15 minutes";
  Choose(page, IDC_POWERSAVE_MINUTES, 4);
  g_machineData.settings[6] = 0;
  page.UpdateFromData();
  EXPECT_EQ(IsDlgButtonChecked(page.m_hWnd, IDC_POWERSAVE_OFF), 1u);
  // With 0 the Off button is checked, but the minutes list keeps the index the user chose.
  EXPECT_EQ(Selection(page, IDC_POWERSAVE_MINUTES), 4) << "the list stays where it was";
  EXPECT_TRUE(FramesSeen().size() == 1u) << "no machine exchange";
}

// ---- Advanced ------------------------------------------------------------------------------

struct KeyCase {
  // A label for the trace, the edit, the characters typed, the text expected and the number of
  // beeps expected.
  const char* field;
  int id;
  std::string typed;
  const char* text;
  int beeps;
};

TEST_F(PageTest, FilteredFieldsRejectKeysOutsideTheirClass) {
  CAdvanced page;
  Show(page);
  // The prefix-dial edit holds five characters: of seven typed, the last two beep. "\x16" is the
  // Ctrl+V character, and "12\b3" ends as "13" with no beep.
  const KeyCase cases[] = {
      {"terminal number (mode 5)", IDC_TERMINAL_NUMBER, "12 +A", "12 +", 1},
      {"prefix dial (mode 1)", IDC_PREFIX_DIAL, "pP-", "pP", 1},
      {"prefix dial keeps 5 characters (the edit beeps at its limit)", IDC_PREFIX_DIAL, "1234567", "12345", 2},
      {"customer number (mode 1)", IDC_CUSTOMER_NUMBER, "#*9 x", "#*9 ", 1},
      {"terminal name (mode 2)", IDC_TERMINAL_NAME, "Ab +-,.'/*#&9@", "Ab +-,.'/*#&9", 1},
      {"serial number (mode 2) refuses Ctrl+V", IDC_SERIAL_NUMBER, "S1\x16", "S1", 1},
      {"backspace in every class", IDC_SERVICE_NUMBER, "12\b3", "13", 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.field);
    // Each case starts from an empty edit and counts only its own beeps.
    SetDlgItemTextA(page.m_hWnd, c.id, "");
    int before = Beeps();
    TypeInto(page, c.id, c.typed.c_str());
    EXPECT_EQ(TextOf(page, c.id), c.text);
    EXPECT_EQ(Beeps() - before, c.beeps);
  }
}

TEST_F(PageTest, NonAsciiCharacterLeavesTheTextAsItWasAndBeeps) {
  CAdvanced page;
  Show(page);
  TypeInto(page, IDC_CUSTOMER_NAME, "Cafe");
  int before = Beeps();
  HWND edit = Item(page, IDC_CUSTOMER_NAME);
  // 0xE9 is above the ASCII range: it is refused with one beep and g_nonAsciiTyped set to 1.
  SendMessageA(edit, WM_CHAR, 0xE9, 0);
  EXPECT_EQ(TextOf(page, IDC_CUSTOMER_NAME), "Cafe");
  EXPECT_EQ(Beeps() - before, 1);
  EXPECT_EQ(g_nonAsciiTyped, 1);
  // The next accepted character clears g_nonAsciiTyped again.
  SendMessageA(edit, WM_CHAR, 's', 0);
  EXPECT_EQ(g_nonAsciiTyped, 0);
  EXPECT_EQ(TextOf(page, IDC_CUSTOMER_NAME), "Cafes");
}

TEST_F(PageTest, AdvancedReadShowsTrimmedTextsAndApplySendsTheBlock) {
  BYTE block[259];
  ASSERT_TRUE(SimMachine_GetMachineBlock(block));
  // Block bytes 153 to 172 are the customer name; the page shows it with the trailing blanks
  // removed.
  memcpy(block + 153, "SHOP                ", 20);  // customer name, blank-padded
  block[137] = 2;                                   // receive mode TEL/FAX
  ASSERT_TRUE(SimMachine_SetMachineBlock(block));
  CAdvanced page;
  Show(page);
  EXPECT_EQ(TextOf(page, IDC_CUSTOMER_NAME), "SHOP");
  EXPECT_STREQ(g_machineData.customerName, "SHOP") << "the trim works on MachineData itself";
  EXPECT_EQ(Selection(page, IDC_RECEIVE_MODE), 2);

  // Nothing reaches MachineData before Apply.
  TypeInto(page, IDC_CUSTOMER_NAME, "ABCDEFGHIJKLMNOPQRST");
  // Neither the typed name nor the chosen language reaches MachineData until Apply.
  Choose(page, IDC_LANGUAGE, 6);
  EXPECT_STREQ(g_machineData.customerName, "SHOP");
  Click(page, IDC_APPLY);
  EXPECT_STREQ(g_machineData.customerName, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(g_machineData.language, 6);
  ASSERT_TRUE(SimMachine_GetMachineBlock(block));
  EXPECT_EQ(std::string((const char*)block + 153, 20), "ABCDEFGHIJKLMNOPQRST");
  std::vector<FrameSeen> frames = FramesSeen();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].op, 0xC2);
  EXPECT_EQ(frames[1].block, 0x40);
}

// The window answers while the page waits for the reply: the page is there at
// once with its controls greyed, and fills in when the reply has come.
TEST_F(PageTest, AdvancedPageFillsInWhenTheReplyArrives) {
  // The sheet is created here rather than through Show, so that no AwaitRead runs and the page is
  // seen while its reply is still pending.
  SetMachineCustomerName("SHOP");
  CAdvanced page;
  sheet_.AddPage(&page);
  ASSERT_TRUE(sheet_.Create(CWnd::FromHandle(host_)));
  ASSERT_TRUE(page.Refreshing());
  EXPECT_EQ(FramesSeen().size(), 1u) << "the request went out at once";
  EXPECT_EQ(TextOf(page, IDC_CUSTOMER_NAME), "");
  EXPECT_FALSE(IsWindowEnabled(Item(page, IDC_CUSTOMER_NAME)));
  EXPECT_FALSE(IsWindowEnabled(Item(page, IDC_APPLY)));
  // The click on the greyed button does nothing, so still only one request is out.
  Click(page, IDC_REFRESH);  // greyed: no second request
  AwaitRead(page);
  EXPECT_EQ(TextOf(page, IDC_CUSTOMER_NAME), "SHOP");
  EXPECT_TRUE(IsWindowEnabled(Item(page, IDC_CUSTOMER_NAME)));
  EXPECT_TRUE(IsWindowEnabled(Item(page, IDC_APPLY)));
  EXPECT_FALSE(IsWindowEnabled(Item(page, IDC_TONER_SAVE))) << "a control the template greys stays greyed";
  EXPECT_EQ(FramesSeen().size(), 1u) << "the click on the greyed Refresh sent nothing";
  EXPECT_EQ(BoxCount(), 0);
}

// Leaving the page while it waits takes the reply first, so that the next
// page's request gets its own.
TEST_F(PageTest, LeavingTheAdvancedPageTakesItsReplyFirst) {
  // The Advanced page is first, so it is active and reading when the sheet is created.
  SetMachineCustomerName("SHOP");
  CAdvanced page;
  CSettings settings;
  sheet_.AddPage(&page);
  sheet_.AddPage(&settings);
  ASSERT_TRUE(sheet_.Create(CWnd::FromHandle(host_)));
  ASSERT_TRUE(page.Refreshing());
  // Switching pages while the Advanced page waits ends its wait: its reply is taken and shown
  // before the Settings page sends its own read.
  ASSERT_TRUE(sheet_.SetActivePage(&settings));
  EXPECT_FALSE(page.Refreshing());
  EXPECT_STREQ(g_machineData.customerName, "SHOP");
  EXPECT_EQ(TextOf(page, IDC_CUSTOMER_NAME), "SHOP");
  std::vector<FrameSeen> frames = FramesSeen();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].block, 0x41) << "the Settings page's own read";
  EXPECT_EQ(BoxCount(), 0) << "each request got its own reply";
}

TEST_F(PageTest, AdvancedRefreshWithoutAnswerShowsTheLastValues) {
  // With the box's answer set up before Show, the page's first read fails at once: one box, empty
  // fields and speaker 0.
  Option("mute", "1");
  Answer("Not responding", IDOK);
  CAdvanced page;
  Show(page);
  EXPECT_EQ(BoxCount(), 1);
  EXPECT_EQ(TextOf(page, IDC_TERMINAL_NAME), "");
  EXPECT_EQ(Selection(page, IDC_SPEAKER), 0);
  // MachineData is set by hand, the way an earlier successful read would leave it.
  strcpy(g_machineData.terminalIdName, "EARLIER  ");
  g_machineData.speaker = 2;
  Answer("Not responding", IDOK);
  // When the refresh fails too, the page shows what MachineData holds, with the name's trailing
  // blanks removed.
  Click(page, IDC_REFRESH);
  AwaitRead(page);
  EXPECT_EQ(BoxCount(), 2);
  EXPECT_EQ(TextOf(page, IDC_TERMINAL_NAME), "EARLIER");
  EXPECT_EQ(Selection(page, IDC_SPEAKER), 2);
}
}  // namespace

namespace {
// The character classes on their own, including mode 6 of the phone-book editors.
TEST(FilterEditClasses, AcceptOnlyTheirCharacters) {
  // A class number, the characters it must take and those it must refuse.
  struct {
    int mode;
    const char* accepted;
    const char* rejected;
  } cases[] = {
      {0, "aZ9 -@\x16", ""},
      {1, "0123456789 #*Pp", "-+aQ,\x16\x03"},
      {2, "azAZ09 +-,.'/*#&", "@_!:;\x16"},
      {5, "0123456789 +", "-#*pA\x16"},
      {6, "0123456789#*Pp", " +-a\x16"},
      {3, "", "1a "},  // not a class of the system: nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    // The cast to unsigned char passes each character as a value from 0 to 255. Only mode 0
    // accepts the Ctrl+V character "\x16"; every other class tested refuses it.
    for (const char* p = c.accepted; *p; ++p) EXPECT_TRUE(CFilterEdit::Accepts(c.mode, (unsigned char)*p)) << *p;
    for (const char* p = c.rejected; *p; ++p) EXPECT_FALSE(CFilterEdit::Accepts(c.mode, (unsigned char)*p)) << (int)*p;
  }
}
}  // namespace
