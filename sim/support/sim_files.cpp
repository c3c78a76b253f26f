/*
 * Provides the shared file and text helpers of the simulators: reading whole files and replacing
 * them atomically, parsing and editing sections of sim.ini under the host root, a locked key=value
 * state file, append-only logs, and number, word, CRC and hex formatting. Whole-file writes go to
 * a locked temporary of the writer's own that is renamed over the target, after temporaries of
 * ended writers are swept. A StateFile holds an exclusive flock from construction to destruction,
 * so its reads and writes form one critical section against other processes. When WhRoot_Dir is
 * empty the path helpers return empty paths and the callers do nothing.
 */
#include "sim_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "winhost/host.h"

namespace simsupport {
namespace {

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// The lines of a text, without their CR-LF or LF; a last line needs no end.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  // Because the loop stops at the end of the text, a final "\n" adds no empty line: "a\r\n\nb\n"
  // gives "a", "" and "b".
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The section name of a "[name]" line, or false.
bool SectionName(const std::string& line, std::string& name) {
  std::string t = Trim(line);
  // "[ Scanner ]" gives "scanner". "[]" is accepted with an empty name.
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  name = Lower(Trim(t.substr(1, t.size() - 2)));
  return true;
}

}  // namespace

// The files are read and written with the C library: C++ streams would bring
// the C++ library's streams and locales into every stand-in that links this.
bool ReadText(const std::string& path, std::string& out) {
  // When the file cannot be opened, `out` is left untouched.
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string text;
  char piece[4096];
  for (size_t n; (n = std::fread(piece, 1, sizeof piece, f)) > 0;) text.append(piece, n);
  std::fclose(f);
  out = std::move(text);
  return true;
}

namespace {
// Whether the descriptor's file still has the name `path`.
bool StillNamed(int fd, const std::string& path) {
  struct stat open {
  }, named{};
  // Compares device and inode, so this is false once the name was unlinked or now names another
  // file. lstat does not follow a link at `path`.
  return fstat(fd, &open) == 0 && lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

// Removes the temporaries of `path` ("<name>.tmp<pid>-<n>") whose writer has
// ended: a writer holds the lock of its temporary until it has the file's
// name, so one whose lock is free belongs to nobody (a killed process, a
// zombie, a pid since reused). Unlinked under that lock, while still named.
void RemoveEndedTemps(const std::string& path) {
  const size_t cut = path.rfind('/');
  const std::string folder = cut == std::string::npos ? "." : path.substr(0, cut);
  const std::string prefix = (cut == std::string::npos ? path : path.substr(cut + 1)) + ".tmp";
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> ended;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // Only names of the form prefix, digits, '-', digits are taken. "x.tmp12-3" matches, but
    // "x.tmp12-" and "x.tmp12-3a" do not.
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const char* p = name.c_str() + prefix.size();
    if (!isdigit(static_cast<unsigned char>(*p))) continue;
    while (isdigit(static_cast<unsigned char>(*p))) ++p;
    if (*p++ != '-' || !isdigit(static_cast<unsigned char>(*p))) continue;
    while (isdigit(static_cast<unsigned char>(*p))) ++p;
    if (*p == 0) ended.push_back(folder + "/" + name);
  }
  closedir(dir);
  // Locking happens only after the directory is closed. A temporary whose writer still runs holds
  // its lock, so LOCK_NB fails and the file stays.
  for (const std::string& file : ended) {
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, file)) unlink(file.c_str());
    close(fd);
  }
}
}  // namespace

bool WriteTextAtomic(const std::string& path, const std::string& text) {
  // Atomic, so threads of one process never build the same temporary name.
  static std::atomic<unsigned> count{0};
  RemoveEndedTemps(path);
  // A name of this writer's own, locked while it is written: two writers of
  // one file at once each rename a whole text of their own over it.
  std::string tmp;
  int fd = -1;
  // A new name is tried when this one exists or when a sweep took the file between open and flock.
  // In that second case the sweep locked it first, and StillNamed then fails.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    tmp = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(count++);
    fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
    if (fd >= 0 && (flock(fd, LOCK_EX) != 0 || !StillNamed(fd, tmp))) {
      close(fd);
      fd = -1;
    }
  }
  if (fd < 0) return false;
  bool ok = true;
  // A write interrupted by a signal is retried. A zero-byte write counts as failure, so the loop
  // cannot spin forever.
  for (size_t done = 0; ok && done < text.size();) {
    const ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    ok = put > 0;
    if (ok) done += static_cast<size_t>(put);
  }
  // Renamed while still locked: no clean-up takes it for an ended writer's.
  ok = ok && rename(tmp.c_str(), path.c_str()) == 0;
  // Closing the descriptor also drops the lock on the temporary.
  if (!ok) unlink(tmp.c_str());
  close(fd);
  return ok;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string SimIniPath() {
  std::string root = WhRoot_Dir();
  return root.empty() ? std::string() : root + "/sim.ini";
}

std::string SimFilePath(const std::string& name) {
  std::string root = WhRoot_Dir();
  if (root.empty()) return std::string();
  std::string dir = root + "/sim";
  // Made on every call; the error when the folder already exists is ignored.
  mkdir(dir.c_str(), 0777);
  return dir + "/" + name;
}

// Keys are lowercased and values trimmed. Every block with the section's name is read, and a later
// key overrides an earlier one. "[Scanner]\n Sheets = 3" read as "scanner" gives {"sheets": "3"}.
Section ParseIniSection(const std::string& text, const std::string& section) {
  Section keys;
  const std::string want = Lower(section);
  bool inside = false;
  for (const std::string& line : Lines(text)) {
    std::string name;
    if (SectionName(line, name)) {
      inside = name == want;
      continue;
    }
    if (!inside) continue;
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Lower(Trim(t.substr(0, eq)));
    if (!key.empty()) keys[key] = Trim(t.substr(eq + 1));
  }
  return keys;
}

Section ReadSimSection(const std::string& section) {
  std::string path = SimIniPath(), text;
  if (path.empty() || !ReadText(path, text)) return {};
  return ParseIniSection(text, section);
}

namespace {
// Rewrites sim.ini with `edit` applied to the lines of one section.
template <class Edit>
bool EditSection(const std::string& section, Edit edit) {
  std::string path = SimIniPath();
  if (path.empty()) return false;
  std::string text;
  // A missing sim.ini is edited as an empty text.
  ReadText(path, text);
  const std::string want = Lower(section);
  std::vector<std::string> before, body, after;
  bool found = false, inside = false, done = false;
  // Only the first block of the section goes to `body`. Lines above it go to `before`. Everything
  // after it goes to `after`, including later blocks of the same name, which are kept unchanged.
  for (const std::string& line : Lines(text)) {
    std::string name;
    if (SectionName(line, name)) {
      if (inside) done = true;
      inside = !done && name == want;
      if (inside) {
        found = true;
        continue;
      }
    }
    (inside ? body : (found ? after : before)).push_back(line);
  }
  // When the section is absent, `body` starts empty and `after` stays empty, so the header is
  // appended at the end. The header is written in the caller's spelling, and CR-LF endings become
  // LF.
  bool keep = edit(body);
  std::string out;
  for (const auto& l : before) out += l + "\n";
  if (keep) {
    out += "[" + section + "]\n";
    for (const auto& l : body) out += l + "\n";
  }
  for (const auto& l : after) out += l + "\n";
  return WriteTextAtomic(path, out);
}
}  // namespace

bool WriteSimKey(const std::string& section, const std::string& key, const std::string& value) {
  const std::string want = Lower(key);
  // Keys match without regard to case but are written in the caller's spelling. An empty value
  // removes every matching line. Otherwise only the first match is rewritten, or a new line is
  // appended when none matches. Even an empty value leaves the section's header in the file.
  return EditSection(section, [&](std::vector<std::string>& body) {
    bool replaced = false;
    for (size_t i = 0; i < body.size(); ++i) {
      size_t eq = body[i].find('=');
      if (eq == std::string::npos || Lower(Trim(body[i].substr(0, eq))) != want) continue;
      if (value.empty()) {
        body.erase(body.begin() + static_cast<long>(i));
        --i;
      } else if (!replaced) {
        body[i] = key + "=" + value;
        replaced = true;
      }
    }
    if (!replaced && !value.empty()) body.push_back(key + "=" + value);
    return true;
  });
}

bool ClearSimSection(const std::string& section) {
  // Drops the header and the lines of the first block with the section's name.
  return EditSection(section, [](std::vector<std::string>&) { return false; });
}

StateFile::StateFile(const std::string& name) {
  path_ = SimFilePath(name);
  if (path_.empty()) return;
  // When the file cannot be opened, fd_ stays negative: values are then kept only in memory, and
  // the destructor writes nothing.
  fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) return;
  // Blocks until any other holder of the file releases it, and holds the lock until destruction.
  flock(fd_, LOCK_EX);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd_, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  for (const std::string& line : Lines(text)) {
    size_t eq = line.find('=');
    // Lines are split at their first '=', so values may contain '='. Keys are not trimmed.
    if (eq != std::string::npos) values_[line.substr(0, eq)] = line.substr(eq + 1);
  }
}

StateFile::~StateFile() {
  if (fd_ < 0) return;
  if (dirty_) {
    std::string text;
    for (const auto& [k, v] : values_) text += k + "=" + v + "\n";
    // The whole map is written back from offset 0 with pwrite, whatever the offset reached by
    // reading.
    if (ftruncate(fd_, 0) == 0) {
      size_t off = 0;
      while (off < text.size()) {
        ssize_t w = pwrite(fd_, text.data() + off, text.size() - off, static_cast<off_t>(off));
        if (w <= 0) break;
        off += static_cast<size_t>(w);
      }
    }
  }
  flock(fd_, LOCK_UN);
  close(fd_);
}

std::string StateFile::Get(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  return it == values_.end() ? def : it->second;
}

long long StateFile::GetInt(const std::string& key, long long def) const {
  long long v;
  // Goes through ParseNumber: "0x10" gives 16, and a missing or malformed value gives `def`.
  return ParseNumber(Get(key), v) ? v : def;
}

void StateFile::Set(const std::string& key, const std::string& value) {
  // Values are one line each.
  std::string clean = value;
  // A newline is replaced so that a value cannot open a new key line in the file.
  for (char& c : clean)
    if (c == '\n' || c == '\r') c = ' ';
  auto it = values_.find(key);
  // An unchanged value leaves dirty_ false, so an object that only read or re-set values never
  // rewrites the file.
  if (it != values_.end() && it->second == clean) return;
  values_[key] = clean;
  dirty_ = true;
}

void StateFile::SetInt(const std::string& key, long long value) { Set(key, std::to_string(value)); }

void StateFile::Erase(const std::string& key) {
  if (values_.erase(key)) dirty_ = true;
}

void StateFile::Clear() {
  if (!values_.empty()) dirty_ = true;
  values_.clear();
}

void AppendLog(const std::string& name, const std::string& text) {
  std::string path = SimFilePath(name);
  if (path.empty()) return;
  // The clock is read without advancing it, so logging never moves virtual time.
  std::string line = std::to_string(WhClock_Now()) + " " + text + "\n";
  // O_APPEND puts each line at the current end even when several processes append.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return;
  // One write per line keeps lines of several processes whole.
  ssize_t ignored = write(fd, line.data(), line.size());
  (void)ignored;
  close(fd);
}

std::vector<std::string> ReadLog(const std::string& name) {
  std::string path = SimFilePath(name), text;
  if (path.empty() || !ReadText(path, text)) return {};
  std::vector<std::string> lines = Lines(text);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

void ClearLog(const std::string& name) {
  std::string path = SimFilePath(name);
  // Removes the file. The next AppendLog creates it again.
  if (!path.empty()) unlink(path.c_str());
}

bool ParseNumber(const std::string& text, long long& out) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  bool neg = false;
  size_t i = 0;
  if (t[0] == '-' || t[0] == '+') {
    neg = t[0] == '-';
    i = 1;
  }
  int base = 10;
  // A sign may come before "0x": "-0x1F" gives -31, while "0x", "+" and "1 2" all fail.
  if (t.size() > i + 1 && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= t.size()) return false;
  long long v = 0;
  for (; i < t.size(); ++i) {
    int d;
    char c = static_cast<char>(tolower(static_cast<unsigned char>(t[i])));
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else
      return false;
    v = v * base + d;
    // Rejects magnitudes above 2^40, which keeps v * base + d far from overflowing a long long.
    if (v > (1LL << 40)) return false;
  }
  out = neg ? -v : v;
  return true;
}

bool ParsePair(const std::string& text, long long& a, long long& b) {
  // Splits at the first comma: "3, 4" gives 3 and 4, but "1,2,3" fails on "2,3".
  size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  return ParseNumber(text.substr(0, comma), a) && ParseNumber(text.substr(comma + 1), b);
}

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  for (size_t i = 0; i < text.size();) {
    while (i < text.size() && isspace(static_cast<unsigned char>(text[i]))) ++i;
    size_t start = i;
    while (i < text.size() && !isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

uint32_t Crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // Bitwise reflected CRC-32 with polynomial 0xEDB88320, as in zlib. The subtraction yields an
    // all-ones mask when the low bit is set, and zero otherwise. "123456789" gives 0xcbf43926.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Two lowercase digits per byte, high nibble first: {0x0a, 0xff} gives "0aff".
std::string Hex(const uint8_t* data, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

std::string BlockText(const uint8_t* data, size_t size, size_t full) {
  // Blocks of up to `full` bytes are logged whole. Longer ones are logged as their length, their
  // CRC-32 and the hex of their first 32 bytes.
  if (size <= full) return Hex(data, size);
  char crc[16];
  snprintf(crc, sizeof crc, "%08x", Crc32(data, size));
  return "len=" + std::to_string(size) + " crc=" + crc + " head=" + Hex(data, 32);
}

std::string HexWord(uint32_t value) {
  char buf[16];
  // No padding: 256 gives "0x100".
  snprintf(buf, sizeof buf, "0x%x", value);
  return buf;
}

}  // namespace simsupport
