// The image lines the simulated scanner delivers for a window: from the test
// image on the bed (simscanner/TestImage.h), or, when the window asks for it,
// from the temporary or batch file handed over in the file block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bronvik.h"

namespace simscanner {

struct WindowSpec {
  ScanWindowBlock block{};
  uint32_t optical = 1200;
  uint32_t pixels = 1, lines = 1, lineBytes = 1;
};

// Fills pixels, lines and lineBytes from the block; false (with a reason)
// when the window cannot be scanned.
bool MakeWindow(const ScanWindowBlock& block, uint32_t optical, WindowSpec& out, std::string& why);

struct GammaTables {
  int inputBits = 8, outputBits = 8;
  std::vector<std::vector<uint16_t>> tables;  // 2^inputBits entries each
  bool present() const { return !tables.empty(); }
};

// Copies a gamma block (header and tables) of `available` bytes; false when
// the header is malformed or the block shorter than its tables.
bool ReadGamma(const uint8_t* block, size_t available, GammaTables& out, std::string& why);

// The temporary or batch file: read through the caller's open handle with
// positioned reads that leave the handle's file position as it was.
class FileSource {
 public:
  bool Open(HFILE file, std::string& why);
  const QornFileHeader& header() const { return header_; }
  uint32_t width() const { return width_; }
  // The file pixel of bed position (X, Y): samples at the file's bits, one
  // (grey or 1-bit) or three (colour). False when the file cannot be read.
  bool Pixel(uint32_t x, uint32_t y, uint32_t optical, uint32_t out[3]);
  int channels() const { return channels_; }
  int bits() const { return static_cast<int>(header_.bitsPerSample); }

 private:
  bool LoadLine(uint32_t line);
  HFILE file_ = HFILE_ERROR;
  QornFileHeader header_{};
  uint32_t width_ = 0;
  int channels_ = 1;
  int64_t cached_ = -1;
  std::vector<uint8_t> line_;
};

// Renders line j of a window into `out` (lineBytes bytes).
class LineRenderer {
 public:
  LineRenderer(const WindowSpec& window, const GammaTables& gamma, FileSource* file, uint32_t sheet)
      : w_(window), gamma_(gamma), file_(file), sheet_(sheet) {}
  bool Render(uint32_t j, uint8_t* out);

 private:
  // One output sample of channel c (0..2) or grey (-1) for pixel (i, j).
  bool Sample(uint32_t i, uint32_t j, int c, uint32_t& value, int& bits);
  const WindowSpec& w_;
  const GammaTables& gamma_;
  FileSource* file_;
  uint32_t sheet_;
};

}  // namespace simscanner
