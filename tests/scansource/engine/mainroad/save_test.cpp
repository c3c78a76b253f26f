// A job saved to an image file through FELDROS.DLL: the begin record, the
// strips, the finished file, and what is left after a failure.
#include <stdio.h>

#include <fstream>
#include <iterator>

#include "command_ids.h"
#include "scan_fixture.h"
#include "uivalue.h"
#include "value_ids.h"
#include "xfer_run.h"
#include "window_seam.h"

namespace {

// Every test here saves through the image library, so SetUp installs it after the base SetUp has
// prepared the simulated machine.
class Save : public ScanTest {
 protected:
  void SetUp() override {
    ScanTest::SetUp();
    InstallFile(BuildOut() + "/feldros.so", "C:\\WINDOWS\\FELDROS.DLL");
  }
  std::vector<uint8_t> ReadAll(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  // The library's log lines that begin with `prefix`.
  std::vector<std::string> LibraryLog(const std::string& prefix) const {
    std::ifstream in(RootDir() + "/sim/feldros.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      // The part up to the first space is removed. A line without a space is kept whole, because
      // npos+1 wraps to 0.
      line.erase(0, line.find(' ') + 1);  // the time of the line
      if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    }
    return lines;
  }
  // Appends a [feldros] section with op2_fail=k to sim.ini. The failure test passes 1 so that the
  // library refuses a strip, then removes sim.ini so the later parts of that test are not
  // affected.
  void FailStrip(int k) {
    std::ofstream ini(RootDir() + "/sim.ini", std::ios::binary | std::ios::app);
    ini << "[feldros]\nop2_fail=" << k << "\n";
  }
  // Little-endian; the top byte is widened first so that the shift by 24 cannot overflow int.
  // Bytes 50,0,0,0 give 50.
  static uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
  }
  // Keeps the last device command named end; if there is none, it returns an empty string and the
  // EXPECT that follows fails, printing that empty line.
  std::string LastDeviceEnd() const {
    std::string last;
    for (const std::string& line : Log("cmd h="))
      if (line.find("name=end") != std::string::npos) last = line;
    return last;
  }
};

TEST_F(Save, GreyJobBecomesABmpFileThroughTheLibrary) {
  OpenForScan(MODE_GRAY);
  g_settings.currentJob->fileType = 0;  // BMP
  ASSERT_EQ(Xfer_SaveToFile("C:\\PAGE.BMP"), 1);
  const std::vector<std::string> begins = LibraryLog("begin ");
  ASSERT_EQ(begins.size(), 1u);
  EXPECT_NE(begins[0].find("type=0 w=50 h=25 pt=1 bpp=8 bps=8 dpi=100,100 q=0 pal=256 orient=0"), std::string::npos)
      << begins[0];
  EXPECT_FALSE(LibraryLog("strip ").empty());
  ASSERT_EQ(LibraryLog("finish ").size(), 1u);
  const std::vector<uint8_t> bmp = ReadAll(MapPath("C:\\PAGE.BMP"));
  ASSERT_GT(bmp.size(), 54u);
  ASSERT_EQ(bmp[0], 'B');
  EXPECT_EQ(U32(bmp, 18), 50u);
  EXPECT_EQ(U32(bmp, 22), 25u);
  EXPECT_EQ(bmp[28], 8);
  // BMP rows are padded to four bytes, so 50 grey bytes take 52. Rows are stored bottom-up, so
  // image row j is file row 24-j.
  const uint32_t offset = U32(bmp, 10), stride = 52;
  ASSERT_EQ(bmp.size(), offset + stride * 25);
  for (int j = 0; j < 25; ++j)
    for (int i = 0; i < 50; ++i)
      ASSERT_EQ(bmp[offset + static_cast<size_t>(24 - j) * stride + i], Expected(-1, i, j)) << i << "," << j;
  // A successful save ends the device scan with in=0x0; the failure test expects in=0xff.
  EXPECT_NE(LastDeviceEnd().find("in=0x0 "), std::string::npos) << LastDeviceEnd();
}

TEST_F(Save, BeginRecordFollowsTypeQualityPaletteAndRotation) {
  struct Case {
    int scanMode;
    int fileType;
    int quality;
    int rotation;
    const char* expect;
  };
  // The cases show that q is kept only for type 5, that rotation 1 swaps w and h, and that
  // line-art width is rounded up to whole bytes: 50 pixels give 7 bytes, which is 56.
  const Case cases[] = {
      {MODE_RGB, 5, 3, 0, "type=5 w=50 h=25 pt=3 bpp=24 bps=8 dpi=100,100 q=3 pal=0 orient=0"},
      {MODE_RGB, 1, 3, 1, "type=1 w=25 h=50 pt=3 bpp=24 bps=8 dpi=100,100 q=0 pal=0 orient=1"},
      {MODE_LINEART, 0, 0, 0, "type=0 w=56 h=25 pt=0 bpp=1 bps=1 dpi=100,100 q=0 pal=2 orient=0"},
      // Line art is never turned, whatever orientation the job keeps.
      {MODE_LINEART, 0, 0, 1, "type=0 w=56 h=25 pt=0 bpp=1 bps=1 dpi=100,100 q=0 pal=2 orient=0"},
      {MODE_256COLOR, 0, 0, 2, "type=0 w=50 h=25 pt=2 bpp=8 bps=8 dpi=100,100 q=0 pal=256 orient=2"},
      {MODE_GRAY, 0, 0, 5, "type=0 w=50 h=25 pt=1 bpp=8 bps=8 dpi=100,100 q=0 pal=256 orient=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expect);
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    ScanJob* job = g_settings.currentJob;
    job->scanMode = c.scanMode;
    job->frame = RECT{1200, 1200, 1800, 1500};
    job->dpiCode = RES_DPI_100;
    job->fileType = c.fileType;
    job->jpegQuality = c.quality;
    // The orientation as the window stores it (value 7212).
    {
      // UIValue_Set takes a pointer, so the rotation is copied into a local first.
      int code = c.rotation;
      ASSERT_EQ(UIValue_Set(kValRotateFlip, &code), 0);
    }
    ASSERT_EQ(Enable(), TWRC_SUCCESS);
    // The log file grows across the loop's iterations, so only the line added by this save is
    // compared.
    const size_t before = LibraryLog("begin ").size();
    EXPECT_EQ(Xfer_SaveToFile("C:\\PAGE.IMG"), 1);
    const std::vector<std::string> begins = LibraryLog("begin ");
    ASSERT_EQ(begins.size(), before + 1);
    EXPECT_NE(begins.back().find(c.expect), std::string::npos) << begins.back();
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
    ASSERT_EQ(Close(), TWRC_SUCCESS);
  }
}

TEST_F(Save, FailuresLeaveNoFileAndTheDeviceIdle) {
  // A strip the library refuses: the box, no file, the device scan ended.
  OpenForScan(MODE_GRAY, RECT{1200, 1200, 8400, 13200});  // 600 x 1000 pixels, several strips
  FailStrip(1);
  int boxes = BoxCount();
  EXPECT_EQ(Xfer_SaveToFile("C:\\PAGE.BMP"), 0);
  EXPECT_EQ(BoxCount(), boxes + 1);
  EXPECT_TRUE(LibraryLog("finish ").empty());
  EXPECT_FALSE(std::ifstream(MapPath("C:\\PAGE.BMP")).good());
  EXPECT_NE(LastDeviceEnd().find("in=0xff "), std::string::npos) << LastDeviceEnd();
  ASSERT_EQ(Disable(), TWRC_SUCCESS);
  ASSERT_EQ(Close(), TWRC_SUCCESS);
  remove((RootDir() + "/sim.ini").c_str());

  // A device read that fails mid-scan keeps no part of the page.
  OpenForScan(MODE_GRAY);
  // The short read is cleared again with an empty value before the next part of the test.
  Set("read_short_line", "12 1");
  EXPECT_EQ(Xfer_SaveToFile("C:\\PAGE.BMP"), 0);
  EXPECT_FALSE(std::ifstream(MapPath("C:\\PAGE.BMP")).good());
  Set("read_short_line", "");
  ASSERT_EQ(Disable(), TWRC_SUCCESS);
  ASSERT_EQ(Close(), TWRC_SUCCESS);

  // Without the library nothing is scanned.
  ASSERT_EQ(remove(MapPath("C:\\WINDOWS\\FELDROS.DLL").c_str()), 0);
  OpenForScan(MODE_GRAY);
  boxes = BoxCount();
  // An unchanged command count shows that the save fails before anything is sent to the device.
  const size_t commands = Log("cmd h=").size();
  EXPECT_EQ(Xfer_SaveToFile("C:\\PAGE.BMP"), 0);
  ASSERT_EQ(BoxCount(), boxes + 1);
  EXPECT_STREQ(Box(boxes).text, "Can not find the DLL for image file format process!");
  EXPECT_EQ(Log("cmd h=").size(), commands);
  EXPECT_FALSE(std::ifstream(MapPath("C:\\PAGE.BMP")).good());
}

}  // namespace
