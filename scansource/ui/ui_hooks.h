// The scan window's entry points that the engine calls to keep the window in
// step with the settings. Each does nothing while no scan window exists.
#pragma once

#include "winhost/win32.h"

int JobList_Refresh(int what);
void UI_RefreshControls(void);
void UI_UpdateFrameSizeText(void);
void Pvw_Invalidate(int rebuild, int erase);
int UI_OnCommand(int id);
