// A file saved whole or not at all: the new content is written beside the
// file under its aside name and takes the file's place in one step once it
// is complete, so a save that fails or is cut off leaves the file that was
// there.
#pragma once

#include "afxwin.h"

class CFileAside {
 public:
  explicit CFileAside(const char* path);
  // An aside file that did not take the file's place goes.
  ~CFileAside();
  CFileAside(const CFileAside&) = delete;
  CFileAside& operator=(const CFileAside&) = delete;

  // The file's name with ".new" appended.
  const char* AsidePath() const { return m_aside; }
  // Creates the aside file empty for writing (one a cut-off save left is
  // truncated); INVALID_HANDLE_VALUE when it cannot be made.
  HANDLE Create();
  // Puts the aside file in the file's place; FALSE when it could not.
  BOOL Replace();

 private:
  CString m_path, m_aside;
  BOOL m_replaced = FALSE;
};
