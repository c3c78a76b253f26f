// The transfer watchdog, the busy state of the scan window and its UI timer,
// all on thread timers of the application's thread.
#pragma once

#include "winhost/win32.h"

enum { kWatchdogTimerId = 399, kWatchdogPeriod = 300, kWatchdogLimit = 12000, kUITimerId = 388 };

void Xfer_SetWatchdog(int on);
void CALLBACK Xfer_WatchdogProc(HWND window, UINT message, UINT_PTR id, DWORD time);

// The busy state, g_uiBusy (window_seam.h).
void UI_SetBusy(int busy);

// (Re)starts the UI timer on the procedure the front door gave it at enable;
// 0 or less only stops it. Answers the timer's id, or `milliseconds` when
// stopped.
int UI_SetTimer(int milliseconds);
