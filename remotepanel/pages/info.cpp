/*
 * Fills the Information page from the machine block. Opening the page runs a refresh, and the
 * Refresh button runs it again. A refresh asks PageExchange to run ReadMachineBlock. Only when
 * that succeeds does it copy g_machineData's texts and numbers into the page's CString members,
 * then push them into the controls with UpdateData(FALSE). DoDataExchange binds each member to its
 * field on the dialog.
 */
#include "info.h"

#include "machine_data.h"
#include "protocol.h"
#include "rcp_app.h"
#include "transport.h"
#include "phonebook_res.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CInfo, CPropertyPage)
ON_BN_CLICKED(IDC_PAGE_REFRESH, OnRefresh)
END_MESSAGE_MAP()

CInfo::CInfo() : CPropertyPage(IDD_INFO) {}

void CInfo::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Text(dx, IDC_INFO_MODEL, m_modelName);
  DDX_Text(dx, IDC_INFO_FIRMWARE, m_firmwareVersion);
  DDX_Text(dx, IDC_INFO_ENGINE, m_engineVersion);
  DDX_Text(dx, IDC_INFO_EMULATION1, m_emulation1Version);
  DDX_Text(dx, IDC_INFO_EMULATION2, m_emulation2Version);
  DDX_Text(dx, IDC_INFO_FREE_MEMORY, m_freeMemory);
  DDX_Text(dx, IDC_INFO_PLATEN_SCANS, m_platenScanCount);
  DDX_Text(dx, IDC_INFO_ADF_SCANS, m_adfScanCount);
  DDX_Text(dx, IDC_INFO_PRINTS, m_printCount);
  DDX_Text(dx, IDC_INFO_DRUM, m_drumCount);
  DDX_Text(dx, IDC_INFO_ADF_JAMS, m_adfJamCount);
  DDX_Text(dx, IDC_INFO_PRINT_JAMS, m_printJamCount);
}

BOOL CInfo::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  OnRefresh();
  return TRUE;
}

// A failed exchange returns before any member changes, so the fields keep the values of the last
// good read.
void CInfo::OnRefresh() {
  if (!PageExchange(ReadMachineBlock)) return;
  const MachineData& d = g_machineData;
  m_modelName = d.modelName;
  m_firmwareVersion = d.firmwareVersion;
  m_engineVersion = d.engineVersion;
  m_emulation1Version = d.emulation1Version;
  m_emulation2Version = d.emulation2Version;
  // The doubled percent prints a literal %, so a value of 37 shows as " 37 % " with the spaces
  // kept.
  m_freeMemory.Format(" %d %% ", d.freeMemoryPercent);
  // The counters show as signed numbers, as the machine's own display does.
  m_platenScanCount.Format("%d", (int)d.platenScanCount);
  m_adfScanCount.Format("%d", (int)d.adfScanCount);
  m_printCount.Format("%d", (int)d.printCount);
  m_drumCount.Format("%d", (int)d.drumCount);
  m_adfJamCount.Format("%d", (int)d.adfJamCount);
  m_printJamCount.Format("%d", (int)d.printJamCount);
  UpdateData(FALSE);
}
