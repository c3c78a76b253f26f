// The list of scan jobs in creation order, the batch order a one-pass device
// scans them in, the output names of the jobs and their output resolution.
#pragma once

#include "records.h"
#include "winhost/win32.h"

// The list itself, g_jobList, is declared in window_seam.h.
// The kind of the job run in progress, the value g_scanner.runKind holds.
enum RunKind : int {
  kRunPrescan = 0,
  kRunSingleJobs = 1,      // the jobs one by one in list order
  kRunBatchOrder = 2,      // batch mode: job by job in batch order
  kRunBatchFileWrite = 3,  // the batch file is being written
  kRunTempFileWrite = 4,   // the temporary file is being written
  kRunFromBatchFile = 5,   // the jobs taken from the batch file
  kRunFromTempFile = 6,    // the job taken from the temporary file
};

ScanJob* Job_New(int withDefaults);
int Job_DeleteCurrent(void);
void Job_FreeAll(int all);
ScanJob* Job_HitTest(int x, int y);
int Job_NumberAt(int* number, int position);
int Job_FindByNumber(ScanJob** job, int number);
int Job_NameInUse(int number, const char* directory, const char* name);

// `name` has room for the job's name field (32 bytes).
void Job_SetExtension(char* name, int fileType);
// `directory` has room for the job's directory field (260 bytes).
void Job_SetDefaultDirectory(char* directory);
int Job_MakeFileName(ScanJob* job);
// The defaults of a job made with defaults, over the job's settings run and
// frame.
void Job_SetNewDefaults(ScanJob* job);

int Job_GetOutputResolution(const ScanJob* job);

void Job_BuildBatch(void);
void Job_ClearBatch(void);
int Job_InBatch(const ScanJob* job);
ScanJob* Job_NextInBatch(const ScanJob* job);
int Job_BatchAppend(ScanJob* job);
int Job_DiffersFromNext(ScanJob* job);

// Jobs the engine builds for itself, outside the list; the caller frees them
// with Job_Free.
ScanJob* Job_MakePreviewJob(void);
ScanJob* Job_MakeBoundingJob(void);
