// Property sheets as child windows: a tab control with one tab a page, the
// pages being child dialogs made from their templates when first shown.
#include <cstring>
#include <vector>

#include "afxdlgs.h"

// They set and clear the object that the next created window attaches to at its first message.
void AfxHookWindowCreate(CWnd* wnd);
void AfxUnhookWindowCreate();

namespace {
const char kSheetClass[] = "AfxPropertySheet";

void RegisterSheetClass() {
  WNDCLASSA wc{};
  HINSTANCE instance = AfxGetInstanceHandle();
  // GetClassInfoA succeeds once the class exists, so repeated Create calls register it only once.
  if (GetClassInfoA(instance, kSheetClass, &wc)) return;
  // AfxWndProc routes the sheet's messages through its message map once the creation hook has
  // attached the object.
  wc.lpfnWndProc = AfxWndProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
  // A system colour index plus one is the Win32 form for a class background brush of that colour.
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = kSheetClass;
  RegisterClassA(&wc);
}

// The page's template made a control child: no caption, frame or popup
// style, not visible, with the control-parent look of a dialog control.
std::vector<BYTE> ChildTemplate(UINT id) {
  HINSTANCE res = AfxGetResourceHandle();
  HRSRC found = FindResourceA(res, MAKEINTRESOURCEA(id), RT_DIALOG);
  if (!found) return {};
  DWORD size = SizeofResource(res, found);
  const BYTE* p = static_cast<const BYTE*>(LockResource(LoadResource(res, found)));
  // 18 bytes is the smallest plain DLGTEMPLATE: style, extended style, item count and four
  // coordinates.
  if (!p || size < 18) return {};
  // The resource is read-only, so the style is changed in a copy.
  std::vector<BYTE> copy(p, p + size);
  WORD version, signature;
  memcpy(&version, copy.data(), 2);
  memcpy(&signature, copy.data() + 2, 2);
  // An extended template starts with version 1 and signature 0xFFFF, followed by help id and
  // extended style, which puts its style at offset 12; a plain template starts with the style.
  size_t at = version == 1 && signature == 0xFFFF ? 12 : 0;
  if (copy.size() < at + 4) return {};
  DWORD style;
  memcpy(&style, copy.data() + at, 4);
  // Everything that would make the page a framed pop-up is taken away, and it stays hidden until
  // ShowPage shows it.
  style &= ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | WS_THICKFRAME | DS_MODALFRAME);
  style |= WS_CHILD | DS_CONTROL | WS_TABSTOP;
  memcpy(copy.data() + at, &style, 4);
  return copy;
}
}  // namespace

BEGIN_MESSAGE_MAP(CPropertyPage, CDialog)
END_MESSAGE_MAP()

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId), m_captionId(captionId) {}

// Always FALSE: the page consumes no message before it is dispatched.
BOOL CPropertyPage::PreTranslateMessage(MSG*) { return FALSE; }

CString CPropertyPage::GetCaption() const {
  CString caption;
  // The caption comes from the string resource when one is given and loads; otherwise from the
  // template's caption; otherwise it is empty.
  if (m_captionId && caption.LoadString(m_captionId)) return caption;
  AfxTemplateInfo info;
  if (AfxGetTemplateInfo(m_nIDTemplate, &info)) caption = info.caption;
  return caption;
}

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet(LPCSTR caption, CWnd*, UINT selectPage)
    : m_caption(caption ? caption : ""), m_selectPage(selectPage) {}

// Only a sheet that still has its window is destroyed, because the class's DestroyWindow returns
// FALSE without one.
CPropertySheet::~CPropertySheet() { DestroyWindow(); }

void CPropertySheet::AddPage(CPropertyPage* page) {
  if (!page) return;
  // The back pointer is set before the page is listed.
  page->m_sheet = this;
  m_pages.push_back(page);
  // A tab is added only when the tab control already exists; before that, Create inserts one tab
  // for each listed page.
  if (m_tab.m_hWnd) m_tab.InsertItem((int)m_pages.size() - 1, page->GetCaption());
}

void CPropertySheet::RemovePage(int index) {
  if (index < 0 || index >= GetPageCount()) return;
  CPropertyPage* page = m_pages[(size_t)index];
  // Only the page's window is destroyed; the page object stays with whoever added it.
  if (page->m_hWnd) page->DestroyWindow();
  m_pages.erase(m_pages.begin() + index);
  // Deleting the tab at the same index keeps tab indexes equal to m_pages indexes.
  if (m_tab.m_hWnd) m_tab.SendMessage(TCM_DELETEITEM, (WPARAM)index);
  // m_active is cleared first so that SetActivePage(0) does not take its early return for an equal
  // index.
  if (index == m_active) {
    m_active = -1;
    if (!m_pages.empty()) SetActivePage(0);
  } else if (index < m_active) {
    // Example: with page 2 active, removing page 0 makes the same page index 1.
    --m_active;
  }
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  // Null for any index outside the list.
  return index >= 0 && index < GetPageCount() ? m_pages[(size_t)index] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
  for (size_t i = 0; i < m_pages.size(); ++i)
    if (m_pages[i] == page) return (int)i;
  return -1;
}

RECT CPropertySheet::PageRect() {
  RECT r;
  m_tab.GetClientRect(&r);
  // AdjustRect(FALSE) shrinks the client rectangle to the display area below the tab strip.
  m_tab.AdjustRect(FALSE, &r);
  // The tab control sits at the sheet's origin, so its client rectangle is the sheet's.
  RECT tab;
  m_tab.GetWindowRect(&tab);
  ScreenToClient(&tab);
  // The tab's top-left in sheet client coordinates moves the display area into the sheet's
  // coordinates; it is zero while the tab sits at the origin.
  OffsetRect(&r, tab.left, tab.top);
  return r;
}

BOOL CPropertySheet::Create(CWnd* parent, DWORD style, DWORD exStyle) {
  // One window per object; a second Create fails.
  if (m_hWnd) return FALSE;
  RegisterSheetClass();
  // With the hook the sheet is attached at its first message, so its message map already sees the
  // creation messages.
  AfxHookWindowCreate(this);
  // Made hidden and zero-sized; it is shown at the end, after sizing and the first page, and only
  // if the style asked for WS_VISIBLE.
  HWND h = CreateWindowExA(exStyle, kSheetClass, m_caption, style & ~WS_VISIBLE, 0, 0, 0, 0, SafeHwnd(parent), NULL,
                           AfxGetInstanceHandle(), NULL);
  AfxUnhookWindowCreate();
  if (!h) return FALSE;
  // Normally the hook has attached it already; this covers a window that got no message through
  // AfxWndProc.
  if (!m_hWnd) Attach(h);

  HWND tab = CreateWindowExA(0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, 0, 0, 0, 0, h,
                             (HMENU)(UINT_PTR)0x3020, AfxGetInstanceHandle(), NULL);
  if (!tab) {
    ::DestroyWindow(h);
    return FALSE;
  }
  m_tab.Attach(tab);
  ::SendMessageA(tab, WM_SETFONT, ::SendMessageA(SafeHwnd(parent), WM_GETFONT, 0, 0), FALSE);
  for (size_t i = 0; i < m_pages.size(); ++i) m_tab.InsertItem((int)i, m_pages[i]->GetCaption());

  // The largest page decides the size: each template is measured as a bare
  // dialog (no procedure, so no page code runs before it is shown).
  int width = 0, height = 0;
  for (CPropertyPage* page : m_pages) {
    std::vector<BYTE> tpl = ChildTemplate(page->m_nIDTemplate);
    // A page whose template is missing or too short does not count toward the size.
    if (tpl.empty()) continue;
    HWND probe = CreateDialogIndirectParamA(AfxGetResourceHandle(), reinterpret_cast<LPCDLGTEMPLATEA>(tpl.data()), h,
                                            nullptr, 0);
    if (!probe) continue;
    RECT r;
    ::GetWindowRect(probe, &r);
    ::DestroyWindow(probe);
    if (r.right - r.left > width) width = r.right - r.left;
    // Example: pages of 200x150 and 180x170 give a display area of 200x170.
    if (r.bottom - r.top > height) height = r.bottom - r.top;
  }
  RECT outer{0, 0, width, height};
  // AdjustRect(TRUE) grows the display area to the whole tab control, strip included.
  m_tab.AdjustRect(TRUE, &outer);
  int tabW = outer.right - outer.left, tabH = outer.bottom - outer.top;
  ::SetWindowPos(tab, NULL, 0, 0, tabW, tabH, SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowPos(h, NULL, 0, 0, tabW, tabH, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A remembered page outside the list falls back to the first page.
  if (!m_pages.empty()) SetActivePage((int)(m_selectPage < m_pages.size() ? m_selectPage : 0));
  // SW_SHOWNA shows the sheet without activating it.
  if (style & WS_VISIBLE) ::ShowWindow(h, SW_SHOWNA);
  return TRUE;
}

BOOL CPropertySheet::ShowPage(int index) {
  CPropertyPage* page = GetPage(index);
  if (!page) return FALSE;
  // A page window is made only the first time the page is shown.
  if (!page->m_hWnd) {
    std::vector<BYTE> tpl = ChildTemplate(page->m_nIDTemplate);
    if (tpl.empty()) return FALSE;
    // The hook attaches the page object at its first message; AfxDlgProc also gets the page as its
    // parameter.
    AfxHookWindowCreate(page);
    HWND h = CreateDialogIndirectParamA(AfxGetResourceHandle(), reinterpret_cast<LPCDLGTEMPLATEA>(tpl.data()), m_hWnd,
                                        AfxDlgProc, (LPARAM)page);
    AfxUnhookWindowCreate();
    if (!h) return FALSE;
    // WS_EX_CONTROLPARENT lets the dialog manager step into the page's controls during keyboard
    // navigation.
    page->ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  }
  // The old page is taken before m_active changes, so that it can be hidden afterwards.
  CPropertyPage* old = GetActivePage();
  m_active = index;
  page->OnSetActive();
  PlaceActivePage();
  // The new page is shown before the old one is hidden, so at no moment is neither page visible.
  page->ShowWindow(SW_SHOWNA);
  if (old && old != page && old->m_hWnd) old->ShowWindow(SW_HIDE);
  return TRUE;
}

void CPropertySheet::PlaceActivePage() {
  CPropertyPage* page = GetActivePage();
  if (!m_hWnd || !m_tab.m_hWnd || !page || !page->m_hWnd) return;
  RECT r = PageRect(), now;
  ::GetWindowRect(page->m_hWnd, &now);
  ScreenToClient(&now);
  // Nothing is done when the page already fills the display area and is the top child in the
  // z-order.
  if (EqualRect(&r, &now) && ::GetWindow(m_hWnd, GW_CHILD) == page->m_hWnd) return;
  ::SetWindowPos(page->m_hWnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE);
}

// A page placed before the sheet was sized or its tabs got their images
// would lie over the tab strip's lower edge: it follows the display area.
LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The default handling runs first, then the active page follows the new size.
  LRESULT result = CWnd::WindowProc(message, wParam, lParam);
  if (message == WM_SIZE) PlaceActivePage();
  return result;
}

BOOL CPropertySheet::SetActivePage(int index) {
  if (!GetPage(index)) return FALSE;
  // Choosing the active page again returns TRUE without calling OnKillActive or OnSetActive.
  if (index == m_active) return TRUE;
  if (!m_hWnd) {
    // Before Create, the choice is only remembered; Create then shows this page.
    m_selectPage = (UINT)index;
    return TRUE;
  }
  CPropertyPage* current = GetActivePage();
  // OnKillActive can refuse, and then the active page stays.
  if (current && current->m_hWnd && !current->OnKillActive()) return FALSE;
  // TCM_SETCURSEL sends no TCN_SELCHANGING or TCN_SELCHANGE, so ShowPage is called directly.
  m_tab.SetCurSel(index);
  return ShowPage(index);
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr && hdr->hwndFrom == m_tab.m_hWnd) {
    if (hdr->code == TCN_SELCHANGING) {
      CPropertyPage* current = GetActivePage();
      *result = current && current->m_hWnd && !current->OnKillActive();
      return TRUE;
    }
    if (hdr->code == TCN_SELCHANGE) {
      // After the user's change, GetCurSel already names the new tab.
      ShowPage(m_tab.GetCurSel());
      *result = 0;
      return TRUE;
    }
  }
  return CWnd::OnNotify(wParam, lParam, result);
}

BOOL CPropertySheet::DestroyWindow() {
  // Without a window it returns FALSE and the base class is not called.
  if (!m_hWnd) return FALSE;
  return CWnd::DestroyWindow();
}

// The pages belong to the window's life: a new window starts without them,
// and the page objects' owner may delete them once the window is gone.
void CPropertySheet::PostNcDestroy() {
  // m_tab lets go of the destroyed tab control, so a later Create can attach a new one, since
  // Attach refuses while a handle is set.
  m_tab.Detach();
  m_pages.clear();
  m_active = -1;
}

// ---- common control wrappers ------------------------------------------------------

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
  // Create replaces any list this object held before.
  DeleteImageList();
  m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
  return m_hImageList != NULL;
}

BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask) {
  DeleteImageList();
  m_hImageList =
      ImageList_LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(bitmapId), cx, grow, mask, IMAGE_BITMAP, 0);
  return m_hImageList != NULL;
}

BOOL CImageList::DeleteImageList() {
  // FALSE when there is no list to destroy.
  if (!m_hImageList) return FALSE;
  ImageList_Destroy(m_hImageList);
  m_hImageList = NULL;
  return TRUE;
}

CImageList* CTabCtrl::SetImageList(CImageList* list) {
  // The previous list object is returned, and this function does not destroy it.
  CImageList* old = m_list;
  m_list = list;
  SendMessage(TCM_SETIMAGELIST, 0, (LPARAM)(list ? list->m_hImageList : NULL));
  // Images can make the strip taller, and so the display area of a sheet's pages smaller.
  if (auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd))))
    sheet->PlaceActivePage();
  return old;
}

int CTabCtrl::InsertItem(int index, LPCSTR text) {
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<LPSTR>(text ? text : "");
  item.iImage = -1;
  return (int)SendMessage(TCM_INSERTITEM, (WPARAM)index, (LPARAM)&item);
}

int CListCtrl::InsertColumn(int index, LPCSTR heading, int format, int width) {
  LVCOLUMNA col{};
  // A negative width leaves LVCF_WIDTH out, so the control keeps its own width; e.g. -1.
  col.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM | (width >= 0 ? LVCF_WIDTH : 0);
  col.fmt = format;
  col.cx = width;
  col.pszText = const_cast<LPSTR>(heading ? heading : "");
  // The subitem number is the column's index.
  col.iSubItem = index;
  return (int)SendMessage(LVM_INSERTCOLUMN, (WPARAM)index, (LPARAM)&col);
}

int CListCtrl::InsertItem(int index, LPCSTR text) {
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = index;
  item.pszText = const_cast<LPSTR>(text ? text : "");
  // The position goes in iItem; the result is the new item's index, or -1 on failure.
  return (int)SendMessage(LVM_INSERTITEM, 0, (LPARAM)&item);
}

BOOL CListCtrl::SetItemText(int index, int subItem, LPCSTR text) {
  LVITEMA item{};
  // LVM_SETITEMTEXT takes the item index in wParam and reads only iSubItem and pszText.
  item.iSubItem = subItem;
  item.pszText = const_cast<LPSTR>(text ? text : "");
  return (BOOL)SendMessage(LVM_SETITEMTEXT, (WPARAM)index, (LPARAM)&item);
}

CString CListCtrl::GetItemText(int index, int subItem) const {
  // Text longer than 511 characters comes back truncated to fit this buffer.
  char buffer[512] = "";
  LVITEMA item{};
  item.iSubItem = subItem;
  item.pszText = buffer;
  item.cchTextMax = sizeof buffer;
  SendMessage(LVM_GETITEMTEXT, (WPARAM)index, (LPARAM)&item);
  return CString(buffer);
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
  LVITEMA item{};
  item.state = state;
  item.stateMask = mask;
  // Only the state bits in mask change; index -1 applies the change to every item.
  return (BOOL)SendMessage(LVM_SETITEMSTATE, (WPARAM)index, (LPARAM)&item);
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  // The tooltip is a topmost pop-up owned by the parent.
  HWND h = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASS, NULL, WS_POPUP | style, 0, 0, 0, 0, SafeHwnd(parent), NULL,
                           AfxGetInstanceHandle(), NULL);
  return h && Attach(h);
}

BOOL CToolTipCtrl::AddTool(CWnd* window, LPCSTR text) {
  TOOLINFOA info{};
  info.cbSize = sizeof info;
  // TTF_IDISHWND makes uId the control's handle; TTF_SUBCLASS lets the tooltip watch that
  // control's mouse messages itself.
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  // The tool's hwnd is the control's parent window.
  info.hwnd = ::GetParent(SafeHwnd(window));
  info.uId = (UINT_PTR)SafeHwnd(window);
  info.lpszText = const_cast<LPSTR>(text ? text : "");
  return (BOOL)SendMessage(TTM_ADDTOOL, 0, (LPARAM)&info);
}
