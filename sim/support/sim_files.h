// What the stand-ins share: their files under the
// machine root (the [section] of sim.ini they are configured by, a state file
// that survives between processes, an appended log), and small helpers for
// writing blocks into log lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace simsupport {

// A whole file as bytes; false when it cannot be read.
bool ReadText(const std::string& path, std::string& out);
// Replaces a file through a temporary beside it ("<name>.tmp<pid>-<n>",
// this writer's own, locked while it is written) and a rename, so a reader in
// another process sees the old or the new text, never half of one, and two
// writers at once leave one whole text. False, with nothing left beside the
// file, when it cannot be written; the temporaries of writers that ended
// before their rename (killed) are removed by the next write.
bool WriteTextAtomic(const std::string& path, const std::string& text);

// <root>/sim.ini; "" without a root.
std::string SimIniPath();
// <root>/sim/<name>, the folder created on demand; "" without a root.
std::string SimFilePath(const std::string& name);

// The keys of one [section] of an INI text: lower-case keys, trimmed values.
// Sections and keys compare without regard to case; ';' starts a comment line.
using Section = std::map<std::string, std::string>;
Section ParseIniSection(const std::string& text, const std::string& section);
// The section of the root's sim.ini (empty when there is none).
Section ReadSimSection(const std::string& section);
// Sets (or with an empty value removes) one key of a sim.ini section,
// keeping everything else of the file.
bool WriteSimKey(const std::string& section, const std::string& key, const std::string& value);
// Removes a whole section.
bool ClearSimSection(const std::string& section);

// A key=value file under <root>/sim, read and written whole under an
// exclusive lock, so that processes sharing the root see one state.
class StateFile {
 public:
  explicit StateFile(const std::string& name);  // locks
  ~StateFile();                                 // writes back when changed, unlocks
  StateFile(const StateFile&) = delete;
  StateFile& operator=(const StateFile&) = delete;

  std::string Get(const std::string& key, const std::string& def = "") const;
  long long GetInt(const std::string& key, long long def = 0) const;
  void Set(const std::string& key, const std::string& value);
  void SetInt(const std::string& key, long long value);
  void Erase(const std::string& key);
  void Clear();

 private:
  std::string path_;
  int fd_ = -1;
  bool dirty_ = false;
  std::map<std::string, std::string> values_;
};

// Appends one line "<tick> <text>" to <root>/sim/<name>.
void AppendLog(const std::string& name, const std::string& text);
// The lines of a log, each still with its tick.
std::vector<std::string> ReadLog(const std::string& name);
void ClearLog(const std::string& name);

// Numbers as the keys are written: decimal, or hexadecimal with 0x.
bool ParseNumber(const std::string& text, long long& out);
// "a,b" into two numbers.
bool ParsePair(const std::string& text, long long& a, long long& b);
std::vector<std::string> SplitWords(const std::string& text);
std::string Lower(std::string s);

uint32_t Crc32(const uint8_t* data, size_t size);
std::string Hex(const uint8_t* data, size_t size);
// Hex of the whole block up to `full` bytes; longer blocks as
// "len=<n> crc=<crc-32> head=<hex of the first 32 bytes>".
std::string BlockText(const uint8_t* data, size_t size, size_t full = 256);
std::string HexWord(uint32_t value);

}  // namespace simsupport
