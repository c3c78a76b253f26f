// The transfer watchdog, the busy state and the UI timer on the virtual clock.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "engine_helpers.h"
#include "util_timers.h"
#include "util/util_timer_state.h"
#include "window_seam.h"

namespace {

// Counts only WM_TIMER messages, so any other message reaching the callback does not add a tick.
int g_uiTicks;
void CALLBACK CountTick(HWND, UINT message, UINT_PTR, DWORD) {
  if (message == WM_TIMER) ++g_uiTicks;
}

class TimersTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    job_ = MakeCurrentJob();
    g_uiTicks = 0;
  }
  void TearDown() override {
    // The watchdog, the UI timer and the busy flag are globals that outlive the fixture, so they
    // are stopped and reset here for the next test.
    Xfer_SetWatchdog(0);
    UI_SetTimer(0);
    g_uiTimerProc = nullptr;
    g_uiBusy = 0;
    EngineTest::TearDown();
  }
  // Lets `ms` pass on the clock, dispatching what becomes due as a message
  // loop of the application would.
  static void Run(DWORD ms) {
    // The clock moves in 100 ms steps, with queued messages dispatched after each one. A `ms` that
    // is not a multiple of 100 is rounded up: 1500 runs 15 steps.
    for (DWORD step = 0; step < ms; step += 100) {
      WhClock_Advance(100);
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
  }
  ScanJob* job_ = nullptr;
};

// With no dialog, the watchdog is still armed at 11 s and has fired by 12.5 s. It then stops
// itself and sets the job's status to 5 without beeping.
TEST_F(TimersTest, WatchdogResetsWhenTheManagerDialogNeverOpens) {
  Xfer_SetWatchdog(1);
  EXPECT_NE(g_watchdogProc, nullptr);
  Run(11000);
  EXPECT_NE(g_watchdogProc, nullptr);
  EXPECT_EQ(job_->status, 0);
  Run(1500);
  EXPECT_EQ(g_watchdogProc, nullptr);
  EXPECT_EQ(job_->status, 5);
  EXPECT_EQ(Events(WH_EV_BEEP), 0);
}

TEST_F(TimersTest, WatchdogWaitsWhileTheDialogIsOpenAndEndsWhenItCloses) {
  // A dialog of class #32770 titled "Twain_32" or "Twain" counts, and each title gets a clean run.
  for (const char* title : {"Twain_32", "Twain"}) {
    SCOPED_TRACE(title);
    job_->status = 0;
    WhLog_Clear();
    Xfer_SetWatchdog(1);
    Run(1000);
    HWND dialog = WhWindow_PlantForeign("#32770", title, WS_POPUP | WS_VISIBLE, 4242);
    ASSERT_NE(dialog, nullptr);
    // While such a dialog is open the time limit is suspended. The watchdog beeps once when it
    // first sees the dialog and never again while it stays open.
    Run(30000);  // well past the limit: a seen dialog keeps the watch going
    EXPECT_NE(g_watchdogProc, nullptr);
    EXPECT_EQ(job_->status, 0);
    EXPECT_EQ(Events(WH_EV_BEEP), 1);  // beeps once, at the first sight
    // The other program closes its dialog.
    ASSERT_TRUE(WhWindow_RemoveForeign(dialog));
    // Within 400 ms of the dialog closing, the watchdog stops and sets status 5.
    Run(400);
    EXPECT_EQ(g_watchdogProc, nullptr);
    EXPECT_EQ(job_->status, 5);
  }
}

// The watchdog follows only the first dialog it saw. The second brings no second beep, and closing
// the first ends the watch even though the second is still open.
TEST_F(TimersTest, WatchdogFollowsTheDialogItSawFirst) {
  Xfer_SetWatchdog(1);
  HWND first = WhWindow_PlantForeign("#32770", "Twain_32", WS_POPUP | WS_VISIBLE, 4242);
  Run(400);
  HWND second = WhWindow_PlantForeign("#32770", "Twain", WS_POPUP | WS_VISIBLE, 4242);
  Run(400);
  EXPECT_EQ(Events(WH_EV_BEEP), 1);
  ASSERT_TRUE(WhWindow_RemoveForeign(first));
  Run(400);
  EXPECT_EQ(g_watchdogProc, nullptr);
  EXPECT_EQ(job_->status, 5);
  WhWindow_RemoveForeign(second);
}

TEST_F(TimersTest, WatchdogIgnoresOtherWindows) {
  Xfer_SetWatchdog(1);
  // A different class or the title "Twain Setup" does not count. The time limit runs out as with
  // no dialog, and both windows are left in place.
  HWND notADialog = WhWindow_PlantForeign("Static", "Twain_32", WS_POPUP | WS_VISIBLE, 4242);
  HWND otherTitle = WhWindow_PlantForeign("#32770", "Twain Setup", WS_POPUP | WS_VISIBLE, 4242);
  Run(12500);
  EXPECT_EQ(g_watchdogProc, nullptr);
  EXPECT_EQ(Events(WH_EV_BEEP), 0);
  EXPECT_TRUE(IsWindow(notADialog));
  EXPECT_TRUE(IsWindow(otherTitle));
}

TEST_F(TimersTest, StoppedWatchdogDoesNothing) {
  Xfer_SetWatchdog(1);
  Xfer_SetWatchdog(0);
  // A watchdog stopped before its limit never changes the status, even long past the limit.
  Run(13000);
  EXPECT_EQ(job_->status, 0);
  // Only timer messages count.
  Xfer_WatchdogProc(nullptr, WM_NULL, 0, 0);
  EXPECT_EQ(job_->status, 0);
}

TEST_F(TimersTest, UITimerRestartsAndStops) {
  g_uiTimerProc = CountTick;
  // UI_SetTimer returns a nonzero id for a positive period.
  EXPECT_NE(UI_SetTimer(1200), 0);
  Run(1000);
  EXPECT_EQ(g_uiTicks, 0);
  UI_SetTimer(1200);  // restarted: the period counts again from now
  Run(1000);
  EXPECT_EQ(g_uiTicks, 0);
  // The tick comes 1200 ms after the restart, inside the 1000 + 300 ms run since then.
  Run(300);
  EXPECT_EQ(g_uiTicks, 1);
  // A period of -1 stops the timer: the call returns -1, the id goes to 0, and no further ticks
  // arrive.
  EXPECT_EQ(UI_SetTimer(-1), -1);
  EXPECT_EQ(g_uiTimerId, 0u);
  Run(3000);
  EXPECT_EQ(g_uiTicks, 1);
}

TEST_F(TimersTest, BusyDisablesTheWindowsAndGivesTheFocusBack) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "BusyTestWnd";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND main = CreateWindowExA(0, "BusyTestWnd", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
  HWND preview =
      CreateWindowExA(0, "BusyTestWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, main, nullptr, nullptr, nullptr);
  HWND edit =
      CreateWindowExA(0, "BusyTestWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, main, nullptr, nullptr, nullptr);
  HWND jobList = CreateWindowExA(0, "BusyTestWnd", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
  g_uiHandles.mainWnd = main;
  g_uiHandles.preview = preview;
  g_jobListWnd = jobList;
  SetFocus(edit);
  // Busy disables the main window, the preview and the job list, and remembers which control had
  // the focus.
  UI_SetBusy(1);
  EXPECT_EQ(g_uiBusy, 1);
  EXPECT_FALSE(IsWindowEnabled(main));
  EXPECT_FALSE(IsWindowEnabled(preview));
  EXPECT_FALSE(IsWindowEnabled(jobList));
  // The focus is cleared on purpose, so ending the busy state must itself give it back to the edit
  // control.
  SetFocus(nullptr);
  UI_SetBusy(0);
  EXPECT_EQ(g_uiBusy, 0);
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_TRUE(IsWindowEnabled(preview));
  EXPECT_TRUE(IsWindowEnabled(jobList));
  EXPECT_EQ(GetFocus(), edit);
  // The globals are reset before the windows are destroyed so no later test reaches them.
  g_uiHandles = UIHandleBlock{};
  g_jobListWnd = nullptr;
  DestroyWindow(jobList);
  DestroyWindow(main);
}

}  // namespace
