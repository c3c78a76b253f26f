// setup as a program: started in the root's package folder with WINHOST_ROOT,
// it takes its Windows command line and folder from where it lies.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "installer_fixture.h"

namespace {

class CommandLine : public InstallerTest {
 public:
  // Runs the copy of setup at C:\PACKAGE\SETUP.EXE from the folder cwd; answers its exit status.
  int RunProgram(const std::string& cwd) {
    std::string program = Map("C:\\PACKAGE\\SETUP.EXE");
    std::filesystem::copy_file(BuildOut() + "/setup", program, std::filesystem::copy_options::overwrite_existing);
    pid_t pid = fork();
    if (pid == 0) {
      setenv("WINHOST_ROOT", RootDir().c_str(), 1);
      unsetenv("WINHOST_TRACE");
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

}  // namespace
