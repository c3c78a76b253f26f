// The Information and Firmware Update pages against the simulated machine.
#include <cstring>

#include "pages_fixture.h"

namespace {
class InfoPageTest : public PagesTest {};

// Stores value big-endian in four bytes at offset, the order in which the machine block's counters
// are read.
void PutCount(BYTE* block, int offset, uint32_t value) {
  block[offset] = BYTE(value >> 24);
  block[offset + 1] = BYTE(value >> 16);
  block[offset + 2] = BYTE(value >> 8);
  block[offset + 3] = BYTE(value);
}

TEST_F(InfoPageTest, ShowsVersionsMemoryAndCounters) {
  BYTE block[259];
  ASSERT_TRUE(SimMachine_GetMachineBlock(block));
  // Offsets in the reply less its 10-byte header.
  block[122 - 10] = 100;
  PutCount(block, 123 - 10, 12345);
  // The top-bit values show that counts are displayed as signed numbers.
  PutCount(block, 127 - 10, 0x80000000u);
  PutCount(block, 131 - 10, 0);
  PutCount(block, 135 - 10, 7);
  PutCount(block, 139 - 10, 0xFFFFFFFFu);
  PutCount(block, 143 - 10, 2);
  ASSERT_TRUE(SimMachine_SetMachineBlock(block));
  CInfo page;
  Show(page);
  EXPECT_EQ(NotResponding(), 0);
  EXPECT_EQ(TextOf(page, IDC_INFO_MODEL).rfind("SOLVI 610 FAX", 0), 0u);
  EXPECT_EQ(TextOf(page, IDC_INFO_FIRMWARE), "1.00A");
  EXPECT_EQ(TextOf(page, IDC_INFO_ENGINE), "E1.00");
  // Version texts keep the machine's trailing blanks.
  EXPECT_EQ(TextOf(page, IDC_INFO_EMULATION1), "PCL6 1.00      ");
  EXPECT_EQ(TextOf(page, IDC_INFO_FREE_MEMORY), " 100 % ");
  EXPECT_EQ(TextOf(page, IDC_INFO_PLATEN_SCANS), "12345");
  EXPECT_EQ(TextOf(page, IDC_INFO_ADF_SCANS), "-2147483648");
  EXPECT_EQ(TextOf(page, IDC_INFO_PRINTS), "0");
  EXPECT_EQ(TextOf(page, IDC_INFO_DRUM), "7");
  EXPECT_EQ(TextOf(page, IDC_INFO_ADF_JAMS), "-1");
  EXPECT_EQ(TextOf(page, IDC_INFO_PRINT_JAMS), "2");

  // Refresh shows what the machine holds now.
  PutCount(block, 123 - 10, 12346);
  ASSERT_TRUE(SimMachine_SetMachineBlock(block));
  // The refresh must show the changed platen count, so the page reads the machine again rather
  // than reusing its earlier data.
  Click(page.m_hWnd, IDC_PAGE_REFRESH);
  EXPECT_EQ(TextOf(page, IDC_INFO_PLATEN_SCANS), "12346");
}

TEST_F(InfoPageTest, AMachineThatIsOffShowsNotRespondingOnceAndEmptyFields) {
  Option("mute", "1");
  CInfo page;
  Show(page);
  // One not-responding notice and blank fields when the machine is silent from the start.
  EXPECT_EQ(NotResponding(), 1);
  for (int id : {IDC_INFO_MODEL, IDC_INFO_FIRMWARE, IDC_INFO_FREE_MEMORY, IDC_INFO_PRINT_JAMS})
    EXPECT_EQ(TextOf(page, id), "") << id;
}

TEST_F(InfoPageTest, AFailedRefreshLeavesThePageAsItWas) {
  CInfo page;
  Show(page);
  ASSERT_EQ(TextOf(page, IDC_INFO_FIRMWARE), "1.00A");
  Option("mute", "1");
  Click(page.m_hWnd, IDC_PAGE_REFRESH);
  // After a failed refresh the page keeps what it showed before.
  EXPECT_EQ(NotResponding(), 1);
  EXPECT_EQ(TextOf(page, IDC_INFO_FIRMWARE), "1.00A");
  EXPECT_EQ(TextOf(page, IDC_INFO_FREE_MEMORY), " 100 % ");
}
}  // namespace

namespace {
// A firmware image of the given size: the signature, a version, then filler.
std::string Image(size_t size, const char* head = "$IMG1.01B") {
  std::string image(size, '\0');
  // Filler letters cycle from 'a' to 'z'; the head then overwrites the start, copying no more
  // bytes than the image holds.
  for (size_t i = 0; i < size; ++i) image[i] = char('a' + i % 26);
  std::memcpy(image.data(), head, std::min(strlen(head), size));
  return image;
}

// What the page showed while the completion box was up.
struct AtBox {
  std::string percent, message;
  // -1 and 0 mark that no completion box appeared.
  int position = -1;
  int boxes = 0;
} g_atBox;
// The handle RecordBox reads the page controls from; ShowPage sets it.
HWND g_firmwarePage = NULL;

// Installed as the message box handler, it returns the given answer without showing a box. For the
// completion box only, it records the page's percent, message and progress position at that
// moment, because the page clears them once the box is answered.
int WINAPI RecordBox(HWND, const char* text, const char*, UINT, int answer, BOOL) {
  if (std::string(text) == " Update Complete! ") {
    ++g_atBox.boxes;
    char buf[256] = "";
    GetDlgItemTextA(g_firmwarePage, IDC_FW_PERCENT, buf, sizeof buf);
    g_atBox.percent = buf;
    GetDlgItemTextA(g_firmwarePage, IDC_FW_MESSAGE, buf, sizeof buf);
    g_atBox.message = buf;
    g_atBox.position = (int)SendDlgItemMessageA(g_firmwarePage, IDC_FW_PROGRESS, PBM_GETPOS, 0, 0);
  }
  return answer;
}

class FirmwarePageTest : public PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    // g_atBox is global, so it is reset before each test.
    g_atBox = AtBox();
    WhMsgBox_SetHandler(RecordBox);
  }
  void TearDown() override {
    // Removing the handler keeps it from answering message boxes in later tests.
    WhMsgBox_SetHandler(nullptr);
    PagesTest::TearDown();
  }
  void ShowPage() {
    Show(page_);
    g_firmwarePage = page_.m_hWnd;
  }
  void Browse(const char* winPath) {
    // The path is queued as the file dialog's answer before the browse click opens the dialog.
    WhFileDlg_Push(winPath);
    Click(page_.m_hWnd, IDC_FW_BROWSE);
  }
  // The page shown with an image file of that size chosen: C:\FW\NEW.IMG.
  void ShowPageWithImage(int size) {
    ShowPage();
    WriteWinFile("C:\\FW\\NEW.IMG", Image(size));
    Browse("C:\\FW\\NEW.IMG");
  }
  bool UpdateEnabled() { return Enabled(page_.m_hWnd, IDC_FW_UPDATE); }
  // Sizes of the machine's writes after the first start frame.
  std::vector<int> DataWrites() const {
    std::vector<int> sizes;
    bool started = false;
    for (const std::string& line : LogLines("write port=")) {
      // Any write carrying a start frame is skipped, so a repeated start frame is never counted as
      // a data write.
      if (line.find("head=1BA5") != std::string::npos) {
        started = true;
        continue;
      }
      if (!started) continue;
      // The number after " n=" is the byte count the write asked for.
      size_t at = line.find(" n=") + 3;
      sizes.push_back(std::atoi(line.c_str() + at));
    }
    return sizes;
  }
  std::vector<Bytes> StartFrames() const {
    std::vector<Bytes> starts;
    for (const Bytes& f : Frames())
      if (f.size() >= 2 && f[1] == 0xA5) starts.push_back(f);
    return starts;
  }
  CFwUp page_;
};

class FirmwarePage9xTest : public FirmwarePageTest {
 protected:
  // The 9x variant runs the same page under win98 over USB.
  const char* OsCode() const override { return "win98"; }
  Transport Port() const override { return Transport::Usb9x; }
};

class FirmwarePageEcpTest : public FirmwarePageTest {
 protected:
  Transport Port() const override { return Transport::Ecp; }
};

TEST_F(FirmwarePageTest, ShowsTheMachineAndChecksTheChosenFile) {
  ShowPage();
  EXPECT_EQ(TextOf(page_, IDC_INFO_FIRMWARE), "1.00A");
  EXPECT_EQ(TextOf(page_, IDC_INFO_MODEL).rfind("SOLVI 610 FAX", 0), 0u);
  EXPECT_EQ(TextOf(page_, IDC_FW_MESSAGE), "Select a firmware file.");
  EXPECT_FALSE(UpdateEnabled());
  WriteWinFile("C:\\FW\\GOOD.IMG", Image(1048576));
  WriteWinFile("C:\\FW\\BAD.IMG", Image(100, "$IMH1.01B"));
  Browse("C:\\FW\\GOOD.IMG");
  EXPECT_EQ(TextOf(page_, IDC_FW_FILE_NAME), "GOOD.IMG");
  // The size is shown in bytes, read from the chosen file.
  EXPECT_EQ(TextOf(page_, IDC_FW_FILE_SIZE), "1048576 Byte");
  EXPECT_TRUE(UpdateEnabled());
  Browse("C:\\FW\\BAD.IMG");
  // BAD differs from a good image only in one signature character and is still rejected.
  EXPECT_EQ(TextOf(page_, IDC_FW_MESSAGE), "Invalid firmware file.");
  EXPECT_EQ(TextOf(page_, IDC_FW_FILE_SIZE), "100 Byte");
  EXPECT_FALSE(UpdateEnabled());
  // A file too short for the signature is no image either.
  WriteWinFile("C:\\FW\\TINY.IMG", "$IM");
  // GOOD is chosen first so Update is enabled, and the short file must disable it again.
  Browse("C:\\FW\\GOOD.IMG");
  Browse("C:\\FW\\TINY.IMG");
  EXPECT_FALSE(UpdateEnabled());
  // Choosing files never starts a download, so no start frame was sent.
  EXPECT_TRUE(StartFrames().empty());
}

TEST_F(FirmwarePage9xTest, DownloadSendsTheStartFrameThenTheFileInChunks) {
  ShowPage();
  const std::string image = Image(10000);
  WriteWinFile("C:\\FW\\NEW.IMG", image);
  Browse("C:\\FW\\NEW.IMG");
  ASSERT_TRUE(UpdateEnabled());
  ResetElapsed();
  Click(page_.m_hWnd, IDC_FW_UPDATE);
  std::vector<Bytes> starts = StartFrames();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0], (Bytes{0x1B, 0xA5, 0x00, 0x04, 0x50, 0xE0, 0x82, 0x05}));
  // After one start frame the 10000 bytes go out as 4096, 4096 and 1808.
  EXPECT_EQ(DataWrites(), (std::vector<int>{4096, 4096, 1808}));
  EXPECT_GE(Elapsed(), 500u + 5000u + 40000u);
  EXPECT_EQ(g_atBox.boxes, 1);
  // The values recorded while the box was up show the download finished at 100 % with the progress
  // bar at 100.
  EXPECT_EQ(g_atBox.percent, "100 %");
  EXPECT_EQ(g_atBox.position, 100);
  EXPECT_EQ(g_atBox.message, "Writing complete. Do not turn off until your machine is initialized.");
  // Afterwards the page is ready for the next file.
  EXPECT_EQ(TextOf(page_, IDC_FW_MESSAGE), "Select a firmware file.");
  EXPECT_EQ(TextOf(page_, IDC_FW_FILE_NAME), "");
  EXPECT_EQ(TextOf(page_, IDC_FW_FILE_SIZE), "");
  EXPECT_EQ(TextOf(page_, IDC_FW_PERCENT), "");
  EXPECT_FALSE(UpdateEnabled());
  // A single bytes line shows the machine received the image once.
  EXPECT_EQ(LogLines("fw bytes=").size(), 1u);
  Click(page_.m_hWnd, IDC_PAGE_REFRESH);
  // The refreshed firmware text is the version carried in the image head, so the machine took the
  // new image.
  EXPECT_EQ(TextOf(page_, IDC_INFO_FIRMWARE), "1.01B");
}

TEST_F(FirmwarePageTest, ABadFirstStartReplyIsFollowedBySecondStartFrame) {
  ShowPageWithImage(5000);
  Option("fw_start_reply", "bad");
  ResetElapsed();
  Click(page_.m_hWnd, IDC_FW_UPDATE);
  // A bad reply to the first start frame brings a second one, and the lower bound on the time
  // grows by 6000 and a further 500 ms over the plain download.
  EXPECT_EQ(StartFrames().size(), 2u);
  EXPECT_GE(Elapsed(), 500u + 6000u + 500u + 5000u + 40000u);
  EXPECT_EQ(g_atBox.boxes, 1);
  EXPECT_EQ(LogLines("fw accepted version=1.01B").size(), 1u);
}

TEST_F(FirmwarePageTest, NoReplyToEitherStartFrameFails) {
  ShowPageWithImage(5000);
  Option("mute", "1");
  Click(page_.m_hWnd, IDC_FW_UPDATE);
  EXPECT_EQ(StartFrames().size(), 2u);
  // With no reply to either start frame no data is sent, the page reports the failure and keeps
  // the file name, and no completion box appears.
  EXPECT_TRUE(DataWrites().empty());
  EXPECT_EQ(TextOf(page_, IDC_FW_MESSAGE), "Failed to write data.");
  EXPECT_EQ(TextOf(page_, IDC_FW_FILE_NAME), "NEW.IMG");
  EXPECT_EQ(g_atBox.boxes, 0);
}

TEST_F(FirmwarePage9xTest, AMachineThatStopsTakingBytesInterruptsTheDownload) {
  ShowPageWithImage(10000);
  Option("accept_max", "1000");
  Click(page_.m_hWnd, IDC_FW_UPDATE);
  // The first chunk goes out as 1000 bytes and a retry of 1000: still short.
  EXPECT_EQ(DataWrites(), (std::vector<int>{4096, 3096}));
  EXPECT_EQ(TextOf(page_, IDC_FW_MESSAGE), "Failed to write data.");
  EXPECT_EQ(g_atBox.boxes, 0);
  // Update stays enabled after the failure, so the same file can be tried again.
  EXPECT_TRUE(UpdateEnabled());
}

TEST_F(FirmwarePageTest, AFileThatDisappearsClearsTheNameSilently) {
  ShowPageWithImage(5000);
  // MapPath turns the Windows path into the host file, which is removed after it was chosen.
  std::remove(MapPath("C:\\FW\\NEW.IMG").c_str());
  Click(page_.m_hWnd, IDC_FW_UPDATE);
  EXPECT_EQ(TextOf(page_, IDC_FW_FILE_NAME), "");
  EXPECT_FALSE(UpdateEnabled());
  EXPECT_EQ(TextOf(page_, IDC_FW_MESSAGE), "Select a firmware file.");
  // The missing file is noticed before any start frame goes out.
  EXPECT_TRUE(StartFrames().empty());
}

TEST_F(FirmwarePageEcpTest, OverTheEcpPortTheControlCodesComeFirstAndNoReplyIsRead) {
  ShowPageWithImage(5000);
  size_t readsBefore = LogLines("read port=").size();
  size_t ioctlsBefore = LogLines("ioctl").size();
  Click(page_.m_hWnd, IDC_FW_UPDATE);
  std::vector<std::string> ioctls = LogLines("ioctl");
  // Three control codes precede the download: the same two a receive uses, then a third.
  ASSERT_EQ(ioctls.size(), ioctlsBefore + 3);
  EXPECT_NE(ioctls[ioctlsBefore].find("code=182014 in=00"), std::string::npos);
  EXPECT_NE(ioctls[ioctlsBefore + 1].find("code=182004 in=10"), std::string::npos);
  EXPECT_NE(ioctls[ioctlsBefore + 2].find("code=182008 in=01000000"), std::string::npos) << ioctls[ioctlsBefore + 2];
  std::vector<Bytes> starts = StartFrames();
  ASSERT_EQ(starts.size(), 1u);
  // This start frame differs from the USB one only in its fifth byte.
  EXPECT_EQ(starts[0], (Bytes{0x1B, 0xA5, 0x00, 0x04, 0x40, 0xE0, 0x82, 0x05}));
  // The read count is unchanged, so no reply is read over ECP.
  EXPECT_EQ(LogLines("read port=").size(), readsBefore);
  // 5000 bytes go out as 4096 and 904.
  EXPECT_EQ(DataWrites(), (std::vector<int>{4096, 904}));
  EXPECT_EQ(g_atBox.boxes, 1);
}

TEST_F(FirmwarePageEcpTest, AnAbsentEcpPortFails) {
  ShowPageWithImage(5000);
  Option("ecp", "absent");
  Click(page_.m_hWnd, IDC_FW_UPDATE);
  EXPECT_EQ(TextOf(page_, IDC_FW_MESSAGE), "Failed to write data.");
  // An absent port fails before any start frame is sent.
  EXPECT_TRUE(StartFrames().empty());
}
}  // namespace
