// Waits: events, WaitForSingleObject / WaitForMultipleObjects, and
// MsgWaitForMultipleObjects woken by a handle, a posted message, a due timer
// or input, on the virtual clock.
#include <atomic>
#include <thread>

#include "winhost_test.h"
#include "winhost/user.h"

namespace {

class WaitTest : public WinhostTest {
 protected:
  void TearDown() override {
    for (HANDLE h : handles_) CloseHandle(h);
    WinhostTest::TearDown();
  }
  HANDLE Event(bool manual, bool set) {
    HANDLE h = CreateEventA(nullptr, manual, set, nullptr);
    handles_.push_back(h);
    return h;
  }

 private:
  std::vector<HANDLE> handles_;
};

TEST_F(WaitTest, AnAutoResetEventWakesOneWaitAndAManualEventStaysSet) {
  HANDLE autoEvent = Event(false, true), manual = Event(true, true);
  EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(autoEvent, 0), (DWORD)WAIT_TIMEOUT);  // the wait took the signal
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  ASSERT_TRUE(ResetEvent(manual));
  EXPECT_EQ(WaitForSingleObject(manual, 0), (DWORD)WAIT_TIMEOUT);
  ASSERT_TRUE(SetEvent(autoEvent));
  EXPECT_EQ(WaitForSingleObject(autoEvent, INFINITE), WAIT_OBJECT_0);
}

TEST_F(WaitTest, ATimeoutMovesTheVirtualClockOn) {
  HANDLE e = Event(false, false);
  ULONGLONG before = WhClock_Now();
  EXPECT_EQ(WaitForSingleObject(e, 250), (DWORD)WAIT_TIMEOUT);
  EXPECT_EQ(WhClock_Now() - before, 250u);
  HANDLE both[] = {e, Event(true, true)};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), (DWORD)WAIT_TIMEOUT);  // not all of them
  SetEvent(e);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
}

TEST_F(WaitTest, BadHandlesAndCountsFail) {
  EXPECT_FALSE(SetEvent((HANDLE)(uintptr_t)0x7777));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  HANDLE bad[] = {Event(false, true), (HANDLE)(uintptr_t)0x7777};
  EXPECT_EQ(WaitForMultipleObjects(2, bad, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  EXPECT_EQ(WaitForMultipleObjects(0, nullptr, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(MsgWaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS + 1, bad, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
}

TEST_F(WaitTest, ANamedEventIsSharedWithinTheProcess) {
  HANDLE a = CreateEventA(nullptr, TRUE, FALSE, "Scan.Ready");
  HANDLE b = CreateEventA(nullptr, FALSE, TRUE, "scan.ready");  // the kind and state stay the first's
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  SetEvent(a);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);  // manual reset
  CloseHandle(a);
  CloseHandle(b);
}

// Another thread's SetEvent ends a wait that has nothing else to wait for,
// and one that would otherwise wait for a timer far ahead.
TEST_F(WaitTest, ASecondThreadSignallingAnEventWakesTheWait) {
  HANDLE e = Event(false, false);
  std::thread other([e] { SetEvent(e); });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
  other.join();

  std::atomic<bool> waiting{false};
  std::thread late([&] {
    while (!waiting) std::this_thread::yield();
    SetEvent(e);
  });
  waiting = true;
  EXPECT_EQ(WaitForSingleObject(e, INFINITE), WAIT_OBJECT_0);
  late.join();
}

LRESULT CALLBACK Plain(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcA(h, m, wp, lp);
}

HWND PlainWindow() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = Plain;
  wc.lpszClassName = "WaitTestWindow";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "WaitTestWindow", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
}

// What the queue holds ends the wait with WAIT_OBJECT_0 + count, for the
// parts the wake mask names only.
TEST_F(WaitTest, APostedMessageWakesTheWaitWhenTheMaskNamesIt) {
  HANDLE e = Event(false, false);
  PostThreadMessageA(GetCurrentThreadId(), WM_USER + 1, 0, 0);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, 100, QS_TIMER), (DWORD)WAIT_TIMEOUT);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, (UINT)WM_USER + 1);

  // One posted from another thread while the wait sleeps.
  DWORD me = GetCurrentThreadId();
  std::thread other([me] { PostThreadMessageA(me, WM_USER + 2, 0, 0); });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, INFINITE, QS_POSTMESSAGE), WAIT_OBJECT_0 + 1);
  other.join();
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, (UINT)WM_USER + 2);
}

TEST_F(WaitTest, ADueTimerWakesTheWaitOnTheVirtualClock) {
  HWND w = PlainWindow();
  ASSERT_TRUE(w);
  ULONGLONG start = WhClock_Now();
  SetTimer(w, 7, 300, nullptr);
  // Without a handle, and with an event nobody sets.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_TIMER), WAIT_OBJECT_0);
  EXPECT_EQ(WhClock_Now() - start, 300u);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, (UINT)WM_TIMER);
  HANDLE e = Event(false, false);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WhClock_Now() - start, 600u);
  // A timeout before the timer is due comes first.
  PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, 100, QS_ALLINPUT), (DWORD)WAIT_TIMEOUT);
  EXPECT_EQ(WhClock_Now() - start, 700u);
  KillTimer(w, 7);
  DestroyWindow(w);
}

TEST_F(WaitTest, InputAndPaintingWakeTheWait) {
  HWND w = PlainWindow();
  ASSERT_TRUE(w);
  ShowWindow(w, SW_SHOW);
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_PAINT), WAIT_OBJECT_0);
  WhUser_Pump();
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_PAINT), (DWORD)WAIT_TIMEOUT);
  WhInput_KeyDown(VK_SPACE);
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_INPUT), WAIT_OBJECT_0);
  WhUser_Pump();
  DestroyWindow(w);
}

// With nothing due and no handle another thread could set, the wait does
// what GetMessage does: the stall handler hears of it and the wait fails.
TEST_F(WaitTest, AWaitWithNothingDueReportsAStall) {
  static int stalls;
  stalls = 0;
  WhUser_SetStallHandler([](const char*) { stalls++; });
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT), WAIT_FAILED);
  EXPECT_EQ(stalls, 1);
}

}  // namespace
