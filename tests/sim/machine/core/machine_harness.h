// A machine model on a fixed clock with its log kept in memory.
#pragma once

#include <string>
#include <vector>

#include "core/machine.h"

namespace simmachine::testing {

using Bytes = std::vector<uint8_t>;

// Each call builds a new Machine over the kept state, options and log. The model keeps nothing
// between calls but what it stores in state, and time moves only when a test changes now.
struct Harness {
  MachineState state = FactoryState();
  Options options;
  std::vector<std::string> log;
  uint32_t now = 1000;

  Machine machine() {
    // The log callback captures this, so a Machine returned here must not outlive its Harness.
    return Machine(state, options, [this](const std::string& line) { log.push_back(line); });
  }
  uint32_t write(const Bytes& bytes, const std::string& via = "LPT1") {
    return machine().Write(now, via, bytes.data(), uint32_t(bytes.size()));
  }
  Bytes read(uint32_t want = 10000, const std::string& via = "LPT1") {
    Bytes out(want);
    // Asks for up to `want` bytes and shrinks the buffer to the count Read returns.
    out.resize(machine().Read(now, via, out.data(), want));
    return out;
  }
  // Writes a request and reads its reply at the same clock time.
  Bytes exchange(const Bytes& request, uint32_t want = 10000) {
    write(request);
    return read(want);
  }
  bool logged(const std::string& part) const {
    for (const std::string& line : log)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
};

inline Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Byte 3 is the length counted from byte 4; kQuery has 4 bytes after it.
inline const Bytes kQuery = {0x1B, 0xA4, 0x00, 0x04, 0x50, 0xE0, 0x82, 0xCD};
inline const Bytes kReadSettings = {0x1B, 0xA4, 0x00, 0x05, 0x50, 0xE0, 0x82, 0xC1, 0x41};
inline const Bytes kReadMachine = {0x1B, 0xA4, 0x00, 0x05, 0x50, 0xE0, 0x82, 0xC1, 0x40};
inline const Bytes kReadPhonebook = {0x1B, 0xA4, 0x00, 0x06, 0x50, 0xE0, 0x82, 0xC1, 0x48, 0xFF};
// The two start frames differ only in byte 4.
inline const Bytes kFwStartUsb = {0x1B, 0xA5, 0x00, 0x04, 0x50, 0xE0, 0x82, 0x05};
inline const Bytes kFwStartEcp = {0x1B, 0xA5, 0x00, 0x04, 0x40, 0xE0, 0x82, 0x05};

}  // namespace simmachine::testing
