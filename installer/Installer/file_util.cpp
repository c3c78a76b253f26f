// Folder and RunOnce helpers.
#include <string.h>

#include "installer_app.h"

namespace {
void EmptyTree(const CString& folder) {
  CFileFind finder;
  BOOL more = finder.FindFile(folder + "\\*.*");
  while (more) {
    more = finder.FindNextFile();
    if (finder.IsDots()) continue;
    CString path = finder.GetFilePath();
    if (finder.IsDirectory()) {
      EmptyTree(path);
      RemoveDirectoryA(path);
    }
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) {
      SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(path);
    }
  }
}
}  // namespace

BOOL MyIsPlainName(LPCSTR name) {
  if (!name) return FALSE;
  CString text = name;
  text.TrimLeft();
  text.TrimRight();
  if (text.IsEmpty() || text == "." || text == "..") return FALSE;
  return strpbrk(name, "\\/:") == NULL;
}

BOOL MyIsFolderBelow(LPCSTR name) {
  if (!name || *name == '\\' || *name == '/' || strchr(name, ':')) return FALSE;
  BOOL named = FALSE;
  for (LPCSTR part = name; *part;) {
    size_t length = strcspn(part, "\\/");
    // A part of dots and blanks alone names no folder of its own: one dot is
    // the folder itself; two or more step up (the system drops a name's
    // trailing dots and blanks, so ". ." and "..." are ".." too).
    size_t dots = 0, other = 0;
    for (size_t i = 0; i < length; ++i) {
      if (part[i] == '.')
        ++dots;
      else if (part[i] != ' ')
        ++other;
    }
    if (other > 0)
      named = TRUE;
    else if (dots > 1)
      return FALSE;
    part += length;
    if (*part) ++part;
  }
  return named;
}

BOOL CInstallerApp::MyIsLocalFolderBelowSystem() const {
  return MyIsFolderBelow(m_InstallInfo.pManufacture) && MyIsFolderBelow(m_strLocalDirectory);
}

BOOL CInstallerApp::MyIsOwnFolder(LPCSTR folder) const {
  if (!folder || !*folder) return FALSE;
  if (lstrcmpiA(folder, m_InstallInfo.pLocalDirectory) == 0) return MyIsLocalFolderBelowSystem();
  return !m_strProgramGroup.IsEmpty() && lstrcmpiA(folder, m_strProgramGroup) == 0;
}

int CInstallerApp::MyDeleteFolder(LPCSTR folder) {
  // Only the package's own local folder or program group is ever emptied;
  // a folder named from incomplete setup data could be one of the system's.
  if (!MyIsOwnFolder(folder)) return 0;
  EmptyTree(folder);
  return 0;
}

int CInstallerApp::MySetRunOnce(int set, LPCSTR valueName, LPCSTR commandLine) {
  // An empty name would be the key's default value, which is no entry of ours.
  if (!valueName || !*valueName) return 1;
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0, KEY_ALL_ACCESS,
                    &key) != ERROR_SUCCESS)
    return 1;
  RegDeleteValueA(key, valueName);
  if (set) {
    char buffer[256];
    lstrcpynA(buffer, commandLine ? commandLine : "", sizeof buffer);
    RegSetValueExA(key, valueName, 0, REG_SZ, (const BYTE*)buffer, (DWORD)strlen(buffer) + 1);
  }
  RegCloseKey(key);
  return 1;
}
