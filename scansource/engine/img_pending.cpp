// Weak stand-ins for the display palettes until their definitions land: no
// palette can be made, so the display keeps the one it has. The palette
// module's own definitions take their place as soon as they are linked.
#include "pvw_palettes.h"

__attribute__((weak)) HPALETTE Pvw_CreateCubePalette(void) { return nullptr; }
__attribute__((weak)) HPALETTE Pvw_CreateGrayPalette(void) { return nullptr; }
__attribute__((weak)) HPALETTE Pvw_CreateMonoPalette(void) { return nullptr; }
