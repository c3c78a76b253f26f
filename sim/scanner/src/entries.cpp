// The exported entries of BRONVIK.DLL. Every entry returns 0 for success and
// takes the status block last; the unused entries are there to be found.
// One more export, the read meter, belongs to the simulator (control.h).
#include <atomic>
#include <chrono>
#include <mutex>

#include "scanner.h"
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

// The read meter: QX_Read calls, the bytes they delivered and the wall-clock
// time spent inside them, as the caller sees it (waiting for the lock too).
std::atomic<uint64_t> g_readCalls, g_readBytes, g_readNanoseconds;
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
  const auto start = std::chrono::steady_clock::now();
  const int32_t result = Guarded([&] { return Device().Read(handle, buffer, length, bytesRead, status); });
  const auto spent = std::chrono::steady_clock::now() - start;
  g_readNanoseconds += static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count());
  g_readBytes += bytesRead ? *bytesRead : 0;
  ++g_readCalls;
  return result;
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

// The read meter for simscanner/control.h: calls, bytes and nanoseconds
// into out[0..2], then back to zero when `reset` is set.
WH_EXPORT void WINAPI SimScanner_ReadMeterEntry(uint64_t* out, int reset) {
  if (out) {
    out[0] = g_readCalls.load();
    out[1] = g_readBytes.load();
    out[2] = g_readNanoseconds.load();
  }
  if (reset) g_readCalls = g_readBytes = g_readNanoseconds = 0;
}

WH_END_C
