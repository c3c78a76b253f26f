// The panel's phone-book files (.pbf): the input is the whole file, loaded
// into the table of a machine with 80 speed-dial and 40 one-touch slots.
// A file that loads is saved and must load back to the same table; then the
// group references are counted and Delete All runs over what it held.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "machine_data.h"
#include "phonebook.h"
#include "fuzz_root.h"

namespace {

constexpr char kPath[] = "C:\\FUZZ.PBF";
constexpr char kCopy[] = "C:\\COPY.PBF";

[[noreturn]] void Fail(const char* what) {
  fprintf(stderr, "phone-book file: %s\n", what);
  abort();
}

std::vector<unsigned char> Table() { return {g_phonebook, g_phonebook + size_t(g_phonebookSlots) * kSlotSize}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzRoot_Enter();
  if (!g_phonebook) {
    InitDeviceData();
    if (!AllocatePhonebook()) Fail("no table");
  }
  memset(g_phonebook, 0, size_t(g_phonebookSlots) * kSlotSize);
  memset(g_slotRefCounts, 0, size_t(g_phonebookSlots));

  FuzzRoot_WriteFile(kPath, data, size);
  if (!LoadPhonebookFile(kPath)) return 0;
  const std::vector<unsigned char> loaded = Table();
  for (int s = 0; s < g_phonebookSlots; ++s) {
    const unsigned char* slot = PhonebookSlot(s);
    if (slot[kSlotName + kSlotNameWidth] != 0 || slot[kSlotData + kSlotDataWidth] != 0)
      Fail("a loaded slot without its terminators");
  }
  if (!SavePhonebookFile(kCopy)) Fail("the loaded table cannot be saved");
  memset(g_phonebook, 0, loaded.size());
  if (!LoadPhonebookFile(kCopy) || Table() != loaded) Fail("the saved table loads back different");

  CPhonebook::CountGroupRefs();
  CPhonebook::DeleteAllSlots();
  CPhonebook::CountGroupRefs();
  return 0;
}
