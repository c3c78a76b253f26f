// The built data source under the stand-in source manager, driven as a Linux
// TWAIN client drives it: the manager loaded with dlopen, the source found in
// a folder of the search root and loaded by the manager, containers from the
// manager's calloc, notices through the client's registered callback, and
// the source unloaded at every close.
#include "manager_fixture.h"

using namespace twaindsm_test;

namespace {

TEST_F(ManagerTest, ListsEveryRegularSourceFileOfTheSearchFolders) {
  // A symlink to a source, a file of another kind and a source straight in
  // the search root are not sources of a folder.
  ASSERT_EQ(symlink((search_ + "/zentro/Zentro32.ds").c_str(), (search_ + "/zentro/Linked.ds").c_str()), 0);
  Copy(BuildOut() + "/Zentro32.ds", search_ + "/zentro/Zentro32.so");
  Copy(BuildOut() + "/Zentro32.ds", search_ + "/Top.ds");
  ASSERT_EQ(Manager(DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_SUCCESS);
  ASSERT_EQ(Manager(DAT_PARENT, MSG_OPENDSM, nullptr), TWRC_SUCCESS);
  TW_IDENTITY id{};
  ASSERT_EQ(Manager(DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_SUCCESS);
  EXPECT_STREQ(id.ProductName, "Solvi 610 USB");
  EXPECT_NE(id.Id, 0u);
  EXPECT_EQ(Manager(DAT_IDENTITY, MSG_GETNEXT, &id), TWRC_ENDOFLIST);
  // Only the open asks the source to bind its device.
  EXPECT_EQ(SimScanner_LogCount(), 0);
}

// A client that opens and closes the source a thousand times, the manager
// loading the source (and the source the libraries it uses) at every open
// and unloading them at every close, ends with the resident size it had
// after ten cycles, give or take 2 MB: a load leaves nothing behind once
// it is unloaded. The client is a program of its own that links neither the
// layer nor the source, as a real client.
TEST_F(ManagerTest, AThousandOpensAndClosesLeaveTheClientsMemoryAsItWas) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer keeps freed blocks aside (its quarantine, up to 256 MB)
  // and their shadow, so the resident size grows with every allocation a
  // cycle makes and frees; it finds leaks itself, at exit.
  GTEST_SKIP() << "the resident size under AddressSanitizer follows its quarantine";
#endif
  const RunResult run =
      RunCommand("WINHOST_ROOT='" + RootDir() +
                 "' WINHOST_CLOCK=virtual '" OPEN_CLOSE_CYCLES "' '" TWAINDSM_PATH "' 1000 10 1000 2>&1");
  ASSERT_EQ(run.status, 0) << run.out;
  long resident[2] = {-1, -1};
  for (const char* at = run.out.c_str(); (at = strstr(at, "after ")) != nullptr; ++at) {
    long cycles = 0, kib = 0;
    if (sscanf(at, "after %ld cycles: %ld KiB resident", &cycles, &kib) == 2 && (cycles == 10 || cycles == 1000))
      resident[cycles == 1000] = kib;
  }
  ASSERT_GT(resident[0], 0) << run.out;
  ASSERT_GT(resident[1], 0) << run.out;
  EXPECT_LT(resident[1] - resident[0], 2048) << run.out;
}

TEST_F(ManagerTest, NativeMemoryAndFileTransfersDeliverOneImage) {
  Open();
  Enable();
  const Image memory = Memory();
  EndAndDisable();
  ASSERT_GT(memory.width, 0);
  ASSERT_GT(memory.height, 0);
  // Not a blank page: the pattern of the simulated scanner.
  EXPECT_NE(std::count(memory.rows.begin(), memory.rows.end(), memory.rows[0]), static_cast<long>(memory.rows.size()));
  Enable();
  EXPECT_EQ(Native(), memory);
  EndAndDisable();
  // A Linux path, absolute and relative to the working directory.
  const std::string out = RootDir() + "/out";
  ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
  Enable();
  EXPECT_EQ(File(out + "/page.bmp"), memory);
  EndAndDisable();
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(chdir(out.c_str()), 0);
  Enable();
  EXPECT_EQ(File("relative.bmp"), memory);
  EXPECT_TRUE(std::ifstream(out + "/relative.bmp").good());
  EndAndDisable();
  ASSERT_EQ(chdir(before), 0);
}

// Closing in the middle of a memory transfer ends it and takes down the
// progress dialog: the manager unloads the source, another library takes
// its place, and a reopened source scans the same image again.
TEST_F(ManagerTest, CloseInTheMiddleOfAMemoryTransferThenReopenAndScan) {
  Open();
  Enable();
  const Image whole = Memory();
  EndAndDisable();
  Enable();
  TW_UINT16 rc = TWRC_FAILURE;
  Memory(static_cast<uint32_t>(whole.RowBytes()) * 2, 2, &rc);
  ASSERT_EQ(rc, TWRC_SUCCESS) << "the transfer should still be under way";
  Close();
  // Nothing of the source's is left in the window system.
  EXPECT_EQ(CountWindows(), 0);
  void* other = dlopen(NOTICE_SOURCE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(other, nullptr) << dlerror();
  // Whatever the closed source left behind gets its messages now.
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  Open();
  Enable();
  EXPECT_EQ(Memory(), whole);
  EndAndDisable();
  Close();
  dlclose(other);
}

// Capabilities set with the manager's calloc containers: pixel type,
// resolution, transfer count and mechanism reach the image.
TEST_F(ManagerTest, CapabilitiesSetWithTheManagersContainers) {
  Open();
  EXPECT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS) << Cc();
  // One resolution serves both axes: X moves Y with it.
  EXPECT_EQ(SetOne(ICAP_XRESOLUTION, TWTY_FIX32, 150), TWRC_CHECKSTATUS) << Cc();
  EXPECT_EQ(SetOne(ICAP_YRESOLUTION, TWTY_FIX32, 150), TWRC_SUCCESS) << Cc();
  EXPECT_EQ(SetOne(CAP_XFERCOUNT, TWTY_INT16, 1), TWRC_SUCCESS) << Cc();
  EXPECT_EQ(SetOne(ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY), TWRC_SUCCESS) << Cc();
  Enable();
  const TW_IMAGEINFO info = Info();
  EXPECT_EQ(info.PixelType, TWPT_GRAY);
  EXPECT_EQ(info.BitsPerPixel, 8);
  EXPECT_EQ(info.XResolution.Whole, 150);
  EXPECT_EQ(info.ImageWidth, 150);
  const Image image = Memory();
  EXPECT_EQ(image.width, 150);
  EndAndDisable();
}

// With its window the source runs its own message loop: the script presses
// Scan, MSG_XFERREADY comes through the callback, and the transfer brings
// the image a scan without the window brings. The disable takes the window
// and its thread down; a second enable makes them again.
TEST_F(ManagerTest, ScanButtonInTheWindowBringsTransferReadyThroughTheCallback) {
  Open();
  Enable();
  const Image expected = Memory();
  EndAndDisable();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    WhUi_PushClick(9002);
    EnableWithWindow(MSG_XFERREADY);
    EXPECT_EQ(WhUi_PendingSteps(), 0);
    EXPECT_GT(CountWindows(), 0);
    EXPECT_EQ(Memory(), expected);
    EndAndDisable();
    EXPECT_EQ(CountWindows(), 0);
  }
  // Without the window the application's own thread serves the calls again.
  Enable();
  EXPECT_EQ(Native(), expected);
  EndAndDisable();
}

// A window that cannot be built whole (no resource can be sized, so none
// of its controls is made) fails the enable on the source's own loop
// instead of showing a window without Scan that the client would wait on
// for ever: cc 5, no window and no thread left; the next enable scans.
TEST_F(ManagerTest, AWindowThatCannotBeBuiltWholeFailsTheEnableAndTheNextScans) {
  Open();
  WhFault_Set("SizeofResource", WH_FAULT_ALWAYS);
  TW_USERINTERFACE ui{};
  ui.ShowUI = TRUE;
  EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_FAILURE);
  WhFault_Clear("SizeofResource");
  EXPECT_EQ(Cc(), TWCC_OPERATIONERROR);
  EXPECT_EQ(CountWindows(), 0);
  EXPECT_TRUE(Notices().empty());
  WhUi_PushClick(9002);
  EnableWithWindow(MSG_XFERREADY);
  EXPECT_EQ(WhUi_PendingSteps(), 0);
  EXPECT_GT(Memory().height, 0);
  EndAndDisable();
}

// The close box asks the application to close: MSG_CLOSEDSREQ through the
// callback, and nothing else; the source then waits for the application,
// which disables and closes it (the close unloads it: a thread left
// running in it would fail here).
TEST_F(ManagerTest, CloseBoxBringsCloseRequestThroughTheCallback) {
  Open();
  WhUi_PushStep([](HWND mainWnd, void*) { PostMessageA(mainWnd, WM_SYSCOMMAND, SC_CLOSE, 0); }, nullptr);
  EnableWithWindow(MSG_CLOSEDSREQ);
  EXPECT_EQ(Notices(), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
  // A DAT_EVENT from a client that pumps after all is not the source's.
  MSG msg{};
  TW_EVENT event{&msg, MSG_NULL};
  EXPECT_EQ(Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
  TW_USERINTERFACE ui{};
  ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
  EXPECT_EQ(CountWindows(), 0);
  Close();
}

// A close while the window is up (no disable) takes the thread and the
// windows down before the manager unloads the source; a reopened source
// scans through its window again.
TEST_F(ManagerTest, CloseWithTheWindowUpThenReopenAndScanThroughIt) {
  Open();
  TW_USERINTERFACE ui{};
  ui.ShowUI = TRUE;
  ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
  EXPECT_GT(CountWindows(), 0);
  Close();
  EXPECT_EQ(CountWindows(), 0);
  Open();
  WhUi_PushClick(9002);
  EnableWithWindow(MSG_XFERREADY);
  const Image image = Memory();
  EXPECT_GT(image.height, 0);
  EndAndDisable();
}

}  // namespace
