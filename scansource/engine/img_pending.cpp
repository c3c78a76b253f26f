// Stand-ins for the display palettes until their module lands: no palette
// can be made, so the display keeps the one it has.
#include "img_pending.h"

HPALETTE Pvw_CreateCubePalette(void) { return nullptr; }
HPALETTE Pvw_CreateGrayPalette(void) { return nullptr; }
HPALETTE Pvw_CreateMonoPalette(void) { return nullptr; }
