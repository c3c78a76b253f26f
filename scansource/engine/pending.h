// Entries of engine modules that later work fills in (output resolution and
// scan codes, tone tables, frame fitting, the UI timer, localised texts).
// Until then each gives the answer of a source with nothing loaded.
#pragma once

#include "records.h"
#include "winhost/win32.h"

int Job_GetOutputResolution(const ScanJob* job);
int UI_GetOutputDpi(int* x, int* y, const ScanJob* job, int exact);
int UI_IsLineArt(void);
int Job_FitFrameToSource(int freePreview);
int UI_SetTimer(UINT ms);
const char* Loc_GetString(int id);
int Loc_MessageBox(HWND owner, int textId, int captionId, UINT flags);
