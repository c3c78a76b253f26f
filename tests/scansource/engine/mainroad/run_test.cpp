// The scan run's small parts: the end of a transfer as the scan window sees
// it, the lowered resolution of whole-image passes, and deep samples kept
// for the application that asks for them.
#include <string.h>

#include <fstream>
#include <iterator>

#include "command_ids.h"
#include "joblist.h"
#include "scan_fixture.h"
#include "uivalue.h"
#include "records.h"
#include "util_timers.h"
#include "value_ids.h"
#include "xfer_run.h"
#include "dev/dev_scanner.h"
#include "xfer/xfer_state.h"
#include "job/joblist_batch.h"
#include "window_seam.h"

namespace {

using ScanRun = ScanTest;

int g_marqueesOn;

LRESULT CALLBACK PreviewProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == UIM_MARQUEE_ON) ++g_marqueesOn;
  return DefWindowProcA(wnd, message, wParam, lParam);
}

TEST_F(ScanRun, EndOfTransferEnablesTheScanButtonsAndEndsTheBusyState) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = PreviewProc;
  wc.lpszClassName = "RunTestPreview";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND preview =
      CreateWindowA("RunTestPreview", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
  HWND prescan =
      CreateWindowA("button", "Prescan", WS_OVERLAPPEDWINDOW, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
  HWND scan = CreateWindowA("button", "Scan", WS_OVERLAPPEDWINDOW, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(preview && prescan && scan);
  g_uiHandles.preview = preview;
  g_uiHandles.buttons[kButtonPrescan].wnd = prescan;
  g_uiHandles.buttons[kButtonScan].wnd = scan;
  UI_SetBusy(1);
  EnableWindow(prescan, FALSE);
  EnableWindow(scan, FALSE);
  g_scanner.devStatus.transferEnded = 0;
  g_marqueesOn = 0;
  Xfer_EndTransferUI();
  EXPECT_TRUE(IsWindowEnabled(prescan));
  EXPECT_TRUE(IsWindowEnabled(scan));
  EXPECT_TRUE(IsWindowEnabled(preview));
  EXPECT_EQ(g_marqueesOn, 1);
  EXPECT_EQ(g_scanner.devStatus.transferEnded, 1u);
  g_uiHandles.preview = nullptr;
  g_uiHandles.buttons[kButtonPrescan].wnd = g_uiHandles.buttons[kButtonScan].wnd = nullptr;
  DestroyWindow(preview);
  DestroyWindow(prescan);
  DestroyWindow(scan);
  // Without a scan window there is only the device status to mark.
  g_scanner.devStatus.transferEnded = 0;
  Xfer_EndTransferUI();
  EXPECT_EQ(g_scanner.devStatus.transferEnded, 1u);
}

TEST_F(ScanRun, WholeImagePassesScanAtALowerResolution) {
  const int cases[][2] = {{75, 75},    {400, 400}, {600, 600},  {1200, 600}, {2400, 600}, {1600, 800}, {1100, 550},
                          {1000, 500}, {900, 600}, {1700, 850}, {1400, 700}, {1300, 650}, {2600, 650}, {401, 200}};
  for (const auto& c : cases) EXPECT_EQ(Xfer_ReduceResolution(c[0]), c[1]) << c[0];
}

// The first class of application with the job's high bit depth takes the
// device's 10 or 12 bits in 16-bit words, each the 8-bit value scaled up.
TEST_F(ScanRun, DeepSamplesReachThePhotoshopClass) {
  for (const int bits : {10, 12}) {
    for (const int scanMode : {MODE_GRAY, MODE_RGB}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, mode " << scanMode);
      SimScanner_Reset();
      Set("input_bits", std::to_string(bits).c_str());
      app_ = AppIdentity(1, "Photoshop");
      ASSERT_EQ(Open(), TWRC_SUCCESS);
      ScanJob* job = g_settings.currentJob;
      job->scanMode = scanMode;
      job->frame = RECT{1200, 1200, 1800, 1500};
      job->dpiCode = RES_DPI_100;
      job->highBitDepth = 1;
      job->gamma[0] = 100;
      ASSERT_EQ(Enable(), TWRC_SUCCESS);
      const ScannedImage image = Transfer();
      ASSERT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
      const bool colour = scanMode == MODE_RGB;
      ASSERT_EQ(image.info.BitsPerPixel, colour ? 48 : 16);
      ASSERT_EQ(image.info.BitsPerSample[0], 16);
      EXPECT_EQ(g_scanner.windowBlock.bitsPerSample, bits);
      for (int j = 0; j < image.info.ImageLength; ++j) {
        for (int i = 0; i < image.info.ImageWidth; ++i) {
          for (int c = 0; c < (colour ? 3 : 1); ++c) {
            const int at = 2 * ((colour ? 3 * i : i) + c);
            const int got = image.At(0, j, at) | (image.At(0, j, at + 1) << 8);
            ASSERT_EQ(got, Untoned(colour ? c : -1, i, j) << (bits - 8)) << i << "," << j << " sample " << c;
          }
        }
      }
      ASSERT_EQ(EndXfer(), TWRC_SUCCESS);
      ASSERT_EQ(Close(), TWRC_SUCCESS);
    }
  }
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Three jobs, not in batch mode: the one saved to a file is saved at once,
// the others are announced one at a time and taken by the application.
TEST_F(ScanRun, JobsRunOneAtATimeAndFileJobsAreSavedDirectly) {
  InstallFile(BuildOut() + "/feldros.so", "C:\\WINDOWS\\FELDROS.DLL");
  ASSERT_EQ(Open(), TWRC_SUCCESS);
  ScanJob* first = g_settings.currentJob;
  first->scanMode = MODE_GRAY;
  first->frame = RECT{1200, 1200, 1800, 1500};
  first->dpiCode = RES_DPI_100;
  ScanJob* second = Job_New(0);
  ScanJob* third = Job_New(0);
  ASSERT_TRUE(second && third);
  UIValue_Set(kValCurrentJob, &first);
  second->toFile = 1;
  second->fileType = 0;
  strcpy(second->directory, "C:\\");
  strcpy(second->name, "JOB2.BMP");
  third->frame = RECT{1200, 1200, 2400, 1800};  // 100 x 50 pixels
  const int notices = g_xferReadyNotices;

  Xfer_RunJobs(1);
  EXPECT_EQ(State(), kDsXferReady);
  EXPECT_EQ(g_xferReadyNotices, notices + 1);
  EXPECT_EQ(g_settings.currentJob, first);
  ScannedImage image = Transfer();
  ASSERT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
  EXPECT_EQ(image.info.ImageWidth, 50);
  ASSERT_EQ(EndXfer(), TWRC_SUCCESS);

  Xfer_RunJobs(0);  // the file job
  EXPECT_EQ(g_xferReadyNotices, notices + 1);
  EXPECT_EQ(g_settings.currentJob, second);
  const std::vector<uint8_t> bmp = ReadAll(MapPath("C:\\JOB2.BMP"));
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(U32(bmp, 18), 50u);
  EXPECT_STRNE(second->name, "JOB2.BMP");  // the next file gets a new name

  Xfer_RunJobs(0);
  EXPECT_EQ(g_xferReadyNotices, notices + 2);
  EXPECT_EQ(g_settings.currentJob, third);
  image = Transfer();
  ASSERT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
  EXPECT_EQ(image.info.ImageWidth, 100);
  ASSERT_EQ(EndXfer(), TWRC_SUCCESS);

  Xfer_RunJobs(0);  // no job left: the run ends
  EXPECT_EQ(g_xferReadyNotices, notices + 2);
  EXPECT_EQ(State(), kDsEnabled);
  EXPECT_EQ(g_settings.currentJob, first);
  EXPECT_EQ(g_nextJob, nullptr);
  for (const ScanJob* job : {first, second, third}) EXPECT_EQ(job->status, 2) << job->number;
}

// An application that ends a transfer before its image is complete ends
// the run: the jobs not scanned are marked aborted.
TEST_F(ScanRun, ATransferEndedEarlyEndsTheRun) {
  ASSERT_EQ(Open(), TWRC_SUCCESS);
  ScanJob* first = g_settings.currentJob;
  first->scanMode = MODE_GRAY;
  first->frame = RECT{1200, 1200, 1800, 1500};
  first->dpiCode = RES_DPI_100;
  ScanJob* second = Job_New(0);
  ASSERT_NE(second, nullptr);
  UIValue_Set(kValCurrentJob, &first);
  const int notices = g_xferReadyNotices;
  Xfer_RunJobs(1);
  const ScannedImage image = Transfer(5 * 50, 1);
  EXPECT_EQ(image.lastRc, TWRC_SUCCESS);
  ASSERT_EQ(EndXfer(), TWRC_SUCCESS);
  Xfer_RunJobs(0);
  EXPECT_EQ(g_xferReadyNotices, notices + 1);
  EXPECT_EQ(first->status, 4);
  EXPECT_EQ(second->status, 5);
  EXPECT_EQ(g_settings.currentJob, first);
  EXPECT_EQ(g_nextJob, nullptr);
}

// One job and the feeder: the same job is scanned for every sheet until the
// feeder has no paper, which ends the run before a further announcement.
TEST_F(ScanRun, OneFeederJobScansEverySheet) {
  SimScanner_LoadFeeder(2);
  ASSERT_EQ(Open(), TWRC_SUCCESS);
  ScanJob* job = g_settings.currentJob;
  job->scanMode = MODE_GRAY;
  job->frame = RECT{1200, 1200, 1800, 1500};
  job->dpiCode = RES_DPI_100;
  job->source = SRC_FEEDER;
  const int notices = g_xferReadyNotices;
  Xfer_RunJobs(1);
  for (uint32_t sheet = 1; sheet <= 2; ++sheet) {
    SCOPED_TRACE(sheet);
    EXPECT_EQ(g_xferReadyNotices, notices + static_cast<int>(sheet));
    EXPECT_EQ(g_nextJob, job);
    const ScannedImage image = Transfer();
    ASSERT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
    EXPECT_EQ(image.At(0, 3, 3), Expected(-1, 3, 3, sheet));
    ASSERT_EQ(EndXfer(), TWRC_SUCCESS);
    Xfer_RunJobs(0);
  }
  EXPECT_EQ(g_xferReadyNotices, notices + 2);
  EXPECT_EQ(g_nextJob, nullptr);
  EXPECT_EQ(SimScanner_SheetsLeft(), 0);
  EXPECT_EQ(State(), kDsEnabled);
}

// Batch mode: the jobs are taken in batch order; a device that scans a
// batch in one pass scans the bounding frame into the batch file first and
// delivers each job from it.
TEST_F(ScanRun, BatchModeTakesTheJobsInBatchOrder) {
  for (const bool onePass : {false, true}) {
    SCOPED_TRACE(onePass ? "one pass" : "job by job");
    SimScanner_Reset();
    if (onePass) Set("option_bits", "0");
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    ScanJob* lower = g_settings.currentJob;
    lower->scanMode = MODE_GRAY;
    lower->frame = RECT{1200, 3600, 1800, 3900};
    lower->dpiCode = RES_DPI_100;
    ScanJob* upper = Job_New(0);
    ASSERT_NE(upper, nullptr);
    upper->frame = RECT{2400, 1200, 3600, 1500};
    // Tones of their own, so that toning twice would show.
    for (int c = 0; c < 4; ++c) lower->outputHigh[c] = upper->outputHigh[c] = 190;
    int batch = RUN_BATCH;
    UIValue_Set(kValJobRunMode, &batch);
    UIValue_Set(kValCurrentJob, &lower);
    const int notices = g_xferReadyNotices;
    Xfer_RunJobs(1);
    EXPECT_EQ(g_scanner.runKind, onePass ? kRunFromBatchFile : kRunBatchOrder);
    std::vector<int> widths;
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(k);
      ASSERT_EQ(g_xferReadyNotices, notices + k + 1);
      const ScannedImage image = Transfer();
      ASSERT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
      widths.push_back(image.info.ImageWidth);
      // From the batch file as from the device, each job is toned once.
      for (int j = 0; j < image.info.ImageLength; j += 3)
        for (int i = 0; i < image.info.ImageWidth; i += 7)
          ASSERT_EQ(image.At(0, j, i), Expected(-1, i, j)) << i << "," << j;
      ASSERT_EQ(EndXfer(), TWRC_SUCCESS);
      Xfer_RunJobs(0);
    }
    EXPECT_EQ(g_xferReadyNotices, notices + 2);
    EXPECT_EQ(g_batchList, nullptr);
    EXPECT_EQ(g_batchFile, 0);
    if (onePass) {
      EXPECT_FALSE(std::ifstream(MapPath(g_batchFilePath)).good()) << g_batchFilePath;
    }
    EXPECT_EQ(lower->status, 2);
    EXPECT_EQ(upper->status, 2);
    // Job by job the upper frame comes first; from the batch file the jobs
    // come in list order.
    EXPECT_EQ(widths, onePass ? (std::vector<int>{50, 100}) : (std::vector<int>{100, 50}));
    ASSERT_EQ(Close(), TWRC_SUCCESS);
  }
}

// A job scanned into a temporary file: the 44-byte header, then the lines;
// a three-pass scan's planes end up interleaved as a one-pass scan's.
TEST_F(ScanRun, TemporaryFilesHoldTheHeaderAndInterleavedLines) {
  for (const bool threePass : {false, true}) {
    SCOPED_TRACE(threePass ? "three-pass" : "one-pass");
    if (threePass) Set("colour", "threepass");
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    ScanJob* job = g_settings.currentJob;
    job->scanMode = MODE_RGB;
    job->frame = RECT{1200, 1200, 1800, 1500};
    job->dpiCode = RES_DPI_100;
    g_scanner.runKind = kRunTempFileWrite;
    ASSERT_EQ(Xfer_WriteTempFile("C:\\SCAN.TMP", job), 1);
    g_scanner.runKind = kRunSingleJobs;
    const std::vector<uint8_t> file = ReadAll(MapPath("C:\\SCAN.TMP"));
    ASSERT_EQ(file.size(), 44u + 150u * 25u);
    EXPECT_EQ(memcmp(file.data(), "QORN", 4), 0);
    EXPECT_EQ(U32(file, 4), 6u);  // one-pass colour, also for a three-pass scan
    EXPECT_EQ(U32(file, 12), 8u);
    EXPECT_EQ(U32(file, 16), 1200u);
    EXPECT_EQ(U32(file, 20), g_scanner.windowBlock.left);
    EXPECT_EQ(U32(file, 24), g_scanner.windowBlock.top);
    EXPECT_EQ(U32(file, 28), 150u);
    EXPECT_EQ(U32(file, 32), 25u);
    EXPECT_EQ(U32(file, 36), 100u);
    EXPECT_EQ(U32(file, 40), 100u);
    for (int j = 0; j < 25; ++j)
      for (int i = 0; i < 50; ++i)
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(file[44 + static_cast<size_t>(j) * 150 + 3 * i + c], Expected(c, i, j))
              << i << "," << j << "," << c;
    ASSERT_EQ(Close(), TWRC_SUCCESS);
  }
}

}  // namespace
