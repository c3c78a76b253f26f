// Which port reaches the machine: chosen once at start-up, read by every
// device exchange.
#pragma once

#include "mirendo.h"
#include "winhost/win32.h"

enum OsFamily {
  Win9x,    // platform id 1
  NtFrom5,  // platform id 2, major version 5 or more
  OtherOs,  // NT 4, any other platform id, or a failed version query
};

enum PortKind {
  PortUsb,   // the USB pipe files or the USB library's transfer entries
  PortLpt1,  // "LPT1" with communication time-outs (Windows 9x without USB)
  PortEcp1,  // "\\.\Yorvel1", the first device of the virtual ECP port driver (NT family without USB)
};

inline constexpr int kUsbPathSize = 256;

extern OsFamily g_osFamily;
extern PortKind g_portKind;
// The USB library (quastel on Windows 9x, mirendo on the NT family from
// version 5), loaded at most once and kept for the life of the process.
extern HMODULE g_usbLibrary;
extern PFN_GetControlPortName g_pfnGetControlPortName;
extern PFN_Win2kUsbWrite g_pfnWin2kUsbWrite;  // NtFrom5 only
extern PFN_Win2kUsbRead g_pfnWin2kUsbRead;    // NtFrom5 only
extern char g_usbPortName[kUsbPathSize];      // what GetControlPortName returned
extern char g_usbReadPath[kUsbPathSize];      // the port name followed by "\PIPE01"
extern char g_usbWritePath[kUsbPathSize];     // the port name followed by "\PIPE00"
