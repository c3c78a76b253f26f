// Menus and accelerators: menu objects and their items, menu resources,
// menu bars on windows, the window menu, the popup menu loop, and
// accelerator tables.
#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>

#include "user_internal.h"
#include "winhost/dialog.h"
#include "winhost/resources.h"

namespace wh::user {
namespace {

// One entry of a menu. A popup entry keeps `id` at -1 and holds its child menu in `popup`, and a
// separator keeps `id` at 0. `rect` is valid only after LayoutPopup or LayoutBar has run for the
// menu that holds it.
struct Item {
  UINT flags = 0;  // MF_ state and type bits (MF_POPUP for a popup)
  UINT_PTR id = 0;
  HMENU popup = nullptr;
  std::string text;
  ULONG_PTR data = 0;  // owner-drawn item data, or the bitmap
  // Set once the owner has answered WM_MEASUREITEM, so the owner is asked only once per item;
  // width and height are reused after that.
  bool measured = false;
  UINT width = 0, height = 0;  // measured size (owner-drawn)
  // LayoutPopup places popup items from (3, 3) of the popup window, and LayoutBar places bar items
  // inside the bar's rectangle in the owner's window coordinates. ItemAt, BarItemAt and
  // WhMenu_ItemRect hit-test against this rectangle or report it.
  RECT rect{};                 // where it lies in its popup window or bar (window coordinates)
};

// `popup` records whether the menu came from CreatePopupMenu or CreateMenu.
struct Menu {
  bool popup = false;
  std::vector<Item> items;
  UINT defaultItem = (UINT)-1;
};

// All the shared state of menus and accelerators. The exported functions reach it under Lock().
// `choices` is the queue of scripted picks that ScriptStep consumes, `openWindow` follows the
// deepest open popup window, and `endMenu` is raised by EndMenu and polled by the running loop.
struct Tables {
  std::map<DWORD, std::shared_ptr<Menu>> menus;
  DWORD next = 1;
  std::map<DWORD, std::vector<ACCEL>> accels;
  DWORD nextAccel = 1;
  std::deque<UINT> choices;  // WhMenu_ChooseNext
  HWND openWindow = nullptr;
  bool endMenu = false;
};
// The tables are allocated once and never deleted, so no destructor runs for them at program exit.
Tables& M() {
  static auto* t = new Tables;
  return *t;
}

// A handle is a tag in the top byte and a 24-bit counter value in the low bits, so menu handles
// and accelerator handles differ in their top byte.
constexpr DWORD kMenuTag = 0x6D000000, kAccelTag = 0x6A000000;
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;

// An unknown or destroyed handle gives nullptr, and callers use this as their validity test. The
// returned shared_ptr keeps the Menu alive even if the handle is erased meanwhile.
std::shared_ptr<Menu> Get(HMENU h) {
  auto it = M().menus.find((DWORD)(uintptr_t)h);
  return it == M().menus.end() ? nullptr : it->second;
}

// Takes the lock itself because ParseItems and GetSystemMenu call it; the mutex is recursive, so a
// caller that already holds it does not block. The first handle made is kMenuTag | 1.
HMENU New(bool popup) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto m = std::make_shared<Menu>();
  m->popup = popup;
  DWORD h = kMenuTag | (M().next++ & 0xFFFFFF);
  M().menus[h] = m;
  return (HMENU)(uintptr_t)h;
}

// The item named by position or command; by command nested popups are
// searched too. `owner` gets the menu that holds it.
Item* Locate(HMENU h, UINT which, UINT flags, HMENU* owner = nullptr, size_t* index = nullptr, int depth = 0) {
  // The depth cap of 32 bounds the recursion when popups refer to each other in a cycle.
  auto m = Get(h);
  if (!m || depth > 32) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (which >= m->items.size()) return nullptr;
    if (owner) *owner = h;
    if (index) *index = which;
    return &m->items[which];
  }
  // By command, the search runs in this order: plain items directly in this menu, then nested
  // popups depth first, then popups matched by their handle value. A direct item with id 5
  // therefore wins over an item with id 5 inside a submenu.
  for (size_t i = 0; i < m->items.size(); i++) {
    Item& it = m->items[i];
    if (!(it.flags & MF_POPUP) && it.id == which) {
      if (owner) *owner = h;
      if (index) *index = i;
      return &it;
    }
  }
  for (auto& it : m->items)
    if ((it.flags & MF_POPUP) && it.popup)
      if (Item* found = Locate(it.popup, which, flags, owner, index, depth + 1)) return found;
  // A popup may be named by its handle as a command.
  for (size_t i = 0; i < m->items.size(); i++) {
    Item& it = m->items[i];
    if ((it.flags & MF_POPUP) && (UINT)(uintptr_t)it.popup == which) {
      if (owner) *owner = h;
      if (index) *index = i;
      return &it;
    }
  }
  return nullptr;
}

// Builds an item without inserting it. The popup handle comes from `id`; a separator's id is
// forced to 0; other ids are cut to 32 bits. For owner-drawn and bitmap items the `item` pointer
// value is stored in `data` rather than read as text.
Item MakeItem(UINT flags, UINT_PTR id, LPCSTR item) {
  Item it;
  it.flags = flags & ~MF_BYPOSITION;  // the old ChangeMenu bits share values with item bits
  if (flags & MF_POPUP) {
    it.popup = (HMENU)id;
    it.id = (UINT_PTR)-1;
  } else {
    it.id = (flags & MF_SEPARATOR) ? 0 : (UINT_PTR)(UINT)id;
  }
  if (flags & (MF_OWNERDRAW | MF_BITMAP))
    it.data = (ULONG_PTR)item;
  else if (!(flags & MF_SEPARATOR) && item)
    it.text = item;
  return it;
}

// The handle is erased before the children are visited, so a popup reached twice is destroyed only
// once: the second Get fails. Children are destroyed recursively up to the depth cap.
void Destroy(HMENU h, int depth) {
  auto m = Get(h);
  if (!m || depth > 32) return;
  M().menus.erase((DWORD)(uintptr_t)h);
  for (auto& it : m->items)
    if ((it.flags & MF_POPUP) && it.popup) Destroy(it.popup, depth + 1);
}

// ---- menu templates ----

const BYTE* ReadText(const BYTE* p, const BYTE* end, std::string& out) {
  std::u16string w;
  while (p + 2 <= end) {
    char16_t c = (char16_t)(p[0] | (p[1] << 8));
    p += 2;
    if (!c) break;
    w.push_back(c);
  }
  out = wh::ToAnsi(reinterpret_cast<const WCHAR*>(w.c_str()), (int)w.size());
  return p;
}

// Reads the plain template format. Each item is a flags word, then an id word unless it is a
// popup, then its text. A popup's own items follow its text at once, so the recursion has to run
// before the loop reads on. The item carrying MF_END closes its level, and truncated input sets
// *ok to false.
const BYTE* ParseItems(HMENU menu, const BYTE* p, const BYTE* end, int depth, bool* ok) {
  if (depth > 32) {
    *ok = false;
    return end;
  }
  for (;;) {
    if (p + 2 > end) {
      *ok = false;
      return end;
    }
    UINT f = (UINT)(p[0] | (p[1] << 8));
    p += 2;
    UINT id = 0;
    if (!(f & MF_POPUP)) {
      if (p + 2 > end) {
        *ok = false;
        return end;
      }
      id = (UINT)(p[0] | (p[1] << 8));
      p += 2;
    }
    std::string text;
    p = ReadText(p, end, text);
    // MF_END only marks the template structure, so it is stripped and never stored as an item
    // state.
    UINT flags = f & ~MF_END;
    if (f & MF_POPUP) {
      HMENU sub = New(true);
      // The submenu is filled before its item is appended. If parsing fails partway, the submenu
      // is still appended, so destroying the top menu also destroys it.
      p = ParseItems(sub, p, end, depth + 1, ok);
      AppendMenuA(menu, flags, (UINT_PTR)sub, text.c_str());
    } else if (id == 0 && text.empty() && !(f & (MF_GRAYED | MF_DISABLED | MF_CHECKED))) {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuA(menu, flags, id, text.c_str());
    }
    // Returning on failure as well lets every level unwind; the callers test *ok.
    if (!*ok || (f & MF_END)) return p;
  }
}

// Rounds the offset from the template start up to a multiple of 4, relative to `base` and not to
// the absolute address; an offset of 13 becomes 16.
const BYTE* Align4(const BYTE* base, const BYTE* p) { return base + ((p - base + 3) & ~3); }

// Reads the extended template format. Each item starts 4-aligned with a 14-byte header: type,
// state and id as DWORDs, then a WORD whose 0x01 bit starts a popup and whose 0x80 bit ends the
// current level. The item's text follows the header.
const BYTE* ParseItemsEx(HMENU menu, const BYTE* base, const BYTE* p, const BYTE* end, int depth, bool* ok) {
  if (depth > 32) {
    *ok = false;
    return end;
  }
  for (;;) {
    p = Align4(base, p);
    if (p + 14 > end) {
      *ok = false;
      return end;
    }
    DWORD type, state, id;
    memcpy(&type, p, 4);
    memcpy(&state, p + 4, 4);
    memcpy(&id, p + 8, 4);
    WORD res = (WORD)(p[12] | (p[13] << 8));
    p += 14;
    std::string text;
    p = ReadText(p, end, text);
    // Only the type and state bits that items here carry are kept; every other template bit is
    // dropped.
    UINT flags = (type & (MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK | MF_OWNERDRAW | MFT_RADIOCHECK | MF_HELP)) |
                 (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT));
    if (res & 0x01) {
      // After a popup's text, an aligned DWORD is skipped before its child items. An overrun here
      // is caught by the next item's header bounds check.
      p = Align4(base, p) + 4;  // the popup's help id
      HMENU sub = New(true);
      p = ParseItemsEx(sub, base, p, end, depth + 1, ok);
      AppendMenuA(menu, flags | MF_POPUP, (UINT_PTR)sub, text.c_str());
    } else {
      AppendMenuA(menu, flags, id, text.c_str());
    }
    if (!*ok || (res & 0x80)) return p;
  }
}

// ---- drawing ----

// Windows' default menu font: MS Sans Serif 8, normal weight. Made again
// when the layer's objects were reset under it (a test's fresh machine).
HFONT MenuFont() {
  static HFONT font = nullptr;
  LOGFONTA lf{};
  // The cached font is checked for still being a font of the expected height and face, and is made
  // again when it is not.
  if (!font || GetObjectType(font) != OBJ_FONT || GetObjectA(font, sizeof lf, &lf) != sizeof lf || lf.lfHeight != -11 ||
      strcmp(lf.lfFaceName, "MS Sans Serif") != 0) {
    lf = LOGFONTA{};
    // A negative LOGFONT height asks for a character height of 11 pixels.
    lf.lfHeight = -11;
    lf.lfWeight = 400;
    strcpy(lf.lfFaceName, "MS Sans Serif");
    font = CreateFontIndirectA(&lf);
  }
  return font;
}

// Width of a text without its '&' marks.
int TextWidth(const std::string& text) {
  // An '&' followed by another character is dropped and that character kept, so "&File" measures
  // as "File" and "&&" as a single '&'. A trailing lone '&' is measured as it is.
  std::string plain;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] == '&' && i + 1 < text.size()) i++;
    plain += text[i];
  }
  if (plain.empty()) return 0;
  // Without a font, 6 pixels per character are assumed; otherwise the text is measured on a screen
  // DC with the menu font selected.
  if (!MenuFont()) return (int)plain.size() * 6;
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, MenuFont());
  SIZE sz{0, 0};
  GetTextExtentPoint32A(dc, plain.c_str(), (int)plain.size(), &sz);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return sz.cx;
}

// The text is passed to DrawTextA unchanged, so its '&' marks are handled by DrawTextA's prefix
// processing. The DC's font is restored afterwards.
void DrawLabel(HDC dc, const std::string& text, RECT r, UINT format, COLORREF color) {
  HGDIOBJ old = MenuFont() ? SelectObject(dc, MenuFont()) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, color);
  DrawTextA(dc, text.c_str(), -1, &r, format | DT_SINGLELINE | DT_VCENTER);
  if (old) SelectObject(dc, old);
}

// Only the selection, grey, disabled and checked states are reported to the owner; MF_HILITE and
// MF_DEFAULT are not mapped.
UINT OdState(const Item& it, bool selected) {
  UINT s = 0;
  if (selected) s |= ODS_SELECTED;
  if (it.flags & MF_GRAYED) s |= ODS_GRAYED;
  if (it.flags & MF_DISABLED) s |= ODS_DISABLED;
  if (it.flags & MF_CHECKED) s |= ODS_CHECKED;
  return s;
}

// For a menu, `hwndItem` carries the menu handle. A popup item's id of -1 reaches the owner as
// 0xFFFFFFFF.
void DrawOwnerItem(HWND owner, HDC dc, HMENU menu, const Item& it, const RECT& r, bool selected, UINT action) {
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_MENU;
  dis.itemID = (UINT)it.id;
  dis.itemAction = action;
  dis.itemState = OdState(it, selected);
  dis.hwndItem = (HWND)menu;
  dis.hDC = dc;
  dis.rcItem = r;
  dis.itemData = it.data;
  // The owner draws on a DC that holds the menu font, as plain items are drawn.
  HGDIOBJ old = MenuFont() ? SelectObject(dc, MenuFont()) : nullptr;
  SendMessageA(owner, WM_DRAWITEM, 0, (LPARAM)&dis);
  if (old) SelectObject(dc, old);
}

// The arrow of an item that opens a submenu, at the item's right end: a
// triangle 4 pixels wide and 7 high pointing right, in `color`.
void SubmenuArrow(HDC dc, const RECT& item, COLORREF color) {
  const int check = GetSystemMetrics(SM_CXMENUCHECK);
  // The arrow is centred in a check-mark-wide area at the item's right end; with a check width of
  // 13, x is item.right - 10. The 7 rows are centred vertically.
  const int x = item.right - 2 - (check + 4) / 2, y = item.top + (item.bottom - item.top - 7) / 2;
  HBRUSH brush = CreateSolidBrush(color);
  for (int row = 0; row < 7; row++) {
    // Row widths run 1, 2, 3, 4, 3, 2, 1 pixels, which makes the triangle pointing right.
    RECT line{x, y + row, x + std::min(row, 6 - row) + 1, y + row + 1};
    FillRect(dc, &line, brush);
  }
  DeleteObject(brush);
}

// ---- menu bars ----

void LayoutBar(HWND h, const RECT& bar) {
  auto w = Find(h);
  auto m = w ? Get(w->menu) : nullptr;
  if (!m) return;
  int x = bar.left;
  for (auto& it : m->items) {
    int width = (it.flags & MF_OWNERDRAW) ? (int)it.width : TextWidth(it.text) + 16;
    it.rect = RECT{x, bar.top, x + width, bar.bottom};
    x += width;
  }
}

// Gives an empty rectangle for an unknown window.
RECT BarRect(HWND h) {
  auto w = Find(h);
  if (!w) return RECT{};
  return Layout(*w).menuBar;
}

// ---- the popup menu loop ----

struct Level {
  HMENU menu;
  HWND window;
  int selected = -1;
};

// State of one menu loop. It lives on the stack of Track or TrackBar, and g_loop points at it
// while RunLoop runs. `levels` goes from the first popup to the deepest open submenu.
struct Loop {
  HWND owner;
  UINT flags;
  std::vector<Level> levels;
  bool done = false;
  UINT chosen = 0;
  bool haveChoice = false;
  // A loop on a window's menu bar: the bar item selected. With no popup
  // open the bar is in keyboard mode (arrows move along it, Down, Enter or
  // a mnemonic open the item, Esc leaves).
  HMENU bar = nullptr;
  int barIndex = -1;
};

Loop* g_loop = nullptr;  // the loop running now (menus are modal: one at a time)

// The window class of popup windows, registered on first use by EnsureClass.
const char* kMenuClass = "#32768";

// Sends WM_MEASUREITEM to the owner for each owner-drawn item not yet measured. The check-mark
// width is added to the width the owner answered.
void Measure(HWND owner, HMENU menu) {
  auto m = Get(menu);
  if (!m) return;
  int check = GetSystemMetrics(SM_CXMENUCHECK);
  for (auto& it : m->items) {
    if (!(it.flags & MF_OWNERDRAW) || it.measured) continue;
    MEASUREITEMSTRUCT mis{ODT_MENU, 0, (UINT)it.id, 0, 0, it.data};
    SendMessageA(owner, WM_MEASUREITEM, 0, (LPARAM)&mis);
    it.width = mis.itemWidth + (UINT)check;  // room for the check mark is added
    it.height = mis.itemHeight;
    it.measured = true;
  }
}

// Lays a popup's items out from (3, 3) and answers the window size.
SIZE LayoutPopup(HMENU menu) {
  auto m = Get(menu);
  SIZE sz{0, 0};
  if (!m) return sz;
  int check = GetSystemMetrics(SM_CXMENUCHECK);
  // A row is one pixel shorter than the system menu bar height, and never shorter than 12 pixels.
  int rowH = std::max(GetSystemMetrics(SM_CYMENU) - 1, 12);
  int width = 0;
  for (auto& it : m->items) {
    int w;
    if (it.flags & MF_OWNERDRAW) {
      w = (int)it.width;
    } else if (it.flags & MF_SEPARATOR) {
      w = 0;
    } else {
      std::string text = it.text, accel;
      size_t tab = text.find('\t');
      if (tab != std::string::npos) accel = text.substr(tab + 1), text = text.substr(0, tab);
      // The width is a check-wide margin plus 4 on each side, the label, and for an accelerator a
      // 16-pixel gap plus its text. With check 13, a label of 40 and an accelerator of 30 this
      // gives 17 + 40 + 46 + 17 = 120, and the window is 126 wide.
      w = check + 4 + TextWidth(text) + (accel.empty() ? 0 : 16 + TextWidth(accel)) + check + 4;
    }
    width = std::max(width, w);
  }
  int y = 3;
  for (auto& it : m->items) {
    // Separators are 8 pixels high and owner-drawn items use their measured height. Every item
    // gets the width of the widest item.
    int h = (it.flags & MF_OWNERDRAW) ? (int)it.height : (it.flags & MF_SEPARATOR) ? 8 : rowH;
    it.rect = RECT{3, y, 3 + width, y + h};
    y += h;
  }
  sz.cx = width + 6;
  // The 3-pixel frame is added below the last item, as it was above the first.
  sz.cy = y + 3;
  return sz;
}

// Converts the screen point into coordinates relative to the popup window's origin, which is how
// LayoutPopup placed the rectangles. Gives -1 when no item contains the point.
int ItemAt(HMENU menu, HWND window, POINT screen) {
  auto m = Get(menu);
  if (!m) return -1;
  RECT wr = ScreenRect(window);
  POINT p{screen.x - wr.left, screen.y - wr.top};
  for (size_t i = 0; i < m->items.size(); i++)
    if (PtInRect(&m->items[i].rect, p)) return (int)i;
  return -1;
}

// Greyed, disabled, separator and popup items can never be chosen as a command.
bool Choosable(const Item& it) {
  return !(it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)) && !(it.flags & MF_POPUP);
}

LRESULT CALLBACK MenuProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // A click on the popup does not activate it, so the owner stays the active window while the
    // loop runs.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    // The background is filled in WM_PAINT instead.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      // The popup finds its level through the running loop. A window that belongs to no level is
      // painted as an empty frame.
      Level* level = nullptr;
      if (g_loop)
        for (auto& l : g_loop->levels)
          if (l.window == h) level = &l;
      auto m = level ? Get(level->menu) : nullptr;
      RECT all;
      GetClientRect(h, &all);
      FillRect(dc, &all, GetSysColorBrush(COLOR_MENU));
      DrawEdge(dc, &all, EDGE_RAISED, BF_RECT);
      int check = GetSystemMetrics(SM_CXMENUCHECK);
      for (size_t i = 0; m && i < m->items.size(); i++) {
        const Item& it = m->items[i];
        bool sel = level->selected == (int)i;
        RECT r = it.rect;
        if (it.flags & MF_OWNERDRAW) {
          DrawOwnerItem(g_loop->owner, dc, level->menu, it, r, sel, ODA_DRAWENTIRE);
          // The owner draws the item; the arrow of a submenu is the system's,
          // over what the owner drew, as on Windows.
          if (it.flags & MF_POPUP) {
            bool grey = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
            SubmenuArrow(dc, r, GetSysColor(grey ? COLOR_GRAYTEXT : sel ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
          }
          continue;
        }
        if (it.flags & MF_SEPARATOR) {
          RECT line{r.left + 1, (r.top + r.bottom) / 2 - 1, r.right - 1, (r.top + r.bottom) / 2 + 1};
          DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
          continue;
        }
        bool grey = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        if (sel) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        COLORREF color = GetSysColor(grey ? COLOR_GRAYTEXT : sel ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
        // The check mark is drawn in the left margin, vertically centred; radio items get a bullet
        // instead of a tick.
        if (it.flags & MF_CHECKED) {
          RECT c{r.left + 2, r.top + (r.bottom - r.top - check) / 2, r.left + 2 + check,
                 r.top + (r.bottom - r.top - check) / 2 + check};
          DrawFrameControl(dc, &c, DFC_MENU, (it.flags & MFT_RADIOCHECK) ? DFCS_MENUBULLET : DFCS_MENUCHECK);
        }
        std::string text = it.text, accel;
        size_t tab = text.find('\t');
        if (tab != std::string::npos) accel = text.substr(tab + 1), text = text.substr(0, tab);
        // The label and the accelerator share one rectangle between the two margins: the label is
        // drawn left-aligned and the accelerator right-aligned.
        RECT t{r.left + check + 4, r.top, r.right - check - 4, r.bottom};
        DrawLabel(dc, text, t, DT_LEFT, color);
        if (!accel.empty()) DrawLabel(dc, accel, t, DT_RIGHT, color);
        if (it.flags & MF_POPUP) {
          RECT a{r.right - check - 2, r.top + (r.bottom - r.top - check) / 2, r.right - 2,
                 r.top + (r.bottom - r.top - check) / 2 + check};
          DrawFrameControl(dc, &a, DFC_MENU, DFCS_MENUARROW);
        }
      }
      EndPaint(h, &ps);
      return 0;
    }
  }
  return DefWindowProcA(h, msg, wp, lp);
}

// GetClassInfoA with a null instance is used to find out whether the class exists yet, so it is
// registered only once.
void EnsureClass() {
  WNDCLASSA wc{};
  if (GetClassInfoA(nullptr, kMenuClass, &wc)) return;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = MenuProc;
  wc.lpszClassName = kMenuClass;
  RegisterClassA(&wc);
}

// Selecting the index that is already selected returns early, so no repeated WM_MENUSELECT is
// sent. Otherwise the whole popup is repainted and, unless TPM_NONOTIFY is set, the owner gets the
// item's id, or its index for a popup, with the item's state bits and MF_HILITE.
void Select(Loop& loop, size_t level, int index) {
  Level& l = loop.levels[level];
  if (l.selected == index) return;
  l.selected = index;
  InvalidateRect(l.window, nullptr, FALSE);
  if (!(loop.flags & TPM_NONOTIFY) && index >= 0) {
    auto m = Get(l.menu);
    if (m && index < (int)m->items.size()) {
      const Item& it = m->items[(size_t)index];
      UINT f = (it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_OWNERDRAW | MF_SEPARATOR)) | MF_HILITE;
      UINT idOrIndex = (it.flags & MF_POPUP) ? (UINT)index : (UINT)it.id;
      SendMessageA(loop.owner, WM_MENUSELECT, MAKEWPARAM((WORD)idOrIndex, (WORD)f), (LPARAM)l.menu);
    }
  }
}

// Pops levels from the deepest down to `level`. Each level's window is destroyed, and then the
// owner is sent WM_UNINITMENUPOPUP for that level's menu. Finally `openWindow` is set to the new
// deepest window, or nullptr.
void CloseFrom(Loop& loop, size_t level) {
  while (loop.levels.size() > level) {
    Level l = loop.levels.back();
    loop.levels.pop_back();
    if (IsWindow(l.window)) DestroyWindow(l.window);
    if (!(loop.flags & TPM_NONOTIFY) && IsWindow(loop.owner))
      SendMessageA(loop.owner, WM_UNINITMENUPOPUP, (WPARAM)l.menu, 0);
  }
  std::lock_guard<std::recursive_mutex> lock(Lock());
  M().openWindow = loop.levels.empty() ? nullptr : loop.levels.back().window;
}

// WM_INITMENUPOPUP comes before measuring and layout, so any items the owner changes in answer are
// the ones laid out. `index` is the item's position in the parent and is reported as 0 for a top
// popup.
bool Open(Loop& loop, HMENU menu, int x, int y, UINT align, int index) {
  if (!Get(menu)) return false;
  if (!(loop.flags & TPM_NONOTIFY))
    SendMessageA(loop.owner, WM_INITMENUPOPUP, (WPARAM)menu, MAKELPARAM((WORD)std::max(index, 0), FALSE));
  Measure(loop.owner, menu);
  SIZE sz = LayoutPopup(menu);
  // Alignment shifts the origin by the window size, and then the window is clamped onto the
  // screen. With x = 100, a width of 120 and TPM_RIGHTALIGN, x becomes -20 and is clamped to 0.
  if (align & TPM_CENTERALIGN)
    x -= sz.cx / 2;
  else if (align & TPM_RIGHTALIGN)
    x -= sz.cx;
  if (align & TPM_VCENTERALIGN)
    y -= sz.cy / 2;
  else if (align & TPM_BOTTOMALIGN)
    y -= sz.cy;
  // Kept on the screen.
  int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  x = std::clamp<int>(x, 0, std::max<int>(0, cx - sz.cx));
  y = std::clamp<int>(y, 0, std::max<int>(0, cy - sz.cy));
  EnsureClass();
  // The popup is a topmost tool window owned by the loop's owner and is shown without activation.
  // It is pushed as a new level only if it was created.
  HWND w = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kMenuClass, "", WS_POPUP, x, y, sz.cx, sz.cy, loop.owner,
                           nullptr, nullptr, nullptr);
  if (!w) return false;
  loop.levels.push_back(Level{menu, w, -1});
  ShowWindow(w, SW_SHOWNOACTIVATE);
  UpdateWindow(w);
  std::lock_guard<std::recursive_mutex> lock(Lock());
  M().openWindow = w;
  return true;
}

// Does nothing for an item that is not an enabled popup. If the same submenu is already open at
// the next level, it is left as it is, so moving over the item again does not reopen it.
void OpenSub(Loop& loop, size_t level, int index) {
  auto m = Get(loop.levels[level].menu);
  if (!m || index < 0 || index >= (int)m->items.size()) return;
  const Item& it = m->items[(size_t)index];
  if (!(it.flags & MF_POPUP) || (it.flags & (MF_GRAYED | MF_DISABLED))) return;
  if (loop.levels.size() > level + 1 && loop.levels[level + 1].menu == it.popup) return;
  CloseFrom(loop, level + 1);
  RECT wr = ScreenRect(loop.levels[level].window);
  // The submenu opens at the item's right edge, 3 pixels higher, so its first row, laid out from y
  // = 3, lines up with the parent item.
  Open(loop, it.popup, wr.left + it.rect.right, wr.top + it.rect.top - 3, 0, index);
}

// Only records the choice; RunLoop ends at its next check of `done`.
void Choose(Loop& loop, const Item& it) {
  loop.chosen = (UINT)it.id;
  loop.haveChoice = true;
  loop.done = true;
}

// Steps with wrap-around and skips separators. With 4 items, from 3 going forward gives 0; from -1
// forward gives the first item and from n backward gives the last. An empty menu, or one made only
// of separators, gives -1, and with no items the modulo is never reached.
int Next(const Menu& m, int from, int dir) {
  int n = (int)m.items.size();
  for (int k = 1; k <= n; k++) {
    int i = ((from + dir * k) % n + n) % n;
    if (!(m.items[(size_t)i].flags & MF_SEPARATOR)) return i;
  }
  return -1;
}

// The bar item under a screen point (-1: none).
int BarItemAt(const Loop& loop, POINT screen) {
  if (!loop.bar) return -1;
  auto m = Get(loop.bar);
  if (!m) return -1;
  // Bar rectangles are in the owner's window coordinates, so the point is made relative to the
  // owner's window origin.
  RECT wr = ScreenRect(loop.owner);
  POINT p{screen.x - wr.left, screen.y - wr.top};
  for (size_t i = 0; i < m->items.size(); i++)
    if (PtInRect(&m->items[i].rect, p)) return (int)i;
  return -1;
}

// Selects a bar item; with `open` its popup opens under it (and its first
// item is selected when `first`, its last when `last`), closing the one open.
void SelectBar(Loop& loop, int index, bool open, bool first = false, bool last = false) {
  auto m = Get(loop.bar);
  if (!m || index < 0 || index >= (int)m->items.size()) return;
  // The popup is opened fresh unless the same bar item already has its popup open.
  bool reopen = open && !(loop.barIndex == index && !loop.levels.empty());
  if (reopen || loop.barIndex != index) CloseFrom(loop, 0);
  if (loop.barIndex != index) {
    loop.barIndex = index;
    DrawMenuBar(loop.owner);
  }
  // The item is copied because Open sends WM_INITMENUPOPUP, and the owner may change the bar's
  // items while the message is handled.
  const Item it = m->items[(size_t)index];
  if (!(loop.flags & TPM_NONOTIFY)) {
    UINT f = (it.flags & (MF_GRAYED | MF_DISABLED | MF_POPUP | MF_OWNERDRAW)) | MF_HILITE;
    UINT idOrIndex = (it.flags & MF_POPUP) ? (UINT)index : (UINT)it.id;
    SendMessageA(loop.owner, WM_MENUSELECT, MAKEWPARAM((WORD)idOrIndex, (WORD)f), (LPARAM)loop.bar);
  }
  if (!reopen || !(it.flags & MF_POPUP) || (it.flags & (MF_GRAYED | MF_DISABLED))) return;
  RECT wr = ScreenRect(loop.owner);
  // The popup opens under the bar item, left-aligned with it.
  if (!Open(loop, it.popup, wr.left + it.rect.left, wr.top + it.rect.bottom, TPM_LEFTALIGN | TPM_TOPALIGN, index))
    return;
  auto p = Get(it.popup);
  // Next from -1 forward gives the first non-separator item; Next from 0 backward wraps round to
  // the last one.
  if (p && (first || last)) Select(loop, 0, Next(*p, first ? -1 : 0, first ? 1 : -1));
}

// Moves the bar's selection by one item, keeping its popup open if one was.
void StepBar(Loop& loop, int dir) {
  auto m = Get(loop.bar);
  if (!m || m->items.empty()) return;
  bool open = !loop.levels.empty();
  // `open` is passed as `first` too, so moving along the bar with a popup open also selects the
  // first item of the next popup.
  SelectBar(loop, Next(*m, loop.barIndex, dir), open, open);
}

// Enter, Down or Up on the bar item: its popup opens, or its command is chosen.
void EnterBar(Loop& loop, bool last) {
  auto m = Get(loop.bar);
  if (!m || loop.barIndex < 0 || loop.barIndex >= (int)m->items.size()) return;
  const Item& it = m->items[(size_t)loop.barIndex];
  if (it.flags & MF_POPUP)
    SelectBar(loop, loop.barIndex, true, !last, last);
  else if (Choosable(it))
    Choose(loop, it);
}

// Answers whether the key was one the menu acts on.
bool Key(Loop& loop, UINT vk) {
  // With no popup open, Esc ends the loop, the arrows walk the bar, and Down, Enter or Up enter
  // the current bar item.
  if (loop.levels.empty()) {  // the bar in keyboard mode
    switch (vk) {
      case VK_ESCAPE: loop.done = true; return true;
      case VK_LEFT: StepBar(loop, -1); return true;
      case VK_RIGHT: StepBar(loop, 1); return true;
      case VK_DOWN:
      case VK_RETURN: EnterBar(loop, false); return true;
      case VK_UP: EnterBar(loop, true); return true;
    }
    return false;
  }
  size_t level = loop.levels.size() - 1;
  Level& l = loop.levels[level];
  auto m = Get(l.menu);
  if (!m) return false;
  switch (vk) {
    case VK_ESCAPE:
      // A popup of the bar closes and leaves its bar item selected.
      if (level == 0 && !loop.bar)
        loop.done = true;
      else
        CloseFrom(loop, level);
      return true;
    case VK_UP:
    case VK_DOWN:
      // With nothing selected Down goes to the first item and Up to the last.
      Select(loop, level,
             Next(*m,
                  l.selected >= 0 ? l.selected
                  : vk == VK_DOWN ? -1
                                  : (int)m->items.size(),
                  vk == VK_UP ? -1 : 1));
      return true;
    case VK_LEFT:
      // Left closes a submenu; on the first popup of a bar it moves to the previous bar item
      // instead.
      if (level > 0)
        CloseFrom(loop, level);
      else if (loop.bar)
        StepBar(loop, -1);
      return true;
    case VK_RIGHT:
      if (l.selected >= 0 && (m->items[(size_t)l.selected].flags & MF_POPUP)) {
        OpenSub(loop, level, l.selected);
        // A submenu opened with the keyboard gets its first item selected.
        if (loop.levels.size() > level + 1) Select(loop, level + 1, Next(*Get(loop.levels[level + 1].menu), -1, 1));
      } else if (loop.bar) {
        StepBar(loop, 1);
      }
      return true;
    case VK_RETURN:
      // Enter with nothing selected is used up and does nothing.
      if (l.selected < 0) return true;
      if (m->items[(size_t)l.selected].flags & MF_POPUP) {
        // Enter on a popup item acts as Right does and opens it.
        Key(loop, VK_RIGHT);
      } else if (Choosable(m->items[(size_t)l.selected])) {
        Choose(loop, m->items[(size_t)l.selected]);
      }
      return true;
  }
  return false;
}

// The item whose '&' letter is c (-1: none).
int MnemonicItem(const Menu& m, char c) {
  // Only the first '&' of each text counts, and letters are compared without case. The first
  // matching item wins.
  for (size_t i = 0; i < m.items.size(); i++) {
    const std::string& t = m.items[i].text;
    size_t amp = t.find('&');
    if (amp == std::string::npos || amp + 1 >= t.size()) continue;
    if (toupper((unsigned char)t[amp + 1]) == toupper((unsigned char)c)) return (int)i;
  }
  return -1;
}

void Mnemonic(Loop& loop, char c) {
  // In bar keyboard mode the matching bar item becomes current and is entered: its popup opens
  // with its first item selected, or its command is chosen.
  if (loop.levels.empty()) {
    auto bar = Get(loop.bar);
    int i = bar ? MnemonicItem(*bar, c) : -1;
    if (i < 0) return;
    loop.barIndex = i;
    EnterBar(loop, false);
    return;
  }
  size_t level = loop.levels.size() - 1;
  auto m = Get(loop.levels[level].menu);
  if (!m) return;
  int i = MnemonicItem(*m, c);
  if (i < 0) return;
  // In a popup the matching item is selected first, then opened if it is a popup or chosen if it
  // can be chosen.
  Select(loop, level, i);
  if (m->items[(size_t)i].flags & MF_POPUP)
    Key(loop, VK_RIGHT);
  else if (Choosable(m->items[(size_t)i]))
    Choose(loop, m->items[(size_t)i]);
}

// A scripted choice for the menu that has just opened.
bool ScriptStep(Loop& loop) {
  if (loop.levels.empty()) return false;
  UINT id;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    // The queue is shared with WhMenu_ChooseNext, so it is read under the lock.
    if (M().choices.empty()) return false;
    id = M().choices.front();
    M().choices.pop_front();
  }
  // A queued 0 closes the menu without a choice.
  if (id == 0) {
    loop.done = true;
    return true;
  }
  // The id is looked up from the first popup through all its nested popups, so the chosen item
  // does not need to be on an open level.
  Item* it = Locate(loop.levels[0].menu, id, MF_BYCOMMAND);
  // An id that is missing or cannot be chosen is logged, and the loop then ends with no choice.
  if (!it || !Choosable(*it)) {
    WhLog_Add(WH_EV_NOTE, ("menu item " + std::to_string(id) + " cannot be chosen").c_str(), "menu", (int)id);
    loop.done = true;
    return true;
  }
  Choose(loop, *it);
  return true;
}

// The mouse in the loop: over an open level it selects (and a release
// chooses); over the bar it switches menus; a press anywhere else closes.
void Mouse(Loop& loop, const MSG& m) {
  UINT msg = m.message;
  bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK ||
              msg == WM_NCLBUTTONDOWN || msg == WM_NCRBUTTONDOWN || msg == WM_MBUTTONDOWN;
  // A right-button release counts as a release only when the menu was tracked with
  // TPM_RIGHTBUTTON.
  bool up = msg == WM_LBUTTONUP || (msg == WM_RBUTTONUP && (loop.flags & TPM_RIGHTBUTTON)) || msg == WM_NCLBUTTONUP;
  // The deepest open level under the cursor.
  int level = -1, index = -1;
  // Levels are searched from the deepest, so a submenu overlapping its parent takes the point.
  for (int i = (int)loop.levels.size() - 1; i >= 0 && level < 0; i--) {
    RECT wr = ScreenRect(loop.levels[(size_t)i].window);
    if (PtInRect(&wr, m.pt))
      level = i, index = ItemAt(loop.levels[(size_t)i].menu, loop.levels[(size_t)i].window, m.pt);
  }
  if (level < 0) {
    int bar = BarItemAt(loop, m.pt);
    if (bar < 0) {
      if (down) loop.done = true;  // a click elsewhere closes the menu and is used up
      return;
    }
    auto menu = Get(loop.bar);
    bool command = menu && !(menu->items[(size_t)bar].flags & MF_POPUP);
    // Over the bar: a press on the item whose popup is open ends the loop; a press elsewhere on
    // the bar, or any movement onto another item while a popup is open, switches to that item and
    // opens it; a release over a command item that is already selected chooses it.
    if (down && bar == loop.barIndex && !loop.levels.empty())
      loop.done = true;  // a press on the open menu's own item closes it
    else if (down || (!loop.levels.empty() && bar != loop.barIndex))
      SelectBar(loop, bar, true);
    else if (up && command && bar == loop.barIndex && Choosable(menu->items[(size_t)bar]))
      Choose(loop, menu->items[(size_t)bar]);
    return;
  }
  // A point on a popup's frame or in a gap between items does nothing.
  if (index < 0) return;
  Select(loop, (size_t)level, index);
  // Moving over a popup item opens its submenu; a release over an item that can be chosen chooses
  // it.
  OpenSub(loop, (size_t)level, index);
  if (up) {
    auto menuObj = Get(loop.levels[(size_t)level].menu);
    if (menuObj && Choosable(menuObj->items[(size_t)index])) Choose(loop, menuObj->items[(size_t)index]);
  }
}

// The modal loop of a popup menu, or of a window's menu bar (loop.bar set),
// until a choice, Esc, a click elsewhere or EndMenu. `open` runs first.
UINT RunLoop(Loop& loop, const std::function<bool()>& open, bool* chosen) {
  *chosen = false;
  HWND owner = loop.owner;
  // Only one loop runs at a time. A call made while another runs, or for a dead owner, returns 0
  // with no choice.
  if (g_loop || !IsWindow(owner)) return 0;
  g_loop = &loop;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    // The flag is cleared, so an EndMenu raised before this loop began does not end it.
    M().endMenu = false;
  }
  const bool notify = !(loop.flags & TPM_NONOTIFY);
  // The wParam is TRUE for a popup menu and FALSE for a bar loop; the same value is sent again
  // with WM_EXITMENULOOP.
  if (notify) SendMessageA(owner, WM_ENTERMENULOOP, loop.bar ? FALSE : TRUE, 0);
  if (!open()) {
    CloseFrom(loop, 0);
    if (notify && IsWindow(owner)) SendMessageA(owner, WM_EXITMENULOOP, loop.bar ? FALSE : TRUE, 0);
    g_loop = nullptr;
    return 0;
  }
  // The mouse goes to the menu while it runs: its first popup, or the bar's window.
  auto captureTarget = [&] { return loop.levels.empty() ? owner : loop.levels[0].window; };
  SetCapture(captureTarget());
  // A queued scripted choice is taken before any message is read.
  ScriptStep(loop);
  while (!loop.done) {
    // A bar loop keeps running with no popup open, in keyboard mode. A popup menu's loop ends once
    // all its levels are closed.
    if (M().endMenu || !IsWindow(owner) || (loop.levels.empty() && !loop.bar)) break;
    MSG m;
    // With no message waiting, these are tried in turn: a scripted choice, WM_ENTERIDLE to the
    // owner, a UI step of the top-level window, and the layer's idle wait. The loop ends when the
    // idle wait reports that nothing more will arrive.
    if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (ScriptStep(loop)) continue;
      // The owner hears that the menu waits for input; a test's steps act
      // here as they do in a dialog's loop.
      if (notify)
        SendMessageA(owner, WM_ENTERIDLE, MSGF_MENU,
                     (LPARAM)(loop.levels.empty() ? nullptr : loop.levels.back().window));
      if (loop.done || M().endMenu) break;
      if (WhUi_RunStep(TopLevelOf(owner))) continue;
      if (!WhUser_Idle()) break;  // nothing will ever happen: closed
      continue;
    }
    if (m.message == WM_QUIT) {
      // The quit request is posted again, so the caller's own message loop also sees it.
      PostQuitMessage((int)m.wParam);
      break;
    }
    bool mouse = (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
                 (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK);
    if (mouse) {
      // Capture is taken back when code run during the loop has moved it, so mouse messages keep
      // coming to the menu.
      if (GetCapture() != captureTarget()) SetCapture(captureTarget());
      Mouse(loop, m);
      continue;
    }
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
      if (m.wParam == VK_MENU || m.wParam == VK_F10) {
        TakeMenuKey(m.wParam == VK_MENU ? VK_MENU : VK_F10);  // its release does not enter the bar again
        loop.done = true;
        continue;
      }
      // Keys the menu acts on make no character; the others may be mnemonics.
      if (!Key(loop, (UINT)m.wParam) && !loop.done) TranslateMessage(&m);
      if (!loop.done && GetCapture() != captureTarget()) SetCapture(captureTarget());
      continue;
    }
    if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
      // Control characters and the space do not act as mnemonics.
      if (m.wParam > ' ') Mnemonic(loop, (char)m.wParam);
      continue;
    }
    if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) continue;
    DispatchMessageA(&m);  // timers, paints and posted messages go on
  }
  HWND capture = GetCapture();
  // Capture is released only when it is still held by the owner or by the menu's window.
  if (capture && (capture == owner || capture == captureTarget())) ReleaseCapture();
  CloseFrom(loop, 0);
  if (loop.bar && loop.barIndex >= 0 && IsWindow(owner)) {
    loop.barIndex = -1;
    DrawMenuBar(owner);
  }
  if (notify && IsWindow(owner)) {
    // A WM_MENUSELECT with flags 0xFFFF and no menu tells the owner that the menu has closed.
    SendMessageA(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessageA(owner, WM_EXITMENULOOP, loop.bar ? FALSE : TRUE, 0);
  }
  g_loop = nullptr;
  *chosen = loop.haveChoice;
  return loop.haveChoice ? loop.chosen : 0;
}

// Returns 0 when nothing is chosen. With TPM_RETURNCMD it returns the chosen id; otherwise it
// posts WM_COMMAND with that id to the owner and returns TRUE. Choosing 101 gives 101 in the first
// case, and in the second TRUE plus a posted WM_COMMAND for 101.
UINT Track(HMENU menu, UINT flags, int x, int y, HWND owner) {
  if (!Get(menu)) return 0;
  Loop loop;
  loop.owner = owner;
  loop.flags = flags;
  bool chosen;
  UINT id = RunLoop(
      loop, [&] { return Open(loop, menu, x, y, flags, 0); }, &chosen);
  if (!chosen) return 0;
  if (flags & TPM_RETURNCMD) return id;
  // The choice arrives after the menu has closed.
  PostMessageA(owner, WM_COMMAND, MAKEWPARAM((WORD)id, 0), 0);
  return TRUE;
}

// The loop on a window's bar from item `index`: its popup opened (with its
// first item selected when `first`), or the item only selected.
void TrackBar(HWND h, int index, bool open, bool first) {
  auto w = Find(h);
  if (!w || !Get(w->menu)) return;
  HMENU bar = w->menu;
  // The bar is laid out before WM_INITMENU. The index is checked again after it, because the owner
  // may change the bar while handling that message.
  LayoutBar(h, BarRect(h));
  SendMessageA(h, WM_INITMENU, (WPARAM)bar, 0);
  auto m = Get(bar);
  if (!m || index < 0 || index >= (int)m->items.size()) return;
  Loop loop;
  loop.owner = h;
  loop.flags = TPM_LEFTALIGN | TPM_TOPALIGN;
  loop.bar = bar;
  bool chosen;
  UINT id = RunLoop(
      loop,
      [&] {
        SelectBar(loop, index, open, first);
        return true;
      },
      &chosen);
  // The command is posted to the window after the loop has ended.
  if (chosen && IsWindow(h)) PostMessageA(h, WM_COMMAND, MAKEWPARAM((WORD)id, 0), 0);
}

}  // namespace

// The bar is always one row of the system menu height; the arguments are not used.
int MenuBarHeight(HWND, int) { return GetSystemMetrics(SM_CYMENU); }

void PaintMenuBar(HWND h, HDC dc, const RECT& bar) {
  auto w = Find(h);
  if (!w) return;
  FillRect(dc, &bar, GetSysColorBrush(COLOR_MENU));
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto m = Get(w->menu);
    if (m) {
      int check = 0;
      (void)check;
      // Owner-drawn bar items are measured here under the lock. Unlike popup items, no check-mark
      // width is added.
      for (auto& it : m->items)
        if ((it.flags & MF_OWNERDRAW) && !it.measured) {
          MEASUREITEMSTRUCT mis{ODT_MENU, 0, (UINT)it.id, 0, 0, it.data};
          SendMessageA(h, WM_MEASUREITEM, 0, (LPARAM)&mis);
          it.width = mis.itemWidth;
          it.height = mis.itemHeight;
          it.measured = true;
        }
    }
  }
  LayoutBar(h, bar);
  auto m = Get(w->menu);
  if (!m) return;
  // The item a menu loop on this bar has selected is drawn in the selection colours.
  int selected = g_loop && g_loop->bar == w->menu && g_loop->owner == h ? g_loop->barIndex : -1;
  for (size_t i = 0; i < m->items.size(); i++) {
    const Item& it = m->items[i];
    bool sel = (int)i == selected;
    if (it.flags & MF_OWNERDRAW) {
      DrawOwnerItem(h, dc, w->menu, it, it.rect, sel, ODA_DRAWENTIRE);
      continue;
    }
    if (sel) FillRect(dc, &it.rect, GetSysColorBrush(COLOR_HIGHLIGHT));
    bool grey = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    DrawLabel(dc, it.text, it.rect, DT_CENTER,
              GetSysColor(grey  ? COLOR_GRAYTEXT
                          : sel ? COLOR_HIGHLIGHTTEXT
                                : COLOR_MENUTEXT));
  }
}

void TrackMenuBar(HWND h, POINT screen) {
  auto w = Find(h);
  if (!w || !Get(w->menu)) return;
  HMENU bar = w->menu;
  // Bar rectangles are in window coordinates, so the screen point is made relative to the window's
  // origin.
  RECT br = BarRect(h), wr = ScreenRect(h);
  LayoutBar(h, br);
  POINT p{screen.x - wr.left, screen.y - wr.top};
  auto m = Get(bar);
  int index = -1;
  // The loop does not stop at a match, so if rectangles overlap the last matching item is used.
  for (size_t i = 0; i < m->items.size(); i++)
    if (PtInRect(&m->items[i].rect, p)) index = (int)i;
  if (index < 0) return;
  Item it = m->items[(size_t)index];
  if (it.flags & (MF_GRAYED | MF_DISABLED)) return;
  if (!(it.flags & MF_POPUP)) {
    // A command on the bar itself: chosen when the button comes up over it.
    SendMessageA(h, WM_INITMENU, (WPARAM)bar, 0);
    PostMessageA(h, WM_COMMAND, MAKEWPARAM((WORD)it.id, 0), 0);
    return;
  }
  TrackBar(h, index, true, false);
}

bool MenuLoopRunning() { return g_loop != nullptr; }

// Child windows have no bar here, so only a window without WS_CHILD looks up its menu.
void KeyMenu(HWND h, UINT ch) {
  auto w = Find(h);
  auto bar = w && !(w->style & WS_CHILD) ? Get(w->menu) : nullptr;
  // A zero character stands for Alt or F10 pressed alone.
  if (!ch) {
    // Alt or F10 alone: the bar's first item selected, nothing opened.
    if (bar && !bar->items.empty()) TrackBar(h, 0, false, false);
    return;
  }
  // A bar mnemonic opens that item's popup with its first item selected.
  int index = bar ? MnemonicItem(*bar, (char)ch) : -1;
  if (index >= 0) {
    TrackBar(h, index, true, true);
    return;
  }
  // No item has the letter: the window may still take it.
  LRESULT r = SendMessageA(h, WM_MENUCHAR, MAKEWPARAM((WORD)(BYTE)ch, MF_POPUP), (LPARAM)(bar ? w->menu : nullptr));
  if (HIWORD(r) != 1 /* MNC_CLOSE */) MessageBeep(0);
}

// A child window's `menu` field is its id, so only non-child windows destroy it. The system menu
// is destroyed for any window, and both fields are cleared.
void DestroyWindowMenus(HWND h) {
  auto w = Find(h);
  if (!w) return;
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // The menu of a window goes with it (a child's "menu" is its id).
  if (!(w->style & WS_CHILD) && w->menu) Destroy(w->menu, 0);
  if (w->sysMenu) Destroy(w->sysMenu, 0);
  w->menu = w->sysMenu = nullptr;
}

}  // namespace wh::user

using namespace wh::user;

extern "C" {

// Both constructors give a new empty menu; the only difference is the `popup` flag.
WH_EXPORT HMENU WINAPI CreateMenu(void) { return New(false); }
WH_EXPORT HMENU WINAPI CreatePopupMenu(void) { return New(true); }

// Destroys the menu and all popups reachable from it; a handle that is not a menu sets the error
// and fails.
WH_EXPORT BOOL WINAPI DestroyMenu(HMENU menu) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (!Get(menu)) {
    wh::SetError(1401 /*ERROR_INVALID_MENU_HANDLE*/);
    return FALSE;
  }
  Destroy(menu, 0);
  return TRUE;
}

// True only while the handle is still in the table.
WH_EXPORT BOOL WINAPI IsMenu(HMENU menu) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  return Get(menu) != nullptr;
}

namespace {

// A menu from a template at `base`: the version word (0 plain, 1 extended),
// the offset of the items from the header's end, then the items, which must
// end before `end`. nullptr for another version or a damaged template.
HMENU MenuFromTemplate(const BYTE* base, const BYTE* end) {
  WORD version = (WORD)(base[0] | (base[1] << 8)), offset = (WORD)(base[2] | (base[3] << 8));
  HMENU menu = CreateMenu();
  // The item offset must lie inside the template; otherwise the parse is skipped and the template
  // is treated as damaged.
  bool ok = 4u + offset <= (size_t)(end - base);
  if (ok && version == 0)
    ParseItems(menu, base + 4 + offset, end, 0, &ok);
  else if (ok && version == 1)
    ParseItemsEx(menu, base, base + 4 + offset, end, 0, &ok);
  else
    ok = false;
  if (!ok) {
    // A menu that was partly built is destroyed, together with any submenus already created.
    DestroyMenu(menu);
    return nullptr;
  }
  return menu;
}

}  // namespace

WH_EXPORT HMENU WINAPI LoadMenuIndirectA(const void* tmpl) {
  if (!tmpl) return nullptr;
  // Templates come from resources whose size is known to LoadMenuA; an
  // indirect template is read up to a generous bound and must end itself.
  const BYTE* p = (const BYTE*)tmpl;
  // The bound is 1 MiB past the template start.
  return MenuFromTemplate(p, p + 0x100000);
}

WH_EXPORT HMENU WINAPI LoadMenuA(HINSTANCE instance, LPCSTR name) {
  HRSRC r = FindResourceA(instance, name, RT_MENU);
  if (!r) return nullptr;
  DWORD size = SizeofResource(instance, r);
  const BYTE* p = (const BYTE*)LockResource(LoadResource(instance, r));
  // At least the 4-byte header must be present.
  if (!p || size < 4) return nullptr;
  // A copy with a terminating zero run so that a damaged resource ends inside it.
  std::vector<BYTE> copy(p, p + size);
  copy.resize(size + 64, 0);
  return MenuFromTemplate(copy.data(), copy.data() + size);
}

// A popup item must name an existing menu other than the target; deeper cycles are stopped by the
// depth caps in Locate and Destroy. The lock is held, so the menu cannot change between the checks
// and the insertion.
WH_EXPORT BOOL WINAPI InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR item) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto m = Get(menu);
  if (!m) return FALSE;
  if ((flags & MF_POPUP) && (!Get((HMENU)id) || (HMENU)id == menu)) return FALSE;
  Item it = MakeItem(flags, id, item);
  if (flags & MF_BYPOSITION) {
    // A position past the end appends; the position is clamped to the item count.
    size_t at = position >= m->items.size() ? m->items.size() : position;
    m->items.insert(m->items.begin() + (long)at, it);
    return TRUE;
  }
  HMENU holder = nullptr;
  size_t index = 0;
  // By command, the new item goes before the found item in whichever menu holds it, which may be a
  // submenu. A position of -1 appends to this menu, and a command that is not found fails.
  if (position == (UINT)-1 || !Locate(menu, position, MF_BYCOMMAND, &holder, &index)) {
    if (position != (UINT)-1) return FALSE;
    m->items.push_back(it);
    return TRUE;
  }
  auto h = Get(holder);
  h->items.insert(h->items.begin() + (long)index, it);
  return TRUE;
}

// -1 with MF_BYPOSITION is clamped to the item count, so the item goes at the end.
WH_EXPORT BOOL WINAPI AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR item) {
  return InsertMenuA(menu, (UINT)-1, flags | MF_BYPOSITION, id, item);
}

// The whole item is replaced, which resets its measurement and rectangle.
WH_EXPORT BOOL WINAPI ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR item) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Item* it = Locate(menu, position, flags);
  if (!it) return FALSE;
  if ((flags & MF_POPUP) && !Get((HMENU)id)) return FALSE;
  HMENU oldPopup = (it->flags & MF_POPUP) ? it->popup : nullptr;
  *it = MakeItem(flags, id, item);
  // A popup replaced by something else is destroyed, as Windows does.
  if (oldPopup && oldPopup != it->popup) Destroy(oldPopup, 0);
  return TRUE;
}

namespace {
// DeleteMenu passes destroy = true, so a removed popup's menu is destroyed with it; RemoveMenu
// leaves that menu alive for its caller to keep.
BOOL Remove(HMENU menu, UINT position, UINT flags, bool destroy) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  HMENU holder = nullptr;
  size_t index = 0;
  Item* it = Locate(menu, position, flags, &holder, &index);
  if (!it) return FALSE;
  HMENU popup = (it->flags & MF_POPUP) ? it->popup : nullptr;
  auto h = Get(holder);
  h->items.erase(h->items.begin() + (long)index);
  if (destroy && popup) Destroy(popup, 0);
  return TRUE;
}
}  // namespace

WH_EXPORT BOOL WINAPI DeleteMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, true); }
WH_EXPORT BOOL WINAPI RemoveMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, false); }

// Returns the previous MF_CHECKED bit or 0, or -1 when the item is not found.
WH_EXPORT DWORD WINAPI CheckMenuItem(HMENU menu, UINT id, UINT flags) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Item* it = Locate(menu, id, flags);
  if (!it) return (DWORD)-1;
  DWORD old = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

// Returns the item's previous grey and disabled bits; only those two bits of `flags` are applied.
WH_EXPORT BOOL WINAPI EnableMenuItem(HMENU menu, UINT id, UINT flags) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Item* it = Locate(menu, id, flags);
  if (!it) return -1;
  UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return (BOOL)old;
}

WH_EXPORT BOOL WINAPI CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto m = Get(menu);
  if (!m) return FALSE;
  bool found = false;
  if (flags & MF_BYPOSITION) {
    // By position, the range is clamped to the item count. Every item in it is unchecked, and the
    // item at `check` gets MF_CHECKED with MFT_RADIOCHECK; the result tells whether `check` fell
    // inside the range.
    for (UINT i = first; i <= last && i < m->items.size(); i++) {
      Item& it = m->items[i];
      it.flags &= ~MF_CHECKED;
      if (i == check) it.flags |= MF_CHECKED | MFT_RADIOCHECK, found = true;
    }
    return found;
  }
  HMENU holder = nullptr;
  // By command, the range applies within the menu that holds `check`, and popup items are skipped.
  if (!Locate(menu, check, MF_BYCOMMAND, &holder)) return FALSE;
  for (auto& it : Get(holder)->items) {
    if ((it.flags & MF_POPUP) || it.id < first || it.id > last) continue;
    it.flags &= ~MF_CHECKED;
    if (it.id == check) it.flags |= MF_CHECKED | MFT_RADIOCHECK, found = true;
  }
  return found;
}

WH_EXPORT UINT WINAPI GetMenuState(HMENU menu, UINT id, UINT flags) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Item* it = Locate(menu, id, flags);
  if (!it) return (UINT)-1;
  // For a popup, the submenu's item count goes into the high bits above the low byte of flags; a
  // popup with 3 items and only MF_POPUP set gives 0x310.
  if (it->flags & MF_POPUP) {
    auto sub = Get(it->popup);
    return ((sub ? (UINT)sub->items.size() : 0) << 8) | (it->flags & 0xFF);
  }
  return it->flags & 0xFFFF;
}

// Popup items and positions out of range both give -1.
WH_EXPORT UINT WINAPI GetMenuItemID(HMENU menu, int position) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto m = Get(menu);
  if (!m || position < 0 || position >= (int)m->items.size()) return (UINT)-1;
  const Item& it = m->items[(size_t)position];
  return (it.flags & MF_POPUP) ? (UINT)-1 : (UINT)it.id;
}

WH_EXPORT int WINAPI GetMenuItemCount(HMENU menu) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto m = Get(menu);
  return m ? (int)m->items.size() : -1;
}

WH_EXPORT HMENU WINAPI GetSubMenu(HMENU menu, int position) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto m = Get(menu);
  if (!m || position < 0 || position >= (int)m->items.size()) return nullptr;
  const Item& it = m->items[(size_t)position];
  return (it.flags & MF_POPUP) ? it.popup : nullptr;
}

WH_EXPORT int WINAPI GetMenuStringA(HMENU menu, UINT item, LPSTR out, int size, UINT flags) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Item* it = Locate(menu, item, flags);
  if (!it) return 0;
  // With no buffer, or a size of zero or less, the text length is returned.
  if (!out || size <= 0) return (int)it->text.size();
  return (int)wh::CopyOut(it->text, out, (DWORD)size);
}

// The window argument is not used; only the MF_HILITE bit of `flags` is applied.
WH_EXPORT BOOL WINAPI HiliteMenuItem(HWND, HMENU menu, UINT item, UINT flags) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Item* it = Locate(menu, item, flags);
  if (!it) return FALSE;
  it->flags = (it->flags & ~MF_HILITE) | (flags & MF_HILITE);
  return TRUE;
}

WH_EXPORT BOOL WINAPI SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto m = Get(menu);
  if (!m) return FALSE;
  // The default bit is cleared only on this menu's direct items; -1 then just leaves no default
  // set.
  for (auto& it : m->items) it.flags &= ~MF_DEFAULT;
  if (item == (UINT)-1) return TRUE;
  Item* it = Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!it) return FALSE;
  it->flags |= MF_DEFAULT;
  return TRUE;
}

WH_EXPORT LONG WINAPI GetMenuCheckMarkDimensions(void) {
  return MAKELONG(GetSystemMetrics(SM_CXMENUCHECK), GetSystemMetrics(SM_CYMENUCHECK));
}

// Only windows with WS_SYSMENU have one. Revert destroys the menu and returns nullptr; otherwise
// it is built on the first call and the same handle is returned after that.
WH_EXPORT HMENU WINAPI GetSystemMenu(HWND window, BOOL revert) {
  auto w = Find(window);
  if (!w || !(w->style & WS_SYSMENU)) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (revert) {
    if (w->sysMenu) Destroy(w->sysMenu, 0);
    w->sysMenu = nullptr;
    return nullptr;
  }
  if (!w->sysMenu) {
    HMENU m = New(true);
    bool sizable = (w->style & WS_THICKFRAME) != 0, top = !(w->style & WS_CHILD);
    // Restore starts greyed. Size needs WS_THICKFRAME, Minimize and Maximize need a top-level
    // window with the matching box style, and Close is the default item.
    AppendMenuA(m, MF_STRING | MF_GRAYED, SC_RESTORE, "&Restore");
    AppendMenuA(m, MF_STRING, SC_MOVE, "&Move");
    if (sizable) AppendMenuA(m, MF_STRING, SC_SIZE, "&Size");
    if (top && (w->style & WS_MINIMIZEBOX)) AppendMenuA(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    if (top && (w->style & WS_MAXIMIZEBOX)) AppendMenuA(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(m, MF_STRING | MF_DEFAULT, SC_CLOSE, "&Close\tAlt+F4");
    w->sysMenu = m;
  }
  return w->sysMenu;
}

WH_EXPORT HMENU WINAPI GetMenu(HWND window) {
  auto w = Find(window);
  // A child window's `menu` field holds its id, so a child gives nullptr.
  if (!w || (w->style & WS_CHILD)) return nullptr;
  return w->menu;
}

WH_EXPORT BOOL WINAPI SetMenu(HWND window, HMENU menu) {
  auto w = Find(window);
  if (!w || (w->style & WS_CHILD)) return FALSE;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    // A null menu removes the bar. FrameChanged then recomputes the frame so that the bar's height
    // is added or removed.
    if (menu && !Get(menu)) return FALSE;
    w->menu = menu;  // the old menu is not destroyed: its owner keeps it
  }
  FrameChanged(window);
  return TRUE;
}

WH_EXPORT BOOL WINAPI DrawMenuBar(HWND window) {
  auto w = Find(window);
  if (!w || (w->style & WS_CHILD)) return FALSE;
  // Only marks the non-client area to be painted again.
  w->ncPaint = true;
  return TRUE;
}

// The extra parameters are not used; both entry points go through Track.
WH_EXPORT BOOL WINAPI TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS) {
  return (BOOL)Track(menu, flags, x, y, owner);
}

WH_EXPORT BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return (BOOL)Track(menu, flags, x, y, owner);
}

WH_EXPORT BOOL WINAPI EndMenu(void) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // The running loop sees the flag on its next pass; RunLoop clears it when a new loop starts.
  M().endMenu = true;
  return TRUE;
}

WH_EXPORT void WINAPI WhMenu_ChooseNext(UINT id) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // Each queued id answers one menu loop; 0 closes it without a choice.
  M().choices.push_back(id);
}

WH_EXPORT HWND WINAPI WhMenu_OpenWindow(void) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // Gives nullptr once the last popup window is gone.
  return IsWindow(M().openWindow) ? M().openWindow : nullptr;
}

WH_EXPORT BOOL WINAPI WhMenu_ItemRect(HMENU menu, int position, LPRECT out) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto m = Get(menu);
  if (!m || !out || position < 0 || position >= (int)m->items.size()) return FALSE;
  *out = m->items[(size_t)position].rect;
  // The window the menu is shown in: an open popup level or a window's bar.
  HWND where = nullptr;
  // Open popup levels are searched first. Otherwise each top-level window whose bar is this menu
  // has its bar laid out; the last such window is used.
  if (g_loop)
    for (auto& l : g_loop->levels)
      if (l.menu == menu) where = l.window;
  if (!where) {
    for (HWND t : TopLevel())
      if (auto w = Find(t); w && w->menu == menu) {
        LayoutBar(t, Layout(*w).menuBar);
        *out = m->items[(size_t)position].rect;
        where = t;
      }
  }
  if (!where) return FALSE;
  RECT wr = ScreenRect(where);
  // The rectangle is in the window's own coordinates and is moved to screen coordinates.
  OffsetRect(out, wr.left, wr.top);
  return TRUE;
}

// ---- accelerators ----

WH_EXPORT HACCEL WINAPI CreateAcceleratorTableA(LPACCEL entries, int count) {
  if (!entries || count <= 0) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(Lock());
  DWORD h = kAccelTag | (M().nextAccel++ & 0xFFFFFF);
  M().accels[h].assign(entries, entries + count);
  // Only the low 7 bits of fVirt are kept; in the resource format, bit 0x80 marks the last entry.
  for (auto& a : M().accels[h]) a.fVirt &= 0x7F;
  return (HACCEL)(uintptr_t)h;
}

WH_EXPORT HACCEL WINAPI LoadAcceleratorsA(HINSTANCE instance, LPCSTR name) {
  HRSRC r = FindResourceA(instance, name, RT_ACCELERATOR);
  if (!r) return nullptr;
  DWORD size = SizeofResource(instance, r);
  const BYTE* p = (const BYTE*)LockResource(LoadResource(instance, r));
  if (!p) return nullptr;
  std::vector<ACCEL> list;
  // Each resource entry is 8 bytes: a flags word, a key word, a command word and a padding word.
  // Reading stops at the entry carrying 0x80, or at the end of the resource.
  for (DWORD off = 0; off + 8 <= size; off += 8) {
    ACCEL a;
    WORD flags = (WORD)(p[off] | (p[off + 1] << 8));
    a.fVirt = (BYTE)(flags & 0x7F);
    a.key = (WORD)(p[off + 2] | (p[off + 3] << 8));
    a.cmd = (WORD)(p[off + 4] | (p[off + 5] << 8));
    list.push_back(a);
    if (flags & 0x80) break;
  }
  // A resource with no whole entry gives no table.
  return list.empty() ? nullptr : CreateAcceleratorTableA(list.data(), (int)list.size());
}

WH_EXPORT BOOL WINAPI DestroyAcceleratorTable(HACCEL table) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  return M().accels.erase((DWORD)(uintptr_t)table) ? TRUE : FALSE;
}

WH_EXPORT int WINAPI CopyAcceleratorTableA(HACCEL table, LPACCEL out, int count) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto it = M().accels.find((DWORD)(uintptr_t)table);
  if (it == M().accels.end()) return 0;
  // With no buffer, the number of entries is returned; otherwise at most `count` entries are
  // copied.
  if (!out) return (int)it->second.size();
  int n = std::min(count, (int)it->second.size());
  std::copy(it->second.begin(), it->second.begin() + n, out);
  return n;
}

WH_EXPORT int WINAPI TranslateAcceleratorA(HWND window, HACCEL table, LPMSG msg) {
  if (!msg || !IsWindow(window)) return 0;
  UINT m = msg->message;
  bool key = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
  bool chr = m == WM_CHAR || m == WM_SYSCHAR;
  if (!key && !chr) return 0;
  std::vector<ACCEL> entries;
  {
    // The entries are copied under the lock, so the WM_COMMAND handler may change or destroy the
    // table.
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto it = M().accels.find((DWORD)(uintptr_t)table);
    if (it == M().accels.end()) return 0;
    entries = it->second;
  }
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  // Alt is taken from bit 29 of lParam, the context code of the key message, or from the key
  // state.
  bool alt = (msg->lParam & (1L << 29)) != 0 || GetKeyState(VK_MENU) < 0;
  for (const ACCEL& a : entries) {
    bool hit;
    // A virtual-key entry needs a key-down message and an exact match of Shift, Ctrl and Alt. A
    // character entry compares the low byte of a character message, with FALT matched against
    // WM_SYSCHAR.
    if (a.fVirt & FVIRTKEY) {
      hit = key && a.key == (WORD)msg->wParam && !!(a.fVirt & FSHIFT) == shift && !!(a.fVirt & FCONTROL) == ctrl &&
            !!(a.fVirt & FALT) == alt;
    } else {
      hit = chr && a.key == (WORD)(msg->wParam & 0xFF) && !!(a.fVirt & FALT) == (m == WM_SYSCHAR);
    }
    if (!hit) continue;
    // The first matching entry wins. Its command is sent with a high word of 1, which marks it as
    // coming from an accelerator.
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}

}  // extern "C"
