// Modules: LoadLibrary over dlopen with the Windows search, reference
// counts, GetProcAddress, DllMain at attach and detach whoever loads the
// object, built-in modules (kernel32.dll and those a program registers) and
// the per-module resource blobs.
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include "internal.h"
#include "winhost/resources.h"

namespace wh {
namespace {

struct Module {
  uint32_t handle = 0;
  uintptr_t base = 0;  // load address of the object (0 for built-ins)
  void* dl = nullptr;  // our dlopen reference while LoadLibrary holds it
  std::string linuxPath, winPath;
  int refs = 0;
  WH_DLLMAIN_PROC dllMain = nullptr;
  bool attached = false, initFailed = false;
  bool builtin = false;
  std::string builtinName;
  std::vector<WH_EXPORT_ENTRY> exports;
  std::vector<std::unique_ptr<std::string>> exportNames;
  const void* blob = nullptr;
  size_t blobSize = 0;
  std::shared_ptr<const void> resourceIndex;  // built by resources.cpp at the first look-up
};

std::recursive_mutex g_mutex;
// The module table outlives every module: an object that is still loaded at
// exit runs its detach after the layer's static objects are gone, and finds
// its record here. Never destroyed.
std::vector<std::unique_ptr<Module>>& Modules() {
  static auto* v = new std::vector<std::unique_ptr<Module>>;
  return *v;
}
bool g_exiting = false;  // the process is ending: modules have had their detach
uint32_t g_nextHandle = 0x10000000;
const uint32_t kExeHandle = 0x00400000;

std::string ExePath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, (size_t)n) : "";
}

Module* ByHandle(HMODULE h) {
  for (auto& m : Modules())
    if (m->handle == (uint32_t)(uintptr_t)h && (uintptr_t)h <= 0xFFFFFFFFu) return m.get();
  return nullptr;
}

Module* ByBase(uintptr_t base) {
  for (auto& m : Modules())
    if (!m->builtin && m->base == base) return m.get();
  return nullptr;
}

void Erase(Module* m) {
  for (auto it = Modules().begin(); it != Modules().end(); ++it)
    if (it->get() == m) {
      Modules().erase(it);
      return;
    }
}

std::string WinPathOf(const std::string& linuxPath) {
  char win[MAX_PATH * 2];
  if (WhRoot_UnmapPath(linuxPath.c_str(), win, sizeof win) && win[0]) return win;
  // An object outside the root (a system folder of the Linux machine) is named
  // by its Linux path under the pseudo drive Z:, which the layer never maps.
  std::string p = "Z:" + linuxPath;
  for (auto& c : p)
    if (c == '/') c = '\\';
  return p;
}

// The record of the object that contains `anchor`, made on first sight.
Module* FromAnchor(const void* anchor) {
  Dl_info info{};
  if (!dladdr(anchor, &info) || !info.dli_fbase) return nullptr;
  uintptr_t base = (uintptr_t)info.dli_fbase;
  if (Module* m = ByBase(base)) return m;
  std::string path = info.dli_fname && *info.dli_fname ? info.dli_fname : ExePath();
  const std::string real = RealPath(path);
  bool exe = path == program_invocation_name || real == ExePath();
  if (exe)
    for (auto& x : Modules())
      if (x->handle == kExeHandle) {
        x->base = base;
        return x.get();
      }
  auto m = std::make_unique<Module>();
  m->base = base;
  m->linuxPath = exe ? ExePath() : real;
  if (exe) {
    m->handle = kExeHandle;
    m->winPath = ImagePath();
  } else {
    m->handle = g_nextHandle;
    g_nextHandle += 0x10000;
    m->winPath = WinPathOf(m->linuxPath);
  }
  Modules().push_back(std::move(m));
  return Modules().back().get();
}

uintptr_t BaseOfDl(void* dl) {
  struct link_map* lm = nullptr;
  if (dlinfo(dl, RTLD_DI_LINKMAP, &lm) != 0 || !lm) return 0;
  Dl_info info{};
  if (lm->l_ld && dladdr(lm->l_ld, &info) && info.dli_fbase) return (uintptr_t)info.dli_fbase;
  return (uintptr_t)lm->l_addr;
}

std::string WithDll(std::string name) {
  if (BaseName(name).find('.') == std::string::npos) name += ".dll";
  return name;
}

bool IsFile(const std::string& linuxPath) {
  struct stat st {};
  return stat(linuxPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void RegisterKernel32Locked();

Module* FindBuiltin(const std::string& name, const std::string& full, bool bare) {
  RegisterKernel32Locked();
  std::string file = BaseName(WithDll(name));
  for (auto& m : Modules()) {
    if (!m->builtin || !SameNameNoCase(m->builtinName, file)) continue;
    if (bare) return m.get();
    std::string dir = DirName(full), linuxPath;
    if (SameNameNoCase(dir, SystemDir()) || SameNameNoCase(dir, WindowsDir()) ||
        SameNameNoCase(dir, DirName(ImagePath())) || !MapFull(full, linuxPath) || !IsFile(linuxPath))
      return m.get();
  }
  return nullptr;
}

void SetExports(Module* m, const WH_EXPORT_ENTRY* exports, int count) {
  m->exports.clear();
  m->exportNames.clear();
  for (int i = 0; i < count; i++) {
    WH_EXPORT_ENTRY e = exports[i];
    if (e.name) {
      m->exportNames.push_back(std::make_unique<std::string>(e.name));
      e.name = m->exportNames.back()->c_str();
    }
    m->exports.push_back(e);
  }
}

HMODULE RegisterBuiltinLocked(const char* name, const WH_EXPORT_ENTRY* exports, int count) {
  std::string file = BaseName(WithDll(name));
  for (auto& m : Modules())
    if (m->builtin && SameNameNoCase(m->builtinName, file)) {
      SetExports(m.get(), exports, count);
      return (HMODULE)(uintptr_t)m->handle;
    }
  auto m = std::make_unique<Module>();
  m->builtin = true;
  m->builtinName = file;
  m->handle = g_nextHandle;
  g_nextHandle += 0x10000;
  SetExports(m.get(), exports, count);
  Modules().push_back(std::move(m));
  return (HMODULE)(uintptr_t)Modules().back()->handle;
}

void RegisterKernel32Locked() {
  static bool done = false;
  if (done) return;
  done = true;
  const WH_EXPORT_ENTRY rows[] = {
      {"GetVersionExA", 0, (const void*)&GetVersionExA}, {"GetVersion", 0, (const void*)&GetVersion},
      {"GetTickCount", 0, (const void*)&GetTickCount},   {"Sleep", 0, (const void*)&Sleep},
      {"LoadLibraryA", 0, (const void*)&LoadLibraryA},   {"GetProcAddress", 0, (const void*)&GetProcAddress},
      {"FreeLibrary", 0, (const void*)&FreeLibrary},     {"GetLastError", 0, (const void*)&GetLastError},
      {"SetLastError", 0, (const void*)&SetLastError},   {"OutputDebugStringA", 0, (const void*)&OutputDebugStringA},
  };
  RegisterBuiltinLocked("kernel32.dll", rows, (int)(sizeof rows / sizeof rows[0]));
}

// The search for a bare name: the program's folder, the system folder, the
// Windows folder, the current directory.
bool Search(const std::string& name, std::string& full, std::string& linuxPath) {
  for (const auto& dir : {DirName(ImagePath()), SystemDir(), WindowsDir(), CurrentDir()}) {
    if (FullPath(JoinWin(dir, name), full) && MapFull(full, linuxPath) && IsFile(linuxPath)) return true;
  }
  return false;
}

FARPROC Lookup(Module* m, LPCSTR name) {
  if (m->builtin) {
    for (const auto& e : m->exports) {
      if (IS_INTRESOURCE(name) ? (e.ordinal && e.ordinal == (WORD)(uintptr_t)name)
                               : (e.name && strcmp(e.name, name) == 0))
        return (FARPROC)e.address;
    }
    return nullptr;
  }
  if (IS_INTRESOURCE(name)) return nullptr;  // shared objects export by name only
  void* dl = m->dl;
  bool temporary = false;
  if (!dl) {
    dl = m->handle == kExeHandle ? dlopen(nullptr, RTLD_NOW) : dlopen(m->linuxPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    temporary = dl != nullptr;
  }
  void* sym = dl ? dlsym(dl, name) : nullptr;
  if (temporary) dlclose(dl);
  return (FARPROC)sym;
}

// The addresses an object's segments occupy.
struct Range {
  uintptr_t lo = 0, hi = 0;
};
Range CodeRange(uintptr_t base) {
  struct Query {
    uintptr_t base;
    Range range;
  } q{base, {}};
  dl_iterate_phdr(
      [](struct dl_phdr_info* info, size_t, void* data) {
        auto* q = static_cast<Query*>(data);
        if (info->dlpi_addr != q->base) return 0;
        for (int i = 0; i < info->dlpi_phnum; i++) {
          const auto& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_LOAD) continue;
          uintptr_t lo = q->base + ph.p_vaddr, hi = lo + ph.p_memsz;
          if (!q->range.hi || lo < q->range.lo) q->range.lo = lo;
          if (hi > q->range.hi) q->range.hi = hi;
        }
        return 1;
      },
      &q);
  return q.range;
}

// At exit, before the layer's own static objects are destroyed, every module
// still attached gets its detach (with a non-NULL reserved argument, as at
// process end), last loaded first. Registered at the first attach, so it runs
// before the destructors of everything that existed then.
void DetachAtExit() {
  std::vector<std::pair<HMODULE, WH_DLLMAIN_PROC>> due;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_exiting = true;
    for (auto it = Modules().rbegin(); it != Modules().rend(); ++it) {
      Module& m = **it;
      if (!m.attached) continue;
      m.attached = false;
      if (m.dllMain) due.emplace_back((HMODULE)(uintptr_t)m.handle, m.dllMain);
    }
  }
  for (auto& [h, proc] : due) proc((HINSTANCE)h, DLL_PROCESS_DETACH, (LPVOID)1);
}

// exit() runs the exiting thread's thread_local destructors before any
// atexit handler or static destructor. The main thread's end in the process
// is its exit, so a guard armed there detaches the modules first, while
// every static object still exists: a module's detach may end threads of its
// own (a data source's window loop) that still use them. The atexit handler
// stays for an exit from another thread; it finds nothing left to detach.
struct MainThreadExit {
  ~MainThreadExit() {
    if (gettid() == getpid()) DetachAtExit();
  }
};

void ArmMainThreadExit() {
  static thread_local MainThreadExit guard;
  if (gettid() == getpid()) (void)&guard;
}

}  // namespace

HMODULE ExecutableModule() {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  for (auto& x : Modules())
    if (x->handle == kExeHandle) return (HMODULE)(uintptr_t)kExeHandle;
  auto rec = std::make_unique<Module>();
  rec->handle = kExeHandle;
  rec->linuxPath = ExePath();
  rec->winPath = ImagePath();
  Modules().push_back(std::move(rec));
  return (HMODULE)(uintptr_t)kExeHandle;
}

// The resource blob of a module (NULL instance: the executable).
namespace {
// The files of every object mapped into the process, by device and inode,
// gathered again only when the loader's count of loads or unloads moved.
struct LoadedImages {
  std::mutex lock;
  unsigned long long adds = ~0ull, subs = ~0ull;
  std::set<std::pair<dev_t, ino_t>> files;
};

int CountLoads(dl_phdr_info* info, size_t, void* data) {
  auto* counts = static_cast<std::pair<unsigned long long, unsigned long long>*>(data);
  *counts = {info->dlpi_adds, info->dlpi_subs};
  return 1;
}

int AddImage(dl_phdr_info* info, size_t, void* data) {
  const char* name = info->dlpi_name && *info->dlpi_name ? info->dlpi_name : nullptr;
  struct stat st {};
  if (name && stat(name, &st) == 0) static_cast<LoadedImages*>(data)->files.insert({st.st_dev, st.st_ino});
  return 0;
}
}  // namespace

bool IsLoadedImage(const std::string& linuxPath, const struct stat* given) {
  struct stat st {};
  if (given)
    st = *given;
  else if (stat(linuxPath.c_str(), &st) != 0)
    return false;
  if (!S_ISREG(st.st_mode)) return false;
  static LoadedImages* images = new LoadedImages;  // outlives the exit's detaches
  std::lock_guard<std::mutex> hold(images->lock);
  std::pair<unsigned long long, unsigned long long> counts{};
  dl_iterate_phdr(CountLoads, &counts);
  if (counts.first != images->adds || counts.second != images->subs) {
    images->files.clear();
    struct stat self {};
    if (stat("/proc/self/exe", &self) == 0) images->files.insert({self.st_dev, self.st_ino});
    dl_iterate_phdr(AddImage, images);
    images->adds = counts.first;
    images->subs = counts.second;
  }
  return images->files.count({st.st_dev, st.st_ino}) > 0;
}

bool ModuleResources(HMODULE module, const void** blob, size_t* size) {
  if (!module) module = ExecutableModule();
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Module* m = ByHandle(module);
  if (!m || !m->blob) return false;
  *blob = m->blob;
  *size = m->blobSize;
  return true;
}

// The index of a module's resources, built once from its blob by `build` and
// kept with the module's record (a new blob drops it).
std::shared_ptr<const void> ModuleResourceIndex(HMODULE module,
                                                std::shared_ptr<const void> (*build)(const void* blob, size_t size)) {
  if (!module) module = ExecutableModule();
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Module* m = ByHandle(module);
  if (!m || !m->blob) return nullptr;
  if (!m->resourceIndex) m->resourceIndex = build(m->blob, m->blobSize);
  return m->resourceIndex;
}

}  // namespace wh

using namespace wh;

extern "C" {

WH_EXPORT HMODULE WINAPI LoadLibraryA(LPCSTR name) {
  if (!name || !*name) {
    SetError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string given = name;
  bool bare = given.find_first_of("\\/:") == std::string::npos;
  std::string file = BaseName(WithDll(given));
  if (WhFault_CheckArg("LoadLibrary", file.c_str())) {
    SetError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::string full, linuxPath;
  if (!bare && !FullPath(WithDll(given), full)) {
    SetError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::unique_lock<std::recursive_mutex> lock(g_mutex);
  if (Module* b = FindBuiltin(given, full, bare)) {
    b->refs++;
    return (HMODULE)(uintptr_t)b->handle;
  }
  bool found = bare ? Search(WithDll(given), full, linuxPath) : (MapFull(full, linuxPath) && IsFile(linuxPath));
  if (!found) {
    SetError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  linuxPath = RealPath(linuxPath);
  for (auto& m : Modules())
    if (!m->builtin && m->linuxPath == linuxPath && (m->refs > 0 || m->dl)) {
      m->refs++;
      return (HMODULE)(uintptr_t)m->handle;
    }
  lock.unlock();
  std::string why;
  if (!BindToThisLayer(linuxPath, &why)) {
    fprintf(stderr, "winhost: cannot load %s: %s\n", linuxPath.c_str(), why.c_str());
    SetError(ERROR_DLL_INIT_FAILED);
    return nullptr;
  }
  // The object's constructors run here: resources, then DllMain's attach.
  void* dl = dlopen(linuxPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    if (getenv("WINHOST_TRACE")) fprintf(stderr, "winhost: dlopen %s: %s\n", linuxPath.c_str(), dlerror());
    SetError(193);  // the file is there but is no loadable module
    return nullptr;
  }
  lock.lock();
  uintptr_t base = BaseOfDl(dl);
  Module* m = ByBase(base);
  if (!m) {
    auto rec = std::make_unique<Module>();
    rec->base = base;
    rec->handle = g_nextHandle;
    g_nextHandle += 0x10000;
    Modules().push_back(std::move(rec));
    m = Modules().back().get();
  }
  m->linuxPath = linuxPath;
  m->winPath = WinPathOf(linuxPath);
  if (m->initFailed) {
    lock.unlock();
    dlclose(dl);
    SetError(ERROR_DLL_INIT_FAILED);
    return nullptr;
  }
  if (m->dl)
    dlclose(dl);  // already held: one dlopen reference is enough
  else
    m->dl = dl;
  m->refs++;
  return (HMODULE)(uintptr_t)m->handle;
}

WH_EXPORT HMODULE WINAPI LoadLibraryW(LPCWSTR name) { return LoadLibraryA(name ? ToAnsi(name).c_str() : nullptr); }

WH_EXPORT BOOL WINAPI FreeLibrary(HMODULE module) {
  std::unique_lock<std::recursive_mutex> lock(g_mutex);
  Module* m = ByHandle(module);
  if (!m || (m->refs <= 0 && m->handle != kExeHandle)) {
    SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (m->handle == kExeHandle) return TRUE;
  if (--m->refs > 0 || m->builtin) return TRUE;
  void* dl = m->dl;
  std::string path = m->linuxPath;
  Range range = CodeRange(m->base);
  m->dl = nullptr;
  lock.unlock();
  if (dl) dlclose(dl);  // the destructors run here: DllMain's detach
  lock.lock();
  // An object that is gone takes its record (and its resources) with it.
  void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (still) {
    dlclose(still);
  } else {
    // Its windows, timers, classes and handlers go too. A module with a
    // DllMain released them at its detach; this is for those without one,
    // whose code is unmapped by now.
    if (range.hi) {
      lock.unlock();
      ReleaseCode(range.lo, range.hi, module, false);
      lock.lock();
    }
    for (auto& x : Modules())
      if (!x->builtin && x->linuxPath == path && x->refs == 0) {
        Erase(x.get());
        break;
      }
  }
  return TRUE;
}

WH_EXPORT FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
  if (!name) {
    SetError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string point =
      IS_INTRESOURCE(name) ? std::string("#").append(std::to_string((uintptr_t)name)) : std::string(name);
  if (WhFault_CheckArg("GetProcAddress", point.c_str())) {
    SetError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  if (!module) module = ExecutableModule();
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Module* m = ByHandle(module);
  if (!m) {
    SetError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  FARPROC p = Lookup(m, name);
  if (!p) SetError(ERROR_PROC_NOT_FOUND);
  return p;
}

WH_EXPORT DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  std::string path;
  if (!module) {
    path = ImagePath();
  } else {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    Module* m = ByHandle(module);
    if (!m) {
      SetError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    path = m->builtin ? JoinWin(SystemDir(), m->builtinName) : m->winPath;
  }
  if (!buffer || size == 0) return 0;
  DWORD n = CopyOut(path, buffer, size);
  // A cut name is still terminated; the answer is then the buffer's size.
  if (path.size() + 1 > size) {
    SetError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  return n;
}

WH_EXPORT DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  char a[MAX_PATH * 2];
  DWORD n = GetModuleFileNameA(module, a, sizeof a);
  if (!n || !buffer || size == 0) return 0;
  std::u16string w = ToWide(a);
  DWORD k = (DWORD)std::min<size_t>(w.size(), size - 1);
  memcpy(buffer, w.data(), k * sizeof(WCHAR));
  buffer[k] = 0;
  return w.size() + 1 > size ? size : k;
}

WH_EXPORT HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
  if (!name) return ExecutableModule();
  std::string given = WithDll(name);
  bool bare = given.find_first_of("\\/:") == std::string::npos;
  std::string full;
  if (!bare && !FullPath(given, full)) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  RegisterKernel32Locked();
  for (auto& m : Modules()) {
    if (m->builtin) {
      if (SameNameNoCase(m->builtinName, BaseName(given))) return (HMODULE)(uintptr_t)m->handle;
      continue;
    }
    if (bare ? SameNameNoCase(BaseName(m->winPath), given) : SameNameNoCase(m->winPath, full))
      return (HMODULE)(uintptr_t)m->handle;
  }
  SetError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

WH_EXPORT BOOL WINAPI DisableThreadLibraryCalls(HMODULE) { return TRUE; }

WH_EXPORT HMODULE WINAPI WhModule_FromAddress(const void* anchor) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Module* m = FromAnchor(anchor);
  return m ? (HMODULE)(uintptr_t)m->handle : nullptr;
}

WH_EXPORT void WINAPI WhModule_AttachDllMain(const void* anchor, WH_DLLMAIN_PROC proc) {
  HMODULE h;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    static bool exitHandler = false;
    if (!exitHandler) exitHandler = atexit(DetachAtExit) == 0;
    ArmMainThreadExit();
    Module* m = FromAnchor(anchor);
    if (!m || m->attached) return;
    m->dllMain = proc;
    m->attached = true;
    h = (HMODULE)(uintptr_t)m->handle;
  }
  BOOL ok = proc ? proc((HINSTANCE)h, DLL_PROCESS_ATTACH, nullptr) : TRUE;
  if (!ok) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (Module* m = ByHandle(h)) {
      m->initFailed = true;
      m->attached = false;  // a failed attach gets no detach
    }
  }
}

WH_EXPORT void WINAPI WhModule_DetachDllMain(const void* anchor) {
  WH_DLLMAIN_PROC proc = nullptr;
  HMODULE h = nullptr;
  bool exiting;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    Dl_info info{};
    if (!dladdr(anchor, &info)) return;
    Module* m = ByBase((uintptr_t)info.dli_fbase);
    if (!m) return;
    if (m->attached) {
      proc = m->dllMain;
      h = (HMODULE)(uintptr_t)m->handle;
    }
    m->attached = false;
    exiting = g_exiting;
  }
  if (proc) proc((HINSTANCE)h, DLL_PROCESS_DETACH, nullptr);
  // The object is being unloaded: what it left behind goes with it while its
  // code is still there (at process end nothing is taken down).
  if (!exiting) WhModule_ReleaseObjects(anchor);
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Dl_info info{};
  if (dladdr(anchor, &info))
    if (Module* m = ByBase((uintptr_t)info.dli_fbase)) Erase(m);  // the object is going away
}

WH_EXPORT void WINAPI WhModule_ReleaseObjects(const void* anchor) {
  Dl_info info{};
  if (!dladdr(anchor, &info) || !info.dli_fbase) return;
  uintptr_t base = (uintptr_t)info.dli_fbase;
  Range range = CodeRange(base);
  HMODULE h = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (Module* m = ByBase(base)) h = (HMODULE)(uintptr_t)m->handle;
  }
  if (range.hi) ReleaseCode(range.lo, range.hi, h, true);
}

WH_EXPORT void WINAPI WhModule_RegisterResources(const void* anchor, const void* blob, size_t size) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Module* m = FromAnchor(anchor);
  if (!m) return;
  m->blob = blob;
  m->blobSize = size;
  m->resourceIndex.reset();
}

WH_EXPORT HMODULE WINAPI WhModule_RegisterBuiltin(const char* name, const WH_EXPORT_ENTRY* exports, int count) {
  if (!name || !*name || count < 0 || (count && !exports)) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  return RegisterBuiltinLocked(name, exports, count);
}

WH_EXPORT BOOL WINAPI WhModule_UnregisterBuiltin(const char* name) {
  if (!name) return FALSE;
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  std::string file = BaseName(WithDll(name));
  for (auto& m : Modules())
    if (m->builtin && SameNameNoCase(m->builtinName, file)) {
      Erase(m.get());
      return TRUE;
    }
  return FALSE;
}

WH_EXPORT int WINAPI WhModule_RefCount(HMODULE module) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Module* m = ByHandle(module);
  return m ? m->refs : 0;
}

}  // extern "C"
