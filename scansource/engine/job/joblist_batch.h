// The batch order a one-pass device scans the jobs in, built by
// Job_BuildBatch and walked by the job run; the window sees only the
// predicates of joblist.h (Job_InBatch, Job_NextInBatch).
#pragma once

#include "records.h"
#include "winhost/win32.h"

struct BatchNode {
  HGLOBAL selfHandle;
  ScanJob* job;
  BatchNode* next;
};

extern BatchNode* g_batchList;
