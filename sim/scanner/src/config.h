// The simulated scanner's configuration: the [scanner] section of the root's
// sim.ini, read at every entry call (keys in sim/scanner/README.md).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim_files.h"

namespace simscanner {

struct AreaSize {
  uint16_t width = 0, height = 0;
};

// A fault that fires `count` times (-1: always) for as long as its key keeps
// the same value; the firings are counted in the state file.
struct Fault {
  bool set = false;
  std::string key, raw;  // the sim.ini key and value, to count firings by
  uint32_t status = 0;   // status word to report
  uint32_t line = 0;     // for the read faults: the line it fires at
  int count = -1;
};

struct Config {
  // Block A and E texts.
  std::string vendor = "QORN", product = "HX5100R", revision = "V3.0", firmware = "SIM 1.0";
  // Block B.
  uint16_t maxDpi = 2400, previewDpiCap = 300, opticalDpi = 1200, outputDepthFlags = 0x0089;
  uint8_t lenses = 1, probeExtra = 0x10, colorBits = 0x0A, gammaFlags = 0x01, inputDepthBits = 0, optionBits = 0x08;
  uint16_t lens1Limit[2] = {2400, 2400}, lens2Limit[2] = {2400, 2400};
  AreaSize area{10200, 14040};
  uint16_t lens2Origin[2] = {0, 0};
  AreaSize lens2Area{10200, 14040};
  std::map<int, uint8_t> caps8;    // raw byte overrides of block B
  std::map<int, uint16_t> caps16;  // raw word overrides
  // Block C.
  AreaSize transparencyArea{6000, 8400}, feederArea{10200, 16800};

  bool feederPresent = true;
  std::string feederSheets = "0";  // raw value: a change reloads the feeder
  enum Adapter { kAbsent, kReady, kNotReady } adapter = kReady;

  std::string identifyDriver = "VQORND", identifyInterface = "PLB-WX11";
  uint32_t warmupMs = 0, openFailMs = 0;

  std::map<uint32_t, Fault> failures;  // by command code (kEntry* for entries)
  std::map<uint32_t, uint32_t> delays;
  Fault readShort, readFail;

  std::vector<std::string> unknown;  // keys or values that did not parse
};

// Pseudo command codes for the entries other than QX_Command.
inline constexpr uint32_t kEntryOpen = 0x1000, kEntryClose = 0x1001, kEntryRead = 0x1002;

Config ParseConfig(const simsupport::Section& keys);
Config LoadConfig();  // from sim.ini
// "wait", "0x21", "33", "open" … -> code; false when unknown.
bool CommandCode(const std::string& name, uint32_t& code);
std::string CommandName(uint32_t code);

}  // namespace simscanner
