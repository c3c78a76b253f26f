// Binding of the scanner command library and the blocks that cross it.
#include <string.h>

#include "dev_blocks.h"
#include "dev_command.h"
#include "dev/dev_scanner.h"

// Writes the value low byte first, e.g. 0x1234 becomes 34 12 00 00; blocks B and C are byte
// arrays, so their length is set this way.
static void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The Windows directory with the file name appended, upper-cased.
static int WindowsFilePath(char* buffer, int size, const char* name) {
  if (!buffer || size <= 0) return 0;
  char path[MAX_PATH];
  UINT n = GetWindowsDirectoryA(path, sizeof path);
  // A failed or oversized lookup empties the path, so the result becomes "\NAME", relative to the
  // current drive's root.
  if (n == 0 || n >= sizeof path) path[0] = 0, n = 0;
  if (n == 0 || path[n - 1] != '\\') lstrcatA(path, "\\");
  // A name that does not fit gives 0 rather than a shortened path.
  if (strlen(path) + strlen(name) >= sizeof path) return 0;
  lstrcatA(path, name);
  CharUpperA(path);
  // The copy is cut to size - 1 characters, and the returned length is that of the cut copy.
  lstrcpynA(buffer, path, size);
  return static_cast<int>(strlen(buffer));
}

// The network flag is ignored, so the path is the same either way.
int Dev_GetCommandDllPath(char* buffer, int size, int) { return WindowsFilePath(buffer, size, BRONVIK_LIBRARY_NAME); }

int Dev_InterfaceFilePath(char* buffer, int size) { return WindowsFilePath(buffer, size, "QORNDRV.INI"); }

// Only the descriptor and the window root are zeroed; the other blocks keep their contents and get
// only their length reset before the descriptor's and root's tokens are pointed at them.
void Dev_InitBlocks(void) {
  // The descriptor blocks keep the previous owners' storage: block B is
  // g_scanner.deviceCaps and block C g_scanner.deviceAreas, read by the value store.
  memset(&g_scanner.deviceInfo, 0, sizeof g_scanner.deviceInfo);
  g_scanner.deviceInfo.length = sizeof(DeviceInfo);
  g_scanner.deviceInquiry.length = sizeof(DeviceInquiry);
  PutU32(g_scanner.deviceCaps, kDeviceCapsSize);
  PutU32(g_scanner.deviceAreas, kDeviceAreasSize);
  g_scanner.deviceBlockD.length = sizeof(DeviceBlockD);
  g_scanner.deviceBlockE.length = sizeof(DeviceBlockE);
  g_scanner.deviceInfo.inquiry = WhToken_FromPointer(&g_scanner.deviceInquiry);
  g_scanner.deviceInfo.caps = WhToken_FromPointer(g_scanner.deviceCaps);
  g_scanner.deviceInfo.areas = WhToken_FromPointer(g_scanner.deviceAreas);
  g_scanner.deviceInfo.blockD = WhToken_FromPointer(&g_scanner.deviceBlockD);
  g_scanner.deviceInfo.blockE = WhToken_FromPointer(&g_scanner.deviceBlockE);

  memset(&g_scanner.windowRoot, 0, sizeof g_scanner.windowRoot);
  g_scanner.windowRoot.length = sizeof(WindowRoot);
  g_scanner.windowRoot.version = 1000;
  g_scanner.windowRoot.window = WhToken_FromPointer(&g_scanner.windowBlock);
  g_scanner.windowRoot.options = WhToken_FromPointer(&g_scanner.optionsBlock);
  g_scanner.windowBlock.length = sizeof(ScanWindowBlock);
  g_scanner.optionsBlock.length = sizeof(ScanOptionsBlock);
  g_scanner.fileBlock.length = sizeof(ScanFileBlock);
  g_scanner.devStatus.length = sizeof(DevStatus);
}

template <class F>
static F Entry(HMODULE module, const char* name) {
  // Gives null when the library does not export the name.
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

bool Dev_LoadCommandDll(const char* path, int networkFlag) {
  Dev_InitBlocks();
  // A library already bound is reused, and the path is then ignored.
  if (!g_scanner.cmdLibrary) g_scanner.cmdLibrary = LoadLibraryA(path);
  if (!g_scanner.cmdLibrary) return false;
  CommandEntries e{};
  e.open = Entry<PFN_QX_Open>(g_scanner.cmdLibrary, "QX_Open");
  e.close = Entry<PFN_QX_Close>(g_scanner.cmdLibrary, "QX_Close");
  e.read = Entry<PFN_QX_Read>(g_scanner.cmdLibrary, "QX_Read");
  e.command = Entry<PFN_QX_Command>(g_scanner.cmdLibrary, "QX_Command");
  e.portReserve = Entry<PFN_PortReserve>(g_scanner.cmdLibrary, "PortReserve");
  e.portFree = Entry<PFN_PortFree>(g_scanner.cmdLibrary, "PortFree");
  // Without the network flag, netCommand stays null.
  if (networkFlag) e.netCommand = Entry<PFN_QornNetCommand>(g_scanner.cmdLibrary, "QornNetCommand");
  // The table is stored before it is checked, so that Dev_FreeCommandDll clears it again on
  // failure.
  g_scanner.cmdEntries = e;
  if (!e.open || !e.close || !e.read || !e.command) {
    // A library without its entries is of no use: it is not kept.
    Dev_FreeCommandDll();
    return false;
  }
  // A network scanner cannot be driven by this version.
  return !networkFlag;
}

void Dev_FreeCommandDll(void) {
  // This may be called with nothing loaded; the emptied table makes callers that test
  // cmdEntries.command, such as Dev_ExactOutputDpi, find no device.
  if (g_scanner.cmdLibrary) FreeLibrary(g_scanner.cmdLibrary);
  g_scanner.cmdLibrary = nullptr;
  g_scanner.cmdEntries = CommandEntries{};
}

size_t Mem_Copy(void* destination, const void* source, size_t count) {
  // memmove allows overlapping ranges, and a zero count never reaches it.
  if (count) memmove(destination, source, count);
  return count;
}

void Mem_Fill(void* buffer, int byte, size_t count) {
  if (count) memset(buffer, byte, count);
}
