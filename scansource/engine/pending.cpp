#include "pending.h"

int Job_FitFrameToSource(int freePreview) { return 0; }

int UI_SetTimer(UINT ms) { return 0; }

int Loc_MessageBox(HWND owner, int textId, int captionId, UINT flags) {
  char text[256];
  char caption[129];
  if (textId == 10200 || !Loc_GetString(textId, text, sizeof text)) text[0] = '\0';
  if (captionId == 10200 || !Loc_GetString(captionId, caption, sizeof caption)) caption[0] = '\0';
  return MessageBoxA(owner, text, caption, flags);
}
