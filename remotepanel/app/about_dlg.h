// The About box: sized to the about picture, four lines of text from the string table.
#pragma once

#include "afxwin.h"

class CAboutDlg : public CDialog {
 public:
  CAboutDlg();
  BOOL OnInitDialog() override;

 protected:
  DECLARE_MESSAGE_MAP()
  void OnPaint();

 private:
  CFont m_font;
  CBitmap m_picture;
};
