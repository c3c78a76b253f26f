/*
 * Keeps the one MachineData record and the phone-book table. InitDeviceData sets the slot counts
 * that AllocatePhonebook reads, so it runs first. FreePhonebook leaves both pointers null and the
 * slot count 0, which is the state the protocol code tests before using the table.
 */
#include "machine_data.h"

#include <cstdlib>
#include <cstring>

MachineData g_machineData;
unsigned char* g_phonebook = nullptr;
unsigned char* g_slotRefCounts = nullptr;
int g_phonebookSlots = 0;

bool AllocatePhonebook() {
  // Freeing first lets a repeated call replace the table rather than leak it. With the defaults
  // there are 40 + 80 = 120 slots of 70 bytes.
  FreePhonebook();
  int slots = g_machineData.oneTouchCount + g_machineData.speedDialCount;
  g_phonebook = static_cast<unsigned char*>(std::calloc(size_t(slots), kSlotSize));
  g_slotRefCounts = static_cast<unsigned char*>(std::calloc(size_t(slots), 1));
  // When either allocation fails, both pointers are left null and the count 0.
  if (!g_phonebook || !g_slotRefCounts) {
    FreePhonebook();
    return false;
  }
  g_phonebookSlots = slots;
  return true;
}

void FreePhonebook() {
  std::free(g_phonebook);
  std::free(g_slotRefCounts);
  g_phonebook = nullptr;
  g_slotRefCounts = nullptr;
  g_phonebookSlots = 0;
}

void InitDeviceData() {
  std::memset(&g_machineData, 0, sizeof g_machineData);
  g_machineData.oneTouchCount = kOneTouchCount;
  g_machineData.speedDialCount = kSpeedDialCount;
  g_machineData.featureLevel = 2;
}

char* TrimRight(char* text) {
  if (!text) return text;
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = 0;
  return text;
}
