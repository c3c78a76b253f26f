// The spool file of a job that is replayed at end of document, its page
// table, the per-page orientation table and the range sender.
#pragma once

#include "spl_job.h"

BOOL InitFileOperation(SplJobData* pData);
// Removes the spool files (KDX<n>.TMP in the temporary folder) that no
// running job holds open: those of jobs whose process was killed.
void ReclaimSpoolFiles();
BOOL WriteToFile(SplJobData* pData, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
void CheckOrientationArray(SplJobData* pData);
// At the end of the document, before a replay reads the page table: a job
// that recorded no page and no end marker gets its header's end.
void EndPageTable(SplJobData* pData);
// Bytes the library itself puts into the spool file (counted in the page table).
BOOL AppendToSpoolFile(SplJobData* pData, const void* bytes, DWORD count);
// Writes what the appends gathered to the spool file: before the file is
// measured, positioned or read, and before it is closed. FALSE (the job
// failed with the system's error) when the file could not take it.
BOOL FlushSpoolFile(SplJobData* pData);
// Flushes and lets the gathering buffer go (at the end of the job).
void ReleaseSpoolBuffer(SplJobData* pData);
// Sends `count` bytes from the spool file's current position to the printer
// in pieces of at most PRINT_BUF_SIZE bytes, read `bufferSize` bytes at a
// time through `buffer`.
void SendPageData(SplJobData* pData, HANDLE hPrinter, LPBYTE buffer, DWORD bufferSize, DWORD count);

// The page table describes the spool file: at most 1999 pages, every page
// inside the file, in order, and the file as long as the bytes counted.
bool PageTableCoversFile(const FileInfo& info, DWORD fileSize);
