// The image data of the simulated scanner: the test pattern in every line
// layout, sizes that agree with command 5, the feeder, short reads, and the
// image taken from the data source's own temporary file.
#include <algorithm>

#include "scanner_fixture.h"
#include "simscanner/test_image.h"

namespace {

using simscanner::BedValue;

// What a window must deliver, computed pixel by pixel from the pattern.
struct Expectation {
  // The window is held by reference, so it must outlive this object; Expectation(win.w).Image() on
  // a temporary is fine.
  explicit Expectation(const ScanWindowBlock& window) : w(window) {}
  const ScanWindowBlock& w;
  // 0 is used for flatbed scans, and feeder sheets are numbered from 1, which is how the tests set
  // it.
  uint32_t sheet = 0;
  // Optional per-channel tone applied after levels: value -> (value, bits).
  std::function<uint32_t(int channel, uint8_t v)> tone;
  // This is the bit depth of the values that tone returns, and Image rescales from it to the
  // window's bitsPerSample.
  int toneBits = 8;

  // The window edges are in 1/1200-inch bed units, so the pixel count is width*dpi/1200, never
  // below 1. For example, 1212 units at 100 dpi give 101 pixels.
  uint32_t Pixels() const { return std::max<uint32_t>(1, (w.right - w.left) * w.xResolution / 1200u); }
  // Line count follows the same rule: 300 units at 100 dpi give 25 lines, and at 300 dpi they give
  // 75.
  uint32_t Lines() const { return std::max<uint32_t>(1, (w.bottom - w.top) * w.yResolution / 1200u); }

  uint8_t Grey8(uint32_t i, uint32_t j, int channel) const {
    const uint32_t x = w.left + i * 1200 / w.xResolution, y = w.top + j * 1200 / w.yResolution;
    const uint8_t r = BedValue(x, y, 0, sheet), g = BedValue(x, y, 1, sheet), b = BedValue(x, y, 2, sheet);
    uint8_t v;
    // A channel index of 0, 1 or 2 picks that bed sample. -1 takes integer luminance weighted
    // 299/587/114 per thousand, which keeps white at 255.
    if (channel >= 0)
      v = channel == 0 ? r : channel == 1 ? g : b;
    else
      v = static_cast<uint8_t>((299 * r + 587 * g + 114 * b) / 1000);
    return v;
  }
  static uint8_t Levels(uint8_t v, int hi, int lo) {
    // With the default pair of 255 and 0, the value passes through without the integer rounding
    // below.
    if (hi == 255 && lo == 0) return v;
    // Stretches lo..hi onto 0..255 and clamps anything outside. For example, 125 with hi 200 and
    // lo 50 gives 75*255/150 = 127.
    return static_cast<uint8_t>(std::clamp((v - lo) * 255 / (hi - lo), 0, 255));
  }

  std::vector<uint8_t> Image() const {
    std::vector<uint8_t> out;
    const int mode = w.colorMode, bits = w.bitsPerSample;
    // Channel bytes 0x80, 0x40 and 0x20 select bed channels 0, 1 and 2. Any other value, including
    // 0, means luminance.
    const int select = w.channel == 0x80 ? 0 : w.channel == 0x40 ? 1 : w.channel == 0x20 ? 2 : -1;
    for (uint32_t j = 0; j < Lines(); ++j) {
      // Modes 0 and 1 give one bit per pixel, packed from the high bit down and padded to a whole
      // byte per line, so 101 pixels take 13 bytes.
      if (mode <= 1) {
        std::vector<uint8_t> line((Pixels() + 7) / 8, 0);
        for (uint32_t i = 0; i < Pixels(); ++i) {
          const uint8_t v = Levels(Grey8(i, j, select), w.levels[0], w.levels[1]);
          const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
          // Mode 0 compares against the window's threshold. Mode 1 uses the 4x4 ordered matrix,
          // whose entries 0..15 become thresholds 8, 24 ... 248 that repeat every four pixels and
          // lines.
          const int t = mode == 0 ? w.threshold : bayer[j % 4][i % 4] * 16 + 8;
          if (v >= t) line[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
        }
        out.insert(out.end(), line.begin(), line.end());
        continue;
      }
      for (uint32_t i = 0; i < Pixels(); ++i)
        for (int c = 0; c < (mode == 6 ? 3 : 1); ++c) {
          const int ch = mode == 6 ? c : select;
          uint8_t v = Levels(Grey8(i, j, ch), w.levels[0], w.levels[1]);
          // In colour, the master pair levels[0..1] is applied first and then the channel's own
          // pair, for example levels[4] and levels[5] for channel 1.
          if (mode == 6) v = Levels(v, w.levels[2 + 2 * c], w.levels[3 + 2 * c]);
          uint32_t value = v;
          int from = 8;
          // A tone table replaces the 8-bit value, and its output depth becomes the source depth
          // for the rescale.
          if (tone) value = tone(ch, v), from = toneBits;
          // Rescales between full-scale ranges: 255 from 8 to 12 bits is 255*4095/255 = 4095. The
          // 64-bit product keeps 16-bit output (x 65535) from overflowing.
          value = static_cast<uint32_t>(uint64_t{value} * ((1u << bits) - 1) / ((1u << from) - 1));
          out.push_back(static_cast<uint8_t>(value));
          // Samples wider than 8 bits take two bytes, low byte first.
          if (bits > 8) out.push_back(static_cast<uint8_t>(value >> 8));
        }
    }
    return out;
  }
};

TEST(TestImage, PatternValuesAreAsDocumented) {
  EXPECT_EQ(BedValue(0, 0, 0), 0);
  EXPECT_EQ(BedValue(0, 0, 1), 85);
  EXPECT_EQ(BedValue(0, 0, 2), 170);
  EXPECT_EQ(BedValue(15, 8, 0), 2);
  EXPECT_EQ(BedValue(2047, 0, 2), (255 + 170) % 256);
  EXPECT_EQ(BedValue(8, 8, 0, 3), 5);
  EXPECT_EQ(simscanner::Luminance(255, 255, 255), 255);
  EXPECT_EQ(simscanner::ApplyLevels(125, 200, 50), 127);
  EXPECT_EQ(simscanner::ScaleBits(255, 8, 12), 4095u);
  // 9 one-bit pixels need 2 bytes. 10 pixels of three 16-bit samples need 10*3*2 = 60 bytes.
  EXPECT_EQ(simscanner::LineBytes(0, 1, 9), 2u);
  EXPECT_EQ(simscanner::LineBytes(6, 16, 10), 60u);
  // Pixel 3 of line 2 of a 600-dpi window at (16, 40): bed (22, 44).
  EXPECT_EQ(simscanner::ExpectedSample(16, 40, 600, 600, 1200, 0, 1, 3, 2), BedValue(22, 44, 1));
  // Passing channel byte 0x20 with index -1 must give the same value as bed channel 2.
  EXPECT_EQ(simscanner::ExpectedSample(16, 40, 600, 600, 1200, 0x20, -1, 3, 2), BedValue(22, 44, 2));
}

TEST_F(ScannerTest, PatternInEveryLayout) {
  struct Case {
    const char* what;
    uint8_t mode, bits, channel;
    uint16_t dpi;
    // The defaults give identity levels and a mid-scale threshold of 128.
    uint16_t hi = 255, lo = 0, threshold = 128;
  };
  const Case cases[] = {
      {"grey luminance", QX_MODE_GREY, 8, 0, 100},
      {"grey red", QX_MODE_GREY, 8, 0x80, 150},
      {"grey green", QX_MODE_GREY, 8, 0x40, 75},
      {"grey blue", QX_MODE_GREY, 8, 0x20, 300},
      {"grey 12-bit", QX_MODE_GREY, 12, 0, 100},
      {"grey 10-bit", QX_MODE_GREY, 10, 0x40, 100},
      {"colour", QX_MODE_COLOR, 8, 0, 100},
      {"colour 16-bit", QX_MODE_COLOR, 16, 0, 50},
      {"line art", QX_MODE_LINEART, 1, 0, 100, 255, 0, 100},
      {"halftone", QX_MODE_HALFTONE, 1, 0, 100},
      {"grey with levels", QX_MODE_GREY, 8, 0, 100, 200, 50},
      {"line art with levels", QX_MODE_LINEART, 1, 0, 100, 180, 40, 128},
  };
  OpenDevice();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same 1212 by 300 unit window at (48, 96) is used for every case, giving 101 by 25 pixels
    // at 100 dpi and 303 by 75 at 300 dpi.
    Window win(c.mode, c.bits, c.dpi, 48, 96, 48 + 1212, 96 + 300);
    win.w.channel = c.channel;
    win.w.levels[0] = c.hi;
    win.w.levels[1] = c.lo;
    win.w.threshold = c.threshold;
    const std::vector<uint8_t> expected = Expectation(win.w).Image();
    EXPECT_EQ(Scan(win), expected);
  }
}

TEST_F(ScannerTest, ColourLevelsApplyMasterThenChannel) {
  OpenDevice();
  Window win(QX_MODE_COLOR, 8, 100, 0, 0, 1200, 120);
  // Pairs are high then low: the master pair first, then one pair for each of the three channels.
  // The red pair here is the identity.
  const uint16_t levels[8] = {250, 5, 255, 0, 220, 30, 200, 60};
  memcpy(win.w.levels, levels, sizeof levels);
  EXPECT_EQ(Scan(win), Expectation(win.w).Image());
}

TEST_F(ScannerTest, ThreePassColourDeliversOneChannelPerPass) {
  // Three-pass colour has to be set before the device is opened. Each pass below then selects one
  // channel byte and must match that channel alone.
  Set("colour", "threepass");
  OpenDevice();
  for (uint8_t channel : {0x80, 0x40, 0x20}) {
    Window win(QX_MODE_COLOR_3PASS, 8, 100, 0, 0, 600, 120);
    win.w.channel = channel;
    EXPECT_EQ(Scan(win), Expectation(win.w).Image()) << int(channel);
  }
}

TEST_F(ScannerTest, GammaBlockIsAppliedAtItsDepth) {
  struct Case {
    const char* what;
    uint8_t mode, bits, tables, inBits, outBits;
    std::function<uint32_t(int table, uint32_t x)> entry;
  };
  const Case cases[] = {
      {"8 in, 8 out, inverted", QX_MODE_GREY, 8, 1, 8, 8, [](int, uint32_t x) { return 255 - x; }},
      {"10 in, 12 out", QX_MODE_GREY, 12, 1, 10, 12, [](int, uint32_t x) { return x * 4 + 3; }},
      {"12 in, 8 out into 16-bit samples", QX_MODE_GREY, 16, 1, 12, 8, [](int, uint32_t x) { return x >> 4; }},
      {"three tables", QX_MODE_COLOR, 8, 3, 8, 8, [](int t, uint32_t x) { return x ^ (0x11u * (t + 1)); }},
  };
  OpenDevice();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Window win(c.mode, c.bits, 100, 0, 0, 1200, 96);
    // 2^inBits entries per table, with two bytes each for outputs above 8 bits. For example, 10
    // bits in and 12 out need 8 + 1024*2 = 2056 bytes.
    const uint32_t entries = 1u << c.inBits, width = c.outBits > 8 ? 2 : 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8 + c.tables * entries * width);
    uint8_t* g = static_cast<uint8_t*>(GlobalLock(block));
    // The 8-byte header holds 8 in byte 0, the table count in byte 4, and the input and output
    // depths in bytes 6 and 7.
    const uint8_t head[8] = {8, 0, 0, 0, c.tables, 0, c.inBits, c.outBits};
    memcpy(g, head, 8);
    uint8_t* p = g + 8;
    for (int t = 0; t < c.tables; ++t)
      for (uint32_t x = 0; x < entries; ++x) {
        const uint32_t v = c.entry(t, x);
        if (width == 2) *p++ = static_cast<uint8_t>(v >> 8);  // high byte first
        *p++ = static_cast<uint8_t>(v);
      }
    Expectation e(win.w);
    e.toneBits = c.outBits;
    // The 8-bit value is shifted up to the table's input depth to form the index. For 12 bits in,
    // 255 becomes index 4080, whose entry 4080 >> 4 = 255 is then rescaled from 8 to 16 bits as
    // 65535.
    e.tone = [&](int channel, uint8_t v) {
      // With three tables each channel has its own, while a single table serves every channel.
      return c.entry(c.tables == 3 ? channel : 0, uint32_t{v} << (c.inBits - 8));
    };
    WindowRoot* root = win.Root();
    root->gamma = WhToken_FromPointer(g);
    EXPECT_EQ(Wait(), 0);
    ASSERT_EQ(Cmd(QX_CMD_SET_WINDOW, root), 0);
    // The data source frees the block right after the window command.
    GlobalUnlock(block);
    GlobalFree(block);
    // The scan starts only after the block is freed, so the output depends on what the window
    // command took from it.
    ASSERT_EQ(Cmd(QX_CMD_START), 0);
    // The buffer is 10 bytes larger than the expected image, so a read that delivers too much
    // shows up in got.
    std::vector<uint8_t> image(e.Image().size() + 10);
    uint32_t got = 0;
    ASSERT_EQ(read_(handle_, image.data(), static_cast<uint32_t>(image.size()), &got, &status_), 0);
    image.resize(got);
    EXPECT_EQ(image, e.Image());
    uint8_t endByte = 0;
    EXPECT_EQ(Cmd(QX_CMD_END, &endByte), 0);
  }
}

TEST_F(ScannerTest, SizesAgreeWithReadsAndGrowWithResolution) {
  OpenDevice();
  for (uint8_t mode : {QX_MODE_LINEART, QX_MODE_GREY, QX_MODE_COLOR_3PASS, QX_MODE_COLOR}) {
    uint32_t previous = 0;
    // The window below spans 1007 by 131 units, giving 41 by 5 pixels at 50 dpi and 503 by 65 at
    // 600 dpi, so bytesPerLine must rise strictly at each step.
    for (uint16_t dpi : {50, 75, 100, 150, 200, 300, 600}) {
      const uint8_t bits = mode == QX_MODE_LINEART ? 1 : 8;
      ScanSizeRequest req{};
      req.length = sizeof req;
      req.colorMode = mode;
      req.bitsPerSample = bits;
      req.xResolution = req.yResolution = dpi;
      req.left = 100;
      req.top = 50;
      req.right = 100 + 1007;
      req.bottom = 50 + 131;
      req.lens = 1;
      ScanSizeReply reply{};
      ASSERT_EQ(Cmd(QX_CMD_SCAN_SIZE, &req, &reply), 0);
      EXPECT_GT(reply.bytesPerLine, previous) << int(mode) << " at " << dpi;
      previous = reply.bytesPerLine;
      Window win(mode, bits, dpi, req.left, req.top, req.right, req.bottom);
      // The three-pass window reads the red channel, and the other modes use luminance.
      win.w.channel = mode == QX_MODE_COLOR_3PASS ? 0x80 : 0;
      // Reads of odd sizes that cross line boundaries deliver the same bytes.
      const std::vector<uint8_t> whole = Scan(win, 1 << 20), pieces = Scan(win, 331);
      // The full scan must be exactly the size command's bytesPerLine times its line count.
      EXPECT_EQ(whole.size(), uint64_t{reply.bytesPerLine} * reply.lines) << int(mode) << " at " << dpi;
      EXPECT_EQ(pieces, whole);
      EXPECT_EQ(whole, Expectation(win.w).Image()) << int(mode) << " at " << dpi;
    }
  }
}

TEST_F(ScannerTest, TallWindowsRepeatThePatternDownTheBed) {
  // 1200 dpi from an odd origin: the pattern's rows come round again after
  // 2048 bed rows, and every bed row meets each dither row.
  struct Case {
    const char* what;
    uint8_t mode, bits, channel;
    uint16_t dpi, top;
    bool feeder = false;  // the first sheet after loading: sheet 1
  };
  const Case cases[] = {
      {"colour", QX_MODE_COLOR, 8, 0, 1200, 13},
      {"colour 16-bit", QX_MODE_COLOR, 16, 0, 1200, 3},
      {"grey luminance", QX_MODE_GREY, 8, 0, 1200, 5},
      {"grey from the feeder", QX_MODE_GREY, 8, 0x40, 1200, 7, true},
      {"halftone", QX_MODE_HALFTONE, 1, 0, 1200, 1},
      {"line art from the feeder", QX_MODE_LINEART, 1, 0, 600, 11, true},
  };
  OpenDevice();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.feeder) SimScanner_LoadFeeder(1);
    // 2300 lines at any dpi: at 1200 dpi that is 2300 bed rows, past the 2048 after which the rows
    // repeat, and at 600 dpi it is 4600 rows. The result still fits in uint16_t.
    const uint16_t rows = static_cast<uint16_t>(2300 * 1200 / c.dpi);
    Window win(c.mode, c.bits, c.dpi, 5, c.top, 5 + 43, static_cast<uint16_t>(c.top + rows));
    win.w.channel = c.channel;
    win.w.source = c.feeder ? QX_SOURCE_FEEDER : QX_SOURCE_FLATBED;
    Expectation e(win.w);
    // Each feeder case loads one sheet just before its scan, so that scan must carry sheet 1.
    e.sheet = c.feeder ? 1 : 0;
    // Reads of 997 bytes split lines at uneven points.
    EXPECT_EQ(Scan(win, 997), e.Image());
  }
}

TEST_F(ScannerTest, EachScanOfOneWindowCarriesItsOwnSheet) {
  SimScanner_LoadFeeder(3);
  OpenDevice();
  // The window is set once, and each START, read and END cycle below takes the next sheet,
  // numbered 1 to 3.
  Window win(QX_MODE_COLOR, 8, 300, 8, 8, 8 + 400, 8 + 600);
  win.w.source = QX_SOURCE_FEEDER;
  EXPECT_EQ(Wait(win.w.source), 0);
  ASSERT_EQ(Cmd(QX_CMD_SET_WINDOW, win.Root()), 0);
  Expectation e(win.w);
  // The buffer is exactly the expected size, and each read must fill it.
  std::vector<uint8_t> image(e.Image().size());
  for (uint32_t sheet = 1; sheet <= 3; ++sheet) {
    ASSERT_EQ(Cmd(QX_CMD_START), 0);
    uint32_t got = 0;
    ASSERT_EQ(read_(handle_, image.data(), static_cast<uint32_t>(image.size()), &got, &status_), 0);
    EXPECT_EQ(got, image.size());
    e.sheet = sheet;
    EXPECT_EQ(image, e.Image()) << "sheet " << sheet;
    uint8_t endByte = 0;
    ASSERT_EQ(Cmd(QX_CMD_END, &endByte), 0);
  }
  EXPECT_EQ(SimScanner_SheetsLeft(), 0);
}

TEST_F(ScannerTest, ReadMeterCountsTheReadsOfTheLoadedLibrary) {
  SIMSCANNER_READ_METER meter{};
  ASSERT_TRUE(SimScanner_ResetReadMeter());
  ASSERT_TRUE(SimScanner_ReadMeter(&meter));
  EXPECT_EQ(meter.calls, 0u);
  EXPECT_EQ(meter.bytes, 0u);
  EXPECT_EQ(meter.nanoseconds, 0u);

  OpenDevice();
  Window win(QX_MODE_GREY, 8, 100, 0, 0, 1200, 120);  // 100 x 10
  // Reads of 300 bytes fetch 300, 300, 300 and 100 bytes.
  EXPECT_EQ(Scan(win, 300).size(), 1000u);            // four reads, the last one short
  uint32_t got = 7;
  EXPECT_NE(read_(handle_, nullptr, 16, &got, &status_), 0) << "a refused read counts, with no bytes";
  ASSERT_TRUE(SimScanner_ReadMeter(&meter));
  // The four scan reads plus the refused one make 5 calls, while the byte total stays at 1000.
  EXPECT_EQ(meter.calls, 5u);
  EXPECT_EQ(meter.bytes, 1000u);

  ASSERT_TRUE(SimScanner_ResetReadMeter());
  ASSERT_TRUE(SimScanner_ReadMeter(&meter));
  EXPECT_EQ(meter.calls, 0u);
  EXPECT_EQ(meter.bytes, 0u);

  // Without the library in the process there is no meter.
  ASSERT_EQ(close_(handle_, &status_), 0);
  FreeLibrary(library_);
  library_ = nullptr;
  // Preset to 99 to show that the failed query still clears the count to 0.
  meter.calls = 99;
  EXPECT_FALSE(SimScanner_ReadMeter(&meter));
  EXPECT_EQ(meter.calls, 0u);
  EXPECT_FALSE(SimScanner_ResetReadMeter());
}

TEST_F(ScannerTest, FeederConsumesOneSheetPerScanAndMarksEachSheet) {
  SimScanner_LoadFeeder(2);
  OpenDevice();
  for (uint32_t sheet = 1; sheet <= 2; ++sheet) {
    Window win(QX_MODE_GREY, 8, 100, 0, 0, 1200, 120);
    win.w.source = QX_SOURCE_FEEDER;
    win.w.channel = 0x80;
    Expectation e(win.w);
    e.sheet = sheet;
    EXPECT_EQ(Scan(win), e.Image()) << sheet;
    // The count drops by one with each finished scan: 1 after sheet 1 and 0 after sheet 2.
    EXPECT_EQ(SimScanner_SheetsLeft(), static_cast<int>(2 - sheet));
  }
  // An empty feeder starts, and the first read delivers nothing.
  Window win(QX_MODE_GREY, 8, 100, 0, 0, 1200, 120);
  win.w.source = QX_SOURCE_FEEDER;
  EXPECT_TRUE(Scan(win).empty());
  // Only the two scans that had a sheet are counted, and the empty start is logged once.
  EXPECT_EQ(SimScanner_Counter("feeder"), 2);
  EXPECT_EQ(LogLines("cmd h=0x5101 code=0x31 name=start feeder=empty").size(), 1u);
  // The flatbed does not touch the feeder.
  win.w.source = QX_SOURCE_FLATBED;
  EXPECT_FALSE(Scan(win).empty());
  EXPECT_EQ(SimScanner_Counter("flatbed"), 1);
}

TEST_F(ScannerTest, ThreePassFeederScanTakesOneSheetAtItsLastPass) {
  Set("colour", "threepass");
  SimScanner_LoadFeeder(3);
  OpenDevice();
  for (uint8_t channel : {0x80, 0x40, 0x20}) {
    Window win(QX_MODE_COLOR_3PASS, 8, 100, 0, 0, 240, 24);
    win.w.source = QX_SOURCE_FEEDER;
    win.w.channel = channel;
    Expectation e(win.w);
    e.sheet = 1;
    EXPECT_EQ(Scan(win), e.Image());
    // The sheet stays in the feeder through the red and green passes and is taken only when the
    // 0x20 pass ends.
    EXPECT_EQ(SimScanner_SheetsLeft(), channel == 0x20 ? 2 : 3);
  }
  // A scan abandoned after its first pass ejects its sheet.
  Window win(QX_MODE_COLOR_3PASS, 8, 100, 0, 0, 240, 24);
  win.w.source = QX_SOURCE_FEEDER;
  win.w.channel = 0x80;
  Scan(win, 4096, 0xFF);
  // Only the red pass ran, yet the count still falls from 2 to 1.
  EXPECT_EQ(SimScanner_SheetsLeft(), 1);
}

TEST_F(ScannerTest, FeederStateOutlivesTheLibrary) {
  SimScanner_LoadFeeder(1);
  OpenDevice();
  Window win(QX_MODE_GREY, 8, 100, 0, 0, 240, 24);
  win.w.source = QX_SOURCE_FEEDER;
  Scan(win);
  // Another process sees what this one left: the state lives in the root.
  Descriptor d;
  ASSERT_EQ(ReadDescriptor(d), 0);
  // With the only sheet used, the descriptor reports no paper. Loading 4 sheets sets the bit again
  // without reopening.
  EXPECT_EQ(d.b.probeBits & QX_PROBE_FEEDER_PAPER, 0);
  EXPECT_EQ(SimScanner_SheetsLeft(), 0);
  SimScanner_LoadFeeder(4);
  ASSERT_EQ(ReadDescriptor(d), 0);
  EXPECT_NE(d.b.probeBits & QX_PROBE_FEEDER_PAPER, 0);
}

TEST_F(ScannerTest, FeederSheetsAreSharedByProcesses) {
  SimScanner_LoadFeeder(2);
  // Each run is a separate process with its own copy of the library, and each one reads a full 100
  // by 10 grey sheet.
  auto feedOnce = [&] {
    const RunResult run = RunCommand("'" + std::string(FEED_ONCE_PATH) + "' '" + RootDir() + "'");
    EXPECT_EQ(run.status, 0);
    return run.out;
  };
  // Sheet n adds n to the pattern: the first byte of each scan is its sheet number.
  EXPECT_EQ(feedOnce(), "1 1000\n");
  EXPECT_EQ(feedOnce(), "2 1000\n");
  // The third run finds the feeder empty, so its read returns no bytes. The feeder counter shows
  // only the two scans that had a sheet.
  EXPECT_EQ(feedOnce(), "0 0\n");
  EXPECT_EQ(SimScanner_Counter("feeder"), 2);
  OpenDevice();
  Descriptor d;
  ASSERT_EQ(ReadDescriptor(d), 0);
  EXPECT_EQ(d.b.probeBits & QX_PROBE_FEEDER_PAPER, 0);
}

TEST_F(ScannerTest, ShortAndFailedReadsAtALine) {
  OpenDevice();
  Window win(QX_MODE_GREY, 8, 100, 0, 0, 1200, 120);  // 100 x 10
  const uint32_t lineBytes = 100;
  std::vector<uint8_t> buffer(lineBytes * 10);
  uint32_t got = 0;

  Set("read_short_line", "3 1");
  ASSERT_EQ(Cmd(QX_CMD_SET_WINDOW, win.Root()), 0);
  ASSERT_EQ(Cmd(QX_CMD_START), 0);
  // The first read of two lines ends before the configured line and comes back full.
  ASSERT_EQ(read_(handle_, buffer.data(), lineBytes * 2, &got, &status_), 0);
  EXPECT_EQ(got, lineBytes * 2) << "lines 0 and 1 do not reach line 3";
  ASSERT_EQ(read_(handle_, buffer.data(), lineBytes * 5, &got, &status_), 0);
  EXPECT_EQ(got, lineBytes) << "short at line 3";
  ASSERT_EQ(read_(handle_, buffer.data(), lineBytes * 7, &got, &status_), 0);
  EXPECT_EQ(got, lineBytes * 7) << "fired once";
  const std::vector<uint8_t> expected = Expectation(win.w).Image();
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + lineBytes * 7, expected.begin() + lineBytes * 3));
  uint8_t endByte = 0xFF;
  ASSERT_EQ(Cmd(QX_CMD_END, &endByte), 0);

  Set("read_fail_line", "0");
  // START without a new window command scans the same window again.
  ASSERT_EQ(Cmd(QX_CMD_START), 0);
  // got is preset to 99 to show that a failed read resets it to 0.
  got = 99;
  EXPECT_NE(read_(handle_, buffer.data(), lineBytes, &got, &status_), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(LogLines("fault name=read_fail_line").size(), 1u);
}

// Files are written with a header and then samples in line order. Channels are interleaved per
// pixel, and 2-byte samples are stored low byte first.
class ScannerFileTest : public ScannerTest {
 protected:
  // Writes a QORN file and leaves it open, as the scan run does.
  HFILE WriteQornFile(uint32_t mode, uint32_t bits, uint32_t width, uint32_t lines, uint32_t dpi,
                      const std::function<uint32_t(uint32_t x, uint32_t y, int c)>& pixel, const char* magic = "QORN") {
    OFSTRUCT of{};
    HFILE file = OpenFile("C:\\WINDOWS\\qorntmp.xxx", &of, OF_CREATE | OF_READWRITE);
    EXPECT_NE(file, HFILE_ERROR);
    // Mode 6 stores three channels. Samples deeper than 8 bits take two bytes, so a 50-pixel
    // 12-bit colour line is 300 bytes.
    const uint32_t channels = mode == 6 ? 3 : 1, s = (bits + 7) / 8;
    QornFileHeader h{};
    memcpy(h.magic, magic, 4);
    h.colorMode = mode;
    h.bitsPerSample = bits;
    h.opticalResolution = 1200;
    // The stored origin (120, 240) is the one FromFile puts on its window.
    h.left = 120;
    h.top = 240;
    h.bytesPerLine = width * channels * s;
    h.lines = lines;
    h.xResolution = h.yResolution = dpi;
    std::vector<uint8_t> bytes(sizeof h);
    memcpy(bytes.data(), &h, sizeof h);
    for (uint32_t y = 0; y < lines; ++y)
      for (uint32_t x = 0; x < width; ++x)
        for (uint32_t c = 0; c < channels; ++c) {
          const uint32_t v = pixel(x, y, static_cast<int>(c));
          bytes.push_back(static_cast<uint8_t>(v));
          if (s == 2) bytes.push_back(static_cast<uint8_t>(v >> 8));
        }
    EXPECT_EQ(_lwrite(file, reinterpret_cast<const char*>(bytes.data()), static_cast<UINT>(bytes.size())),
              bytes.size());
    // Leaves the position at offset 17 from the start, so the test can check that the scan
    // restores the caller's file position.
    _llseek(file, 17, 0);
    return file;
  }
  Window FromFile(HFILE file, uint8_t mode, uint8_t bits, uint16_t dpi) {
    // 1200 by 480 units at the file's 50 dpi is 50 by 20 pixels, exactly the stored image.
    // imageSource 1 and the file block token send the window to the file.
    Window win(mode, bits, dpi, 120, 240, 120 + 1200, 240 + 480);
    win.w.imageSource = 1;
    win.f.file = static_cast<uint32_t>(file);
    win.o.fileBlock = WhToken_FromPointer(&win.f);
    return win;
  }
};

TEST_F(ScannerFileTest, JobWindowComesFromTheFileAsStored) {
  OpenDevice();
  auto grey = [](uint32_t x, uint32_t y, int) { return (x * 5 + y) & 0xFF; };
  HFILE file = WriteQornFile(2, 8, 50, 20, 50, grey);
  Window same = FromFile(file, QX_MODE_GREY, 8, 50);
  std::vector<uint8_t> image = Scan(same);
  ASSERT_EQ(image.size(), 50u * 20u);
  for (uint32_t y = 0; y < 20; ++y)
    for (uint32_t x = 0; x < 50; ++x) ASSERT_EQ(image[y * 50 + x], grey(x, y, 0)) << x << "," << y;
  // At twice the file's resolution each file pixel is taken twice.
  Window twice = FromFile(file, QX_MODE_GREY, 8, 100);
  image = Scan(twice);
  ASSERT_EQ(image.size(), 100u * 40u);
  for (uint32_t j = 0; j < 40; ++j)
    for (uint32_t i = 0; i < 100; ++i) ASSERT_EQ(image[j * 100 + i], grey(i / 2, j / 2, 0));
  // Origin 1 asks for the current position without moving it.
  EXPECT_EQ(_llseek(file, 0, 1), 17) << "the caller's file position is kept";
  _lclose(file);
}

TEST_F(ScannerFileTest, ColourAndDeepFilesKeepTheirSamples) {
  OpenDevice();
  // Values are masked to 12 bits, and each channel is offset by 1000 so that the channels differ.
  auto rgb = [](uint32_t x, uint32_t y, int c) { return (x * 3 + y * 7 + static_cast<uint32_t>(c) * 1000) & 0xFFF; };
  HFILE file = WriteQornFile(6, 12, 50, 20, 50, rgb);
  Window colour = FromFile(file, QX_MODE_COLOR, 12, 50);
  std::vector<uint8_t> image = Scan(colour);
  ASSERT_EQ(image.size(), 50u * 20u * 6u);
  for (uint32_t y = 0; y < 20; ++y)
    for (uint32_t x = 0; x < 50; ++x)
      for (int c = 0; c < 3; ++c) {
        // Each pixel takes 6 bytes, 3 channels of 2 bytes each, low byte first.
        const size_t at = ((y * 50 + x) * 3 + static_cast<size_t>(c)) * 2;
        ASSERT_EQ(image[at] | image[at + 1] << 8, rgb(x, y, c));
      }
  Window green = FromFile(file, QX_MODE_GREY, 12, 50);
  green.w.channel = 0x40;
  image = Scan(green);
  ASSERT_EQ(image.size(), 50u * 20u * 2u);
  EXPECT_EQ(image[2 * 21] | image[2 * 21 + 1] << 8, rgb(21, 0, 1));
  _lclose(file);
}

TEST_F(ScannerFileTest, BadFilesAreRefused) {
  OpenDevice();
  auto zero = [](uint32_t, uint32_t, int) { return 0u; };
  HFILE wrongMagic = WriteQornFile(2, 8, 10, 10, 50, zero, "QRON");
  Window win = FromFile(wrongMagic, QX_MODE_GREY, 8, 50);
  EXPECT_NE(Cmd(QX_CMD_SET_WINDOW, win.Root()), 0);
  _lclose(wrongMagic);
  Window closed = FromFile(wrongMagic, QX_MODE_GREY, 8, 50);
  // The second window points at the handle that was just closed.
  EXPECT_NE(Cmd(QX_CMD_SET_WINDOW, closed.Root()), 0) << "a closed handle";

  // A file cut short after its header: the window is accepted, the read fails.
  OFSTRUCT of{};
  HFILE cut = OpenFile("C:\\WINDOWS\\qornbtch.xxx", &of, OF_CREATE | OF_READWRITE);
  QornFileHeader h{{'Q', 'O', 'R', 'N'}, 2, 0, 8, 1200, 120, 240, 50, 20, 50, 50};
  // Only the header is written, with no samples after it.
  _lwrite(cut, reinterpret_cast<const char*>(&h), sizeof h);
  Window shortFile = FromFile(cut, QX_MODE_GREY, 8, 50);
  // The window command accepts the file and the scan starts; only the read fails.
  ASSERT_EQ(Cmd(QX_CMD_SET_WINDOW, shortFile.Root()), 0);
  ASSERT_EQ(Cmd(QX_CMD_START), 0);
  uint8_t buffer[100];
  uint32_t got = 0;
  EXPECT_NE(read_(handle_, buffer, sizeof buffer, &got, &status_), 0);
  _lclose(cut);
}

}  // namespace
