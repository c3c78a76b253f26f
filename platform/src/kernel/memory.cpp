// Global and local memory. A handle is the block's own address and every
// block comes zero-filled from calloc, so an outside program that receives a
// block (a native image, a capability container) may release it with free().
// Sizes, lock counts and flags live in a side table.
//
// A block the layer never made (a client's calloc or malloc, as a source
// manager on Linux hands over) is valid input too: it is sized by what the C
// library knows of it and has no lock count. Because a client may free one of
// the layer's blocks with free() and get the same address back from calloc,
// each block of the layer carries a tag just past its bytes; an entry whose
// tag is gone (the C library zeroed or reused the memory) is stale, and the
// block is taken as the C library's.
#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "internal.h"

namespace {
struct Block {
  SIZE_T size;
  UINT flags;
  int locks;
  bool local;
  uint64_t tag;
};
std::mutex g_mutex;
std::unordered_map<void*, Block> g_blocks;
uint64_t g_serial = 0;
const SIZE_T kTag = sizeof(uint64_t);

uint64_t NewTag(void* p) {
  uint64_t x = (uint64_t)(uintptr_t)p ^ (++g_serial * 0x9E3779B97F4A7C15ull);
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 29;
  return x | 1;  // never zero: calloc's zeroed memory never carries a tag
}

void PutTag(void* p, Block& b) {
  b.tag = NewTag(p);
  memcpy((char*)p + b.size, &b.tag, kTag);
}

void* Alloc(UINT flags, SIZE_T bytes, bool local) {
  const char* name = local ? "LocalAlloc" : "GlobalAlloc";
  BOOL fail = WhFault_CheckArg(name, std::to_string(bytes).c_str());
  if (fail || bytes > (SIZE_T)-1 - kTag) {
    wh::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* p = calloc(1, bytes + kTag);
  if (!p) {
    wh::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  Block& b = g_blocks[p];
  b = Block{bytes, flags, 0, local, 0};
  PutTag(p, b);
  return p;
}

// The layer's entry for a live block, or nullptr for a block of the C
// library. The caller vouches that `mem` is a live block, so reading its
// usable bytes is safe; the size check comes first so that the tag is only
// read inside the block as it is now.
Block* Find(void* mem) {
  auto it = g_blocks.find(mem);
  if (it == g_blocks.end()) return nullptr;
  const Block& b = it->second;
  uint64_t tag = 0;
  if (malloc_usable_size(mem) >= b.size + kTag) memcpy(&tag, (const char*)mem + b.size, kTag);
  if (tag == b.tag) return &it->second;
  g_blocks.erase(it);  // freed with free() and handed out again by the C library
  return nullptr;
}

#ifdef __SANITIZE_ADDRESS__
// AddressSanitizer's allocator, which a build with it links in, says whether
// an address is one of its blocks (its header is not shipped with GCC).
extern "C" int __sanitizer_get_ownership(const volatile void* p);
#endif

// Whether an address the layer never handed out can be a block of the C
// library: not misaligned, not on this thread's stack, not inside a loaded
// object's image (a static array). Anything else is taken at its word.
bool CLibraryBlock(void* mem) {
  if ((uintptr_t)mem % alignof(std::max_align_t)) return false;
#ifdef __SANITIZE_ADDRESS__
  return __sanitizer_get_ownership(mem) != 0;
#else
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* stack = nullptr;
    size_t size = 0;
    bool onStack = pthread_attr_getstack(&attr, &stack, &size) == 0 && (char*)mem >= (char*)stack &&
                   (char*)mem < (char*)stack + size;
    pthread_attr_destroy(&attr);
    if (onStack) return false;
  }
  Dl_info info{};
  return !dladdr(mem, &info);
#endif
}

// The layer's entry for `mem`, or nullptr with ERROR_INVALID_HANDLE set and
// *valid false when `mem` is neither the layer's block nor the C library's.
Block* Resolve(void* mem, bool* valid) {
  Block* b = mem ? Find(mem) : nullptr;
  *valid = b || (mem && CLibraryBlock(mem));
  if (!*valid) wh::SetError(ERROR_INVALID_HANDLE);
  return b;
}

void* ReAlloc(void* mem, SIZE_T bytes, UINT flags, bool local) {
  std::lock_guard<std::mutex> lock(g_mutex);
  bool valid;
  Block* b = Resolve(mem, &valid);
  if (!valid) return nullptr;
  if (flags & GMEM_MODIFY) {
    if (b) b->flags = (b->flags & ~GMEM_MOVEABLE) | (flags & GMEM_MOVEABLE);
    return mem;
  }
  if (WhFault_Check(local ? "LocalReAlloc" : "GlobalReAlloc") || bytes > (SIZE_T)-1 - kTag) {
    wh::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // A block of the C library becomes one of the layer's, with its bytes.
  Block old = b ? *b : Block{malloc_usable_size(mem), flags, 0, local, 0};
  // The entry is keyed by the old address: drop it before realloc may free
  // that address, and put it back if realloc fails.
  g_blocks.erase(mem);
  void* p = realloc(mem, bytes + kTag);
  if (!p) {
    if (b) g_blocks[mem] = old;
    wh::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (bytes > old.size) memset((char*)p + old.size, 0, bytes - old.size);
  old.size = bytes;
  Block& nb = g_blocks[p];
  nb = old;
  PutTag(p, nb);
  return p;
}

void* Lock(void* mem, const char* point) {
  std::lock_guard<std::mutex> lock(g_mutex);
  bool valid;
  Block* b = Resolve(mem, &valid);
  if (!valid) return nullptr;
  if (WhFault_Check(point)) {
    wh::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (b && b->locks < 255) b->locks++;
  return mem;
}

BOOL Unlock(void* mem) {
  std::lock_guard<std::mutex> lock(g_mutex);
  bool valid;
  Block* b = Resolve(mem, &valid);
  if (!valid) return FALSE;
  wh::SetError(NO_ERROR);
  if (!b) return FALSE;  // a block of the C library keeps no lock count
  if (b->locks > 0) b->locks--;
  return b->locks > 0;
}

void* Free(void* mem) {
  if (!mem) return nullptr;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    bool valid;
    if (Resolve(mem, &valid)) g_blocks.erase(mem);
    if (!valid) return mem;
  }
  free(mem);
  return nullptr;
}

SIZE_T Size(void* mem) {
  std::lock_guard<std::mutex> lock(g_mutex);
  bool valid;
  Block* b = Resolve(mem, &valid);
  return b ? b->size : valid ? malloc_usable_size(mem) : 0;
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
WH_EXPORT UINT WINAPI GlobalFlags(HGLOBAL mem) {
  std::lock_guard<std::mutex> lock(g_mutex);
  bool valid;
  Block* b = Resolve(mem, &valid);
  if (!valid) return 0x8000;  // GMEM_INVALID_HANDLE
  return b ? (UINT)b->locks : 0;
}
// Every block's handle is its address, the C library's blocks' too.
WH_EXPORT HGLOBAL WINAPI GlobalHandle(LPCVOID mem) {
  std::lock_guard<std::mutex> lock(g_mutex);
  bool valid;
  Resolve(const_cast<void*>(mem), &valid);
  return valid ? const_cast<void*>(mem) : nullptr;
}
WH_EXPORT HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes) { return Alloc(flags, bytes, true); }
WH_EXPORT HLOCAL WINAPI LocalReAlloc(HLOCAL mem, SIZE_T bytes, UINT flags) { return ReAlloc(mem, bytes, flags, true); }
WH_EXPORT LPVOID WINAPI LocalLock(HLOCAL mem) { return Lock(mem, "LocalLock"); }
WH_EXPORT BOOL WINAPI LocalUnlock(HLOCAL mem) { return Unlock(mem); }
WH_EXPORT HLOCAL WINAPI LocalFree(HLOCAL mem) { return Free(mem); }
WH_EXPORT SIZE_T WINAPI LocalSize(HLOCAL mem) { return Size(mem); }

WH_EXPORT int WINAPI WhMem_LiveGlobalBlocks(void) { return Live(false); }
WH_EXPORT int WINAPI WhMem_LiveLocalBlocks(void) { return Live(true); }

WH_EXPORT void WINAPI GlobalMemoryStatus(LPMEMORYSTATUS status) {
  if (!status) return;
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
