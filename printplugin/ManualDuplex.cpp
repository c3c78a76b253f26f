// The manual-duplex replay is not built yet: the job's spool file is printed
// as it was written.
#include "Features.h"
#include "ReplayPlan.h"

void DoManualDuplex(SplJobData* pData, HANDLE hPrinter, DWORD dwFlags) { PlaySpoolFileInOrder(pData, hPrinter); }
