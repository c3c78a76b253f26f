// Entries of the display-palette module that the tone module calls, declared
// here until that module's own header carries them; img_pending.cpp stands
// in for them until they land.
#pragma once

#include "winhost/win32.h"

HPALETTE Pvw_CreateCubePalette(void);
HPALETTE Pvw_CreateGrayPalette(void);
HPALETTE Pvw_CreateMonoPalette(void);
