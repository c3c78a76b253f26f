// Opening the source and its undo, the transfer set-up requests, the image
// layout and the converters.
#include <string.h>

#include "command_ids.h"
#include "scan_fixture.h"
#include "joblist.h"
#include "value_ids.h"
#include "dev/dev_scanner.h"
#include "img/tone_state.h"
#include "cfg/uivalue_state.h"
#include "window_seam.h"

namespace {

using TransferSetup = ScanTest;

// Installs the port-lock library and reads back, from the event log, the calls the source made to
// it.
class PortLocked : public ScanTest {
 protected:
  // Appends the given ini text to sim.ini in the test root, so the settings already there stay. It
  // then copies the built tolvar.dll to the mapped system directory, where the source looks for it
  // at open.
  void InstallLock(const char* ini) {
    FILE* f = fopen((RootDir() + "/sim.ini").c_str(), "a");
    ASSERT_NE(f, nullptr);
    fputs(ini, f);
    fclose(f);
    InstallFile(BuildOut() + "/tolvar.dll", "C:\\WINDOWS\\SYSTEM32\\tolvar.dll");
  }
  // Each note starting with "tolvar " becomes "<call> client=<n> result=<n>": the word after the
  // prefix plus the client= and result= tokens, each cut at the next space. For example, a note
  // "tolvar acquire … client=2 … result=1" gives "acquire client=2 result=1".
  std::vector<std::string> LockCalls() const {
    std::vector<std::string> calls;
    for (const std::string& note : EventTexts(WH_EV_NOTE)) {
      if (note.compare(0, 7, "tolvar ") != 0) continue;
      const size_t client = note.find("client="), result = note.find("result=");
      calls.push_back(note.substr(7, note.find(' ', 7) - 7) + " " +
                      note.substr(client, note.find(' ', client) - client) + " " +
                      note.substr(result, note.find(' ', result) - result));
    }
    return calls;
  }
};

// Open must leave the source open with a job, a first tone table, model type 2, an open log line
// and one lock acquire. Close must send a release command, log close, unbind the command library,
// free the job and table, and release the lock.
TEST_F(PortLocked, OpenReservesTheDeviceAndCloseReleasesItAndThePortLock) {
  InstallLock("");
  ASSERT_EQ(Open(), TWRC_SUCCESS) << Cc();
  EXPECT_EQ(State(), kDsOpen);
  EXPECT_NE(g_settings.currentJob, nullptr);
  EXPECT_NE(g_toneSets[0].table[0], nullptr);
  EXPECT_EQ(g_modelType, 2);
  EXPECT_FALSE(Log("open").empty());
  EXPECT_EQ(LockCalls(), std::vector<std::string>{"acquire client=2 result=1"});
  EXPECT_EQ(Close(), TWRC_SUCCESS);
  bool released = false;
  // The device counts as released when any logged command line names release.
  for (const std::string& line : Log("cmd h=")) released = released || line.find("name=release") != std::string::npos;
  EXPECT_TRUE(released);
  EXPECT_FALSE(Log("close").empty());
  EXPECT_EQ(g_scanner.cmdLibrary, nullptr);
  EXPECT_EQ(g_settings.currentJob, nullptr);
  EXPECT_EQ(g_toneSets[0].table[0], nullptr);
  EXPECT_EQ(LockCalls(), (std::vector<std::string>{"acquire client=2 result=1", "release client=2 result=1"}));
}

// With the lock refused, open fails with one box and the device is never opened, so no open line
// is logged.
TEST_F(PortLocked, RefusedPortLockFailsTheOpenWithDeviceMessageEight) {
  InstallLock("[tolvar]\nmode=refuse\n");
  const int boxes = BoxCount();
  EXPECT_EQ(Open(), TWRC_FAILURE);
  EXPECT_EQ(Cc(), TWCC_OPERATIONERROR);
  EXPECT_EQ(State(), kDsClosed);
  ASSERT_EQ(BoxCount(), boxes + 1);
  EXPECT_TRUE(Log("open").empty());
}

// Removing the localisation file makes open fail after the lock was taken; the lock must still be
// released.
TEST_F(PortLocked, FailedOpenAfterTheLockReleasesIt) {
  InstallLock("");
  ASSERT_EQ(remove(MapPath("C:\\WINDOWS\\Zentro.loc").c_str()), 0);
  EXPECT_EQ(Open(), TWRC_FAILURE);
  EXPECT_EQ(LockCalls(), (std::vector<std::string>{"acquire client=2 result=1", "release client=2 result=1"}));
}

// One failing open step: either a file to delete, or a simulator key and value that make a device
// step fail.
struct OpenFailure {
  const char* what;
  const char* removeFile;
  const char* simKey;
  const char* simValue;
  const char* boxText;  // the box's text, or null when none is shown or it is not fixed here
};
// Listed by the step that fails, not as bytes.
void PrintTo(const OpenFailure& f, std::ostream* os) { *os << f.what; }

// The first two rows remove a file; the last three set a failure key on the simulator.
const OpenFailure kOpenFailures[] = {
    {"localisation_file", "C:\\WINDOWS\\Zentro.loc", nullptr, nullptr,
     "Can not found the localization file C:\\WINDOWS\\Zentro.loc.\nPlease reinstall Velmora TWAIN for Scan."},
    {"command_library", "C:\\WINDOWS\\BRONVIK.DLL", nullptr, nullptr, nullptr},
    {"device_open", nullptr, "fail.open", "50", nullptr},
    {"reserve", nullptr, "fail.reserve", "0x3F00", nullptr},
    {"descriptor", nullptr, "fail.descriptor", "0x3F00", nullptr},
};

class OpenFailures : public ScanTest, public testing::WithParamInterface<OpenFailure> {};

// For each step, open must fail with an operation error and leave the source closed.
TEST_P(OpenFailures, ShowTheirBoxAndUndoTheStepsBefore) {
  const OpenFailure& c = GetParam();
  if (c.removeFile) {
    ASSERT_EQ(remove(MapPath(c.removeFile).c_str()), 0);
  }
  // Set asserts that the simulator accepted the key.
  if (c.simKey) Set(c.simKey, c.simValue);
  const int boxes = BoxCount();
  EXPECT_EQ(Open(), TWRC_FAILURE);
  EXPECT_EQ(Cc(), TWCC_OPERATIONERROR);
  EXPECT_EQ(State(), kDsClosed);
  if (c.removeFile) {
    // A missing file is told in a box; the device is never asked.
    ASSERT_EQ(BoxCount(), boxes + 1);
    EXPECT_TRUE(Log("open").empty());
    if (c.boxText) {
      EXPECT_STREQ(Box(boxes).text, c.boxText);
      EXPECT_STREQ(Box(boxes).caption, "Error");
    }
  } else {
    // A failed device open or description shows nothing of its own.
    EXPECT_EQ(BoxCount(), boxes);
  }
  // Nothing is left bound, reserved or locked.
  EXPECT_EQ(g_scanner.cmdLibrary, nullptr);
  EXPECT_EQ(g_scanner.portLockLibrary, nullptr);
  // This applies only to failures after the device opened, that is reserve and descriptor. Close
  // is logged for both, but a release command only for descriptor: a failed reserve leaves nothing
  // to release.
  if (c.simKey && strcmp(c.simKey, "fail.open") != 0) {
    bool released = false;
    for (const std::string& line : Log("cmd h=")) released = released || line.find("name=release") != std::string::npos;
    EXPECT_EQ(released, strcmp(c.simKey, "fail.reserve") != 0);
    EXPECT_FALSE(Log("close").empty());
  }
}

// Instances are named by the step, for example
// EachStep/OpenFailures.ShowTheirBoxAndUndoTheStepsBefore/reserve.
INSTANTIATE_TEST_SUITE_P(EachStep, OpenFailures, testing::ValuesIn(kOpenFailures),
                         [](const testing::TestParamInfo<OpenFailure>& info) { return std::string(info.param.what); });

// With one sheet loaded, the pending count is -1 and the state is transfer-ready. Reset empties
// the count and returns to enabled; MSG_GETFIRST is refused as a bad protocol.
TEST_F(TransferSetup, PendingTransfersFollowTheFeederPaper) {
  SimScanner_LoadFeeder(1);
  ASSERT_EQ(Open(), TWRC_SUCCESS);
  int count = 0;
  ASSERT_EQ(Pending(&count), TWRC_SUCCESS);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(State(), kDsXferReady);
  TW_PENDINGXFERS pending{};
  ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
  EXPECT_EQ(pending.Count, 0);
  EXPECT_EQ(State(), kDsEnabled);
  EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GETFIRST, &pending), TWRC_FAILURE);
  EXPECT_EQ(Cc(), TWCC_BADPROTOCOL);
}

TEST_F(TransferSetup, MemoryTransferSizesAreFixed) {
  ASSERT_EQ(Open(), TWRC_SUCCESS);
  // These values are arbitrary: SET and RESET are accepted, but every later get returns the same
  // fixed sizes.
  TW_SETUPMEMXFER setup{1, 2, 3};
  for (TW_UINT16 msg : {MSG_SET, MSG_RESET}) EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, msg, &setup), TWRC_SUCCESS);
  for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT}) {
    setup = TW_SETUPMEMXFER{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, msg, &setup), TWRC_SUCCESS);
    EXPECT_EQ(setup.MinBufSize, 65536u);
    EXPECT_EQ(setup.MaxBufSize, 16777215u);
    EXPECT_EQ(setup.Preferred, 1048576u);
  }
  EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GETFIRST, &setup), TWRC_FAILURE);
  EXPECT_EQ(Cc(), TWCC_BADPROTOCOL);
  TW_UINT32 group = 0;
  // The transfer group reported is DG_IMAGE.
  ASSERT_EQ(Call(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_SUCCESS);
  EXPECT_EQ(group, static_cast<TW_UINT32>(DG_IMAGE));
}

TEST_F(TransferSetup, FileTransferNameOnlyForBmpOfAModeThatAllowsIt) {
  ASSERT_EQ(Open(), TWRC_SUCCESS);
  TW_SETUPFILEXFER file{};
  // This junk must be overwritten by the get.
  strcpy(file.FileName, "junk");
  // Before any set the name is the default one, which a transfer writes.
  ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &file), TWRC_SUCCESS);
  EXPECT_STREQ(file.FileName, "QORNXFER.BMP");
  EXPECT_EQ(file.Format, TWFF_BMP);
  ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, &file), TWRC_SUCCESS);
  EXPECT_STREQ(file.FileName, "QORNXFER.BMP");
  strcpy(file.FileName, "C:\\SCANS\\PAGE.BMP");
  ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &file), TWRC_SUCCESS);
  struct Refusal {
    TW_UINT16 format;
    int scanMode;
  };
  // TIFF is refused for a grey job and BMP for a CMYK job. Both fail with a bad value, and the
  // stored name stays the earlier one.
  for (const Refusal r : {Refusal{TWFF_TIFF, MODE_GRAY}, Refusal{TWFF_BMP, MODE_CMYK}}) {
    g_settings.currentJob->scanMode = r.scanMode;
    TW_SETUPFILEXFER other{};
    strcpy(other.FileName, "OTHER.BMP");
    other.Format = r.format;
    EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &other), TWRC_FAILURE);
    EXPECT_EQ(Cc(), TWCC_BADVALUE);
  }
  ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &file), TWRC_SUCCESS);
  EXPECT_STREQ(file.FileName, "C:\\SCANS\\PAGE.BMP");
  ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_RESET, &file), TWRC_SUCCESS);
  EXPECT_STREQ(file.FileName, "QORNXFER.BMP");
  // A name that fills the whole field arrives terminated.
  memset(file.FileName, 'A', sizeof file.FileName);
  g_settings.currentJob->scanMode = MODE_GRAY;
  ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &file), TWRC_SUCCESS);
  TW_SETUPFILEXFER back{};
  ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &back), TWRC_SUCCESS);
  // All 256 bytes were 'A'; what comes back is 255 of them and a terminator.
  EXPECT_EQ(strlen(back.FileName), 255u);
}

// Sets only the whole part; the fraction stays 0.
TW_FIX32 Inches(int whole) {
  TW_FIX32 f{};
  f.Whole = static_cast<TW_INT16>(whole);
  return f;
}

// The frame is kept in 1/1200 inch and reported in whole inches, with fractions dropped: 600
// becomes 0 and 3000 becomes 2.
TEST_F(TransferSetup, LayoutInWholeInchesAndItsLimits) {
  ASSERT_EQ(Open(), TWRC_SUCCESS);
  ScanJob* job = g_settings.currentJob;
  struct Read {
    RECT frame;
    int left, top, right, bottom;
  };
  for (const Read r : {Read{{1200, 1200, 3600, 3600}, 1, 1, 3, 3}, Read{{600, 600, 3000, 3000}, 0, 0, 2, 2}}) {
    job->frame = r.frame;
    TW_IMAGELAYOUT layout{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
    EXPECT_EQ(layout.Frame.Left.Whole, r.left);
    EXPECT_EQ(layout.Frame.Top.Whole, r.top);
    EXPECT_EQ(layout.Frame.Right.Whole, r.right);
    EXPECT_EQ(layout.Frame.Bottom.Whole, r.bottom);
    EXPECT_EQ(layout.PageNumber, 1u);
  }
  // The bed size comes in device units at the optical resolution. The clamped edges are bedW / r *
  // 1200 in 1/1200 inch.
  int bedW = 0, bedH = 0;
  UIValue_Get(kValScanAreaWidth, &bedW);
  UIValue_Get(kValScanAreaHeight, &bedH);
  const int r = Dev_OpticalResolution();
  TW_IMAGELAYOUT big{};
  big.Frame.Right = Inches(20);
  big.Frame.Bottom = Inches(20);
  // A 20-inch request is cut to the bed and answered with check-status.
  EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &big), TWRC_CHECKSTATUS);
  EXPECT_EQ(job->frame.left, 0);
  EXPECT_EQ(job->frame.right, static_cast<LONG>(static_cast<double>(bedW) / r * 1200));
  EXPECT_EQ(job->frame.bottom, static_cast<LONG>(static_cast<double>(bedH) / r * 1200));
  TW_IMAGELAYOUT empty{};
  empty.Frame.Left = Inches(2);
  empty.Frame.Right = Inches(2);
  empty.Frame.Bottom = Inches(3);
  // Left and right are both 2 inches, a zero width, so this fails. The left edge was already
  // stored as 2*1200 = 2400.
  EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &empty), TWRC_FAILURE);
  EXPECT_EQ(Cc(), TWCC_BADVALUE);
  EXPECT_EQ(job->frame.left, 2400);  // stored before the failing edge
  EXPECT_NE(DebugText().find("DSState == STATE4"), std::string::npos);
  TW_IMAGELAYOUT reset{};
  ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, &reset), TWRC_SUCCESS);
  // Reset restores the full bed width, here computed in integer arithmetic.
  EXPECT_EQ(job->frame.right, static_cast<LONG>(static_cast<int64_t>(bedW) * 1200 / r));
}

// The 50 by 25 window reports 25 by 50 after a quarter turn. With the temp-file run kind the swap
// is not applied and the width is 50 again. MSG_GETCURRENT is refused.
TEST_F(TransferSetup, ImageInformationExchangesWidthAndLengthForAQuarterTurn) {
  OpenForScan(MODE_GRAY);
  int quarterTurn = 1;
  ASSERT_EQ(UIValue_Set(kValRotateFlip, &quarterTurn), 0);
  TW_IMAGEINFO info{};
  ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
  EXPECT_EQ(info.ImageWidth, 25);
  EXPECT_EQ(info.ImageLength, 50);
  g_scanner.runKind = kRunTempFileWrite;
  ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
  EXPECT_EQ(info.ImageWidth, 50);
  g_scanner.runKind = kRunSingleJobs;
  EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GETCURRENT, &info), TWRC_FAILURE);
  EXPECT_EQ(Cc(), TWCC_BADPROTOCOL);
}

TEST_F(TransferSetup, ImageInformationFailsWhenTheSizeCommandFails) {
  OpenForScan(MODE_GRAY);
  // The size command fails. Image information then fails with a sequence error and shows a box
  // with the device's message.
  Set("fail.size", "0x3F00 1");
  TW_IMAGEINFO info{};
  EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
  EXPECT_EQ(Cc(), TWCC_SEQERROR);
  EXPECT_STREQ(Box(BoxCount() - 1).text, "Cover Open !!");
}

// ---- converters -----------------------------------------------------------

TEST(Converters, Pack444AndPack4BitTakeTheHighNibbles) {
  // Pack444 keeps the high nibble of each sample in order: 0x12,0x34 → 0x13; 0x56,0x78 → 0x57;
  // 0x9A,0xBC → 0x9B.
  const uint8_t rgb[6] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
  uint8_t packed[3] = {};
  Xfer_Pack444(packed, 2, 1, rgb);
  EXPECT_EQ(packed[0], 0x13);
  EXPECT_EQ(packed[1], 0x57);
  EXPECT_EQ(packed[2], 0x9B);
  const uint8_t grey[4] = {0xF0, 0x1F, 0x80, 0x7F};
  uint8_t four[2] = {};
  // Samples 0xF0,0x1F → 0xF1 and 0x80,0x7F → 0x87; the left pixel goes in the high nibble.
  Xfer_Pack4BitGray(four, 4, 1, grey);
  EXPECT_EQ(four[0], 0xF1);
  EXPECT_EQ(four[1], 0x87);
}

TEST(Converters, Convert332KeepsTheMeanColourOfAFlatArea) {
  // A flat colour between palette levels: single indices differ, the mean
  // over the area comes out at the colour.
  const int w = 32, h = 32;
  std::vector<uint8_t> rgb(w * h * 3);
  for (int i = 0; i < w * h; ++i) rgb[3 * i] = 100, rgb[3 * i + 1] = 60, rgb[3 * i + 2] = 200;
  std::vector<int> rows[3];
  int* errors[3];
  // Each channel gets a zeroed error row of w+2 ints.
  for (int c = 0; c < 3; ++c) rows[c].assign(w + 2, 0), errors[c] = rows[c].data();
  std::vector<uint8_t> out(w * h);
  Xfer_Convert332(out.data(), w, h, rgb.data(), errors);
  // An index holds red in its top 3 bits, green in the middle 3 and blue in the low 2. These
  // tables turn each part back into a level so the mean colour can be rebuilt.
  static const int level8[8] = {0, 36, 73, 109, 146, 182, 219, 255}, level4[4] = {0, 85, 170, 255};
  double sum[3] = {0, 0, 0};
  for (uint8_t v : out) sum[0] += level8[v >> 5], sum[1] += level8[(v >> 2) & 7], sum[2] += level4[v & 3];
  EXPECT_NEAR(sum[0] / (w * h), 100, 4);
  EXPECT_NEAR(sum[1] / (w * h), 60, 4);
  EXPECT_NEAR(sum[2] / (w * h), 200, 6);
  // The first pixel carries no error yet, so it is plain truncation: 0x60 | 1<<2 | 3 = 0x67.
  EXPECT_EQ(out[0], (100 & 0xE0) | ((60 >> 5) << 2) | (200 >> 6));
}

TEST(Converters, Reduce16To8DividesByFourAndDiffusesTheRest) {
  // 10-bit samples: 1023 is white; 2 x 4 + 2 carries its remainder on.
  const uint8_t words[8] = {0xFF, 0x03, 0x0A, 0x00, 0x0A, 0x00, 0x00, 0x00};
  std::vector<int> row(4 + 2, 0);
  uint8_t grey[4] = {};
  Xfer_Reduce16To8Gray(grey, 4, 1, words, row.data());
  EXPECT_EQ(grey[0], 255);
  EXPECT_EQ(grey[1], 2);
  EXPECT_EQ(grey[3], 0);
  // In place, three channels: output bytes land before the words they come from.
  uint8_t rgb[12] = {0xFF, 0x03, 0x00, 0x02, 0x00, 0x01, 0xFF, 0x03, 0x00, 0x02, 0x00, 0x01};
  std::vector<int> r0(4, 0), r1(4, 0), r2(4, 0);
  int* errors[3] = {r0.data(), r1.data(), r2.data()};
  Xfer_Reduce16To8Rgb(rgb, 2, 1, rgb, errors);
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[1], 128);
  EXPECT_EQ(rgb[2], 64);
  EXPECT_EQ(rgb[3], 255);
}

}  // namespace
