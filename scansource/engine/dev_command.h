// The scanner command layer: the binding of the command library BRONVIK,
// the blocks that cross its entries, the wait-until-ready retry, the probes,
// identification, the port address, device messages, and the port lock.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "bronvik.h"
#include "winhost/host.h"
#include "winhost/win32.h"

struct CommandEntries {
  PFN_QX_Open open;
  PFN_QX_Close close;
  PFN_QX_Command command;
  PFN_QX_Read read;
  PFN_PortReserve portReserve;  // looked up, never called
  PFN_PortFree portFree;        // looked up, never called
  PFN_QornNetCommand netCommand;  // network mode only, never called
};

extern HMODULE g_cmdLibrary;
extern CommandEntries g_cmdEntries;
extern DevStatus g_devStatus;
extern DeviceInfo g_deviceInfo;
extern DeviceInquiry g_deviceInquiry;  // block A
extern DeviceBlockD g_deviceBlockD;
extern DeviceBlockE g_deviceBlockE;
extern WindowRoot g_windowRoot;
extern ScanWindowBlock g_windowBlock;
extern ScanOptionsBlock g_optionsBlock;
extern ScanFileBlock g_fileBlock;
extern uint32_t g_reserveToken;
extern uint8_t g_endScanByte;
extern HMODULE g_portLockLibrary;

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

// Messages.
int Dev_ShowMessage(int n);
int Dev_ShowStatus(uint32_t handle, int flag, DevStatus* status);

// Port lock (client 2 for the data source).
int Dev_AcquirePort(int client);
int Dev_ReleasePort(int client);

size_t Mem_Copy(void* destination, const void* source, size_t count);
void Mem_Fill(void* buffer, int byte, size_t count);
