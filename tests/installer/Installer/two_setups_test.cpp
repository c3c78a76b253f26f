// Two setups at once, of two models' packages, writing the same system files:
// the virtual ECP port driver on the NT family, the USB driver files on
// Windows 98. The second setup is the program, run in its own package folder
// just before each of the first run's file-changing calls in turn: both runs
// install, every file is one whole version of the two packages' files, and
// no copy of either run is left beside it.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "installer_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string TwoSetupsSystemDir() {
  char system[MAX_PATH] = "";
  GetSystemDirectoryA(system, sizeof system);
  return system;
}

struct File {
  std::string package;  // in the package, below its folder
  std::string target;   // where setup puts it
};

struct Case {
  const char* name;
  const char* os;
  std::vector<File> (*files)();
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<File> EcpPort() { return {{"DATA\\YORVEL.SYS", TwoSetupsSystemDir() + "\\Drivers\\YORVEL.SYS"}}; }

std::vector<File> UsbFiles() {
  const std::string sys = TwoSetupsSystemDir();
  return {{"USB\\KVUSB.INF", "C:\\WINDOWS\\INF\\KVUSB.INF"},
          {"USB\\KVUSB.SYS", sys + "\\KVUSB.SYS"},
          {"USB\\KVUSB.SYS", sys + "32\\Drivers\\KVUSB.SYS"},
          {"USB\\USBMON.DLL", sys + "\\USBMON.DLL"}};
}

class TwoSetups : public InstallerTest, public ::testing::WithParamInterface<Case> {
 public:
  const char* OsCode() const override { return GetParam().os; }

  // The second package: the sample one for another model, with files of its own.
  void MakeSecondPackage() {
    fs::copy(Map("C:\\PACKAGE"), Map("C:\\PACKAGE2"), fs::copy_options::recursive);
    ASSERT_TRUE(
        WritePrivateProfileStringA("START", "PRINTER_MODEL_NAME", "Velmora MF4100 Series", "C:\\PACKAGE2\\SETUP.DAT"));
    for (const File& f : GetParam().files())
      WriteFile("C:\\PACKAGE2\\" + f.package, "the MF4100 package's " + f.package);
    fs::copy_file(BuildOut() + "/setup", Map("C:\\PACKAGE2\\SETUP.EXE"), fs::copy_options::overwrite_existing);
  }
  // The second setup, started in its package folder; its exit status.
  static int RunSecondSetup(const std::string& root, const std::string& folder) {
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("WINHOST_ROOT", root.c_str(), 1);
      unsetenv("WINHOST_TRACE");
      if (chdir(folder.c_str()) != 0) _exit(126);
      execl("./SETUP.EXE", "SETUP.EXE", (char*)nullptr);
      _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Whether this process holds one of the machine's writer locks (a hive's or
  // an INI file's, held for one replace of it): a second setup run now would
  // wait for it while the first one waits for the second.
  static bool HoldsAWriterLock() {
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd", error)) {
      const std::string to = fs::read_symlink(fd.path(), error).string();
      if (to.ends_with(".reg.lock") || to.find("/winhost/locks/ini-") != std::string::npos) return true;
    }
    return false;
  }
  // The hook that runs the second setup: before the first setup's call, or,
  // when that call is inside one of its locked replaces (a hive's write and
  // its rename), which the second setup would wait for, before the first
  // call after it.
  struct Second {
    std::string root, folder;
    int status = -1;
    bool ran = false;
  };
  static void WINAPI SecondSetupNow(void* context) {
    if (HoldsAWriterLock()) {
      WhFault_SetHookAtFileChange(2, SecondSetupNow, context);  // this call is not counted yet
      return;
    }
    Second& o = *static_cast<Second*>(context);
    o.ran = true;
    o.status = RunSecondSetup(o.root, o.folder);
  }
};

TEST_P(TwoSetups, OfTwoPackagesAtOnceLeaveWholeFilesAndBothInstall) {
  if (std::string(GetParam().os) == "win98") {
    WhProfile_SetServicePack("");
    WriteFile(TwoSetupsSystemDir() + "32\\Drivers\\.keep", "");
  }
  MakeSecondPackage();
  if (HasFatalFailure()) return;
  const std::vector<File> files = GetParam().files();
  std::vector<std::string> first, second;
  for (const File& f : files) {
    first.push_back(ReadFile("C:\\PACKAGE\\" + f.package));
    second.push_back(ReadFile("C:\\PACKAGE2\\" + f.package));
    ASSERT_NE(first.back(), second.back());
  }
  // Every round starts from this machine.
  const std::string root = RootDir(), saved = root + ".before";
  fs::copy(root, saved, fs::copy_options::recursive);
  const auto restore = [&] {
    fs::remove_all(root);
    fs::copy(saved, root, fs::copy_options::recursive);
  };
  const long long before = WhFault_FileChanges();
  ASSERT_EQ(RunSetup(), 0);
  const long long calls = WhFault_FileChanges() - before;
  ASSERT_GT(calls, 2);
  restore();

  Second other{root, Map("C:\\PACKAGE2")};
  for (long long n = 1; n <= calls; ++n) {
    SCOPED_TRACE("the second setup before the first one's file-changing call " + std::to_string(n));
    other.status = -1;
    other.ran = false;
    WhFault_SetHookAtFileChange(n, SecondSetupNow, &other);
    const int status = RunSetup();
    WhFault_SetHookAtFileChange(0, nullptr, nullptr);
    EXPECT_EQ(status, 0) << "the first setup failed";
    // Only the last calls can be inside a locked replace with none after it.
    if (other.ran || n < calls - 1) {
      EXPECT_EQ(other.status, 0) << "the second setup failed, or never ran";
    }
    for (size_t i = 0; i < files.size(); ++i) {
      const std::string now = ReadFile(files[i].target);
      EXPECT_TRUE(now == first[i] || now == second[i])
          << files[i].target << " is " << (Exists(files[i].target) ? "neither package's: " + now : "missing");
      EXPECT_EQ(FilesBeside(files[i].target), std::vector<std::string>{}) << files[i].target;
    }
    if (HasFailure()) break;  // one round that shows the fault is enough
    restore();
  }
  fs::remove_all(saved);
}

INSTANTIATE_TEST_SUITE_P(Installer, TwoSetups,
                         ::testing::Values(Case{"EcpPortDriver", "xp", EcpPort},
                                           Case{"UsbDriverFiles", "win98", UsbFiles}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
