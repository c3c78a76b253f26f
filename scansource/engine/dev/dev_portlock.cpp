// The machine-wide port lock shared with the printer and the panel.
#include "dev_command.h"
#include "tolvar.h"
#include "dev/dev_scanner.h"

// Clearing the handle makes the next Dev_AcquirePort load the library afresh.
static void ForgetLibrary(void) {
  FreeLibrary(g_scanner.portLockLibrary);
  g_scanner.portLockLibrary = nullptr;
}

int Dev_AcquirePort(int client) {
  if (!g_scanner.portLockLibrary) g_scanner.portLockLibrary = LoadLibraryA(TOLVAR_LIBRARY_NAME);
  // A system without the port lock counts as granted.
  if (!g_scanner.portLockLibrary) return 1;
  auto acquire = reinterpret_cast<PORTACQUIRE_PROC>(
      reinterpret_cast<void*>(GetProcAddress(g_scanner.portLockLibrary, "PortAcquire")));
  // A library without PortAcquire is unloaded and the port counts as refused, unlike an absent
  // library.
  if (!acquire) {
    ForgetLibrary();
    return 0;
  }
  return acquire(client) ? 1 : 0;
}

int Dev_ReleasePort(int client) {
  // With no library loaded, nothing is held, so the release reports success.
  if (!g_scanner.portLockLibrary) return 1;
  auto release = reinterpret_cast<PORTRELEASE_PROC>(
      reinterpret_cast<void*>(GetProcAddress(g_scanner.portLockLibrary, "PortRelease")));
  if (!release) {
    ForgetLibrary();
    return 0;
  }
  const int released = release(client);
  // The library is unloaded after every release, whatever the result, so each acquire loads it
  // again.
  ForgetLibrary();
  OutputDebugStringA(released ? "TRUE\n" : "false\n");
  return released ? 1 : 0;
}
