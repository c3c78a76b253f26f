#include "replay_plan.h"

#include <algorithm>

#include "job_features.h"
#include "spool_file.h"

bool Degenerate(const FileInfo& info, bool prefixes, ReplayPlan& out) {
  if (info.iTotalPage > 0 && (!prefixes || info.dwPage[0] >= 8)) return false;
  PlanBuilder b(info);
  if (info.iTotalPage == 0) {
    // With the end marker recorded the prefixes can still be told apart.
    if (prefixes && info.dwPage[0] >= 8 && info.dwPage[0] <= info.dwCount) {
      b.HeaderWithoutPrefixes();
      b.Trailer();
    } else {
      b.Range(0, info.dwCount);
    }
  } else {
    b.Header();
    b.Trailer();
  }
  out = b.Take();
  return true;
}

namespace {

// Copies the library makes by repeating the pages: every non-zero
// DeviceCopies counts as copies made by the device.
int Passes(const ReplaySettings& s) {
  if (s.collate == 1 && s.deviceCopies == 0) return s.copies > 0 ? s.copies : 0;
  return 1;
}

enum Cell { kNone, kA, kB };
constexpr Cell kPrefixTable[4][4] = {
    {kB, kNone, kNone, kNone},
    {kB, kB, kNone, kNone},
    {kA, kB, kNone, kNone},
    {kA, kA, kB, kNone},
};

}  // namespace

ReplaySettings ReplaySettingsOf(const PrivateDevMode& dm, DWORD dwFlags) {
  ReplaySettings s;
  s.pageOrder = dm.PageOrder();
  s.collate = dm.Collate();
  s.deviceCopies = dm.DeviceCopies();
  s.copies = dm.dmCopies();
  s.firstSheetVariant = dm.FirstSheetVariant();
  s.bookletKind = dm.BookletKind();
  s.ohpInterleave = dm.OhpInterleave();
  s.bSheetFirst = dm.BSheetFirst();
  s.backwards = (dwFlags & JF_PAGEORDER) != 0;
  s.instructionPage = dm.InstructionPage();
  s.secondPassOrder = dm.SecondPassOrder();
  s.bookletBinding = dm.BookletBinding();
  s.overlayMode = dm.OverlayMode();
  return s;
}

ReplayPlan PlanReverseCollate(const FileInfo& info, const ReplaySettings& s) {
  ReplayPlan plan;
  if (Degenerate(info, true, plan)) return plan;
  const INT n = info.iTotalPage;
  KvVector<INT> sequence;
  bool several = false;
  switch (s.pageOrder) {
    case 1:
      for (INT k = n; k >= 1; --k) sequence.push_back(k);
      several = n > 1;
      break;
    case 2:
      for (INT k = 1; k <= n; k += 2) sequence.push_back(k);
      several = n >= 3;
      break;
    case 3:
      for (INT k = 2; k <= n; k += 2) sequence.push_back(k);
      if (n == 1) sequence.push_back(1);
      several = n >= 4;
      break;
    default:
      // An order the driver does not offer prints the pages as they came.
      for (INT k = 1; k <= n; ++k) sequence.push_back(k);
      several = n > 1;
      break;
  }
  const int row = (s.firstSheetVariant != 0 ? 2 : 0) + (s.bookletKind == 1 || s.bookletKind == 2 ? 1 : 0);
  PlanBuilder b(info);
  b.HeaderWithoutPrefixes();
  // Each pass starts the prefixes afresh.
  b.BeginPass();
  if (!several) {
    b.PrefixA();
    b.Page(sequence.front());
  } else {
    int column = 0;
    bool prefixes = true;
    for (INT k : sequence) {
      if (prefixes) {
        Cell cell = column < 4 ? kPrefixTable[row][column] : kNone;
        if (cell == kA) b.PrefixA();
        if (cell == kB) b.PrefixB();
        if (cell == kNone)
          prefixes = false;
        else
          ++column;
      }
      b.Page(k);
    }
  }
  b.EndPass(Passes(s));
  b.Trailer();
  return b.Take();
}

ReplayPlan PlanCollate(const FileInfo& info, const ReplaySettings& s) {
  ReplayPlan plan;
  if (Degenerate(info, false, plan)) return plan;
  PlanBuilder b(info);
  b.Header();
  b.BeginPass();
  for (INT k = 1; k <= info.iTotalPage; ++k) b.Page(k);
  b.EndPass(s.copies);
  b.Trailer();
  return b.Take();
}

ReplayPlan PlanOhp(const FileInfo& info, const ReplaySettings& s) {
  ReplayPlan plan;
  if (Degenerate(info, true, plan)) return plan;
  const INT n = info.iTotalPage;
  // Values above 3 name no page for the A sheets: they repeat the page, as 1 does.
  const bool repeatPage = s.ohpInterleave == 1 || s.ohpInterleave > 3;
  const INT m = repeatPage ? n : n - 1;
  const INT step = s.backwards ? -1 : 1;
  PlanBuilder b(info);
  b.HeaderWithoutPrefixes();
  b.BeginPass();
  INT a = s.backwards ? m : 1;
  INT bCounter = a;
  bool bSheet = s.bSheetFirst != 0;
  for (INT sheet = 0; sheet < 2 * m; ++sheet, bSheet = !bSheet) {
    if (bSheet) {
      b.PrefixB();
      b.Page(bCounter);
      bCounter += step;
    } else {
      b.PrefixA();
      if (repeatPage) {
        b.Page(a);
        a += step;
      } else {
        b.Page(n);
      }
    }
  }
  b.EndPass(Passes(s));
  b.Trailer();
  return b.Take();
}

namespace {

// The spool file is read this much at a time and goes to the printer in
// PRINT_BUF_SIZE pieces: one file read serves sixteen printer writes.
constexpr DWORD kReplayReadSize = 16 * PRINT_BUF_SIZE;

// Offsets are unsigned 32-bit: the high word keeps those past 2 GB positive.
void SeekSpoolFile(SplJobData* pData, DWORD offset) {
  LONG high = 0;
  SetFilePointer(pData->hTempFile, static_cast<LONG>(offset), &high, FILE_BEGIN);
}

}  // namespace

BOOL PlayPlan(SplJobData* pData, HANDLE hPrinter, const ReplayPlan& plan) {
  LocalBlock block(static_cast<LPBYTE>(LocalAlloc(LMEM_FIXED, kReplayReadSize)));
  if (!block) return FALSE;
  LPBYTE buffer = block.get();
  if (plan.readsPrefixes) {
    BYTE prefixes[8] = {};
    DWORD read = 0;
    SeekSpoolFile(pData, pData->file_info.dwPage[0] - 8);
    ReadFile(pData->hTempFile, prefixes, 8, &read, nullptr);
    std::memcpy(pData->PrefixA, prefixes, 4);
    std::memcpy(pData->PrefixB, prefixes + 4, 4);
  }
  ForEachStep(plan, [&](const ReplayStep& step) {
    DWORD written = 0;
    switch (step.kind) {
      case ReplayStep::kRange:
        SeekSpoolFile(pData, step.offset);
        SendPageData(pData, hPrinter, buffer, kReplayReadSize, step.length);
        break;
      case ReplayStep::kPrefixA: WritePrinter(hPrinter, pData->PrefixA, 4, &written); break;
      case ReplayStep::kPrefixB: WritePrinter(hPrinter, pData->PrefixB, 4, &written); break;
      case ReplayStep::kBytes:
        WritePrinter(hPrinter, const_cast<BYTE*>(plan.pool.data() + step.offset), step.length, &written);
        break;
      case ReplayStep::kEmptyWrite: WritePrinter(hPrinter, buffer, 0, &written); break;
      case ReplayStep::kSplit:
        NotifySpooler(hPrinter, 1, pData->dwJobId);
        ShowManualDuplexMsg(0, hPrinter);
        NotifySpooler(hPrinter, 0, pData->dwJobId);
        break;
      case ReplayStep::kInstructionPage: PrintInstructionPage(hPrinter); break;
    }
  });
  return TRUE;
}

bool SpoolFileReadable(SplJobData* pData) {
  if (!HasFile(pData->hTempFile)) return false;
  DWORD size = GetFileSize(pData->hTempFile, nullptr);
  if (size == INVALID_FILE_SIZE || !PageTableCoversFile(pData->file_info, size)) {
    KvTrace(" the page table does not cover the spool file: the pages as they came\n");
    return false;
  }
  return true;
}

FileInfo CapturedPages(const FileInfo& info, DWORD fileSize, DWORD lastPageEnd) {
  FileInfo pages{};
  pages.dwCount = fileSize;
  // A file that is not as long as the bytes counted into it (a failed write
  // fails the job, so something else changed it) has no offsets of use: it
  // is sent whole.
  if (info.dwCount != fileSize) {
    pages.dwPage[0] = fileSize;
    return pages;
  }
  const INT recorded = info.iTotalPage < 0 ? 0 : std::min<INT>(info.iTotalPage, kMaxPages);
  DWORD last = 0;
  INT n = 0;
  while (n < recorded && info.dwPage[n] >= last && info.dwPage[n] <= fileSize) {
    last = pages.dwPage[n] = info.dwPage[n];
    ++n;
  }
  pages.iTotalPage = n;
  // The end entry where it was recorded for the last page kept, else the
  // last end-of-page call's place, else the end of the file.
  DWORD end = info.dwPage[n];
  if (n == recorded && end >= last && end <= fileSize && end != 0)
    pages.dwPage[n] = end;
  else if (n == recorded && n > 0 && lastPageEnd > last && lastPageEnd <= fileSize)
    pages.dwPage[n] = lastPageEnd;
  else
    pages.dwPage[n] = fileSize;
  return pages;
}

ReplayPlan PlanAsCaptured(const FileInfo& pages, bool prefixes) {
  PlanBuilder b(pages);
  if (prefixes && pages.iTotalPage > 0 && pages.dwPage[0] >= 8) {
    // The first page opens with the first side's prefix, as a replay would.
    b.HeaderWithoutPrefixes();
    b.PrefixA();
    b.Range(pages.dwPage[0], pages.dwCount);
  } else {
    b.Range(0, pages.dwCount);
  }
  return b.Take();
}

BOOL PlayAsCaptured(SplJobData* pData, HANDLE hPrinter, bool prefixes) {
  if (!HasFile(pData->hTempFile)) return FALSE;
  DWORD size = GetFileSize(pData->hTempFile, nullptr);
  if (size == INVALID_FILE_SIZE) return FALSE;
  // The last end-of-page call counts only when it came after the last page began.
  DWORD lastPageEnd = pData->iPagesAtLastEnd == pData->file_info.iTotalPage ? pData->dwLastPageEnd : 0;
  FileInfo pages = CapturedPages(pData->file_info, size, lastPageEnd);
  ReplayPlan plan = (pData->dwFlags & JF_BOOKLET)
                        ? PlanBookletAsCaptured(pages, ReplaySettingsOf(GlobalDevMode, pData->dwFlags))
                        : PlanAsCaptured(pages, prefixes);
  BOOL played = PlayPlan(pData, hPrinter, plan);
  if (played) KvMessageBox(kAsCapturedMessage, MB_OK | MB_ICONWARNING);
  return played;
}

BOOL DoReverseCollatePrn(SplJobData* pData, HANDLE hPrinter, DWORD dwFlags) {
  if (!SpoolFileReadable(pData)) return PlayAsCaptured(pData, hPrinter, true);
  return PlayPlan(pData, hPrinter, PlanReverseCollate(pData->file_info, ReplaySettingsOf(GlobalDevMode, dwFlags)));
}

BOOL DoCollatePrinting(SplJobData* pData, HANDLE hPrinter) {
  if (!SpoolFileReadable(pData)) return PlayAsCaptured(pData, hPrinter, false);
  return PlayPlan(pData, hPrinter, PlanCollate(pData->file_info, ReplaySettingsOf(GlobalDevMode, pData->dwFlags)));
}

void DoOhpPrinting(SplJobData* pData, HANDLE hPrinter, DWORD dwFlags) {
  if (!SpoolFileReadable(pData)) {
    PlayAsCaptured(pData, hPrinter, true);
    return;
  }
  PlayPlan(pData, hPrinter, PlanOhp(pData->file_info, ReplaySettingsOf(GlobalDevMode, dwFlags)));
}
