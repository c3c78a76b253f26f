// Dialog data exchange: members to controls (UpdateData(FALSE)) and back.
#include <cstdlib>
#include <string>

#include "afxwin.h"

namespace {
// Thrown by a failed validation; caught by UpdateData.
struct ExchangeFailed {};

// Sets a control's text only when it differs, so that showing unchanged
// data neither flickers nor sends change notifications.
void SetTextIfDifferent(HWND h, LPCSTR text) {
  int n = GetWindowTextLengthA(h);
  // Texts of different lengths must differ, so the current text is read only when the lengths
  // match.
  if (n == lstrlenA(text)) {
    std::string current((size_t)n + 1, '\0');
    GetWindowTextA(h, current.data(), n + 1);
    if (lstrcmpA(current.c_str(), text) == 0) return;
  }
  SetWindowTextA(h, text);
}
}  // namespace

HWND CDataExchange::PrepareCtrl(int id) {
  // The control prepared last is what Fail and DDV_MaxChars act on, so a DDV call must follow the
  // DDX call for its control.
  m_lastControl = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
  m_lastEdit = FALSE;
  return m_lastControl;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
  HWND h = PrepareCtrl(id);
  m_lastEdit = TRUE;
  return h;
}

// Focus and selection move only while saving. The throw skips every exchange left in
// DoDataExchange.
void CDataExchange::Fail() {
  if (m_lastControl && m_bSaveAndValidate) {
    ::SetFocus(m_lastControl);
    if (m_lastEdit) ::SendMessageA(m_lastControl, EM_SETSEL, 0, -1);
  }
  throw ExchangeFailed{};
}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  try {
    // Members exchanged before a failure keep the values they were given.
    DoDataExchange(&dx);
  } catch (const ExchangeFailed&) {
    return FALSE;
  }
  return TRUE;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // A control already attached is skipped, so repeated exchanges subclass it only once.
  if (control.m_hWnd) return;
  HWND h = dx->PrepareCtrl(id);
  if (h) control.SubclassWindow(h);
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  HWND h = dx->PrepareEditCtrl(id);
  if (!h) return;
  if (dx->m_bSaveAndValidate) {
    int n = GetWindowTextLengthA(h);
    // GetBuffer(n + 1) leaves room for the text and its terminator; ReleaseBuffer cuts the string
    // at the first NUL.
    LPSTR buffer = value.GetBuffer(n + 1);
    GetWindowTextA(h, buffer, n + 1);
    value.ReleaseBuffer();
  } else {
    SetTextIfDifferent(h, value);
  }
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
  HWND h = dx->PrepareEditCtrl(id);
  if (!h) return;
  if (dx->m_bSaveAndValidate) {
    char text[64] = "";
    GetWindowTextA(h, text, sizeof text);
    char* end = nullptr;
    long v = strtol(text, &end, 10);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    if (!end || end == text || *end) {
      AfxMessageBox("Please enter an integer.", MB_ICONEXCLAMATION);
      // Fail throws, so the member keeps its old value.
      dx->Fail();
    }
    value = (int)v;
  } else {
    char text[32];
    wsprintfA(text, "%d", value);
    SetTextIfDifferent(h, text);
  }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND h = dx->PrepareCtrl(id);
  if (!h) return;
  if (dx->m_bSaveAndValidate)
    value = (int)SendMessageA(h, BM_GETCHECK, 0, 0);
  else
    SendMessageA(h, BM_SETCHECK, (WPARAM)value, 0);
}

// The first radio button of a group: value is the index of the checked one
// (-1 none) among the buttons up to the next WS_GROUP.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
  HWND first = dx->PrepareCtrl(id);
  if (!first) return;
  // Starting at -1 makes a group with no checked button answer -1.
  if (dx->m_bSaveAndValidate) value = -1;
  int index = 0;
  // Siblings are walked in window order. With A, B and C before the next WS_GROUP button and C
  // checked, value becomes 2.
  for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT), ++index) {
    // The first button carries WS_GROUP itself, so that flag is ignored only for it.
    if (h != first && (GetWindowLongA(h, GWL_STYLE) & WS_GROUP)) break;
    if (dx->m_bSaveAndValidate) {
      if (SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      SendMessageA(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  HWND h = dx->PrepareCtrl(id);
  if (!h) return;
  if (dx->m_bSaveAndValidate)
    index = (int)SendMessageA(h, CB_GETCURSEL, 0, 0);
  else
    SendMessageA(h, CB_SETCURSEL, (WPARAM)index, 0);
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int count) {
  if (dx->m_bSaveAndValidate) {
    if (value.GetLength() > count) {
      CString text;
      text.Format("Enter no more than %d characters.", count);
      AfxMessageBox(text, MB_ICONEXCLAMATION);
      dx->Fail();
    }
  } else if (dx->m_lastControl && dx->m_lastEdit) {
    SendMessageA(dx->m_lastControl, EM_LIMITTEXT, (WPARAM)count, 0);
  }
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum) {
  // Loading never checks the range; only saving an out-of-range value fails.
  if (!dx->m_bSaveAndValidate || (value >= minimum && value <= maximum)) return;
  CString text;
  text.Format("Enter an integer between %d and %d.", minimum, maximum);
  AfxMessageBox(text, MB_ICONEXCLAMATION);
  dx->Fail();
}
