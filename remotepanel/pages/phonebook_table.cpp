// Reference counts, deletion and phone-book files: everything of the phone
// book that works on the table alone.
#include <cstring>
#include <vector>

#include "file_aside.h"
#include "machine_data.h"
#include "phonebook.h"

unsigned char g_pbfHeader[kPbfHeaderSize] = {
    'K', 'D', 'X', ' ', 'F', 'A', 'X', '-', 'R', 'C', 'P', ' ', 'P',  'h',  'o',  'n',  'e',  'b',  'o',  'o',
    'k', 0,   0,   0,   '1', '.', '0', '0', 0,   0,   0,   0,   0x14, 0x00, 0x50, 0x00, 0x00, 0x00, 0x00, 0x00};

namespace {
constexpr char kPbfSignature[] = "KDX FAX-RCP Phonebook";
// Room in the group data: 200 speed-dial bits, 56 one-touch bits.
constexpr int kSpeedDialBitRoom = 200;
constexpr int kOneTouchBitRoom = 56;

int SpeedDialCount() { return g_machineData.speedDialCount; }
int OneTouchCount() { return g_machineData.oneTouchCount; }
bool ValidSlot(int slot) { return g_phonebook && g_slotRefCounts && slot >= 0 && slot < g_phonebookSlots; }

bool Bit(const unsigned char* data, int first, int bit) { return data[first + bit / 8] & (0x80 >> (bit % 8)); }

// Calls f(slot) for every member a speed-dial group's bitmap names. Bits
// that name no slot of the table are skipped.
template <class F>
void ForEachMember(const unsigned char* data, F f) {
  for (int j = 0; j < kOneTouchBitRoom; ++j)
    if (Bit(data, kGroupOneTouchBits, j) && j < OneTouchCount() && ValidSlot(SpeedDialCount() + j))
      f(SpeedDialCount() + j);
  for (int i = 0; i < kSpeedDialBitRoom; ++i)
    if (Bit(data, kGroupSpeedDialBits, i) && i < SpeedDialCount() && ValidSlot(i)) f(i);
}

// The speed-dial slot a one-touch group dials, or -1 when its byte names none.
int LinkedSlot(const unsigned char* slot) {
  int k = slot[kSlotData];
  return k < SpeedDialCount() && ValidSlot(k) ? k : -1;
}

// A one-touch group goes: its speed-dial slot loses the reference and the
// link flag. Counts stop at 0 rather than wrap.
void RemoveOneTouchGroup(int g) {
  int k = LinkedSlot(PhonebookSlot(g));
  if (k < 0) return;
  if (g_slotRefCounts[k]) --g_slotRefCounts[k];
  PhonebookSlot(k)[kSlotLink] = 0;
}

// A speed-dial group goes: each member loses one reference; a member no
// group names any more loses its link flag (Delete: only a flag of 1).
void RemoveSpeedDialGroup(int g, bool anyFlag) {
  ForEachMember(PhonebookSlot(g) + kSlotData, [anyFlag](int m) {
    if (g_slotRefCounts[m]) --g_slotRefCounts[m];
    unsigned char& link = PhonebookSlot(m)[kSlotLink];
    if (g_slotRefCounts[m] == 0 && (anyFlag || link == 1)) link = 0;
  });
}

void ClearSlot(unsigned char* s) {
  s[kSlotType] = 0;
  std::memset(s + kSlotName, 0, kSlotNameWidth);
  std::memset(s + kSlotData, 0, kSlotDataWidth);
}
}  // namespace

void CPhonebook::CountGroupRefs() {
  if (!g_phonebook || !g_slotRefCounts) return;
  std::memset(g_slotRefCounts, 0, size_t(g_phonebookSlots));
  auto add = [](int slot) {
    if (g_slotRefCounts[slot] < 0xFF) ++g_slotRefCounts[slot];
  };
  for (int s = SpeedDialCount(); s < SpeedDialCount() + OneTouchCount() && ValidSlot(s); ++s) {
    const unsigned char* slot = PhonebookSlot(s);
    if (slot[kSlotType] == 0) continue;
    int k = LinkedSlot(slot);
    if (k >= 0) add(k);
  }
  for (int s = 0; s < SpeedDialCount() && ValidSlot(s); ++s) {
    const unsigned char* slot = PhonebookSlot(s);
    if (slot[kSlotType] != 0) ForEachMember(slot + kSlotData, add);
  }
}

BOOL CPhonebook::DeleteSlot(int slot, int speedDialView) {
  if (!ValidSlot(slot) || g_slotRefCounts[slot] || PhonebookSlot(slot)[kSlotLink]) {
    MessageBeep((UINT)-1);
    return FALSE;
  }
  unsigned char* s = PhonebookSlot(slot);
  if (s[kSlotType]) {
    s[kSlotType] = 0;
    if (speedDialView)
      RemoveSpeedDialGroup(slot, false);
    else
      RemoveOneTouchGroup(slot);
  }
  ClearSlot(s);
  return TRUE;
}

void CPhonebook::DeleteAllSlots() {
  if (!g_phonebook || !g_slotRefCounts) return;
  for (int s = SpeedDialCount(); s < SpeedDialCount() + OneTouchCount() && ValidSlot(s); ++s) {
    unsigned char* slot = PhonebookSlot(s);
    if (slot[kSlotType] && slot[kSlotLink] == 0) {
      slot[kSlotType] = 0;
      RemoveOneTouchGroup(s);
    }
  }
  for (int s = 0; s < SpeedDialCount() && ValidSlot(s); ++s) {
    const unsigned char* slot = PhonebookSlot(s);
    if (slot[kSlotType] && slot[kSlotLink] == 0) RemoveSpeedDialGroup(s, true);
  }
  for (int s = 0; s < g_phonebookSlots; ++s) {
    unsigned char* slot = PhonebookSlot(s);
    if (g_slotRefCounts[s] == 0 && slot[kSlotLink] == 0)
      ClearSlot(slot);
    else
      MessageBeep((UINT)-1);
  }
}

// Written under the file's aside name and put in its place once whole.
int SavePhonebookFile(const char* path) {
  if (!g_phonebook) return 0;
  CFileAside aside(path);
  HANDLE file = aside.Create();
  if (file == INVALID_HANDLE_VALUE) return 0;
  const DWORD tableBytes = DWORD(kSlotSize * g_phonebookSlots);
  DWORD header = 0, table = 0;
  BOOL written = WriteFile(file, g_pbfHeader, kPbfHeaderSize, &header, NULL) && header == DWORD(kPbfHeaderSize) &&
                 WriteFile(file, g_phonebook, tableBytes, &table, NULL) && table == tableBytes &&
                 FlushFileBuffers(file);
  written = CloseHandle(file) && written;
  return written && aside.Replace() ? 1 : 0;
}

int LoadPhonebookFile(const char* path) {
  if (!g_phonebook) return 0;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return 0;
  unsigned char header[kPbfHeaderSize] = {};
  DWORD got = 0;
  if (!ReadFile(file, header, kPbfHeaderSize, &got, NULL) || got != DWORD(kPbfHeaderSize) ||
      std::memcmp(header, kPbfSignature, sizeof kPbfSignature) != 0) {
    CloseHandle(file);
    return 0;
  }
  const size_t tableSize = size_t(kSlotSize) * size_t(g_phonebookSlots);
  std::vector<unsigned char> table(tableSize, 0);
  DWORD read = 0;
  if (!ReadFile(file, table.data(), DWORD(tableSize), &read, NULL)) read = 0;
  CloseHandle(file);
  std::memcpy(g_pbfHeader, header, kPbfHeaderSize);
  // A short file replaces only the whole slots it holds. Every text of a
  // loaded slot keeps its terminator, whatever the file had there.
  for (size_t s = 0; s < read / kSlotSize; ++s) {
    unsigned char* slot = table.data() + s * kSlotSize;
    slot[kSlotName + kSlotNameWidth] = 0;
    slot[kSlotData + kSlotDataWidth] = 0;
    std::memcpy(PhonebookSlot(int(s)), slot, kSlotSize);
  }
  return 1;
}
