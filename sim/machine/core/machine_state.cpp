/*
 * Builds the factory state and converts MachineState to and from line-based text. The text is a
 * magic line, then one keyword line per field or entry, with decimal numbers and lowercase hex
 * bytes ("-" for none), then "end". SaveState writes every key that LoadState reads, in queue and
 * list order, so a reload keeps the reply order and frame order. LoadState parses into a fresh
 * factory state and assigns it to the caller only after every line has parsed.
 */
#include "machine_state.h"

#include <cstring>
#include <sstream>

namespace simmachine {

namespace {

// Blank-fills the field and then copies the text cut to the width, with no NUL. An empty text
// leaves the field all blanks.
void PutText(MachineState& s, int offset, int width, const char* text) {
  std::memset(&s.machineBlock[offset], ' ', width);
  std::memcpy(&s.machineBlock[offset], text, std::min<size_t>(std::strlen(text), width));
}

const char kHex[] = "0123456789abcdef";

// Lowercase digits, whereas HexBytes in machine.cpp uses uppercase. Both forms decode here,
// because Nibble accepts either case.
std::string Hex(const uint8_t* p, size_t n) {
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    out += kHex[p[i] >> 4];
    out += kHex[p[i] & 15];
  }
  return out;
}

int Nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes pairs of hex digits, for example "0aFF" into {0x0A, 0xFF}. Any odd length or non-hex
// character fails. On failure, `out` may already be resized or partly filled.
bool Unhex(const std::string& text, std::vector<uint8_t>& out) {
  if (text == "-") {  // empty byte string
    out.clear();
    return true;
  }
  if (text.size() % 2) return false;
  out.resize(text.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    int hi = Nibble(text[2 * i]), lo = Nibble(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = uint8_t(hi << 4 | lo);
  }
  return true;
}

// Decodes into a temporary and requires exactly N bytes, so `out` is left unchanged on failure.
template <size_t N>
bool UnhexFixed(const std::string& text, std::array<uint8_t, N>& out) {
  std::vector<uint8_t> bytes;
  if (!Unhex(text, bytes) || bytes.size() != N) return false;
  std::memcpy(out.data(), bytes.data(), N);
  return true;
}

// An empty byte string is written as "-" so that the line still has a word for the reader to take.
std::string HexOrDash(const std::vector<uint8_t>& v) { return v.empty() ? "-" : Hex(v.data(), v.size()); }

const char kMagic[] = "simmachine-state 1";

}  // namespace

// Slot numbers are 1-based (index 0 is slot 1). An empty record has type 0, link flag 0 and blanks
// elsewhere.
Record EmptyRecord(int index) {
  Record r;
  r.fill(' ');
  r[0] = uint8_t(index + 1);
  r[1] = 0;
  r[2] = 0;
  return r;
}

// The machine block is zeroed first, so the counters at offset 113 stay zero. Text fields are
// blank-padded to their widths.
MachineState FactoryState() {
  MachineState s;
  s.featureLevel = 2;
  s.settings = {0x01, 0x01, 0x00, 0x01, 0x00, 0x00, 0x03, 0x01, 0x00, 0x00, 0x0F, 0x03, 0x02, 0x02, 0x01, 0x00, 0x00};
  s.machineBlock.fill(0);
  PutText(s, mb::modelName, 32, "SOLVI 610 FAX");
  PutText(s, mb::terminalIdNumber, 20, "");
  PutText(s, mb::terminalIdName, 20, "");
  PutText(s, mb::firmwareVersion, 5, "1.00A");
  PutText(s, mb::engineVersion, 5, "E1.00");
  PutText(s, mb::emulation1Version, 15, "PCL6 1.00");
  PutText(s, mb::emulation2Version, 15, "PCL5E 1.00");
  s.machineBlock[mb::freeMemoryPercent] = 100;
  // receive mode, ringer volume, alarm and key sound, speaker, language,
  // toner save, USB mode, fax duplex, image quality, notify toner low
  s.machineBlock[mb::receiveMode] = 1;
  PutText(s, mb::prefixDial, 5, "");
  // These ten bytes fill offsets 143 through 152, ending at notifyTonerLow.
  const uint8_t values[] = {5, 1, 1, 1, 0, 0, 1, 0, 0, 1};
  std::memcpy(&s.machineBlock[mb::ringerVolume], values, sizeof values);
  PutText(s, mb::customerName, 20, "");
  PutText(s, mb::customerNumber, 20, "");
  PutText(s, mb::serviceNumber, 46, "");
  PutText(s, mb::serialNumber, 20, "SN0000000001");
  for (int i = 0; i < kSlotCount; ++i) s.slots[i] = EmptyRecord(i);
  return s;
}

std::string SaveState(const MachineState& s) {
  std::ostringstream out;
  out << kMagic << "\n";
  out << "featureLevel " << int(s.featureLevel) << "\n";
  out << "settings " << Hex(s.settings.data(), s.settings.size()) << "\n";
  out << "machine " << Hex(s.machineBlock.data(), s.machineBlock.size()) << "\n";
  for (int i = 0; i < kSlotCount; ++i) out << "slot " << Hex(s.slots[i].data(), kRecordSize) << "\n";
  out << "input " << s.inputAt << " " << HexOrDash(s.input) << "\n";
  for (const PendingReply& r : s.replies) out << "reply " << r.releaseAt << " " << HexOrDash(r.bytes) << "\n";
  out << "fw " << int(s.fwReceiving) << " " << s.fwLastByteAt << " " << s.fwBytes << " " << s.fwStartFrames << " "
      << int(s.flashing) << " " << s.flashUntil << " " << HexOrDash(s.fwHead) << "\n";
  for (const auto& f : s.recentFrames) out << "frame " << HexOrDash(f) << "\n";
  out << "end\n";
  return out.str();
}

// Fails on a wrong magic line, an unknown key (an empty line included), a bad number or hex field,
// more than kSlotCount slot lines, fewer slot lines or no "end" line. Lines after "end" are
// ignored. Slot lines fill the slots in order. Frame lines beyond kRecentFrames are dropped
// without failing.
bool LoadState(const std::string& text, MachineState& state) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kMagic) return false;
  MachineState s = FactoryState();
  s.replies.clear();
  int slot = 0;
  bool ended = false;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "end") {
      ended = true;
      break;
    }
    if (key == "featureLevel") {
      int v = -1;
      words >> v;
      if (v < 0 || v > 255) return false;
      s.featureLevel = uint8_t(v);
    } else if (key == "settings") {
      std::string h;
      words >> h;
      if (!UnhexFixed(h, s.settings)) return false;
    } else if (key == "machine") {
      std::string h;
      words >> h;
      if (!UnhexFixed(h, s.machineBlock)) return false;
    } else if (key == "slot") {
      std::string h;
      words >> h;
      if (slot >= kSlotCount || !UnhexFixed(h, s.slots[slot])) return false;
      ++slot;
    } else if (key == "input") {
      std::string h;
      if (!(words >> s.inputAt >> h) || !Unhex(h, s.input)) return false;
    } else if (key == "reply") {
      PendingReply r;
      std::string h;
      if (!(words >> r.releaseAt >> h) || !Unhex(h, r.bytes)) return false;
      s.replies.push_back(std::move(r));
    } else if (key == "fw") {
      int receiving = 0, flashing = 0;
      std::string h;
      if (!(words >> receiving >> s.fwLastByteAt >> s.fwBytes >> s.fwStartFrames >> flashing >> s.flashUntil >> h))
        return false;
      // The image head may hold at most the 9 bytes that Feed ever keeps.
      if (!Unhex(h, s.fwHead) || s.fwHead.size() > 9) return false;
      s.fwReceiving = receiving != 0;
      s.flashing = flashing != 0;
    } else if (key == "frame") {
      std::vector<uint8_t> f;
      std::string h;
      words >> h;
      if (!Unhex(h, f)) return false;
      if (s.recentFrames.size() < kRecentFrames) s.recentFrames.push_back(std::move(f));
    } else {
      return false;
    }
  }
  if (!ended || slot != kSlotCount) return false;
  state = std::move(s);
  return true;
}

}  // namespace simmachine
