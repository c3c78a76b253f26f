// The winhost test fixture: every test gets a fresh machine root in a
// temporary folder (removed afterwards unless WINHOST_KEEP_ROOT=1), the OS
// profile the test asks for, the virtual clock, an empty fault table, an empty
// message-box script and an empty event log.
//
//   class MyTest : public WinhostTest {};
//   TEST_F(MyTest, Something) { WriteWinFile("C:\\WINDOWS\\A.INI", "[s]\r\nk=v\r\n"); ... }
//
// A test class picks another profile with `const char* OsCode() const override`.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "run_command.h"
#include "winhost/host.h"
#include "winhost/win32.h"

#define WH_NEED_SMALL_DISK()                                                               \
  do {                                                                                     \
    if (const std::string why = SmallDiskUnavailable(); !why.empty()) GTEST_SKIP() << why; \
  } while (0)

class WinhostTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The OS profile of the root (a code from the WhOs table).
  virtual const char* OsCode() const { return "xp"; }
  // The virtual clock's start value.
  virtual DWORD ClockStart() const { return 0; }

  const std::string& RootDir() const { return root_; }
  // The Linux path of a Windows path under the root.
  std::string MapPath(const std::string& winPath) const;
  // Files by Windows path (folders are created as needed by WriteWinFile).
  void WriteWinFile(const std::string& winPath, const std::string& content) const;
  std::string ReadWinFile(const std::string& winPath) const;
  bool WinFileExists(const std::string& winPath) const;

  // The message-box script and the recorded boxes.
  void Answer(const char* match, int answer) const { WhMsgBox_Push(match, answer); }
  int BoxCount() const { return WhLog_Count(WH_EV_MSGBOX); }
  WH_EVENT Box(int index) const { return Event(WH_EV_MSGBOX, index); }

  // Faults: the nth matching check from now fails (WH_FAULT_ALWAYS: every one).
  void Fault(const std::string& point, int nth = 1) const { WhFault_Set(point.c_str(), nth); }

  // The event log.
  int Events(int kind) const { return WhLog_Count(kind); }
  WH_EVENT Event(int kind, int index) const;
  std::vector<std::string> EventTexts(int kind) const;
  std::string DebugText() const { return WhLog_DebugText(); }

  // Runs `body` in a child process of the same root (a second program of the
  // machine) and answers its exit code (-1 when it did not exit normally).
  // The child ends with the body's answer and does not return.
  static int RunInChildProcess(const std::function<int()>& body);
  // Runs `body` in a child process that the layer kills just before its nth
  // file-changing call, for n = 1, 2, ... until a run ends by itself, and
  // calls `afterKill(n)` after each killed run, where the test checks what
  // the files hold and puts back what the next run starts from. Answers the
  // file-changing calls of a whole run (the runs killed).
  static int KillAtEachFileChange(const std::function<int()>& body, const std::function<void(int n)>& afterKill);

  // A real small disk: why this machine cannot give a test one (not root,
  // no private mount namespace, no tmpfs), or empty when it can. A test
  // that needs one starts with WH_NEED_SMALL_DISK(), which skips it saying why.
  static std::string SmallDiskUnavailable();
  // Runs `body` in a child process in which the root's drive C: and its
  // registry sit on a real file system of their own, a tmpfs in a mount
  // namespace of the child's, with `freeBytes` (rounded up to whole 4 KiB
  // pages) free when the body starts. Programs the body starts see the same
  // disk. What the body writes there goes with the child, so the body checks
  // what it needs itself: its failed assertions fail the test. Answers the
  // child's exit code: 0 when the body passed.
  int RunOnSmallDisk(unsigned long long freeBytes, const std::function<void()>& body) const;

  // The folder the build puts libraries and programs in (WH_BUILD_OUT).
  static std::string BuildOut();
  // Copies a built file into the root under a Windows path.
  void InstallFile(const std::string& linuxPath, const std::string& winPath) const;

 private:
  std::string root_;
};
