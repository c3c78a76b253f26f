// The scan window's small dialogs, its about window, help and the tool tip.
#pragma once

#include "window_seam.h"
#include "winhost/win32.h"

int Dlg_ShowCustomDpi(void);
int Dlg_ShowCustomUnit(void);
int Dlg_ShowScannerInfo(void);
int Dlg_ShowNewFrame(void);
// Asks for the name under which Save As keeps the settings in `slot`: 1 with
// the name (trimmed, not empty, shown by no other slot) in `name`, 0 cancelled.
int Dlg_ShowSaveSetting(int slot, char* name, int size);
// The highest custom resolution for unit 2206 (dpi) or 2207 (lpi).
int Dlg_CustomDpiLimit(int unit);
int Dlg_ShowScale(void);
int Dlg_IsScaleWithinLimit(ScanJob* job, double scaleX, double scaleY);

// What every dialog of the window shares: centred on the work area, its
// localised title, statics and buttons on the light-grey background (true
// when the message was such a colour request), and the main window as owner.
void Dlg_CentreOnWorkArea(HWND dialog);
void Dlg_SetTitle(HWND dialog, int textId);
bool Dlg_GreyBackground(UINT msg, WPARAM wParam, INT_PTR* result);
HWND Dlg_Owner(void);

// The option dialogs: monitor gamma, preferences, preview size, rotation.
int Dlg_ShowMonitorGamma(void);
int Dlg_ShowPreference(void);
int Dlg_ShowCustomPreview(void);
int Dlg_ShowRotateFlip(void);
int Dlg_SetPreviewSize(int command);
int Dlg_GammaMidLevel(int a, int b, double gamma);

int UI_ShowAbout(HWND owner);
int UI_ShowHelp(HWND control, int reserved, int context);
int UI_GetHelpText(HWND control, char* buffer);
// Starts the tool tip for the window under the mouse, or stops it when the
// window is null.
void UI_TrackHelpTip(HWND wnd);
LRESULT CALLBACK UI_HelpWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

float Dlg_ClampScalePercent(int r, float percent);
