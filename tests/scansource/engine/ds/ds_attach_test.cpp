// The attach initialisation: identity, network mode, platform and paths.
#include "engine_fixture.h"
#include "window_seam.h"

namespace {

class AttachTest : public EngineTest {
 protected:
  // Queries the source's entry with a control-group GET on the identity, passing a caller
  // identity; identity starts zeroed, and EXPECT rather than ASSERT lets a failed call still
  // return that struct to the test.
  TW_IDENTITY GetIdentity() {
    TW_IDENTITY app = AppIdentity(1), identity{};
    EXPECT_EQ(DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity), TWRC_SUCCESS);
    return identity;
  }
};

TEST_F(AttachTest, IdentityFromTheModuleStrings) {
  const TW_IDENTITY id = GetIdentity();
  EXPECT_EQ(id.Id, 0u);
  EXPECT_EQ(id.Version.MajorNum, 3);
  EXPECT_EQ(id.Version.MinorNum, 1);
  EXPECT_EQ(id.Version.Language, TWLG_USA);
  EXPECT_EQ(id.Version.Country, TWCY_USA);
  EXPECT_STREQ(id.Version.Info, "1.01");
  EXPECT_EQ(id.ProtocolMajor, 1);
  EXPECT_EQ(id.ProtocolMinor, 5);
  EXPECT_EQ(static_cast<TW_UINT32>(id.SupportedGroups), 3u) << "a packed field, read by value";
  EXPECT_STREQ(id.Manufacturer, "Dornel");
  EXPECT_STREQ(id.ProductFamily, "Solvi 610");
  EXPECT_STREQ(id.ProductName, "Solvi 610 USB");
  EXPECT_EQ(g_session.dsState, kDsClosed);
  EXPECT_EQ(g_session.conditionCode, 0);
  EXPECT_EQ(g_networkMode, 0);
}

TEST_F(AttachTest, GetDataSourceNameCopiesTheProductName) {
  char buffer[64];
  // Filling the buffer with 'x' first makes the string check prove the copy wrote its own
  // terminator; the return value 13 is the product name's length without it.
  memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(GetDataSourceName(buffer), 13);
  EXPECT_STREQ(buffer, "Solvi 610 USB");
}

// A WIN.INI key under this section that matches the product name switches network mode to 6 and
// gives the identity handed to the manager a suffix.
TEST_F(AttachTest, NetworkEntryRenamesTheIdentityOnce) {
  WriteWinFile("C:\\WINDOWS\\WIN.INI", "[QornScanner]\r\nSolvi 610 USB=remote\r\n");
  Attach();
  EXPECT_EQ(g_networkMode, 6);
  EXPECT_STREQ(GetIdentity().ProductName, "Solvi 610 USB/Network");
  // A second GET gives the same name, so the suffix is not added again on each query.
  EXPECT_STREQ(GetIdentity().ProductName, "Solvi 610 USB/Network");
  EXPECT_STREQ(g_session.dsIdentity.ProductName, "Solvi 610 USB") << "the source's own record keeps its name";
  // The manager hands back the name it was given; the suffix is not doubled.
  strcpy(g_session.dsIdentity.ProductName, "Solvi 610 USB/Network");
  // Even when the stored name already ends with the suffix, GET does not append it a second time.
  EXPECT_STREQ(GetIdentity().ProductName, "Solvi 610 USB/Network");
}

// The key must equal the full product name; a shorter name that is its prefix does not count.
TEST_F(AttachTest, NetworkEntryOfAnotherProductIsIgnored) {
  WriteWinFile("C:\\WINDOWS\\WIN.INI", "[QornScanner]\r\nSolvi 610=remote\r\n");
  Attach();
  EXPECT_EQ(g_networkMode, 0);
  EXPECT_STREQ(GetIdentity().ProductName, "Solvi 610 USB");
}

TEST_F(AttachTest, PathsFollowTheCurrentAndWindowsDirectories) {
  struct Case {
    const char* current;
    const char* windows;
    const char* initScan;
    const char* temp;
    const char* batch;
  };
  // The init-scan file goes in the current directory and the temp and batch files in the Windows
  // directory; a trailing backslash on either, as in the third case, is not doubled.
  const Case cases[] = {
      {"C:\\", "C:\\WINDOWS", "C:\\initscan.dib", "C:\\WINDOWS\\qorntmp.xxx", "C:\\WINDOWS\\qornbtch.xxx"},
      {"C:\\SCANS", "C:\\WINNT", "C:\\SCANS\\initscan.dib", "C:\\WINNT\\qorntmp.xxx", "C:\\WINNT\\qornbtch.xxx"},
      {"C:\\SCANS\\", "C:\\", "C:\\SCANS\\initscan.dib", "C:\\qorntmp.xxx", "C:\\qornbtch.xxx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    WhProcess_SetCurrentDirectory(c.current);
    ASSERT_TRUE(WhProfile_Set("windir", c.windows));
    Attach();
    EXPECT_STREQ(g_initScanPath, c.initScan);
    EXPECT_STREQ(g_tempFilePath, c.temp);
    EXPECT_STREQ(g_batchFilePath, c.batch);
  }
}

TEST_F(AttachTest, LongCurrentDirectoryIsCutToTheBuffer) {
  // The loop reaches 255 characters and the cut leaves 250 ending mid-name, so a separator plus
  // the 12-character file name gives 263, which is cut to 255 with the directory intact.
  std::string dir = "C:\\";
  while (dir.size() < 250) dir += "LONGNAME\\";
  dir.resize(250);
  WhProcess_SetCurrentDirectory(dir.c_str());
  Attach();
  EXPECT_EQ(strlen(g_initScanPath), 255u);
  EXPECT_EQ(std::string(g_initScanPath, 250), dir);
}

TEST_F(AttachTest, PlatformAndVersionByOperatingSystem) {
  struct Case {
    const char* os;
    int platform;
    int above39;
  };
  // Win32s gives platform 1, the 9x family 2 and the NT family 3; only Win32s leaves the above-3.9
  // flag at 0.
  const Case cases[] = {
      {"win32s", 1, 0}, {"win95", 2, 1}, {"win98", 2, 1}, {"me", 2, 1},
      {"nt4", 3, 1},    {"2000", 3, 1},  {"xp", 3, 1},    {"win7", 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.os);
    ASSERT_TRUE(WhProfile_SetOs(c.os));
    Attach();
    EXPECT_EQ(g_platform, c.platform);
    EXPECT_EQ(g_versionAbove39, c.above39);
  }
}

TEST_F(AttachTest, NtBelowFourIsNotAboveThreePointNine) {
  // NT 3.51 counts as the NT family but is not above 3.9.
  WhProfile_SetVersion(3, 51, 1057, VER_PLATFORM_WIN32_NT);
  Attach();
  EXPECT_EQ(g_platform, 3);
  EXPECT_EQ(g_versionAbove39, 0);
}

TEST_F(AttachTest, VersionWordZeroCountsAsWindows9x) {
  WhProfile_SetVersionWord(0);
  Attach();
  EXPECT_EQ(g_platform, 2);
}

TEST_F(AttachTest, FailedVersionQueriesCountAsTheNtFamily) {
  // When either version query fails, attach falls back to the NT family with the flag at 0.
  Fault("GetVersionEx:148", WH_FAULT_ALWAYS);
  Attach();
  EXPECT_EQ(g_platform, 3);
  EXPECT_EQ(g_versionAbove39, 0);
  // Clearing the first fault ensures the second case exercises only the library-load failure.
  WhFault_ClearAll();
  Fault("LoadLibrary:kernel32.dll", WH_FAULT_ALWAYS);
  Attach();
  EXPECT_EQ(g_platform, 3);
  EXPECT_EQ(g_versionAbove39, 0);
}

}  // namespace
