// A test module whose DllMain refuses the attach.
#include "winhost/win32.h"

namespace {
BOOL WINAPI FailingMain(HINSTANCE, DWORD reason, LPVOID) {
  OutputDebugStringA(reason == DLL_PROCESS_ATTACH ? "fail attach\n" : "fail detach\n");
  return reason != DLL_PROCESS_ATTACH;
}
}  // namespace

WH_DLLMAIN(FailingMain)
