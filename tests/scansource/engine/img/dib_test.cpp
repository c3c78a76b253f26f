// Packed DIBs written as BMP files and read back: every depth, the fit into
// the scan area, headerless files, damaged files, the release of a preview
// image with the display palette, and files another reader accepts.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "cfg/uivalue_state.h"
#include "command_ids.h"
#include "dib_file.h"
#include "engine_fixture.h"
#include "window_seam.h"

namespace {

constexpr char kPath[] = "C:\\WINDOWS\\INITSCAN.DIB";
constexpr LONG k300Dpi = 11811;  // pixels per metre

void Put16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v);
  s[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& s, size_t at, uint32_t v) {
  Put16(s, at, v);
  Put16(s, at + 2, v >> 16);
}
uint32_t Get32(const std::string& s, size_t at) {
  const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])); };
  return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

size_t RowBytes(int width, int bits) { return (static_cast<size_t>(width) * bits + 31) / 32 * 4; }

// The bytes of a packed DIB: header, `colors` table entries and patterned rows.
std::string DibBytes(int bits, int width, int height, int colors, LONG ppm = k300Dpi) {
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bits);
  h.biSizeImage = static_cast<DWORD>(RowBytes(width, bits) * height);
  h.biXPelsPerMeter = h.biYPelsPerMeter = ppm;
  h.biClrUsed = static_cast<DWORD>(colors);
  std::string s(reinterpret_cast<const char*>(&h), sizeof h);
  for (int i = 0; i < colors; ++i)
    s += std::string{static_cast<char>(i), static_cast<char>(i * 3), static_cast<char>(255 - i), 0};
  for (size_t i = 0; i < h.biSizeImage; ++i) s += static_cast<char>(i * 7 + 3);
  return s;
}

// A BMP file: the file header in front of the packed DIB.
std::string FileBytes(const std::string& dib, uint32_t colors) {
  std::string s(14, '\0');
  s[0] = 'B';
  s[1] = 'M';
  Put32(s, 2, static_cast<uint32_t>(dib.size() + 14));
  Put32(s, 10, 54 + 4 * colors);
  return s + dib;
}

HGLOBAL Block(const std::string& bytes) {
  HGLOBAL h = GlobalAlloc(GHND, bytes.size());
  memcpy(GlobalLock(h), bytes.data(), bytes.size());
  GlobalUnlock(h);
  return h;
}

std::string BlockBytes(HGLOBAL h) {
  const char* p = static_cast<const char*>(GlobalLock(h));
  std::string s(p, GlobalSize(h));
  GlobalUnlock(h);
  return s;
}

class DibTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A flatbed of 8.5 x 11.7 inch.
    SetCapsU16(24, 10200);
    SetCapsU16(26, 14040);
    job_ = MakeCurrentJob();
    job_->source = SRC_REFLECTIVE;
    g_settings.prescanArea = RECT{0, 0, 0, 0};
    g_settings.previewDpi = 75;
  }
  // Loads and expects nothing to have changed.
  void ExpectRefused(const std::string& bytes, const char* what) {
    WriteWinFile(kPath, bytes);
    const RECT area = g_settings.prescanArea;
    EXPECT_EQ(Dib_Load(kPath), nullptr) << what;
    EXPECT_EQ(g_settings.previewDpi, 75) << what;
    EXPECT_TRUE(EqualRect(&area, &g_settings.prescanArea)) << what;
  }
  ScanJob* job_ = nullptr;
};

TEST_F(DibTest, EveryDepthRoundTrips) {
  const struct {
    int bits, width, height, colors;
    uint32_t offBits;
  } kDepths[] = {{1, 37, 5, 2, 62},  {4, 33, 4, 16, 118}, {8, 33, 2, 256, 1078}, {8, 10, 3, 20, 134},
                 {16, 15, 3, 0, 54}, {24, 31, 4, 0, 54},  {32, 9, 2, 0, 54}};
  for (const auto& d : kDepths) {
    SCOPED_TRACE(d.bits);
    const std::string dib = DibBytes(d.bits, d.width, d.height, d.colors);
    HGLOBAL saved = Block(dib);
    ASSERT_EQ(Dib_Save(kPath, saved), 1);
    GlobalFree(saved);
    const std::string file = ReadWinFile(kPath);
    ASSERT_EQ(file.size(), dib.size() + 14);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(Get32(file, 2), file.size());
    EXPECT_EQ(Get32(file, 6), 0u);  // both reserved words
    EXPECT_EQ(Get32(file, 10), d.offBits);
    EXPECT_EQ(file.substr(14), dib);

    HGLOBAL loaded = Dib_Load(kPath);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(BlockBytes(loaded), dib);
    EXPECT_EQ(g_settings.previewDpi, 300);
    GlobalFree(loaded);
  }
}

TEST_F(DibTest, HeaderlessFileLoadsWithRowsAfterTheColourTable) {
  const std::string dib = DibBytes(8, 12, 3, 4);
  WriteWinFile(kPath, dib);
  HGLOBAL loaded = Dib_Load(kPath);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(BlockBytes(loaded), dib);
  GlobalFree(loaded);
}

TEST_F(DibTest, PixelRowsAreReadAtTheFileHeadersOffset) {
  const std::string dib = DibBytes(24, 4, 2, 0);
  // Eight bytes of padding between the header and the rows.
  std::string file = FileBytes(dib.substr(0, 40), 0) + "12345678" + dib.substr(40);
  Put32(file, 10, 62);
  WriteWinFile(kPath, file);
  HGLOBAL loaded = Dib_Load(kPath);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(BlockBytes(loaded), dib);
  GlobalFree(loaded);
}

TEST_F(DibTest, ImagesMustFitTheBedFromThePrescanCorner) {
  // 2400 pixels at 300 dpi are 8 inch: they fit an 8.5-inch bed from the left
  // edge but not from an inch in.
  const std::string file = FileBytes(DibBytes(8, 2400, 30, 256), 256);
  WriteWinFile(kPath, file);
  g_settings.prescanArea = RECT{0, 600, 5000, 5000};
  HGLOBAL loaded = Dib_Load(kPath);
  ASSERT_NE(loaded, nullptr);
  GlobalFree(loaded);
  EXPECT_EQ(g_settings.previewDpi, 300);
  EXPECT_EQ(g_settings.prescanArea.left, 0);
  EXPECT_EQ(g_settings.prescanArea.top, 600);
  EXPECT_EQ(g_settings.prescanArea.right, 9600);
  EXPECT_EQ(g_settings.prescanArea.bottom, 720);

  g_settings.previewDpi = 75;
  g_settings.prescanArea = RECT{1200, 0, 5000, 5000};
  ExpectRefused(file, "an inch in");
  // The height is held to the bed alike: 60 below the top are left, 30 lines
  // at 300 dpi need 120.
  g_settings.prescanArea = RECT{0, 13980, 5000, 14000};
  ExpectRefused(file, "near the bottom");
}

// The fit test reads the file only: it is told the bed and the prescan
// corner and answers where the image lies, and the settings stay as they were.
TEST_F(DibTest, TheFitTestIsToldTheBedAndChangesNoSetting) {
  WriteWinFile(kPath, FileBytes(DibBytes(8, 2400, 30, 256), 256));
  g_settings.previewDpi = 75;
  g_settings.prescanArea = RECT{0, 0, 1, 1};
  const HFILE file = _lopen(kPath, OF_READ);
  ASSERT_NE(file, HFILE_ERROR);
  const struct {
    int bedWidth, left;
    int fits;
  } cases[] = {{10200, 0, 1}, {10200, 1200, 0}, {9600, 0, 1}, {9599, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bedWidth);
    DibFit fit{1, RECT{c.left, 600, 5, 5}};
    EXPECT_EQ(Dib_CheckFits(file, c.bedWidth, 14040, &fit), c.fits);
    const RECT want = c.fits ? RECT{c.left, 600, c.left + 9600, 720} : RECT{c.left, 600, 5, 5};
    EXPECT_EQ(fit.dpi, c.fits ? 300 : 1);
    EXPECT_EQ(fit.area.right, want.right);
    EXPECT_EQ(fit.area.bottom, want.bottom);
    _llseek(file, 0, FILE_BEGIN);
  }
  _lclose(file);
  EXPECT_EQ(g_settings.previewDpi, 75);
  EXPECT_EQ(g_settings.prescanArea.right, 1);
}

// A file that fits but cannot be read into memory places nothing.
TEST_F(DibTest, ALoadThatFailsLeavesThePlacementAsItWas) {
  WriteWinFile(kPath, FileBytes(DibBytes(8, 2400, 30, 256), 256));
  g_settings.previewDpi = 75;
  g_settings.prescanArea = RECT{0, 600, 5000, 5000};
  Fault("GlobalAlloc");
  EXPECT_EQ(Dib_Load(kPath), nullptr);
  EXPECT_EQ(g_settings.previewDpi, 75);
  EXPECT_EQ(g_settings.prescanArea.right, 5000);
  EXPECT_EQ(g_settings.prescanArea.bottom, 5000);
}

TEST_F(DibTest, RowsWithoutAnImageSizeArePaddedToFourBytes) {
  std::string dib = DibBytes(8, 33, 2, 256);
  Put32(dib, 20, 0);  // biSizeImage
  WriteWinFile(kPath, FileBytes(dib, 256));
  HGLOBAL loaded = Dib_Load(kPath);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(GlobalSize(loaded), 40u + 1024u + 72u);
  const auto* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(loaded));
  EXPECT_EQ(h->biSizeImage, 72u);
  EXPECT_EQ(h->biClrUsed, 256u);
  GlobalUnlock(loaded);
  GlobalFree(loaded);

  // Without a colour count the bit count gives it.
  dib = DibBytes(4, 8, 2, 16);
  Put32(dib, 32, 0);  // biClrUsed
  WriteWinFile(kPath, FileBytes(dib, 16));
  loaded = Dib_Load(kPath);
  ASSERT_NE(loaded, nullptr);
  h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(loaded));
  EXPECT_EQ(h->biClrUsed, 16u);
  EXPECT_EQ(BlockBytes(loaded).substr(40), dib.substr(40));
  GlobalUnlock(loaded);
  GlobalFree(loaded);
}

TEST_F(DibTest, ShortFilesKeepTheirRowsAndLeaveTheRestZero) {
  const std::string dib = DibBytes(24, 8, 4, 0);
  const std::string file = FileBytes(dib, 0);
  WriteWinFile(kPath, file.substr(0, file.size() - 40));
  HGLOBAL loaded = Dib_Load(kPath);
  ASSERT_NE(loaded, nullptr);
  const std::string got = BlockBytes(loaded);
  ASSERT_EQ(got.size(), dib.size());
  EXPECT_EQ(got.substr(0, dib.size() - 40), dib.substr(0, dib.size() - 40));
  EXPECT_EQ(got.substr(dib.size() - 40), std::string(40, '\0'));
  GlobalFree(loaded);

  // A pixel offset beyond the file reads no rows at all.
  std::string far = file;
  Put32(far, 10, 0xFFFFFFF0u);
  WriteWinFile(kPath, far);
  loaded = Dib_Load(kPath);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(BlockBytes(loaded).substr(40), std::string(dib.size() - 40, '\0'));
  GlobalFree(loaded);
}

TEST_F(DibTest, DamagedFilesAreRefusedWithNothingChanged) {
  const std::string good = FileBytes(DibBytes(8, 16, 4, 256), 256);
  const auto with32 = [&](size_t at, uint32_t v) {
    std::string s = good;
    Put32(s, 14 + at, v);
    return s;
  };
  const auto with16 = [&](size_t at, uint32_t v) {
    std::string s = good;
    Put16(s, 14 + at, v);
    return s;
  };
  const struct {
    const char* what;
    std::string bytes;
  } kFiles[] = {
      {"empty", ""},
      {"shorter than a file header", "BM\x10\0\0"},
      {"file header only", good.substr(0, 14)},
      {"information header cut short", good.substr(0, 14 + 39)},
      {"core header", with32(0, 12)},
      {"larger header", with32(0, 108)},
      {"no resolution", with32(24, 0)},
      {"unequal resolutions", with32(28, 11812)},
      {"resolution rounding to nothing",
       [&] {
         std::string s = with32(24, 1);
         Put32(s, 14 + 28, 1);
         return s;
       }()},
      {"negative resolution",
       [&] {
         std::string s = with32(24, static_cast<uint32_t>(-11811));
         Put32(s, 14 + 28, static_cast<uint32_t>(-11811));
         return s;
       }()},
      {"no width", with32(4, 0)},
      {"negative width", with32(4, static_cast<uint32_t>(-16))},
      {"top-down rows", with32(8, static_cast<uint32_t>(-4))},
      {"compressed", with32(16, 1)},
      {"bit count without rows", with16(14, 7)},
      {"colour table larger than its pixels index", with32(32, 257)},
      {"huge image",
       [&] {
         std::string s = with32(4, 100000);
         Put32(s, 14 + 8, 100000);
         Put32(s, 14 + 24, 0x7FFFFFFF);  // small enough in inches to fit the bed
         Put32(s, 14 + 28, 0x7FFFFFFF);
         return s;
       }()},
      {"widest image",
       [&] {
         std::string s = with32(4, 0x7FFFFFFF);
         Put32(s, 14 + 24, 0x7FFFFFFF);
         Put32(s, 14 + 28, 0x7FFFFFFF);
         Put16(s, 14 + 14, 32);
         Put32(s, 14 + 32, 0);
         return s;
       }()},
  };
  for (const auto& f : kFiles) ExpectRefused(f.bytes, f.what);
  EXPECT_EQ(Dib_Load("C:\\WINDOWS\\NONE.DIB"), nullptr);
}

// A header may not ask for what its file does not hold: rows far beyond the
// file's end, or a resolution the scanner cannot reach (where even a huge
// image fits the bed in inches), are refused before the block is allocated
// (the first case asked for 1 GiB); a file one strip short still loads.
TEST_F(DibTest, HeadersAskingForMoreThanTheFileHoldsAreRefused) {
  SetCapsU16(4, 2400);  // the scanner's finest resolution
  // A file header and an information header for a 24-bit image, no rows.
  const auto header = [](int width, int height, LONG ppm) {
    std::string file = FileBytes(DibBytes(24, width, 1, 0, ppm).substr(0, 40), 0);
    Put32(file, 14 + 8, static_cast<uint32_t>(height));
    Put32(file, 14 + 20, static_cast<uint32_t>(RowBytes(width, 24) * height));
    return file;
  };
  const std::string big = FileBytes(DibBytes(24, 300, 300, 0), 0);  // 270,000 bytes of rows
  const struct {
    const char* what;
    std::string bytes;
  } kFiles[] = {
      {"16384 x 21845 at 2540 dpi without rows", header(16384, 21845, 100000)},
      {"rows far short of the header", big.substr(0, big.size() - 100000)},
      {"finer than the scanner", FileBytes(DibBytes(24, 8, 4, 0, 188976), 0)},  // 4800 dpi
  };
  for (const auto& f : kFiles) ExpectRefused(f.bytes, f.what);

  // Up to a strip short: the missing rows read as zeros.
  WriteWinFile(kPath, big.substr(0, big.size() - 60000));
  HGLOBAL loaded = Dib_Load(kPath);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(BlockBytes(loaded).substr(big.size() - 14 - 60000), std::string(60000, '\0'));
  GlobalFree(loaded);
}

TEST_F(DibTest, ReadingAloneKeepsAResolutionOfNothing) {
  std::string dib = DibBytes(24, 4, 2, 0, 0);
  WriteWinFile(kPath, FileBytes(dib, 0));
  const HFILE file = _lopen(kPath, OF_READ);
  ASSERT_NE(file, HFILE_ERROR);
  DibFit fit{0, RECT{}};
  EXPECT_EQ(Dib_CheckFits(file, 10200, 14040, &fit), 0);
  _llseek(file, 0, FILE_BEGIN);
  HGLOBAL read = Dib_ReadFile(file);  // closes the file
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(BlockBytes(read), dib);
  EXPECT_EQ(g_settings.previewDpi, 75);
  GlobalFree(read);
}

TEST_F(DibTest, FailedAllocationAndFailedWrites) {
  const std::string dib = DibBytes(24, 4, 2, 0);
  WriteWinFile(kPath, FileBytes(dib, 0));
  Fault("GlobalAlloc");
  EXPECT_EQ(Dib_Load(kPath), nullptr);

  HGLOBAL block = Block(dib);
  EXPECT_EQ(Dib_Save(kPath, nullptr), 0);
  EXPECT_EQ(Dib_Save("C:\\NO SUCH DIR\\X.DIB", block), 0);
  // A write cut short, as on a full disk, leaves the preview kept before.
  const std::string kept = ReadWinFile(kPath);
  Fault("WriteFile:short");
  EXPECT_EQ(Dib_Save(kPath, block), 0);
  EXPECT_EQ(ReadWinFile(kPath), kept);
  EXPECT_EQ(AsideFiles(kPath), 0);
  // A block too small to hold its header is not written.
  HGLOBAL tiny = GlobalAlloc(GHND, 12);
  EXPECT_EQ(Dib_Save(kPath, tiny), 0);
  GlobalFree(tiny);
  GlobalFree(block);
}

TEST_F(DibTest, FreeingAPreviewDeletesTheDisplayPalette) {
  LOGPALETTE logical{0x300, 1, {{1, 2, 3, 0}}};
  g_store.displayPalette = CreatePalette(&logical);
  ASSERT_NE(g_store.displayPalette, nullptr);
  HGLOBAL image = GlobalAlloc(GHND, 64);
  Dib_FreePreview(&image);
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(g_store.displayPalette, nullptr);

  // A null handle still clears the palette.
  g_store.displayPalette = CreatePalette(&logical);
  HPALETTE old = g_store.displayPalette;
  HGLOBAL none = nullptr;
  Dib_FreePreview(&none);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(g_store.displayPalette, nullptr);
  EXPECT_EQ(GetObjectType(old), 0u);  // deleted
  Dib_FreePreview(&none);             // nothing left to delete
}

TEST(DibHeaderTest, ColourCountsAndTableSizes) {
  const struct {
    int core, bits;
    DWORD used;
    int count, tableBytes;
  } kHeaders[] = {
      {1, 1, 0, 2, 6},  {1, 4, 0, 16, 48},  {1, 8, 0, 256, 768},  {1, 24, 0, 0, 0},
      {0, 1, 0, 2, 8},  {0, 4, 0, 16, 64},  {0, 8, 0, 256, 1024}, {0, 24, 0, 0, 0},
      {0, 16, 0, 0, 0}, {0, 8, 20, 20, 80}, {0, 24, 3, 3, 12},    {0, 8, 0x10002, 2, 8},  // a 16-bit quantity
  };
  for (const auto& h : kHeaders) {
    if (h.core) {
      BITMAPCOREHEADER c{sizeof(BITMAPCOREHEADER), 4, 4, 1, static_cast<WORD>(h.bits)};
      EXPECT_EQ(Dib_ColorCount(&c, 1), h.count) << h.bits;
      EXPECT_EQ(Dib_PaletteBytes(&c), h.tableBytes) << h.bits;
    } else {
      BITMAPINFOHEADER i{};
      i.biSize = 40;
      i.biBitCount = static_cast<WORD>(h.bits);
      i.biClrUsed = h.used;
      EXPECT_EQ(Dib_ColorCount(&i, 0), h.count) << h.bits << " " << h.used;
      EXPECT_EQ(Dib_PaletteBytes(&i), h.tableBytes) << h.bits << " " << h.used;
    }
  }
}

// The distinct colours of the pixels of a packed DIB (palette entries for
// the indexed depths, blue-green-red triples for 24 bits), padding excluded.
size_t UniqueColours(const std::string& dib, int bits, int width, int height, int colors) {
  std::vector<uint32_t> seen;
  const size_t row = RowBytes(width, bits);
  const size_t rows = 40 + 4 * static_cast<size_t>(colors);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = reinterpret_cast<const uint8_t*>(dib.data()) + rows + y * row;
      uint32_t colour;
      if (bits == 24) {
        colour = p[3 * x] | p[3 * x + 1] << 8 | p[3 * x + 2] << 16;
      } else {
        const size_t bit = static_cast<size_t>(x) * bits;
        const int index = (p[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
        colour = Get32(dib, 40 + 4 * static_cast<size_t>(index)) & 0xFFFFFF;
      }
      bool known = false;
      for (uint32_t c : seen) known = known || c == colour;
      if (!known) seen.push_back(colour);
    }
  }
  return seen.size();
}

// Files written here are read by ImageMagick as the images they hold.
TEST_F(DibTest, FilesAreReadByAnotherReader) {
  if (system("command -v identify >/dev/null 2>&1") != 0) GTEST_SKIP() << "identify is not installed";
  const struct {
    int bits, width, height, colors;
    const char* kind;
  } kFiles[] = {{1, 37, 5, 2, "PseudoClass"},
                {4, 33, 4, 16, "PseudoClass"},
                {8, 33, 2, 256, "PseudoClass"},
                {24, 31, 4, 0, "DirectClass"}};
  for (const auto& f : kFiles) {
    SCOPED_TRACE(f.bits);
    const std::string dib = DibBytes(f.bits, f.width, f.height, f.colors);
    HGLOBAL block = Block(dib);
    ASSERT_EQ(Dib_Save(kPath, block), 1);
    GlobalFree(block);
    const std::string command = "identify -format '%w %h %r %k' 'BMP:" + MapPath(kPath) + "' 2>/dev/null";
    const RunResult run = RunCommand(command);
    EXPECT_EQ(run.status, 0);
    const char* line = run.out.c_str();
    int width = 0, height = 0;
    char kind[32] = {}, space[32] = {};
    size_t unique = 0;
    ASSERT_EQ(sscanf(line, "%d %d %31s %31s %zu", &width, &height, kind, space, &unique), 5) << line;
    EXPECT_EQ(width, f.width);
    EXPECT_EQ(height, f.height);
    EXPECT_STREQ(kind, f.kind);
    EXPECT_EQ(unique, UniqueColours(dib, f.bits, f.width, f.height, f.colors));
  }
}

}  // namespace
