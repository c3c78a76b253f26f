// The window's side of the hooks. Only the scan window's own code creates its
// windows; until it is built here there is nothing to refresh, and every hook
// returns at once.
#include "ui_hooks.h"

int JobList_Refresh(int what) { return 0; }

void UI_RefreshControls(void) {}

void UI_UpdateFrameSizeText(void) {}

void Pvw_Invalidate(int rebuild, int erase) {}

int UI_OnCommand(int id) { return 1; }
