// The scanner command layer: the binding of the command library BRONVIK,
// the blocks that cross its entries, the wait-until-ready retry, the probes,
// identification, the port address, device messages, and the port lock.
//
// How to open, program and read a scan:
//   1. Dev_GetCommandDllPath + Dev_LoadCommandDll bind the library (and run
//      Dev_InitBlocks); Dev_SetDefaultInfo(&g_scanner.deviceInfo) gives the built-in
//      descriptor until the device answers.
//   2. Dev_Identify and Dev_GetPortAddress; g_scanner.cmdEntries.open(&handle, port,
//      &g_scanner.devStatus) (repeated while it fails, up to 2000 ms); command 1
//      (QX_CMD_RESERVE) into g_scanner.reserveToken; Dev_SendWaitCommand(handle, 0);
//      command 4 (QX_CMD_DESCRIPTOR) with &g_scanner.deviceInfo fills g_scanner.deviceCaps and
//      g_scanner.deviceAreas. The handle is stored as value 7102.
//   3. For a job: Dev_BuildSizeRequest + command 5 give the reply's bytes per
//      line of one pass and the lines. g_scanner.runKind and g_scanner.windowPassesLeft (3, 2,
//      1 for the passes of three-pass colour) are set, then
//      Dev_BuildScanWindow(&g_scanner.windowRoot, &g_settings, job, &gamma) fills the
//      window, options and gamma blocks and the scan tone tables.
//   4. Dev_SendWaitCommand(handle, window source code); command 0x21 with
//      &g_scanner.windowRoot; Dev_FreeGammaBlock(&g_scanner.windowRoot, gamma); command 3
//      again; command 0x31 starts the scan.
//   5. Before each strip Dev_SendWaitCommand(handle, source code), then
//      g_scanner.cmdEntries.read(handle, buffer, lines x bytesPerLine, &got, ...).
//      Passes 2 and 3 of three-pass colour begin with command 3 and 0x32.
//   6. Command 0x32 with g_scanner.endScanByte ends the scan; command 0x41 with
//      g_scanner.reserveToken and g_scanner.cmdEntries.close release the device.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "bronvik.h"
#include "winhost/token.h"
#include "winhost/win32.h"

struct CommandEntries {
  PFN_QX_Open open;
  PFN_QX_Close close;
  PFN_QX_Command command;
  PFN_QX_Read read;
  PFN_PortReserve portReserve;    // looked up, never called
  PFN_PortFree portFree;          // looked up, never called
  PFN_QornNetCommand netCommand;  // network mode only, never called
};

// The scanner's state (the command table, status, reservation, the
// descriptor and window blocks, the run kind and passes) is the record
// g_scanner of dev/dev_scanner.h, which only the engine sees. The window
// reads block E and sets the run kind through these two.
const DeviceBlockE& Dev_BlockE(void);
// The kind of the job run about to start (a RunKind).
void Dev_SetRunKind(int kind);

// Library binding.
int Dev_GetCommandDllPath(char* buffer, int size, int networkFlag);
bool Dev_LoadCommandDll(const char* path, int networkFlag);
void Dev_FreeCommandDll(void);
void Dev_InitBlocks(void);

// Commands.
int Dev_SendWaitCommand(uint32_t handle, uint32_t value, DevStatus* status);
bool Dev_IsPaperInFeeder(uint32_t handle, DevStatus* status);
bool Dev_IsAdapterReady(uint32_t handle, DevStatus* status);
int Dev_Identify(void);
int Dev_GetPortAddress(void);
// The device given up and taken afresh (the window's scanner set-up): the
// reservation is released and the device closed, then it is opened at its
// port and reserved again. The new handle, 0 when the device does not open,
// is stored as value 7102.
void Dev_ReopenScanner(void);

// Scan programming.
struct ScanJob;
struct ScanSettings;
int Dev_BuildSizeRequest(ScanSizeRequest* request, ScanJob* job);
int Dev_BuildScanWindow(WindowRoot* root, ScanSettings* settings, ScanJob* job, HGLOBAL* gammaOut);
HGLOBAL Dev_BuildGammaBlock(WindowRoot* root, DeviceInfo* info, ScanJob* job, int levelsFlag);
// Unlocks and frees a gamma block after command 0x21 and clears the root's link.
void Dev_FreeGammaBlock(WindowRoot* root, HGLOBAL block);
int Dev_GammaInputBits(void);
// Raises *x and *y (dpi) until command 5 answers at least the job's scaleX
// pixels and scaleY lines, or the highest output resolution is reached.
// Returns 0 when the device did not answer (the values then stand).
int Dev_ExactOutputDpi(ScanJob* job, int* x, int* y);
// The built-in descriptor, written into the blocks of `info`.
void Dev_SetDefaultInfo(DeviceInfo* info);

// Messages.
int Dev_ShowMessage(int n);
int Dev_ShowStatus(uint32_t handle, int flag, DevStatus* status);

// Port lock (client 2 for the data source).
int Dev_AcquirePort(int client);
int Dev_ReleasePort(int client);

size_t Mem_Copy(void* destination, const void* source, size_t count);
void Mem_Fill(void* buffer, int byte, size_t count);
