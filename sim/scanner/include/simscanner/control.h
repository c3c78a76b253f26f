// Control of the simulated scanner of the current machine root, for tests
// and tools: its [scanner] keys in sim.ini (README.md), its feeder, its
// counters and its log (<root>/sim/scanner.log, one line per call).
#pragma once

#include "winhost/types.h"

WH_BEGIN_C

// Sets one [scanner] key of the root's sim.ini; NULL or "" removes it.
BOOL SimScanner_Set(const char* key, const char* value);
// Back to the defaults: no [scanner] keys, no state, an empty log.
void SimScanner_Reset(void);
// Loads the feeder with this many sheets (also after earlier scans).
void SimScanner_LoadFeeder(int sheets);
int SimScanner_SheetsLeft(void);
// Pages scanned: "flatbed", "feeder" or "transparency".
int SimScanner_Counter(const char* source);

// The log: lines as written, without their leading tick.
int SimScanner_LogCount(void);
// The index-th line; "" past the end. Valid until the next log call.
const char* SimScanner_LogLine(int index);
// The clock tick at which the line was written.
DWORD SimScanner_LogTick(int index);
void SimScanner_ClearLog(void);

// The read meter of the BRONVIK.DLL loaded in this process: its QX_Read
// calls, the bytes they delivered and the wall-clock time spent inside them
// since it was loaded or the meter was reset, so that a tool can tell the
// device's share of a transfer from the caller's own. It lives in the
// loaded library: it starts again at zero when the library is loaded again.
typedef struct SIMSCANNER_READ_METER {
  ULONGLONG calls;
  ULONGLONG bytes;
  ULONGLONG nanoseconds;
} SIMSCANNER_READ_METER;
// FALSE (and the meter zero) when no BRONVIK.DLL is loaded in this process.
BOOL SimScanner_ReadMeter(SIMSCANNER_READ_METER* meter);
// Zeroes the meter; FALSE when no BRONVIK.DLL is loaded.
BOOL SimScanner_ResetReadMeter(void);

WH_END_C
