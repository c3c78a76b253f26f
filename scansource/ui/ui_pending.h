// Entries of the scan window that other modules of it provide and that are
// not built yet; ui_pending.cpp stands in for each until the real one lands.
#pragma once

#include <string>
#include <vector>

#include "records.h"
#include "winhost/win32.h"

// Window procedures of the main window, the preview and its container, the
// job list, the rulers, the magnifier and the tool tip.
LRESULT CALLBACK UI_MainWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK Pvw_WndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK Pvw_ContainerWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK JobList_WndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK Rul_XWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK Rul_YWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK Pvw_MicroWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK UI_HelpWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

int Tab_Register(HINSTANCE instance, int a, int b);
void CALLBACK UI_TimerProc(HWND wnd, UINT msg, UINT_PTR id, DWORD time);
// Starts the tool tip for a window, or stops it when the window is null.
void UI_TrackHelpTip(HWND wnd);
int Dlg_IsScaleWithinLimit(ScanJob* job, int scaleX, int scaleY);
int UI_AppendResolutionItems(HINSTANCE instance, HMENU menu, HMENU popup, int limit);
void UI_UpdateLensResolutionItems(void);
void JobList_Destroy(void);

// The about window while it is open.
extern HWND g_aboutWnd;

// Every UI_DoAction call the stand-in received, as "type,kind".
extern std::vector<std::string> g_uiActions;
