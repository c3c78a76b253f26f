// The USB driver files on Windows 98, 98 SE and ME, with delayed replacement
// of files in use.
#include <utility>
#include <vector>

#include "installer_app.h"
#include "MyUtility/my_utility.h"

namespace {
BOOL Exists(LPCSTR path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// A staged copy goes in its target's place (or the delayed-replacement
// name the target got); the target ends up a normal file.
void PutInPlace(CStagedCopy& staged, LPCSTR target) {
  if (staged.PutInPlace(target)) SetFileAttributesA(target, FILE_ATTRIBUTE_NORMAL);
}
}  // namespace

int CInstallerApp::MyInstallUsbDriverFiles() {
  InstallInfo& info = m_InstallInfo;
  CString usb;
  usb.Format("%s\\%s", info.pSourceDirectory,
             MyGetProfileString("INSTALL_USB", "USB_DIRECTORY", m_strSetupDat).GetString());
  if (!Exists(usb)) return 0;

  char system[MAX_PATH] = "", windows[MAX_PATH] = "";
  GetSystemDirectoryA(system, sizeof system);
  GetWindowsDirectoryA(windows, sizeof windows);
  CString inf;
  inf.Format("%s\\%s", windows, "INF");

  // The files to copy: source, target and, for a driver, its second target
  // in the drivers folder.
  struct Copy {
    CString source, name, target, driver;
    BOOL isInf;
    CStagedCopy stagedTarget, stagedDriver;
  };
  std::vector<Copy> copies;
  CFileFind finder;
  BOOL more = finder.FindFile(usb + "\\*.*");
  while (more) {
    more = finder.FindNextFile();
    if (finder.IsDots()) continue;
    Copy c;
    c.source = finder.GetFilePath();
    CString name = finder.GetFileName();
    c.target.Format("%s\\%s", system, name.GetString());
    c.name = name;
    c.name.MakeUpper();
    if (c.name == "USBMON.DLL" && m_nOSVersion == OS_WINME) continue;
    c.isInf = c.name.Find(".INF") >= 0;
    if (c.isInf) c.target.Format("%s\\%s", inf.GetString(), c.name.GetString());
    if (c.name.Find(".SYS", 1) >= 1) c.driver.Format("%s32\\%s\\%s", system, "Drivers", c.name.GetString());
    copies.push_back(std::move(c));
  }
  finder.Close();

  // Every file is first copied beside its target: when one cannot be
  // written (a full disk), the others go again and nothing has changed.
  // Each copy is this run's own, so a failure takes away only what this
  // run staged.
  for (Copy& c : copies) {
    for (auto [target, staged] : {std::pair{&c.target, &c.stagedTarget}, std::pair{&c.driver, &c.stagedDriver}}) {
      if (target->IsEmpty() || staged->Make(c.source, *target)) continue;
      DWORD error = GetLastError();
      for (Copy& made : copies) made.stagedTarget.Drop(), made.stagedDriver.Drop();
      MyCopyFailed(c.source, *target, error);
      return -1;
    }
  }

  HKEY installed = NULL;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CURRENTCONTROLSET\\CONTROL\\INSTALLEDFILES", 0, NULL,
                      REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL, &installed, &disposition) != ERROR_SUCCESS)
    installed = NULL;
  BOOL deviceInf = FALSE;
  for (Copy& c : copies) {
    if (c.isInf && c.name.Find("KVUSB") >= 0) deviceInf = TRUE;
    CString target = c.target;
    if (Exists(target)) {
      SetFileAttributesA(target, FILE_ATTRIBUTE_NORMAL);
      // A file in use cannot go now: copy it beside and swap it in at the next start.
      if (!DeleteFileA(target)) target = MyReplaceFileOnReboot(system, target);
    }
    PutInPlace(c.stagedTarget, target);
    if (!c.driver.IsEmpty()) PutInPlace(c.stagedDriver, c.driver);
    if (!c.isInf && installed) {
      const BYTE value[2] = {0x0B, 0x00};
      RegSetValueExA(installed, c.name, 0, REG_BINARY, value, sizeof value);
    }
  }
  if (installed) RegCloseKey(installed);

  for (LPCSTR index : {"Drvidx.bin", "Drvdata.bin"}) {
    CString path;
    path.Format("%s\\%s", inf.GetString(), index);
    if (Exists(path)) {
      SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(path);
    }
  }

  if (deviceInf) {
    CString keyPath;
    keyPath.Format("SOFTWARE\\%s\\USBSETUP", info.pManufacture);
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL, &key,
                        &disposition) == ERROR_SUCCESS) {
      char old[256];
      DWORD size = sizeof old, type = 0;
      if (RegQueryValueExA(key, info.pPrinterMdlValue, NULL, &type, (LPBYTE)old, &size) == ERROR_SUCCESS)
        RegDeleteValueA(key, info.pPrinterMdlValue);
      RegSetValueExA(key, info.pPrinterMdlValue, 0, REG_SZ, (const BYTE*)info.pPrinterModelName,
                     sizeof info.pPrinterModelName);
      RegCloseKey(key);
    }
  }
  return 0;
}

CString CInstallerApp::MyReplaceFileOnReboot(LPCSTR folder, LPCSTR target) {
  CString temp;
  for (int n = 1; n <= 999; ++n) {
    temp.Format("%s\\KVTMP%d", folder, n);
    if (!Exists(temp)) break;
  }
  char windows[MAX_PATH] = "";
  GetWindowsDirectoryA(windows, sizeof windows);
  CString wininit;
  wininit.Format("%s\\WININIT.INI", windows);
  if (!Exists(wininit)) {
    HANDLE file = CreateFileA(wininit, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  MyRenameOnReboot(temp, target);
  return temp;
}
