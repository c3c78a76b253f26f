// twainhost against a fresh machine root with the data source installed.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "winhost_test.h"

namespace {

// The data source's path inside the machine root. SetUp installs the built source here, and Run
// always passes it as --source. The notice test and the missing-source case need a different
// source, so they build their own command line.
const char kHostWinPath[] = "C:\\WINDOWS\\TWAIN_32\\Zentro32\\Zentro32.ds";

class TwainHostTest : public WinhostTest {
 protected:
  // Each test starts from a fresh root that holds only the installed data source. The identity
  // test's expected output is what that root gives when it has no saved settings.
  void SetUp() override {
    WinhostTest::SetUp();
    InstallFile(BuildOut() + "/Zentro32.ds", kHostWinPath);
  }
  // Runs twainhost; its output, and the exit status in *status.
  std::string Run(const std::string& args, int* status) {
    // Paths are single-quoted so their backslashes reach twainhost unchanged. 2>&1 merges stderr
    // into the captured text, so message boxes printed there are part of what the tests compare.
    const std::string command = "'" + BuildOut() + "/twainhost' --source '" + kHostWinPath + "' " + args + " 2>&1";
    RunResult run = RunCommand(command);
    *status = run.status;
    return run.out;
  }
};

TEST_F(TwainHostTest, IdentityFromAFreshRoot) {
  int status = -1;
  // The root is given explicitly with --root; the environment test below covers the case where it
  // is left out.
  const std::string out = Run("--root '" + RootDir() + "' identity", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out,
            "Id: 0\n"
            "Version.MajorNum: 3\n"
            "Version.MinorNum: 1\n"
            "Version.Language: 13\n"
            "Version.Country: 1\n"
            "Version.Info: 1.01\n"
            "ProtocolMajor: 1\n"
            "ProtocolMinor: 5\n"
            "SupportedGroups: 3\n"
            "Manufacturer: Dornel\n"
            "ProductFamily: Solvi 610\n"
            "ProductName: Solvi 610 USB\n"
            "DataSourceName: Solvi 610 USB\n");
}

TEST_F(TwainHostTest, RootFromTheEnvironment) {
  // With no --root, twainhost takes its root from WINHOST_ROOT, which the child process inherits.
  // The variable is unset again right after the run so later tests in this process do not pick it
  // up.
  setenv("WINHOST_ROOT", RootDir().c_str(), 1);
  int status = -1;
  const std::string out = Run("identity", &status);
  unsetenv("WINHOST_ROOT");
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("ProductName: Solvi 610 USB\n"), std::string::npos) << out;
}

TEST_F(TwainHostTest, TripletsPrintReturnAndConditionCodes) {
  int status = -1;
  // Each triplet is a group, a data type and a message, and a field may be a number instead of a
  // name (the 3 here). One command line runs all four triplets in order.
  const std::string out = Run("--root '" + RootDir() +
                                  "' triplet DG_CONTROL DAT_PARENT MSG_GET 3 DAT_IDENTITY MSG_GET"
                                  " DG_CONTROL DAT_IDENTITY MSG_OPENDS DG_CONTROL DAT_IDENTITY MSG_GET",
                              &status);
  // With failing triplets in the run, the exit status is 1. A successful triplet prints only its
  // rc line; a failed one also prints its condition code.
  EXPECT_EQ(status, 1);
  // The failed open's box goes to stderr, which is not buffered.
  EXPECT_EQ(out,
            "[message box] Error: Can not found the localization file C:\\WINDOWS\\Zentro.loc.\n"
            "Please reinstall Velmora TWAIN for Scan. -> 1\n"
            "DG_CONTROL DAT_PARENT MSG_GET\n"
            "rc: 1 TWRC_FAILURE\n"
            "cc: 9 TWCC_BADPROTOCOL\n"
            "3 DAT_IDENTITY MSG_GET\n"
            "rc: 1 TWRC_FAILURE\n"
            "cc: 9 TWCC_BADPROTOCOL\n"
            "DG_CONTROL DAT_IDENTITY MSG_OPENDS\n"
            "rc: 1 TWRC_FAILURE\n"
            "cc: 5 TWCC_OPERATIONERROR\n"
            "DG_CONTROL DAT_IDENTITY MSG_GET\n"
            "rc: 0 TWRC_SUCCESS\n");
}

TEST_F(TwainHostTest, NoticesThroughTheSourceManagerReachTheApplication) {
  // NOTICE_SOURCE_PATH comes from the build. The notice source goes to its own path under
  // TWAIN_32, so this command names it in --source instead of using Run.
  InstallFile(std::string(NOTICE_SOURCE_PATH), "C:\\WINDOWS\\TWAIN_32\\Test\\notice.ds");
  const std::string command = "'" + BuildOut() + "/twainhost' --root '" + RootDir() +
                              "' --source 'C:\\WINDOWS\\TWAIN_32\\Test\\notice.ds' triplet"
                              " DG_CONTROL DAT_IDENTITY MSG_OPENDS DG_CONTROL DAT_USERINTERFACE MSG_ENABLEDS 2>&1";
  const RunResult run = RunCommand(command);
  EXPECT_EQ(run.status, 0);
  // The notices are printed after the enable's own rc, in the order the source posts them: first
  // the transfer-ready notice, then the close request.
  EXPECT_EQ(run.out,
            "DG_CONTROL DAT_IDENTITY MSG_OPENDS\n"
            "rc: 0 TWRC_SUCCESS\n"
            "DG_CONTROL DAT_USERINTERFACE MSG_ENABLEDS\n"
            "rc: 0 TWRC_SUCCESS\n"
            "notice: MSG_XFERREADY\n"
            "notice: MSG_CLOSEDSREQ\n");
}

TEST_F(TwainHostTest, BadArgumentsAndMissingSource) {
  int status = -1;
  // An unknown data type name and an unknown command both give status 2. A --source path that does
  // not exist gives status 1 and the text "cannot load".
  Run("--root '" + RootDir() + "' triplet DG_CONTROL DAT_BOGUS MSG_GET", &status);
  EXPECT_EQ(status, 2);
  Run("--root '" + RootDir() + "' frobnicate", &status);
  EXPECT_EQ(status, 2);
  const std::string command =
      "'" + BuildOut() + "/twainhost' --root '" + RootDir() + "' --source 'C:\\NOWHERE\\X.ds' identity 2>&1";
  const RunResult run = RunCommand(command);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("cannot load"), std::string::npos);
}

}  // namespace
