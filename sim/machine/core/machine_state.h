// Everything the simulated fax machine remembers between calls and between
// processes: its settings, identity, counters and phone book, and the bytes
// in flight (request input not yet framed, replies not yet read).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace simmachine {

inline constexpr int kSettingsSize = 17;
// The machine block as the read reply carries it after its 10-byte header.
inline constexpr int kMachineBlockSize = 259;
inline constexpr int kSlotCount = 120;
inline constexpr int kSpeedDialCount = 80;
inline constexpr int kRecordSize = 69;
inline constexpr int kNameWidth = 20;
inline constexpr int kDataWidth = 46;
inline constexpr size_t kRecentFrames = 32;

// Offsets into the machine block (reply offset minus 10).
namespace mb {
inline constexpr int modelName = 0, terminalIdNumber = 32, terminalIdName = 52, firmwareVersion = 72,
                     engineVersion = 77, emulation1Version = 82, emulation2Version = 97, freeMemoryPercent = 112,
                     counters = 113, receiveMode = 137, prefixDial = 138, ringerVolume = 143, notifyTonerLow = 152,
                     customerName = 153, customerNumber = 173, serviceNumber = 193, serialNumber = 239;
}

using Record = std::array<uint8_t, kRecordSize>;

struct PendingReply {
  std::vector<uint8_t> bytes;
  uint32_t releaseAt = 0;  // tick at which these bytes become readable
};

struct MachineState {
  uint8_t featureLevel = 2;
  std::array<uint8_t, kSettingsSize> settings{};
  std::array<uint8_t, kMachineBlockSize> machineBlock{};
  // One record per slot as the read reply sends it (slot number, type, link
  // flag as written, blank-padded name, blank-padded number or raw group data).
  std::array<Record, kSlotCount> slots{};

  std::vector<uint8_t> input;  // request bytes not yet framed
  uint32_t inputAt = 0;        // tick of the last of them
  std::deque<PendingReply> replies;

  bool fwReceiving = false;   // after a start frame: every byte is image data
  uint32_t fwLastByteAt = 0;  // tick of the last image byte (or of the start frame)
  uint32_t fwBytes = 0;
  std::vector<uint8_t> fwHead;  // the image's first 9 bytes: signature and version
  uint32_t fwStartFrames = 0;   // start frames seen since the last finished download
  bool flashing = false;
  uint32_t flashUntil = 0;

  std::deque<std::vector<uint8_t>> recentFrames;  // newest last
};

MachineState FactoryState();
// A phone-book record of an empty slot (index 0..119).
Record EmptyRecord(int index);

std::string SaveState(const MachineState& state);
// False when the text is not a state this model wrote; state is then untouched.
bool LoadState(const std::string& text, MachineState& state);

}  // namespace simmachine
