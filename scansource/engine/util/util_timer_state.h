// The timers' own state: the watchdog's procedure and the UI timer's id and
// procedure. Only the timers and the engine's front door, which gives the UI
// timer the window's procedure at enable, read and write it.
#pragma once

#include "winhost/win32.h"

// The procedure the watchdog runs on, null while it is stopped.
extern TIMERPROC g_watchdogProc;

extern UINT_PTR g_uiTimerId;
extern TIMERPROC g_uiTimerProc;
