#include "command_ids.h"
#include "unit_codes.h"

#include "uivalue.h"
#include "value_ids.h"

// The factor of each conversion, row = from, column = to. The pixel column
// and row further multiply or divide by the dpi, the per-cent column and row
// by the reference length (in inches).
static const long double kFactor[kUnitCount][kUnitCount] = {
    // inch        cm            mm            pixel         pica          point         per cent
    {1.0L, 2.54L, 25.4L, 1.0L, 6.0L, 72.0L, 100.0L},
    {0.39370078L, 1.0L, 10.0L, 0.39370078L, 2.3622048L, 28.346457L, 39.370078L},
    {0.03937008L, 0.1L, 1.0L, 0.03937008L, 0.23622048L, 2.8346457L, 3.937008L},
    {1.0L, 2.54L, 25.4L, 1.0L, 6.0L, 72.0L, 100.0L},
    {0.16666667L, 0.42333332L, 4.233333L, 0.16666667L, 1.0L, 12.0L, 16.666667L},
    {0.013888889L, 0.035277776L, 0.35277778L, 0.013888889L, 1.0L / 12, 1.0L, 1.3888889L},
    {0.01L, 0.0254L, 0.254L, 0.01L, 0.06L, 0.72L, 1.0L},
};

// A conversion that would divide by a zero dpi or reference answers 0
// rather than an infinite length.
float Unit_Convert(float value, int toUnit, int fromUnit, float reference, int dpi) {
  if (toUnit == fromUnit) return value;
  if (toUnit < 0 || toUnit >= kUnitCount || fromUnit < 0 || fromUnit >= kUnitCount) return value;
  long double result = static_cast<long double>(value) * kFactor[fromUnit][toUnit];
  if (fromUnit == kUnitPixel) {
    if (dpi == 0) return 0.0f;
    result /= dpi;
  }
  if (toUnit == kUnitPixel) result *= dpi;
  if (fromUnit == kUnitPercent) result *= reference;
  if (toUnit == kUnitPercent) {
    if (reference == 0.0f) return 0.0f;
    result /= reference;
  }
  return static_cast<float>(result);
}

void Job_KeepScaleAspect(ScanJob* job) {
  if (!job || job->scaleId != SCALE_CUSTOM || !job->scaleLock) return;
  const float width = static_cast<float>(job->frame.right - job->frame.left);
  const float height = static_cast<float>(job->frame.bottom - job->frame.top);
  float scaleX = 0.0f, scaleY = 0.0f;
  int widthUnit = 0, heightUnit = 0;
  if (UIValue_Get(kValScaleX, &scaleX) || UIValue_Get(kValScaleY, &scaleY) || UIValue_Get(kValWidthUnit, &widthUnit) ||
      UIValue_Get(kValHeightUnit, &heightUnit))
    return;
  // An empty frame has no proportion to keep.
  if (job->scaleLeadsX) {
    if (widthUnit == kUnitPercent) {
      scaleY = scaleX;
    } else {
      if (width == 0.0f) return;
      scaleY = height * scaleX / width;
    }
    UIValue_Set(kValScaleY, &scaleY);
  } else {
    if (heightUnit == kUnitPercent) {
      scaleX = scaleY;
    } else {
      if (height == 0.0f) return;
      scaleX = width * scaleY / height;
    }
    UIValue_Set(kValScaleX, &scaleX);
  }
}
