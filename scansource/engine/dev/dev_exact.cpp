// Exact pixel counts: the output resolution that makes the device deliver at
// least the pixels and lines a job asks for, found with scan-size requests.
#include <string.h>

#include "command_ids.h"
#include "dev_command.h"
#include "uivalue.h"
#include "value_ids.h"
#include "dev/dev_scanner.h"
#include "window_seam.h"

// Pixels of one line from a reply's bytes per line, by the request's mode.
static uint32_t PixelsOf(const ScanSizeRequest& request, uint32_t bytes) {
  const bool wide = request.bitsPerSample > 8;
  switch (request.colorMode) {
    case QX_MODE_LINEART: return bytes * 8;
    case QX_MODE_HALFTONE:
    case QX_MODE_COLOR: return wide ? bytes / 6 : bytes / 3;
    default: return wide ? bytes / 2 : bytes;
  }
}

int Dev_ExactOutputDpi(ScanJob* job, int* x, int* y) {
  if (!job || !x || !y || !g_scanner.cmdEntries.command) return 0;
  const double targetX = job->scaleX, targetY = job->scaleY;
  int highest = 0;
  UIValue_Get(kValMaxOutputDpi, &highest);
  const int savedScale = job->scaleId;
  job->scaleId = SCALE_100;
  ScanSizeRequest request;
  Dev_BuildSizeRequest(&request, job);
  int result = 1;
  for (;;) {
    request.xResolution = static_cast<uint16_t>(*x);
    request.yResolution = static_cast<uint16_t>(*y);
    ScanSizeReply reply;
    memset(&reply, 0, sizeof reply);
    g_scanner.devStatus.length = sizeof(DevStatus);
    // A device that cannot answer leaves the resolution where it stands.
    if (g_scanner.cmdEntries.command(static_cast<uint32_t>(g_settings.deviceHandle), QX_CMD_SCAN_SIZE, &request, &reply,
                                     &g_scanner.devStatus) != 0) {
      result = 0;
      break;
    }
    const bool linesShort = reply.lines < targetY;
    const bool pixelsShort = PixelsOf(request, reply.bytesPerLine) < targetX;
    if (!linesShort && !pixelsShort) break;
    if (*x >= highest || *y >= highest || *x >= 0xFFFF || *y >= 0xFFFF) break;
    if (linesShort) ++*y;
    if (pixelsShort) ++*x;
  }
  job->scaleId = savedScale;
  return result;
}
