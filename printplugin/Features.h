// The job features whose work lies outside the capture and the page-order
// replays: watermark, overlay, booklet and manual duplex. The write dispatch
// and the end of document call them at the points the job stream sets.
#pragma once

#include "SplJob.h"

// ---- watermark ----
// Renders the watermark file of the job's orientation at the first write.
BOOL MakeWatermarkData(SplJobData* pData);
// A repeated settings block with another orientation (the write is swallowed).
void OnOrientationChange(SplJobData* pData, const BYTE* block);
// The watermark marker on the direct path and on the spool path.
BOOL InsertWatermarkDirect(SplJobData* pData);
BOOL AppendWatermarkToSpool(SplJobData* pData);

// ---- overlay ----
enum class OverlayOutcome {
  kGoOn,       // nothing changed: the write goes on
  kCreated,    // an overlay file is being created: no spool set-up
  kTurnedOff,  // an answer or a refusal turned the overlay off: the write fails
  kFailed,     // a conversion or file failure: the write fails at once
};
OverlayOutcome OverlayCreationSetup(SplJobData* pData);
OverlayOutcome OverlayPrintQuestion(SplJobData* pData);
// A data write of a job that creates an overlay.
BOOL WriteToOverlayFile(SplJobData* pData, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
BOOL InsertOverlayDirect(SplJobData* pData);
BOOL AppendOverlayToSpool(SplJobData* pData);
void CloseOverlayFile();

// ---- booklet and manual duplex ----
struct BookletInfo {
  BYTE* OrientTable;   // one orientation byte per page (LocalAlloc)
  DWORD OrientCapacity;
};
extern BookletInfo booklet_info;
// The booklet block (1B F0 10 00 and its items) on the spool path.
BOOL InitBooklet(SplJobData* pData, const BYTE* block, DWORD size);
void DoBooklet(SplJobData* pData, HANDLE hPrinter, DWORD dwFlags);
void Hardware_DoBooklet(SplJobData* pData, HANDLE hPrinter, DWORD dwFlags);
void DoManualDuplex(SplJobData* pData, HANDLE hPrinter, DWORD dwFlags);
