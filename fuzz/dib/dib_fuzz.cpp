// BMP and headerless DIB files as the data source reads its kept prescan
// image: the input is the whole file. A file it accepts is written back as a
// BMP file and must read back to the same block.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "dev_blocks.h"
#include "dib_file.h"
#include "ds/ds_state.h"
#include "fuzz_root.h"
#include "records.h"
#include "dev/dev_scanner.h"
#include "window_seam.h"

namespace {

constexpr char kPath[] = "C:\\WINDOWS\\INITSCAN.DIB";
constexpr char kCopy[] = "C:\\WINDOWS\\COPY.DIB";

void PutU16(uint8_t* p, int v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// The data source attached once, with a flatbed of 8.5 x 11.7 inch and a
// current job on it, as the scan window has it when it reads the file.
void Prepare() {
  static bool attached = false;
  static int anchor;
  if (!attached) {
    DS_ProcessAttach(WhModule_FromAddress(&anchor));
    PutU16(g_scanner.deviceCaps + 24, 10200);
    PutU16(g_scanner.deviceCaps + 26, 14040);
    ScanJob* job = Job_Alloc();
    if (!job) abort();
    job->source = 2101;
    g_settings.currentJob = job;
    attached = true;
  }
  g_settings.prescanArea = RECT{0, 0, 0, 0};
  g_settings.previewDpi = 75;
}

std::string Bytes(HGLOBAL h) {
  const char* p = static_cast<const char*>(GlobalLock(h));
  std::string s(p, GlobalSize(h));
  GlobalUnlock(h);
  return s;
}

[[noreturn]] void Fail(const char* what) {
  fprintf(stderr, "DIB file: %s\n", what);
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzRoot_Enter();
  Prepare();
  FuzzRoot_WriteFile(kPath, data, size);
  HGLOBAL loaded = Dib_Load(kPath);
  if (!loaded) return 0;
  const std::string block = Bytes(loaded);
  if (block.size() < sizeof(BITMAPINFOHEADER)) Fail("accepted block shorter than its header");
  (void)Dib_PaletteBytes(block.data());
  if (Dib_Save(kCopy, loaded) != 1) Fail("accepted block cannot be written back");
  GlobalFree(loaded);
  Prepare();
  HGLOBAL again = Dib_Load(kCopy);
  if (!again) Fail("written block is not read back");
  if (Bytes(again) != block) Fail("written block reads back different");
  GlobalFree(again);
  return 0;
}
