// Further decisions on the current job and the device, the size readouts of
// the scan window, and the fitting of the current frame into the bed.
#pragma once

#include <stddef.h>

#include "records.h"
#include "winhost/win32.h"

int Job_IsOversizedForHighLens(void);
int Job_NeedsWholeImagePass(void);
int Dev_IsFeatureSupported(int kind);
int Cfg_IsAutoSetupActive(void);
int Cfg_IsAutoDeskewOn(void);
int Rul_IsUnitWithoutSubdivision(int kind);
// The name the window shows for a product string; `out` holds `size` bytes.
void Dev_GetModelDisplayName(const char* product, char* out, size_t size);

float Job_GetImageBytes(ScanJob* job);
// `out` holds at least 32 bytes.
void Job_FormatImageSize(ScanJob* job, char* out);
void UI_UpdateImageSizeText(void);
void UI_UpdateFreeMemoryText(void);
int Util_GetDriveFreeKB(int drive);
int Job_FindDriveWithoutSpace(ScanJob* list);

int Job_FitFrameToSource(int freePreview);
int Job_ShiftFrameForLens(int add);
