// Fault injection by named points, the full-disk double and the kill point.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "internal.h"

namespace {
struct Fault {
  int remaining;  // checks until the failing one; WH_FAULT_ALWAYS for every one
};
std::mutex g_mutex;
std::map<std::string, Fault> g_faults;

std::string Key(const std::string& point) { return wh::Upper(point); }

// The full disk: bytes a program may still write (-1: no limit), the
// file-changing calls made so far and the one to end the process before
// (0: none). One mutex keeps the count and the kill in step across threads.
std::mutex g_diskMutex;
long long g_diskFree = -1;
long long g_changes = 0;
long long g_killAt = 0;
// The call to run a hook before (0: none), the hook and its context.
long long g_hookAt = 0;
WH_FILE_CHANGE_HOOK g_hook = nullptr;
void* g_hookContext = nullptr;
int g_countFd = -1;  // WINHOST_FILE_CHANGE_COUNT's file, written at every change

long long EnvNumber(const char* name, long long def) {
  const char* v = getenv(name);
  if (!v || !*v) return def;
  char* end = nullptr;
  long long n = strtoll(v, &end, 10);
  return end && *end == 0 ? n : def;
}

void WriteCount() {
  if (g_countFd < 0) return;
  char text[32];
  int n = snprintf(text, sizeof text, "%lld\n", g_changes);
  // The count only grows, so each text covers the one before.
  ssize_t ignored = pwrite(g_countFd, text, (size_t)n, 0);
  (void)ignored;
}

// A program started with the settings in its environment. The kill point and
// the count file are its own: they leave the environment, so the programs it
// starts do not inherit them; a full disk stays full for those too.
__attribute__((constructor)) void ReadEnvironment() {
  g_diskFree = EnvNumber("WINHOST_DISK_FREE", -1);
  g_killAt = EnvNumber("WINHOST_KILL_AT_FILE_CHANGE", 0);
  if (const char* file = getenv("WINHOST_FILE_CHANGE_COUNT"); file && *file) {
    g_countFd = open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    WriteCount();
  }
  unsetenv("WINHOST_KILL_AT_FILE_CHANGE");
  unsetenv("WINHOST_FILE_CHANGE_COUNT");
}

// Runs the hook when the next file change is the one it waits for; outside
// the mutex, as the hook may write files itself.
void RunDueHook() {
  WH_FILE_CHANGE_HOOK hook = nullptr;
  void* context = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_diskMutex);
    if (g_hookAt > 0 && g_changes + 1 == g_hookAt) {
      hook = g_hook;
      context = g_hookContext;
      g_hookAt = 0;
      g_hook = nullptr;
    }
  }
  if (hook) hook(context);
}
}  // namespace

namespace wh {

void BeforeWriterLock() { RunDueHook(); }

void FileChange() {
  RunDueHook();
  std::lock_guard<std::mutex> lock(g_diskMutex);
  if (g_killAt > 0 && g_changes + 1 == g_killAt) kill(getpid(), SIGKILL);
  g_changes++;
  WriteCount();
}

size_t DiskTake(size_t bytes) {
  std::lock_guard<std::mutex> lock(g_diskMutex);
  if (g_diskFree < 0) return bytes;
  size_t fit = std::min<size_t>(bytes, (size_t)g_diskFree);
  g_diskFree -= (long long)fit;
  return fit;
}

// Writes the bytes the free space takes; `done` the bytes written, false
// with errno set (ENOSPC when the free space or the file system ran out).
static bool WriteTaken(int fd, const void* data, size_t size, size_t* done, off_t at) {
  size_t put = 0;
  *done = 0;
  if (size == 0) return true;
  size_t fit = DiskTake(size);
  while (put < fit) {
    ssize_t n = at < 0 ? write(fd, (const char*)data + put, fit - put)
                       : pwrite(fd, (const char*)data + put, fit - put, at + (off_t)put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *done = put;
      if (n == 0) errno = ENOSPC;
      return false;
    }
    put += (size_t)n;
  }
  *done = put;
  if (put < size) {
    errno = ENOSPC;
    return false;
  }
  return true;
}

bool WriteAll(int fd, const void* data, size_t size, size_t* done, off_t at) {
  size_t put = 0;
  if (done) *done = 0;
  if (size == 0) return true;
  FileChange();
  bool ok = WriteTaken(fd, data, size, &put, at);
  if (done) *done = put;
  return ok;
}

}  // namespace wh

extern "C" {

WH_EXPORT void WINAPI WhFault_Set(const char* point, int nth) {
  if (!point) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (nth == 0)
    g_faults.erase(Key(point));
  else
    g_faults[Key(point)] = Fault{nth};
}

WH_EXPORT void WINAPI WhFault_Clear(const char* point) { WhFault_Set(point, 0); }

WH_EXPORT void WINAPI WhFault_ClearAll(void) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_faults.clear();
  }
  std::lock_guard<std::mutex> lock(g_diskMutex);
  g_diskFree = -1;
  g_killAt = 0;
  g_changes = 0;
  g_hookAt = 0;
  g_hook = nullptr;
}

WH_EXPORT void WINAPI WhFault_SetDiskFree(long long bytes) {
  std::lock_guard<std::mutex> lock(g_diskMutex);
  g_diskFree = bytes < 0 ? -1 : bytes;
}

WH_EXPORT long long WINAPI WhFault_DiskFree(void) {
  std::lock_guard<std::mutex> lock(g_diskMutex);
  return g_diskFree;
}

WH_EXPORT size_t WINAPI WhFile_WriteHost(int fd, const void* data, size_t size) {
  size_t done = 0;
  if (size && !data) {
    errno = EINVAL;
    return 0;
  }
  wh::WriteTaken(fd, data, size, &done, -1);
  return done;
}

WH_EXPORT void WINAPI WhFault_SetKillAtFileChange(long long nth) {
  std::lock_guard<std::mutex> lock(g_diskMutex);
  g_killAt = nth > 0 ? g_changes + nth : 0;
}

WH_EXPORT void WINAPI WhFault_SetHookAtFileChange(long long nth, WH_FILE_CHANGE_HOOK hook, void* context) {
  std::lock_guard<std::mutex> lock(g_diskMutex);
  g_hookAt = nth > 0 && hook ? g_changes + nth : 0;
  g_hook = g_hookAt ? hook : nullptr;
  g_hookContext = context;
}

WH_EXPORT long long WINAPI WhFault_FileChanges(void) {
  std::lock_guard<std::mutex> lock(g_diskMutex);
  return g_changes;
}

WH_EXPORT BOOL WINAPI WhFault_Check(const char* point) {
  if (!point) return FALSE;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_faults.empty()) return FALSE;
  auto it = g_faults.find(Key(point));
  if (it == g_faults.end()) return FALSE;
  if (it->second.remaining == WH_FAULT_ALWAYS) return TRUE;
  if (--it->second.remaining > 0) return FALSE;
  g_faults.erase(it);
  return TRUE;
}

WH_EXPORT BOOL WINAPI WhFault_CheckArg(const char* name, const char* argument) {
  BOOL plain = WhFault_Check(name);
  std::string point = std::string(name ? name : "") + ":" + (argument ? argument : "");
  BOOL specific = WhFault_Check(point.c_str());
  return plain || specific;
}

}  // extern "C"
