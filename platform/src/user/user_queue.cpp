// The message queue: posted messages, WM_QUIT, timers on the layer's clock,
// GetMessage and PeekMessage with filters, TranslateMessage, DispatchMessage.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <deque>

#include "user_internal.h"

namespace wh::user {
namespace {

struct Timer {
  HWND window;
  UINT_PTR id;
  UINT period;
  TIMERPROC proc;
  ULONGLONG due;
  ULONGLONG order;  // setting order breaks ties between timers due together
};

struct Queue {
  std::deque<MSG> posted;
  std::vector<Timer> timers;
  bool quit = false;
  int quitCode = 0;
  DWORD lastTime = 0;
  POINT lastPos{0, 0};
  ULONGLONG nextOrder = 0;
  UINT_PTR nextThreadTimer = 0x7FF0;
};

// Never destroyed (see the window tables).
std::map<DWORD, Queue>& Queues() {
  static auto* q = new std::map<DWORD, Queue>;
  return *q;
}
Queue& Mine() { return Queues()[GetCurrentThreadId()]; }

WH_STALL_HANDLER g_stall = nullptr;

ULONGLONG Now() { return WhClock_Now(); }

bool Matches(const MSG& m, HWND window, UINT first, UINT last) {
  if (window && m.hwnd != window && !IsChild(window, m.hwnd)) return false;
  if (first == 0 && last == 0) return true;
  return m.message >= first && m.message <= last;
}

MSG Make(HWND h, UINT message, WPARAM wp, LPARAM lp) {
  MSG m{h, message, wp, lp, (DWORD)Now(), {0, 0}};
  return m;
}

// Looks for the next message for the filter in retrieval order: posted
// messages, WM_QUIT once nothing is posted, input, WM_PAINT, then due timers.
bool Next(MSG* out, HWND window, UINT first, UINT last, bool remove) {
  {
    // Held only for the posted scan and the quit check. The input and paint lookups below run with
    // the lock released.
    std::lock_guard<std::recursive_mutex> lock(Lock());
    Queue& q = Mine();
    // Takes the first posted message that passes the filter. Earlier messages that fail it stay
    // queued in their order, so a filtered call can take a later message ahead of them.
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
      if (!Matches(*it, window, first, last)) continue;
      *out = *it;
      if (remove) q.posted.erase(it);
      return true;
    }
    // WM_QUIT comes only after no posted message matched, and only when no window filter is given.
    // The message range is not applied to it. Without a remove, the flag stays set, so the next
    // call sees it again.
    if (q.quit && !window) {
      *out = Make(nullptr, WM_QUIT, (WPARAM)q.quitCode, 0);
      if (remove) q.quit = false;
      return true;
    }
  }
  // Input and painting send messages while they look (hit tests, erasing):
  // no lock is held across them.
  if (NextInput(out, window, first, last, remove)) return true;
  if (NextPaint(out, window, first, last)) return true;
  // The lock is taken again for the timer scan, after input and paint found nothing.
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Queue& q = Mine();
  ULONGLONG now = Now();
  Timer* best = nullptr;
  for (auto& t : q.timers) {
    if (t.due > now) continue;
    MSG m = Make(t.window, WM_TIMER, t.id, (LPARAM)t.proc);
    if (!Matches(m, window, first, last)) continue;
    // The earliest due timer wins, and a tie goes to the timer set first. Example: A (order 0) and
    // B (order 1) are both due at 100, so A wins. If B were due at 90, B would win.
    if (!best || t.due < best->due || (t.due == best->due && t.order < best->order)) best = &t;
  }
  // A timer stays in the list after firing. Example: with period 50 and due 100, taken at now 260,
  // the next due is 310, not 150.
  if (!best) return false;
  *out = Make(best->window, WM_TIMER, best->id, (LPARAM)best->proc);
  if (remove) best->due = now + best->period;  // one tick pending at most: the next counts from now
  return true;
}

std::vector<WH_IDLE_HANDLER>& IdleHandlers() {
  static auto* v = new std::vector<WH_IDLE_HANDLER>;
  return *v;
}

// Whoever acts for the user (a script) goes first: true when one acted.
bool RunIdleHandlers() {
  // The handlers are copied under the lock and called without it, so a handler may add or remove
  // handlers, or post, without disturbing this loop.
  std::vector<WH_IDLE_HANDLER> handlers;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    handlers = IdleHandlers();
  }
  // Stops at the first handler that returns true. Later handlers wait for the next round.
  for (auto h : handlers)
    if (h()) return true;
  return false;
}

// What MsgWaitForMultipleObjects watches in the calling thread's queue.
class QueueWatch : public wh::WaitQueue {
 public:
  explicit QueueWatch(DWORD mask) : mask_(mask) {}

  // Checks the calling thread's queue for anything the mask selects that can be taken now: a
  // posted message or quit, a due timer, input whose time has come, or pending paint.
  bool Ready() override {
    ULONGLONG now = Now();
    {
      std::lock_guard<std::recursive_mutex> lock(Lock());
      Queue& q = Mine();
      // A pending quit counts as posted, matching Next, which hands out WM_QUIT when nothing is
      // posted.
      if ((mask_ & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) && (!q.posted.empty() || q.quit)) return true;
      if (mask_ & QS_TIMER)
        for (auto& t : q.timers)
          if (t.due <= now) return true;
    }
    ULONGLONG input = 0;
    // InputPending reports when the input is due. Input scheduled later than now is not ready yet.
    if ((mask_ & QS_INPUT) && InputPending(&input) && input <= now) return true;
    return (mask_ & QS_PAINT) && PaintPending();
  }

  // Gives the earliest scheduled time among timers and pending input. It returns false when
  // neither exists. Example: timers due at 500 and 300 and input at 400 give 300.
  bool NextDue(ULONGLONG* due) override {
    bool any = false;
    if (mask_ & QS_TIMER) {
      std::lock_guard<std::recursive_mutex> lock(Lock());
      for (auto& t : Mine().timers)
        if (!any || t.due < *due) *due = t.due, any = true;
    }
    ULONGLONG input = 0;
    if ((mask_ & QS_INPUT) && InputPending(&input) && (!any || input < *due)) *due = input, any = true;
    return any;
  }

  bool ActFirst() override { return RunIdleHandlers(); }

 private:
  DWORD mask_;
};

}  // namespace

// Drops the window's posted messages and timers from every thread's queue. Messages addressed to
// its children are kept.
void ForgetWindowInQueue(HWND h) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  for (auto& [tid, q] : Queues()) {
    q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(), [h](const MSG& m) { return m.hwnd == h; }),
                   q.posted.end());
    q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(), [h](const Timer& t) { return t.window == h; }),
                   q.timers.end());
  }
}

// The range is half open: lo is inside and hi is outside. Timers with no proc stay. Matching idle
// handlers and the stall handler are removed too.
void ForgetCodeInQueue(uintptr_t lo, uintptr_t hi) {
  auto in = [&](const void* p) { return (uintptr_t)p >= lo && (uintptr_t)p < hi; };
  std::lock_guard<std::recursive_mutex> lock(Lock());
  for (auto& [tid, q] : Queues())
    q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(),
                                  [&](const Timer& t) { return t.proc && in((const void*)t.proc); }),
                   q.timers.end());
  auto& idle = IdleHandlers();
  idle.erase(std::remove_if(idle.begin(), idle.end(), [&](WH_IDLE_HANDLER h) { return in((const void*)h); }),
             idle.end());
  if (g_stall && in((const void*)g_stall)) g_stall = nullptr;
}

// Clears every thread's posted messages, timers and quit flag, plus the idle handlers. The stall
// handler is kept.
void ResetQueue() {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Queues().clear();
  IdleHandlers().clear();
}

// The note is always logged. Then either the handler runs or stderr gets the text, never both.
void Stall(const char* what) {
  WhLog_Add(WH_EV_NOTE, what, "stall", 0);
  if (g_stall)
    g_stall(what);
  else
    fprintf(stderr, "winhost: %s\n", what);
}

}  // namespace wh::user

using namespace wh::user;

extern "C" {

// With no window, the message goes to the caller's queue. Otherwise it goes to the queue of the
// thread that owns the window, which may not be the caller.
WH_EXPORT BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (!window) {
    Mine().posted.push_back(Make(nullptr, message, wParam, lParam));
    wh::WakeWaiters();
    return TRUE;
  }
  auto w = Find(window);
  if (!w) {
    wh::SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->foreign) return TRUE;  // another program's queue: nothing here sees it
  Queues()[w->thread].posted.push_back(Make(window, message, wParam, lParam));
  wh::WakeWaiters();
  return TRUE;
}

// The thread id is not checked. Any id gets a queue on first post, and the call returns TRUE.
WH_EXPORT BOOL WINAPI PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Queues()[threadId].posted.push_back(Make(nullptr, message, wParam, lParam));
  wh::WakeWaiters();
  return TRUE;
}

// A flag, not a queued message: repeated calls leave one pending quit carrying the latest code.
WH_EXPORT void WINAPI PostQuitMessage(int exitCode) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Mine().quit = true;
  Mine().quitCode = exitCode;
  wh::WakeWaiters();
}

WH_EXPORT BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT remove) {
  MSG m{};
  // When nothing is found, DisplayPoll runs before FALSE is returned.
  if (!Next(&m, window, first, last, (remove & PM_REMOVE) != 0)) {
    DisplayPoll();
    return FALSE;
  }
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // Updated even when PM_REMOVE is absent, so peeking also changes GetMessageTime and
  // GetMessagePos.
  Mine().lastTime = m.time;
  // Mouse and non-client mouse messages record their own point. Any other message records the
  // current cursor position.
  if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST)
    Mine().lastPos = m.pt;
  else if (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK)
    Mine().lastPos = m.pt;
  else
    GetCursorPos(&Mine().lastPos);
  if (msg) *msg = m;
  return TRUE;
}

// Alternates between taking a message and WhUser_Idle, which may move the clock or sleep until the
// next timer or input. An invalid window gives -1 before any wait.
WH_EXPORT BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT first, UINT last) {
  if (window && !IsWindow(window)) {
    wh::SetError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  for (;;) {
    if (PeekMessageA(msg, window, first, last, PM_REMOVE)) return msg->message != WM_QUIT;
    // When idling has nothing left to wait for, the caller gets WM_QUIT with code 0, so its loop
    // ends instead of spinning.
    if (!WhUser_Idle()) {
      if (msg) *msg = Make(nullptr, WM_QUIT, 0, 0);
      return FALSE;
    }
  }
}

WH_EXPORT DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms,
                                                 DWORD wakeMask) {
  QueueWatch queue(wakeMask);
  return wh::Wait(count, handles, waitAll != FALSE, ms, &queue);
}

WH_EXPORT void WINAPI WhUser_SetStallHandler(WH_STALL_HANDLER handler) { g_stall = handler; }

// A null handler is ignored. Duplicates are kept, and each copy runs.
WH_EXPORT void WINAPI WhUser_AddIdleHandler(WH_IDLE_HANDLER handler) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (handler) IdleHandlers().push_back(handler);
}

// Removes every copy of the handler.
WH_EXPORT void WINAPI WhUser_RemoveIdleHandler(WH_IDLE_HANDLER handler) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto& v = IdleHandlers();
  v.erase(std::remove(v.begin(), v.end(), handler), v.end());
}

// TRUE means look for a message again. FALSE means nothing can ever arrive and a stall was
// reported.
WH_EXPORT BOOL WINAPI WhUser_Idle(void) {
  ULONGLONG due = 0;
  bool any = false;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    Queue& q = Mine();
    // Posted work or a quit is already waiting, so the call returns without running handlers or
    // waiting.
    if (!q.posted.empty() || q.quit) return TRUE;
  }
  // Whoever acts for the user goes first: a script step ends the wait.
  if (RunIdleHandlers()) return TRUE;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    Queue& q = Mine();
    // Finds the earliest timer, including timers already overdue.
    for (auto& t : q.timers)
      if (!any || t.due < due) due = t.due, any = true;
    ULONGLONG input = 0;
    if (InputPending(&input) && (!any || input < due)) due = input, any = true;
  }
  if (any) {
    ULONGLONG now = Now();
    // If that time has already passed, the call returns at once, so the caller's next peek takes
    // the message.
    if (due > now) {
      if (WhClock_IsVirtual()) {
        // On the virtual clock, time is moved forward instead of slept. Example: due 1500 and now
        // 1200 advance it by 300.
        WhClock_Advance((DWORD)(due - now));
      } else if (!DisplayWait(due - now, false)) {
        // Example: 1250 left gives a sleep of 1 second and 250000000 nanoseconds.
        timespec ts{(time_t)((due - now) / 1000), (long)((due - now) % 1000) * 1000000L};
        nanosleep(&ts, nullptr);
      }
    }
    return TRUE;
  }
  // A person at the display may still act: the loop waits for them.
  if (DisplayWait(0, true)) return TRUE;
  Stall("a message loop waits with no message, no timer and no script");
  return FALSE;
}

// Dispatches every message in the calling thread's queue and returns how many were dispatched.
WH_EXPORT int WINAPI WhUser_Pump(void) {
  int n = 0;
  for (;;) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {  // left for the program's own loop
        PostQuitMessage((int)m.wParam);
        return n;
      }
      TranslateMessage(&m);
      DispatchMessageA(&m);
      n++;
    }
    ULONGLONG due;
    // The pump ends when no injected input remains.
    if (!InputPending(&due)) return n;
    // Only injected input waiting for its time: move the clock on to it.
    ULONGLONG now = Now();
    // The step is capped before the cast to DWORD.
    if (due > now)
      WhClock_Advance((DWORD)std::min<ULONGLONG>(due - now, 0x7FFFFFFF));
    else
      return n;  // input that nobody can take right now (filtered away)
  }
}

// Only key-down and system key-down messages make characters. The new message keeps the key
// message's window and lParam.
WH_EXPORT BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  UINT vk = (UINT)msg->wParam;
  // A negative state means the key is held. Bit 0 of Caps Lock means its toggle is on.
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0, caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
  // Alt alone with Ctrl is the AltGr of other layouts: no character on a US keyboard.
  if (ctrl && msg->message == WM_SYSKEYDOWN) return FALSE;
  int ch = CharOfKey(vk, shift, ctrl, caps);
  if (ch < 0) return FALSE;
  UINT out = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // The character comes next, ahead of anything posted later.
  Mine().posted.push_front(Make(msg->hwnd, out, (WPARAM)ch, msg->lParam));
  return TRUE;
}

WH_EXPORT LRESULT WINAPI DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  // A timer with a proc calls that proc directly and skips the window procedure. Next put the proc
  // in lParam.
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(reinterpret_cast<void*>(msg->lParam));
    proc(msg->hwnd, WM_TIMER, msg->wParam, (DWORD)Now());
    return 0;
  }
  // Thread messages have no window to deliver to and return 0.
  if (!msg->hwnd) return 0;
  if (msg->message == WM_PAINT) {
    // The update region is taken before the paint, so AfterPaint can compare it with what is left
    // afterwards.
    wh::gdi::Region before = UpdateOf(msg->hwnd);
    LRESULT r = SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    AfterPaint(msg->hwnd, before);
    return r;
  }
  return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

WH_EXPORT DWORD WINAPI GetMessageTime(void) { return Mine().lastTime; }

WH_EXPORT DWORD WINAPI GetMessagePos(void) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  POINT p = Mine().lastPos;
  // x goes in the low word and y in the high word, each cut to 16 bits. Example: x -5 and y 10
  // give 0x000AFFFB.
  return MAKELONG((WORD)(short)p.x, (WORD)(short)p.y);
}

// A window timer lives in the queue of the window's thread. Example: an elapse of 0 becomes a
// period of USER_TIMER_MINIMUM.
WH_EXPORT UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (window && !Find(window)) {
    wh::SetError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  Queue& q = Queues()[window ? Find(window)->thread : GetCurrentThreadId()];
  if (!window) id = ++q.nextThreadTimer;  // a thread timer gets a new id; the argument is ignored
  UINT period = std::max<UINT>(elapse, USER_TIMER_MINIMUM);
  ULONGLONG due = Now() + period;
  // A restarted timer keeps its order, so ties still go by when it was first set.
  for (auto& t : q.timers) {
    if (t.window == window && t.id == id) {  // the same timer again: restarts its period
      t.period = period;
      t.proc = proc;
      t.due = due;
      wh::WakeWaiters();
      return window && id == 0 ? 1 : id;
    }
  }
  q.timers.push_back(Timer{window, id, period, proc, due, q.nextOrder++});
  wh::WakeWaiters();  // a thread waiting for its queue now has a timer to wait for
  return window && id == 0 ? 1 : id;
}

// Searches every thread's queue and removes the first timer with this window and id. A null window
// matches thread timers.
WH_EXPORT BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  for (auto& [tid, q] : Queues()) {
    auto it = std::find_if(q.timers.begin(), q.timers.end(),
                           [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it != q.timers.end()) {
      q.timers.erase(it);  // its pending tick goes with it
      return TRUE;
    }
  }
  wh::SetError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// ---- rectangles ----

WH_EXPORT BOOL WINAPI SetRect(LPRECT r, int left, int top, int right, int bottom) {
  if (!r) return FALSE;
  *r = RECT{left, top, right, bottom};
  return TRUE;
}
WH_EXPORT BOOL WINAPI SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }
WH_EXPORT BOOL WINAPI CopyRect(LPRECT to, const RECT* from) {
  if (!to || !from) return FALSE;
  *to = *from;
  return TRUE;
}
// A null rectangle, or one with zero or negative width or height, counts as empty.
WH_EXPORT BOOL WINAPI IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }
WH_EXPORT BOOL WINAPI PtInRect(const RECT* r, POINT p) {
  // The right and bottom edges are outside: the point (10,5) is not in {0,0,10,10}.
  return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
WH_EXPORT BOOL WINAPI InflateRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  // Positive amounts grow both sides. Example: {0,0,10,10} inflated by 2 becomes {-2,-2,12,12}.
  r->left -= dx, r->right += dx, r->top -= dy, r->bottom += dy;
  return TRUE;
}
WH_EXPORT BOOL WINAPI OffsetRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left += dx, r->right += dx, r->top += dy, r->bottom += dy;
  return TRUE;
}
WH_EXPORT BOOL WINAPI IntersectRect(LPRECT out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  // Example: {0,0,10,10} and {5,5,20,20} give {5,5,10,10}. Disjoint rectangles empty out and
  // return FALSE.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    SetRectEmpty(out);
    return FALSE;
  }
  *out = r;
  return TRUE;
}
WH_EXPORT BOOL WINAPI UnionRect(LPRECT out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  // An empty side never stretches the union. If both are empty, out is cleared and FALSE is
  // returned.
  if (IsRectEmpty(a)) return IsRectEmpty(b) ? SetRectEmpty(out) && FALSE : CopyRect(out, b);
  if (IsRectEmpty(b)) return CopyRect(out, a);
  *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
              std::max(a->bottom, b->bottom)};
  return TRUE;
}
WH_EXPORT BOOL WINAPI EqualRect(const RECT* a, const RECT* b) {
  // A null on either side gives FALSE.
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

}  // extern "C"
