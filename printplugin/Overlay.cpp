// Overlay creation and printing with an overlay are not built yet: a job in
// creation mode sends nothing to the printer, and the overlay markers are
// consumed without inserting anything.
#include "Features.h"

OverlayOutcome OverlayCreationSetup(SplJobData* pData) { return OverlayOutcome::kGoOn; }

OverlayOutcome OverlayPrintQuestion(SplJobData* pData) { return OverlayOutcome::kGoOn; }

BOOL WriteToOverlayFile(SplJobData* pData, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  *pcWritten = cbBuf;
  return TRUE;
}

BOOL InsertOverlayDirect(SplJobData* pData) { return TRUE; }

BOOL AppendOverlayToSpool(SplJobData* pData) { return TRUE; }

void CloseOverlayFile() {}
