// The running process: command line, image path, started programs, named
// mutexes shared by the processes of one root, privileges and restarts.
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "internal.h"

namespace {
// Guards g_commandLine, g_commandLineSet, g_commandLineW and g_imagePath; it is not recursive, so
// code that already holds it must read g_imagePath directly rather than call wh::ImagePath.
std::mutex g_mutex;
std::string g_commandLine;
// Tells "never set" apart from "set to empty", so a command line set to nothing stays empty
// instead of being replaced by the built default.
bool g_commandLineSet = false;
std::u16string g_commandLineW;
std::string g_imagePath;

std::string LinuxExe() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, (size_t)n) : std::string("program");
}

std::string DefaultImagePath() {
  std::string exe = LinuxExe();
  char win[MAX_PATH];
  if (WhRoot_UnmapPath(exe.c_str(), win, sizeof win) && win[0]) return win;
  // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole path becomes the name.
  std::string name = exe.substr(exe.rfind('/') + 1);
  if (name.size() < 4 || !wh::SameNameNoCase(name.substr(name.size() - 4), ".exe")) name += ".exe";
  return "C:\\" + name;
}

// Reads g_imagePath unlocked, so the caller must hold g_mutex. Arguments after the first come from
// /proc/self/cmdline, where NUL bytes separate them; one holding a space is quoted and anything
// else is copied as is, so "prog\0a b\0c\0" gives "C:\prog.exe" "a b" c when the image path is
// C:\prog.exe.
std::string DefaultCommandLine() {
  std::string line = "\"";
  line += g_imagePath.empty() ? DefaultImagePath() : g_imagePath;
  line += '"';
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t pos = all.find('\0');
  // The test pos + 1 < size stops at the trailing NUL; a last argument without one is taken up to
  // the end, because find then gives npos.
  while (pos != std::string::npos && pos + 1 < all.size()) {
    size_t end = all.find('\0', pos + 1);
    std::string arg = all.substr(pos + 1, end - pos - 1);
    const bool quote = arg.find(' ') != std::string::npos;
    line += ' ';
    if (quote) line += '"';
    line += arg;
    if (quote) line += '"';
    pos = end;
  }
  return line;
}

struct ProcessObject : wh::Object {};
struct TokenObject : wh::Object {};

// Named mutexes: a process that holds a handle to a name keeps a shared
// flock on the name's lock file, so any process of the root can tell whether
// the name exists; the kernel drops the lock when the process dies.
struct NamedMutex {
  // Descriptor of the name's lock file, holding the shared flock; -1 without a root or when the
  // open failed.
  int fd = -1;
  // Open MutexObject handles on the name in this process; the entry and its descriptor go when
  // this drops to zero.
  int handles = 0;
};
// Never destroyed: handle objects still open at exit are destroyed with the
// handle table, which may happen after this file's statics are gone.
std::map<std::string, NamedMutex>& Mutexes() {
  static auto* mutexes = new std::map<std::string, NamedMutex>;
  return *mutexes;
}
std::mutex& MutexesLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

struct MutexObject : wh::Object {
  std::string name;  // upper-cased; empty for an unnamed mutex
  // Closing the descriptor drops this process's shared flock, so the name stops existing for other
  // processes once no process holds it.
  ~MutexObject() override {
    if (name.empty()) return;
    std::lock_guard<std::mutex> lock(MutexesLock());
    auto it = Mutexes().find(name);
    if (it == Mutexes().end()) return;
    if (--it->second.handles == 0) {
      if (it->second.fd >= 0) close(it->second.fd);
      Mutexes().erase(it);
    }
  }
};

// Escapes every byte but letters, digits, '-', '_' and '.' as %XX, so "A/B" becomes "A%2FB"; '%'
// itself is escaped, so two different names never share a file.
std::string LockName(const std::string& name) {
  std::string safe;
  for (char ch : name) {
    if (isalnum((unsigned char)ch) || ch == '-' || ch == '_' || ch == '.') {
      safe += ch;
    } else {
      char hex[4];
      snprintf(hex, sizeof hex, "%%%02X", (unsigned char)ch);
      safe += hex;
    }
  }
  return safe;
}

const struct {
  DWORD code;
  const char* text;
} kMessages[] = {
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough storage is available to process this command."},
    {32, "The process cannot access the file because it is being used by another process."},
    {87, "The parameter is incorrect."},
    {122, "The data area passed to a system call is too small."},
    {183, "Cannot create a file when that file already exists."},
    {1300, "Not all privileges referenced are assigned to the caller."},
};
}  // namespace

namespace wh {
// The default is computed on first need and kept; WhProcess_SetImagePath may replace it at any
// time.
std::string ImagePath() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_imagePath.empty()) g_imagePath = DefaultImagePath();
  return g_imagePath;
}
}  // namespace wh

extern "C" {

// A null pointer stores an empty line and still counts as set, so GetCommandLineA returns it
// instead of the default.
WH_EXPORT void WINAPI WhProcess_SetCommandLine(const char* commandLine) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_commandLine = commandLine ? commandLine : "";
  g_commandLineSet = true;
}

// Keeps the previous path when winPath is null or wh::FullPath rejects it; a command line already
// built keeps the old path.
WH_EXPORT void WINAPI WhProcess_SetImagePath(const char* winPath) {
  std::string full;
  if (!winPath || !wh::FullPath(winPath, full)) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_imagePath = full;
}

WH_EXPORT LPSTR WINAPI GetCommandLineA(void) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // The default line is built on the first call only; later calls return the same buffer.
  if (!g_commandLineSet) {
    g_commandLine = DefaultCommandLine();
    g_commandLineSet = true;
  }
  return g_commandLine.data();
}

WH_EXPORT LPWSTR WINAPI GetCommandLineW(void) {
  // Taken before locking: GetCommandLineA locks g_mutex itself, which would deadlock if it were
  // already held.
  std::string line = GetCommandLineA();
  std::lock_guard<std::mutex> lock(g_mutex);
  // Rebuilt on every call from the current narrow line, so it follows WhProcess_SetCommandLine.
  g_commandLineW = wh::ToWide(line.c_str());
  return g_commandLineW.data();
}

WH_EXPORT UINT WINAPI WinExec(LPCSTR commandLine, UINT show) {
  // Programs are never started on the Linux machine; the start is recorded.
  if (WhFault_Check("CreateProcess")) {
    WhLog_Add(WH_EV_EXEC, commandLine, "WinExec failed", show);
    return ERROR_FILE_NOT_FOUND;
  }
  WhLog_Add(WH_EV_EXEC, commandLine, "WinExec", show);
  return 33;
}

WH_EXPORT BOOL WINAPI CreateProcessA(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES,
                                     LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCSTR, LPSTARTUPINFOA startup,
                                     LPPROCESS_INFORMATION info) {
  // A null command line falls back to the application name, then to an empty line.
  std::string line = commandLine ? commandLine : (application ? application : "");
  // wShowWindow counts only with STARTF_USESHOWWINDOW set; otherwise SW_SHOWDEFAULT is recorded.
  DWORD show = startup && (startup->dwFlags & STARTF_USESHOWWINDOW) ? startup->wShowWindow : SW_SHOWDEFAULT;
  if (WhFault_Check("CreateProcess")) {
    WhLog_Add(WH_EV_EXEC, line.c_str(), "CreateProcess failed", show);
    wh::SetError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  WhLog_Add(WH_EV_EXEC, line.c_str(), "CreateProcess", show);
  if (info) {
    // Ids come in pairs from one counter: the first call gives process 0x400 and thread 0x401, the
    // next 0x402 and 0x403.
    static DWORD nextId = 0x400;
    info->hProcess = wh::HandleAdd(std::make_shared<ProcessObject>());
    info->hThread = wh::HandleAdd(std::make_shared<ProcessObject>());
    info->dwProcessId = nextId++;
    info->dwThreadId = nextId++;
  }
  return TRUE;
}

WH_EXPORT HANDLE WINAPI GetCurrentProcess(void) { return (HANDLE)(LONG_PTR)-1; }
WH_EXPORT DWORD WINAPI GetCurrentProcessId(void) { return (DWORD)getpid(); }
namespace {
// The thread's id, asked of the system once a thread: programs ask for it
// on every traced call. A child made by fork runs on a thread of its own id,
// so the forking thread forgets its copy in the child.
thread_local DWORD t_threadId = 0;
const int kForgetThreadIdInChild = pthread_atfork(nullptr, nullptr, [] { t_threadId = 0; });
}  // namespace

WH_EXPORT DWORD WINAPI GetCurrentThreadId(void) {
  (void)kForgetThreadIdInChild;
  // Zero marks "not asked yet" for this thread; after the first syscall the id comes from the
  // thread_local copy.
  if (t_threadId == 0) t_threadId = (DWORD)syscall(SYS_gettid);
  return t_threadId;
}
WH_EXPORT void WINAPI ExitProcess(UINT code) { exit((int)code); }

// An unnamed mutex touches no shared state. For a named one, a handle already held in this process
// means the name exists; otherwise, under the root-wide guard lock, a failed non-blocking
// exclusive flock shows another process holds it shared, and the lock is then made shared. The
// guard keeps test and change one step, so two processes cannot both see the name as new. Without
// a root only this process's handles count.
WH_EXPORT HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR name) {
  auto object = std::make_shared<MutexObject>();
  bool existed = false;
  if (name && *name) {
    object->name = wh::Upper(name);
    std::lock_guard<std::mutex> lock(MutexesLock());
    NamedMutex& m = Mutexes()[object->name];
    if (m.handles > 0) {
      existed = true;
    } else if (!wh::Root().empty()) {
      std::string dir = wh::Root() + "/winhost/locks";
      wh::MakeDirs(dir);
      wh::FileLock guard(dir + "/mutex.guard");
      m.fd = open((dir + "/mutex-" + LockName(object->name)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
      if (m.fd >= 0) {
        if (flock(m.fd, LOCK_EX | LOCK_NB) != 0) existed = true;
        flock(m.fd, LOCK_SH);
      }
    }
    // Counted even when the lock file could not be opened, so the destructor's count still
    // matches.
    m.handles++;
  }
  HANDLE h = wh::HandleAdd(object);
  // Last error is set on success too: ERROR_ALREADY_EXISTS when the name existed, else 0.
  wh::SetError(existed ? ERROR_ALREADY_EXISTS : 0);
  return h;
}

WH_EXPORT BOOL WINAPI ReleaseMutex(HANDLE mutex) {
  // Only checks that the handle is a mutex; nothing else changes.
  if (!wh::HandleAs<MutexObject>(mutex)) {
    wh::SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

WH_EXPORT BOOL WINAPI OpenProcessToken(HANDLE, DWORD access, PHANDLE token) {
  // Off the NT family the call fails and is recorded as failed; on NT each call hands out a new
  // token handle.
  if (!wh::IsNt()) {
    WhLog_Add(WH_EV_PRIVILEGE, "OpenProcessToken", "failed", access);
    wh::SetError(120);  // not implemented on this platform
    return FALSE;
  }
  WhLog_Add(WH_EV_PRIVILEGE, "OpenProcessToken", nullptr, access);
  if (token) *token = wh::HandleAdd(std::make_shared<TokenObject>());
  wh::SetError(0);
  return TRUE;
}

WH_EXPORT BOOL WINAPI LookupPrivilegeValueA(LPCSTR, LPCSTR name, PLUID luid) {
  std::string text = std::string("LookupPrivilegeValue ") + (name ? name : "");
  WhLog_Add(WH_EV_PRIVILEGE, text.c_str(), nullptr, 0);
  if (luid) {
    // SE_SHUTDOWN_NAME, in any case, gets LowPart 19; every other name, and a null one, gets
    // 0x100.
    luid->LowPart = name && wh::SameNameNoCase(name, SE_SHUTDOWN_NAME) ? 19 : 0x100;
    luid->HighPart = 0;
  }
  wh::SetError(0);
  return TRUE;
}

WH_EXPORT BOOL WINAPI AdjustTokenPrivileges(HANDLE, BOOL disableAll, PTOKEN_PRIVILEGES state, DWORD, PTOKEN_PRIVILEGES,
                                            PDWORD returned) {
  // Only the first privilege's attributes are recorded; a null state or a zero count records 0.
  DWORD attributes = state && state->PrivilegeCount ? state->Privileges[0].Attributes : 0;
  WhLog_Add(WH_EV_PRIVILEGE, "AdjustTokenPrivileges", disableAll ? "disable all" : nullptr, attributes);
  if (returned) *returned = 0;
  wh::SetError(0);
  return TRUE;
}

WH_EXPORT BOOL WINAPI ExitWindowsEx(UINT flags, DWORD reason) {
  // Recorded, never carried out.
  WhLog_Add(WH_EV_RESTART, "ExitWindowsEx", nullptr, flags);
  (void)reason;
  return TRUE;
}

WH_EXPORT DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD, LPSTR buffer, DWORD size,
                                      void*) {
  std::string text;
  if (flags & FORMAT_MESSAGE_FROM_STRING) {
    text = source ? (const char*)source : "";
  } else if (flags & FORMAT_MESSAGE_FROM_SYSTEM) {
    bool found = false;
    for (const auto& m : kMessages)
      if (m.code == messageId) {
        text = m.text;
        found = true;
      }
    if (!found) text = "Error " + std::to_string(messageId) + ".";
    text += "\r\n";
  } else {
    wh::SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A null buffer fails in both modes, including the allocating one, where it receives the block
  // pointer.
  if (!buffer) {
    wh::SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // The block is zero-filled and at least the requested size; the count returned leaves out the
    // terminator.
    char* block = (char*)LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, std::max<size_t>(text.size() + 1, size));
    if (!block) {
      wh::SetError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    memcpy(block, text.c_str(), text.size() + 1);
    *(char**)buffer = block;
    return (DWORD)text.size();
  }
  // Room for the terminator is required: "Access is denied.\r\n" has 19 characters, so size must
  // be at least 20.
  if (size < text.size() + 1) {
    wh::SetError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return wh::CopyOut(text, buffer, size);
}

}  // extern "C"
