// The window system's shared state: the class and window tables, the
// non-client layout, and the hooks between windows, input, painting,
// scroll bars and menus.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gdi/gdi_internal.h"
#include "kernel/internal.h"
#include "winhost/user.h"

namespace wh::user {

struct WindowClass {
  std::string name;  // as registered
  UINT style = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::vector<BYTE> extra;
  int wndExtra = 0;
  int windows = 0;
};

// One bar of a window's scroll bars (SB_HORZ, SB_VERT).
struct ScrollState {
  int min = 0, max = 100;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
  UINT arrows = 0;  // ESB_DISABLE_* bits
};

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;  // NULL for top-level windows
  HWND owner = nullptr;
  UINT_PTR id = 0;
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  std::string text;
  RECT rect{};    // window rectangle in the parent's client coordinates (screen for top-level)
  RECT client{};  // client rectangle in the same coordinates
  std::vector<BYTE> extra;
  std::vector<HWND> children;  // z-order, top first
  std::map<std::string, HANDLE> props;
  DWORD thread = 0;
  DWORD process = 0;  // another program's window when not ours
  bool foreign = false;
  bool destroying = false;
  bool iconic = false;
  bool zoomed = false;
  bool zoomedBeforeIconic = false;  // restored to maximised
  bool hiddenWithOwner = false;     // an owned window hidden while its owner is minimised
  RECT normal{};                    // the rectangle a maximised window is restored to
  bool redraw = true;
  // menus
  HMENU menu = nullptr;     // the menu bar of a top-level window
  HMENU sysMenu = nullptr;  // the window menu, made on first request
  // scroll bars (visibility is the WS_HSCROLL / WS_VSCROLL style bit)
  ScrollState hbar, vbar;
  // painting: update region in client coordinates
  wh::gdi::Region update;
  bool erase = false;                         // WM_ERASEBKGND due at the next BeginPaint
  bool ncPaint = false;                       // the frame is to be drawn again
  int paintsUnvalidated = 0;                  // WM_PAINTs in a row that left the region as it was
  std::shared_ptr<wh::gdi::Surface> surface;  // a top-level window's pixels, the size of its window rectangle
};

// The parts of a window's frame in window coordinates (0, 0 = the window's
// top-left corner). Empty rectangles for parts the window lacks.
struct NcLayout {
  RECT window{}, caption{}, sysIcon{}, closeBox{}, maxBox{}, minBox{}, menuBar{}, vscroll{}, hscroll{}, sizeBox{},
      client{};
  int frame = 0;       // thickness of the outer frame
  int clientEdge = 0;  // sunken edge inside the frame
  bool sizable = false;
};
NcLayout Layout(const Window& w);
NcLayout Layout(const Window& w, int width, int height);
// Makes a top-level window the active one (WA_ACTIVE or WA_CLICKACTIVE).
HWND Activate(HWND h, UINT how);

// Screen position of a window's client origin, and of its window rectangle.
POINT ClientOrigin(HWND h);
RECT ScreenRect(HWND h);
HWND TopLevelOf(HWND h);
// Recomputes the client rectangle (WM_NCCALCSIZE) and tells the window
// about a size change (WM_SIZE) when it changed.
void FrameChanged(HWND h);

std::recursive_mutex& Lock();
std::shared_ptr<Window> Find(HWND h);
// Top-level windows, z-order, top first.
std::vector<HWND>& TopLevel();
// Called by DestroyWindow: drops the window's timers and queued messages.
void ForgetWindowInQueue(HWND h);
// Kills the timers whose procedure lies in [lo, hi) and drops idle and stall
// handlers there.
void ForgetCodeInQueue(uintptr_t lo, uintptr_t hi);
void ResetQueue();
// Calls the stall handler (tests fail there).
void Stall(const char* what);

// ---- the desktop display (user_display.cpp) ----
// Called where a loop of this thread finds its queue empty: shows the screen
// and takes the person's input now and then (cheap when the display is off).
void DisplayPoll();
// Called where a loop would wait `ms` (or without end when `forever`): with the
// display on, waits for the person instead and answers true; false when the
// display is off (or closed with no window left to show).
bool DisplayWait(ULONGLONG ms, bool forever);
// A window is about to be shown (a message box): starts the display when one
// is wanted, and answers whether a person sees the windows.
bool DisplayForWindow();

// ---- input (user_input.cpp) ----
// The next input message for the filter, cooked from the injected events
// (hit testing, WM_SETCURSOR, WM_MOUSEACTIVATE, double clicks). Called
// without the lock held: cooking sends messages.
bool NextInput(MSG* out, HWND window, UINT first, UINT last, bool remove);
// Injected events wait for a time: true with the earliest when any is pending.
bool InputPending(ULONGLONG* due);
void ForgetWindowInInput(HWND h);
void ResetInput();
// Characters of a key for TranslateMessage and typing (US layout); -1 for none.
int CharOfKey(UINT vk, bool shift, bool ctrl, bool caps);
// The window under a screen point for mouse input, after WM_NCHITTEST and
// the disabled-child rule; NULL when none takes it. *hit gets the hit code.
HWND MouseTarget(POINT screen, int* hit);

// ---- painting (user_paint.cpp) ----
bool NextPaint(MSG* out, HWND window, UINT first, UINT last);
bool PaintPending();
wh::gdi::Region UpdateOf(HWND h);
// After a dispatched WM_PAINT: a region left exactly as it was is dropped and reported.
void AfterPaint(HWND h, const wh::gdi::Region& before);
void ForgetWindowInPaint(HWND h);
// A window moved or resized (old rectangles in its parent's client
// coordinates) or was hidden: what it uncovered and what it needs is
// invalidated, DCs held on it follow.
void WindowMoved(HWND h, const RECT& oldRect, const RECT& oldClient, UINT flags);
void WindowHidden(HWND h);
void InvalidateWholeWindow(HWND h, bool erase, bool frame);
void DrawNonClient(HWND h);
// DefWindowProc's WM_PAINT, WM_ERASEBKGND and WM_NCPAINT.
LRESULT DefaultPaint(HWND h, UINT message, WPARAM wParam);

// ---- the caret (user_misc.cpp) ----
void CaretBeforePaint(HWND h);
void CaretAfterPaint(HWND h);
void ForgetCaret(HWND h);

// ---- scroll bars (user_scroll.cpp) ----
void TrackScrollBar(HWND h, int hit, POINT screen);
void PaintScrollBars(HWND h, HDC hdc, const NcLayout& layout);

// ---- menus (user_menu.cpp) ----
void TrackMenuBar(HWND h, POINT screen);
// SC_KEYMENU: the keyboard on a window's menu bar; `ch` 0 for Alt or F10
// alone (the first item selected), else the letter of an item to open.
void KeyMenu(HWND h, UINT ch);
// A menu's modal loop runs on this process (menus are modal: one at a time).
bool MenuLoopRunning();
// TRUE once when `vk` (VK_MENU or VK_F10) was the last key pressed, with no
// other key or button since: the release that enters the menu bar.
bool TakeMenuKey(UINT vk);
void DestroyWindowMenus(HWND h);
int MenuBarHeight(HWND h, int width);
void PaintMenuBar(HWND h, HDC hdc, const RECT& bar);

}  // namespace wh::user
