// Wrappers of the common controls: image lists, the tab control, the report
// list view, the progress bar and tool tips.
#pragma once

#include "afxwin.h"

// Wraps the common controls. CImageList owns an image-list handle and frees it when destroyed; the
// control classes forward each member to one control message on m_hWnd and cast the reply back.
// CTabCtrl also keeps, in m_list, the CImageList object it was given next to the handle the
// control reports.
class CImageList : public CObject {
 public:
  CImageList() = default;
  // Frees the handle on destruction; copying is deleted so two objects never free the same handle.
  ~CImageList() override { DeleteImageList(); }
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  // A strip of images cx wide from a bitmap resource; mask is the transparent colour.
  BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
  BOOL DeleteImageList();
  // Answers 0 before Create succeeds instead of querying a NULL handle.
  int GetImageCount() const { return m_hImageList ? ImageList_GetImageCount(m_hImageList) : 0; }
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }
  operator HIMAGELIST() const { return m_hImageList; }
  HIMAGELIST m_hImageList = NULL;
};

class CTabCtrl : public CWnd {
 public:
  CImageList* SetImageList(CImageList* list);
  HIMAGELIST GetImageList() const { return (HIMAGELIST)SendMessage(TCM_GETIMAGELIST); }
  BOOL SetItem(int index, TCITEM* item) { return (BOOL)SendMessage(TCM_SETITEM, (WPARAM)index, (LPARAM)item); }
  BOOL GetItem(int index, TCITEM* item) const { return (BOOL)SendMessage(TCM_GETITEM, (WPARAM)index, (LPARAM)item); }
  int GetItemCount() const { return (int)SendMessage(TCM_GETITEMCOUNT); }
  int GetCurSel() const { return (int)SendMessage(TCM_GETCURSEL); }
  int SetCurSel(int index) { return (int)SendMessage(TCM_SETCURSEL, (WPARAM)index); }
  BOOL GetItemRect(int index, LPRECT rect) const {
    return (BOOL)SendMessage(TCM_GETITEMRECT, (WPARAM)index, (LPARAM)rect);
  }
  // With larger TRUE a display rectangle grows to the window rectangle that would hold it; with
  // FALSE a window rectangle shrinks to its display area.
  void AdjustRect(BOOL larger, LPRECT rect) { SendMessage(TCM_ADJUSTRECT, (WPARAM)larger, (LPARAM)rect); }
  int InsertItem(int index, LPCSTR text);

 private:
  CImageList* m_list = nullptr;
};

class CListCtrl : public CWnd {
 public:
  int InsertColumn(int index, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1);
  int InsertItem(int index, LPCSTR text);
  BOOL SetItemText(int index, int subItem, LPCSTR text);
  CString GetItemText(int index, int subItem) const;
  int GetItemCount() const { return (int)SendMessage(LVM_GETITEMCOUNT); }
  BOOL DeleteAllItems() { return (BOOL)SendMessage(LVM_DELETEALLITEMS); }
  BOOL DeleteItem(int index) { return (BOOL)SendMessage(LVM_DELETEITEM, (WPARAM)index); }
  // A start of -1 searches from the first item.
  int GetNextItem(int start, int flags) const { return (int)SendMessage(LVM_GETNEXTITEM, (WPARAM)start, flags); }
  UINT GetSelectedCount() const { return (UINT)SendMessage(LVM_GETSELECTEDCOUNT); }
  BOOL SetItemState(int index, UINT state, UINT mask);
  BOOL EnsureVisible(int index, BOOL partialOk) {
    return (BOOL)SendMessage(LVM_ENSUREVISIBLE, (WPARAM)index, partialOk);
  }
  // A zero mask (wParam) lets style replace every extended style; the previous styles are
  // answered.
  DWORD SetExtendedStyle(DWORD style) { return (DWORD)SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, (LPARAM)style); }
};

class CProgressCtrl : public CWnd {
 public:
  // MAKELPARAM puts lower in the low word and upper in the high word, so SetRange(0, 100) sends
  // 0x00640000 and limits are 16-bit.
  void SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
  int SetPos(int pos) { return (int)SendMessage(PBM_SETPOS, (WPARAM)pos); }
  int GetPos() const { return (int)SendMessage(PBM_GETPOS); }
  int SetStep(int step) { return (int)SendMessage(PBM_SETSTEP, (WPARAM)step); }
  // Advances by the SetStep amount and answers the previous position.
  int StepIt() { return (int)SendMessage(PBM_STEPIT); }
};

class CToolTipCtrl : public CWnd {
 public:
  BOOL Create(CWnd* parent, DWORD style = 0);
  // A tool for the whole of window, with its text.
  BOOL AddTool(CWnd* window, LPCSTR text);
  void Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, (WPARAM)activate); }
  // The tool tip sees mouse messages only when they are relayed to it this way.
  void RelayEvent(MSG* msg) { SendMessage(TTM_RELAYEVENT, 0, (LPARAM)msg); }
};
