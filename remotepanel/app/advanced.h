// The Advanced page: the machine block's identity texts and settings,
// written into MachineData and sent only at Apply. Its read of the machine
// block does not block the window (see OnRefresh).
#pragma once

#include <vector>

#include "filter_edit.h"
#include "afxdlgs.h"

class CAdvanced : public CPropertyPage {
 public:
  CAdvanced();
  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
  void DoDataExchange(CDataExchange* dx) override;

  CString m_terminalIdName, m_terminalIdNumber, m_customerName, m_customerNumber, m_serviceNumber, m_serialNumber,
      m_prefixDial;
  int m_receiveMode = 0, m_speaker = 0, m_ringerVolume = 0, m_usbMode = 0, m_faxDuplex = 0, m_language = 0,
      m_imageQuality = 0, m_alarmSound = 0, m_keySound = 0, m_tonerSave = 0, m_notifyTonerLow = 0;

  CFilterEdit m_terminalIdNameEdit, m_terminalIdNumberEdit, m_customerNameEdit, m_customerNumberEdit,
      m_serviceNumberEdit, m_serialNumberEdit, m_prefixDialEdit;

  void OnChangeItem();
  void OnApplyButton();
  // Sends the request for the machine block; the reply fills the page in later.
  void OnRefresh();
  // A read under way is done at once: before the page is left, before
  // another exchange with the machine, and when the window goes.
  void FinishRefresh();
  BOOL Refreshing() const { return m_stage != kIdle; }
  // Shows the machine values of MachineData without asking the machine.
  void UpdateFromData();
  void OnChangeTerminalName();
  void OnChangeTerminalNumber();
  void OnChangeCustomerName();
  void OnChangeCustomerNumber();
  void OnChangeServiceNumber();
  void OnChangeSerialNumber();
  void OnChangePrefixDial();

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  enum Stage { kIdle, kAwaitingReply, kSettling };
  LRESULT OnExchangeTimer(WPARAM id, LPARAM);
  void OnDestroy();
  // The stage the read waits in, ending ms from now.
  void Wait(Stage stage, unsigned ms);
  void NextStage();
  void GreyControls();
  void RestoreControls();
  Stage m_stage = kIdle;
  DWORD m_due = 0;
  int m_readOk = 0;
  BOOL m_closing = FALSE;      // the window goes: no box, nothing shown
  std::vector<HWND> m_greyed;  // the controls the read greyed
  void OnChangeText(CFilterEdit& edit, CString& member);
  void ShowMembers();
  BOOL m_showing = FALSE;  // the page is putting members into its controls
};
