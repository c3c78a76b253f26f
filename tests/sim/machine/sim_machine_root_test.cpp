// The machine as the stand-ins reach it: files under the root, the device
// handlers, the log.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "sim_machine.h"
#include "winhost_test.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// Fixture for tests that go through the host layer. SetUp installs the built device handler
// library as simmachine.so in the device folder, so opening LPT1 or the ECP name reaches the
// simulated machine. Log returns the whole machine log under the root.
class SimMachineRoot : public WinhostTest {
 protected:
  void SetUp() override {
    WinhostTest::SetUp();
    fs::create_directories(WhHost_DeviceFolder());
    fs::copy_file(BuildOut() + "/simmachine_devices.so", std::string(WhHost_DeviceFolder()) + "/simmachine.so",
                  fs::copy_options::overwrite_existing);
  }
  std::string Log() const {
    std::ifstream in(RootDir() + "/sim/machine.log");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text;
  }
  // Share mode 0 and OPEN_EXISTING are used. A refused open returns INVALID_HANDLE_VALUE, and the
  // tests then read GetLastError.
  static HANDLE Open(const char* name, DWORD access) {
    return CreateFileA(name, access, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  }
};

const Bytes kQuery = {0x1B, 0xA4, 0x00, 0x04, 0x50, 0xE0, 0x82, 0xCD};

TEST_F(SimMachineRoot, StateLivesInTheRootAndIsSharedWithOtherProcesses) {
  const BYTE values[17] = {2, 2, 7, 2, 1, 9, 5, 1, 1, 1, 30, 15, 13, 7, 1, 1, 1};
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child exits 0 only if both setters succeed. The parent checks this through the exit
  // status, then reads back settings that only a state kept under the root could carry across
  // processes.
  if (child == 0) _exit(SimMachine_SetSettings(values) && SimMachine_SetFeatureLevel(0) ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  BYTE seen[17];
  ASSERT_TRUE(SimMachine_GetSettings(seen));
  EXPECT_EQ(std::memcmp(seen, values, 17), 0);
  EXPECT_TRUE(fs::exists(RootDir() + "/sim/machine.state"));

  // A reply queued in one process is read by the next one.
  EXPECT_EQ(SimMachine_Write("LPT1", kQuery.data(), 8), 8u);
  child = fork();
  if (child == 0) {
    BYTE reply[43];
    // The child succeeds only on a full 43-byte reply whose last byte is 0.
    _exit(SimMachine_Read("LPT1", reply, 43) == 43 && reply[42] == 0 ? 0 : 1);
  }
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The child's read emptied the queue the parent sees, so replies live in the shared state, not
  // per process.
  EXPECT_EQ(SimMachine_PendingReplyBytes(), 0u);
}

TEST_F(SimMachineRoot, UnreadableStateIsSetAsideAndTheFactoryStateUsed) {
  fs::create_directories(RootDir() + "/sim");
  // A settings value that is not hex makes the whole file unreadable.
  std::ofstream(RootDir() + "/sim/machine.state") << "simmachine-state 1\nsettings zz\n";
  char version[6];
  // Reading the firmware version loads the state. The bad file is renamed to machine.state.bad,
  // and the factory version 1.00A is reported.
  ASSERT_TRUE(SimMachine_GetFirmwareVersion(version));
  EXPECT_STREQ(version, "1.00A");
  EXPECT_TRUE(fs::exists(RootDir() + "/sim/machine.state.bad"));
  EXPECT_NE(Log().find("state unreadable"), std::string::npos);
}

TEST_F(SimMachineRoot, LogLinesCarryTheVirtualTimeAndThePath) {
  // Moving the virtual clock gives the log prefix a time that differs from a fresh clock.
  WhClock_Advance(12345);
  HANDLE port = Open("LPT1", GENERIC_WRITE);
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(port, kQuery.data(), 8, &written, nullptr));
  CloseHandle(port);
  std::string log = Log();
  // Each log line begins with the virtual time and the process id, each followed by a space.
  std::string prefix = std::to_string(WhClock_Now()) + " " + std::to_string(getpid()) + " ";
  EXPECT_NE(log.find(prefix + "frame class=A4 op=CD block=- len=8 via=LPT1 bytes=1BA4000450E082CD"), std::string::npos)
      << log;
  EXPECT_NE(log.find("reply op=query n=43"), std::string::npos);
}

TEST_F(SimMachineRoot, ParallelAndEcpPortsTakeOneOpenAtATime) {
  for (const char* name : {"LPT1", "\\\\.\\Yorvel1"}) {
    SCOPED_TRACE(name);
    HANDLE first = Open(name, GENERIC_READ | GENERIC_WRITE);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Open(name, GENERIC_WRITE), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    CloseHandle(first);
    HANDLE again = Open(name, GENERIC_WRITE);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
  }
  // With ecp set to absent, the ECP name no longer exists, so the open fails with
  // ERROR_FILE_NOT_FOUND rather than a sharing violation.
  ASSERT_TRUE(SimMachine_SetOption("ecp", "absent"));
  EXPECT_EQ(Open("\\\\.\\Yorvel1", GENERIC_WRITE), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(SimMachineRoot, FirmwareDownloadOverTheEcpPort) {
  HANDLE port = Open("\\\\.\\Yorvel1", GENERIC_WRITE);
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  BYTE zero = 0x00, dir = 0x10;
  DWORD one = 1, returned = 0, written = 0;
  EXPECT_TRUE(DeviceIoControl(port, 0x182014, &zero, 1, nullptr, 0, &returned, nullptr));
  EXPECT_TRUE(DeviceIoControl(port, 0x182004, &dir, 1, nullptr, 0, &returned, nullptr));
  EXPECT_TRUE(DeviceIoControl(port, 0x182008, &one, 4, nullptr, 0, &returned, nullptr));
  const Bytes start = {0x1B, 0xA5, 0x00, 0x04, 0x40, 0xE0, 0x82, 0x05};
  ASSERT_TRUE(WriteFile(port, start.data(), 8, &written, nullptr));
  EXPECT_EQ(SimMachine_PendingReplyBytes(), 0u) << "the ECP start frame gets no reply";
  Sleep(5000);
  Bytes image(10000, 0x77);
  std::memcpy(image.data(), "$IMG2.50X", 9);
  // The 10000-byte image goes out in writes of 4096, 4096 and 1808 bytes.
  for (size_t at = 0; at < image.size(); at += 4096) {
    DWORD n = DWORD(std::min<size_t>(4096, image.size() - at));
    ASSERT_TRUE(WriteFile(port, image.data() + at, n, &written, nullptr));
    EXPECT_EQ(written, n);
  }
  CloseHandle(port);
  Sleep(3000);
  // After the port closes and time passes, flashing has begun, and the version reported is the one
  // at the start of the image.
  EXPECT_TRUE(SimMachine_IsFlashing());
  char version[6];
  SimMachine_GetFirmwareVersion(version);
  EXPECT_STREQ(version, "2.50X");
  EXPECT_EQ(SimMachine_Write("LPT1", kQuery.data(), 8), 8u);
  // A query sent during flashing is taken in full but queues no reply.
  EXPECT_EQ(SimMachine_PendingReplyBytes(), 0u) << "busy while writing the image";
  Sleep(30000);
  EXPECT_FALSE(SimMachine_IsFlashing());
  std::string log = Log();
  // The ioctl input is logged as its bytes in order, so the DWORD 1 shows as 01000000.
  EXPECT_NE(log.find("ioctl path=\\\\.\\Yorvel1 code=182008 in=01000000"), std::string::npos) << log;
  EXPECT_NE(log.find("fw start port=\\\\.\\Yorvel1"), std::string::npos);
  EXPECT_NE(log.find("fw bytes=10000"), std::string::npos);
}

}  // namespace
