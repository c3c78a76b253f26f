// Watermark rendering and insertion are not built yet: the markers of a job
// with a watermark are consumed and nothing is inserted.
#include "Features.h"

BOOL MakeWatermarkData(SplJobData* pData) { return TRUE; }

void OnOrientationChange(SplJobData* pData, const BYTE* block) {}

BOOL InsertWatermarkDirect(SplJobData* pData) { return TRUE; }

BOOL AppendWatermarkToSpool(SplJobData* pData) { return TRUE; }
