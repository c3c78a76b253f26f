#include "dev_blocks.h"

uint8_t g_deviceCaps[kDeviceCapsSize];
uint8_t g_deviceAreas[kDeviceAreasSize];
