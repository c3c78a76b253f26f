// twainhost cap against a fresh machine root with the data source, the
// simulated scanner and the localisation file installed.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "simscanner/control.h"
#include "winhost_test.h"

namespace {

// A Windows-style path inside the machine root where SetUp installs the data source; the same path
// is passed to --source.
const char kSource[] = "C:\\WINDOWS\\TWAIN_32\\Zentro32\\Zentro32.ds";

class TwainHostCap : public WinhostTest {
 protected:
  // Each test starts from a fresh root with the three files copied in and the simulated scanner
  // reset, so device state left by an earlier test cannot change the replies.
  void SetUp() override {
    WinhostTest::SetUp();
    InstallFile(BuildOut() + "/Zentro32.ds", kSource);
    InstallFile(BuildOut() + "/bronvik.so", "C:\\WINDOWS\\BRONVIK.DLL");
    InstallFile(ZENTRO_LOC_FILE, "C:\\WINDOWS\\Zentro.loc");
    SimScanner_Reset();
  }
  // twainhost's output; its exit status in *status.
  std::string Cap(const std::string& args, int* status) {
    // The paths are single-quoted for the shell, and stderr is merged into stdout, so usage
    // messages also land in the returned text.
    const std::string command =
        "'" + BuildOut() + "/twainhost' --root '" + RootDir() + "' --source '" + kSource + "' cap " + args + " 2>&1";
    RunResult run = RunCommand(command);
    *status = run.status;
    return run.out;
  }
};

// With the default device the pixel-type list has five items, with current and default index 2
// (TWPT_RGB). Each item line prints the value and then its name, so the jump from 3 to 5 shows
// TWPT_CMYK as value 5.
TEST_F(TwainHostCap, PrintsEachKindOfContainer) {
  int status = -1;
  std::string out = Cap("get ICAP_PIXELTYPE", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out,
            "ICAP_PIXELTYPE MSG_GET\n"
            "rc: 0 TWRC_SUCCESS\n"
            "container: TWON_ENUMERATION\n"
            "itemType: TWTY_UINT16\n"
            "count: 5\n"
            "currentIndex: 2\n"
            "defaultIndex: 2\n"
            "item: 0 TWPT_BW\n"
            "item: 1 TWPT_GRAY\n"
            "item: 2 TWPT_RGB\n"
            "item: 3 TWPT_PALETTE\n"
            "item: 5 TWPT_CMYK\n");
  out = Cap("get ICAP_GAMMA", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("container: TWON_RANGE\nitemType: TWTY_FIX32\nmin: 0.1\nmax: 10\nstep: 0.1\ndefault: 1\n"),
            std::string::npos)
      << out;
  out = Cap("getcurrent CAP_XFERCOUNT", &status);
  EXPECT_EQ(out,
            "CAP_XFERCOUNT MSG_GETCURRENT\n"
            "rc: 0 TWRC_SUCCESS\n"
            "container: TWON_ONEVALUE\n"
            "itemType: TWTY_INT16\n"
            "item: -1\n");
  out = Cap("getdefault ICAP_XRESOLUTION", &status);
  EXPECT_NE(out.find("container: TWON_ONEVALUE\nitemType: TWTY_FIX32\nitem: 300\n"), std::string::npos) << out;
}

// A set or reset prints only the return code, never a container, and exits 0 for both TWRC_SUCCESS
// and TWRC_CHECKSTATUS. The value forms are a bare name, an enumeration with the current index
// first, a range of five numbers, and a TYPE:value prefix.
TEST_F(TwainHostCap, SetAnswersSuccessOrCheckStatus) {
  const struct {
    const char* args;
    const char* rc;
  } cases[] = {
      {"set ICAP_XRESOLUTION 150", "rc: 2 TWRC_CHECKSTATUS\n"},  // Y moves with X
      {"set ICAP_XRESOLUTION 300", "rc: 0 TWRC_SUCCESS\n"},
      {"set ICAP_BRIGHTNESS 1200", "rc: 2 TWRC_CHECKSTATUS\n"},
      {"set ICAP_PIXELTYPE TWPT_CMY", "rc: 2 TWRC_CHECKSTATUS\n"},
      {"set ICAP_PIXELTYPE enum 1 TWPT_BW TWPT_GRAY", "rc: 0 TWRC_SUCCESS\n"},
      {"set ICAP_GAMMA range 0.5 4 0.1 1 2.2", "rc: 0 TWRC_SUCCESS\n"},
      {"set ICAP_XFERMECH TWTY_UINT32:TWSX_MEMORY", "rc: 0 TWRC_SUCCESS\n"},
      {"reset ICAP_GAMMA", "rc: 0 TWRC_SUCCESS\n"},
  };
  for (const auto& c : cases) {
    int status = -1;
    const std::string out = Cap(c.args, &status);
    EXPECT_EQ(status, 0) << c.args << "\n" << out;
    EXPECT_NE(out.find(c.rc), std::string::npos) << c.args << "\n" << out;
    EXPECT_EQ(out.find("container:"), std::string::npos) << out;
  }
}

// A failure exits with status 1 and prints the condition code on the line after TWRC_FAILURE. A
// refused capability or the wrong container gives TWCC_BADCAP; a wrong item type, or current index
// 2 in a one-item enumeration, gives TWCC_BADVALUE.
TEST_F(TwainHostCap, FailuresPrintTheConditionCode) {
  const struct {
    const char* args;
    const char* cc;
  } cases[] = {
      {"get CAP_INDICATORS", "cc: 6 TWCC_BADCAP\n"},
      {"set ICAP_PHYSICALWIDTH 4", "cc: 6 TWCC_BADCAP\n"},
      {"set ICAP_PIXELTYPE array 1 2", "cc: 6 TWCC_BADCAP\n"},
      {"set ICAP_BRIGHTNESS TWTY_UINT16:5", "cc: 10 TWCC_BADVALUE\n"},
      {"set ICAP_PIXELTYPE enum 2 TWPT_BW", "cc: 10 TWCC_BADVALUE\n"},
      {"querysupport ICAP_XRESOLUTION", "cc: 9 TWCC_BADPROTOCOL\n"},
  };
  for (const auto& c : cases) {
    int status = -1;
    const std::string out = Cap(c.args, &status);
    EXPECT_EQ(status, 1) << c.args << "\n" << out;
    EXPECT_NE(out.find("rc: 1 TWRC_FAILURE\n" + std::string(c.cc)), std::string::npos) << c.args << "\n" << out;
  }
}

// A command line the tool cannot parse exits with status 2 and prints no "rc:" line. The cases are
// a missing verb or capability, an unknown verb or name, a value that is not a number, a range
// with only two of its five numbers, an extra argument after get, and an unknown type prefix.
TEST_F(TwainHostCap, BadCommandLinesAreUsageErrors) {
  for (const char* args : {"", "get", "fetch ICAP_GAMMA", "get ICAP_NOSUCH", "set ICAP_GAMMA", "set ICAP_GAMMA abc",
                           "set ICAP_GAMMA range 1 2", "get ICAP_GAMMA 5", "set ICAP_GAMMA TWTY_NOPE:1"}) {
    int status = -1;
    const std::string out = Cap(args, &status);
    EXPECT_EQ(status, 2) << args << "\n" << out;
    EXPECT_EQ(out.find("rc:"), std::string::npos) << out;
  }
}

}  // namespace
