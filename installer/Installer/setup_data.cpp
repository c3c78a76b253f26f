// Setup data: SETUP.DAT, the language choice and the component list.
#include <stdlib.h>
#include <string.h>

#include "installer_app.h"
#include "MyUtility/my_utility.h"

namespace {
// Both the fixed size of ReadValue's buffer and the default count it passes to
// GetPrivateProfileStringA; a caller's size must not exceed it.
const DWORD kValue = 256;

// A missing section or key gives "" because the default is empty, and longer values are cut to fit
// size, so passing 10 keeps short numeric reads short.
CString ReadValue(LPCSTR section, LPCSTR key, LPCSTR file, DWORD size = kValue) {
  char buffer[kValue] = "";
  GetPrivateProfileStringA(section, key, "", buffer, size, file);
  return CString(buffer);
}

// Any entry with attributes counts, so a folder also passes.
BOOL FileExists(LPCSTR path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// Language codes by primary language identifier 0x01-0x2D; 0x04 and 0x16 depend on the sublanguage.
const char* const kLanguageCodes[] = {"EN", "AB", "BG", "CA", "CP", "CZ", "DN", "GR", "EL", "EN", "SP", "FI",
                                      "FN", "HB", "HU", "IS", "IT", "JP", "KR", "DT", "NR", "PO", "BP", "EN",
                                      "RO", "RU", "HR", "SK", "SQ", "SW", "TI", "TK", "UR", "IN", "UK", "BE",
                                      "SL", "ET", "LV", "LT", "EN", "FA", "VI", "HY", "AZ", "EU"};

// Index by primary language: 0x0807 gives primary 0x07, so kLanguageCodes[7], "GR"; 0x0804 gives
// primary 0x04, sub 2, so "CP", and 0x0404 gives sub 1, so "CT". Primary 0, or 0x2E and above (the
// table has 46 entries), gives "EN".
CString LanguageCode(LANGID id) {
  WORD primary = PRIMARYLANGID(id);
  WORD sub = SUBLANGID(id);
  if (primary == 0x04) return sub == 1 ? "CT" : "CP";
  if (primary == 0x16) return sub == 2 ? "PT" : "BP";
  if (primary >= 1 && primary < sizeof kLanguageCodes / sizeof kLanguageCodes[0]) return kLanguageCodes[primary];
  return "EN";
}

// Full path of the entry of folder named name (compared without regard to case), or "".
CString FindEntry(LPCSTR folder, LPCSTR name) {
  CFileFind finder;
  CString found;
  BOOL more = finder.FindFile(CString(folder) + "\\*.*");
  while (more) {
    // FindNextFile returns FALSE on the last entry but still loads it, so the entry is tested
    // after the call and the loop ends only afterwards.
    more = finder.FindNextFile();
    if (finder.IsDots()) continue;
    // No break: the path of the last match in enumeration order is kept.
    if (lstrcmpiA(finder.GetFileName(), name) == 0) found = finder.GetFilePath();
  }
  return found;
}
}  // namespace

// Turns the two characters backslash-n into real line breaks, so "A\nB" in the file becomes two
// lines.
CString CInstallerApp::MyGetProfileString(LPCSTR section, LPCSTR key, LPCSTR file) {
  CString value = ReadValue(section, key, file);
  value.Replace("\\n", "\n");
  return value;
}

void CInstallerApp::MyReadSetupInfo() {
  InstallInfo& info = m_InstallInfo;

  // 1. The program's own file name, "%s.EXE" upper case.
  CString exeName;
  // Upper-cased so the search in the upper-cased command line below ignores case.
  exeName.Format("%s.EXE", m_pszExeName ? m_pszExeName : "");
  exeName.MakeUpper();
  SetField(info.pExeName, exeName);

  // 2. The source folder from the command line.
  CString line = GetCommandLineA() ? GetCommandLineA() : "";
  CString source;
  line.MakeUpper();
  // Example: `"C:\SETUP\INSTALL.EXE"` finds the name at 10, so Mid(1, 8) gives C:\SETUP; unquoted
  // it is at 9, so Left(8) gives the same. A name that is missing, first, or only after the quote
  // leaves no folder, so the current one is used.
  int at = line.IsEmpty() ? -1 : line.Find(exeName);
  if (at <= 0 || (at == 1 && line[0] == '"')) {
    char current[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof current, current);
    source = current;
  } else if (line[0] == '"') {
    source = line.Mid(1, at - 2);
  } else {
    source = line.Left(at - 1);
  }
  SetField(info.pSourceDirectory, source);

  // 3. and 4.
  SetCurrentDirectoryA(info.pSourceDirectory);
  m_strSetupDat.Format("%s\\%s", info.pSourceDirectory, "SETUP.DAT");
  SetField(info.pSetupDataFile, m_strSetupDat);

  // 5. The START keys.
  LPCSTR dat = m_strSetupDat;
  SetField(info.pManufacture, ReadValue("START", "MANUFACTURE", dat));
  SetField(info.pPrinterModelName, ReadValue("START", "PRINTER_MODEL_NAME", dat));
  SetField(info.pPrinterMdlValue, ReadValue("START", "PRINTER_MDL_VALUE", dat));
  SetField(info.pPrinterVidPidValue, ReadValue("START", "PRINTER_VIDPID_VALUE", dat));
  CString port = ReadValue("START", "DEFAULT_PORT", dat);
  SetField(info.pDefaultPort, port.IsEmpty() ? CString("FILE:") : port);
  // This default is the fallback language MySelectLanguage uses when no Lang file matches the
  // detected or stored code.
  SetField(info.pLanguage, ReadValue("START", "DEFAULT_LANGUAGE", dat));
  m_strLocalDirectory = ReadValue("START", "LOCAL_DIRECTORY", dat);
  // Without LOCAL_DIRECTORY the printer's MDL value names the local folder.
  if (m_strLocalDirectory.IsEmpty()) m_strLocalDirectory = info.pPrinterMdlValue;

  // 6. and 7.
  CString data;
  data.Format("%s\\%s", info.pSourceDirectory, "DATA");
  SetField(info.pDataDirectory, data);
  // MySelectLanguage builds its registry key from pManufacture and pPrinterModelName, so step 5
  // must come first.
  MySelectLanguage(m_strSetupDat, data);

  // 8. The local folder below the first two levels of the system folder.
  char system[MAX_PATH] = "";
  GetSystemDirectoryA(system, sizeof system);
  CString sys = system;
  int first = sys.Find('\\');
  // Example: C:\WINDOWS\SYSTEM32 has its first backslash at 2, and the search from 4 finds 10, so
  // top is C:\WINDOWS. With no second backslash the whole path is used.
  int second = first >= 0 ? sys.Find('\\', first + 2) : -1;
  CString top = second >= 0 ? sys.Left(second) : sys;
  CString local;
  local.Format("%s\\%s\\%s", top.GetString(), info.pManufacture, m_strLocalDirectory.GetString());
  SetField(info.pLocalDirectory, local);

  // 9. to 12.
  MyReadOSDirectory();
  MyReadComponentList();
  CString product = ReadValue("START", "PRODUCT_NAME", dat);
  SetField(info.pProductName, product.IsEmpty() ? CString(info.pPrinterModelName) : product);
  CString pnp;
  // Manufacturer and MDL value joined with spaces as underscores: "AB" and "C D" give "ABC_D".
  pnp.Format("%s%s", info.pManufacture, info.pPrinterMdlValue);
  pnp.Replace(' ', '_');
  SetField(info.pPnPKey, pnp);
}

// The system language picks pSystemLanguageFile; a Language value under the product key overrides
// the code for pLanguageFile. Both an unknown language ID and success return 0.
int CInstallerApp::MySelectLanguage(LPCSTR setupDat, LPCSTR dataDirectory) {
  InstallInfo& info = m_InstallInfo;
  LANGID id = GetSystemDefaultLangID();
  if (id == 0) return 0;
  CString code = LanguageCode(id);

  CString name;
  name.Format("Lang_%s.Dat", code.GetString());
  CString systemFile = FindEntry(dataDirectory, name);
  if (!systemFile.IsEmpty()) SetField(info.pSystemLanguageFile, systemFile);

  CString productKey;
  productKey.Format("SOFTWARE\\%s\\%s", info.pManufacture, info.pPrinterModelName);
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, productKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    char value[256] = "";
    DWORD size = sizeof value, type = 0;
    if (RegQueryValueExA(key, "Language", NULL, &type, (LPBYTE)value, &size) == ERROR_SUCCESS) {
      // The stored string may lack its terminator, so the last byte is forced to end it.
      value[sizeof value - 1] = '\0';
      code = value;
    }
    RegCloseKey(key);
  }

  name.Format("Lang_%s.Dat", code.GetString());
  CString languageFile = FindEntry(dataDirectory, name);
  if (!languageFile.IsEmpty()) {
    SetField(info.pLanguageFile, languageFile);
    SetField(info.pLanguage, code);
    SetField(info.pLanguageDirectory, ReadValue("LANGUAGE_DIRECTORY", code, setupDat));
  } else {
    CString fallback;
    // Built from DEFAULT_LANGUAGE without checking that the file exists.
    fallback.Format("%s\\Lang_%s.Dat", dataDirectory, info.pLanguage);
    SetField(info.pLanguageFile, fallback);
    SetField(info.pLanguageDirectory, ReadValue("LANGUAGE_DIRECTORY", info.pLanguage, setupDat));
  }
  // With no file for the system language, it shares the chosen language file.
  if (systemFile.IsEmpty()) SetField(info.pSystemLanguageFile, info.pLanguageFile);
  return 0;
}

// bIndependentOSVersion is left as it was; only the strings are emptied and bMultiLanguage is set
// to 1.
void CInstallerApp::MyClearComponentSlot(int slot) {
  InstallInfo& info = m_InstallInfo;
  info.pCompnet[slot][0] = '\0';
  info.pSelectionComponent[slot][0] = '\0';
  info.pComponentInstallFile[slot][0] = '\0';
  info.pComponentDirectory[slot][0] = '\0';
  info.bMultiLanguage[slot] = 1;
}

// Reads component n of the [START] section of the setup data into slot s and
// makes its folder; answers whether it installs without being chosen.
BOOL CInstallerApp::MyReadComponentKeys(int n, int s) {
  InstallInfo& info = m_InstallInfo;
  LPCSTR dat = m_strSetupDat;
  CString key;
  info.bMultiLanguage[s] = 1;
  key.Format("ROOT_COMPONENT_%d", n);
  SetField(info.pCompnet[s], ReadValue("START", key, dat));
  key.Format("ROOT_COMPONENT_%d_AUTO_INSTALL", n);
  BOOL autoInstall = atoi(ReadValue("START", key, dat, 10)) != 0;
  key.Format("ROOT_COMPONENT_%d_INSTALLFILE", n);
  SetField(info.pComponentInstallFile[s], ReadValue("START", key, dat));
  key.Format("ROOT_COMPONENT_%d_DIRECTORY", n);
  SetField(info.pComponentDirectory[s], ReadValue("START", key, dat));
  key.Format("ROOT_COMPONENT_%d_SUPPORT_MULTI_LANGUAGE", n);
  // Only exactly 1 counts; missing or other values mean the component's folder gets a language
  // level.
  info.bMultiLanguage[s] = atoi(ReadValue("START", key, dat)) == 1;
  key.Format("ROOT_COMPONENT_%d_INDEPENDENT_OS_VERSION", n);
  info.bIndependentOSVersion[s] = atoi(ReadValue("START", key, dat, 10)) == 1;
  // Rewrites pComponentDirectory in place from both flags, so it must follow their reads and run
  // once per slot.
  MyMakeComponentDirectory(s);
  return autoInstall;
}

// s counts kept components and k counts preselected names. A dropped component leaves s unchanged,
// so the next one reuses the slot. The first component without an install file ends the list. The
// result is always 1.
int CInstallerApp::MyReadComponentList() {
  InstallInfo& info = m_InstallInfo;
  int s = 0, k = 0;
  for (int n = 0; n < INSTALLINFO_COMPONENTS; ++n) {
    // A preselected component's name is taken as read, before its file and
    // system are checked; clearing slot s below also clears the selection
    // entry of that index.
    if (MyReadComponentKeys(n, s)) SetField(info.pSelectionComponent[k++], info.pCompnet[s]);
    if (info.pComponentInstallFile[s][0] == '\0') {
      MyClearComponentSlot(s);
      break;
    }
    CString file;
    file.Format("%s\\%s\\%s", info.pSourceDirectory, info.pComponentDirectory[s], info.pComponentInstallFile[s]);
    if (!FileExists(file)) {
      MyClearComponentSlot(s);
      continue;
    }
    // A rejected component is not counted, so its slot is overwritten next.
    if (MyCheckComponentOS(s) != 1) continue;
    ++s;
  }
  return 1;
}

// With folder Drv, language L and system O: neither flag gives Drv\L\O, multi-language only gives
// Drv\O, OS-independent only gives Drv\L, and both give Drv.
void CInstallerApp::MyMakeComponentDirectory(int slot) {
  InstallInfo& info = m_InstallInfo;
  CString folder;
  LPCSTR d = info.pComponentDirectory[slot];
  if (!info.bIndependentOSVersion[slot] && !info.bMultiLanguage[slot])
    folder.Format("%s\\%s\\%s", d, info.pLanguageDirectory, info.pOSDirectory);
  else if (!info.bIndependentOSVersion[slot])
    folder.Format("%s\\%s", d, info.pOSDirectory);
  else if (!info.bMultiLanguage[slot])
    folder.Format("%s\\%s", d, info.pLanguageDirectory);
  else
    folder.Format("%s", d);
  SetField(info.pComponentDirectory[slot], folder);
}

int CInstallerApp::MyCheckComponentOS(int slot) {
  InstallInfo& info = m_InstallInfo;
  CString installFile = info.pComponentInstallFile[slot];
  installFile.MakeUpper();
  CString kvos;
  kvos.Format("%s\\%s\\%s", info.pSourceDirectory, info.pComponentDirectory[slot], "KVOS.DAT");
  // Only install files containing .EXE (in any case) whose folder holds KVOS.DAT are checked; all
  // others pass with 1.
  if (installFile.Find(".EXE") < 0 || !FileExists(kvos)) return 1;
  if (m_nOSVersion == OS_UNKNOWN) {
    MessageBoxA(NULL, "non Windows Version", NULL, MB_OK);
    return 0;
  }
  // The [SUPPORT_OS] value for this system must be exactly 1 to pass.
  if (atoi(ReadValue("SUPPORT_OS", OSWord(m_nOSVersion), kvos, 10)) == 1) return 1;
  MyClearComponentSlot(slot);
  return 0;
}
