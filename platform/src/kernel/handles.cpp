// The kernel handle table, the token table and the last-error value.
#include "internal.h"

namespace {
// One mutex guards the handle table and both token maps.
std::mutex g_mutex;
std::map<uint32_t, std::shared_ptr<wh::Object>> g_handles;
// Handle values step by 4 from here and are not reused until the counter wraps.
uint32_t g_next = 0x104;

// The two maps are kept as inverses of each other.
std::map<const void*, DWORD> g_tokenOf;
std::map<DWORD, const void*> g_pointerOf;
DWORD g_nextToken = 0x1000;

// Each thread has its own last error.
thread_local DWORD t_lastError = 0;
}  // namespace

namespace wh {

void SetError(DWORD code) { t_lastError = code; }

HANDLE HandleAdd(std::shared_ptr<Object> object) {
  std::lock_guard<std::mutex> lock(g_mutex);
  uint32_t h = g_next;
  g_next += 4;
  g_handles[h] = std::move(object);
  return (HANDLE)(uintptr_t)h;
}

std::shared_ptr<Object> HandleGet(HANDLE h) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_handles.find((uint32_t)(uintptr_t)h);
  // Values above 32 bits would be cut by the cast and could hit a stored handle, so they are
  // refused.
  if ((uintptr_t)h > 0xFFFFFFFFu || it == g_handles.end()) return nullptr;
  return it->second;
}

bool HandleClose(HANDLE h) {
  std::shared_ptr<Object> object;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_handles.find((uint32_t)(uintptr_t)h);
    if ((uintptr_t)h > 0xFFFFFFFFu || it == g_handles.end()) return false;
    object = std::move(it->second);
    g_handles.erase(it);
  }
  object.reset();  // the object's destructor releases what it holds, outside the table lock
  return true;
}

}  // namespace wh

extern "C" {

WH_EXPORT DWORD WINAPI GetLastError(void) { return t_lastError; }
WH_EXPORT void WINAPI SetLastError(DWORD code) { t_lastError = code; }

WH_EXPORT BOOL WINAPI CloseHandle(HANDLE object) {
  // The pseudo handles -1 and -2 close successfully without touching the table.
  if (object == (HANDLE)(LONG_PTR)-1 || object == (HANDLE)(LONG_PTR)-2) return TRUE;  // pseudo handles
  if (!wh::HandleClose(object)) {
    t_lastError = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  return TRUE;
}

WH_EXPORT DWORD WINAPI WhToken_FromPointer(const void* pointer) {
  // A null pointer maps to token 0; a pointer already known gets its existing token back.
  if (!pointer) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_tokenOf.find(pointer);
  if (it != g_tokenOf.end()) return it->second;
  // Tokens count up from 0x1000 and are not handed out again.
  DWORD t = g_nextToken++;
  g_tokenOf[pointer] = t;
  g_pointerOf[t] = pointer;
  return t;
}

WH_EXPORT void* WINAPI WhToken_ToPointer(DWORD token) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_pointerOf.find(token);
  return it == g_pointerOf.end() ? nullptr : const_cast<void*>(it->second);
}

WH_EXPORT void WINAPI WhToken_Release(DWORD token) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_pointerOf.find(token);
  // Releasing an unknown token does nothing; a known one is erased from both maps.
  if (it == g_pointerOf.end()) return;
  g_tokenOf.erase(it->second);
  g_pointerOf.erase(it);
}

}  // extern "C"
