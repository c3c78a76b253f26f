// A growable little-endian byte buffer for building resource payloads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

using Bytes = std::vector<uint8_t>;

// Multi-byte values go in low byte first, and only the low 16 or 32 bits are kept, so u16(0x12345)
// stores 0x45 then 0x23.
class Writer {
 public:
  void u8(uint32_t v) { data_.push_back(static_cast<uint8_t>(v)); }
  void u16(uint32_t v) {
    u8(v & 0xFF);
    u8((v >> 8) & 0xFF);
  }
  void u32(uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  void bytes(const Bytes& b) { data_.insert(data_.end(), b.begin(), b.end()); }
  void bytes(const uint8_t* p, size_t n) { data_.insert(data_.end(), p, p + n); }
  // UTF-16 text followed by a zero terminator.
  void wsz(const std::u16string& s) {
    for (char16_t c : s) u16(c);
    u16(0);
  }
  // Pads with zero bytes up to the next multiple of four: at size 6 it adds two bytes, and at size
  // 8 it adds none.
  void align4() {
    while (data_.size() % 4) u8(0);
  }
  // Overwrites two bytes already written, so at + 1 must be below size(); the buffer never grows
  // here.
  void patch16(size_t at, uint32_t v) {
    data_[at] = v & 0xFF;
    data_[at + 1] = (v >> 8) & 0xFF;
  }
  void patch32(size_t at, uint32_t v) {
    patch16(at, v & 0xFFFF);
    patch16(at + 2, v >> 16);
  }
  size_t size() const { return data_.size(); }
  const Bytes& data() const { return data_; }
  Bytes take() { return std::move(data_); }

 private:
  Bytes data_;
};

}  // namespace rc
