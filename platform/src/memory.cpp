// Global and local memory. A handle is the block's own address and every
// block comes zero-filled from calloc, so an outside program that receives a
// block (a native image, a capability container) may release it with free().
// Sizes, lock counts and flags live in a side table.
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "internal.h"

namespace {
// The size is the requested byte count, which can be 0 even though one byte is allocated. The
// locks count saturates at 255. The local field separates Local from Global blocks only for
// WhMem_LiveLocalBlocks/WhMem_LiveGlobalBlocks.
struct Block {
  SIZE_T size;
  UINT flags;
  int locks;
  bool local;
};
// Guards g_blocks; every Find caller holds it for as long as it uses the returned pointer.
std::mutex g_mutex;
std::unordered_map<void*, Block> g_blocks;

// The fault check runs before any allocation. A zero-byte request still gets a distinct one-byte
// block, but its recorded size stays 0.
void* Alloc(UINT flags, SIZE_T bytes, bool local) {
  const char* name = local ? "LocalAlloc" : "GlobalAlloc";
  BOOL fail = WhFault_CheckArg(name, std::to_string(bytes).c_str());
  if (fail) {
    wh::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* p = calloc(1, bytes ? bytes : 1);
  if (!p) {
    wh::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  g_blocks[p] = Block{bytes, flags, 0, local};
  return p;
}

// Returns a pointer into the map, which stays valid only until that entry is erased.
Block* Find(void* mem) {
  auto it = g_blocks.find(mem);
  return it == g_blocks.end() ? nullptr : &it->second;
}

// With GMEM_MODIFY only the GMEM_MOVEABLE bit changes, and the size and address are kept. The
// local argument only picks the fault point's name; the block keeps the kind it was allocated
// with.
void* ReAlloc(void* mem, SIZE_T bytes, UINT flags, bool local) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* b = Find(mem);
  if (!b) {
    wh::SetError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (flags & GMEM_MODIFY) {
    b->flags = (b->flags & ~GMEM_MOVEABLE) | (flags & GMEM_MOVEABLE);
    return mem;
  }
  if (WhFault_Check(local ? "LocalReAlloc" : "GlobalReAlloc")) {
    wh::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Block old = *b;
  // The entry is keyed by the old address: drop it before realloc may free
  // that address, and put it back if realloc fails.
  g_blocks.erase(mem);
  void* p = realloc(mem, bytes ? bytes : 1);
  if (!p) {
    g_blocks[mem] = old;
    wh::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Keeps the zero-fill rule for grown blocks: growing 16 bytes to 40 zeroes bytes 16 to 39.
  if (bytes > old.size) memset((char*)p + old.size, 0, bytes - old.size);
  old.size = bytes;
  g_blocks[p] = old;
  return p;
}

// A null handle gives null without setting an error. Otherwise it returns the address itself,
// since the handle is the block.
void* Lock(void* mem, const char* point) {
  if (!mem) return nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* b = Find(mem);
  if (!b) {
    wh::SetError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (WhFault_Check(point)) {
    wh::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (b->locks < 255) b->locks++;
  return mem;
}

// Returns TRUE while locks remain. It sets NO_ERROR, so a FALSE from reaching zero can be told
// apart from an unknown handle. Unlocking at zero stays at zero.
BOOL Unlock(void* mem) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* b = Find(mem);
  if (!b) {
    wh::SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (b->locks > 0) b->locks--;
  wh::SetError(NO_ERROR);
  return b->locks > 0;
}

// The entry is erased under the lock before free(), so that a block another thread gets at the
// reused address is not erased by this call. An unknown pointer is returned unfreed with
// ERROR_INVALID_HANDLE.
void* Free(void* mem) {
  if (!mem) return nullptr;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_blocks.find(mem);
    if (it == g_blocks.end()) {
      wh::SetError(ERROR_INVALID_HANDLE);
      return mem;
    }
    g_blocks.erase(it);
  }
  free(mem);
  return nullptr;
}

// Answers 0 both for an unknown handle, with an error set, and for a block allocated with zero
// bytes.
SIZE_T Size(void* mem) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* b = Find(mem);
  if (!b) wh::SetError(ERROR_INVALID_HANDLE);
  return b ? b->size : 0;
}

int Live(bool local) {
  std::lock_guard<std::mutex> lock(g_mutex);
  int n = 0;
  for (const auto& [p, b] : g_blocks) n += b.local == local;
  return n;
}
}  // namespace

extern "C" {

WH_EXPORT HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) { return Alloc(flags, bytes, false); }
WH_EXPORT HGLOBAL WINAPI GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
  return ReAlloc(mem, bytes, flags, false);
}
WH_EXPORT LPVOID WINAPI GlobalLock(HGLOBAL mem) { return Lock(mem, "GlobalLock"); }
WH_EXPORT BOOL WINAPI GlobalUnlock(HGLOBAL mem) { return Unlock(mem); }
WH_EXPORT HGLOBAL WINAPI GlobalFree(HGLOBAL mem) { return Free(mem); }
WH_EXPORT SIZE_T WINAPI GlobalSize(HGLOBAL mem) { return Size(mem); }
// Reports only the lock count, in the low byte; the stored allocation flags are not returned.
WH_EXPORT UINT WINAPI GlobalFlags(HGLOBAL mem) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* b = Find(mem);
  if (!b) {
    wh::SetError(ERROR_INVALID_HANDLE);
    return 0x8000;  // GMEM_INVALID_HANDLE
  }
  return (UINT)b->locks;
}
// Only the exact start of a block maps to a handle; a pointer into the middle of a block gives
// null.
WH_EXPORT HGLOBAL WINAPI GlobalHandle(LPCVOID mem) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return Find(const_cast<void*>(mem)) ? const_cast<void*>(mem) : nullptr;
}
WH_EXPORT HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes) { return Alloc(flags, bytes, true); }
WH_EXPORT HLOCAL WINAPI LocalReAlloc(HLOCAL mem, SIZE_T bytes, UINT flags) {
  return ReAlloc(mem, bytes, flags, true);
}
WH_EXPORT LPVOID WINAPI LocalLock(HLOCAL mem) { return Lock(mem, "LocalLock"); }
WH_EXPORT BOOL WINAPI LocalUnlock(HLOCAL mem) { return Unlock(mem); }
WH_EXPORT HLOCAL WINAPI LocalFree(HLOCAL mem) { return Free(mem); }
WH_EXPORT SIZE_T WINAPI LocalSize(HLOCAL mem) { return Size(mem); }

WH_EXPORT int WINAPI WhMem_LiveGlobalBlocks(void) { return Live(false); }
WH_EXPORT int WINAPI WhMem_LiveLocalBlocks(void) { return Live(true); }

WH_EXPORT void WINAPI GlobalMemoryStatus(LPMEMORYSTATUS status) {
  if (!status) return;
  // "availphys" is parsed with base 0. The total is twice the available amount unless doubling
  // overflows, in which case it equals the available amount.
  SIZE_T avail = (SIZE_T)strtoull(wh::ProfileGet("availphys", "268435456").c_str(), nullptr, 0);
  SIZE_T total = avail * 2 > avail ? avail * 2 : avail;
  memset(status, 0, sizeof *status);
  status->dwLength = sizeof *status;
  status->dwMemoryLoad = 50;
  status->dwTotalPhys = total;
  status->dwAvailPhys = avail;
  status->dwTotalPageFile = total * 2;
  status->dwAvailPageFile = avail * 2;
  status->dwTotalVirtual = 0x7FFE0000;
  status->dwAvailVirtual = 0x7FF00000;
}

}  // extern "C"
