// The "button" class: push and default push buttons, check boxes (plain,
// automatic, three-state), radio buttons (automatic ones check themselves and
// clear the others of their group), group boxes and owner-drawn buttons.
#include "dlg_internal.h"

namespace wh::dlg {
namespace {

struct ButtonState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool focus = false;
  // While it is set, WM_MOUSEMOVE makes the pushed look follow the pointer.
  bool mouseDown = false;  // pressed with the mouse; the release decides
  bool keyDown = false;    // pressed with the space bar
  HANDLE image = nullptr;
};
StateMap<ButtonState> g_buttons;

UINT Type(HWND h) { return (UINT)GetWindowLongA(h, GWL_STYLE) & BS_TYPEMASK; }

bool Checkable(UINT type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON ||
         type == BS_3STATE || type == BS_AUTO3STATE;
}

bool Radio(UINT type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

// The parent paints. ODS_SELECTED, ODS_FOCUS and ODS_DISABLED come from the pushed and focus flags
// and the window's enabled state.
void DrawItem(HWND h, UINT action) {
  ButtonState* s = g_buttons.Get(h);
  if (!s) return;
  DRAWITEMSTRUCT di{};
  di.CtlType = ODT_BUTTON;
  di.CtlID = (UINT)GetDlgCtrlID(h);
  di.itemAction = action;
  di.itemState = (s->pushed ? ODS_SELECTED : 0) | (s->focus ? ODS_FOCUS : 0) | (IsWindowEnabled(h) ? 0 : ODS_DISABLED);
  di.hwndItem = h;
  GetClientRect(h, &di.rcItem);
  HWND parent = ParentOf(h);
  if (parent) SendMessageA(parent, WM_DRAWITEM, di.CtlID, (LPARAM)&di);
}

// Owner-drawn buttons get a WM_DRAWITEM with the given action. All others just repaint.
void Changed(HWND h, UINT action) {
  if (Type(h) == BS_OWNERDRAW) DrawItem(h, action);
  else Redraw(h);
}

// Automatic radio buttons of the group of `h` other than `h` lose their check.
void ClearGroup(HWND h) {
  HWND parent = GetParent(h);
  if (!parent) return;
  HWND first = h;
  // Walks back to the nearest sibling with WS_GROUP, or to the first sibling if none has it.
  for (HWND p = h; p; p = GetWindow(p, GW_HWNDPREV)) {
    first = p;
    if (GetWindowLongA(p, GWL_STYLE) & WS_GROUP) break;
  }
  for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
    // The group ends at the next sibling with WS_GROUP.
    if (c != first && (GetWindowLongA(c, GWL_STYLE) & WS_GROUP)) break;
    if (c == h) continue;
    char cls[16] = {};
    GetClassNameA(c, cls, sizeof cls);
    // Only automatic radio buttons of the button class are cleared. Plain radio buttons are left
    // to the parent.
    if (SameNameNoCase(cls, "button") && Type(c) == BS_AUTORADIOBUTTON) SendMessageA(c, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

void Clicked(HWND h) {
  ButtonState* s = g_buttons.Get(h);
  if (!s) return;
  switch (Type(h)) {
    case BS_AUTOCHECKBOX: SendMessageA(h, BM_SETCHECK, s->check ? BST_UNCHECKED : BST_CHECKED, 0); break;
    // The state cycles unchecked, then checked, then indeterminate, then back to unchecked.
    case BS_AUTO3STATE: SendMessageA(h, BM_SETCHECK, (s->check + 1) % 3, 0); break;
    case BS_AUTORADIOBUTTON:
      SendMessageA(h, BM_SETCHECK, BST_CHECKED, 0);
      ClearGroup(h);
      break;
  }
  // BN_CLICKED goes out after the check has changed, so the parent reads the new state.
  NotifyParent(h, BN_CLICKED);
}

void SetPushed(HWND h, bool pushed) {
  ButtonState* s = g_buttons.Get(h);
  if (!s || s->pushed == pushed) return;
  s->pushed = pushed;
  Changed(h, ODA_SELECT);
}

bool Inside(HWND h, LPARAM lp) {
  RECT r{};
  GetClientRect(h, &r);
  return PtInRect(&r, LParamPoint(lp)) != FALSE;
}

LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  ButtonState* s = g_buttons.Get(h);
  if (!s && msg != WM_NCDESTROY) s = g_buttons.Make(h);
  UINT type = Type(h);
  switch (msg) {
    case WM_GETDLGCODE:
      switch (type) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_PUSHBOX:
        case BS_OWNERDRAW: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
      }
      return DLGC_BUTTON;
    case BM_GETCHECK: return Checkable(type) ? s->check : 0;
    case BM_SETCHECK: {
      if (!Checkable(type)) return 0;
      UINT v = (UINT)wp;
      // Indeterminate on a two-state box becomes checked, and so does any value above
      // indeterminate, such as 5.
      if (v == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) v = BST_CHECKED;
      if (v > BST_INDETERMINATE) v = BST_CHECKED;
      // Nothing is redrawn when the value is unchanged.
      if (s->check != v) {
        s->check = v;
        Changed(h, ODA_SELECT);
      }
      return 0;
    }
    case BM_GETSTATE: return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focus ? BST_FOCUS : 0);
    case BM_SETSTATE: SetPushed(h, wp != 0); return 0;
    case BM_SETSTYLE: {
      DWORD style = (DWORD)GetWindowLongA(h, GWL_STYLE);
      // The high 16 bits (the window style) are kept, and the button type and flags in the low 16
      // bits are replaced by wp.
      SetWindowLongA(h, GWL_STYLE, (LONG)((style & 0xFFFF0000u) | (DWORD)(wp & 0xFFFF)));
      if (lp) Changed(h, ODA_DRAWENTIRE);
      return 0;
    }
    case BM_CLICK: {
      // A press and a release: the focus, then the click.
      if (!IsWindowEnabled(h) || type == BS_GROUPBOX) return 0;
      if (GetFocus() != h) SetFocus(h);
      if (IsWindow(h)) Clicked(h);
      return 0;
    }
    case BM_GETIMAGE: return (LRESULT)s->image;
    case BM_SETIMAGE: {
      HANDLE old = s->image;
      s->image = (HANDLE)lp;
      Redraw(h);
      return (LRESULT)old;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (type == BS_GROUPBOX) return 0;
      // A double click on a radio or owner-drawn button only reports BN_DOUBLECLICKED. On other
      // types it counts as a second press.
      if (msg == WM_LBUTTONDBLCLK && (Radio(type) || type == BS_OWNERDRAW)) {
        NotifyParent(h, BN_DOUBLECLICKED);
        return 0;
      }
      if (GetFocus() != h) SetFocus(h);
      // Taking the focus runs handlers that may destroy the button, so the state is looked up
      // again.
      if (!(s = g_buttons.Get(h))) return 0;
      s->mouseDown = true;
      SetPushed(h, true);
      return 0;
    case WM_MOUSEMOVE:
      if (s->mouseDown) SetPushed(h, Inside(h, lp));
      return 0;
    case WM_LBUTTONUP: {
      if (!s->mouseDown) return 0;
      s->mouseDown = false;
      // A click needs the release to land inside while the button still looks pushed.
      bool click = s->pushed && Inside(h, lp);
      SetPushed(h, false);
      if (click) Clicked(h);  // a release outside sends nothing
      return 0;
    }
    case WM_KEYDOWN:
      if (wp == VK_SPACE && type != BS_GROUPBOX) {
        s->keyDown = true;
        SetPushed(h, true);
      }
      return 0;
    case WM_KEYUP:
      // keyDown guards against a space released without a press on this button.
      if (wp == VK_SPACE && s->keyDown) {
        s->keyDown = false;
        SetPushed(h, false);
        Clicked(h);
      }
      return 0;
    case WM_SETFOCUS:
      s->focus = true;
      Changed(h, ODA_FOCUS);
      if (GetWindowLongA(h, GWL_STYLE) & BS_NOTIFY) NotifyParent(h, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focus = false;
      // Losing focus abandons any press, so a later release clicks nothing.
      s->keyDown = s->mouseDown = false;
      if (s->pushed) SetPushed(h, false);
      Changed(h, ODA_FOCUS);
      if (GetWindowLongA(h, GWL_STYLE) & BS_NOTIFY) NotifyParent(h, BN_KILLFOCUS);
      return 0;
    // Losing the capture cancels a mouse press without a click.
    case WM_CAPTURECHANGED:
      if (s->mouseDown) {
        s->mouseDown = false;
        SetPushed(h, false);
      }
      return 0;
    case WM_ENABLE: Changed(h, ODA_DRAWENTIRE); return 0;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcA(h, msg, wp, lp);
      Redraw(h);
      return r;
    }
    case WM_NCHITTEST: return type == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    case WM_SETFONT: SetControlFont(h, (HFONT)wp); if (lp) Redraw(h); return 0;
    case WM_GETFONT: return (LRESULT)ControlFont(h);
    case WM_PAINT: {
      if (type == BS_OWNERDRAW) {
        DrawItem(h, ODA_DRAWENTIRE);
        return DefWindowProcA(h, msg, wp, lp);
      }
      HWND parent = ParentOf(h);
      // Push types ask for WM_CTLCOLORBTN, and check boxes, radio buttons and group boxes ask for
      // WM_CTLCOLORSTATIC.
      UINT ask = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_PUSHBOX ? WM_CTLCOLORBTN
                                                                                      : WM_CTLCOLORSTATIC;
      if (parent) SendMessageA(parent, ask, 0, (LPARAM)h);
      return DefWindowProcA(h, msg, wp, lp);  // validates
    }
    case WM_NCDESTROY:
      // Both the button's state and the shared font entry are dropped.
      g_buttons.Drop(h);
      ForgetControl(h);
      return DefWindowProcA(h, msg, wp, lp);
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace

// CS_HREDRAW and CS_VREDRAW repaint the whole button when it is resized.
void RegisterButton() { RegisterControlClass("Button", ButtonProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW); }

}  // namespace wh::dlg
