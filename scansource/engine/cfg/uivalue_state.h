// The value store's own state, owned by the settings module (cfg/): the
// user's preferences, the orientation, the source last applied, the setting
// file's name, the display palette and the ruler width. Only the store and the engine's
// modules read and write it; the window reaches it through value ids and
// UIValue_GetOrientation, never by name.
#pragma once

#include "command_ids.h"
#include "records.h"
#include "winhost/win32.h"

// The user's preferences (values 7300-7314 and 7223).
extern Preferences g_prefs;

struct StoreState {
  // The rotation state (0-3) and the two mirrors (0/1) the window's
  // rotation commands and flip toggles set; saved as nSRotate,
  // nFlipHorizontal and nFlipVertical.
  int rotation = 0;
  int flipHorizontal = 0;
  int flipVertical = 0;
  int lastSource = SRC_REFLECTIVE;       // the source value 7210 last applied
  char settingsFileName[MAX_PATH] = {};  // the setting file last loaded or saved
  HPALETTE displayPalette = nullptr;     // value 7009
  int rulerWidth = 0;                    // value 7005, in pixels
};
extern StoreState g_store;

// The handles of other modules that the store hands out (values 7007, 7430,
// 7008 and 7020), and the flag the window sets through
// UIValue_SetApplyRotation.
extern int g_applyRotation;
extern HGLOBAL g_previewDib;
extern HGLOBAL g_previewDibByMode[2];
extern HGLOBAL g_workBlock;
extern int g_modelType;
