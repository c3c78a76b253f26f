// A second process for the tests: scans one feeder sheet of the root given
// as the argument and prints the first byte and the byte count it read.
#include <cstdio>
#include <cstring>
#include <vector>

#include "bronvik.h"
#include "winhost/host.h"
#include "winhost/win32.h"

// Casting through void* lets the address returned by GetProcAddress convert to whatever
// function-pointer type F the caller names.
template <class F>
static F Entry(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

int main(int argc, char** argv) {
  // Each failing step returns its own exit code, 2 through 6, so only a run that gets through
  // every step prints its line and exits with 0.
  if (argc < 2 || !WhRoot_Use(argv[1])) return 2;
  WhClock_UseVirtual(0);
  HMODULE library = LoadLibraryA("C:\\WINDOWS\\BRONVIK.DLL");
  if (!library) return 3;
  auto open = Entry<PFN_QX_Open>(library, "QX_Open");
  auto command = Entry<PFN_QX_Command>(library, "QX_Command");
  auto read = Entry<PFN_QX_Read>(library, "QX_Read");
  auto close = Entry<PFN_QX_Close>(library, "QX_Close");
  DevStatus status{};
  status.length = sizeof status;
  uint32_t handle = 0, token = 0;
  // The device is opened and then reserved, and the token from the reserve is handed back to the
  // release command before closing.
  if (open(&handle, 0, &status) || command(handle, QX_CMD_RESERVE, nullptr, &token, &status)) return 4;
  ScanWindowBlock w{};
  w.length = sizeof w;
  w.source = QX_SOURCE_FEEDER;
  w.colorMode = QX_MODE_GREY;
  w.channel = QX_CHANNEL_RED;
  w.bitsPerSample = 8;
  w.xResolution = w.yResolution = 100;
  // 1200 by 120 bed units at 100 dpi gives 1200*100/1200 = 100 pixels by 120*100/1200 = 10 lines,
  // so one sheet of 8-bit grey is the 1000-byte buffer below.
  w.right = 1200;
  w.bottom = 120;
  // This fills levels[0], [2], [4] and [6] with 255 and leaves the odd entries at 0, so each
  // high/low pair is 255/0 and levels leave the samples unchanged.
  for (int i = 0; i < 8; i += 2) w.levels[i] = 255;
  WindowRoot root{};
  root.length = sizeof root;
  root.version = 1000;
  root.window = WhToken_FromPointer(&w);
  if (command(handle, QX_CMD_SET_WINDOW, &root, nullptr, &status) ||
      command(handle, QX_CMD_START, nullptr, nullptr, &status))
    return 5;
  std::vector<uint8_t> buffer(100 * 10);
  uint32_t got = 0;
  // A single read asks for the whole sheet; when the feeder is empty it succeeds with got left at
  // 0.
  if (read(handle, buffer.data(), static_cast<uint32_t>(buffer.size()), &got, &status)) return 6;
  uint8_t end = 0;
  command(handle, QX_CMD_END, &end, nullptr, &status);
  command(handle, QX_CMD_RELEASE, &token, nullptr, &status);
  close(handle, &status);
  FreeLibrary(library);
  // The first byte is printed only when something was read, so an empty feeder prints "0 0".
  printf("%u %u\n", got ? buffer[0] : 0u, got);
  return 0;
}
