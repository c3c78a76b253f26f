/*
 * Hosts the pages in a sheet on a 600 by 400 popup window, over the base app test and on the
 * transport Port() gives. SetUp resets the process-wide link flags and phonebook view, and
 * TearDown destroys the sheet, then the host, then the base. The helpers act through window
 * messages as a user would and read list cells and dialog text back. MachineSlot, TableSlot and
 * GroupData build slot contents.
 */
#include "pages_fixture.h"

#include <cstring>

void PagesTest::SetUp() {
  PanelAppTest::SetUp();
  Use(Port());
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(NULL);
  wc.lpszClassName = "PagesHost";
  RegisterClassA(&wc);
  host_ = CreateWindowExA(0, "PagesHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, NULL, NULL,
                          GetModuleHandleA(NULL), NULL);
  // One flag byte per slot. Both globals outlive a test, so they are reset here.
  std::memset(g_linkedToFirst, 0, g_phonebookSlots);
  g_phonebookView = 0;
}

void PagesTest::TearDown() {
  sheet_.DestroyWindow();
  DestroyWindow(host_);
  PanelAppTest::TearDown();
}

void PagesTest::Show(CPropertyPage& page) {
  sheet_.AddPage(&page);
  ASSERT_TRUE(sheet_.Create(CWnd::FromHandle(host_)));
  ASSERT_TRUE(page.m_hWnd);
}

std::string PagesTest::TextOf(HWND window, int id) {
  char text[256] = "";
  GetDlgItemTextA(window, id, text, sizeof text);
  return text;
}

void PagesTest::Click(HWND window, int id) {
  ClickControl(window, id);
  WhUser_Pump();
}

void PagesTest::SelectRows(HWND list, std::initializer_list<int> rows) {
  LVITEMA none{};
  none.stateMask = LVIS_SELECTED;
  // Item index -1 applies to every row, so this first clears all selections and only the listed
  // rows end up selected; an empty list leaves none.
  SendMessageA(list, LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&none);
  for (int row : rows) {
    LVITEMA item{};
    item.state = item.stateMask = LVIS_SELECTED;
    SendMessageA(list, LVM_SETITEMSTATE, (WPARAM)row, (LPARAM)&item);
  }
}

std::string PagesTest::Cell(HWND list, int row, int column) {
  char text[128] = "";
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(list, LVM_GETITEMTEXTA, (WPARAM)row, (LPARAM)&item);
  return text;
}

void PagesTest::TypeInto(HWND window, int id, const char* text) {
  HWND edit = GetDlgItem(window, id);
  SetFocus(edit);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  // Select-all makes the first character replace the old text. Sending WM_CHAR lets the edit
  // filter or change each character as it would a keystroke.
  for (const char* p = text; *p; ++p) SendMessageA(edit, WM_CHAR, (WPARAM)(unsigned char)*p, 0);
}

int PagesTest::NotResponding() const {
  int n = 0;
  for (int i = 0; i < BoxCount(); ++i)
    if (std::string(Box(i).text) == "Not responding" && std::string(Box(i).caption) == "Remote Control Panel") ++n;
  return n;
}

void PagesTest::MachineSlot(int slot, int type, int link, const char* name, const unsigned char* data, size_t size) {
  // Byte 0 holds the 1-based slot number (slot 85 gives 86), bytes 1 and 2 the type and link,
  // bytes 3 to 22 the name and 23 to 68 the data. Anything not copied stays zero.
  BYTE record[69] = {};
  record[0] = BYTE(slot + 1);
  record[1] = BYTE(type);
  record[2] = BYTE(link);
  std::memcpy(record + 3, name, strlen(name));
  std::memcpy(record + 23, data, size);
  ASSERT_TRUE(SimMachine_SetSlot(slot, record));
}

void PagesTest::TableSlot(int slot, int type, int link, const char* name, const unsigned char* data, size_t size) {
  unsigned char* s = PhonebookSlot(slot);
  std::memset(s, 0, kSlotSize);
  s[kSlotType] = (unsigned char)type;
  s[kSlotLink] = (unsigned char)link;
  std::memcpy(s + kSlotName, name, strlen(name));
  std::memcpy(s + kSlotData, data, size);
}

std::string GroupData(std::initializer_list<int> speedDial, std::initializer_list<int> oneTouch) {
  // Bit i sits in byte i / 8 of its run, counted from the high bit: speed-dial index 10 sets 0x20
  // in byte kGroupSpeedDialBits + 1.
  std::string data(46, '\0');
  for (int i : speedDial) data[size_t(kGroupSpeedDialBits + i / 8)] |= char(0x80 >> (i % 8));
  for (int j : oneTouch) data[size_t(kGroupOneTouchBits + j / 8)] |= char(0x80 >> (j % 8));
  return data;
}

// Every page of the folder is constructed here once, so that the test
// program takes all three from the pages library.
[[maybe_unused]] static void ConstructEveryPage() {
  CPhonebook phonebook;
  CInfo info;
  CFwUp firmware;
}
