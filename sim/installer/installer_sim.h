// The installer dialog-library stand-ins: their script and their call log.
//
// Script: section [installer] of the root's sim.ini.
//   answers.<Entry> = 7,1,0     answers popped one per call (the file is rewritten);
//                               an empty queue gives the entry's default
//   select.<Entry> = A,B        a by-address entry (SdLanguageAndComponent,
//                               SdMaintenanceComponent) sets pSelectionComponent
//                               to these names ("-" clears it); kept for every call
//   device.count = 1            GetDevicePort's count (1 gives port "USB001")
//   disk.free = 1000            GetDiskFreeSpaceKV's megabytes
//   background.window = 0       the u32 at +28 of SdBackGourndImage's object
//   copy.keepproduct = 0        1: a removal leaves the product key in place
// Missing libraries are files missing from the package; a missing entry is
// the layer's fault point "GetProcAddress:<Entry>".
//
// Log: <root>/sim/installer.log, one line per call:
//   call n=<k> lib=<Library> entry=<Entry> args=<a,b> answer=<x> mode=<nSetupMode> os=<nOSVersion>
// and lines "load lib=<Library>" / "free lib=<Library>" at attach and detach;
// <root>/sim/installer.rec holds record k (the InstallInfo the entry got, 24,812
// bytes) at offset k * 24,812.
#pragma once

#include <string>
#include <vector>

#include "installer/install_info.h"

namespace installersim {

std::string SimIniPath();
std::string LogPath();
std::string RecordPath();

// [installer] key of sim.ini; "" when missing.
std::string Get(const std::string& key);
void Set(const std::string& key, const std::string& value);
// Pops the first answer of answers.<entry>; FALSE when the queue is empty.
bool PopAnswer(const std::string& entry, int* answer);

// Appends a call line and its record; answers the call's number.
int LogCall(const char* library, const char* entry, const std::string& args, int answer, const InstallInfo& info);
void LogLine(const std::string& line);

struct Call {
  std::string library, entry, args;
  int answer = 0;
  int index = 0;
  InstallInfo info{};
};
// The calls logged so far in this root, in order.
std::vector<Call> ReadCalls();
// Every log line (calls, loads and frees).
std::vector<std::string> ReadLog();

}  // namespace installersim
