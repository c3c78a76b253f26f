// One image being written through FELDROS: the begin record, the palette
// and a canvas the strips are placed on, written out as a file at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "feldros.h"

namespace feldros {

struct Rgb {
  uint8_t r, g, b;
};

class Image {
 public:
  // False (with a reason) for a record that cannot describe an image.
  bool Begin(const FeldrosBegin& record, const std::vector<Rgb>& palette, std::string& why);
  // Places `rows` rows of `bytesPerRow` bytes at pixel (x, y). False when the
  // strip lies outside the image.
  bool Place(uint32_t x, uint32_t y, const uint8_t* data, uint32_t rows, uint32_t bytesPerRow, std::string& why);
  // The whole file for the begin record's type.
  bool Encode(std::vector<uint8_t>& file, std::string& why) const;

  const FeldrosBegin& record() const { return record_; }
  uint32_t rowBytes() const { return rowBytes_; }
  const std::vector<uint8_t>& canvas() const { return canvas_; }

 private:
  bool EncodeBmp(std::vector<uint8_t>& file, std::string& why) const;
  bool EncodeTiff(std::vector<uint8_t>& file, std::string& why) const;
  void EncodeRaw(std::vector<uint8_t>& file) const;
  // Pixel (x, y) as 8-bit RGB, for the formats that widen or narrow samples.
  Rgb Pixel8(uint32_t x, uint32_t y) const;
  // Pixel (x, y), sample s, at the image's bits per sample (for 16-bit data).
  uint32_t Sample(uint32_t x, uint32_t y, int s) const;

  FeldrosBegin record_{};
  std::vector<Rgb> palette_;
  uint32_t rowBytes_ = 0;
  std::vector<uint8_t> canvas_;
};

}  // namespace feldros
