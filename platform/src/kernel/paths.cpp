// Windows paths: normalisation, the current directory, and the mapping into
// the root, where every existing component is found without regard to case.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_map>

#include "internal.h"
#include "winhost/replace.h"

namespace wh {
namespace {
std::mutex g_cwdMutex;
std::string g_cwd = "C:\\";

// What a lookup found, for the next lookup of the same name to check with
// one stat that it is still there instead of looking again: the names a
// folder scan found, by the folder's host path and the name asked for in
// capitals, and the whole paths a walk mapped for a path asked for in
// another spelling than the disk's (C:\WINDOWS\system32 for SYSTEM32), by
// the root and the Windows path in capitals. Only what was found is kept;
// what is gone is looked for anew.
std::mutex g_foundMutex;
std::unordered_map<std::string, std::string> g_found;
constexpr size_t kFoundNames = 4096;

std::string FoundKey(const std::string& folder, const std::string& part) { return folder + '\0' + Upper(part); }
std::string PathKey(const std::string& full) { return '\1' + Root() + '\0' + Upper(full); }

// The kept value of `key` while `prefix` and it still name something; `st`,
// when given, gets the status of what it names.
bool Kept(const std::string& key, const std::string& prefix, std::string& found, struct stat* seen = nullptr) {
  std::string value;
  {
    std::lock_guard<std::mutex> lock(g_foundMutex);
    auto it = g_found.find(key);
    if (it == g_found.end()) return false;
    value = it->second;
  }
  struct stat st {};
  if (stat((prefix + value).c_str(), &st) == 0) {
    found = std::move(value);
    if (seen) *seen = st;
    return true;
  }
  std::lock_guard<std::mutex> lock(g_foundMutex);
  g_found.erase(key);
  return false;
}

void Keep(const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> lock(g_foundMutex);
  if (g_found.size() >= kFoundNames) g_found.clear();
  g_found[key] = value;
}

bool Remembered(const std::string& folder, const std::string& part, std::string& found) {
  return Kept(FoundKey(folder, part), folder + "/", found);
}

void Remember(const std::string& folder, const std::string& part, const std::string& found) {
  Keep(FoundKey(folder, part), found);
}

bool RememberedPath(const std::string& full, std::string& out, struct stat* st) {
  return Kept(PathKey(full), "", out, st);
}

void RememberPath(const std::string& full, const std::string& mapped) { Keep(PathKey(full), mapped); }

}  // namespace

bool SameNameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (tolower((unsigned char)a[i]) != tolower((unsigned char)b[i])) return false;
  return true;
}

std::string Upper(std::string s) {
  for (auto& c : s) c = (char)toupper((unsigned char)c);
  return s;
}

std::string BaseName(const std::string& p) {
  size_t i = p.find_last_of("\\/");
  return i == std::string::npos ? (p.size() >= 2 && p[1] == ':' ? p.substr(2) : p) : p.substr(i + 1);
}

std::string DirName(const std::string& full) {
  size_t i = full.find_last_of('\\');
  if (i == std::string::npos) return full;
  if (i <= 2) return full.substr(0, 3);
  return full.substr(0, i);
}

std::string JoinWin(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '\\') return dir + name;
  return dir + "\\" + name;
}

std::string CurrentDir() {
  std::lock_guard<std::mutex> lock(g_cwdMutex);
  return g_cwd;
}

bool BadName(const std::string& winPath, bool wildcards) {
  for (size_t i = 0; i < winPath.size(); i++) {
    unsigned char c = (unsigned char)winPath[i];
    if (c < 32 || c == '<' || c == '>' || c == '"' || c == '|') return true;
    if (c == ':' && !(i == 1 && isalpha((unsigned char)winPath[0]))) return true;
    if ((c == '*' || c == '?') && !wildcards) return true;
  }
  return false;
}

DWORD PathError(const char* winPath) {
  return winPath && BadName(winPath, false) ? ERROR_INVALID_NAME : ERROR_PATH_NOT_FOUND;
}

bool FullPath(const std::string& in, std::string& out) {
  if (in.empty() || BadName(in, true)) return false;
  std::string p = in;
  for (auto& c : p)
    if (c == '/') c = '\\';
  // Long-path and device prefixes are not file paths.
  if (p.rfind("\\\\", 0) == 0) return false;
  std::string base;
  std::string rest;
  if (p.size() >= 2 && p[1] == ':' && isalpha((unsigned char)p[0])) {
    char drive = (char)toupper((unsigned char)p[0]);
    rest = p.substr(2);
    if (rest.empty() || rest[0] != '\\') {
      std::string cwd = CurrentDir();
      base = (cwd[0] == drive) ? cwd : std::string(1, drive) + ":\\";
    } else {
      base = std::string(1, drive) + ":\\";
    }
  } else if (p[0] == '\\') {
    base = CurrentDir().substr(0, 3);
    rest = p;
  } else {
    base = CurrentDir();
    rest = p;
  }
  std::vector<std::string> parts;
  // The base is already normal: split it after the drive.
  auto split = [&parts](const std::string& s) {
    size_t i = 0;
    while (i <= s.size()) {
      size_t j = s.find('\\', i);
      if (j == std::string::npos) j = s.size();
      std::string part = s.substr(i, j - i);
      i = j + 1;
      if (part.empty() || part == ".") continue;
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
        continue;
      }
      parts.push_back(part);
    }
  };
  split(base.substr(3));
  split(rest);
  out = base.substr(0, 2) + "\\";
  for (size_t i = 0; i < parts.size(); i++) {
    if (i) out += "\\";
    out += parts[i];
  }
  return out.size() < MAX_PATH;
}

std::string RealPath(const std::string& path) {
  // The kernel names what a descriptor opened: the path with its links
  // resolved (an O_PATH open reads nothing and needs no permission on the
  // file). Without /proc, realpath's own walk.
  int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd >= 0) {
    char link[32], buf[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, buf, sizeof buf);
    close(fd);
    if (n > 0 && (size_t)n < sizeof buf && buf[0] == '/') return std::string(buf, (size_t)n);
  } else {
    return path;
  }
  char real[4096];
  return realpath(path.c_str(), real) ? real : path;
}

bool MapFull(const std::string& full, std::string& out, struct stat* found, bool* known) {
  if (known) *known = false;
  const std::string& root = Root();
  if (root.empty() || full.size() < 3 || full[1] != ':') return false;
  std::string cur = root + "/" + std::string(1, (char)toupper((unsigned char)full[0]));
  struct stat st {};
  // A path asked for in another spelling than the disk's was mapped before:
  // the kept mapping is one stat, and nothing else can answer it (a folder
  // of the root holds no two names that differ in case alone). Most other
  // paths are asked for as they are spelled on the disk: one stat of the
  // whole path answers them, where the walk below makes one a part. The
  // walk takes a part as it is spelled whenever it exists, so it would find
  // the same path.
  if (full.size() > 3) {
    if (RememberedPath(full, out, &st)) {
      if (found && known) *found = st, *known = true;
      return true;
    }
    std::string asSpelled = cur + "/" + full.substr(3);
    std::replace(asSpelled.begin() + (std::ptrdiff_t)cur.size(), asSpelled.end(), '\\', '/');
    if (asSpelled.find("//") == std::string::npos && asSpelled.back() != '/' && stat(asSpelled.c_str(), &st) == 0) {
      out = std::move(asSpelled);
      if (found && known) *found = st, *known = true;
      return true;
    }
  }
  if (stat(cur.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  size_t i = 3;
  bool exists = true;
  while (i < full.size()) {
    size_t j = full.find('\\', i);
    if (j == std::string::npos) j = full.size();
    std::string part = full.substr(i, j - i);
    i = j + 1;
    if (part.empty()) continue;
    std::string found;
    if (exists) {
      if (stat((cur + "/" + part).c_str(), &st) == 0) {
        found = part;
      } else if (!Remembered(cur, part, found)) {
        if (DIR* d = opendir(cur.c_str())) {
          while (dirent* e = readdir(d)) {
            if (SameNameNoCase(e->d_name, part)) {
              found = e->d_name;
              break;
            }
          }
          closedir(d);
          if (!found.empty()) Remember(cur, part, found);
        }
      }
    }
    if (found.empty()) {
      exists = false;
      found = part;
    }
    cur += "/" + found;
  }
  if (exists && full.size() > 3) RememberPath(full, cur);
  out = cur;
  return true;
}

bool Map(const char* winPath, std::string& linuxPath, std::string* fullWin, struct stat* found, bool* known) {
  if (known) *known = false;
  std::string full;
  if (!winPath || BadName(winPath, false) || !FullPath(winPath, full)) return false;
  if (fullWin) *fullWin = full;
  return MapFull(full, linuxPath, found, known);
}

bool MakeDirs(const std::string& dir) {
  if (dir.empty()) return false;
  struct stat there {};
  if (stat(dir.c_str(), &there) == 0 && S_ISDIR(there.st_mode)) return true;  // the common case: one call
  std::string cur;
  size_t i = 0;
  while (i <= dir.size()) {
    size_t j = dir.find('/', i);
    if (j == std::string::npos) j = dir.size();
    cur = dir.substr(0, j);
    i = j + 1;
    if (cur.empty()) continue;
    if (mkdir(cur.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FileLock::FileLock(const std::string& path, Kind kind) {
  BeforeWriterLock();
  for (;;) {
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // Its folder is made only when it is missing, not at every lock.
    size_t slash = path.rfind('/');
    if (fd_ < 0 && errno == ENOENT && slash != std::string::npos && MakeDirs(path.substr(0, slash)))
      fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return;
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
    if (kind == kKept) return;
    struct stat held {
    }, now{};
    if (fstat(fd_, &held) == 0 && stat(path.c_str(), &now) == 0 && held.st_ino == now.st_ino &&
        held.st_dev == now.st_dev) {
      path_ = path;
      return;
    }
    close(fd_);  // its last holder removed it meanwhile
  }
}

FileLock::~FileLock() {
  if (fd_ < 0) return;
  if (!path_.empty()) unlink(path_.c_str());
  close(fd_);
}

namespace {
// Temporary files of replaces are named "<file>.tmp<pid>-<n>". The writer
// holds an flock on its temporary file from its making until it has taken
// the file's name: a process that has ended holds none, whether it is gone,
// a zombie or its pid now another process's.
std::string TempPrefix(const std::string& path) { return BaseName(path) + ".tmp"; }

// Whether the open file `fd` is still the one the name `path` leads to.
bool StillNamed(int fd, const std::string& path) {
  struct stat open {
  }, named{};
  return fstat(fd, &open) == 0 && lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

}  // namespace

void RemoveStaleTemps(const std::string& path) {
  std::string folder = path.substr(0, path.rfind('/')), prefix = TempPrefix(path);
  std::vector<std::string> named;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name.compare(0, prefix.size(), prefix) != 0) continue;
      char* end = nullptr;
      long pid = strtol(name.c_str() + prefix.size(), &end, 10);
      if (pid <= 0 || !end || *end != '-' || !isdigit((unsigned char)end[1])) continue;
      named.push_back(folder + "/" + name);
    }
    closedir(d);
  }
  for (const auto& file : named) {
    int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    // Unlinked under the lock, so that no writer can take it meanwhile.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, file)) {
      FileChange();
      unlink(file.c_str());
    }
    close(fd);
  }
}

namespace {
void FlushFolder(const std::string& path) {
  int dir = open(path.substr(0, path.rfind('/')).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  fsync(dir);
  close(dir);
}

// A new temporary file for a replace of `path`, locked (see TempPrefix);
// -1 with errno set when it cannot be made. A file another replace's clean-up
// took between its making and its locking is answered with a new one.
int MakeLockedTemp(const std::string& path, std::string& tmp) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 8; ++attempt) {
    tmp = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    if (StillNamed(fd, tmp)) return fd;
    close(fd);
  }
  errno = EAGAIN;
  return -1;
}
}  // namespace

bool ReplaceFileWith(const std::string& path, Writer who, const std::function<bool(int fd, DWORD* error)>& fill,
                     DWORD* error, bool flush) {
  DWORD ignored = 0;
  if (!error) error = &ignored;
  if (who == Writer::kProgram) RemoveStaleTemps(path);
  std::string tmp;
  int fd = MakeLockedTemp(path, tmp);
  if (fd < 0) {
    *error = ErrnoToError(errno);
    return false;
  }
  // The data reaches the disk before the name does, so that a power cut
  // leaves the old file or the new one, never an empty one.
  bool ok = fill(fd, error);
  if (ok && flush && fdatasync(fd) != 0) ok = false, *error = ErrnoToError(errno);
  if (ok && who == Writer::kProgram) FileChange();
  // Renamed while still locked: no clean-up takes it for a dead writer's.
  if (ok && rename(tmp.c_str(), path.c_str()) != 0) ok = false, *error = ErrnoToError(errno);
  if (!ok) unlink(tmp.c_str());
  close(fd);
  if (!ok) return false;
  if (flush) FlushFolder(path);
  return true;
}

bool WriteFileAtomic(const std::string& path, const std::string& content, Writer who, DWORD* error, bool flush) {
  return ReplaceFileWith(
      path, who,
      [&](int fd, DWORD* e) {
        if (who == Writer::kProgram) {
          if (WriteAll(fd, content.data(), content.size())) return true;
          *e = ErrnoToError(errno);
          return false;
        }
        for (size_t done = 0; done < content.size();) {
          ssize_t n = write(fd, content.data() + done, content.size() - done);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) {
            *e = ErrnoToError(n < 0 ? errno : ENOSPC);
            return false;
          }
          done += (size_t)n;
        }
        return true;
      },
      error, flush);
}

bool ReadWholeFile(const std::string& path, std::string& content) {
  content.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) content.append(buf, (size_t)n);
  close(fd);
  return n == 0;
}

FileStamp FileStamp::Of(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return FileStamp{};
  return FileStamp{(unsigned long long)st.st_ino, (long long)st.st_size, (long long)st.st_mtim.tv_sec,
                   (long long)st.st_mtim.tv_nsec};
}

DWORD CopyOut(const std::string& s, char* out, DWORD size) {
  if (!out || size == 0) return 0;
  DWORD n = (DWORD)std::min<size_t>(s.size(), size - 1);
  memcpy(out, s.data(), n);
  out[n] = 0;
  return n;
}

}  // namespace wh

using namespace wh;

extern "C" {

WH_EXPORT DWORD WINAPI WhRoot_MapPath(const char* winPath, char* out, DWORD size) {
  std::string linuxPath;
  if (!Map(winPath, linuxPath) || linuxPath.size() + 1 > size) return 0;
  return CopyOut(linuxPath, out, size);
}

WH_EXPORT BOOL WINAPI WhRoot_IsWindowsPath(const char* path) {
  if (!path) return FALSE;
  const char c = path[0];
  const bool drive = ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && path[1] == ':';
  return drive || strchr(path, '\\') != nullptr;
}

namespace {
BOOL ReplaceFromHost(const char* linuxPath, const void* data, DWORD size, bool flush) {
  DWORD error = ERROR_INVALID_PARAMETER;
  if (!linuxPath || !*linuxPath || (size && !data) ||
      !WriteFileAtomic(linuxPath, std::string((const char*)data, size), Writer::kProgram, &error, flush)) {
    SetError(error);
    return FALSE;
  }
  return TRUE;
}
}  // namespace

WH_EXPORT BOOL WINAPI WhFile_Replace(const char* linuxPath, const void* data, DWORD size) {
  return ReplaceFromHost(linuxPath, data, size, true);
}

WH_EXPORT BOOL WINAPI WhFile_ReplaceUnflushed(const char* linuxPath, const void* data, DWORD size) {
  return ReplaceFromHost(linuxPath, data, size, false);
}

struct WhReplace {
  int fd;
  DWORD error;  // of the first piece that failed
};

WH_EXPORT BOOL WINAPI WhFile_ReplaceWrite(WH_REPLACE* replace, const void* data, DWORD size, ULONGLONG offset) {
  if (!replace || (size && !data) || offset > (ULONGLONG)std::numeric_limits<off_t>::max() - size) {
    SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (WriteAll(replace->fd, data, size, nullptr, (off_t)offset)) return TRUE;
  const DWORD error = ErrnoToError(errno);
  if (!replace->error) replace->error = error;
  SetError(error);
  return FALSE;
}

WH_EXPORT BOOL WINAPI WhFile_ReplaceWith(const char* linuxPath, WH_REPLACE_FILL fill, void* context) {
  DWORD error = ERROR_INVALID_PARAMETER;
  if (!linuxPath || !*linuxPath || !fill ||
      !ReplaceFileWith(
          linuxPath, Writer::kProgram,
          [&](int fd, DWORD* e) {
            WH_REPLACE replace{fd, 0};
            SetError(0);
            const bool filled = fill(&replace, context) != FALSE;
            if (filled && !replace.error) return true;
            // A piece that failed decides, though the filler went on.
            *e = replace.error ? replace.error : GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
            return false;
          },
          &error, true)) {
    SetError(error);
    return FALSE;
  }
  return TRUE;
}

WH_EXPORT DWORD WINAPI WhRoot_UnmapPath(const char* linuxPath, char* out, DWORD size) {
  const std::string& root = Root();
  std::string p = RealPath(linuxPath ? linuxPath : "");
  std::string result;
  if (!root.empty() && p.size() >= root.size() + 2 && p.compare(0, root.size(), root) == 0 && p[root.size()] == '/' &&
      isalpha((unsigned char)p[root.size() + 1]) && (p.size() == root.size() + 2 || p[root.size() + 2] == '/')) {
    result = std::string(1, p[root.size() + 1]) + ":\\";
    std::string rest = p.size() > root.size() + 3 ? p.substr(root.size() + 3) : "";
    for (auto& c : rest)
      if (c == '/') c = '\\';
    result += rest;
  }
  if (result.size() + 1 > size) return 0;
  return CopyOut(result, out, size);
}

WH_EXPORT void WINAPI WhProcess_SetCurrentDirectory(const char* winPath) {
  std::string full;
  if (!winPath || !FullPath(winPath, full)) return;
  std::lock_guard<std::mutex> lock(g_cwdMutex);
  g_cwd = full;
}

WH_EXPORT DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  if (WhFault_Check("GetCurrentDirectory")) {
    SetError(ERROR_ACCESS_DENIED);
    return 0;
  }
  std::string cwd = CurrentDir();
  if (!buffer || size < cwd.size() + 1) return (DWORD)cwd.size() + 1;
  return CopyOut(cwd, buffer, size);
}

WH_EXPORT DWORD WINAPI GetCurrentDirectoryW(DWORD size, LPWSTR buffer) {
  if (WhFault_Check("GetCurrentDirectory")) {
    SetError(ERROR_ACCESS_DENIED);
    return 0;
  }
  std::u16string w = ToWide(CurrentDir().c_str());
  if (!buffer || size < w.size() + 1) return (DWORD)w.size() + 1;
  memcpy(buffer, w.c_str(), (w.size() + 1) * sizeof(WCHAR));
  return (DWORD)w.size();
}

WH_EXPORT BOOL WINAPI SetCurrentDirectoryA(LPCSTR path) {
  std::string full, linuxPath;
  if (!path || !FullPath(path, full) || !MapFull(full, linuxPath)) {
    SetError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  struct stat st {};
  if (stat(linuxPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  WhProcess_SetCurrentDirectory(full.c_str());
  return TRUE;
}

WH_EXPORT BOOL WINAPI SetCurrentDirectoryW(LPCWSTR path) {
  if (!path) return FALSE;
  return SetCurrentDirectoryA(ToAnsi(path).c_str());
}

}  // extern "C"
