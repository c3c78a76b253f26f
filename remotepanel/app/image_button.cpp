/*
 * Draws CImageButton as an owner-drawn push button: PreSubclassWindow and OnSetStyle force
 * BS_OWNERDRAW while remembering whether the button was the default one, and DrawItem copies the
 * ODS state flags into members and paints the background, frame or border, icon, caption and focus
 * box from them. In flat mode a mouse move onto the button sets m_mouseOnButton and asks for
 * WM_MOUSELEAVE; the leave, loss of focus, deactivation, cancel mode and disabling clear it
 * through CancelHover, and each change repaints. SetIcon loads the icon and works out its size,
 * which DrawTheIcon uses to place it.
 */
#include "image_button.h"

BEGIN_MESSAGE_MAP(CImageButton, CButton)
ON_WM_MOUSEMOVE()
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
ON_WM_KILLFOCUS()
ON_WM_ACTIVATE()
ON_WM_CANCELMODE()
ON_WM_ENABLE()
ON_WM_SYSCOLORCHANGE()
ON_WM_GETDLGCODE()
ON_MESSAGE(BM_SETSTYLE, OnSetStyle)
ON_WM_CTLCOLOR_REFLECT()
ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

CImageButton::CImageButton() { SetDefaultColors(); }

CImageButton::~CImageButton() { FreeIcon(); }

void CImageButton::SetDefaultColors() {
  // The colours follow the system's; OnSysColorChange reads them again.
  m_colors[BkIn] = GetSysColor(COLOR_BTNFACE);
  m_colors[FgIn] = GetSysColor(COLOR_BTNTEXT);
  m_colors[BkOut] = GetSysColor(COLOR_BTNFACE);
  m_colors[FgOut] = GetSysColor(COLOR_BTNTEXT);
  m_colors[BkFocus] = GetSysColor(COLOR_BTNFACE);
}

void CImageButton::FreeIcon() {
  if (m_icon.handle) DestroyIcon(m_icon.handle);
  m_icon = Icon{};
}

DWORD CImageButton::SetIcon(int iconId, int) {
  // With sizes 0 and no flags the icon loads at its resource size; a failed load still frees the
  // old icon, leaving none.
  HICON icon = (HICON)LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(iconId), IMAGE_ICON, 0, 0, 0);
  FreeIcon();
  if (icon) {
    m_icon.handle = icon;
    ICONINFO info{};
    if (GetIconInfo(icon, &info)) {
      // A hot spot at (16, 16) gives a 32 by 32 icon.
      m_icon.width = info.xHotspot * 2;
      m_icon.height = info.yHotspot * 2;
      // An icon's hot spot is its centre; where none is reported the bitmap gives the size.
      BITMAP bm{};
      if ((!m_icon.width || !m_icon.height) && info.hbmColor && GetObjectA(info.hbmColor, sizeof bm, &bm)) {
        m_icon.width = (DWORD)bm.bmWidth;
        m_icon.height = (DWORD)bm.bmHeight;
      }
      if (info.hbmMask) ::DeleteObject(info.hbmMask);
      if (info.hbmColor) ::DeleteObject(info.hbmColor);
    }
  }
  if (m_hWnd) Invalidate();
  return 0;
}

DWORD CImageButton::SetFlat(BOOL flat, BOOL repaint) {
  m_isFlat = flat;
  if (repaint && m_hWnd) Invalidate();
  return 0;
}

void CImageButton::PreSubclassWindow() {
  // The default state is read before the type bits are replaced by owner-draw, which hides it.
  if ((GetButtonStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON) m_isDefault = 1;
  ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW, SWP_FRAMECHANGED);
}

BOOL CImageButton::PreTranslateMessage(MSG* msg) {
  // A quick second click is one more press, not a double click.
  if (msg->message == WM_LBUTTONDBLCLK) msg->message = WM_LBUTTONDOWN;
  return CButton::PreTranslateMessage(msg);
}

UINT CImageButton::OnGetDlgCode() {
  UINT code = CButton::OnGetDlgCode();
  // The dialog manager still learns whether this is the default button, which the owner-draw style
  // no longer shows.
  return code | (m_isDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

LRESULT CImageButton::OnSetStyle(WPARAM style, LPARAM redraw) {
  UINT type = (UINT)style & BS_TYPEMASK;
  if (type == BS_DEFPUSHBUTTON)
    m_isDefault = 1;
  else if (type == BS_PUSHBUTTON)
    m_isDefault = 0;
  // Whatever type is asked for, the button stays owner-drawn; only the default state is taken from
  // it.
  return DefWindowProc(BM_SETSTYLE, (style & ~(WPARAM)BS_TYPEMASK) | BS_OWNERDRAW, redraw);
}

HBRUSH CImageButton::CtlColor(CDC*, UINT) { return (HBRUSH)GetStockObject(HOLLOW_BRUSH); }

BOOL CImageButton::OnClicked() {
  SetFocus();
  return FALSE;  // the parent gets the click as well
}

// ---- hover -------------------------------------------------------------------------

void CImageButton::CancelHover() {
  if (m_isFlat && m_mouseOnButton) {
    m_mouseOnButton = 0;
    Invalidate();
  }
}

void CImageButton::OnMouseMove(UINT flags, CPoint point) {
  CButton::OnMouseMove(flags, point);
  if (!m_isFlat) return;
  // A drag begun elsewhere with the left button down does not light the button.
  if ((flags & MK_LBUTTON) && !m_mouseOnButton) return;
  POINT screen = point;
  ::ClientToScreen(m_hWnd, &screen);
  // WindowFromPoint finds the top window at the point, so a button covered by another window does
  // not light.
  HWND under = WindowFromPoint(screen);
  // With m_alwaysTrack 0 the button lights only while the calling thread has an active window.
  if (under == m_hWnd && (m_alwaysTrack || GetActiveWindow())) {
    if (!m_mouseOnButton) {
      m_mouseOnButton = 1;
      Invalidate();
      TRACKMOUSEEVENT track{};
      track.cbSize = sizeof track;
      track.dwFlags = TME_LEAVE;
      track.hwndTrack = m_hWnd;
      // The leave notice is asked for only on entering; it ends the tracking, and the next entry
      // asks again.
      _TrackMouseEvent(&track);
    }
  } else {
    CancelHover();
  }
}

LRESULT CImageButton::OnMouseLeave(WPARAM, LPARAM) {
  CancelHover();
  return 0;
}

void CImageButton::OnKillFocus(CWnd* newFocus) {
  CButton::OnKillFocus(newFocus);
  CancelHover();
}

void CImageButton::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CButton::OnActivate(state, other, minimized);
  if (state == WA_INACTIVE) CancelHover();
}

void CImageButton::OnCancelMode() {
  CButton::OnCancelMode();
  CancelHover();
}

void CImageButton::OnEnable(BOOL enable) {
  CButton::OnEnable(enable);
  if (!enable) {
    HWND parent = ::GetParent(m_hWnd);
    if (parent) {
      // Focus moves on to the next tab stop, or to the parent when there is none, so it does not
      // stay on a control that can no longer take input.
      HWND next = GetNextDlgTabItem(parent, m_hWnd, FALSE);
      ::SetFocus(next ? next : parent);
    }
    CancelHover();
  }
}

void CImageButton::OnSysColorChange() {
  CButton::OnSysColorChange();
  SetDefaultColors();
  Invalidate();
}

// ---- drawing -------------------------------------------------------------------------

namespace {
void Line(HDC dc, COLORREF color, std::initializer_list<POINT> points) {
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(dc, pen);
  auto it = points.begin();
  MoveToEx(dc, it->x, it->y, NULL);
  for (++it; it != points.end(); ++it) LineTo(dc, it->x, it->y);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// The icon's shape (its opaque pixels) in one colour at (x, y).
void DrawIconShape(HDC dc, HICON icon, int x, int y, int w, int h, COLORREF color) {
  if (w <= 0 || h <= 0) return;
  // The bitmap is filled with a key colour first; every pixel that differs after the icon is drawn
  // is an opaque one. An opaque pixel of exactly the key colour counts as transparent.
  const COLORREF key = RGB(255, 0, 255);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
  HGDIOBJ old = SelectObject(mem, bitmap);
  RECT all{0, 0, w, h};
  HBRUSH brush = CreateSolidBrush(key);
  FillRect(mem, &all, brush);
  DeleteObject(brush);
  DrawIconEx(mem, 0, 0, icon, w, h, 0, NULL, DI_NORMAL);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      if (GetPixel(mem, i, j) != key) SetPixel(dc, x + i, y + j, color);
  SelectObject(mem, old);
  DeleteObject(bitmap);
  DeleteDC(mem);
}
}  // namespace

void CImageButton::DrawItem(LPDRAWITEMSTRUCT item) {
  CDC* dc = CDC::FromHandle(item->hDC);
  // The state is kept in members because OnDrawBackground, OnDrawBorder and DrawTheText read it.
  m_isPressed = (item->itemState & ODS_SELECTED) != 0;
  m_isFocused = (item->itemState & ODS_FOCUS) != 0;
  m_isDisabled = (item->itemState & ODS_DISABLED) != 0;
  dc->SetBkMode(TRANSPARENT);
  CRect r = item->rcItem;

  // A raised button that has focus or is the default gets a black frame, and the rest is drawn one
  // pixel inside it.
  if (!m_isFlat && (m_isFocused || m_isDefault)) {
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    dc->FrameRect(&r, black);
    ::DeleteObject(black);
    r.DeflateRect(1, 1);
  }

  OnDrawBackground(dc, &r);

  if (m_isPressed) {
    if (!m_isFlat) {
      HBRUSH shadow = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
      dc->FrameRect(&r, shadow);
      ::DeleteObject(shadow);
    } else if (m_drawBorder) {
      OnDrawBorder(dc, &r);
    }
  } else if (!m_isFlat) {
    HDC h = dc->m_hDC;
    // Highlight and light on the top and left, dark shadow and shadow on the bottom and right,
    // give the raised edge.
    Line(h, GetSysColor(COLOR_BTNHIGHLIGHT), {{r.left, r.bottom - 1}, {r.left, r.top}, {r.right, r.top}});
    Line(h, GetSysColor(COLOR_3DLIGHT),
         {{r.left + 1, r.bottom - 2}, {r.left + 1, r.top + 1}, {r.right - 1, r.top + 1}});
    Line(h, GetSysColor(COLOR_3DDKSHADOW),
         {{r.left, r.bottom - 1}, {r.right - 1, r.bottom - 1}, {r.right - 1, r.top - 1}});
    Line(h, GetSysColor(COLOR_BTNSHADOW),
         {{r.left + 1, r.bottom - 2}, {r.right - 2, r.bottom - 2}, {r.right - 2, r.top}});
  } else if (m_mouseOnButton && m_drawBorder) {
    OnDrawBorder(dc, &r);
  }

  CString title;
  GetWindowText(title);
  CRect caption = item->rcItem;
  // caption starts as the whole item; with a title, DrawTheIcon moves its left edge past the icon.
  if (m_icon.handle) DrawTheIcon(dc, !title.IsEmpty(), &item->rcItem, &caption, m_isPressed, m_isDisabled);
  if (!title.IsEmpty()) DrawTheText(dc, title, &item->rcItem, &caption, m_isPressed, m_isDisabled);

  if (m_isFocused && (!m_isFlat || m_drawFlatFocus)) {
    CRect focus = r;
    focus.DeflateRect(3, 3);
    dc->DrawFocusRect(&focus);
  }
}

DWORD CImageButton::OnDrawBackground(CDC* dc, CRect* rect) {
  COLORREF color = m_colors[BkOut];
  if (m_mouseOnButton || m_isPressed)
    color = m_colors[BkIn];
  else if (m_isFocused)
    color = m_colors[BkFocus];
  dc->FillSolidRect(rect, color);
  return 0;
}

DWORD CImageButton::OnDrawBorder(CDC* dc, CRect* rect) {
  COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
  if (m_isPressed)
    dc->Draw3dRect(rect, shadow, highlight);
  else
    dc->Draw3dRect(rect, highlight, shadow);
  return 0;
}

void CImageButton::DrawTheIcon(CDC* dc, BOOL hasTitle, const RECT* item, CRect* caption, BOOL pressed, BOOL disabled) {
  int w = (int)m_icon.width, h = (int)m_icon.height;
  // Centred vertically: an item from 0 to 40 and an icon 32 high give y 4.
  int x, y = item->top + ((item->bottom - item->top) - h) / 2;
  if (hasTitle) {
    x = item->left + m_imageOffset.x;
    // With left 0, an icon 32 wide and offset 3, the icon is at x 3 and the caption starts at 35.
    caption->left = item->left + w + m_imageOffset.x;
  } else {
    x = item->left + ((item->right - item->left) - w) / 2;
  }
  if (pressed) {
    x += m_pressedOffset.x;
    y += m_pressedOffset.y;
  }
  if (disabled) {
    // The disabled look: the shape embossed in the highlight and shadow colours.
    DrawIconShape(dc->m_hDC, m_icon.handle, x + 1, y + 1, w, h, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawIconShape(dc->m_hDC, m_icon.handle, x, y, w, h, GetSysColor(COLOR_BTNSHADOW));
  } else {
    DrawIconEx(dc->m_hDC, x, y, m_icon.handle, w, h, 0, NULL, DI_NORMAL);
  }
}

void CImageButton::DrawTheText(CDC* dc, LPCSTR title, const RECT*, CRect* caption, BOOL pressed, BOOL disabled) {
  if (pressed) caption->OffsetRect(m_pressedOffset.x, m_pressedOffset.y);
  CRect center = *caption;
  // DT_CALCRECT only measures: center gets the wrapped text's size at the caption's top left, and
  // the next line moves it to the caption's middle.
  dc->DrawText(title, &center, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
  center.OffsetRect((caption->Width() - center.Width()) / 2, (caption->Height() - center.Height()) / 2);
  if (disabled) {
    center.OffsetRect(1, 1);
    dc->SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
    dc->DrawText(title, &center, DT_WORDBREAK | DT_CENTER);
    center.OffsetRect(-1, -1);
    dc->SetTextColor(GetSysColor(COLOR_BTNSHADOW));
    dc->DrawText(title, &center, DT_WORDBREAK | DT_CENTER);
  } else {
    dc->SetTextColor(m_mouseOnButton || pressed ? m_colors[FgIn] : m_colors[FgOut]);
    dc->DrawText(title, &center, DT_WORDBREAK | DT_CENTER);
  }
}
