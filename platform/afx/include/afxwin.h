// The class-library subset over winhost: application object and its run,
// message maps, windows and their wrappers, device contexts, modal dialogs
// with data exchange, the standard controls, message boxes, strings, the
// wait cursor and the file finder.
#pragma once

#include "afxstr.h"
#include "winhost/win32.h"

#define WM_POWER 0x0048
#ifndef WM_COMMAND
#define WM_COMMAND 0x0111
#endif
#define ID_HELP 0xE146  // 57670
#define AFX_IDS_APP_TITLE 0xE000
// The key the class library turns F1 into before a window's PreTranslateMessage.
#define WM_KEYF1 0x004D
#ifndef WM_SETICON
#define WM_SETICON 0x0080
#define ICON_SMALL 0
#define ICON_BIG 1
#endif
// Reflected messages: a control's own notification, sent back to it by its parent.
#define WM_REFLECT_BASE 0xBC00

class CWnd;
class CCmdTarget;
class CDC;
class CScrollBar;

// ---- small value types --------------------------------------------------------
class CPoint : public POINT {
 public:
  CPoint() : POINT{0, 0} {}
  CPoint(int x0, int y0) : POINT{x0, y0} {}
  explicit CPoint(LPARAM l) : POINT{(short)LOWORD(l), (short)HIWORD(l)} {}
};

class CSize : public SIZE {
 public:
  CSize() : SIZE{0, 0} {}
  CSize(int w, int h) : SIZE{w, h} {}
};

class CRect : public RECT {
 public:
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& r) : RECT(r) {}
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  CPoint TopLeft() const { return CPoint(left, top); }
  void DeflateRect(int x, int y) { ::InflateRect(this, -x, -y); }
  void InflateRect(int x, int y) { ::InflateRect(this, x, y); }
  void OffsetRect(int x, int y) { ::OffsetRect(this, x, y); }
  BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
  operator LPRECT() { return this; }
  operator const RECT*() const { return this; }
};

// ---- message maps -------------------------------------------------------------
typedef void (CCmdTarget::*AFX_PMSG)(void);
typedef LRESULT (CCmdTarget::*AFX_PMSG_MESSAGE)(WPARAM, LPARAM);

// Handler signatures: the pointer is stored as AFX_PMSG and cast back to
// the exact type its signature names before the call.
enum AfxSig {
  AfxSig_end = 0,
  AfxSig_vv,    // void ()
  AfxSig_lwl,   // LRESULT (WPARAM, LPARAM)
  AfxSig_bv,    // BOOL () (a reflected notification that may pass the message on)
  AfxSig_vwp,   // void (UINT flags, CPoint)
  AfxSig_vW,    // void (CWnd* other)
  AfxSig_vwWb,  // void (UINT state, CWnd* other, BOOL minimized)
  AfxSig_vb,    // void (BOOL)
  AfxSig_wv,    // UINT ()
  AfxSig_hv,    // HCURSOR ()
  AfxSig_vwwW,  // void (UINT code, UINT pos, CScrollBar*)
  AfxSig_vwww,  // void (UINT ch, UINT repeat, UINT flags)
  AfxSig_hDWw,  // HBRUSH (CDC*, CWnd*, UINT)
  AfxSig_hDw,   // HBRUSH (CDC*, UINT) (reflected colour request)
  AfxSig_vNl,   // void (NMHDR*, LRESULT*)
};

// One member a signature; the entry's signature says which one holds the handler.
union AfxHandler {
  AFX_PMSG vv;
  AFX_PMSG_MESSAGE lwl;
  BOOL (CWnd::*bv)();
  void (CWnd::*vwp)(UINT, CPoint);
  void (CWnd::*vW)(CWnd*);
  void (CWnd::*vwWb)(UINT, CWnd*, BOOL);
  void (CWnd::*vb)(BOOL);
  UINT (CWnd::*wv)();
  HCURSOR (CWnd::*hv)();
  void (CWnd::*vwwW)(UINT, UINT, CScrollBar*);
  void (CWnd::*vwww)(UINT, UINT, UINT);
  HBRUSH (CWnd::*hDWw)(CDC*, CWnd*, UINT);
  HBRUSH (CWnd::*hDw)(CDC*, UINT);
  void (CWnd::*vNl)(NMHDR*, LRESULT*);
  void (CWnd::*wvv)();  // window messages with no arguments
};

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // WM_COMMAND for commands and control notifications
  UINT nCode;     // notification code (0: a command or a button click)
  UINT nID;       // first command or control id (0 for window messages)
  UINT nLastID;   // last id of a range
  AfxSig nSig;
  AfxHandler pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                   \
 protected:                                     \
  static const AFX_MSGMAP* GetThisMessageMap(); \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
    using ThisClass [[maybe_unused]] = theClass;                                    \
    using TheBaseClass = baseClass;                                                 \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                       \
  {                                                                                             \
    0, 0, 0, 0, AfxSig_end, { nullptr }                                                         \
  }                                                                                             \
  }                                                                                             \
  ;                                                                                             \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                           \
  }

#define AFX_ENTRY(msg, code, id, last, sig, member, fn) \
  {msg, code, id, last, sig, {.member = static_cast<decltype(AfxHandler::member)>(&ThisClass::fn)}},

#define ON_MESSAGE(message, memberFxn) AFX_ENTRY(message, 0, 0, 0, AfxSig_lwl, lwl, memberFxn)
#define ON_COMMAND(id, memberFxn) AFX_ENTRY(WM_COMMAND, 0, (UINT)(id), (UINT)(id), AfxSig_vv, vv, memberFxn)
#define ON_COMMAND_RANGE(id, last, memberFxn) \
  AFX_ENTRY(WM_COMMAND, 0, (UINT)(id), (UINT)(last), AfxSig_vv, vv, memberFxn)
#define ON_CONTROL(code, id, memberFxn) \
  AFX_ENTRY(WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(id), AfxSig_vv, vv, memberFxn)
#define ON_CONTROL_RANGE(code, id, last, memberFxn) \
  AFX_ENTRY(WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(last), AfxSig_vv, vv, memberFxn)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_NOTIFY(code, id, memberFxn) \
  AFX_ENTRY(WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(id), AfxSig_vNl, vNl, memberFxn)
#define ON_CONTROL_REFLECT_EX(code, memberFxn) \
  AFX_ENTRY(WM_REFLECT_BASE + WM_COMMAND, (UINT)(code), 0, 0, AfxSig_bv, bv, memberFxn)
#define ON_WM_CTLCOLOR_REFLECT() AFX_ENTRY(WM_REFLECT_BASE + WM_CTLCOLORSTATIC, 0, 0, 0, AfxSig_hDw, hDw, CtlColor)
#define ON_WM_PAINT() AFX_ENTRY(WM_PAINT, 0, 0, 0, AfxSig_vv, wvv, OnPaint)
#define ON_WM_DESTROY() AFX_ENTRY(WM_DESTROY, 0, 0, 0, AfxSig_vv, wvv, OnDestroy)
#define ON_WM_CANCELMODE() AFX_ENTRY(WM_CANCELMODE, 0, 0, 0, AfxSig_vv, wvv, OnCancelMode)
#define ON_WM_SYSCOLORCHANGE() AFX_ENTRY(WM_SYSCOLORCHANGE, 0, 0, 0, AfxSig_vv, wvv, OnSysColorChange)
#define ON_WM_QUERYDRAGICON() AFX_ENTRY(WM_QUERYDRAGICON, 0, 0, 0, AfxSig_hv, hv, OnQueryDragIcon)
#define ON_WM_MOUSEMOVE() AFX_ENTRY(WM_MOUSEMOVE, 0, 0, 0, AfxSig_vwp, vwp, OnMouseMove)
#define ON_WM_KILLFOCUS() AFX_ENTRY(WM_KILLFOCUS, 0, 0, 0, AfxSig_vW, vW, OnKillFocus)
#define ON_WM_ACTIVATE() AFX_ENTRY(WM_ACTIVATE, 0, 0, 0, AfxSig_vwWb, vwWb, OnActivate)
#define ON_WM_ENABLE() AFX_ENTRY(WM_ENABLE, 0, 0, 0, AfxSig_vb, vb, OnEnable)
#define ON_WM_GETDLGCODE() AFX_ENTRY(WM_GETDLGCODE, 0, 0, 0, AfxSig_wv, wv, OnGetDlgCode)
#define ON_WM_VSCROLL() AFX_ENTRY(WM_VSCROLL, 0, 0, 0, AfxSig_vwwW, vwwW, OnVScroll)
#define ON_WM_CHAR() AFX_ENTRY(WM_CHAR, 0, 0, 0, AfxSig_vwww, vwww, OnChar)
#define ON_WM_CTLCOLOR() AFX_ENTRY(WM_CTLCOLORSTATIC, 0, 0, 0, AfxSig_hDWw, hDWw, OnCtlColor)

class CObject {
 public:
  virtual ~CObject() = default;
};

class CCmdTarget : public CObject {
 public:
  // Routes a message through this object's map and its bases' maps; TRUE when
  // an entry handled it (*result then holds the handler's answer).
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Routes a command id (menu item, button click, ID_HELP) with its
  // notification code (0 for commands and clicks).
  virtual BOOL OnCmdMsg(UINT id, UINT code = 0);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
  // The first entry of the maps for the message, code and id, or nullptr.
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const;
};

// ---- device contexts ----------------------------------------------------------
class CGdiObject : public CObject {
 public:
  HGDIOBJ m_hObject = NULL;
  ~CGdiObject() override { DeleteObject(); }
  BOOL DeleteObject();
  operator HGDIOBJ() const { return m_hObject; }
};

class CFont : public CGdiObject {
 public:
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                  BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                  BYTE pitchAndFamily, LPCSTR face);
  operator HFONT() const { return (HFONT)m_hObject; }
};

class CBitmap : public CGdiObject {
 public:
  BOOL LoadBitmap(UINT id);
  int GetBitmap(BITMAP* out) const { return GetObjectA(m_hObject, sizeof *out, out); }
  operator HBITMAP() const { return (HBITMAP)m_hObject; }
};

class CDC : public CObject {
 public:
  HDC m_hDC = NULL;
  ~CDC() override { m_selectedFont.m_hObject = NULL; }
  static CDC* FromHandle(HDC dc);  // a temporary wrapper, valid until the next call
  HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
  CFont* SelectObject(CFont* font);
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  COLORREF SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
  int DrawText(LPCSTR text, LPRECT rect, UINT format) { return ::DrawTextA(m_hDC, text, -1, rect, format); }
  void FillSolidRect(const RECT* rect, COLORREF color);
  void FrameRect(const RECT* rect, HBRUSH brush) { ::FrameRect(m_hDC, rect, brush); }
  void DrawFocusRect(const RECT* rect) { ::DrawFocusRect(m_hDC, rect); }
  // A top-left and a bottom-right colour, one pixel wide.
  void Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight);
  BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
  operator HDC() const { return m_hDC; }

 private:
  CFont m_selectedFont;  // wrapper for the font SelectObject(CFont*) returns
};

class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* window);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps{};

 private:
  HWND m_hWnd;
};

class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* window);
  ~CClientDC() override;

 private:
  HWND m_hWnd;
};

// ---- windows --------------------------------------------------------------------
class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = NULL;
  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }
  static HWND SafeHwnd(const CWnd* wnd) { return wnd ? wnd->m_hWnd : NULL; }

  // The object attached to a window; a temporary wrapper for other windows
  // (valid until the next call), nullptr for no window.
  static CWnd* FromHandle(HWND window);
  static CWnd* FromHandlePermanent(HWND window);
  BOOL Attach(HWND window);
  HWND Detach();
  // Routes the window's messages through this object; the old procedure
  // becomes the default handling.
  BOOL SubclassWindow(HWND window);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();
  virtual BOOL DestroyWindow();

  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual void PreSubclassWindow() {}
  virtual void PostNcDestroy() {}
  // A notification the parent reflects back to this control; TRUE when handled.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual void DoDataExchange(class CDataExchange*) {}
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
  }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
  }
  CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  void SetWindowText(LPCSTR text) { ::SetWindowTextA(m_hWnd, text); }
  void GetWindowText(CString& out) const;
  BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, w, h, repaint); }
  BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, after ? after->m_hWnd : NULL, x, y, cx, cy, flags);
  }
  void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
  void GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
  void ScreenToClient(LPRECT rect) const;
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, NULL, erase); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
  static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
  DWORD GetStyle() const { return (DWORD)::GetWindowLongA(m_hWnd, GWL_STYLE); }
  DWORD GetExStyle() const { return (DWORD)::GetWindowLongA(m_hWnd, GWL_EXSTYLE); }
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  HICON SetIcon(HICON icon, BOOL big) {
    return (HICON)SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, (LPARAM)icon);
  }
  HMENU GetMenu() const { return ::GetMenu(m_hWnd); }
  // Centres the window on its owner or parent, or on the screen.
  void CenterWindow(CWnd* alternate = nullptr);
  void SetDlgItemText(int id, LPCSTR text) { ::SetDlgItemTextA(m_hWnd, id, text); }
  void CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
  UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
  HFONT GetFont() const { return (HFONT)SendMessage(WM_GETFONT); }

  // Handlers that message maps name; the defaults pass the message on.
  void OnPaint() { Default(); }
  void OnDestroy() { Default(); }
  void OnCancelMode() { Default(); }
  void OnSysColorChange() { Default(); }
  HCURSOR OnQueryDragIcon() { return (HCURSOR)Default(); }
  void OnMouseMove(UINT, CPoint) { Default(); }
  void OnKillFocus(CWnd*) { Default(); }
  void OnActivate(UINT, CWnd*, BOOL) { Default(); }
  void OnEnable(BOOL) { Default(); }
  UINT OnGetDlgCode() { return (UINT)Default(); }
  void OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
  void OnChar(UINT, UINT, UINT) { Default(); }
  HBRUSH OnCtlColor(CDC*, CWnd*, UINT) { return (HBRUSH)Default(); }
  // The message being handled, passed to the default handling.
  LRESULT Default();
  const MSG* GetCurrentMessage() const { return &m_current; }

 protected:
  DECLARE_MESSAGE_MAP()
  WNDPROC m_pfnSuper = nullptr;  // the procedure a subclassed window had
  MSG m_current{};
  friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  friend LRESULT AfxCallWndProc(CWnd*, HWND, UINT, WPARAM, LPARAM);
};

LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Runs a message through the object, remembering it as the current message.
LRESULT AfxCallWndProc(CWnd* wnd, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- controls ----------------------------------------------------------------------
class CButton : public CWnd {
 public:
  int GetCheck() const { return (int)SendMessage(BM_GETCHECK); }
  void SetCheck(int check) { SendMessage(BM_SETCHECK, (WPARAM)check); }
  UINT GetButtonStyle() const { return GetStyle() & 0xFF; }
  void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CStatic : public CWnd {
 public:
  HICON SetIcon(HICON icon) { return (HICON)SendMessage(STM_SETICON, (WPARAM)icon); }
};

class CEdit : public CWnd {
 public:
  void LimitText(int chars) { SendMessage(EM_LIMITTEXT, (WPARAM)chars); }
  void SetSel(int start, int end, BOOL noScroll = FALSE);
  void GetSel(int& start, int& end) const;
  DWORD GetSel() const { return (DWORD)SendMessage(EM_GETSEL); }
  void ReplaceSel(LPCSTR text) { SendMessage(EM_REPLACESEL, 0, (LPARAM)text); }
};

class CComboBox : public CWnd {
 public:
  int GetCurSel() const { return (int)SendMessage(CB_GETCURSEL); }
  int SetCurSel(int index) { return (int)SendMessage(CB_SETCURSEL, (WPARAM)index); }
  int GetCount() const { return (int)SendMessage(CB_GETCOUNT); }
  int AddString(LPCSTR text) { return (int)SendMessage(CB_ADDSTRING, 0, (LPARAM)text); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  void GetLBText(int index, CString& out) const;
};

class CScrollBar : public CWnd {};

// ---- dialogs ----------------------------------------------------------------------
class CDialog : public CWnd {
 public:
  CDialog() = default;
  explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

  // Runs the dialog modally and answers the value EndDialog was given, or -1
  // when the template is missing or the loop could not go on.
  virtual INT_PTR DoModal();
  // A modeless dialog: the window of the template under parent.
  BOOL Create(UINT templateId, CWnd* parent = nullptr);
  void EndDialog(int result);
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Commands the dialog does not handle go on to the application object.
  BOOL OnCmdMsg(UINT id, UINT code = 0) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  UINT m_nIDTemplate = 0;
  CWnd* m_pParentWnd = nullptr;

 protected:
  DECLARE_MESSAGE_MAP()
  friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
  BOOL m_inModalLoop = FALSE;
  BOOL m_ended = FALSE;
  int m_nModalResult = -1;
  BOOL m_passOn = FALSE;   // a handler asked for the dialog manager's own handling
  BOOL m_handled = FALSE;  // the last message found a handler
};

INT_PTR CALLBACK AfxDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What a dialog template says about itself (DLGTEMPLATE or DLGTEMPLATEEX).
struct AfxTemplateInfo {
  DWORD style = 0;
  int cx = 0, cy = 0;  // dialog units
  UINT menuId = 0;     // 0: none or a named menu
  CString menuName;
  CString caption;
};
BOOL AfxGetTemplateInfo(UINT templateId, AfxTemplateInfo* out);

// ---- dialog data exchange ------------------------------------------------------------
class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
  HWND PrepareCtrl(int id);
  HWND PrepareEditCtrl(int id);
  // A validation failed: the control gets the focus and the exchange stops.
  [[noreturn]] void Fail();
  CWnd* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
  HWND m_lastControl = NULL;
  BOOL m_lastEdit = FALSE;
};

void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDV_MaxChars(CDataExchange* dx, const CString& value, int count);
void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum);

// ---- the wait cursor ----------------------------------------------------------------
class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  void Restore();

 private:
  HCURSOR m_previous;
};

// ---- application ----------------------------------------------------------------
class CWinApp : public CCmdTarget {
 public:
  explicit CWinApp(LPCSTR appName = NULL);
  ~CWinApp() override;

  virtual BOOL InitInstance();
  // No message loop runs yet: Run ends the instance at once.
  virtual int Run();
  virtual int ExitInstance();
  // The help file of the application (m_pszHelpFilePath) for the main window.
  virtual void WinHelp(DWORD_PTR data, UINT command = HELP_CONTEXT);

  void OnHelp();
  void BeginWaitCursor();
  void EndWaitCursor();

  // Sets instance, command line and names the way program start-up does.
  void AfxInitForRun();

  HINSTANCE m_hInstance = NULL;
  LPSTR m_lpCmdLine = NULL;  // the arguments after the program name
  int m_nCmdShow = SW_SHOWNORMAL;
  LPCSTR m_pszAppName = NULL;
  LPCSTR m_pszExeName = NULL;  // executable name without extension
  LPCSTR m_pszHelpFilePath = NULL;
  CWnd* m_pMainWnd = NULL;

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  CString m_appName, m_exeName, m_helpPath, m_cmdLine;
  BOOL m_appNameGiven = FALSE;
  int m_waitCount = 0;
  HCURSOR m_waitPrevious = NULL;
};

// What the command line of a program that takes only "--root DIR" (the
// machine root, which the program entry selects before the program starts)
// and "--help" asks for. Arguments are separated by blanks; double quotes
// keep blanks inside one.
enum class AfxCommandLineChoice { Run, Help, Bad };
// Reads the arguments (CWinApp::m_lpCmdLine); for Bad, *problem says what is
// wrong. Arguments that are fine still give Bad when the program entry could
// not select a machine root (AfxSetRootProblem), with its reason.
AfxCommandLineChoice AfxReadRootCommandLine(LPCSTR arguments, CString* problem);
// Why the program entry could not select a machine root; NULL or "" clears it.
void AfxSetRootProblem(LPCSTR problem);

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
BOOL AfxEnableControlContainer();
BOOL AfxEnable3dControlsStatic();

// The program's run: initialise the application object, InitInstance, then
// Run, or ExitInstance at once when InitInstance answers FALSE. Answers the
// exit code.
int AfxWinMain(CWinApp* app);

// A box captioned with the application's name, owned by its main window or none.
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT textId, UINT type = MB_OK, UINT helpId = (UINT)-1);

// ---- files -----------------------------------------------------------------------
class CFileFind : public CObject {
 public:
  CFileFind() = default;
  ~CFileFind() override { Close(); }
  CFileFind(const CFileFind&) = delete;
  CFileFind& operator=(const CFileFind&) = delete;

  // Starts a search; the first entry becomes readable after FindNextFile.
  BOOL FindFile(LPCSTR pattern = NULL);
  // Moves to the next entry; FALSE for the last one, which is still readable.
  BOOL FindNextFile();
  void Close();

  CString GetFileName() const;
  CString GetFilePath() const;
  CString GetFileTitle() const;
  CString GetRoot() const { return m_root; }
  DWORD GetAttributes() const { return m_current.dwFileAttributes; }
  DWORD GetLength() const { return m_current.nFileSizeLow; }
  BOOL IsDots() const;
  BOOL IsDirectory() const { return (m_current.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
  BOOL IsReadOnly() const { return (m_current.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0; }
  BOOL IsHidden() const { return (m_current.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0; }

 private:
  HANDLE m_find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAA m_current{};
  WIN32_FIND_DATAA m_next{};
  BOOL m_haveNext = FALSE;
  BOOL m_haveCurrent = FALSE;
  CString m_root;
};
