// Main paths of the window that a person takes with the mouse: the scale
// arrows, the flip buttons and the invert toggle (down to the scanned
// image), the warnings of the feeder, of colour matching and of an output
// file type a new mode cannot hold, and the preview's shortcut menu and
// scroll bars. Every press goes through the layer's input path.
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "command_ids.h"
#include "job_readouts.h"
#include "joblist.h"
#include "loc_table.h"
#include "session_fixture.h"
#include "uivalue.h"
#include "value_access.h"
#include "value_ids.h"
#include "text_ids.h"
#include "cfg/uivalue_state.h"
#include "window_seam.h"

namespace {

class MainPathsTest : public SessionTest {
 protected:
  void Click(HWND wnd, int x = 5, int y = 5) {
    ASSERT_NE(wnd, nullptr);
    ASSERT_TRUE(IsWindowVisible(wnd));
    WhInput_Wait(1000);
    WhInput_ClickWindow(wnd, x, y);
    Pump();
  }
  HWND Button(int kind) const { return g_uiHandles.buttons[kind].wnd; }
  ScanJob* Job() const { return g_settings.currentJob; }
  static std::string Loc(int id) {
    char text[256] = "";
    Loc_GetString(id, text, sizeof text);
    return text;
  }
  // Makes `job` a file job of a BMP file in C:\.
  static void WriteToC(ScanJob* job) {
    job->toFile = 1;
    job->fileType = 0;
    snprintf(job->name, sizeof job->name, "%s", "page.bmp");
    snprintf(job->directory, sizeof job->directory, "%s", "C:\\");
  }
  // Presses Scan, answers No to the question about the room on the drive
  // (kTxtMsgNoSpaceToSave), and checks that nothing started.
  void ScanIsAskedAboutTheRoomAndNoStartsNothing() {
    const int boxes = BoxCount();
    const int notices = g_readyNotices;
    WhUi_PushClick(IDNO);
    Click(Button(kButtonScan), 10, 10);
    ASSERT_EQ(BoxCount(), boxes + 1);
    EXPECT_EQ(Box(boxes).text, Loc(kTxtMsgNoSpaceToSave));
    EXPECT_EQ(g_readyNotices, notices) << "No starts nothing";
    EXPECT_EQ(State(), kDsEnabled);
  }
  // Presses Scan and takes the image the window announces.
  ScannedImage ScanThroughTheWindow() {
    const int notices = g_readyNotices;
    Click(Button(kButtonScan), 10, 10);
    EXPECT_EQ(g_readyNotices, notices + 1);
    ScannedImage image = Transfer();
    EXPECT_EQ(image.lastRc, TWRC_XFERDONE);
    int left = -1;
    EXPECT_EQ(EndXfer(&left), TWRC_SUCCESS);
    Pump();
    return image;
  }
  // Row r of a grey image, top-down.
  static std::vector<uint8_t> Row(const ScannedImage& image, int r) {
    return std::vector<uint8_t>(image.pixels.begin() + static_cast<long>(r) * image.rowBytes,
                                image.pixels.begin() + static_cast<long>(r + 1) * image.rowBytes);
  }
};

// The scale arrows beside the scale popup step the scale one entry of the
// list at a time and stop at its ends; in line art the inert look-alikes
// stand in their place.
TEST_F(MainPathsTest, TheScaleArrowsStepTheScaleAndStopAtTheEnds) {
  ASSERT_EQ(g_panelState, 0);
  Job()->frame = RECT{1200, 1200, 1800, 1800};
  UI_OnCommand(SCALE_100);
  ASSERT_EQ(Job()->scaleId, SCALE_100);
  const int larger[] = {SCALE_150, SCALE_200, SCALE_250, SCALE_400, SCALE_400};
  for (int want : larger) {
    Click(Button(kButtonScaleUp), 10, 6);
    EXPECT_EQ(Job()->scaleId, want);
    EXPECT_EQ(GetWindowLongA(g_uiHandles.menuButtons[6].wnd, kLongExtra), want) << "the popup shows the scale";
  }
  const int smaller[] = {SCALE_250, SCALE_200, SCALE_150, SCALE_100, SCALE_50, SCALE_25, SCALE_25};
  for (int want : smaller) {
    Click(Button(kButtonScaleDown), 10, 6);
    EXPECT_EQ(Job()->scaleId, want);
  }
  Choose(1, MODE_LINEART);
  EXPECT_FALSE(IsWindowVisible(Button(kButtonScaleDown)));
  EXPECT_FALSE(IsWindowVisible(Button(kButtonScaleUp)));
  EXPECT_TRUE(IsWindowVisible(Button(kButtonScaleDownLookAlike)));
  EXPECT_TRUE(IsWindowVisible(Button(kButtonScaleUpLookAlike)));
  const int scale = Job()->scaleId;
  Click(Button(kButtonScaleUpLookAlike), 10, 6);
  EXPECT_EQ(Job()->scaleId, scale) << "the look-alike does nothing";
}

// The flip buttons on the Filters tab turn the scanned image over, each
// button giving way to its partner.
TEST_F(MainPathsTest, TheFlipButtonsTurnTheScannedImageOver) {
  Choose(1, MODE_GRAY);
  Job()->frame = RECT{1200, 1200, 1800, 1500};
  const ScannedImage plain = ScanThroughTheWindow();
  ASSERT_GT(plain.info.ImageLength, 2u);
  const int rows = static_cast<int>(plain.info.ImageLength);
  ASSERT_NE(Row(plain, 0), Row(plain, rows - 1)) << "a pattern whose rows differ";

  ClickTab(2);
  ASSERT_EQ(g_panelState, 2);
  ASSERT_TRUE(IsWindowVisible(Button(kButtonVFlipOn))) << "the top-bottom flip, off";
  Click(Button(kButtonVFlipOn));
  EXPECT_EQ(g_store.flipVertical, 1);
  EXPECT_TRUE(IsWindowVisible(Button(kButtonVFlipOff)));
  EXPECT_FALSE(IsWindowVisible(Button(kButtonVFlipOn)));
  const ScannedImage flipped = ScanThroughTheWindow();
  ASSERT_EQ(static_cast<int>(flipped.info.ImageLength), rows);
  EXPECT_EQ(Row(flipped, 0), Row(plain, rows - 1));
  EXPECT_EQ(Row(flipped, rows - 1), Row(plain, 0));

  Click(Button(kButtonVFlipOff));
  EXPECT_EQ(g_store.flipVertical, 0);
  ASSERT_TRUE(IsWindowVisible(Button(kButtonHFlipOn))) << "the left-right flip, off";
  Click(Button(kButtonHFlipOn));
  EXPECT_EQ(g_store.flipHorizontal, 1);
  const ScannedImage mirrored = ScanThroughTheWindow();
  std::vector<uint8_t> reversed = Row(plain, 0);
  std::reverse(reversed.begin(), reversed.begin() + mirrored.info.ImageWidth);
  EXPECT_EQ(Row(mirrored, 0), reversed);
}

// What one scan with orientation `code` makes of the plain image: pixel
// (r, c) of a W x H image goes to the place the code's operation gives it.
std::vector<std::vector<uint8_t>> Oriented(const std::vector<std::vector<uint8_t>>& in, int code) {
  const int h = static_cast<int>(in.size()), w = static_cast<int>(in[0].size());
  const bool turned = code == 1 || code == 3 || code == 6 || code == 7;
  std::vector<std::vector<uint8_t>> out(turned ? w : h, std::vector<uint8_t>(turned ? h : w));
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      const uint8_t p = in[r][c];
      switch (code) {
        case 0: out[r][c] = p; break;
        case 1: out[c][h - 1 - r] = p; break;
        case 2: out[h - 1 - r][w - 1 - c] = p; break;
        case 3: out[w - 1 - c][r] = p; break;
        case 4: out[r][w - 1 - c] = p; break;
        case 5: out[h - 1 - r][c] = p; break;
        case 6: out[w - 1 - c][h - 1 - r] = p; break;
        case 7: out[c][r] = p; break;
      }
    }
  return out;
}

void WINAPI ClickThumbnail(HWND dialog, void* data) {
  const int code = *static_cast<const int*>(data);
  HWND thumbnail = GetDlgItem(dialog, 530 + code);
  ASSERT_NE(thumbnail, nullptr);
  RECT r{};
  GetWindowRect(thumbnail, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  WhInput_ClickWindow(dialog, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The rotation popup, the rotation dialog and the flip buttons set one
// orientation together: each keeps what the others chose, the window shows
// the result everywhere (the orientation toggle's code, the popup's rotation,
// the flip pair shown) and the scanned image is turned by it. (The
// orientation toggle has no place on this layout; its action comes as the
// toggle would send it, and the dialog is worked with the mouse.)
TEST_F(MainPathsTest, RotationCommandsDialogAndFlipsMakeOneOrientation) {
  enum Kind { kRotate, kFlipTopBottom, kFlipLeftRight, kDialog };
  struct Step {
    Kind kind;
    int arg;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int code, rotation, flipH, flipV;
  };
  const Case cases[] = {
      {"quarter turn, then top-bottom flip", {{kRotate, ROTATE_90}, {kFlipTopBottom, 0}}, 6, 1, 0, 1},
      {"top-bottom flip, then quarter turn", {{kFlipTopBottom, 0}, {kRotate, ROTATE_90}}, 6, 1, 0, 1},
      {"left-right flip, then the opposite quarter turn", {{kFlipLeftRight, 0}, {kRotate, ROTATE_180}}, 6, 2, 1, 0},
      {"dialog half turn, then left-right flip", {{kDialog, 2}, {kFlipLeftRight, 0}}, 5, 3, 1, 0},
      {"flips, then the dialog's quarter turn", {{kFlipLeftRight, 0}, {kFlipTopBottom, 0}, {kDialog, 1}}, 1, 1, 0, 0},
      {"dialog diagonal, then no rotation", {{kDialog, 7}, {kRotate, ROTATE_NONE}}, 4, 0, 1, 0},
  };
  Choose(1, MODE_GRAY);
  Job()->frame = RECT{1200, 1200, 1800, 1500};
  const ScannedImage plain = ScanThroughTheWindow();
  const int rows = static_cast<int>(plain.info.ImageLength), width = static_cast<int>(plain.info.ImageWidth);
  ASSERT_GT(rows, 2);
  std::vector<std::vector<uint8_t>> plainRows;
  for (int r = 0; r < rows; ++r) {
    const std::vector<uint8_t> row = Row(plain, r);
    plainRows.emplace_back(row.begin(), row.begin() + width);
  }
  ClickTab(2);
  ASSERT_EQ(g_panelState, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Choose(8, ROTATE_NONE);
    if (IsWindowVisible(Button(kButtonVFlipOff))) Click(Button(kButtonVFlipOff));
    if (IsWindowVisible(Button(kButtonHFlipOff))) Click(Button(kButtonHFlipOff));
    ASSERT_EQ(ValueInt(kValRotateFlip), 0);
    for (const Step& step : c.steps) {
      switch (step.kind) {
        case kRotate: Choose(8, static_cast<UINT>(step.arg)); break;
        case kFlipTopBottom:
          Click(IsWindowVisible(Button(kButtonVFlipOn)) ? Button(kButtonVFlipOn) : Button(kButtonVFlipOff));
          break;
        case kFlipLeftRight:
          Click(IsWindowVisible(Button(kButtonHFlipOn)) ? Button(kButtonHFlipOn) : Button(kButtonHFlipOff));
          break;
        case kDialog:
          WhUi_PushStep(ClickThumbnail, const_cast<int*>(&step.arg));
          WhUi_PushClick(kTxtDlgButtonOK);
          UI_DoAction(21, 0, g_uiHandles.toggles[0].wnd);
          Pump();
          EXPECT_EQ(WhUi_PendingSteps(), 0);
          break;
      }
    }
    EXPECT_EQ(GetWindowLongA(g_uiHandles.toggles[0].wnd, kLongState), c.code) << "the orientation toggle";
    EXPECT_EQ(GetWindowLongA(g_uiHandles.menuButtons[11].wnd, kLongExtra), ROTATE_NONE + c.rotation)
        << "the rotation popup";
    EXPECT_EQ(IsWindowVisible(Button(kButtonVFlipOff)) != 0, c.flipV == 1) << "the top-bottom flip pair";
    EXPECT_EQ(IsWindowVisible(Button(kButtonHFlipOff)) != 0, c.flipH == 1) << "the left-right flip pair";
    const ScannedImage image = ScanThroughTheWindow();
    const std::vector<std::vector<uint8_t>> want = Oriented(plainRows, c.code);
    ASSERT_EQ(static_cast<int>(image.info.ImageLength), static_cast<int>(want.size()));
    ASSERT_EQ(static_cast<int>(image.info.ImageWidth), static_cast<int>(want[0].size()));
    int wrong = 0;
    for (size_t r = 0; r < want.size(); ++r) {
      const std::vector<uint8_t> got = Row(image, static_cast<int>(r));
      wrong += !std::equal(want[r].begin(), want[r].end(), got.begin());
    }
    EXPECT_EQ(wrong, 0) << "rows turned otherwise than code " << c.code;
  }
}

// A saved setting brings its orientation back into the window: after the
// Saved Setting popup loads it, the orientation toggle, the rotation popup
// and the flip pairs show what was saved (both flips, not the half turn that
// gives the same image), and the next flip starts from there.
TEST_F(MainPathsTest, ASavedSettingBringsItsOrientationIntoTheWindow) {
  auto flipTopBottom = [&] {
    Click(IsWindowVisible(Button(kButtonVFlipOn)) ? Button(kButtonVFlipOn) : Button(kButtonVFlipOff));
  };
  auto flipLeftRight = [&] {
    Click(IsWindowVisible(Button(kButtonHFlipOn)) ? Button(kButtonHFlipOn) : Button(kButtonHFlipOff));
  };
  Choose(9, CMD_PRESET2);
  ClickTab(2);
  flipTopBottom();
  flipLeftRight();
  ASSERT_EQ(Job()->rotateFlip, 2);
  ClickTab(0);
  WhUi_PushType("Mirrored");
  WhUi_PushClick(kTxtDlgButtonOK);
  Click(Button(kButtonSaveSetting), 10, 10);
  ASSERT_EQ(WhUi_PendingSteps(), 0);

  ClickTab(2);
  flipTopBottom();
  flipLeftRight();
  Choose(8, ROTATE_90);
  ASSERT_EQ(Job()->rotateFlip, 1);
  ClickTab(0);
  Choose(9, CMD_PRESET2);
  ClickTab(2);
  EXPECT_EQ(Job()->rotateFlip, 2);
  EXPECT_EQ(GetWindowLongA(g_uiHandles.toggles[0].wnd, kLongState), 2) << "the orientation toggle";
  EXPECT_EQ(GetWindowLongA(g_uiHandles.menuButtons[11].wnd, kLongExtra), ROTATE_NONE) << "the rotation popup";
  EXPECT_TRUE(IsWindowVisible(Button(kButtonVFlipOff))) << "the top-bottom flip shows on";
  EXPECT_TRUE(IsWindowVisible(Button(kButtonHFlipOff))) << "the left-right flip shows on";

  // Taking the top-bottom flip off leaves the left-right one.
  flipTopBottom();
  EXPECT_EQ(Job()->rotateFlip, 4);
  EXPECT_EQ(GetWindowLongA(g_uiHandles.toggles[0].wnd, kLongState), 4);

  // A setting written by hand whose window state does not give its job's
  // code: the job's code holds, shown in its plainest form.
  WriteWinFile("C:\\WINDOWS\\kvnew03.ini",
               "[Zentro]\r\nSettingVer=300\r\nTotalJob=1\r\n[system]\r\nnSRotate=2\r\nnFlipHorizontal=0\r\n"
               "nFlipVertical=0\r\n[user]\r\nURotFlip1=5\r\n");
  ClickTab(0);
  Choose(9, CMD_PRESET3);
  ClickTab(2);
  EXPECT_EQ(Job()->rotateFlip, 5);
  EXPECT_EQ(GetWindowLongA(g_uiHandles.toggles[0].wnd, kLongState), 5);
  EXPECT_EQ(GetWindowLongA(g_uiHandles.menuButtons[11].wnd, kLongExtra), ROTATE_NONE);
  EXPECT_TRUE(IsWindowVisible(Button(kButtonVFlipOff))) << "the top-bottom flip shows on";
  EXPECT_TRUE(IsWindowVisible(Button(kButtonHFlipOn))) << "the left-right flip shows off";
}

// The invert toggle on the Filters tab inverts the scanned image, and a
// second click takes it back. (With a gamma of 1.00 the tones leave every
// level as it is, so an inverted level is 255 less the plain one.)
TEST_F(MainPathsTest, TheInvertToggleInvertsTheScannedImage) {
  Choose(1, MODE_GRAY);
  Job()->frame = RECT{1200, 1200, 1800, 1500};
  Job()->gamma[0] = 100;
  const ScannedImage plain = ScanThroughTheWindow();
  ClickTab(2);
  HWND invert = g_uiHandles.toggles[1].wnd;
  Click(invert);
  EXPECT_EQ(Job()->invert, 1);
  const ScannedImage inverted = ScanThroughTheWindow();
  ASSERT_EQ(inverted.pixels.size(), plain.pixels.size());
  int wrong = 0;
  for (size_t i = 0; i < plain.pixels.size(); ++i) wrong += inverted.pixels[i] != 255 - plain.pixels[i];
  EXPECT_EQ(wrong, 0);
  Click(invert);
  EXPECT_EQ(Job()->invert, 0);
  EXPECT_EQ(ScanThroughTheWindow().pixels, plain.pixels);
}

// An empty feeder: choosing it is refused with kTxtMsgADFNotReady and the source
// stays; once chosen with paper in it and then emptied, Preview and Scan
// each say so and start nothing. (The source popup has no place on this
// layout; its commands come as the popup would send them.)
TEST_F(MainPathsTest, AnEmptyFeederIsNamedAndNothingStarts) {
  Set("feeder_sheets", "0");
  const int source = ValueInt(kValSource);
  int boxes = BoxCount();
  UI_OnCommand(SRC_FEEDER);
  ASSERT_EQ(BoxCount(), boxes + 1);
  EXPECT_EQ(Box(boxes).text, Loc(kTxtMsgADFNotReady));
  EXPECT_EQ(ValueInt(kValSource), source);

  Set("feeder_sheets", "1");
  UI_OnCommand(SRC_FEEDER);
  ASSERT_EQ(ValueInt(kValSource), SRC_FEEDER);
  Set("feeder_sheets", "0");
  const int scans = SimScanner_Counter("flatbed") + SimScanner_Counter("feeder");
  const int notices = g_readyNotices;
  boxes = BoxCount();
  Click(Button(kButtonPrescan), 10, 10);
  Click(Button(kButtonScan), 10, 10);
  ASSERT_EQ(BoxCount(), boxes + 2);
  EXPECT_EQ(Box(boxes).text, Loc(kTxtMsgADFNotReady)) << "Preview";
  EXPECT_EQ(Box(boxes).caption, Loc(kTxtMsgWarning));
  EXPECT_EQ(Box(boxes + 1).text, Loc(kTxtMsgADFNotReady)) << "Scan";
  EXPECT_EQ(Box(boxes + 1).caption, Loc(kTxtMsgError));
  EXPECT_EQ(SimScanner_Counter("flatbed") + SimScanner_Counter("feeder"), scans);
  EXPECT_EQ(g_readyNotices, notices);
  EXPECT_EQ(g_previewDib, nullptr);
  // The feeder chosen again while it is the source is not probed.
  boxes = BoxCount();
  UI_OnCommand(SRC_FEEDER);
  EXPECT_EQ(BoxCount(), boxes);
}

// A slider moved while colour matching is on warns with kTxtMsgResetMatchSetting and
// resets the job's tone values.
TEST_F(MainPathsTest, MovingASliderWithColourMatchingOnResetsTheTones) {
  Choose(1, MODE_RGB);
  Job()->colorMatch = 1;
  ASSERT_EQ(ValueInt(kValColorMatch), 1);
  Job()->gamma[0] = 180;
  Job()->shadow[0] = 20;
  ClickTab(1);
  HWND gamma = g_uiHandles.quickEdits[2].slider;
  const int boxes = BoxCount();
  RECT r{};
  GetClientRect(gamma, &r);
  Click(gamma, r.right * 3 / 4, r.bottom / 2);
  ASSERT_EQ(BoxCount(), boxes + 1);
  EXPECT_EQ(Box(boxes).text, Loc(kTxtMsgResetMatchSetting));
  EXPECT_EQ(Job()->gamma[0], 100);
  EXPECT_EQ(Job()->shadow[0], 0);
  EXPECT_EQ(Job()->highlight[0], 255);
}

// A file job in a type the new mode cannot hold (JPEG in line art): text
// kTxtMsgInvalidFileFormat, then the job's Save As; cancelling it keeps the mode, choosing a
// file takes the mode and a type the mode holds.
TEST_F(MainPathsTest, AModeTheOutputFileCannotHoldAsksForAnotherFile) {
  Choose(1, MODE_RGB);
  ScanJob* job = Job();
  job->toFile = 1;
  job->fileType = 5;
  snprintf(job->name, sizeof job->name, "%s", "page.jpg");
  snprintf(job->directory, sizeof job->directory, "%s", "C:\\SCANS\\");
  WriteWinFile("C:\\SCANS\\keep.txt", "");
  int boxes = BoxCount();
  WhUi_PushClick(IDOK);
  WhUi_PushClick(IDCANCEL);
  Choose(1, MODE_LINEART);
  ASSERT_EQ(BoxCount(), boxes + 1);
  EXPECT_EQ(Box(boxes).text, Loc(kTxtMsgInvalidFileFormat));
  EXPECT_EQ(job->scanMode, MODE_RGB) << "cancelled: the mode stays";
  EXPECT_EQ(job->fileType, 5);

  boxes = BoxCount();
  WhUi_PushClick(IDOK);
  WhFileDlg_Push("C:\\SCANS\\page.bmp");
  Choose(1, MODE_LINEART);
  EXPECT_EQ(BoxCount(), boxes + 1);
  EXPECT_EQ(job->scanMode, MODE_LINEART);
  EXPECT_EQ(job->fileType, 0);
  EXPECT_STREQ(job->name, "page.bmp");
}

// The preview's shortcut menu, opened by a right click, prescans and scans;
// above 100 % a click on the vertical scroll bar scrolls the view.
TEST_F(MainPathsTest, TheShortcutMenuPrescansAndScansAndTheScrollBarScrolls) {
  HWND preview = g_uiHandles.preview;
  const int before = SimScanner_Counter("flatbed");
  WhMenu_ChooseNext(CMD_PRESCAN);
  WhInput_Wait(1000);
  WhInput_RightClickWindow(preview, 100, 100);
  Pump();
  EXPECT_EQ(SimScanner_Counter("flatbed"), before + 1) << "the shortcut menu's Preview";
  ASSERT_NE(g_previewDib, nullptr);
  const int notices = g_readyNotices;
  WhMenu_ChooseNext(CMD_SCAN);
  WhInput_Wait(1000);
  WhInput_RightClickWindow(preview, 100, 100);
  Pump();
  EXPECT_EQ(g_readyNotices, notices + 1) << "the shortcut menu's Scan";
  ASSERT_EQ(State(), kDsXferReady);
  Transfer();
  EndXfer();
  Pump();

  Click(g_uiHandles.tools[3].wnd);
  Click(preview, 120, 150);
  ASSERT_EQ(g_settings.zoomPercent, 200);
  Click(g_uiHandles.tools[0].wnd);
  RECT client{};
  GetClientRect(preview, &client);
  const int pos = GetScrollPos(preview, SB_VERT);
  // Below the thumb on the bar along the client area's right edge.
  WhInput_Wait(1000);
  WhInput_ClickWindow(preview, client.right + 6, client.bottom - 24);
  Pump();
  EXPECT_GT(GetScrollPos(preview, SB_VERT), pos);
}

// Scanner set-up (command 2008) closes the device and opens it afresh:
// Preview scans through the new handle. When the device does not open
// again the handle is 0, and Preview scans nothing and leaves the window
// as it was, its buttons usable.
TEST_F(MainPathsTest, ScannerSetUpOpensTheDeviceAfresh) {
  const int before = SimScanner_Counter("flatbed");
  UI_OnCommand(CMD_SCANNER_SETUP);
  EXPECT_NE(ValueInt(kValDeviceHandle), 0);
  Click(Button(kButtonPrescan), 10, 10);
  EXPECT_EQ(SimScanner_Counter("flatbed"), before + 1);
  ASSERT_NE(g_previewDib, nullptr);

  Set("fail.open", "0x3F00");
  UI_OnCommand(CMD_SCANNER_SETUP);
  EXPECT_EQ(ValueInt(kValDeviceHandle), 0);
  Click(Button(kButtonPrescan), 10, 10);
  EXPECT_EQ(SimScanner_Counter("flatbed"), before + 1) << "no scan without a device";
  EXPECT_EQ(g_previewDib, nullptr);
  EXPECT_TRUE(IsWindowEnabled(Button(kButtonPrescan))) << "the buttons come back";
  EXPECT_TRUE(IsWindowVisible(main_));
}

// Scan asks, with kTxtMsgNoSpaceToSave, before it starts a job list whose file
// output does not fit on its drive, whichever job of the list writes the
// file; No starts nothing. (The machine's drive C has 4 GB free, so the
// file job is a whole bed in colour at 1400 dpi and 400 %.)
TEST_F(MainPathsTest, ADriveWithoutRoomForTheFileJobsIsAskedAbout) {
  WhProfile_SetDiskFree('C', 8, 512, 1000000, 2000000);
  ScanJob* first = Job();
  first->scanMode = MODE_RGB;
  first->frame = RECT{0, 0, 10200, 14040};
  first->dpiCode = RES_DPI_1400;
  first->scaleId = SCALE_400;
  WriteToC(first);
  ASSERT_GT(Job_GetImageBytes(first), Util_GetDriveFreeKB(3) * 1024.0);
  // A second job, not written to a file, is the current one.
  ScanJob* second = Job_New(0);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(Job(), second);
  ASSERT_EQ(g_jobList, first) << "the file job comes first in the list";
  second->toFile = 0;
  ScanIsAskedAboutTheRoomAndNoStartsNothing();
}

// On a full disk the check asks about a small file job too: the drive
// reports the room the writes will meet, not its size.
TEST_F(MainPathsTest, AFullDiskIsAskedAboutBeforeAFileJob) {
  ScanJob* job = Job();
  job->frame = RECT{0, 0, 1200, 1200};
  WriteToC(job);
  ASSERT_GT(Job_GetImageBytes(job), 4096.0);
  WhFault_SetDiskFree(4096);
  ScanIsAskedAboutTheRoomAndNoStartsNothing();
}

// A device without the colour option (bit 3 of DeviceCaps offset 40).
class GreyDeviceTest : public MainPathsTest {
 protected:
  void BeforeOpen() override { Set("colour_bits", "0x02"); }
};

// Default All chooses grey, the Image Quality tab offers no colour
// channels, and Scan delivers a grey image.
TEST_F(GreyDeviceTest, TheWindowOffersAndScansGreyOnly) {
  Click(Button(kButtonDefaults), 10, 10);
  EXPECT_EQ(Job()->scanMode, MODE_GRAY) << "Default All";
  EXPECT_EQ(GetWindowLongA(g_uiHandles.menuButtons[4].wnd, kLongExtra), MODE_GRAY);
  ClickTab(1);
  for (int kind : {4, 5, 6}) EXPECT_FALSE(IsWindowVisible(Button(kind))) << "channel button " << kind;
  for (int kind : {71, 72, 73}) EXPECT_TRUE(IsWindowVisible(Button(kind))) << "look-alike " << kind;
  for (int text : {22, 23, 24}) EXPECT_FALSE(IsWindowEnabled(g_uiHandles.texts[text].wnd)) << "label " << text;
  Job()->frame = RECT{1200, 1200, 1800, 1500};
  const ScannedImage image = ScanThroughTheWindow();
  EXPECT_EQ(image.info.PixelType, TWPT_GRAY);
  EXPECT_EQ(image.info.BitsPerPixel, 8);
}

}  // namespace
