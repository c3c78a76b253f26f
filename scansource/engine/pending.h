// Entries of other modules that the helpers call and that have not landed
// yet: window calls the layer does not offer so far, and the scan window's
// and the image module's own entries. pending.cpp stands in for each with
// the answer of a source without a scan window; each goes when the real one
// exists.
#pragma once

#include "job_readouts.h"
#include "joblist.h"
#include "loc_table.h"
#include "records.h"
#include "unit_codes.h"
#include "util_timers.h"
#include "winhost/win32.h"

// Window calls: repaint a part of a window, a scroll bar's position (0 to 1
// is SB_HORZ, SB_VERT), greying an item of a menu button's menu.
void Win_InvalidateRect(HWND window, const RECT* rect, BOOL erase);
int Win_GetScrollPos(HWND window, int bar);
void Win_EnableMenuButtonItem(int menuButton, int itemId, BOOL enable);

// The scan window's preview and quick-adjust edits.
void Pvw_SetScrollRanges(HWND preview, int pixelsPerInch, int rulersShown);
int UI_UpdateQuickEdit(HWND slider);

// The preview image.
void Dib_FreePreview(HGLOBAL* handle);
