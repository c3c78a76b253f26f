// The library's DllMain, run at attach whoever loads the library.
#include "ds_state.h"

static BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) DS_ProcessAttach(instance);
  return TRUE;
}

WH_DLLMAIN(DllMain)
