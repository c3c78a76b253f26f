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

struct DevScanner {
  HMODULE cmdLibrary = nullptr;
  CommandEntries cmdEntries{};  // the command library's function table
  DevStatus devStatus{};
  DeviceInfo deviceInfo{};                  // the descriptor, linking the blocks below
  DeviceInquiry deviceInquiry{};            // block A
  uint8_t deviceCaps[kDeviceCapsSize]{};    // block B, read as DeviceCaps (Dev_Caps)
  uint8_t deviceAreas[kDeviceAreasSize]{};  // block C, read as DeviceAreas (Dev_Areas)
  DeviceBlockD deviceBlockD{};
  DeviceBlockE deviceBlockE{};
  WindowRoot windowRoot{};
  ScanWindowBlock windowBlock{};
  ScanOptionsBlock optionsBlock{};
  ScanFileBlock fileBlock{};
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
