#include "pending.h"

#include "tone_sets.h"

int Job_FitFrameToSource(int freePreview) { return 0; }

int UI_SetTimer(UINT ms) { return 0; }

// No localisation table is loaded: every text id reads the fall-back text.
const char* Loc_GetString(int id) { return "String not found!"; }

int Loc_MessageBox(HWND owner, int textId, int captionId, UINT flags) {
  return MessageBoxA(owner, Loc_GetString(textId), Loc_GetString(captionId), flags);
}

// No tone tables exist until they are allocated at open; nothing to build.
int Img_BuildLevelsTables(ToneTableSet* set, const int highlight[4], const int shadow[4], const int gamma[4],
                          int count) {
  return 0;
}

int Img_BuildOutputTables(int count, int enabled) { return 0; }

ToneTableSet g_toneSets[kToneSetCount];
