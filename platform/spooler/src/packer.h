// Fills a caller's buffer with a record followed by the strings it points
// to, as the spooler's Get functions answer: a first pass only counts.
#pragma once

#include <cstring>
#include <string>

#include "spooler.h"

namespace spool {

class Packer {
 public:
  Packer(LPBYTE buffer, DWORD size, DWORD fixedSize) : buffer_(buffer), size_(size), used_(fixedSize) {}

  // The string's place in the buffer (null while counting); a null `text` stays null.
  LPWSTR Add(const std::string* text) {
    if (!text) return nullptr;
    std::u16string wide = Wide(*text);
    DWORD bytes = static_cast<DWORD>((wide.size() + 1) * sizeof(WCHAR));
    LPWSTR at = nullptr;
    if (Fits() && buffer_ && used_ + bytes <= size_) {
      at = reinterpret_cast<LPWSTR>(buffer_ + used_);
      std::memcpy(at, wide.c_str(), bytes);
    }
    used_ += bytes;
    return at;
  }
  DWORD Needed() const { return used_; }
  bool Fits() const { return buffer_ != nullptr && fitsTotal_; }
  // Call once with the total from a counting pass.
  void SetTotal(DWORD total) { fitsTotal_ = buffer_ != nullptr && total <= size_; }

 private:
  LPBYTE buffer_;
  DWORD size_;
  DWORD used_;
  bool fitsTotal_ = false;
};

// Answers a Get call: counts, then fills when the buffer is big enough.
// `fill(packer, record)` adds the strings and sets the record's fields.
template <class Record, class Fill>
BOOL PackRecord(LPBYTE buffer, DWORD size, LPDWORD needed, Fill fill) {
  Record scratch{};
  Packer count(nullptr, 0, sizeof(Record));
  fill(count, scratch);
  DWORD total = count.Needed();
  if (needed) *needed = total;
  if (!buffer || size < total) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  Record record{};
  Packer pack(buffer, size, sizeof(Record));
  pack.SetTotal(total);
  fill(pack, record);
  std::memcpy(buffer, &record, sizeof(Record));
  return TRUE;
}

}  // namespace spool
