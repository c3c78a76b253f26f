// The image lines the simulated scanner delivers for a window: from the test
// image on the bed (simscanner/test_image.h), or, when the window asks for it,
// from the temporary or batch file handed over in the file block.
#pragma once

#include <cstdint>
#include <memory>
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

// The lines of one window. A line from the bed is the same for every line
// at the same bed row modulo the pattern's period (and, for halftone, the
// same dither row), so each distinct line is rendered once from per-window
// tables and then served from a cache: a read costs about a copy. Lines
// from a file are rendered pixel by pixel into one scratch line.
class LineRenderer {
 public:
  LineRenderer(const WindowSpec& window, const GammaTables& gamma, FileSource* file);
  // Line j of the window (lineBytes bytes) for feeder sheet `sheet` (0 on
  // the flatbed); valid until the next call. nullptr when the file cannot
  // be read.
  const uint8_t* Line(uint32_t j, uint32_t sheet);

 private:
  void RenderBed(uint32_t rowKey, uint32_t ditherRow, uint8_t* out) const;
  bool RenderFile(uint32_t j, uint8_t* out);
  // One output sample of channel c (0..2) or grey (-1) from the bed, for a
  // bed position whose pattern value sum (BedValue) is `phase`.
  uint32_t BedSample(uint8_t phase, int c) const;

  const WindowSpec& w_;
  const GammaTables& gamma_;
  FileSource* file_;
  bool lineArt_ = false, halftone_ = false;
  int channels_ = 1;
  std::vector<uint8_t> columnPhase_;  // (X / 8) mod 256 of each output pixel
  std::vector<uint16_t> samples_[3];  // output sample by pattern phase, per channel
  std::vector<uint8_t> grey_;         // line art: grey value by pattern phase
  // The cache: one slot per (row phase, dither row), filled when first asked for.
  uint32_t slots_ = 0;
  std::unique_ptr<uint8_t[]> cache_;
  std::vector<bool> cached_;
  std::vector<uint8_t> scratch_;
};

}  // namespace simscanner
