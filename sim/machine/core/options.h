// The machine's behaviour switches and injected faults, read from the
// [machine] section of the root's sim.ini at every call.
//
//   mute = 1                      answer nothing
//   feature_level = n             report level n in the query reply
//   class = op:v[,op:v]           replace the class byte of that reply
//   length = op:v[,...]           replace the length field of that reply
//   truncate = op:n[,...]         cut that reply to n bytes
//   pieces = op:k:t[,...]         release the first k bytes at once, the rest t ms later
//   patch = op:offset:hex[,...]   overwrite reply bytes from offset (bytes past the end are dropped)
//   reply_delay_ms = d            queue every reply d ms after its frame completed
//   drop_ack = 1                  send no acknowledgement for writes
//   accept_max = n                take at most n bytes per write
//   busy = lpt1,ecp,usb           refuse to open these ports (another program holds them)
//   ecp = absent                  the virtual ECP port is not installed
//   usb_pipe = closed             the machine is not on USB: pipes do not open, entries move nothing
//   commtimeouts_fail = 1         GetCommTimeouts on LPT1 fails
//   ecp_strict = 1                an ECP read returns nothing unless both control codes came first
//   frame_timeout_ms = 3000       a partial request older than this is dropped when new bytes come
//   fw_start_reply = none|bad|short   the reply to the first firmware start frame
//   fw_quiet_ms = 3000            image ends after this long without bytes
//   fw_flash_ms = 30000           the machine is busy this long after taking an image
//
// ops: query, settings, machine, phonebook (the read replies), ack, fw_start.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace simmachine {

struct Pieces {
  uint32_t first = 0;
  uint32_t afterMs = 0;
};

struct Options {
  bool mute = false;
  int featureLevel = -1;  // -1: what the state holds
  std::map<std::string, int> replyClass, replyLength, truncate;
  std::map<std::string, Pieces> pieces;
  struct Patch {
    std::string op;
    uint32_t offset = 0;
    std::vector<uint8_t> bytes;
  };
  std::vector<Patch> patches;
  uint32_t replyDelayMs = 0;
  bool dropAck = false;
  uint32_t acceptMax = 0;  // 0: no limit
  std::set<std::string> busy;
  bool ecpAbsent = false;
  bool usbPipeClosed = false;
  bool commTimeoutsFail = false;
  bool ecpStrict = false;
  std::string fwStartReply;
  uint32_t frameTimeoutMs = 3000;
  uint32_t fwQuietMs = 3000;
  uint32_t fwFlashMs = 30000;
  std::set<std::string> unknown;  // keys or values that did not parse, reported in the log
};

// keys: lower-case key -> raw value.
Options ParseOptions(const std::map<std::string, std::string>& keys);

// The [section] of an INI text as lower-case keys and trimmed values.
std::map<std::string, std::string> ReadIniSection(const std::string& text, const std::string& section);
// The INI text with key set to value in section (value null: key removed;
// key null: the whole section removed). Other lines are kept as they were.
std::string EditIni(const std::string& text, const std::string& section, const char* key, const char* value);

}  // namespace simmachine
