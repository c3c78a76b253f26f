/*
 * Builds the main dialog around a property sheet whose pages live in file-scope pointers that
 * other code reaches through rcp_dlg.h. OnInitDialog creates all five pages but adds four of them
 * only at feature level 2, so otherwise the sheet shows the firmware page alone; it then sizes the
 * window around the sheet. Menu commands run file dialogs and pass settings files to the
 * settings-file functions and phone-book files to the phone-book commands, finishing any Advanced
 * read first. OnDestroy, or else the destructor, destroys the sheet window and deletes every page.
 */
#include "rcp_dlg.h"

#include "about_dlg.h"
#include "advanced.h"
#include "fw_up.h"
#include "info.h"
#include "machine_data.h"
#include "phonebook.h"
#include "protocol.h"
#include "rcp_app.h"
#include "settings.h"
#include "settings_file.h"
#include "resource.h"

CPropertySheet g_sheet;
CSettings* g_settingsPage = nullptr;
CAdvanced* g_advancedPage = nullptr;
CPhonebook* g_phonebookPage = nullptr;
CInfo* g_infoPage = nullptr;
CFwUp* g_firmwarePage = nullptr;

namespace {
constexpr COLORREF kTabMask = 0x00FF0000;  // blue
constexpr int kTabImages = 5;
constexpr char kSettingsFilter[] = "Settings files(*.STF)|*.stf|All files (*.*)|*.*||";

// Pages that were created but never added to the sheet are deleted too. Because the pointers are
// cleared, a second call deletes nothing.
void DeletePages() {
  delete g_phonebookPage;
  delete g_settingsPage;
  delete g_firmwarePage;
  delete g_infoPage;
  delete g_advancedPage;
  g_phonebookPage = nullptr;
  g_settingsPage = nullptr;
  g_firmwarePage = nullptr;
  g_infoPage = nullptr;
  g_advancedPage = nullptr;
}
}  // namespace

// Does nothing while there is no main window with a menu.
void EnablePhonebookMenu(int enable) {
  CWnd* main = AfxGetMainWnd();
  HMENU menu = main && main->m_hWnd ? main->GetMenu() : NULL;
  if (!menu) return;
  UINT state = MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(menu, ID_FILE_LOADPHONEBOOK, state);
  EnableMenuItem(menu, ID_FILE_SAVEPHONEBOOK, state);
}

BEGIN_MESSAGE_MAP(CRcpDlg, CDialog)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_DESTROY()
ON_COMMAND(ID_FILE_EXIT, OnExit)
ON_BN_CLICKED(IDC_EXIT, OnExit)
ON_BN_CLICKED(IDC_HELPBUTTON, OnHelpButton)
ON_COMMAND(ID_HELP, OnHelpButton)
ON_COMMAND(ID_HELP_ABOUT, OnAbout)
ON_COMMAND(ID_FILE_LOADSETTINGS, OnLoadSettings)
ON_COMMAND(ID_FILE_SAVESETTINGS, OnSaveSettings)
ON_COMMAND(ID_FILE_LOADPHONEBOOK, OnLoadPhonebook)
ON_COMMAND(ID_FILE_SAVEPHONEBOOK, OnSavePhonebook)
END_MESSAGE_MAP()

CRcpDlg::CRcpDlg() : CDialog(IDD_RCP) {}

CRcpDlg::~CRcpDlg() {
  // A dialog that never ran its destruction still owns its pages.
  if (g_sheet.m_hWnd) g_sheet.DestroyWindow();
  DeletePages();
  // The icons are destroyed here rather than in OnDestroy, so painting and the drag icon can use
  // them for the window's whole life.
  if (m_hIcon) DestroyIcon(m_hIcon);
  if (m_hSmallIcon) DestroyIcon(m_hSmallIcon);
}

void CRcpDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_HELPBUTTON, m_helpButton);
  DDX_Control(dx, IDC_EXIT, m_exitButton);
}

BOOL CRcpDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  HINSTANCE res = AfxGetResourceHandle();
  // Size 0,0 with no flags loads the icon at its resource size; the second load asks for 16 by 16
  // for the caption.
  m_hIcon = (HICON)LoadImageA(res, MAKEINTRESOURCEA(IDR_MAINFRAME), IMAGE_ICON, 0, 0, 0);
  m_hSmallIcon = (HICON)LoadImageA(res, MAKEINTRESOURCEA(IDR_MAINFRAME), IMAGE_ICON, 16, 16, 0);
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hSmallIcon, FALSE);
  CenterWindow();
  CString title;
  title.LoadString(IDS_APP_TITLE);
  SetWindowText(title);

  m_exitButton.SetIcon(IDI_EXIT, 0);
  m_helpButton.SetIcon(IDI_HELP, 0);
  m_exitButton.SetFlat(FALSE, TRUE);
  m_helpButton.SetFlat(FALSE, TRUE);

  g_phonebookPage = new CPhonebook;
  g_settingsPage = new CSettings;
  g_firmwarePage = new CFwUp;
  g_infoPage = new CInfo;
  g_advancedPage = new CAdvanced;
  // Feature level 2 gets all five pages; any other level gets only the firmware page.
  if (g_machineData.featureLevel == 2) {
    g_sheet.AddPage(g_settingsPage);
    g_sheet.AddPage(g_advancedPage);
    g_sheet.AddPage(g_phonebookPage);
    g_sheet.AddPage(g_infoPage);
  }
  g_sheet.AddPage(g_firmwarePage);

  // Created as a child so it sits inside the dialog; the control-parent style lets Tab move into
  // its pages' controls.
  g_sheet.Create(this, WS_CHILD | WS_VISIBLE, 0);
  g_sheet.ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  g_sheet.ModifyStyle(0, WS_TABSTOP);

  // Images are 20 pixels wide; pixels of kTabMask are drawn transparent.
  m_imageList.Create(IDB_TABS, 20, 1, kTabMask);
  CTabCtrl* tab = g_sheet.GetTabControl();
  tab->SetImageList(&m_imageList);
  for (int i = 0; i < kTabImages; ++i) {
    TCITEM item{};
    item.mask = TCIF_IMAGE;
    // Image i goes to tab i, so the bitmap's order must match the order of AddPage.
    item.iImage = i;
    tab->SetItem(i, &item);
  }

  CRect sheet;
  g_sheet.GetClientRect(&sheet);
  // The sheet sits at 10,10 and is widened by 20. The window gets the sheet's width plus 30, and
  // its height plus six dialog-font lines, the menu and the caption. For example, a 400 by 300
  // sheet with a 13-pixel font gives 430 wide and 378 plus menu plus caption high.
  g_sheet.MoveWindow(10, 10, sheet.Width() + 20, sheet.Height());
  TEXTMETRICA tm{};
  {
    CClientDC dc(this);
    // The dialog's font is selected to measure its line height, and the old object is put back
    // before the DC is released.
    HGDIOBJ old = ::SelectObject(dc, GetFont());
    GetTextMetricsA(dc, &tm);
    ::SelectObject(dc, old);
  }
  SetWindowPos(nullptr, 0, 0, sheet.Width() + 30,
               sheet.Height() + 6 * tm.tmHeight + GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYCAPTION),
               SWP_NOMOVE | SWP_NOZORDER);

  g_sheet.SetActivePage(0);
  return TRUE;
}

BOOL CRcpDlg::PreTranslateMessage(MSG* msg) {
  // F1 opens the help topic and the key is still passed on to the dialog.
  if (msg->message == WM_KEYF1) AfxGetApp()->WinHelp(1, HELP_CONTEXT);
  return CDialog::PreTranslateMessage(msg);
}

// Ends the modal loop through OnOK, so DoModal returns IDOK.
void CRcpDlg::OnExit() { CDialog::OnOK(); }

void CRcpDlg::OnHelpButton() { AfxGetApp()->WinHelp(1, HELP_CONTEXT); }

void CRcpDlg::OnAbout() {
  CAboutDlg about;
  about.DoModal();
}

void FinishAdvancedRead() {
  if (g_advancedPage && g_advancedPage->m_hWnd) g_advancedPage->FinishRefresh();
}

INT_PTR RunFileDialog(CFileDialog& dlg) {
  char folder[256] = "";
  GetCurrentDirectoryA(sizeof folder, folder);
  // The folder buffer lives on this stack frame, so the dialog's pointer to it is cleared before
  // returning.
  dlg.m_ofn.lpstrInitialDir = folder;
  INT_PTR result = dlg.DoModal();
  dlg.m_ofn.lpstrInitialDir = nullptr;
  return result;
}

CString ChosenPath(const CFileDialog& dlg, const char* extension) {
  CString path = dlg.GetPathName();
  // For example, "office" becomes "office.STF", while "office.txt" is kept as it is.
  if (dlg.GetFileExt().IsEmpty()) path += extension;
  return path;
}

// Saving takes the machine block afresh (silently: a machine that does not
// answer leaves the values read before) and the settings as the Settings
// page keeps them in MachineData.
void CRcpDlg::OnSaveSettings() {
  CFileDialog dlg(FALSE, "STF", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kSettingsFilter, this);
  if (RunFileDialog(dlg) != IDOK) return;
  FinishAdvancedRead();
  ReadMachineBlock();
  if (!SaveSettingsFile(ChosenPath(dlg, ".STF"))) RcpApp()->ShowError(IDS_SETTINGS_NOT_SAVED);
}

// Loading changes only MachineData and the pages; nothing goes to the
// machine until a page's Apply. A file that loads nothing says why.
void CRcpDlg::OnLoadSettings() {
  // This dialog has no default extension; ChosenPath adds ".STF" when the name has none.
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kSettingsFilter, this);
  if (RunFileDialog(dlg) != IDOK) return;
  // A read under way would replace the loaded values when it ends.
  FinishAdvancedRead();
  // Every failure returns before any page is touched; LoadSettingsFile assigns MachineData only
  // when it succeeds.
  switch (LoadSettingsFile(ChosenPath(dlg, ".STF"))) {
    case kSettingsLoaded: break;
    case kSettingsNotOpened: RcpApp()->ShowError(IDS_SETTINGS_NOT_OPENED); return;
    case kSettingsIncomplete: RcpApp()->ShowError(IDS_SETTINGS_INCOMPLETE); return;
    case kSettingsOutOfRange: RcpApp()->ShowError(IDS_SETTINGS_OUT_OF_RANGE); return;
  }
  if (g_settingsPage && g_settingsPage->m_hWnd) g_settingsPage->UpdateFromData();
  // The Advanced page shows the loaded values too once it has a window; one
  // not yet shown reads the machine when it first is, as it always does.
  if (g_advancedPage && g_advancedPage->m_hWnd) g_advancedPage->UpdateFromData();
}

void CRcpDlg::OnLoadPhonebook() {
  // The page is passed only once its window exists; otherwise the command gets nullptr.
  LoadPhonebookCommand(this, g_phonebookPage && g_phonebookPage->m_hWnd ? g_phonebookPage : nullptr);
}

void CRcpDlg::OnSavePhonebook() { SavePhonebookCommand(this); }

void CRcpDlg::OnPaint() {
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // Centres the icon. For example, a 36-pixel client with a 32-pixel icon gives x = (36 - 32 + 1)
  // / 2 = 2.
  int x = (client.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2;
  int y = (client.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2;
  dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CRcpDlg::OnQueryDragIcon() { return (HCURSOR)m_hIcon; }

void CRcpDlg::OnDestroy() {
  // Closes help, then destroys the sheet while its parent still exists. Clearing the page pointers
  // makes the destructor's DeletePages delete nothing.
  AfxGetApp()->WinHelp(0, HELP_QUIT);
  g_sheet.DestroyWindow();
  DeletePages();
  CDialog::OnDestroy();
}
