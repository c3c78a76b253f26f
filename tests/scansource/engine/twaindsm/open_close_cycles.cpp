// A Linux TWAIN client that only opens and closes the first data source,
// again and again, through the source manager it loads with dlopen, and
// prints its resident size after given numbers of cycles. Like a real
// client it links neither the layer nor anything of the source's: the
// manager loads the source, and the source its layer, at every open, and
// unloads them at every close.
//
//   open_close_cycles MANAGER CYCLES [CHECKPOINT ...]
//
// prints "after N cycles: R KiB resident, H KiB of heap in use" at each
// checkpoint, and exits 1 when a call fails.
#include <dlfcn.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <set>

#include "twaindsm/twaindsm.h"

namespace {

long ResidentKib() {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kib = -1;
  while (fgets(line, sizeof line, f))
    if (strncmp(line, "VmRSS:", 6) == 0) kib = strtol(line + 6, nullptr, 10);
  fclose(f);
  return kib;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: open_close_cycles MANAGER CYCLES [CHECKPOINT ...]\n");
    return 2;
  }
  const long cycles = strtol(argv[2], nullptr, 10);
  std::set<long> checkpoints;
  for (int i = 3; i < argc; ++i) checkpoints.insert(strtol(argv[i], nullptr, 10));
  void* manager = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!manager) {
    fprintf(stderr, "open_close_cycles: %s\n", dlerror());
    return 1;
  }
  const auto dsm = reinterpret_cast<DSMENTRYPROC>(dlsym(manager, "DSM_Entry"));
  TW_IDENTITY app{};
  strcpy(app.ProductName, "Cycles");
  app.ProtocolMajor = 2;
  if (!dsm || dsm(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr) != TWRC_SUCCESS) {
    fprintf(stderr, "open_close_cycles: the manager does not open\n");
    return 1;
  }
  for (long n = 1; n <= cycles; ++n) {
    TW_IDENTITY source{};
    if (dsm(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &source) != TWRC_SUCCESS ||
        dsm(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source) != TWRC_SUCCESS ||
        dsm(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source) != TWRC_SUCCESS) {
      fprintf(stderr, "open_close_cycles: cycle %ld: the source does not open and close\n", n);
      return 1;
    }
    if (checkpoints.count(n)) {
      const struct mallinfo2 heap = mallinfo2();
      printf("after %ld cycles: %ld KiB resident, %zu KiB of heap in use\n", n, ResidentKib(), heap.uordblks / 1024);
      fflush(stdout);
    }
  }
  dsm(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr);
  dlclose(manager);
  return 0;
}
