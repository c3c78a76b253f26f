// Entries of the scan window (scansource/ui) that the engine's helpers call.
#pragma once

#include "job_readouts.h"
#include "joblist.h"
#include "loc_table.h"
#include "records.h"
#include "unit_codes.h"
#include "util_timers.h"
#include "win_helpers.h"
#include "dib_file.h"
#include "winhost/win32.h"

// The preview's scroll ranges for a view resolution and the rulers' margin.
void Pvw_SetScrollRanges(HWND preview, int pixelsPerInch, int rulersShown);
// Rewrites the quick-adjust edit beside a slider from the slider's value.
int UI_UpdateQuickEdit(HWND slider);

// The job-list window; the scan window creates none, so it stays null.
extern HWND g_jobListWnd;
