// The scan window's entries that the engine calls, and which the window
// implements: keeping the window in step with the settings (each does nothing
// while no scan window exists), the window effects of stored values, the few
// window calls of the engine's front door, and building and taking down the
// window. Tests put recording versions of the first two groups in their place.
#pragma once

#include "winhost/win32.h"

int JobList_Refresh(int what);
void UI_RefreshControls(void);
void UI_UpdateFrameSizeText(void);
void Pvw_Invalidate(int rebuild, int erase);
int UI_OnCommand(int id);

// Window effects of stored values (menu check marks, rulers, scroll bars,
// quick-adjust edits) and the front door's window calls (dialog-message
// routing, the focus window, the message pump). Every effect acts on handles
// of the UIHandleBlock and does nothing while they are null.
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

// The window's state that the engine reads. The preview's pixels per inch at
// 100 % zoom, which the preview's coordinates convert by.
extern unsigned short g_viewDpi;
// Set by the preview while the new-frame tool is creating a job.
extern int g_pvwCreatingJob;

// A control's action (type and kind of its window longs 8 and 12): 1 when
// handled, 0 for a type or kind without one. In the hooks library, so that
// the controls' own tests can record what the controls report.
int UI_DoAction(int type, int kind, HWND control);
// Rewrites the quick-adjust edit beside a slider from the slider's value.
int UI_UpdateQuickEdit(HWND slider);
// Scroll ranges for the preview at `pixelsPerInch`; returns 0.
void Pvw_SetScrollRanges(HWND wnd, int pixelsPerInch, int rulersShown);

// The job-list window, or null when it is not open; the scan window creates
// none, so it stays null.
extern HWND g_jobListWnd;
// Opens the job-list window (when it is not open).
int JobList_Open(void);
HWND JobList_Window(void);

// Building the window at the first enable and taking it down at close.
struct UIHandleBlock;
int UI_RegisterClasses(HINSTANCE instance);
int UI_UnregisterClasses(HINSTANCE instance);
int UI_CreateWindows(HINSTANCE instance, UIHandleBlock* block);
int UI_Destroy(void);
void CALLBACK UI_TimerProc(HWND wnd, UINT msg, UINT_PTR id, DWORD time);
// The about window while it is shown; a click on it closes it.
extern HWND g_aboutWnd;
// The tabbed-dialog control's registration (tabdialog.h).
int Tab_Register(HINSTANCE instance, int a, int b);
