// Quiven: the test page.
#include "entries.h"

using namespace installersim;

INSTALLERSIM_LIBRARY(Quiven)

extern "C" int SdTeatPagePrinting(InstallInfo info, int deviceConnected) {
  return AnswerCall("Quiven", "SdTeatPagePrinting", 0, info, Num(deviceConnected));
}
