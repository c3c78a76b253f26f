// The scanner command layer and the port lock, against BRONVIK.DLL and
// tolvar.dll in the test's machine root.
#include <string.h>

#include <string>
#include <vector>

#include "device_fixture.h"
#include "value_access.h"
#include "value_ids.h"
#include "dev/dev_scanner.h"

namespace {

TEST_F(DeviceTest, InitBlocksSetsLengthsAndLinksTheDescriptorBlocks) {
  // Filled with 0xEE first, so any length or link that Dev_InitBlocks fails to write reads back as
  // 0xEEEEEEEE instead of a lucky zero.
  memset(&g_scanner.devStatus, 0xEE, sizeof g_scanner.devStatus);
  Dev_InitBlocks();
  EXPECT_EQ(U32(&g_scanner.devStatus, 0), 24u);
  EXPECT_EQ(U32(&g_scanner.deviceInfo, 0), 32u);
  // Each descriptor block is linked from deviceInfo by a 32-bit token at rootOffset and carries
  // its own length in its first four bytes.
  const struct {
    int rootOffset;
    const void* block;
    uint32_t length;
  } blocks[] = {{4, &g_scanner.deviceInquiry, 48},
                {8, g_scanner.deviceCaps, 72},
                {12, g_scanner.deviceAreas, 52},
                {16, &g_scanner.deviceBlockD, 16},
                {20, &g_scanner.deviceBlockE, 64}};
  for (const auto& b : blocks) {
    SCOPED_TRACE(b.rootOffset);
    // A link is right only when the stored token converts back to the very address of the block.
    EXPECT_EQ(WhToken_ToPointer(U32(&g_scanner.deviceInfo, b.rootOffset)), b.block);
    EXPECT_EQ(U32(b.block, 0), b.length);
  }
  EXPECT_EQ(U32(&g_scanner.windowRoot, 0), 32u);
  EXPECT_EQ(U32(&g_scanner.windowRoot, 4), 1000u);
  // Offset 8 is where a gamma block gets linked; no window has been built yet, so it must be 0.
  EXPECT_EQ(U32(&g_scanner.windowRoot, 8), 0u);
  EXPECT_EQ(WhToken_ToPointer(U32(&g_scanner.windowRoot, 12)), &g_scanner.windowBlock);
  EXPECT_EQ(WhToken_ToPointer(U32(&g_scanner.windowRoot, 16)), &g_scanner.optionsBlock);
  EXPECT_EQ(U32(&g_scanner.windowBlock, 0), 79u);
  EXPECT_EQ(U32(&g_scanner.optionsBlock, 0), 36u);
  EXPECT_EQ(U32(&g_scanner.fileBlock, 0), 48u);
}

TEST_F(DeviceTest, DescriptorFillsTheBlocksTheValueStoreReads) {
  Set("max_dpi", "4800");
  Set("optical_dpi", "600");
  Set("lenses", "2");
  Set("area", "5100,7020");
  Set("lens2_origin", "300,400");
  Set("feeder_area", "5000,8000");
  Set("colour", "threepass");
  Set("input_bits", "12");
  Set("option_bits", "0x04");
  Open();
  // The descriptor command writes through the tokens in deviceInfo, so the blocks have to be
  // linked before it is sent.
  Dev_InitBlocks();
  ASSERT_EQ(
      g_scanner.cmdEntries.command(handle_, QX_CMD_DESCRIPTOR, nullptr, &g_scanner.deviceInfo, &g_scanner.devStatus),
      0);
  EXPECT_EQ(Dev_Caps().maxResolution, 4800);
  EXPECT_EQ(Dev_OpticalResolution(), 600);
  // input_bits 12 shows up as the 0x800 flag, the same flag the window tests pair with
  // QX_INPUT_12BIT.
  EXPECT_EQ(Dev_Caps().outputDepthFlags & 0x800, 0x800);
  EXPECT_EQ(Dev_LensCount(), 2);
  EXPECT_EQ(Dev_Caps().areaWidth, 5100);
  EXPECT_EQ(Dev_Caps().areaHeight, 7020);
  EXPECT_EQ(Dev_Caps().lens2OriginX, 300);
  EXPECT_EQ(Dev_Caps().lens2OriginY, 400);
  EXPECT_EQ(Dev_Caps().colorBits & QX_COLOR_METHOD_MASK, QX_COLOR_3PASS);
  EXPECT_EQ(Dev_Caps().inputDepthBits, 0x04);
  EXPECT_EQ(Dev_Caps().optionBits, 0x04);
  EXPECT_EQ(Dev_Areas().feeder.width, 5000);
  EXPECT_EQ(Dev_Areas().feeder.height, 8000);
  // Only the first four bytes of the vendor field are compared, whatever follows them.
  EXPECT_STREQ(std::string(g_scanner.deviceInquiry.vendor, 4).c_str(), "QORN");
}

TEST_F(DeviceTest, LibraryPathAndBinding) {
  char path[MAX_PATH];
  // The path comes back as the Windows-side name that SetUp installed the library under.
  EXPECT_GT(Dev_GetCommandDllPath(path, sizeof path, 0), 0);
  EXPECT_STREQ(path, "C:\\WINDOWS\\BRONVIK.DLL");
  char small[8];
  Dev_GetCommandDllPath(small, sizeof small, 0);
  EXPECT_EQ(strlen(small), 7u);  // cut to the buffer, still terminated

  ASSERT_TRUE(Dev_LoadCommandDll(path, 0));
  EXPECT_NE(g_scanner.cmdLibrary, nullptr);
  // A mode-0 load binds the four device entries and both port entries.
  EXPECT_TRUE(g_scanner.cmdEntries.open && g_scanner.cmdEntries.close && g_scanner.cmdEntries.command &&
              g_scanner.cmdEntries.read);
  EXPECT_TRUE(g_scanner.cmdEntries.portReserve && g_scanner.cmdEntries.portFree);
  Dev_FreeCommandDll();
  // Freeing clears the library handle and the entry pointers as well.
  EXPECT_EQ(g_scanner.cmdLibrary, nullptr);
  EXPECT_EQ(g_scanner.cmdEntries.command, nullptr);

  // Network mode loads the library but never opens.
  EXPECT_FALSE(Dev_LoadCommandDll(path, 1));
  // Although this load reports failure, the network entry stays bound until Dev_FreeCommandDll.
  EXPECT_NE(g_scanner.cmdEntries.netCommand, nullptr);
  Dev_FreeCommandDll();
  EXPECT_TRUE(Log("unused").empty());  // the unused entries are never called

  // A missing file fails without leaving a library handle behind.
  EXPECT_FALSE(Dev_LoadCommandDll("C:\\WINDOWS\\NOTHERE.DLL", 0));
  EXPECT_EQ(g_scanner.cmdLibrary, nullptr);
}

TEST_F(DeviceTest, LibraryWithoutACommandEntryIsNotKept) {
  // A module that exports nothing the layer needs.
  InstallFile(BuildOut() + "/tolvar.dll", "C:\\WINDOWS\\BRONVIK.DLL");
  // The module exists and is found, but it lacks the command entries, so the layer answers false
  // and does not keep it.
  EXPECT_FALSE(Dev_LoadCommandDll("C:\\WINDOWS\\BRONVIK.DLL", 0));
  EXPECT_EQ(g_scanner.cmdLibrary, nullptr);
  EXPECT_EQ(g_scanner.cmdEntries.open, nullptr);
}

TEST_F(DeviceTest, CommandsWithoutALibraryFail) {
  // Handle 1 was never opened; with no library bound, the wait gives a nonzero result, Identify
  // gives 0 and the feeder probe gives false.
  EXPECT_NE(Dev_SendWaitCommand(1, 0, &g_scanner.devStatus), 0);
  EXPECT_EQ(Dev_Identify(), 0);
  EXPECT_FALSE(Dev_IsPaperInFeeder(1, &g_scanner.devStatus));
}

// The wait command and its busy retries on the virtual clock.
TEST_F(DeviceTest, WaitRetriesWhileBusy) {
  // Each row holds the fail.wait value, the sends expected in the log, whether the wait succeeds
  // and the whole seconds it takes. "50 3" answers busy three times, so the wait sends four times
  // over three seconds. Plain "50" stays busy, and the wait gives up after 71 sends and 70
  // seconds. "50 70" is ready on the last allowed send while "50 71" is not. 0x3F00 fails at once
  // with no retry.
  const struct {
    const char* fault;
    int sends;
    bool ok;
    DWORD seconds;
  } cases[] = {
      {nullptr, 1, true, 0},   {"50 3", 4, true, 3},    {"50", 71, false, 70},
      {"0x3F00", 1, false, 0}, {"50 70", 71, true, 70}, {"50 71", 71, false, 70},
  };
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault ? c.fault : "none");
    // An empty value clears the injected failure, so each row starts from a device that answers at
    // once.
    Set("fail.wait", c.fault ? c.fault : "");
    SimScanner_ClearLog();
    // Elapsed time is read on the virtual clock that the retry delays advance.
    const ULONGLONG start = WhClock_Now();
    const int result = Dev_SendWaitCommand(handle_, 0, &g_scanner.devStatus);
    const ULONGLONG elapsed = WhClock_Now() - start;
    EXPECT_EQ(result == 0, c.ok);
    EXPECT_EQ(static_cast<int>(Log("cmd").size()), c.sends);
    // The range from seconds up to one second more pins the delay at one second per busy answer.
    EXPECT_GE(elapsed, c.seconds * 1000ull);
    EXPECT_LT(elapsed, c.seconds * 1000ull + 1000);
  }
}

TEST_F(DeviceTest, WaitWaitsOutTheWarmUp) {
  // 2500 ms is not a whole number of retry steps, so the wait overshoots to the next whole second.
  Set("warmup_ms", "2500");
  Open();
  SimScanner_ClearLog();
  EXPECT_EQ(Dev_SendWaitCommand(handle_, 0, &g_scanner.devStatus), 0);
  EXPECT_EQ(Log("cmd").size(), 4u);  // busy at 0, 1, 2 s; ready at 3 s
}

TEST_F(DeviceTest, WaitCarriesTheValue) {
  Open();
  SimScanner_ClearLog();
  // The second argument is the value the wait command carries to the device.
  EXPECT_EQ(Dev_SendWaitCommand(handle_, 3, &g_scanner.devStatus), 0);
  ASSERT_EQ(Log("cmd").size(), 1u);
  // The space after 3 keeps in=30 or in=31 from matching as well.
  EXPECT_NE(Log("cmd")[0].find("name=wait in=3 "), std::string::npos) << Log("cmd")[0];
}

TEST_F(DeviceTest, ProbesReadTheRefreshedDescriptor) {
  Open();
  // Changed after Open: each probe fetches the descriptor afresh, so keys set later still take
  // effect.
  Set("feeder_sheets", "2");
  EXPECT_TRUE(Dev_IsPaperInFeeder(handle_, &g_scanner.devStatus));
  EXPECT_TRUE(Dev_IsAdapterReady(handle_, &g_scanner.devStatus));
  Set("feeder_sheets", "0");
  Set("adapter", "notready");
  Set("max_dpi", "1600");
  g_scanner.devStatus.length = 0;  // the probe sets the length again before reading
  EXPECT_FALSE(Dev_IsPaperInFeeder(handle_, &g_scanner.devStatus));
  EXPECT_EQ(Dev_Caps().maxResolution, 1600);  // every field refreshed
  EXPECT_EQ(g_scanner.devStatus.length, 24u);
  EXPECT_FALSE(Dev_IsAdapterReady(handle_, &g_scanner.devStatus));
  Set("adapter", "absent");
  EXPECT_FALSE(Dev_IsAdapterReady(handle_, &g_scanner.devStatus));
}

TEST_F(DeviceTest, ProbeFailuresAnswerFalse) {
  Open();
  Set("feeder_sheets", "3");
  // 0x3F00 makes the probe's wait fail, and the probe answers false even though three sheets are
  // loaded.
  Set("fail.wait", "0x3F00");
  EXPECT_FALSE(Dev_IsPaperInFeeder(handle_, &g_scanner.devStatus));
  Set("fail.wait", "");
  // Now the wait passes but the descriptor read fails, which also answers false.
  Set("fail.descriptor", "0x0100");
  EXPECT_FALSE(Dev_IsPaperInFeeder(handle_, &g_scanner.devStatus));
  Set("fail.descriptor", "");
  // With both failures cleared the same probe answers true, so a failed probe leaves nothing
  // behind.
  EXPECT_TRUE(Dev_IsPaperInFeeder(handle_, &g_scanner.devStatus));
}

TEST_F(DeviceTest, IdentifyAndPortAddress) {
  // Driver and interface names match without regard to case but only in full, so VQORNDX does not
  // match. PLB-WX10 identifies as 1 with port 0x300, PLB-WX11 as 2 with no port, and any other
  // pair gives 0.
  const struct {
    const char* driver;
    const char* interfaceName;
    int identify;
    int port;
  } cases[] = {
      {"VQORND", "PLB-WX10", 1, 0x300}, {"vqornd", "plb-wx10", 1, 0x300}, {"VQORND", "PLB-WX11", 2, 0},
      {"VQORNDX", "PLB-WX10", 0, 0},    {"OTHER", "PLB-WX11", 0, 0},      {"VQORND", "PLB-WX12", 0, 0},
  };
  Bind();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.driver) + " " + c.interfaceName);
    Set("identify_driver", c.driver);
    Set("identify_interface", c.interfaceName);
    EXPECT_EQ(Dev_Identify(), c.identify);
    // No QORNDRV.INI exists yet, so every row that does not identify as 1 has no other source for
    // the port and gets 0.
    EXPECT_EQ(Dev_GetPortAddress(), c.port);
  }
  Set("identify_driver", "");
  Set("identify_interface", "PLB-WX10");
  // With identification failing, the port comes from the INI file's PortAddress key and reads as
  // 640.
  WriteWinFile("C:\\WINDOWS\\QORNDRV.INI", "[QORN_SCSI]\r\nPortAddress=640\r\n");
  EXPECT_EQ(Dev_GetPortAddress(), 640);
  // A failing identify command falls back to the same INI value.
  Set("fail.identify", "0x0100");
  EXPECT_EQ(Dev_Identify(), 0);
  EXPECT_EQ(Dev_GetPortAddress(), 640);
  // A section without a PortAddress key gives 0.
  WriteWinFile("C:\\WINDOWS\\QORNDRV.INI", "[QORN_SCSI]\r\n");
  EXPECT_EQ(Dev_GetPortAddress(), 0);
}

// The window's scanner set-up: the old handle is released and closed, a new
// one opened and reserved and stored; a device that does not open leaves 0.
TEST_F(DeviceTest, ReopenReleasesClosesAndTakesANewHandle) {
  Open();
  // The handle to be replaced goes into the value store, where the reopen reads it and stores the
  // new one.
  SetValueInt(kValDeviceHandle, static_cast<int>(handle_));
  SimScanner_ClearLog();
  Dev_ReopenScanner();
  const std::vector<std::string> opens = Log("open"), closes = Log("close");
  ASSERT_EQ(opens.size(), 1u);
  ASSERT_EQ(closes.size(), 1u);
  std::vector<std::string> names;
  // Log lines carry other fields before name=, so each line is cut to start there before command
  // names are compared.
  for (const std::string& line : Log("cmd")) names.push_back(line.substr(line.find("name=")));
  ASSERT_GE(names.size(), 2u);  // the port address may ask the device in between
  // Twelve characters cover exactly "name=release", and "name=reserve" below is also twelve.
  EXPECT_EQ(names.front().compare(0, 12, "name=release"), 0) << names.front();
  EXPECT_EQ(names.back().compare(0, 12, "name=reserve"), 0) << names.back();
  EXPECT_NE(ValueInt(kValDeviceHandle), 0);

  // A failing open makes the reopen store 0 rather than keep the closed handle.
  Set("fail.open", "0x3F00");
  Dev_ReopenScanner();
  EXPECT_EQ(ValueInt(kValDeviceHandle), 0);
  // Without a handle there is nothing to release: the next set-up only opens.
  SimScanner_ClearLog();
  Dev_ReopenScanner();
  EXPECT_TRUE(Log("close").empty());
  EXPECT_EQ(Log("open").size(), 1u);
}

TEST_F(DeviceTest, DeviceMessagesFromTheMessageFile) {
  // Messages are looked up as MSG<n> in the message section, with MSGTitle as the caption of every
  // box. MSG51 is absent, so its text is UNKNOWN while its title still comes from the file.
  WriteWinFile("C:\\WINDOWS\\KvqxMSG.loc", "[ZENTRO MSG]\r\nMSGTitle=Device\r\nMSG8=Port taken\r\nMSG26=Last\r\n");
  const struct {
    int n;
    const char* text;
    const char* title;
  } cases[] = {{8, "Port taken", "Device"}, {26, "Last", "Device"}, {51, "UNKNOWN", "Device"}};
  for (const auto& c : cases) Dev_ShowMessage(c.n);
  ASSERT_EQ(BoxCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(Box(i).text, cases[i].text);
    EXPECT_STREQ(Box(i).caption, cases[i].title);
    // Masking with both flags and comparing to both requires each flag to be set, not just one.
    EXPECT_EQ(Box(i).style & (MB_SYSTEMMODAL | MB_ICONWARNING), DWORD{MB_SYSTEMMODAL | MB_ICONWARNING});
  }
}

// Device and status boxes belong to the window with the focus, so that they
// come up in front of it; with no focus they have no owner.
TEST_F(DeviceTest, DeviceBoxesBelongToTheFocusWindow) {
  // A real window is needed so that SetFocus has something to focus.
  HWND app = CreateWindowA("static", "app", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                           nullptr);
  ASSERT_NE(app, nullptr);
  DevStatus jam{};
  jam.length = 24;
  jam.status = 0x3D00;
  SetFocus(app);
  for (const bool focused : {true, false}) {
    SCOPED_TRACE(focused ? "focus" : "no focus");
    // Destroying the focused window leaves no focus, so the second pass checks the unowned case.
    if (!focused) DestroyWindow(app);
    ASSERT_EQ(GetFocus(), focused ? app : nullptr);
    // Clears the record of boxes so that BoxCount sees only this pass's two.
    WhLog_Clear();
    Dev_ShowMessage(8);
    // Status 0x3D00 with flag 1 raises a box, so both kinds of box are checked for their owner.
    Dev_ShowStatus(1, 1, &jam);
    ASSERT_EQ(BoxCount(), 2);
    // The owner is recorded as a 32-bit value, so the window handle is narrowed the same way for
    // the comparison.
    const DWORD owner = focused ? static_cast<DWORD>(reinterpret_cast<UINT_PTR>(app)) : 0;
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Box(i).owner, owner) << i;
  }
}

TEST_F(DeviceTest, DeviceMessageWithoutAFileIsUnknown) {
  Dev_ShowMessage(8);
  ASSERT_EQ(BoxCount(), 1);
  // Without the file the caption falls back to UNKNOWN too.
  EXPECT_STREQ(Box(0).text, "UNKNOWN");
  EXPECT_STREQ(Box(0).caption, "UNKNOWN");
}

TEST_F(DeviceTest, ShippedMessageFileCoversTheMessagesShown) {
  // The file named by DEVICE_MESSAGE_FILE must hold both a text and a title for messages 8, 50 and
  // 51.
  InstallFile(DEVICE_MESSAGE_FILE, "C:\\WINDOWS\\KvqxMSG.loc");
  for (int n : {8, 50, 51}) Dev_ShowMessage(n);
  ASSERT_EQ(BoxCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_STRNE(Box(i).text, "UNKNOWN");
    EXPECT_STRNE(Box(i).caption, "UNKNOWN");
  }
}

TEST_F(DeviceTest, StatusWordsBecomeMessages) {
  WriteWinFile("C:\\WINDOWS\\KvqxMSG.loc", "[ZENTRO MSG]\r\nMSGTitle=T\r\nMSG50=Device says\r\n");
  // Status 50 and the words 0x3D00 and 0x3F00 have fixed texts under one fixed caption. 0x3E00
  // takes MSG50 and MSGTitle from the message file, while 0x0100 and 0 show nothing.
  const struct {
    uint32_t status;
    const char* text;
    const char* caption;
  } cases[] = {
      {50, "Scanner is busy receiving or printing data.\nWhen the current job is completed, try again.",
       "Velmora TWAIN for Scan"},
      {0x3D00, "Paper Jam !!", "Velmora TWAIN for Scan"},
      {0x3F00, "Cover Open !!", "Velmora TWAIN for Scan"},
      {0x3E00, "Device says", "T"},
      {0x0100, nullptr, nullptr},
      {0, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    WhLog_Clear();
    DevStatus status{};
    status.length = 24;
    status.status = c.status;
    // The result is 1 in every row; the second argument only decides whether a box appears.
    EXPECT_EQ(Dev_ShowStatus(1, 0, &status), 1);
    EXPECT_EQ(BoxCount(), 0);  // flag 0: nothing
    EXPECT_EQ(Dev_ShowStatus(1, 1, &status), 1);
    ASSERT_EQ(BoxCount(), c.text ? 1 : 0);
    if (!c.text) continue;
    EXPECT_STREQ(Box(0).text, c.text);
    EXPECT_STREQ(Box(0).caption, c.caption);
  }
}

// ---- port lock ----------------------------------------------------------------

class PortLockTest : public DeviceTest {
 protected:
  // The [tolvar] settings go into sim.ini in the root directory, written with host file calls. The
  // module itself is installed in the Windows system directory.
  void InstallLock(const std::string& ini) {
    std::string path = RootDir() + "/sim.ini";
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(ini.c_str(), f);
    fclose(f);
    InstallFile(BuildOut() + "/tolvar.dll", "C:\\WINDOWS\\SYSTEM32\\tolvar.dll");
  }
  // Turns each note of the form "tolvar <call> pid=... client=N ... result=M ..." into "<call>
  // client=N result=M". The call name runs up to " pid=", and the client= and result= tokens each
  // run to the next space.
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    for (const std::string& note : EventTexts(WH_EV_NOTE)) {
      if (note.compare(0, 7, "tolvar ") != 0) continue;
      std::string call = note.substr(7, note.find(" pid=") - 7);
      size_t client = note.find("client="), result = note.find("result=");
      call += " " + note.substr(client, note.find(' ', client) - client);
      call += " " + note.substr(result, note.find(' ', result) - result);
      calls.push_back(call);
    }
    return calls;
  }
};

TEST_F(PortLockTest, WithoutTheLibraryTheLockIsGranted) {
  // With no tolvar.dll installed, acquire and release both succeed without loading anything or
  // writing debug text.
  EXPECT_EQ(Dev_AcquirePort(2), 1);
  EXPECT_EQ(g_scanner.portLockLibrary, nullptr);
  EXPECT_EQ(Dev_ReleasePort(2), 1);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(DebugText(), "");
}

TEST_F(PortLockTest, AcquireThenReleaseWithClient2) {
  InstallLock("");
  EXPECT_EQ(Dev_AcquirePort(2), 1);
  EXPECT_NE(g_scanner.portLockLibrary, nullptr);
  EXPECT_EQ(Dev_ReleasePort(2), 1);
  EXPECT_EQ(g_scanner.portLockLibrary, nullptr);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"acquire client=2 result=1", "release client=2 result=1"}));
  // The whole debug output of the granted pair is the single line TRUE.
  EXPECT_EQ(DebugText(), "TRUE\n");
  // Released: another user gets the port.
  EXPECT_EQ(RunInChildProcess([] { return Dev_AcquirePort(8) == 1 ? 0 : 1; }), 0);
}

TEST_F(PortLockTest, HeldByAnotherProgramIsRefused) {
  InstallLock("");
  ASSERT_EQ(Dev_AcquirePort(2), 1);
  // The child returns the acquire result as its exit code, so 0 here means the other process was
  // refused while this one holds the port.
  EXPECT_EQ(RunInChildProcess([] { return Dev_AcquirePort(8); }), 0);
  EXPECT_EQ(Dev_ReleasePort(2), 1);
}

TEST_F(PortLockTest, RefusedLockKeepsTheLibraryForTheRelease) {
  InstallLock("[tolvar]\nmode=refuse\n");
  // The lock is refused, yet the module stays loaded so the release that follows can still call
  // into it. That release answers 0 and unloads it.
  EXPECT_EQ(Dev_AcquirePort(2), 0);
  EXPECT_NE(g_scanner.portLockLibrary, nullptr);
  EXPECT_EQ(Dev_ReleasePort(2), 0);
  EXPECT_EQ(g_scanner.portLockLibrary, nullptr);
  // A refusal writes "false" in lower case, unlike the TRUE of a granted lock.
  EXPECT_EQ(DebugText(), "false\n");
}

TEST_F(PortLockTest, MissingAcquireEntryRefusesAndForgetsTheLibrary) {
  InstallLock("[tolvar]\nhide=PortAcquire\n");
  // Without PortAcquire the module is unloaded at once and the lock is refused.
  EXPECT_EQ(Dev_AcquirePort(2), 0);
  EXPECT_EQ(g_scanner.portLockLibrary, nullptr);
  EXPECT_EQ(Dev_ReleasePort(2), 1);  // no library: nothing to do
  EXPECT_TRUE(Calls().empty());
}

TEST_F(PortLockTest, MissingReleaseEntryAnswersNotReleased) {
  InstallLock("[tolvar]\nhide=PortRelease\n");
  EXPECT_EQ(Dev_AcquirePort(2), 1);
  // Without PortRelease the release answers 0, and the module is unloaded all the same.
  EXPECT_EQ(Dev_ReleasePort(2), 0);
  EXPECT_EQ(g_scanner.portLockLibrary, nullptr);
}

// ---- a scan through the command layer ------------------------------------------

struct ScanCase {
  // mode is a QX_MODE_ value sent straight to the device, channel the window's channel-select
  // byte, and dpi is used for both axes.
  uint8_t mode;
  uint8_t bits;
  uint8_t channel;
  uint16_t dpi;
};
// Listed and named by its mode, depth, channel and resolution.
std::string ScanCaseName(const ScanCase& c) {
  return "mode" + std::to_string(c.mode) + "_" + std::to_string(c.bits) + "bit_channel" + std::to_string(c.channel) +
         "_" + std::to_string(c.dpi) + "dpi";
}
// Lets gtest print a case by the same name that the instantiation gives it.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << ScanCaseName(c); }

class WindowScanTest : public DeviceTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(WindowScanTest, ImageMatchesThePattern) {
  const ScanCase c = GetParam();
  Open();
  Dev_InitBlocks();
  ASSERT_EQ(
      g_scanner.cmdEntries.command(handle_, QX_CMD_DESCRIPTOR, nullptr, &g_scanner.deviceInfo, &g_scanner.devStatus),
      0);
  const uint32_t optical = static_cast<uint32_t>(Dev_OpticalResolution());
  // A 600 by 240 frame at (120, 360) in the device's coordinate units; WindowSpan turns the same
  // numbers into pixel and line counts.
  const uint16_t left = 120, top = 360, right = 120 + 600, bottom = 360 + 240;

  ScanSizeRequest request{};
  request.length = sizeof request;
  request.colorMode = c.mode;
  request.bitsPerSample = c.bits;
  request.xResolution = request.yResolution = c.dpi;
  request.left = left, request.top = top, request.right = right, request.bottom = bottom;
  request.lens = 1;
  ScanSizeReply reply{};
  ASSERT_EQ(g_scanner.cmdEntries.command(handle_, QX_CMD_SCAN_SIZE, &request, &reply, &g_scanner.devStatus), 0);

  // The window block is filled by hand instead of by Dev_BuildScanWindow, so only the command
  // layer is under test. The levels are full-range 255/0 pairs.
  ScanWindowBlock& w = g_scanner.windowBlock;
  w.lens = 1;
  w.source = QX_SOURCE_FLATBED;
  w.colorMode = c.mode;
  w.channel = c.channel;
  w.bitsPerSample = c.bits;
  w.xResolution = w.yResolution = c.dpi;
  w.left = left, w.top = top, w.right = right, w.bottom = bottom;
  w.one23 = 1;
  w.max24 = 255;
  w.threshold = 128;
  for (int i = 0; i < 8; i += 2) w.levels[i] = 255, w.levels[i + 1] = 0;
  w.one46 = 1;
  w.quality = 2;
  w.depthCode = 8;
  w.one57 = 1;
  // Waits, with the window's source as the value, before the window is sent.
  ASSERT_EQ(Dev_SendWaitCommand(handle_, w.source, &g_scanner.devStatus), 0);
  ASSERT_EQ(
      g_scanner.cmdEntries.command(handle_, QX_CMD_SET_WINDOW, &g_scanner.windowRoot, nullptr, &g_scanner.devStatus),
      0);
  ASSERT_EQ(g_scanner.cmdEntries.command(handle_, QX_CMD_START, nullptr, nullptr, &g_scanner.devStatus), 0);

  const uint32_t pixels = simscanner::WindowSpan(left, right, c.dpi, optical);
  const uint32_t lines = simscanner::WindowSpan(top, bottom, c.dpi, optical);
  // The device's reply must agree with the simulator's own arithmetic before any data is read.
  ASSERT_EQ(reply.bytesPerLine, simscanner::LineBytes(c.mode, c.bits, pixels));
  ASSERT_EQ(reply.lines, lines);
  std::vector<uint8_t> image(size_t{reply.bytesPerLine} * reply.lines);
  size_t got = 0;
  // Reads in pieces of at most 1000 bytes. Each read must move forward, else the loop would never
  // end.
  while (got < image.size()) {
    uint32_t n = 0;
    const uint32_t want = static_cast<uint32_t>(std::min<size_t>(1000, image.size() - got));
    ASSERT_EQ(g_scanner.cmdEntries.read(handle_, image.data() + got, want, &n, &g_scanner.devStatus), 0);
    ASSERT_GT(n, 0u);
    got += n;
  }
  // Ends the scan, releases with the token that RESERVE stored in Open, then closes: the reverse
  // of opening.
  g_scanner.endScanByte = 0;
  ASSERT_EQ(g_scanner.cmdEntries.command(handle_, QX_CMD_END, &g_scanner.endScanByte, nullptr, &g_scanner.devStatus),
            0);
  ASSERT_EQ(
      g_scanner.cmdEntries.command(handle_, QX_CMD_RELEASE, &g_scanner.reserveToken, nullptr, &g_scanner.devStatus), 0);
  ASSERT_EQ(g_scanner.cmdEntries.close(handle_, &g_scanner.devStatus), 0);

  const int samples = c.mode == QX_MODE_COLOR ? 3 : 1;
  for (uint32_t j = 0; j < lines; ++j) {
    for (uint32_t i = 0; i < pixels; ++i) {
      for (int s = 0; s < samples; ++s) {
        const int channel = c.mode == QX_MODE_COLOR ? s : -1;
        const uint8_t expected = simscanner::ExpectedSample(left, top, c.dpi, c.dpi, optical, c.channel, channel, i, j);
        const uint8_t* line = image.data() + size_t{j} * reply.bytesPerLine;
        uint32_t actual;
        if (c.mode == QX_MODE_LINEART) {
          // Line art packs eight pixels per byte, with the first pixel in the top bit, so pixel 10
          // is bit 5 of byte 1. A pattern sample of 128 or more is 1.
          actual = (line[i / 8] >> (7 - i % 8)) & 1;
          ASSERT_EQ(actual, expected >= 128 ? 1u : 0u) << i << "," << j;
        } else if (c.bits > 8) {
          // Deeper samples are two bytes, low byte first, interleaved by channel. Colour pixel 2,
          // sample 1 starts at byte (2 * 3 + 1) * 2 = 14.
          const size_t at = (size_t{i} * samples + s) * 2;
          actual = line[at] | (line[at + 1] << 8);
          // The pattern is defined at 8 bits and scaled up to the window's depth.
          ASSERT_EQ(actual, simscanner::ScaleBits(expected, 8, c.bits)) << i << "," << j << "," << s;
        } else {
          actual = line[size_t{i} * samples + s];
          ASSERT_EQ(actual, expected) << i << "," << j << "," << s;
        }
      }
    }
  }
}

// Covers grey with and without a channel byte, colour at 8 and 16 bits, and line art at the
// highest resolution.
INSTANTIATE_TEST_SUITE_P(Layouts, WindowScanTest,
                         ::testing::Values(ScanCase{QX_MODE_GREY, 8, 0, 300}, ScanCase{QX_MODE_GREY, 8, 0x40, 150},
                                           ScanCase{QX_MODE_COLOR, 8, 0, 600}, ScanCase{QX_MODE_COLOR, 16, 0, 100},
                                           ScanCase{QX_MODE_LINEART, 1, 0, 1200}),
                         [](const ::testing::TestParamInfo<ScanCase>& i) { return ScanCaseName(i.param); });

}  // namespace
