// A file saved whole or not at all: the new content is written beside the
// file under an aside name of this save's own and takes the file's place in
// one step once it is complete, so a save that fails or is cut off leaves
// the file that was there, and two saves of one file at once (two panels)
// each write their own aside file: the file ends as one whole version, the
// one that took its place last.
//
// A save holds its aside file open from its making to its end, so that the
// next save of the file can tell the aside files of saves that ended
// without taking the file's place (a killed panel) from those still at
// work: one that no save holds open is removed.
#pragma once

#include "afxwin.h"

class CFileAside {
 public:
  explicit CFileAside(const char* path);
  // An aside file that did not take the file's place goes.
  ~CFileAside();
  CFileAside(const CFileAside&) = delete;
  CFileAside& operator=(const CFileAside&) = delete;

  // The aside file's name: the file's name with ".new", the process id, a
  // dash and a count appended ("panel.stf.new1234-0"); empty before Create.
  const char* AsidePath() const { return m_aside; }
  // Removes the aside files that ended saves of the file left, then creates
  // this save's aside file empty for writing (shared for reading, writing
  // and deleting); INVALID_HANDLE_VALUE when it cannot be made.
  HANDLE Create();
  // Puts the aside file in the file's place; FALSE when it could not.
  BOOL Replace();

 private:
  void RemoveEndedAsides() const;

  CString m_path, m_aside;
  // The aside file held open for reading while the save lives: its mark.
  HANDLE m_hold = INVALID_HANDLE_VALUE;
  BOOL m_replaced = FALSE;
};
