// Stand-ins for the display palettes until their module lands: no palette
// can be made, so the display keeps the one it has. Weak, so that the
// module's own definitions take their place as soon as they are linked.
#include "img_pending.h"

__attribute__((weak)) HPALETTE Pvw_CreateCubePalette(void) { return nullptr; }
__attribute__((weak)) HPALETTE Pvw_CreateGrayPalette(void) { return nullptr; }
__attribute__((weak)) HPALETTE Pvw_CreateMonoPalette(void) { return nullptr; }
