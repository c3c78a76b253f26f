// The port-lock library "tolvar.dll": one machine-wide lock on the device's
// port, shared by the data source, the print plug-in and the panel. Loaded
// at run time and bound by name. Each entry takes one client number and
// leaves its argument for the caller to remove (plain C functions here).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Non-zero when the port is granted; 0 when another user holds it.
typedef int (*PORTACQUIRE_PROC)(int client);
// Non-zero when released; 0 when not released.
typedef int (*PORTRELEASE_PROC)(int client);

int PortAcquire(int client);
int PortRelease(int client);

#ifdef __cplusplus
}
#endif
