// The job-list hooks and the Save As dialog of a job. No job-list window is
// ever created: every hook does only the part that needs no window.
#pragma once

#include "window_seam.h"
#include "winhost/win32.h"

void JobList_Destroy(void);
int JobList_ShowInfoDialog(void);
INT_PTR JobList_ShowJpegOptionDialog(HWND owner);
// Sets the current job's output file type, name and directory: the result
// of the file dialog (0 cancelled).
int JobList_SaveAsDialog(HWND owner, ScanJob* job);
LRESULT CALLBACK JobList_WndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The Save As dialog's hook: the file type chosen changes the name's extension.
UINT_PTR CALLBACK JobList_SaveAsHook(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
