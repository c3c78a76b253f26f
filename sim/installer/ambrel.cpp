// Ambrel: device and disk queries, Plug and Play control.
#include <stdlib.h>
#include <string.h>

#include "entries.h"

using namespace installersim;

INSTALLERSIM_LIBRARY(Ambrel)

namespace {
// All-zero record, logged by the entries that are given no InstallInfo.
const InstallInfo kNoRecord{};
}

extern "C" {
void RemoveHardwareWizardDialog(void) { LogCall("Ambrel", "RemoveHardwareWizardDialog", "", 0, kNoRecord); }
void StartPreventPnP(char* pnpKey) { LogCall("Ambrel", "StartPreventPnP", pnpKey ? pnpKey : "", 0, kNoRecord); }
void EndPreventPnP(char* pnpKey) { LogCall("Ambrel", "EndPreventPnP", pnpKey ? pnpKey : "", 0, kNoRecord); }
void SystemRefresh(void) { LogCall("Ambrel", "SystemRefresh", "", 0, kNoRecord); }

void GetDevicePort(char* manufacture, char* mdlValue, char* vidPidValue, char* port20, int* count) {
  std::string configured = Get("device.count");
  // An unset device.count means one device; atoi turns text that is not a number into 0.
  int n = configured.empty() ? 1 : atoi(configured.c_str());
  if (count) *count = n;
  // port20 is treated as 20 bytes; it is written only when at least one device is counted.
  if (port20 && n > 0) snprintf(port20, 20, "%s", "USB001");
  std::string args = std::string(manufacture ? manufacture : "") + "," + (mdlValue ? mdlValue : "") + "," +
                     (vidPidValue ? vidPidValue : "");
  // Spaces become underscores because ReadCalls splits a log line at whitespace.
  for (char& c : args)
    if (c == ' ') c = '_';
  LogCall("Ambrel", "GetDevicePort", args, n, kNoRecord);
}

DWORD GetDiskFreeSpaceKV(DWORD disk) {
  std::string configured = Get("disk.free");
  // 1000 megabytes when disk.free is unset; the same value is logged as the answer, cast to int.
  DWORD megabytes = configured.empty() ? 1000 : (DWORD)strtoul(configured.c_str(), nullptr, 10);
  LogCall("Ambrel", "GetDiskFreeSpaceKV", Num((int)disk), (int)megabytes, kNoRecord);
  return megabytes;
}
}
