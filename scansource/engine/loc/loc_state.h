// The localisation table's own state: the key index built at load, the
// table of texts by id and the UI font's description. Only the localisation
// module and the engine's front door read and write it; the window reads
// texts and the font through loc_table.h.
#pragma once

#include "loc_table.h"
#include "winhost/win32.h"

struct LocKeyIndex {
  int32_t id;
  char name[40];
};

struct LocString {
  HGLOBAL selfHandle;
  int32_t id;
  int32_t length;
  char* text;
  LocString* next;
};

enum { kLocBuckets = 100, kLocKeyCount = 770 };

// The text ids the localisation file may define, ending with -1: the key-id
// list that the data source hands to Loc_LoadFile.
extern const int g_locKeyIds[kLocKeyCount + 1];

extern LocString** g_locBuckets;
extern int g_locBucketCount;

// The UI font, built from the localisation file at load, freed with it.
extern LOGFONTA g_uiLogFont;
extern int g_uiPointSize;
extern HFONT g_uiFont;
