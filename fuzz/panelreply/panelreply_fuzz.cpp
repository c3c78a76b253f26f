// The panel's device replies: the panel's protocol (protocol.cpp) is linked
// with a port that hands out the input as the machine's answers. The input
// is a series of replies, each a 16-bit little-endian byte count and that
// many bytes; every receive takes the next reply (cut to what it asks for),
// and a series that runs out answers nothing. The start-up query, the reads
// of the settings, the machine block and the phone book, then their writes
// run over it, as a session of the panel does. Every text of the machine
// data and every phone-book slot must stay terminated.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "machine_data.h"
#include "protocol.h"
#include "transport.h"
#include "fuzz_root.h"

namespace {

const uint8_t* g_input = nullptr;
size_t g_left = 0;

[[noreturn]] void Fail(const char* what) {
  fprintf(stderr, "panel reply: %s\n", what);
  abort();
}

template <size_t N>
void Terminated(const char (&field)[N], const char* name) {
  if (memchr(field, 0, N) == nullptr) Fail(name);
}

void CheckData() {
  const MachineData& d = g_machineData;
  Terminated(d.modelName, "model name");
  Terminated(d.terminalIdNumber, "terminal id number");
  Terminated(d.terminalIdName, "terminal id name");
  Terminated(d.firmwareVersion, "firmware version");
  Terminated(d.engineVersion, "engine version");
  Terminated(d.emulation1Version, "emulation 1 version");
  Terminated(d.emulation2Version, "emulation 2 version");
  Terminated(d.prefixDial, "prefix dial");
  Terminated(d.customerName, "customer name");
  Terminated(d.customerNumber, "customer number");
  Terminated(d.serviceNumber, "service number");
  Terminated(d.serialNumber, "serial number");
  for (int s = 0; g_phonebook && s < g_phonebookSlots; ++s) {
    const unsigned char* slot = PhonebookSlot(s);
    if (slot[kSlotName + kSlotNameWidth] != 0 || slot[kSlotData + kSlotDataWidth] != 0)
      Fail("a phone-book slot without its terminators");
  }
}

}  // namespace

// The port: every send goes through whole, every receive takes the next reply.
int SendToDevice(const unsigned char*, int count) { return count; }

int ReceiveFromDevice(unsigned char* buffer, int count) {
  if (g_left < 2 || count <= 0) return 0;
  size_t length = g_input[0] | size_t(g_input[1]) << 8;
  g_input += 2;
  g_left -= 2;
  length = std::min(length, g_left);
  const size_t taken = std::min(length, size_t(count));
  memcpy(buffer, g_input, taken);
  g_input += length;
  g_left -= length;
  return int(taken);
}

void DelayMs(unsigned) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzRoot_Enter();
  g_input = data;
  g_left = size;
  FreePhonebook();
  InitDeviceData();
  (void)QueryDevice();
  if (!AllocatePhonebook()) Fail("no phone-book table");
  (void)ReadSettingsBlock();
  (void)ReadMachineBlock();
  CheckData();
  (void)ReadPhonebook();
  CheckData();
  (void)WriteSettingsBlock();
  (void)WriteMachineBlock();
  (void)WritePhonebook();
  CheckData();
  return 0;
}
