#include <string.h>

#include "afxwin.h"

BOOL CFileFind::FindFile(LPCSTR pattern) {
  Close();
  CString path = pattern && *pattern ? CString(pattern) : CString("*.*");
  int slash = path.ReverseFind('\\');
  int colon = path.ReverseFind(':');
  // The later of the last backslash and the last colon marks the folder, so "C:*.TXT" keeps "C:"
  // as the root.
  int cut = slash > colon ? slash : colon;
  // The folder part, ending in its separator ("C:\DATA\"), or empty for a bare pattern.
  m_root = cut >= 0 ? path.Left(cut + 1) : CString();
  m_find = FindFirstFileA(path, &m_next);
  if (m_find == INVALID_HANDLE_VALUE) return FALSE;
  m_haveNext = TRUE;
  return TRUE;
}

BOOL CFileFind::FindNextFile() {
  if (!m_haveNext) return FALSE;
  m_current = m_next;
  m_haveCurrent = TRUE;
  // FALSE here means the match just moved into m_current was the last one.
  m_haveNext = FindNextFileA(m_find, &m_next);
  return m_haveNext;
}

void CFileFind::Close() {
  if (m_find != INVALID_HANDLE_VALUE) FindClose(m_find);
  m_find = INVALID_HANDLE_VALUE;
  m_haveNext = m_haveCurrent = FALSE;
  m_current = WIN32_FIND_DATAA{};
}

CString CFileFind::GetFileName() const { return m_haveCurrent ? CString(m_current.cFileName) : CString(); }

CString CFileFind::GetFilePath() const {
  if (!m_haveCurrent) return CString();
  // The root kept by FindFile plus the name, e.g. "C:\DATA\" + "A.TXT".
  return m_root + m_current.cFileName;
}

CString CFileFind::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  return dot >= 0 ? name.Left(dot) : name;
}

BOOL CFileFind::IsDots() const {
  return m_haveCurrent && IsDirectory() &&
         (strcmp(m_current.cFileName, ".") == 0 || strcmp(m_current.cFileName, "..") == 0);
}
