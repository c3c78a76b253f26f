// The machine of the current root: its files, the cross-process lock, and
// the C interface of sim_machine.h over the model in core/.
#include "sim_machine.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "sim_files.h"
#include "sim_machine_host.h"
#include "core/machine.h"
#include "winhost/host.h"

namespace simmachine {
namespace {

// An empty root means no machine; AppendLog, Lock and SimMachine_LogPath then do nothing or report
// empty.
std::string Root() { return WhRoot_Dir(); }
std::string SimDir() { return Root() + "/sim"; }
std::string StatePath() { return SimDir() + "/machine.state"; }
std::string LogPath() { return SimDir() + "/machine.log"; }
std::string IniPath() { return Root() + "/sim.ini"; }

// The host clock is truncated to 32 bits for the machine's ticks.
uint32_t Now() { return uint32_t(WhClock_Now()); }

using simsupport::ReadText;
using simsupport::WriteTextAtomic;

// Each line is "<tick> <pid> <line>"; the file is opened with O_APPEND on each call, so lines from
// several processes are appended rather than overwriting each other, and a failed open or write is
// silently ignored.
void AppendLog(const std::string& line) {
  if (Root().empty()) return;
  std::string text = std::to_string(Now()) + " " + std::to_string(getpid()) + " " + line + "\n";
  mkdir(SimDir().c_str(), 0755);
  int fd = open(LogPath().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  ssize_t ignored = write(fd, text.data(), text.size());
  (void)ignored;
  close(fd);
}

// Holds the machine's lock file for the life of the object.
class Lock {
 public:
  // Blocks until the exclusive flock is granted; if open or flock fails, held() is false and
  // Session or SetIni gives up. The lock is released when the descriptor closes.
  Lock() {
    if (Root().empty()) return;
    mkdir(SimDir().c_str(), 0755);
    fd_ = open((SimDir() + "/machine.lock").c_str(), O_RDWR | O_CREAT, 0644);
    if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~Lock() {
    if (fd_ >= 0) close(fd_);
  }
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// A missing sim.ini gives empty text and thus default options; every unparsed key is logged again
// on each load.
Options LoadOptions() {
  std::string text;
  ReadText(IniPath(), text);
  Options o = ParseOptions(ReadIniSection(text, "machine"));
  for (const std::string& key : o.unknown) AppendLog("bad_option key=" + key);
  return o;
}

// A missing state file gives the factory state.
MachineState LoadMachine() {
  std::string text;
  MachineState s = FactoryState();
  if (!ReadText(StatePath(), text)) return s;
  if (!LoadState(text, s)) {
    // Keep the unreadable file for inspection and start from the factory state.
    std::rename(StatePath().c_str(), (StatePath() + ".bad").c_str());
    AppendLog("state unreadable kept=machine.state.bad");
    s = FactoryState();
  }
  return s;
}

// Runs f on the machine under the lock and saves what it changed.
bool Session(const std::function<void(Machine&, MachineState&)>& f) {
  // The lock is taken first so one process's load, run and save of the state never interleaves
  // with another's.
  Lock lock;
  if (!lock.held()) return false;
  Options options = LoadOptions();
  MachineState state = LoadMachine();
  Machine machine(state, options, AppendLog);
  // The machine is advanced to the current tick before f runs, so f sees what is due by now.
  machine.Advance(Now());
  f(machine, state);
  // The state is saved even when f changed nothing; false means the lock was not held or the save
  // failed.
  return WriteTextAtomic(StatePath(), SaveState(state));
}

// Takes the same lock as Session so an ini edit does not race a machine call; a null key removes
// the whole [machine] section.
BOOL SetIni(const char* key, const char* value) {
  Lock lock;
  if (!lock.held()) return FALSE;
  std::string text;
  ReadText(IniPath(), text);
  return WriteTextAtomic(IniPath(), EditIni(text, "machine", key, value));
}

}  // namespace

// Reads sim.ini without the lock.
Options CurrentOptions() { return LoadOptions(); }

}  // namespace simmachine

using namespace simmachine;

DWORD SimMachine_Write(const char* via, const void* bytes, DWORD count) {
  DWORD taken = 0;
  // A null buffer returns 0 without a session; a failed session also leaves 0.
  if (!bytes) return 0;
  Session([&](Machine& m, MachineState&) {
    taken = m.Write(Now(), via ? via : "?", static_cast<const uint8_t*>(bytes), count);
  });
  return taken;
}

DWORD SimMachine_Read(const char* via, void* buffer, DWORD count) {
  DWORD got = 0;
  if (!buffer) return 0;
  Session(
      [&](Machine& m, MachineState&) { got = m.Read(Now(), via ? via : "?", static_cast<uint8_t*>(buffer), count); });
  return got;
}

void SimMachine_Log(const char* line) { AppendLog(line ? line : ""); }

// A null or empty key is refused without touching the file.
BOOL SimMachine_SetOption(const char* key, const char* value) { return key && *key ? SetIni(key, value) : FALSE; }

// Reads without the lock and lowercases the key to match ReadIniSection; the return is the full
// length even when cut, so "lpt1,ecp" with size 5 copies "lpt1" and returns 8.
DWORD SimMachine_GetOption(const char* key, char* out, DWORD size) {
  std::string text;
  ReadText(IniPath(), text);
  auto keys = ReadIniSection(text, "machine");
  std::string k = key ? key : "";
  for (char& c : k) c = char(std::tolower(static_cast<unsigned char>(c)));
  std::string v = keys.count(k) ? keys[k] : "";
  if (out && size) {
    size_t n = std::min<size_t>(v.size(), size - 1);
    std::memcpy(out, v.data(), n);
    out[n] = 0;
  }
  return DWORD(v.size());
}

// Null key and value remove the whole [machine] section.
void SimMachine_ClearOptions(void) { SetIni(nullptr, nullptr); }

BOOL SimMachine_Reset(void) {
  return Session([](Machine&, MachineState& s) { s = FactoryState(); });
}

BOOL SimMachine_GetSettings(BYTE out[17]) {
  return out && Session([&](Machine&, MachineState& s) { std::memcpy(out, s.settings.data(), kSettingsSize); });
}

BOOL SimMachine_SetSettings(const BYTE values[17]) {
  return values && Session([&](Machine&, MachineState& s) { std::memcpy(s.settings.data(), values, kSettingsSize); });
}

BOOL SimMachine_GetMachineBlock(BYTE out[259]) {
  return out && Session([&](Machine&, MachineState& s) { std::memcpy(out, s.machineBlock.data(), kMachineBlockSize); });
}

BOOL SimMachine_SetMachineBlock(const BYTE block[259]) {
  return block &&
         Session([&](Machine&, MachineState& s) { std::memcpy(s.machineBlock.data(), block, kMachineBlockSize); });
}

// Taken through ReplyRecord so the bytes match what a read reply would carry.
BOOL SimMachine_GetSlot(int index, BYTE out[69]) {
  if (!out || index < 0 || index >= kSlotCount) return FALSE;
  return Session([&](Machine& m, MachineState&) {
    Record r = m.ReplyRecord(index);
    std::memcpy(out, r.data(), kRecordSize);
  });
}

BOOL SimMachine_SetSlot(int index, const BYTE record[69]) {
  if (!record || index < 0 || index >= kSlotCount) return FALSE;
  return Session([&](Machine&, MachineState& s) {
    std::memcpy(s.slots[index].data(), record, kRecordSize);
    // Byte 0 is forced to index + 1, so a record stored at index 0 always holds slot number 1.
    s.slots[index][0] = uint8_t(index + 1);
  });
}

BOOL SimMachine_SetFeatureLevel(int level) {
  if (level < 0 || level > 255) return FALSE;
  return Session([&](Machine&, MachineState& s) { s.featureLevel = uint8_t(level); });
}

BOOL SimMachine_GetFirmwareVersion(char out[6]) {
  return out && Session([&](Machine&, MachineState& s) {
           std::memcpy(out, &s.machineBlock[mb::firmwareVersion], 5);
           out[5] = 0;
         });
}

// A failed session reads as not flashing.
BOOL SimMachine_IsFlashing(void) {
  bool flashing = false;
  Session([&](Machine&, MachineState& s) { flashing = s.flashing; });
  return flashing;
}

int SimMachine_FrameCount(void) {
  int n = 0;
  Session([&](Machine&, MachineState& s) { n = int(s.recentFrames.size()); });
  return n;
}

// Returns the frame's full length but copies at most size bytes; an index out of range returns 0.
DWORD SimMachine_GetFrame(int index, BYTE* buffer, DWORD size) {
  DWORD length = 0;
  Session([&](Machine&, MachineState& s) {
    if (index < 0 || size_t(index) >= s.recentFrames.size()) return;
    const auto& f = s.recentFrames[size_t(index)];
    length = DWORD(f.size());
    if (buffer) std::memcpy(buffer, f.data(), std::min<size_t>(f.size(), size));
  });
  return length;
}

void SimMachine_ClearFrames(void) {
  Session([](Machine&, MachineState& s) { s.recentFrames.clear(); });
}

DWORD SimMachine_PendingReplyBytes(void) {
  DWORD n = 0;
  Session([&](Machine&, MachineState& s) {
    for (const PendingReply& r : s.replies) n += DWORD(r.bytes.size());
  });
  return n;
}

// Returns the path's full length even when out is too small; an empty root gives 0.
DWORD SimMachine_LogPath(char* out, DWORD size) {
  std::string p = Root().empty() ? "" : LogPath();
  if (out && size) {
    size_t n = std::min<size_t>(p.size(), size - 1);
    std::memcpy(out, p.data(), n);
    out[n] = 0;
  }
  return DWORD(p.size());
}
