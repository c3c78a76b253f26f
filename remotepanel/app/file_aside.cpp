#include "file_aside.h"

#include <string.h>

namespace {
const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Whether `name` is an aside file's name of the file named `base`: the
// base, ".new", digits, a dash and digits, without regard to case.
bool IsAsideName(const char* name, const CString& base) {
  const int stem = base.GetLength() + 4;
  if ((int)strlen(name) <= stem || lstrcmpiA(CString(name).Left(stem), base + ".new") != 0) return false;
  const char* p = name + stem;
  if (*p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') ++p;
  if (*p++ != '-' || *p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') ++p;
  return *p == 0;
}
}  // namespace

CFileAside::CFileAside(const char* path) : m_path(path ? path : "") {}

CFileAside::~CFileAside() {
  if (m_hold != INVALID_HANDLE_VALUE) CloseHandle(m_hold);
  if (!m_replaced && !m_aside.IsEmpty()) DeleteFileA(m_aside);
}

void CFileAside::RemoveEndedAsides() const {
  const int cut =
      m_path.ReverseFind('\\') > m_path.ReverseFind('/') ? m_path.ReverseFind('\\') : m_path.ReverseFind('/');
  const CString folder = cut >= 0 ? m_path.Left(cut + 1) : CString();
  const CString base = cut >= 0 ? m_path.Mid(cut + 1) : m_path;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(m_path + ".new*", &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsAsideName(found.cFileName, base)) continue;
    const CString aside = folder + found.cFileName;
    // Opened only when no save holds it (every save holds its own open for
    // reading), and removed while this handle keeps others out.
    HANDLE probe =
        CreateFileA(aside, GENERIC_READ, FILE_SHARE_DELETE, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (probe == INVALID_HANDLE_VALUE) continue;
    DeleteFileA(aside);
    CloseHandle(probe);
  } while (FindNextFileA(find, &found));
  FindClose(find);
}

HANDLE CFileAside::Create() {
  static unsigned s_count = 0;
  if (m_path.IsEmpty() || !m_aside.IsEmpty()) return INVALID_HANDLE_VALUE;
  RemoveEndedAsides();
  // A name an ended save of an earlier process with this id left is passed by.
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[40];
    wsprintfA(suffix, ".new%lu-%u", (unsigned long)GetCurrentProcessId(), s_count++);
    const CString aside = m_path + suffix;
    HANDLE file = CreateFileA(aside, GENERIC_WRITE, kShareAll, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return INVALID_HANDLE_VALUE;
    }
    m_aside = aside;
    m_hold = CreateFileA(aside, GENERIC_READ, kShareAll, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (m_hold == INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return INVALID_HANDLE_VALUE;  // the aside file goes with this object
    }
    return file;
  }
  return INVALID_HANDLE_VALUE;
}

BOOL CFileAside::Replace() {
  if (m_aside.IsEmpty()) return FALSE;
  m_replaced = MoveFileExA(m_aside, m_path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  return m_replaced;
}
