// The device descriptor blocks as the scanner last described itself: block B
// (DeviceCaps) and block C (scan areas by source). Zero until the device is
// read; fields are little-endian at fixed offsets.
#pragma once

#include <stdint.h>

#include "records.h"

enum { kDeviceCapsSize = 72, kDeviceAreasSize = 52 };

extern uint8_t g_deviceCaps[kDeviceCapsSize];
extern uint8_t g_deviceAreas[kDeviceAreasSize];

inline int Dev_CapsU8(int offset) { return g_deviceCaps[offset]; }
inline int Dev_CapsU16(int offset) { return g_deviceCaps[offset] | (g_deviceCaps[offset + 1] << 8); }
inline int Dev_AreasU16(int offset) { return g_deviceAreas[offset] | (g_deviceAreas[offset + 1] << 8); }

// The optical resolution R; every area is in pixels at R. A descriptor not
// yet read counts as kBedUnitsPerInch, where pixels and 1/1200 inch coincide.
inline int Dev_OpticalResolution(void) {
  const int r = Dev_CapsU16(10);
  return r ? r : kBedUnitsPerInch;
}
inline int Dev_LensCount(void) { return Dev_CapsU8(14); }
