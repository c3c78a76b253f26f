// The main dialog: menu, Exit and Help buttons, and the property sheet
// with the pages the machine's feature level allows.
#pragma once

#include "image_button.h"
#include "afxdlgs.h"

class CSettings;
class CAdvanced;
class CPhonebook;
class CInfo;
class CFwUp;

class CRcpDlg : public CDialog {
 public:
  CRcpDlg();
  ~CRcpDlg() override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void DoDataExchange(CDataExchange* dx) override;

  CImageButton m_helpButton;
  CImageButton m_exitButton;
  CImageList m_imageList;

  void OnExit();
  void OnHelpButton();
  void OnAbout();
  void OnLoadSettings();
  void OnSaveSettings();
  void OnLoadPhonebook();
  void OnSavePhonebook();

 protected:
  DECLARE_MESSAGE_MAP()
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  void OnDestroy();

 private:
  HICON m_hIcon = NULL;
  HICON m_hSmallIcon = NULL;
};

extern CPropertySheet g_sheet;
extern CSettings* g_settingsPage;
extern CAdvanced* g_advancedPage;
extern CPhonebook* g_phonebookPage;
extern CInfo* g_infoPage;
extern CFwUp* g_firmwarePage;

// Completes the Advanced page's read of the machine if one is under way;
// before any other exchange or change of MachineData from the main window.
void FinishAdvancedRead();

// Runs a file dialog that starts in the current directory; IDOK when a
// name was chosen.
INT_PTR RunFileDialog(CFileDialog& dlg);
// The chosen path, with the extension (".STF") appended when the chosen
// name has none.
CString ChosenPath(const CFileDialog& dlg, const char* extension);

// Enables (non-zero) or greys (zero) the phone-book file commands of the main window's menu.
void EnablePhonebookMenu(int enable);
