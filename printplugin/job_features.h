// The job features whose work lies outside the capture and the page-order
// replays: watermark, overlay, booklet and manual duplex. The write dispatch
// and the end of document call them at the points the job stream sets.
#pragma once

#include "local_alloc.h"
#include "spl_job.h"

// ---- watermark ----
// Renders the watermark file of the orientation of `copy` (a copy of the
// settings block, which the call changes) by a nested job on a printer DC of
// the printer; false after a message box.
BOOL MakeWatermarkData(PrivateDevMode* copy, HANDLE hPrinter);
// Renders the watermark file of the stored block's orientation, keeping the
// stored block; a failure is shown and the job goes on.
void RenderWatermark(SplJobData* pData);
// A repeated settings block with another orientation (the write is swallowed).
void OnOrientationChange(SplJobData* pData, const BYTE* block);
// The watermark marker on the direct path and on the spool path. Every
// failure (a watermark file missing, unreadable or not a page body, no
// memory for it, a failed write) has had its box and fails the marker write.
BOOL InsertWatermarkDirect(SplJobData* pData);
BOOL AppendWatermarkToSpool(SplJobData* pData);
// What goes before the watermark file's bytes (PushGS, SetClipToPage, the
// raster operation 252) and after them (PopGS).
constexpr BYTE kWatermarkOpen[] = {0x61, 0x69, 0xC0, 0xFC, 0xF8, 0x2C, 0x7B};
constexpr BYTE kPopGS = 0x60;
// The watermark file of the stored orientation in a block of its own, read
// whole and checked as a page body; null after the box of what failed.
LocalBlock LoadWatermark(DWORD& size);
// The watermark insertion of the spool path and of a new overlay, handed
// piece by piece to `put(bytes, count)`: kWatermarkOpen, the watermark
// file, PopGS.
enum class WatermarkInsertion { kDone, kNoWatermark, kPutFailed };
template <class Put>
WatermarkInsertion PutWatermark(Put put) {
  DWORD size = 0;
  LocalBlock block = LoadWatermark(size);
  if (!block) return WatermarkInsertion::kNoWatermark;
  const bool ok = put(kWatermarkOpen, DWORD{sizeof kWatermarkOpen}) && put(block.get(), size) && put(&kPopGS, DWORD{1});
  return ok ? WatermarkInsertion::kDone : WatermarkInsertion::kPutFailed;
}
// One-byte PushGS and PopGS writes.
BOOL UMPD_XLFN_PushGraphicStates(HANDLE hPrinter);
BOOL UMPD_XLFN_PopGraphicStates(HANDLE hPrinter);
// The watermark file to the printer in one write; false after a box.
BOOL PrintWatermark(HANDLE hPrinter);
// The watermark file of the stored orientation: mode 0 its size into *size,
// mode 1 its bytes into dest (which holds *size bytes).
BOOL ReadWatermarkData(LPBYTE dest, LPDWORD size, int mode);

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
BOOL PrintOverlay(HANDLE hPrinter);
// Where an overlay of that name lives: inside the driver's overlay folder
// (`folder`, ending in a backslash). False for a name that would leave it.
bool OverlayPathInFolder(const KvWString& folder, const KvWString& name, KvWString& path);

// ---- booklet and manual duplex ----
constexpr DWORD kSnippetBytes = 31;
struct Snippet {
  BYTE length;
  BYTE data[kSnippetBytes];
};
// The snippet slots of booklet_info, in the order they are stored.
enum SnippetSlot {
  kAltBeginPage,
  kBeginPage,
  kEndPage,
  kSetPageOrigin0,  // then 1, 2, 3
  kSetPageRotation1 = kSetPageOrigin0 + 4,
  kSetPageRotation2,
  kSetPageScale,
  kSetClipMode,
  kBorderData,
  kExecStream1,
  kExecStream2,
  kSnippetSlots,
};
struct BookletInfo {
  Snippet slot[kSnippetSlots];
  BYTE RotationSelector;
  BYTE* OrientTable;  // one orientation byte per page (LocalAlloc)
  DWORD OrientCapacity;
};
extern BookletInfo booklet_info;
// The booklet block (1B F0 10 00 and its items) on the spool path; FALSE
// (and the job failed) for a block whose items do not fit it or their slots.
BOOL InitBooklet(SplJobData* pData, const BYTE* block, DWORD size);
// The booklet replays release the orientation table; a booklet job that is
// not replayed releases it at its end of document.
void ReleaseOrientTable();
void DoBooklet(SplJobData* pData, HANDLE hPrinter, DWORD dwFlags);
void Hardware_DoBooklet(SplJobData* pData, HANDLE hPrinter, DWORD dwFlags);
void DoManualDuplex(SplJobData* pData, HANDLE hPrinter, DWORD dwFlags);
// Mode 1 ends the job's spooler document (keeping its name), mode 0 starts
// the next one under that name.
BOOL NotifySpooler(HANDLE hPrinter, int mode, DWORD jobId);
void ShowManualDuplexMsg(int unused, HANDLE hPrinter);
void PrintInstructionPage(HANDLE hPrinter);
