// tolvar.dll: PortAcquire and PortRelease over a lock kept in the machine
// root, shared by every process of that root.
//
// Files under <root>/sim: tolvar.state (the holder, replaced in one step through
// the layer, so a full disk refuses an acquire; a release is stored even
// then, removing the file or writing over it in place; not flushed, since the holder
// is a process and none lives on after the machine restarts: a kill leaves the
// old state or the new one, a power cut at worst one that names a process
// gone or reads as corrupt, a free port either way), tolvar.lock (flock'ed
// around each call, so calls of different processes do not interleave) and
// tolvar.log (one line a call). Settings come from the [tolvar] section of
// <root>/sim.ini, read at every call:
//   mode = normal | grant | refuse   grant: every call succeeds, the lock untouched
//   external_holder = 1              the port looks held by a program outside the machine
//   hide = PortAcquire, PortRelease  entries GetProcAddress does not find in a process
//                                    that loads the library after the setting is made
// A library whose file is missing is staged by deleting the file from the root.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "port_lock.h"
#include "sim_files.h"
#include "tolvar.h"
#include "winhost/host.h"

namespace portlock {
namespace {

std::string Root() { return WhRoot_Dir(); }
std::string SimDir() { return Root() + "/sim"; }

std::string ReadText(const std::string& path) {
  std::string text;
  simsupport::ReadText(path, text);
  return text;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The [tolvar] section of sim.ini, read once a call.
Settings ReadSettings(const simsupport::Section& section) {
  Settings s;
  auto value = [&section](const char* key) {
    auto it = section.find(key);
    return it == section.end() ? std::string() : it->second;
  };
  std::string mode = simsupport::Lower(value("mode"));
  if (mode == "grant") s.mode = Mode::Grant;
  if (mode == "refuse") s.mode = Mode::Refuse;
  s.externalHolder = value("external_holder") == "1";
  return s;
}

// The start time of a process (clock ticks after boot), 0 when it does not
// exist or has ended (a zombie counts as ended).
unsigned long long StartTime(int pid) {
  std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  size_t paren = stat.rfind(')');
  if (paren == std::string::npos) return 0;
  std::istringstream fields(stat.substr(paren + 2));
  std::string state;
  fields >> state;
  if (state == "Z" || state == "X") return 0;
  // After the state come fields 4 to 21; the start time is field 22.
  std::string skip;
  for (int i = 4; i <= 21; ++i) fields >> skip;
  unsigned long long start = 0;
  fields >> start;
  return start;
}

bool Alive(const Holder& h) { return h.pid > 0 && StartTime(h.pid) == h.start; }

void Log(const std::string& event, int client, int result, const Holder& h) {
  std::string fields = event + " pid=" + std::to_string(getpid()) + " client=" + std::to_string(client) +
                       " result=" + std::to_string(result) + " holder=" + std::to_string(h.pid) +
                       " count=" + std::to_string(h.count);
  WhLog_Add(WH_EV_NOTE, ("tolvar " + fields).c_str(), "tolvar", static_cast<DWORD>(client));
  if (Root().empty()) return;
  std::string line = std::to_string(WhClock_Now()) + " " + std::to_string(getpid()) + " " + fields + "\n";
  int fd = open((SimDir() + "/tolvar.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  ssize_t ignored = write(fd, line.data(), line.size());
  (void)ignored;
  close(fd);
}

// Stores a release's state without room for a new file: a free port
// removes the state file (an absent file reads as free); a count still held
// overwrites the old text where it stands, padded with blanks to its length,
// which needs no more room than the file has. Called under the lock file,
// so no other call reads meanwhile.
bool StoreWithoutRoom(const std::string& path, const Holder& h) {
  if (h.pid == 0) return unlink(path.c_str()) == 0 || errno == ENOENT;
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  std::string text = Format(h);
  text.pop_back();  // the newline goes last, after the padding
  bool ok = fstat(fd, &st) == 0 && text.size() < static_cast<size_t>(st.st_size);
  if (ok) {
    text.append(static_cast<size_t>(st.st_size) - text.size() - 1, ' ');
    text += '\n';
    ok = pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
  }
  close(fd);
  return ok;
}

// Runs one call under the root's lock file, with the holder read before and written after.
int Call(const char* event, int client, int (*rule)(Holder&, const Settings&, const Caller&, int, bool)) {
  Holder h;
  if (Root().empty()) {
    Log(event, client, 0, h);  // no machine, no port to grant
    return 0;
  }
  const std::string dir = SimDir(), lockPath = dir + "/tolvar.lock";
  int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0 && errno == ENOENT && (mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST))
    fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0 || flock(fd, LOCK_EX) != 0) {
    if (fd >= 0) close(fd);
    Log(std::string(event) + " error=lockfile", client, 0, h);
    return 0;
  }
  std::string statePath = SimDir() + "/tolvar.state";
  std::string text = ReadText(statePath);
  bool corrupt = !text.empty() && !Parse(text, h);
  if (corrupt) h = Holder{};  // an unreadable state file counts as a free port
  Holder before = h;
  Caller me{static_cast<int>(getpid()), StartTime(getpid())};
  int result = rule(h, ReadSettings(simsupport::ReadSimSection("tolvar")), me, client, Alive(h));
  std::string note = corrupt ? " state=corrupt" : "";
  if (corrupt || h.pid != before.pid || h.count != before.count || h.start != before.start) {
    // An acquire the state file cannot take (a full disk) does not happen:
    // it is refused. A release always happens, or the port would stay held
    // by a client that is done with it: without room for the new file it is
    // stored in the room the old one has.
    std::string state = Format(h);
    if (!WhFile_ReplaceUnflushed(statePath.c_str(), state.data(), static_cast<DWORD>(state.size()))) {
      note += " error=" + std::to_string(GetLastError());
      if (rule == Release && result == 1 && StoreWithoutRoom(statePath, h)) {
        note += h.pid == 0 ? " state=removed" : " state=in-place";
      } else {
        h = before;
        result = 0;
      }
    }
  }
  Log(std::string(event) + note, client, result, h);
  flock(fd, LOCK_UN);
  close(fd);
  return result;
}

// Entries the [tolvar] hide setting removes from GetProcAddress in this process.
std::vector<std::string>& Hidden() {
  static std::vector<std::string> names;
  return names;
}

__attribute__((constructor)) void Attach() {
  if (Root().empty()) return;
  std::istringstream list(simsupport::ReadSimSection("tolvar")["hide"]);
  std::string name;
  while (std::getline(list, name, ',')) {
    name = Trim(name);
    if (name != "PortAcquire" && name != "PortRelease") continue;
    std::string point = "GetProcAddress:" + name;
    WhFault_Set(point.c_str(), WH_FAULT_ALWAYS);
    Hidden().push_back(point);
  }
}

__attribute__((destructor)) void Detach() {
  for (const std::string& point : Hidden()) WhFault_Clear(point.c_str());
  Hidden().clear();
}

}  // namespace
}  // namespace portlock

extern "C" int PortAcquire(int client) { return portlock::Call("acquire", client, portlock::Acquire); }
extern "C" int PortRelease(int client) { return portlock::Call("release", client, portlock::Release); }
