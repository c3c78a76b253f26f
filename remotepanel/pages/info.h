// The Information page: the machine's model, versions, free memory and
// counters, read from the machine block.
#pragma once
#include "afxdlgs.h"

class CInfo : public CPropertyPage {
 public:
  CInfo();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnRefresh();

  CString m_modelName, m_firmwareVersion, m_engineVersion, m_emulation1Version, m_emulation2Version, m_freeMemory,
      m_platenScanCount, m_adfScanCount, m_printCount, m_drumCount, m_adfJamCount, m_printJamCount;

 protected:
  DECLARE_MESSAGE_MAP()
};
