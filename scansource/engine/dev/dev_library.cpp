// Binding of the scanner command library and the blocks that cross it.
#include <string.h>

#include "dev_blocks.h"
#include "dev_command.h"

HMODULE g_cmdLibrary;
CommandEntries g_cmdEntries;
DevStatus g_devStatus;
DeviceInfo g_deviceInfo;
DeviceInquiry g_deviceInquiry;
DeviceBlockD g_deviceBlockD;
DeviceBlockE g_deviceBlockE;
WindowRoot g_windowRoot;
ScanWindowBlock g_windowBlock;
ScanOptionsBlock g_optionsBlock;
ScanFileBlock g_fileBlock;
uint32_t g_reserveToken;
uint8_t g_endScanByte;

static void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The Windows directory with the file name appended, upper-cased.
static int WindowsFilePath(char* buffer, int size, const char* name) {
  if (!buffer || size <= 0) return 0;
  char path[MAX_PATH];
  UINT n = GetWindowsDirectoryA(path, sizeof path);
  if (n == 0 || n >= sizeof path) path[0] = 0, n = 0;
  if (n == 0 || path[n - 1] != '\\') lstrcatA(path, "\\");
  if (strlen(path) + strlen(name) >= sizeof path) return 0;
  lstrcatA(path, name);
  CharUpperA(path);
  lstrcpynA(buffer, path, size);
  return static_cast<int>(strlen(buffer));
}

int Dev_GetCommandDllPath(char* buffer, int size, int) { return WindowsFilePath(buffer, size, BRONVIK_LIBRARY_NAME); }

int Dev_InterfaceFilePath(char* buffer, int size) { return WindowsFilePath(buffer, size, "QORNDRV.INI"); }

void Dev_InitBlocks(void) {
  // The descriptor blocks keep the previous owners' storage: block B is
  // g_deviceCaps and block C g_deviceAreas, read by the value store.
  memset(&g_deviceInfo, 0, sizeof g_deviceInfo);
  g_deviceInfo.length = sizeof(DeviceInfo);
  g_deviceInquiry.length = sizeof(DeviceInquiry);
  PutU32(g_deviceCaps, kDeviceCapsSize);
  PutU32(g_deviceAreas, kDeviceAreasSize);
  g_deviceBlockD.length = sizeof(DeviceBlockD);
  g_deviceBlockE.length = sizeof(DeviceBlockE);
  g_deviceInfo.inquiry = WhToken_FromPointer(&g_deviceInquiry);
  g_deviceInfo.caps = WhToken_FromPointer(g_deviceCaps);
  g_deviceInfo.areas = WhToken_FromPointer(g_deviceAreas);
  g_deviceInfo.blockD = WhToken_FromPointer(&g_deviceBlockD);
  g_deviceInfo.blockE = WhToken_FromPointer(&g_deviceBlockE);

  memset(&g_windowRoot, 0, sizeof g_windowRoot);
  g_windowRoot.length = sizeof(WindowRoot);
  g_windowRoot.version = 1000;
  g_windowRoot.window = WhToken_FromPointer(&g_windowBlock);
  g_windowRoot.options = WhToken_FromPointer(&g_optionsBlock);
  g_windowBlock.length = sizeof(ScanWindowBlock);
  g_optionsBlock.length = sizeof(ScanOptionsBlock);
  g_fileBlock.length = sizeof(ScanFileBlock);
  g_devStatus.length = sizeof(DevStatus);
}

template <class F>
static F Entry(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

bool Dev_LoadCommandDll(const char* path, int networkFlag) {
  Dev_InitBlocks();
  if (!g_cmdLibrary) g_cmdLibrary = LoadLibraryA(path);
  if (!g_cmdLibrary) return false;
  CommandEntries e{};
  e.open = Entry<PFN_QX_Open>(g_cmdLibrary, "QX_Open");
  e.close = Entry<PFN_QX_Close>(g_cmdLibrary, "QX_Close");
  e.read = Entry<PFN_QX_Read>(g_cmdLibrary, "QX_Read");
  e.command = Entry<PFN_QX_Command>(g_cmdLibrary, "QX_Command");
  e.portReserve = Entry<PFN_PortReserve>(g_cmdLibrary, "PortReserve");
  e.portFree = Entry<PFN_PortFree>(g_cmdLibrary, "PortFree");
  if (networkFlag) e.netCommand = Entry<PFN_QornNetCommand>(g_cmdLibrary, "QornNetCommand");
  g_cmdEntries = e;
  if (!e.open || !e.close || !e.read || !e.command) {
    // A library without its entries is of no use: it is not kept.
    Dev_FreeCommandDll();
    return false;
  }
  // A network scanner cannot be driven by this version.
  return !networkFlag;
}

void Dev_FreeCommandDll(void) {
  if (g_cmdLibrary) FreeLibrary(g_cmdLibrary);
  g_cmdLibrary = nullptr;
  g_cmdEntries = CommandEntries{};
}

size_t Mem_Copy(void* destination, const void* source, size_t count) {
  if (count) memmove(destination, source, count);
  return count;
}

void Mem_Fill(void* buffer, int byte, size_t count) {
  if (count) memset(buffer, byte, count);
}
