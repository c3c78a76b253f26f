/*
 * Defines the port-selection globals. Until start-up picks a port, exchanges go to the ECP device
 * and no USB entry points are set.
 */
#include "port_state.h"

OsFamily g_osFamily = OtherOs;
PortKind g_portKind = PortEcp1;
HMODULE g_usbLibrary = nullptr;
PFN_GetControlPortName g_pfnGetControlPortName = nullptr;
PFN_Win2kUsbWrite g_pfnWin2kUsbWrite = nullptr;
PFN_Win2kUsbRead g_pfnWin2kUsbRead = nullptr;
char g_usbPortName[kUsbPathSize];
char g_usbReadPath[kUsbPathSize];
char g_usbWritePath[kUsbPathSize];
