// The install, repair and remove runs over the dialog libraries.
#include <stdlib.h>

#include "installer_app.h"
#include "shell_api.h"

namespace {
// Asks for the test page until the test-page dialog or the connection dialog it
// may lead to gives a finishing answer.
void RunTestPage(InstallInfo& info, int deviceConnected, PFN_SdTeatPagePrinting testPage,
                 PFN_SdDeviceConnection connection) {
  // Answer 13 from the test page opens the connection dialog in mode 0. If that dialog answers 5,
  // the loop ends; any other answer asks for the test page again. Every test-page answer but 13
  // ends the loop.
  for (;;) {
    if (testPage(info, deviceConnected) != 13) return;
    if (connection(info, 0) == 5) return;
  }
}
}  // namespace

int CInstallerApp::MyDetectDevice() {
  InstallInfo& info = m_InstallInfo;
  m_bDeviceConnected = 0;
  // Without Ambrel's GetDevicePort the run goes on as though no device were connected.
  if (!m_pfnGetDevicePort) return 1;
  char port[20] = {0};
  int count = 0;
  m_pfnGetDevicePort(info.pManufacture, info.pPrinterMdlValue, info.pPrinterVidPidValue, port, &count);
  if (count > 0) {
    m_bDeviceConnected = 1;
    return 1;
  }
  // A count of -1 ends the run only when SETUP.DAT sets DEVICE_ONLY_USB_PORT=1. The USB host box
  // fills both of its "%s" with "USB". Any other count goes on unconnected.
  if (count == -1 && atoi(MyGetProfileString("START", "DEVICE_ONLY_USB_PORT", m_strSetupDat)) == 1) {
    LPCSTR args[] = {"USB", "USB"};
    CString text =
        FormatMessageText(MyGetProfileString("ERROR_MSG", "USB_HOST_CONTROL_ERROR", info.pLanguageFile), 2, args);
    MessageBoxA(NULL, text, info.pPrinterModelName, MB_OK);
    return 0;
  }
  return 1;
}

int CInstallerApp::MyCheckDiskFreeSpace() {
  InstallInfo& info = m_InstallInfo;
  CString required = MyGetProfileString("START", "LOCAL_DISK_FREE_SPACE", m_strSetupDat);
  // A missing value means 100 MB. A value that is not a number reads as 0 through atoi and always
  // passes.
  DWORD needed = 100;
  if (required.IsEmpty())
    required = "100";
  else
    needed = (DWORD)atoi(required);

  DWORD freeMB = 0;
  if (auto diskFree = MyBindEntry<PFN_GetDiskFreeSpaceKV>(info.hAmbrel, "GetDiskFreeSpaceKV")) {
    freeMB = diskFree(0);
  } else {
    // Without the library's figure, the system's own for the drive of the
    // local folder, where the package goes.
    CString drive = CString(info.pLocalDirectory).Left(3);
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
    if (!GetDiskFreeSpaceA(drive, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters)) {
      MyMissingBox("GetDiskFreeSpaceKV");
      return 0;
    }
    // With 8 sectors per cluster, 512 bytes per sector and 1000000 free clusters, there are
    // 4096000000 bytes, which is 3906 MB. Larger figures are capped at the 32-bit maximum.
    uint64_t bytes = (uint64_t)sectorsPerCluster * bytesPerSector * freeClusters;
    uint64_t mb = bytes / (1024 * 1024);
    freeMB = mb > 0xFFFFFFFFu ? 0xFFFFFFFFu : (DWORD)mb;
  }
  if (needed <= freeMB) return 1;
  MyDiskSpaceBox();
  return 0;
}

void CInstallerApp::MyDiskSpaceBox() {
  InstallInfo& info = m_InstallInfo;
  CString required = MyGetProfileString("START", "LOCAL_DISK_FREE_SPACE", m_strSetupDat);
  if (required.IsEmpty()) required = "100";
  // The raw SETUP.DAT text gets "MB" added: "250" becomes "250MB", the box's one argument.
  CString size = required + "MB";
  LPCSTR args[] = {size};
  CString text = FormatMessageText(MyGetProfileString("ERROR_MSG", "LOCAL_DISK_ERROR", info.pLanguageFile), 1, args);
  MessageBoxA(NULL, text, info.pPrinterModelName, MB_OK);
}

BOOL CInstallerApp::MyCheckLocalFolder() {
  InstallInfo& info = m_InstallInfo;
  if (MyIsLocalFolderBelowSystem()) return TRUE;
  CString reason;
  reason.Format("SETUP.DAT names the local folder %s, which leaves the Windows folder: nothing is installed",
                info.pLocalDirectory);
  MyMissingBox("SETUP.DAT", reason);
  return FALSE;
}

void CInstallerApp::MyDoInstall() {
  InstallInfo& info = m_InstallInfo;
  info.nSetupMode = SETUPMODE_INSTALL;
  // The package goes only into a folder below the Windows folder, the one
  // the removal cleans up again.
  if (!MyCheckLocalFolder()) return;

  BOOL norvik = info.hNorvik != 0;
  PFN_SdAutoRunDlg autoRun = nullptr;
  PFN_SdSetupType setupType = nullptr;
  if (norvik) {
    // With Norvik loaded, its auto-run dialog (mode 0) takes the place of Tessin's setup-type
    // dialog.
    if (!(autoRun = MyBindEntry<PFN_SdAutoRunDlg>(info.hNorvik, "SdAutoRunDlg"))) return MyMissingBox("SdAutoRunDlg");
  } else if (!(setupType = MyBindEntry<PFN_SdSetupType>(info.hTessin, "SdSetupType"))) {
    return MyMissingBox("SdSetupType");
  }
  auto languageAndComponent = MyBindEntry<PFN_SdLanguageAndComponent>(info.hTessin, "SdLanguageAndComponent");
  if (!languageAndComponent) return MyMissingBox("SdLanguageAndComponent");
  auto connection = MyBindEntry<PFN_SdDeviceConnection>(info.hTessin, "SdDeviceConnection");
  if (!connection) return MyMissingBox("SdDeviceConnection");
  auto finish = MyBindEntry<PFN_SdFinish>(info.hTessin, "SdFinish");
  if (!finish) return MyMissingBox("SdFinish");
  auto fileCopy = MyBindEntry<PFN_FileCopyAndSystempUpdate>(info.hPallor, "FileCopyAndSystempUpdate");
  if (!fileCopy) return MyMissingBox("FileCopyAndUpdateConfigDlg");
  auto testPage = MyBindEntry<PFN_SdTeatPagePrinting>(info.hQuiven, "SdTeatPagePrinting");
  if (!testPage) return MyMissingBox("TestPageDlg");

  if (!MyCheckDiskFreeSpace()) return;
  if (!MyDetectDevice()) return;
  if (!m_bDeviceConnected) {
    // Connection dialog mode 1: answer 3 ends the install, and answer 2 marks the device
    // connected. Any other answer goes on unconnected.
    int answer = connection(info, 1);
    if (answer == 3) return;
    if (answer == 2) m_bDeviceConnected = 1;
  }

  for (;;) {
    // Answers 3 and 14 end the install. Answer 7 is the custom set-up. Every other answer goes
    // straight to copying.
    int type = autoRun ? autoRun(info, 0) : setupType(info);
    if (type == 3 || type == 14) return;
    if (type != 7) break;
    // Custom set-up: the dialog may change the record; "back" undoes that.
    InstallInfo saved = info;
    int answer = languageAndComponent(&info);
    if (answer == 1) {
      info = saved;
      continue;
    }
    if (answer == 3) return;
    break;
  }

  // The model's RunOnce entry is removed before the files are copied.
  MySetRunOnce(0, info.pPrinterModelName, "");
  fileCopy(info);
  RunTestPage(info, m_bDeviceConnected, testPage, connection);
  int answer = finish(info);
  // Answer 15 asks ExitInstance to restart the machine. Answer 4 opens the online registration
  // page.
  if (answer == 15) {
    m_bReboot = 1;
  } else {
    m_bReboot = 0;
    if (answer == 4) MyOpenRegistrationPage();
  }
}

void CInstallerApp::MyDoMaintenance() {
  InstallInfo& info = m_InstallInfo;
  PFN_SdAutoRunDlg autoRun = nullptr;
  if (info.hNorvik && !(autoRun = MyBindEntry<PFN_SdAutoRunDlg>(info.hNorvik, "SdAutoRunDlg")))
    return MyMissingBox("SdAutoRunDlg");
  auto maintenance = MyBindEntry<PFN_SdMaintenance>(info.hTessin, "SdMaintenance");
  if (!autoRun && !maintenance) return MyMissingBox("SdMaintenance");
  auto connection = MyBindEntry<PFN_SdDeviceConnection>(info.hTessin, "SdDeviceConnection");
  if (!connection) return MyMissingBox("DeviceConnectDlg");

  for (;;) {
    m_bDeviceConnected = 0;
    // Action 3 ends the run and action 9 repairs. Any other action removes.
    int action = autoRun ? autoRun(info, 1) : maintenance(info);
    if (action == 3) return;
    if (action == 9) {
      if (!MyCheckLocalFolder()) return;
      if (!MyCheckDiskFreeSpace()) return;
      if (!MyDetectDevice()) return;
      info.nSetupMode = SETUPMODE_REPAIR;
      if (!m_bDeviceConnected) {
        int answer = connection(info, 1);
        // Connection answer 1 goes back to the maintenance choice, and answer 3 ends the run.
        if (answer == 1) continue;
        if (answer == 3) return;
        if (answer == 2) m_bDeviceConnected = 1;
      }
      // A repair or removal that answers 1 (back) shows the maintenance choice again. Any other
      // answer ends the run.
      if (MyDoRepair() == 1) continue;
      return;
    }
    info.nSetupMode = SETUPMODE_REMOVE;
    if (MyDoRemove() == 1) continue;
    return;
  }
}

int CInstallerApp::MyDoRepair() {
  InstallInfo& info = m_InstallInfo;
  auto component = MyBindEntry<PFN_SdMaintenanceComponent>(info.hTessin, "SdMaintenanceComponent");
  // A missing entry returns 3, which MyDoMaintenance treats as the end of the run.
  if (!component) return MyMissingBox("SdMaintComp"), 3;
  auto connection = MyBindEntry<PFN_SdDeviceConnection>(info.hTessin, "SdDeviceConnection");
  if (!connection) return MyMissingBox("DeviceConnectionDlg"), 3;
  auto finish = MyBindEntry<PFN_SdFinish>(info.hTessin, "SdFinish");
  if (!finish) return MyMissingBox("FinishDlg"), 3;
  auto fileCopy = MyBindEntry<PFN_FileCopyAndSystempUpdate>(info.hPallor, "FileCopyAndSystempUpdate");
  if (!fileCopy) return MyMissingBox("FileCopyAndUpdateConfigDlg"), 3;
  auto testPage = MyBindEntry<PFN_SdTeatPagePrinting>(info.hQuiven, "SdTeatPagePrinting");
  if (!testPage) return MyMissingBox("TestPageDlg"), 3;

  // After a previous install, the component dialog is skipped and the earlier version is removed
  // instead.
  if (!m_bPreviousInstall) {
    int answer = component(&info);
    if (answer == 3 || answer == 1) return answer;
  } else {
    MyDeletePreviousVersion();
  }
  MySetRunOnce(0, info.pPrinterModelName, "");
  fileCopy(info);
  RunTestPage(info, m_bDeviceConnected, testPage, connection);
  if (finish(info) == 15) m_bReboot = 1;
  return 0;
}

int CInstallerApp::MyDoRemove() {
  InstallInfo& info = m_InstallInfo;
  auto component = MyBindEntry<PFN_SdMaintenanceComponent>(info.hTessin, "SdMaintenanceComponent");
  // A missing entry returns 0, which ends the run.
  if (!component) return MyMissingBox("SdMaintComp"), 0;
  auto finish = MyBindEntry<PFN_SdFinish>(info.hTessin, "SdFinish");
  if (!finish) return MyMissingBox("FinishDlg"), 0;
  auto fileCopy = MyBindEntry<PFN_FileCopyAndSystempUpdate>(info.hPallor, "FileCopyAndSystempUpdate");
  if (!fileCopy) return MyMissingBox("FileCopyAndUpdateConfigDlg"), 0;

  if (!m_bPreviousInstall) {
    int answer = component(&info);
    if (answer == 3 || answer == 1) return answer;
  } else {
    MyDeletePreviousVersion();
  }
  fileCopy(info);
  if (finish(info) == 15) m_bReboot = 1;
  return 0;
}

void CInstallerApp::MyOpenRegistrationPage() {
  InstallInfo& info = m_InstallInfo;
  CString section;
  section.Format("URL_%s", info.pLanguage);
  CString address = MyGetProfileString(section, "ONLINE_REGISTRATION_URL", m_strSetupDat);
  CString upper = address;
  upper.MakeUpper();
  // Replace matches case, so a URL that holds "model_name" in another case is matched through the
  // upper-case copy. The whole address is then upper-cased before MODEL_NAME is replaced.
  if (upper.Find("MODEL_NAME") >= 0 && address.Replace("MODEL_NAME", info.pPrinterMdlValue) == 0) {
    address.MakeUpper();
    address.Replace("MODEL_NAME", info.pPrinterMdlValue);
  }
  ShellExecuteA(NULL, "open", address, NULL, NULL, SW_SHOWNORMAL);
}
