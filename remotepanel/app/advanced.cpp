/*
 * Runs the Advanced page: DoDataExchange ties the edits, combo indexes and check boxes to members,
 * OnApplyButton copies the members into g_machineData and passes WriteMachineBlock to
 * PageExchange, and UpdateFromData copies g_machineData back and shows it. The read of the machine
 * block is a small state machine: Wait sets m_stage, the deadline m_due and the page timer, and
 * NextStage, called by the timer or by FinishRefresh, goes from kAwaitingReply to kSettling to
 * kIdle, taking the reply and then restoring the greyed controls. m_showing is set while the page
 * fills its own controls, so the change handlers ignore those changes.
 */
#include "advanced.h"

#include <cstring>

#include "machine_data.h"
#include "protocol.h"
#include "rcp_app.h"
#include "transport.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CAdvanced, CPropertyPage)
ON_CBN_SELCHANGE(IDC_RECEIVE_MODE, OnChangeItem)
ON_CBN_SELCHANGE(IDC_SPEAKER, OnChangeItem)
ON_CBN_SELCHANGE(IDC_RINGER_VOLUME, OnChangeItem)
ON_CBN_SELCHANGE(IDC_USB_MODE, OnChangeItem)
ON_CBN_SELCHANGE(IDC_FAX_DUPLEX, OnChangeItem)
ON_CBN_SELCHANGE(IDC_LANGUAGE, OnChangeItem)
ON_CBN_SELCHANGE(IDC_IMAGE_QUALITY, OnChangeItem)
ON_BN_CLICKED(IDC_ALARM_SOUND, OnChangeItem)
ON_BN_CLICKED(IDC_KEY_SOUND, OnChangeItem)
ON_BN_CLICKED(IDC_TONER_SAVE, OnChangeItem)
ON_BN_CLICKED(IDC_NOTIFY_TONER_LOW, OnChangeItem)
ON_EN_CHANGE(IDC_TERMINAL_NAME, OnChangeTerminalName)
ON_EN_CHANGE(IDC_TERMINAL_NUMBER, OnChangeTerminalNumber)
ON_EN_CHANGE(IDC_CUSTOMER_NAME, OnChangeCustomerName)
ON_EN_CHANGE(IDC_CUSTOMER_NUMBER, OnChangeCustomerNumber)
ON_EN_CHANGE(IDC_SERVICE_NUMBER, OnChangeServiceNumber)
ON_EN_CHANGE(IDC_SERIAL_NUMBER, OnChangeSerialNumber)
ON_EN_CHANGE(IDC_PREFIX_DIAL, OnChangePrefixDial)
ON_BN_CLICKED(IDC_APPLY, OnApplyButton)
ON_BN_CLICKED(IDC_REFRESH, OnRefresh)
ON_MESSAGE(WM_TIMER, OnExchangeTimer)
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {
// The timer id; OnExchangeTimer acts only on it, so another timer on the page does not advance a
// read.
constexpr UINT_PTR kExchangeTimer = 1;
}  // namespace

CAdvanced::CAdvanced() : CPropertyPage(IDD_ADVANCED) {}

void CAdvanced::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_TERMINAL_NAME, m_terminalIdNameEdit);
  DDX_Control(dx, IDC_TERMINAL_NUMBER, m_terminalIdNumberEdit);
  DDX_Control(dx, IDC_CUSTOMER_NAME, m_customerNameEdit);
  DDX_Control(dx, IDC_CUSTOMER_NUMBER, m_customerNumberEdit);
  DDX_Control(dx, IDC_SERVICE_NUMBER, m_serviceNumberEdit);
  DDX_Control(dx, IDC_SERIAL_NUMBER, m_serialNumberEdit);
  DDX_Control(dx, IDC_PREFIX_DIAL, m_prefixDialEdit);
  DDX_Text(dx, IDC_TERMINAL_NAME, m_terminalIdName);
  DDX_Text(dx, IDC_TERMINAL_NUMBER, m_terminalIdNumber);
  DDX_Text(dx, IDC_CUSTOMER_NAME, m_customerName);
  DDX_Text(dx, IDC_CUSTOMER_NUMBER, m_customerNumber);
  DDX_Text(dx, IDC_SERVICE_NUMBER, m_serviceNumber);
  DDX_Text(dx, IDC_SERIAL_NUMBER, m_serialNumber);
  DDX_Text(dx, IDC_PREFIX_DIAL, m_prefixDial);
  DDX_CBIndex(dx, IDC_RECEIVE_MODE, m_receiveMode);
  DDX_CBIndex(dx, IDC_SPEAKER, m_speaker);
  DDX_CBIndex(dx, IDC_RINGER_VOLUME, m_ringerVolume);
  DDX_CBIndex(dx, IDC_USB_MODE, m_usbMode);
  DDX_CBIndex(dx, IDC_FAX_DUPLEX, m_faxDuplex);
  DDX_CBIndex(dx, IDC_LANGUAGE, m_language);
  DDX_CBIndex(dx, IDC_IMAGE_QUALITY, m_imageQuality);
  DDX_Check(dx, IDC_ALARM_SOUND, m_alarmSound);
  DDX_Check(dx, IDC_KEY_SOUND, m_keySound);
  DDX_Check(dx, IDC_TONER_SAVE, m_tonerSave);
  DDX_Check(dx, IDC_NOTIFY_TONER_LOW, m_notifyTonerLow);
}

BOOL CAdvanced::OnInitDialog() {
  // The base OnInitDialog fills the controls from the members, and the edit-change notifications
  // this causes are ignored while m_showing is set.
  m_showing = TRUE;
  CPropertyPage::OnInitDialog();
  m_showing = FALSE;
  struct {
    CFilterEdit& edit;
    int limit, mode;
  } fields[] = {{m_terminalIdNameEdit, 20, 2}, {m_terminalIdNumberEdit, 20, 5}, {m_customerNameEdit, 20, 2},
                {m_customerNumberEdit, 20, 1}, {m_serviceNumberEdit, 46, 1},    {m_serialNumberEdit, 20, 2},
                {m_prefixDialEdit, 5, 1}};
  for (auto& f : fields) {
    f.edit.LimitText(f.limit);
    f.edit.m_mode = f.mode;
  }
  OnRefresh();
  return TRUE;
}

void CAdvanced::ShowMembers() {
  // The earlier value is put back rather than FALSE, so a call made while the page is already
  // filling its controls leaves the flag set.
  BOOL was = m_showing;
  m_showing = TRUE;
  UpdateData(FALSE);
  m_showing = was;
}

void CAdvanced::OnChangeItem() {
  if (!m_showing) UpdateData(TRUE);
}

void CAdvanced::OnChangeText(CFilterEdit& edit, CString& member) {
  OnFilteredTextChange(*this, m_showing, edit, member, false);
}

void CAdvanced::OnChangeTerminalName() { OnChangeText(m_terminalIdNameEdit, m_terminalIdName); }
void CAdvanced::OnChangeTerminalNumber() { OnChangeText(m_terminalIdNumberEdit, m_terminalIdNumber); }
void CAdvanced::OnChangeCustomerName() { OnChangeText(m_customerNameEdit, m_customerName); }
void CAdvanced::OnChangeCustomerNumber() { OnChangeText(m_customerNumberEdit, m_customerNumber); }
void CAdvanced::OnChangeServiceNumber() { OnChangeText(m_serviceNumberEdit, m_serviceNumber); }
void CAdvanced::OnChangeSerialNumber() { OnChangeText(m_serialNumberEdit, m_serialNumber); }
void CAdvanced::OnChangePrefixDial() { OnChangeText(m_prefixDialEdit, m_prefixDial); }

namespace {
// Clears the field, then copies the text with its terminator; a longer text is cut to fit.
template <size_t N>
void CopyText(char (&field)[N], const CString& text) {
  memset(field, 0, N);
  lstrcpynA(field, text, (int)N);
}
}  // namespace

void CAdvanced::OnApplyButton() {
  // The controls are read into the members first, so what is written is what the page shows.
  UpdateData(TRUE);
  MachineData& d = g_machineData;
  d.receiveMode = (unsigned char)m_receiveMode;
  d.speaker = (unsigned char)m_speaker;
  d.ringerVolume = (unsigned char)m_ringerVolume;
  d.usbMode = (unsigned char)m_usbMode;
  d.faxDuplex = (unsigned char)m_faxDuplex;
  d.language = (unsigned char)m_language;
  d.imageQuality = (unsigned char)m_imageQuality;
  d.alarmSound = (unsigned char)m_alarmSound;
  d.keySound = (unsigned char)m_keySound;
  d.tonerSave = (unsigned char)m_tonerSave;
  d.notifyTonerLow = (unsigned char)m_notifyTonerLow;
  CopyText(d.terminalIdName, m_terminalIdName);
  CopyText(d.terminalIdNumber, m_terminalIdNumber);
  CopyText(d.customerName, m_customerName);
  CopyText(d.customerNumber, m_customerNumber);
  CopyText(d.serviceNumber, m_serviceNumber);
  CopyText(d.serialNumber, m_serialNumber);
  CopyText(d.prefixDial, m_prefixDial);
  PageExchange(WriteMachineBlock);
}

// The read runs on the page's timer instead of busy waits: the request goes
// out now, the reply is taken kReplyWaitMs later and shown after the quiet
// time, and the window goes on answering meanwhile. The page's controls are
// greyed until then, since the values that arrive would replace what the
// user typed.
void CAdvanced::OnRefresh() {
  // A refresh while a read is under way is ignored; the running one fills the page.
  if (m_stage != kIdle) return;
  RcpApp()->BeginWaitCursor();
  GreyControls();
  // A failed request still runs through both stages, so the greying, the wait cursor and the error
  // box are all ended in NextStage.
  m_readOk = RequestMachineBlock();
  Wait(kAwaitingReply, kReplyWaitMs);
}

BOOL CAdvanced::OnKillActive() {
  // A read under way is finished before the page is left, so its controls are enabled again and
  // its values are shown.
  FinishRefresh();
  return CPropertyPage::OnKillActive();
}

void CAdvanced::OnDestroy() {
  // The reply is taken even now, so that it is not left for the next request to read.
  m_closing = TRUE;
  FinishRefresh();
  CPropertyPage::OnDestroy();
}

void CAdvanced::FinishRefresh() {
  // Each pass waits out what is left of the current stage and advances it: from kAwaitingReply
  // this takes two passes, from kSettling one.
  while (m_stage != kIdle) {
    DWORD now = GetTickCount();
    // The signed difference holds across the tick counter's wrap: m_due 5 with now 0xFFFFFFFE
    // gives 7, so it waits 7 ms; a stage already due gives 0 or less and no wait.
    if (int(m_due - now) > 0) DelayMs(m_due - now);
    NextStage();
  }
}

LRESULT CAdvanced::OnExchangeTimer(WPARAM id, LPARAM) {
  // A tick with another id, or with no read under way, is ignored.
  if (id == kExchangeTimer && m_stage != kIdle) NextStage();
  return 0;
}

void CAdvanced::Wait(Stage stage, unsigned ms) {
  m_stage = stage;
  m_due = GetTickCount() + ms;
  ::SetTimer(m_hWnd, kExchangeTimer, ms, nullptr);
}

void CAdvanced::NextStage() {
  ::KillTimer(m_hWnd, kExchangeTimer);
  if (m_stage == kAwaitingReply) {
    m_readOk = m_readOk && TakeMachineBlock();
    Wait(kSettling, kExchangeQuietMs);
    return;
  }
  // The stage is idle before anything else runs here, so a later timer tick or FinishRefresh finds
  // no read under way.
  m_stage = kIdle;
  RestoreControls();
  RcpApp()->EndWaitCursor();
  if (m_closing) return;
  if (!m_readOk) RcpApp()->ShowError(IDS_NOT_RESPONDING);
  // After a failed read the page shows what MachineData held before.
  UpdateFromData();
}

void CAdvanced::GreyControls() {
  // Only enabled children are greyed and listed, so RestoreControls leaves the ones that were
  // already disabled as they were.
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (::IsWindowEnabled(child)) {
      ::EnableWindow(child, FALSE);
      m_greyed.push_back(child);
    }
}

void CAdvanced::RestoreControls() {
  for (HWND child : m_greyed) ::EnableWindow(child, TRUE);
  m_greyed.clear();
}

void CAdvanced::UpdateFromData() {
  MachineData& d = g_machineData;
  m_receiveMode = d.receiveMode;
  m_speaker = d.speaker;
  m_ringerVolume = d.ringerVolume;
  m_usbMode = d.usbMode;
  m_faxDuplex = d.faxDuplex;
  m_language = d.language;
  m_imageQuality = d.imageQuality;
  m_alarmSound = d.alarmSound;
  m_keySound = d.keySound;
  m_tonerSave = d.tonerSave;
  m_notifyTonerLow = d.notifyTonerLow;
  m_terminalIdName = TrimRight(d.terminalIdName);
  m_terminalIdNumber = TrimRight(d.terminalIdNumber);
  m_customerName = TrimRight(d.customerName);
  m_customerNumber = TrimRight(d.customerNumber);
  m_serviceNumber = TrimRight(d.serviceNumber);
  m_serialNumber = TrimRight(d.serialNumber);
  m_prefixDial = TrimRight(d.prefixDial);
  // Before the window exists only the members are set; the data exchange in OnInitDialog shows
  // them later.
  if (m_hWnd) ShowMembers();
}
