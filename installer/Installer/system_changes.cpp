// The installer's own system changes: the virtual ECP port driver, the choice
// of run, an earlier version's clean-up, the exit clean-up and the reboot.
#include <stdlib.h>
#include <string.h>

#include "installer_app.h"
#include "MyUtility/my_utility.h"
#include "shell_api.h"

namespace {
const char kUninstall[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

BOOL Exists(LPCSTR path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

CString ReadValue(LPCSTR section, LPCSTR key, LPCSTR file, DWORD size = 256) {
  char buffer[256] = "";
  GetPrivateProfileStringA(section, key, "", buffer, size, file);
  return CString(buffer);
}

// The uninstall data the package keeps in its data folder.
CString UninstallData(const InstallInfo& info) {
  CString path;
  path.Format("%s\\%s", info.pDataDirectory, "Uninst.Dat");
  return path;
}

// The name of a component's key in the list of installed programs, from the uninstall data.
CString UninstallName(LPCSTR component, LPCSTR uninstallData) {
  return ReadValue(component, "UNINSTALL_KEY", uninstallData);
}

CString UninstallKey(LPCSTR name) {
  CString key;
  key.Format("%s\\%s", kUninstall, name);
  return key;
}

BOOL KeyOpens(LPCSTR path) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return FALSE;
  RegCloseKey(key);
  return TRUE;
}

// Reads "DisplayName" of an open key: TRUE when it could be read.
BOOL ReadDisplayName(HKEY key, CString& name) {
  char value[257] = "";
  DWORD size = 256, type = 0;
  if (RegQueryValueExA(key, "DisplayName", NULL, &type, (LPBYTE)value, &size) != ERROR_SUCCESS) return FALSE;
  value[256] = '\0';
  name = value;
  return TRUE;
}
}  // namespace

BOOL CInstallerApp::MyCopyWhole(LPCSTR source, LPCSTR target) {
  CStagedCopy copy;
  return copy.Make(source, target) && copy.PutInPlace(target);
}

void CInstallerApp::MyCopyFailed(LPCSTR source, LPCSTR target, DWORD error) {
  CString reason;
  reason.Format("cannot copy %s to %s (error %lu%s): nothing was installed", source, target, (unsigned long)error,
                error == ERROR_DISK_FULL ? ", the disk is full" : "");
  if (error == ERROR_DISK_FULL) {
    MyDiskSpaceBox();
    SetupError(reason);
    m_nExitCode = 1;
    return;
  }
  // The driver of the virtual port is copied before the box's text is read
  // for the libraries.
  if (m_strErrMsg1.IsEmpty()) m_strErrMsg1 = MyGetProfileString("ERROR_MSG", "ERR_MSG1", m_InstallInfo.pLanguageFile);
  LPCSTR name = strrchr(target, '\\');
  MyMissingBox(name ? name + 1 : target, reason);
}

BOOL CInstallerApp::MyInstallVirtualEcpPort() {
  InstallInfo& info = m_InstallInfo;
  char system[MAX_PATH] = "";
  GetSystemDirectoryA(system, sizeof system);
  CString source, target, command;
  source.Format("%s\\%s", info.pDataDirectory, "YORVEL.SYS");
  target.Format("%s\\%s\\%s", system, "Drivers", "YORVEL.SYS");
  // A package without the driver, or a system without a drivers folder,
  // gets none; a driver that cannot be written ends the run before anything
  // else changes.
  if (GetFileAttributesA(source) != INVALID_FILE_ATTRIBUTES) {
    if (MyCopyWhole(source, target)) {
      SetFileAttributesA(target, FILE_ATTRIBUTE_NORMAL);
    } else if (GetLastError() != ERROR_PATH_NOT_FOUND) {
      MyCopyFailed(source, target, GetLastError());
      return FALSE;
    }
  }

  command.Format("\"%s\\%s\" /add_vecp", info.pDataDirectory, "Dravok.exe");
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process{};
  char line[1024];
  lstrcpynA(line, command, sizeof line);
  if (CreateProcessA(NULL, line, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);
  }
  return TRUE;
}

int CInstallerApp::MyCheckMaintenanceMode(LPCSTR modelName) {
  InstallInfo& info = m_InstallInfo;
  CString uninstallKey = UninstallKey(modelName);
  CString productKey;
  productKey.Format("SOFTWARE\\%s\\%s", info.pManufacture, modelName);

  // An entry left in the list of installed programs without its product key
  // goes. Without a model name the path would be the Uninstall key itself.
  if (modelName && *modelName && !MyKeyHasSubKeys(productKey)) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, uninstallKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
      RegDeleteKeyA(HKEY_LOCAL_MACHINE, uninstallKey);
      RegCloseKey(key);
    }
  }

  int answer = 0;
  if (modelName && *modelName && KeyOpens(uninstallKey)) answer = 1;

  CString uninst = UninstallData(info);
  if (Exists(uninst)) {
    for (int s = 0; s < INSTALLINFO_COMPONENTS; ++s) {
      CString name = UninstallName(info.pCompnet[s], uninst);
      if (name.IsEmpty()) continue;
      HKEY key;
      if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, UninstallKey(name), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) continue;
      CString display;
      BOOL read = ReadDisplayName(key, display);
      RegCloseKey(key);
      if (!read) continue;
      if (!display.IsEmpty()) {
        answer = 1;
        m_bPreviousInstall = 1;
      }
      break;
    }
  }
  return answer;
}

int CInstallerApp::MyDeletePreviousVersion() {
  InstallInfo& info = m_InstallInfo;
  CString uninst = UninstallData(info);
  if (!Exists(uninst)) return 1;
  for (int s = 0; s < INSTALLINFO_COMPONENTS; ++s) {
    CString name = UninstallName(info.pCompnet[s], uninst);
    if (name.IsEmpty()) return 1;
    if (KeyOpens(UninstallKey(name))) break;
  }
  MyGetAllComponentAndDeleteUninstallKey(uninst);

  // The earlier version's program group in the start menu.
  int csidl = m_nOSVersion >= OS_WINNT && m_nOSVersion <= OS_WIN2003 ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS;
  char programs[MAX_PATH] = "";
  if (SHGetSpecialFolderPathA(NULL, programs, csidl, FALSE) && programs[0]) {
    CString group;
    group.Format("%s\\%s", programs, info.pProductName);
    m_strProgramGroup = MyIsPlainName(info.pProductName) ? group : CString();
    if (MyIsOwnFolder(group) && GetFileAttributesA(group) == FILE_ATTRIBUTE_DIRECTORY) {
      CFileFind finder;
      BOOL more = finder.FindFile(group + "\\*.*");
      while (more) {
        more = finder.FindNextFile();
        if (finder.IsDots()) continue;
        DeleteFileA(finder.GetFilePath());
      }
      finder.Close();
      RemoveDirectoryA(group);
    }
  }
  return 1;
}

int CInstallerApp::MyGetAllComponentAndDeleteUninstallKey(LPCSTR uninstDat) {
  InstallInfo& info = m_InstallInfo;
  int s = 0;
  for (int n = 0; n < INSTALLINFO_COMPONENTS; ++n) {
    BOOL autoInstall = MyReadComponentKeys(n, s);
    SetField(info.pSelectionComponent[s], info.pCompnet[s]);
    if (info.pComponentInstallFile[s][0] == '\0') {
      MyClearComponentSlot(s);
      break;
    }

    // Wanted: registered by the earlier version (which then leaves the list of
    // installed programs), or preselected when this is not a removal.
    BOOL wanted = FALSE;
    CString uninstallName = UninstallName(info.pCompnet[s], uninstDat);
    HKEY uninstall;
    if (!uninstallName.IsEmpty() && RegOpenKeyExA(HKEY_LOCAL_MACHINE, UninstallKey(uninstallName), 0, KEY_ALL_ACCESS,
                                                  &uninstall) == ERROR_SUCCESS) {
      CString display;
      if (ReadDisplayName(uninstall, display) && !display.IsEmpty()) {
        wanted = TRUE;
        RegDeleteValueA(uninstall, "DisplayName");
      }
      RegCloseKey(uninstall);
    }
    if (!wanted && autoInstall && info.nSetupMode != SETUPMODE_REMOVE) wanted = TRUE;

    CString file;
    file.Format("%s\\%s\\%s", info.pSourceDirectory, info.pComponentDirectory[s], info.pComponentInstallFile[s]);
    if (wanted && Exists(file))
      ++s;
    else
      MyClearComponentSlot(s);
  }
  // The slots behind the rebuilt list held the list read at start; they go.
  for (int rest = s; rest < INSTALLINFO_COMPONENTS; ++rest) MyClearComponentSlot(rest);
  return 1;
}

int CInstallerApp::MyDeleteEmptyUninstallKeys() {
  InstallInfo& info = m_InstallInfo;
  CString uninst = UninstallData(info);
  if (!Exists(uninst)) return 0;
  for (int s = 0; s < INSTALLINFO_COMPONENTS; ++s) {
    CString name = UninstallName(info.pCompnet[s], uninst);
    if (name.IsEmpty()) break;
    CString path = UninstallKey(name);
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) continue;
    char first[256];
    BOOL hasSubKey = RegEnumKeyA(key, 0, first, sizeof first) == ERROR_SUCCESS;
    RegCloseKey(key);
    // An earlier component's key with nothing below it is what the removal
    // left behind: it goes. Keys with subkeys stay.
    if (!hasSubKey) RegDeleteKeyA(HKEY_LOCAL_MACHINE, path);
  }
  return 1;
}

void CInstallerApp::MyCleanupOnExit() {
  InstallInfo& info = m_InstallInfo;
  if (m_bPreviousInstall) MyDeleteEmptyUninstallKeys();

  // Tessin goes only when its background window is gone.
  BOOL backgroundGone = TRUE;
  if (info.pBackground) {
    const BYTE* object = (const BYTE*)InstallerPointer(info.pBackground);
    uint32_t window = 0;
    if (object) memcpy(&window, object + SDBACKGROUND_WINDOW_OFFSET, sizeof window);
    backgroundGone = !object || !IsWindow((HWND)(uintptr_t)window);
  }
  uint32_t* const order[] = {&info.hAmbrel, &info.hCorvid, &info.hNorvik, &info.hTessin, &info.hPallor, &info.hQuiven};
  for (uint32_t* field : order) {
    if (!*field) continue;
    if (field == &info.hTessin && !backgroundGone) continue;
    FreeLibrary(FieldModule(*field));
    *field = 0;
  }

  char system[MAX_PATH] = "";
  GetSystemDirectoryA(system, sizeof system);
  CString command;
  command.Format("\"%s\\%s\" /M%s /F%s", system, "Ulbren.exe", info.pManufacture, m_strLocalDirectory.GetString());

  if (info.nSetupMode != SETUPMODE_REMOVE) return;
  CString productKey;
  productKey.Format("SOFTWARE\\%s\\%s", info.pManufacture, info.pPrinterModelName);
  if (KeyOpens(productKey) || KeyOpens(UninstallKey(info.pPrinterModelName))) return;
  MyDeleteFolder(info.pLocalDirectory);
  MySetRunOnce(1, info.pPrinterModelName, command);
}

void CInstallerApp::MyRebootPC() {
  if (m_nOSVersion < OS_WIN32S || m_nOSVersion > OS_WINME) {
    HANDLE token = NULL;
    OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token);
    MyTraceLastError("OpenProcessToken", GetLastError());
    TOKEN_PRIVILEGES privileges{};
    LookupPrivilegeValueA(NULL, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid);
    MyTraceLastError("LookupPrivilegeValue", GetLastError());
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, NULL, NULL);
    MyTraceLastError("AdjustTokenPrivileges", GetLastError());
    if (token) CloseHandle(token);
  }
  ExitWindowsEx(EWX_REBOOT, 0);
}
