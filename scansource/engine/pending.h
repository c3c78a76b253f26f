// Entries of engine modules that later work fills in (tone tables, frame
// fitting, the UI timer, localised message boxes).
// Until then each gives the answer of a source with nothing loaded.
#pragma once

#include "joblist.h"
#include "loc_table.h"
#include "records.h"
#include "unit_codes.h"
#include "winhost/win32.h"

int Job_FitFrameToSource(int freePreview);
int UI_SetTimer(UINT ms);
int Loc_MessageBox(HWND owner, int textId, int captionId, UINT flags);
