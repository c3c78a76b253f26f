// The per-job record, the job flags and the library's process-wide items.
#pragma once

#include "dev_mode.h"
#include "local_alloc.h"
#include "winhost/winsplp.h"

constexpr DWORD kJobSignature = 0x44525347;  // "GSRD"
constexpr DWORD kClosedSignature = 0xDEADF00D;
constexpr DWORD kPageTableEntries = 2000;
// The end entry needs a slot of its own, so a job records at most 1999 pages.
constexpr INT kMaxPages = static_cast<INT>(kPageTableEntries) - 1;
constexpr DWORD PRINT_BUF_SIZE = 8192;
constexpr DWORD kSpoolGatherSize = 16 * PRINT_BUF_SIZE;
#ifndef ERROR_DISK_FULL
#define ERROR_DISK_FULL 112L
#endif
#ifndef ERROR_INVALID_DATA
#define ERROR_INVALID_DATA 13L
#endif

// dwState
constexpr DWORD JS_STARTED = 0x1;
constexpr DWORD JS_ENDDOC = 0x2;
constexpr DWORD JS_ABORTED = 0x4;
// The job stream broke the driver's contract (a bad settings block, a short
// marker, more pages than the page table holds): every later write fails and
// nothing is replayed.
constexpr DWORD JS_FAILED = 0x8;

// dwFlags
constexpr DWORD JF_MANUALDUPLEX = 0x01;
constexpr DWORD JF_BOOKLET = 0x02;
constexpr DWORD JF_WMREMADE = 0x04;
constexpr DWORD JF_PAGEORDER = 0x08;
constexpr DWORD JF_COLLATE = 0x10;
constexpr DWORD JF_OHP = 0x20;
constexpr DWORD JF_SPOOLED = 0x40;

struct FileInfo {
  INT iTotalPage;
  DWORD dwCount;
  DWORD dwPage[kPageTableEntries];
};

struct SplJobData {
  DWORD dwSignature;
  HANDLE hPrinter;
  DWORD dwJobId;
  DWORD dwState;
  DWORD dwFlags;
  DWORD dwWrites;
  DWORD dwPagesStarted;
  // Incremented by every DrvSplEndPage call: page 1 is open while
  // dwPagesStarted is 1 and this is still 0.
  DWORD dwPagesEnded;
  FileInfo file_info;
  // Where the spool file stood at the last DrvSplEndPage, and how many pages
  // had started then: the end of the last page when no end marker says it.
  DWORD dwLastPageEnd;
  INT iPagesAtLastEnd;
  // Where the job's latest data write began in the spool file, and whether
  // an end marker came: a job that recorded neither a page nor the end has
  // its header end where its last write (the trailer) began.
  DWORD dwLastWriteAt;
  bool bEndMarkerSeen;
  WCHAR szTempDir[MAX_PATH];
  WCHAR szTempFile[MAX_PATH];
  HANDLE hTempFile;
  // Bytes appended to the spool file and not yet written to it: the job's
  // many small writes reach the file in pieces of up to kSpoolGatherSize,
  // which the system reads back and removes much faster. No buffer (it
  // could not be had) means every append is written at once.
  BYTE* pSpoolPending;
  DWORD cbSpoolPending;
  // Set by the end marker until the next page starts: the trailer's writes
  // go to the file at once, so that a failure is reported by the write that
  // met it.
  bool bWriteThrough;
  // Why the spool file could not be created: the last error of the job's
  // refused data writes.
  DWORD dwSpoolError;
  BYTE PrefixA[4];
  BYTE PrefixB[4];
  // The last error of the write that broke the contract (JS_FAILED); every
  // later write fails with it too.
  DWORD dwFailError;
};

inline bool HasFile(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

// ---- process-wide items (one job at a time uses them; jobs in one spooler
// process run one after the other, apart from the nested watermark job) ----
extern PrivateDevMode GlobalDevMode;
extern HMODULE hOverlay;
extern HANDLE hOvlyFile;
extern DWORD dwByteCountOfOverlay;
extern HANDLE hTextfile;
extern HANDLE hsavedTextfile;
extern DWORD dwTextfileCount;
extern WCHAR g_cMDJobName[MAX_PATH];
extern HMODULE hDll;
extern HINSTANCE hInst;

// ---- trace ----
// Debug output through OutputDebugStringW (printf-style, ASCII).
void KvTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Marks the job broken with a trace of the reason, and sets the last error
// (ERROR_INVALID_DATA unless another code says more) for the failing call.
// The reason is told in a box ("The print job stopped: <reason>."), unless
// the last error says it all by itself (`tell` false: a full disk).
void FailJob(SplJobData* pData, const char* reason, DWORD error = ERROR_INVALID_DATA, bool tell = true);
// A message box of the library: no caption. The caller's last error stays
// what it was.
int KvMessageBox(const char* text, UINT type);
