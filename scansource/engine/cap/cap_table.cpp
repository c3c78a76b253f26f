// The 66 slots of the capability table and the building of its 32 rows from
// the device descriptor and the current job.
#include "cap/cap_table.h"

#include <string.h>

#include <initializer_list>

#include "cap/cap_negotiate.h"
#include "command_ids.h"
#include "dev_blocks.h"
#include "dev_command.h"
#include "ds/ds_state.h"
#include "joblist.h"
#include "dev/dev_scanner.h"

// One entry per slot, at the index Cap_IdToIndex gives. Slot 0 is what an unsupported id maps to,
// and RowOf has no row for it, so it is never live.
CapEntry g_capTable[kCapSlots];

namespace {
// The containers outlive every close of the source; they are released when
// the library itself is unloaded.
struct TableRelease {
  // A static object's destructor, so this runs when the module's statics are destroyed. Each
  // container is freed once and its handle cleared.
  ~TableRelease() {
    for (CapEntry& entry : g_capTable) {
      if (entry.container) GlobalFree(entry.container);
      entry.container = nullptr;
    }
  }
} g_tableRelease;
}  // namespace

// Ranges of TWAIN ids map onto consecutive slots by their offset from the first id of the range.
// For example, ICAP_XRESOLUTION (0x1118) lies 2 past ICAP_XNATIVERESOLUTION (0x1116), so it gets
// slot 36 + 2 = 38, which RowOf builds as the X resolution. An id inside a range that RowOf has no
// case for gets a slot that is never live.
int Cap_IdToIndex(uint16_t id) {
  if (id == CAP_XFERCOUNT) return 1;
  if (id >= ICAP_COMPRESSION && id <= ICAP_XFERMECH) return 2 + (id - ICAP_COMPRESSION);
  if (id >= CAP_AUTHOR && id <= CAP_REWINDPAGE) return 6 + (id - CAP_AUTHOR);
  if (id == CAP_UICONTROLLABLE) return 64;
  if (id == CAP_DEVICEONLINE) return 65;
  if (id == ICAP_AUTOBRIGHT) return 18;
  if (id == ICAP_BRIGHTNESS) return 19;
  if (id >= ICAP_CONTRAST && id <= ICAP_HIGHLIGHT) return 20 + (id - ICAP_CONTRAST);
  if (id >= ICAP_IMAGEFILEFORMAT && id <= ICAP_LIGHTSOURCE) return 28 + (id - ICAP_IMAGEFILEFORMAT);
  if (id >= ICAP_ORIENTATION && id <= ICAP_FRAMES) return 31 + (id - ICAP_ORIENTATION);
  if (id >= ICAP_XNATIVERESOLUTION && id <= ICAP_JPEGPIXELTYPE) return 36 + (id - ICAP_XNATIVERESOLUTION);
  if (id == ICAP_TIMEFILL) return 55;
  if (id == ICAP_BITDEPTH) return 56;
  // Every id outside the lists above lands in slot 0, the unsupported slot.
  return 0;
}

namespace {

struct PaperSize {
  double width, height;
};
// Indexed by paper code minus one in Cap_GetPaperSize. Width and height are in inches, in the
// order of the codes 1 to 6.
const PaperSize kPaperSizes[] = {
    {8.27, 11.69},  // TWSS_A4LETTER
    {7.17, 10.12},  // TWSS_B5LETTER
    {8.5, 11},      // TWSS_USLETTER
    {8.5, 14},      // TWSS_USLEGAL
    {5.83, 8.27},   // TWSS_A5
    {10.12, 14.33}  // TWSS_B4
};

// Room for enumeration items. The longest list built is seven: TWSS_NONE plus six paper sizes.
enum { kMaxItems = 8 };

// The contents of one row before it is written into its container.
struct Row {
  uint16_t id = 0;
  uint16_t conType = 0;
  uint16_t itemType = 0;
  // Read-only rows (physical size, native resolution) pass 0 through OneValue.
  int settable = 1;
  TW_UINT32 item = 0;               // one value
  TW_UINT32 range[5] = {};          // min, max, step, default, current
  TW_UINT16 items[kMaxItems] = {};  // enumeration
  // count is the number of filled items; current and defaultIndex are positions within items.
  TW_UINT32 count = 0, current = 0, defaultIndex = 0;
};

void OneValue(Row* r, uint16_t id, uint16_t type, TW_UINT32 item, int settable = 1) {
  r->id = id;
  r->conType = TWON_ONEVALUE;
  r->itemType = type;
  r->item = item;
  r->settable = settable;
}

// A range keeps settable at its default 1. The five values are stored as FIX32 items in the order
// WriteContainer copies them out.
void Fix32Range(Row* r, uint16_t id, double min, double max, double step, double def, double cur) {
  r->id = id;
  r->conType = TWON_RANGE;
  r->itemType = TWTY_FIX32;
  const double v[5] = {min, max, step, def, cur};
  for (int i = 0; i < 5; ++i) r->range[i] = Cap_FloatToFix32Item(v[i]);
}

void Enumeration(Row* r, uint16_t id, std::initializer_list<TW_UINT16> items, TW_UINT32 current = 0,
                 uint16_t type = TWTY_UINT16) {
  r->id = id;
  r->conType = TWON_ENUMERATION;
  r->itemType = type;
  r->count = 0;
  // Every caller passes at most five items, within kMaxItems.
  for (TW_UINT16 item : items) r->items[r->count++] = item;
  r->current = current;
  // The default is the first item unless the caller sets it afterwards, as the pixel-type row
  // does.
  r->defaultIndex = 0;
}

// The pixel type of a job's scan mode as an index of the full list.
TW_UINT32 PixelTypeIndexOf(const ScanJob* job) {
  // A null job counts as scan mode 0, falls to the default case and reads as BW.
  switch (job ? job->scanMode : 0) {
    case MODE_RGB: return 2;   // RGB
    case MODE_CMYK: return 4;  // CMYK
    case MODE_GRAY:            // GRAY, also one channel's grey
    case MODE_GRAY_RED:
    case MODE_GRAY_GREEN:
    case MODE_GRAY_BLUE: return 1;
    case MODE_256COLOR: return 3;  // PALETTE
    default: return 0;             // BW
  }
}

// The row of a slot; false for a slot without a capability.
bool RowOf(int index, const uint8_t* caps, const ScanJob* job, Row* r) {
  const DeviceCaps device = Dev_CapsOf(caps);
  const int opticalRaw = device.opticalResolution;
  const double optical = opticalRaw ? opticalRaw : kBedUnitsPerInch;  // not yet read: pixels are 1/1200 inch
  const int maxResolution = device.maxResolution;
  // Area sizes are divided by the optical resolution to give inches. For example, an areaWidth of
  // 10200 with 1200 optical (or none read yet) gives 8.5 inches.
  const double width = device.areaWidth / optical, height = device.areaHeight / optical;
  const int colorBits = device.colorBits, probeBits = device.probeBits;
  // Bits 0x0C of colorBits open the colour lists (pixel types, filters, light sources); bit 0x02
  // alone adds GRAY to BW.
  const bool colorMethod = (colorBits & 0x0C) != 0;
  // Bit 1 of probeBits becomes the one value of all three feeder rows.
  const TW_UINT32 feederPaper = (probeBits >> 1) & 1;
  switch (index) {
    case 1: OneValue(r, CAP_XFERCOUNT, TWTY_INT16, 0xFFFFFFFFu); return true;  // -1: any number of images
    case 2: Enumeration(r, ICAP_COMPRESSION, {TWCP_NONE}); return true;
    case 3: {
      // Only the item type depends on the session's application class; the pixel-type values are
      // the same either way.
      const uint16_t type = g_session.appClass == kAppClassScanManager ? TWTY_INT16 : TWTY_UINT16;
      if (!(colorBits & 0x02)) {
        Enumeration(r, ICAP_PIXELTYPE, {TWPT_BW}, 0, type);
      } else if (!colorMethod) {
        Enumeration(r, ICAP_PIXELTYPE, {TWPT_BW, TWPT_GRAY}, 0, type);
      } else {
        Enumeration(r, ICAP_PIXELTYPE, {TWPT_BW, TWPT_GRAY, TWPT_RGB, TWPT_PALETTE, TWPT_CMYK}, 0, type);
      }
      TW_UINT32 current = PixelTypeIndexOf(job);
      // The index counts positions in the five-item list, so a shorter list clamps it. An RGB job
      // (2) on a device offering BW and GRAY gets 1, GRAY. On a BW-only device every mode gets 0.
      if (current >= r->count) current = r->count - 1;
      // Current and default both follow the job here, so the default is not fixed at BW.
      r->current = r->defaultIndex = current;
      return true;
    }
    case 4: Enumeration(r, ICAP_UNITS, {TWUN_INCHES}); return true;
    case 5: Enumeration(r, ICAP_XFERMECH, {TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY}); return true;
    case 8: OneValue(r, CAP_FEEDERENABLED, TWTY_BOOL, feederPaper); return true;
    case 9: OneValue(r, CAP_FEEDERLOADED, TWTY_BOOL, feederPaper); return true;
    case 13: OneValue(r, CAP_AUTOFEED, TWTY_BOOL, feederPaper); return true;
    case 18: OneValue(r, ICAP_AUTOBRIGHT, TWTY_BOOL, job && job->autoAdjust ? 1 : 0); return true;
    // Job brightness runs from -100 to 100 and maps to 0..1000 by (b + 100) * 5. A brightness of
    // 20 gives 600; no job gives the midpoint 500.
    case 19: Fix32Range(r, ICAP_BRIGHTNESS, 0, 1000, 10, 500, job ? (job->brightness + 100) * 5.0 : 500); return true;
    case 23:
      if (colorMethod) {
        Enumeration(r, ICAP_FILTER, {TWFT_NONE, TWFT_CYAN, TWFT_MAGENTA, TWFT_YELLOW});
      } else {
        Enumeration(r, ICAP_FILTER, {TWFT_NONE});
      }
      return true;
    // The job keeps gamma in hundredths: 150 gives 1.5.
    case 25: Fix32Range(r, ICAP_GAMMA, 0.1, 10, 0.1, 1, job ? job->gamma[0] * 0.01 : 1); return true;
    case 27: Fix32Range(r, ICAP_HIGHLIGHT, 0, 255, 1, 255, job ? job->highlight[0] : 255); return true;
    case 28: Enumeration(r, ICAP_IMAGEFILEFORMAT, {TWFF_BMP}); return true;
    case 30:
      if (colorMethod) {
        Enumeration(r, ICAP_LIGHTSOURCE, {TWLS_WHITE, TWLS_RED, TWLS_GREEN, TWLS_BLUE});
      } else {
        Enumeration(r, ICAP_LIGHTSOURCE, {TWLS_WHITE});
      }
      return true;
    case 32: OneValue(r, ICAP_PHYSICALWIDTH, TWTY_FIX32, Cap_FloatToFix32Item(width), 0); return true;
    case 33: OneValue(r, ICAP_PHYSICALHEIGHT, TWTY_FIX32, Cap_FloatToFix32Item(height), 0); return true;
    case 34: Fix32Range(r, ICAP_SHADOW, 0, 255, 1, 0, job ? job->shadow[0] : 0); return true;
    case 36:
    case 37:
      // Native resolution is reported as the device's maximum resolution, read-only.
      OneValue(r, index == 36 ? ICAP_XNATIVERESOLUTION : ICAP_YNATIVERESOLUTION, TWTY_FIX32,
               Cap_FloatToFix32Item(maxResolution), 0);
      return true;
    case 38:
    case 39:
      // The range runs from 1 to the maximum resolution, with 300 as the default, and as the
      // current value when there is no job.
      Fix32Range(r, index == 38 ? ICAP_XRESOLUTION : ICAP_YRESOLUTION, 1, maxResolution, 1, 300,
                 job ? Job_GetOutputResolution(job) : 300);
      return true;
    case 41: OneValue(r, ICAP_TILES, TWTY_BOOL, 1); return true;
    case 42: Enumeration(r, ICAP_BITORDER, {TWBO_MSBFIRST}); return true;
    case 44:
      if (probeBits & 0x01) {
        Enumeration(r, ICAP_LIGHTPATH, {TWLP_REFLECTIVE, TWLP_TRANSMISSIVE},
                    job && job->source == SRC_TRANSMISSIVE ? 1 : 0);
      } else {
        Enumeration(r, ICAP_LIGHTPATH, {TWLP_REFLECTIVE});
      }
      return true;
    case 45: OneValue(r, ICAP_PIXELFLAVOR, TWTY_UINT16, TWPF_CHOCOLATE); return true;
    case 48:
      // The list starts with TWSS_NONE, then appends each paper code whose size fits the bed in
      // both directions. An 8.5 by 11.7 inch bed takes A4 (8.27 by 11.69), B5, US Letter and A5,
      // but not US Legal or B4.
      Enumeration(r, ICAP_SUPPORTEDSIZES, {TWSS_NONE});
      for (int code = 1; code <= 6; ++code) {
        double w, h;
        if (Cap_GetPaperSize(code, &w, &h) && w <= width && h <= height) {
          r->items[r->count++] = static_cast<TW_UINT16>(code);
        }
      }
      return true;
    case 49: Fix32Range(r, ICAP_THRESHOLD, 0, 255, 1, 128, job ? job->threshold : 128); return true;
    case 50:
    // Scaling is always current at 1, whatever the job holds.
    case 51: Fix32Range(r, index == 50 ? ICAP_XSCALING : ICAP_YSCALING, 0.1, 4, 0.1, 1, 1); return true;
    case 64: OneValue(r, CAP_UICONTROLLABLE, TWTY_BOOL, 1); return true;
    case 65: OneValue(r, CAP_DEVICEONLINE, TWTY_BOOL, 1); return true;
    // Slots that Cap_IdToIndex can produce but that have no case here end up here, and
    // Cap_BuildEntry marks them not live.
    default: return false;
  }
}

// Bytes to allocate for the row's container. An enumeration takes 15 bytes before its items plus
// two per 16-bit item, so three items take 21.
SIZE_T ContainerSize(const Row& r) {
  switch (r.conType) {
    case TWON_ONEVALUE: return sizeof(TW_ONEVALUE);
    case TWON_RANGE: return sizeof(TW_RANGE);
    default: return 15 + 2 * r.count;
  }
}

// block must hold at least ContainerSize(r) bytes. Only the fields of the row's container type are
// written.
void WriteContainer(const Row& r, void* block) {
  switch (r.conType) {
    case TWON_ONEVALUE: {
      TW_ONEVALUE* one = static_cast<TW_ONEVALUE*>(block);
      one->ItemType = r.itemType;
      one->Item = r.item;
      break;
    }
    case TWON_RANGE: {
      TW_RANGE* range = static_cast<TW_RANGE*>(block);
      range->ItemType = r.itemType;
      range->MinValue = r.range[0];
      range->MaxValue = r.range[1];
      range->StepSize = r.range[2];
      range->DefaultValue = r.range[3];
      range->CurrentValue = r.range[4];
      break;
    }
    default: {
      TW_ENUMERATION* list = static_cast<TW_ENUMERATION*>(block);
      list->ItemType = r.itemType;
      list->NumItems = r.count;
      list->CurrentIndex = r.current;
      list->DefaultIndex = r.defaultIndex;
      // Copies two bytes per item, which ContainerSize counted in the allocation.
      memcpy(list->ItemList, r.items, 2 * r.count);
      break;
    }
  }
}

}  // namespace

bool Cap_GetPaperSize(int code, double* width, double* height) {
  // Codes outside 1..6 leave width and height untouched.
  if (code < 1 || code > 6) return false;
  *width = kPaperSizes[code - 1].width;
  *height = kPaperSizes[code - 1].height;
  return true;
}

// Block B as the root points to it; a root not yet initialised stands for
// the source's own block.
static const uint8_t* CapsBlockOf(const DeviceInfo* info) {
  // info->caps holds a token, not a pointer. When it is zero or does not resolve, the scanner's
  // own descriptor block is used.
  const void* block = info->caps ? WhToken_ToPointer(info->caps) : nullptr;
  return block ? static_cast<const uint8_t*>(block) : g_scanner.deviceCaps;
}

// Rebuilds one slot from scratch. The id, type, live, settable and a cleared changed flag are set
// before the container is written, so a rebuild drops any earlier MSG_SET value. Returns 0 for a
// bad index, a null info, a slot without a row, or a failed allocation or lock.
int Cap_BuildEntry(const DeviceInfo* info, int index, const ScanJob* job) {
  if (index < 0 || index >= kCapSlots || !info) return 0;
  const uint8_t* deviceCaps = CapsBlockOf(info);
  CapEntry& entry = g_capTable[index];
  Row row;
  if (!RowOf(index, deviceCaps, job, &row)) {
    // The existing container is kept and reused by a later build.
    entry.live = 0;
    return 0;
  }
  entry.id = row.id;
  entry.conType = row.conType;
  entry.live = 1;
  entry.settable = row.settable;
  entry.changed = 0;

  const SIZE_T size = ContainerSize(row);
  // A container at least as large as needed is reused. A smaller one is freed and a new
  // zero-filled one allocated.
  if (entry.container && GlobalSize(entry.container) < size) {
    GlobalFree(entry.container);
    entry.container = nullptr;
  }
  if (!entry.container) entry.container = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!entry.container) return 0;
  void* block = GlobalLock(entry.container);
  if (!block) return 0;
  WriteContainer(row, block);
  // Unlocked after writing, so the handle is not left locked between builds.
  GlobalUnlock(entry.container);
  return 1;
}

int Cap_BuildAll(DeviceInfo* info, ScanJob* job) {
  // Builds slots 0 to 65 in order. Results are ignored, so a failed slot is simply left not live
  // or unfilled, and the call always answers 1.
  for (int index = 0; index < kCapSlots; ++index) Cap_BuildEntry(info, index, job);
  return 1;
}
