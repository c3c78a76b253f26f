// The Open and Save As dialogs behind one object.
#include <cstring>

#include "afxdlgs.h"

CFileDialog::CFileDialog(BOOL openDialog, LPCSTR defaultExt, LPCSTR fileName, DWORD flags, LPCSTR filter, CWnd* parent)
    : m_open(openDialog), m_defaultExt(defaultExt) {
  m_pParentWnd = parent;
  // lstrcpynA truncates to the buffer and always ends with a zero, so a long name is cut short
  // rather than overrunning.
  if (fileName) lstrcpynA(m_fileName, fileName, sizeof m_fileName);
  if (filter) {
    // '|' separates the parts; the list ends with two zeros.
    m_filter = filter;
    // Example: "Text (*.txt)|*.txt||" becomes the pairs "Text (*.txt)", "*.txt" separated by
    // zeros; the pushed zero and the string's own terminator make the closing double zero.
    for (char& c : m_filter)
      if (c == '|') c = '\0';
    m_filter.push_back('\0');
  }
  m_ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  m_ofn.hInstance = AfxGetInstanceHandle();
  m_ofn.lpstrFile = m_fileName;
  m_ofn.nMaxFile = sizeof m_fileName;
  m_ofn.lpstrFileTitle = m_title;
  m_ofn.nMaxFileTitle = sizeof m_title;
  m_ofn.Flags = flags | OFN_EXPLORER;
  m_ofn.lpstrDefExt = m_defaultExt.IsEmpty() ? nullptr : m_defaultExt.GetString();
}

INT_PTR CFileDialog::DoModal() {
  // Taken from m_filter at each call, so the pointer is to the string as it is now.
  m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.c_str();
  HWND owner = SafeHwnd(m_pParentWnd);
  // Without a parent window the dialog is owned by the main window, if there is one.
  if (!owner && AfxGetMainWnd()) owner = AfxGetMainWnd()->m_hWnd;
  m_ofn.hwndOwner = owner;
  BOOL ok = m_open ? GetOpenFileNameA(&m_ofn) : GetSaveFileNameA(&m_ofn);
  return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetFileName() const {
  CString path(m_fileName);
  int slash = path.ReverseFind('\\');
  // ReverseFind gives -1 when there is no backslash, so Mid(0) returns the whole path;
  // "C:\DATA\A.TXT" gives "A.TXT".
  return path.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  // "A.TXT" gives "TXT"; a name without a dot has no extension.
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  return dot < 0 ? name : name.Left(dot);
}
