// The print plug-in's watermark file check: the input is the portrait
// watermark file. A file the check accepts is handed over whole, byte for
// byte, as it goes behind the clip and raster-operation prefix.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz_root.h"
#include "job_features.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzRoot_Enter();
  FuzzRoot_WriteFile("C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2\\kvpcl6.wmk", data, size);
  DWORD got = 0;
  if (LocalBlock block = LoadWatermark(got)) {
    if (got != size || (size && memcmp(block.get(), data, size) != 0)) {
      fprintf(stderr, "watermark: the block does not hold the file as it is\n");
      abort();
    }
  }
  return 0;
}
