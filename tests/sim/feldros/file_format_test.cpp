// FELDROS.DLL writes real BMP and TIFF files through the caller's handle:
// read back byte by byte here, and by ImageMagick and libtiff where installed.
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sim_files.h"
#include "feldros.h"
#include "winhost_test.h"

namespace {

// Reads 4 bytes at `at` in host byte order, which matches the little-endian BMP and "II" TIFF
// fields on a little-endian host. There is no bounds check, so callers check the size first.
uint32_t U32(const std::string& s, size_t at) {
  uint32_t v;
  memcpy(&v, s.data() + at, 4);
  return v;
}
uint16_t U16(const std::string& s, size_t at) {
  uint16_t v;
  memcpy(&v, s.data() + at, 2);
  return v;
}

// Output of a command, "" when it cannot run.
std::string RunTool(const std::string& command) { return RunCommand(command + " 2>/dev/null").out; }
// Tools are looked up at fixed paths; a check that needs an absent tool is skipped.
bool Have(const char* tool) { return access(tool, X_OK) == 0; }

// One strip for the STRIP op: where it goes in the image (x, y), the row stride of its own bytes,
// and the bytes themselves.
struct Strip {
  uint32_t x, y, bytesPerRow;
  std::vector<uint8_t> bytes;
};

class FeldrosTest : public WinhostTest {
 protected:
  // Copies the built library into the simulated Windows directory and resolves FileFormat from it.
  // Every test therefore goes through the library's export.
  void SetUp() override {
    WinhostTest::SetUp();
    InstallFile(BuildOut() + "/feldros.so", "C:\\WINDOWS\\FELDROS.DLL");
    library_ = LoadLibraryA("C:\\WINDOWS\\FELDROS.DLL");
    ASSERT_NE(library_, nullptr) << GetLastError();
    fileFormat_ = reinterpret_cast<PFN_FileFormat>(reinterpret_cast<void*>(GetProcAddress(library_, "FileFormat")));
    ASSERT_NE(fileFormat_, nullptr);
  }
  void TearDown() override {
    if (library_) FreeLibrary(library_);
    WinhostTest::TearDown();
  }

  // The fixed path and the 300 by 150 dpi set here are what the header checks below expect.
  static FeldrosBegin Record(uint16_t type, uint32_t w, uint32_t h, int16_t pt, uint16_t bpp, uint16_t bps) {
    FeldrosBegin r{};
    snprintf(r.path, sizeof r.path, "C:\\WINDOWS\\OUT");
    r.fileType = type;
    r.width = w;
    r.length = h;
    r.pixelType = pt;
    r.bitsPerPixel = bpp;
    r.bitsPerSample = bps;
    r.xResolution = 300;
    r.yResolution = 150;
    return r;
  }

  // The whole save as the scan run does it; results of the three ops in `results`.
  std::string Save(FeldrosBegin record, const std::vector<Strip>& strips, const std::vector<uint8_t>& palette = {},
                   std::array<int32_t, 3>* results = nullptr) {
    OFSTRUCT of{};
    // Creates the output file through the host's OpenFile. The same path is read back after the
    // handle is closed.
    HFILE file = OpenFile(path_, &of, OF_CREATE | OF_READWRITE);
    EXPECT_NE(file, HFILE_ERROR);
    HGLOBAL pal = nullptr;
    // The palette is copied into movable global memory and passed as a token, one entry per 4
    // bytes; 1024 bytes give 256 entries.
    if (!palette.empty()) {
      pal = GlobalAlloc(GMEM_MOVEABLE, palette.size());
      memcpy(GlobalLock(pal), palette.data(), palette.size());
      GlobalUnlock(pal);
      record.palette = WhToken_FromPointer(pal);
      record.paletteCount = static_cast<uint16_t>(palette.size() / 4);
    }
    std::array<int32_t, 3> r{};
    r[0] = fileFormat_(FELDROS_OP_BEGIN, file, &record);
    // Keeps the last non-zero strip answer, so one failing strip among several still shows as a
    // failure.
    r[1] = 0;
    for (const Strip& s : strips) {
      // The size is the strip's whole byte count. The orientation comes from the record, so every
      // strip carries the same value.
      FeldrosStrip p{s.x,
                     s.y,
                     static_cast<uint32_t>(s.bytes.size()),
                     s.bytesPerRow,
                     record.orientation,
                     WhToken_FromPointer(s.bytes.data())};
      if (const int32_t got = fileFormat_(FELDROS_OP_STRIP, file, &p)) r[1] = got;
    }
    uint32_t zero = 0;
    r[2] = fileFormat_(FELDROS_OP_FINISH, file, &zero);
    // Closed before ReadWinFile reads the file back.
    _lclose(file);
    if (pal) GlobalFree(pal);
    // Without a results array, every op must answer 0. With one, the caller judges the answers.
    if (results)
      *results = r;
    else
      for (int32_t v : r) EXPECT_EQ(v, 0);
    return ReadWinFile(path_);
  }
  // The host path of the output file, for the external tools.
  std::string Linux() const { return MapPath(path_); }

  HMODULE library_ = nullptr;
  PFN_FileFormat fileFormat_ = nullptr;
  const char* path_ = "C:\\WINDOWS\\OUT.IMG";
};

// An image as rows, with a pixel function to fill them.
std::vector<uint8_t> Rows(uint32_t rowBytes, uint32_t rows,
                          const std::function<uint8_t(uint32_t x, uint32_t y)>& byte) {
  // Rows are laid one after another with no padding, rowBytes each. byte(x, y) gives column x of
  // row y.
  std::vector<uint8_t> out;
  for (uint32_t y = 0; y < rows; ++y)
    for (uint32_t x = 0; x < rowBytes; ++x) out.push_back(byte(x, y));
  return out;
}

// BMP: (blue, green, red) of pixel (x, y) in a 24-bit file, or the index in a palette file.
uint32_t BmpPixel(const std::string& f, uint32_t x, uint32_t y) {
  // Header fields: pixel data offset at 10, width at 18, height at 22, bit count at 28.
  const uint32_t w = U32(f, 18), h = U32(f, 22), bits = U16(f, 28), off = U32(f, 10);
  // Rows are padded to 4 bytes. For example, 5 pixels at 24 bits give (120+31)/32*4 = 16 bytes.
  const uint32_t stride = (w * bits + 31) / 32 * 4;
  // BMP stores rows bottom-up, so image row y is file row h-1-y. With h = 3, row 0 is the last row
  // stored.
  const size_t row = off + size_t{h - 1 - y} * stride;
  switch (bits) {
    case 24:
      return static_cast<uint8_t>(f[row + x * 3]) | static_cast<uint8_t>(f[row + x * 3 + 1]) << 8 |
             static_cast<uint8_t>(f[row + x * 3 + 2]) << 16;
    case 8: return static_cast<uint8_t>(f[row + x]);
    // In 4-bit files the even pixel is in the high nibble.
    case 4: return (static_cast<uint8_t>(f[row + x / 2]) >> (x % 2 ? 0 : 4)) & 15;
    // Any other depth is read as 1 bit per pixel, most significant bit first.
    default: return (static_cast<uint8_t>(f[row + x / 8]) >> (7 - x % 8)) & 1;
  }
}

TEST_F(FeldrosTest, BmpFilesInEveryDepth) {
  // Each case gives the pixel type, the input bits per pixel and per sample, the size, the input
  // row bytes, the bit count and palette size the header must show, the input filler, and the file
  // value expected per pixel.
  struct Case {
    const char* what;
    int16_t pt;
    uint16_t bpp, bps;
    uint32_t w, h, rowBytes;
    uint16_t outBits;
    uint32_t colours;
    std::function<uint8_t(uint32_t, uint32_t)> byte;
    std::function<uint32_t(const std::vector<uint8_t>&, uint32_t x, uint32_t y)> expect;  // file pixel
  };
  // The input is R, G, B. The result puts B lowest and R highest, the same packing BmpPixel reads,
  // so the comparison checks the channel swap.
  auto rgbAt = [](const std::vector<uint8_t>& rows, uint32_t rb, uint32_t x, uint32_t y) {
    const uint8_t* p = &rows[y * rb + x * 3];
    return uint32_t{p[2]} | uint32_t{p[1]} << 8 | uint32_t{p[0]} << 16;  // file order is B, G, R
  };
  const Case cases[] = {
      {"rgb 24", FELDROS_PT_RGB, 24, 8, 5, 3, 15, 24, 0, [](uint32_t x, uint32_t y) { return uint8_t(x * 16 + y); },
       [&](const std::vector<uint8_t>& r, uint32_t x, uint32_t y) { return rgbAt(r, 15, x, y); }},
      {"grey 8", FELDROS_PT_GRAY, 8, 8, 7, 2, 7, 8, 256, [](uint32_t x, uint32_t y) { return uint8_t(x * 30 + y); },
       [](const std::vector<uint8_t>& r, uint32_t x, uint32_t y) { return uint32_t{r[y * 7 + x]}; }},
      {"black and white", FELDROS_PT_BW, 1, 1, 10, 3, 2, 1, 2,
       [](uint32_t x, uint32_t y) { return uint8_t(0xA5 ^ (x + y)); },
       [](const std::vector<uint8_t>& r, uint32_t x, uint32_t y) {
         // The file must keep the input bits unchanged. Each 10-pixel input row is 2 bytes, while
         // the file pads the row to 4.
         return uint32_t{(r[y * 2 + x / 8] >> (7 - x % 8)) & 1u};
       }},
      {"16 greys", FELDROS_PT_GRAY, 4, 4, 6, 2, 3, 4, 16, [](uint32_t x, uint32_t y) { return uint8_t(x * 0x37 + y); },
       [](const std::vector<uint8_t>& r, uint32_t x, uint32_t y) {
         return uint32_t{(r[y * 3 + x / 2] >> (x % 2 ? 0 : 4)) & 15u};
       }},
      {"12-bit grey narrowed", FELDROS_PT_GRAY, 16, 12, 3, 2, 6, 8, 256,
       [](uint32_t x, uint32_t y) { return uint8_t(x % 2 ? (x + y) & 15 : 0x12 * x); },
       [](const std::vector<uint8_t>& r, uint32_t x, uint32_t y) {
         // 12-bit samples are little-endian pairs, narrowed by dropping the low 4 bits. In row 0,
         // pixel 1 has bytes 0x24 and 0x03, so the sample is 0x324 and the file holds 0x32.
         return uint32_t(r[y * 6 + x * 2] | r[y * 6 + x * 2 + 1] << 8) >> 4;
       }},
      {"4-4-4 colour widened", FELDROS_PT_RGB, 12, 4, 2, 2, 3, 24, 0,
       [](uint32_t x, uint32_t y) { return uint8_t(0x1F + x * 0x31 + y); },
       [](const std::vector<uint8_t>& r, uint32_t, uint32_t y) {
         // Each 4-bit channel is widened by multiplying by 17, so 0xF becomes 255. In row 0 the
         // bytes 0x1F and 0x50 give R 17, G 255, B 85.
         const uint8_t* p = &r[y * 3];  // pixel 0: R = p0 high, G = p0 low, B = p1 high
         return uint32_t(p[1] >> 4) * 17 | uint32_t(p[0] & 15) * 17 << 8 | uint32_t(p[0] >> 4) * 17 << 16;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> rows = Rows(c.rowBytes, c.h, c.byte);
    // The whole image goes as one strip at (0, 0).
    const std::string f = Save(Record(FELDROS_TYPE_BMP, c.w, c.h, c.pt, c.bpp, c.bps), {{0, 0, c.rowBytes, rows}});
    ASSERT_GE(f.size(), 54u);
    EXPECT_EQ(f.substr(0, 2), "BM");
    EXPECT_EQ(U32(f, 2), f.size());
    // Pixel data follow the 14-byte file header, the 40-byte info header and 4 bytes per palette
    // entry; 256 greys give 54 + 1024.
    EXPECT_EQ(U32(f, 10), 54 + 4 * c.colours);
    EXPECT_EQ(U32(f, 14), 40u);
    EXPECT_EQ(U32(f, 18), c.w);
    EXPECT_EQ(U32(f, 22), c.h);
    EXPECT_EQ(U16(f, 28), c.outBits);
    // 300 dpi is 300 / 0.0254 = 11811 pixels per metre, rounded down; 150 dpi likewise gives 5905.
    EXPECT_EQ(U32(f, 38), 11811u) << "300 dpi";
    EXPECT_EQ(U32(f, 42), 5905u) << "150 dpi";
    EXPECT_EQ(U32(f, 46), c.colours);
    for (uint32_t y = 0; y < c.h; ++y)
      for (uint32_t x = 0; x < (c.bpp == 12 ? 1 : c.w); ++x) {
        EXPECT_EQ(BmpPixel(f, x, y), c.expect(rows, x, y)) << x << "," << y;
      }
    if (Have("/usr/bin/identify")) {
      // identify prints the format, width and height. Only the first three letters of the format
      // are checked.
      const std::string seen = RunTool("/usr/bin/identify -format '%m %w %h' '" + Linux() + "'");
      EXPECT_EQ(seen.substr(0, 3), "BMP") << seen;
      EXPECT_EQ(seen.substr(seen.find(' ') + 1), std::to_string(c.w) + " " + std::to_string(c.h));
    }
  }
}

TEST_F(FeldrosTest, PaletteImagesCarryTheirPalette) {
  std::vector<uint8_t> palette;
  // Entry i is the 4 bytes (i, 255-i, i/2, 0). The BMP must hold all 1024 bytes unchanged right
  // after the 54-byte header.
  for (int i = 0; i < 256; ++i) palette.insert(palette.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0});
  const std::vector<uint8_t> rows = {0, 1, 2, 255};
  const std::string bmp = Save(Record(FELDROS_TYPE_BMP, 4, 1, FELDROS_PT_PALETTE, 8, 8), {{0, 0, 4, rows}}, palette);
  EXPECT_EQ(bmp.substr(54, 1024), std::string(palette.begin(), palette.end()));
  EXPECT_EQ(BmpPixel(bmp, 3, 0), 255u);
  // Palette index 2 is blue 2, green 253, red 1.
  if (Have("/usr/bin/identify")) {
    EXPECT_EQ(RunTool("/usr/bin/identify -format '%[pixel:p{2,0}]' '" + Linux() + "'"), "srgb(1,253,2)");
  }

  // Same path as before, so the tools now read the TIFF.
  const std::string tif = Save(Record(FELDROS_TYPE_TIFF, 4, 1, FELDROS_PT_PALETTE, 8, 8), {{0, 0, 4, rows}}, palette);
  if (Have("/usr/bin/tiffinfo")) {
    const std::string info = RunTool("/usr/bin/tiffinfo '" + Linux() + "'");
    EXPECT_NE(info.find("Photometric Interpretation: palette color"), std::string::npos) << info;
  }
  if (Have("/usr/bin/identify")) {
    EXPECT_EQ(RunTool("/usr/bin/identify -format '%[pixel:p{2,0}]' '" + Linux() + "'"), "srgb(1,253,2)");
  }
}

TEST_F(FeldrosTest, TiffFilesInEveryLayout) {
  struct Case {
    const char* what;
    int16_t pt;
    uint16_t bpp, bps;
    uint32_t w, h, rowBytes;
    const char* photometric;
    const char* bitsPerSample;
    const char* pixel;  // ImageMagick's reading of pixel (1, 1)
  };
  const Case cases[] = {
      {"rgb", FELDROS_PT_RGB, 24, 8, 5, 3, 15, "RGB color", "Bits/Sample: 8", "srgb(19,20,21)"},
      {"grey", FELDROS_PT_GRAY, 8, 8, 5, 3, 5, "min-is-black", "Bits/Sample: 8", "gray(17)"},
      {"black and white", FELDROS_PT_BW, 1, 1, 16, 3, 2, "min-is-black", "Bits/Sample: 1", nullptr},
      {"12-bit grey", FELDROS_PT_GRAY, 16, 12, 3, 2, 6, "min-is-black", "Bits/Sample: 16", nullptr},
      {"cmyk", FELDROS_PT_CMYK, 32, 8, 2, 2, 8, "separated", "Bits/Sample: 8", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each byte is x + 16*y. Grey pixel (1, 1) is therefore 17, and RGB pixel (1, 1) is bytes 19,
    // 20 and 21 of row 1.
    const std::vector<uint8_t> rows = Rows(c.rowBytes, c.h, [](uint32_t x, uint32_t y) { return uint8_t(x + 16 * y); });
    const std::string f = Save(Record(FELDROS_TYPE_TIFF, c.w, c.h, c.pt, c.bpp, c.bps), {{0, 0, c.rowBytes, rows}});
    ASSERT_GE(f.size(), 8u + rows.size());
    // The little-endian TIFF signature. Pixel data must start right after the 8-byte header.
    EXPECT_EQ(f.substr(0, 4), std::string("II*\0", 4));
    if (c.bpp != 16) {
      EXPECT_EQ(f.substr(8, rows.size()), std::string(rows.begin(), rows.end()));
    } else  // 12-bit samples are widened to the full 16-bit range
      EXPECT_EQ(U16(f, 8 + 2), (uint32_t(rows[3] << 8 | rows[2]) & 0xFFF) * 65535 / 4095);
    // The directory: entry count, then sorted tags; check width and length.
    const uint32_t ifd = U32(f, 4);
    const uint16_t n = U16(f, ifd);
    uint16_t last = 0;
    // Entries are 12 bytes each, after the 2-byte count. Tags must strictly ascend, and for tags
    // 256 and 257 the value word is at byte 8 of the entry.
    for (uint16_t i = 0; i < n; ++i) {
      const uint16_t tag = U16(f, ifd + 2 + 12u * i);
      EXPECT_GT(tag, last);
      last = tag;
      if (tag == 256) {
        EXPECT_EQ(U32(f, ifd + 2 + 12u * i + 8), c.w);
      }
      if (tag == 257) {
        EXPECT_EQ(U32(f, ifd + 2 + 12u * i + 8), c.h);
      }
    }
    if (Have("/usr/bin/tiffinfo")) {
      const std::string info = RunTool("/usr/bin/tiffinfo '" + Linux() + "'");
      // tiffinfo must show the size, the case's photometric and bits-per-sample text, and the dpi
      // from Record.
      EXPECT_NE(info.find("Image Width: " + std::to_string(c.w) + " Image Length: " + std::to_string(c.h)),
                std::string::npos)
          << info;
      EXPECT_NE(info.find(c.photometric), std::string::npos) << info;
      EXPECT_NE(info.find(c.bitsPerSample), std::string::npos) << info;
      EXPECT_NE(info.find("Resolution: 300, 150 pixels/inch"), std::string::npos) << info;
    }
    if (c.pixel && Have("/usr/bin/identify")) {
      EXPECT_EQ(RunTool("/usr/bin/identify -format '%[pixel:p{1,1}]' '" + Linux() + "'"), c.pixel);
    }
  }
}

TEST_F(FeldrosTest, StripsArePlacedWhereTheySay) {
  // Row strips arriving bottom strip first, as a half-turn delivers them.
  const std::string rows = Save(Record(FELDROS_TYPE_TIFF, 3, 4, FELDROS_PT_GRAY, 8, 8),
                                {{0, 2, 3, {7, 8, 9, 10, 11, 12}}, {0, 0, 3, {1, 2, 3, 4, 5, 6}}});
  EXPECT_EQ(rows.substr(8, 12), std::string("\1\2\3\4\5\6\7\x08\x09\x0a\x0b\x0c", 12));
  // Column tiles of a quarter turn: two columns each, placed right to left.
  const std::string cols =
      Save(Record(FELDROS_TYPE_TIFF, 4, 2, FELDROS_PT_GRAY, 8, 8), {{2, 0, 2, {3, 4, 7, 8}}, {0, 0, 2, {1, 2, 5, 6}}});
  // Each tile is two rows of 2 bytes. Placed at x = 2 and then x = 0, the two image rows read 1 2
  // 3 4 and 5 6 7 8.
  EXPECT_EQ(cols.substr(8, 8), std::string("\1\2\3\4\5\6\7\x08", 8));
  // One-bit tiles that start inside a byte; the padding past the image is dropped.
  const std::string bits = Save(Record(FELDROS_TYPE_TIFF, 12, 1, FELDROS_PT_BW, 1, 1),
                                {{0, 0, 1, {0xF0}}, {4, 0, 1, {0xAA}}, {8, 0, 1, {0xFF}}});
  // 0xF0 sets bits 0-7. 0xAA at x = 4 overwrites bits 4-11, and 0xFF at x = 8 overwrites bits
  // 8-15, of which only 8-11 lie inside the 12-pixel row. This leaves 0xFA, then 0xF0.
  EXPECT_EQ(static_cast<uint8_t>(bits[8]), 0xFA);
  EXPECT_EQ(static_cast<uint8_t>(bits[9]), 0xF0)
      << "the last tile covers the padding of the one before; bits past the image stay 0";
}

TEST_F(FeldrosTest, OtherTypesKeepRecordAndCanvas) {
  for (uint16_t type : {FELDROS_TYPE_PCX, FELDROS_TYPE_PSD, FELDROS_TYPE_TGA, FELDROS_TYPE_JPEG}) {
    FeldrosBegin r = Record(type, 2, 2, FELDROS_PT_GRAY, 8, 8);
    r.jpegQuality = type == FELDROS_TYPE_JPEG ? 4 : 0;
    const std::string f = Save(r, {{0, 0, 2, {1, 2, 3, 4}}});
    // The file is the 8-byte marker, 172 bytes of record fields (type at offset 128, quality at
    // 158), then the 4 raw pixel bytes.
    ASSERT_EQ(f.size(), 8u + 172u + 4u);
    EXPECT_EQ(f.substr(0, 8), std::string("FELDRAW\0", 8));
    EXPECT_EQ(U16(f, 8 + 128), type);
    EXPECT_EQ(U16(f, 8 + 158), r.jpegQuality);
    EXPECT_EQ(f.substr(180), std::string("\1\2\3\4", 4));
  }
}

TEST_F(FeldrosTest, FailuresAreReportedAndNothingIsWritten) {
  struct Case {
    const char* what;
    const char* key;
    const char* value;
    FeldrosBegin record;
    std::vector<Strip> strips;
    std::array<int32_t, 3> results;  // zero or non-zero per op
  };
  const FeldrosBegin grey = Record(FELDROS_TYPE_BMP, 2, 2, FELDROS_PT_GRAY, 8, 8);
  const Strip top{0, 0, 2, {1, 2}}, bottom{0, 1, 2, {3, 4}};
  // Each case clears the sim section and may set one fault key. In the cases where begin fails and
  // strips are given, strip and finish also answer non-zero. With no strips, r[1] stays 0.
  const Case cases[] = {
      {"op 1 fault", "op1_fail", "1", grey, {top}, {1, 1, 1}},
      {"second strip fault", "op2_fail", "2", grey, {top, bottom}, {0, 1, 0}},
      {"op 3 fault", "op3_fail", "1", grey, {top}, {0, 0, 1}},
      {"strip below the image", nullptr, nullptr, grey, {{0, 2, 2, {1, 2}}}, {0, 1, 0}},
      {"strip right of the image", nullptr, nullptr, grey, {{2, 0, 2, {1, 2}}}, {0, 1, 0}},
      {"zero width", nullptr, nullptr, Record(FELDROS_TYPE_BMP, 0, 2, FELDROS_PT_GRAY, 8, 8), {top}, {1, 1, 1}},
      {"cmyk bmp", nullptr, nullptr, Record(FELDROS_TYPE_BMP, 2, 2, FELDROS_PT_CMYK, 32, 8), {}, {1, 0, 1}},
      {"palette without palette",
       nullptr,
       nullptr,
       Record(FELDROS_TYPE_TIFF, 2, 2, FELDROS_PT_PALETTE, 8, 8),
       {},
       {1, 0, 1}},
      {"unknown type", nullptr, nullptr, Record(9, 2, 2, FELDROS_PT_GRAY, 8, 8), {}, {1, 0, 1}},
      {"too large", nullptr, nullptr, Record(FELDROS_TYPE_TIFF, 100000, 100000, FELDROS_PT_RGB, 24, 8), {}, {1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    simsupport::ClearSimSection("feldros");
    if (c.key) {
      ASSERT_TRUE(simsupport::WriteSimKey("feldros", c.key, c.value));
    }
    std::array<int32_t, 3> r{};
    const std::string f = Save(c.record, c.strips, {}, &r);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r[i] != 0, c.results[i] != 0) << "op " << i + 1;
    // A failing finish must leave the file empty.
    if (c.results[2]) {
      EXPECT_TRUE(f.empty());
    }
  }
  OFSTRUCT of{};
  HFILE file = OpenFile(path_, &of, OF_CREATE | OF_READWRITE);
  // Runs after the loop, whose last case failed begin. So an unknown op (7), a null begin record
  // and a finish with nothing begun must all answer non-zero.
  EXPECT_NE(fileFormat_(7, file, nullptr), 0);
  EXPECT_NE(fileFormat_(FELDROS_OP_BEGIN, file, nullptr), 0);
  EXPECT_NE(fileFormat_(FELDROS_OP_FINISH, file, nullptr), 0) << "not begun";
  _lclose(file);
}

TEST_F(FeldrosTest, EveryCallIsLogged) {
  FeldrosBegin r = Record(FELDROS_TYPE_JPEG, 2, 1, FELDROS_PT_GRAY, 8, 8);
  r.jpegQuality = 3;
  r.orientation = 2;
  Save(r, {{0, 0, 2, {9, 9}}});
  // One line per op, each carrying the op's arguments and its result.
  std::vector<std::string> lines = simsupport::ReadLog("feldros.log");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("begin file="), std::string::npos);
  EXPECT_NE(lines[0].find("type=5 w=2 h=1 pt=1 bpp=8 bps=8 dpi=300,150 q=3 pal=0 orient=2 result=0"), std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find("x=0 y=0 bytes=2 bpr=2 orient=2 result=0"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("finish file="), std::string::npos);
  // 182 is 8 + 172 + 2 pixel bytes for the 2-by-1 image.
  EXPECT_NE(lines[2].find("bytes=182 result=0"), std::string::npos) << lines[2];
}

}  // namespace
