// The library's DllMain, run at attach whoever loads the library.
#include "ds/ds_state.h"

static BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) DS_ProcessAttach(instance);
  // A library unloaded (or a process ending) with its window's thread still
  // running takes the thread down first.
  if (reason == DLL_PROCESS_DETACH) DS_EndOwnLoop();
  return TRUE;
}

WH_DLLMAIN(DllMain)
