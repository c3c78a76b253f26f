#include "spool_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "job_features.h"
#include "local_alloc.h"

namespace {

constexpr BYTE kMarker[3] = {0x1B, 0xF0, 0x10};
constexpr char kOverlayMarker[] = "TimeToInsertOverlay";
constexpr char kWatermarkMarker[] = "TimeToInsertWatermark";

bool IsText(const BYTE* p, DWORD n, const char* text) {
  DWORD len = static_cast<DWORD>(std::strlen(text));
  return n == len && std::memcmp(p, text, len) == 0;
}

// One write to the spool file. A write that fails, or writes less than it
// was given (the disk is full), fails the job with the system's error: the
// spool file no longer holds the job, so nothing of it may be printed.
BOOL WriteSpool(SplJobData* pData, const void* bytes, DWORD count) {
  DWORD written = 0;
  if (WriteFile(pData->hTempFile, bytes, count, &written, nullptr) && written == count) return TRUE;
  DWORD error = GetLastError();
  // A write that reports success but stops short ran out of room.
  if (written != count && error == 0) error = ERROR_DISK_FULL;
  // The system's error says why (a full disk says so by its code): no box.
  FailJob(pData, "the spool file could not be written", error ? error : ERROR_WRITE_FAULT, false);
  return FALSE;
}

BOOL Append(SplJobData* pData, const void* bytes, DWORD count) {
  if (pData->file_info.dwCount > 0xFFFFFFFFu - count) {
    FailJob(pData, "the job is larger than the spool file can hold (4 GB)");
    return FALSE;
  }
  pData->file_info.dwCount += count;
  // Without a gathering buffer, and after the end marker (the trailer, whose
  // write is the job's last chance to report a failure), every append is
  // written at once.
  if (!pData->pSpoolPending || pData->bWriteThrough) return WriteSpool(pData, bytes, count);
  // The file is written in whole pieces of the buffer's size, each at a
  // multiple of it: what the system keeps and reads back fastest.
  const BYTE* p = static_cast<const BYTE*>(bytes);
  while (count > 0) {
    DWORD piece = std::min(count, kSpoolGatherSize - pData->cbSpoolPending);
    std::memcpy(pData->pSpoolPending + pData->cbSpoolPending, p, piece);
    pData->cbSpoolPending += piece;
    p += piece;
    count -= piece;
    if (pData->cbSpoolPending == kSpoolGatherSize && !FlushSpoolFile(pData)) return FALSE;
  }
  return TRUE;
}

// A page-start, end, booklet or other 1B F0 10 marker.
BOOL HandleMarker(SplJobData* pData, const BYTE* p, DWORD n, LPDWORD pcWritten) {
  FileInfo& info = pData->file_info;
  if (n < 4) {
    FailJob(pData, "the job stream is malformed: a page marker without its kind byte");
    return FALSE;
  }
  switch (p[3]) {
    case 0xAA:
      if (info.iTotalPage >= kMaxPages) {
        FailJob(pData, "the job has more pages than the page table holds (1999): print it in parts",
                ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
      }
      if (pData->dwFlags & JF_BOOKLET) {
        if (n < 5) {
          FailJob(pData, "the job stream is malformed: a page-start marker without its orientation");
          return FALSE;
        }
        CheckOrientationArray(pData);
        if (static_cast<DWORD>(info.iTotalPage) >= booklet_info.OrientCapacity) {
          FailJob(pData, "there is not enough memory for the booklet's page table", ERROR_NOT_ENOUGH_MEMORY);
          return FALSE;
        }
        booklet_info.OrientTable[info.iTotalPage] = p[4];
      }
      info.dwPage[info.iTotalPage] = info.dwCount;
      ++info.iTotalPage;
      pData->bWriteThrough = false;
      break;
    case 0xFF:
      info.dwPage[info.iTotalPage] = info.dwCount;
      pData->bEndMarkerSeen = true;
      // Every page is in the file before the end marker is taken: a failure
      // fails this write, not a silent end of document.
      if (!FlushSpoolFile(pData)) return FALSE;
      pData->bWriteThrough = true;
      break;
    case 0x00:
      if (!InitBooklet(pData, p, n)) return FALSE;
      break;
    default: break;
  }
  *pcWritten = n;
  return TRUE;
}

// An insertion that failed (its box has been shown) fails the whole job:
// the spool file no longer holds the pages as the job asks for them, so
// nothing of it is replayed.
BOOL InsertionFailed(SplJobData* pData, const char* what) {
  if (!(pData->dwState & JS_FAILED)) {
    const DWORD error = GetLastError();
    FailJob(pData, (KvString(what) + " could not be inserted").c_str(), error ? error : ERROR_INVALID_DATA, false);
  }
  return FALSE;
}

}  // namespace

BOOL AppendToSpoolFile(SplJobData* pData, const void* bytes, DWORD count) { return Append(pData, bytes, count); }

BOOL FlushSpoolFile(SplJobData* pData) {
  if (pData->cbSpoolPending == 0) return TRUE;
  DWORD pending = pData->cbSpoolPending;
  pData->cbSpoolPending = 0;
  if (pData->dwState & JS_FAILED) return FALSE;
  return WriteSpool(pData, pData->pSpoolPending, pending);
}

void ReleaseSpoolBuffer(SplJobData* pData) {
  FlushSpoolFile(pData);
  if (pData->pSpoolPending) LocalFree(pData->pSpoolPending);
  pData->pSpoolPending = nullptr;
}

namespace {

// KDX<hex>.TMP, the names GetTempFileName gives the spool files.
bool IsSpoolFileName(const char* name) {
  size_t n = std::strlen(name);
  if (n < 8 || n > 11 || std::toupper(static_cast<unsigned char>(name[0])) != 'K' ||
      std::toupper(static_cast<unsigned char>(name[1])) != 'D' ||
      std::toupper(static_cast<unsigned char>(name[2])) != 'X' || lstrcmpiA(name + n - 4, ".TMP") != 0)
    return false;
  for (size_t i = 3; i < n - 4; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

}  // namespace

void ReclaimSpoolFiles() {
  WCHAR dir[MAX_PATH] = {};
  DWORD length = GetTempPathW(MAX_PATH, dir);
  if (length == 0 || length >= MAX_PATH) return;
  // The names are ASCII: the folder is searched by its ANSI name, and a
  // folder that has none is left alone.
  char pattern[MAX_PATH + 16] = {};
  BOOL lossy = FALSE;
  if (WideCharToMultiByte(CP_ACP, 0, dir, -1, pattern, MAX_PATH, nullptr, &lossy) == 0 || lossy) return;
  std::strcat(pattern, "KDX*.TMP");
  WIN32_FIND_DATAA found{};
  HANDLE find = FindFirstFileA(pattern, &found);
  if (!HasFile(find)) return;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsSpoolFileName(found.cFileName)) continue;
    WCHAR path[MAX_PATH + 16];
    size_t n = 0;
    for (; dir[n]; ++n) path[n] = dir[n];
    for (const char* c = found.cFileName; *c; ++c) path[n++] = static_cast<char16_t>(*c);
    path[n] = 0;
    // A running job holds its spool file open without sharing, so the
    // delete fails for it and succeeds only for a file no job owns.
    if (DeleteFileW(path)) KvTrace("KVXLUMPD: removed the spool file of an ended job: %s \n", found.cFileName);
  } while (FindNextFileA(find, &found));
  FindClose(find);
}

BOOL InitFileOperation(SplJobData* pData) {
  const PrivateDevMode& dm = GlobalDevMode;
  pData->dwFlags |= JF_SPOOLED;
  if (dm.OhpMedia() == 3 && dm.OhpInterleave() > 0) pData->dwFlags |= JF_OHP;
  if (CollatedHere(dm)) pData->dwFlags |= JF_COLLATE;
  if (dm.PageOrder() != 0) pData->dwFlags |= JF_PAGEORDER;
  if (dm.ManualDuplex() != 0) pData->dwFlags |= JF_MANUALDUPLEX;
  if (dm.BookletOn() != 0) pData->dwFlags |= JF_BOOKLET;

  GetTempPathW(MAX_PATH, pData->szTempDir);
  KvTrace(" Manual Duplex enabled...\n");
  // Another job's start may remove a name given here before this job opens
  // it, and a third job may then be given the same name: a name that turns
  // out to be held open is given up for the next free one.
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (!GetTempFileNameW(pData->szTempDir, u"KDX", 0, pData->szTempFile)) break;
    pData->hTempFile = CreateFileW(pData->szTempFile, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (HasFile(pData->hTempFile) || GetLastError() != ERROR_SHARING_VIOLATION) break;
  }
  if (!HasFile(pData->hTempFile)) {
    // The data writes of the job fail with the reason the file could not be made.
    pData->dwSpoolError = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
    KvTrace("Could not create temporary file.");
    return FALSE;
  }
  char name[MAX_PATH];
  size_t n = 0;
  for (; pData->szTempFile[n] && n + 1 < MAX_PATH; ++n)
    name[n] = static_cast<char>(pData->szTempFile[n] < 0x80 ? pData->szTempFile[n] : '?');
  name[n] = 0;
  KvTrace("%s\n", name);
  KvTrace("  --- Temp File created ...\n");
  pData->file_info.dwCount = 0;
  pData->file_info.iTotalPage = 0;
  pData->cbSpoolPending = 0;
  if (!pData->pSpoolPending) pData->pSpoolPending = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, kSpoolGatherSize));
  return TRUE;
}

BOOL WriteToFile(SplJobData* pData, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  const BYTE* p = static_cast<const BYTE*>(pBuf);
  if (!p && cbBuf) return FALSE;
  if (cbBuf >= 3 && std::memcmp(p, kMarker, 3) == 0) return HandleMarker(pData, p, cbBuf, pcWritten);
  if (!HasFile(pData->hTempFile)) {
    SetLastError(pData->dwSpoolError);
    return FALSE;
  }
  const PrivateDevMode& dm = GlobalDevMode;
  if (IsText(p, cbBuf, kOverlayMarker)) {
    if (dm.OverlayMode() == 1 && !AppendOverlayToSpool(pData)) return InsertionFailed(pData, "the overlay");
    *pcWritten = cbBuf;
    return TRUE;
  }
  if (IsText(p, cbBuf, kWatermarkMarker)) {
    bool skip = dm.WatermarkOn() == 0 || (dm.WatermarkFirstPage() != 0 && pData->dwPagesStarted != 1);
    if (!skip && !AppendWatermarkToSpool(pData)) return InsertionFailed(pData, "the watermark");
    *pcWritten = cbBuf;
    return TRUE;
  }
  pData->dwLastWriteAt = pData->file_info.dwCount;
  if (!Append(pData, p, cbBuf)) return FALSE;
  *pcWritten = cbBuf;
  return TRUE;
}

void EndPageTable(SplJobData* pData) {
  FileInfo& info = pData->file_info;
  if (info.iTotalPage != 0 || pData->bEndMarkerSeen) return;
  // No page and no end marker: the stream's last write is its trailer (the
  // close of the session), so that the header, and the side prefixes at its
  // end, stand apart from it as the end marker would have set them.
  info.dwPage[0] = pData->dwLastWriteAt;
}

void CheckOrientationArray(SplJobData* pData) {
  DWORD index = static_cast<DWORD>(pData->file_info.iTotalPage);
  BookletInfo& b = booklet_info;
  if (index == 0 && b.OrientCapacity != 0) {
    // A table left by an earlier booklet job of this process.
    LocalFree(b.OrientTable);
    b.OrientTable = nullptr;
    b.OrientCapacity = 0;
  }
  if (index != b.OrientCapacity) return;
  DWORD capacity = b.OrientCapacity + 64;
  BYTE* table = static_cast<BYTE*>(LocalAlloc(LPTR, capacity));
  if (!table) return;
  if (b.OrientTable) {
    std::memcpy(table, b.OrientTable, b.OrientCapacity);
    LocalFree(b.OrientTable);
  }
  b.OrientTable = table;
  b.OrientCapacity = capacity;
}

void SendPageData(SplJobData* pData, HANDLE hPrinter, LPBYTE buffer, DWORD bufferSize, DWORD count) {
  while (count > 0) {
    DWORD read = 0;
    ReadFile(pData->hTempFile, buffer, count > bufferSize ? bufferSize : count, &read, nullptr);
    // Only bytes that came from the file go out; a short file ends the range.
    if (read == 0) return;
    for (DWORD at = 0; at < read;) {
      DWORD piece = read - at > PRINT_BUF_SIZE ? PRINT_BUF_SIZE : read - at;
      DWORD written = 0;
      WritePrinter(hPrinter, buffer + at, piece, &written);
      at += piece;
    }
    count -= read;
  }
}

bool PageTableCoversFile(const FileInfo& info, DWORD fileSize) {
  if (info.iTotalPage < 0 || info.iTotalPage > kMaxPages) return false;
  if (info.dwCount != fileSize) return false;
  DWORD last = 0;
  for (INT k = 0; k <= info.iTotalPage; ++k) {
    // With no page recorded the end entry may be unset: header and trailer are the whole file.
    if (info.iTotalPage == 0) break;
    if (info.dwPage[k] < last || info.dwPage[k] > info.dwCount) return false;
    last = info.dwPage[k];
  }
  return true;
}
