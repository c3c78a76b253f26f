// State that only the value store and the engine's modules read and write:
// the orientation, the source last applied, the setting file's name, the
// display palette and the ruler width. The window reaches them through their
// value ids and UIValue_GetOrientation, never by name.
#pragma once

#include "winhost/win32.h"

extern int g_rotation;
extern int g_flipHorizontal;
extern int g_flipVertical;
extern int g_lastSource;
extern char g_settingsFileName[MAX_PATH];
extern HPALETTE g_displayPalette;
extern int g_rulerWidth;
