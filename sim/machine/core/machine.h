// The simulated fax machine: takes the panel's request bytes as a stream,
// frames them by their length field, answers them, and hands replies out as
// stream reads. Pure model: the caller loads the state and options, passes
// the current tick, and saves the state afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "machine_state.h"
#include "options.h"

namespace simmachine {

class Machine {
 public:
  using LogFn = std::function<void(const std::string& line)>;

  Machine(MachineState& state, const Options& options, LogFn log);

  // Takes request bytes arriving through `via` (a device path or a library
  // entry); returns how many it took.
  uint32_t Write(uint32_t now, const std::string& via, const uint8_t* bytes, uint32_t count);
  // Hands out at most count reply bytes that are due by now.
  uint32_t Read(uint32_t now, const std::string& via, uint8_t* buffer, uint32_t count);
  // Runs the firmware timers: ends an image after the quiet time, ends the flash.
  void Advance(uint32_t now);

  // The phone-book record of a slot as a read reply sends it (with the link
  // flag that one-touch groups give a speed-dial slot).
  Record ReplyRecord(int index) const;

 private:
  void Feed(uint32_t now, const std::string& via, uint8_t byte);
  void HandleFrame(uint32_t now, const std::string& via, const std::vector<uint8_t>& frame);
  void HandleWrite(uint32_t now, uint8_t block, const std::vector<uint8_t>& frame);
  void StartFirmware(uint32_t now, const std::string& via, const std::vector<uint8_t>& frame);
  void Queue(uint32_t now, const std::string& op, std::vector<uint8_t> bytes);
  void Ack(uint32_t now, uint8_t block);
  void Fault(const std::string& name);

  MachineState& s_;
  const Options& o_;
  LogFn log_;
};

// Tick a is at or after tick b, on a wrapping 32-bit clock.
inline bool Reached(uint32_t now, uint32_t when) { return int32_t(now - when) >= 0; }

std::string HexBytes(const uint8_t* p, size_t n);

}  // namespace simmachine
