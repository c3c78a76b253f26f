// Shared internals of the layer: the root and profile, Windows path handling,
// the handle table, text conversion and the last-error value.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "winhost/host.h"

namespace wh {

// ---- last error ----
void SetError(DWORD code);

// ---- code that goes away (a module unloading) ----
// Takes down what runs code in [lo, hi) or belongs to `instance` (when not
// NULL): its windows are destroyed, its timers killed, its window classes
// unregistered, and idle, message-box and stall handlers in that code
// dropped. With `callable` false the code is unmapped already: the windows
// get the default procedure first, so none of it runs.
void ReleaseCode(uintptr_t lo, uintptr_t hi, HINSTANCE instance, bool callable);
void ForgetMsgBoxHandlerIn(uintptr_t lo, uintptr_t hi);

// ---- the full-disk double and the kill point (fault.cpp) ----
// Called just before every call that changes a program's file: counts it and
// ends the process when it is the one to kill at.
void FileChange();
// Called before a writer takes a file's lock: runs the test's hook when the
// next file change is the one it waits for, so that the hook acts before the
// writer holds the lock that change is made under.
void BeforeWriterLock();
// How many of `bytes` fit on the disk now; they are taken from the free space.
size_t DiskTake(size_t bytes);
// One write of a program's file: counted, through the free space, repeated
// until all went. False with errno set (ENOSPC when the disk is full) after
// writing what fits; *done tells how much went. At `at` in the file when it
// is 0 or more (the descriptor's own position stays), else where it stands.
bool WriteAll(int fd, const void* data, size_t size, size_t* done = nullptr, off_t at = -1);

// ---- root and profile ----
const std::string& Root();  // "" when no root is selected
// The root of a program started without WINHOST_ROOT, laid out from the
// installed template on first use ("" without a template).
std::string DefaultRoot();
// Whether this layer was installed (its root template lies beside it), not
// run from the build tree.
bool InstalledLayer();
std::string ProfileGet(const std::string& key, const std::string& def = "");
long ProfileInt(const std::string& key, long def);
std::string WindowsDir();  // "C:\WINDOWS" (or "C:\")
std::string SystemDir();   // "<Windows>\SYSTEM32" (NT) or "<Windows>\SYSTEM"
std::string TempDir();     // without trailing backslash
bool IsNt();
DWORD PlatformId();
// The hive file names under <root>/registry for HKLM and the current user's HKCU.
std::string HivePath(bool currentUser);
void OnRootChanged();  // drops per-root caches
// The profile functions keep parsed INI files; the layer's writes to a file
// drop its copy (the next read parses it again).
void ForgetProfileFile(const std::string& linuxPath);
void ForgetProfileFiles();

// ---- Windows paths ----
// Normalises a Windows path to "X:\A\B" ('/' accepted, relative paths against
// the current directory, "." and ".." folded). False for an empty or bad path.
bool FullPath(const std::string& in, std::string& out);
// A name Windows refuses: a character 0-31, or one of <>"| anywhere, ':' but
// after the drive letter, '*' or '?' unless `wildcards` (a find pattern).
// FullPath and Map refuse such names (Map also wildcards); PathError tells
// a caller which error that is: ERROR_INVALID_NAME, else ERROR_PATH_NOT_FOUND.
bool BadName(const std::string& winPath, bool wildcards);
DWORD PathError(const char* winPath);
// The canonical host path of an existing file or folder (symbolic links
// resolved), as realpath gives it but in a fixed few system calls however
// deep the path (realpath reads every part's link); `path` itself when it
// cannot be resolved.
std::string RealPath(const std::string& path);
// Maps a full Windows path to the Linux path (case-insensitive on existing
// parts). When `found` is given and the mapping looked at the whole path and
// found it there, *found is its status and *known true; otherwise *known is false.
bool MapFull(const std::string& full, std::string& out, struct stat* found = nullptr, bool* known = nullptr);
// FullPath + MapFull.
bool Map(const char* winPath, std::string& linuxPath, std::string* fullWin = nullptr, struct stat* found = nullptr,
         bool* known = nullptr);
std::string CurrentDir();
bool SameNameNoCase(const std::string& a, const std::string& b);
std::string Upper(std::string s);
std::string BaseName(const std::string& winPath);  // after the last '\' or '/'
std::string DirName(const std::string& fullWin);   // "C:\A" of "C:\A\B"; "C:\" of "C:\A"
std::string JoinWin(const std::string& dir, const std::string& name);
bool MakeDirs(const std::string& linuxDir);

// ---- text ----
std::u16string ToWide(const char* s, int len = -1);
std::string ToAnsi(const WCHAR* s, int len = -1);
size_t WLen(const WCHAR* s);
// Copies `s` into a caller's buffer of `size` units with truncation; returns units copied (no NUL).
DWORD CopyOut(const std::string& s, char* out, DWORD size);

// ---- handles ----
struct Object {
  virtual ~Object() = default;
};
// A kernel object a wait can be satisfied by (an event). Other objects
// (mutexes, processes) satisfy every wait: each deliverable runs its work on
// one thread. Signalled and Take are called with the wait lock held.
struct Waitable : Object {
  virtual bool Signalled() const = 0;
  virtual void Take() {}  // a satisfied wait takes the signal (an auto-reset event resets)
};

// ---- waits (sync.cpp) ----
// What a wait watches besides its handles: the calling thread's queue.
class WaitQueue {
 public:
  virtual ~WaitQueue() = default;
  // Something for the wait's wake mask is there now.
  virtual bool Ready() = 0;
  // The earliest time (WhClock_Now) something falls due: a timer, injected input.
  virtual bool NextDue(ULONGLONG* due) = 0;
  // Before the wait sleeps: those who act for the user (idle handlers) go
  // first; true when one acted.
  virtual bool ActFirst() = 0;
};
// Waits for the handles (one of them, or all), the queue when given, or the
// timeout on the layer's clock. Answers WAIT_OBJECT_0 + i, WAIT_OBJECT_0 +
// count for the queue, WAIT_TIMEOUT or WAIT_FAILED.
DWORD Wait(DWORD count, const HANDLE* handles, bool all, DWORD ms, WaitQueue* queue);
// Something a wait looks at changed (an event was set, a message posted, a
// timer set): every waiting thread looks again.
void WakeWaiters();

// Small 32-bit handle values for kernel objects (files, finds, mutexes, tokens).
HANDLE HandleAdd(std::shared_ptr<Object> object);
std::shared_ptr<Object> HandleGet(HANDLE h);
template <class T>
std::shared_ptr<T> HandleAs(HANDLE h) {
  return std::dynamic_pointer_cast<T>(HandleGet(h));
}
bool HandleClose(HANDLE h);

// ---- locking helpers ----
// An exclusive flock on a file under the root for the life of the object.
// A transient lock (one of many per-file locks) removes its file when it is
// let go, so that the locks of files no longer used do not pile up: it is
// unlinked while still held, and a taker that got the lock on a file already
// unlinked (its inode no longer the path's) tries again on the new one.
class FileLock {
 public:
  enum Kind { kKept, kTransient };
  explicit FileLock(const std::string& linuxPath, Kind kind = kKept);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
  std::string path_;  // a transient lock's file
};
// Who writes a file: the layer its own records (attributes, the profile), or
// a program its file (an INI file, a hive, a copy), which goes through the
// full-disk double and counts as file changes.
enum class Writer { kLayer, kProgram };
// Replaces a file in one step: `fill` writes the new content into a temporary
// file beside it ("<name>.tmp<pid>-<n>"), which is flushed to the disk and
// renamed over the file; the folder is flushed after. A program's replace
// first removes the temporary files that killed replaces of the file left.
// False with *error (a Win32 code) set, the file as it was. Without `flush`
// nothing is flushed: a kill still leaves the old file or the new one, a
// power cut may leave either or a short one.
// Removes the temporary files that replaces of `linuxPath` by processes now
// gone left behind (killed between writing and renaming): each one whose
// lock is free has no living writer. One a running writer holds stays.
void RemoveStaleTemps(const std::string& linuxPath);
bool ReplaceFileWith(const std::string& linuxPath, Writer who, const std::function<bool(int fd, DWORD* error)>& fill,
                     DWORD* error = nullptr, bool flush = true);
bool WriteFileAtomic(const std::string& linuxPath, const std::string& content, Writer who = Writer::kLayer,
                     DWORD* error = nullptr, bool flush = true);
// The Win32 error code for an errno value.
DWORD ErrnoToError(int e);
bool ReadWholeFile(const std::string& linuxPath, std::string& content);
// Calls `each` with every line of `text` in order, without its '\n' (a last
// line without one too; nothing after a final '\n').
template <class F>
void ForEachLine(const std::string& text, F&& each) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    each(text.substr(pos, end - pos));
    pos = end + 1;
  }
}
// Which version of a file a cache holds: its inode, size and modification
// time. A file replaced (rename), grown or rewritten reads as another stamp.
struct FileStamp {
  unsigned long long ino = 0;
  long long size = -1;  // -1: no file
  long long sec = 0, nsec = 0;
  // The file's stamp now (size -1 when it cannot be read).
  static FileStamp Of(const std::string& linuxPath);
  bool operator==(const FileStamp&) const = default;
};

// Whether the file is the image of an object mapped into the process (the
// program, a module, a stand-in): Windows refuses to write such a file.
// `st`, when given, is the file's status taken by the caller.
bool IsLoadedImage(const std::string& linuxPath, const struct stat* st = nullptr);
// Makes the library at linuxPath bind to this copy of the layer before it is
// loaded (layer_binding.cpp); false with *why when it cannot.
bool BindToThisLayer(const std::string& linuxPath, std::string* why);

// ---- registry and modules hooks used by other areas ----
void RegistrySetString(bool currentUser, const std::string& key, const std::string& name, const std::string& value);
void RegistryCreateKey(bool currentUser, const std::string& key);
// The module handle of the executable.
HMODULE ExecutableModule();
// The program's Windows path (GetModuleFileName(NULL)).
std::string ImagePath();

}  // namespace wh
