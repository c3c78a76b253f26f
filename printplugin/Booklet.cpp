// The booklet replays are not built yet: a booklet job's spool file is
// printed as it was written, and its booklet block is consumed.
#include "Features.h"
#include "ReplayPlan.h"

BookletInfo booklet_info = {nullptr, 0};

BOOL InitBooklet(SplJobData* pData, const BYTE* block, DWORD size) { return TRUE; }

void DoBooklet(SplJobData* pData, HANDLE hPrinter, DWORD dwFlags) { PlaySpoolFileInOrder(pData, hPrinter); }

void Hardware_DoBooklet(SplJobData* pData, HANDLE hPrinter, DWORD dwFlags) { PlaySpoolFileInOrder(pData, hPrinter); }
