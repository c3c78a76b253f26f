/*
 * Keeps the Settings page and the settings bytes of g_machineData in step. Every control change is
 * copied at once into the byte array, and showing the bytes copies them back into the members and
 * controls. The four number edits are driven by one table that ties together the edit, spin, byte
 * slot, range and CString member, so the spin, focus-loss and copy code each loop over it.
 * m_showing marks the page's own writes to its controls so the change handlers ignore them.
 * Refresh and Apply go through PageExchange with the block read and write functions.
 */
#include "settings.h"

#include <cstdlib>

#include "machine_data.h"
#include "protocol.h"
#include "rcp_app.h"
#include "transport.h"
#include "resource.h"

namespace {
// member is a pointer to a CString member, so one loop reaches each edit's text through
// this->*member.
struct NumberEdit {
  int edit, spin, slot, minimum, maximum;
  CString CSettings::*member;
};
// Ranges are inclusive: discard 0–30, redial interval 1–15, redial count 0–13, rings 1–7.
const NumberEdit kNumberEdits[] = {
    {IDC_DISCARD_SIZE, IDC_DISCARD_SPIN, kDiscardSize, 0, 30, &CSettings::m_discardSize},
    {IDC_REDIAL_INTERVAL, IDC_REDIAL_INTERVAL_SPIN, kRedialInterval, 1, 15, &CSettings::m_redialInterval},
    {IDC_REDIAL_COUNT, IDC_REDIAL_COUNT_SPIN, kRedialCount, 0, 13, &CSettings::m_redialCount},
    {IDC_RINGS_TO_ANSWER, IDC_RINGS_SPIN, kRingsToAnswer, 1, 7, &CSettings::m_ringsToAnswer},
};

CString Decimal(int value) {
  CString text;
  text.Format("%d", value);
  return text;
}

// For example, Clamp(16, 1, 15) gives 15 and Clamp(-1, 0, 30) gives 0.
int Clamp(int value, int minimum, int maximum) { return value < minimum ? minimum : value > maximum ? maximum : value; }
}  // namespace

BEGIN_MESSAGE_MAP(CSettings, CPropertyPage)
ON_CBN_SELCHANGE(IDC_CASSETTE_SIZE, OnChangeItem)
ON_CBN_SELCHANGE(IDC_BYPASS_SIZE, OnChangeItem)
ON_CBN_SELCHANGE(IDC_BYPASS_TYPE, OnChangeItem)
ON_CBN_SELCHANGE(IDC_SENDING_CONFIRMATION, OnChangeItem)
ON_CBN_SELCHANGE(IDC_REMOTE_RECEIVE_CODE, OnChangeItem)
ON_CBN_SELCHANGE(IDC_POWERSAVE_MINUTES, OnChangeItem)
ON_CBN_SELCHANGE(IDC_CLOCK_MODE, OnChangeItem)
ON_BN_CLICKED(IDC_AUTO_JOURNAL, OnChangeItem)
ON_BN_CLICKED(IDC_POWERSAVE_OFF, OnChangeItem)
ON_BN_CLICKED(IDC_POWERSAVE_ON, OnChangeItem)
ON_BN_CLICKED(IDC_ECM_MODE, OnChangeItem)
ON_BN_CLICKED(IDC_RX_REDUCTION, OnChangeItem)
ON_BN_CLICKED(IDC_HORIZONTAL_REDUCTION, OnChangeItem)
ON_BN_CLICKED(IDC_MEMORY_TRANSMISSION, OnChangeItem)
ON_BN_CLICKED(IDC_LOCAL_ID, OnChangeItem)
ON_EN_CHANGE(IDC_DISCARD_SIZE, OnChangeItem)
ON_EN_CHANGE(IDC_REDIAL_INTERVAL, OnChangeItem)
ON_EN_CHANGE(IDC_REDIAL_COUNT, OnChangeItem)
ON_EN_CHANGE(IDC_RINGS_TO_ANSWER, OnChangeItem)
ON_EN_KILLFOCUS(IDC_DISCARD_SIZE, OnKillfocusEdit)
ON_EN_KILLFOCUS(IDC_REDIAL_INTERVAL, OnKillfocusEdit)
ON_EN_KILLFOCUS(IDC_REDIAL_COUNT, OnKillfocusEdit)
ON_EN_KILLFOCUS(IDC_RINGS_TO_ANSWER, OnKillfocusEdit)
ON_WM_VSCROLL()
ON_BN_CLICKED(IDC_APPLY, OnApplyButton)
ON_BN_CLICKED(IDC_REFRESH, OnRefresh)
END_MESSAGE_MAP()

CSettings::CSettings() : CPropertyPage(IDD_SETTINGS) {}

void CSettings::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_CBIndex(dx, IDC_CASSETTE_SIZE, m_cassetteSize);
  DDX_CBIndex(dx, IDC_BYPASS_SIZE, m_bypassSize);
  DDX_CBIndex(dx, IDC_BYPASS_TYPE, m_bypassType);
  DDX_CBIndex(dx, IDC_SENDING_CONFIRMATION, m_sendingConfirmation);
  DDX_Check(dx, IDC_AUTO_JOURNAL, m_autoJournal);
  DDX_CBIndex(dx, IDC_REMOTE_RECEIVE_CODE, m_remoteReceiveCode);
  DDX_Radio(dx, IDC_POWERSAVE_OFF, m_powerSave);
  DDX_CBIndex(dx, IDC_POWERSAVE_MINUTES, m_powerSaveMinutes);
  DDX_Check(dx, IDC_ECM_MODE, m_ecmMode);
  DDX_Check(dx, IDC_RX_REDUCTION, m_rxReduction);
  DDX_Check(dx, IDC_HORIZONTAL_REDUCTION, m_horizontalReduction);
  DDX_Text(dx, IDC_DISCARD_SIZE, m_discardSize);
  DDX_Text(dx, IDC_REDIAL_INTERVAL, m_redialInterval);
  DDX_Text(dx, IDC_REDIAL_COUNT, m_redialCount);
  DDX_Text(dx, IDC_RINGS_TO_ANSWER, m_ringsToAnswer);
  DDX_Check(dx, IDC_MEMORY_TRANSMISSION, m_memoryTransmission);
  DDX_Check(dx, IDC_LOCAL_ID, m_localId);
  DDX_CBIndex(dx, IDC_CLOCK_MODE, m_clockMode);
}

BOOL CSettings::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // Two characters per edit keep typed numbers below 100 before clamping.
  for (const NumberEdit& e : kNumberEdits) ::SendDlgItemMessageA(m_hWnd, e.edit, EM_LIMITTEXT, 2, 0);
  EnableMinutes();
  // Reads the machine when the page first opens; a failed read leaves the default members shown
  // and the error box up.
  OnRefresh();
  return TRUE;
}

// Showing the members changes the edits' texts; those changes are the
// page's own and must not be taken back as the user's (they would mix old
// control values into the data being shown).
void CSettings::ShowMembers() {
  // The earlier flag is restored rather than cleared, so a nested call does not end an outer one
  // early.
  BOOL was = m_showing;
  m_showing = TRUE;
  UpdateData(FALSE);
  m_showing = was;
}

void CSettings::EnableMinutes() {
  if (CWnd* minutes = GetDlgItem(IDC_POWERSAVE_MINUTES)) minutes->EnableWindow(m_powerSave == 1);
}

void CSettings::OnChangeItem() {
  // Ignores the page's own display writes and calls made before the window exists.
  if (m_showing || !m_hWnd) return;
  UpdateData(TRUE);
  unsigned char* s = g_machineData.settings;
  s[kCassetteSize] = (unsigned char)m_cassetteSize;
  s[kBypassSize] = (unsigned char)m_bypassSize;
  s[kBypassType] = (unsigned char)m_bypassType;
  s[kSendingConfirmation] = (unsigned char)m_sendingConfirmation;
  s[kAutoJournal] = (unsigned char)m_autoJournal;
  s[kRemoteReceiveCode] = (unsigned char)m_remoteReceiveCode;
  // Off is stored as 0 and On as 1 plus the list index; for example, index 2 stores 3.
  // MembersFromData reverses this.
  s[kPowerSave] = (unsigned char)(m_powerSave == 0 ? 0 : 1 + m_powerSaveMinutes);
  s[kEcmMode] = (unsigned char)m_ecmMode;
  s[kRxReduction] = (unsigned char)m_rxReduction;
  s[kHorizontalReduction] = (unsigned char)m_horizontalReduction;
  // The edit text is not clamped here: "45" typed into discard stores 45, and text with no leading
  // digits stores 0, until focus loss clamps it.
  for (const NumberEdit& e : kNumberEdits) s[e.slot] = (unsigned char)atoi(this->*e.member);
  s[kMemoryTransmission] = (unsigned char)m_memoryTransmission;
  s[kLocalId] = (unsigned char)m_localId;
  s[kClockMode] = (unsigned char)m_clockMode;
  EnableMinutes();
}

void CSettings::OnVScroll(UINT code, UINT, CScrollBar* bar) {
  // Only the four spins in the table are handled; a null bar gives id 0, which matches none.
  int id = bar ? bar->GetDlgCtrlID() : 0;
  for (const NumberEdit& e : kNumberEdits) {
    if (e.spin != id) continue;
    UpdateData(TRUE);
    CString& text = this->*e.member;
    int value = atoi(text);
    // Only line up and line down change the value, clamped to the range; for example, redial count
    // at 13 stays 13 on line up. Other codes rewrite the value unchanged.
    if (code == SB_LINEUP)
      value = Clamp(value + 1, e.minimum, e.maximum);
    else if (code == SB_LINEDOWN)
      value = Clamp(value - 1, e.minimum, e.maximum);
    text = Decimal(value);
    ShowMembers();
    HWND edit = ::GetDlgItem(m_hWnd, e.edit);
    ::SendMessageA(edit, EM_SETSEL, 0, -1);
    ::SendMessageA(edit, EM_SCROLLCARET, 0, 0);
    ::SetFocus(edit);
    // ShowMembers' own edit changes were ignored, so the new value is copied into MachineData
    // here.
    OnChangeItem();
    return;
  }
}

void CSettings::OnKillfocusEdit() {
  if (m_showing) return;
  UpdateData(TRUE);
  bool clamped = false;
  // All four edits are clamped and written back, not only the one losing focus.
  for (const NumberEdit& e : kNumberEdits) {
    CString& text = this->*e.member;
    int value = atoi(text);
    int kept = Clamp(value, e.minimum, e.maximum);
    // A discard of 0 also forces a redisplay, so empty or non-numeric text is shown as "0".
    if (kept != value || (e.edit == IDC_DISCARD_SIZE && value == 0)) clamped = true;
    g_machineData.settings[e.slot] = (unsigned char)kept;
    text = Decimal(kept);
  }
  if (clamped) ShowMembers();
}

void CSettings::OnApplyButton() { PageExchange(WriteSettingsBlock); }

void CSettings::OnRefresh() {
  // On a failed read the members and controls keep their earlier values.
  if (!PageExchange(ReadSettingsBlock)) return;
  MembersFromData(false);
}

// Keeps the user's minutes choice when the data says power save is off.
void CSettings::UpdateFromData() { MembersFromData(true); }

void CSettings::MembersFromData(bool keepMinutes) {
  const unsigned char* s = g_machineData.settings;
  m_cassetteSize = s[kCassetteSize];
  m_bypassSize = s[kBypassSize];
  m_bypassType = s[kBypassType];
  m_sendingConfirmation = s[kSendingConfirmation];
  m_autoJournal = s[kAutoJournal];
  m_remoteReceiveCode = s[kRemoteReceiveCode];
  if (s[kPowerSave] == 0) {
    m_powerSave = 0;
    if (!keepMinutes) m_powerSaveMinutes = 2;  // 15 minutes
  } else {
    m_powerSave = 1;
    m_powerSaveMinutes = s[kPowerSave] - 1;
  }
  m_ecmMode = s[kEcmMode];
  m_rxReduction = s[kRxReduction];
  m_horizontalReduction = s[kHorizontalReduction];
  for (const NumberEdit& e : kNumberEdits) this->*e.member = Decimal(s[e.slot]);
  m_memoryTransmission = s[kMemoryTransmission];
  m_localId = s[kLocalId];
  m_clockMode = s[kClockMode];
  // Without a window only the members change; the controls are filled when the page is shown.
  if (!m_hWnd) return;
  EnableMinutes();
  ShowMembers();
}
