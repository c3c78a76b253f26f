// How a capability value that the application set reaches the scan job.
#include <math.h>

#include "cap/cap_negotiate.h"
#include "cap/cap_table.h"
#include "command_ids.h"
#include "dev_command.h"
#include "uivalue.h"
#include "value_ids.h"
#include "dev/dev_scanner.h"

namespace {

// The slot's value as the job reads it: the current item of an enumeration,
// the Item of a one value, the current value of a range (with its limits).
struct SlotValue {
  TW_UINT32 item = 0;
  double current = 0, min = 0, max = 0;
};

bool ReadSlot(const CapEntry& entry, SlotValue* v) {
  if (!entry.container) return false;
  const void* block = GlobalLock(entry.container);
  if (!block) return false;
  bool ok = true;
  switch (entry.conType) {
    case TWON_ONEVALUE:
      v->item = static_cast<const TW_ONEVALUE*>(block)->Item;
      v->current = v->item;
      break;
    case TWON_RANGE: {
      const TW_RANGE* range = static_cast<const TW_RANGE*>(block);
      v->item = range->CurrentValue;
      v->current = Cap_Fix32ItemToFloat(range->CurrentValue);
      v->min = Cap_Fix32ItemToFloat(range->MinValue);
      v->max = Cap_Fix32ItemToFloat(range->MaxValue);
      break;
    }
    case TWON_ENUMERATION: {
      const TW_ENUMERATION* list = static_cast<const TW_ENUMERATION*>(block);
      const int size = Cap_ItemSize(list->ItemType);
      if (list->CurrentIndex >= list->NumItems ||
          14 + (list->CurrentIndex + 1) * (SIZE_T)size > GlobalSize(entry.container)) {
        ok = false;
        break;
      }
      v->item = Cap_ReadItem(list->ItemList + list->CurrentIndex * size, list->ItemType);
      v->current = v->item;
      break;
    }
    default: ok = false;
  }
  GlobalUnlock(entry.container);
  return ok;
}

// x truncated toward zero and held in lo..hi (lo for NaN).
int ClampInt(double x, int lo, int hi) {
  if (!(x >= lo)) return lo;
  if (x > hi) return hi;
  return (int)trunc(x);
}

bool IsLineArt(int scanMode) {
  return scanMode == MODE_LINEART || (scanMode >= MODE_LINEART_RED && scanMode <= MODE_HALFTONE) ||
         scanMode == MODE_FAX_STANDARD || scanMode == MODE_FAX_FINE;
}

// Filters and light sources choose one channel of the scan; `channel` is 0
// red, 1 green, 2 blue, anything else none.
void ApplyChannel(ScanJob* job, int channel) {
  const bool lineArt = IsLineArt(job->scanMode);
  switch (channel) {
    case 0: job->scanMode = lineArt ? MODE_LINEART_RED : MODE_GRAY_RED; break;
    case 1: job->scanMode = lineArt ? MODE_LINEART_GREEN : MODE_GRAY_GREEN; break;
    case 2: job->scanMode = lineArt ? MODE_LINEART_BLUE : MODE_GRAY_BLUE; break;
    default: job->scanMode = lineArt ? MODE_LINEART : job->scanMode == MODE_RGB ? MODE_RGB : MODE_GRAY; break;
  }
}

// A level 0..255 from a range value; false when the range is empty, which an
// application may leave after replacing the limits.
bool LevelOf(const SlotValue& v, int* level) {
  if (!(v.max != v.min)) return false;
  *level = ClampInt((v.current - v.min) * 255 / (v.max - v.min) + 0.5, -0x10000, 0x10000);
  return true;
}

void ApplyScaling(ScanJob* job, const SlotValue& v, bool xAxis) {
  double value = v.current;
  if (value < v.min) value = v.min;
  if (value > v.max) value = v.max;
  job->scaleLock = 0;
  if (xAxis) {
    job->widthUnit = 6;
    job->scaleX = (float)(value * 100);
  } else {
    job->heightUnit = 6;
    job->scaleY = (float)(value * 100);
  }
  if (job->scaleId != SCALE_CUSTOM) {
    if (xAxis) {
      job->heightUnit = 6;
      job->scaleY = 100.0f;
    } else {
      job->widthUnit = 6;
      job->scaleX = 100.0f;
    }
  }
  job->scaleId = SCALE_CUSTOM;
}

int ApplyFeeder(ScanJob* job, const SlotValue& v) {
  int32_t handle = 0;
  UIValue_Get(kValDeviceHandle, &handle);
  g_scanner.devStatus.length = sizeof(DevStatus);
  // Without a bound command library the probe answers false at once.
  if (v.item != 0 && Dev_IsPaperInFeeder(static_cast<uint32_t>(handle), &g_scanner.devStatus)) {
    job->source = SRC_FEEDER;
    return 1;
  }
  job->source = SRC_REFLECTIVE;
  return 0;
}

}  // namespace

int Cap_ApplyEntry(int index, ScanJob* job) {
  if (index < 0 || index >= kCapSlots) return 1;
  SlotValue v;
  if (!job || !g_capTable[index].live || !ReadSlot(g_capTable[index], &v)) return index == 8 ? 0 : 1;
  switch (index) {
    case 3:
      switch (v.item & 0xFFFF) {
        case TWPT_BW: job->scanMode = MODE_LINEART; break;
        case TWPT_GRAY: job->scanMode = MODE_GRAY_RED; break;
        case TWPT_RGB: job->scanMode = MODE_RGB; break;
        case TWPT_PALETTE: job->scanMode = MODE_256COLOR; break;
        case TWPT_CMYK: job->scanMode = MODE_CMYK; break;
        default: break;
      }
      return 1;
    case 8: return ApplyFeeder(job, v);
    case 19:
      if (v.max != v.min) job->brightness = ClampInt((v.current - v.min) / (v.max - v.min) * 200 - 100, -100, 100);
      return 1;
    case 23: {
      const int filter = (int)v.item;
      ApplyChannel(job, filter == TWFT_CYAN ? 0 : filter == TWFT_MAGENTA ? 1 : filter == TWFT_YELLOW ? 2 : -1);
      return 1;
    }
    case 25: job->gamma[0] = ClampInt(v.current * 100, 1, 1000); return 1;
    case 27: {
      int level;
      if (!LevelOf(v, &level)) return 1;
      if (level < job->shadow[0] + 1) level = job->shadow[0] + 1;
      if (level > 255) level = 255;
      job->highlight[0] = level;
      return 1;
    }
    case 30: {
      const int light = (int)v.item;
      ApplyChannel(job, light == TWLS_RED ? 0 : light == TWLS_GREEN ? 1 : light == TWLS_BLUE ? 2 : -1);
      return 1;
    }
    case 34: {
      int level;
      if (!LevelOf(v, &level)) return 1;
      if (level < 0) level = 0;
      if (level > job->highlight[0] - 1) level = job->highlight[0] - 1;
      job->shadow[0] = level;
      return 1;
    }
    case 38:
    case 39:
      // The first custom dpi resolution carries the application's value; it
      // is made the code in force, also for a job that was set to lpi.
      job->dpiCode = RES_DPI_USER1;
      job->resolutionKind = RES_KIND_DPI;
      job->customRes[0] = ClampInt(v.current, 0, 0x7FFFFFFF);
      job->scaleId = SCALE_100;
      return 1;
    case 44: job->source = v.item == TWLP_TRANSMISSIVE ? SRC_TRANSMISSIVE : SRC_REFLECTIVE; return 1;
    case 50: ApplyScaling(job, v, true); return 1;
    case 51: ApplyScaling(job, v, false); return 1;
    default: return 1;
  }
}

int Cap_XferCount(void) {
  SlotValue v;
  if (!g_capTable[1].live || !ReadSlot(g_capTable[1], &v)) return -1;
  const int count = static_cast<TW_INT16>(v.item & 0xFFFF);
  return count == 0 || count < -1 ? -1 : count;
}

int Cap_ApplyAll(ScanJob* job) {
  for (int index = 0; index < kCapSlots; ++index) {
    const CapEntry& entry = g_capTable[index];
    if (entry.live && entry.settable && entry.changed) Cap_ApplyEntry(index, job);
  }
  return 1;
}
