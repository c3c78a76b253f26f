#include "command_ids.h"
#include "dev_blocks.h"
#include "dev_command.h"
#include "job_predicates.h"
#include "joblist.h"
#include "unit_codes.h"
#include "uivalue.h"
#include "value_ids.h"

// The resolution that a custom size in `unit` gives over a frame side of
// `inches`; an empty side keeps the job's own resolution.
static int CustomDpi(float scale, int unit, float inches, int r) {
  if (inches <= 0.0f) return r;
  const double dpi = static_cast<double>(Unit_Convert(scale, kUnitInch, unit, inches, r)) * r / inches + 0.45;
  // Out-of-range sizes (from a damaged settings file) saturate instead of
  // overflowing the conversion to int.
  if (!(dpi > 0.0)) return 0;
  if (dpi >= 2147483647.0) return 2147483647;
  return static_cast<int>(dpi);
}

int UI_GetOutputDpi(int* x, int* y, ScanJob* job, int exact) {
  *x = *y = 0;
  if (!job) return 1;
  const int r = Job_GetOutputResolution(job);
  switch (job->scaleId) {
    case SCALE_400: *x = *y = 4 * r; break;
    case SCALE_250: *x = *y = static_cast<int>(r * 2.5); break;
    case SCALE_200: *x = *y = 2 * r; break;
    case SCALE_150: *x = *y = static_cast<int>(r * 1.5); break;
    case SCALE_100: *x = *y = r; break;
    case SCALE_50: *x = *y = r / 2; break;
    case SCALE_25: *x = *y = r / 4; break;
    default: {
      Job_KeepScaleAspect(job);
      const float w =
          static_cast<float>(job->frame.right - job->frame.left) * (1.0f / static_cast<float>(kBedUnitsPerInch));
      const float h =
          static_cast<float>(job->frame.bottom - job->frame.top) * (1.0f / static_cast<float>(kBedUnitsPerInch));
      *x = CustomDpi(job->scaleX, job->widthUnit, w, r);
      *y = CustomDpi(job->scaleY, job->heightUnit, h, r);
      // Pixel counts asked in both directions are made exact with the
      // device; without an answer the computed resolutions stand.
      if (exact && job->widthUnit == kUnitPixel && job->heightUnit == kUnitPixel) Dev_ExactOutputDpi(job, x, y);
      break;
    }
  }
  return 1;
}

int UI_LensOf(void) {
  int control = 0;
  UIValue_Get(kValLensControl, &control);
  if (Job_IsBatchMode() && Dev_BatchInOnePass()) return Dev_LensCount() > 1 && control == 1 ? 2 : 1;
  if (control == 1) return 2;
  if (control == 0) return Job_FitsHighLensArea() && Job_ExceedsLowLensLimit() ? 2 : 1;
  return 1;
}
