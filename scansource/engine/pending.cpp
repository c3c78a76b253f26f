#include "pending.h"

#include "tone_sets.h"

int Job_FitFrameToSource(int freePreview) { return 0; }

int UI_SetTimer(UINT ms) { return 0; }

int Loc_MessageBox(HWND owner, int textId, int captionId, UINT flags) {
  char text[256];
  char caption[129];
  if (textId == 10200 || !Loc_GetString(textId, text, sizeof text)) text[0] = '\0';
  if (captionId == 10200 || !Loc_GetString(captionId, caption, sizeof caption)) caption[0] = '\0';
  return MessageBoxA(owner, text, caption, flags);
}

// No tone tables exist until they are allocated at open; nothing to build.
int Img_BuildLevelsTables(ToneTableSet* set, const int highlight[4], const int shadow[4], const int gamma[4],
                          int count) {
  return 0;
}

int Img_BuildOutputTables(int count, int enabled) { return 0; }

ToneTableSet g_toneSets[kToneSetCount];
