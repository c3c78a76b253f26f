/*
 * Runs two thread timers. The watchdog waits for the source manager's dialog during a transfer,
 * and once that dialog closes, or if it never appears within the limit, it re-enables the scan
 * buttons, ends the busy state, sets the current job's status to 5 and resets pending transfers.
 * The UI timer runs a procedure set elsewhere. UI_SetBusy disables the main windows and restores
 * focus afterwards, and each timer's id is kept so a restart kills the earlier one first.
 */
#include "util_timers.h"

#include <initializer_list>

#include "ds/ds_state.h"
#include "engine_helpers.h"
#include "records.h"
#include "twain.h"
#include "util/util_timer_state.h"
#include "window_seam.h"

TIMERPROC g_watchdogProc;
static UINT_PTR g_watchdogTimer;
static DWORD g_watchdogStart;
static HWND g_watchdogSeen;

int g_uiBusy;
static HWND g_busyFocus;

UINT_PTR g_uiTimerId;
TIMERPROC g_uiTimerProc;

void Xfer_SetWatchdog(int on) {
  // Killing the running watchdog first makes a second call restart the clock rather than add a
  // timer.
  if (g_watchdogTimer) KillTimer(nullptr, g_watchdogTimer);
  g_watchdogTimer = 0;
  g_watchdogProc = nullptr;
  if (!on) return;
  g_watchdogProc = Xfer_WatchdogProc;
  g_watchdogSeen = nullptr;
  g_watchdogStart = GetTickCount();
  g_watchdogTimer = SetTimer(nullptr, kWatchdogTimerId, kWatchdogPeriod, g_watchdogProc);
}

// The source manager's own dialog while the application waits for a transfer.
static HWND FindManagerDialog(void) {
  // The "Twain_32" title is tried before "Twain", both in the standard dialog class.
  HWND dialog = FindWindowA("#32770", "Twain_32");
  return dialog ? dialog : FindWindowA("#32770", "Twain");
}

static void EndWatch(void) {
  g_watchdogSeen = nullptr;
  Xfer_SetWatchdog(0);
  for (int button : {kButtonPrescan, kButtonScan})
    if (g_uiHandles.buttons[button].wnd) EnableWindow(g_uiHandles.buttons[button].wnd, TRUE);
  UI_SetBusy(0);
  if (g_settings.currentJob) g_settings.currentJob->status = 5;
  TW_PENDINGXFERS pending{};
  DsOperation op{&g_session.appIdentity, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending};
  // MSG_RESET on the pending transfers discards those the application has not taken.
  DS_OpPendingXfers(&op);
}

void CALLBACK Xfer_WatchdogProc(HWND, UINT message, UINT_PTR, DWORD) {
  if (message != WM_TIMER) return;
  HWND dialog = FindManagerDialog();
  // On the first tick that finds the dialog, it is brought to the top, a beep sounds and it is
  // remembered, so later ticks neither beep nor restart the limit.
  if (dialog && !g_watchdogSeen) {
    BringWindowToTop(dialog);
    g_watchdogSeen = dialog;
    MessageBeep(0xFFFFFFFFu);
    return;
  }
  // Once seen, the watch lasts as long as that very dialog does.
  if (g_watchdogSeen ? !IsWindow(g_watchdogSeen) : GetTickCount() - g_watchdogStart >= kWatchdogLimit) EndWatch();
}

void UI_SetBusy(int busy) {
  g_uiBusy = busy;
  // The job-list window is disabled with the others once the scan window
  // creates one; until then its handle is null and is skipped.
  const HWND windows[] = {g_jobListWnd, g_uiHandles.mainWnd, g_uiHandles.preview};
  if (busy) {
    // The focused window is saved so it can be restored when the busy state ends, and only if it
    // still exists then.
    g_busyFocus = GetFocus();
    for (HWND w : windows)
      if (w) EnableWindow(w, FALSE);
    return;
  }
  for (HWND w : windows)
    if (w) EnableWindow(w, TRUE);
  if (g_busyFocus && IsWindow(g_busyFocus)) SetFocus(g_busyFocus);
  g_busyFocus = nullptr;
}

int UI_SetTimer(int milliseconds) {
  if (g_uiTimerId) KillTimer(nullptr, g_uiTimerId);
  g_uiTimerId = 0;
  // Zero or a negative value only stops the timer and is returned as given; otherwise the answer
  // is SetTimer's id, 0 when that fails.
  if (milliseconds <= 0) return milliseconds;
  g_uiTimerId = SetTimer(nullptr, kUITimerId, static_cast<UINT>(milliseconds), g_uiTimerProc);
  return static_cast<int>(g_uiTimerId);
}
