// The scan window's small dialogs, its about window, help and the tool tip.
#pragma once

#include "records.h"
#include "winhost/win32.h"

int Dlg_ShowCustomDpi(void);
int Dlg_ShowCustomUnit(void);
int Dlg_ShowScannerInfo(void);
int Dlg_ShowNewFrame(void);
// The highest custom resolution for unit 2206 (dpi) or 2207 (lpi).
int Dlg_CustomDpiLimit(int unit);
int Dlg_ShowScale(void);
int Dlg_IsScaleWithinLimit(ScanJob* job, int scaleX, int scaleY);

int UI_ShowAbout(HWND owner);
int UI_ShowHelp(HWND control, int reserved, int context);
int UI_GetHelpText(HWND control, char* buffer);
// Starts the tool tip for the window under the mouse, or stops it when the
// window is null.
void UI_TrackHelpTip(HWND wnd);
LRESULT CALLBACK UI_HelpWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The about window while it is open.
extern HWND g_aboutWnd;
float Dlg_ClampScalePercent(int r, float percent);
