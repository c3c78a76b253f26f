// Operating-system detection: the code of the running Windows version.
#include <string.h>

#include "installer_app.h"

namespace {
// The words are indexed by operating-system code, so their order must follow the OS_ enum. Index 0
// is "" for OS_UNKNOWN.
const char* const kWords[] = {"",           "WINDOWS_32S",  "WINDOWS_95",  "WINDOWS_95OSR2",
                              "WINDOWS_98", "WINDOWS_98SE", "WINDOWS_ME",  "WINDOWS_NT",
                              "WINDOWS_2K", "WINDOWS_XP",   "WINDOWS_2003"};
}

LPCSTR OSWord(int code) { return code > 0 && code <= OS_WIN2003 ? kWords[code] : ""; }

// The larger record is tried first. If the call rejects that size, the plain record is asked for
// instead. Only when both fail is the code 0 and the result 0.
int CInstallerApp::MyGetOSVersion() {
  OSVERSIONINFOEXA version{};
  version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
  static_assert(sizeof(OSVERSIONINFOEXA) == 156 && sizeof(OSVERSIONINFOA) == 148, "version records");
  if (!GetVersionExA((LPOSVERSIONINFOA)&version)) {
    version = OSVERSIONINFOEXA{};
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!GetVersionExA((LPOSVERSIONINFOA)&version)) {
      m_nOSVersion = OS_UNKNOWN;
      return 0;
    }
  }
  // The last byte is forced to zero so that the service-pack text is terminated before it is
  // compared.
  version.szCSDVersion[sizeof version.szCSDVersion - 1] = '\0';
  CharUpperA(version.szCSDVersion);
  LPCSTR csd = version.szCSDVersion;

  switch (version.dwPlatformId) {
    case VER_PLATFORM_WIN32s: m_nOSVersion = OS_WIN32S; return 0;
    case VER_PLATFORM_WIN32_NT:
      // Any major version above 4 is sorted by minor alone: minor 0 is OS_WIN2K, minor 1 is
      // OS_WINXP, and every other minor is OS_WIN2003.
      if (version.dwMajorVersion <= 4)
        m_nOSVersion = OS_WINNT;
      else if (version.dwMinorVersion == 0)
        m_nOSVersion = OS_WIN2K;
      else if (version.dwMinorVersion == 1)
        m_nOSVersion = OS_WINXP;
      else
        m_nOSVersion = OS_WIN2003;
      break;
    case VER_PLATFORM_WIN32_WINDOWS:
      if (version.dwMinorVersion == 0) {
        // The whole service-pack text counts: "C" and anything but exactly "B" are OSR2.
        m_nOSVersion = lstrcmpiA(csd, "C") == 0 ? OS_WIN95OSR2 : lstrcmpiA(csd, "B") == 0 ? OS_WIN95 : OS_WIN95OSR2;
      } else if (version.dwMinorVersion == 10) {
        m_nOSVersion = lstrcmpiA(csd, "A") == 0 ? OS_WIN98SE : OS_WIN98;
        // A 4.10 system whose registry VersionNumber has "90" in its middle part counts as ME.
        if (MyGetOSVersionBugFix() == 1) m_nOSVersion = OS_WINME;
      } else if (version.dwMinorVersion == 90) {
        m_nOSVersion = OS_WINME;
      } else {
        m_nOSVersion = OS_WIN98;
      }
      break;
    // With an unknown platform, m_nOSVersion keeps its value and 1 is returned.
    default: break;
  }
  return 1;
}

int CInstallerApp::MyGetOSVersionBugFix() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0, KEY_ALL_ACCESS, &key) !=
      ERROR_SUCCESS)
    return 0;
  // The buffer is one byte larger than the size passed, so a value that fills all 256 bytes
  // without a zero still gets one at 821.
  char value[257] = "";
  DWORD size = 256, type = 0;
  LONG rc = RegQueryValueExA(key, "VersionNumber", NULL, &type, (LPBYTE)value, &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return 0;
  value[256] = '\0';
  const char* dot1 = strchr(value, '.');
  if (!dot1) return 0;
  const char* dot2 = strchr(dot1 + 1, '.');
  if (!dot2) return 0;
  // The middle part lies between the first two dots. "4.90.3000" gives "90", which means 1, while
  // "4.10.2222" gives "10", which means 0.
  CString middle(dot1 + 1, (int)(dot2 - dot1 - 1));
  return middle.Find("90") >= 0 ? 1 : 0;
}

int CInstallerApp::MyReadOSDirectory() {
  if (m_nOSVersion == OS_UNKNOWN) {
    MessageBoxA(NULL, "non Windows Version", NULL, MB_OK);
    return 0;
  }
  char folder[256] = "";
  // The folder comes from the [START] key named by the OS word. A missing key leaves pOSDirectory
  // empty.
  GetPrivateProfileStringA("START", OSWord(m_nOSVersion), "", folder, sizeof folder, m_strSetupDat);
  SetField(m_InstallInfo.pOSDirectory, folder);
  return 1;
}
