// What a Linux TWAIN application meets when it drives the built source
// through the stand-in manager: exits in every state, the window enabled
// again and again, transfers broken off, the resolutions, the condition
// codes, the feeder and the page count, and the file transfer's default
// file. Every call goes through the manager's DSM_Entry.
#include <sys/wait.h>

#include "manager_fixture.h"

using namespace twaindsm_test;

namespace {

class ApplicationTest : public ManagerTest {
 protected:
  TW_UINT32 CurrentOne(TW_UINT16 capId, TW_UINT16 msg = MSG_GETCURRENT) {
    TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, msg, &cap), TWRC_SUCCESS) << capId << " cc " << Cc();
    if (!cap.hContainer) return 0xFFFFFFFFu;
    const TW_UINT32 item = static_cast<pTW_ONEVALUE>(entry_.DSM_MemLock(cap.hContainer))->Item;
    entry_.DSM_MemFree(cap.hContainer);
    return item;
  }
  TW_UINT16 Pending(TW_UINT16 msg, TW_INT16* count = nullptr) {
    TW_PENDINGXFERS pending{};
    const TW_UINT16 rc = Call(DG_CONTROL, DAT_PENDINGXFERS, msg, &pending);
    if (count) *count = static_cast<TW_INT16>(pending.Count);
    return rc;
  }
  TW_UINT16 Disable() {
    TW_USERINTERFACE ui{};
    return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  }
  static TW_UINT32 Fix(int whole) { return static_cast<TW_UINT32>(whole) & 0xFFFF; }
};

// The application calls exit() with the source open; whatever state it is
// in and whether or not the window is up, the process ends with status 0
// (no abort, no crash in the layer's exit handling).
TEST_F(ApplicationTest, AnExitInAnyStateEndsWithStatusZero) {
  enum class Reach { open, enabled, enabledWithWindow, transferring, transferringWithWindow };
  const struct {
    const char* name;
    Reach reach;
  } cases[] = {
      {"state 4", Reach::open},
      {"state 6", Reach::enabled},
      {"state 5 with the window", Reach::enabledWithWindow},
      {"state 7", Reach::transferring},
      {"state 7 with the window", Reach::transferringWithWindow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Open();
      TW_USERINTERFACE ui{};
      ui.ShowUI = c.reach == Reach::enabledWithWindow || c.reach == Reach::transferringWithWindow;
      if (c.reach == Reach::transferringWithWindow) WhUi_PushClick(9002);
      if (c.reach != Reach::open) Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
      if (c.reach == Reach::transferringWithWindow) AwaitNotices(1);
      if (c.reach == Reach::transferring || c.reach == Reach::transferringWithWindow) Memory(4096, 1);
      exit(0);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  }
}

// One process enables with the window three times, the last after a close
// and reopen; a scripted click on Scan brings each image.
TEST_F(ApplicationTest, EveryWindowEnableInOneProcessScans) {
  Open();
  Enable();
  const Image expected = Memory();
  EndAndDisable();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    if (round == 2) {
      Close();
      Open();
    }
    WhUi_PushClick(9002);
    EnableWithWindow(MSG_XFERREADY);
    EXPECT_EQ(WhUi_PendingSteps(), 0);
    EXPECT_EQ(Memory(), expected);
    EndAndDisable();
  }
}

// A reset or a disable after one strip ends the device's scan as the end
// of the transfer does: the next enable scans the whole image.
TEST_F(ApplicationTest, AResetOrDisableInTheMiddleOfATransferEndsTheDeviceScan) {
  Open();
  Enable();
  const Image whole = Memory();
  EndAndDisable();
  for (TW_UINT16 breakOff : {TW_UINT16{MSG_RESET}, TW_UINT16{MSG_DISABLEDS}}) {
    SCOPED_TRACE(breakOff);
    Enable();
    TW_UINT16 rc = TWRC_FAILURE;
    Memory(static_cast<uint32_t>(whole.RowBytes()) * 2, 1, &rc);
    ASSERT_EQ(rc, TWRC_SUCCESS) << "the transfer should still be under way";
    if (breakOff == MSG_RESET) {
      TW_INT16 count = -5;
      EXPECT_EQ(Pending(MSG_RESET, &count), TWRC_SUCCESS);
      EXPECT_EQ(count, 0);
    }
    EXPECT_EQ(Disable(), TWRC_SUCCESS);
    Enable();
    EXPECT_EQ(Memory(), whole);
    EndAndDisable();
  }
}

// The scanner's pixels are square: a resolution set on one axis moves the
// other, and the reply says so; what both read back is what the scan uses.
TEST_F(ApplicationTest, TheResolutionsReadBackAreTheOnesTheScanUses) {
  Open();
  EXPECT_EQ(SetOne(ICAP_XRESOLUTION, TWTY_FIX32, Fix(150)), TWRC_CHECKSTATUS) << Cc();
  EXPECT_EQ(CurrentOne(ICAP_YRESOLUTION), Fix(150));
  EXPECT_EQ(SetOne(ICAP_YRESOLUTION, TWTY_FIX32, Fix(75)), TWRC_CHECKSTATUS) << Cc();
  EXPECT_EQ(SetOne(ICAP_YRESOLUTION, TWTY_FIX32, Fix(75)), TWRC_SUCCESS) << "nothing else moves now";
  const TW_UINT32 x = CurrentOne(ICAP_XRESOLUTION), y = CurrentOne(ICAP_YRESOLUTION);
  EXPECT_EQ(x, Fix(75));
  EXPECT_EQ(y, Fix(75));
  Enable();
  const TW_IMAGEINFO info = Info();
  EXPECT_EQ(static_cast<TW_UINT32>(info.XResolution.Whole), x);
  EXPECT_EQ(static_cast<TW_UINT32>(info.YResolution.Whole), y);
  const Image image = Memory();
  EXPECT_EQ(image.width, 75);   // one inch
  EXPECT_EQ(image.height, 37);  // half an inch
  EndAndDisable();
}

// The working settings (here a grey scan kept by the window) are what
// every capability reads at open and what a scan without any set uses.
TEST_F(ApplicationTest, AtOpenTheCapabilitiesReadWhatTheLoadedSettingsScan) {
  {
    std::ofstream ini(MapPath("C:\\WINDOWS\\kvds32.ini"), std::ios::binary);
    ini << "[Zentro]\r\nSettingVer=300\r\n[user]\r\nUScMd1=2083\r\nURes11=2142\r\n";
  }
  Open();
  EXPECT_EQ(CurrentOne(ICAP_PIXELTYPE), static_cast<TW_UINT32>(TWPT_GRAY));
  EXPECT_EQ(CurrentOne(ICAP_PIXELTYPE, MSG_GETDEFAULT), static_cast<TW_UINT32>(TWPT_GRAY));
  const TW_UINT32 x = CurrentOne(ICAP_XRESOLUTION);
  EXPECT_EQ(x, Fix(100));
  Enable();
  const TW_IMAGEINFO info = Info();
  EXPECT_EQ(info.PixelType, TWPT_GRAY);
  EXPECT_EQ(static_cast<TW_UINT32>(info.XResolution.Whole), x);
  EXPECT_GT(Memory().height, 0);
  EndAndDisable();
}

// A failure carries its reason, and the reason is the right one.
TEST_F(ApplicationTest, FailuresCarryTheirConditionCodes) {
  Open();
  EXPECT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT32, TWPT_GRAY), TWRC_FAILURE);
  EXPECT_EQ(Cc(), TWCC_BADVALUE) << "a wrong item type";
  EXPECT_EQ(SetOne(ICAP_BRIGHTNESS, TWTY_UINT16, 5), TWRC_FAILURE);
  EXPECT_EQ(Cc(), TWCC_BADVALUE) << "a wrong item type in a range";
  TW_CAPABILITY none{ICAP_PIXELTYPE, TWON_ONEVALUE, nullptr};
  EXPECT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &none), TWRC_FAILURE);
  EXPECT_EQ(Cc(), TWCC_BADVALUE) << "no container";
  // The one failure without a code of its own: a user-interface message the
  // source does not know leaves the code an earlier control request set.
  TW_USERINTERFACE ui{};
  const TW_UINT16 enableUiOnly = 0x0503;  // MSG_ENABLEDSUIONLY of later TWAIN versions
  EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, enableUiOnly, &ui), TWRC_FAILURE);
  EXPECT_EQ(Cc(), TWCC_SUCCESS);
  ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT32, TWPT_GRAY), TWRC_FAILURE);
  EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, enableUiOnly, &ui), TWRC_FAILURE);
  EXPECT_EQ(Cc(), TWCC_BADVALUE) << "the capability's code, left in place";
  for (int count : {0, -2, -32768}) {
    EXPECT_EQ(SetOne(CAP_XFERCOUNT, TWTY_INT16, static_cast<TW_UINT16>(count)), TWRC_FAILURE) << count;
    EXPECT_EQ(Cc(), TWCC_BADVALUE) << count;
  }
  EXPECT_EQ(static_cast<TW_INT16>(CurrentOne(CAP_XFERCOUNT)), -1) << "a refused count leaves the old one";
  for (int count : {-1, 1, 3})
    EXPECT_EQ(SetOne(CAP_XFERCOUNT, TWTY_INT16, static_cast<TW_UINT16>(count)), TWRC_SUCCESS);
}

// What the feeder capabilities report is what the next scan does, and the
// pending count follows the transfer count and the feeder's sheets.
TEST_F(ApplicationTest, FeederCapabilitiesAndPageCountsFollowTheScans) {
  // An empty feeder is not loaded, also before the first scan.
  Open();
  EXPECT_EQ(CurrentOne(CAP_FEEDERLOADED), 0u);
  EXPECT_EQ(CurrentOne(CAP_FEEDERENABLED), 0u);
  // Three pages from the flatbed in one enable.
  ASSERT_EQ(SetOne(CAP_XFERCOUNT, TWTY_INT16, 3), TWRC_SUCCESS);
  Enable();
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    EXPECT_GT(Memory().height, 0);
    TW_INT16 count = -5;
    EXPECT_EQ(Pending(MSG_ENDXFER, &count), TWRC_SUCCESS);
    EXPECT_EQ(count, 3 - page);
  }
  EXPECT_EQ(SimScanner_Counter("flatbed"), 3);
  EXPECT_EQ(Disable(), TWRC_SUCCESS);
  Close();

  // Sheets in the feeder: loaded, but not enabled until the application
  // enables it; until then the scan comes from the flatbed.
  SimScanner_LoadFeeder(2);
  Open();
  EXPECT_EQ(CurrentOne(CAP_FEEDERLOADED), 1u);
  EXPECT_EQ(CurrentOne(CAP_FEEDERENABLED), 0u);
  Enable();
  Memory();
  EndAndDisable();
  EXPECT_EQ(SimScanner_Counter("flatbed"), 4);
  EXPECT_EQ(SimScanner_SheetsLeft(), 2);
  // Enabled: every sheet in one enable (count -1 while sheets remain).
  ASSERT_EQ(SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1), TWRC_SUCCESS) << Cc();
  EXPECT_EQ(CurrentOne(CAP_FEEDERENABLED), 1u);
  ASSERT_EQ(SetOne(CAP_XFERCOUNT, TWTY_INT16, static_cast<TW_UINT16>(-1)), TWRC_SUCCESS);
  Enable();
  TW_INT16 count = 0;
  EXPECT_GT(Memory().height, 0);
  EXPECT_EQ(Pending(MSG_ENDXFER, &count), TWRC_SUCCESS);
  EXPECT_EQ(count, -1);
  EXPECT_GT(Memory().height, 0);
  EXPECT_EQ(Pending(MSG_ENDXFER, &count), TWRC_SUCCESS);
  EXPECT_EQ(count, 0) << "the feeder is empty";
  EXPECT_EQ(SimScanner_Counter("feeder"), 2);
  EXPECT_EQ(Disable(), TWRC_SUCCESS);
  EXPECT_EQ(CurrentOne(CAP_FEEDERLOADED), 0u);
}

// A file transfer without DAT_SETUPFILEXFER writes the default file, in the
// working directory as a bare name lands.
TEST_F(ApplicationTest, AFileTransferWithoutSetUpWritesTheDefaultFile) {
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  const std::string out = RootDir() + "/work";
  ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
  ASSERT_EQ(chdir(out.c_str()), 0);
  Open();
  Enable();
  const Image expected = Memory();
  EndAndDisable();
  TW_SETUPFILEXFER setup{};
  EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, &setup), TWRC_SUCCESS);
  Enable();
  TW_UINT32 unused = 0;
  EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, &unused), TWRC_XFERDONE) << Cc();
  EndAndDisable();
  ASSERT_EQ(chdir(before), 0);
  std::ifstream in(out + "/" + setup.FileName, std::ios::binary);
  const std::vector<uint8_t> bmp((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GE(bmp.size(), 54u) << "no file " << setup.FileName;
  EXPECT_EQ(FromDib(bmp.data() + 14), expected);
}

// Capability requests and enables are answered in every state, but none of
// them changes a transfer under way: what the capabilities read is still
// what the transfer delivers, and the transfer ends whole.
TEST_F(ApplicationTest, CapabilityRequestsDuringATransferLeaveItWhole) {
  Open();
  ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), TWRC_SUCCESS);
  Enable();
  const Image whole = Memory();
  EndAndDisable();
  Enable();
  const TW_IMAGEINFO info = Info();
  TW_UINT16 rc = TWRC_FAILURE;
  const Image first = Memory(static_cast<uint32_t>(whole.RowBytes()) * 2, 1, &rc);
  ASSERT_EQ(rc, TWRC_SUCCESS);
  EXPECT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW), TWRC_FAILURE);
  EXPECT_EQ(Cc(), TWCC_SEQERROR);
  EXPECT_EQ(SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1), TWRC_FAILURE);
  EXPECT_EQ(CurrentOne(ICAP_PIXELTYPE), static_cast<TW_UINT32>(info.PixelType));
  std::vector<uint8_t> rest;
  for (rc = TWRC_SUCCESS; rc == TWRC_SUCCESS;) {
    std::vector<uint8_t> strip(whole.RowBytes() * 2);
    TW_IMAGEMEMXFER x{};
    x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    x.Memory.Length = static_cast<TW_UINT32>(strip.size());
    x.Memory.TheMem = strip.data();
    rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
    rest.insert(rest.end(), strip.begin(), strip.begin() + x.BytesWritten);
  }
  EXPECT_EQ(rc, TWRC_XFERDONE) << Cc();
  EXPECT_EQ(rest.size() + static_cast<size_t>(whole.RowBytes()) * 2, whole.rows.size());
  EndAndDisable();
  EXPECT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW), TWRC_SUCCESS) << "taken again once enabled no more";
}

}  // namespace
