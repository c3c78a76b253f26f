// Folder and RunOnce helpers.
#include <string.h>

#include <vector>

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

// ---- copies made beside their targets ------------------------------------------------

namespace {
const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Whether `name` is a staged copy's name of the file named `base`: the base,
// ".new", digits, a dash and digits, without regard to case.
BOOL IsStagedName(LPCSTR name, const CString& base) {
  const int stem = base.GetLength() + 4;
  if ((int)strlen(name) <= stem || lstrcmpiA(CString(name).Left(stem), base + ".new") != 0) return FALSE;
  LPCSTR p = name + stem;
  if (*p < '0' || *p > '9') return FALSE;
  while (*p >= '0' && *p <= '9') ++p;
  if (*p++ != '-' || *p < '0' || *p > '9') return FALSE;
  while (*p >= '0' && *p <= '9') ++p;
  return *p == 0;
}

// Removes the staged copies of `target` that no run holds open: each is
// opened only when no run holds it, and removed while that handle keeps
// others out.
void RemoveEndedCopies(const CString& target) {
  const int cut =
      target.ReverseFind('\\') > target.ReverseFind('/') ? target.ReverseFind('\\') : target.ReverseFind('/');
  const CString folder = cut >= 0 ? target.Left(cut + 1) : CString();
  const CString base = cut >= 0 ? target.Mid(cut + 1) : target;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(target + ".new*", &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsStagedName(found.cFileName, base)) continue;
    const CString staged = folder + found.cFileName;
    HANDLE probe =
        CreateFileA(staged, GENERIC_READ, FILE_SHARE_DELETE, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (probe == INVALID_HANDLE_VALUE) continue;
    SetFileAttributesA(staged, FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(staged);
    CloseHandle(probe);
  } while (FindNextFileA(find, &found));
  FindClose(find);
}

// Copies the whole of `source` into the open file `into`, on disk; FALSE
// with the last error set.
BOOL CopyInto(LPCSTR source, HANDLE into) {
  HANDLE from = CreateFileA(source, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (from == INVALID_HANDLE_VALUE) return FALSE;
  std::vector<char> buffer(65536);
  BOOL ok = TRUE;
  for (;;) {
    DWORD got = 0, put = 0;
    if (!ReadFile(from, buffer.data(), (DWORD)buffer.size(), &got, NULL)) {
      ok = FALSE;
      break;
    }
    if (got == 0) break;
    if (!WriteFile(into, buffer.data(), got, &put, NULL) || put != got) {
      if (GetLastError() == 0) SetLastError(ERROR_WRITE_FAULT);
      ok = FALSE;
      break;
    }
  }
  const DWORD error = GetLastError();
  CloseHandle(from);
  if (ok) return FlushFileBuffers(into);
  SetLastError(error);
  return FALSE;
}
}  // namespace

CStagedCopy::CStagedCopy(CStagedCopy&& other) noexcept : m_path(other.m_path), m_hold(other.m_hold) {
  other.m_path.Empty();
  other.m_hold = INVALID_HANDLE_VALUE;
}

BOOL CStagedCopy::Make(LPCSTR source, LPCSTR target) {
  static unsigned s_count = 0;
  Drop();
  RemoveEndedCopies(target);
  // A name an ended run of an earlier process with this id left is passed by.
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[40];
    wsprintfA(suffix, ".new%lu-%u", (unsigned long)GetCurrentProcessId(), s_count++);
    const CString staged = CString(target) + suffix;
    HANDLE file = CreateFileA(staged, GENERIC_WRITE, kShareAll, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return FALSE;
    }
    m_path = staged;
    m_hold = CreateFileA(staged, GENERIC_READ, kShareAll, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    BOOL copied = m_hold != INVALID_HANDLE_VALUE && CopyInto(source, file);
    DWORD error = GetLastError();
    if (!CloseHandle(file) && copied) {
      copied = FALSE;
      error = GetLastError();
    }
    if (!copied) {
      Drop();
      SetLastError(error);
    }
    return copied;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return FALSE;
}

BOOL CStagedCopy::PutInPlace(LPCSTR place) {
  if (m_path.IsEmpty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // The hold ends after the move: until the copy has the target's name, no
  // other run takes it for an ended one.
  const BOOL moved = MoveFileExA(m_path, place, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  const DWORD error = GetLastError();
  if (moved) m_path.Empty();
  Drop();
  SetLastError(error);
  return moved;
}

void CStagedCopy::Drop() {
  if (!m_path.IsEmpty()) {
    SetFileAttributesA(m_path, FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(m_path);
    m_path.Empty();
  }
  if (m_hold != INVALID_HANDLE_VALUE) CloseHandle(m_hold);
  m_hold = INVALID_HANDLE_VALUE;
}
