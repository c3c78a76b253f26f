/*
 * Shows the About box: OnInitDialog sizes the dialog to the about picture and centres the OK
 * button under it, and OnPaint draws the picture at the top left with four string-table texts over
 * it in fixed boxes.
 */
#include "about_dlg.h"

#include "resource.h"

#ifndef CLIP_CHARACTER_PRECIS
#define CLIP_CHARACTER_PRECIS 1
#endif

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_font.CreateFont(8, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_STRING_PRECIS,
                    CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
  BITMAP bm{};
  // If the picture does not load, bm stays zero and the window is only 25 wide and the caption
  // plus 70 high.
  if (m_picture.LoadBitmap(IDB_ABOUT)) m_picture.GetBitmap(&bm);
  int w = bm.bmWidth, h = bm.bmHeight;
  MoveWindow(0, 0, w + 25, h + GetSystemMetrics(SM_CYCAPTION) + 70);
  if (CWnd* ok = GetDlgItem(IDOK)) {
    CRect r;
    ok->GetWindowRect(&r);
    int bw = r.Width(), bh = r.Height();
    // The button is centred across w + 25 and placed one button height below the picture: w 500
    // and bw 75 give x 225.
    ok->MoveWindow((w + 25 - bw) / 2, h + bh, bw, bh);
  }
  CenterWindow();
  return TRUE;
}

// The picture fills the area behind the texts; the texts sit on it.
void CAboutDlg::OnPaint() {
  CPaintDC dc(this);
  if (m_picture.m_hObject) {
    BITMAP bm{};
    m_picture.GetBitmap(&bm);
    HDC mem = CreateCompatibleDC(dc);
    // The old object goes back before DeleteDC so the picture is not left selected in a deleted
    // DC.
    HGDIOBJ old = ::SelectObject(mem, m_picture.m_hObject);
    BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    DeleteDC(mem);
  }
  CFont* oldFont = dc.SelectObject(&m_font);
  dc.SetBkMode(TRANSPARENT);
  static const struct {
    UINT id;
    RECT box;
  } kLines[] = {{IDS_ABOUT_TITLE, {20, 80, 530, 120}},
                {IDS_ABOUT_VERSION, {20, 120, 530, 160}},
                {IDS_ABOUT_NOTICE1, {20, 220, 530, 260}},
                {IDS_ABOUT_NOTICE2, {20, 240, 530, 280}}};
  for (const auto& line : kLines) {
    CString text;
    text.LoadString(line.id);
    RECT box = line.box;
    dc.DrawText(text, &box, DT_CENTER);
  }
  dc.SelectObject(oldFont);
}
