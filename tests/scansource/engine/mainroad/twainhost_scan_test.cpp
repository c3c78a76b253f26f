// twainhost scan against a fresh machine root with the data source, the
// simulated scanner and the localisation file installed; the BMP files it
// writes are read back here and, where ImageMagick is installed, by
// `identify`.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "simscanner/control.h"
#include "simscanner/test_image.h"
#include "winhost_test.h"

namespace {

// The Windows path the data source is installed under in the machine root, and the path every run
// hands to twainhost with --source.
const char kSource[] = "C:\\WINDOWS\\TWAIN_32\\Zentro32\\Zentro32.ds";

class TwainHostScan : public WinhostTest {
 protected:
  // Each test starts from a fresh root with the source, the simulated scanner's library as
  // BRONVIK.DLL and the localisation file in place. SimScanner_Reset clears the settings and log
  // left by an earlier test, which the log checks below depend on.
  void SetUp() override {
    WinhostTest::SetUp();
    InstallFile(BuildOut() + "/Zentro32.ds", kSource);
    InstallFile(BuildOut() + "/bronvik.so", "C:\\WINDOWS\\BRONVIK.DLL");
    InstallFile(ZENTRO_LOC_FILE, "C:\\WINDOWS\\Zentro.loc");
    SimScanner_Reset();
    out_ = RootDir() + "/page.bmp";
  }
  // The usual run: a memory transfer written to out_.
  std::string Run(const std::string& args, int* status, const std::string& xfer = "memory") {
    return RunTo(out_, args, status, xfer);
  }
  std::string RunTo(const std::string& path, const std::string& args, int* status, const std::string& xfer,
                    const std::string& app = "") {
    // Paths are single-quoted for the shell, but args is not, so "--cap A --cap B" splits into
    // separate arguments. Standard error is merged into the output so that failure messages reach
    // the assertions.
    const std::string command = "'" + BuildOut() + "/twainhost' --root '" + RootDir() + "' --source '" + kSource +
                                "' " + (app.empty() ? "" : "--app '" + app + "' ") + "scan --xfer " + xfer +
                                " --out '" + path + "' " + args + " 2>&1";
    RunResult run = RunCommand(command);
    *status = run.status;
    return run.out;
  }
  // A missing file gives an empty vector, which the size checks then reject.
  static std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  static uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    // Little-endian read. The top byte is widened first so a value of 0x80 or more is not shifted
    // into an int's sign bit; for example, bytes 36 00 01 00 give 0x00010036.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
  }
  // `identify`'s width, height and depth, or "" when it is not installed.
  static std::string Identify(const std::string& path) {
    // command -v exits non-zero when identify is not on the path, and that is the only case that
    // returns "".
    if (system("command -v identify >/dev/null 2>&1") != 0) return "";
    // The output has four space-separated fields; callers compare only a prefix of them.
    return RunCommand("identify -format '%w %h %z %r' '" + path + "' 2>&1").out;
  }
  std::string out_;
};

TEST_F(TwainHostScan, DefaultJobGivesAColourBmpWithItsImageInformation) {
  int status = -1;
  const std::string out = Run("", &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("image 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("BitsPerPixel: 24\n"), std::string::npos) << out;
  EXPECT_NE(out.find("time: "), std::string::npos) << out;
  EXPECT_NE(out.find("written: " + out_), std::string::npos) << out;
  const std::vector<uint8_t> bmp = ReadFile(out_);
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  // BMP header offsets: 2 holds the file size, 18 the width, 22 the height, and 28 the low byte of
  // the bit count. The 54 bytes are the 14-byte file header plus the 40-byte info header.
  EXPECT_EQ(U32(bmp, 2), bmp.size());
  const uint32_t width = U32(bmp, 18), height = U32(bmp, 22);
  EXPECT_EQ(bmp[28], 24);
  EXPECT_NE(out.find("ImageWidth: " + std::to_string(width) + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("ImageLength: " + std::to_string(height) + "\n"), std::string::npos) << out;
  const std::string id = Identify(out_);
  if (id.empty()) GTEST_SKIP() << "ImageMagick's identify is not installed";
  // Keeps the text up to the third space, e.g. "300 300 8 ..." becomes "300 300 8". identify's
  // depth counts bits per channel, so a 24-bit BMP shows 8.
  EXPECT_EQ(id.substr(0, id.find(' ', id.find(' ', id.find(' ') + 1) + 1)),
            std::to_string(width) + " " + std::to_string(height) + " 8");
}

TEST_F(TwainHostScan, CapabilitiesChooseModeAndResolution) {
  int status = -1;
  const std::string out = Run("--cap ICAP_PIXELTYPE=TWPT_GRAY --cap ICAP_XRESOLUTION=150", &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("XResolution: 150\n"), std::string::npos) << out;
  EXPECT_NE(out.find("BitsPerPixel: 8\n"), std::string::npos) << out;
  const std::vector<uint8_t> bmp = ReadFile(out_);
  // An 8-bit BMP carries 256 four-byte palette entries, 1024 bytes after the headers.
  ASSERT_GT(bmp.size(), 54u + 1024u);
  EXPECT_EQ(bmp[28], 8);
  EXPECT_EQ(U32(bmp, 46), 256u);  // a palette of 256 greys
  // Entry 77 starts at byte 54 + 308, and its first byte holds the value 77, as each entry of a
  // grey ramp does.
  EXPECT_EQ(bmp[54 + 4 * 77], 77);
  const std::string id = Identify(out_);
  if (id.empty()) GTEST_SKIP() << "ImageMagick's identify is not installed";
  // The default 2 by 2 inches at 150 dpi gives 300 by 300 pixels.
  EXPECT_EQ(id.substr(0, 9), "300 300 8") << id;
}

TEST_F(TwainHostScan, CancelAfterOneStripWritesNothingAndEndsTheDeviceScan) {
  // The default job (2 x 2 inches of colour at 300 dpi) takes two strips of
  // the preferred 1 MiB.
  int status = -1;
  const std::string out = Run("--cancel-after 1", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("cancelled after 1 strips"), std::string::npos) << out;
  // A cancelled run must leave no output file, so opening it must fail.
  std::ifstream probe(out_);
  EXPECT_FALSE(probe.good());
  std::string lastEnd;
  // Only the last end command in the device log counts, so an earlier end cannot satisfy the
  // check.
  for (int i = 0; i < SimScanner_LogCount(); ++i) {
    const std::string line = SimScanner_LogLine(i);
    if (line.find("name=end") != std::string::npos) lastEnd = line;
  }
  EXPECT_NE(lastEnd.find("in=0xff delivered="), std::string::npos) << lastEnd;
}

TEST_F(TwainHostScan, DeviceFailureMidTransferFailsWithItsConditionCode) {
  ASSERT_TRUE(SimScanner_Set("read_short_line", "10"));
  int status = -1;
  const std::string out = Run("", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("transfer: rc 1 TWRC_FAILURE, cc 5 TWCC_OPERATIONERROR"), std::string::npos) << out;
  // The device was left idle: the next run scans.
  ASSERT_TRUE(SimScanner_Set("read_short_line", ""));
  const std::string again = Run("", &status);
  EXPECT_EQ(status, 0) << again;
}

TEST_F(TwainHostScan, MissingScannerLibraryFailsTheOpen) {
  // Removes the scanner library from the machine root, so the source has nothing to bind at open.
  ASSERT_EQ(remove(MapPath("C:\\WINDOWS\\BRONVIK.DLL").c_str()), 0);
  int status = -1;
  const std::string out = Run("", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("open: rc 1 TWRC_FAILURE, cc 5 TWCC_OPERATIONERROR"), std::string::npos) << out;
}

// A BMP file's size, depth, colour table and pixel rows.
struct Bmp {
  // Zero width marks a file ParseBmp rejected.
  uint32_t width = 0, height = 0, bits = 0, colours = 0;
  std::vector<uint8_t> table, pixels;
};

Bmp ParseBmp(const std::vector<uint8_t>& file) {
  Bmp bmp;
  // Files that are too short or lack the BM signature give an empty Bmp.
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return bmp;
  auto u32 = [&](size_t at) {
    return file[at] | (file[at + 1] << 8) | (file[at + 2] << 16) | (static_cast<uint32_t>(file[at + 3]) << 24);
  };
  const uint32_t offset = u32(10);
  bmp.width = u32(18);
  bmp.height = u32(22);
  bmp.bits = file[28];
  bmp.colours = u32(46);
  // The colour table must end before the pixel offset at byte 10. For 256 colours the table spans
  // bytes 54 to 1077, so the offset must be at least 1078; with no colours the table is empty.
  if (offset > file.size() || 54 + 4 * bmp.colours > offset) return Bmp{};
  bmp.table.assign(file.begin() + 54, file.begin() + 54 + 4 * bmp.colours);
  bmp.pixels.assign(file.begin() + offset, file.end());
  return bmp;
}

// Native and file transfers deliver the image the memory transfer does.
TEST_F(TwainHostScan, NativeAndFileTransfersWriteTheSameImageAsMemory) {
  // For each pixel type, the memory transfer's BMP is the reference that the native and file
  // transfers must match byte for byte.
  for (const char* type : {"TWPT_GRAY", "TWPT_RGB", "TWPT_BW", "TWPT_PALETTE"}) {
    SCOPED_TRACE(type);
    const std::string caps = std::string("--cap ICAP_PIXELTYPE=") + type + " --cap ICAP_XRESOLUTION=75";
    int status = -1;
    std::string out = Run(caps, &status);
    ASSERT_EQ(status, 0) << out;
    const Bmp memory = ParseBmp(ReadFile(out_));
    ASSERT_GT(memory.width, 0u);
    for (const char* xfer : {"native", "file"}) {
      SCOPED_TRACE(xfer);
      // The source writes a file transfer's file itself: it lies on a drive
      // of the machine.
      const std::string path = MapPath(std::string("C:\\") + xfer + ".bmp");
      out = RunTo(path, caps, &status, xfer);
      ASSERT_EQ(status, 0) << out;
      EXPECT_NE(out.find("ImageWidth: " + std::to_string(memory.width) + "\n"), std::string::npos) << out;
      EXPECT_NE(out.find("time: "), std::string::npos) << out;
      const std::vector<uint8_t> file = ReadFile(path);
      ASSERT_GT(file.size(), 54u);
      EXPECT_EQ(U32(file, 2), file.size());
      const Bmp bmp = ParseBmp(file);
      EXPECT_EQ(bmp.width, memory.width);
      EXPECT_EQ(bmp.height, memory.height);
      EXPECT_EQ(bmp.bits, memory.bits);
      EXPECT_EQ(bmp.table, memory.table);
      EXPECT_TRUE(bmp.pixels == memory.pixels);
      const std::string id = Identify(path);
      if (!id.empty()) {
        // Keeps the text up to the second space, i.e. width and height only.
        EXPECT_EQ(id.substr(0, id.find(' ', id.find(' ') + 1)),
                  std::to_string(bmp.width) + " " + std::to_string(bmp.height))
            << id;
      }
    }
  }
}

// CMYK reaches the application by memory transfer (a DIB cannot hold it):
// four samples a pixel, written to the BMP as the colour they print.
TEST_F(TwainHostScan, CmykByMemoryTransferButNotNative) {
  int status = -1;
  std::string out = Run("--cap ICAP_PIXELTYPE=TWPT_CMYK --cap ICAP_XRESOLUTION=75", &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("SamplesPerPixel: 4\n"), std::string::npos) << out;
  EXPECT_NE(out.find("BitsPerPixel: 32\n"), std::string::npos) << out;
  const Bmp bmp = ParseBmp(ReadFile(out_));
  // Four 8-bit samples per pixel arrive in the transfer, but the BMP written is 24-bit; 150 is 2
  // inches at 75 dpi.
  EXPECT_EQ(bmp.bits, 24u);
  EXPECT_EQ(bmp.width, 150u);
  const std::string id = Identify(out_);
  if (!id.empty()) {
    EXPECT_EQ(id.substr(0, 9), "150 150 8") << id;
  }
  out = RunTo(RootDir() + "/native.bmp", "--cap ICAP_PIXELTYPE=TWPT_CMYK --cap ICAP_XRESOLUTION=75", &status, "native");
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("transfer: rc 1 TWRC_FAILURE, cc 12"), std::string::npos) << out;
}

TEST_F(TwainHostScan, FileTransferOutsideTheRootIsRefused) {
  int status = -1;
  // A host path outside the root cannot be given to the source and fails with status 1.
  const std::string out = RunTo("/nonexistent-folder/page.bmp", "", &status, "file");
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("is outside the machine root"), std::string::npos) << out;
  EXPECT_NE(out.find("give a Windows path"), std::string::npos) << out;
  // Only a memory transfer is taken strip by strip.
  EXPECT_NE(RunTo(out_, "--cancel-after 1", &status, "native").find("usage:"), std::string::npos);
  EXPECT_EQ(status, 2);
}

// Grey and colour of 10 and 12 bits a sample reach an application that asks
// for them (the source keeps them for the first class of application, with
// the job's high bit depth set): 16-bit samples that follow the pattern.
TEST_F(TwainHostScan, DeepGreyAndColourFollowThePattern) {
  struct Case {
    const char* type;
    int bits;
  };
  for (const Case c : {Case{"TWPT_GRAY", 10}, Case{"TWPT_GRAY", 12}, Case{"TWPT_RGB", 10}, Case{"TWPT_RGB", 12}}) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.bits);
    // Reset for each case so the input_bits setting and the log start clean.
    SimScanner_Reset();
    ASSERT_TRUE(SimScanner_Set("input_bits", std::to_string(c.bits).c_str()));
    {
      // The job's high bit depth on, and a plain gamma of 1.0.
      std::ofstream ini(MapPath("C:\\WINDOWS\\kvds32.ini"), std::ios::binary);
      ini << "[Zentro]\r\nSettingVer=300\r\n[user]\r\nUMBit1=1\r\nUG_M1=100\r\n";
    }
    int status = -1;
    // The application name given with --app is what lets the source keep the deep samples.
    const std::string out = RunTo(out_, std::string("--cap ICAP_PIXELTYPE=") + c.type + " --cap ICAP_XRESOLUTION=75",
                                  &status, "memory", "Photoshop");
    ASSERT_EQ(status, 0) << out;
    const bool colour = std::string(c.type) == "TWPT_RGB";
    EXPECT_NE(out.find(colour ? "BitsPerPixel: 48\n" : "BitsPerPixel: 16\n"), std::string::npos) << out;
    // The window the device scanned.
    std::string window;
    for (int i = 0; i < SimScanner_LogCount(); ++i) {
      const std::string line = SimScanner_LogLine(i);
      // The last window command in the log is the one used for the final scan.
      if (line.find("name=window") != std::string::npos) window = line;
    }
    ASSERT_NE(window.find(" bits=" + std::to_string(c.bits) + " "), std::string::npos) << window;
    int left = 0, top = 0, right = 0, bottom = 0, xdpi = 0, ydpi = 0;
    unsigned channel = 0;
    // Reads the scan rectangle, both resolutions and the hex channel from that log line; each
    // field is required.
    ASSERT_EQ(sscanf(window.c_str() + window.find(" rect="), " rect=%d,%d,%d,%d", &left, &top, &right, &bottom), 4);
    ASSERT_EQ(sscanf(window.c_str() + window.find(" dpi="), " dpi=%d,%d", &xdpi, &ydpi), 2);
    ASSERT_EQ(sscanf(window.c_str() + window.find(" channel="), " channel=%x", &channel), 1);
    const Bmp bmp = ParseBmp(ReadFile(out_));
    ASSERT_EQ(bmp.width, 150u);
    ASSERT_EQ(bmp.bits, colour ? 24u : 8u);
    // Rows pad to 4 bytes: 150 grey pixels take 152 bytes, and 150 colour pixels take 452.
    const uint32_t stride = (bmp.width * bmp.bits / 8 + 3) / 4 * 4;
    ASSERT_EQ(bmp.pixels.size(), stride * bmp.height);
    // The BMP keeps the high byte of each 16-bit sample.
    for (uint32_t j = 0; j < bmp.height; ++j) {
      // BMP rows are stored bottom-up, so image row j is file row height-1-j.
      const uint8_t* row = bmp.pixels.data() + static_cast<size_t>(bmp.height - 1 - j) * stride;
      for (uint32_t i = 0; i < bmp.width; ++i) {
        for (int k = 0; k < (colour ? 3 : 1); ++k) {
          const uint8_t v =
              simscanner::ExpectedSample(left, top, xdpi, ydpi, 1200, colour ? 0 : channel, colour ? k : -1, i, j);
          // Raises the 8-bit sample to the device's depth. With 12 bits, v = 200 gives 3200, and
          // its high byte (3200 >> 8 = 12) is what the BMP must hold.
          const int deep = v << (c.bits - 8);
          // BMP stores colour as blue, green, red, so component k sits at byte 2 - k.
          const int got = colour ? row[3 * i + 2 - k] : row[i];
          ASSERT_EQ(got, deep >> 8) << i << "," << j << " sample " << k;
        }
      }
    }
  }
}

}  // namespace
