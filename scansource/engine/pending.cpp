#include "pending.h"

#include "tone_sets.h"

// No resolution table is loaded yet: no output resolution is known.
int Job_GetOutputResolution(const ScanJob* job) { return 0; }

int UI_GetOutputDpi(int* x, int* y, const ScanJob* job, int exact) {
  *x = 0;
  *y = 0;
  return 0;
}

// The scan modes that deliver one bit per sample.
int UI_IsLineArt(void) {
  const ScanJob* job = g_settings.currentJob;
  if (!job) return 0;
  switch (job->scanMode) {
    case 2084: case 2091: case 2092: case 2093: case 2094: case 2097: case 2098:
      return 1;
    default:
      return 0;
  }
}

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
