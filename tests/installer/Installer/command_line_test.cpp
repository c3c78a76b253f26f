// setup as a program: started in the root's package folder with WINHOST_ROOT,
// it takes its Windows command line and folder from where it lies.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "installer_fixture.h"

namespace {

class CommandLine : public InstallerTest {
 public:
  // Runs the copy of setup at C:\PACKAGE\SETUP.EXE from the folder cwd; answers its exit status.
  // With `diskFree` the disk has that many bytes free for it (the layer's
  // switch); with `errFile` its standard error goes to that host file.
  int RunProgram(const std::string& cwd, long long diskFree = -1, const std::string& errFile = "") {
    std::string program = Map("C:\\PACKAGE\\SETUP.EXE");
    std::filesystem::copy_file(BuildOut() + "/setup", program, std::filesystem::copy_options::overwrite_existing);
    pid_t pid = fork();
    if (pid == 0) {
      setenv("WINHOST_ROOT", RootDir().c_str(), 1);
      unsetenv("WINHOST_TRACE");
      if (diskFree >= 0) setenv("WINHOST_DISK_FREE", std::to_string(diskFree).c_str(), 1);
      if (!errFile.empty() && !freopen(errFile.c_str(), "w", stderr)) _exit(125);
      if (chdir(Map(cwd).c_str()) != 0) _exit(126);
      execl(program.c_str(), program.c_str(), (char*)nullptr);
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(CommandLine, InstallThenRepairFromThePackageFolder) {
  EXPECT_EQ(RunProgram("C:\\PACKAGE"), 0);
  EXPECT_TRUE(RegKeyExists(std::string(kProductKey) + "\\Components"));
  EXPECT_EQ(RegString(kUninstallModel, "DisplayName"), kModel);
  EXPECT_TRUE(Exists(std::string(kLocal) + "\\KVPRN.INF"));
  std::vector<installersim::Call> calls = Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_STREQ(calls.front().info.pSourceDirectory, "C:\\PACKAGE");
  EXPECT_STREQ(calls.front().info.pExeName, "SETUP.EXE");

  // The second start finds the installation and repairs it.
  EXPECT_EQ(RunProgram("C:\\"), 0);
  std::vector<std::string> dialogs = DialogCalls();
  ASSERT_GE(dialogs.size(), 5u);
  EXPECT_EQ(dialogs[4], "SdAutoRunDlg(1)=9");
}

// setup on a nearly full disk, on a real small file system and with the
// layer's switch: a run that does not fit says so in a box (setup's own
// before the dialogs, or the copy library's) and is not registered as
// installed, and the registry names no component whose file is missing; a
// run that fits installs every file.
TEST_F(CommandLine, OnANearlyFullDiskTheRunIsNotRegisteredWithoutItsFiles) {
  WH_NEED_SMALL_DISK();
  std::filesystem::copy_file(BuildOut() + "/setup", Map("C:\\PACKAGE\\SETUP.EXE"),
                             std::filesystem::copy_options::overwrite_existing);
  // Beside the root: what a run said, and whether the library's copy failed.
  const std::string errFile = RootDir() + "-stderr", copyFailedFile = RootDir() + "-copy-failed";
  const std::string local = kLocal;
  struct Disk {
    bool real;
    long long step, most;
  };
  int copyFailures = 0;
  for (const Disk disk : {Disk{true, 8192, 16 * 4096}, Disk{false, 500, 4000}}) {
    for (long long free = 0; free <= disk.most; free += disk.step) {
      SCOPED_TRACE(std::to_string(free) + (disk.real ? " bytes free on a real disk" : " bytes free by the switch"));
      std::filesystem::remove(copyFailedFile);
      // The switch's runs too run on a disk of their own (with room), so that each starts from this machine.
      auto run = [&] {
        RunProgram("C:\\PACKAGE", disk.real ? -1 : free, errFile);
        std::ifstream in(errFile);
        std::stringstream text;
        text << in.rdbuf();
        const std::string said = text.str();
        const bool files = Exists(local + "\\KVPRN.INF") && Exists(local + "\\SCANSET.EXE");
        const bool installed = RegString(kUninstallModel, "DisplayName") != "<none>";
        if (files && installed) {
          EXPECT_EQ(said.find("not enough"), std::string::npos) << said;
          return;
        }
        EXPECT_FALSE(installed) << "registered without its files\n" << said;
        if (!files) {
          EXPECT_FALSE(RegKeyExists(std::string(kProductKey) + "\\Components")) << said;
        }
        const bool copyBox = said.find("Setup could not write") != std::string::npos;
        EXPECT_TRUE(copyBox || said.find("There is not enough free disk space") != std::string::npos) << said;
        if (copyBox) {
          EXPECT_NE(said.find("There is not enough space on the disk."), std::string::npos) << said;
        }
        std::ofstream(copyFailedFile) << (copyBox && !files);
      };
      EXPECT_EQ(RunOnSmallDisk(disk.real ? (unsigned long long)free : 1 << 20, run), 0);
      std::ifstream in(copyFailedFile);
      int failed = 0;
      in >> failed;
      copyFailures += failed;
    }
  }
  std::filesystem::remove(errFile);
  std::filesystem::remove(copyFailedFile);
  // Some levels let setup's own files through and stop the library's copy.
  EXPECT_GT(copyFailures, 0);
}

}  // namespace
