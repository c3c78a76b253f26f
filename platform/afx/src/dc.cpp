// Device contexts and GDI objects as objects.
#include <memory>
#include <unordered_map>

#include "afxwin.h"

// The handle is cleared even when the delete fails, so it is never deleted twice. With no handle,
// the answer is FALSE.
BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  BOOL ok = ::DeleteObject(m_hObject);
  m_hObject = NULL;
  return ok;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                       BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                       BYTE pitchAndFamily, LPCSTR face) {
  // Any font held before is released first, so calling this again replaces the font.
  DeleteObject();
  m_hObject = ::CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                            outPrecision, clipPrecision, quality, pitchAndFamily, face);
  return m_hObject != NULL;
}

BOOL CBitmap::LoadBitmap(UINT id) {
  DeleteObject();
  m_hObject = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id));
  return m_hObject != NULL;
}

CDC* CDC::FromHandle(HDC dc) {
  if (!dc) return nullptr;
  // One wrapper per HDC stays in this map until the process ends, so repeated calls for the same
  // handle give the same pointer.
  static std::unordered_map<HDC, std::unique_ptr<CDC>> temporaries;
  auto& slot = temporaries[dc];
  if (!slot) {
    slot = std::make_unique<CDC>();
    slot->m_hDC = dc;
  }
  return slot.get();
}

CFont* CDC::SelectObject(CFont* font) {
  // A null font selects a NULL handle.
  HGDIOBJ old = ::SelectObject(m_hDC, font ? font->m_hObject : NULL);
  // The wrapper only lends the handle back; it never deletes it.
  m_selectedFont.m_hObject = old;
  // The returned object is overwritten by the next selection on this DC, so it is valid only until
  // then.
  return &m_selectedFont;
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  ::FillRect(m_hDC, rect, brush);
  ::DeleteObject(brush);
}

// For {0,0,10,5}, top is {0,0,9,1}, left {0,0,1,4}, right {9,0,10,5} and bottom {0,4,10,5}. The
// top-left edges stop one pixel short, so the top-right and bottom-left corners take the
// bottom-right colour.
void CDC::Draw3dRect(const RECT* r, COLORREF topLeft, COLORREF bottomRight) {
  int w = r->right - r->left, h = r->bottom - r->top;
  RECT top{r->left, r->top, r->left + w - 1, r->top + 1};
  RECT left{r->left, r->top, r->left + 1, r->top + h - 1};
  RECT right{r->right - 1, r->top, r->right, r->bottom};
  RECT bottom{r->left, r->bottom - 1, r->right, r->bottom};
  FillSolidRect(&top, topLeft);
  FillSolidRect(&left, topLeft);
  FillSolidRect(&right, bottomRight);
  FillSolidRect(&bottom, bottomRight);
}

// BeginPaint and EndPaint are tied to the object's lifetime, so the painting ends when the object
// goes out of scope.
CPaintDC::CPaintDC(CWnd* window) : m_hWnd(CWnd::SafeHwnd(window)) { m_hDC = BeginPaint(m_hWnd, &m_ps); }
CPaintDC::~CPaintDC() { EndPaint(m_hWnd, &m_ps); }

// The DC is released in the destructor, tying its use to the object's scope.
CClientDC::CClientDC(CWnd* window) : m_hWnd(CWnd::SafeHwnd(window)) { m_hDC = GetDC(m_hWnd); }
CClientDC::~CClientDC() { ReleaseDC(m_hWnd, m_hDC); }
