// The scanner's state, owned by the command layer (dev/): the binding of
// the command library, the status and reservation of the device, the blocks
// the device described itself with, the blocks that program a scan, and the
// run kind and passes that the window block is built for. The other engine
// modules read it and the transfers advance the run; the window never sees
// it (it reads block E and sets the run kind through dev_command.h).
#pragma once

#include <stdint.h>

#include "bronvik.h"
#include "dev_blocks.h"
#include "dev_command.h"
#include "winhost/win32.h"

// The device's blocks are packed records; each starts on an 8-byte
// boundary, as a global of its own would, so that their fields are aligned
// for whoever reads them through a pointer or reference.
struct DevScanner {
  HMODULE cmdLibrary = nullptr;
  CommandEntries cmdEntries{};  // the command library's function table
  alignas(8) DevStatus devStatus{};
  alignas(8) DeviceInfo deviceInfo{};                  // the descriptor, linking the blocks below
  alignas(8) DeviceInquiry deviceInquiry{};            // block A
  alignas(8) uint8_t deviceCaps[kDeviceCapsSize]{};    // block B, read as DeviceCaps (Dev_Caps)
  alignas(8) uint8_t deviceAreas[kDeviceAreasSize]{};  // block C, read as DeviceAreas (Dev_Areas)
  alignas(8) DeviceBlockD deviceBlockD{};
  alignas(8) DeviceBlockE deviceBlockE{};
  alignas(8) WindowRoot windowRoot{};
  alignas(8) ScanWindowBlock windowBlock{};
  alignas(8) ScanOptionsBlock optionsBlock{};
  alignas(8) ScanFileBlock fileBlock{};
  uint32_t reserveToken = 0;  // from command 1, given back with command 0x41
  uint8_t endScanByte = 0;    // sent with command 0x32
  HMODULE portLockLibrary = nullptr;
  // 1 when the host must apply the tone tables itself (no gamma block
  // reaches the device, or run kind 5).
  int hostToneMap = 0;
  // Passes of a three-pass colour scan still to do, 3 (red) to 1 (blue); the
  // strip reader sets it before building each pass's window.
  int windowPassesLeft = 3;
  int runKind = 0;  // a RunKind: the kind of the job run in progress
};
extern DevScanner g_scanner;
