/*
 * Takes and gives back a machine-wide port lock for jobs on parallel or USB ports, through a
 * library loaded at run time, and only when the model feature read from the driver's INI file is
 * 1. PortContentionCheck acquires before a job and, on refusal, shows the INI message and returns
 * FALSE. The library handle lives in the shared hDll: PortAcquire leaves it loaded for a later
 * PortRelease, which frees it, while PortReleaseEnd loads it afresh at the end of a job.
 */
#include "port_contention.h"

#include "driver_env.h"
#include "spl_job.h"
#include "tolvar.h"

namespace {

enum class PortKind { kParallel, kUsb, kOther };

// By the first three characters of the printer's port name. Nothing here
// allocates, so that the release at the end of a job is made whatever
// memory there is.
PortKind KindOf(HANDLE hPrinter) {
  WCHAR head[4];
  PrinterPortHead(hPrinter, head);
  if (lstrcmpiW(head, u"LPT") == 0) return PortKind::kParallel;
  if (lstrcmpiW(head, u"USB") == 0) return PortKind::kUsb;
  return PortKind::kOther;
}

// Also fills iniPath, which PortContentionCheck then reads the refusal message from.
bool ContentionOn(HANDLE hPrinter, WCHAR* iniPath) {
  GetMultiLangINIFile(hPrinter, iniPath);
  return static_cast<SHORT>(GetModelFeature2(ModelFeature2, kFeaturePortContention, iniPath)) == 1;
}

HMODULE LoadPortLock() {
  WCHAR path[MAX_PATH];
  return SystemFolderFile(u"tolvar.dll", path) ? LoadLibraryW(path) : nullptr;
}

// Releases through the loaded library and unloads it.
BOOL ReleaseLoaded(int client) {
  // Every path past this point frees the library and clears hDll, so the next acquire or release
  // loads it anew; a missing PortRelease entry counts as a failed release.
  if (!hDll) return TRUE;
  auto release = reinterpret_cast<PORTRELEASE_PROC>(reinterpret_cast<void*>(GetProcAddress(hDll, "PortRelease")));
  if (!release) {
    FreeLibrary(hDll);
    hDll = nullptr;
    return FALSE;
  }
  BOOL released = release(client) != 0;
  FreeLibrary(hDll);
  hDll = nullptr;
  KvTrace(released ? "TRUE\n" : "false\n");
  return released;
}

}  // namespace

namespace spl {

BOOL PortAcquire(int client) {
  hDll = LoadPortLock();
  // Without the library there is no contention.
  if (!hDll) return TRUE;
  auto acquire = reinterpret_cast<PORTACQUIRE_PROC>(reinterpret_cast<void*>(GetProcAddress(hDll, "PortAcquire")));
  if (!acquire) {
    FreeLibrary(hDll);
    hDll = nullptr;
    return FALSE;
  }
  return acquire(client) != 0;
}

BOOL PortRelease(int client) { return ReleaseLoaded(client); }

BOOL PortReleaseEnd(int client) {
  hDll = LoadPortLock();
  if (!hDll) return TRUE;
  return ReleaseLoaded(client);
}

}  // namespace spl

BOOL PortContentionCheck(HANDLE hPrinter) {
  WCHAR ini[MAX_PATH] = {};
  if (!ContentionOn(hPrinter, ini)) return TRUE;
  PortKind kind = KindOf(hPrinter);
  WCHAR message[257] = {};
  ReadDriverIniString(ini, u"PORTCONTENTION", u"MESSAGE", u"", message, 257);
  // Other ports take no lock, though the message has already been read by this point.
  if (kind == PortKind::kOther) return TRUE;
  if (spl::PortAcquire(TOLVAR_CLIENT_PRINTER)) return TRUE;
  MessageBoxW(nullptr, message, nullptr, MB_OK | MB_SYSTEMMODAL);
  spl::PortRelease(kind == PortKind::kParallel ? TOLVAR_CLIENT_PRINTER : TOLVAR_CLIENT_PRINTER_USB);
  return FALSE;
}

void PortContentionRelease(HANDLE hPrinter) {
  WCHAR ini[MAX_PATH] = {};
  if (!ContentionOn(hPrinter, ini)) return;
  PortKind kind = KindOf(hPrinter);
  if (kind == PortKind::kParallel)
    spl::PortReleaseEnd(TOLVAR_CLIENT_PRINTER);
  else if (kind == PortKind::kUsb)
    spl::PortReleaseEnd(TOLVAR_CLIENT_PRINTER_USB);
}
