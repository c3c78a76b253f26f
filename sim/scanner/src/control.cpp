/*
 * Drives the simulated scanner from the test side. It writes and clears keys of the [scanner]
 * section in sim.ini, empties the state file and the log, loads the feeder, and reads back page
 * counters, sheets left and log lines. The log is cached in g_lines: SimScanner_LogCount always
 * reloads it, while SimScanner_LogLine and SimScanner_LogTick reload only for an index outside the
 * cache, so calling LogCount first gives fresh lines. The read meter is reached through the
 * BRONVIK.DLL already loaded in the process, and reads as zeros with FALSE when none is.
 */
#include "simscanner/control.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "sim_files.h"
#include "winhost/kernel.h"

namespace {

using simsupport::StateFile;

const char kSection[] = "scanner";
const char kLog[] = "scanner.log";
const char kState[] = "scanner.state";

// Cached log lines, each a decimal tick, a space, then the text, as SimScanner_LogTick and
// SimScanner_LogLine split them.
std::vector<std::string> g_lines;

void LoadLog() { g_lines = simsupport::ReadLog(kLog); }

// The meter entry of the BRONVIK.DLL loaded in this process, if any.
using MeterEntry = void(WINAPI*)(ULONGLONG* out, int reset);
// GetModuleHandleA finds only a module already loaded and does not load one, so this is nullptr
// until the DLL is in the process.
MeterEntry LoadedMeter() {
  HMODULE library = GetModuleHandleA("BRONVIK.DLL");
  if (!library) return nullptr;
  return reinterpret_cast<MeterEntry>(reinterpret_cast<void*>(GetProcAddress(library, "SimScanner_ReadMeterEntry")));
}

}  // namespace

BOOL SimScanner_Set(const char* key, const char* value) {
  if (!key || !*key) return FALSE;
  return simsupport::WriteSimKey(kSection, key, value ? value : "") ? TRUE : FALSE;
}

void SimScanner_Reset(void) {
  simsupport::ClearSimSection(kSection);
  {
    StateFile state(kState);
    state.Clear();
  }
  simsupport::ClearLog(kLog);
  g_lines.clear();
}

void SimScanner_LoadFeeder(int sheets) {
  // A negative count is stored as 0 sheets.
  const std::string n = std::to_string(sheets < 0 ? 0 : sheets);
  simsupport::WriteSimKey(kSection, "feeder_sheets", n);
  // Setting feeder.loaded to the same text as feeder_sheets, with taken at 0, starts a fresh load
  // even when the number of sheets is unchanged.
  StateFile state(kState);
  state.Set("feeder.loaded", n);
  state.SetInt("feeder.taken", 0);
}

int SimScanner_SheetsLeft(void) {
  auto keys = simsupport::ReadSimSection(kSection);
  if (keys.count("feeder") && keys["feeder"] == "absent") return 0;
  const std::string configured = keys.count("feeder_sheets") ? keys["feeder_sheets"] : "0";
  StateFile state(kState);
  // Taken sheets count only while feeder.loaded matches the configured value: feeder_sheets=5,
  // loaded "5" and taken 2 give 3 left, but changing feeder_sheets to 7 gives 7.
  long long taken = state.Get("feeder.loaded") == configured ? state.GetInt("feeder.taken") : 0;
  long long left = atoll(configured.c_str()) - taken;
  return left > 0 ? static_cast<int>(left) : 0;
}

int SimScanner_Counter(const char* source) {
  if (!source) return 0;
  StateFile state(kState);
  return static_cast<int>(state.GetInt(std::string("count.") + source));
}

int SimScanner_LogCount(void) {
  LoadLog();
  return static_cast<int>(g_lines.size());
}

const char* SimScanner_LogLine(int index) {
  if (index < 0 || static_cast<size_t>(index) >= g_lines.size()) LoadLog();
  if (index < 0 || static_cast<size_t>(index) >= g_lines.size()) return "";
  const std::string& line = g_lines[static_cast<size_t>(index)];
  size_t space = line.find(' ');
  // The pointer points into g_lines and stays valid only until the cache is reloaded or cleared.
  return space == std::string::npos ? "" : line.c_str() + space + 1;
}

DWORD SimScanner_LogTick(int index) {
  if (index < 0 || static_cast<size_t>(index) >= g_lines.size()) LoadLog();
  if (index < 0 || static_cast<size_t>(index) >= g_lines.size()) return 0;
  return static_cast<DWORD>(strtoul(g_lines[static_cast<size_t>(index)].c_str(), nullptr, 10));
}

void SimScanner_ClearLog(void) {
  simsupport::ClearLog(kLog);
  g_lines.clear();
}

BOOL SimScanner_ReadMeter(SIMSCANNER_READ_METER* meter) {
  ULONGLONG values[3] = {0, 0, 0};
  MeterEntry entry = LoadedMeter();
  // A reset flag of 0 only reads the three counters.
  if (entry) entry(values, 0);
  if (meter) {
    meter->calls = values[0];
    meter->bytes = values[1];
    meter->nanoseconds = values[2];
  }
  return entry ? TRUE : FALSE;
}

BOOL SimScanner_ResetReadMeter(void) {
  MeterEntry entry = LoadedMeter();
  if (entry) entry(nullptr, 1);
  return entry ? TRUE : FALSE;
}
