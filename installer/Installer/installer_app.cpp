// The application object: start-up, the choice of run, and the exit.
#include <bit>
#include <stdio.h>
#include <stdlib.h>

#include "installer_app.h"
#include "MyUtility/my_utility.h"
#include "shell_api.h"

// The record InstallInfo is shared with the dialog libraries as a fixed layout, so its integer
// fields must be little-endian.
static_assert(std::endian::native == std::endian::little, "InstallInfo is little-endian");

BEGIN_MESSAGE_MAP(CInstallerApp, CWinApp)
ON_MESSAGE(WM_POWER, OnPower)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CInstallerApp::CInstallerApp() {}
CInstallerApp::~CInstallerApp() {}

LRESULT CInstallerApp::OnPower(WPARAM, LPARAM) {
  AfxMessageBox("OnPower", MB_OK);
  return 0;
}

const char kSetupUsage[] =
    "usage: setup [--root DIR] [--display] [--help]\n"
    "  installs the package of the folder setup lies in (its SETUP.DAT), or\n"
    "  repairs or removes an installed one; the dialogs ask which\n"
    "  --root DIR  run on the machine root DIR (else WINHOST_ROOT)\n"
    "  --display   show the windows on the desktop (as WINHOST_DISPLAY=1)\n"
    "  --help      print this text and end\n";

void SetupError(LPCSTR text) { fprintf(stderr, "setup: %s\n", text ? text : ""); }

// The box text is ERR_MSG1 from the language file, which InitInstance reads before any required
// library is checked.
void CInstallerApp::MyMissingBox(LPCSTR caption, LPCSTR reason) {
  // Shown even when the language file has no text for it: the caption still
  // names what is missing, and the person sees why the run ends.
  MessageBoxA(NULL, m_strErrMsg1, caption, MB_OK);
  // With no reason given, stderr gets the caption's name, e.g. "SdFinish is missing: the run
  // cannot go on".
  SetupError(reason ? CString(reason) : CString(caption) + " is missing: the run cannot go on");
  m_nExitCode = 1;
}

// Only "%s" and "%%" are read. Given "Need %s on %s %%" and the args {"USB","USB"}, the result is
// "Need USB on USB %". A "%s" past the count is copied as it stands, and so is a lone "%" at the
// end.
CString FormatMessageText(LPCSTR text, int count, const LPCSTR* args) {
  CString out;
  int used = 0;
  for (LPCSTR p = text ? text : ""; *p; ++p) {
    if (p[0] == '%' && p[1] == 's' && used < count) {
      out += args[used++];
      ++p;
    } else if (p[0] == '%' && p[1] == '%') {
      out += '%';
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

BOOL CInstallerApp::InitInstance() {
  InstallInfo& info = m_InstallInfo;

  CString problem;
  // Help prints the usage and ends with exit code 0. A bad command line ends with code 2 and the
  // problem on stderr.
  switch (AfxReadRootCommandLine(m_lpCmdLine, &problem)) {
    case AfxCommandLineChoice::Run: break;
    case AfxCommandLineChoice::Help: fputs(kSetupUsage, stdout); return FALSE;
    case AfxCommandLineChoice::Bad:
      SetupError(problem);
      m_nExitCode = 2;
      return FALSE;
  }

  // 1. to 4.
  AfxEnableControlContainer();
  AfxEnable3dControlsStatic();
  m_bReboot = 0;
  if (!MyGetOSVersion()) {
    SetupError("cannot tell the version of the system");
    m_nExitCode = 1;
    return FALSE;
  }
  // The flags and the six module fields are cleared before MyReadSetupInfo fills the record from
  // SETUP.DAT, so a library that fails to load leaves 0 behind.
  m_bMaintenance = m_bDeviceConnected = m_bPreviousInstall = 0;
  info.hCorvid = info.hAmbrel = info.hTessin = info.hPallor = info.hQuiven = info.hNorvik = 0;
  info.nOSVersion = m_nOSVersion;
  MyReadSetupInfo();

  // 5. One copy at a time, named by the model.
  m_hMutex = CreateMutexA(NULL, TRUE, info.pPrinterModelName);
  if (m_hMutex && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(m_hMutex);
    m_hMutex = NULL;
    return FALSE;
  }
  // A copy already past step 15 holds no mutex, but its dialogs carry the model name as title.
  // That copy is brought forward, and this one ends.
  if (HWND running = FindWindowA(NULL, info.pPrinterModelName)) {
    if (IsIconic(running))
      ShowWindow(running, SW_RESTORE);
    else
      SetForegroundWindow(running);
    if (m_hMutex) CloseHandle(m_hMutex);
    m_hMutex = NULL;
    return FALSE;
  }

  // 6. The NT family and unrecognised systems get the virtual ECP port at every start.
  if ((m_nOSVersion <= OS_UNKNOWN || m_nOSVersion > OS_WINME) && !MyInstallVirtualEcpPort()) {
    if (m_hMutex) CloseHandle(m_hMutex);
    m_hMutex = NULL;
    return FALSE;
  }

  // 7. The six libraries.
  struct Library {
    LPCSTR file;
    LPCSTR folder;
    uint32_t* field;
  } const libraries[] = {
      {"Ambrel.Dll", info.pDataDirectory, &info.hAmbrel},   {"Corvid.Dll", info.pSourceDirectory, &info.hCorvid},
      {"Tessin.Dll", info.pSourceDirectory, &info.hTessin}, {"Pallor.Dll", info.pSourceDirectory, &info.hPallor},
      {"Quiven.Dll", info.pSourceDirectory, &info.hQuiven}, {"Norvik.Dll", info.pSourceDirectory, &info.hNorvik}};
  // Ambrel comes from the data folder and the rest from the source folder. A load that fails
  // leaves the field 0, which MyBindEntry then treats as a missing library.
  for (const Library& library : libraries) {
    CString path;
    path.Format("%s\\%s", library.folder, library.file);
    *library.field = ModuleField(LoadLibraryA(path));
  }

  // 8. and 9. Every library but Norvik is required.
  m_strErrMsg1 = MyGetProfileString("ERROR_MSG", "ERR_MSG1", info.pLanguageFile);
  struct Required {
    LPCSTR file;
    LPCSTR folder;
    uint32_t field;
  } const required[] = {{"Corvid.Dll", info.pSourceDirectory, info.hCorvid},
                        {"Ambrel.Dll", info.pDataDirectory, info.hAmbrel},
                        {"Tessin.Dll", info.pSourceDirectory, info.hTessin},
                        {"Pallor.Dll", info.pSourceDirectory, info.hPallor},
                        {"Quiven.Dll", info.pSourceDirectory, info.hQuiven}};
  // The table is built after loading, so it holds the loaded values. Only the first missing
  // library, in this order, is reported.
  for (const Required& r : required) {
    if (r.field) continue;
    CString reason;
    reason.Format("cannot load %s\\%s", r.folder, r.file);
    // Started outside its package (from the build's folder): the machine's
    // sample package, when it has one, is where to start it.
    if (GetFileAttributesA(m_strSetupDat) == INVALID_FILE_ATTRIBUTES) {
      const bool package = GetFileAttributesA("C:\\PACKAGE\\SETUP.DAT") != INVALID_FILE_ATTRIBUTES;
      reason += CString(" (") + info.pSourceDirectory + " holds no SETUP.DAT: run setup from its package folder" +
                (package ? ", C:\\PACKAGE\\SETUP.EXE in the machine root)" : ")");
    }
    MyMissingBox(r.file, reason);
    if (m_hMutex) CloseHandle(m_hMutex);
    m_hMutex = NULL;
    return FALSE;
  }

  // 10. The background screen.
  if (auto image = MyBindEntry<PFN_SdBackGourndImage>(info.hTessin, "SdBackGourndImage"))
    info.pBackground = InstallerToken(image(info));

  // 11. and 12.
  m_pfnRemoveHardwareWizardDialog =
      MyBindEntry<PFN_RemoveHardwareWizardDialog>(info.hAmbrel, "RemoveHardwareWizardDialog");
  m_pfnStartPreventPnP = MyBindEntry<PFN_StartPreventPnP>(info.hAmbrel, "StartPreventPnP");
  m_pfnGetDevicePort = MyBindEntry<PFN_GetDevicePort>(info.hAmbrel, "GetDevicePort");
  m_pfnEndPreventPnP = MyBindEntry<PFN_EndPreventPnP>(info.hAmbrel, "EndPreventPnP");
  auto systemRefresh = MyBindEntry<PFN_SystemRefresh>(info.hAmbrel, "SystemRefresh");
  info.pfnRemoveHardwareWizardDialog = InstallerToken(reinterpret_cast<const void*>(m_pfnRemoveHardwareWizardDialog));
  info.pfnStartPreventPnP = InstallerToken(reinterpret_cast<const void*>(m_pfnStartPreventPnP));
  info.pfnGetDevicePort = InstallerToken(reinterpret_cast<const void*>(m_pfnGetDevicePort));
  info.pfnEndPreventPnP = InstallerToken(reinterpret_cast<const void*>(m_pfnEndPreventPnP));
  info.pfnSystemRefresh = InstallerToken(reinterpret_cast<const void*>(systemRefresh));
  // RemoveHardwareWizardDialog and the start of PnP prevention are paired with the same calls at
  // the end of InitInstance, after the chosen run.
  if (m_pfnRemoveHardwareWizardDialog) m_pfnRemoveHardwareWizardDialog();
  if (m_pfnStartPreventPnP) m_pfnStartPreventPnP(info.pPnPKey);

  // 13. and 14.
  m_bMaintenance = MyCheckMaintenanceMode(info.pPrinterModelName);
  // USB driver files are written only on Windows 98 to ME, and only when SETUP.DAT sets
  // USB_INSTALL=1 in [INSTALL_USB]. A result of -1 ends the run, the machine unchanged.
  if (m_nOSVersion >= OS_WIN98 && m_nOSVersion <= OS_WINME &&
      atoi(MyGetProfileString("INSTALL_USB", "USB_INSTALL", m_strSetupDat)) == 1 && MyInstallUsbDriverFiles() < 0) {
    if (m_hMutex) CloseHandle(m_hMutex);
    m_hMutex = NULL;
    return FALSE;
  }

  // 15. From here on a second start finds the running dialogs by their title.
  if (m_hMutex) CloseHandle(m_hMutex);
  m_hMutex = NULL;

  // 16. to 19.
  if (auto update = MyBindEntry<PFN_SdBackGourndScreenUpdateRect>(info.hTessin, "SdBackGourndScreenUpdateRect")) {
    RECT empty{0, 0, 0, 0};
    update(info, empty, 1);
  }
  if (m_bMaintenance)
    MyDoMaintenance();
  else
    MyDoInstall();
  if (m_pfnRemoveHardwareWizardDialog) m_pfnRemoveHardwareWizardDialog();
  if (m_pfnEndPreventPnP) m_pfnEndPreventPnP(info.pPnPKey);
  // InitInstance always returns FALSE, so no message loop runs. The exit code comes from
  // ExitInstance.
  return FALSE;
}

int CInstallerApp::ExitInstance() {
  MyCleanupOnExit();
  if (m_bReboot) MyRebootPC();
  int code = CWinApp::ExitInstance();
  // A code of the run's own (1 or 2) takes precedence over the framework's.
  return m_nExitCode ? m_nExitCode : code;
}
