// The transfer watchdog, the busy state of the scan window and its UI timer,
// all on thread timers of the application's thread.
#pragma once

#include "winhost/win32.h"

enum { kWatchdogTimerId = 399, kWatchdogPeriod = 300, kWatchdogLimit = 12000, kUITimerId = 388 };

void Xfer_SetWatchdog(int on);
void CALLBACK Xfer_WatchdogProc(HWND window, UINT message, UINT_PTR id, DWORD time);
// The procedure the watchdog runs on, null while it is stopped.
extern TIMERPROC g_watchdogProc;

extern int g_uiBusy;
void UI_SetBusy(int busy);

extern UINT_PTR g_uiTimerId;
extern TIMERPROC g_uiTimerProc;
int UI_SetTimer(int milliseconds);
