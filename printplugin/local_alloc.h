// The library's C++ containers take their memory where its blocks come
// from, LocalAlloc, through LocalAllocator: an allocation that fails throws
// std::bad_alloc, which no entry point lets out into the spooler (the job
// fails with the box for memory that cannot be had).
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "winhost/win32.h"

template <class T>
struct LocalAllocator {
  using value_type = T;
  LocalAllocator() noexcept = default;
  template <class U>
  LocalAllocator(const LocalAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    void* p = LocalAlloc(LMEM_FIXED, n * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) noexcept { LocalFree(p); }
  template <class U>
  bool operator==(const LocalAllocator<U>&) const noexcept {
    return true;
  }
};

using KvString = std::basic_string<char, std::char_traits<char>, LocalAllocator<char>>;
using KvWString = std::basic_string<char16_t, std::char_traits<char16_t>, LocalAllocator<char16_t>>;
template <class T>
using KvVector = std::vector<T, LocalAllocator<T>>;

// A LocalAlloc block that goes back when it goes out of scope, on an
// exception's way out too.
struct LocalFreer {
  void operator()(BYTE* p) const { LocalFree(p); }
};
using LocalBlock = std::unique_ptr<BYTE, LocalFreer>;

// A number in decimal, as std::to_string writes it.
inline KvString KvDecimal(unsigned long long value) {
  char text[24];
  size_t n = 0;
  do text[n++] = static_cast<char>('0' + value % 10);
  while ((value /= 10) != 0);
  KvString out;
  while (n > 0) out += text[--n];
  return out;
}
