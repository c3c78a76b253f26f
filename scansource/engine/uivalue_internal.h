// The computed values and the setters with algorithms of their own.
#pragma once

#include <string.h>

#include "records.h"

// Copies size bytes into the caller's buffer, which must hold them all, and always returns 0, the
// getter's success code.
inline int UIV_CopyOut(void* out, const void* field, size_t size) {
  memcpy(out, field, size);
  return 0;
}
// The setter's mirror: copies size bytes from the caller's value into the field and returns 0.
inline int UIV_CopyIn(void* field, const void* in, size_t size) {
  memcpy(field, in, size);
  return 0;
}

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
