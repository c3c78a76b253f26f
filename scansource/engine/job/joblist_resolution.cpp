/*
 * Turns a job's resolution code into an output resolution in dpi. Fixed menu codes index one of
 * three tables by their offset from each list's first code. User codes read the job's customRes
 * slots. Screen rulings in lpi are converted to dpi through the UI quality factor.
 * Job_GetOutputResolution picks the dpi or lpi code by the UI resolution kind, caps the result and
 * falls back to 100.
 */
#include <stdio.h>

#include "command_ids.h"
#include "joblist.h"
#include "uivalue.h"
#include "value_ids.h"

// The resolutions behind the menu's fixed codes, in menu order: the dpi list
// (RES_DPI_1400 .. RES_DPI_75), the high dpi list (RES_DPI_1600 ..
// RES_DPI_10000) and the screen rulings (RES_LPI_600 .. RES_LPI_55).
static const int kMenuDpi[] = {1400, 1200, 1000, 800, 700, 600, 500, 400, 300, 200, 150, 100, 75};
static const int kHighDpi[] = {1600, 1800, 2000, 2100, 2400, 2800, 3000, 3200, 3500, 3600, 4000, 4200, 4800,
                               5000, 5600, 6000, 6400, 7000, 7200, 8000, 8400, 9000, 9600, 9800, 10000};
static const int kScreenLpi[] = {600, 400, 300, 200, 175, 150, 133, 120, 100, 85, 65, 55};

// 133 lpi at quality 1.5 gives 199.5 plus 0.5, truncated to 200. A product that is not positive,
// or NaN, gives 0.
static int ScreenDpi(int lpi) {
  float quality = 1.0f;
  UIValue_Get(kValQualityFactor, &quality);
  const double dpi = static_cast<double>(lpi) * quality + 0.5;
  // A damaged quality factor saturates rather than overflowing.
  if (!(dpi > 0.0)) return 0;
  return dpi >= 2147483647.0 ? 2147483647 : static_cast<int>(dpi);
}

// User dpi codes read customRes slots 0 to 2; user lpi codes read slots 3 to 5 through ScreenDpi.
// Unknown codes give 0.
static int ResolutionOfCode(const ScanJob* job, int code) {
  if (code >= RES_DPI_1400 && code <= RES_DPI_75) return kMenuDpi[code - RES_DPI_1400];
  if (code >= RES_DPI_USER1 && code <= RES_DPI_USER3) return job->customRes[code - RES_DPI_USER1];
  if (code >= RES_DPI_1600 && code <= RES_DPI_10000) return kHighDpi[code - RES_DPI_1600];
  if (code >= RES_LPI_600 && code <= RES_LPI_55) return ScreenDpi(kScreenLpi[code - RES_LPI_600]);
  if (code >= RES_LPI_USER1 && code <= RES_LPI_USER3) return ScreenDpi(job->customRes[3 + code - RES_LPI_USER1]);
  return 0;
}

// A resolution kind that is neither dpi nor lpi looks up code 0. The cap applies only when reading
// the maximum output dpi returns 0, and any result that is not positive becomes 100, as does a
// null job.
int Job_GetOutputResolution(const ScanJob* job) {
  if (!job) return 100;
  int kind = 0;
  UIValue_Get(kValResolutionKind, &kind);
  const int code = kind == RES_KIND_DPI ? job->dpiCode : kind == RES_KIND_LPI ? job->lpiCode : 0;
  int r = ResolutionOfCode(job, code);
  char line[48];
  snprintf(line, sizeof line, "\nResolution = %d\n", r);
  OutputDebugStringA(line);
  int highest;
  if (UIValue_Get(kValMaxOutputDpi, &highest) == 0 && r > highest) r = highest;
  return r > 0 ? r : 100;
}
