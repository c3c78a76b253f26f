// Menu-command ids of the scan window turned into device codes, a job's
// output resolution, lengths between the seven units and the file types
// each scan mode allows.
#pragma once

#include "records.h"

// Custom-size units of a job.
enum { kUnitInch, kUnitCm, kUnitMm, kUnitPixel, kUnitPica, kUnitPoint, kUnitPercent, kUnitCount };

int UI_ColorModeOf(int scanMode);
int UI_BitDepthOf(int colourMode);
int UI_IsLineArt(void);
int UI_FilterCodeOf(int filter);
int UI_DescreenLpiOf(int descreen);
int UI_SourceCodeOf(int source);
int UI_ChannelSelectOf(int scanMode);
int UI_LensOf(void);
int UI_GetOutputDpi(int* x, int* y, ScanJob* job, int exact);
float Unit_Convert(float value, int toUnit, int fromUnit, float reference, int dpi);
void Job_KeepScaleAspect(ScanJob* job);
int Job_IsFileTypeAllowed(int scanMode, int fileType);
