/*
 * Simulates the fax machine's request and reply exchange over a byte stream. Write feeds the
 * accepted bytes one at a time to Feed, which collects a frame until its big-endian length field
 * (bytes 2–3, plus 4) is met and then hands it to HandleFrame. HandleFrame answers queries and
 * block reads, passes writes to HandleWrite and start frames to StartFirmware. Every reply goes
 * through Queue, which applies the configured faults and appends timed PendingReply entries that
 * Read later drains in order. Write and Read both call Advance first, so firmware timers run on
 * every call. All remembered data lives in the MachineState the caller passes in.
 */
#include "machine.h"

#include <algorithm>
#include <cstring>

namespace simmachine {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kPanelClass = 0xA4;
constexpr uint8_t kFirmwareClass = 0xA5;
constexpr uint8_t kRead = 0xC1, kWrite = 0xC2, kQuery = 0xCD, kFirmwareStart = 0x05;
constexpr uint8_t kMachineBlock = 0x40, kSettingsBlock = 0x41, kPhonebook = 0x48;

// Builds a zero-filled reply of `total` bytes: ESC, the class, the length field (total - 4), three
// fixed bytes, the op, the block and a zero. For example, Header(kPanelClass, 10, kWrite, 0x41)
// gives a length field of 00 06. Callers pass totals of 10 or more, so the resize only pads.
std::vector<uint8_t> Header(uint8_t cls, uint32_t total, uint8_t op, uint8_t block) {
  std::vector<uint8_t> h = {kEsc, cls, uint8_t((total - 4) >> 8), uint8_t((total - 4) & 0xFF), 0x50, 0xE0, 0x82, op};
  h.push_back(block);
  h.push_back(0);
  h.resize(total, 0);
  return h;
}

// Inclusive ranges of the settings block, for the out-of-range log.
constexpr uint8_t kSettingMin[kSettingsSize] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0};
// Entry i of each table bounds settings byte i. A value outside its bounds is still stored by
// HandleWrite and is only named in the log.
constexpr uint8_t kSettingMax[kSettingsSize] = {2, 2, 7, 2, 1, 9, 5, 1, 1, 1, 30, 15, 13, 7, 1, 1, 1};

// A named span of the machine block, used only to name changed fields in the machine diff log. The
// nine one-byte fields from alarmSound to imageQuality are the consecutive bytes after
// ringerVolume.
struct Field {
  const char* name;
  int offset, width;
};
// The values a write frame changes, in machine-block offsets.
constexpr Field kWritable[] = {
    {"terminalIdNumber", mb::terminalIdNumber, 20},
    {"terminalIdName", mb::terminalIdName, 20},
    {"receiveMode", mb::receiveMode, 1},
    {"prefixDial", mb::prefixDial, 5},
    {"ringerVolume", mb::ringerVolume, 1},
    {"alarmSound", mb::ringerVolume + 1, 1},
    {"keySound", mb::ringerVolume + 2, 1},
    {"speaker", mb::ringerVolume + 3, 1},
    {"language", mb::ringerVolume + 4, 1},
    {"tonerSave", mb::ringerVolume + 5, 1},
    {"usbMode", mb::ringerVolume + 6, 1},
    {"faxDuplex", mb::ringerVolume + 7, 1},
    {"imageQuality", mb::ringerVolume + 8, 1},
    {"notifyTonerLow", mb::notifyTonerLow, 1},
    {"customerName", mb::customerName, 20},
    {"customerNumber", mb::customerNumber, 20},
    {"serviceNumber", mb::serviceNumber, 46},
    {"serialNumber", mb::serialNumber, 20},
};

// A text as the machine keeps it: cut at the first NUL or 0xFF, blank-padded.
void NormaliseText(uint8_t* dst, const uint8_t* src, int width) {
  // Copies up to the first NUL or 0xFF and fills the rest with blanks. For example, "AB\0" with
  // width 5 gives "AB   ", and a full-width text without a terminator is copied whole.
  int n = 0;
  while (n < width && src[n] != 0 && src[n] != 0xFF) ++n;
  std::memcpy(dst, src, n);
  std::memset(dst + n, ' ', width - n);
}

}  // namespace

// Writes two uppercase hex digits per byte with no separator, so {0x1B, 0xA4} gives "1BA4". A
// count of zero gives an empty string.
std::string HexBytes(const uint8_t* p, size_t n) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

// Holds references only: the state and options must outlive the Machine, and every change is made
// directly in the caller's state.
Machine::Machine(MachineState& state, const Options& options, LogFn log)
    : s_(state), o_(options), log_(std::move(log)) {}

void Machine::Fault(const std::string& name) { log_("fault name=" + name); }

// Returns the number of bytes taken. With acceptMax nonzero, bytes beyond it are neither fed nor
// counted. While flashing, accepted bytes are dropped but still reported as taken.
uint32_t Machine::Write(uint32_t now, const std::string& via, const uint8_t* bytes, uint32_t count) {
  Advance(now);
  uint32_t accepted = count;
  if (o_.acceptMax && accepted > o_.acceptMax) {
    accepted = o_.acceptMax;
    Fault("accept_max");
  }
  log_("write port=" + via + " n=" + std::to_string(count) + " accepted=" + std::to_string(accepted) +
       " head=" + HexBytes(bytes, std::min<uint32_t>(accepted, 16)));
  if (s_.flashing) {
    log_("busy flashing discarded=" + std::to_string(accepted));
    return accepted;
  }
  // A partial frame is dropped once frameTimeoutMs has passed since the previous write, before the
  // new bytes are fed. With a timeout of 0, a partial frame never survives into the next write.
  if (!s_.input.empty() && Reached(now, s_.inputAt + o_.frameTimeoutMs)) {
    log_("stale n=" + std::to_string(s_.input.size()));
    s_.input.clear();
  }
  for (uint32_t i = 0; i < accepted; ++i) Feed(now, via, bytes[i]);
  // The tick is recorded even when the write completed a frame, so it marks the last write rather
  // than the last unframed byte.
  s_.inputAt = now;
  return accepted;
}

// Once an image byte has been counted, every later byte is image data. Before that, only a non-ESC
// byte arriving between frames starts the image. Only the first 9 bytes are kept, because Advance
// checks the signature and version in them.
void Machine::Feed(uint32_t now, const std::string& via, uint8_t byte) {
  // After a start frame the image begins with the first byte that does not
  // start a frame; until then a repeated start frame is still a frame.
  if (s_.fwReceiving && (s_.fwBytes > 0 || (s_.input.empty() && byte != kEsc))) {
    if (s_.fwHead.size() < 9) s_.fwHead.push_back(byte);
    ++s_.fwBytes;
    s_.fwLastByteAt = now;
    return;
  }
  // Outside a frame, only ESC can begin one, and any other byte is logged and discarded. Starting
  // a new request throws away every unread reply byte.
  if (s_.input.empty()) {
    if (byte != kEsc) {
      log_("junk byte=" + HexBytes(&byte, 1));
      return;
    }
    size_t unread = 0;
    for (const PendingReply& r : s_.replies) unread += r.bytes.size();
    if (unread) log_("flush n=" + std::to_string(unread));
    s_.replies.clear();
  }
  s_.input.push_back(byte);
  // The frame size is the length field plus the 4 header bytes. For example, 1B A5 00 04 describes
  // an 8-byte frame. Because bytes arrive one at a time, the size equals the total exactly when
  // the frame is complete. The swap empties the input before the handlers run.
  if (s_.input.size() >= 4) {
    size_t total = size_t(s_.input[2]) << 8 | s_.input[3];
    total += 4;
    if (s_.input.size() == total) {
      std::vector<uint8_t> frame;
      frame.swap(s_.input);
      HandleFrame(now, via, frame);
    }
  }
}

// Each complete frame is kept in the recent-frame list, which is trimmed from the front to
// kRecentFrames. The block byte is not read for query and firmware-start frames, which end after
// the op.
void Machine::HandleFrame(uint32_t now, const std::string& via, const std::vector<uint8_t>& f) {
  s_.recentFrames.push_back(f);
  while (s_.recentFrames.size() > kRecentFrames) s_.recentFrames.pop_front();
  uint8_t cls = f[1];
  int op = f.size() > 7 ? f[7] : -1;
  int block = f.size() > 8 && op != kQuery && op != kFirmwareStart ? f[8] : -1;
  auto hex = [](int v) { return v < 0 ? std::string("-") : HexBytes(reinterpret_cast<const uint8_t*>(&v), 1); };
  log_("frame class=" + hex(cls) + " op=" + hex(op) + " block=" + hex(block) + " len=" + std::to_string(f.size()) +
       " via=" + via + (f.size() <= 64 ? " bytes=" + HexBytes(f.data(), f.size()) : ""));
  // A muted machine still records and logs every frame but answers nothing, including firmware
  // start frames.
  if (o_.mute) {
    Fault("mute");
    return;
  }
  if (cls == kFirmwareClass && op == kFirmwareStart && f.size() == 8) {
    StartFirmware(now, via, f);
    return;
  }
  // Any other frame seen after a start frame, before image bytes arrive, cancels the download and
  // resets the attempt count. Once image bytes flow, Feed diverts every byte, so no frame can
  // reach this point.
  if (s_.fwReceiving) {
    log_("fw abandoned");
    s_.fwReceiving = false;
    s_.fwStartFrames = 0;
  }
  // Requests must be of panel class and at least 8 bytes. Firmware-class frames other than an
  // 8-byte start frame end here.
  if (cls != kPanelClass || f.size() < 8) {
    log_("unknown frame");
    return;
  }
  // The query reply is 43 bytes, and byte 42 holds the feature level. A feature_level option of 0
  // or more overrides the stored level in the reply only.
  if (op == kQuery && f.size() == 8) {
    std::vector<uint8_t> r = Header(kPanelClass, 43, kQuery, 0);
    r[8] = 0;
    r[42] = s_.featureLevel;
    if (o_.featureLevel >= 0) {
      r[42] = uint8_t(o_.featureLevel);
      Fault("feature_level");
    }
    Queue(now, "query", std::move(r));
  } else if (op == kRead && f.size() == 9 && block == kSettingsBlock) {
    std::vector<uint8_t> r = Header(kPanelClass, 27, kRead, kSettingsBlock);
    std::copy(s_.settings.begin(), s_.settings.end(), r.begin() + 10);
    Queue(now, "settings", std::move(r));
  } else if (op == kRead && f.size() == 9 && block == kMachineBlock) {
    std::vector<uint8_t> r = Header(kPanelClass, 10 + kMachineBlockSize, kRead, kMachineBlock);
    std::copy(s_.machineBlock.begin(), s_.machineBlock.end(), r.begin() + 10);
    Queue(now, "machine", std::move(r));
  } else if (op == kRead && f.size() == 10 && block == kPhonebook) {
    // The phone-book reply is 11 + 69 × 120 = 8291 bytes. Byte 10 holds the slot count, and each
    // record comes from ReplyRecord rather than straight from the stored slots.
    std::vector<uint8_t> r = Header(kPanelClass, 11 + kRecordSize * kSlotCount, kRead, kPhonebook);
    r[10] = kSlotCount;
    for (int i = 0; i < kSlotCount; ++i) {
      Record rec = ReplyRecord(i);
      std::copy(rec.begin(), rec.end(), r.begin() + 11 + i * kRecordSize);
    }
    Queue(now, "phonebook", std::move(r));
  } else if (op == kWrite && block >= 0) {
    HandleWrite(now, uint8_t(block), f);
  } else {
    log_("unknown frame");
  }
}

void Machine::HandleWrite(uint32_t now, uint8_t block, const std::vector<uint8_t>& f) {
  // A settings write must be exactly 9 + 17 = 26 bytes. Each changed byte is logged as
  // index:old>new, for example "2:0>3". Out-of-range values are stored anyway.
  if (block == kSettingsBlock && f.size() == 9 + kSettingsSize) {
    std::string diff, range;
    for (int i = 0; i < kSettingsSize; ++i) {
      uint8_t v = f[9 + i];
      if (v != s_.settings[i]) {
        if (!diff.empty()) diff += ',';
        diff += std::to_string(i);
        diff += ':';
        diff += std::to_string(s_.settings[i]);
        diff += '>';
        diff += std::to_string(v);
      }
      if (v < kSettingMin[i] || v > kSettingMax[i]) {
        if (!range.empty()) range += ',';
        range += std::to_string(i);
      }
      s_.settings[i] = v;
    }
    log_("settings diff=" + (diff.empty() ? std::string("-") : diff));
    if (!range.empty()) log_("out_of_range settings=" + range);
    Ack(now, block);
  } else if (block == kMachineBlock && f.size() == 171) {
    std::array<uint8_t, kMachineBlockSize> old = s_.machineBlock;
    std::copy(f.begin() + 9, f.begin() + 49, s_.machineBlock.begin() + mb::terminalIdNumber);
    std::copy(f.begin() + 49, f.begin() + 65, s_.machineBlock.begin() + mb::receiveMode);
    std::copy(f.begin() + 65, f.begin() + 171, s_.machineBlock.begin() + mb::customerName);
    std::string diff;
    for (const Field& field : kWritable)
      if (std::memcmp(&old[field.offset], &s_.machineBlock[field.offset], field.width))
        diff += (diff.empty() ? "" : ",") + std::string(field.name);
    log_("machine diff=" + (diff.empty() ? std::string("-") : diff));
    Ack(now, block);
  } else if (block == kPhonebook && f.size() >= 10) {
    // The record count is the smaller of the count byte and the number of whole records that fit.
    // For example, a count of 3 with 150 bytes after the header gives 2 records. A mismatch is
    // logged but the write goes ahead.
    size_t records = std::min<size_t>(f[9], (f.size() - 10) / kRecordSize);
    if (records != f[9] || f.size() != 10 + records * kRecordSize)
      log_("pb count=" + std::to_string(f[9]) + " records=" + std::to_string(records) +
           " len=" + std::to_string(f.size()));
    std::array<Record, kSlotCount> old = s_.slots;
    // A phone-book write replaces the whole book, so any slot not named in the frame becomes
    // empty.
    for (int i = 0; i < kSlotCount; ++i) s_.slots[i] = EmptyRecord(i);
    for (size_t k = 0; k < records; ++k) {
      const uint8_t* rec = &f[10 + k * kRecordSize];
      // Slot numbers run from 1 to 120, and records outside that range are skipped. A later record
      // naming the same slot overwrites an earlier one. The data is normalised as text only for
      // type 0 and copied raw for other types.
      if (rec[0] < 1 || rec[0] > kSlotCount) {
        log_("pb bad_slot=" + std::to_string(rec[0]));
        continue;
      }
      Record& slot = s_.slots[rec[0] - 1];
      slot[0] = rec[0];
      slot[1] = rec[1];
      slot[2] = rec[2];
      NormaliseText(&slot[3], rec + 3, kNameWidth);
      if (rec[1] == 0)
        NormaliseText(&slot[23], rec + 23, kDataWidth);
      else
        std::memcpy(&slot[23], rec + 23, kDataWidth);
    }
    int changed = 0;
    for (int i = 0; i < kSlotCount; ++i) changed += old[i] != s_.slots[i];
    log_("pb slots_changed=" + std::to_string(changed));
    Ack(now, block);
  } else {
    // A refused write gets no acknowledgement.
    log_("refused write block=" + HexBytes(&block, 1) + " len=" + std::to_string(f.size()));
  }
}

// Every start frame restarts image capture from zero and counts one more attempt. The count is
// reset only when a download finishes or is abandoned.
void Machine::StartFirmware(uint32_t now, const std::string& via, const std::vector<uint8_t>& f) {
  ++s_.fwStartFrames;
  s_.fwReceiving = true;
  s_.fwLastByteAt = now;
  s_.fwBytes = 0;
  s_.fwHead.clear();
  log_("fw start port=" + via + " attempt=" + std::to_string(s_.fwStartFrames));
  // The ECP driver's start frame (40 E0 82) gets no reply.
  if (f[4] == 0x40) return;
  std::vector<uint8_t> r = {kEsc, kFirmwareClass, 0x00, 0x05, 0x50, 0xE0, 0x82, kFirmwareStart, 0x00};
  // The fwStartReply fault applies only to the first start frame since the last finished download.
  // "none" sends nothing, "bad" replaces the leading ESC, and "short" keeps only 5 bytes.
  if (s_.fwStartFrames == 1 && !o_.fwStartReply.empty()) {
    Fault("fw_start_reply=" + o_.fwStartReply);
    if (o_.fwStartReply == "none") return;
    if (o_.fwStartReply == "bad") r[0] = 0x1C;
    if (o_.fwStartReply == "short") r.resize(5);
  }
  Queue(now, "fw_start", std::move(r));
}

// The acknowledgement is a 10-byte write reply echoing the block. With dropAck set, no reply is
// queued at all.
void Machine::Ack(uint32_t now, uint8_t block) {
  if (o_.dropAck) {
    Fault("drop_ack");
    return;
  }
  std::vector<uint8_t> r = Header(kPanelClass, 10, kWrite, block);
  Queue(now, "ack", std::move(r));
}

// The faults apply in a fixed order: the class byte, the length field, each matching patch in list
// order (clipped to the reply), and then truncation. Truncation only shortens. The length field is
// set as configured even when it no longer matches the bytes.
void Machine::Queue(uint32_t now, const std::string& op, std::vector<uint8_t> r) {
  if (auto it = o_.replyClass.find(op); it != o_.replyClass.end()) {
    r[1] = uint8_t(it->second);
    Fault("class=" + op);
  }
  if (auto it = o_.replyLength.find(op); it != o_.replyLength.end()) {
    r[2] = uint8_t(it->second >> 8);
    r[3] = uint8_t(it->second);
    Fault("length=" + op);
  }
  for (const Options::Patch& patch : o_.patches) {
    if (patch.op != op) continue;
    for (size_t i = 0; i < patch.bytes.size() && patch.offset + i < r.size(); ++i) r[patch.offset + i] = patch.bytes[i];
    Fault("patch=" + op);
  }
  if (auto it = o_.truncate.find(op); it != o_.truncate.end() && size_t(it->second) < r.size()) {
    r.resize(size_t(it->second));
    Fault("truncate=" + op);
  }
  uint32_t at = now + o_.replyDelayMs;
  log_("reply op=" + op + " n=" + std::to_string(r.size()) + " delay=" + std::to_string(o_.replyDelayMs));
  // With a split point inside the reply, the first part is released at the normal tick and the
  // rest afterMs later. A split at 0 queues only the rest. A reply truncated to nothing is never
  // queued.
  if (auto it = o_.pieces.find(op); it != o_.pieces.end() && it->second.first < r.size()) {
    Fault("pieces=" + op);
    PendingReply rest{std::vector<uint8_t>(r.begin() + it->second.first, r.end()), at + it->second.afterMs};
    r.resize(it->second.first);
    if (!r.empty()) s_.replies.push_back(PendingReply{std::move(r), at});
    s_.replies.push_back(std::move(rest));
    return;
  }
  if (!r.empty()) s_.replies.push_back(PendingReply{std::move(r), at});
}

// Copies due replies in queue order and stops at the first one not yet due. For example, asking
// for 5 bytes of a due 9-byte reply returns 5 and leaves 4 at the front for the next read.
uint32_t Machine::Read(uint32_t now, const std::string& via, uint8_t* buffer, uint32_t count) {
  Advance(now);
  uint32_t got = 0;
  while (got < count && !s_.replies.empty() && Reached(now, s_.replies.front().releaseAt)) {
    PendingReply& r = s_.replies.front();
    uint32_t n = std::min<uint32_t>(count - got, uint32_t(r.bytes.size()));
    std::memcpy(buffer + got, r.bytes.data(), n);
    r.bytes.erase(r.bytes.begin(), r.bytes.begin() + n);
    got += n;
    if (r.bytes.empty()) s_.replies.pop_front();
  }
  log_("read port=" + via + " want=" + std::to_string(count) + " got=" + std::to_string(got));
  return got;
}

// An image ends only after at least one byte and fwQuietMs of silence. The end is measured from
// the last byte rather than from now, so the flash length does not depend on how late Advance
// runs.
void Machine::Advance(uint32_t now) {
  if (s_.fwReceiving && s_.fwBytes > 0 && Reached(now, s_.fwLastByteAt + o_.fwQuietMs)) {
    uint32_t end = s_.fwLastByteAt + o_.fwQuietMs;
    s_.fwReceiving = false;
    log_("fw bytes=" + std::to_string(s_.fwBytes));
    // Only an image of 9 or more bytes starting with "$IMG" is accepted. Its bytes 4–8 become the
    // 5-byte firmware version. The attempt count resets whether the image is accepted or rejected.
    if (s_.fwBytes >= 9 && std::memcmp(s_.fwHead.data(), "$IMG", 4) == 0) {
      std::memcpy(&s_.machineBlock[mb::firmwareVersion], &s_.fwHead[4], 5);
      log_("fw accepted version=" + std::string(s_.fwHead.begin() + 4, s_.fwHead.begin() + 9));
      s_.flashing = true;
      s_.flashUntil = end + o_.fwFlashMs;
      s_.fwStartFrames = 0;
    } else {
      log_("fw rejected");
      s_.fwStartFrames = 0;
    }
  }
  // Checked after the image ends, so a flash that is already due ends within the same call.
  if (s_.flashing && Reached(now, s_.flashUntil)) {
    s_.flashing = false;
    log_("fw flash done");
  }
}

// The index must be 0 to 119. For a speed-dial slot (index under 80), the reply's link flag
// becomes 1 when some one-touch slot of nonzero type targets it through byte 23. A target of 0
// counts only when byte 24 is 0xFF. For example, slot index 90 of type 1 with byte 23 = 5 marks
// index 5. The stored record is never changed, and the flag is only ever set, never cleared.
Record Machine::ReplyRecord(int index) const {
  Record r = s_.slots[index];
  if (index < kSpeedDialCount) {
    for (int j = kSpeedDialCount; j < kSlotCount; ++j) {
      const Record& key = s_.slots[j];
      if (key[1] == 0) continue;
      uint8_t target = key[23];
      bool links = target == 0 ? key[24] == 0xFF : true;
      if (links && target == index) r[2] = 1;
    }
  }
  return r;
}

}  // namespace simmachine
