// The port-lock library "tolvar.dll": one machine-wide lock on the device's
// port, shared by the data source, the print plug-in and the panel. Loaded
// at run time and bound by name. Each entry takes one client number and
// leaves its argument for the caller to remove (plain C functions here).
//   data source 2, panel 8, print plug-in 1 (and 16 to release on a USB port)
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define TOLVAR_LIBRARY_NAME "tolvar.dll"

#define TOLVAR_CLIENT_PRINTER 1
#define TOLVAR_CLIENT_SCANNER 2
#define TOLVAR_CLIENT_PANEL 8
#define TOLVAR_CLIENT_PRINTER_USB 16

// Non-zero when the port is granted; 0 when another user holds it.
typedef int (*PORTACQUIRE_PROC)(int client);
// Non-zero when released; 0 when not released.
typedef int (*PORTRELEASE_PROC)(int client);

int PortAcquire(int client);
int PortRelease(int client);

#ifdef __cplusplus
}
#endif
