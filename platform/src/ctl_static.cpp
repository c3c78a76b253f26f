// The "static" class: text (left, centred, right), frames and rectangles,
// icons and bitmaps, owner-drawn statics. Without SS_NOTIFY a static is
// transparent to the mouse (HTTRANSPARENT).
#include "dlg_internal.h"

namespace wh::dlg {
namespace {

// Per-window state of a static. `image` holds the handle set by STM_SETICON or STM_SETIMAGE;
// `imageName` is only recorded here.
struct StaticState {
  HANDLE image = nullptr;
  std::string imageName;  // "#<id>" or a name from the template, for icons and bitmaps
};
StateMap<StaticState> g_statics;

UINT Type(HWND h) { return (UINT)GetWindowLongA(h, GWL_STYLE) & SS_TYPEMASK; }
bool Notifies(HWND h) { return (GetWindowLongA(h, GWL_STYLE) & SS_NOTIFY) != 0; }
bool Image(UINT type) { return type == SS_ICON || type == SS_BITMAP || type == SS_ENHMETAFILE; }

LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  StaticState* s = g_statics.Get(h);
  if (!s && msg != WM_NCDESTROY) s = g_statics.Make(h);
  // The type is read from the style on every message, so a style change takes effect at once.
  UINT type = Type(h);
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
      if (Image(type) && cs && cs->lpszName) {
        // An ordinal name arrives as a small integer in place of a pointer: the value 5 is kept as
        // "#5".
        s->imageName = (uintptr_t)cs->lpszName <= 0xFFFF ? "#" + std::to_string((uintptr_t)cs->lpszName)
                                                          : std::string(cs->lpszName);
      }
      return 0;
    }
    // HTTRANSPARENT passes the mouse to the window beneath, so only SS_NOTIFY statics receive
    // clicks at all.
    case WM_NCHITTEST: return Notifies(h) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_LBUTTONDOWN:
      if (Notifies(h)) NotifyParent(h, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (Notifies(h)) NotifyParent(h, STN_DBLCLK);
      return 0;
    case WM_ENABLE:
      if (Notifies(h)) NotifyParent(h, wp ? STN_ENABLE : STN_DISABLE);
      Redraw(h);
      return 0;
    case WM_SETTEXT: {
      if (Image(type)) {
        // An image static keeps set text as its image name and leaves its window text unchanged.
        s->imageName = lp ? reinterpret_cast<const char*>(lp) : "";
        Redraw(h);
        return TRUE;
      }
      LRESULT r = DefWindowProcA(h, msg, wp, lp);
      Redraw(h);
      return r;
    }
    case STM_SETICON:
    case STM_SETIMAGE: {
      HANDLE old = s->image;
      // STM_SETICON carries the handle in wParam, STM_SETIMAGE in lParam. The previous handle is
      // answered and is not destroyed here.
      s->image = (HANDLE)(msg == STM_SETICON ? wp : lp);
      Redraw(h);
      return (LRESULT)old;
    }
    case STM_GETICON:
    case STM_GETIMAGE: return (LRESULT)s->image;
    case WM_SETFONT: SetControlFont(h, (HFONT)wp); if (lp) Redraw(h); return 0;
    case WM_GETFONT: return (LRESULT)ControlFont(h);
    case WM_PAINT: {
      HWND parent = ParentOf(h);
      // An owner-drawn static asks its parent with WM_DRAWITEM to draw the whole client rectangle.
      if (type == SS_OWNERDRAW) {
        DRAWITEMSTRUCT di{};
        di.CtlType = ODT_STATIC;
        di.CtlID = (UINT)GetDlgCtrlID(h);
        di.itemAction = ODA_DRAWENTIRE;
        di.itemState = IsWindowEnabled(h) ? 0 : ODS_DISABLED;
        di.hwndItem = h;
        GetClientRect(h, &di.rcItem);
        if (parent) SendMessageA(parent, WM_DRAWITEM, di.CtlID, (LPARAM)&di);
      } else if (type <= SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP || Image(type)) {
        // Text and image statics ask the parent for their colours as a paint would, with no DC in
        // wParam; the answer is not used here.
        if (parent) SendMessageA(parent, WM_CTLCOLORSTATIC, 0, (LPARAM)h);
      }
      return DefWindowProcA(h, msg, wp, lp);  // validates
    }
    case WM_NCDESTROY:
      g_statics.Drop(h);
      ForgetControl(h);
      return DefWindowProcA(h, msg, wp, lp);
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace

void RegisterStatic() { RegisterControlClass("Static", StaticProc, CS_DBLCLKS); }

}  // namespace wh::dlg
