// Windows as objects: the handle map, the window procedure that routes
// messages through message maps, subclassing and reflection of control
// notifications back to the control.
#include <memory>
#include <unordered_map>

#include "afxwin.h"

namespace {
// Maps handles to the objects attached through Attach; the map does not own those objects.
std::unordered_map<HWND, CWnd*>& Permanent() {
  static std::unordered_map<HWND, CWnd*> map;
  return map;
}
// Owns the wrappers FromHandle makes for handles that have no permanent object, so each such
// handle always gets the same wrapper.
std::unordered_map<HWND, std::unique_ptr<CWnd>>& Temporary() {
  // Walks the files that match a pattern, one at a time. FindFile opens the search and reads the
  // first match ahead into m_next. Each FindNextFile moves that look-ahead into m_current and
  // fetches the one after it, so FindNextFile must be called before any name is read. It returns
  // FALSE on the call that delivers the last match, yet that match can still be read. Close ends
  // the search and clears both slots.
  static std::unordered_map<HWND, std::unique_ptr<CWnd>> map;
  return map;
}
// The object that the window being created right now belongs to; it is
// attached at the window's first message.
thread_local CWnd* t_creating = nullptr;

// A scroll-bar wrapper for a window (a temporary one unless the window has
// a permanent scroll-bar object), valid until the window's handle is reused.
CScrollBar* ScrollBarOf(HWND window) {
  if (!window) return nullptr;
  if (auto* bar = dynamic_cast<CScrollBar*>(CWnd::FromHandlePermanent(window))) return bar;
  // Owns the temporary scroll-bar wrappers, one for each handle.
  static std::unordered_map<HWND, std::unique_ptr<CScrollBar>> temporaries;
  auto& slot = temporaries[window];
  if (!slot) {
    slot = std::make_unique<CScrollBar>();
    slot->m_hWnd = window;
  }
  return slot.get();
}

// The range covers all seven WM_CTLCOLOR messages, from MSGBOX to STATIC.
bool IsCtlColor(UINT message) { return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC; }

// Takes `remove` from and gives `add` to the style long at `index`
// (GWL_STYLE or GWL_EXSTYLE); with `flags`, SetWindowPos applies them to the
// frame. FALSE when the style stays as it was.
BOOL ModifyStyleLong(HWND h, int index, DWORD remove, DWORD add, UINT flags) {
  DWORD style = (DWORD)::GetWindowLongA(h, index);
  DWORD changed = (style & ~remove) | add;
  // Example: style 0x10 with remove 0x10 and add 0x10 is unchanged, so nothing is written and the
  // result is FALSE.
  if (changed == style) return FALSE;
  ::SetWindowLongA(h, index, (LONG)changed);
  // Only the given flags, such as a frame change, are added to the no-move, no-size position call.
  if (flags) ::SetWindowPos(h, NULL, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}

}  // namespace

void AfxHookWindowCreate(CWnd* wnd) { t_creating = wnd; }
void AfxUnhookWindowCreate() { t_creating = nullptr; }
// Attaches the object of the pending creation to window (first message).
CWnd* AfxAttachCreating(HWND window) {
  CWnd* wnd = t_creating;
  if (!wnd) return nullptr;
  // The hook is cleared before Attach, so only the first message attaches, and a window created
  // while that message is handled does not take the object.
  t_creating = nullptr;
  wnd->Attach(window);
  return wnd;
}

// ---- the handle map ----------------------------------------------------------------

CWnd* CWnd::FromHandlePermanent(HWND window) {
  auto it = Permanent().find(window);
  return it == Permanent().end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND window) {
  if (!window) return nullptr;
  if (CWnd* p = FromHandlePermanent(window)) return p;
  auto& temp = Temporary();
  // The first lookup of a handle makes an empty slot, which is filled once.
  auto& slot = temp[window];
  if (!slot) {
    slot = std::make_unique<CWnd>();
    slot->m_hWnd = window;
  }
  return slot.get();
}

BOOL CWnd::Attach(HWND window) {
  // An object that already has a handle refuses; a handle mapped to another object is taken over
  // by this one.
  if (!window || m_hWnd) return FALSE;
  m_hWnd = window;
  Permanent()[window] = this;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h) {
    auto it = Permanent().find(h);
    // The entry is erased only when it points to this object, so detaching a stale object leaves
    // another object's mapping alone.
    if (it != Permanent().end() && it->second == this) Permanent().erase(it);
  }
  m_hWnd = NULL;
  return h;
}

CWnd::~CWnd() {
  if (m_hWnd && ::IsWindow(m_hWnd)) {
    HWND h = m_hWnd;
    // The object lets go before destroying, so the destruction messages no longer reach it; a
    // subclassed window gets its old procedure back first.
    if (m_pfnSuper)
      UnsubclassWindow();
    else
      Detach();
    ::DestroyWindow(h);
  }
  // This also clears a handle whose window is already gone.
  Detach();
}

BOOL CWnd::SubclassWindow(HWND window) {
  if (!Attach(window)) return FALSE;
  // PreSubclassWindow runs while the control still has its old procedure.
  PreSubclassWindow();
  WNDPROC old = reinterpret_cast<WNDPROC>(
      reinterpret_cast<void*>(SetWindowLongPtrA(window, GWL_WNDPROC, (LONG_PTR) reinterpret_cast<void*>(AfxWndProc))));
  // A window whose procedure was already AfxWndProc keeps no super procedure, so DefWindowProc
  // does not call back into AfxWndProc.
  if (old != AfxWndProc) m_pfnSuper = old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  HWND control = ::GetDlgItem(SafeHwnd(parent), (int)id);
  return control && SubclassWindow(control);
}

HWND CWnd::UnsubclassWindow() {
  if (m_pfnSuper && m_hWnd) SetWindowLongPtrA(m_hWnd, GWL_WNDPROC, (LONG_PTR) reinterpret_cast<void*>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  HWND h = m_hWnd;
  BOOL ok = ::DestroyWindow(h);
  // Detach only if WM_NCDESTROY did not already detach it and the window is really gone.
  if (m_hWnd == h && !::IsWindow(h)) Detach();
  return ok;
}

// ---- message routing ------------------------------------------------------------

LRESULT AfxCallWndProc(CWnd* wnd, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The current message is saved and restored around nested messages, so Default() always replays
  // the message being handled.
  MSG saved = wnd->m_current;
  wnd->m_current = MSG{window, message, wParam, lParam, 0, {0, 0}};
  LRESULT r = wnd->WindowProc(message, wParam, lParam);
  // After WM_NCDESTROY the object is detached and PostNcDestroy runs last; wnd is not touched
  // afterwards.
  if (message == WM_NCDESTROY) {
    wnd->m_pfnSuper = nullptr;
    wnd->Detach();
    wnd->PostNcDestroy();
    return r;
  }
  wnd->m_current = saved;
  return r;
}

LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandlePermanent(window);
  // A window without an object may be the one a hooked creation is waiting for.
  if (!wnd) wnd = AfxAttachCreating(window);
  if (!wnd) return DefWindowProcA(window, message, wParam, lParam);
  return AfxCallWndProc(wnd, window, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (!OnWndMsg(message, wParam, lParam, &r)) r = DefWindowProc(message, wParam, lParam);
  return r;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A subclassed window passes unhandled messages to its original procedure.
  if (m_pfnSuper) return CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Default replays the message now being handled, taken from m_current.
LRESULT CWnd::Default() { return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam); }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  UINT code = HIWORD(wParam);
  HWND control = (HWND)lParam;
  if (control) {
    LRESULT r = 0;
    // The control's own object gets the notification first; only when it declines does the command
    // go to the map.
    CWnd* child = FromHandlePermanent(control);
    if (child && child->OnChildNotify(WM_COMMAND, wParam, lParam, &r)) return TRUE;
  } else {
    code = 0;  // menus and accelerators both count as commands
  }
  return OnCmdMsg(id, code);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
  const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (!hdr) return FALSE;
  if (CWnd* child = FromHandlePermanent(hdr->hwndFrom))
    if (child->OnChildNotify(WM_NOTIFY, hdr->idFrom, lParam, result)) return TRUE;
  // Otherwise the map entry is found by notify code and control id.
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_NOTIFY, hdr->code, (UINT)hdr->idFrom);
  if (!e) return FALSE;
  (this->*e->pfn.vNl)(const_cast<NMHDR*>(hdr), result);
  return TRUE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Reflection entries are keyed by WM_REFLECT_BASE plus the message; only WM_COMMAND carries a
  // notify code, and all colour messages fold into WM_CTLCOLORSTATIC.
  UINT code = message == WM_COMMAND ? HIWORD(wParam) : 0;
  UINT key = IsCtlColor(message) ? WM_CTLCOLORSTATIC : message;
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_REFLECT_BASE + key, code, 0);
  if (!e) return FALSE;
  if (e->nSig == AfxSig_bv) {
    return (this->*e->pfn.bv)();  // FALSE: the parent handles it as well
  }
  if (e->nSig == AfxSig_hDw) {
    // The offset from WM_CTLCOLORMSGBOX is the CTLCOLOR_ index; WM_CTLCOLORSTATIC gives 6,
    // CTLCOLOR_STATIC.
    HBRUSH brush = (this->*e->pfn.hDw)(CDC::FromHandle((HDC)wParam), message - WM_CTLCOLORMSGBOX);
    // A null brush leaves the message to the parent.
    if (!brush) return FALSE;
    if (result) *result = (LRESULT)brush;
    return TRUE;
  }
  return FALSE;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT dummy = 0;
  // Callers may pass null and still get a result slot.
  if (!result) result = &dummy;
  switch (message) {
    case WM_COMMAND:
      if (OnCommand(wParam, lParam)) {
        *result = 0;
        return TRUE;
      }
      return FALSE;
    case WM_NOTIFY: return OnNotify(wParam, lParam, result);
    case WM_DRAWITEM: {
      const DRAWITEMSTRUCT* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      CWnd* child = di ? FromHandlePermanent(di->hwndItem) : nullptr;
      if (child && child->OnChildNotify(message, wParam, lParam, result)) return TRUE;
      break;
    }
    default:
      if (IsCtlColor(message)) {
        CWnd* child = FromHandlePermanent((HWND)lParam);
        // A child equal to this window is skipped, so a window never reflects a colour message to
        // itself.
        if (child && child != this && child->OnChildNotify(message, wParam, lParam, result)) return TRUE;
      }
      // Only WM_VSCROLL from a scroll-bar control (lParam nonzero) is offered to that control
      // first.
      if (message == WM_VSCROLL && lParam) {
        CWnd* child = FromHandlePermanent((HWND)lParam);
        if (child && child->OnChildNotify(message, wParam, lParam, result)) return TRUE;
      }
      break;
  }

  UINT key = IsCtlColor(message) ? WM_CTLCOLORSTATIC : message;
  // Colour messages share one entry, again keyed by WM_CTLCOLORSTATIC.
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(key, 0, 0);
  if (!e) return FALSE;
  const AfxHandler& p = e->pfn;
  switch (e->nSig) {
    case AfxSig_vv:
      (this->*p.wvv)();
      *result = 0;
      break;
    case AfxSig_lwl: *result = (this->*p.lwl)(wParam, lParam); break;
    case AfxSig_vwp:
      (this->*p.vwp)((UINT)wParam, CPoint(lParam));
      *result = 0;
      break;
    case AfxSig_vW:
      (this->*p.vW)(FromHandle((HWND)wParam));
      *result = 0;
      break;
    case AfxSig_vwWb:
      (this->*p.vwWb)(LOWORD(wParam), FromHandle((HWND)lParam), HIWORD(wParam) != 0);
      *result = 0;
      break;
    case AfxSig_vb:
      (this->*p.vb)((BOOL)wParam);
      *result = 0;
      break;
    case AfxSig_wv: *result = (LRESULT)(this->*p.wv)(); break;
    case AfxSig_hv: *result = (LRESULT)(this->*p.hv)(); break;
    case AfxSig_vwwW:
      (this->*p.vwwW)(LOWORD(wParam), (UINT)(short)HIWORD(wParam), ScrollBarOf((HWND)lParam));
      *result = 0;
      break;
    case AfxSig_vwww:
      (this->*p.vwww)((UINT)wParam, LOWORD(lParam), HIWORD(lParam));
      *result = 0;
      break;
    case AfxSig_hDWw:
      *result =
          (LRESULT)(this->*p.hDWw)(CDC::FromHandle((HDC)wParam), FromHandle((HWND)lParam), message - WM_CTLCOLORMSGBOX);
      break;
    // A signature not listed here is left unhandled.
    default: return FALSE;
  }
  return TRUE;
}

// ---- helpers ------------------------------------------------------------------------

void CWnd::GetWindowText(CString& out) const {
  int n = ::GetWindowTextLengthA(m_hWnd);
  // One more byte than the length for the terminating zero.
  LPSTR buffer = out.GetBuffer(n + 1);
  ::GetWindowTextA(m_hWnd, buffer, n + 1);
  out.ReleaseBuffer();
}

void CWnd::ScreenToClient(LPRECT rect) const {
  POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
  ::ScreenToClient(m_hWnd, &a);
  ::ScreenToClient(m_hWnd, &b);
  *rect = RECT{a.x, a.y, b.x, b.y};
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  return ModifyStyleLong(m_hWnd, GWL_STYLE, remove, add, flags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
  return ModifyStyleLong(m_hWnd, GWL_EXSTYLE, remove, add, flags);
}

void CWnd::CenterWindow(CWnd* alternate) {
  HWND center = alternate ? alternate->m_hWnd : NULL;
  DWORD style = GetStyle();
  // A child centres in its parent and a top-level window in its owner, unless an alternate is
  // given.
  if (!center) center = (style & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
  RECT area;
  if (center && !::IsIconic(center)) {
    ::GetWindowRect(center, &area);
    if (style & WS_CHILD) {
      RECT client;
      ::GetClientRect(center, &client);
      // Child positions are in the parent's client coordinates, so the client rectangle is used.
      area = client;
    }
  } else {
    // With nothing to centre on, or with a minimised one, the window centres on the screen.
    area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  RECT mine;
  ::GetWindowRect(m_hWnd, &mine);
  int w = mine.right - mine.left, h = mine.bottom - mine.top;
  int x = (area.left + area.right - w) / 2;
  // Example: an area of 0 to 800 and a width of 200 give x = 300.
  int y = (area.top + area.bottom - h) / 2;
  if (!(style & WS_CHILD)) {
    // A top-level window stays on the screen.
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // A window larger than the screen ends at 0 because the left and top clamps come last.
    if (x + w > sw) x = sw - w;
    if (y + h > sh) y = sh - h;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
  }
  ::SetWindowPos(m_hWnd, NULL, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    // WM_DRAWITEM expects TRUE once the item is drawn.
    if (result) *result = TRUE;
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, result);
}

void CEdit::SetSel(int start, int end, BOOL noScroll) {
  SendMessage(EM_SETSEL, (WPARAM)start, (LPARAM)end);
  // Unless noScroll is set, the caret is scrolled into view.
  if (!noScroll) SendMessage(EM_SCROLLCARET);
}

void CEdit::GetSel(int& start, int& end) const {
  DWORD s = 0, e = 0;
  // EM_GETSEL writes the start and end into the two DWORDs.
  SendMessage(EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
  start = (int)s;
  end = (int)e;
}

void CComboBox::GetLBText(int index, CString& out) const {
  int n = (int)SendMessage(CB_GETLBTEXTLEN, (WPARAM)index);
  // A negative length (CB_ERR) means no such item, and the text is emptied.
  if (n < 0) {
    out.Empty();
    return;
  }
  LPSTR buffer = out.GetBuffer(n + 1);
  SendMessage(CB_GETLBTEXT, (WPARAM)index, (LPARAM)buffer);
  out.ReleaseBuffer();
}
