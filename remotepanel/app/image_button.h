// An owner-drawn push button with an icon beside its caption, drawn flat
// (a border only under the mouse or while pressed) or raised.
#pragma once

#include "afxwin.h"

class CImageButton : public CButton {
 public:
  CImageButton();
  ~CImageButton() override;

  // Loads the icon resource (the second id is unused) and repaints; 0.
  DWORD SetIcon(int iconId, int unusedId);
  // Turns flat mode on or off and repaints when repaint is set and the window exists; 0.
  DWORD SetFlat(BOOL flat, BOOL repaint = TRUE);

  BOOL PreTranslateMessage(MSG* msg) override;
  void DrawItem(LPDRAWITEMSTRUCT item) override;

  virtual DWORD OnDrawBackground(CDC* dc, CRect* rect);
  virtual DWORD OnDrawBorder(CDC* dc, CRect* rect);
  virtual void DrawTheIcon(CDC* dc, BOOL hasTitle, const RECT* item, CRect* caption, BOOL pressed, BOOL disabled);
  virtual void DrawTheBitmap(CDC*, BOOL, const RECT*, CRect*, BOOL, BOOL) {}
  virtual void DrawTheText(CDC* dc, LPCSTR title, const RECT* item, CRect* caption, BOOL pressed, BOOL disabled);

  int m_isFlat = 1;
  int m_drawBorder = 1;
  // In flat mode the focus box is drawn only when this is set.
  int m_drawFlatFocus = 0;
  // 1: the button lights under the mouse even when the thread has no active window.
  int m_alwaysTrack = 1;
  // Taken from the button's style at subclassing and at BM_SETSTYLE.
  int m_isDefault = 0;
  int m_mouseOnButton = 0;
  // This and the next two are copied from the draw flags on each DrawItem.
  int m_isPressed = 0;
  int m_isFocused = 0;
  int m_isDisabled = 0;
  // The icon's offset from the left edge when a caption shares the button.
  CPoint m_imageOffset{3, 3};
  // How far the icon and the caption shift while pressed.
  CPoint m_pressedOffset{1, 1};

  // The In colours are for hover or press, the Out colours otherwise, and BkFocus is for a focused
  // button that is neither hovered nor pressed.
  enum { BkIn, FgIn, BkOut, FgOut, BkFocus, ColorCount };
  COLORREF m_colors[ColorCount] = {};

  struct Icon {
    HICON handle = NULL;
    DWORD width = 0;
    DWORD height = 0;
  } m_icon;

 protected:
  DECLARE_MESSAGE_MAP()
  void PreSubclassWindow() override;
  void OnMouseMove(UINT flags, CPoint point);
  LRESULT OnMouseLeave(WPARAM, LPARAM);
  void OnKillFocus(CWnd* newFocus);
  void OnActivate(UINT state, CWnd* other, BOOL minimized);
  void OnCancelMode();
  void OnEnable(BOOL enable);
  void OnSysColorChange();
  UINT OnGetDlgCode();
  LRESULT OnSetStyle(WPARAM style, LPARAM redraw);
  HBRUSH CtlColor(CDC* dc, UINT ctlColor);
  BOOL OnClicked();

 private:
  void SetDefaultColors();
  void CancelHover();
  void FreeIcon();
};
