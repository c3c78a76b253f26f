// The data source's localisation table: the input is the localisation file,
// loaded with the shipped key table (key names from the data source's own
// string resources, linked into this program). Every text id is then read
// into a tight and a roomy buffer, which must hold a terminated text.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ds/ds_state.h"
#include "fuzz_root.h"
#include "loc_table.h"
#include "loc/loc_state.h"

namespace {

constexpr char kPath[] = "C:\\WINDOWS\\Zentro.loc";

void Check(const char* buffer, int size, int id) {
  if (memchr(buffer, 0, static_cast<size_t>(size)) == nullptr) {
    fprintf(stderr, "localisation table: text %d not terminated within %d bytes\n", id, size);
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int anchor;
  static bool attached = false;
  FuzzRoot_Enter();
  if (!attached) {
    DS_ProcessAttach(WhModule_FromAddress(&anchor));
    attached = true;
  }
  FuzzRoot_WriteFile(kPath, data, size);
  if (Loc_LoadFile(kPath, g_locKeyIds)) {
    for (int i = 0; g_locKeyIds[i] != -1; ++i) {
      char tight[6];
      memset(tight, '#', sizeof tight);
      (void)Loc_GetString(g_locKeyIds[i], tight, sizeof tight);
      Check(tight, sizeof tight, g_locKeyIds[i]);
      char roomy[2048];
      memset(roomy, '#', sizeof roomy);
      (void)Loc_GetString(g_locKeyIds[i], roomy, sizeof roomy);
      Check(roomy, sizeof roomy, g_locKeyIds[i]);
    }
    LOGFONTA font;
    Loc_GetUIFont(&font);
  }
  Loc_Free();
  return 0;
}
