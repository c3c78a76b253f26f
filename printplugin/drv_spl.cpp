// The seven spool-side entry points and the per-job record.
#include <cstdarg>
#include <cstdio>
#include <iterator>

#include "driver_env.h"
#include "job_features.h"
#include "local_alloc.h"
#include "port_contention.h"
#include "replay_plan.h"
#include "spool_file.h"
#include "text_out.h"
#include "write_dispatch.h"

PrivateDevMode GlobalDevMode;
HMODULE hOverlay = nullptr;
HANDLE hOvlyFile = INVALID_HANDLE_VALUE;
DWORD dwByteCountOfOverlay = 0;
HANDLE hTextfile = INVALID_HANDLE_VALUE;
HANDLE hsavedTextfile = INVALID_HANDLE_VALUE;
DWORD dwTextfileCount = 0;
WCHAR g_cMDJobName[MAX_PATH];
HMODULE hDll = nullptr;
HINSTANCE hInst = nullptr;

void KvTrace(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // Widened in place: a trace line costs no allocation of its own.
  char16_t wide[sizeof text];
  size_t n = 0;
  for (; text[n]; ++n) wide[n] = static_cast<char16_t>(static_cast<unsigned char>(text[n]));
  wide[n] = 0;
  OutputDebugStringW(wide);
}

void FailJob(SplJobData* pData, const char* reason, DWORD error, bool tell) {
  pData->dwState |= JS_FAILED;
  pData->dwFailError = error;
  KvTrace("KVXLUMPD: job %u failed: %s \n", static_cast<unsigned>(pData->dwJobId), reason);
  // Once: every later write of the job fails without a word.
  if (tell) KvMessageBox(("The print job stopped: " + KvString(reason) + ".").c_str(), MB_OK | MB_ICONERROR);
  SetLastError(error);
}

int KvMessageBox(const char* text, UINT type) {
  const DWORD error = GetLastError();
  // Widened in place, as a trace line is: a box that tells of memory that
  // cannot be had needs none of its own.
  char16_t wide[1024];
  size_t n = 0;
  for (; text[n] && n + 1 < std::size(wide); ++n) wide[n] = static_cast<char16_t>(static_cast<unsigned char>(text[n]));
  wide[n] = 0;
  int answer = MessageBoxW(nullptr, wide, nullptr, type);
  SetLastError(error);
  return answer;
}

namespace {

void TraceEntry(const char* name) { KvTrace("KVXLUMPD: %s \n", name); }

SplJobData* Job(HANDLE hDriver) { return static_cast<SplJobData*>(hDriver); }

bool LoadOverlayLibrary(HANDLE hPrinter) {
  WCHAR base[MAX_PATH], dir[MAX_PATH];
  if (!GetDrvFileNameAndPath(hPrinter, base, dir, u".DLL")) return false;
  KvWString path = KvWString(dir) + base + u"O.DLL";
  hOverlay = LoadLibraryW(path.c_str());
  return hOverlay != nullptr;
}

// What the library's C++ containers throw is a size that cannot be had (a
// LocalAlloc that failed, local_alloc.h, or more than a container holds;
// nothing else here throws). It never leaves an entry point
// into the spooler: the job fails as when a block cannot be allocated, with
// the same box, and nothing here allocates again.
void NoMemory(SplJobData* pData) noexcept {
  if (pData) {
    pData->dwState |= JS_FAILED;
    pData->dwFailError = ERROR_NOT_ENOUGH_MEMORY;
  }
  OutputDebugStringW(u"KVXLUMPD: no memory: the job fails \n");
  MessageBoxW(nullptr, u"failed to allocate memeory", nullptr, MB_OK | MB_ICONERROR);
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
}

// `body`'s result, or `failed` (after NoMemory) when it throws.
template <class R, class Body>
R Guarded(SplJobData* pData, R failed, Body body) noexcept {
  try {
    return body();
  } catch (...) {
    NoMemory(pData);
  }
  return failed;
}

HANDLE StartDocument(HANDLE hPrinter, DWORD JobId) {
  auto* pData = static_cast<SplJobData*>(LocalAlloc(LPTR, sizeof(SplJobData)));
  if (!pData) return nullptr;
  pData->dwSignature = kJobSignature;
  pData->hPrinter = hPrinter;
  pData->dwJobId = JobId;
  pData->dwState = JS_STARTED;
  pData->dwFlags = 0;
  bool started = Guarded(pData, false, [&] {
    if (!LoadOverlayLibrary(hPrinter)) return false;
    dwByteCountOfOverlay = 0;
    if (!PortContentionCheck(hPrinter)) return false;
    ReclaimSpoolFiles();
    return true;
  });
  if (!started) {
    LocalFree(pData);
    return nullptr;
  }
  return pData;
}

BOOL WriteDocument(SplJobData* pData, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  if (pData->dwState & JS_FAILED) {
    // Every write after the stream broke the contract fails the same way.
    SetLastError(pData->dwFailError);
    return FALSE;
  }
  if (pData->dwWrites == 1) {
    if (cbBuf == kDevModeSize) return HandleFirstWrite(pData, pBuf, cbBuf, pcWritten);
    KvTrace("KVXLUMPD: the first write is %u bytes, not the settings block's %u: the job is printed as it came \n",
            static_cast<unsigned>(cbBuf), static_cast<unsigned>(kDevModeSize));
  }
  return HandleLaterWrite(pData, pBuf, cbBuf, pcWritten);
}

void EndDocument(SplJobData* pData) {
  pData->dwState |= JS_ENDDOC;
  // The replays measure and read the spool file: everything appended goes in
  // first. A file that cannot take it fails the job: nothing is replayed.
  if ((pData->dwFlags & JF_SPOOLED) && HasFile(pData->hTempFile)) FlushSpoolFile(pData);
  // Nothing more is gathered: the buffer goes back before the replay takes
  // its own, which can then reuse the same memory.
  if (pData->cbSpoolPending == 0) ReleaseSpoolBuffer(pData);
  if (pData->dwFlags & JF_SPOOLED) EndPageTable(pData);
  FileInfo& info = pData->file_info;
  KvTrace(" pData->file_info.iTotalPage = %d \n", info.iTotalPage);
  KvTrace(" pData->file_info.dwCount = %d \n", static_cast<int>(info.dwCount));
  for (INT k = 0; k <= info.iTotalPage && k < static_cast<INT>(kPageTableEntries); ++k)
    KvTrace(" pData->file_info.dwPage[%d] = %d \n", k, static_cast<int>(info.dwPage[k]));

  const PrivateDevMode& dm = GlobalDevMode;
  const DWORD flags = pData->dwFlags;
  HANDLE hPrinter = pData->hPrinter;
  if (dm.OverlayMode() == 2) {
    CloseOverlayFile();
  } else if (pData->dwState & JS_FAILED) {
    KvTrace("KVXLUMPD: no replay of a failed job \n");
  } else if ((flags & JF_SPOOLED) && !HasFile(pData->hTempFile)) {
    KvTrace("KVXLUMPD: no spool file to replay \n");
  } else if (flags & JF_BOOKLET) {
    if (dm.BookletKind() != 2 && dm.ManualDuplex() == 2)
      DoBooklet(pData, hPrinter, flags);
    else
      // The device booklet; and a booklet whose settings name neither kind,
      // which cannot be honoured but still prints: its sides one after the
      // other, as the device booklet sends them.
      Hardware_DoBooklet(pData, hPrinter, flags);
  } else if (flags & JF_MANUALDUPLEX) {
    DoManualDuplex(pData, hPrinter, flags);
  } else if (flags & JF_OHP) {
    DoOhpPrinting(pData, hPrinter, flags);
  } else if (flags & JF_PAGEORDER) {
    if (!DoReverseCollatePrn(pData, hPrinter, flags)) KvMessageBox("Failed to print in reverse order", MB_OK);
  } else if (flags & JF_COLLATE) {
    if (!DoCollatePrinting(pData, hPrinter)) KvMessageBox("Failed in collation printing", MB_OK);
  }
}

}  // namespace

extern "C" {

HANDLE WINAPI DrvSplStartDoc(HANDLE hPrinter, DWORD JobId) {
  TraceEntry("DrvSplStartDoc");
  return StartDocument(hPrinter, JobId);
}

BOOL WINAPI DrvSplWritePrinter(HANDLE hDriver, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  TraceEntry("DrvSplWritePrinter");
  SplJobData* pData = Job(hDriver);
  if (!pData || !pcWritten || (!pBuf && cbBuf)) return FALSE;
  ++pData->dwWrites;
  return Guarded(pData, FALSE, [&] { return WriteDocument(pData, pBuf, cbBuf, pcWritten); });
}

BOOL WINAPI DrvSplStartPage(HANDLE hDriver) {
  TraceEntry("DrvSplStartPage");
  if (SplJobData* pData = Job(hDriver)) ++pData->dwPagesStarted;
  return TRUE;
}

BOOL WINAPI DrvSplEndPage(HANDLE hDriver) {
  TraceEntry("DrvSplEndPage");
  SplJobData* pData = Job(hDriver);
  if (!pData) return TRUE;
  BOOL result = Guarded(pData, FALSE, [&] { return TextOutReplay(pData); });
  ++pData->dwPagesEnded;
  pData->dwLastPageEnd = pData->file_info.dwCount;
  pData->iPagesAtLastEnd = pData->file_info.iTotalPage;
  return result;
}

void WINAPI DrvSplEndDoc(HANDLE hDriver) {
  TraceEntry("DrvSplEndDoc");
  SplJobData* pData = Job(hDriver);
  if (!pData) return;
  Guarded(pData, 0, [&] {
    EndDocument(pData);
    return 0;
  });
  // Whatever became of the replay, the table goes and the port is released.
  if (pData->dwFlags & JF_BOOKLET) ReleaseOrientTable();
  Guarded(pData, 0, [&] {
    PortContentionRelease(pData->hPrinter);
    return 0;
  });
}

void WINAPI DrvSplAbort(HANDLE hDriver) {
  TraceEntry("DrvSplAbort");
  if (SplJobData* pData = Job(hDriver)) pData->dwState |= JS_ABORTED;
}

void WINAPI DrvSplClose(HANDLE hDriver) {
  TraceEntry("DrvSplClose");
  SplJobData* pData = Job(hDriver);
  if (!pData) return;
  pData->dwSignature = kClosedSignature;
  if (hOverlay) FreeLibrary(hOverlay);
  Guarded(pData, 0, [&] {
    ReleaseSpoolBuffer(pData);
    return 0;
  });
  if (pData->pSpoolPending) LocalFree(pData->pSpoolPending);
  if (GlobalDevMode.NestedJob() == 0 && HasFile(pData->hTempFile)) {
    CloseHandle(pData->hTempFile);
    DeleteFileW(pData->szTempFile);
  }
  LocalFree(pData);
}

}  // extern "C"
