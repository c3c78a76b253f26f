// Quiven: the test page.
#include "Entries.h"

using namespace installersim;

INSTALLERSIM_LIBRARY(Quiven)

extern "C" int SdTeatPagePrinting(InstallInfo info, int deviceConnected) {
  // Takes the scripted answer, or 0 when none is queued, and logs it with deviceConnected.
  int answer = Answer("SdTeatPagePrinting", 0);
  LogCall("Quiven", "SdTeatPagePrinting", Num(deviceConnected), answer, info);
  return answer;
}
