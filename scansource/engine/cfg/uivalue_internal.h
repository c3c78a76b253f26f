// The computed values and the setters with algorithms of their own.
#pragma once

#include "records.h"

// Declares the computed readings that the value store calls for ids with no held field, all but
// one taking the current job, and the setters for unit, preview width, source and tone that do
// their own storing.
RECT UIV_HighLensArea(const ScanJob* job);
int UIV_LensLimit(const ScanJob* job, bool yAxis);
int UIV_ScanAreaWidth(const ScanJob* job);
int UIV_ScanAreaHeight(const ScanJob* job);
int UIV_MaxOutputResolution(const ScanJob* job);
int UIV_RotateFlipCode(const ScanJob* job);
int UIV_ColorMatch(const ScanJob* job);
int UIV_Invert(const ScanJob* job);
int UIV_HighBitDepth(const ScanJob* job);
int UIV_AppIsNotMarshaler(void);

void UIV_SetUnit(int unit);
void UIV_SetPreviewWidth(int width);
void UIV_SetSource(int source);
void UIV_SetTone(int id, const int values[4]);
