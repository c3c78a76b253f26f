/*
 * Builds the request frames for the settings, machine and phone-book blocks, sends them through
 * the transport and copies the replies into g_machineData or the phone-book table. Each read sends
 * a fixed request, waits, then takes the reply. Each write builds its frame from the current
 * globals and succeeds only when an acknowledgement arrives. Machine-block and phone-book replies
 * are first written into copies and committed in one step, so an exchange that fails leaves the
 * values the pages show unchanged.
 */
#include "protocol.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "machine_data.h"
#include "transport.h"
#include "winhost/win32.h"

namespace {

constexpr unsigned char kQueryFrame[8] = {0x1B, 0xA4, 0x00, 0x04, 0x50, 0xE0, 0x82, 0xCD};
constexpr unsigned char kReadSettingsFrame[9] = {0x1B, 0xA4, 0x00, 0x05, 0x50, 0xE0, 0x82, 0xC1, 0x41};
constexpr unsigned char kReadMachineFrame[9] = {0x1B, 0xA4, 0x00, 0x05, 0x50, 0xE0, 0x82, 0xC1, 0x40};
constexpr unsigned char kReadPhonebookFrame[10] = {0x1B, 0xA4, 0x00, 0x06, 0x50, 0xE0, 0x82, 0xC1, 0x48, 0xFF};

// Reply sizes include the header. The settings reply carries its 17 values from byte 10 (10 + 17 =
// 27); the machine reply's fields end at byte 268, the last of 269.
constexpr int kQueryReply = 43;
constexpr int kSettingsReply = 27;
constexpr int kMachineReply = 269;
constexpr int kPhonebookHeader = 11;
constexpr int kAck = 10;
// The settings frame is a 9-byte header followed by the 17 values, 26 bytes in all.
constexpr int kSettingsFrame = 9 + kSettingsCount;
constexpr int kMachineFrame = 171;

// The length field counts every byte after the first four, high byte first: a 171-byte frame gets
// 00 A7 and a 26-byte frame gets 00 16.
void PutHeader(unsigned char* frame, int size, unsigned char op, unsigned char block) {
  frame[0] = kFrameEsc;
  frame[1] = kClassPanel;
  frame[2] = static_cast<unsigned char>((size - 4) >> 8);
  frame[3] = static_cast<unsigned char>(size - 4);
  frame[4] = 0x50;
  frame[5] = 0xE0;
  frame[6] = 0x82;
  frame[7] = op;
  frame[8] = block;
}

// The length field of a reply, 0 when no more than the first 4 bytes arrived.
int ReplyLength(const unsigned char* reply, int got) { return got > 4 ? reply[2] << 8 | reply[3] : 0; }

// A fixed-width text field of a reply into its NUL-terminated member.
template <size_t N>
void TakeText(char (&field)[N], const unsigned char* reply, int offset) {
  // Clearing all N bytes and copying only N - 1 keeps the last byte 0, so the member is terminated
  // even when the reply fills the whole width.
  std::memset(field, 0, N);
  std::memcpy(field, reply + offset, N - 1);
}

// Reads four bytes, high byte first: 00 00 01 2C gives 300.
uint32_t TakeCount(const unsigned char* reply, int offset) {
  const unsigned char* p = reply + offset;
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The characters of a member without its terminator, into a blank-filled field.
template <size_t N>
void PutText(unsigned char* frame, int offset, const char (&field)[N]) {
  // strnlen stops at N - 1, so no terminator is written into the frame, and the frame's fill shows
  // through after the text.
  std::memcpy(frame + offset, field, strnlen(field, N - 1));
}

// Sends the frame; a short send is completed after 500 ms, and when that
// sends nothing, once more after another 500 ms. Returns the bytes sent.
int SendWithRetries(const unsigned char* frame, int size) {
  // Only one completing send counts. If that send is still short, the shortfall stands and the
  // caller sees sent < size.
  int sent = SendToDevice(frame, size);
  if (sent < size) {
    Sleep(500);
    int more = SendToDevice(frame + sent, size - sent);
    if (more == 0) {
      Sleep(500);
      more = SendToDevice(frame + sent, size - sent);
    }
    sent += more;
  }
  return sent;
}

// A write's acknowledgement: only whether all of it arrived counts.
int AwaitAck() {
  unsigned char ack[kAck] = {};
  return ReceiveFromDevice(ack, kAck) == kAck ? 1 : 0;
}

}  // namespace

// The wait runs before the send is checked, so a failed send still costs kReplyWaitMs.
int QueryDevice() {
  int sent = SendToDevice(kQueryFrame, sizeof kQueryFrame);
  DelayMs(kReplyWaitMs);
  if (sent < int(sizeof kQueryFrame)) return 0;
  unsigned char reply[kQueryReply] = {};
  int got = ReceiveFromDevice(reply, kQueryReply);
  // Any reply of more than 4 bytes that starts with the escape byte and the panel class counts as
  // an answer.
  if (got <= 4 || reply[0] != kFrameEsc || reply[1] != kClassPanel) return 0;
  // Byte 42 is the last of the 43. A shorter reply leaves it 0, which gives feature level 0.
  g_machineData.featureLevel = reply[42] == 2 ? 2 : 0;
  return 1;
}

int ReadSettingsBlock() {
  int sent = SendToDevice(kReadSettingsFrame, sizeof kReadSettingsFrame);
  DelayMs(kReplyWaitMs);
  if (sent < int(sizeof kReadSettingsFrame)) return 0;
  unsigned char reply[kSettingsReply] = {};
  int got = ReceiveFromDevice(reply, kSettingsReply);
  int length = ReplyLength(reply, got);
  // Only a reply whose byte count matches its length changes the settings,
  // so a cut-off reply cannot zero the values the user sees.
  if (got != length + 4) return 0;
  // The values sit at reply bytes 10 to 26. A reply of exactly 4 bytes has length 0, passes the
  // check above and returns 1 with the settings untouched.
  if (length != 0) std::memcpy(g_machineData.settings, reply + 10, kSettingsCount);
  return 1;
}

int WriteSettingsBlock() {
  unsigned char frame[kSettingsFrame];
  PutHeader(frame, kSettingsFrame, kOpWrite, kBlockSettings);
  std::memcpy(frame + 9, g_machineData.settings, kSettingsCount);
  int sent = SendToDevice(frame, kSettingsFrame);
  // The send result is checked only after the wait, as in the reads.
  DelayMs(500);
  if (sent < kSettingsFrame) return 0;
  return AwaitAck();
}

int ReadMachineBlock() {
  int sent = RequestMachineBlock();
  DelayMs(kReplyWaitMs);
  // Nothing is read back when the request did not go out whole.
  return sent ? TakeMachineBlock() : 0;
}

int RequestMachineBlock() {
  return SendToDevice(kReadMachineFrame, sizeof kReadMachineFrame) == int(sizeof kReadMachineFrame) ? 1 : 0;
}

int TakeMachineBlock() {
  unsigned char reply[kMachineReply] = {};
  int got = ReceiveFromDevice(reply, kMachineReply);
  // A reply of 4 bytes or fewer, or one whose length field is 0, leaves every field unchanged.
  if (ReplyLength(reply, got) == 0) return 0;
  // Bytes that did not arrive read as zeros: empty texts, zero values.
  MachineData d = g_machineData;
  // d starts as a copy, so settings, slot counts and feature level, which this reply does not
  // carry, survive the commit. Texts take N - 1 bytes each: for example modelName takes 32 bytes
  // from byte 10 and serviceNumber takes 46 from byte 203.
  TakeText(d.modelName, reply, 10);
  TakeText(d.terminalIdNumber, reply, 42);
  TakeText(d.terminalIdName, reply, 62);
  TakeText(d.firmwareVersion, reply, 82);
  TakeText(d.engineVersion, reply, 87);
  TakeText(d.emulation1Version, reply, 92);
  TakeText(d.emulation2Version, reply, 107);
  d.freeMemoryPercent = reply[122];
  d.platenScanCount = TakeCount(reply, 123);
  d.adfScanCount = TakeCount(reply, 127);
  d.printCount = TakeCount(reply, 131);
  d.drumCount = TakeCount(reply, 135);
  d.adfJamCount = TakeCount(reply, 139);
  d.printJamCount = TakeCount(reply, 143);
  d.receiveMode = reply[147];
  TakeText(d.prefixDial, reply, 148);
  d.ringerVolume = reply[153];
  d.alarmSound = reply[154];
  d.keySound = reply[155];
  d.speaker = reply[156];
  d.language = reply[157];
  d.tonerSave = reply[158];
  d.usbMode = reply[159];
  d.faxDuplex = reply[160];
  d.imageQuality = reply[161];
  d.notifyTonerLow = reply[162];
  TakeText(d.customerName, reply, 163);
  TakeText(d.customerNumber, reply, 183);
  TakeText(d.serviceNumber, reply, 203);
  TakeText(d.serialNumber, reply, 249);
  // A single assignment commits all taken fields together.
  g_machineData = d;
  return 1;
}

int WriteMachineBlock() {
  unsigned char frame[kMachineFrame];
  // Filling with blanks first means each text field's unused end goes out blank. The header then
  // overwrites bytes 0 to 8.
  std::memset(frame, ' ', sizeof frame);
  PutHeader(frame, kMachineFrame, kOpWrite, kBlockMachine);
  const MachineData& d = g_machineData;
  // Only the changeable fields are sent. Model name, versions, free memory and the counters are
  // not, and serialNumber ends the frame at byte 170.
  PutText(frame, 9, d.terminalIdNumber);
  PutText(frame, 29, d.terminalIdName);
  frame[49] = d.receiveMode;
  PutText(frame, 50, d.prefixDial);
  frame[55] = d.ringerVolume;
  frame[56] = d.alarmSound;
  frame[57] = d.keySound;
  frame[58] = d.speaker;
  frame[59] = d.language;
  frame[60] = d.tonerSave;
  frame[61] = d.usbMode;
  frame[62] = d.faxDuplex;
  frame[63] = d.imageQuality;
  frame[64] = d.notifyTonerLow;
  PutText(frame, 65, d.customerName);
  PutText(frame, 85, d.customerNumber);
  PutText(frame, 105, d.serviceNumber);
  PutText(frame, 151, d.serialNumber);
  int sent = SendToDevice(frame, kMachineFrame);
  DelayMs(kReplyWaitMs);
  if (sent < kMachineFrame) return 0;
  return AwaitAck();
}

int ReadPhonebook() {
  int sent = SendToDevice(kReadPhonebookFrame, sizeof kReadPhonebookFrame);
  DelayMs(kReplyWaitMs);
  // The table must exist, because record slot numbers are checked against g_phonebookSlots.
  if (sent < int(sizeof kReadPhonebookFrame) || !g_phonebook) return 0;
  const int slots = g_phonebookSlots;
  // With 120 slots there are 8280 record bytes after an 11-byte header, 8291 bytes in all.
  const int wanted = kRecordSize * slots;
  std::vector<unsigned char> reply(size_t(kPhonebookHeader + wanted), 0);
  // The header must arrive whole. Its byte 10 gives the record count used below.
  if (ReceiveFromDevice(reply.data(), kPhonebookHeader) != kPhonebookHeader) return 0;
  Sleep(1000);
  unsigned char* records = reply.data() + kPhonebookHeader;
  int total = ReceiveFromDevice(records, wanted);
  // Uses the same completion pattern as SendWithRetries: one follow-up read, plus a second one
  // only when the first brings nothing.
  if (total < wanted) {
    Sleep(500);
    int more = ReceiveFromDevice(records + total, wanted - total);
    if (more == 0) {
      Sleep(500);
      more = ReceiveFromDevice(records + total, wanted - total);
    }
    total += more;
  }
  // Fewer than 12 record bytes fails. Between 12 and 68 bytes still returns 1, with no record
  // taken.
  if (total < 12) return 0;
  // A record counts only when all its bytes arrived and its slot number fits
  // the table; the others name no slot. The table changes only at the end.
  std::vector<unsigned char> table(g_phonebook, g_phonebook + size_t(slots) * kSlotSize);
  // For example, a count byte of 120 with 5000 bytes received gives min(120, 120, 72) = 72
  // records.
  int count = std::min({int(reply[10]), slots, total / kRecordSize});
  for (int k = 0; k < count; ++k) {
    const unsigned char* record = records + k * kRecordSize;
    // Wire slot numbers start at 1. A record numbered 0, or above the slot count, is skipped and
    // its slot keeps its old contents.
    int slot = record[0] - 1;
    if (slot < 0 || slot >= slots) continue;
    unsigned char* s = table.data() + slot * kSlotSize;
    s[kSlotType] = record[1];
    s[kSlotLink] = record[2];
    std::memcpy(s + kSlotName, record + 3, kSlotNameWidth);
    // Byte 22 ends the 20-character name even when all 20 characters are used; trailing blanks are
    // then cut.
    s[kSlotName + kSlotNameWidth] = 0;
    TrimRight(reinterpret_cast<char*>(s + kSlotName));
    std::memcpy(s + kSlotData, record + 23, kSlotDataWidth);
    s[kSlotData + kSlotDataWidth] = 0;
    // Group data is left whole, since trimming would zero 0x20 bytes that hold member bits.
    if (s[kSlotType] == 0) TrimRight(reinterpret_cast<char*>(s + kSlotData));
  }
  std::memcpy(g_phonebook, table.data(), table.size());
  return 1;
}

int WritePhonebook() {
  if (!g_phonebook) return 0;
  const int slots = g_phonebookSlots;
  // With 120 slots the frame is 10 + 8280 = 8290 bytes, and its length field is 8286.
  const int size = 10 + kRecordSize * slots;
  // The 0xFF fill means the unused end of each number field goes out as FF rather than as blanks
  // or zeros.
  std::vector<unsigned char> frame(size_t(size), 0xFF);
  PutHeader(frame.data(), size, kOpWrite, kBlockPhonebook);
  // Byte 9 carries the slot count, which has to fit one byte.
  frame[9] = static_cast<unsigned char>(slots);
  for (int i = 0; i < slots; ++i) {
    const unsigned char* s = PhonebookSlot(i);
    unsigned char* record = frame.data() + 10 + i * kRecordSize;
    // Records go out in slot order, numbered from 1, which is the numbering ReadPhonebook undoes.
    record[0] = static_cast<unsigned char>(i + 1);
    record[1] = s[kSlotType];
    record[2] = s[kSlotLink];
    const char* name = reinterpret_cast<const char*>(s + kSlotName);
    size_t nameLength = strnlen(name, kSlotNameWidth);
    std::memset(record + 3, 0, kSlotNameWidth);
    std::memcpy(record + 3, name, nameLength);
    // Groups send all 46 data bytes because member bits may be zero bytes; numbers send only their
    // text.
    if (s[kSlotType] != 0)
      std::memcpy(record + 23, s + kSlotData, kSlotDataWidth);
    else
      std::memcpy(record + 23, s + kSlotData, strnlen(reinterpret_cast<const char*>(s + kSlotData), kSlotDataWidth));
  }
  int sent = SendWithRetries(frame.data(), size);
  // The one-second wait also follows a short send.
  Sleep(1000);
  if (sent < size) return 0;
  unsigned char ack[kAck] = {};
  int got = ReceiveFromDevice(ack, kAck);
  // The reply must match its own length field rather than be exactly 10 bytes, as AwaitAck
  // requires; a reply of 4 bytes or fewer passes only when it is exactly 4.
  return got == ReplyLength(ack, got) + 4 ? 1 : 0;
}
