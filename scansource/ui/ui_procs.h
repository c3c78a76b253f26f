// The window procedures of the preview, its container, the rulers and the
// magnifier, the preview's painter, and the tabbed-dialog class.
#pragma once

#include "ui_actions.h"
#include "ui_dialogs.h"
#include "ui_joblist.h"
#include "window_seam.h"
#include "winhost/win32.h"

LRESULT CALLBACK UI_MainWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK Pvw_WndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK Pvw_ContainerWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK Rul_XWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK Rul_YWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK Pvw_MicroWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Paints the part `source` of the prescan image `dib`, scaled to
// `pixelsPerInch`, into `destination` of the device context.
void Pvw_PaintImage(HDC dc, HGLOBAL dib, int pixelsPerInch, const RECT* source, const RECT* destination);
