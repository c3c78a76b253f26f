/*
 * Turns the key/value pairs of the [scanner] section into a Config, one key at a time in section
 * order. Each known key is range-checked into its field. A malformed value or an unknown key is
 * kept as "key=value" in the unknown list and leaves the field as it was. Several keys write the
 * same fields, so the later key wins, and command names for fault and delay keys go through a
 * shared name/code table.
 */
#include "config.h"

#include "bronvik.h"

namespace simscanner {
namespace {

using simsupport::ParseNumber;
using simsupport::ParsePair;

// Both CommandCode and CommandName search this table, so a name added here works in fail. and
// delay. keys and in printed names.
const struct {
  const char* name;
  uint32_t code;
} kCommands[] = {
    {"reserve", QX_CMD_RESERVE}, {"wait", QX_CMD_WAIT},         {"descriptor", QX_CMD_DESCRIPTOR},
    {"size", QX_CMD_SCAN_SIZE},  {"window", QX_CMD_SET_WINDOW}, {"start", QX_CMD_START},
    {"end", QX_CMD_END},         {"release", QX_CMD_RELEASE},   {"identify", QX_CMD_IDENTIFY},
    {"open", kEntryOpen},        {"close", kEntryClose},        {"read", kEntryRead},
};

// Each helper either stores into its target or calls Bad; none of them changes the target on a bad
// value.
struct Parser {
  Config& c;
  const std::string& key;
  const std::string& value;

  void Bad() { c.unknown.push_back(key + "=" + value); }

  template <class T>
  void Num(T& out, long long lo, long long hi) {
    long long v;
    if (ParseNumber(value, v) && v >= lo && v <= hi)
      out = static_cast<T>(v);
    else
      Bad();
  }
  void Pair(uint16_t out[2]) {
    long long a, b;
    // Both halves must be in 0..65535; neither is stored unless both are.
    if (ParsePair(value, a, b) && a >= 0 && b >= 0 && a <= 0xFFFF && b <= 0xFFFF) {
      out[0] = static_cast<uint16_t>(a);
      out[1] = static_cast<uint16_t>(b);
    } else {
      Bad();
    }
  }
  void Area(AreaSize& out) {
    // Seeded with the current size, so a rejected value keeps the earlier width and height.
    uint16_t p[2] = {out.width, out.height};
    Pair(p);
    out.width = p[0];
    out.height = p[1];
  }
  // Over-long text is cut to max characters without complaint.
  void Text(std::string& out, size_t max) { out = value.substr(0, max); }

  // "<status> [count]" or, for the read faults, "<line> [count]".
  void FaultValue(Fault& f, bool isLine) {
    // For "5 2" the code stores 5 with count 2. For "5" or "5 always" the count stays -1, while a
    // negative or unreadable count rejects the whole value.
    auto words = simsupport::SplitWords(value);
    long long first, count = -1;
    if (words.empty() || !ParseNumber(words[0], first) || first < 0 || first > 0xFFFFFFFFLL ||
        (words.size() > 1 && words[1] != "always" && (!ParseNumber(words[1], count) || count < 0))) {
      Bad();
      return;
    }
    f.set = true;
    f.key = key;
    f.raw = value;
    (isLine ? f.line : f.status) = static_cast<uint32_t>(first);
    f.count = static_cast<int>(count);
  }
};

}  // namespace

bool CommandCode(const std::string& name, uint32_t& code) {
  // Names match case-insensitively. Anything else must be a plain number in 0..255, which is taken
  // as a raw command code.
  std::string n = simsupport::Lower(name);
  for (const auto& cmd : kCommands)
    if (n == cmd.name) {
      code = cmd.code;
      return true;
    }
  long long v;
  if (!ParseNumber(n, v) || v < 0 || v > 0xFF) return false;
  code = static_cast<uint32_t>(v);
  return true;
}

std::string CommandName(uint32_t code) {
  for (const auto& cmd : kCommands)
    if (code == cmd.code) return cmd.name;
  // Codes outside the table print as a hex word.
  return simsupport::HexWord(code);
}

Config ParseConfig(const simsupport::Section& keys) {
  Config c;
  for (const auto& [key, value] : keys) {
    Parser p{c, key, value};
    if (key == "vendor")
      p.Text(c.vendor, 11);
    else if (key == "product")
      p.Text(c.product, 19);
    else if (key == "revision")
      p.Text(c.revision, 7);
    else if (key == "firmware")
      p.Text(c.firmware, 51);
    else if (key == "max_dpi")
      p.Num(c.maxDpi, 1, 0xFFFF);
    else if (key == "preview_dpi")
      p.Num(c.previewDpiCap, 0, 0xFFFF);
    else if (key == "optical_dpi")
      p.Num(c.opticalDpi, 1, 0xFFFF);
    else if (key == "output_depth")
      p.Num(c.outputDepthFlags, 0, 0xFFFF);
    else if (key == "lenses")
      p.Num(c.lenses, 1, 2);
    else if (key == "probe_bits")
      p.Num(c.probeExtra, 0, 0xFF);
    else if (key == "colour_bits")
      p.Num(c.colorBits, 0, 0xFF);
    else if (key == "gamma")
      p.Num(c.gammaFlags, 0, 0xFF);
    else if (key == "input_depth")
      p.Num(c.inputDepthBits, 0, 0xFF);
    else if (key == "option_bits")
      p.Num(c.optionBits, 0, 0xFF);
    else if (key == "lens1_limit")
      p.Pair(c.lens1Limit);
    else if (key == "lens2_limit")
      p.Pair(c.lens2Limit);
    else if (key == "lens2_origin")
      p.Pair(c.lens2Origin);
    else if (key == "lens2_area")
      p.Area(c.lens2Area);
    else if (key == "area")
      p.Area(c.area);
    else if (key == "transparency_area")
      p.Area(c.transparencyArea);
    else if (key == "feeder_area")
      p.Area(c.feederArea);
    else if (key == "feeder_sheets") {
      // Kept as the decimal text of the parsed number rather than the value as written.
      long long n;
      if (ParseNumber(value, n) && n >= 0)
        c.feederSheets = std::to_string(n);
      else
        p.Bad();
    } else if (key == "feeder") {
      if (value == "present")
        c.feederPresent = true;
      else if (value == "absent")
        c.feederPresent = false;
      else
        p.Bad();
    } else if (key == "adapter") {
      if (value == "ready")
        c.adapter = Config::kReady;
      else if (value == "notready")
        c.adapter = Config::kNotReady;
      else if (value == "absent")
        c.adapter = Config::kAbsent;
      else
        p.Bad();
    } else if (key == "colour") {
      // Writes the same field as colour_bits, so whichever of the two keys comes later decides.
      if (value == "lineart")
        c.colorBits = 0x00;
      else if (value == "grey")
        c.colorBits = QX_COLOR_GREY;
      else if (value == "onepass")
        c.colorBits = QX_COLOR_GREY | QX_COLOR_1PASS;
      else if (value == "threepass")
        c.colorBits = QX_COLOR_GREY | QX_COLOR_3PASS;
      else
        p.Bad();
    } else if (key == "input_bits") {
      // Both extra output-depth flags are cleared first, so "8" removes them. The choice also
      // overwrites whatever input_depth or output_depth set earlier.
      const uint16_t base = c.outputDepthFlags & ~(QX_OUTPUT_10BIT | QX_OUTPUT_12BIT);
      if (value == "8")
        c.inputDepthBits = 0, c.outputDepthFlags = base;
      else if (value == "10")
        c.inputDepthBits = QX_INPUT_10BIT, c.outputDepthFlags = base | QX_OUTPUT_10BIT;
      else if (value == "12")
        c.inputDepthBits = QX_INPUT_12BIT, c.outputDepthFlags = base | QX_OUTPUT_12BIT;
      else
        p.Bad();
    } else if (key == "identify_driver")
      p.Text(c.identifyDriver, 63);
    else if (key == "identify_interface")
      p.Text(c.identifyInterface, 63);
    else if (key == "warmup_ms")
      p.Num(c.warmupMs, 0, 0x7FFFFFFF);
    else if (key == "open_fail_ms")
      p.Num(c.openFailMs, 0, 0x7FFFFFFF);
    else if (key == "read_short_line")
      p.FaultValue(c.readShort, true);
    else if (key == "read_fail_line")
      p.FaultValue(c.readFail, true);
    else if (key.rfind("fail.", 0) == 0 || key.rfind("delay.", 0) == 0) {
      // "fail." is 5 characters and "delay." is 6, so "fail.start" looks up "start".
      bool isFail = key[0] == 'f';
      uint32_t code;
      if (!CommandCode(key.substr(isFail ? 5 : 6), code))
        p.Bad();
      else if (isFail)
        p.FaultValue(c.failures[code], false);
      else
        p.Num(c.delays[code], 0, 0x7FFFFFFF);
    } else if (key.rfind("caps8.", 0) == 0 || key.rfind("caps16.", 0) == 0) {
      // key[4] follows "caps" and is '1' for "caps16." and '8' for "caps8.". The offset must lie
      // in 4..70 for 16-bit entries and 4..71 for 8-bit entries.
      bool wide = key[4] == '1';
      long long off, v;
      if (!ParseNumber(key.substr(wide ? 7 : 6), off) || off < 4 || off > (wide ? 70 : 71) || !ParseNumber(value, v) ||
          v < 0 || v > (wide ? 0xFFFF : 0xFF))
        p.Bad();
      else if (wide)
        c.caps16[static_cast<int>(off)] = static_cast<uint16_t>(v);
      else
        c.caps8[static_cast<int>(off)] = static_cast<uint8_t>(v);
    } else {
      p.Bad();
    }
  }
  return c;
}

// LoadConfig reads the section named "scanner" and parses it with ParseConfig.
Config LoadConfig() { return ParseConfig(simsupport::ReadSimSection("scanner")); }

}  // namespace simscanner
