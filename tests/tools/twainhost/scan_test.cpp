// twainhost scan's output files: a memory or native transfer's BMP file is
// put in place whole, so that a full disk or a kill leaves the scan written
// before it as it was.
#include <dirent.h>
#include <stdint.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

  // The peak resident size of a command (run by the shell, which execs it), in KiB.
  static long PeakKib(const std::string& command) {
    const pid_t child = fork();
    if (child == 0) {
      execl("/bin/sh", "sh", "-c", ("exec " + command + " >/dev/null 2>&1").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return -1;
    return usage.ru_maxrss;
  }

  std::string Command(const std::string& xfer, const std::string& caps, const std::string& out) const {
    return "'" + BuildOut() + "/twainhost' --root '" + RootDir() + "' --source '" + kSource + "' scan --xfer " + xfer +
           " --out '" + out + "' " + caps;
  }

  std::string folder_, out_;
};

uint32_t U32(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 | static_cast<uint8_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

// A BMP file's size, width, height and depth, and its pixels as stored.
struct Page {
  uint32_t fileSize = 0, width = 0, height = 0, bits = 0;
  std::string pixels;
  bool operator==(const Page&) const = default;
};

Page PageOf(const std::string& bmp) {
  Page p;
  if (bmp.size() < 54 || bmp.substr(0, 2) != "BM") return p;
  p.fileSize = U32(bmp, 2);
  p.width = U32(bmp, 18), p.height = U32(bmp, 22), p.bits = U32(bmp, 28) & 0xFFFF;
  p.pixels = bmp.substr(U32(bmp, 10));
  return p;
}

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

// A memory transfer's page, written strip by strip, is the native transfer's
// page: the same size and depth, every row whole and each pixel byte for
// byte the one the native block holds, for colour, grey and line art, and
// for a job saved with a quarter turn, which the source sends as column
// tiles.
TEST_F(TwainhostOutput, AMemoryTransfersPageIsTheNativeTransfersPixels) {
  const struct {
    const char* what;
    std::string caps;
    int rotation;  // of the job in the working settings
  } cases[] = {
      {"colour", "--cap ICAP_XRESOLUTION=100 --frame 0.5,1,4.5,4", 0},
      {"grey", "--cap ICAP_PIXELTYPE=TWPT_GRAY --cap ICAP_XRESOLUTION=100 --frame 0.5,1,4.5,4", 0},
      {"line art", "--cap ICAP_PIXELTYPE=TWPT_BW --cap ICAP_XRESOLUTION=100 --frame 0.5,1,4.5,4", 0},
      {"colour turned a quarter", "--frame 0.5,1,2.5,2", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.rotation) {
      std::ofstream ini(MapPath("C:\\WINDOWS\\kvds32.ini"), std::ios::binary);
      ini << "[Zentro]\r\nSettingVer=300\r\n[user]\r\nUScMd1=2081\r\nURes11=2143\r\nURotFlip1=" << c.rotation << "\r\n";
    }
    RunResult run = Scan("memory", c.caps);
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string memoryFile = Bytes(out_);
    run = Scan("native", c.caps);
    ASSERT_EQ(run.status, 0) << run.out;
    const Page memory = PageOf(memoryFile), native = PageOf(Bytes(out_));
    ASSERT_GT(native.height, 100u);
    EXPECT_EQ(memory.fileSize, memoryFile.size());
    EXPECT_EQ(memory.pixels.size(), native.pixels.size());
    EXPECT_TRUE(memory == native) << memory.width << " x " << memory.height << " x " << memory.bits << " against "
                                  << native.width << " x " << native.height << " x " << native.bits;
    if (c.rotation) {
      EXPECT_LT(native.width, native.height) << "the frame is wider than high: the page is turned";
    }
  }
}

// The memory transfer holds a strip and the file rows it makes, not the
// page: the process's peak for an A4 colour page at 300 dpi (26 MB) is the
// peak of a one-inch scan, give or take a quarter of the page. (A transfer
// that gathers the page, let alone twice, is two pages over.)
TEST_F(TwainhostOutput, AMemoryTransferDoesNotHoldThePage) {
  const long inch = PeakKib(Command("memory", "--cap ICAP_XRESOLUTION=300 --frame 0,0,1,1", out_));
  const long page = PeakKib(Command("memory", "--cap ICAP_XRESOLUTION=300 --frame 0,0,8.27,11.69", out_));
  ASSERT_GT(inch, 0);
  ASSERT_GT(page, 0);
  const long pageKib = 2481L * 3507 * 3 / 1024;
  EXPECT_EQ(Bytes(out_).size(), 54u + 7444L * 3507) << "the whole page was written";
  EXPECT_LT(page - inch, pageKib / 4) << "peak " << page << " KiB against " << inch << " KiB for one inch";
}

// Without the display a script drives the window on the virtual clock: a
// five minutes' wait before the click on Scan passes at once (the window's
// timers run through it) and the page is written. On the real clock the run
// would take the five minutes: `timeout` ends it after two, far more than
// the run takes.
TEST_F(TwainhostOutput, AScriptsWaitsRunOnTheVirtualClock) {
  const std::string script = RootDir() + "/hour.script";
  std::ofstream(script) << "wait 300000\nclick Scan\n";
  const RunResult run =
      Scan("memory", std::string(kGrey) + " --ui --script '" + script + "'", "WINHOST_DISPLAY=0 timeout 120 ");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("written: " + out_), std::string::npos) << run.out;
  EXPECT_EQ(PageOf(Bytes(out_)).bits, 8u);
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
