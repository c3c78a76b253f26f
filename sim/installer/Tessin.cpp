// Tessin: the background screen and the dialogs of the runs.
#include <stdlib.h>
#include <string.h>

#include "Entries.h"

using namespace installersim;

INSTALLERSIM_LIBRARY(Tessin)

namespace {
// The background object: its u32 at +28 is the background window.
unsigned char g_background[64];
}

extern "C" {
// Parses background.window as decimal into the window field and hands out the same static object
// on every call, so a later call overwrites what earlier callers hold.
void* SdBackGourndImage(InstallInfo info) {
  uint32_t window = (uint32_t)strtoul(Get("background.window").c_str(), nullptr, 10);
  // memcpy stores the u32 at SDBACKGROUND_WINDOW_OFFSET in host byte order without needing
  // alignment.
  memcpy(g_background + SDBACKGROUND_WINDOW_OFFSET, &window, sizeof window);
  LogCall("Tessin", "SdBackGourndImage", "", 0, info);
  return g_background;
}

// Only logs the rectangle and the flag; it answers nothing, so the logged answer is 0.
void SdBackGourndScreenUpdateRect(InstallInfo info, RECT rect, int update) {
  std::string args = Num(rect.left) + "," + Num(rect.top) + "," + Num(rect.right) + "," + Num(rect.bottom) + "," +
                     Num(update);
  LogCall("Tessin", "SdBackGourndScreenUpdateRect", args, 0, info);
}

int SdSetupType(InstallInfo info) {
  int answer = Answer("SdSetupType", 0);
  LogCall("Tessin", "SdSetupType", "", answer, info);
  return answer;
}

// The record is logged as received, and only then does select.<entry> change the caller's copy, so
// the log shows the selection that was in place before the call.
int SdLanguageAndComponent(InstallInfo* info) {
  int answer = Answer("SdLanguageAndComponent", 0);
  LogCall("Tessin", "SdLanguageAndComponent", "", answer, *info);
  ApplySelection("SdLanguageAndComponent", info);
  return answer;
}

int SdDeviceConnection(InstallInfo info, int beforeCopy) {
  // The default depends on the phase: 2 when beforeCopy is set, 5 otherwise.
  int answer = Answer("SdDeviceConnection", beforeCopy ? 2 : 5);
  LogCall("Tessin", "SdDeviceConnection", Num(beforeCopy), answer, info);
  return answer;
}

int SdFinish(InstallInfo info) {
  int answer = Answer("SdFinish", 0);
  LogCall("Tessin", "SdFinish", "", answer, info);
  return answer;
}

int SdMaintenance(InstallInfo info) {
  // With no scripted answer, maintenance defaults to 9.
  int answer = Answer("SdMaintenance", 9);
  LogCall("Tessin", "SdMaintenance", "", answer, info);
  return answer;
}

int SdMaintenanceComponent(InstallInfo* info) {
  int answer = Answer("SdMaintenanceComponent", 0);
  LogCall("Tessin", "SdMaintenanceComponent", "", answer, *info);
  ApplySelection("SdMaintenanceComponent", info);
  return answer;
}
}
