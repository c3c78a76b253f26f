// The progress dialog as the user sees it: the bar grows blue with the
// percentage, a status text replaces it, Abort and keys cancel, code 205
// greys out Abort, and a scan's strips move the bar between strips.
#include <stdlib.h>

#include <fstream>
#include <string>

#include "command_ids.h"
#include "scan_fixture.h"
#include "util_timers.h"
#include "xfer/xfer_progress.h"
#include "xfer_run.h"
#include "text_ids.h"
#include "window_seam.h"

namespace {

const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kWhite = RGB(255, 255, 255);

class Progress : public ScanTest {
 protected:
  void SetUp() override {
    ScanTest::SetUp();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
  }
  void TearDown() override {
    Xfer_Progress(206);
    ScanTest::TearDown();
  }
  // The blue pixels of the bar's top row, which the centred text does not
  // reach, counted from its left edge.
  static int BlueRun(HWND dialog) {
    const RECT& bar = Xfer_ProgressBarRect();
    int run = 0;
    while (bar.left + run < bar.right && WhWindow_GetPixel(dialog, bar.left + run, bar.top) == kBlue) ++run;
    return run;
  }
  // How many pixels of the whole bar have this colour.
  static int Count(HWND dialog, COLORREF colour) {
    const RECT& bar = Xfer_ProgressBarRect();
    int n = 0;
    for (int y = bar.top; y < bar.bottom; ++y)
      for (int x = bar.left; x < bar.right; ++x) n += WhWindow_GetPixel(dialog, x, y) == colour;
    return n;
  }
};

TEST_F(Progress, TheBarGrowsWithThePercentage) {
  ASSERT_EQ(Xfer_Progress(200), 0);
  HWND dialog = Xfer_ProgressWindow();
  ASSERT_NE(dialog, nullptr);
  const RECT& bar = Xfer_ProgressBarRect();
  const int width = bar.right - bar.left;
  ASSERT_GT(width, 100);
  ASSERT_GT(bar.bottom - bar.top, 4);
  // The dialog is topmost, centred and has the focus.
  EXPECT_TRUE(GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(GetFocus() == dialog || IsChild(dialog, GetFocus()));
  RECT r;
  GetWindowRect(dialog, &r);
  EXPECT_LE(std::abs((r.left + r.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2), 1);
  int previous = -1;
  for (int percent : {10, 35, 70, 100}) {
    ASSERT_EQ(Xfer_Progress(percent), 0);
    const int run = BlueRun(dialog);
    EXPECT_EQ(run, width * percent / 100) << percent;
    EXPECT_GT(run, previous);
    previous = run;
    if (percent < 100) {
      EXPECT_EQ(WhWindow_GetPixel(dialog, bar.left + run, bar.top), kWhite) << percent;
    }
    // The centred percentage is written white where the bar is blue.
    if (percent >= 70) {
      int whiteOnBlue = 0;
      for (int y = bar.top; y < bar.bottom; ++y)
        for (int x = bar.left; x < bar.left + run; ++x) whiteOnBlue += WhWindow_GetPixel(dialog, x, y) == kWhite;
      EXPECT_GT(whiteOnBlue, 5) << percent;
    }
  }
  // Outside the bar the dialog keeps its own face.
  EXPECT_NE(WhWindow_GetPixel(dialog, bar.left - 3, bar.top), kBlue);
  // A repeated percentage changes nothing; a text empties the bar and is
  // written in blue on white.
  const int updates = Xfer_ProgressState().updates;
  Xfer_Progress(100);
  EXPECT_EQ(Xfer_ProgressState().updates, updates);
  Xfer_Progress(202);
  EXPECT_EQ(Xfer_ProgressState().percent, 0);
  EXPECT_STRNE(Xfer_ProgressState().text, "");
  EXPECT_EQ(BlueRun(dialog), 0);
  const int glyphs = Count(dialog, kBlue);
  EXPECT_GT(glyphs, 10);
  EXPECT_GT(Count(dialog, kWhite), glyphs);
  Xfer_Progress(206);
  EXPECT_EQ(Xfer_ProgressWindow(), nullptr);
  EXPECT_FALSE(IsWindow(dialog));
}

// A status text whose key the localisation file lacks reads "String not
// found!", as every text of the table does, not an empty bar.
TEST_F(Progress, AMissingTextReadsStringNotFound) {
  ASSERT_EQ(Close(), TWRC_SUCCESS);
  std::ifstream in(ZENTRO_LOC_FILE, std::ios::binary);
  std::string loc, line;
  while (std::getline(in, line))
    if (line.rfind("MsgScanStatusWarmUp ", 0) != 0) loc += line + "\n";
  WriteWinFile("C:\\WINDOWS\\Zentro.loc", loc);
  ASSERT_EQ(Open(), TWRC_SUCCESS);
  Xfer_Progress(200);
  Xfer_Progress(208);
  EXPECT_STREQ(Xfer_ProgressState().text, "String not found!");
  Xfer_Progress(202);
  EXPECT_STRNE(Xfer_ProgressState().text, "String not found!");
}

TEST_F(Progress, AbortAndKeysCancelAndCode205GreysAbortOut) {
  Xfer_Progress(200);
  HWND dialog = Xfer_ProgressWindow();
  ASSERT_NE(dialog, nullptr);
  HWND abort = GetDlgItem(dialog, kTxtDlgButtonAbort);
  ASSERT_NE(abort, nullptr);
  EXPECT_TRUE(IsWindowEnabled(abort));
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kTxtDlgButtonAbort, BN_CLICKED), reinterpret_cast<LPARAM>(abort));
  EXPECT_EQ(Xfer_Progress(50), 1);
  EXPECT_EQ(Xfer_Progress(209), 1);
  // The next scan starts without the cancel flag; a key cancels it again.
  EXPECT_EQ(Xfer_Progress(200), 0);
  EXPECT_EQ(Xfer_ProgressWindow(), dialog);
  // A key typed by the user goes to the focused Abort button and still
  // cancels.
  WhInput_Key('X', 0);
  EXPECT_EQ(Xfer_Progress(209), 1);
  Xfer_Progress(205);
  EXPECT_FALSE(IsWindowEnabled(abort));
  Xfer_Progress(60);
  EXPECT_FALSE(IsWindowEnabled(abort));
  EXPECT_EQ(Xfer_Progress(999), 0);
}

// A scan of strips moves the bar between them: each strip's percentage is
// on the screen when the application asks for the next one.
std::vector<int> g_runs;
void MeasureBar(int) {
  HWND dialog = Xfer_ProgressWindow();
  ASSERT_NE(dialog, nullptr);
  const RECT& bar = Xfer_ProgressBarRect();
  int run = 0;
  while (bar.left + run < bar.right && WhWindow_GetPixel(dialog, bar.left + run, bar.top) == kBlue) ++run;
  g_runs.push_back(run);
}

TEST_F(Progress, AScanMovesTheBarStripByStrip) {
  Close();
  g_runs.clear();
  OpenForScan(MODE_GRAY);
  const ScannedImage image = Transfer(2 * 50, 0, MeasureBar);
  ASSERT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
  ASSERT_GE(g_runs.size(), 4u);
  EXPECT_GT(g_runs.front(), 0);
  for (size_t i = 1; i < g_runs.size(); ++i) EXPECT_GE(g_runs[i], g_runs[i - 1]) << i;
  EXPECT_GT(g_runs.back(), g_runs.front());
  EXPECT_EQ(Xfer_ProgressWindow(), nullptr);
}

// The application class that parks twice per scan ends the transfer's user
// interface at the second parking text of a run; every run counts afresh,
// whether it starts with an enable without the scan window or with Scan.
TEST_F(Progress, ParkingEndsTheTransferInterfaceFromTheSecondTimeOfEachRun) {
  Close();
  app_ = AppIdentity(1, "Micrografx Picture Publisher");
  ASSERT_EQ(Open(), TWRC_SUCCESS);
  ASSERT_EQ(g_session.appClass, kAppClassPicturePublisher);
  // Whether a parking text, with the scan window busy, ended the interface.
  const auto parkingEnds = [] {
    UI_SetBusy(1);
    Xfer_Progress(201);
    return g_uiBusy == 0;
  };
  ASSERT_EQ(Enable(), TWRC_SUCCESS);
  EXPECT_FALSE(parkingEnds());
  EXPECT_TRUE(parkingEnds());
  EXPECT_TRUE(parkingEnds());
  // Scan starts a run of its own.
  Xfer_RunJobs(1);
  EXPECT_FALSE(parkingEnds());
  EXPECT_TRUE(parkingEnds());
  // So does the next enable.
  ASSERT_EQ(Disable(), TWRC_SUCCESS);
  ASSERT_EQ(Enable(), TWRC_SUCCESS);
  EXPECT_FALSE(parkingEnds());
  EXPECT_TRUE(parkingEnds());
}

}  // namespace
