// Operating-system codes from the version record and VersionNumber.
#include "installer_fixture.h"

namespace {

// One version profile: platform, major, minor, service-pack text and VersionNumber in; the
// expected m_nOSVersion (code) and MyGetOSVersion return (answer) out.
struct VersionRow {
  DWORD platform, major, minor;
  const char* csd;
  const char* versionNumber;
  int code;
  int answer;
};

class OSVersion : public InstallerTest {};

TEST_F(OSVersion, Codes) {
  // For 4.0 only a first letter B in either case gives 2, so " B" and "C" give 3. For 4.10,
  // "4.90.3000" gives 6, while "4.90" with "A" gives 5. NT 6.0 and 6.1 share the codes of 5.0 and
  // 5.1, and Win32s alone answers 0.
  const VersionRow rows[] = {
      {VER_PLATFORM_WIN32s, 3, 10, "", "", 1, 0},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 0, "", "", 3, 1},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 0, "B", "", 2, 1},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 0, "b", "", 2, 1},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 0, " B", "", 3, 1},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 0, "C", "", 3, 1},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 10, "", "4.10.1998", 4, 1},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 10, "A", "4.10.2222", 5, 1},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 10, " A", "4.10.2222", 4, 1},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 10, "", "4.90.3000", 6, 1},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 10, "A", "4.90", 5, 1},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 90, "", "4.90.3000", 6, 1},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 20, "", "", 4, 1},
      {VER_PLATFORM_WIN32_NT, 3, 51, "", "", 7, 1},
      {VER_PLATFORM_WIN32_NT, 4, 0, "Service Pack 6", "", 7, 1},
      {VER_PLATFORM_WIN32_NT, 5, 0, "", "", 8, 1},
      {VER_PLATFORM_WIN32_NT, 5, 1, "", "", 9, 1},
      {VER_PLATFORM_WIN32_NT, 5, 2, "", "", 10, 1},
      {VER_PLATFORM_WIN32_NT, 6, 0, "", "", 8, 1},
      {VER_PLATFORM_WIN32_NT, 6, 1, "", "", 9, 1},
  };
  for (const VersionRow& row : rows) {
    // Each row sets all three settings, so no value carries over from the row before. The build
    // stays 1000.
    WhProfile_SetVersion(row.major, row.minor, 1000, row.platform);
    WhProfile_SetServicePack(row.csd);
    WhProfile_SetVersionNumber(row.versionNumber);
    CInstallerApp& app = NewApp();
    EXPECT_EQ(app.MyGetOSVersion(), row.answer) << row.major << "." << row.minor << " '" << row.csd << "'";
    EXPECT_EQ(app.m_nOSVersion, row.code)
        << row.major << "." << row.minor << " '" << row.csd << "' " << row.versionNumber;
  }
}

TEST_F(OSVersion, BasicRecordWhenExtendedFails) {
  // With the first fault the same default profile still answers 1 and code 9. Faulting the second
  // query too gives 0 and resets the code to 0.
  Fault("GetVersionEx:156", WH_FAULT_ALWAYS);
  CInstallerApp& app = NewApp();
  EXPECT_EQ(app.MyGetOSVersion(), 1);
  EXPECT_EQ(app.m_nOSVersion, 9);
  Fault("GetVersionEx:148", WH_FAULT_ALWAYS);
  EXPECT_EQ(app.MyGetOSVersion(), 0);
  EXPECT_EQ(app.m_nOSVersion, 0);
}

TEST_F(OSVersion, FailedQueryEndsSetupSilently) {
  // With both queries failing, setup ends with no box and an empty installer log.
  Fault("GetVersionEx:156", WH_FAULT_ALWAYS);
  Fault("GetVersionEx:148", WH_FAULT_ALWAYS);
  RunSetup();
  EXPECT_EQ(BoxCount(), 0);
  EXPECT_TRUE(installersim::ReadLog().empty());
}

TEST_F(OSVersion, SystemFolderWord) {
  CInstallerApp& app = NewApp();
  app.MyReadSetupInfo();
  // The default profile gives the folder word "WINXP". Code 0 has an empty word.
  EXPECT_STREQ(app.m_InstallInfo.pOSDirectory, "WINXP");
  EXPECT_STREQ(OSWord(0), "");
  EXPECT_STREQ(OSWord(5), "WINDOWS_98SE");
  EXPECT_STREQ(OSWord(10), "WINDOWS_2003");
}

}  // namespace
