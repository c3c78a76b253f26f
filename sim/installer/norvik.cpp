// Norvik: the auto-run dialog, which stands in for the setup-type or the
// maintenance dialog.
#include "entries.h"

using namespace installersim;

INSTALLERSIM_LIBRARY(Norvik)

extern "C" int SdAutoRunDlg(InstallInfo info, int maintenance) {
  return AnswerCall("Norvik", "SdAutoRunDlg", maintenance ? 9 : 0, info, Num(maintenance));
}
