// Stand-ins for the parts of the scan window that are not built yet; each
// entry does the least its callers need.
#include "ui_pending.h"

#include <stdio.h>


#define PENDING __attribute__((weak))

// Missing: the tabbed-dialog class.
PENDING int Tab_Register(HINSTANCE, int, int) { return 1; }

namespace {
int NotBuilt(const char* name) {
  char text[96];
  snprintf(text, sizeof text, "%s: not available yet\n", name);
  OutputDebugStringA(text);
  return 0;
}
}  // namespace

// Missing: the enhancement dialog and the automatic adjustment.
PENDING int Enh_ShowDialog(int) { return NotBuilt("Enh_ShowDialog"); }
PENDING int Enh_StartAutoAdjust(const RECT*) { return NotBuilt("Enh_StartAutoAdjust"); }
PENDING int Enh_AutoAdjustFromPrescan(const RECT*) { return NotBuilt("Enh_AutoAdjustFromPrescan"); }
