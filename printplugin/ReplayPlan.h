// Replays as plans: what goes to the printer, in order, worked out from the
// page table and the settings alone, then played from the spool file.
#pragma once

#include <vector>

#include "SplJob.h"

struct ReplayStep {
  enum Kind { kRange, kPrefixA, kPrefixB } kind;
  DWORD offset;  // kRange: a byte range of the spool file
  DWORD length;
};

struct ReplayPlan {
  // The header's last 8 bytes are the side prefixes: read them into the job.
  bool readsPrefixes = false;
  std::vector<ReplayStep> steps;
};

// The settings a replay reads.
struct ReplaySettings {
  WORD pageOrder = 0;
  WORD collate = 0;
  WORD deviceCopies = 0;
  SHORT copies = 1;
  WORD firstSheetVariant = 0;
  WORD bookletKind = 0;
  SHORT ohpInterleave = 0;
  WORD bSheetFirst = 0;
  bool backwards = false;  // JF_PAGEORDER set for the transparency interleave
};
ReplaySettings ReplaySettingsOf(const PrivateDevMode& dm, DWORD dwFlags);

// The table must cover the spool file (PageTableCoversFile).
ReplayPlan PlanReverseCollate(const FileInfo& info, const ReplaySettings& s);
ReplayPlan PlanCollate(const FileInfo& info, const ReplaySettings& s);
ReplayPlan PlanOhp(const FileInfo& info, const ReplaySettings& s);

// Plays a plan to the printer through one PRINT_BUF_SIZE buffer; FALSE when
// the buffer cannot be had.
BOOL PlayPlan(SplJobData* pData, HANDLE hPrinter, const ReplayPlan& plan);

// The replays at end of document.
BOOL DoReverseCollatePrn(SplJobData* pData, HANDLE hPrinter, DWORD dwFlags);
BOOL DoCollatePrinting(SplJobData* pData, HANDLE hPrinter);
void DoOhpPrinting(SplJobData* pData, HANDLE hPrinter, DWORD dwFlags);
// The spool file as it was written (header, pages, trailer), once.
BOOL PlaySpoolFileInOrder(SplJobData* pData, HANDLE hPrinter);
