// The Phonebook page, the entry editor and the group dial dialog.
#include "phonebook.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine_data.h"
#include "protocol.h"
#include "rcp_app.h"
#include "rcp_dlg.h"
#include "transport.h"
#include "phonebook_res.h"
#include "resource.h"

namespace {
// Every slot of a table of up to 255 + 255 slots.
constexpr int kMaxSlots = 512;
// Shown in the number column in place of a group slot's data, which holds member bits or a link
// byte rather than a number to dial.
constexpr char kGroupText[] = "*GROUP DIAL*";

// The table holds the speed-dial slots first, 0 to SpeedDialCount()-1, and the one-touch slots
// right after them. Both counts come from the machine block.
int SpeedDialCount() { return g_machineData.speedDialCount; }
int OneTouchCount() { return g_machineData.oneTouchCount; }
// Guards every table access. The table must be loaded, and the slot must lie inside both the
// machine's slot count and kMaxSlots, the size of the per-slot arrays g_groupMemberState and
// g_linkedToFirst.
bool ValidSlot(int slot) { return g_phonebook && slot >= 0 && slot < g_phonebookSlots && slot < kMaxSlots; }

// Name and number are terminated texts at fixed offsets inside the slot's bytes.
const char* SlotName(int slot) { return reinterpret_cast<const char*>(PhonebookSlot(slot) + kSlotName); }
const char* SlotNumber(int slot) { return reinterpret_cast<const char*>(PhonebookSlot(slot) + kSlotData); }
// Any nonzero type byte counts as a group; OnGroupDial writes 1.
bool IsGroup(int slot) { return PhonebookSlot(slot)[kSlotType] != 0; }

CString LoadText(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

// The list's selected rows, first to last.
std::vector<int> SelectedRows(const CListCtrl& list) {
  std::vector<int> rows;
  for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED))
    rows.push_back(row);
  return rows;
}

void SelectRow(CListCtrl& list, int row) {
  // Both states go in the value and in the mask, so the row becomes selected and focused while its
  // other states stay as they were.
  list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Copies text with its terminator into a field of width characters filled
// with 0xFF first; a longer text is cut to the width.
void StoreText(unsigned char* field, int width, const CString& text) {
  // Example: width 16 and "ABC" give 'A','B','C',0 followed by twelve 0xFF bytes.
  std::memset(field, 0xFF, size_t(width));
  size_t n = std::min(size_t(text.GetLength()), size_t(width));
  std::memcpy(field, text.GetString(), n);
  field[n] = 0;
}
}  // namespace

// OneTouchKey reads this value, so the group dialog acts by the view the page showed when the
// dialog opened.
int g_phonebookView = 0;
// Zeroed each time the group dialog opens. FillIncluded and OnAdd set members to 2, OnRemove sets
// 1, and OnOK rebuilds the group data from the slots at 2.
int g_groupMemberState[kMaxSlots] = {};
// Kept across dialogs for the whole run. OnOK sets a key's flag when the key links to slot 0,
// because a data byte of 0 is also what an empty link leaves.
unsigned char g_linkedToFirst[kMaxSlots] = {};

// ---- the page --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPhonebook, CPropertyPage)
ON_MESSAGE(WM_CREATE, OnCreate)
ON_BN_CLICKED(IDC_PB_ONE_TOUCH, OnOneTouch)
ON_BN_CLICKED(IDC_PB_SPEED_DIAL, OnSpeedDial)
ON_BN_CLICKED(IDC_PB_READ, OnRead)
ON_BN_CLICKED(IDC_PB_WRITE, OnWrite)
ON_BN_CLICKED(IDC_PB_EDIT, OnEdit)
ON_BN_CLICKED(IDC_PB_GROUP_DIAL, OnGroupDial)
ON_BN_CLICKED(IDC_PB_DELETE, OnDelete)
ON_BN_CLICKED(IDC_PB_DELETE_ALL, OnDeleteAll)
ON_NOTIFY(NM_CLICK, IDC_PB_LIST, OnClickList)
ON_NOTIFY(NM_DBLCLK, IDC_PB_LIST, OnDblclkList)
END_MESSAGE_MAP()

CPhonebook::CPhonebook() : CPropertyPage(IDD_PHONEBOOK) {}

void CPhonebook::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_PB_LIST, m_list);
}

// Lets the default handler create the window first, then removes the caption and adds the group
// and tab-stop styles.
LRESULT CPhonebook::OnCreate(WPARAM, LPARAM) {
  Default();
  ModifyStyle(WS_CAPTION, WS_GROUP | WS_TABSTOP);
  return 0;
}

// Reads the phone book, counts group references only when the read worked, labels the two view
// buttons with their ranges, builds the three columns and starts in the one-touch view.
BOOL CPhonebook::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  int ok;
  {
    // The inner block ends the wait cursor before any error box can appear.
    CWaitCursor wait;
    ok = ReadPhonebook();
  }
  if (ok)
    CountGroupRefs();
  else
    RcpApp()->ShowError(IDS_NOT_RESPONDING);
  CString text;
  // With 32 one-touch keys, the button shows the loaded label followed by " ( 1 ~ 32 )".
  text.Format("%s ( 1 ~ %d )", LoadText(IDS_ONE_TOUCH_DIAL).GetString(), OneTouchCount());
  SetDlgItemText(IDC_PB_ONE_TOUCH, text);
  text.Format("%s ( 1 ~ %d )", LoadText(IDS_SPEED_DIAL).GetString(), SpeedDialCount());
  SetDlgItemText(IDC_PB_SPEED_DIAL, text);
  GetDlgItem(IDC_PB_ONE_TOUCH)->ShowWindow(SW_SHOW);
  GetDlgItem(IDC_PB_SPEED_DIAL)->ShowWindow(SW_SHOW);
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  RECT client{};
  m_list.GetClientRect(&client);
  m_list.InsertColumn(0, LoadText(IDS_COLUMN_NO), LVCFMT_RIGHT, 40);
  m_list.InsertColumn(1, LoadText(IDS_COLUMN_NAME), LVCFMT_LEFT, 150);
  // The number column takes the rest of the width, less a vertical scroll bar and the 190 pixels
  // of the first two columns (40 + 150).
  m_list.InsertColumn(2, LoadText(IDS_COLUMN_NUMBER), LVCFMT_LEFT,
                      client.right - client.left - GetSystemMetrics(SM_CXVSCROLL) - 190);
  CheckRadioButton(m_hWnd, IDC_PB_ONE_TOUCH, IDC_PB_SPEED_DIAL, IDC_PB_ONE_TOUCH);
  OnOneTouch();
  return TRUE;
}

BOOL CPhonebook::OnSetActive() {
  BOOL r = CPropertyPage::OnSetActive();
  // The phonebook menu items are enabled only while this page is the active one.
  EnablePhonebookMenu(1);
  return r;
}

BOOL CPhonebook::OnKillActive() {
  BOOL r = CPropertyPage::OnKillActive();
  EnablePhonebookMenu(0);
  return r;
}

// With 100 speed-dial and 32 one-touch entries, this view covers slots 100 to 131; m_endSlot, 132,
// is one past the end.
void CPhonebook::OnOneTouch() {
  m_firstSlot = SpeedDialCount();
  m_endSlot = SpeedDialCount() + OneTouchCount();
  // The buttons follow row 0 of the new range, which FillList also selects.
  UpdateButtons(0);
  m_view = 0;
  // Mirrored into the global so the group dialog can tell which kind of slot it is editing.
  g_phonebookView = 0;
  FillList();
}

void CPhonebook::OnSpeedDial() {
  m_firstSlot = 0;
  m_endSlot = SpeedDialCount();
  UpdateButtons(0);
  m_view = 1;
  g_phonebookView = 1;
  FillList();
}

// Row 0 maps to m_firstSlot. A negative row from an empty selection, a row past the view's end, or
// a slot outside the table gives -1.
int CPhonebook::SlotOfRow(int row) const {
  int slot = m_firstSlot + row;
  return row >= 0 && slot < m_endSlot && ValidSlot(slot) ? slot : -1;
}

void CPhonebook::ShowRow(int row) {
  int slot = SlotOfRow(row);
  if (slot < 0) return;
  m_list.SetItemText(row, 1, SlotName(slot));
  m_list.SetItemText(row, 2, IsGroup(slot) ? kGroupText : SlotNumber(slot));
}

// Returns early before the list control exists, so callers may use it before the page is created.
// Otherwise it builds one row per slot of the view, numbered from 1 within the view, and then
// selects the first row.
void CPhonebook::FillList() {
  if (!m_list.m_hWnd) return;
  m_list.DeleteAllItems();
  for (int slot = m_firstSlot; slot < m_endSlot && ValidSlot(slot); ++slot) {
    int row = slot - m_firstSlot;
    char number[16];
    // %3d pads to three characters, so row 7 shows as "  7".
    std::snprintf(number, sizeof number, "%3d", row + 1);
    m_list.InsertItem(row, number);
    ShowRow(row);
  }
  SelectRow(m_list, 0);
}

// A group can only be opened as a group, and an entry with a number only in the editor. A slot
// with neither name nor number enables both. A slot with a name but no number leaves both buttons
// as they were.
void CPhonebook::UpdateButtons(int row) {
  int slot = SlotOfRow(row);
  if (slot < 0 || !m_hWnd) return;
  CWnd* group = GetDlgItem(IDC_PB_GROUP_DIAL);
  CWnd* edit = GetDlgItem(IDC_PB_EDIT);
  if (!group || !edit) return;
  if (IsGroup(slot)) {
    group->EnableWindow(TRUE);
    edit->EnableWindow(FALSE);
  } else if (*SlotNumber(slot)) {
    group->EnableWindow(FALSE);
    edit->EnableWindow(TRUE);
  } else if (!*SlotName(slot)) {
    group->EnableWindow(TRUE);
    edit->EnableWindow(TRUE);
  }
}

void CPhonebook::OnClickList(NMHDR*, LRESULT* result) {
  int row = SelectedRow();
  if (row >= 0) UpdateButtons(row);
  *result = 0;
}

// Double-clicking opens the dialog that fits the slot, or beeps when no row of the view is
// selected.
void CPhonebook::OnDblclkList(NMHDR*, LRESULT* result) {
  *result = 0;
  int slot = SlotOfRow(SelectedRow());
  if (slot < 0) {
    MessageBeep((UINT)-1);
    return;
  }
  if (IsGroup(slot))
    OnGroupDial();
  else
    OnEdit();
}

// References are recounted before the list is refilled, since Delete refuses any slot that still
// has references.
void CPhonebook::OnRead() {
  if (!PageExchange(ReadPhonebook)) return;
  CountGroupRefs();
  FillList();
}

// After a good write the table is read back, so the list shows what the read returns.
void CPhonebook::OnWrite() {
  if (!PageExchange(WritePhonebook)) return;
  OnRead();
}

// The editor gets a copy of the name and, for a number entry only, the number. Only OK writes both
// back into the slot and redraws that row.
void CPhonebook::OnEdit() {
  int row = SelectedRow();
  int slot = SlotOfRow(row);
  if (slot < 0) return;
  CEditEntryDlg dlg(this);
  dlg.m_slot = slot;
  dlg.m_name = SlotName(slot);
  if (!IsGroup(slot)) dlg.m_number = SlotNumber(slot);
  if (dlg.DoModal() == IDOK) {
    unsigned char* s = PhonebookSlot(slot);
    StoreText(s + kSlotName, kSlotNameWidth, dlg.m_name);
    StoreText(s + kSlotData, kSlotDataWidth, dlg.m_number);
    ShowRow(row);
    UpdateButtons(row);
  }
  m_list.SetFocus();
}

// The dialog works on a copy of the slot's data. On OK the slot is rebuilt from scratch as a
// group.
void CPhonebook::OnGroupDial() {
  int row = SelectedRow();
  int slot = SlotOfRow(row);
  if (slot < 0) return;
  unsigned char* s = PhonebookSlot(slot);
  CGroupDialDlg dlg(this);
  dlg.m_slot = slot;
  dlg.m_name = SlotName(slot);
  std::memcpy(dlg.m_data, s + kSlotData, kSlotDataWidth);
  if (dlg.DoModal() == IDOK) {
    std::memcpy(m_groupData, dlg.m_data, kSlotDataWidth);
    bool noMembers = true;
    // Any nonzero byte of the returned data counts as a member or link.
    for (unsigned char b : m_groupData) noMembers = noMembers && b == 0;
    s[kSlotType] = 1;
    std::memset(s + kSlotName, 0, kSlotNameWidth);
    std::memset(s + kSlotData, 0, kSlotDataWidth);
    // With no members, and no link flag on the slot, the slot goes back to empty: type 0, with
    // name and data zeroed.
    if (s[kSlotLink] == 0 && noMembers) {
      s[kSlotType] = 0;
    } else {
      // The name is copied without StoreText, so the rest of the field stays 0 rather than getting
      // StoreText's 0xFF fill.
      size_t n = std::min(size_t(dlg.m_name.GetLength()), size_t(kSlotNameWidth));
      std::memcpy(s + kSlotName, dlg.m_name.GetString(), n);
      std::memcpy(s + kSlotData, m_groupData, kSlotDataWidth);
    }
    ShowRow(row);
    UpdateButtons(row);
  }
  m_list.SetFocus();
}

void CPhonebook::OnDelete() {
  int row = SelectedRow();
  int slot = SlotOfRow(row);
  if (slot < 0) {
    MessageBeep((UINT)-1);
    return;
  }
  // DeleteSlot refuses slots that are referenced or carry a link flag. On success the row is
  // redrawn in place, now empty, rather than removed.
  if (!DeleteSlot(slot, m_view)) return;
  ShowRow(row);
  m_list.SetFocus();
}

void CPhonebook::OnDeleteAll() {
  // DeleteAllSlots keeps protected slots, so the list is rebuilt to show what remains.
  DeleteAllSlots();
  FillList();
}

// ---- the entry editor ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEditEntryDlg, CDialog)
ON_EN_CHANGE(IDC_ENTRY_NAME, OnChangeName)
ON_EN_CHANGE(IDC_ENTRY_NUMBER, OnChangeNumber)
END_MESSAGE_MAP()

CEditEntryDlg::CEditEntryDlg(CWnd* parent) : CDialog(IDD_EDIT_ENTRY, parent) {}

void CEditEntryDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_ENTRY_NAME, m_nameEdit);
  DDX_Control(dx, IDC_ENTRY_NUMBER, m_numberEdit);
  DDX_Control(dx, IDOK, m_okButton);
  DDX_Control(dx, IDCANCEL, m_cancelButton);
  DDX_Text(dx, IDC_ENTRY_NAME, m_name);
  DDX_Text(dx, IDC_ENTRY_NUMBER, m_number);
}

// m_showing is TRUE only while the base class first fills the fields. The change handlers pass it
// on, so those first changes can be told apart from typing.
BOOL CEditEntryDlg::OnInitDialog() {
  m_showing = TRUE;
  CDialog::OnInitDialog();
  m_showing = FALSE;
  m_nameEdit.LimitText(kSlotNameWidth);
  m_nameEdit.m_mode = 2;
  m_numberEdit.LimitText(kSlotDataWidth);
  m_numberEdit.m_mode = 6;
  m_okButton.SetIcon(IDI_PB_OK, 0);
  m_cancelButton.SetIcon(IDI_PB_CANCEL, 0);
  SetWindowText(LoadText(IDS_EDIT_TITLE));
  CenterWindow(GetParent());
  return TRUE;
}

// As the Advanced page's fields, with the text in upper case.
void CEditEntryDlg::OnChangeText(CFilterEdit& edit, CString& member) {
  OnFilteredTextChange(*this, m_showing, edit, member, true);
}

void CEditEntryDlg::OnChangeName() { OnChangeText(m_nameEdit, m_name); }
void CEditEntryDlg::OnChangeNumber() { OnChangeText(m_numberEdit, m_number); }

// The number must be longer than two characters and hold a digit. "12" and "ABC-" beep and keep
// the dialog open; "123" closes it.
void CEditEntryDlg::OnOK() {
  UpdateData(TRUE);
  bool digit = false;
  for (int i = 0; i < m_number.GetLength(); ++i) digit = digit || (m_number[i] >= '0' && m_number[i] <= '9');
  if (m_number.GetLength() <= 2 || !digit) {
    MessageBeep((UINT)-1);
    return;
  }
  CDialog::OnOK();
}

// ---- the group dial dialog -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CGroupDialDlg, CDialog)
ON_CBN_SELCHANGE(IDC_GROUP_TYPE, OnSelchangeType)
ON_BN_CLICKED(IDC_GROUP_ADD, OnAdd)
ON_BN_CLICKED(IDC_GROUP_REMOVE, OnRemove)
END_MESSAGE_MAP()

CGroupDialDlg::CGroupDialDlg(CWnd* parent) : CDialog(IDD_GROUP_DIAL, parent) {}

void CGroupDialDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_ENTRY_NAME, m_nameEdit);
  DDX_Control(dx, IDC_GROUP_TYPE, m_typeList);
  DDX_Control(dx, IDC_GROUP_INCLUDED, m_included);
  DDX_Control(dx, IDC_GROUP_AVAILABLE, m_available);
  DDX_Control(dx, IDOK, m_okButton);
  DDX_Control(dx, IDCANCEL, m_cancelButton);
  DDX_Text(dx, IDC_ENTRY_NAME, m_name);
  DDX_CBIndex(dx, IDC_GROUP_TYPE, m_typeIndex);
}

// A one-touch key counts as linked to speed-dial entry 1 when its data reads 00 FF, or when this
// run's flag for the key is set.
bool CGroupDialDlg::LinksToFirst() const { return m_data[1] == 0xFF || (ValidSlot(m_slot) && g_linkedToFirst[m_slot]); }

void CGroupDialDlg::SetUpList(CListCtrl& list) {
  list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  list.InsertColumn(0, LoadText(IDS_COLUMN_NO), LVCFMT_RIGHT, 40);
  list.InsertColumn(1, LoadText(IDS_COLUMN_NAME), LVCFMT_LEFT, 100);
  list.InsertColumn(2, LoadText(IDS_COLUMN_NUMBER), LVCFMT_LEFT, 200);
}

void CGroupDialDlg::AddRow(CListCtrl& list, const char* number, int slot, bool groupText) {
  int row = list.InsertItem(list.GetItemCount(), number);
  list.SetItemText(row, 1, SlotName(slot));
  list.SetItemText(row, 2, groupText ? kGroupText : SlotNumber(slot));
}

BOOL CGroupDialDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Saves at most 256 counts, the size of m_savedCounts, so Cancel can restore them after Add and
  // Remove have changed them.
  if (g_slotRefCounts) std::memcpy(m_savedCounts, g_slotRefCounts, size_t(std::min(g_phonebookSlots, 256)));
  m_nameEdit.LimitText(kSlotNameWidth);
  m_nameEdit.m_mode = 2;
  m_okButton.SetIcon(IDI_PB_OK, 0);
  m_cancelButton.SetIcon(IDI_PB_CANCEL, 0);
  m_typeList.ResetContent();
  m_typeList.AddString(LoadText(IDS_ONE_TOUCH_DIAL));
  m_typeList.AddString(LoadText(IDS_SPEED_DIAL));
  m_typeList.SetCurSel(0);
  m_typeIndex = 0;
  std::memset(g_groupMemberState, 0, sizeof g_groupMemberState);
  SetUpList(m_included);
  SetUpList(m_available);
  FillIncluded();
  // A one-touch key links to a single speed-dial group. The type list is fixed to Speed Dial, and
  // Add is off while the link to entry 1 is already in place.
  if (OneTouchKey()) {
    if (LinksToFirst()) GetDlgItem(IDC_GROUP_ADD)->EnableWindow(FALSE);
    m_typeList.EnableWindow(FALSE);
    m_typeList.SetCurSel(1);
  }
  OnSelchangeType();
  return TRUE;
}

// For a one-touch key, byte 0 names the linked speed-dial slot, and 0 means entry 1 only when
// LinksToFirst says so. For a speed-dial group, each set bit adds a member, one-touch bits first.
void CGroupDialDlg::FillIncluded() {
  char number[16];
  if (OneTouchKey()) {
    int k = m_data[0];
    if (k > 0 && k < SpeedDialCount() && ValidSlot(k)) {
      std::snprintf(number, sizeof number, "%3d", k + 1);
      AddRow(m_included, number, k, true);
      g_groupMemberState[k] = 2;
    } else if (k == 0 && LinksToFirst() && ValidSlot(0)) {
      std::snprintf(number, sizeof number, "%3d", 1);
      AddRow(m_included, number, 0, true);
      g_groupMemberState[0] = 2;
    }
    return;
  }
  // Bits that name no slot of the table are left out.
  for (int j = 0; j < 56 && j < OneTouchCount(); ++j) {
    int slot = SpeedDialCount() + j;
    // Bit j is bit j%8 from the top of byte j/8, so one-touch key 10 (j = 9) is 0x40 of the second
    // byte.
    if ((m_data[kGroupOneTouchBits + j / 8] & (0x80 >> (j % 8))) && ValidSlot(slot)) {
      std::snprintf(number, sizeof number, "OT%3d", j + 1);
      AddRow(m_included, number, slot, false);
      g_groupMemberState[slot] = 2;
    }
  }
  for (int i = 0; i < 200 && i < SpeedDialCount(); ++i) {
    if ((m_data[kGroupSpeedDialBits + i / 8] & (0x80 >> (i % 8))) && ValidSlot(i)) {
      std::snprintf(number, sizeof number, "SD%3d", i + 1);
      AddRow(m_included, number, i, false);
      g_groupMemberState[i] = 2;
    }
  }
}

// Rebuilds the available list for the chosen type. A one-touch key is offered speed-dial slots
// whose type byte is exactly 1, except the one it already links to. A speed-dial group is offered
// the number entries of the chosen range that are not yet members.
void CGroupDialDlg::OnSelchangeType() {
  UpdateData(TRUE);
  if (m_typeIndex == 0) {
    m_firstOffered = SpeedDialCount();
    m_endOffered = SpeedDialCount() + OneTouchCount();
  } else {
    m_firstOffered = 0;
    m_endOffered = SpeedDialCount();
  }
  m_available.DeleteAllItems();
  char number[16];
  if (OneTouchKey()) {
    int k = m_data[0];
    for (int slot = 0; slot < SpeedDialCount() && ValidSlot(slot); ++slot) {
      if (PhonebookSlot(slot)[kSlotType] != 1) continue;
      if (k > 0 && slot == k) continue;
      // A key that already links to entry 1 is not offered entry 1 again,
      // whether the link came from the machine (00 FF) or from this run.
      if (k == 0 && slot == 0 && LinksToFirst()) continue;
      std::snprintf(number, sizeof number, "%3d", slot + 1);
      AddRow(m_available, number, slot, true);
    }
    return;
  }
  for (int slot = m_firstOffered; slot < m_endOffered && ValidSlot(slot); ++slot) {
    if (IsGroup(slot) || !*SlotNumber(slot) || g_groupMemberState[slot] == 2) continue;
    // The OT or SD prefix and the number within the range are what SlotOfRow later reads back to
    // find the slot.
    std::snprintf(number, sizeof number, "%s%3d", m_typeIndex == 0 ? "OT" : "SD", slot - m_firstOffered + 1);
    AddRow(m_available, number, slot, false);
  }
}

// Parses the first column rather than storing slot indexes. "SD  5" gives slot 4, and "OT  3" with
// 100 speed-dial slots gives slot 102. Rows for a one-touch key have no prefix, so the whole text
// is read as the number.
int CGroupDialDlg::SlotOfRow(const CListCtrl& list, int row) const {
  CString text = list.GetItemText(row, 0);
  int slot;
  if (OneTouchKey()) {
    slot = std::atoi(text) - 1;
    if (slot >= SpeedDialCount()) return -1;
  } else {
    int number = std::atoi(text.Mid(2));
    if (text.Left(2) == "OT") {
      if (number < 1 || number > OneTouchCount()) return -1;
      slot = number - 1 + SpeedDialCount();
    } else {
      if (number < 1 || number > SpeedDialCount()) return -1;
      slot = number - 1;
    }
  }
  return ValidSlot(slot) ? slot : -1;
}

// Each selected available row is copied to the included list, its slot is marked a member, and it
// gains one reference, capped at 255.
void CGroupDialDlg::OnAdd() {
  std::vector<int> rows = SelectedRows(m_available);
  for (int row : rows) {
    int slot = SlotOfRow(m_available, row);
    if (slot < 0) continue;
    int at = m_included.InsertItem(m_included.GetItemCount(), m_available.GetItemText(row, 0));
    m_included.SetItemText(at, 1, m_available.GetItemText(row, 1));
    m_included.SetItemText(at, 2, m_available.GetItemText(row, 2));
    g_groupMemberState[slot] = 2;
    if (g_slotRefCounts && g_slotRefCounts[slot] < 0xFF) ++g_slotRefCounts[slot];
  }
  // Rows are deleted from last to first so the indexes not yet deleted stay valid.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) m_available.DeleteItem(*it);
  // A one-touch key takes only one group, so Add turns off after an add.
  if (OneTouchKey()) GetDlgItem(IDC_GROUP_ADD)->EnableWindow(FALSE);
}

void CGroupDialDlg::OnRemove() {
  // With exactly one row included, Remove does nothing.
  if (m_included.GetItemCount() == 1) return;
  UpdateData(TRUE);
  std::vector<int> rows = SelectedRows(m_included);
  for (int row : rows) {
    int slot = SlotOfRow(m_included, row);
    if (slot < 0) continue;
    g_groupMemberState[slot] = 1;
    // The count stays at 0 rather than wrap.
    if (g_slotRefCounts && g_slotRefCounts[slot]) --g_slotRefCounts[slot];
    // A removed row returns to the available list only when it matches the type shown: OT rows
    // under index 0, SD rows under index 1. Rows for a one-touch key always return.
    bool oneTouchRow = !OneTouchKey() && m_included.GetItemText(row, 0).Left(2) == "OT";
    if (OneTouchKey() || (oneTouchRow ? 0 : 1) == m_typeIndex) {
      int at = m_available.InsertItem(m_available.GetItemCount(), m_included.GetItemText(row, 0));
      m_available.SetItemText(at, 1, m_included.GetItemText(row, 1));
      m_available.SetItemText(at, 2, m_included.GetItemText(row, 2));
    }
  }
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) m_included.DeleteItem(*it);
  if (OneTouchKey()) GetDlgItem(IDC_GROUP_ADD)->EnableWindow(TRUE);
}

// Rebuilds m_data from g_groupMemberState alone, so only state 2 counts. For a one-touch key, the
// highest member slot ends up in byte 0. Entry 1 also sets byte 1 to FF and this run's link flag
// for the key.
void CGroupDialDlg::OnOK() {
  std::memset(m_data, 0, sizeof m_data);
  if (OneTouchKey()) {
    for (int i = 0; i < SpeedDialCount() && ValidSlot(i); ++i) {
      if (g_groupMemberState[i] != 2) continue;
      m_data[0] = (unsigned char)i;
      if (i == 0) {
        m_data[1] = 0xFF;
        if (ValidSlot(m_slot)) g_linkedToFirst[m_slot] = 1;
      }
    }
  } else {
    for (int j = 0; j < 56 && j < OneTouchCount(); ++j)
      if (ValidSlot(SpeedDialCount() + j) && g_groupMemberState[SpeedDialCount() + j] == 2)
        m_data[kGroupOneTouchBits + j / 8] |= (unsigned char)(0x80 >> (j % 8));
    for (int i = 0; i < 200 && i < SpeedDialCount(); ++i)
      if (ValidSlot(i) && g_groupMemberState[i] == 2)
        m_data[kGroupSpeedDialBits + i / 8] |= (unsigned char)(0x80 >> (i % 8));
  }
  CDialog::OnOK();
}

// Cancel leaves the reference counts as they were when the dialog opened.
void CGroupDialDlg::OnCancel() {
  if (g_slotRefCounts) std::memcpy(g_slotRefCounts, m_savedCounts, size_t(std::min(g_phonebookSlots, 256)));
  CDialog::OnCancel();
}

// ---- the File menu's commands ----------------------------------------------------------

namespace {
constexpr char kPbfFilter[] = "Phonebook Files(*.pbf)|*.pbf|All files (*.*)|*.*||";
}  // namespace

// A failed load returns without a message. After a good load the list is refilled when a page is
// given, and references are recounted either way.
void LoadPhonebookCommand(CWnd* owner, CPhonebook* page) {
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kPbfFilter, owner);
  if (RunFileDialog(dlg) != IDOK) return;
  if (!LoadPhonebookFile(ChosenPath(dlg, ".PBF"))) return;
  if (page) page->FillList();
  CPhonebook::CountGroupRefs();
}

void SavePhonebookCommand(CWnd* owner) {
  CFileDialog dlg(FALSE, "PBF", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kPbfFilter, owner);
  if (RunFileDialog(dlg) != IDOK) return;
  // Only a failed save produces a message.
  if (!SavePhonebookFile(ChosenPath(dlg, ".PBF"))) RcpApp()->ShowError(IDS_PHONEBOOK_NOT_SAVED);
}
