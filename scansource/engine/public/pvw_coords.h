// The preview's three coordinate systems (the bed in 1/1200 inch, preview
// client pixels, prescan-image pixels) and the index tables of the
// 216-colour cube.
#pragma once

#include <stdint.h>

#include "winhost/win32.h"

// The preview's pixels per inch at 100 % zoom.
extern unsigned short g_viewDpi;

// Entry i of each table: (i / 51) x 36, x 6 and x 1, so that the red, green
// and blue entries of a colour add up to its index in the cube.
extern uint8_t g_cubeIndexRed[256];
extern uint8_t g_cubeIndexGreen[256];
extern uint8_t g_cubeIndexBlue[256];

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
