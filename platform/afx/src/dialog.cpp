// Dialogs: the modal loop (with each window's PreTranslateMessage, the F1 key
// and the script's steps for tests), modeless creation, the dialog procedure
// that routes messages through the object, and dialog templates read for
// what the dialog manager leaves to the class library (the menu).
#include <cstring>
#include <string>

#include "afxwin.h"

void AfxHookWindowCreate(CWnd* wnd);
void AfxUnhookWindowCreate();
CWnd* AfxAttachCreating(HWND window);

namespace {
// Messages whose answer a dialog procedure returns itself instead of through DWL_MSGRESULT.
bool DirectResult(UINT message) {
  return (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) || message == WM_QUERYDRAGICON ||
         message == WM_INITDIALOG || message == WM_COMPAREITEM || message == WM_VKEYTOITEM || message == WM_CHARTOITEM;
}

HWND TopLevel(HWND h) {
  while (h && (GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) h = GetParent(h);
  return h;
}

// Each permanent window from the message's window up to stop gets the
// message first; TRUE when one of them took it.
BOOL WalkPreTranslate(HWND stop, MSG* msg) {
  for (HWND h = msg->hwnd; h; h = GetParent(h)) {
    CWnd* w = CWnd::FromHandlePermanent(h);
    if (w && w->PreTranslateMessage(msg)) return TRUE;
    if (h == stop) break;
  }
  return FALSE;
}

// Reads a name-or-ordinal field of a template; answers the ordinal or 0.
UINT NameOrOrdinal(const BYTE*& p, CString* name) {
  WORD first;
  memcpy(&first, p, 2);
  if (first == 0) {
    p += 2;
    return 0;
  }
  if (first == 0xFFFF) {
    WORD ordinal;
    memcpy(&ordinal, p + 2, 2);
    p += 4;
    return ordinal;
  }
  CString text;
  for (;;) {
    WORD ch;
    memcpy(&ch, p, 2);
    p += 2;
    if (!ch) break;
    text += (char)(ch < 0x100 ? ch : '?');
  }
  if (name) *name = text;
  return 0;
}
}  // namespace

BOOL AfxGetTemplateInfo(UINT templateId, AfxTemplateInfo* out) {
  HINSTANCE res = AfxGetResourceHandle();
  HRSRC found = FindResourceA(res, MAKEINTRESOURCEA(templateId), RT_DIALOG);
  if (!found) return FALSE;
  DWORD size = SizeofResource(res, found);
  const BYTE* p = static_cast<const BYTE*>(LockResource(LoadResource(res, found)));
  if (!p || size < 18) return FALSE;
  WORD version, signature;
  memcpy(&version, p, 2);
  memcpy(&signature, p + 2, 2);
  bool extended = version == 1 && signature == 0xFFFF;
  AfxTemplateInfo info;
  if (extended) {
    if (size < 26) return FALSE;
    memcpy(&info.style, p + 12, 4);
    p += 18;
  } else {
    memcpy(&info.style, p, 4);
    p += 10;
  }
  short dims[4];
  memcpy(dims, p, 8);
  p += 8;
  info.cx = dims[2];
  info.cy = dims[3];
  info.menuId = NameOrOrdinal(p, &info.menuName);
  NameOrOrdinal(p, nullptr);  // class
  NameOrOrdinal(p, &info.caption);
  *out = info;
  return TRUE;
}

// Fills the dialog's lists from its initialisation data: records of control
// id, message, byte count and the bytes (a text with its terminator), up to
// a zero id. The 16-bit message numbers the records use stand for the
// current ones.
void AfxExecuteDlgInit(HWND dialog, UINT templateId) {
  HINSTANCE res = AfxGetResourceHandle();
  HRSRC found = FindResourceA(res, MAKEINTRESOURCEA(templateId), RT_DLGINIT);
  if (!found) return;
  DWORD size = SizeofResource(res, found);
  const BYTE* p = static_cast<const BYTE*>(LockResource(LoadResource(res, found)));
  if (!p) return;
  const BYTE* end = p + size;
  while (end - p >= 2) {
    WORD id, message;
    memcpy(&id, p, 2);
    if (id == 0 || end - p < 8) break;
    memcpy(&message, p + 2, 2);
    DWORD length;
    memcpy(&length, p + 4, 4);
    p += 8;
    if (length > (DWORD)(end - p)) break;  // a record that runs past the data ends the list
    if (message == 0x0401)
      message = LB_ADDSTRING;
    else if (message == 0x0403)
      message = CB_ADDSTRING;
    std::string text(reinterpret_cast<const char*>(p), length);
    text = text.c_str();  // up to the terminator
    if (message == LB_ADDSTRING || message == CB_ADDSTRING)
      SendDlgItemMessageA(dialog, id, message, 0, (LPARAM)text.c_str());
    p += length;
  }
}

// ---- the dialog procedure --------------------------------------------------------------

INT_PTR CALLBACK AfxDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CDialog* dlg = static_cast<CDialog*>(CWnd::FromHandlePermanent(window));
  if (!dlg) {
    dlg = static_cast<CDialog*>(AfxAttachCreating(window));
    // The dialog manager creates the window before its procedure is known;
    // the object sees its creation at its first message, before the controls exist.
    if (dlg && message != WM_NCDESTROY) {
      CREATESTRUCTA cs{};
      cs.hInstance = AfxGetResourceHandle();
      cs.hwndParent = ::GetParent(window);
      cs.style = (LONG)GetWindowLongA(window, GWL_STYLE);
      cs.dwExStyle = (DWORD)GetWindowLongA(window, GWL_EXSTYLE);
      BOOL savedPass = dlg->m_passOn;
      AfxCallWndProc(dlg, window, WM_CREATE, 0, (LPARAM)&cs);
      dlg->m_passOn = savedPass;
    }
  }
  if (!dlg) return FALSE;
  if (message == WM_INITDIALOG) {
    // The dialog manager leaves the template's menu to the program.
    AfxTemplateInfo info;
    if (!::GetMenu(window) && dlg->m_nIDTemplate && AfxGetTemplateInfo(dlg->m_nIDTemplate, &info)) {
      HMENU menu = NULL;
      if (info.menuId)
        menu = LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(info.menuId));
      else if (!info.menuName.IsEmpty())
        menu = LoadMenuA(AfxGetResourceHandle(), info.menuName);
      if (menu) ::SetMenu(window, menu);
    }
    if (dlg->m_nIDTemplate) AfxExecuteDlgInit(window, dlg->m_nIDTemplate);
  }
  BOOL savedPass = dlg->m_passOn;
  dlg->m_passOn = FALSE;
  dlg->m_handled = FALSE;
  LRESULT r = AfxCallWndProc(dlg, window, message, wParam, lParam);
  // The object may be gone (a dialog deleted at WM_NCDESTROY).
  if (message == WM_NCDESTROY) return FALSE;
  BOOL handled = dlg->m_handled && !dlg->m_passOn;
  dlg->m_passOn = savedPass;
  if (message == WM_INITDIALOG) return r;
  if (!handled) return FALSE;
  if (DirectResult(message)) return r;
  SetWindowLongPtrA(window, DWL_MSGRESULT, r);
  return TRUE;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (message == WM_INITDIALOG) {
    m_handled = TRUE;
    return OnInitDialog();
  }
  m_handled = OnWndMsg(message, wParam, lParam, &r);
  return r;
}

// Inside the dialog procedure the dialog manager's own handling comes after
// the handler: asking for it only marks the message as passed on.
LRESULT CDialog::DefWindowProc(UINT, WPARAM, LPARAM) {
  m_passOn = TRUE;
  return 0;
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
END_MESSAGE_MAP()

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CWnd::OnCommand(wParam, lParam)) return TRUE;
  UINT code = lParam ? HIWORD(wParam) : 0;
  if (code != BN_CLICKED) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: return FALSE;
  }
}

BOOL CDialog::OnCmdMsg(UINT id, UINT code) {
  if (CWnd::OnCmdMsg(id, code)) return TRUE;
  CWinApp* app = AfxGetApp();
  return code == 0 && app && app->OnCmdMsg(id, code);
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (!m_hWnd || (GetStyle() & WS_CHILD)) return FALSE;
  return IsDialogMessageA(m_hWnd, msg);
}

void CDialog::EndDialog(int result) {
  m_nModalResult = result;
  m_ended = TRUE;
  if (!m_inModalLoop && m_hWnd) ::EndDialog(m_hWnd, result);
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  m_nIDTemplate = templateId;
  m_pParentWnd = parent;
  AfxHookWindowCreate(this);
  HWND h = CreateDialogParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(templateId), SafeHwnd(parent), AfxDlgProc,
                              (LPARAM)this);
  AfxUnhookWindowCreate();
  return h != NULL;
}

INT_PTR CDialog::DoModal() {
  HWND owner = SafeHwnd(m_pParentWnd);
  if (!owner) {
    CWnd* main = AfxGetMainWnd();
    if (main && main != this) owner = main->m_hWnd;
  }
  owner = TopLevel(owner);
  if (owner && !IsWindow(owner)) owner = NULL;
  bool disabledOwner = false;
  if (owner && ::IsWindowEnabled(owner)) {
    ::EnableWindow(owner, FALSE);
    disabledOwner = true;
  }
  m_ended = FALSE;
  m_nModalResult = -1;
  m_inModalLoop = TRUE;
  AfxHookWindowCreate(this);
  HWND h = CreateDialogParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_nIDTemplate), owner, AfxDlgProc, (LPARAM)this);
  AfxUnhookWindowCreate();
  INT_PTR result = -1;
  if (h) {
    if (!m_ended) ::ShowWindow(h, SW_SHOWNORMAL);
    for (;;) {
      if (m_ended) {
        result = m_nModalResult;
        break;
      }
      if (!IsWindow(h)) {
        result = m_nModalResult;
        break;
      }
      MSG m;
      if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
          PostQuitMessage((int)m.wParam);
          break;
        }
        // F1 becomes the class library's help key, posted behind the key itself.
        if (m.message == WM_KEYDOWN && m.wParam == VK_F1 && m.hwnd) ::PostMessageA(m.hwnd, WM_KEYF1, 0, 0);
        if (!WalkPreTranslate(h, &m)) {
          TranslateMessage(&m);
          DispatchMessageA(&m);
        }
        continue;
      }
      if (WhUi_RunStep(h)) continue;
      if (!WhUser_Idle()) break;  // nothing can happen any more: -1
    }
  }
  m_inModalLoop = FALSE;
  if (disabledOwner && IsWindow(owner)) ::EnableWindow(owner, TRUE);
  if (h && IsWindow(h)) {
    ::ShowWindow(h, SW_HIDE);
    ::DestroyWindow(h);
  }
  if (m_hWnd) Detach();
  if (owner && IsWindow(owner)) SetActiveWindow(owner);
  return result;
}

// ---- the wait cursor -------------------------------------------------------------------

CWaitCursor::CWaitCursor() : m_previous(SetCursor(LoadCursorA(NULL, IDC_WAIT))) {}
CWaitCursor::~CWaitCursor() { SetCursor(m_previous); }
void CWaitCursor::Restore() { SetCursor(LoadCursorA(NULL, IDC_WAIT)); }
