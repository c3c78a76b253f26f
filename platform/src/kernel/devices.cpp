// Device names routed to registered handlers (see winhost/device.h), the
// device folder's stand-ins, DeviceIoControl and comm time-outs.
#include <dirent.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "files.h"

namespace wh {
namespace {

// A prefix entry, registered with a trailing '*', matches every canonical name that begins with
// name.
struct Registration {
  std::string name;  // upper-cased, without a trailing ':' or '*'
  bool prefix;
  WH_DEVICE_OPS ops;
};
std::recursive_mutex g_mutex;
std::vector<Registration> g_devices;
// Records each device folder once it has been scanned, so a folder is never scanned twice in a
// process.
std::set<std::string> g_loadedFolders;

// Trailing colons are removed, slashes become backslashes and the result is upper-cased, so
// "com1:" becomes "COM1".
std::string Canonical(std::string name) {
  while (!name.empty() && name.back() == ':') name.pop_back();
  for (auto& c : name)
    if (c == '/') c = '\\';
  return Upper(name);
}

// A name that can only be a device: "\\.\..." or a bare reserved name.
bool DeviceStyle(const std::string& canonical) {
  if (canonical.rfind("\\\\.\\", 0) == 0 || canonical.rfind("\\\\?\\", 0) == 0) return true;
  static const char* reserved[] = {"PRN", "AUX", "NUL", "CON"};
  for (const char* r : reserved)
    if (canonical == r) return true;
  // Only a single digit counts, so "COM1" is a device name but "COM10" is not.
  if ((canonical.rfind("LPT", 0) == 0 || canonical.rfind("COM", 0) == 0) && canonical.size() == 4 &&
      isdigit((unsigned char)canonical[3]))
    return true;
  return false;
}

// An exact match returns at once, even after prefix matches were seen; otherwise the longest
// prefix wins. For "\\.\PIPE\X", a "\\.\PIPE" prefix beats "\\.\".
const Registration* FindLocked(const std::string& canonical) {
  const Registration* best = nullptr;
  for (const auto& r : g_devices) {
    if (!r.prefix && r.name == canonical) return &r;
    if (r.prefix && canonical.compare(0, r.name.size(), r.name) == 0 && (!best || r.name.size() > best->name.size()))
      best = &r;
  }
  return best;
}

void LoadDeviceFolder() {
  std::string folder = WhHost_DeviceFolder();
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // The folder is marked before the scan, so a failed load is not retried. The lock is released
    // before libraries run their init code.
    if (folder.empty() || !g_loadedFolders.insert(folder).second) return;
  }
  std::vector<std::string> libs;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 3 && n.compare(n.size() - 3, 3, ".so") == 0) libs.push_back(n);
    }
    closedir(d);
  }
  // Sorting fixes the load order, which matters because a later registration of the same name
  // replaces the earlier one's ops.
  std::sort(libs.begin(), libs.end());
  for (const auto& n : libs) {
    std::string why;
    // A library that BindToThisLayer rejects is never passed to dlopen; its reason is printed and
    // the next library is tried.
    if (!BindToThisLayer(folder + "/" + n, &why)) {
      fprintf(stderr, "winhost: cannot load device stand-in %s: %s\n", n.c_str(), why.c_str());
      continue;
    }
    void* lib = dlopen((folder + "/" + n).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      fprintf(stderr, "winhost: cannot load device stand-in %s: %s\n", n.c_str(), dlerror());
      continue;
    }
    auto init = (void (*)(void))dlsym(lib, "WhDeviceInit");
    if (init) init();  // the library stays loaded for the life of the process
  }
}

// Each handle owns one opened instance and closes it on destruction. timeouts is the stored copy
// used when the handler has no get_timeouts.
struct DeviceObject : Object {
  WH_DEVICE_OPS ops;
  void* instance = nullptr;
  COMMTIMEOUTS timeouts{};
  ~DeviceObject() override {
    if (ops.close) ops.close(instance);
  }
};

}  // namespace

// Returns false only when the name is neither registered nor device-style, so the caller can treat
// it as a file. Otherwise it returns true with the outcome in *handle and *error. An unregistered
// device-style name makes it load the device folder and look again.
bool DeviceOpen(const char* name, DWORD access, DWORD share, HANDLE* handle, DWORD* error) {
  std::string canonical = Canonical(name);
  // The registration is copied under the lock, so the handler is called without the lock held,
  // even if the name is unregistered meanwhile.
  Registration reg;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    const Registration* r = FindLocked(canonical);
    if (r)
      reg = *r;
    else if (!DeviceStyle(canonical))
      return false;
  }
  if (reg.name.empty()) {
    LoadDeviceFolder();
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    const Registration* r = FindLocked(canonical);
    if (!r) {
      *handle = INVALID_HANDLE_VALUE;
      *error = ERROR_FILE_NOT_FOUND;
      return true;
    }
    reg = *r;
  }
  // Checks both "CreateFile" and "CreateFile:<canonical name>", so a test can fail one device
  // alone.
  if (WhFault_CheckArg("CreateFile", canonical.c_str())) {
    *handle = INVALID_HANDLE_VALUE;
    *error = ERROR_ACCESS_DENIED;
    return true;
  }
  auto dev = std::make_shared<DeviceObject>();
  dev->ops = reg.ops;
  // The handler gets the name as the caller spelled it, keeping case and slashes, with only
  // trailing colons removed.
  std::string given = name;
  while (!given.empty() && given.back() == ':') given.pop_back();
  DWORD err = ERROR_FILE_NOT_FOUND;
  if (!reg.ops.open || !reg.ops.open(reg.ops.context, given.c_str(), access, share, &dev->instance, &err)) {
    // Clears close so that the destructor does not close an instance that was never opened.
    dev->ops.close = nullptr;  // nothing was opened
    *handle = INVALID_HANDLE_VALUE;
    *error = err ? err : ERROR_GEN_FAILURE;
    return true;
  }
  *handle = HandleAdd(dev);
  *error = 0;
  return true;
}

// *isDevice false tells the caller the handle is not a device, so it can handle it otherwise. On
// failure, the bytes already read are still reported.
BOOL DeviceRead(HANDLE h, void* buffer, DWORD size, DWORD* got, bool* isDevice) {
  auto dev = HandleAs<DeviceObject>(h);
  *isDevice = dev != nullptr;
  if (!dev) return FALSE;
  DWORD n = 0;
  if (WhFault_Check("ReadFile") || !dev->ops.read || !dev->ops.read(dev->instance, buffer, size, &n)) {
    if (got) *got = n;
    SetError(ERROR_READ_FAULT);
    return FALSE;
  }
  if (got) *got = n;
  return TRUE;
}

BOOL DeviceWrite(HANDLE h, const void* buffer, DWORD size, DWORD* put, bool* isDevice) {
  auto dev = HandleAs<DeviceObject>(h);
  *isDevice = dev != nullptr;
  if (!dev) return FALSE;
  DWORD n = 0;
  if (WhFault_Check("WriteFile") || !dev->ops.write || !dev->ops.write(dev->instance, buffer, size, &n)) {
    if (put) *put = n;
    SetError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  if (put) *put = n;
  return TRUE;
}

}  // namespace wh

using namespace wh;

extern "C" {

// Registering the same name and kind again replaces its ops in place, so an exact "COM1" and a
// prefix "COM1*" are kept apart.
WH_EXPORT BOOL WINAPI WhRegisterDevice(const char* name, const WH_DEVICE_OPS* ops) {
  if (!name || !*name || !ops) return FALSE;
  std::string n = name;
  bool prefix = n.back() == '*';
  if (prefix) n.pop_back();
  n = Canonical(n);
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  for (auto& r : g_devices)
    if (r.name == n && r.prefix == prefix) {
      r.ops = *ops;
      return TRUE;
    }
  g_devices.push_back(Registration{n, prefix, *ops});
  return TRUE;
}

// Only the entry of the same kind is removed. Handles already open keep their copied ops.
WH_EXPORT BOOL WINAPI WhUnregisterDevice(const char* name) {
  if (!name || !*name) return FALSE;
  std::string n = name;
  bool prefix = n.back() == '*';
  if (prefix) n.pop_back();
  n = Canonical(n);
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  for (auto it = g_devices.begin(); it != g_devices.end(); ++it)
    if (it->name == n && it->prefix == prefix) {
      g_devices.erase(it);
      return TRUE;
    }
  return FALSE;
}

WH_EXPORT BOOL WINAPI GetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts) {
  auto dev = HandleAs<DeviceObject>(file);
  if (!dev || !timeouts) {
    // A handle that is not a device gives ERROR_INVALID_HANDLE; a null timeouts pointer on a
    // device gives ERROR_INVALID_PARAMETER.
    SetError(dev ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (WhFault_Check("GetCommTimeouts")) {
    SetError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  // The handler's own timeouts take precedence over the stored copy.
  if (dev->ops.get_timeouts) return dev->ops.get_timeouts(dev->instance, timeouts);
  *timeouts = dev->timeouts;
  return TRUE;
}

WH_EXPORT BOOL WINAPI SetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts) {
  auto dev = HandleAs<DeviceObject>(file);
  if (!dev || !timeouts) {
    SetError(dev ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (WhFault_Check("SetCommTimeouts")) {
    SetError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  // The copy is stored only after the handler accepts it, or directly when there is no handler.
  if (dev->ops.set_timeouts && !dev->ops.set_timeouts(dev->instance, timeouts)) return FALSE;
  dev->timeouts = *timeouts;
  return TRUE;
}

WH_EXPORT BOOL WINAPI DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                                      LPDWORD returned, LPOVERLAPPED) {
  auto dev = HandleAs<DeviceObject>(device);
  // *returned is zeroed first, so every failure path reports 0.
  if (returned) *returned = 0;
  if (!dev) {
    // A valid handle that is not a device gets ERROR_INVALID_FUNCTION rather than
    // ERROR_INVALID_HANDLE.
    SetError(HandleGet(device) ? ERROR_INVALID_FUNCTION : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!dev->ops.ioctl) {
    SetError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  DWORD n = 0;
  // The handler's result is returned as is; no last error is set here.
  BOOL ok = dev->ops.ioctl(dev->instance, code, in, inSize, out, outSize, &n);
  if (returned) *returned = n;
  return ok;
}

}  // extern "C"
