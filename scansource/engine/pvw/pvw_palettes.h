// The logical palettes the preview paints with on palette displays, and the
// 3-3-2 palette that 8-bit palette transfers deliver to the application.
#pragma once

#include "winhost/win32.h"

// Filled at open by Pvw_BuildCubeIndexTables; what DAT_PALETTE8 reports.
extern RGBQUAD g_transferPalette[256];

int Img_Fill332Palette(RGBQUAD* table);
HPALETTE Pvw_CreateCubePalette(void);
HPALETTE Pvw_CreateGrayPalette(void);
HPALETTE Pvw_CreateMonoPalette(void);
