#include "file_aside.h"

CFileAside::CFileAside(const char* path) : m_path(path ? path : ""), m_aside(m_path + ".new") {}

CFileAside::~CFileAside() {
  if (!m_replaced && !m_path.IsEmpty()) DeleteFileA(m_aside);
}

HANDLE CFileAside::Create() {
  if (m_path.IsEmpty()) return INVALID_HANDLE_VALUE;
  return CreateFileA(m_aside, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
}

BOOL CFileAside::Replace() {
  m_replaced = MoveFileExA(m_aside, m_path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  return m_replaced;
}
