// Predicates on the current job and the device, and the defaults they imply.
// All read the current job through the value store unless a job is passed.
#pragma once

#include "records.h"

int Job_IsColorMode(void);
int Job_IsNegativeSource(void);
int Job_IsBatchMode(void);
int Job_AllowsHighBitDepth(const ScanJob* job);
int Job_FitsHighLensArea(void);
int Job_ExceedsLowLensLimit(void);
int Dev_BatchInOnePass(void);
int UI_CheckDescreenAllowed(void);
int UIValue_ToneConflictsWithMatch(int id, const int values[4]);

int Job_GetDefaultHighlight(void);
int Job_GetDefaultGamma(void);
int Dev_GetDefaultGamma(void);

int Job_ResetTone(ScanSettings* settings);

int Util_GetPlatform(void);
int Util_IsWindowsVersionAbove39(void);
