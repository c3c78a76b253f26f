// The preview's three coordinate systems (the bed in 1/1200 inch, preview
// client pixels, prescan-image pixels) and the index tables of the
// 216-colour cube.
#pragma once

#include <stdint.h>

#include "winhost/win32.h"

// The view's resolution, g_viewDpi, is the window's (window_hooks.h); the
// cube's index tables are declared in window_seam.h.
void Pvw_BuildCubeIndexTables(void);

// The horizontal resolution of a packed DIB in dpi; 0 for a null or
// unlockable block.
int Dib_GetDpi(HGLOBAL dib);

void Pvw_ScannerToClient(POINT* p);
void Pvw_ClientToScanner(POINT* p);
void Pvw_DibToScanner(POINT* p);
void Pvw_ScannerToDib(POINT* p);
void Pvw_ClientToDib(POINT* p);
void Pvw_DibToClient(POINT* p);
