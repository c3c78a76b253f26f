/*
 * Keeps the batch order as a singly linked list of nodes. Each node lives in its own global block,
 * which stays locked while the node is listed and whose handle the node records. Job_BuildBatch
 * fills the list by repeated selection, Job_ClearBatch unlocks and frees every node, and the
 * lookups walk it from the head.
 */
#include "dev_blocks.h"
#include "job_predicates.h"
#include "joblist.h"
#include "unit_codes.h"
#include "uivalue.h"
#include "dev/dev_scanner.h"
#include "job/joblist_batch.h"
#include "window_seam.h"

BatchNode* g_batchList;

// The lens of a job as if it were the current one, switched directly so the
// window's controls do not follow.
static int LensAsCurrent(ScanJob* job) {
  ScanJob* saved = g_settings.currentJob;
  g_settings.currentJob = job;
  const int lens = UI_LensOf();
  g_settings.currentJob = saved;
  return lens;
}

void Job_ClearBatch(void) {
  while (g_batchList) {
    BatchNode* next = g_batchList->next;
    HGLOBAL block = g_batchList->selfHandle;
    GlobalUnlock(block);
    GlobalFree(block);
    g_batchList = next;
  }
}

int Job_BatchAppend(ScanJob* job) {
  // GHND zeroes the node, so its next link starts null at the tail.
  HGLOBAL block = GlobalAlloc(GHND, sizeof(BatchNode));
  if (!block) return 0;
  BatchNode* node = static_cast<BatchNode*>(GlobalLock(block));
  if (!node) {
    GlobalFree(block);
    return 0;
  }
  node->selfHandle = block;
  node->job = job;
  BatchNode** tail = &g_batchList;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
  return 1;
}

int Job_InBatch(const ScanJob* job) {
  for (const BatchNode* node = g_batchList; node; node = node->next)
    if (node->job == job) return 1;
  return 0;
}

ScanJob* Job_NextInBatch(const ScanJob* job) {
  for (const BatchNode* node = g_batchList; node; node = node->next)
    if (node->job == job) return node->next ? node->next->job : nullptr;
  return nullptr;
}

void Job_BuildBatch(void) {
  Job_ClearBatch();
  for (int pick = 0; pick < g_settings.jobCount; ++pick) {
    ScanJob* best = nullptr;
    long long bestKey = 0;
    for (ScanJob* job = g_jobList; job; job = job->next) {
      if (Job_InBatch(job)) continue;
      // The key sorts by lens first, then by frame top: a lens 1 job at top 500 keys 500, and a
      // lens 2 job at top 100 keys 70100. Ties keep the earlier job in the list.
      const long long key = (LensAsCurrent(job) - 1) * 70000LL + job->frame.top;
      if (!best || key < bestKey) {
        best = job;
        bestKey = key;
      }
    }
    // A count larger than the list ends the order at the last job.
    if (!best) break;
    Job_BatchAppend(best);
  }
}

int Job_DiffersFromNext(ScanJob* job) {
  // Outside batch-order runs nothing differs; the last job, or one not in the batch, answers 1.
  if (!job || g_scanner.runKind != kRunBatchOrder) return 0;
  ScanJob* next = Job_NextInBatch(job);
  if (!next) return 1;
  if (Dev_LensCount() <= 1) return 0;
  return LensAsCurrent(job) != LensAsCurrent(next) ? 1 : 0;
}
