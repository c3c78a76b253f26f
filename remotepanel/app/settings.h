// The Settings page: the 17 values of the settings block, each change
// written at once into MachineData; Apply sends the block, Refresh reads it.
#pragma once

#include "afxdlgs.h"

class CSettings : public CPropertyPage {
 public:
  CSettings();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  // Shows the settings of MachineData without asking the machine.
  void UpdateFromData();

  int m_cassetteSize = 0;
  int m_bypassSize = 0;
  int m_bypassType = 0;
  int m_sendingConfirmation = 0;
  int m_autoJournal = 0;
  int m_remoteReceiveCode = 0;
  int m_powerSave = 0;         // radio: 0 Off, 1 On
  int m_powerSaveMinutes = 0;  // list index: 5, 10, 15, 30, 45 minutes
  int m_ecmMode = 0;
  int m_rxReduction = 0;
  int m_horizontalReduction = 0;
  CString m_discardSize;
  CString m_redialInterval;
  CString m_redialCount;
  CString m_ringsToAnswer;
  int m_memoryTransmission = 0;
  int m_localId = 0;
  int m_clockMode = 0;

  void OnChangeItem();
  void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  void OnKillfocusEdit();
  void OnApplyButton();
  void OnRefresh();

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  // Members from the settings field; keepMinutes leaves the minutes list
  // where it was when power save is off.
  void MembersFromData(bool keepMinutes);
  void ShowMembers();
  void EnableMinutes();
  BOOL m_showing = FALSE;  // the page is putting members into its controls
};
