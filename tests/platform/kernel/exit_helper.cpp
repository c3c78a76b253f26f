// Loads a module with a plain dlopen in a machine root, has it make its
// window and returns from main without unloading it: the module's detach
// then runs at process exit.
#include <dlfcn.h>

#include <cstdio>

#include "winhost/host.h"
#include "winhost/win32.h"

int main(int argc, char** argv) {
  if (argc < 3 || !WhRoot_Use(argv[1])) return 2;
  void* dl = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
  if (!dl) return 3;
  auto make = reinterpret_cast<HWND (*)(void)>(dlsym(dl, "TestMod_MakeObjects"));
  if (!make || !make()) return 4;
  return 0;
}
