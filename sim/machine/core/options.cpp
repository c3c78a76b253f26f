/*
 * Reads one INI section into a map with lowercase keys, rewrites one key or section of INI text,
 * and turns the map into Options for the machine. ParseOptions keeps every part of a value that
 * parses. It adds to `unknown` any key that is unrecognised or has any part that fails. The
 * per-reply tables accept only the six op names that Machine::Queue passes.
 */
#include "options.h"

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace simmachine {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Strips blanks, tabs and line ends at both ends. An all-whitespace string gives "".
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Each part is trimmed. An empty string gives no parts, "a,,b" gives an empty middle part, and a
// trailing separator adds no empty last part.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) parts.push_back(Trim(part));
  return parts;
}

// Decimal or 0x-prefixed hexadecimal, non-negative.
bool Number(const std::string& s, long& out) {
  // strtol with base 0 also reads a leading 0 as octal, so "010" gives 8. Trailing characters and
  // negative values fail.
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtol(s.c_str(), &end, 0);
  return end && *end == 0 && out >= 0;
}

// Only "1", "true", "yes" and "on" (in any case) are true. Any other text is false without
// counting as an error.
bool Flag(const std::string& s) { return s == "1" || Lower(s) == "true" || Lower(s) == "yes" || Lower(s) == "on"; }

bool KnownOp(const std::string& op) {
  return op == "query" || op == "settings" || op == "machine" || op == "phonebook" || op == "ack" || op == "fw_start";
}

}  // namespace

// Section names match without regard to case. Lines starting with ';' or '#' are skipped. A later
// duplicate key overwrites an earlier one. Lines without '=' and header lines without ']' count as
// outside the section.
std::map<std::string, std::string> ReadIniSection(const std::string& text, const std::string& section) {
  std::map<std::string, std::string> keys;
  std::istringstream in(text);
  std::string line;
  bool inside = false;
  const std::string wanted = Lower(section);
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      inside = close != std::string::npos && Lower(Trim(line.substr(1, close - 1))) == wanted;
      continue;
    }
    size_t eq = line.find('=');
    if (inside && eq != std::string::npos) keys[Lower(Trim(line.substr(0, eq)))] = Trim(line.substr(eq + 1));
  }
  return keys;
}

// With a null key, every section with this name is removed, header included. With a key but a null
// value, that key's lines are deleted within the section. With both, the first occurrence is
// replaced in place and later ones are dropped. If the section lacks the key, the line is added at
// its end. If the section is absent, it is appended to the text. The key keeps the case the caller
// gave.
std::string EditIni(const std::string& text, const std::string& section, const char* key, const char* value) {
  std::istringstream in(text);
  std::string line, out;
  bool inside = false, found = false, done = false;
  const std::string wanted = Lower(section);
  const std::string wantedKey = key ? Lower(key) : "";
  auto emit = [&]() {
    if (!done && key && value) out += std::string(key) + "=" + value + "\n";
    done = true;
  };
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (!t.empty() && t[0] == '[') {
      if (inside) emit();
      size_t close = t.find(']');
      inside = close != std::string::npos && Lower(Trim(t.substr(1, close - 1))) == wanted;
      found = found || inside;
      if (inside && !key) continue;
    } else if (inside) {
      if (!key) continue;
      size_t eq = t.find('=');
      if (eq != std::string::npos && Lower(Trim(t.substr(0, eq))) == wantedKey) {
        emit();
        continue;
      }
    }
    out += line + "\n";
  }
  if (inside) emit();
  if (!found && key && value) out += "[" + section + "]\n" + key + "=" + value + "\n";
  return out;
}

Options ParseOptions(const std::map<std::string, std::string>& keys) {
  Options o;
  for (const auto& [key, value] : keys) {
    long n = 0;
    bool ok = true;
    if (key == "mute") {
      o.mute = Flag(value);
    } else if (key == "feature_level") {
      ok = Number(value, n) && n <= 255;
      if (ok) o.featureLevel = int(n);
    } else if (key == "class" || key == "length" || key == "truncate") {
      // Each item is "op:number", for example "length=ack:0x20", which gives replyLength["ack"] =
      // 32. The limits are 255 for a class, 0xFFFF for a length field and 0x7FFFFFFF for a
      // truncation. A bad item flags the key while the good items are still kept.
      auto& table = key == "class" ? o.replyClass : key == "length" ? o.replyLength : o.truncate;
      for (const std::string& item : Split(value, ',')) {
        std::vector<std::string> f = Split(item, ':');
        long limit = key == "class" ? 255 : key == "length" ? 0xFFFF : 0x7FFFFFFF;
        if (f.size() == 2 && KnownOp(f[0]) && Number(f[1], n) && n <= limit)
          table[f[0]] = int(n);
        else
          ok = false;
      }
    } else if (key == "pieces") {
      // Each item is "op:offset:delay", for example "phonebook:100:50", which releases the first
      // 100 bytes first and the rest 50 ticks later.
      for (const std::string& item : Split(value, ',')) {
        std::vector<std::string> f = Split(item, ':');
        long t = 0;
        if (f.size() == 3 && KnownOp(f[0]) && Number(f[1], n) && Number(f[2], t))
          o.pieces[f[0]] = Pieces{uint32_t(n), uint32_t(t)};
        else
          ok = false;
      }
    } else if (key == "patch") {
      // Each item is "op:offset:hexbytes" with an even, non-empty hex part. For example,
      // "query:42:05" overwrites reply byte 42 with 0x05. One bad pair rejects the whole item.
      for (const std::string& item : Split(value, ',')) {
        std::vector<std::string> f = Split(item, ':');
        Options::Patch patch;
        bool good = f.size() == 3 && KnownOp(f[0]) && Number(f[1], n) && !f[2].empty() && f[2].size() % 2 == 0;
        for (size_t i = 0; good && i < f[2].size(); i += 2) {
          long byte = 0;
          good = Number("0x" + f[2].substr(i, 2), byte);
          patch.bytes.push_back(uint8_t(byte));
        }
        if (good) {
          patch.op = f[0];
          patch.offset = uint32_t(n);
          o.patches.push_back(std::move(patch));
        } else {
          ok = false;
        }
      }
    } else if (key == "reply_delay_ms" || key == "accept_max" || key == "fw_quiet_ms" || key == "fw_flash_ms" ||
               key == "frame_timeout_ms") {
      ok = Number(value, n);
      if (ok) {
        uint32_t& field = key == "reply_delay_ms" ? o.replyDelayMs
                          : key == "accept_max"   ? o.acceptMax
                          : key == "fw_quiet_ms"  ? o.fwQuietMs
                          : key == "fw_flash_ms"  ? o.fwFlashMs
                                                  : o.frameTimeoutMs;
        field = uint32_t(n);
      }
    } else if (key == "drop_ack") {
      o.dropAck = Flag(value);
    } else if (key == "busy") {
      // The ports are matched after lowercasing. Empty parts are ignored, and any name other than
      // the three listed flags the key.
      for (const std::string& port : Split(Lower(value), ',')) {
        if (port == "lpt1" || port == "ecp" || port == "usb")
          o.busy.insert(port);
        else if (!port.empty())
          ok = false;
      }
    } else if (key == "ecp") {
      // Only "absent" sets this option. Any other value leaves it false without being flagged;
      // usb_pipe works the same way with "closed".
      o.ecpAbsent = Lower(value) == "absent";
    } else if (key == "usb_pipe") {
      o.usbPipeClosed = Lower(value) == "closed";
    } else if (key == "commtimeouts_fail") {
      o.commTimeoutsFail = Flag(value);
    } else if (key == "ecp_strict") {
      o.ecpStrict = Flag(value);
    } else if (key == "fw_start_reply") {
      std::string v = Lower(value);
      // An empty value is accepted and turns the start-reply fault off.
      ok = v == "none" || v == "bad" || v == "short" || v.empty();
      if (ok) o.fwStartReply = v;
    } else {
      ok = false;
    }
    if (!ok) o.unknown.insert(key);
  }
  return o;
}

}  // namespace simmachine
