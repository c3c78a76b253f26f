// The print plug-in's watermark file check: the input is the portrait
// watermark file. A file the check accepts goes into a new overlay whole,
// behind the clip and raster-operation prefix, saved and restored around it.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "job_features.h"
#include "fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzRoot_Enter();
  FuzzRoot_WriteFile("C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2\\kvpcl6.wmk", data, size);
  std::vector<BYTE> insertion;
  if (WatermarkForOverlay(insertion)) {
    // PushGS, SetClipToPage and the five bytes of SetROP 252, then the file
    // and PopGS.
    if (insertion.size() != size + 8 || (size && memcmp(insertion.data() + 7, data, size) != 0)) {
      fprintf(stderr, "watermark: the insertion does not hold the file as it is\n");
      abort();
    }
  }
  return 0;
}
