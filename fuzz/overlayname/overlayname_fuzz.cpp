// The print plug-in's overlay names, which come from the job's settings: the
// input is the name as UTF-16 (little-endian). A name the check accepts must
// give a path inside the overlay folder made of plain file names only.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "job_features.h"
#include "fuzz_root.h"

namespace {

const KvWString kFolder = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2\\OVERLAY\\";

[[noreturn]] void Fail(const char* what) {
  fprintf(stderr, "overlay name: %s\n", what);
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzRoot_Enter();
  KvWString name;
  for (size_t i = 0; i + 1 < size; i += 2) name += static_cast<char16_t>(data[i] | data[i + 1] << 8);
  KvWString path;
  if (!OverlayPathInFolder(kFolder, name, path)) return 0;
  if (path.compare(0, kFolder.size(), kFolder) != 0) Fail("the path does not start with the folder");
  const KvWString rest = path.substr(kFolder.size());
  size_t start = 0;
  while (true) {
    const size_t end = rest.find(u'\\', start);
    const KvWString part = rest.substr(start, end == KvWString::npos ? KvWString::npos : end - start);
    if (part.empty()) Fail("an empty part");
    if (part.find_first_not_of(u". ") == KvWString::npos) Fail("a part of dots and blanks");
    for (char16_t c : part)
      if (c < 0x20 || c == u':' || c == u'/') Fail("a part with a drive, device or stream character");
    if (end == KvWString::npos) break;
    start = end + 1;
  }
  return 0;
}
