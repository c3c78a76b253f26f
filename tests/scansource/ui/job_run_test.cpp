// The run of several jobs started by the window's Scan button, as the user
// and the application meet it: each job saved to its file or announced to
// the application, the run going on by itself once the application has
// ended a transfer, jobs through the temporary file on a three-pass device
// delivering what a scan straight from a device delivers, and the run's
// files gone when the application closes the source.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "session_fixture.h"
#include "uivalue.h"
#include "value_ids.h"
#include "xfer/xfer_state.h"

namespace {

// The working settings the window opens with: `jobs` lines of job keys.
struct JobKeys {
  int scanMode;
  RECT frame;
  bool toFile;
};

std::string SettingsFile(const std::vector<JobKeys>& jobs) {
  std::string ini = "[Zentro]\r\nSettingVer=300\r\nTotalJob=" + std::to_string(jobs.size()) + "\r\n";
  std::string user = "[user]\r\n", job = "[job]\r\n";
  for (size_t k = 0; k < jobs.size(); ++k) {
    const std::string n = std::to_string(k + 1);
    const JobKeys& j = jobs[k];
    user +=
        "UScMd" + n + "=" + std::to_string(j.scanMode) + "\r\nURes1" + n + "=" + std::to_string(RES_DPI_100) + "\r\n";
    job += "JFrmL" + n + "=" + std::to_string(j.frame.left) + "\r\nJFrmT" + n + "=" + std::to_string(j.frame.top) +
           "\r\nJFrmR" + n + "=" + std::to_string(j.frame.right) + "\r\nJFrmB" + n + "=" +
           std::to_string(j.frame.bottom) + "\r\n";
    if (j.toFile) job += "JToF" + n + "=1\r\nJFmt" + n + "=0\r\nJJPh" + n + "=C:\\OUT\\\r\n";
  }
  return ini + user + job;
}

class JobRun : public SessionTest {
 protected:
  void BeforeOpen() override {
    InstallFile(BuildOut() + "/feldros.so", "C:\\WINDOWS\\FELDROS.DLL");
    ASSERT_EQ(mkdir(MapPath("C:\\OUT").c_str(), 0755), 0);
    WriteWinFile("C:\\WINDOWS\\kvds32.ini", Settings());
  }
  virtual std::string Settings() {
    return SettingsFile({{MODE_GRAY, RECT{1200, 1200, 1800, 1500}, false},
                         {MODE_GRAY, RECT{1200, 2400, 2400, 3000}, true},
                         {MODE_RGB, RECT{2400, 1200, 3000, 1800}, true}});
  }
  void PressScan() {
    HWND scan = g_uiHandles.buttons[kButtonScan].wnd;
    ASSERT_NE(scan, nullptr);
    WhInput_Wait(1000);
    WhInput_ClickWindow(scan, 10, 10);
    Pump();
  }
  std::vector<ScanJob*> Jobs() const {
    std::vector<ScanJob*> out;
    for (ScanJob* job = g_jobList; job; job = job->next) out.push_back(job);
    return out;
  }
  size_t FilesIn(const char* folder) const {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(MapPath(folder))) n += entry.is_regular_file();
    return n;
  }
  bool Exists(const char* path) const { return std::ifstream(MapPath(path)).good(); }
};

// Three jobs, run mode multiple: Scan announces the first job; once the
// application has taken it and ended the transfer, the run saves the two
// file jobs by itself, and after the last the source is back in state 5
// with every status final and the run's first job current again; the next
// Scan starts at the first job.
TEST_F(JobRun, AScanRunsEveryJobAndEndsInStateFive) {
  const std::vector<ScanJob*> jobs = Jobs();
  ASSERT_EQ(jobs.size(), 3u);
  ASSERT_EQ(g_settings.currentJob, jobs[0]);
  PressScan();
  ASSERT_EQ(g_readyNotices, 1);
  EXPECT_EQ(State(), kDsXferReady);
  const ScannedImage first = Transfer();
  ASSERT_EQ(first.lastRc, TWRC_XFERDONE) << first.lastCc;
  EXPECT_EQ(first.info.ImageWidth, 50);
  ASSERT_EQ(EndXfer(), TWRC_SUCCESS);
  EXPECT_EQ(FilesIn("C:\\OUT"), 0u) << "the run goes on from the message loop, after the call";
  Pump();
  EXPECT_EQ(FilesIn("C:\\OUT"), 2u);
  EXPECT_EQ(g_readyNotices, 1);
  EXPECT_EQ(State(), kDsEnabled);
  for (const ScanJob* job : jobs) EXPECT_EQ(job->status, 2) << job->number;
  EXPECT_EQ(g_settings.currentJob, jobs[0]);
  EXPECT_TRUE(IsWindowEnabled(g_uiHandles.buttons[kButtonScan].wnd));

  PressScan();
  EXPECT_EQ(g_readyNotices, 2);
  EXPECT_EQ(g_settings.currentJob, jobs[0]);
  ASSERT_EQ(Transfer().lastRc, TWRC_XFERDONE);
  ASSERT_EQ(EndXfer(), TWRC_SUCCESS);
  Pump();
  EXPECT_EQ(FilesIn("C:\\OUT"), 4u);
  EXPECT_EQ(State(), kDsEnabled);
}

// An application that disables the source right after a transfer (before
// its loop has run again) ends the run there: nothing more is announced or
// saved, and the jobs not taken are aborted.
TEST_F(JobRun, ADisableEndsTheRun) {
  const std::vector<ScanJob*> jobs = Jobs();
  PressScan();
  ASSERT_EQ(g_readyNotices, 1);
  ASSERT_EQ(Transfer().lastRc, TWRC_XFERDONE);
  ASSERT_EQ(EndXfer(), TWRC_SUCCESS);
  ASSERT_EQ(Disable(), TWRC_SUCCESS);
  Pump();
  EXPECT_EQ(FilesIn("C:\\OUT"), 0u);
  EXPECT_EQ(g_readyNotices, 1);
  EXPECT_EQ(State(), kDsOpen);
  EXPECT_EQ(jobs[0]->status, 2);
  EXPECT_EQ(jobs[1]->status, 5);
  EXPECT_EQ(jobs[2]->status, 5);
  EXPECT_EQ(g_settings.currentJob, jobs[0]);
}

// A three-pass device scans CMYK, 256 colours and 12-bit colour through
// the temporary file; the job after such a job is scanned from the device
// again. Each image equals, byte for byte, the same job scanned straight
// from a one-pass device.
class TemporaryFileRun : public JobRun, public testing::WithParamInterface<int> {
 protected:
  void BeforeOpen() override {
    Set("colour", "threepass");
    JobRun::BeforeOpen();
  }
  std::string Settings() override { return SettingsFile({{GetParam(), kFrame, false}, {MODE_RGB, kFrame, false}}); }
  static constexpr RECT kFrame{1200, 1200, 4800, 2400};  // 300 x 100 pixels at 100 dpi, several strips
};

TEST_P(TemporaryFileRun, DeliversWhatADirectScanDelivers) {
  PressScan();
  ASSERT_EQ(g_readyNotices, 1);
  const ScannedImage viaFile = Transfer(8192);
  ASSERT_EQ(viaFile.lastRc, TWRC_XFERDONE) << viaFile.lastCc;
  EXPECT_TRUE(Exists("C:\\WINDOWS\\qorntmp.xxx"));
  ASSERT_EQ(EndXfer(), TWRC_SUCCESS);
  Pump();
  ASSERT_EQ(g_readyNotices, 2) << "the job after the temporary file is announced";
  EXPECT_FALSE(Exists("C:\\WINDOWS\\qorntmp.xxx")) << "the temporary file lives for one job";
  const ScannedImage next = Transfer(8192);
  EXPECT_EQ(next.lastRc, TWRC_XFERDONE) << next.lastCc;
  ASSERT_EQ(EndXfer(), TWRC_SUCCESS);
  Pump();
  EXPECT_EQ(State(), kDsEnabled);
  ASSERT_EQ(Disable(), TWRC_SUCCESS);
  ASSERT_EQ(Close(), TWRC_SUCCESS);

  // The same job straight from a one-pass device, without the window.
  Set("colour", "onepass");
  ASSERT_EQ(Open(), TWRC_SUCCESS);
  ScanJob* job = g_settings.currentJob;
  ASSERT_EQ(job->scanMode, GetParam());
  ASSERT_EQ(Enable(), TWRC_SUCCESS);
  const ScannedImage direct = Transfer(8192);
  ASSERT_EQ(direct.lastRc, TWRC_XFERDONE) << direct.lastCc;
  EXPECT_EQ(viaFile.info.ImageWidth, direct.info.ImageWidth);
  EXPECT_EQ(viaFile.info.ImageLength, direct.info.ImageLength);
  EXPECT_EQ(viaFile.info.BitsPerPixel, direct.info.BitsPerPixel);
  ASSERT_EQ(viaFile.pixels.size(), direct.pixels.size());
  size_t differ = 0;
  for (size_t i = 0; i < direct.pixels.size(); ++i) differ += viaFile.pixels[i] != direct.pixels[i];
  EXPECT_EQ(differ, 0u) << "of " << direct.pixels.size() << " bytes";
  ASSERT_EQ(EndXfer(), TWRC_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Modes, TemporaryFileRun, testing::Values(MODE_CMYK, MODE_256COLOR, MODE_12BIT_COLOR),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

// In batch order a job through the temporary file is followed by the next
// job of the batch order, not of the list: every job is announced once.
class BatchRun : public TemporaryFileRun {
 protected:
  std::string Settings() override {
    // List order: lower, upper, middle; batch order from the top.
    return SettingsFile({{MODE_RGB, RECT{1200, 6000, 1800, 6300}, false},
                         {MODE_CMYK, RECT{1200, 1200, 1800, 1500}, false},
                         {MODE_RGB, RECT{1200, 3600, 2400, 3900}, false}});
  }
};

TEST_P(BatchRun, TakesEveryJobOnce) {
  const std::vector<ScanJob*> jobs = Jobs();
  ASSERT_EQ(jobs.size(), 3u);
  int batch = RUN_BATCH;
  ASSERT_EQ(UIValue_Set(kValJobRunMode, &batch), 0);
  PressScan();
  std::vector<const ScanJob*> taken;
  for (int guard = 0; guard < 5 && g_readyNotices > static_cast<int>(taken.size()); ++guard) {
    taken.push_back(g_settings.currentJob);
    const ScannedImage image = Transfer();
    EXPECT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
    ASSERT_EQ(EndXfer(), TWRC_SUCCESS);
    Pump();
  }
  EXPECT_EQ(taken, (std::vector<const ScanJob*>{jobs[1], jobs[2], jobs[0]}));
  for (const ScanJob* job : jobs) EXPECT_EQ(job->status, 2) << job->number;
}

INSTANTIATE_TEST_SUITE_P(CmykFirst, BatchRun, testing::Values(MODE_CMYK));

// The application closes the source while a job read from the temporary
// file is announced: the close deletes the file.
TEST_P(TemporaryFileRun, CloseDeletesTheTemporaryFile) {
  PressScan();
  ASSERT_EQ(g_readyNotices, 1);
  ASSERT_TRUE(Exists("C:\\WINDOWS\\qorntmp.xxx"));
  ASSERT_EQ(Close(), TWRC_SUCCESS);
  EXPECT_FALSE(Exists("C:\\WINDOWS\\qorntmp.xxx"));
}

}  // namespace
