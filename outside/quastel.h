// The USB library of the machine on Windows 9x ("quastel.dll"), loaded by
// bare name and bound with GetProcAddress.
#pragma once

#include "winhost/types.h"

WH_BEGIN_C

#define QUASTEL_LIBRARY_NAME "quastel.dll"

// Fills buffer (size bytes, NUL-terminated) with the device path of the
// machine's USB interface; the pipes are that path followed by "\PIPE00"
// (host to machine) and "\PIPE01" (machine to host). The result is not used.
typedef int (*PFN_GetControlPortName)(char* buffer, int size);

WH_END_C
