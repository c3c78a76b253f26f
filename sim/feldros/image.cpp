/*
 * Holds one image as a packed, row-major canvas and writes it out as a BMP, a TIFF or a raw dump.
 * Begin checks the record, sizes the canvas and must run first, because Place, Pixel8, Sample and
 * Encode all index canvas_ through rowBytes_ and record_. Place copies strips of rows into the
 * canvas at any bit offset. Encode then picks a writer by the record's file type. The BMP and TIFF
 * writers copy native layouts straight from the canvas and go through Pixel8 and Sample when
 * samples must be widened or narrowed.
 */
#include "image.h"

#include <cstring>

namespace feldros {
namespace {

// Cap on the canvas of 512 MiB; Begin refuses any image whose packed rows would exceed it, which
// bounds the allocation.
constexpr uint64_t kMaxCanvas = 512ull << 20;

// Depths whose canvas rows EncodeBmp copies byte for byte, as palette or grey indices.
bool IsNative(int bpp) { return bpp == 1 || bpp == 4 || bpp == 8; }

// What BMP (0) and TIFF (1) can hold; the other types keep any layout.
bool Supported(int type, int pixelType, int bpp) {
  // Begin calls this only for BMP and TIFF, so later types are never checked; CMYK passes only for
  // TIFF at 32 bits.
  switch (pixelType) {
    case FELDROS_PT_BW: return bpp == 1;
    case FELDROS_PT_GRAY: return bpp == 4 || bpp == 8 || bpp == 16;
    case FELDROS_PT_PALETTE: return IsNative(bpp);
    case FELDROS_PT_RGB: return bpp == 12 || bpp == 24 || bpp == 48;
    case FELDROS_PT_CMYK: return type == FELDROS_TYPE_TIFF && bpp == 32;
    default: return false;
  }
}

// Little-endian writers: Put16 appends the low two bytes of v, so anything above 0xFFFF is
// dropped, and Put32 appends four bytes.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// Overwrites four bytes already present in out at offset at, little-endian; it patches a header
// field once its value is known, so at + 4 must not exceed the size.
void Set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

bool Image::Begin(const FeldrosBegin& r, const std::vector<Rgb>& palette, std::string& why) {
  const int bpp = r.bitsPerPixel;
  // Every type past JPEG is refused.
  if (r.fileType > FELDROS_TYPE_JPEG) {
    why = "file type " + std::to_string(r.fileType);
    return false;
  }
  // Zero width, length or depth, or a depth above 64 bits, describes no image; every member is
  // still untouched at this point, so a failed Begin keeps the previous image.
  if (r.width == 0 || r.length == 0 || bpp == 0 || bpp > 64) {
    why = "image size";
    return false;
  }
  // Bytes per packed row, rounded up to a whole byte: width 10 at 4 bpp is 40 bits, so (40 + 7) /
  // 8 = 5 bytes; width 3 at 1 bpp is (3 + 7) / 8 = 1 byte.
  const uint64_t rowBytes = (uint64_t{r.width} * static_cast<uint64_t>(bpp) + 7) / 8;
  if (rowBytes * r.length > kMaxCanvas) {
    why = "image too large";
    return false;
  }
  // Only BMP and TIFF need a known layout and a palette; later types keep whatever layout the
  // record gives.
  if (r.fileType <= FELDROS_TYPE_TIFF) {
    if (!Supported(r.fileType, r.pixelType, bpp)) {
      why = "pixel type " + std::to_string(r.pixelType) + " with " + std::to_string(bpp) + " bits";
      return false;
    }
    // A palette image must carry colours to write; other pixel types may still bring a palette,
    // which EncodeBmp uses when its size matches the table.
    if (r.pixelType == FELDROS_PT_PALETTE && palette.empty()) {
      why = "palette image without a palette";
      return false;
    }
  }
  record_ = r;
  palette_ = palette;
  // The cast cannot lose bits, because one row is never larger than the 512 MiB canvas.
  rowBytes_ = static_cast<uint32_t>(rowBytes);
  // Zero-filled, so any area that no strip covers is written as zero.
  canvas_.assign(rowBytes * r.length, 0);
  return true;
}

bool Image::Place(uint32_t x, uint32_t y, const uint8_t* data, uint32_t rows, uint32_t bytesPerRow, std::string& why) {
  const uint64_t bpp = record_.bitsPerPixel;
  // The strip must start inside a row and its rows must lie inside the image; the 64-bit sum keeps
  // y + rows from wrapping.
  if (x >= record_.width || uint64_t{y} + rows > record_.length) {
    why = "strip outside the image";
    return false;
  }
  // Bits of a row that fall inside the image; a row may carry padding beyond it.
  const uint64_t startBit = x * bpp, rowBits = uint64_t{record_.width} * bpp;
  // A strip row may be wider than what remains of the image row, so bits is clipped to the
  // remainder: width 10 at 1 bpp, x = 4, bytesPerRow = 1 gives startBit 4 and 8 bits, clipped to
  // 10 - 4 = 6.
  uint64_t bits = uint64_t{bytesPerRow} * 8;
  if (startBit + bits > rowBits) bits = rowBits - startBit;
  for (uint32_t r = 0; r < rows; ++r) {
    uint8_t* dst = &canvas_[(uint64_t{y} + r) * rowBytes_];
    // Source rows are bytesPerRow apart, so data must hold rows * bytesPerRow bytes.
    const uint8_t* src = data + uint64_t{r} * bytesPerRow;
    // A byte-aligned start and length allow a plain byte copy.
    if (startBit % 8 == 0 && bits % 8 == 0) {
      memcpy(dst + startBit / 8, src, bits / 8);
      continue;
    }
    // Otherwise bits move one by one, most significant first in both buffers, and each target bit
    // is set or cleared, so the strip overwrites what lay under it: to = 4 uses mask 0x80 >> 4 =
    // 0x08.
    for (uint64_t b = 0; b < bits; ++b) {
      const uint64_t to = startBit + b;
      const bool on = (src[b / 8] >> (7 - b % 8)) & 1;
      const uint8_t mask = static_cast<uint8_t>(0x80u >> (to % 8));
      dst[to / 8] = on ? (dst[to / 8] | mask) : (dst[to / 8] & ~mask);
    }
  }
  return true;
}

// Reads sample s of a pixel as a 16-bit little-endian value; RGB pixels have three samples, others
// one. Example: RGB at x = 2, s = 1 reads bytes (2 * 3 + 1) * 2 = 14 and 15 of row y.
uint32_t Image::Sample(uint32_t x, uint32_t y, int s) const {
  const int perPixel = record_.pixelType == FELDROS_PT_RGB ? 3 : 1;
  const uint8_t* p = &canvas_[uint64_t{y} * rowBytes_ +
                              (uint64_t{x} * static_cast<uint64_t>(perPixel) + static_cast<uint64_t>(s)) * 2];
  return uint32_t{p[0]} | uint32_t{p[1]} << 8;
}

Rgb Image::Pixel8(uint32_t x, uint32_t y) const {
  const uint8_t* row = &canvas_[uint64_t{y} * rowBytes_];
  const int bpp = record_.bitsPerPixel;
  // 16-bit samples hold values of the record's bits per sample.
  const int sampleBits = record_.bitsPerSample > 8 && record_.bitsPerSample <= 16 ? record_.bitsPerSample : 16;
  auto narrow = [&](uint32_t v) {
    // Keeps the top 8 significant bits and clamps: with 12-bit samples 4095 >> 4 = 255, and a
    // stray 4096 >> 4 = 256 is held at 255.
    return static_cast<uint8_t>((v >> (sampleBits - 8)) > 255 ? 255 : v >> (sampleBits - 8));
  };
  switch (bpp) {
    case 12: {
      // At 12 bpp two pixels share three bytes as nibbles r0 g0 b0 r1 g1 b1, high nibble first;
      // even x takes the first three nibbles.
      const uint8_t* p = row + (x / 2) * 3;
      uint8_t n[3];
      if (x % 2 == 0)
        n[0] = p[0] >> 4, n[1] = p[0] & 15, n[2] = p[1] >> 4;
      else
        n[0] = p[1] & 15, n[1] = p[2] >> 4, n[2] = p[2] & 15;
      // Multiplying by 17 maps a nibble 0..15 exactly onto 0..255, since 15 * 17 = 255.
      return {static_cast<uint8_t>(n[0] * 17), static_cast<uint8_t>(n[1] * 17), static_cast<uint8_t>(n[2] * 17)};
    }
    case 16: {
      uint8_t v = narrow(Sample(x, y, 0));
      return {v, v, v};
    }
    // 24-bit canvas bytes are read in r, g, b order.
    case 24: return {row[x * 3], row[x * 3 + 1], row[x * 3 + 2]};
    case 48: return {narrow(Sample(x, y, 0)), narrow(Sample(x, y, 1)), narrow(Sample(x, y, 2))};
    default: break;
  }
  uint32_t index;
  // The remaining depths are indices packed most significant first; at 4 bpp an even x is the high
  // nibble of its byte.
  if (bpp == 8)
    index = row[x];
  else if (bpp == 4)
    index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
  else
    index = (row[x / 8] >> (7 - x % 8)) & 1;
  // An index past the end of the palette gives black.
  if (record_.pixelType == FELDROS_PT_PALETTE) return index < palette_.size() ? palette_[index] : Rgb{0, 0, 0};
  // Grey levels are spread over 0..255: at 4 bpp index 6 gives 6 * 255 / 15 = 102.
  const uint8_t v = static_cast<uint8_t>(index * 255 / ((1u << bpp) - 1));
  return {v, v, v};
}

// file is cleared first; BMP and TIFF get their writers, and every other type gets the raw dump,
// which cannot fail.
bool Image::Encode(std::vector<uint8_t>& file, std::string& why) const {
  file.clear();
  switch (record_.fileType) {
    case FELDROS_TYPE_BMP: return EncodeBmp(file, why);
    case FELDROS_TYPE_TIFF: return EncodeTiff(file, why);
    default: EncodeRaw(file); return true;
  }
}

// A bottom-up DIB with a file header: 1, 4 and 8 bits as they are with their
// palette; deeper grey as 8-bit grey; colour as 24-bit BGR.
bool Image::EncodeBmp(std::vector<uint8_t>& file, std::string&) const {
  const int bpp = record_.bitsPerPixel;
  const bool native = IsNative(bpp);
  // Native depths keep their bits, 16-bit grey becomes 8-bit grey, and colour depths become
  // 24-bit.
  const int outBits = native ? bpp : record_.pixelType == FELDROS_PT_GRAY ? 8 : 24;
  const uint32_t w = record_.width, h = record_.length;
  // BMP rows are padded to 4 bytes: width 10 at 24 bits is 240 bits, so (240 + 31) / 32 * 4 = 32
  // bytes.
  const uint32_t stride = ((w * static_cast<uint32_t>(outBits) + 31) / 32) * 4;
  // Depths of 8 bits or less need a full table of 2^bits entries; 24-bit output has none.
  const uint32_t colours = outBits <= 8 ? 1u << outBits : 0;

  std::vector<Rgb> table;
  if (colours) {
    // The palette is used for palette images, or for others when it has exactly one entry per
    // slot; otherwise a grey ramp is built, e.g. 16 entries stepping by 17.
    const bool given = !palette_.empty() && (record_.pixelType == FELDROS_PT_PALETTE || palette_.size() == colours);
    for (uint32_t i = 0; i < colours; ++i) {
      if (given)
        table.push_back(i < palette_.size() ? palette_[i] : Rgb{0, 0, 0});
      else {
        const uint8_t v = static_cast<uint8_t>(i * 255 / (colours - 1));
        table.push_back({v, v, v});
      }
    }
  }

  // Pixel data begins after the 14-byte file header, the 40-byte info header and 4 bytes per table
  // entry; 256 colours put it at 1078.
  const uint32_t offBits = 14 + 40 + 4 * colours, imageSize = stride * h;
  // The record's resolution, taken as dots per inch, times inches per metre gives the pixels per
  // metre the header stores: 300 becomes 11811.
  const uint32_t xppm = static_cast<uint32_t>(record_.xResolution * 39.37007874015747);
  const uint32_t yppm = static_cast<uint32_t>(record_.yResolution * 39.37007874015747);
  file.reserve(offBits + imageSize);
  file.push_back('B');
  file.push_back('M');
  Put32(file, offBits + imageSize);
  Put32(file, 0);
  Put32(file, offBits);
  Put32(file, 40);
  Put32(file, w);
  // A positive height marks bottom-up rows.
  Put32(file, h);
  Put16(file, 1);
  Put16(file, static_cast<uint32_t>(outBits));
  // No compression; the colours-used and colours-important fields both take the table size.
  Put32(file, 0);
  Put32(file, imageSize);
  Put32(file, xppm);
  Put32(file, yppm);
  Put32(file, colours);
  Put32(file, colours);
  // Each table entry is blue, green, red, then a zero byte.
  for (const Rgb& c : table) {
    file.push_back(c.b);
    file.push_back(c.g);
    file.push_back(c.r);
    file.push_back(0);
  }
  // Rows go from the last canvas row to the first, as a bottom-up DIB expects.
  for (uint32_t y = h; y-- > 0;) {
    const size_t start = file.size();
    if (native) {
      // A native row is copied as it is; rowBytes_ never exceeds stride, which rounds the same bit
      // count up to 4 bytes.
      file.insert(file.end(), canvas_.begin() + static_cast<long>(uint64_t{y} * rowBytes_),
                  canvas_.begin() + static_cast<long>(uint64_t{y} * rowBytes_ + rowBytes_));
    } else {
      for (uint32_t x = 0; x < w; ++x) {
        const Rgb c = Pixel8(x, y);
        if (outBits == 8) {
          // Grey output takes the red channel; Pixel8 sets all three channels equal for grey.
          file.push_back(c.r);
        } else {
          file.push_back(c.b);
          file.push_back(c.g);
          file.push_back(c.r);
        }
      }
    }
    // Pads the row with zeros up to stride.
    file.resize(start + stride, 0);
  }
  return true;
}

// A baseline little-endian TIFF, uncompressed, one strip.
bool Image::EncodeTiff(std::vector<uint8_t>& file, std::string&) const {
  const int bpp = record_.bitsPerPixel, pt = record_.pixelType;
  const uint32_t w = record_.width, h = record_.length;
  std::vector<uint8_t> data;
  int samples = 1, bits = bpp;
  // TIFF photometric values: 1 (zero is black) for bilevel and grey, 2 for RGB, 3 for palette, 5
  // for separated CMYK.
  uint32_t photometric = 1;  // black is zero
  if (pt == FELDROS_PT_RGB) {
    samples = 3;
    photometric = 2;
    // RGB samples are 16 bits at 48 bpp and 8 otherwise; 12 bpp is widened to 8 below.
    bits = bpp == 48 ? 16 : 8;
  } else if (pt == FELDROS_PT_CMYK) {
    samples = 4;
    photometric = 5;
    bits = 8;
  } else if (pt == FELDROS_PT_PALETTE) {
    photometric = 3;
  }
  // Significant bits in stored 16-bit samples: 9 to 15 from the record, else 16, which leaves the
  // values unscaled.
  const int sampleBits = record_.bitsPerSample > 8 && record_.bitsPerSample < 16 ? record_.bitsPerSample : 16;
  auto widen = [&](uint32_t v) {
    // Scales up to the full 16-bit range and clamps: a 12-bit 4095 gives 4095 * 65535 / 4095 =
    // 65535.
    uint64_t full = uint64_t{v} * 65535 / ((1u << sampleBits) - 1);
    return static_cast<uint32_t>(full > 65535 ? 65535 : full);
  };
  if (bpp == 12) {  // 4-4-4 colour widened to 8 bits a sample
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        // Pixel8 widens each nibble by multiplying by 17.
        const Rgb c = Pixel8(x, y);
        data.insert(data.end(), {c.r, c.g, c.b});
      }
  } else if (bits == 16) {  // 16-bit samples scaled to the full range
    // Written little-endian to match the II byte order in the header.
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x)
        for (int s = 0; s < samples; ++s) Put16(data, widen(Sample(x, y, s)));
  } else {
    // Every other layout is already packed as TIFF stores it, rows starting on a byte, so the
    // canvas goes out unchanged.
    data = canvas_;
  }

  // Values are written as 16 bits for SHORT and 32 bits otherwise; a RATIONAL is its numerator and
  // denominator as two 32-bit values.
  struct Entry {
    uint16_t tag, type;
    uint32_t count;
    std::vector<uint32_t> values;  // SHORT, LONG; RATIONAL as pairs
  };
  enum : uint16_t { kShort = 3, kLong = 4, kRational = 5 };
  // Tags run in ascending order; the strip starts at offset 8, right after the header, and one
  // strip holds all h rows; resolution is the record's value over 1, in inches.
  std::vector<Entry> entries = {
      {256, kLong, 1, {w}},
      {257, kLong, 1, {h}},
      {258, kShort, static_cast<uint32_t>(samples),
       std::vector<uint32_t>(static_cast<size_t>(samples), static_cast<uint32_t>(bits))},
      {259, kShort, 1, {1}},
      {262, kShort, 1, {photometric}},
      {273, kLong, 1, {8}},
      {277, kShort, 1, {static_cast<uint32_t>(samples)}},
      {278, kLong, 1, {h}},
      {279, kLong, 1, {static_cast<uint32_t>(data.size())}},
      {282, kRational, 1, {record_.xResolution, 1}},
      {283, kRational, 1, {record_.yResolution, 1}},
      {284, kShort, 1, {1}},
      {296, kShort, 1, {2}},
  };
  // The colour map holds every red value, then every green, then every blue, 2^bits each, scaled
  // from 8 to 16 bits by 257 so that 255 becomes 65535.
  if (pt == FELDROS_PT_PALETTE) {
    const uint32_t n = 1u << bits;
    Entry map{320, kShort, 3 * n, {}};
    for (int c = 0; c < 3; ++c)
      for (uint32_t i = 0; i < n; ++i) {
        const Rgb e = i < palette_.size() ? palette_[i] : Rgb{0, 0, 0};
        map.values.push_back((c == 0 ? e.r : c == 1 ? e.g : e.b) * 257u);
      }
    entries.push_back(map);
  }
  // Ink set 1 marks the four samples as CMYK.
  if (pt == FELDROS_PT_CMYK) entries.push_back({332, kShort, 1, {1}});

  // Header: II byte order, 42, and a directory offset that is patched once the data length is
  // known.
  file = {'I', 'I', 42, 0, 0, 0, 0, 0};
  file.insert(file.end(), data.begin(), data.end());
  // The directory must start on an even offset.
  if (file.size() % 2) file.push_back(0);
  const uint32_t ifd = static_cast<uint32_t>(file.size());
  Set32(file, 4, ifd);
  // Values that do not fit the 4-byte field follow the directory.
  uint32_t extra = ifd + 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
  std::vector<uint8_t> tail;
  Put16(file, static_cast<uint32_t>(entries.size()));
  for (const Entry& e : entries) {
    Put16(file, e.tag);
    Put16(file, e.type);
    Put32(file, e.count);
    std::vector<uint8_t> bytes;
    // Values are packed first to learn whether they fit the entry's 4-byte field.
    for (uint32_t v : e.values) (e.type == kShort ? Put16(bytes, v) : Put32(bytes, v));
    // Up to 4 bytes are stored inline, left-justified and zero-padded; longer values, such as a
    // resolution's 8 bytes or three 16-bit sample sizes, get an offset into the tail.
    if (bytes.size() <= 4) {
      bytes.resize(4, 0);
      file.insert(file.end(), bytes.begin(), bytes.end());
    } else {
      Put32(file, extra + static_cast<uint32_t>(tail.size()));
      tail.insert(tail.end(), bytes.begin(), bytes.end());
      // Keeps each value in the tail on an even offset.
      if (tail.size() % 2) tail.push_back(0);
    }
  }
  // A zero next-directory offset ends the file after one image.
  Put32(file, 0);
  file.insert(file.end(), tail.begin(), tail.end());
  return true;
}

// The formats this stand-in does not encode: a marker, the begin record and the canvas.
void Image::EncodeRaw(std::vector<uint8_t>& file) const {
  // The record goes out as its in-memory bytes, so the dump follows this build's struct layout and
  // byte order.
  static const uint8_t marker[8] = {'F', 'E', 'L', 'D', 'R', 'A', 'W', 0};
  file.assign(marker, marker + 8);
  const uint8_t* r = reinterpret_cast<const uint8_t*>(&record_);
  file.insert(file.end(), r, r + sizeof record_);
  file.insert(file.end(), canvas_.begin(), canvas_.end());
}

}  // namespace feldros
