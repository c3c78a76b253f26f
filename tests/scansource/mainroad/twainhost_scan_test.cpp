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

#include "simscanner/Control.h"
#include "winhost_test.h"

namespace {

// The data source's path on the simulated machine, where SetUp installs it and Run points
// twainhost at it.
const char kSource[] = "C:\\WINDOWS\\TWAIN_32\\Zentro32\\Zentro32.ds";

class TwainHostScan : public WinhostTest {
 protected:
  // Each test gets the data source, the scanner library under its Windows name and the
  // localisation file in a fresh root, plus a reset simulated scanner. The BMP output goes to the
  // root directory.
  void SetUp() override {
    WinhostTest::SetUp();
    InstallFile(BuildOut() + "/Zentro32.ds", kSource);
    InstallFile(BuildOut() + "/bronvik.so", "C:\\WINDOWS\\BRONVIK.DLL");
    InstallFile(ZENTRO_LOC_FILE, "C:\\WINDOWS\\Zentro.loc");
    SimScanner_Reset();
    out_ = RootDir() + "/page.bmp";
  }
  // Paths are wrapped in single quotes for the shell, and 2>&1 puts stderr into the returned text.
  // The status is the exit code, or -1 when the process did not exit normally. If popen fails, ""
  // is returned and *status is left untouched.
  std::string Run(const std::string& args, int* status) {
    const std::string command = "'" + BuildOut() + "/twainhost' --root '" + RootDir() + "' --source '" + kSource +
                                "' scan --xfer memory --out '" + out_ + "' " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string out;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int raw = pclose(pipe);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
  }
  static std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  static uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    // Little-endian read; the top byte is made unsigned before the 24-bit shift so that a value of
    // 128 or more does not overflow a signed int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
  }
  // `identify`'s width, height and depth, or "" when it is not installed.
  static std::string Identify(const std::string& path) {
    // `command -v` returns nonzero when `identify` is not on the PATH.
    if (system("command -v identify >/dev/null 2>&1") != 0) return "";
    FILE* pipe = popen(("identify -format '%w %h %z %r' '" + path + "' 2>&1").c_str(), "r");
    std::string out;
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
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
  // Header offsets: file size at 2, then the info header after the 14-byte file header, with width
  // at 18, height at 22 and bit count at 28.
  EXPECT_EQ(U32(bmp, 2), bmp.size());
  const uint32_t width = U32(bmp, 18), height = U32(bmp, 22);
  EXPECT_EQ(bmp[28], 24);
  EXPECT_NE(out.find("ImageWidth: " + std::to_string(width) + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("ImageLength: " + std::to_string(height) + "\n"), std::string::npos) << out;
  const std::string id = Identify(out_);
  if (id.empty()) GTEST_SKIP() << "ImageMagick's identify is not installed";
  // Keeps the text up to the third space, i.e. the first three fields: "400 600 8 DirectClass"
  // becomes "400 600 8".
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
  // The 54 header bytes plus a 1024-byte palette (256 entries of 4 bytes) must come before any
  // pixel data.
  ASSERT_GT(bmp.size(), 54u + 1024u);
  EXPECT_EQ(bmp[28], 8);
  // Offset 46 is the header's colours-used field.
  EXPECT_EQ(U32(bmp, 46), 256u);   // a palette of 256 greys
  // The palette starts at 54, and entry 77's first (blue) byte is 77, so the entries form a grey
  // ramp.
  EXPECT_EQ(bmp[54 + 4 * 77], 77);
  const std::string id = Identify(out_);
  if (id.empty()) GTEST_SKIP() << "ImageMagick's identify is not installed";
  // At 150 dpi, the 2 x 2 inch default job described below comes to 300 x 300 pixels.
  EXPECT_EQ(id.substr(0, 9), "300 300 8") << id;
}

TEST_F(TwainHostScan, CancelAfterOneStripWritesNothingAndEndsTheDeviceScan) {
  // The default job (2 x 2 inches of colour at 300 dpi) takes two strips of
  // the preferred 1 MiB.
  int status = -1;
  const std::string out = Run("--cancel-after 1", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("cancelled after 1 strips"), std::string::npos) << out;
  // Opening the output file fails: a cancelled scan leaves no BMP behind.
  std::ifstream probe(out_);
  EXPECT_FALSE(probe.good());
  std::string lastEnd;
  // Only the last `name=end` line in the simulator's log is kept, so the check applies to the scan
  // that ended last.
  for (int i = 0; i < SimScanner_LogCount(); ++i) {
    const std::string line = SimScanner_LogLine(i);
    if (line.find("name=end") != std::string::npos) lastEnd = line;
  }
  EXPECT_NE(lastEnd.find("in=0xff delivered="), std::string::npos) << lastEnd;
}

TEST_F(TwainHostScan, DeviceFailureMidTransferFailsWithItsConditionCode) {
  // The simulator is told to come up short when reading a line, which makes the transfer fail
  // partway through.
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
  // The scanner library is removed from the mapped root, so the data source cannot load it when
  // opened.
  ASSERT_EQ(remove(MapPath("C:\\WINDOWS\\BRONVIK.DLL").c_str()), 0);
  int status = -1;
  const std::string out = Run("", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("open: rc 1 TWRC_FAILURE, cc 5 TWCC_OPERATIONERROR"), std::string::npos) << out;
}

}  // namespace
