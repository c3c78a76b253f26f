// Property sheets and pages, and the file dialogs.
#pragma once

#include <vector>

#include "afxcmn.h"
#include "afxwin.h"

class CPropertySheet;

// A page of a sheet: a child dialog of the sheet, made when it is first shown.
class CPropertyPage : public CDialog {
 public:
  explicit CPropertyPage(UINT templateId, UINT captionId = 0);
  // The page becomes the active one / stops being it; FALSE keeps the current page.
  virtual BOOL OnSetActive() { return TRUE; }
  virtual BOOL OnKillActive() { return UpdateData(TRUE); }
  BOOL PreTranslateMessage(MSG* msg) override;
  CPropertySheet* GetSheet() const { return m_sheet; }
  // The caption of its tab: the caption resource or the template's title.
  CString GetCaption() const;

 protected:
  DECLARE_MESSAGE_MAP()
  // Enter and Escape in a page belong to the window around the sheet.
  void OnOK() override {}
  void OnCancel() override {}

 private:
  friend class CPropertySheet;
  CPropertySheet* m_sheet = nullptr;
  UINT m_captionId;
};

// The sheet: a tab control with the pages below it, created as a child window.
class CPropertySheet : public CWnd {
 public:
  explicit CPropertySheet(LPCSTR caption = nullptr, CWnd* parent = nullptr, UINT selectPage = 0);
  ~CPropertySheet() override;

  void AddPage(CPropertyPage* page);
  void RemovePage(int index);
  int GetPageCount() const { return (int)m_pages.size(); }
  CPropertyPage* GetPage(int index) const;
  CPropertyPage* GetActivePage() const { return GetPage(m_active); }
  int GetActiveIndex() const { return m_active; }
  int GetPageIndex(const CPropertyPage* page) const;
  // FALSE when the page is not in the sheet, or the current page refused to go.
  BOOL SetActivePage(int index);
  BOOL SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
  CTabCtrl* GetTabControl() { return &m_tab; }
  // A child sheet (style WS_CHILD) sized to hold the largest page.
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE, DWORD exStyle = 0);
  BOOL DestroyWindow() override;

 protected:
  DECLARE_MESSAGE_MAP()
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  friend class CTabCtrl;
  BOOL ShowPage(int index);
  RECT PageRect();
  // Puts the active page in the tab control's display area again, after
  // the sheet's size or the tab strip's height changed.
  void PlaceActivePage();
  CString m_caption;
  std::vector<CPropertyPage*> m_pages;
  int m_active = -1;
  UINT m_selectPage;
  CTabCtrl m_tab;
};

class CFileDialog : public CDialog {
 public:
  // filter: "Text (*.txt)|*.txt||" with '|' between its parts.
  explicit CFileDialog(BOOL openDialog, LPCSTR defaultExt = nullptr, LPCSTR fileName = nullptr,
                       DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr,
                       CWnd* parent = nullptr);
  // IDOK when a name was chosen, IDCANCEL otherwise.
  INT_PTR DoModal() override;
  CString GetPathName() const { return m_fileName; }
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;

  OPENFILENAMEA m_ofn{};

 private:
  BOOL m_open;
  char m_fileName[MAX_PATH] = "";
  char m_title[MAX_PATH] = "";
  std::string m_filter;
  CString m_defaultExt;
};
