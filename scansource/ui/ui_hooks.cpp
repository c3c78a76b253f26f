// The window's side of the hooks. The refresh of the controls, the frame
// readouts, the preview and the command dispatcher are not built yet; until
// they are, each hook returns at once.
#include "ui_hooks.h"

int JobList_Refresh(int what) { return 0; }

void UI_RefreshControls(void) {}

void UI_UpdateFrameSizeText(void) {}

void Pvw_Invalidate(int rebuild, int erase) {}

int UI_OnCommand(int id) { return 1; }
