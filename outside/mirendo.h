// The USB library of the machine on Windows 2000 and later ("mirendo.dll"),
// loaded by bare name and bound with GetProcAddress.
#pragma once

#include "winhost/types.h"

WH_BEGIN_C

#define MIRENDO_LIBRARY_NAME "mirendo.dll"

// Fills buffer (size bytes, NUL-terminated) with the device path of the
// machine's USB interface, as quastel's entry of the same name does.
typedef int (*PFN_GetControlPortName)(char* buffer, int size);
// Moves count bytes to the machine; returns the number moved, 0 for none.
typedef int (*PFN_Win2kUsbWrite)(const unsigned char* bytes, int count);
// Reads at most count bytes from the machine; returns the number moved, 0 for none.
typedef int (*PFN_Win2kUsbRead)(unsigned char* buffer, int count);

WH_END_C
