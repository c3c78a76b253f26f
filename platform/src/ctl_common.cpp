// What the control classes share: notifications to the parent, fonts given
// with WM_SETFONT, and repainting.
#include "dlg_internal.h"

namespace wh::dlg {
namespace {
struct ControlCommon {
  HFONT font = nullptr;
};
StateMap<ControlCommon> g_common;
}  // namespace

// Without a parent, the owner stored in GWL_HWNDPARENT receives the notifications.
HWND ParentOf(HWND control) {
  HWND p = GetParent(control);
  return p ? p : (HWND)GetWindowLongPtrA(control, GWL_HWNDPARENT);
}

// The control id goes in the low word of wParam and the code in the high word. With no parent the
// result is 0.
LRESULT NotifyParent(HWND control, WORD code) {
  HWND parent = ParentOf(control);
  if (!parent) return 0;
  return SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), (LPARAM)control);
}

// The header's sender fields are filled even when there is no parent to send to.
LRESULT NotifyParentNm(HWND control, NMHDR* header) {
  HWND parent = ParentOf(control);
  header->hwndFrom = control;
  header->idFrom = (UINT_PTR)GetDlgCtrlID(control);
  if (!parent) return 0;
  return SendMessageA(parent, WM_NOTIFY, header->idFrom, (LPARAM)header);
}

POINT LParamPoint(LPARAM lp) { return POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; }

HFONT ControlFont(HWND control) {
  ControlCommon* c = g_common.Get(control);
  return c ? c->font : nullptr;
}

// Makes the entry on first use, so any control may be given a font.
void SetControlFont(HWND control, HFONT font) { g_common.Make(control)->font = font; }

void ForgetControl(HWND control) { g_common.Drop(control); }

void Redraw(HWND control) { (void)control; }

}  // namespace wh::dlg
