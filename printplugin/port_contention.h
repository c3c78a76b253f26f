// Port contention: the machine-wide port lock of the outside port-lock
// library, taken for jobs on a parallel or USB port when the driver's INI
// file turns it on.
#pragma once

#include "winhost/winspool.h"

// The wrappers around the library's entries of the same names (kept apart
// from the library's own declarations).
namespace spl {
BOOL PortAcquire(int client);
BOOL PortRelease(int client);
BOOL PortReleaseEnd(int client);
}  // namespace spl

// TRUE when the job may start; FALSE after the refusal message.
BOOL PortContentionCheck(HANDLE hPrinter);
void PortContentionRelease(HANDLE hPrinter);
