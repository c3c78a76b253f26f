// The library's DLL entry point.
#include "spl_job.h"

namespace {

BOOL WINAPI DllEntryPoint(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    hInst = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

}  // namespace

WH_DLLMAIN(DllEntryPoint)
