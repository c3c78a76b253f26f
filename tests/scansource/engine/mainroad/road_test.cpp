// The road of a scan beyond one plain page: orientations, three-pass colour,
// the feeder, cancelling, device failures mid-transfer and the kinds of
// memory buffer.
#include <string.h>

#include "command_ids.h"
#include "scan_fixture.h"
#include "uivalue.h"
#include "value_ids.h"
#include "text_ids.h"
#include "xfer/xfer_progress.h"
#include "xfer/xfer_state.h"
#include "window_seam.h"

namespace {

using Road = ScanTest;

const RECT kFrame{1200, 1200, 1800, 1500};  // 50 x 25 pixels at 100 dpi

TEST_F(Road, OrientationsTurnAndPlaceEveryTile) {
  struct Case {
    int rotation;
    bool turned;
  };
  for (const Case c :
       {Case{1, true}, Case{2, false}, Case{3, true}, Case{4, false}, Case{5, false}, Case{6, true}, Case{7, true}}) {
    SCOPED_TRACE(c.rotation);
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    ScanJob* job = g_settings.currentJob;
    job->scanMode = MODE_GRAY;
    job->frame = kFrame;
    job->dpiCode = RES_DPI_100;
    // The orientation as the window stores it (value 7212).
    {
      int code = c.rotation;
      ASSERT_EQ(UIValue_Set(kValRotateFlip, &code), 0);
    }
    ASSERT_EQ(Enable(), TWRC_SUCCESS);
    // Ten source lines a strip.
    const ScannedImage image = Transfer(10 * 50);
    ASSERT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
    const int p = 50, h = 25;
    ASSERT_EQ(image.info.ImageWidth, c.turned ? h : p);
    ASSERT_EQ(image.info.ImageLength, c.turned ? p : h);
    ASSERT_EQ(image.tiles.size(), 3u);
    for (int r = 0; r < h; ++r) {
      for (int col = 0; col < p; ++col) {
        int orow = r, ocol = col;
        switch (c.rotation) {
          case 1: orow = col, ocol = h - 1 - r; break;
          case 2: orow = h - 1 - r, ocol = p - 1 - col; break;
          case 3: orow = p - 1 - col, ocol = r; break;
          case 4: ocol = p - 1 - col; break;
          case 5: orow = h - 1 - r; break;
          case 6: orow = p - 1 - col, ocol = h - 1 - r; break;
          case 7: orow = col, ocol = r; break;
        }
        ASSERT_EQ(image.At(0, orow, ocol), Expected(-1, col, r)) << col << "," << r;
      }
    }
    // A clockwise turn puts the top of the page at the right edge first.
    const TW_UINT32 firstX = image.tiles.front().XOffset, lastX = image.tiles.back().XOffset;
    if (c.rotation == 1) {
      EXPECT_EQ(firstX, 15u);
      EXPECT_EQ(lastX, 0u);
    }
    if (c.rotation == 3) {
      EXPECT_EQ(firstX, 0u);
      EXPECT_EQ(lastX, 20u);
    }
    ASSERT_EQ(EndXfer(), TWRC_SUCCESS);
    ASSERT_EQ(Close(), TWRC_SUCCESS);
  }
}

// Packed pixels (two 4-bit greys a byte, two 12-bit colours in three
// bytes) are turned as whole pixels, not as the bytes that carry them; the
// odd height of the frame gives turned images an odd width.
TEST_F(Road, PackedPixelsTurnAsWholePixels) {
  for (const int mode : {MODE_16GRAY, MODE_12BIT_COLOR}) {
    const int samples = mode == MODE_16GRAY ? 1 : 3;
    for (int rotation = 1; rotation <= 7; ++rotation) {
      SCOPED_TRACE(testing::Message() << mode << " rotation " << rotation);
      ASSERT_EQ(Open(), TWRC_SUCCESS);
      ScanJob* job = g_settings.currentJob;
      job->scanMode = mode;
      job->frame = kFrame;
      job->dpiCode = RES_DPI_100;
      // The orientation as the window stores it (value 7212).
      {
        int code = rotation;
        ASSERT_EQ(UIValue_Set(kValRotateFlip, &code), 0);
      }
      ASSERT_EQ(Enable(), TWRC_SUCCESS);
      const ScannedImage image = Transfer(600);
      ASSERT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
      const bool turned = rotation == 1 || rotation == 3 || rotation == 6 || rotation == 7;
      const int p = 50, h = 25;
      ASSERT_EQ(image.info.ImageWidth, turned ? h : p);
      ASSERT_EQ(image.info.ImageLength, turned ? p : h);
      ASSERT_GT(image.tiles.size(), 1u);
      for (const TW_IMAGEMEMXFER& tile : image.tiles) {
        const TW_UINT32 bytesPerRow = tile.BytesPerRow, columns = tile.Columns, xOffset = tile.XOffset;
        ASSERT_EQ(bytesPerRow, (columns * samples + 1) / 2);
        // Tiles after the first start on a whole byte.
        if (turned && xOffset != 0) {
          ASSERT_EQ(xOffset * samples % 2, 0u) << xOffset;
        }
      }
      for (int r = 0; r < h; ++r) {
        for (int col = 0; col < p; ++col) {
          int orow = r, ocol = col;
          switch (rotation) {
            case 1: orow = col, ocol = h - 1 - r; break;
            case 2: orow = h - 1 - r, ocol = p - 1 - col; break;
            case 3: orow = p - 1 - col, ocol = r; break;
            case 4: ocol = p - 1 - col; break;
            case 5: orow = h - 1 - r; break;
            case 6: orow = p - 1 - col, ocol = h - 1 - r; break;
            case 7: orow = col, ocol = r; break;
          }
          for (int k = 0; k < samples; ++k) {
            const int nibble = ocol * samples + k;
            const uint8_t b = image.At(0, orow, nibble / 2);
            const int got = (nibble & 1) ? (b << 4) & 0xF0 : b & 0xF0;
            ASSERT_EQ(got, Expected(samples == 1 ? -1 : k, col, r) & 0xF0) << col << "," << r << " sample " << k;
          }
        }
      }
      ASSERT_EQ(EndXfer(), TWRC_SUCCESS);
      ASSERT_EQ(Close(), TWRC_SUCCESS);
    }
  }
}

TEST_F(Road, ThreePassColourDeliversRedGreenAndBluePlanes) {
  Set("colour", "threepass");
  OpenForScan(MODE_RGB);
  const ScannedImage image = Transfer();
  ASSERT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
  EXPECT_EQ(image.info.Planar, 1);
  EXPECT_EQ(image.info.PixelType, TWPT_RGB);
  EXPECT_EQ(image.info.BitsPerPixel, 24);
  ASSERT_EQ(image.planes, 3);
  ASSERT_EQ(image.tiles.size(), 3u);
  for (int c = 0; c < 3; ++c)
    for (int j = 0; j < image.info.ImageLength; ++j)
      for (int i = 0; i < image.info.ImageWidth; ++i)
        ASSERT_EQ(image.At(c, j, i), Expected(c, i, j)) << c << ":" << i << "," << j;
  // Three windows, one per channel, red first; one page counted.
  std::vector<std::string> windows = Log("cmd h=");
  int red = 0, green = 0, blue = 0;
  for (const std::string& line : windows) {
    if (line.find("name=window") == std::string::npos) continue;
    red += line.find("channel=0x80") != std::string::npos;
    green += line.find("channel=0x40") != std::string::npos;
    blue += line.find("channel=0x20") != std::string::npos;
  }
  EXPECT_EQ(red, 1);
  EXPECT_EQ(green, 1);
  EXPECT_EQ(blue, 1);
  EXPECT_EQ(SimScanner_Counter("flatbed"), 1);
}

TEST_F(Road, FeederScansEachSheetWithThePendingCounts) {
  SimScanner_LoadFeeder(2);
  ASSERT_EQ(Open(), TWRC_SUCCESS);
  ScanJob* job = g_settings.currentJob;
  job->scanMode = MODE_GRAY;
  job->frame = kFrame;
  job->dpiCode = RES_DPI_100;
  job->source = SRC_FEEDER;
  ASSERT_EQ(Enable(), TWRC_SUCCESS);
  for (uint32_t sheet = 1; sheet <= 2; ++sheet) {
    SCOPED_TRACE(sheet);
    int count = 0;
    ASSERT_EQ(Pending(&count), TWRC_SUCCESS);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(State(), kDsXferReady);
    const ScannedImage image = Transfer();
    ASSERT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
    EXPECT_EQ(State(), kDsTransferring);
    for (int j = 0; j < image.info.ImageLength; ++j)
      for (int i = 0; i < image.info.ImageWidth; ++i) ASSERT_EQ(image.At(0, j, i), Expected(-1, i, j, sheet));
    // Another sheet is pending until the feeder is empty.
    ASSERT_EQ(EndXfer(&count), TWRC_SUCCESS);
    EXPECT_EQ(count, sheet < 2 ? -1 : 0);
    EXPECT_EQ(State(), sheet < 2 ? kDsXferReady : kDsEnabled);
  }
  EXPECT_EQ(SimScanner_SheetsLeft(), 0);
  // The feeder ran empty, as the device was asked at the last end: nothing
  // more is pending from it.
  int count = 0;
  ASSERT_EQ(Pending(&count), TWRC_SUCCESS);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(State(), kDsEnabled);
  EXPECT_EQ(SimScanner_Counter("feeder"), 2);
}

void PressKey(int) { Xfer_ProgressDlgProc(nullptr, WM_KEYDOWN, 'A', 0); }
void PressAbort(int) { Xfer_ProgressDlgProc(nullptr, WM_COMMAND, kTxtDlgButtonAbort, 0); }
// A key that reaches the open progress dialog through the thread's queue,
// which the strip reader pumps between strips.
void PostKeyToDialog(int) {
  ASSERT_NE(Xfer_ProgressWindow(), nullptr);
  PostMessageA(Xfer_ProgressWindow(), WM_KEYDOWN, 'A', 0);
}

TEST_F(Road, CancelBetweenStripsEndsTheScanAndTheNextScanWorks) {
  for (auto press : {PressKey, PressAbort, PostKeyToDialog}) {
    OpenForScan(MODE_GRAY);
    // Five lines a strip; the user cancels before the second.
    ScannedImage image = Transfer(5 * 50, 0, press);
    EXPECT_EQ(image.lastRc, TWRC_CANCEL);
    EXPECT_EQ(image.tiles.size(), 1u);
    EXPECT_EQ(g_settings.currentJob->status, 4);
    EXPECT_EQ(Xfer_ProgressState().open, 0);
    EXPECT_EQ(Xfer_ProgressWindow(), nullptr);
    const std::vector<std::string> ends = Log("cmd h=");
    std::string lastEnd;
    for (const std::string& line : ends) {
      if (line.find("name=end") != std::string::npos) lastEnd = line;
    }
    EXPECT_NE(lastEnd.find("in=0xff delivered="), std::string::npos) << lastEnd;
    int count = -5;
    ASSERT_EQ(EndXfer(&count), TWRC_SUCCESS);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
    ASSERT_EQ(Enable(), TWRC_SUCCESS);
    image = Transfer();
    ASSERT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
    for (int j = 0; j < image.info.ImageLength; ++j)
      for (int i = 0; i < image.info.ImageWidth; ++i) ASSERT_EQ(image.At(0, j, i), Expected(-1, i, j));
    ASSERT_EQ(EndXfer(), TWRC_SUCCESS);
    ASSERT_EQ(Close(), TWRC_SUCCESS);
  }
}

TEST_F(Road, DeviceFailuresMidTransferEndCleanlyAndLeaveTheSourceUsable) {
  struct Case {
    const char* key;
    const char* value;
    TW_UINT16 rc;
    TW_UINT16 cc;
    const char* box;  // a status box's text, or null
  };
  const Case cases[] = {
      {"fail.start", "0x3F00 1", TWRC_FAILURE, TWCC_SUCCESS, "Cover Open !!"},
      {"fail.window", "0x3D00 1", TWRC_CANCEL, TWCC_SUCCESS, "Paper Jam !!"},
      {"read_fail_line", "12 1", TWRC_CANCEL, TWCC_SUCCESS, nullptr},
      {"read_short_line", "12 1", TWRC_FAILURE, TWCC_OPERATIONERROR, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    OpenForScan(MODE_GRAY);
    Set(c.key, c.value);
    const int boxes = BoxCount();
    ScannedImage image = Transfer(5 * 50);
    EXPECT_EQ(image.lastRc, c.rc);
    if (c.rc == TWRC_FAILURE) {
      EXPECT_EQ(image.lastCc, c.cc);
    }
    EXPECT_EQ(g_settings.currentJob->status, 4);
    if (c.box) {
      ASSERT_EQ(BoxCount(), boxes + 1);
      EXPECT_STREQ(Box(boxes).text, c.box);
    }
    EXPECT_EQ(State(), kDsTransferring);
    ASSERT_EQ(EndXfer(), TWRC_SUCCESS);
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
    ASSERT_EQ(Enable(), TWRC_SUCCESS);
    image = Transfer();
    ASSERT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
    EXPECT_EQ(g_settings.currentJob->status, 2);
    ASSERT_EQ(EndXfer(), TWRC_SUCCESS);
    ASSERT_EQ(Close(), TWRC_SUCCESS);
    Set(c.key, "");
  }
}

TEST_F(Road, OneLineBuffersTakeOneLineACallUntilTheLast) {
  OpenForScan(MODE_GRAY);
  const ScannedImage image = Transfer(50);
  ASSERT_EQ(image.lastRc, TWRC_XFERDONE) << image.lastCc;
  ASSERT_EQ(image.tiles.size(), 25u);
  for (size_t k = 0; k < image.tiles.size(); ++k) {
    const TW_IMAGEMEMXFER t = image.tiles[k];
    const TW_UINT32 rows = t.Rows, y = t.YOffset, written = t.BytesWritten;
    EXPECT_EQ(rows, 1u);
    EXPECT_EQ(y, k);
    EXPECT_EQ(written, 50u);
  }
}

TEST_F(Road, BufferKindsAndSizes) {
  OpenForScan(MODE_GRAY);
  TW_IMAGEINFO info{};
  ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
  // A handle the application owns: locked while the strip is written.
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, 10 * 50);
  TW_IMAGEMEMXFER x{};
  x.Memory.Flags = TWMF_APPOWNS | TWMF_HANDLE;
  x.Memory.Length = 10 * 50;
  x.Memory.TheMem = handle;
  ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x), TWRC_SUCCESS);
  const TW_UINT32 rows = x.Rows;
  EXPECT_EQ(rows, 10u);
  const uint8_t* first = static_cast<const uint8_t*>(GlobalLock(handle));
  EXPECT_EQ(first[7], Expected(-1, 7, 0));
  GlobalUnlock(handle);
  GlobalFree(handle);

  struct Case {
    TW_UINT32 flags;
    TW_UINT32 length;
    TW_UINT16 cc;
  };
  std::vector<uint8_t> buffer(65536);
  // A buffer the source would own and one shorter than a device line fail
  // without a condition code; one neither handle nor pointer says why.
  for (const Case c : {Case{TWMF_DSOWNS | TWMF_POINTER, 65536, TWCC_SUCCESS}, Case{TWMF_APPOWNS, 65536, TWCC_BADVALUE},
                       Case{TWMF_APPOWNS | TWMF_POINTER, 49, TWCC_SUCCESS}}) {
    SCOPED_TRACE(c.flags);
    // Each refusal ends the transfer; the next one is set up afresh.
    ASSERT_EQ(EndXfer(), TWRC_SUCCESS);
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
    ASSERT_EQ(Enable(), TWRC_SUCCESS);
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    TW_IMAGEMEMXFER bad{};
    bad.Memory.Flags = c.flags;
    bad.Memory.Length = c.length;
    bad.Memory.TheMem = buffer.data();
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &bad), TWRC_FAILURE);
    EXPECT_EQ(Cc(), c.cc);
    EXPECT_EQ(g_scanEnded, 1);
  }
}

// A handle buffer is checked against its block: a block smaller than the
// length the record declares is refused before anything is written into it,
// and the transfer ends; one at least as large is filled as declared.
TEST_F(Road, AHandleBufferMustHoldTheLengthItDeclares) {
  const RECT frame{1200, 1200, 3600, 3600};  // 200 x 200 grey pixels
  struct Case {
    const char* name;
    SIZE_T block;
    TW_UINT32 length;
    TW_UINT16 rc;
  } cases[] = {
      {"block smaller than declared", 4096, 65536, TWRC_FAILURE},
      {"block as large as declared", 8000, 8000, TWRC_SUCCESS},
      {"block larger than declared", 16384, 8000, TWRC_SUCCESS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenForScan(MODE_GRAY, frame);
    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    ASSERT_EQ(info.ImageWidth, 200);
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, c.block);
    ASSERT_NE(handle, nullptr);
    uint8_t* bytes = static_cast<uint8_t*>(GlobalLock(handle));
    memset(bytes, 0xA5, c.block);
    GlobalUnlock(handle);
    TW_IMAGEMEMXFER x{};
    x.Memory.Flags = TWMF_APPOWNS | TWMF_HANDLE;
    x.Memory.Length = c.length;
    x.Memory.TheMem = handle;
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x), c.rc);
    bytes = static_cast<uint8_t*>(GlobalLock(handle));
    if (c.rc == TWRC_FAILURE) {
      EXPECT_EQ(Cc(), TWCC_BADVALUE);
      EXPECT_EQ(g_scanEnded, 1);
      for (SIZE_T i = 0; i < c.block; ++i) ASSERT_EQ(bytes[i], 0xA5) << i;
    } else {
      const TW_UINT32 rows = x.Rows, written = x.BytesWritten;
      EXPECT_EQ(rows, c.length / 200);
      EXPECT_EQ(written, rows * 200);
      EXPECT_EQ(bytes[5], Expected(-1, 5, 0));
      for (SIZE_T i = written; i < c.block; ++i) ASSERT_EQ(bytes[i], 0xA5) << i;
    }
    GlobalUnlock(handle);
    GlobalFree(handle);
    ASSERT_EQ(EndXfer(), TWRC_SUCCESS);
    ASSERT_EQ(Close(), TWRC_SUCCESS);
  }
}

}  // namespace
