// A module whose DllMain reads one of its own strings at attach, which works
// only when its resources were registered before DllMain ran.
#include "winhost/win32.h"

namespace {

char g_attachText[64];

BOOL WINAPI ModuleMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) LoadStringA(instance, 1, g_attachText, sizeof g_attachText);
  return TRUE;
}

}  // namespace

WH_DLLMAIN(ModuleMain)

extern "C" WH_EXPORT const char* AttachText() { return g_attachText; }
