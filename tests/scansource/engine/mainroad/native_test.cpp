// The native transfer (a packed bottom-up DIB in a global block) and the
// file transfer (that DIB in a BMP file), against the simulated scanner.
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "command_ids.h"
#include "scan_fixture.h"
#include "uivalue.h"
#include "value_ids.h"
#include "window_seam.h"

namespace {

const RECT kNativeFrame{1200, 1200, 2400, 1500};  // 100 x 25 pixels at 100 dpi

uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A native image copied out of its block, which is then freed as the
// application would.
struct NativeImage {
  TW_UINT16 rc = TWRC_FAILURE;
  bool gotHandle = false;
  std::vector<uint8_t> dib;
  int width = 0, height = 0, bits = 0, colours = 0, rowBytes = 0;
  const uint8_t* Row(int imageRow) const {  // image rows counted from the top
    return dib.data() + 40 + 4 * colours + static_cast<size_t>(height - 1 - imageRow) * rowBytes;
  }
};

class Native : public ScanTest {
 protected:
  void OpenJob(int scanMode, RECT frame = kNativeFrame, int rotation = 0, int dpiCode = RES_DPI_100) {
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    ScanJob* job = g_settings.currentJob;
    job->scanMode = scanMode;
    job->frame = frame;
    job->dpiCode = dpiCode;
    // The orientation as the window stores it (value 7212).
    {
      int code = rotation;
      ASSERT_EQ(UIValue_Set(kValRotateFlip, &code), 0);
    }
    ASSERT_EQ(Enable(), TWRC_SUCCESS);
  }
  // A grey job ready for a file transfer to C:\PAGE.BMP, which holds the
  // page scanned before.
  void OverYesterdaysPage() {
    WriteWinFile("C:\\PAGE.BMP", "the page scanned yesterday");
    OpenJob(MODE_GRAY);
    TW_SETUPFILEXFER file{};
    strcpy(file.FileName, "C:\\PAGE.BMP");
    file.Format = TWFF_BMP;
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &file), TWRC_SUCCESS);
  }
  NativeImage TakeNative() {
    NativeImage image;
    TW_HANDLE handle = reinterpret_cast<TW_HANDLE>(0x1);
    image.rc = Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
    if (image.rc != TWRC_XFERDONE) {
      EXPECT_EQ(handle, nullptr);
      return image;
    }
    image.gotHandle = handle != nullptr;
    if (!handle) return image;
    const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(handle));
    image.dib.assign(p, p + GlobalSize(handle));
    GlobalUnlock(handle);
    GlobalFree(handle);
    image.width = static_cast<int>(U32(&image.dib[4]));
    image.height = static_cast<int>(U32(&image.dib[8]));
    image.bits = U16(&image.dib[14]);
    image.colours = static_cast<int>(U32(&image.dib[32]));
    image.rowBytes = image.height ? static_cast<int>(U32(&image.dib[20])) / image.height : 0;
    return image;
  }
};

TEST_F(Native, GreyImageIsABottomUpDibWithItsGreyPalette) {
  OpenJob(MODE_GRAY);
  const NativeImage image = TakeNative();
  ASSERT_EQ(image.rc, TWRC_XFERDONE) << Cc();
  EXPECT_EQ(State(), kDsTransferring);
  ASSERT_EQ(image.dib.size(), 40u + 1024u + 100u * 25u);
  EXPECT_EQ(U32(&image.dib[0]), 40u);
  EXPECT_EQ(image.width, 100);
  EXPECT_EQ(image.height, 25);
  EXPECT_EQ(U16(&image.dib[12]), 1);
  EXPECT_EQ(image.bits, 8);
  EXPECT_EQ(U32(&image.dib[16]), 0u);
  EXPECT_EQ(U32(&image.dib[20]), 2500u);
  EXPECT_EQ(U32(&image.dib[24]), 3937u);  // 100 dpi
  EXPECT_EQ(U32(&image.dib[28]), 3937u);
  EXPECT_EQ(image.colours, 256);
  EXPECT_EQ(U32(&image.dib[36]), 256u);
  for (int i = 0; i < 256; i += 17) {
    EXPECT_EQ(image.dib[40 + 4 * i], i);
    EXPECT_EQ(image.dib[40 + 4 * i + 2], i);
    EXPECT_EQ(image.dib[40 + 4 * i + 3], 0);
  }
  for (int j = 0; j < 25; ++j)
    for (int i = 0; i < 100; ++i) ASSERT_EQ(image.Row(j)[i], Expected(-1, i, j)) << i << "," << j;
  int count = -1;
  ASSERT_EQ(EndXfer(&count), TWRC_SUCCESS);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(State(), kDsEnabled);
}

TEST_F(Native, ColourArrivesAsBlueGreenRedAt300Dpi) {
  // 0.5 x 0.1 inch at 300 dpi: 150 x 30 pixels, rows of 450 bytes padded to 452.
  OpenJob(MODE_RGB, RECT{1200, 1200, 1800, 1320}, 0, RES_DPI_300);
  const NativeImage image = TakeNative();
  ASSERT_EQ(image.rc, TWRC_XFERDONE) << Cc();
  EXPECT_EQ(image.bits, 24);
  EXPECT_EQ(image.colours, 0);
  EXPECT_EQ(U32(&image.dib[24]), 11811u);
  EXPECT_EQ(U32(&image.dib[28]), 11811u);
  ASSERT_EQ(image.rowBytes, (image.width * 3 + 3) / 4 * 4);
  ASSERT_EQ(image.dib.size(), 40u + static_cast<size_t>(image.rowBytes) * image.height);
  for (int j = 0; j < image.height; ++j)
    for (int i = 0; i < image.width; ++i)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(image.Row(j)[3 * i + 2 - c], Expected(c, i, j)) << i << "," << j;
}

// Every mode a DIB holds comes out as the memory transfer of the same job
// delivers it: lines in DIB order, colour as blue, green, red. The colour
// cases include an odd width (each row ends in padding and a step of the
// red-blue swap reaches past the last whole group of pixels) over several
// strips of the native transfer's own.
TEST_F(Native, EachModeMatchesItsMemoryTransfer) {
  struct Case {
    const char* name;
    int scanMode;
    int rotation;
    bool threePass;
    int bits;
    RECT frame = kNativeFrame;
    int dpiCode = RES_DPI_100;
  };
  const RECT oddWidthManyStrips{1200, 1200, 1200 + 2402, 1200 + 1400};  // 1201 x 700 pixels at 600 dpi
  const Case cases[] = {
      {"line art", MODE_LINEART, 0, false, 1},
      {"palette", MODE_256COLOR, 0, false, 8},
      {"colour", MODE_RGB, 0, false, 24},
      {"colour, odd width, several strips", MODE_RGB, 0, false, 24, oddWidthManyStrips, RES_DPI_600},
      {"three-pass colour", MODE_RGB, 0, true, 24},
      {"turned grey", MODE_GRAY, 1, false, 8},
      {"turned colour", MODE_RGB, 3, false, 24},
      {"turned colour, odd width, several strips", MODE_RGB, 1, false, 24, oddWidthManyStrips, RES_DPI_600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set("colour", c.threePass ? "threepass" : "");
    OpenJob(c.scanMode, c.frame, c.rotation, c.dpiCode);
    const ScannedImage memory = Transfer();
    ASSERT_EQ(memory.lastRc, TWRC_XFERDONE) << memory.lastCc;
    ASSERT_EQ(EndXfer(), TWRC_SUCCESS);
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
    ASSERT_EQ(Enable(), TWRC_SUCCESS);
    TW_PALETTE8 palette{};
    if (c.scanMode == MODE_256COLOR) {
      ASSERT_EQ(Call(DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette), TWRC_SUCCESS);
    }
    const NativeImage image = TakeNative();
    ASSERT_EQ(image.rc, TWRC_XFERDONE) << Cc();
    ASSERT_EQ(image.bits, c.bits);
    ASSERT_EQ(image.width, memory.info.ImageWidth);
    ASSERT_EQ(image.height, memory.info.ImageLength);
    const int lineBytes = c.bits == 1 ? (image.width + 7) / 8 : image.width * c.bits / 8;
    ASSERT_EQ(image.rowBytes, (lineBytes + 3) / 4 * 4);
    if (c.bits == 1) {
      EXPECT_EQ(image.colours, 2);
      EXPECT_EQ(U32(&image.dib[40]), 0u);           // black
      EXPECT_EQ(U32(&image.dib[44]), 0x00FFFFFFu);  // white
    }
    if (c.scanMode == MODE_256COLOR) {
      for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(image.dib[40 + 4 * i], palette.Colors[i].Channel3) << i;
        ASSERT_EQ(image.dib[40 + 4 * i + 1], palette.Colors[i].Channel2) << i;
        ASSERT_EQ(image.dib[40 + 4 * i + 2], palette.Colors[i].Channel1) << i;
      }
    }
    for (int j = 0; j < image.height; ++j) {
      for (int b = 0; b < lineBytes; ++b) {
        uint8_t want;
        if (c.threePass) {
          want = memory.At(2 - b % 3, j, b / 3);
        } else if (c.bits == 24) {
          want = memory.At(0, j, b - b % 3 + 2 - b % 3);
        } else {
          want = memory.At(0, j, b);
        }
        ASSERT_EQ(image.Row(j)[b], want) << j << ":" << b;
      }
      for (int b = lineBytes; b < image.rowBytes; ++b) ASSERT_EQ(image.Row(j)[b], 0) << "padding " << j;
    }
    ASSERT_EQ(EndXfer(), TWRC_SUCCESS);
    ASSERT_EQ(Close(), TWRC_SUCCESS);
  }
}

// A colour page of more than 16 MiB, whose block is written past the caches,
// holds the same bytes as the memory transfer delivers, each row padded with
// zeros (the odd width leaves each row's end off the 16-byte stores).
TEST_F(Native, APageSizedColourImageMatchesItsMemoryTransfer) {
  OpenJob(MODE_RGB, RECT{0, 0, 2402, 9600}, 0, RES_DPI_600);  // 1201 x 4800 pixels
  const ScannedImage memory = Transfer(1 << 20);
  ASSERT_EQ(memory.lastRc, TWRC_XFERDONE) << memory.lastCc;
  ASSERT_EQ(EndXfer(), TWRC_SUCCESS);
  ASSERT_EQ(Disable(), TWRC_SUCCESS);
  ASSERT_EQ(Enable(), TWRC_SUCCESS);
  const NativeImage image = TakeNative();
  ASSERT_EQ(image.rc, TWRC_XFERDONE) << Cc();
  ASSERT_EQ(image.width, 1201);
  ASSERT_EQ(image.height, 4800);
  ASSERT_EQ(image.rowBytes, 3604);
  ASSERT_GE(static_cast<size_t>(image.rowBytes) * image.height, 16u << 20);
  int wrongRows = 0;
  for (int j = 0; j < image.height; ++j) {
    const uint8_t* want = &memory.pixels[static_cast<size_t>(j) * memory.rowBytes];
    const uint8_t* got = image.Row(j);
    bool same = got[3603] == 0;
    for (int b = 0; b < 3603 && same; ++b) same = got[b] == want[b - b % 3 + 2 - b % 3];
    if (!same && ++wrongRows <= 3) ADD_FAILURE() << "row " << j;
  }
  EXPECT_EQ(wrongRows, 0);
}

// Images a DIB cannot hold, and transfers that fail or are cancelled: no
// handle, the job aborted, no transfer pending, and the next scan works.
TEST_F(Native, RefusedAndFailedTransfersLeaveNoImageAndEndTheImage) {
  struct Case {
    const char* name;
    int scanMode;
    const char* key;
    const char* value;
    TW_UINT16 rc;
    TW_UINT16 cc;
    const char* box;
  };
  const Case cases[] = {
      {"CMYK", MODE_CMYK, nullptr, nullptr, TWRC_FAILURE, TWCC_BADDEST, "box"},
      {"4-bit grey", MODE_16GRAY, nullptr, nullptr, TWRC_FAILURE, TWCC_SUCCESS, nullptr},  // no code of its own
      {"12-bit colour", MODE_12BIT_COLOR, nullptr, nullptr, TWRC_FAILURE, TWCC_BADVALUE, nullptr},
      {"short read", MODE_GRAY, "read_short_line", "12 1", TWRC_FAILURE, TWCC_OPERATIONERROR, nullptr},
      {"device read failure", MODE_GRAY, "read_fail_line", "12 1", TWRC_CANCEL, TWCC_SUCCESS, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenJob(c.scanMode);
    if (c.key) Set(c.key, c.value);
    const int boxes = BoxCount();
    const NativeImage image = TakeNative();
    EXPECT_EQ(image.rc, c.rc);
    if (c.rc == TWRC_FAILURE) {
      EXPECT_EQ(Cc(), c.cc);
    }
    if (c.box) {
      EXPECT_EQ(BoxCount(), boxes + 1);
    }
    EXPECT_EQ(State(), kDsEnabled);
    EXPECT_EQ(g_settings.currentJob->status, 5);
    int count = -1;
    ASSERT_EQ(EndXfer(&count), TWRC_SUCCESS);
    EXPECT_EQ(count, 0);
    if (c.key) Set(c.key, "");
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
    g_settings.currentJob->scanMode = MODE_GRAY;
    ASSERT_EQ(Enable(), TWRC_SUCCESS);
    const NativeImage again = TakeNative();
    ASSERT_EQ(again.rc, TWRC_XFERDONE) << Cc();
    ASSERT_EQ(EndXfer(), TWRC_SUCCESS);
    ASSERT_EQ(Close(), TWRC_SUCCESS);
  }
}

TEST_F(Native, FileTransferWritesTheDibAsABmpFile) {
  OpenJob(MODE_GRAY);
  // With an empty file name the transfer fails before anything is scanned.
  TW_SETUPFILEXFER none{};
  none.Format = TWFF_BMP;
  ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &none), TWRC_SUCCESS);
  TW_UINT32 unused = 0;
  const int starts = static_cast<int>(Log("cmd h=").size());
  EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, &unused), TWRC_FAILURE);
  EXPECT_EQ(Cc(), TWCC_SUCCESS) << "a file that cannot be made fails without a code of its own";
  EXPECT_EQ(State(), kDsXferReady);
  EXPECT_EQ(static_cast<int>(Log("cmd h=").size()), starts);
  TW_SETUPFILEXFER file{};
  strcpy(file.FileName, "C:\\PAGE.BMP");
  file.Format = TWFF_BMP;
  ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &file), TWRC_SUCCESS);
  ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, &unused), TWRC_XFERDONE) << Cc();
  EXPECT_EQ(State(), kDsTransferring);
  ASSERT_EQ(EndXfer(), TWRC_SUCCESS);
  std::ifstream in(MapPath("C:\\PAGE.BMP"), std::ios::binary);
  const std::vector<uint8_t> bmp((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bmp.size(), 14u + 40u + 1024u + 2500u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(U32(&bmp[2]), bmp.size());
  EXPECT_EQ(U32(&bmp[6]), 0u);
  EXPECT_EQ(U32(&bmp[10]), 1078u);
  EXPECT_EQ(U32(&bmp[14]), 40u);
  // The same image as the native transfer hands out.
  ASSERT_EQ(Disable(), TWRC_SUCCESS);
  ASSERT_EQ(Enable(), TWRC_SUCCESS);
  const NativeImage image = TakeNative();
  ASSERT_EQ(image.rc, TWRC_XFERDONE);
  ASSERT_EQ(image.dib.size(), bmp.size() - 14);
  EXPECT_EQ(memcmp(image.dib.data(), bmp.data() + 14, image.dib.size()), 0);
}

// A file transfer that fails part-way (a write refused, as on a full disk)
// fails to the application and leaves the file of that name as it was, with
// nothing beside it; the next transfer replaces it with the whole page.
TEST_F(Native, FileTransferThatFailsLeavesTheOldFile) {
  ASSERT_NO_FATAL_FAILURE(OverYesterdaysPage());
  for (int nth : {2, 3}) {  // the file's last byte, its first rows
    SCOPED_TRACE(nth);
    Fault("_lwrite", nth);
    TW_UINT32 unused = 0;
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, &unused), TWRC_FAILURE);
    EXPECT_EQ(Cc(), TWCC_SUCCESS) << "a file that cannot be written fails without a code of its own";
    EXPECT_EQ(ReadWinFile("C:\\PAGE.BMP"), "the page scanned yesterday");
    EXPECT_EQ(AsideFiles("C:\\PAGE.BMP"), 0);
    WhFault_ClearAll();
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
    ASSERT_EQ(Enable(), TWRC_SUCCESS);
  }
  TW_UINT32 unused = 0;
  ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, &unused), TWRC_XFERDONE) << Cc();
  EXPECT_EQ(ReadWinFile("C:\\PAGE.BMP").size(), 14u + 40u + 1024u + 2500u);
  EXPECT_EQ(AsideFiles("C:\\PAGE.BMP"), 0);
}

// The page reaches the disk before it replaces an earlier one, so a flush
// that fails fails the transfer and keeps the old page; a page under a new
// name is not flushed, and the same failing flush leaves it whole.
TEST_F(Native, AFileTransferFlushesOnlyOverAnEarlierPage) {
  ASSERT_NO_FATAL_FAILURE(OverYesterdaysPage());
  TW_UINT32 unused = 0;
  Fault("FlushFileBuffers", WH_FAULT_ALWAYS);
  EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, &unused), TWRC_FAILURE);
  WhFault_ClearAll();
  EXPECT_EQ(ReadWinFile("C:\\PAGE.BMP"), "the page scanned yesterday");
  EXPECT_EQ(AsideFiles("C:\\PAGE.BMP"), 0);
  ASSERT_EQ(Disable(), TWRC_SUCCESS);
  ASSERT_TRUE(DeleteFileA("C:\\PAGE.BMP"));
  ASSERT_EQ(Enable(), TWRC_SUCCESS);
  Fault("FlushFileBuffers", WH_FAULT_ALWAYS);
  EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, &unused), TWRC_XFERDONE) << Cc();
  WhFault_ClearAll();
  EXPECT_EQ(ReadWinFile("C:\\PAGE.BMP").size(), 14u + 40u + 1024u + 2500u);
  EXPECT_EQ(AsideFiles("C:\\PAGE.BMP"), 0);
}

// On a disk that fills up during the transfer the application gets the
// failure and the page scanned before is still there, whole.
TEST_F(Native, FileTransferOnAFullDiskKeepsTheOldPage) {
  ASSERT_NO_FATAL_FAILURE(OverYesterdaysPage());
  WhFault_SetDiskFree(1200);  // the headers and a few rows
  TW_UINT32 unused = 0;
  EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, &unused), TWRC_FAILURE);
  EXPECT_EQ(Cc(), TWCC_SUCCESS) << "a file that cannot be written fails without a code of its own";
  WhFault_ClearAll();
  EXPECT_EQ(ReadWinFile("C:\\PAGE.BMP"), "the page scanned yesterday");
  EXPECT_EQ(AsideFiles("C:\\PAGE.BMP"), 0);
}

// The same on a real disk with little room, from none to enough: the
// transfer gives the whole page, or fails and leaves the page scanned
// before as it was, with nothing beside it.
TEST_F(Native, FileTransferOnARealNearlyFullDiskKeepsTheOldPageOrWritesTheWholeNew) {
  WH_NEED_SMALL_DISK();
  ASSERT_NO_FATAL_FAILURE(OverYesterdaysPage());
  const size_t whole = 14u + 40u + 1024u + 2500u;
  for (unsigned long long free = 0; free <= 2 * 4096; free += 4096) {
    SCOPED_TRACE(std::to_string(free) + " bytes free");
    auto transfer = [&] {
      TW_UINT32 unused = 0;
      const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, &unused);
      const std::string page = ReadWinFile("C:\\PAGE.BMP");
      if (rc == TWRC_XFERDONE) {
        EXPECT_EQ(page.size(), whole);
      } else {
        EXPECT_EQ(rc, TWRC_FAILURE);
        EXPECT_EQ(page, "the page scanned yesterday");
      }
      // Room for the page ends in the page.
      if (free >= whole + 4096) {
        EXPECT_EQ(rc, TWRC_XFERDONE);
      }
      WIN32_FIND_DATAA found{};
      HANDLE find = FindFirstFileA("C:\\PAGE.BMP*", &found);
      ASSERT_NE(find, INVALID_HANDLE_VALUE);
      do EXPECT_STREQ(found.cFileName, "PAGE.BMP");
      while (FindNextFileA(find, &found));
      FindClose(find);
    };
    EXPECT_EQ(RunOnSmallDisk(free, transfer), 0);
  }
}

// A scan to file killed at each of its file changes in turn leaves the page
// scanned before or the whole new page, never a part of either; the transfer
// after the kills leaves nothing beside the page.
TEST_F(Native, AKilledFileTransferLeavesTheOldPageOrTheWholeNew) {
  ASSERT_NO_FATAL_FAILURE(OverYesterdaysPage());
  const size_t whole = 14u + 40u + 1024u + 2500u;
  auto transfer = [&] {
    TW_UINT32 unused = 0;
    return (int)Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, &unused);
  };
  const int changes = KillAtEachFileChange(transfer, [&](int n) {
    const std::string page = ReadWinFile("C:\\PAGE.BMP");
    if (page.size() != whole) {
      EXPECT_EQ(page, "the page scanned yesterday") << "killed at file change " << n;
    }
  });
  EXPECT_GT(changes, 0);
  EXPECT_EQ(transfer(), TWRC_XFERDONE);
  EXPECT_EQ(ReadWinFile("C:\\PAGE.BMP").size(), whole);
  EXPECT_EQ(AsideFiles("C:\\PAGE.BMP"), 0) << "a killed transfer's file is left beside the page";
}

// The file transfer's name is a path of the Linux client unless it has a
// Windows form: an absolute path and a name relative to the process's
// working directory go where they say, a drive or a backslash goes into the
// machine. A folder that does not exist fails before anything is scanned.
TEST_F(Native, FileTransferTakesLinuxPathsAsTheyAreAndWindowsFormsIntoTheMachine) {
  const std::string outside = RootDir() + "/linux";
  ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(chdir(outside.c_str()), 0);
  struct Case {
    std::string name;
    std::string where;  // the Linux file expected, "" for none
  } cases[] = {
      {outside + "/absolute.bmp", outside + "/absolute.bmp"},
      {"relative.bmp", outside + "/relative.bmp"},
      {"sub/../relative2.bmp", ""},  // "sub" does not exist
      {"C:\\DRIVE.BMP", MapPath("C:\\DRIVE.BMP")},
      {"\\ROOTED.BMP", MapPath("C:\\ROOTED.BMP")},
      {outside + "/missing/page.bmp", ""},
  };
  OpenJob(MODE_GRAY);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TW_SETUPFILEXFER file{};
    snprintf(file.FileName, sizeof file.FileName, "%s", c.name.c_str());
    file.Format = TWFF_BMP;
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &file), TWRC_SUCCESS);
    TW_UINT32 unused = 0;
    const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, &unused);
    if (c.where.empty()) {
      EXPECT_EQ(rc, TWRC_FAILURE);
      EXPECT_EQ(Cc(), TWCC_SUCCESS) << "a file that cannot be made fails without a code of its own";
      EXPECT_EQ(State(), kDsXferReady);
      continue;
    }
    ASSERT_EQ(rc, TWRC_XFERDONE) << Cc();
    std::ifstream in(c.where, std::ios::binary);
    const std::vector<uint8_t> bmp((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bmp.size(), 14u + 40u + 1024u + 2500u);
    EXPECT_EQ(bmp[0], 'B');
    ASSERT_EQ(EndXfer(), TWRC_SUCCESS);
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
    ASSERT_EQ(Enable(), TWRC_SUCCESS);
  }
  // Nothing of the Linux names reached the machine's drive.
  EXPECT_FALSE(std::ifstream(MapPath("C:\\relative.bmp")).good());
  ASSERT_EQ(chdir(before), 0);
}

// The file holds the very DIB the native transfer hands out, in every
// layout: pages of several strips written row band by row band, turned
// images (whose tiles are columns) and three-pass colour (whose passes
// fill one sample at a time) gathered whole.
TEST_F(Native, FileTransferHoldsTheNativeImageInEveryLayout) {
  struct Case {
    const char* name;
    int scanMode;
    int rotation;
    bool threePass;
  };
  const Case cases[] = {{"colour", MODE_RGB, 0, false},          {"grey", MODE_GRAY, 0, false},
                        {"line art", MODE_LINEART, 0, false},    {"palette", MODE_256COLOR, 0, false},
                        {"turned colour", MODE_RGB, 1, false},   {"flipped grey", MODE_GRAY, 5, false},
                        {"three-pass colour", MODE_RGB, 0, true}};
  // Four by three inches at 300 dpi: a colour page of several 1 MiB strips.
  const RECT frame{0, 0, 4800, 3600};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set("colour", c.threePass ? "threepass" : "");
    OpenJob(c.scanMode, frame, c.rotation, RES_DPI_300);
    TW_SETUPFILEXFER file{};
    strcpy(file.FileName, "C:\\PAGE.BMP");
    file.Format = TWFF_BMP;
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &file), TWRC_SUCCESS);
    TW_UINT32 unused = 0;
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, &unused), TWRC_XFERDONE) << Cc();
    ASSERT_EQ(EndXfer(), TWRC_SUCCESS);
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
    ASSERT_EQ(Enable(), TWRC_SUCCESS);
    const NativeImage image = TakeNative();
    ASSERT_EQ(image.rc, TWRC_XFERDONE) << Cc();
    std::ifstream in(MapPath("C:\\PAGE.BMP"), std::ios::binary);
    const std::vector<uint8_t> bmp((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bmp.size(), image.dib.size() + 14);
    EXPECT_EQ(U32(&bmp[2]), bmp.size());
    EXPECT_EQ(U32(&bmp[10]), 54u + 4u * static_cast<uint32_t>(image.colours));
    EXPECT_TRUE(std::equal(image.dib.begin(), image.dib.end(), bmp.begin() + 14));
    if (!c.threePass && c.scanMode == MODE_RGB) {
      EXPECT_GT(image.dib.size(), 3u << 20);
    }
    ASSERT_EQ(EndXfer(), TWRC_SUCCESS);
    ASSERT_EQ(Close(), TWRC_SUCCESS);
  }
  Set("colour", "");
}

}  // namespace
