// Window effects of stored values (menu check marks, rulers, scroll bars,
// quick-adjust edits) and the few window calls the engine's front door makes
// (dialog-message routing, the focus window, the message pump). Every effect
// acts on handles of the UIHandleBlock and does nothing while they are null.
#pragma once

#include "winhost/win32.h"

void UIFx_MoveMenuCheck(int menuButton, int oldId, int newId);
void UIFx_ZoomChanged(int zoom);
void UIFx_JobCountChanged(int count);
void UIFx_RulersShown(int shown);
void UIFx_SendToRulers(UINT msg, WPARAM wParam, LPARAM lParam);
void UIFx_QuickEditShow(int index, const char* text);
// The part of the preview's client area that shows the scan bed (value 7014);
// empty while there is no preview window.
void UIFx_VisibleBed(RECT* out);
HWND UIFx_FocusWindow(void);
// Offers an application message to the scan window's dialog handling and, when
// taken, to its accelerators; non-zero when the window took it.
int UIFx_TakeDialogMessage(HWND mainWnd, HACCEL accel, void* msg);
// Dispatches every message waiting in the thread's queue.
void UIFx_PumpMessages(void);
