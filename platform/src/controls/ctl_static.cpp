// The "static" class: text (left, centred, right), frames and rectangles,
// icons and bitmaps, owner-drawn statics. Without SS_NOTIFY a static is
// transparent to the mouse (HTTRANSPARENT).
#include <cstdlib>

#include "dialog/dlg_internal.h"
#include "winhost/gdi.h"

namespace wh::dlg {
namespace {

struct StaticState {
  HANDLE image = nullptr;
  std::string imageName;  // "#<id>" or a name from the template, for icons and bitmaps
};
StateMap<StaticState> g_statics;

// The low type bits of the style choose what Paint draws and whether text is an image name.
UINT Type(HWND h) { return (UINT)GetWindowLongA(h, GWL_STYLE) & SS_TYPEMASK; }
bool Notifies(HWND h) { return (GetWindowLongA(h, GWL_STYLE) & SS_NOTIFY) != 0; }
bool Image(UINT type) { return type == SS_ICON || type == SS_BITMAP || type == SS_ENHMETAFILE; }

std::string Text(HWND h) {
  char buf[1024] = {};
  // Longer text is cut to 1023 characters.
  GetWindowTextA(h, buf, sizeof buf);
  return buf;
}

// Loads once and caches. A name "#101" is turned into resource id 101, and any other name is
// passed as a string.
HANDLE LoadedImage(HWND h, StaticState* s, UINT type) {
  if (s->image || s->imageName.empty()) return s->image;
  // A template names the icon or bitmap of the program's resources.
  HINSTANCE inst = (HINSTANCE)GetWindowLongPtrA(h, GWL_HINSTANCE);
  const char* name = s->imageName.c_str();
  std::string n = s->imageName;
  LPCSTR res = n[0] == '#' ? MAKEINTRESOURCEA(atoi(n.c_str() + 1)) : name;
  s->image = type == SS_ICON ? (HANDLE)LoadIconA(inst, res) : (HANDLE)LoadBitmapA(inst, res);
  // Clearing the name makes the first test of this function return null from then on.
  if (!s->image) s->imageName.clear();  // not there: no second try at every paint
  return s->image;
}

void PaintImage(HWND h, HDC dc, RECT r, StaticState* s, UINT type, DWORD style) {
  HANDLE image = LoadedImage(h, s, type);
  if (!image) return;
  bool centre = (style & SS_CENTERIMAGE) != 0;
  if (type == SS_ICON) {
    // The icon's colour bitmap gives its size, with 32 by 32 when none can be read. GetIconInfo
    // hands back bitmaps that the caller must delete.
    int w = 32, hgt = 32;
    ICONINFO ii{};
    if (GetIconInfo((HICON)image, &ii)) {
      BITMAP bm{};
      if (ii.hbmColor && GetObjectA(ii.hbmColor, sizeof bm, &bm)) w = bm.bmWidth, hgt = bm.bmHeight;
      if (ii.hbmColor) DeleteObject(ii.hbmColor);
      if (ii.hbmMask) DeleteObject(ii.hbmMask);
    }
    // Centring uses the client size: 100 pixels wide and an icon 32 wide give x = 34. Without
    // SS_CENTERIMAGE the image sits at the top left.
    int x = centre ? (r.right - w) / 2 : 0, y = centre ? (r.bottom - hgt) / 2 : 0;
    DrawIconEx(dc, x, y, (HICON)image, w, hgt, 0, nullptr, DI_NORMAL);
  } else if (type == SS_BITMAP) {
    BITMAP bm{};
    if (!GetObjectA(image, sizeof bm, &bm)) return;
    HDC mem = CreateCompatibleDC(dc);
    if (!mem) return;
    // The previous bitmap of the memory DC is put back before the DC is deleted.
    HGDIOBJ old = SelectObject(mem, image);
    int x = centre ? (r.right - bm.bmWidth) / 2 : 0, y = centre ? (r.bottom - bm.bmHeight) / 2 : 0;
    BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
  }
}

void Paint(HWND h, StaticState* s) {
  ControlPaint p(h);
  HDC dc = p.dc();
  if (!dc || !s) return;
  UINT type = Type(h);
  DWORD style = (DWORD)GetWindowLongA(h, GWL_STYLE);
  RECT r = p.client();
  bool enabled = IsWindowEnabled(h) != FALSE;
  if (style & SS_SUNKEN) {
    // BF_ADJUST shrinks r inside the edge, so everything drawn below stays within it.
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  }
  switch (type) {
    case SS_OWNERDRAW: {
      DRAWITEMSTRUCT di{};
      di.CtlType = ODT_STATIC;
      di.CtlID = (UINT)GetDlgCtrlID(h);
      di.itemAction = ODA_DRAWENTIRE;
      di.itemState = enabled ? 0 : ODS_DISABLED;
      di.hwndItem = h;
      di.hDC = dc;
      di.rcItem = r;
      // The parent draws everything. The rectangle it gets is the one inside any sunken edge.
      if (HWND parent = ParentOf(h)) SendMessageA(parent, WM_DRAWITEM, di.CtlID, (LPARAM)&di);
      return;
    }
    // Rectangles, frames and etched lines draw without asking the parent for colours or filling
    // the background.
    case SS_BLACKRECT: FillSys(dc, r, COLOR_WINDOWFRAME); return;
    case SS_GRAYRECT: FillSys(dc, r, COLOR_BTNSHADOW); return;
    case SS_WHITERECT: FillSys(dc, r, COLOR_BTNHIGHLIGHT); return;
    case SS_BLACKFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITEFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNHIGHLIGHT)); return;
    case SS_ETCHEDHORZ: DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP); return;
    case SS_ETCHEDVERT: DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT); return;
    case SS_ETCHEDFRAME: DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT); return;
  }
  // Text and image types ask the parent for the brush and fill the background before drawing.
  HBRUSH brush = ControlColors(h, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &r, brush);
  if (Image(type)) {
    PaintImage(h, dc, r, s, type, style);
    return;
  }
  UINT flags = DT_EXPANDTABS;
  switch (type) {
    case SS_CENTER: flags |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: flags |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE: flags |= DT_SINGLELINE; break;
    case SS_LEFTNOWORDWRAP: break;
    // SS_LEFT and any other unlisted type wrap at words.
    default: flags |= DT_WORDBREAK; break;
  }
  if (style & SS_NOPREFIX) flags |= DT_NOPREFIX;
  // SS_CENTERIMAGE on text gives one line centred vertically, and wrapping is dropped.
  if (style & SS_CENTERIMAGE) flags = (flags & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  DrawControlText(dc, Text(h), r, flags, !enabled);
}

LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  StaticState* s = g_statics.Get(h);
  if (!s && msg != WM_NCDESTROY) s = g_statics.Make(h);
  UINT type = Type(h);
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
      if (Image(type) && cs && cs->lpszName) {
        // A name at or below 0xFFFF is a resource id and is stored in the "#<id>" form, so 101
        // becomes "#101".
        s->imageName = (uintptr_t)cs->lpszName <= 0xFFFF
                           ? std::string("#").append(std::to_string((uintptr_t)cs->lpszName))
                           : std::string(cs->lpszName);
      }
      return 0;
    }
    // HTTRANSPARENT lets clicks fall through to the window beneath, so only SS_NOTIFY statics
    // receive mouse messages.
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
        // The new name is loaded only while no image handle is held, since LoadedImage returns any
        // cached handle first.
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
      // STM_SETICON passes the handle in wp and STM_SETIMAGE in lp. The previous handle goes back
      // to the caller and is not deleted here.
      s->image = (HANDLE)(msg == STM_SETICON ? wp : lp);
      Redraw(h);
      return (LRESULT)old;
    }
    case STM_GETICON:
    case STM_GETIMAGE: return (LRESULT)s->image;
    case WM_PAINT: Paint(h, s); return 0;
  }
  return ControlDefault(g_statics, h, msg, wp, lp);
}

}  // namespace

void RegisterStatic() { RegisterControlClass("Static", StaticProc, CS_DBLCLKS); }

}  // namespace wh::dlg
