/*
 * Turns a window request into image lines. MakeWindow checks a ScanWindowBlock and sizes it,
 * ReadGamma copies a gamma block's tables clamped to their output range, and FileSource reads a
 * "QORN" image through the caller's open file handle one cached line at a time. LineRenderer joins
 * a window, its gamma tables and an optional FileSource. Without a file it precomputes one sample
 * per pattern phase and caches whole lines by row phase and dither row, within a 16 MiB budget.
 * With a file it samples the file pixel by pixel.
 */
#include "imaging.h"

#include <cstring>

#include "simscanner/test_image.h"
#include "winhost/kernel.h"

namespace simscanner {
namespace {

// The depths allowed for grey and colour; the two line-art modes must use exactly 1 bit.
bool SampleBitsOk(int bits) { return bits == 8 || bits == 10 || bits == 12 || bits == 16; }

uint32_t ChannelOf(uint8_t select) {
  switch (select) {
    case QX_CHANNEL_RED: return 0;
    case QX_CHANNEL_GREEN: return 1;
    case QX_CHANNEL_BLUE: return 2;
    // Any other selector yields 3, which the callers treat as luminance.
    default: return 3;  // luminance
  }
}

// Reads `size` bytes at `offset` and puts the handle's position back.
bool ReadAt(HFILE file, uint32_t offset, void* buffer, uint32_t size) {
  // Origin 1 (current) with distance 0 returns the current position without moving it; origin 0
  // below seeks from the start.
  LONG saved = _llseek(file, 0, 1);
  if (saved < 0) return false;
  bool ok =
      _llseek(file, static_cast<LONG>(offset), 0) == static_cast<LONG>(offset) && _lread(file, buffer, size) == size;
  // The saved position is put back whether or not the read succeeded.
  _llseek(file, saved, 0);
  return ok;
}

}  // namespace

bool MakeWindow(const ScanWindowBlock& b, uint32_t optical, WindowSpec& out, std::string& why) {
  const int mode = b.colorMode, bits = b.bitsPerSample;
  if (mode != QX_MODE_LINEART && mode != QX_MODE_HALFTONE && mode != QX_MODE_GREY && mode != QX_MODE_COLOR_3PASS &&
      mode != QX_MODE_COLOR) {
    why = "colour mode " + std::to_string(mode);
    return false;
  }
  // Modes not above QX_MODE_HALFTONE must have exactly 1 bit per sample; every other mode needs 8,
  // 10, 12 or 16.
  if ((mode <= QX_MODE_HALFTONE) ? bits != 1 : !SampleBitsOk(bits)) {
    why = "bits per sample " + std::to_string(bits);
    return false;
  }
  if (b.xResolution == 0 || b.yResolution == 0) {
    why = "resolution 0";
    return false;
  }
  // Far beyond any real window (a full bed at the maximum resolution is a
  // few ten thousand pixels): refused before anything is allocated for it.
  constexpr uint32_t kMaxSpan = 1u << 18;
  // Both spans are checked against 2^18 = 262144 before `out` is touched, so a refused window
  // leaves `out` as it was.
  if (WindowSpan(b.left, b.right, b.xResolution, optical) > kMaxSpan ||
      WindowSpan(b.top, b.bottom, b.yResolution, optical) > kMaxSpan) {
    why = "window too large";
    return false;
  }
  out.block = b;
  out.optical = optical;
  out.pixels = WindowSpan(b.left, b.right, b.xResolution, optical);
  out.lines = WindowSpan(b.top, b.bottom, b.yResolution, optical);
  out.lineBytes = LineBytes(mode, bits, out.pixels);
  return true;
}

bool ReadGamma(const uint8_t* block, size_t available, GammaTables& out, std::string& why) {
  if (available < sizeof(GammaBlock)) {
    why = "gamma block short";
    return false;
  }
  GammaBlock h;
  memcpy(&h, block, sizeof h);
  if (h.length != 8 || (h.tableCount != 1 && h.tableCount != 3) ||
      (h.inputBits != 8 && h.inputBits != 10 && h.inputBits != 12) || h.outputBits < 8 || h.outputBits > 16) {
    why = "gamma header";
    return false;
  }
  // With input 10 and output 12 bits, each table has 1024 entries of 2 bytes, so three tables need
  // 8 + 3 * 1024 * 2 = 6152 bytes.
  const size_t entries = size_t{1} << h.inputBits, width = h.outputBits > 8 ? 2 : 1;
  if (available < 8 + h.tableCount * entries * width) {
    why = "gamma tables short";
    return false;
  }
  const uint32_t maxOut = (1u << h.outputBits) - 1;
  out.inputBits = h.inputBits;
  out.outputBits = h.outputBits;
  out.tables.assign(h.tableCount, std::vector<uint16_t>(entries));
  const uint8_t* p = block + 8;
  for (auto& table : out.tables)
    for (auto& e : table) {
      // Two-byte entries are big-endian. Values above the output range are clamped: with 10 output
      // bits, the word 0x0500 (1280) becomes 1023.
      uint32_t v = width == 2 ? (uint32_t{p[0]} << 8 | p[1]) : p[0];
      e = static_cast<uint16_t>(v > maxOut ? maxOut : v);
      p += width;
    }
  return true;
}

bool FileSource::Open(HFILE file, std::string& why) {
  file_ = file;
  // Cleared first, so no line cached from an earlier file is ever served for this one.
  cached_ = -1;
  if (!ReadAt(file, 0, &header_, sizeof header_)) {
    why = "file header unreadable";
    return false;
  }
  QornFileHeader& h = header_;
  if (memcmp(h.magic, "QORN", 4) != 0) {
    why = "file magic";
    return false;
  }
  // Three-pass colour files are read as ordinary interleaved colour.
  if (h.colorMode == QX_MODE_COLOR_3PASS) h.colorMode = QX_MODE_COLOR;
  const bool bit = h.colorMode == QX_MODE_LINEART || h.colorMode == QX_MODE_HALFTONE;
  if ((h.colorMode != QX_MODE_GREY && h.colorMode != QX_MODE_COLOR && !bit) ||
      (bit ? h.bitsPerSample != 1 : !SampleBitsOk(static_cast<int>(h.bitsPerSample))) || h.opticalResolution == 0 ||
      h.xResolution == 0 || h.yResolution == 0 || h.bytesPerLine == 0 || h.lines == 0 ||
      uint64_t{h.bytesPerLine} * h.lines > 0x7FFFFFFFull) {
    why = "file header fields";
    return false;
  }
  channels_ = h.colorMode == QX_MODE_COLOR ? 3 : 1;
  const uint32_t sampleBytes = (h.bitsPerSample + 7) / 8;
  // A 1-bit line of 100 bytes holds 800 pixels; a 16-bit colour line of 6000 bytes holds 6000 / (2
  // * 3) = 1000. Bytes left over from the division are ignored.
  width_ = bit ? h.bytesPerLine * 8 : h.bytesPerLine / (sampleBytes * static_cast<uint32_t>(channels_));
  if (width_ == 0) {
    why = "file line shorter than a pixel";
    return false;
  }
  line_.assign(h.bytesPerLine, 0);
  return true;
}

bool FileSource::LoadLine(uint32_t line) {
  // A single-line cache: successive pixels of one row read the file only once.
  if (cached_ == line) return true;
  // Unset before the read, so a failed read leaves no line marked as loaded.
  cached_ = -1;
  if (!ReadAt(file_, sizeof header_ + line * header_.bytesPerLine, line_.data(), header_.bytesPerLine)) return false;
  cached_ = line;
  return true;
}

bool FileSource::Pixel(uint32_t x, uint32_t y, uint32_t optical, uint32_t out[3]) {
  const QornFileHeader& h = header_;
  auto map = [&](uint32_t pos, uint32_t origin, uint32_t res, uint32_t limit) {
    uint64_t d = pos > origin ? pos - origin : 0;
    // Maps the offset from the file's origin by the file's resolution over the optical one,
    // clamped to the last pixel or line. With left 1200, x 2400, xResolution 300 and optical 1200,
    // the column is 1200 * 300 / 1200 = 300. Positions before the origin map to 0.
    uint64_t f = d * res / (optical ? optical : h.opticalResolution);
    return static_cast<uint32_t>(f >= limit ? limit - 1 : f);
  };
  const uint32_t fx = map(x, h.left, h.xResolution, width_), fy = map(y, h.top, h.yResolution, h.lines);
  if (!LoadLine(fy)) return false;
  if (h.bitsPerSample == 1) {
    // 1-bit pixels are packed most significant bit first.
    out[0] = (line_[fx / 8] >> (7 - fx % 8)) & 1;
    return true;
  }
  const uint32_t s = (h.bitsPerSample + 7) / 8;
  for (int c = 0; c < channels_; ++c) {
    const uint8_t* p = &line_[(fx * static_cast<uint32_t>(channels_) + static_cast<uint32_t>(c)) * s];
    // Two-byte file samples are little-endian, low byte first.
    out[c] = s == 2 ? (uint32_t{p[1]} << 8 | p[0]) : p[0];
  }
  return true;
}

namespace {

// At most this much is cached per window; a wider window (far beyond A4 at
// 1200 dpi) renders each line from the tables instead.
constexpr uint64_t kCacheBudget = uint64_t{16} << 20;

// The pattern repeats every 256 steps of X / 8 + Y / 8 + sheet.
constexpr uint32_t kPhases = 256;

}  // namespace

// File windows need only a scratch line. Bed windows get a phase per output column and a sample
// per pattern phase, then a cache when it fits the budget.
LineRenderer::LineRenderer(const WindowSpec& window, const GammaTables& gamma, FileSource* file)
    : w_(window), gamma_(gamma), file_(file) {
  const ScanWindowBlock& b = w_.block;
  lineArt_ = b.colorMode == QX_MODE_LINEART || b.colorMode == QX_MODE_HALFTONE;
  halftone_ = b.colorMode == QX_MODE_HALFTONE;
  channels_ = b.colorMode == QX_MODE_COLOR ? 3 : 1;
  if (file_) {
    scratch_.assign(w_.lineBytes, 0);
    return;
  }
  columnPhase_.resize(w_.pixels);
  for (uint32_t i = 0; i < w_.pixels; ++i)
    columnPhase_[i] = static_cast<uint8_t>(BedPosition(b.left, i, b.xResolution, w_.optical) / 8);
  if (lineArt_) {
    grey_.resize(kPhases);
    for (uint32_t p = 0; p < kPhases; ++p) grey_[p] = static_cast<uint8_t>(BedSample(static_cast<uint8_t>(p), -1));
  } else {
    for (int c = 0; c < channels_; ++c) {
      samples_[c].resize(kPhases);
      for (uint32_t p = 0; p < kPhases; ++p)
        samples_[c][p] = static_cast<uint16_t>(BedSample(static_cast<uint8_t>(p), channels_ == 3 ? c : -1));
    }
  }
  // Halftone keeps four slots per phase, one for each dither row (j & 3).
  slots_ = kPhases * (halftone_ ? 4 : 1);
  // 256 slots fit 16 MiB up to 65536 bytes per line, and halftone's 1024 slots up to 16384. A
  // wider window renders every line into the scratch line.
  if (uint64_t{slots_} * w_.lineBytes > kCacheBudget) {
    slots_ = 0;
    scratch_.assign(w_.lineBytes, 0);
  } else {
    // Only the flags are made here; the cache memory is allocated on the first Line call.
    cached_.assign(slots_, false);
  }
}

uint32_t LineRenderer::BedSample(uint8_t phase, int c) const {
  const ScanWindowBlock& b = w_.block;
  const uint32_t pick = c >= 0 ? static_cast<uint32_t>(c) : ChannelOf(b.channel);
  // BedValue depends on X / 8 + Y / 8 + sheet modulo 256 alone: the bed
  // position (8 phase, 0) on the flatbed stands for every position of that phase.
  uint8_t rgb[3];
  // X = phase * 8 with Y 0 and sheet 0 gives the pattern sum `phase`, which BedValue depends on
  // alone.
  for (int k = 0; k < 3; ++k) rgb[k] = BedValue(uint32_t{phase} * 8, 0, k, 0);
  uint8_t v = pick < 3 ? rgb[pick] : Luminance(rgb[0], rgb[1], rgb[2]);
  // The overall levels pair applies to every sample; channel c also gets the pair levels[2 + 2c]
  // and levels[3 + 2c], so blue (c = 2) uses levels[6] and levels[7].
  v = ApplyLevels(v, b.levels[0], b.levels[1]);
  if (c >= 0) v = ApplyLevels(v, b.levels[2 + 2 * c], b.levels[3 + 2 * c]);
  // Line art keeps the 8-bit value, before gamma, to compare against the threshold.
  if (lineArt_) return v;
  uint32_t value = v;
  int bits = 8;
  if (gamma_.present()) {
    size_t t = 0;
    // A single table serves every channel. With three tables, luminance (pick 3) uses table 0.
    if (gamma_.tables.size() == 3 && pick < 3) t = pick;
    // The 8-bit value is spread over the table's input range: with 12 input bits, 255 looks up
    // entry 255 << 4 = 4080.
    value = gamma_.tables[t][static_cast<size_t>(v) << (gamma_.inputBits - 8)];
    bits = gamma_.outputBits;
  }
  return ScaleBits(value, bits, b.bitsPerSample);
}

void LineRenderer::RenderBed(uint32_t rowPhase, uint32_t ditherRow, uint8_t* out) const {
  const ScanWindowBlock& b = w_.block;
  const uint8_t* column = columnPhase_.data();
  if (lineArt_) {
    memset(out, 0, w_.lineBytes);
    const uint8_t* grey = grey_.data();
    for (uint32_t i = 0; i < w_.pixels; ++i) {
      const int threshold = halftone_ ? DitherThreshold(i, ditherRow) : static_cast<int>(b.threshold);
      // A pixel's bit is set (white) when its grey value reaches the threshold; bits are packed
      // most significant first.
      if (grey[(column[i] + rowPhase) & 0xFFu] >= threshold) out[i / 8] |= static_cast<uint8_t>(0x80u >> (i % 8));
    }
    return;
  }
  uint8_t* p = out;
  // Samples wider than 8 bits are written low byte first.
  if (b.bitsPerSample > 8) {
    for (uint32_t i = 0; i < w_.pixels; ++i)
      for (int c = 0; c < channels_; ++c) {
        const uint16_t v = samples_[c][(column[i] + rowPhase) & 0xFFu];
        *p++ = static_cast<uint8_t>(v);
        *p++ = static_cast<uint8_t>(v >> 8);
      }
    return;
  }
  if (channels_ == 3) {
    const uint16_t *r = samples_[0].data(), *g = samples_[1].data(), *bl = samples_[2].data();
    for (uint32_t i = 0; i < w_.pixels; ++i) {
      const uint32_t phase = (column[i] + rowPhase) & 0xFFu;
      *p++ = static_cast<uint8_t>(r[phase]);
      *p++ = static_cast<uint8_t>(g[phase]);
      *p++ = static_cast<uint8_t>(bl[phase]);
    }
    return;
  }
  const uint16_t* grey = samples_[0].data();
  for (uint32_t i = 0; i < w_.pixels; ++i) *p++ = static_cast<uint8_t>(grey[(column[i] + rowPhase) & 0xFFu]);
}

bool LineRenderer::RenderFile(uint32_t j, uint8_t* out) {
  // The file's data as stored: the data source sends neither levels nor a
  // gamma block for a scan from its own file.
  const ScanWindowBlock& b = w_.block;
  // The bed row that output line j samples, for every pixel of the line.
  const uint32_t y = BedPosition(b.top, j, b.yResolution, w_.optical);
  const uint32_t select = ChannelOf(b.channel);
  memset(out, 0, w_.lineBytes);
  const int bits = file_->bits();
  uint32_t px[3] = {0, 0, 0};
  auto value = [&](int c) {
    if (file_->channels() == 1) return px[0];
    const uint32_t pick = c >= 0 ? static_cast<uint32_t>(c) : select;
    // Luminance weights 299, 587 and 114 per thousand, so grey stays within the file's own sample
    // range.
    return pick < 3 ? px[pick] : (299u * px[0] + 587u * px[1] + 114u * px[2]) / 1000u;
  };
  uint8_t* p = out;
  for (uint32_t i = 0; i < w_.pixels; ++i) {
    if (!file_->Pixel(BedPosition(b.left, i, b.xResolution, w_.optical), y, w_.optical, px)) return false;
    if (lineArt_) {
      bool white;
      // A 1-bit file is copied as is: any set bit is white, with no threshold or dither.
      if (bits == 1) {
        white = value(-1) != 0;
      } else {
        // Scaled to 8 bits first, so the threshold has the same meaning as for the bed.
        const uint32_t grey = ScaleBits(value(-1), bits, 8);
        white = static_cast<int>(grey) >= (halftone_ ? DitherThreshold(i, j) : static_cast<int>(b.threshold));
      }
      if (white) out[i / 8] |= static_cast<uint8_t>(0x80u >> (i % 8));
      continue;
    }
    for (int c = 0; c < channels_; ++c) {
      const uint32_t v = ScaleBits(value(channels_ == 3 ? c : -1), bits, b.bitsPerSample);
      *p++ = static_cast<uint8_t>(v);
      if (b.bitsPerSample > 8) *p++ = static_cast<uint8_t>(v >> 8);
    }
  }
  return true;
}

const uint8_t* LineRenderer::Line(uint32_t j, uint32_t sheet) {
  // File lines are never cached; each call renders into the scratch line again.
  if (file_) return RenderFile(j, scratch_.data()) ? scratch_.data() : nullptr;
  const ScanWindowBlock& b = w_.block;
  // Adding the sheet number shifts the pattern, so each feeder sheet gives a different image.
  const uint32_t rowPhase = (BedPosition(b.top, j, b.yResolution, w_.optical) / 8 + sheet) & 0xFFu;
  const uint32_t ditherRow = halftone_ ? (j & 3u) : 0;
  if (slots_ == 0) {
    RenderBed(rowPhase, ditherRow, scratch_.data());
    return scratch_.data();
  }
  // For halftone, row phase 10 and line j = 7 use slot 10 * 4 + 3 = 43.
  const uint32_t slot = rowPhase * (halftone_ ? 4 : 1) + ditherRow;
  // Allocated once, on the first bed line, at slots_ * lineBytes bytes, at most 16 MiB.
  if (!cache_) cache_.reset(new uint8_t[size_t{slots_} * w_.lineBytes]);
  uint8_t* line = cache_.get() + size_t{slot} * w_.lineBytes;
  if (!cached_[slot]) {
    RenderBed(rowPhase, ditherRow, line);
    cached_[slot] = true;
  }
  return line;
}

}  // namespace simscanner
