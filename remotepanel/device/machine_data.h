// The panel's one record of everything exchanged with the machine, and the
// phone-book table with its per-slot reference counts.
#pragma once

#include <cstdint>

inline constexpr int kSettingsCount = 17;
// The positions of the values in the settings block, in wire order.
enum SettingIndex {
  kCassetteSize,
  kBypassSize,
  kBypassType,
  kSendingConfirmation,
  kAutoJournal,
  kRemoteReceiveCode,
  kPowerSave,
  kEcmMode,
  kRxReduction,
  kHorizontalReduction,
  kDiscardSize,
  kRedialInterval,
  kRedialCount,
  kRingsToAnswer,
  kMemoryTransmission,
  kLocalId,
  kClockMode
};
inline constexpr int kOneTouchCount = 40;
inline constexpr int kSpeedDialCount = 80;

struct MachineData {
  char modelName[33];
  char terminalIdNumber[21];  // "Terminal ID Number"
  char terminalIdName[21];    // "Terminal ID Name"
  char firmwareVersion[6];
  char engineVersion[6];
  char emulation1Version[16];
  char emulation2Version[16];
  unsigned char freeMemoryPercent;
  uint32_t platenScanCount;
  uint32_t adfScanCount;
  uint32_t printCount;
  uint32_t drumCount;
  uint32_t adfJamCount;
  uint32_t printJamCount;
  unsigned char receiveMode;  // 0 TEL, 1 FAX, 2 TEL/FAX, 3 ANS/FAX
  char prefixDial[6];
  unsigned char ringerVolume;  // 0 to 10
  unsigned char alarmSound;
  unsigned char keySound;
  unsigned char speaker;   // 0 OFF, 1 ON, 2 COM
  unsigned char language;  // 0 English … 6 Dutch
  unsigned char tonerSave;
  unsigned char usbMode;       // 0 SLOW, 1 FAST
  unsigned char faxDuplex;     // 0 Off, 1 Long edge, 2 Short edge
  unsigned char imageQuality;  // 0 Normal, 1 Text Enhanced, 2 Image Enhanced
  unsigned char notifyTonerLow;
  char customerName[21];
  char customerNumber[21];
  char serviceNumber[47];
  char serialNumber[21];
  unsigned char settings[kSettingsCount];  // the settings block in wire order
  unsigned char oneTouchCount;             // 40
  unsigned char speedDialCount;            // 80
  unsigned char featureLevel;              // 2 full, 0 basic
};

extern MachineData g_machineData;

// Phone-book slot layout (70 bytes). Slots 0 to 79 are speed-dial entries 1
// to 80, slots 80 to 119 one-touch entries 1 to 40.
inline constexpr int kSlotSize = 70;
inline constexpr int kSlotType = 0;  // 0 a number entry (or empty), non-zero a group
inline constexpr int kSlotLink = 1;  // link flag as the machine sent it; non-zero protects the entry
inline constexpr int kSlotName = 2;  // 20 characters, terminated by byte 22 at the latest
inline constexpr int kSlotNameWidth = 20;
inline constexpr int kSlotData = 23;  // number text (terminated by byte 69) or group data
inline constexpr int kSlotDataWidth = 46;
// Group data of a speed-dial slot: member bits, most significant first.
inline constexpr int kGroupSpeedDialBits = 0;  // bytes 0 to 24, bit i = speed-dial slot i
inline constexpr int kGroupOneTouchBits = 36;  // bytes 36 to 42, bit j = slot 80 + j

// The table: oneTouchCount + speedDialCount slots, allocated at start-up.
extern unsigned char* g_phonebook;
extern unsigned char* g_slotRefCounts;
extern int g_phonebookSlots;

// Allocates the zero-filled table and counts for the slot counts in
// g_machineData; false when out of memory. FreePhonebook releases them.
bool AllocatePhonebook();
void FreePhonebook();
inline unsigned char* PhonebookSlot(int index) { return g_phonebook + index * kSlotSize; }

// Clears g_machineData: all texts empty, all values 0, 40 one-touch and 80
// speed-dial slots, feature level 2.
void InitDeviceData();
// Removes trailing blanks (0x20 only) in place; returns text.
char* TrimRight(char* text);
