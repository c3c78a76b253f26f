// Windows and classes: creation and destruction, longs, styles, parent and
// owner links, z-order, text, show and enable state, positions.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "dialog/dlg_internal.h"
#include "user_internal.h"

namespace wh::user {
namespace {

// Tables live for the whole process and are never destroyed, so that windows
// still open at exit cannot reach freed state.
struct Tables {
  // Classes are kept in registration order and searched one by one by their key.
  std::vector<std::shared_ptr<WindowClass>> classes;
  // Slot 0 is never used, so a handle whose low word is zero is never valid.
  std::vector<std::shared_ptr<Window>> slots;  // index = low 16 bits of the handle
  // A handle carries its slot's generation in the high word. A handle to a freed window no longer
  // matches its slot, even after the slot is reused.
  std::vector<WORD> generation;                // per slot; bumped when a slot is freed
  std::vector<WORD> freeSlots;
  // The top-level windows are kept in z-order, with the top window at the front.
  std::vector<HWND> topLevel;
  // This handle and `focus` are checked with Find whenever they are read, so a stale value reads
  // as none.
  HWND active = nullptr;
  HWND focus = nullptr;
  bool systemClasses = false;  // the system's classes are in `classes`
};
// The function-local static is built on first use and never deleted.
Tables& T() {
  static auto* t = new Tables;
  return *t;
}

constexpr DWORD kDesktop = 0x00010010;  // the desktop's own handle, never a slot

// Each byte is cast to unsigned char before toupper, because passing a negative char to toupper is
// undefined.
std::string Upper(std::string s) {
  for (auto& c : s) c = (char)toupper((unsigned char)c);
  return s;
}

// A value up to 0xFFFF is an integer atom rather than a pointer and becomes "#" and its number.
// Strings are compared in upper case, so class names match regardless of case. For example, atom
// 49152 becomes "#49152" and "Button" becomes "BUTTON".
std::string ClassKey(LPCSTR name) {
  if ((uintptr_t)name <= 0xFFFF) return std::string("#").append(std::to_string((uintptr_t)name));
  return Upper(name);
}

// The system's own classes (dialog, button, edit, ...) are registered when
// the class table is first used (a window made, a class registered or asked
// for), not when the layer loads: a program that makes no window pays for
// none, and one that asks for a system class before any window finds it.
// Called with the lock held; the registrations come back here.
void EnsureSystemClassesLocked() {
  if (T().systemClasses) return;
  // The flag is set before the classes are registered, so the RegisterClassA calls that reach
  // FindClass again return at once instead of recursing.
  T().systemClasses = true;
  wh::dlg::EnsureClasses();
}

std::shared_ptr<WindowClass> FindClass(LPCSTR name) {
  EnsureSystemClassesLocked();
  std::string key = ClassKey(name);
  // Each stored name's key is computed again on every search.
  for (auto& c : T().classes)
    if (ClassKey(c->name.c_str()) == key) return c;
  return nullptr;
}

// A handle is generation << 16 | slot. A freed slot is reused first, and otherwise a new slot
// starts at generation 1. The result is null when no WORD index is left.
HWND NewHandle(const std::shared_ptr<Window>& w) {
  Tables& t = T();
  WORD index;
  if (!t.freeSlots.empty()) {
    index = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    if (t.slots.empty()) {
      t.slots.resize(1);  // slot 0 stays unused
      t.generation.resize(1);
    }
    // The next index would be 0x10000 or more and would not fit in the low word.
    if (t.slots.size() > 0xFFFF) return nullptr;
    index = (WORD)t.slots.size();
    t.slots.emplace_back();
    t.generation.push_back(1);
  }
  // A handle must never read as one of the reserved window tokens (the
  // desktop's 0x00010010 is slot 16's first handle): skip that generation.
  while (((DWORD)t.generation[index] << 16 | index) == kDesktop)
    t.generation[index] = (WORD)(t.generation[index] % 0x7FFF + 1);
  // For example, slot 16 at generation 1 would be 0x00010010, the desktop's handle, so the loop
  // above moves it to generation 2 and the handle becomes 0x00020010.
  t.slots[index] = w;
  return (HWND)(uintptr_t)(((DWORD)t.generation[index] << 16) | index);
}

// Freeing a slot drops the table's reference and changes the generation, so every old copy of the
// handle now fails Find. The generation runs from 1 to 0x7FFF and wraps: 0x7FFF % 0x7FFF + 1 = 1.
// The slot goes to the front while NewHandle takes from the back, so a slot freed now waits behind
// every slot freed before it.
void FreeHandle(HWND h) {
  Tables& t = T();
  WORD index = (WORD)((uintptr_t)h & 0xFFFF);
  t.slots[index].reset();
  t.generation[index] = (WORD)(t.generation[index] % 0x7FFF + 1);  // stays non-zero
  t.freeSlots.insert(t.freeSlots.begin(), index);                  // reuse the oldest free slot last
}

// When the parent can no longer be found, the top-level list is used. The returned reference
// points into the tables, so callers hold the lock while they use it.
std::vector<HWND>& SiblingsOf(const Window& w) {
  if (w.parent) {
    auto p = Find(w.parent);
    if (p) return p->children;
  }
  return T().topLevel;
}

void Unlink(const Window& w) {
  auto& list = SiblingsOf(w);
  // Every occurrence of the handle is removed from its sibling list.
  list.erase(std::remove(list.begin(), list.end(), w.handle), list.end());
}

// Inserts at the top (below the topmost windows for a top-level window that is not topmost).
void LinkTop(const Window& w) {
  // For example, inserting a plain top-level window B into [T1 (topmost), T2 (topmost), A] stops
  // at index 2 and gives [T1, T2, B, A]. Children and topmost windows always go to index 0.
  auto& list = SiblingsOf(w);
  size_t at = 0;
  if (!w.parent && !(w.exStyle & WS_EX_TOPMOST)) {
    while (at < list.size()) {
      auto o = Find(list[at]);
      if (!o || !(o->exStyle & WS_EX_TOPMOST)) break;
      at++;
    }
  }
  list.insert(list.begin() + (long)at, w.handle);
}

LRESULT Send(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return SendMessageA(h, msg, wp, lp); }

// Every metric can be overridden by the profile key "sm" followed by its index. For example, index
// 2 reads "sm2", and the default is used when the key is absent.
int Metric(int index, int def) { return (int)ProfileInt("sm" + std::to_string(index), def); }

// The client rectangle of a window of the given style inside `r`.
void NonClient(DWORD style, DWORD exStyle, RECT* r) {
  // The temporary window has only styles, with no handle or menu, so Layout leaves out a menu bar.
  Window w;
  w.style = style;
  w.exStyle = exStyle;
  NcLayout l = Layout(w, r->right - r->left, r->bottom - r->top);
  *r = RECT{r->left + l.client.left, r->top + l.client.top, r->left + l.client.right, r->top + l.client.bottom};
}

void CalcClient(HWND h) {
  auto w = Find(h);
  if (!w) return;
  // Only rgrc[0] is filled and wParam is FALSE, so the procedure gets a plain RECT in parent
  // coordinates and shrinks it to the client area.
  NCCALCSIZE_PARAMS p{};
  p.rgrc[0] = w->rect;
  Send(h, WM_NCCALCSIZE, FALSE, (LPARAM)&p.rgrc[0]);
  // The procedure may have destroyed the window, so the window is looked up again before the
  // result is stored.
  if ((w = Find(h))) w->client = p.rgrc[0];
}

POINT Origin(HWND h) { return ClientOrigin(h); }

// The error is recorded and null is returned. Callers with other return types cast this null to 0.
HWND Fail(DWORD error) {
  SetError(error);
  return nullptr;
}

bool IsDescendant(HWND ancestor, HWND h) {
  // Only the parent chain above h is tested, so h is never its own descendant. A null ancestor
  // would match any top-level window, which is why IsChild checks for it first.
  for (auto w = Find(h); w; w = Find(w->parent))
    if (w->parent == ancestor) return true;
  return false;
}

void DestroyTree(HWND h, bool first);

// The default hit test from the frame layout (a screen point).
LRESULT HitTest(HWND h, POINT pt) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto w = Find(h);
  if (!w) return HTNOWHERE;
  RECT sr = ScreenRect(h);
  // The screen point is turned into coordinates relative to the window, which is the space the
  // layout rectangles use.
  POINT p{pt.x - sr.left, pt.y - sr.top};
  NcLayout l = Layout(*w);
  if (!PtInRect(&l.window, p)) return HTNOWHERE;
  // The client area is tested first, then the size box, bars, menu, caption boxes and caption.
  // Only what is left falls to the frame tests.
  if (PtInRect(&l.client, p)) return HTCLIENT;
  if (PtInRect(&l.sizeBox, p)) return l.sizable ? HTBOTTOMRIGHT : HTGROWBOX;
  if (PtInRect(&l.vscroll, p)) return HTVSCROLL;
  if (PtInRect(&l.hscroll, p)) return HTHSCROLL;
  if (PtInRect(&l.menuBar, p)) return HTMENU;
  if (PtInRect(&l.closeBox, p)) return HTCLOSE;
  if (PtInRect(&l.maxBox, p)) return HTMAXBUTTON;
  if (PtInRect(&l.minBox, p)) return HTMINBUTTON;
  if (PtInRect(&l.sysIcon, p)) return HTSYSMENU;
  if (PtInRect(&l.caption, p)) return HTCAPTION;
  // A frame that cannot size, or any maximised window, reports plain border.
  if (!l.sizable || w->zoomed) return HTBORDER;
  // The sizing frame: corners take the caption's height along each edge.
  int corner = GetSystemMetrics(SM_CYCAPTION) + l.frame;
  // For example, a caption of 18 and a frame of 4 give corner 22. A point on the left edge with y
  // < 22 is HTTOPLEFT, and one within 22 of the bottom is HTBOTTOMLEFT.
  int W = l.window.right, H = l.window.bottom;
  bool left = p.x < l.frame, right = p.x >= W - l.frame, top = p.y < l.frame, bottom = p.y >= H - l.frame;
  if (left || right) {
    if (p.y < corner) return left ? HTTOPLEFT : HTTOPRIGHT;
    if (p.y >= H - corner) return left ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
    return left ? HTLEFT : HTRIGHT;
  }
  if (top || bottom) {
    if (p.x < corner) return top ? HTTOPLEFT : HTBOTTOMLEFT;
    if (p.x >= W - corner) return top ? HTTOPRIGHT : HTBOTTOMRIGHT;
    return top ? HTTOP : HTBOTTOM;
  }
  return HTBORDER;
}

}  // namespace

std::recursive_mutex& Lock() {
  // The mutex is recursive, so API functions that hold it can call each other and Find, which
  // takes it too. It is allocated once and never freed.
  static auto* m = new std::recursive_mutex;
  return *m;
}

// Values above 32 bits, slot 0, slots out of range and stale generations are all rejected. The
// shared_ptr keeps the window object alive while a caller holds it, even if FreeHandle runs. The
// desktop's handle never finds a slot, so callers test for it on their own.
std::shared_ptr<Window> Find(HWND h) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  uintptr_t v = (uintptr_t)h;
  if (v > 0xFFFFFFFFu) return nullptr;
  Tables& t = T();
  WORD index = (WORD)(v & 0xFFFF), gen = (WORD)(v >> 16);
  if (index == 0 || index >= t.slots.size() || t.generation[index] != gen) return nullptr;
  return t.slots[index];
}

std::vector<HWND>& TopLevel() { return T().topLevel; }

// Each window's client rectangle is kept in its parent's client coordinates, and a top-level one
// in screen coordinates. Adding them up the parent chain gives the screen position. An unknown
// handle gives (0, 0).
POINT ClientOrigin(HWND h) {  // screen position of a window's client origin
  std::lock_guard<std::recursive_mutex> lock(Lock());
  POINT o{0, 0};
  for (auto w = Find(h); w; w = Find(w->parent)) {
    o.x += w->client.left;
    o.y += w->client.top;
  }
  return o;
}

RECT ScreenRect(HWND h) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto w = Find(h);
  if (!w) return RECT{};
  // The window rectangle is stored relative to the parent's client area, so it is shifted by the
  // parent's client origin.
  RECT r = w->rect;
  POINT o = w->parent ? ClientOrigin(w->parent) : POINT{0, 0};
  OffsetRect(&r, o.x, o.y);
  return r;
}

HWND TopLevelOf(HWND h) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto w = Find(h);
  while (w && w->parent) w = Find(w->parent);
  return w ? w->handle : nullptr;
}

NcLayout Layout(const Window& w) { return Layout(w, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top); }

// The window is carved from the outside in: the frame, then the caption, menu bar, client edge,
// vertical bar, horizontal bar, and the size box where the bars meet. A thick frame takes
// precedence over a dialog frame, which takes precedence over a plain border. For example, 200x100
// with a thick frame and caption at the default metrics gives the caption {4,4,196,22}, the close
// box {178,6,194,20}, maximise {160,6,176,20} and minimise {144,6,160,20}.
NcLayout Layout(const Window& w, int width, int height) {
  NcLayout l;
  l.window = RECT{0, 0, std::max(width, 0), std::max(height, 0)};
  DWORD style = w.style, ex = w.exStyle;
  bool caption = (style & WS_CAPTION) == WS_CAPTION;
  if (style & WS_THICKFRAME) {
    l.frame = GetSystemMetrics(SM_CXFRAME);
    l.sizable = true;
  } else if (caption || (style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
    l.frame = GetSystemMetrics(SM_CXDLGFRAME);
  } else if (style & WS_BORDER) {
    l.frame = GetSystemMetrics(SM_CXBORDER);
  }
  RECT r = l.window;
  InflateRect(&r, -l.frame, -l.frame);
  if (caption) {
    int cy = GetSystemMetrics(SM_CYCAPTION);
    l.caption = RECT{r.left, r.top, r.right, r.top + cy};
    r.top += cy;
    // The caption's boxes: close at the right, maximise and minimise next to it.
    int bh = std::max(cy - 4, 0), bw = bh + 2;
    if (style & WS_SYSMENU) {
      int right = l.caption.right - 2;
      l.closeBox = RECT{right - bw, l.caption.top + 2, right, l.caption.top + 2 + bh};
      right = l.closeBox.left - 2;
      if (!(style & WS_CHILD) && (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) && !(ex & WS_EX_TOOLWINDOW)) {
        l.maxBox = RECT{right - bw, l.closeBox.top, right, l.closeBox.bottom};
        l.minBox = RECT{right - 2 * bw, l.closeBox.top, right - bw, l.closeBox.bottom};
      }
      if (!(ex & (WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW)))
        l.sysIcon = RECT{l.caption.left + 1, l.caption.top + 1, l.caption.left + cy - 1, l.caption.bottom - 1};
    }
  }
  // MenuBarHeight takes a handle, so the temporary windows built by NonClient and
  // AdjustWindowRectEx get no menu bar.
  if (!(style & WS_CHILD) && w.menu && w.handle) {
    int cy = MenuBarHeight(w.handle, r.right - r.left);
    l.menuBar = RECT{r.left, r.top, r.right, r.top + cy};
    r.top += cy;
  }
  if (ex & WS_EX_CLIENTEDGE) {
    l.clientEdge = GetSystemMetrics(SM_CXEDGE);
    InflateRect(&r, -l.clientEdge, -l.clientEdge);
  }
  int cxv = GetSystemMetrics(SM_CXVSCROLL), cyh = GetSystemMetrics(SM_CYHSCROLL);
  bool v = (style & WS_VSCROLL) != 0, hz = (style & WS_HSCROLL) != 0;
  if (v) {
    // The max calls keep each bar inside what is left when the window is smaller than a bar.
    l.vscroll = RECT{std::max(r.right - cxv, r.left), r.top, r.right, std::max(r.bottom - (hz ? cyh : 0), r.top)};
    r.right = l.vscroll.left;
  }
  if (hz) {
    l.hscroll = RECT{r.left, std::max(r.bottom - cyh, r.top), r.right, r.bottom};
    r.bottom = l.hscroll.top;
  }
  if (v && hz) l.sizeBox = RECT{l.vscroll.left, l.hscroll.top, l.vscroll.right, l.hscroll.bottom};
  // The client rectangle never has negative width or height.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  l.client = r;
  return l;
}

// Only top-level windows can be activated, and the previous active window is always returned. The
// new window is recorded and raised before the old one hears it lost activation. The new one hears
// it only if the old one's handlers did not move the activation elsewhere. A foreign window
// becomes active but is sent no messages.
HWND Activate(HWND window, UINT how) {
  HWND old = GetActiveWindow();
  auto w = Find(window);
  if (!w || w->parent) return old;
  if (old == window) return old;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    T().active = window;
  }
  BringWindowToTop(window);
  if (old) {
    Send(old, WM_NCACTIVATE, FALSE, 0);
    Send(old, WM_ACTIVATE, WA_INACTIVE, (LPARAM)window);
  }
  if (!w->foreign && GetActiveWindow() == window) {
    Send(window, WM_NCACTIVATE, TRUE, 0);
    // The high word of wParam tells whether the window is minimised.
    Send(window, WM_ACTIVATE, MAKEWPARAM(how, w->iconic ? 1 : 0), (LPARAM)old);
  }
  return old;
}

// The client area is recomputed from the frame. WM_SIZE goes out only when the client size
// changed, not when it merely moved. The whole window is invalidated either way.
void FrameChanged(HWND h) {
  auto w = Find(h);
  if (!w) return;
  RECT before = w->client;
  CalcClient(h);
  if (!(w = Find(h))) return;
  if (w->client.right - w->client.left != before.right - before.left ||
      w->client.bottom - w->client.top != before.bottom - before.top) {
    Send(h, WM_SIZE,
         w->iconic   ? SIZE_MINIMIZED
         : w->zoomed ? SIZE_MAXIMIZED
                     : SIZE_RESTORED,
         MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
  }
  InvalidateWholeWindow(h, true, true);
}

// Another window takes the activation when the active one goes: its owner
// when that can take it, or else the top-most visible enabled window.
void ActivateNext(HWND leaving) {
  HWND next = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto w = Find(leaving);
    auto ok = [&](HWND h) {
      auto o = Find(h);
      return o && h != leaving && !o->foreign && !o->destroying && (o->style & WS_VISIBLE) &&
             !(o->style & WS_DISABLED) && !o->iconic;
    };
    if (w && w->owner && ok(w->owner)) next = w->owner;
    for (size_t i = 0; !next && i < T().topLevel.size(); i++)
      if (ok(T().topLevel[i])) next = T().topLevel[i];
    // The active window and any focus inside the leaving window are cleared under the lock, before
    // any message is sent. Handlers therefore see no stale activation or focus.
    T().active = nullptr;
    if (T().focus && (T().focus == leaving || IsDescendant(leaving, T().focus))) T().focus = nullptr;
  }
  if (leaving && IsWindow(leaving)) {
    Send(leaving, WM_NCACTIVATE, FALSE, 0);
    Send(leaving, WM_ACTIVATE, WA_INACTIVE, (LPARAM)next);
  }
  if (next) Activate(next, WA_ACTIVE);
}

namespace {

void DestroyTree(HWND h, bool first) {
  // WM_DESTROY goes top-down; children are destroyed after their parent heard it.
  auto w = Find(h);
  if (!w) return;
  w->destroying = true;
  Send(h, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  // The child list is copied because destroying each child changes the tables it lives in.
  if ((w = Find(h))) children = w->children;
  for (HWND c : children) DestroyTree(c, false);
  // WM_NCDESTROY after the children's.
  Send(h, WM_NCDESTROY, 0, 0);
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (!(w = Find(h))) return;
  Tables& t = T();
  // The window's handle is removed from the active and focus records and from the queue, input,
  // paint, caret and menu state before its slot is freed.
  if (t.focus == h) t.focus = nullptr;
  if (t.active == h) t.active = nullptr;
  ForgetWindowInQueue(h);
  ForgetWindowInInput(h);
  ForgetWindowInPaint(h);
  ForgetCaret(h);
  DestroyWindowMenus(h);
  // Only the root of the tree is taken out of its sibling list. A child's entry disappears with
  // its parent's window object.
  if (first) Unlink(*w);
  w->cls->windows--;
  FreeHandle(h);
}

}  // namespace
}  // namespace wh::user

namespace wh {
// This runs when code in [lo, hi) or a module instance goes away. Windows whose procedure or class
// procedure lies in the range, or that belong to the instance, are collected under the lock and
// destroyed outside it. When the code can no longer be called, their procedure is first switched
// to DefWindowProcA, so the destruction messages do not enter it. Afterwards, classes with no
// windows left that point into the range or instance are dropped.
void ReleaseCode(uintptr_t lo, uintptr_t hi, HINSTANCE instance, bool callable) {
  using namespace wh::user;
  auto in = [&](const void* p) { return p && (uintptr_t)p >= lo && (uintptr_t)p < hi; };
  std::vector<HWND> doomed;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    for (auto& w : T().slots) {
      if (!w || w->foreign || w->destroying) continue;
      if (in((const void*)w->proc) || (w->cls && in((const void*)w->cls->proc)) ||
          (instance && w->instance == instance)) {
        if (!callable) w->proc = DefWindowProcA;
        doomed.push_back(w->handle);
      }
    }
  }
  // A window goes with its parent or owner when they go too.
  for (HWND h : doomed)
    if (IsWindow(h)) DestroyWindow(h);
  ForgetCodeInQueue(lo, hi);
  ForgetMsgBoxHandlerIn(lo, hi);
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto& classes = T().classes;
  classes.erase(std::remove_if(classes.begin(), classes.end(),
                               [&](const std::shared_ptr<WindowClass>& c) {
                                 return c->windows == 0 &&
                                        (in((const void*)c->proc) || (instance && c->instance == instance));
                               }),
                classes.end());
}
}  // namespace wh

using namespace wh::user;

extern "C" {

// ---- classes ----

WH_EXPORT ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
  // Each extra-byte count must be from 0 to 40, and a name that matches an existing class in any
  // case is refused.
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || wc->cbClsExtra < 0 || wc->cbWndExtra < 0 ||
      wc->cbClsExtra > 40 || wc->cbWndExtra > 40) {
    wh::SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (FindClass(wc->lpszClassName)) {
    wh::SetError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_shared<WindowClass>();
  // An atom name is stored in its "#n" form, so ClassKey finds it the same way later.
  c->name = (uintptr_t)wc->lpszClassName <= 0xFFFF ? ClassKey(wc->lpszClassName) : wc->lpszClassName;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  c->extra.assign((size_t)wc->cbClsExtra, 0);
  c->wndExtra = wc->cbWndExtra;
  T().classes.push_back(c);
  // Class atoms share the range of string atoms.
  return GlobalAddAtomA(c->name.c_str());
}

WH_EXPORT BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE) {
  // The instance argument is ignored. A class is found by name alone and cannot be removed while
  // any window still uses it.
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto c = className ? FindClass(className) : nullptr;
  if (!c) {
    wh::SetError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (c->windows > 0) {
    wh::SetError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  auto& v = T().classes;
  v.erase(std::remove(v.begin(), v.end(), c), v.end());
  return TRUE;
}

WH_EXPORT BOOL WINAPI GetClassInfoA(HINSTANCE instance, LPCSTR className, LPWNDCLASSA out) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto c = className ? FindClass(className) : nullptr;
  if (!c || !out) {
    wh::SetError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *out = WNDCLASSA{c->style, c->proc,   (int)c->extra.size(), c->wndExtra, instance,
                   c->icon,  c->cursor, c->background,        nullptr,     className};
  return TRUE;
}

WH_EXPORT DWORD WINAPI GetClassLongA(HWND window, int index) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto w = Find(window);
  if (!w) return (DWORD)(uintptr_t)Fail(ERROR_INVALID_WINDOW_HANDLE);
  WindowClass& c = *w->cls;
  // The named indexes are handled first. Any other index is a byte offset into the class's extra
  // bytes and needs four bytes there. For example, with 8 extra bytes, index 4 works because 4 + 4
  // = 8, while index 5 fails.
  switch (index) {
    case GCL_HCURSOR: return (DWORD)(uintptr_t)c.cursor;
    case GCL_HICON: return (DWORD)(uintptr_t)c.icon;
    case GCL_HBRBACKGROUND: return (DWORD)(uintptr_t)c.background;
    case GCL_STYLE: return c.style;
  }
  if (index < 0 || (size_t)index + 4 > c.extra.size()) return (DWORD)(uintptr_t)Fail(ERROR_INVALID_INDEX);
  DWORD v;
  memcpy(&v, &c.extra[(size_t)index], 4);
  return v;
}

WH_EXPORT DWORD WINAPI SetClassLongA(HWND window, int index, LONG value) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto w = Find(window);
  if (!w) return (DWORD)(uintptr_t)Fail(ERROR_INVALID_WINDOW_HANDLE);
  WindowClass& c = *w->cls;
  DWORD old;
  // Each case returns the value it replaced. An offset into the extra bytes follows the same
  // four-byte rule as GetClassLongA.
  switch (index) {
    case GCL_HCURSOR:
      old = (DWORD)(uintptr_t)c.cursor;
      c.cursor = (HCURSOR)(uintptr_t)(DWORD)value;
      return old;
    case GCL_HICON:
      old = (DWORD)(uintptr_t)c.icon;
      c.icon = (HICON)(uintptr_t)(DWORD)value;
      return old;
    case GCL_HBRBACKGROUND:
      old = (DWORD)(uintptr_t)c.background;
      c.background = (HBRUSH)(uintptr_t)(DWORD)value;
      return old;
    case GCL_STYLE:
      old = c.style;
      c.style = (UINT)value;
      return old;
  }
  if (index < 0 || (size_t)index + 4 > c.extra.size()) return (DWORD)(uintptr_t)Fail(ERROR_INVALID_INDEX);
  memcpy(&old, &c.extra[(size_t)index], 4);
  memcpy(&c.extra[(size_t)index], &value, 4);
  return old;
}

WH_EXPORT int WINAPI GetClassNameA(HWND window, LPSTR out, int size) {
  auto w = Find(window);
  if (!w || !out || size <= 0) return 0;
  // The copy stops at `size` as CopyOut decides, and its result is the return value.
  return (int)wh::CopyOut(w->cls->name, out, (DWORD)size);
}

// ---- creation and destruction ----

WH_EXPORT HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                                      int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                      LPVOID param) {
  auto w = std::make_shared<Window>();
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    // A child must have a real parent and takes its control ID from `menu`. A parent given to a
    // popup or overlapped window becomes its owner instead, and the desktop counts as no parent.
    w->cls = className ? FindClass(className) : nullptr;
    if (!w->cls) return Fail(ERROR_CANNOT_FIND_WND_CLASS);
    if (parent == GetDesktopWindow()) parent = nullptr;
    if (parent && !Find(parent)) return Fail(ERROR_INVALID_WINDOW_HANDLE);
    if ((style & WS_CHILD) && !parent) return Fail(ERROR_INVALID_PARAMETER);
    if (style & WS_CHILD) {
      w->parent = parent;
      w->id = (UINT_PTR)menu;
    } else if (parent) {
      // The owner of a popup or overlapped window is the top-level window of the one given.
      HWND top = parent;
      for (auto p = Find(top); p && p->parent; p = Find(p->parent)) top = p->parent;
      w->owner = top;
    }
    // A handle that IsMenu does not accept is not kept as the window's menu.
    if (!(style & WS_CHILD) && menu && IsMenu(menu)) w->menu = menu;  // the menu bar of a top-level window
    w->proc = w->cls->proc;
    // WS_VISIBLE is held back and applied at the end through ShowWindow, so a visible window gets
    // the full show path with its messages and activation.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->instance = instance;
    w->thread = GetCurrentThreadId();
    w->process = GetCurrentProcessId();
    // An atom-sized value in place of a title gives an empty title.
    w->text = windowName && (uintptr_t)windowName > 0xFFFF ? windowName : "";
    // Default placement: popups and children at the origin with no size; an
    // overlapped window cascades from (26, 26) at three quarters of the screen.
    bool overlapped = !(style & (WS_CHILD | WS_POPUP));
    // For example, on a 1024x768 screen a default overlapped window is placed at (26, 26) and
    // sized 768x576.
    if (x == CW_USEDEFAULT) x = y = overlapped ? 26 : 0;
    if (width == CW_USEDEFAULT) {
      width = overlapped ? GetSystemMetrics(SM_CXSCREEN) * 3 / 4 : 0;
      height = overlapped ? GetSystemMetrics(SM_CYSCREEN) * 3 / 4 : 0;
    }
    w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    // The client area equals the window rectangle until WM_NCCALCSIZE has run.
    w->client = w->rect;
    HWND h = NewHandle(w);
    if (!h) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    w->handle = h;
    w->extra.assign((size_t)w->cls->wndExtra, 0);
  }
  HWND h = w->handle;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    w->cls->windows++;
    if (w->parent) {
      // The parent was checked under the first lock, and a new child is appended last.
      Find(w->parent)->children.push_back(h);  // a new child goes to the bottom of its siblings
    } else {
      LinkTop(*w);
    }
  }
  // CREATESTRUCTA gets the parent after the desktop was changed to null, not the owner worked out
  // above.
  CREATESTRUCTA cs{param, instance, menu, parent, height, width, y, x, (LONG)style, windowName, className, exStyle};
  if (!(style & WS_CHILD)) {
    MINMAXINFO mmi{};
    mmi.ptMaxSize = POINT{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    mmi.ptMaxTrackSize = mmi.ptMaxSize;
    // Top-level windows are offered the screen size as their maximum before WM_NCCREATE.
    Send(h, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
  }
  // A zero reply to WM_NCCREATE, or a window destroyed during it, undoes the creation and fails.
  if (!Send(h, WM_NCCREATE, 0, (LPARAM)&cs) || !IsWindow(h)) {
    DestroyWindow(h);
    return Fail(ERROR_INVALID_PARAMETER);
  }
  CalcClient(h);
  // WM_CREATE returning -1 also destroys the half-made window.
  if (!IsWindow(h) || Send(h, WM_CREATE, 0, (LPARAM)&cs) == -1 || !IsWindow(h)) {
    DestroyWindow(h);
    return Fail(ERROR_INVALID_PARAMETER);
  }
  RECT c{};
  GetClientRect(h, &c);
  // The procedure learns its first size and position here, before the window is shown.
  Send(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
  if (auto now = Find(h)) Send(h, WM_MOVE, 0, MAKELPARAM(now->client.left, now->client.top));
  if (!IsWindow(h)) return nullptr;
  if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
  return IsWindow(h) ? h : nullptr;
}

WH_EXPORT BOOL WINAPI DestroyWindow(HWND window) {
  auto w = Find(window);
  // Foreign windows cannot be destroyed this way and must go through WhWindow_RemoveForeign.
  if (!w || w->foreign) {
    wh::SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->destroying) return TRUE;  // destroyed again from its own WM_DESTROY: already under way
  // Owned windows go first.
  std::vector<HWND> owned;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    // Owners are only set on top-level windows, so only the top-level list is scanned for windows
    // to destroy first.
    for (HWND t : T().topLevel)
      if (auto o = Find(t); o && o->owner == window) owned.push_back(t);
  }
  for (HWND o : owned) DestroyWindow(o);
  if (!IsWindow(window)) return TRUE;
  // Hiding first lets ShowWindow hand the activation and focus on while the window is still whole.
  if (IsWindowVisible(window)) ShowWindow(window, SW_HIDE);
  DestroyTree(window, true);
  return TRUE;
}

// The desktop's handle never finds a slot, so it is accepted here on its own.
WH_EXPORT BOOL WINAPI IsWindow(HWND window) { return window == GetDesktopWindow() || Find(window) ? TRUE : FALSE; }

WH_EXPORT BOOL WINAPI IsChild(HWND parent, HWND window) { return parent && IsDescendant(parent, window); }

WH_EXPORT HWND WINAPI GetDesktopWindow(void) { return (HWND)(uintptr_t)kDesktop; }

// This creates a record for a window of another process. It has its own class object, which is not
// in the class table, and a fixed 200x100 rectangle at the origin. The given process ID is also
// stored as its thread ID. WS_CHILD is removed and WS_MINIMIZE becomes the iconic state.
WH_EXPORT HWND WINAPI WhWindow_PlantForeign(LPCSTR className, LPCSTR title, DWORD style, DWORD processId) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto w = std::make_shared<Window>();
  w->cls = std::make_shared<WindowClass>();
  w->cls->name = className ? className : "";
  w->cls->proc = DefWindowProcA;
  w->proc = DefWindowProcA;
  w->style = style & ~(WS_CHILD | WS_MINIMIZE);
  w->iconic = (style & WS_MINIMIZE) != 0;
  w->text = title ? title : "";
  w->foreign = true;
  w->process = processId;
  w->thread = processId;
  w->rect = RECT{0, 0, 200, 100};
  w->client = w->rect;
  NonClient(w->style, 0, &w->client);
  w->handle = NewHandle(w);
  if (!w->handle) return nullptr;
  w->cls->windows++;
  LinkTop(*w);
  return w->handle;
}

WH_EXPORT void WINAPI WhUser_Reset(void) {
  std::vector<HWND> tops;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    tops = T().topLevel;
  }
  // The list is a snapshot, because destroying windows changes the live top-level list.
  for (HWND h : tops) {
    auto w = Find(h);
    if (!w) continue;
    if (w->foreign) {
      std::lock_guard<std::recursive_mutex> lock(Lock());
      Unlink(*w);
      // Foreign windows are unlinked and freed directly, and no message is sent to them.
      FreeHandle(h);
    } else {
      DestroyWindow(h);
    }
  }
  std::lock_guard<std::recursive_mutex> lock(Lock());
  T().classes.clear();
  T().active = T().focus = nullptr;
  ResetQueue();
  ResetInput();
  // The system's own classes (dialog, button, edit, ...) come again at the
  // next use of the class table.
  T().systemClasses = false;
}

WH_EXPORT BOOL WINAPI WhWindow_RemoveForeign(HWND window) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto w = Find(window);
  if (!w || !w->foreign) {
    wh::SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Tables& t = T();
  if (t.active == window) t.active = nullptr;
  if (t.focus == window) t.focus = nullptr;
  Unlink(*w);
  w->cls->windows--;
  FreeHandle(window);
  return TRUE;
}

// ---- longs ----

WH_EXPORT LONG_PTR WINAPI GetWindowLongPtrA(HWND window, int index) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto w = Find(window);
  if (!w) return (LONG_PTR)Fail(ERROR_INVALID_WINDOW_HANDLE);
  switch (index) {
    // GWL_HWNDPARENT gives the parent of a child and the owner of any other window. Other indexes
    // are four-byte offsets into the window's extra bytes.
    case GWL_WNDPROC: return (LONG_PTR)w->proc;
    case GWL_HINSTANCE: return (LONG_PTR)w->instance;
    case GWL_HWNDPARENT: return (LONG_PTR)(w->parent ? w->parent : w->owner);
    case GWL_ID: return (LONG_PTR)w->id;
    case GWL_STYLE: return (LONG)w->style;
    case GWL_EXSTYLE: return (LONG)w->exStyle;
    case GWL_USERDATA: return w->userData;
  }
  if (index < 0 || (size_t)index + 4 > w->extra.size()) return (LONG_PTR)Fail(ERROR_INVALID_INDEX);
  LONG v;
  memcpy(&v, &w->extra[(size_t)index], 4);
  return v;
}

WH_EXPORT LONG_PTR WINAPI SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto w = Find(window);
  if (!w) return (LONG_PTR)Fail(ERROR_INVALID_WINDOW_HANDLE);
  // The old value is read first, and the recursive lock allows this call.
  LONG_PTR old = GetWindowLongPtrA(window, index);
  switch (index) {
    case GWL_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(reinterpret_cast<void*>(value)); return old;
    case GWL_HINSTANCE: w->instance = (HINSTANCE)value; return old;
    case GWL_ID: w->id = (UINT_PTR)value; return old;
    // Only the stored style changes. The frame is not recomputed until something like SetWindowPos
    // with SWP_FRAMECHANGED runs.
    case GWL_STYLE: w->style = (DWORD)value; return old;
    case GWL_EXSTYLE: w->exStyle = (DWORD)value; return old;
    case GWL_USERDATA: w->userData = value; return old;
    case GWL_HWNDPARENT:
      // Only a window without a parent has its owner changed, and a child's parent stays the same.
      if (!w->parent) w->owner = (HWND)value;
      return old;
  }
  if (index < 0 || (size_t)index + 4 > w->extra.size()) return (LONG_PTR)Fail(ERROR_INVALID_INDEX);
  LONG v = (LONG)value;
  memcpy(&w->extra[(size_t)index], &v, 4);
  // The last error is cleared after a successful write into the extra bytes.
  wh::SetError(0);
  return old;
}

WH_EXPORT LONG WINAPI GetWindowLongA(HWND window, int index) {
  LONG_PTR v = GetWindowLongPtrA(window, index);
  // A procedure pointer may not fit in a LONG, so it is returned as a 32-bit token that
  // CallWindowProcA and SetWindowLongA turn back into the pointer.
  if (index == GWL_WNDPROC && v) return (LONG)WhToken_FromPointer(reinterpret_cast<void*>(v));
  return (LONG)v;
}

WH_EXPORT LONG WINAPI SetWindowLongA(HWND window, int index, LONG value) {
  if (index == GWL_WNDPROC) {
    // A value that is not a known token is refused, and the procedure stays as it was.
    void* proc = WhToken_ToPointer((DWORD)value);
    if (!proc) {
      wh::SetError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    LONG_PTR old = SetWindowLongPtrA(window, index, (LONG_PTR)proc);
    return old ? (LONG)WhToken_FromPointer(reinterpret_cast<void*>(old)) : 0;
  }
  return (LONG)SetWindowLongPtrA(window, index, value);
}

WH_EXPORT WORD WINAPI GetWindowWord(HWND window, int index) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto w = Find(window);
  // A bad handle or offset returns 0 without setting an error.
  if (!w || index < 0 || (size_t)index + 2 > w->extra.size()) return 0;
  WORD v;
  memcpy(&v, &w->extra[(size_t)index], 2);
  return v;
}

// ---- relations ----

WH_EXPORT HWND WINAPI GetParent(HWND window) {
  auto w = Find(window);
  if (!w) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  // A child reports its parent and a popup its owner. An overlapped window reports null even when
  // it has an owner.
  if (w->style & WS_CHILD) return w->parent;
  return (w->style & WS_POPUP) ? w->owner : nullptr;
}

WH_EXPORT HWND WINAPI SetParent(HWND window, HWND parent) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto w = Find(window);
  if (parent == GetDesktopWindow()) parent = nullptr;
  // A window cannot become its own parent or the child of one of its own descendants, which would
  // make the parent chain a loop.
  if (!w || (parent && (!Find(parent) || parent == window || IsDescendant(window, parent))))
    return Fail(ERROR_INVALID_PARAMETER);
  // A window that had no parent reports the desktop as its old parent.
  HWND old = w->parent ? w->parent : GetDesktopWindow();
  Unlink(*w);
  w->parent = parent;
  // The window goes to the top of its new sibling list. Its WS_CHILD style is not touched.
  LinkTop(*w);
  return old;
}

WH_EXPORT HWND WINAPI GetWindow(HWND window, UINT relation) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // The desktop's first child is the top of the top-level z-order.
  if (window == GetDesktopWindow() && relation == GW_CHILD) return T().topLevel.empty() ? nullptr : T().topLevel[0];
  auto w = Find(window);
  if (!w) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (relation == GW_OWNER) return w->owner;
  // Sibling relations read the z-order list, where the front is the top and "next" is the window
  // below.
  const auto& list = SiblingsOf(*w);
  auto it = std::find(list.begin(), list.end(), window);
  if (it == list.end()) return nullptr;
  switch (relation) {
    case GW_HWNDFIRST: return list.front();
    case GW_HWNDLAST: return list.back();
    case GW_HWNDNEXT: return it + 1 == list.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == list.begin() ? nullptr : *(it - 1);
  }
  return Fail(ERROR_INVALID_PARAMETER);
}

WH_EXPORT HWND WINAPI GetTopWindow(HWND window) { return GetWindow(window ? window : GetDesktopWindow(), GW_CHILD); }

WH_EXPORT HWND WINAPI GetDlgItem(HWND dialog, int id) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto w = Find(dialog);
  if (!w) return nullptr;
  // Only direct children are searched, and the first one with the ID is returned.
  for (HWND c : w->children)
    if (auto cw = Find(c); cw && (int)cw->id == id) return c;
  return Fail(ERROR_INVALID_PARAMETER);
}

WH_EXPORT int WINAPI GetDlgCtrlID(HWND window) {
  auto w = Find(window);
  return w && (w->style & WS_CHILD) ? (int)w->id : 0;
}

WH_EXPORT BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  if (!proc || WhFault_Check("EnumChildWindows")) return FALSE;
  // A snapshot of all descendants, parents before their children: windows
  // created or destroyed by the callback do not disturb the walk.
  std::vector<HWND> all;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    std::vector<HWND> roots;
    // A null parent or the desktop enumerates every top-level window and everything under it.
    if (!parent || parent == GetDesktopWindow()) {
      roots = T().topLevel;
    } else if (auto w = Find(parent)) {
      roots = w->children;
    } else {
      wh::SetError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    std::function<void(HWND)> walk = [&](HWND h) {
      all.push_back(h);
      if (auto w = Find(h))
        for (HWND c : w->children) walk(c);
    };
    for (HWND r : roots) walk(r);
  }
  for (HWND h : all) {
    // A window destroyed after the snapshot is skipped.
    if (!IsWindow(h)) continue;
    if (!proc(h, lParam)) break;
  }
  return TRUE;
}

WH_EXPORT BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  std::vector<HWND> tops;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    tops = T().topLevel;
  }
  for (HWND h : tops)
    if (IsWindow(h) && !proc(h, lParam)) break;
  return TRUE;
}

WH_EXPORT HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // Only top-level windows are searched, in z-order. A null class or title matches any, and both
  // compare regardless of case.
  for (HWND h : T().topLevel) {
    auto w = Find(h);
    if (!w || w->destroying) continue;
    if (className && ClassKey(className) != ClassKey(w->cls->name.c_str())) continue;
    if (windowName && Upper(windowName) != Upper(w->text)) continue;
    return h;
  }
  return Fail(ERROR_FILE_NOT_FOUND);
}

WH_EXPORT DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId) {
  auto w = Find(window);
  if (!w) return 0;
  if (processId) *processId = w->process;
  return w->thread;
}

// ---- text ----

WH_EXPORT BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
  if (!Find(window)) {
    wh::SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The text goes through WM_SETTEXT, so the window procedure sees it, and a null text is sent as
  // an empty string.
  return (BOOL)Send(window, WM_SETTEXT, 0, (LPARAM)(text ? text : ""));
}

WH_EXPORT int WINAPI GetWindowTextA(HWND window, LPSTR out, int size) {
  if (!out || size <= 0) return 0;
  // The buffer holds an empty string even when the window is invalid.
  out[0] = 0;
  if (!Find(window)) return 0;
  return (int)Send(window, WM_GETTEXT, (WPARAM)size, (LPARAM)out);
}

WH_EXPORT int WINAPI GetWindowTextLengthA(HWND window) {
  return Find(window) ? (int)Send(window, WM_GETTEXTLENGTH, 0, 0) : 0;
}

// ---- show, enable, activation, focus ----

namespace {
// WM_SHOWWINDOW's lParam for owned windows hidden and shown with their owner.
constexpr LPARAM kParentClosing = 1, kParentOpening = 3;

// The windows a top-level window owns hide with it when it is minimised and
// come back when it is restored, as Windows' owned popups do.
void ShowOwned(HWND owner, bool show) {
  std::vector<HWND> owned;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    // Hiding takes every visible owned window. Showing brings back only those hidden by this
    // function, so windows the program hid itself stay hidden.
    for (HWND h : TopLevel())
      if (auto o = Find(h);
          o && o->owner == owner && !o->foreign && (show ? o->hiddenWithOwner : (o->style & WS_VISIBLE) != 0))
        owned.push_back(h);
  }
  for (HWND h : owned) {
    auto o = Find(h);
    if (!o) continue;
    Send(h, WM_SHOWWINDOW, show, show ? kParentOpening : kParentClosing);
    if (!(o = Find(h))) continue;
    o->hiddenWithOwner = !show;
    if (show) {
      o->style |= WS_VISIBLE;
      InvalidateWholeWindow(h, true, true);
    } else {
      // WindowHidden runs while the window is still marked visible, the same order ShowWindow
      // uses.
      WindowHidden(h);
      o->style &= ~WS_VISIBLE;
    }
  }
}

// A top-level window was minimised, restored or maximised: its owned windows
// follow, a maximised window fills the screen (its frame outside it) and a
// restored one takes its normal place again, and it hears its new state in
// WM_SIZE; a window coming back from its icon is drawn again whole.
void SizeStateChanged(HWND h, bool wasIconic, bool wasZoomed) {
  auto w = Find(h);
  if (!w) return;
  if (w->iconic) {
    ShowOwned(h, false);
    if ((w = Find(h))) Send(h, WM_SIZE, SIZE_MINIMIZED, 0);
    return;
  }
  if (w->zoomed && !wasZoomed) {
    // The normal rectangle is saved only when coming from the restored state, so a minimised
    // window that is maximised keeps its earlier normal place.
    if (!wasIconic) w->normal = w->rect;
    int frame = Layout(*w).frame;
    // The frame sits just off the screen: with a frame of 4 on 1024x768, the window becomes (-4,
    // -4) at 1032x776.
    SetWindowPos(h, nullptr, -frame, -frame, GetSystemMetrics(SM_CXSCREEN) + 2 * frame,
                 GetSystemMetrics(SM_CYSCREEN) + 2 * frame, SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (!w->zoomed && wasZoomed && !IsRectEmpty(&w->normal)) {
    RECT n = w->normal;
    SetWindowPos(h, nullptr, n.left, n.top, n.right - n.left, n.bottom - n.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (!(w = Find(h))) return;
  if (wasIconic) {
    RECT c{};
    GetClientRect(h, &c);
    Send(h, WM_SIZE, w->zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
    if (!IsWindow(h)) return;
    ShowOwned(h, true);
    InvalidateWholeWindow(h, true, true);
  }
}
}  // namespace

WH_EXPORT BOOL WINAPI IsWindowVisible(HWND window) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto w = Find(window);
  // A window counts as visible only if it and every ancestor have WS_VISIBLE.
  if (!w) return FALSE;
  for (; w; w = Find(w->parent))
    if (!(w->style & WS_VISIBLE)) return FALSE;
  return TRUE;
}

WH_EXPORT BOOL WINAPI ShowWindow(HWND window, int command) {
  auto w = Find(window);
  if (!w) return FALSE;
  bool was = (w->style & WS_VISIBLE) != 0;
  bool show = command != SW_HIDE;
  // A foreign window is sent no messages, and SW_MAXIMIZE does not change its state.
  if (w->foreign) {
    // Another program's window: only its state changes.
    if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE) w->iconic = true;
    if (command == SW_RESTORE || command == SW_SHOWNORMAL) w->iconic = w->zoomed = false;
    if (show)
      w->style |= WS_VISIBLE;
    else
      w->style &= ~WS_VISIBLE;
    return was;
  }
  // WM_SHOWWINDOW is sent only when visibility actually flips.
  if (show != was) Send(window, WM_SHOWWINDOW, show, 0);
  if (!(w = Find(window))) return was;
  const bool wasIconic = w->iconic, wasZoomed = w->zoomed;
  // Commands not listed here, such as SW_SHOW or SW_HIDE, keep the minimised and maximised state.
  switch (command) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      w->iconic = true;
      w->zoomed = false;
      break;
    case SW_MAXIMIZE:
      w->zoomed = true;
      w->iconic = false;
      break;
    case SW_RESTORE:
      // A window minimised from its maximised state comes back maximised.
      w->zoomed = wasIconic ? w->zoomedBeforeIconic : false;
      w->iconic = false;
      break;
    case SW_SHOWNORMAL: w->iconic = w->zoomed = false; break;
  }
  if (w->iconic && !wasIconic) w->zoomedBeforeIconic = wasZoomed;
  if (show)
    w->style |= WS_VISIBLE;
  else
    w->style &= ~WS_VISIBLE;
  // The WS_MINIMIZE and WS_MAXIMIZE style bits mirror the iconic and zoomed state so that
  // GetWindowLong reports them.
  if (w->iconic)
    w->style |= WS_MINIMIZE;
  else
    w->style &= ~WS_MINIMIZE;
  if (w->zoomed)
    w->style |= WS_MAXIMIZE;
  else
    w->style &= ~WS_MAXIMIZE;
  // Only top-level windows resize or hide owned windows on a change of state.
  if (!w->parent && (w->iconic != wasIconic || w->zoomed != wasZoomed)) SizeStateChanged(window, wasIconic, wasZoomed);
  if (!(w = Find(window))) return was;
  // Only a shown top-level window is activated, and the no-activate and minimise commands are
  // excluded.
  bool activates = show && !w->parent && command != SW_SHOWNOACTIVATE && command != SW_SHOWNA &&
                   command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE;
  if (activates) SetActiveWindow(window);
  // A minimised window gives the activation to the next window.
  if (w->iconic && !wasIconic && GetActiveWindow() == window) ActivateNext(window);
  // What it uncovers is found while the z-order is still the one it was seen in.
  if (!show && was) WindowHidden(window);
  // When a window is hidden, focus inside it is dropped, and if it was active, the activation
  // passes to its owner or another window.
  if (!show) {
    bool wasActive;
    {
      std::lock_guard<std::recursive_mutex> lock(Lock());
      wasActive = T().active == window;
      if (T().focus && (T().focus == window || IsDescendant(window, T().focus))) T().focus = nullptr;
    }
    if (wasActive) ActivateNext(window);  // e.g. the owner after a modal box: it takes the focus again
  }
  if (show && !was) InvalidateWholeWindow(window, true, true);
  return was;
}

WH_EXPORT BOOL WINAPI EnableWindow(HWND window, BOOL enable) {
  auto w = Find(window);
  if (!w) return FALSE;
  // The previous disabled state is returned, which is TRUE when the window was disabled.
  bool wasDisabled = (w->style & WS_DISABLED) != 0;
  if (enable)
    w->style &= ~WS_DISABLED;
  else
    w->style |= WS_DISABLED;
  if (!enable) {
    HWND focus = GetFocus();
    // Disabling a window takes the focus away from it and from everything inside it.
    if (focus && (focus == window || IsDescendant(window, focus))) SetFocus(nullptr);
  }
  // WM_ENABLE is sent only on a change. For example, a disabled window given TRUE matches here,
  // and one already enabled does not.
  if (wasDisabled == !!enable) Send(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

WH_EXPORT BOOL WINAPI IsWindowEnabled(HWND window) {
  auto w = Find(window);
  return w && !(w->style & WS_DISABLED);
}

WH_EXPORT BOOL WINAPI IsIconic(HWND window) {
  auto w = Find(window);
  return w && w->iconic;
}

WH_EXPORT BOOL WINAPI IsZoomed(HWND window) {
  auto w = Find(window);
  return w && w->zoomed;
}

WH_EXPORT HWND WINAPI SetActiveWindow(HWND window) { return Activate(window, WA_ACTIVE); }

WH_EXPORT HWND WINAPI GetActiveWindow(void) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // A stored handle whose window is gone reads as none.
  return Find(T().active) ? T().active : nullptr;
}

WH_EXPORT BOOL WINAPI SetForegroundWindow(HWND window) {
  // Asking for the desktop succeeds and changes nothing, and a child activates its top-level
  // window.
  if (window == GetDesktopWindow()) return TRUE;
  auto w = Find(window);
  if (!w) return FALSE;
  while (w && w->parent) w = Find(w->parent);  // the top-level window of a child
  SetActiveWindow(w->handle);
  return TRUE;
}

WH_EXPORT HWND WINAPI GetForegroundWindow(void) { return GetActiveWindow(); }

WH_EXPORT BOOL WINAPI BringWindowToTop(HWND window) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto w = Find(window);
  // The window moves within its own siblings, and LinkTop keeps a plain top-level window below the
  // topmost ones.
  if (!w) return FALSE;
  Unlink(*w);
  LinkTop(*w);
  return TRUE;
}

WH_EXPORT HWND WINAPI SetFocus(HWND window) {
  // Foreign and disabled windows cannot take the focus, and for them the call returns null with
  // nothing changed. A null window clears the focus.
  HWND old = GetFocus();
  if (window) {
    auto w = Find(window);
    if (!w || w->foreign || (w->style & WS_DISABLED)) return nullptr;
  }
  if (old == window) return old;
  // The focus leaves the old one's top-level window (for a dialog that
  // opens, or for nobody when a window around it is disabled): the dialogs
  // around it keep it before the new window's activation runs.
  if (old && (!window || TopLevelOf(old) != TopLevelOf(window))) wh::dlg::FocusLeaves(old);
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    T().focus = window;
  }
  // The old window hears WM_KILLFOCUS after the new focus is recorded. If its handler moves the
  // focus again, the new window is neither activated nor sent WM_SETFOCUS.
  if (old) Send(old, WM_KILLFOCUS, (WPARAM)window, 0);
  if (window && GetFocus() == window) {
    HWND top = window;
    // Taking the focus activates the window's top-level window first.
    for (auto w = Find(top); w && w->parent; w = Find(w->parent)) top = w->parent;
    if (GetActiveWindow() != top) SetActiveWindow(top);
    Send(window, WM_SETFOCUS, (WPARAM)old, 0);
  }
  return old;
}

WH_EXPORT HWND WINAPI GetFocus(void) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  return Find(T().focus) ? T().focus : nullptr;
}

// ---- positions ----

WH_EXPORT BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto w = Find(window);
  if (!w) {
    wh::SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  WINDOWPOS pos{window, insertAfter, x, y, cx, cy, flags};
  // Parts the flags keep fixed are filled with the current values before the procedure sees them.
  if (flags & SWP_NOMOVE) pos.x = w->rect.left, pos.y = w->rect.top;
  if (flags & SWP_NOSIZE) pos.cx = w->rect.right - w->rect.left, pos.cy = w->rect.bottom - w->rect.top;
  // WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED are sent only when a move or a size is asked for.
  // A z-order change alone sends neither.
  bool moves = !(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE);
  if (moves) Send(window, WM_WINDOWPOSCHANGING, 0, (LPARAM)&pos);  // the receiver may change pos
  if (!(w = Find(window))) return FALSE;
  // The flags still rule after the receiver's edits: a position or size it
  // wrote under SWP_NOMOVE or SWP_NOSIZE is ignored, as the caller asked.
  if (pos.flags & SWP_NOMOVE) pos.x = w->rect.left, pos.y = w->rect.top;
  if (pos.flags & SWP_NOSIZE) pos.cx = w->rect.right - w->rect.left, pos.cy = w->rect.bottom - w->rect.top;
  RECT old = w->rect, oldClient = w->client;
  if (moves) {
    // A negative width or height is stored as zero.
    w->rect = RECT{pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
    CalcClient(window);
    WindowMoved(window, old, oldClient, pos.flags);
  } else if (pos.flags & SWP_FRAMECHANGED) {
    FrameChanged(window);
  }
  if (!(pos.flags & SWP_NOZORDER)) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    if (!(w = Find(window))) return FALSE;
    HWND after = pos.hwndInsertAfter;
    // HWND_TOPMOST and HWND_NOTOPMOST also set or clear the window's topmost flag before it is
    // placed at the top.
    if (after == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    if (after == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
    Unlink(*w);
    auto& list = SiblingsOf(*w);
    if (after == HWND_BOTTOM) {
      list.push_back(window);
    } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
      LinkTop(*w);
    } else {
      auto it = std::find(list.begin(), list.end(), after);
      // The window goes just below insertAfter, or to the top when insertAfter is not among its
      // siblings.
      list.insert(it == list.end() ? list.begin() : it + 1, window);
    }
  }
  if (pos.flags & SWP_SHOWWINDOW) ShowWindow(window, (pos.flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (pos.flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
  if (!(w = Find(window))) return TRUE;
  // SWP_NOMOVE and SWP_NOSIZE are added when the rectangle did not in fact move or change size, so
  // the handler sees only what changed.
  UINT changed = pos.flags;
  if (w->rect.left == old.left && w->rect.top == old.top) changed |= SWP_NOMOVE;
  if (w->rect.right - w->rect.left == old.right - old.left && w->rect.bottom - w->rect.top == old.bottom - old.top)
    changed |= SWP_NOSIZE;
  if (moves) {
    WINDOWPOS done{window,      pos.hwndInsertAfter,          w->rect.left,
                   w->rect.top, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top,
                   changed};
    Send(window, WM_WINDOWPOSCHANGED, 0, (LPARAM)&done);
  }
  return TRUE;
}

WH_EXPORT BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(window, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// A 1000x1000 window of the same style measures the non-client space on each side, and the
// rectangle grows by that much. A menu adds SM_CYMENU on top. For example, a thick frame with a
// caption turns {0,0,100,100} into {-4,-22,104,104}.
WH_EXPORT BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  Window w;
  w.style = style;
  w.exStyle = exStyle;
  NcLayout l = Layout(w, 1000, 1000);
  rect->left -= l.client.left;
  rect->top -= l.client.top + (menu ? GetSystemMetrics(SM_CYMENU) : 0);
  rect->right += 1000 - l.client.right;
  rect->bottom += 1000 - l.client.bottom;
  return TRUE;
}

WH_EXPORT BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
  return AdjustWindowRectEx(rect, style, menu, 0);
}

WH_EXPORT BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
  if (!rect) return FALSE;
  // The desktop's rectangle is the screen size from the metrics.
  if (window == GetDesktopWindow())
    return SetRect(rect, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  auto w = Find(window);
  if (!w) {
    wh::SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The stored rectangle is relative to the parent's client area and is shifted to screen
  // coordinates.
  POINT o = w->parent ? Origin(w->parent) : POINT{0, 0};
  *rect = w->rect;
  OffsetRect(rect, o.x, o.y);
  return TRUE;
}

WH_EXPORT BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
  if (!rect) return FALSE;
  if (window == GetDesktopWindow()) return GetWindowRect(window, rect);
  auto w = Find(window);
  if (!w) {
    wh::SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The client rectangle always starts at (0, 0) and only its size comes from the window.
  return SetRect(rect, 0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top);
}

WH_EXPORT BOOL WINAPI ClientToScreen(HWND window, LPPOINT point) {
  // The desktop's client origin is (0, 0), so for it the point is unchanged.
  if (!point || (!Find(window) && window != GetDesktopWindow())) return FALSE;
  POINT o = Origin(window);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

WH_EXPORT BOOL WINAPI ScreenToClient(HWND window, LPPOINT point) {
  if (!point || (!Find(window) && window != GetDesktopWindow())) return FALSE;
  POINT o = Origin(window);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

WH_EXPORT int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  // A null window stands for the screen. The return value packs dx in the low word and dy in the
  // high word, 16 bits each.
  POINT a = from ? Origin(from) : POINT{0, 0};
  POINT b = to ? Origin(to) : POINT{0, 0};
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; i++) points[i].x += dx, points[i].y += dy;
  wh::SetError(0);
  return MAKELONG(dx, dy);
}

WH_EXPORT HWND WINAPI ChildWindowFromPoint(HWND parent, POINT point) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto p = Find(parent);
  if (!p) return nullptr;
  RECT c{};
  GetClientRect(parent, &c);
  // The point is in the parent's client coordinates, the same space as the children's rectangles.
  // Outside the client area the result is null.
  if (!PtInRect(&c, point)) return nullptr;
  // The first child in z-order whose rectangle holds the point wins, hidden or not. Otherwise the
  // parent itself is returned.
  for (HWND h : p->children)
    if (auto w = Find(h); w && PtInRect(&w->rect, point)) return h;
  return parent;
}

WH_EXPORT HWND WINAPI WindowFromPoint(POINT point) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  HWND found = nullptr;
  // The visible window under the point, the deepest child first.
  std::function<HWND(const std::vector<HWND>&, POINT)> search = [&](const std::vector<HWND>& list, POINT pt) -> HWND {
    for (HWND h : list) {
      auto w = Find(h);
      if (!w || !(w->style & WS_VISIBLE) || !PtInRect(&w->rect, pt)) continue;
      if (!w->parent && w->iconic) continue;  // a minimised window is only its icon on the desktop
      // The point is moved into this window's client coordinates, the space its children's
      // rectangles use, before its children are searched.
      POINT inner{pt.x - w->client.left, pt.y - w->client.top};
      RECT c{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
      if (PtInRect(&c, inner))
        if (HWND deeper = search(w->children, inner)) return deeper;
      // A point on the frame, or on a client area with no visible child under it, gives the window
      // itself.
      return h;
    }
    return nullptr;
  };
  found = search(T().topLevel, point);
  return found;
}

WH_EXPORT int WINAPI GetSystemMetrics(int index) {
  switch (index) {
    // The screen size comes from the profile keys "screenwidth" and "screenheight", with 1024x768
    // as the default.
    case SM_CXSCREEN: return (int)wh::ProfileInt("screenwidth", 1024);
    case SM_CYSCREEN: return (int)wh::ProfileInt("screenheight", 768);
    case SM_CXFULLSCREEN: return Metric(index, GetSystemMetrics(SM_CXSCREEN));
    // With the defaults, this is 768 - 18 - 28 = 722.
    case SM_CYFULLSCREEN: return Metric(index, GetSystemMetrics(SM_CYSCREEN) - GetSystemMetrics(SM_CYCAPTION) - 28);
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CXHSCROLL: return Metric(index, 16);
    case SM_CYCAPTION: return Metric(index, 18);
    case SM_CXBORDER:
    case SM_CYBORDER: return Metric(index, 1);
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return Metric(index, 3);
    case SM_CXFRAME:
    case SM_CYFRAME: return Metric(index, 4);
    case SM_CXEDGE:
    case SM_CYEDGE: return Metric(index, 2);
    case SM_CXICON:
    case SM_CYICON: return Metric(index, 32);
    case SM_CYMENU: return Metric(index, 19);
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return Metric(index, 13);
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return Metric(index, 4);
    case SM_CXDRAG:
    case SM_CYDRAG: return Metric(index, 4);
    case SM_CXSIZE:
    case SM_CYSIZE: return Metric(index, 18);
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE: return Metric(index, 18);
    case SM_CYVSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return Metric(index, 16);
    case SM_CXCURSOR:
    case SM_CYCURSOR: return Metric(index, 32);
    case SM_CXMIN: return Metric(index, 112);
    case SM_CYMIN: return Metric(index, 27);
  }
  // An index not listed is 0 unless the profile sets it.
  return Metric(index, 0);
}

// ---- the default procedure ----

WH_EXPORT LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = Find(window);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_NCCALCSIZE: {
      // The rectangle arrives in parent coordinates and is shrunk to the client area that the
      // frame layout leaves at that size.
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (r) {
        NcLayout l = Layout(*w, r->right - r->left, r->bottom - r->top);
        *r = RECT{r->left + l.client.left, r->top + l.client.top, r->left + l.client.right, r->top + l.client.bottom};
      }
      return 0;
    }
    case WM_SETTEXT: w->text = lParam ? reinterpret_cast<const char*>(lParam) : ""; return TRUE;
    case WM_GETTEXT: {
      // wParam is the buffer size, and without a buffer or size nothing is copied.
      if (!lParam || !wParam) return 0;
      return (LRESULT)wh::CopyOut(w->text, reinterpret_cast<char*>(lParam), (DWORD)wParam);
    }
    case WM_GETTEXTLENGTH: return (LRESULT)w->text.size();
    case WM_SETREDRAW: w->redraw = wParam != 0; return 0;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_SYSCOMMAND: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // The low four bits of the command are masked off, as system commands allow. lParam carries
      // the screen point used by tracking.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: Send(window, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(window, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); break;
        case SC_VSCROLL: TrackScrollBar(window, HTVSCROLL, p); break;
        case SC_HSCROLL: TrackScrollBar(window, HTHSCROLL, p); break;
        case SC_MOUSEMENU: TrackMenuBar(window, p); break;
        case SC_KEYMENU: KeyMenu(window, (UINT)lParam); break;
      }
      return 0;
    }
    case WM_SYSKEYDOWN:
      // Bit 29 of lParam is set when Alt is held, so Alt+F4 closes the window.
      if (wParam == 0x73 /*VK_F4*/ && (lParam & (1L << 29))) Send(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSKEYUP:
      // Alt or F10 pressed and released alone enters the top-level window's menu bar.
      if ((wParam == VK_MENU || wParam == VK_F10) && TakeMenuKey((UINT)wParam) &&
          !(wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0))
        Send(TopLevelOf(window), WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_SYSCHAR:
      // Alt and a letter: the menu bar item with that mnemonic.
      if ((lParam & (1L << 29)) && wParam > ' ') Send(TopLevelOf(window), WM_SYSCOMMAND, SC_KEYMENU, wParam);
      return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!pos) return 0;
      // A move or size that reaches the default handler is turned into WM_SIZE and WM_MOVE. A
      // procedure that handles WM_WINDOWPOSCHANGED itself and does not pass it on gets neither.
      if (!(pos->flags & SWP_NOSIZE)) {
        RECT c{};
        GetClientRect(window, &c);
        Send(window, WM_SIZE,
             w->iconic   ? SIZE_MINIMIZED
             : w->zoomed ? SIZE_MAXIMIZED
                         : SIZE_RESTORED,
             MAKELPARAM(c.right, c.bottom));
      }
      if (!(pos->flags & SWP_NOMOVE) && (w = Find(window)))
        Send(window, WM_MOVE, 0, MAKELPARAM(w->client.left, w->client.top));
      return 0;
    }
    case WM_QUERYENDSESSION: return TRUE;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      // Edits and lists on the window colour, everything else on the button face.
      bool onWindow = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
      if (HDC dc = (HDC)wParam) {
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(onWindow ? COLOR_WINDOW : COLOR_BTNFACE));
      }
      return (LRESULT)GetSysColorBrush(onWindow ? COLOR_WINDOW : COLOR_BTNFACE);
    }
    case WM_PAINT:
    case WM_ERASEBKGND:
    // Painting, erasing and frame painting go to DefaultPaint.
    case WM_NCPAINT: return DefaultPaint(window, message, wParam);
    // lParam carries the screen point.
    case WM_NCHITTEST: return HitTest(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_ACTIVATE:
      // An activated window takes the focus unless it already lies inside it.
      if (LOWORD(wParam) != WA_INACTIVE && !w->iconic) {
        HWND f = GetFocus();
        if (f != window && !IsDescendant(window, f)) SetFocus(window);
      }
      return 0;
    case WM_NCACTIVATE:
      // The caption shows the change; the client area stays as it is.
      if (!w->parent) w->ncPaint = true;
      return TRUE;
    case WM_MOUSEWHEEL:
      // The wheel goes up to the parent, as far as a window that takes it;
      // the default scrolls nothing (a control that scrolls by the wheel
      // does it in its own procedure).
      if (w->parent && (w->style & WS_CHILD)) return Send(w->parent, WM_MOUSEWHEEL, wParam, lParam);
      return 0;
    case WM_MOUSEACTIVATE:
      // A child asks its parent first.
      if (w->parent && (w->style & WS_CHILD)) {
        LRESULT r = Send(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_SETCURSOR:
      if (w->parent && (w->style & WS_CHILD) && Send(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      // A hit in an error area beeps on a button press and leaves the cursor as it is.
      if ((short)LOWORD(lParam) == HTERROR) {
        UINT m = HIWORD(lParam);
        if (m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN) MessageBeep(0);
        return FALSE;
      }
      // The class cursor is set only over the client area.
      if (LOWORD(lParam) == HTCLIENT && w->cls->cursor) {
        SetCursor(w->cls->cursor);
        return TRUE;
      }
      return FALSE;
    case WM_CANCELMODE:
      if (GetCapture() == window) ReleaseCapture();
      return 0;
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(window, &p);
      // The point is turned into screen coordinates before WM_CONTEXTMENU, and a child passes that
      // message on to its parent.
      Send(window, WM_CONTEXTMENU, (WPARAM)window, MAKELPARAM(p.x, p.y));
      return 0;
    }
    case WM_CONTEXTMENU:
      if (w->parent && (w->style & WS_CHILD)) Send(w->parent, WM_CONTEXTMENU, wParam, lParam);
      return 0;
    case WM_NCLBUTTONDOWN: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // wParam is the hit-test code from WM_NCHITTEST.
      switch ((int)wParam) {
        case HTCLOSE: Send(window, WM_SYSCOMMAND, SC_CLOSE, lParam); break;
        // A box the style does not give is drawn greyed and does nothing.
        case HTMINBUTTON:
          if (w->style & WS_MINIMIZEBOX) Send(window, WM_SYSCOMMAND, SC_MINIMIZE, lParam);
          break;
        case HTMAXBUTTON:
          if (w->style & WS_MAXIMIZEBOX) Send(window, WM_SYSCOMMAND, w->zoomed ? SC_RESTORE : SC_MAXIMIZE, lParam);
          break;
        case HTVSCROLL: Send(window, WM_SYSCOMMAND, SC_VSCROLL | HTVSCROLL, lParam); break;
        case HTHSCROLL: Send(window, WM_SYSCOMMAND, SC_HSCROLL | HTHSCROLL, lParam); break;
        case HTMENU: Send(window, WM_SYSCOMMAND, SC_MOUSEMENU | HTMENU, lParam); break;
        default: (void)p; break;
      }
      return 0;
    }
    case WM_NCLBUTTONDBLCLK:
      // A double click on the caption toggles maximise only for a top-level window with a maximise
      // box.
      if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX) && !(w->style & WS_CHILD))
        Send(window, WM_SYSCOMMAND, w->zoomed ? SC_RESTORE : SC_MAXIMIZE, lParam);
      return 0;
  }
  // Any message not handled above returns 0.
  return 0;
}

WH_EXPORT LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A procedure read with GetWindowLongA arrives as its 32-bit token.
  if ((uintptr_t)proc <= 0xFFFFFFFFu)
    if (void* p = WhToken_ToPointer((DWORD)(uintptr_t)proc)) proc = reinterpret_cast<WNDPROC>(p);
  // A value that is not a known token is called as it is.
  if (!proc) return 0;
  return proc(window, message, wParam, lParam);
}

WH_EXPORT LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The procedure is called directly on the caller's thread, and the message never passes through
  // a queue.
  auto w = Find(window);
  if (!w) return 0;
  WNDPROC proc = w->proc;
  w.reset();  // no reference and no lock held across the procedure: it may destroy the window
  return proc ? proc(window, message, wParam, lParam) : 0;
}

// ---- properties and atoms ----

namespace {
// An atom value becomes "#" and its number. A name that has an atom uses that atom's key. Any
// other name becomes "$" and its upper-case text, so it matches regardless of case and never
// collides with an atom key.
std::string PropKey(LPCSTR name) {
  if ((uintptr_t)name <= 0xFFFF) return std::string("#").append(std::to_string((uintptr_t)name));
  ATOM a = GlobalFindAtomA(name);  // a name and its atom name the same property
  return a ? "#" + std::to_string(a) : "$" + Upper(name);
}
}  // namespace

WH_EXPORT BOOL WINAPI SetPropA(HWND window, LPCSTR name, HANDLE data) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto w = Find(window);
  if (!w || !name) return FALSE;
  // A name set again replaces the earlier value.
  w->props[PropKey(name)] = data;
  return TRUE;
}

WH_EXPORT HANDLE WINAPI GetPropA(HWND window, LPCSTR name) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto w = Find(window);
  if (!w || !name) return nullptr;
  auto it = w->props.find(PropKey(name));
  return it == w->props.end() ? nullptr : it->second;
}

WH_EXPORT HANDLE WINAPI RemovePropA(HWND window, LPCSTR name) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto w = Find(window);
  if (!w || !name) return nullptr;
  auto it = w->props.find(PropKey(name));
  if (it == w->props.end()) return nullptr;
  // Removing a property returns the value it held.
  HANDLE h = it->second;
  w->props.erase(it);
  return h;
}

}  // extern "C"
