/*
 * Three property pages bound to their dialog resources; the phonebook page enables the phonebook
 * menu while it is active and disables it when left.
 */
#include "Pages.h"

#include "RcpDlg.h"
#include "resource.h"

CPhonebook::CPhonebook() : CPropertyPage(IDD_PHONEBOOK) {}

BOOL CPhonebook::OnSetActive() {
  EnablePhonebookMenu(1);
  return CPropertyPage::OnSetActive();
}

BOOL CPhonebook::OnKillActive() {
  EnablePhonebookMenu(0);
  return CPropertyPage::OnKillActive();
}

CInfo::CInfo() : CPropertyPage(IDD_INFO) {}

CFwUp::CFwUp() : CPropertyPage(IDD_FWUP) {}
