// Commands through the library: wait until ready, the probes, identification
// and the port address.
#include <string.h>

#include "dev_blocks.h"
#include "dev_command.h"
#include "value_access.h"
#include "dev/dev_scanner.h"

// Returns 0 when it yields no file path.
int Dev_InterfaceFilePath(char* buffer, int size);

static int Command(uint32_t handle, uint32_t code, void* in, void* out, DevStatus* status) {
  // Without a bound library every command fails.
  if (!g_scanner.cmdEntries.command) return -1;
  return g_scanner.cmdEntries.command(handle, code, in, out, status);
}

// 71 tries with one-second pauses between them give a device that stays busy about 70 seconds.
enum { kWaitTries = 71, kBusyPauseMs = 1000 };

int Dev_SendWaitCommand(uint32_t handle, uint32_t value, DevStatus* status) {
  int result = 0;
  for (int tries = 1;; ++tries) {
    uint32_t in = value;
    result = Command(handle, QX_CMD_WAIT, &in, nullptr, status);
    // Stops on success, on any failure that is not a busy status, when there is no status to
    // inspect, or after the last try. The last result is returned.
    if (result == 0 || !status || status->status != QX_STATUS_BUSY || tries >= kWaitTries) return result;
    // A busy loop on the tick count: no messages are processed meanwhile.
    const DWORD start = GetTickCount();
    // The unsigned subtraction still measures correctly when the tick count wraps.
    while (GetTickCount() - start < kBusyPauseMs) {
    }
  }
}

// Waits with the probe value, refreshes the descriptor into deviceInfo, then tests one probe bit:
// 1 for the feeder, 0 for the adapter. Any failed step gives false.
static bool Probe(uint32_t handle, uint32_t value, int bit, DevStatus* status) {
  if (!status) return false;
  if (Dev_SendWaitCommand(handle, value, status) != 0) return false;
  status->length = sizeof(DevStatus);
  Dev_InitBlocks();
  if (Command(handle, QX_CMD_DESCRIPTOR, nullptr, &g_scanner.deviceInfo, status) != 0) return false;
  return (Dev_Caps().probeBits >> bit) & 1;
}

bool Dev_IsPaperInFeeder(uint32_t handle, DevStatus* status) { return Probe(handle, QX_WAIT_FEEDER_PROBE, 1, status); }

bool Dev_IsAdapterReady(uint32_t handle, DevStatus* status) { return Probe(handle, QX_WAIT_ADAPTER_PROBE, 0, status); }

// A name field of the reply, upper-cased; the reply need not terminate it.
static void NameOf(const char* field, char out[65]) {
  // Exactly 64 bytes are copied and a terminator is added, so out needs 65.
  memcpy(out, field, 64);
  out[64] = 0;
  CharUpperA(out);
}

int Dev_Identify(void) {
  IdentifyReply reply;
  memset(&reply, 0, sizeof reply);
  g_scanner.devStatus.length = sizeof(DevStatus);
  if (Command(0, QX_CMD_IDENTIFY, nullptr, &reply, &g_scanner.devStatus) != 0) return 0;
  char name[65];
  NameOf(reply.driver, name);
  // An unknown driver gives 0 before the interface name is checked. 1 and 2 tell the two accepted
  // interface names apart.
  if (strcmp(name, "VQORND") != 0) return 0;
  NameOf(reply.interfaceName, name);
  if (strcmp(name, "PLB-WX10") == 0) return 1;
  if (strcmp(name, "PLB-WX11") == 0) return 2;
  return 0;
}

int Dev_GetPortAddress(void) {
  char file[MAX_PATH];
  // The fallback is used when there is no interface file path, and it is the default the profile
  // read returns when the file lacks the entry.
  const int fallback = Dev_Identify() == 1 ? 0x300 : 0;
  if (!Dev_InterfaceFilePath(file, sizeof file)) return fallback;
  return static_cast<int>(GetPrivateProfileIntA("QORN_SCSI", "PortAddress", fallback, file));
}

void Dev_ReopenScanner(void) {
  // The old handle is released and closed before a new one is opened on the current port address.
  uint32_t handle = static_cast<uint32_t>(ValueInt(kValDeviceHandle));
  if (handle && g_scanner.cmdEntries.command) {
    uint32_t token = g_scanner.reserveToken;
    g_scanner.cmdEntries.command(handle, QX_CMD_RELEASE, &token, nullptr, &g_scanner.devStatus);
    if (g_scanner.cmdEntries.close) g_scanner.cmdEntries.close(handle, &g_scanner.devStatus);
  }
  handle = 0;
  if (g_scanner.cmdEntries.open &&
      g_scanner.cmdEntries.open(&handle, static_cast<uint32_t>(Dev_GetPortAddress()), &g_scanner.devStatus) == 0) {
    if (g_scanner.cmdEntries.command)
      g_scanner.cmdEntries.command(handle, QX_CMD_RESERVE, nullptr, &g_scanner.reserveToken, &g_scanner.devStatus);
  } else {
    // A failed open may have written the handle, so it is reset. The stored handle is then 0.
    handle = 0;
  }
  SetValueInt(kValDeviceHandle, static_cast<int>(handle));
}
