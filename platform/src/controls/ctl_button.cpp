// The "button" class: push and default push buttons, check boxes (plain,
// automatic, three-state), radio buttons (automatic ones check themselves and
// clear the others of their group), group boxes and owner-drawn buttons.
#include <algorithm>

#include "dialog/dlg_internal.h"
#include "winhost/gdi.h"

namespace wh::dlg {
namespace {

// Keeps one ButtonState per window in g_buttons, holding the check value, the pressed look, focus,
// how a press started and an image. ButtonProc reads the type from the style on each message. A
// mouse or space-bar press sets the pressed look through SetPushed and the release calls Clicked,
// which updates the check of automatic kinds through BM_SETCHECK and then sends BN_CLICKED. Every
// visible change goes through Changed: owner-drawn buttons get WM_DRAWITEM sent to the parent,
// others are repainted by Paint, which picks the group box, check or radio, or push painter. These
// painters share AlignFlags, FinalFlags and PlaceText for the text.
struct ButtonState {
  // A BST_ value from 0 to 2; BM_SETCHECK maps anything else to BST_CHECKED.
  UINT check = BST_UNCHECKED;
  // Drawn pressed and reported as BST_PUSHED.
  bool pushed = false;
  bool focus = false;
  bool mouseDown = false;  // pressed with the mouse; the release decides
  bool keyDown = false;    // pressed with the space bar
  // Set by BM_SETIMAGE; drawn only with BS_ICON or BS_BITMAP in the style.
  HANDLE image = nullptr;
};
StateMap<ButtonState> g_buttons;

// The type bits of the style, compared with the BS_ kinds.
UINT Type(HWND h) { return (UINT)GetWindowLongA(h, GWL_STYLE) & BS_TYPEMASK; }

bool Checkable(UINT type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON ||
         type == BS_3STATE || type == BS_AUTO3STATE;
}

bool Radio(UINT type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

// WM_DRAWITEM to the parent, on the paint DC or (for a state change) the window's own.
void DrawItem(HWND h, UINT action, HDC paintDc) {
  ButtonState* s = g_buttons.Get(h);
  if (!s) return;
  DRAWITEMSTRUCT di{};
  di.CtlType = ODT_BUTTON;
  di.CtlID = (UINT)GetDlgCtrlID(h);
  di.itemAction = action;
  // The owner's item state comes from the pressed look, focus and the window's enabled state.
  di.itemState = (s->pushed ? ODS_SELECTED : 0) | (s->focus ? ODS_FOCUS : 0) | (IsWindowEnabled(h) ? 0 : ODS_DISABLED);
  di.hwndItem = h;
  GetClientRect(h, &di.rcItem);
  HWND parent = ParentOf(h);
  // Without a parent nothing is sent and no DC is taken.
  if (!parent) return;
  // Outside WM_PAINT a DC of the window is taken and released after the parent has drawn.
  di.hDC = paintDc ? paintDc : GetDC(h);
  HGDIOBJ font = di.hDC ? SelectControlFont(h, di.hDC) : nullptr;
  SendMessageA(parent, WM_DRAWITEM, di.CtlID, (LPARAM)&di);
  // The old font goes back only if the window survived the parent's handler.
  if (font && IsWindow(h)) SelectObject(di.hDC, font);
  if (!paintDc && di.hDC) ReleaseDC(h, di.hDC);
}

void Changed(HWND h, UINT action) {
  if (Type(h) == BS_OWNERDRAW)
    DrawItem(h, action, nullptr);
  else
    Redraw(h);
}

// ---- the classic look ----
constexpr int kBox = 13;  // check box and radio button square

// Titles beyond 511 characters are cut off.
std::string Text(HWND h) {
  char buf[512] = {};
  GetWindowTextA(h, buf, sizeof buf);
  return buf;
}

// DrawText flags of the button's text alignment; `def` is the kind's own.
UINT AlignFlags(DWORD style, UINT defHorz) {
  UINT f = 0;
  // BS_CENTER is both the BS_LEFT and BS_RIGHT bits, so the masked value tells the three cases
  // apart, and zero takes the kind's own alignment.
  switch (style & BS_CENTER) {
    case BS_LEFT: f |= DT_LEFT; break;
    case BS_RIGHT: f |= DT_RIGHT; break;
    case BS_CENTER: f |= DT_CENTER; break;
    default: f |= defHorz;
  }
  if (!(style & BS_MULTILINE))
    f |= DT_SINGLELINE;
  else
    f |= DT_WORDBREAK;
  return f;
}

// Multi-line text is centred vertically by measuring it first.
void PlaceText(HDC dc, const std::string& text, RECT* r, UINT flags, DWORD style) {
  UINT v = style & BS_VCENTER;
  // Single-line text keeps the whole rectangle; FinalFlags adds its vertical flag.
  if (flags & DT_SINGLELINE) {
    flags |= v == BS_TOP ? DT_TOP : v == BS_BOTTOM ? DT_BOTTOM : DT_VCENTER;
    (void)dc;
    (void)text;
    return;
  }
  RECT calc = *r;
  // Multi-line text is measured at the rectangle's width, then placed: a 40-pixel room and
  // 26-pixel text give top + 7.
  DrawTextA(dc, text.c_str(), (int)text.size(), &calc, flags | DT_CALCRECT);
  int h = calc.bottom - calc.top, room = r->bottom - r->top;
  if (v == BS_BOTTOM)
    r->top = r->bottom - h;
  else if (v != BS_TOP)
    r->top += (room - h) / 2;
  r->bottom = r->top + h;
}

// Single-line text gets DT_TOP for BS_TOP, DT_BOTTOM for BS_BOTTOM and DT_VCENTER otherwise;
// multi-line flags pass unchanged.
UINT FinalFlags(UINT flags, DWORD style) {
  UINT v = style & BS_VCENTER;
  if (flags & DT_SINGLELINE) flags |= v == BS_TOP ? DT_TOP : v == BS_BOTTOM ? DT_BOTTOM : DT_VCENTER;
  return flags;
}

// The rectangle the text takes inside `room` (for the focus rectangle).
RECT TextBounds(HDC dc, const std::string& text, const RECT& room, UINT flags) {
  RECT calc = room;
  // Empty text is measured as one space so the box still has a line's height.
  DrawTextA(dc, text.empty() ? " " : text.c_str(), text.empty() ? 1 : (int)text.size(), &calc,
            (flags & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT);
  int w = calc.right - calc.left, hgt = calc.bottom - calc.top;
  RECT out = room;
  if (flags & DT_CENTER)
    out.left = room.left + (room.right - room.left - w) / 2;
  else if (flags & DT_RIGHT)
    out.left = room.right - w;
  out.right = out.left + w;
  if (flags & DT_VCENTER)
    out.top = room.top + (room.bottom - room.top - hgt) / 2;
  else if (flags & DT_BOTTOM)
    out.top = room.bottom - hgt;
  out.bottom = out.top + hgt;
  // The result is clipped to the room it was placed in.
  IntersectRect(&out, &out, &room);
  return out;
}

// Both kinds are centred at their own size, unscaled.
void PaintImage(HDC dc, HWND h, ButtonState* s, RECT r, DWORD style) {
  if ((style & BS_ICON) && s->image) {
    ICONINFO ii{};
    int w = 32, hgt = 32;
    // The icon's size comes from its colour bitmap, 32x32 when that fails; GetIconInfo hands back
    // bitmaps the caller deletes.
    if (GetIconInfo((HICON)s->image, &ii)) {
      BITMAP bm{};
      if (ii.hbmColor && GetObjectA(ii.hbmColor, sizeof bm, &bm)) w = bm.bmWidth, hgt = bm.bmHeight;
      if (ii.hbmColor) DeleteObject(ii.hbmColor);
      if (ii.hbmMask) DeleteObject(ii.hbmMask);
    }
    DrawIconEx(dc, r.left + (r.right - r.left - w) / 2, r.top + (r.bottom - r.top - hgt) / 2, (HICON)s->image, w, hgt,
               0, nullptr, DI_NORMAL);
  } else if ((style & BS_BITMAP) && s->image) {
    BITMAP bm{};
    if (!GetObjectA(s->image, sizeof bm, &bm)) return;
    HDC mem = CreateCompatibleDC(dc);
    if (!mem) return;
    HGDIOBJ old = SelectObject(mem, s->image);
    BitBlt(dc, r.left + (r.right - r.left - bm.bmWidth) / 2, r.top + (r.bottom - r.top - bm.bmHeight) / 2, bm.bmWidth,
           bm.bmHeight, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
  }
  (void)h;
}

void PaintPush(HWND h, HDC dc, RECT r, ButtonState* s, UINT type, DWORD style) {
  bool enabled = IsWindowEnabled(h) != FALSE;
  // The parent may set colours through WM_CTLCOLORBTN; the returned brush is not used.
  ControlColors(h, dc, WM_CTLCOLORBTN);
  // The default button has a dark frame around its edges.
  if (type == BS_DEFPUSHBUTTON) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  if (s->pushed) {
    // Pressed: a flat face inside a shadow line, the content a pixel down and right.
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    RECT face = r;
    InflateRect(&face, -1, -1);
    FillSys(dc, face, COLOR_BTNFACE);
  } else {
    RECT e = r;
    DrawFrameControl(dc, &e, DFC_BUTTON, DFCS_BUTTONPUSH);
  }
  RECT content = r;
  InflateRect(&content, -3, -3);
  // The pressed content shifts one pixel down and right.
  if (s->pushed) OffsetRect(&content, 1, 1);
  // An image, when set and asked for in the style, replaces the text.
  if ((style & (BS_ICON | BS_BITMAP)) && s->image) {
    PaintImage(dc, h, s, content, style);
  } else {
    std::string text = Text(h);
    UINT flags = FinalFlags(AlignFlags(style, DT_CENTER), style);
    RECT tr = content;
    PlaceText(dc, text, &tr, flags, style);
    SetBkMode(dc, TRANSPARENT);
    if (enabled) SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawControlText(dc, text, tr, flags, !enabled);
  }
  if (s->focus) {
    RECT f = r;
    InflateRect(&f, -3, -3);
    DrawFocusRect(dc, &f);
  }
}

// The 13-pixel box sits at the left, or at the right with BS_LEFTTEXT, centred vertically unless
// BS_TOP or BS_BOTTOM; the text takes the rest beyond a 4-pixel gap.
void PaintCheck(HWND h, HDC dc, RECT r, ButtonState* s, UINT type, DWORD style) {
  bool enabled = IsWindowEnabled(h) != FALSE;
  HBRUSH brush = ControlColors(h, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &r, brush);
  bool right = (style & BS_LEFTTEXT) != 0;
  int top = r.top + (r.bottom - r.top - kBox) / 2;
  UINT v = style & BS_VCENTER;
  if (v == BS_TOP)
    top = r.top;
  else if (v == BS_BOTTOM)
    top = r.bottom - kBox;
  RECT box{right ? r.right - kBox : r.left, top, right ? r.right : r.left + kBox, top + kBox};
  UINT state = Radio(type) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
  if (s->check == BST_CHECKED) state |= DFCS_CHECKED;
  // An indeterminate value draws as checked with the three-state look.
  if (s->check == BST_INDETERMINATE) state |= DFCS_BUTTON3STATE | DFCS_CHECKED;
  if (s->pushed) state |= DFCS_PUSHED;
  if (!enabled) state |= DFCS_INACTIVE;
  DrawFrameControl(dc, &box, DFC_BUTTON, state);
  RECT room = r;
  if (right)
    room.right = box.left - 4;
  else
    room.left = box.right + 4;
  std::string text = Text(h);
  UINT flags = FinalFlags(AlignFlags(style, right ? DT_RIGHT : DT_LEFT), style);
  RECT tr = room;
  PlaceText(dc, text, &tr, flags, style);
  DrawControlText(dc, text, tr, flags, !enabled);
  // The focus rectangle frames only the text's bounds, grown by 1 and clipped to the client area.
  if (s->focus && !text.empty()) {
    RECT f = TextBounds(dc, text, tr, flags);
    InflateRect(&f, 1, 1);
    IntersectRect(&f, &f, &r);
    DrawFocusRect(dc, &f);
  }
}

void PaintGroup(HWND h, HDC dc, RECT r) {
  bool enabled = IsWindowEnabled(h) != FALSE;
  HBRUSH brush = ControlColors(h, dc, WM_CTLCOLORSTATIC);
  int line = LineHeight(dc);
  // The inside belongs to the controls the box groups: only the band of the
  // caption is filled, then the etched frame and the caption over it.
  RECT band{r.left, r.top, r.right, std::min(r.bottom, r.top + line)};
  FillRect(dc, &band, brush);
  // The frame's top line runs through the middle of the caption line.
  RECT frame{r.left, r.top + line / 2, r.right, r.bottom};
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  std::string text = Text(h);
  if (text.empty()) return;
  RECT tr{r.left + 8, r.top, r.right - 8, r.top + line};
  RECT calc = tr;
  DrawTextA(dc, text.c_str(), (int)text.size(), &calc, DT_SINGLELINE | DT_CALCRECT);
  // The caption's width is its measured width plus 2, never past the frame's right margin.
  tr.right = std::min(tr.right, calc.right + 2);
  // The caption's background starts 2 pixels left of the text, cutting a gap in the frame line.
  RECT behind{tr.left - 2, tr.top, tr.right, tr.bottom};
  FillRect(dc, &behind, brush);
  DrawControlText(dc, text, tr, DT_SINGLELINE | DT_LEFT | DT_TOP, !enabled);
}

void Paint(HWND h, ButtonState* s) {
  ControlPaint p(h);
  HDC dc = p.dc();
  if (!dc || !s) return;
  UINT type = Type(h);
  DWORD style = (DWORD)GetWindowLongA(h, GWL_STYLE);
  RECT r = p.client();
  if (type == BS_OWNERDRAW) {
    // Owner-drawn buttons draw on the paint DC itself.
    DrawItem(h, ODA_DRAWENTIRE, dc);
  } else if (type == BS_GROUPBOX) {
    PaintGroup(h, dc, r);
  } else if (Checkable(type)) {
    PaintCheck(h, dc, r, s, type, style);
  } else {
    PaintPush(h, dc, r, s, type, style);
  }
}

// Automatic radio buttons of the group of `h` other than `h` lose their check.
void ClearGroup(HWND h) {
  HWND parent = GetParent(h);
  if (!parent) return;
  HWND first = h;
  // Walks back to the nearest earlier sibling with WS_GROUP, or the first sibling, as the group's
  // start.
  for (HWND p = h; p; p = GetWindow(p, GW_HWNDPREV)) {
    first = p;
    if (GetWindowLongA(p, GWL_STYLE) & WS_GROUP) break;
  }
  for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
    // The group ends before the next sibling with WS_GROUP.
    if (c != first && (GetWindowLongA(c, GWL_STYLE) & WS_GROUP)) break;
    if (c == h) continue;
    char cls[16] = {};
    GetClassNameA(c, cls, sizeof cls);
    // Only automatic radio buttons of the "button" class are cleared; plain radio buttons keep
    // their check.
    if (SameNameNoCase(cls, "button") && Type(c) == BS_AUTORADIOBUTTON) SendMessageA(c, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// Automatic kinds change their check first, so the parent sees the new value on BN_CLICKED; other
// kinds only notify.
void Clicked(HWND h) {
  ButtonState* s = g_buttons.Get(h);
  if (!s) return;
  switch (Type(h)) {
    case BS_AUTOCHECKBOX: SendMessageA(h, BM_SETCHECK, s->check ? BST_UNCHECKED : BST_CHECKED, 0); break;
    // Cycles unchecked, checked, indeterminate: (2 + 1) % 3 makes an indeterminate box unchecked.
    case BS_AUTO3STATE: SendMessageA(h, BM_SETCHECK, (s->check + 1) % 3, 0); break;
    case BS_AUTORADIOBUTTON:
      SendMessageA(h, BM_SETCHECK, BST_CHECKED, 0);
      ClearGroup(h);
      break;
  }
  NotifyParent(h, BN_CLICKED);
}

// Repaints only on a real change, with ODA_SELECT for owner-drawn buttons.
void SetPushed(HWND h, bool pushed) {
  ButtonState* s = g_buttons.Get(h);
  if (!s || s->pushed == pushed) return;
  s->pushed = pushed;
  Changed(h, ODA_SELECT);
}

// The push buttons the default look moves over.
bool PushLike(UINT type) { return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON; }

bool Inside(HWND h, LPARAM lp) {
  RECT r{};
  GetClientRect(h, &r);
  return PtInRect(&r, LParamPoint(lp)) != FALSE;
}

LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  ButtonState* s = g_buttons.Get(h);
  // State is made on demand for every message but WM_NCDESTROY.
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
      // Indeterminate is kept only by three-state kinds; any value above 2, say 5, becomes
      // checked.
      if (v == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) v = BST_CHECKED;
      if (v > BST_INDETERMINATE) v = BST_CHECKED;
      if (s->check != v) {
        s->check = v;
        Changed(h, ODA_SELECT);
      }
      return 0;
    }
    case BM_GETSTATE: return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focus ? BST_FOCUS : 0);
    case BM_SETSTATE: SetPushed(h, wp != 0); return 0;
    case BM_SETSTYLE: {
      // Only the low word of wp is taken; the style's high word is kept.
      DWORD style = (DWORD)GetWindowLongA(h, GWL_STYLE), want = (DWORD)(wp & 0xFFFF);
      // The default look moving over an owner-drawn button leaves it owner-drawn.
      if (type == BS_OWNERDRAW && ((want & BS_TYPEMASK) == BS_PUSHBUTTON || (want & BS_TYPEMASK) == BS_DEFPUSHBUTTON))
        want = (want & ~(DWORD)BS_TYPEMASK) | BS_OWNERDRAW;
      SetWindowLongA(h, GWL_STYLE, (LONG)((style & 0xFFFF0000u) | want));
      // A nonzero lp asks for a repaint.
      if (lp) Changed(h, ODA_DRAWENTIRE);
      return 0;
    }
    case BM_CLICK: {
      // A press and a release: the focus, then the click.
      if (!IsWindowEnabled(h) || type == BS_GROUPBOX) return 0;
      if (GetFocus() != h) SetFocus(h);
      // SetFocus may have destroyed the window.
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
      // A double click on a radio or owner-drawn button only reports BN_DOUBLECLICKED; for other
      // kinds it is one more press.
      if (msg == WM_LBUTTONDBLCLK && (Radio(type) || type == BS_OWNERDRAW)) {
        NotifyParent(h, BN_DOUBLECLICKED);
        return 0;
      }
      if (GetFocus() != h) SetFocus(h);
      // SetFocus may have run code that destroyed the window.
      if (!(s = g_buttons.Get(h))) return 0;
      s->mouseDown = true;
      SetPushed(h, true);
      return 0;
    case WM_MOUSEMOVE:
      // While the mouse press lasts, the pressed look follows whether the pointer is inside.
      if (s->mouseDown) SetPushed(h, Inside(h, lp));
      return 0;
    case WM_LBUTTONUP: {
      if (!s->mouseDown) return 0;
      s->mouseDown = false;
      // A click needs the button still pressed and the pointer still inside on release.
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
      // Only a space press seen by this button clicks on release.
      if (wp == VK_SPACE && s->keyDown) {
        s->keyDown = false;
        SetPushed(h, false);
        Clicked(h);
      }
      return 0;
    case WM_SETFOCUS:
      s->focus = true;
      // The state is fetched again after DefaultFollowsFocus, since the window may be gone.
      if (PushLike(type)) DefaultFollowsFocus(h, h, true);
      if (!(s = g_buttons.Get(h))) return 0;
      Changed(h, ODA_FOCUS);
      if (GetWindowLongA(h, GWL_STYLE) & BS_NOTIFY) NotifyParent(h, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focus = false;
      // Losing focus ends any press without a click.
      s->keyDown = s->mouseDown = false;
      if (s->pushed) SetPushed(h, false);
      // wp is the window that gains the focus.
      if (PushLike(type)) DefaultFollowsFocus(h, (HWND)wp, false);
      if (!(s = g_buttons.Get(h))) return 0;
      Changed(h, ODA_FOCUS);
      if (GetWindowLongA(h, GWL_STYLE) & BS_NOTIFY) NotifyParent(h, BN_KILLFOCUS);
      return 0;
    // Losing the capture ends a mouse press without a click.
    case WM_CAPTURECHANGED:
      if (s->mouseDown) {
        s->mouseDown = false;
        SetPushed(h, false);
      }
      return 0;
    case WM_ENABLE: Changed(h, ODA_DRAWENTIRE); return 0;
    case WM_SETTEXT: {
      // The default handler stores the text before the repaint.
      LRESULT r = DefWindowProcA(h, msg, wp, lp);
      Redraw(h);
      return r;
    }
    // Group boxes let hit testing pass through to the windows beneath them.
    case WM_NCHITTEST: return type == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    case WM_PAINT: Paint(h, s); return 0;
  }
  return ControlDefault(g_buttons, h, msg, wp, lp);
}

}  // namespace

// CS_DBLCLKS lets WM_LBUTTONDBLCLK reach ButtonProc, and the redraw styles repaint on resize.
void RegisterButton() { RegisterControlClass("Button", ButtonProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW); }

}  // namespace wh::dlg
