// Input: the virtual mouse and keyboard, key state, hit testing, capture,
// double clicks, WM_SETCURSOR and WM_MOUSEACTIVATE, the wheel, and the test
// interface that injects events.
//
// Injected events wait in one queue in the order given. Each is turned into
// a window message ("cooked") when a message loop reaches it: the cursor
// moves there, the window under the cursor is found with WM_NCHITTEST, and
// the key state changes when the message is removed, so that GetKeyState
// inside a handler sees the keyboard as it was for that message.
#include <algorithm>
#include <cstring>
#include <deque>
#include <set>

#include "dialog/dlg_internal.h"
#include "user_internal.h"

namespace wh::user {
namespace {

// The mouse kinds come first so that `kind <= kUp` tests for a mouse event in Could, NextInput and
// LastInjected.
enum Kind { kMove, kDown, kUp, kKeyDown, kKeyUp, kChar, kWheel };

// One injected event; pt is in screen coordinates. Once cooked, msg holds the message, and later
// peeks reuse it until the event is removed.
struct Event {
  Kind kind;
  POINT pt{};
  int button = 0;
  UINT vk = 0;
  int delta = 0;  // kWheel
  // The clock time before which NextInput leaves the event, and everything behind it, in the
  // queue.
  ULONGLONG due = 0;
  bool cooked = false;
  bool dropped = false;  // nobody takes it: removed without a message
  MSG msg{};
};

// The single shared input state, read and changed under Lock().
struct Input {
  std::deque<Event> events;
  ULONGLONG base = 0;  // the time later events wait for
  // Moved when a mouse event is cooked, and at once by SetCursorPos and ClipCursor; injection
  // alone does not move it.
  POINT cursor{0, 0};
  bool clipped = false;
  RECT clip{};
  // Per virtual key: 0x80 while down, 0x01 flipped at each press, as GetKeyState reports them.
  BYTE keys[256]{};
  HWND capture = nullptr;
  HCURSOR cursorShape = nullptr;
  int showCount = 0;
  UINT dblTime = 0;  // 0: from the profile
  bool swapped = false;
  // the last press, for double clicks
  HWND lastWindow = nullptr;
  // The client message of that press (before any +2), compared with the next press.
  UINT lastMessage = 0;
  DWORD lastTime = 0;
  POINT lastPt{};
  HWND tracked = nullptr;  // TrackMouseEvent(TME_LEAVE)
  UINT menuKey = 0;        // Alt or F10 pressed with no key or button since
};

// Allocated once and never destroyed.
Input& In() {
  static auto* i = new Input;
  return *i;
}

LRESULT Send(HWND h, UINT m, WPARAM wp, LPARAM lp) { return SendMessageA(h, m, wp, lp); }

// Limits a point to the screen and then to the clip rectangle, whose right and bottom edges are
// exclusive. On a 640x480 screen, (700, -5) becomes (639, 0). The std::max keeps the range valid
// for a clip rectangle without width or height.
POINT Clamp(POINT p) {
  Input& in = In();
  int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  p.x = std::clamp<LONG>(p.x, 0, cx - 1);
  p.y = std::clamp<LONG>(p.y, 0, cy - 1);
  if (in.clipped) {
    p.x = std::clamp<LONG>(p.x, in.clip.left, std::max(in.clip.left, in.clip.right - 1));
    p.y = std::clamp<LONG>(p.y, in.clip.top, std::max(in.clip.top, in.clip.bottom - 1));
  }
  return p;
}

// Wakes waiters so a loop blocked on an empty queue sees the new event.
void Push(Event e) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Input& in = In();
  e.due = in.base;
  in.events.push_back(e);
  wh::WakeWaiters();
}

// The callers hold the lock; vk is masked to 0..255.
bool Down(int vk) { return (In().keys[vk & 0xFF] & 0x80) != 0; }

WPARAM MouseKeys() {
  WPARAM k = 0;
  if (Down(VK_LBUTTON)) k |= MK_LBUTTON;
  if (Down(VK_RBUTTON)) k |= MK_RBUTTON;
  if (Down(VK_MBUTTON)) k |= MK_MBUTTON;
  if (Down(VK_SHIFT)) k |= MK_SHIFT;
  if (Down(VK_CONTROL)) k |= MK_CONTROL;
  return k;
}

// Anything other than right or middle counts as left, including the 0 that moves carry.
int ButtonKey(int button) {
  return button == WH_BUTTON_RIGHT ? VK_RBUTTON : button == WH_BUTTON_MIDDLE ? VK_MBUTTON : VK_LBUTTON;
}

// WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN; up is +1, double click +2.
UINT ButtonBase(int button) {
  return button == WH_BUTTON_RIGHT ? WM_RBUTTONDOWN : button == WH_BUTTON_MIDDLE ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
}

// The client and non-client mouse messages run in the same order, so one offset maps each; for
// example, WM_LBUTTONDOWN becomes WM_NCLBUTTONDOWN.
UINT ToNonClient(UINT m) { return m - WM_MOUSEMOVE + WM_NCMOUSEMOVE; }

// The deepest visible window containing a point (in the coordinates of the
// list's parent client area), skipping `skip`; a disabled child gives its
// parent.
HWND Deepest(const std::vector<HWND>& list, POINT pt, const std::set<HWND>& skip, HWND parent) {
  // The list is top first, so the first window containing the point is the topmost.
  for (HWND h : list) {
    auto w = Find(h);
    if (!w || !(w->style & WS_VISIBLE) || skip.count(h) || !PtInRect(&w->rect, pt)) continue;
    if (!parent && w->iconic) continue;  // a minimised window is only its icon on the desktop
    // A disabled child swallows the point for its parent, and nothing inside a disabled window is
    // searched.
    if (parent && (w->style & WS_DISABLED)) return parent;
    // Children's rectangles are in their parent's client coordinates, so the point is moved into
    // them; a point on the frame stops at h itself.
    POINT inner{pt.x - w->client.left, pt.y - w->client.top};
    RECT c{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    if (!(w->style & WS_DISABLED) && PtInRect(&c, inner))
      if (HWND deeper = Deepest(w->children, inner, skip, h)) return deeper;
    return h;
  }
  return nullptr;
}

bool InDoubleClickRange(POINT a, POINT b) {
  // Half the double-click rectangle each way: with SM_CXDOUBLECLK at 4, presses up to 2 pixels
  // apart still pair.
  int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  return std::abs(a.x - b.x) <= cx && std::abs(a.y - b.y) <= cy;
}

// Turns one event into its message; false when nobody takes it.
bool CookMouse(Event& e) {
  POINT pt = Clamp(e.pt);
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    In().cursor = pt;
  }
  // The capture window takes every mouse event as a client message, whatever lies under the
  // cursor.
  HWND capture = GetCapture();
  int hit = HTCLIENT;
  HWND target = capture;
  if (!target) target = MouseTarget(pt, &hit);
  if (!target) return false;
  auto w = Find(target);
  if (!w || w->foreign) return false;
  UINT message = WM_MOUSEMOVE;
  if (e.kind == kDown) message = ButtonBase(e.button);
  if (e.kind == kUp) message = ButtonBase(e.button) + 1;
  if (!capture) {
    // A press that closes an open drop-down list goes no further.
    if (e.kind == kDown && wh::dlg::PressClosesOpenList(target)) return false;
    Send(target, WM_SETCURSOR, (WPARAM)target, MAKELPARAM(hit, message));
    if (hit == HTERROR || !IsWindow(target)) return false;  // a disabled window: the press is lost
    if (e.kind == kDown) {
      HWND top = TopLevelOf(target);
      if (top && GetActiveWindow() != top) {
        LRESULT r = Send(target, WM_MOUSEACTIVATE, (WPARAM)top, MAKELPARAM(hit, message));
        // A result of 0 from a procedure that ignores the message activates as well.
        if (r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT || r == 0) Activate(top, WA_CLICKACTIVE);
        if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT || !IsWindow(target)) return false;
      }
    }
  }
  // TrackMouseEvent: leaving the tracked window's client area.
  {
    HWND tracked = nullptr;
    {
      std::lock_guard<std::recursive_mutex> lock(Lock());
      // The swap clears the record and takes its value in one step, so WM_MOUSELEAVE is posted
      // once, and outside the lock.
      if (In().tracked && (In().tracked != target || hit != HTCLIENT)) std::swap(tracked, In().tracked);
    }
    if (tracked) PostMessageA(tracked, WM_MOUSELEAVE, 0, 0);
  }
  DWORD now = (DWORD)WhClock_Now();
  // Non-client presses always pair; client presses pair only for a class with CS_DBLCLKS. A second
  // left press on the same window within GetDoubleClickTime milliseconds and in range turns
  // WM_LBUTTONDOWN into WM_LBUTTONDBLCLK. Clearing lastWindow makes a third press a plain down
  // again.
  if (e.kind == kDown) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    Input& in = In();
    bool client = hit == HTCLIENT;
    bool wants = !client || ((w = Find(target)) && (w->cls->style & CS_DBLCLKS));
    if (wants && in.lastWindow == target && in.lastMessage == message && now - in.lastTime <= GetDoubleClickTime() &&
        InDoubleClickRange(pt, in.lastPt)) {
      message += 2;
      in.lastWindow = nullptr;  // a third press starts over
    } else {
      in.lastWindow = target;
      in.lastMessage = message;
      in.lastTime = now;
      in.lastPt = pt;
    }
  }
  MSG& m = e.msg;
  m.hwnd = target;
  m.time = now;
  m.pt = pt;
  // The key flags as they are with this event applied.
  WPARAM keys;
  {
    // The key state changes only when the message is removed (Apply), so the button's change is
    // applied briefly here and then undone. A left press with nothing held gives MK_LBUTTON; a
    // left release gives 0.
    std::lock_guard<std::recursive_mutex> lock(Lock());
    BYTE& k = In().keys[ButtonKey(e.button)];
    BYTE saved = k;
    if (e.kind == kDown) k |= 0x80;
    if (e.kind == kUp) k &= (BYTE)~0x80;
    keys = MouseKeys();
    k = saved;
  }
  // Client messages carry client coordinates and the key flags; non-client ones carry screen
  // coordinates and the hit code. Both truncate coordinates to signed 16 bits.
  if (hit == HTCLIENT) {
    POINT c = pt;
    ScreenToClient(target, &c);
    m.message = message;
    m.wParam = keys;
    m.lParam = MAKELPARAM((WORD)(short)c.x, (WORD)(short)c.y);
  } else {
    m.message = ToNonClient(message);
    m.wParam = (WPARAM)(LONG_PTR)hit;
    m.lParam = MAKELPARAM((WORD)(short)pt.x, (WORD)(short)pt.y);
  }
  return true;
}

// The wheel goes to the window with the keyboard focus (the active window
// when none has it), wherever the pointer is, as on Windows of this era;
// its default hands it up the parents.
bool CookWheel(Event& e) {
  // The low word of wParam holds the key flags and the high word the delta; lParam holds screen
  // coordinates.
  POINT pt = Clamp(e.pt);
  HWND target = GetFocus();
  if (!target) target = GetActiveWindow();
  if (!target) return false;
  auto w = Find(target);
  if (!w || w->foreign) return false;
  MSG& m = e.msg;
  m.hwnd = target;
  m.time = (DWORD)WhClock_Now();
  m.pt = pt;
  m.message = WM_MOUSEWHEEL;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    m.wParam = MAKEWPARAM((WORD)MouseKeys(), (WORD)(short)e.delta);
  }
  m.lParam = MAKELPARAM((WORD)(short)pt.x, (WORD)(short)pt.y);
  return true;
}

bool CookKey(Event& e) {
  HWND target = GetFocus();
  // With no focus the active window gets the key, and every key is sent as a system key.
  bool noFocus = !target;
  if (!target) target = GetActiveWindow();
  if (!target) return false;
  auto w = Find(target);
  if (!w || w->foreign) return false;
  MSG& m = e.msg;
  m.hwnd = target;
  m.time = (DWORD)WhClock_Now();
  m.pt = In().cursor;
  // A character with no key: one WM_CHAR with a repeat count of 1 and no scan code.
  if (e.kind == kChar) {
    m.message = WM_CHAR;
    m.wParam = e.vk & 0xFF;
    m.lParam = 1;
    return true;
  }
  bool up = e.kind == kKeyUp;
  // Alt counts when it is held or when this event is Alt's own press.
  bool alt = Down(VK_MENU) || (e.vk == VK_MENU && !up);
  // Alt+F gives WM_SYSKEYDOWN; Ctrl+Alt+F gives WM_KEYDOWN, though it still carries the Alt bit.
  bool sys = (alt && !Down(VK_CONTROL)) || e.vk == VK_F10 || e.vk == VK_MENU || noFocus;
  m.message = up ? (sys ? WM_SYSKEYUP : WM_KEYUP) : (sys ? WM_SYSKEYDOWN : WM_KEYDOWN);
  m.wParam = e.vk;
  // Bits 0-15 hold the repeat count of 1 and bits 16-23 the scan code. Bit 29 is set for Alt,
  // except on Alt's own release. Bit 30 is set on a release, or when the key is already down, so a
  // second press without a release reads as a repeat. Bit 31 marks a release.
  LPARAM lp = 1 | ((LPARAM)MapVirtualKeyA(e.vk, 0) << 16);
  if (alt && !(e.vk == VK_MENU && up)) lp |= 1L << 29;
  if (up || Down((int)e.vk)) lp |= 1L << 30;
  if (up) lp |= (LPARAM)1 << 31;
  // Passing through DWORD keeps bit 31 from sign-extending into a wider LPARAM.
  m.lParam = (LPARAM)(DWORD)lp;
  return true;
}

// The key state follows the message as it leaves the queue.
void Apply(const Event& e) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Input& in = In();
  auto set = [&](int vk, bool down) {
    BYTE& k = in.keys[vk & 0xFF];
    if (down && !(k & 0x80)) k ^= 0x01;  // toggled at each press
    k = down ? (BYTE)(k | 0x80) : (BYTE)(k & ~0x80);
  };
  switch (e.kind) {
    case kDown:
      set(ButtonKey(e.button), true);
      // A button pressed after Alt keeps its release from entering the menu bar.
      in.menuKey = 0;
      break;
    case kUp: set(ButtonKey(e.button), false); break;
    case kKeyDown:
    case kKeyUp: {
      bool down = e.kind == kKeyDown;
      if (down) {
        bool menu = e.vk == VK_MENU || e.vk == VK_LMENU || e.vk == VK_RMENU;
        if (menu || e.vk == VK_F10) {
          if (!(in.keys[e.vk & 0xFF] & 0x80)) in.menuKey = menu ? VK_MENU : VK_F10;  // a repeat keeps it
        } else {
          in.menuKey = 0;
        }
      }
      set((int)e.vk, down);
      // The sided keys and their common key move together.
      if (e.vk == VK_SHIFT || e.vk == VK_LSHIFT || e.vk == VK_RSHIFT) set(VK_SHIFT, down);
      if (e.vk == VK_CONTROL || e.vk == VK_LCONTROL || e.vk == VK_RCONTROL) set(VK_CONTROL, down);
      // When the event is the common key itself, set runs twice; the second call sees the key
      // already down and does not flip the toggle again.
      if (e.vk == VK_MENU || e.vk == VK_LMENU || e.vk == VK_RMENU) set(VK_MENU, down);
      break;
    }
    default: break;
  }
}

// Before cooking, decides whether the event could yield a message in the filter; 0, 0 means no
// filter. A mouse event may become a client or a non-client message, so either range counts. With
// a keyboard-only filter, mouse events are skipped without being cooked.
bool Could(const Event& e, UINT first, UINT last) {
  if (first == 0 && last == 0) return true;
  auto overlaps = [&](UINT a, UINT b) { return first <= b && last >= a; };
  if (e.kind <= kUp) return overlaps(WM_MOUSEFIRST, WM_MOUSELAST) || overlaps(WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK);
  if (e.kind == kWheel) return overlaps(WM_MOUSEWHEEL, WM_MOUSEWHEEL);
  return overlaps(WM_KEYFIRST, WM_KEYLAST);
}

void Inject(Kind kind, POINT pt, int button, UINT vk) {
  Event e{};
  e.kind = kind;
  e.pt = pt;
  e.button = button;
  e.vk = vk;
  Push(e);
}

// The point of the newest queued mouse or wheel event, so a press injected after a move lands
// where the move will go, before the move is cooked. With none queued, it gives the current
// cursor.
POINT LastInjected() {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  for (auto it = In().events.rbegin(); it != In().events.rend(); ++it)
    if (it->kind <= kUp || it->kind == kWheel) return it->pt;
  return In().cursor;
}

POINT AtClient(HWND h, int x, int y) {
  POINT p{x, y};
  ClientToScreen(h, &p);
  return p;
}

}  // namespace

// Repeats the search while windows answer HTTRANSPARENT, skipping each one that does; at most 256
// rounds. The lock covers only the search, because WM_NCHITTEST is sent without it. A disabled
// top-level window gets HTERROR without being asked. The IsWindow check covers a handler that
// destroys its window.
HWND MouseTarget(POINT pt, int* hit) {
  std::set<HWND> skip;
  for (int guard = 0; guard < 256; guard++) {
    HWND h;
    {
      std::lock_guard<std::recursive_mutex> lock(Lock());
      h = Deepest(TopLevel(), pt, skip, nullptr);
    }
    if (!h) return nullptr;
    auto w = Find(h);
    if (w->foreign) return nullptr;
    if (w->style & WS_DISABLED) {  // a disabled top-level window
      *hit = HTERROR;
      return h;
    }
    LRESULT r = Send(h, WM_NCHITTEST, 0, MAKELPARAM((WORD)(short)pt.x, (WORD)(short)pt.y));
    if (r == HTTRANSPARENT) {  // the window below takes it
      skip.insert(h);
      continue;
    }
    *hit = (int)r;
    return IsWindow(h) ? h : nullptr;
  }
  return nullptr;
}

bool TakeMenuKey(UINT vk) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // Holds only for the key recorded by the last Alt or F10 press, and only once.
  if (In().menuKey != vk) return false;
  In().menuKey = 0;
  return true;
}

// Walks the queue by index, from the front. Each event is copied out under the lock and cooked
// without it, because cooking sends messages that can add or remove events; the copy is written
// back only while the index is still in range. Events kept back by the filter stay queued in
// cooked form, and a peek without removal leaves the event there, so the next call returns the
// same message.
bool NextInput(MSG* out, HWND window, UINT first, UINT last, bool remove) {
  ULONGLONG now = WhClock_Now();
  for (size_t i = 0;; i++) {
    Event e;
    {
      std::lock_guard<std::recursive_mutex> lock(Lock());
      auto& q = In().events;
      // The first event not yet due ends the search, so nothing behind it is handed out early.
      if (i >= q.size() || q[i].due > now) return false;
      e = q[i];
    }
    if (!Could(e, first, last)) continue;
    if (!e.cooked) {
      bool ok = e.kind <= kUp ? CookMouse(e) : e.kind == kWheel ? CookWheel(e) : CookKey(e);
      e.cooked = true;
      e.dropped = !ok;
      std::lock_guard<std::recursive_mutex> lock(Lock());
      auto& q = In().events;
      if (i < q.size()) q[i] = e;
    }
    if (e.dropped) {
      std::lock_guard<std::recursive_mutex> lock(Lock());
      auto& q = In().events;
      if (i < q.size()) {
        Apply(q[i]);
        q.erase(q.begin() + (long)i);
      }
      // With the erase, the next event now sits at index i; the decrement, then the loop's
      // increment, revisits it. At i == 0 the unsigned value wraps and comes back to 0.
      i--;
      continue;
    }
    const MSG& m = e.msg;
    // A window filter also takes messages for its descendants.
    if (window && m.hwnd != window && !IsChild(window, m.hwnd)) continue;
    if (!(first == 0 && last == 0) && (m.message < first || m.message > last)) continue;
    *out = m;
    if (remove) {
      std::lock_guard<std::recursive_mutex> lock(Lock());
      auto& q = In().events;
      if (i < q.size()) {
        // The key state changes at removal, so GetKeyState inside the handler sees this message
        // applied.
        Apply(q[i]);
        q.erase(q.begin() + (long)i);
      }
    }
    return true;
  }
}

bool InputPending(ULONGLONG* due) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto& q = In().events;
  if (q.empty()) return false;
  *due = q.front().due;
  return true;
}

void ForgetWindowInInput(HWND h) {
  bool released = false;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    Input& in = In();
    if (in.capture == h) in.capture = nullptr, released = true;
    if (in.tracked == h) in.tracked = nullptr;
    if (in.lastWindow == h) in.lastWindow = nullptr;
    for (auto& e : in.events)
      if (e.cooked && e.msg.hwnd == h) e.cooked = false;  // cooked again for whoever is there then
  }
  (void)released;
}

// Empties the queue, puts the cursor at 0, 0, releases every key and capture, and returns the
// double-click time to the profile value.
void ResetInput() {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Input& in = In();
  in = Input{};
}

// Letters: Ctrl gives the control codes 1 to 26 (Ctrl+A gives 1); Shift and Caps Lock cancel out,
// so 'A' with both gives 'a'. With Ctrl, only the few keys listed give a character. Numpad digits
// ignore Shift. Any other unlisted key gives -1.
int CharOfKey(UINT vk, bool shift, bool ctrl, bool caps) {
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return (int)(vk - 'A' + 1);
    return (shift != caps) ? (int)vk : (int)(vk - 'A' + 'a');
  }
  if (ctrl) {
    if (vk == VK_OEM_4) return 0x1B;
    if (vk == VK_OEM_5) return 0x1C;
    if (vk == VK_OEM_6) return 0x1D;
    if (vk == VK_BACK) return 0x7F;
    if (vk == VK_RETURN) return 0x0A;
    return -1;
  }
  // Shift+2 gives '@', along the US top row.
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : (int)vk;
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return (int)('0' + vk - VK_NUMPAD0);
  struct Pair {
    UINT vk;
    char plain, shifted;
  };
  static const Pair pairs[] = {{VK_SPACE, ' ', ' '},     {VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},
                               {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'},
                               {VK_OEM_2, '/', '?'},     {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},
                               {VK_OEM_5, '\\', '|'},    {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},
                               {VK_MULTIPLY, '*', '*'},  {VK_ADD, '+', '+'},       {VK_SUBTRACT, '-', '-'},
                               {VK_DECIMAL, '.', '.'},   {VK_DIVIDE, '/', '/'},    {VK_BACK, 8, 8},
                               {VK_TAB, 9, 9},           {VK_RETURN, 13, 13},      {VK_ESCAPE, 27, 27}};
  for (const auto& p : pairs)
    if (p.vk == vk) return (unsigned char)(shift ? p.shifted : p.plain);
  return -1;
}

}  // namespace wh::user

using namespace wh::user;

extern "C" {

// ---- key state ----

WH_EXPORT SHORT WINAPI GetKeyState(int vk) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  BYTE k = In().keys[vk & 0xFF];
  // 0xFF80 makes the result negative while the key is down; the low bit is the toggle, so Caps
  // Lock toggled and up gives 1.
  return (SHORT)(((k & 0x80) ? 0xFF80 : 0) | (k & 0x01));
}

WH_EXPORT SHORT WINAPI GetAsyncKeyState(int vk) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // Reports the same state as GetKeyState, which follows removed messages, not events still
  // queued, and leaves out the toggle bit.
  return (In().keys[vk & 0xFF] & 0x80) ? (SHORT)0x8000 : 0;
}

WH_EXPORT BOOL WINAPI GetKeyboardState(PBYTE state) {
  if (!state) return FALSE;
  std::lock_guard<std::recursive_mutex> lock(Lock());
  memcpy(state, In().keys, 256);
  return TRUE;
}

WH_EXPORT BOOL WINAPI SetKeyboardState(PBYTE state) {
  if (!state) return FALSE;
  std::lock_guard<std::recursive_mutex> lock(Lock());
  memcpy(In().keys, state, 256);
  return TRUE;
}

WH_EXPORT UINT WINAPI MapVirtualKeyA(UINT code, UINT mapType) {
  // Scan codes of a US keyboard for the keys the layer types (mapping 0:
  // virtual key to scan code; 2: virtual key to its unshifted character).
  static const char* row1 = "QWERTYUIOP";
  static const char* row2 = "ASDFGHJKL";
  static const char* row3 = "ZXCVBNM";
  // Mapping 2 takes the unshifted character and upper-cases letters: 'A' gives 'a' from CharOfKey,
  // then 'A'; VK_OEM_1 gives ';'.
  if (mapType == 2) {
    int c = CharOfKey(code, false, false, false);
    return c < 0 ? 0 : (UINT)(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  if (mapType != 0) return 0;
  // Mapping 0: '1' to '9' give 2 to 10, and 'E' gives 0x10 + 2 = 0x12 from the first letter row.
  if (code >= '1' && code <= '9') return 2 + code - '1';
  if (code == '0') return 11;
  for (int i = 0; row1[i]; i++)
    if ((UINT)row1[i] == code) return (UINT)(0x10 + i);
  for (int i = 0; row2[i]; i++)
    if ((UINT)row2[i] == code) return (UINT)(0x1E + i);
  for (int i = 0; row3[i]; i++)
    if ((UINT)row3[i] == code) return (UINT)(0x2C + i);
  if (code >= VK_F1 && code <= VK_F10) return 0x3B + code - VK_F1;
  switch (code) {
    case VK_ESCAPE: return 0x01;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_RETURN: return 0x1C;
    case VK_CONTROL: return 0x1D;
    case VK_SHIFT: return 0x2A;
    case VK_MENU: return 0x38;
    case VK_SPACE: return 0x39;
    case VK_HOME: return 0x47;
    case VK_UP: return 0x48;
    case VK_PRIOR: return 0x49;
    case VK_LEFT: return 0x4B;
    case VK_RIGHT: return 0x4D;
    case VK_END: return 0x4F;
    case VK_DOWN: return 0x50;
    case VK_NEXT: return 0x51;
    case VK_INSERT: return 0x52;
    case VK_DELETE: return 0x53;
  }
  return 0;
}

// ---- cursor ----

WH_EXPORT BOOL WINAPI GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  std::lock_guard<std::recursive_mutex> lock(Lock());
  *point = In().cursor;
  return TRUE;
}

WH_EXPORT BOOL WINAPI SetCursorPos(int x, int y) {
  // The cursor moves at once; the queued move also reaches the window under it, and makes
  // LastInjected answer p.
  POINT p = Clamp(POINT{x, y});
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    In().cursor = p;
  }
  Inject(kMove, p, 0, 0);  // the window under it hears of the move
  return TRUE;
}

WH_EXPORT BOOL WINAPI ClipCursor(const RECT* rect) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Input& in = In();
  if (!rect) {
    in.clipped = false;
    return TRUE;
  }
  // On a 640x480 screen, {700, 10, 800, 20} becomes {639, 10, 640, 20}: a one-pixel column at the
  // edge. The cursor is moved inside at once; queued events are limited when they are cooked.
  RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT r{};
  // A rectangle outside the screen or without area keeps its edge on the screen.
  r.left = std::clamp(rect->left, screen.left, screen.right - 1);
  r.top = std::clamp(rect->top, screen.top, screen.bottom - 1);
  r.right = std::clamp(std::max(rect->right, r.left + 1), r.left + 1, screen.right);
  r.bottom = std::clamp(std::max(rect->bottom, r.top + 1), r.top + 1, screen.bottom);
  in.clip = r;
  in.clipped = true;
  in.cursor = Clamp(in.cursor);
  return TRUE;
}

WH_EXPORT BOOL WINAPI GetClipCursor(LPRECT rect) {
  if (!rect) return FALSE;
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (In().clipped)
    *rect = In().clip;
  else
    SetRect(rect, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  return TRUE;
}

WH_EXPORT HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  HCURSOR old = In().cursorShape;
  In().cursorShape = cursor;
  return old;
}

WH_EXPORT HCURSOR WINAPI GetCursor(void) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  return In().cursorShape;
}

// Only a counter; it answers the new count.
WH_EXPORT int WINAPI ShowCursor(BOOL show) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  return show ? ++In().showCount : --In().showCount;
}

WH_EXPORT UINT WINAPI GetDoubleClickTime(void) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (In().dblTime) return In().dblTime;
  return (UINT)wh::ProfileInt("doubleclicktime", 500);
}

WH_EXPORT BOOL WINAPI SetDoubleClickTime(UINT ms) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // 0 sets 500, after which the profile value is no longer read.
  In().dblTime = ms ? ms : 500;
  return TRUE;
}

WH_EXPORT BOOL WINAPI SwapMouseButton(BOOL swap) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  BOOL old = In().swapped;
  In().swapped = swap != FALSE;  // recorded; injected buttons are logical ones
  return old;
}

// ---- capture ----

WH_EXPORT HWND WINAPI SetCapture(HWND window) {
  // Only windows of this program can take capture. The old holder hears WM_CAPTURECHANGED after
  // the change and outside the lock; setting the same window again sends nothing.
  auto w = Find(window);
  if (!w || w->foreign) return nullptr;
  HWND old;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    old = In().capture;
    In().capture = window;
  }
  if (old && old != window) Send(old, WM_CAPTURECHANGED, 0, (LPARAM)window);
  return old;
}

WH_EXPORT BOOL WINAPI ReleaseCapture(void) {
  HWND old;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    old = In().capture;
    In().capture = nullptr;
  }
  if (old) Send(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

WH_EXPORT HWND WINAPI GetCapture(void) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // A capture window that no longer exists reads as none.
  return Find(In().capture) ? In().capture : nullptr;
}

// Only TME_LEAVE and TME_CANCEL act, and one window is tracked at a time: a new request replaces
// the old one silently. Cancelling clears the record only when it names the same window.
WH_EXPORT BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT t) {
  if (!t || !Find(t->hwndTrack)) return FALSE;
  if (t->dwFlags & TME_CANCEL) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    if (In().tracked == t->hwndTrack) In().tracked = nullptr;
    return TRUE;
  }
  if (!(t->dwFlags & TME_LEAVE)) return TRUE;
  POINT p;
  GetCursorPos(&p);
  int hit = HTNOWHERE;
  HWND under = MouseTarget(p, &hit);
  if (under != t->hwndTrack || hit != HTCLIENT) {  // already outside: at once
    PostMessageA(t->hwndTrack, WM_MOUSELEAVE, 0, 0);
    return TRUE;
  }
  std::lock_guard<std::recursive_mutex> lock(Lock());
  In().tracked = t->hwndTrack;
  return TRUE;
}

WH_EXPORT BOOL WINAPI _TrackMouseEvent(LPTRACKMOUSEEVENT t) { return TrackMouseEvent(t); }

// ---- injection ----

WH_EXPORT void WINAPI WhInput_MoveTo(int x, int y) { Inject(kMove, POINT{x, y}, 0, 0); }
// The press lands at the point of the last queued move.
WH_EXPORT void WINAPI WhInput_ButtonDown(int button) { Inject(kDown, LastInjected(), button, 0); }
WH_EXPORT void WINAPI WhInput_ButtonUp(int button) { Inject(kUp, LastInjected(), button, 0); }

WH_EXPORT void WINAPI WhInput_Click(int x, int y) {
  Inject(kMove, POINT{x, y}, 0, 0);
  Inject(kDown, POINT{x, y}, WH_BUTTON_LEFT, 0);
  Inject(kUp, POINT{x, y}, WH_BUTTON_LEFT, 0);
}

WH_EXPORT void WINAPI WhInput_Wheel(int delta) {
  Event e{};
  e.kind = kWheel;
  e.pt = LastInjected();
  e.delta = delta;
  Push(e);
}

WH_EXPORT void WINAPI WhInput_RightClick(int x, int y) {
  Inject(kMove, POINT{x, y}, 0, 0);
  Inject(kDown, POINT{x, y}, WH_BUTTON_RIGHT, 0);
  Inject(kUp, POINT{x, y}, WH_BUTTON_RIGHT, 0);
}

// Two clicks at one point; CookMouse pairs them only if the second is cooked within the
// double-click time, measured at cooking.
WH_EXPORT void WINAPI WhInput_DoubleClick(int x, int y) {
  WhInput_Click(x, y);
  Inject(kDown, POINT{x, y}, WH_BUTTON_LEFT, 0);
  Inject(kUp, POINT{x, y}, WH_BUTTON_LEFT, 0);
}

WH_EXPORT void WINAPI WhInput_Drag(int x0, int y0, int x1, int y1) {
  Inject(kMove, POINT{x0, y0}, 0, 0);
  Inject(kDown, POINT{x0, y0}, WH_BUTTON_LEFT, 0);
  // From (0, 0) to (100, 40), the moves fall at (25, 10), (50, 20), (75, 30) and (100, 40);
  // integer division truncates.
  const int steps = 4;
  for (int i = 1; i <= steps; i++) Inject(kMove, POINT{x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps}, 0, 0);
  Inject(kUp, POINT{x1, y1}, WH_BUTTON_LEFT, 0);
}

WH_EXPORT void WINAPI WhInput_MoveToWindow(HWND h, int x, int y) {
  // Client coordinates become screen ones at injection, so the point stays fixed if the window
  // moves before the event is cooked.
  POINT p = AtClient(h, x, y);
  WhInput_MoveTo(p.x, p.y);
}
WH_EXPORT void WINAPI WhInput_ClickWindow(HWND h, int x, int y) {
  POINT p = AtClient(h, x, y);
  WhInput_Click(p.x, p.y);
}
WH_EXPORT void WINAPI WhInput_RightClickWindow(HWND h, int x, int y) {
  POINT p = AtClient(h, x, y);
  WhInput_RightClick(p.x, p.y);
}
WH_EXPORT void WINAPI WhInput_DoubleClickWindow(HWND h, int x, int y) {
  POINT p = AtClient(h, x, y);
  WhInput_DoubleClick(p.x, p.y);
}
WH_EXPORT void WINAPI WhInput_DragWindow(HWND h, int x0, int y0, int x1, int y1) {
  POINT a = AtClient(h, x0, y0), b = AtClient(h, x1, y1);
  WhInput_Drag(a.x, a.y, b.x, b.y);
}

WH_EXPORT void WINAPI WhInput_KeyDown(UINT vk) { Inject(kKeyDown, POINT{}, 0, vk & 0xFF); }
WH_EXPORT void WINAPI WhInput_KeyUp(UINT vk) { Inject(kKeyUp, POINT{}, 0, vk & 0xFF); }

// Modifiers go down Ctrl, Alt, Shift and come up in reverse order.
WH_EXPORT void WINAPI WhInput_Key(UINT vk, UINT modifiers) {
  if (modifiers & WH_MOD_CONTROL) WhInput_KeyDown(VK_CONTROL);
  if (modifiers & WH_MOD_ALT) WhInput_KeyDown(VK_MENU);
  if (modifiers & WH_MOD_SHIFT) WhInput_KeyDown(VK_SHIFT);
  WhInput_KeyDown(vk);
  WhInput_KeyUp(vk);
  if (modifiers & WH_MOD_SHIFT) WhInput_KeyUp(VK_SHIFT);
  if (modifiers & WH_MOD_ALT) WhInput_KeyUp(VK_MENU);
  if (modifiers & WH_MOD_CONTROL) WhInput_KeyUp(VK_CONTROL);
}

// Each byte is found by scanning the keys from 1 upward, unshifted before shifted, so the first
// match wins: 'A' is Shift+A and '@' is Shift+2. The numpad is skipped, so digits and operators
// come from the main keys, and '\n' is typed as Return. Bytes with no key go as a bare WM_CHAR.
WH_EXPORT void WINAPI WhInput_Type(LPCSTR text) {
  if (!text) return;
  for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
    int c = *p;
    if (c == '\n') c = '\r';
    UINT found = 0;
    bool shift = false;
    for (UINT vk = 1; vk < 256 && !found; vk++) {
      if (vk == VK_NUMPAD0 || (vk > VK_NUMPAD0 && vk <= VK_DIVIDE)) continue;  // the main keys first
      for (int s = 0; s < 2 && !found; s++)
        if (CharOfKey(vk, s == 1, false, false) == c) found = vk, shift = s == 1;
    }
    if (!found) {
      Inject(kChar, POINT{}, 0, (UINT)c);
      continue;
    }
    WhInput_Key(found, shift ? WH_MOD_SHIFT : 0);
  }
}

WH_EXPORT void WINAPI WhInput_Wait(DWORD ms) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Input& in = In();
  // Only events pushed afterwards wait; queued ones keep their due time. With the clock at 1000,
  // Wait(50) sets base to 1050, and an immediate Wait(20) sets it to 1070.
  in.base = std::max<ULONGLONG>(in.base, WhClock_Now()) + ms;
}

WH_EXPORT int WINAPI WhInput_Pending(void) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // Cooked events not yet removed are counted too.
  return (int)In().events.size();
}

}  // extern "C"
