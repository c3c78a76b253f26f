/*
 * Holds the single scanner state object and hands out views of it: the capabilities, the areas as
 * a copy, block E by reference, and the run kind.
 */
#include "dev_blocks.h"

#include "dev/dev_scanner.h"

DevScanner g_scanner;

DeviceCaps Dev_Caps(void) { return Dev_CapsOf(g_scanner.deviceCaps); }
DeviceAreas Dev_Areas(void) {
  DeviceAreas areas;
  memcpy(&areas, g_scanner.deviceAreas, sizeof areas);
  return areas;
}
const DeviceBlockE& Dev_BlockE(void) { return g_scanner.deviceBlockE; }
void Dev_SetRunKind(int kind) { g_scanner.runKind = kind; }
