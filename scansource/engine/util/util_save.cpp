#include "util/util_save.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace {

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A name an ended save of an earlier process with this id left is passed by;
// this many names in a row taken means something else is wrong.
const int kNameAttempts = 16;

// The count that makes each aside name of this process its own, over every
// file and thread.
unsigned NextCount() {
  static std::atomic<unsigned> count{0};
  return count++;
}

// The mark of an aside name: ".new" for a file of the machine, ".tmp" for a
// host file, as the host's own writers name theirs (a host file's aside is
// told by its lock, a machine file's by its open handle, so each kind's
// removal passes the other kind by).
const char kWindowsMark[] = ".new";
const char kHostMark[] = ".tmp";

// `path` with the mark, the process id, a dash and a count appended
// ("kvds32.ini.new1234-0"); false when it does not fit.
bool AsideName(const char* path, const char* mark, char* out, size_t size) {
  if (!path || !path[0]) return false;
  const int n =
      snprintf(out, size, "%s%s%lu-%u", path, mark, static_cast<unsigned long>(GetCurrentProcessId()), NextCount());
  return n > 0 && static_cast<size_t>(n) < size;
}

char Folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether `name` is an aside file's name of the file named `base`: the base,
// the mark, digits, a dash and digits; without regard to case when `folded`
// (a Windows name), else byte for byte.
bool IsAsideName(const char* name, const char* base, const char* mark, bool folded) {
  const size_t stem = strlen(base);
  for (size_t i = 0; i < stem; ++i)
    if (folded ? Folded(name[i]) != Folded(base[i]) : name[i] != base[i]) return false;
  const char* p = name + stem;
  for (const char* dot = mark; *dot; ++dot, ++p)
    if (folded ? Folded(*p) != Folded(*dot) : *p != *dot) return false;
  if (*p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') ++p;
  if (*p++ != '-' || *p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') ++p;
  return *p == 0;
}

// Where the file's name starts in `path`: after its last backslash or slash,
// or after a drive's colon.
size_t NameStart(const char* path, bool windows) {
  size_t start = 0;
  for (size_t i = 0; path[i]; ++i)
    if (path[i] == '/' || (windows && (path[i] == '\\' || (i == 1 && path[i] == ':')))) start = i + 1;
  return start;
}

// The aside files of `path` that no save holds open: opened only when no
// save holds it (every save holds its own open for reading), and removed
// while this handle keeps others out.
void RemoveEndedAsides(const char* path) {
  char pattern[MAX_PATH * 2 + 8];
  if (snprintf(pattern, sizeof pattern, "%s%s*", path, kWindowsMark) >= static_cast<int>(sizeof pattern)) return;
  const size_t cut = NameStart(path, true);
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(pattern, &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !IsAsideName(found.cFileName, path + cut, kWindowsMark, true))
      continue;
    char aside[MAX_PATH * 2 + MAX_PATH];
    if (snprintf(aside, sizeof aside, "%.*s%s", static_cast<int>(cut), path, found.cFileName) >=
        static_cast<int>(sizeof aside))
      continue;
    HANDLE probe =
        CreateFileA(aside, GENERIC_READ, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) continue;
    DeleteFileA(aside);
    CloseHandle(probe);
  } while (FindNextFileA(find, &found));
  FindClose(find);
}

void EndHold(PathAside* aside) {
  if (aside->hold != INVALID_HANDLE_VALUE && aside->hold) CloseHandle(aside->hold);
  aside->hold = INVALID_HANDLE_VALUE;
  aside->path[0] = 0;
}

// The same removal for a host folder: a file whose lock is free is one no
// save is writing; it is unlinked under that lock, and only while it still
// has its name (a writer that lost it to a removal gets a new one).
bool StillNamed(int fd, const char* path) {
  struct stat open {
  }, named{};
  return fstat(fd, &open) == 0 && lstat(path, &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

void RemoveEndedHostAsides(const char* path) {
  const size_t cut = NameStart(path, false);
  char folder[MAX_PATH * 2];
  if (cut == 0) {
    snprintf(folder, sizeof folder, ".");
  } else if (snprintf(folder, sizeof folder, "%.*s", static_cast<int>(cut), path) >= static_cast<int>(sizeof folder)) {
    return;
  }
  DIR* dir = opendir(folder);
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    if (!IsAsideName(entry->d_name, path + cut, kHostMark, false)) continue;
    char aside[MAX_PATH * 2 + 256];
    if (snprintf(aside, sizeof aside, "%.*s%s", static_cast<int>(cut), path, entry->d_name) >=
        static_cast<int>(sizeof aside))
      continue;
    const int fd = open(aside, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, aside))
      unlink(aside);
    close(fd);
  }
  closedir(dir);
}

}  // namespace

HANDLE Path_CreateAside(const char* path, PathAside* aside) {
  aside->path[0] = 0;
  aside->hold = INVALID_HANDLE_VALUE;
  if (!path || !path[0]) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  RemoveEndedAsides(path);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    char name[sizeof aside->path];
    if (!AsideName(path, kWindowsMark, name, sizeof name)) {
      SetLastError(ERROR_INVALID_NAME);  // the name with its suffix is too long
      return INVALID_HANDLE_VALUE;
    }
    HANDLE file =
        CreateFileA(name, GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return INVALID_HANDLE_VALUE;
    }
    HANDLE hold = CreateFileA(name, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hold == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      CloseHandle(file);
      DeleteFileA(name);
      SetLastError(error);
      return INVALID_HANDLE_VALUE;
    }
    lstrcpynA(aside->path, name, sizeof aside->path);
    aside->hold = hold;
    return file;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

int Path_ReplaceWithAside(PathAside* aside, const char* path, bool onDisk) {
  if (!aside->path[0]) return 0;
  const BOOL moved = MoveFileExA(aside->path, path, MOVEFILE_REPLACE_EXISTING | (onDisk ? MOVEFILE_WRITE_THROUGH : 0));
  const DWORD error = GetLastError();
  // The hold ends after the move: until the file has its name, no other
  // save takes it for an ended one.
  if (!moved) {
    DeleteFileA(aside->path);
  }
  EndHold(aside);
  if (!moved) SetLastError(error);
  return moved ? 1 : 0;
}

void Path_DropAside(PathAside* aside) {
  if (!aside->path[0]) return;
  DeleteFileA(aside->path);
  EndHold(aside);
}

int Path_SaveWhole(const char* path, const void* data, size_t bytes) {
  if (bytes > 0xFFFFFFFEu) return 0;
  PathAside aside;
  HANDLE file = Path_CreateAside(path, &aside);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  bool whole =
      WriteFile(file, data, static_cast<DWORD>(bytes), &written, nullptr) && written == bytes && FlushFileBuffers(file);
  whole = CloseHandle(file) && whole;
  if (!whole) {
    Path_DropAside(&aside);
    return 0;
  }
  return Path_ReplaceWithAside(&aside, path);
}

int Path_CreateHostAside(const char* path, HostAside* aside) {
  aside->path[0] = 0;
  aside->fd = -1;
  if (!path || !path[0]) {
    errno = ENOENT;
    return -1;
  }
  RemoveEndedHostAsides(path);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    char name[sizeof aside->path];
    if (!AsideName(path, kHostMark, name, sizeof name)) {
      errno = ENAMETOOLONG;
      return -1;
    }
    const int fd = open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // Locked while it still has its name: a removal that took it between
    // its making and its locking leaves this save a new name to try.
    if (flock(fd, LOCK_EX) != 0 || !StillNamed(fd, name)) {
      close(fd);
      continue;
    }
    snprintf(aside->path, sizeof aside->path, "%s", name);
    aside->fd = fd;
    return fd;
  }
  errno = EEXIST;
  return -1;
}

int Path_ReplaceWithHostAside(HostAside* aside, const char* path, bool onDisk) {
  if (aside->fd < 0) return 0;
  // Renamed while still locked: no removal takes it for an ended save's.
  bool ok = !onDisk || fsync(aside->fd) == 0;
  ok = ok && rename(aside->path, path) == 0;
  const int error = errno;
  if (!ok) unlink(aside->path);
  close(aside->fd);  // nothing is buffered: the data went with each write
  aside->fd = -1;
  aside->path[0] = 0;
  if (!ok) errno = error;
  return ok ? 1 : 0;
}

void Path_DropHostAside(HostAside* aside) {
  if (aside->fd < 0) return;
  unlink(aside->path);
  close(aside->fd);
  aside->fd = -1;
  aside->path[0] = 0;
}
