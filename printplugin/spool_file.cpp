#include "spool_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "job_features.h"

namespace {

constexpr BYTE kMarker[3] = {0x1B, 0xF0, 0x10};
constexpr char kOverlayMarker[] = "TimeToInsertOverlay";
constexpr char kWatermarkMarker[] = "TimeToInsertWatermark";

bool IsText(const BYTE* p, DWORD n, const char* text) {
  DWORD len = static_cast<DWORD>(std::strlen(text));
  return n == len && std::memcmp(p, text, len) == 0;
}

BOOL Append(SplJobData* pData, const void* bytes, DWORD count) {
  if (pData->file_info.dwCount > 0xFFFFFFFFu - count) {
    FailJob(pData, "the spool file would pass 4 GB");
    return FALSE;
  }
  pData->file_info.dwCount += count;
  if (!pData->pSpoolPending) {
    DWORD written = 0;
    // A failed file write is not reported here; the replay finds the file
    // shorter than its page table and refuses it.
    WriteFile(pData->hTempFile, bytes, count, &written, nullptr);
    return TRUE;
  }
  // The file is written in whole pieces of the buffer's size, each at a
  // multiple of it: what the system keeps and reads back fastest.
  const BYTE* p = static_cast<const BYTE*>(bytes);
  while (count > 0) {
    DWORD piece = std::min(count, kSpoolGatherSize - pData->cbSpoolPending);
    std::memcpy(pData->pSpoolPending + pData->cbSpoolPending, p, piece);
    pData->cbSpoolPending += piece;
    p += piece;
    count -= piece;
    if (pData->cbSpoolPending == kSpoolGatherSize) FlushSpoolFile(pData);
  }
  return TRUE;
}

// A page-start, end, booklet or other 1B F0 10 marker.
BOOL HandleMarker(SplJobData* pData, const BYTE* p, DWORD n, LPDWORD pcWritten) {
  FileInfo& info = pData->file_info;
  if (n < 4) {
    FailJob(pData, "a page marker without its kind byte");
    return FALSE;
  }
  switch (p[3]) {
    case 0xAA:
      if (info.iTotalPage >= kMaxPages) {
        FailJob(pData, "more pages than the page table holds", ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
      }
      if (pData->dwFlags & JF_BOOKLET) {
        if (n < 5) {
          FailJob(pData, "a page-start marker without its orientation");
          return FALSE;
        }
        CheckOrientationArray(pData);
        if (static_cast<DWORD>(info.iTotalPage) >= booklet_info.OrientCapacity) {
          FailJob(pData, "no memory for the orientation table", ERROR_NOT_ENOUGH_MEMORY);
          return FALSE;
        }
        booklet_info.OrientTable[info.iTotalPage] = p[4];
      }
      info.dwPage[info.iTotalPage] = info.dwCount;
      ++info.iTotalPage;
      break;
    case 0xFF: info.dwPage[info.iTotalPage] = info.dwCount; break;
    case 0x00:
      if (!InitBooklet(pData, p, n)) return FALSE;
      break;
    default: break;
  }
  *pcWritten = n;
  return TRUE;
}

}  // namespace

BOOL AppendToSpoolFile(SplJobData* pData, const void* bytes, DWORD count) { return Append(pData, bytes, count); }

void FlushSpoolFile(SplJobData* pData) {
  if (pData->cbSpoolPending == 0) return;
  DWORD written = 0;
  // Not reported, as a direct write is not: a short file is refused by the replay.
  WriteFile(pData->hTempFile, pData->pSpoolPending, pData->cbSpoolPending, &written, nullptr);
  pData->cbSpoolPending = 0;
}

void ReleaseSpoolBuffer(SplJobData* pData) {
  FlushSpoolFile(pData);
  if (pData->pSpoolPending) LocalFree(pData->pSpoolPending);
  pData->pSpoolPending = nullptr;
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
  GetTempFileNameW(pData->szTempDir, u"KDX", 0, pData->szTempFile);
  KvTrace(" Manual Duplex enabled...\n");
  pData->hTempFile = CreateFileW(pData->szTempFile, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (!HasFile(pData->hTempFile)) {
    KvTrace("Could not create temporary file.");
    return FALSE;
  }
  std::string name;
  for (const WCHAR* c = pData->szTempFile; *c; ++c) name += static_cast<char>(*c < 0x80 ? *c : '?');
  KvTrace("%s\n", name.c_str());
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
  if (!HasFile(pData->hTempFile)) return FALSE;
  const PrivateDevMode& dm = GlobalDevMode;
  if (IsText(p, cbBuf, kOverlayMarker)) {
    if (dm.OverlayMode() == 1 && !AppendOverlayToSpool(pData)) return FALSE;
    *pcWritten = cbBuf;
    return TRUE;
  }
  if (IsText(p, cbBuf, kWatermarkMarker)) {
    bool skip = dm.WatermarkOn() == 0 || (dm.WatermarkFirstPage() != 0 && pData->dwPagesStarted != 1);
    if (!skip && !AppendWatermarkToSpool(pData)) return FALSE;
    *pcWritten = cbBuf;
    return TRUE;
  }
  if (!Append(pData, p, cbBuf)) return FALSE;
  *pcWritten = cbBuf;
  return TRUE;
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
