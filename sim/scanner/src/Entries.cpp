// The exported entries of BRONVIK.DLL. Every entry returns 0 for success and
// takes the status block last; the unused entries are there to be found.
#include <mutex>

#include "Scanner.h"
#include "bronvik.h"

namespace {
std::mutex g_mutex;

// No exception leaves an entry: an allocation that fails is a failed call.
template <class F>
int32_t Guarded(F call) {
  std::lock_guard<std::mutex> lock(g_mutex);
  try {
    return call();
  } catch (...) {
    return simscanner::kFailed;
  }
}
}  // namespace

using simscanner::Device;

WH_BEGIN_C

WH_EXPORT int32_t WINAPI QX_Open(uint32_t* handleOut, uint32_t portAddress, DevStatus* status) {
  return Guarded([&] { return Device().Open(handleOut, portAddress, status); });
}

WH_EXPORT int32_t WINAPI QX_Close(uint32_t handle, DevStatus* status) {
  return Guarded([&] { return Device().Close(handle, status); });
}

WH_EXPORT int32_t WINAPI QX_Command(uint32_t handle, uint32_t code, void* in, void* out, DevStatus* status) {
  return Guarded([&] { return Device().Command(handle, code, in, out, status); });
}

WH_EXPORT int32_t WINAPI QX_Read(uint32_t handle, void* buffer, uint32_t length, uint32_t* bytesRead,
                                 DevStatus* status) {
  return Guarded([&] { return Device().Read(handle, buffer, length, bytesRead, status); });
}

WH_EXPORT int32_t WINAPI PortReserve(void) {
  return Guarded([&] { return Device().Unused("PortReserve"); });
}

WH_EXPORT int32_t WINAPI PortFree(void) {
  return Guarded([&] { return Device().Unused("PortFree"); });
}

WH_EXPORT int32_t WINAPI QornNetCommand(void) {
  return Guarded([&] { return Device().Unused("QornNetCommand"); });
}

WH_END_C
