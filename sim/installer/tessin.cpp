// Tessin: the background screen and the dialogs of the runs.
#include <stdlib.h>
#include <string.h>

#include "entries.h"

using namespace installersim;

INSTALLERSIM_LIBRARY(Tessin)

namespace {
// The background object: its u32 at +28 is the background window.
unsigned char g_background[64];
}  // namespace

extern "C" {
// The value of "background.window" is read as decimal, and text that is not a number gives 0. It
// is stored as a u32 in the one static object, and that object's address is returned on every
// call.
void* SdBackGourndImage(InstallInfo info) {
  uint32_t window = (uint32_t)strtoul(Get("background.window").c_str(), nullptr, 10);
  memcpy(g_background + SDBACKGROUND_WINDOW_OFFSET, &window, sizeof window);
  LogCall("Tessin", "SdBackGourndImage", "", 0, info);
  return g_background;
}

void SdBackGourndScreenUpdateRect(InstallInfo info, RECT rect, int update) {
  std::string args =
      Num(rect.left) + "," + Num(rect.top) + "," + Num(rect.right) + "," + Num(rect.bottom) + "," + Num(update);
  LogCall("Tessin", "SdBackGourndScreenUpdateRect", args, 0, info);
}

int SdSetupType(InstallInfo info) { return AnswerCall("Tessin", "SdSetupType", 0, info); }

int SdLanguageAndComponent(InstallInfo* info) {
  // AnswerCall gets a copy of the info taken before ApplySelection runs, so it sees the selection
  // as the caller passed it. Only the caller's struct receives the configured selection.
  int answer = AnswerCall("Tessin", "SdLanguageAndComponent", 0, *info);
  ApplySelection("SdLanguageAndComponent", info);
  return answer;
}

int SdDeviceConnection(InstallInfo info, int beforeCopy) {
  // The value passed to AnswerCall depends on the flag: 2 when beforeCopy is nonzero, 5 when it is
  // zero.
  return AnswerCall("Tessin", "SdDeviceConnection", beforeCopy ? 2 : 5, info, Num(beforeCopy));
}

int SdFinish(InstallInfo info) { return AnswerCall("Tessin", "SdFinish", 0, info); }

// This dialog passes 9 to AnswerCall where the others pass 0.
int SdMaintenance(InstallInfo info) { return AnswerCall("Tessin", "SdMaintenance", 9, info); }

int SdMaintenanceComponent(InstallInfo* info) {
  int answer = AnswerCall("Tessin", "SdMaintenanceComponent", 0, *info);
  ApplySelection("SdMaintenanceComponent", info);
  return answer;
}
}
