// The device descriptor blocks as the scanner last described itself: block B
// (DeviceCaps) and block C (scan areas by source). Zero until the device is
// read; the command library writes them as bytes, and they are read through
// their records (DeviceCaps, DeviceAreas in bronvik.h).
#pragma once

#include <stdint.h>
#include <string.h>

#include "bronvik.h"
#include "records.h"

enum { kDeviceCapsSize = 72, kDeviceAreasSize = 52 };

static_assert(sizeof(DeviceCaps) == kDeviceCapsSize && sizeof(DeviceAreas) == kDeviceAreasSize);

// Block B at `block` as its record. A copy: the bytes stay the command
// library's, and a field is read whatever the block's alignment.
inline DeviceCaps Dev_CapsOf(const uint8_t* block) {
  DeviceCaps caps;
  memcpy(&caps, block, sizeof caps);
  return caps;
}
// The source's own block B and block C as their records.
DeviceCaps Dev_Caps(void);
DeviceAreas Dev_Areas(void);

// The optical resolution R; every area is in pixels at R. A descriptor not
// yet read counts as kBedUnitsPerInch, where pixels and 1/1200 inch coincide.
inline int Dev_OpticalResolution(void) {
  const int r = Dev_Caps().opticalResolution;
  return r ? r : kBedUnitsPerInch;
}
inline int Dev_LensCount(void) { return Dev_Caps().lensCount; }
