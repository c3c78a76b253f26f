// Events and waits: CreateEventA, SetEvent, ResetEvent, WaitForSingleObject,
// WaitForMultipleObjects, and the wait that MsgWaitForMultipleObjects (the
// queue's side, in user_queue.cpp) shares.
//
// Every wait of the process sleeps on one condition; whatever a wait looks
// at (an event set, a message posted, a timer set) wakes them all and each
// looks again. On the real clock a wait sleeps until then or until its
// timeout or the next due timer or input. On the virtual clock nothing moves
// by itself: a wait jumps the clock to what is due first, as a message loop's
// idle step does, after giving other threads a moment to end it; a wait with
// nothing due waits for other threads only, and one that nothing ends is
// reported to the stall handler and fails.
#include <chrono>
#include <condition_variable>

#include "internal.h"
#include "user/user_internal.h"

namespace wh {
namespace {

std::mutex g_lock;  // the events' states and the generation
std::condition_variable g_changed;
unsigned long long g_generation = 0;

constexpr DWORD kMaxHandles = 64;  // MAXIMUM_WAIT_OBJECTS
// On the virtual clock, the real time other threads get to end a wait
// before the clock moves on to what is due...
constexpr auto kVirtualSlice = std::chrono::milliseconds(1);
// ... and how long a wait with nothing due waits for them before it is
// reported as stalled.
constexpr auto kStallGrace = std::chrono::seconds(10);
// With the display on, a wait looks at the person's input at least this often.
constexpr ULONGLONG kDisplaySlice = 10;

struct EventObject : Waitable {
  bool manual = false;
  bool set = false;
  bool Signalled() const override { return set; }
  void Take() override {
    if (!manual) set = false;
  }
};

// Named events of this process, shared by name like the system's.
std::map<std::string, std::weak_ptr<EventObject>>& Named() {
  static auto* m = new std::map<std::string, std::weak_ptr<EventObject>>;
  return *m;
}

bool IsSignalled(const std::shared_ptr<Object>& o) {
  auto* w = dynamic_cast<Waitable*>(o.get());
  return !w || w->Signalled();
}

void TakeSignal(const std::shared_ptr<Object>& o) {
  if (auto* w = dynamic_cast<Waitable*>(o.get())) w->Take();
}

// The index of the handle that satisfies the wait now (0 when all must and
// all do), taking its signal; -1 for none. Called with g_lock held.
int Satisfied(const std::vector<std::shared_ptr<Object>>& objects, bool all) {
  if (all) {
    for (const auto& o : objects)
      if (!IsSignalled(o)) return -1;
    for (const auto& o : objects) TakeSignal(o);
    return objects.empty() ? -1 : 0;
  }
  for (size_t i = 0; i < objects.size(); i++)
    if (IsSignalled(objects[i])) {
      TakeSignal(objects[i]);
      return (int)i;
    }
  return -1;
}

// Sleeps until a change after `generation` or for `slice`; true on a change.
template <class Duration>
bool SleepForChange(unsigned long long generation, Duration slice) {
  std::unique_lock<std::mutex> lock(g_lock);
  return g_changed.wait_for(lock, slice, [&] { return g_generation != generation; });
}

void SleepForChange(unsigned long long generation) {
  std::unique_lock<std::mutex> lock(g_lock);
  g_changed.wait(lock, [&] { return g_generation != generation; });
}

// SetEvent and ResetEvent; a set event wakes the waits.
BOOL SetEventState(HANDLE event, bool set) {
  auto e = HandleAs<EventObject>(event);
  if (!e) {
    SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(g_lock);
    e->set = set;
  }
  if (set) WakeWaiters();
  return TRUE;
}

}  // namespace

void WakeWaiters() {
  {
    std::lock_guard<std::mutex> lock(g_lock);
    ++g_generation;
  }
  g_changed.notify_all();
}

DWORD Wait(DWORD count, const HANDLE* handles, bool all, DWORD ms, WaitQueue* queue) {
  if (count > kMaxHandles || (count && !handles) || (!count && !queue)) {
    SetError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<Object>> objects;
  for (DWORD i = 0; i < count; i++) {
    // The process itself never ends while it waits: a wait on it is satisfied.
    auto o = handles[i] == GetCurrentProcess() ? std::make_shared<Object>() : HandleGet(handles[i]);
    if (!o) {
      SetError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objects.push_back(std::move(o));
  }
  const bool finite = ms != INFINITE;
  const ULONGLONG end = WhClock_Now() + ms;
  for (;;) {
    unsigned long long generation;
    {
      std::lock_guard<std::mutex> lock(g_lock);
      int i = Satisfied(objects, all);
      if (i >= 0) return WAIT_OBJECT_0 + (DWORD)i;
      generation = g_generation;
    }
    if (queue && queue->Ready()) return WAIT_OBJECT_0 + count;
    ULONGLONG now = WhClock_Now();
    if (finite && now >= end) return WAIT_TIMEOUT;
    if (queue && queue->ActFirst()) continue;
    // What falls due first: the timeout, a timer, injected input.
    bool any = finite;
    ULONGLONG due = end, next = 0;
    if (queue && queue->NextDue(&next) && next > now && (!any || next < due)) due = next, any = true;
    if (WhClock_IsVirtual()) {
      if (any) {
        if (count && SleepForChange(generation, kVirtualSlice)) continue;
        WhClock_Advance((DWORD)std::min<ULONGLONG>(due - now, 0x7FFFFFFF));
        continue;
      }
      if (queue && user::DisplayWait(0, true)) continue;
      if (count && SleepForChange(generation, kStallGrace)) continue;
      user::Stall("a wait on the virtual clock has nothing due and nothing ends it");
      SetError(1460);  // ERROR_TIMEOUT
      return WAIT_FAILED;
    }
    // The real clock: the display (when on) takes the person's input meanwhile.
    ULONGLONG left = any ? due - now : kDisplaySlice;
    if (queue && user::DisplayWait(std::min(left, kDisplaySlice), false)) continue;
    if (any)
      SleepForChange(generation, std::chrono::milliseconds(left));
    else
      SleepForChange(generation);
  }
}

}  // namespace wh

extern "C" {

WH_EXPORT HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
  std::shared_ptr<wh::EventObject> event;
  bool existed = false;
  {
    std::lock_guard<std::mutex> lock(wh::g_lock);
    if (name && *name) {
      auto& slot = wh::Named()[wh::Upper(name)];
      event = slot.lock();
      existed = event != nullptr;
      if (!event) slot = event = std::make_shared<wh::EventObject>();
    } else {
      event = std::make_shared<wh::EventObject>();
    }
    // An event that exists keeps its kind and state.
    if (!existed) event->manual = manualReset != FALSE, event->set = initialState != FALSE;
  }
  HANDLE h = wh::HandleAdd(event);
  wh::SetError(existed ? ERROR_ALREADY_EXISTS : 0);
  return h;
}

WH_EXPORT BOOL WINAPI SetEvent(HANDLE event) { return wh::SetEventState(event, true); }

WH_EXPORT BOOL WINAPI ResetEvent(HANDLE event) { return wh::SetEventState(event, false); }

WH_EXPORT DWORD WINAPI WaitForSingleObject(HANDLE object, DWORD ms) { return wh::Wait(1, &object, false, ms, nullptr); }

WH_EXPORT DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms) {
  if (!count) {
    wh::SetError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  return wh::Wait(count, handles, waitAll != FALSE, ms, nullptr);
}

}  // extern "C"
