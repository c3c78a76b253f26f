// The source's own message loop, for a client that never passes it its
// window's messages.
//
// A client of the Linux source manager has no DAT_EVENT loop: it enables
// the source with its window and waits for MSG_XFERREADY or MSG_CLOSEDSREQ
// through the callback it registered with the manager. From such an enable
// to the disable (or the close) the window runs on a thread of the
// source's own. That thread makes the windows, so their posted messages,
// timers and painting are its own; it dispatches them, runs the layer's
// script steps and idle handlers while the source waits for its user, and
// serves every DS_Entry call the application makes from another thread,
// one at a time between two messages. A call made on the thread itself
// (from the client's callback, which the notices run there) is served at
// once. The loop ends when the source is disabled or closed (below state 5);
// the windows it owns go with it.
//
// A client must not close the source from inside its callback: the manager
// unloads the library while the thread that called the callback still runs
// in it.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ds/ds_state.h"
#include "window_hooks.h"
#include "winhost/dialog.h"
#include "xfer.h"
#include "window_seam.h"

namespace {

struct Call {
  pTW_IDENTITY origin;
  TW_UINT32 dg;
  TW_UINT16 dat;
  TW_UINT16 msg;
  TW_MEMREF data;
  TW_UINT16 rc;
  bool done;
};

std::mutex g_callers;  // one application call at a time
std::mutex g_mutex;    // what follows
std::condition_variable g_changed;
Call* g_call;
bool g_ending;
std::thread* g_thread;  // never destroyed while joinable, not even at exit
std::thread::id g_loopId;
// Set whenever a call or the end is handed to the loop, so that the loop's
// wait for its window's messages wakes for the application too.
HANDLE g_wake;

// Loop-thread state.
bool g_closeRequested;

// The source waits for its user (not for the application) while enabled
// with its window, no transfer is ready and no close was asked for.
bool WaitsForItsUser(void) { return g_session.dsState == kDsEnabled && !g_closeRequested; }

// One message dispatched or one script step run; false when there was
// nothing to do. The wait that follows runs the layer's idle handlers.
bool ServeWindow(void) {
  MSG m;
  if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) return true;  // no loop of the application's to leave
    HWND mainWnd = DS_MainWindow();
    if (!mainWnd || !UIFx_TakeDialogMessage(mainWnd, g_accelTable, &m)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    return true;
  }
  if (!WaitsForItsUser()) return false;
  HWND mainWnd = DS_MainWindow();
  return mainWnd && WhUi_RunStep(mainWnd);
}

// The loop ends once the source is no longer enabled, whether a call of
// the application's thread or one made from the callback disabled it.
void EndWhenDisabled(void) {
  if (g_session.dsState >= kDsEnabled) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_ending = true;
}

void Serve(Call* call) {
  call->rc = DS_Serve(call->origin, call->dg, call->dat, call->msg, call->data);
  EndWhenDisabled();
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    call->done = true;
  }
  g_changed.notify_all();
}

void Run(void) {
  g_closeRequested = false;
  for (;;) {
    Call* call = nullptr;
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      call = g_call;
      g_call = nullptr;
      if (!call && g_ending) break;
    }
    if (call) {
      Serve(call);  // the first is the enable
      continue;
    }
    const bool served = ServeWindow();
    EndWhenDisabled();
    if (served) continue;
    // Until a message, a timer or input is due for the window, or the
    // application hands over a call.
    MsgWaitForMultipleObjects(1, &g_wake, FALSE, INFINITE, QS_ALLINPUT);
  }
  // What the thread made goes with it: a later enable makes its windows on
  // its own thread.
  Xfer_Progress(206);
  DS_DestroyWindows();
}

bool OnLoop(void) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_thread && std::this_thread::get_id() == g_loopId;
}

// The caller holds g_callers. A thread whose loop has ended is joined.
void JoinEnded(void) {
  std::thread* ended = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_thread || !g_ending) return;
    ended = g_thread;
  }
  ended->join();
  delete ended;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_thread = nullptr;
  g_ending = false;
}

// Hands a call to the loop and waits for its answer; false when no loop
// takes calls. The caller holds g_callers.
bool Post(Call* call) {
  {
    std::unique_lock<std::mutex> lock(g_mutex);
    if (!g_thread || g_ending) return false;
    g_call = call;
    SetEvent(g_wake);
    g_changed.wait(lock, [call] { return call->done; });
  }
  JoinEnded();
  return true;
}

}  // namespace

int DS_OnOwnLoop(void) { return OnLoop(); }

int DS_OwnLoopTakes(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data, TW_UINT16* rc) {
  if (OnLoop()) return 0;
  std::lock_guard<std::mutex> callers(g_callers);
  JoinEnded();
  Call call{origin, dg, dat, msg, data, TWRC_FAILURE, false};
  if (!Post(&call)) return 0;
  *rc = call.rc;
  return 1;
}

TW_UINT16 DS_StartOwnLoop(DsOperation* enable) {
  std::lock_guard<std::mutex> callers(g_callers);
  JoinEnded();
  // The enable itself is the loop's first call: it makes the windows there.
  Call call{enable->origin, enable->dg, enable->dat, enable->msg, enable->data, TWRC_FAILURE, false};
  {
    std::unique_lock<std::mutex> lock(g_mutex);
    if (!g_wake) g_wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);  // kept for the process's life
    g_ending = false;
    g_call = &call;
    g_thread = new std::thread(Run);
    g_loopId = g_thread->get_id();
    g_changed.wait(lock, [&call] { return call.done; });
  }
  JoinEnded();
  return call.rc;
}

void DS_OwnLoopCloseRequested(void) {
  if (OnLoop()) g_closeRequested = true;
}

void DS_EndOwnLoop(void) {
  if (OnLoop()) return;
  std::lock_guard<std::mutex> callers(g_callers);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_thread) return;
    g_ending = true;
  }
  SetEvent(g_wake);
  JoinEnded();
}
