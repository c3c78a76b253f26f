// The Open and Save As dialogs for user setting files. The common file
// dialogs are not part of the window layer yet, so both answer as a
// cancelled dialog does: nothing is loaded or saved and 0 is returned.
#include "cfg_settings.h"

int Cfg_LoadDialog(void) { return 0; }

int Cfg_SaveAsDialog(ScanSettings*) { return 0; }
