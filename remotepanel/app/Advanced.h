// The Advanced page: the machine block's identity texts and settings,
// written into MachineData and sent only at Apply.
#pragma once

#include "FilterEdit.h"
#include "afxdlgs.h"

class CAdvanced : public CPropertyPage {
 public:
  CAdvanced();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  CString m_terminalIdName, m_terminalIdNumber, m_customerName, m_customerNumber, m_serviceNumber, m_serialNumber,
      m_prefixDial;
  int m_receiveMode = 0, m_speaker = 0, m_ringerVolume = 0, m_usbMode = 0, m_faxDuplex = 0, m_language = 0,
      m_imageQuality = 0, m_alarmSound = 0, m_keySound = 0, m_tonerSave = 0, m_notifyTonerLow = 0;

  CFilterEdit m_terminalIdNameEdit, m_terminalIdNumberEdit, m_customerNameEdit, m_customerNumberEdit,
      m_serviceNumberEdit, m_serialNumberEdit, m_prefixDialEdit;

  void OnChangeItem();
  void OnApplyButton();
  void OnRefresh();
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
  void OnChangeText(CFilterEdit& edit, CString& member);
  void ShowMembers();
  BOOL m_showing = FALSE;  // the page is putting members into its controls
};
