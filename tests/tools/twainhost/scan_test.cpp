// twainhost scan's output files: a memory or native transfer's BMP file is
// put in place whole, so that a full disk or a kill leaves the scan written
// before it as it was.
#include <dirent.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "simscanner/control.h"
#include "winhost_test.h"

namespace {

const char kSource[] = "C:\\WINDOWS\\TWAIN_32\\Zentro32\\Zentro32.ds";
// A 2 by 2 inch frame at 75 dpi: a colour scan of about 66 KB, a grey one of about 23 KB.
const char kColour[] = "--cap ICAP_XRESOLUTION=75 --frame 0,0,2,2";
const char kGrey[] = "--cap ICAP_PIXELTYPE=TWPT_GRAY --cap ICAP_XRESOLUTION=75 --frame 0,0,2,2";

class TwainhostOutput : public WinhostTest {
 protected:
  void SetUp() override {
    WinhostTest::SetUp();
    InstallFile(BuildOut() + "/Zentro32.ds", kSource);
    InstallFile(BuildOut() + "/bronvik.so", "C:\\WINDOWS\\BRONVIK.DLL");
    InstallFile(ZENTRO_LOC_FILE, "C:\\WINDOWS\\Zentro.loc");
    SimScanner_Reset();
    folder_ = RootDir() + "/scans";
    ASSERT_EQ(RunCommand("mkdir '" + folder_ + "'").status, 0);
    out_ = folder_ + "/page.bmp";
  }

  // Runs the scan; `before` goes in front of the program (a shell command
  // that sets its limits, or its environment).
  RunResult Scan(const std::string& xfer, const std::string& caps, const std::string& before = "") const {
    return RunCommand(before + "'" + BuildOut() + "/twainhost' --root '" + RootDir() + "' --source '" + kSource +
                      "' scan --xfer " + xfer + " --out '" + out_ + "' " + caps + " 2>&1");
  }

  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The names in the output's folder.
  std::vector<std::string> Folder() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder_.c_str())) {
      while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
      closedir(d);
    }
    return names;
  }

  std::string folder_, out_;
};

// On a full disk the new scan is not written, the run says why and fails,
// and the scan in the file from before is whole: the disk as the layer's
// switch makes it, and a real write refused part way (a file size limit
// smaller than the scan).
TEST_F(TwainhostOutput, AFullDiskKeepsTheEarlierScan) {
  struct Full {
    const char* name;
    std::string before;
    const char* says;
  } const fulls[] = {
      {"the layer's full disk", "WINHOST_DISK_FREE=8192 ", "the disk is full"},
      {"a file size limit", "trap '' XFSZ; ulimit -f 8; exec ", "cannot write"},
  };
  for (const char* xfer : {"memory", "native"}) {
    for (const Full& full : fulls) {
      SCOPED_TRACE(std::string(xfer) + ", " + full.name);
      RunResult run = Scan(xfer, kColour);
      ASSERT_EQ(run.status, 0) << run.out;
      const std::string earlier = Bytes(out_);
      ASSERT_GT(earlier.size(), 60000u);

      run = Scan(xfer, kGrey, full.before);
      EXPECT_EQ(run.status, 1) << run.out;
      EXPECT_NE(run.out.find("image 1\n"), std::string::npos) << run.out;  // the scan itself ran
      EXPECT_NE(run.out.find("twainhost: cannot write " + out_), std::string::npos) << run.out;
      EXPECT_NE(run.out.find(full.says), std::string::npos) << run.out;
      EXPECT_EQ(run.out.find("written: "), std::string::npos) << run.out;
      EXPECT_TRUE(Bytes(out_) == earlier);
      EXPECT_EQ(Folder(), std::vector<std::string>{"page.bmp"});

      // With room again the grey scan replaces it.
      run = Scan(xfer, kGrey);
      ASSERT_EQ(run.status, 0) << run.out;
      const std::string grey = Bytes(out_);
      EXPECT_LT(grey.size(), earlier.size());
      EXPECT_EQ(grey.substr(0, 2), "BM");
    }
  }
}

// Killed before each of its file changes in turn, a scan leaves the earlier
// scan or the new one, never a part of either, and the run after it cleans
// up what the killed one left beside the file.
TEST_F(TwainhostOutput, AKilledScanLeavesTheEarlierScanOrTheNewOne) {
  for (const char* xfer : {"memory", "native"}) {
    SCOPED_TRACE(xfer);
    RunResult run = Scan(xfer, kColour);
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string earlier = Bytes(out_);
    run = Scan(xfer, kGrey);
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string grey = Bytes(out_);
    ASSERT_NE(grey, earlier);

    const std::string counter = RootDir() + "/changes";
    int killed = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE("killed before file change " + std::to_string(n));
      ASSERT_LT(n, 200) << "the scan never ran through";
      run = Scan(xfer, kColour);  // back to the earlier scan
      ASSERT_EQ(run.status, 0) << run.out;
      run = Scan(xfer, kGrey,
                 "WINHOST_KILL_AT_FILE_CHANGE=" + std::to_string(n) + " WINHOST_FILE_CHANGE_COUNT='" + counter + "' ");
      const std::string now = Bytes(out_);
      EXPECT_TRUE(now == earlier || now == grey) << now.size() << " bytes";
      if (run.status == 0) {
        EXPECT_TRUE(now == grey);
        break;
      }
      ++killed;
    }
    EXPECT_GT(killed, 0);
    run = Scan(xfer, kGrey);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(Folder(), std::vector<std::string>{"page.bmp"});
  }
}

}  // namespace
