/*
 * Keeps the scan jobs as a singly linked list headed by g_jobList and edits that list. It can
 * append a job that takes either defaults or the current job's settings, delete the current job,
 * free the list, and find jobs by a point, a position, a number or a file name. A job's position
 * is its zero-based index in list order and is renumbered after a deletion. Its number is set one
 * above the highest number in the list when the job is created, and deletions never change it.
 * Job_New and Job_DeleteCurrent publish the job count and the current job through UIValue_Set and
 * then call JobList_Refresh.
 */
#include <string.h>

#include "joblist.h"
#include "loc_table.h"
#include "records.h"
#include "text_ids.h"
#include "window_hooks.h"
#include "uivalue.h"
#include "value_ids.h"
#include "window_seam.h"

// Null when the list is empty; Job_DeleteCurrent and Job_FreeAll may replace the head.
ScanJob* g_jobList;

static void MakeCurrent(ScanJob* job) { UIValue_Set(kValCurrentJob, &job); }

// Sends the adjusted count through UIValue_Set; the caption test then reads g_settings.jobCount,
// so it sees the new count only if that call writes the field back.
static void AddToJobCount(int delta) {
  int count = g_settings.jobCount + delta;
  UIValue_Set(kValJobCount, &count);
  // The scan button says whether it scans the one job or runs the list.
  if (HWND scan = g_uiHandles.buttons[kButtonScan].wnd) {
    char caption[128] = "";
    Loc_GetString(g_settings.jobCount > 1 ? kTxtDlgButtonDoJob : kTxtDlgButtonScan, caption, sizeof caption);
    SetWindowTextA(scan, caption);
    InvalidateRect(scan, nullptr, TRUE);
    UpdateWindow(scan);
  }
}

// Appends at the tail and makes the new job current. With jobs numbered 0, 4, 2 at positions 0 to
// 2, the walk finds highest 4 and the tail at position 2, so the new job gets number 5 and
// position 3. Returns null with the list unchanged when Job_Alloc fails.
ScanJob* Job_New(int withDefaults) {
  ScanJob* job = Job_Alloc();
  if (!job) return nullptr;
  if (!g_jobList) {
    g_jobList = job;
    job->position = 0;
    job->number = 0;
  } else {
    ScanJob* last = g_jobList;
    int highest = last->number;
    for (; last->next; last = last->next)
      if (last->next->number > highest) highest = last->next->number;
    last->next = job;
    job->position = last->position + 1;
    job->number = highest + 1;
  }
  AddToJobCount(1);

  // With withDefaults zero and a current job, the new job copies the raw block of kJobRunSize
  // bytes at kJobRunOffset plus the current job's output fields, frame, name and directory;
  // otherwise it takes image defaults, fixed output choices and the working directory.
  const ScanJob* current = g_settings.currentJob;
  if (withDefaults || !current) {
    Job_SetNewDefaults(job);
    job->toFile = 0;
    job->fileType = 1;
    job->jpegQuality = 3;
    job->name[0] = '\0';
    Job_SetDefaultDirectory(job->directory);
  } else {
    memcpy(reinterpret_cast<char*>(job) + kJobRunOffset, reinterpret_cast<const char*>(current) + kJobRunOffset,
           kJobRunSize);
    job->toFile = current->toFile;
    job->frame = current->frame;
    job->fileType = current->fileType;
    job->jpegQuality = current->jpegQuality;
    memcpy(job->name, current->name, sizeof job->name);
    memcpy(job->directory, current->directory, sizeof job->directory);
  }
  // Runs after fileType and directory are settled, because the generated name carries the type's
  // extension and is checked against that directory.
  Job_MakeFileName(job);
  MakeCurrent(job);
  JobList_Refresh(1);
  return job;
}

// Returns 0 and changes nothing when there is no list, only one job, no current job, or the
// current job is not in the list. Otherwise the job before the current one becomes current, or the
// new head if the head was deleted.
int Job_DeleteCurrent(void) {
  ScanJob* current = g_settings.currentJob;
  if (!g_jobList || !g_jobList->next || !current) return 0;
  ScanJob* before = nullptr;
  ScanJob* at = g_jobList;
  while (at && at != current) {
    before = at;
    at = at->next;
  }
  if (!at) return 0;
  ScanJob* neighbour;
  if (before) {
    before->next = current->next;
    neighbour = before;
  } else {
    g_jobList = current->next;
    neighbour = g_jobList;
  }
  // Read before Job_Free, which releases the current record.
  ScanJob* behind = current->next;
  AddToJobCount(-1);
  MakeCurrent(neighbour);
  Job_Free(current);
  // Deleting position 1 of four jobs leaves the head at 0 and gives the two jobs behind it
  // positions 1 and 2; numbers stay as they were.
  for (int position = before ? before->position + 1 : 0; behind; behind = behind->next) behind->position = position++;
  JobList_Refresh(1);
  return 1;
}

// With all nonzero, every job is freed and the current job is cleared. Otherwise the current job
// stays as the only member at position 0 and keeps its number. The job count is not touched here.
void Job_FreeAll(int all) {
  ScanJob* keep = all ? nullptr : g_settings.currentJob;
  for (ScanJob* job = g_jobList; job;) {
    ScanJob* next = job->next;
    if (job != keep) Job_Free(job);
    job = next;
  }
  g_jobList = keep;
  if (keep) {
    keep->next = nullptr;
    keep->position = 0;
  } else {
    g_settings.currentJob = nullptr;
  }
}

// Frames are half-open, so a point on a right or bottom edge misses. Where frames overlap, the
// earliest job in list order wins and becomes current.
ScanJob* Job_HitTest(int x, int y) {
  for (ScanJob* job = g_jobList; job; job = job->next) {
    const RECT& f = job->frame;
    if (x >= f.left && x < f.right && y >= f.top && y < f.bottom) {
      MakeCurrent(job);
      return job;
    }
  }
  return nullptr;
}

// Returns 0 and leaves *number untouched when no job has that position.
int Job_NumberAt(int* number, int position) {
  for (ScanJob* job = g_jobList; job; job = job->next)
    if (job->position == position) {
      *number = job->number;
      return 1;
    }
  return 0;
}

int Job_FindByNumber(ScanJob** found, int number) {
  for (ScanJob* job = g_jobList; job; job = job->next)
    if (job->number == number) {
      *found = job;
      return 1;
    }
  return 0;
}

// Finds a job other than the one with this number that has the same directory and name, both
// compared case-insensitively.
int Job_NameInUse(int number, const char* directory, const char* name) {
  for (ScanJob* job = g_jobList; job; job = job->next)
    if (job->number != number && !lstrcmpiA(job->directory, directory) && !lstrcmpiA(job->name, name)) return 1;
  return 0;
}

// Fills a zeroed record with defaults and copies only its image settings into the job, so the
// job's links, handle, output choices, name and directory stay as they were.
void Job_SetNewDefaults(ScanJob* job) {
  ScanJob d{};
  Job_SetDefaults(&d);
  memcpy(job->highlight, d.highlight, sizeof d.highlight);
  memcpy(job->shadow, d.shadow, sizeof d.shadow);
  memcpy(job->gamma, d.gamma, sizeof d.gamma);
  memcpy(job->balance, d.balance, sizeof d.balance);
  memcpy(job->adjust, d.adjust, sizeof d.adjust);
  job->knots = d.knots;
  job->threshold = d.threshold;
  job->brightness = d.brightness;
  memcpy(job->customRes, d.customRes, sizeof d.customRes);
  job->dpiCode = d.dpiCode;
  job->lpiCode = d.lpiCode;
  job->thirdResCode = d.thirdResCode;
  job->resolutionKind = d.resolutionKind;
  job->scaleId = d.scaleId;
  job->saturation = d.saturation;
  job->hue = d.hue;
  job->scanMode = d.scanMode;
  job->source = d.source;
  job->rotateFlip = d.rotateFlip;
  job->descreen = d.descreen;
  job->filter = d.filter;
  job->usmAmount = d.usmAmount;
  job->usmRadius = d.usmRadius;
  job->usmThreshold = d.usmThreshold;
  job->colorMatch = d.colorMatch;
  job->autoAdjust = d.autoAdjust;
  job->scaleLock = d.scaleLock;
  job->highBitDepth = d.highBitDepth;
  static const int32_t kGroup[3] = {65, 150, 250};
  // Job_SetDefaults fills these slots with 50, 125, 250; here they get 65, 150, 250, repeated
  // three times.
  for (int i = 0; i < 9; ++i) job->descreenUser[i] = kGroup[i % 3];
  // A frame two inches square, with its corner one inch in from each bed edge.
  job->frame = RECT{kBedUnitsPerInch, kBedUnitsPerInch, 3 * kBedUnitsPerInch, 3 * kBedUnitsPerInch};
}
