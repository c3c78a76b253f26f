// Setup data: the source folder, the language choice, the component list and
// the message texts.
#include "installer_fixture.h"

namespace {

class SetupData : public InstallerTest {
 public:
  // Writes one key into the package's SETUP.DAT through the profile API, so a test must call it
  // before NewApp for MyReadSetupInfo to see the new value; an empty value leaves the key present
  // but empty, which these tests use to blank a field.
  void Dat(const char* section, const char* key, const char* value) {
    WritePrivateProfileStringA(section, key, value, "C:\\PACKAGE\\SETUP.DAT");
  }
};

// One case pairs the command line the app is built with and the source folder expected from it.
struct CommandLineRow {
  const char* commandLine;
  const char* source;  // NULL: the current directory
};

TEST_F(SetupData, SourceFolderFromCommandLine) {
  // Only C:\SRC gets a SETUP.DAT. The rows show the folder taken from the command line when the
  // program is SETUP.EXE, whether it is quoted, in another case, or followed by arguments after
  // the closing quote. A bare name, another program name or an empty line gives C:\PACKAGE
  // instead. pExeName is SETUP.EXE in every row, the INSTALL.EXE one included.
  WriteWinFile("C:\\SRC\\SETUP.DAT", "[START]\r\nMANUFACTURE=Velmora\r\n");
  const CommandLineRow rows[] = {
      {"C:\\SRC\\SETUP.EXE", "C:\\SRC"},
      {"\"C:\\SRC\\SETUP.EXE\"", "C:\\SRC"},
      {"\"c:\\src\\setup.exe\" /x", "C:\\SRC"},
      {"SETUP.EXE", nullptr},
      {"\"SETUP.EXE\"", nullptr},
      {"C:\\SRC\\INSTALL.EXE", nullptr},
      {"", nullptr},
  };
  for (const CommandLineRow& row : rows) {
    // Reset before each row, so a row that falls back to the current directory always expects
    // C:\PACKAGE, whatever an earlier round did.
    WhProcess_SetCurrentDirectory("C:\\PACKAGE");
    CInstallerApp& app = NewApp(row.commandLine);
    app.MyReadSetupInfo();
    EXPECT_STREQ(app.m_InstallInfo.pSourceDirectory, row.source ? row.source : "C:\\PACKAGE") << row.commandLine;
    EXPECT_STREQ(app.m_InstallInfo.pExeName, "SETUP.EXE");
  }
}

TEST_F(SetupData, FieldsFromSetupDat) {
  // The two empty values get defaults, FILE: and kModel. The maker "Velmora Imaging" appears with
  // its space turned into an underscore in the PnP key. The local folder joins the Windows folder,
  // the maker and LOCAL_DIRECTORY, while m_strLocalDirectory keeps only the bare name.
  Dat("START", "DEFAULT_PORT", "");
  Dat("START", "PRODUCT_NAME", "");
  Dat("START", "LOCAL_DIRECTORY", "MF LOCAL");
  Dat("START", "MANUFACTURE", "Velmora Imaging");
  CInstallerApp& app = NewApp();
  app.MyReadSetupInfo();
  const InstallInfo& info = app.m_InstallInfo;
  EXPECT_STREQ(info.pDefaultPort, "FILE:");
  EXPECT_STREQ(info.pProductName, kModel);
  EXPECT_STREQ(info.pPnPKey, "Velmora_ImagingMF3100");
  EXPECT_STREQ(info.pLocalDirectory, "C:\\WINDOWS\\Velmora Imaging\\MF LOCAL");
  EXPECT_EQ(app.m_strLocalDirectory, "MF LOCAL");
  // Reading the setup data must leave the current directory where it was before the app started.
  char current[MAX_PATH];
  GetCurrentDirectoryA(sizeof current, current);
  EXPECT_STREQ(current, "C:\\PACKAGE");
}

TEST_F(SetupData, LongValueIsCutToItsField) {
  // A 400-character value is stored as its first 255 characters, and the field stays terminated.
  std::string longName(400, 'M');
  Dat("START", "PRINTER_MODEL_NAME", longName.c_str());
  CInstallerApp& app = NewApp();
  app.MyReadSetupInfo();
  EXPECT_EQ(strlen(app.m_InstallInfo.pPrinterModelName), 255u);
}

TEST_F(SetupData, SystemLanguageAndRegistryOverride) {
  // Locale 0x0407 selects the code GR. With no registry choice, the language file and the system
  // language file are both Lang_GR.Dat, and the directory name comes from the package's
  // LANGUAGE_DIRECTORY section.
  WhProfile_SetLocale(0x0407, 0x0407, 49, 1252);
  WriteWinFile("C:\\PACKAGE\\DATA\\LANG_FN.DAT", "[ERROR_MSG]\r\nERR_MSG1=fn\r\n");
  Dat("LANGUAGE_DIRECTORY", "FN", "FRENCH");
  {
    CInstallerApp& app = NewApp();
    app.MyReadSetupInfo();
    EXPECT_STREQ(app.m_InstallInfo.pLanguage, "GR");
    EXPECT_STREQ(app.m_InstallInfo.pLanguageFile, "C:\\PACKAGE\\DATA\\Lang_GR.Dat");
    EXPECT_STREQ(app.m_InstallInfo.pSystemLanguageFile, "C:\\PACKAGE\\DATA\\Lang_GR.Dat");
    EXPECT_STREQ(app.m_InstallInfo.pLanguageDirectory, "GERMAN");
  }
  // A Language value under the product key overrides only the chosen language, its file and its
  // directory. pSystemLanguageFile still follows the system locale.
  SetRegString(kProductKey, "Language", "FN");
  CInstallerApp& app = NewApp();
  app.MyReadSetupInfo();
  EXPECT_STREQ(app.m_InstallInfo.pLanguage, "FN");
  EXPECT_STREQ(app.m_InstallInfo.pLanguageFile, "C:\\PACKAGE\\DATA\\LANG_FN.DAT");
  EXPECT_STREQ(app.m_InstallInfo.pSystemLanguageFile, "C:\\PACKAGE\\DATA\\Lang_GR.Dat");
  EXPECT_STREQ(app.m_InstallInfo.pLanguageDirectory, "FRENCH");
}

TEST_F(SetupData, LanguageCodesBySystemLanguage) {
  struct {
    LANGID id;
    const char* code;
  } const rows[] = {{0x0404, "CT"}, {0x0804, "CP"}, {0x0416, "BP"}, {0x0816, "PT"}, {0x0411, "JP"},
                    {0x040C, "FN"}, {0x0C0A, "SP"}, {0x0428, "EN"}, {0x0450, "EN"}};
  // Each row writes its language file before building the app, so the code is chosen with that
  // file present. Both 0x0428 and 0x0450 end at EN.
  for (const auto& row : rows) {
    WriteWinFile(std::string("C:\\PACKAGE\\DATA\\Lang_") + row.code + ".Dat", "[ERROR_MSG]\r\n");
    WhProfile_SetLocale(row.id, row.id, 1, 1252);
    CInstallerApp& app = NewApp();
    app.MyReadSetupInfo();
    EXPECT_STREQ(app.m_InstallInfo.pLanguage, row.code) << std::hex << row.id;
  }
}

TEST_F(SetupData, MissingLanguageFilesFallBackToDefault) {
  // With no file for the system locale, both language paths fall to DEFAULT_LANGUAGE's
  // Lang_XX.Dat, although that file is never written. A message read from it then comes back
  // empty.
  WhProfile_SetLocale(0x0419, 0x0419, 7, 1251);  // Russian: no Lang_RU.Dat
  Dat("START", "DEFAULT_LANGUAGE", "XX");
  CInstallerApp& app = NewApp();
  app.MyReadSetupInfo();
  EXPECT_STREQ(app.m_InstallInfo.pLanguage, "XX");
  EXPECT_STREQ(app.m_InstallInfo.pLanguageFile, "C:\\PACKAGE\\DATA\\Lang_XX.Dat");
  EXPECT_STREQ(app.m_InstallInfo.pSystemLanguageFile, "C:\\PACKAGE\\DATA\\Lang_XX.Dat");
  EXPECT_EQ(app.MyGetProfileString("ERROR_MSG", "ERR_MSG1", app.m_InstallInfo.pLanguageFile), "");
}

TEST_F(SetupData, ProfileStringTurnsBackslashNIntoLineFeed) {
  CInstallerApp& app = NewApp();
  // Each backslash-n pair becomes a line feed and any other backslash pair is kept as written. A
  // key that is absent reads as an empty string.
  WriteWinFile("C:\\T.INI", "[ERROR_MSG]\r\nA=one\\ntwo\\n\r\nB=no escape \\t here\r\n");
  EXPECT_EQ(app.MyGetProfileString("ERROR_MSG", "A", "C:\\T.INI"), "one\ntwo\n");
  EXPECT_EQ(app.MyGetProfileString("ERROR_MSG", "B", "C:\\T.INI"), "no escape \\t here");
  EXPECT_EQ(app.MyGetProfileString("ERROR_MSG", "C", "C:\\T.INI"), "");
}

// Component lists: slots fill without gaps and an empty install file ends the
// list. A preselected name goes to the next selection entry as it is read,
// before the file and system checks, and a slot that is cleared clears the
// selection entry of its own index.
TEST_F(SetupData, ComponentListSlots) {
  // Slot 3 is named but, as the last row's end value shows, the list stops before it. Slot 4 is
  // filled out completely to show that nothing past the end is read.
  Dat("START", "ROOT_COMPONENT_3", "Later");
  Dat("START", "ROOT_COMPONENT_4", "After The End");
  Dat("START", "ROOT_COMPONENT_4_INSTALLFILE", "SCANSET.EXE");
  Dat("START", "ROOT_COMPONENT_4_DIRECTORY", "SCAN");
  Dat("START", "ROOT_COMPONENT_4_INDEPENDENT_OS_VERSION", "1");
  Dat("START", "ROOT_COMPONENT_4_SUPPORT_MULTI_LANGUAGE", "1");
  struct Row {
    const char* name;
    std::vector<std::pair<const char*, const char*>> keys;  // [START] keys changed
    const char* components[3];
    const char* selection[3];
  } const rows[] = {
      {"the sample package",
       {},
       {"Printer Driver", "Scanner Driver", "Remote Panel"},
       {"Printer Driver", "Scanner Driver", ""}},
      // Printer Driver, read into slot 0 and selection 0, is dropped: both
      // entries 0 are cleared, Scanner Driver takes slot 0 and selection 1.
      {"the first component's file missing",
       {{"ROOT_COMPONENT_0_INSTALLFILE", "MISSING.INF"}},
       {"Scanner Driver", "Remote Panel", ""},
       {"", "Scanner Driver", ""}},
      // Scanner Driver goes to selection 0 while its slot is 1: clearing slot 1
      // leaves its name in selection 0, and Remote Panel's goes to selection 1.
      {"a dropped component at a later slot than its selection",
       {{"ROOT_COMPONENT_0_AUTO_INSTALL", "0"},
        {"ROOT_COMPONENT_1_INSTALLFILE", "MISSING.EXE"},
        {"ROOT_COMPONENT_2_AUTO_INSTALL", "1"}},
       {"Printer Driver", "Remote Panel", ""},
       {"Scanner Driver", "Remote Panel", ""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Keeps each changed key's earlier value so that the write back at the end of the round lets
    // the next row start from the sample package again.
    std::vector<std::pair<const char*, std::string>> sample;
    for (const auto& [key, value] : row.keys) {
      char was[256] = "";
      GetPrivateProfileStringA("START", key, "", was, sizeof was, "C:\\PACKAGE\\SETUP.DAT");
      sample.emplace_back(key, was);
      Dat("START", key, value);
    }
    CInstallerApp& app = NewApp();
    app.MyReadSetupInfo();
    const InstallInfo& info = app.m_InstallInfo;
    for (int s = 0; s < 3; ++s) {
      EXPECT_STREQ(info.pCompnet[s], row.components[s]) << s;
      EXPECT_STREQ(info.pSelectionComponent[s], row.selection[s]) << s;
    }
    // Selection entries past the first three must all stay empty, whatever the row.
    for (int s = 3; s < INSTALLINFO_COMPONENTS; ++s) EXPECT_STREQ(info.pSelectionComponent[s], "") << s;
    // In the sample row the third component is Remote Panel, so end is 3. In both dropping rows
    // the list holds two components, so end is 2.
    const int end = row.components[2][0] ? 3 : 2;  // the slot cleared by the empty install file
    EXPECT_EQ(info.bMultiLanguage[end], 1);
    for (int s = 0; s < end; ++s) {
      // Remote Panel's folder gets the ENGLISH language folder appended, in whichever slot it ends
      // up.
      if (strcmp(info.pCompnet[s], "Remote Panel") == 0) {
        EXPECT_STREQ(info.pComponentDirectory[s], "PANEL\\ENGLISH");
      }
    }
    for (const auto& [key, value] : sample) Dat("START", key, value.c_str());
  }
}

class SetupDataWin95 : public SetupData {
 public:
  const char* OsCode() const override { return "win95"; }
};

// Under win95, Scanner Driver is gone from the list, Remote Panel moves up to slot 1, Printer
// Driver gets the DRIVER\WIN95 folder, and selection 1 stays empty.
TEST_F(SetupDataWin95, KvosDropsUnsupportedComponent) {
  CInstallerApp& app = NewApp();
  app.MyReadSetupInfo();
  EXPECT_STREQ(app.m_InstallInfo.pCompnet[0], "Printer Driver");
  EXPECT_STREQ(app.m_InstallInfo.pComponentDirectory[0], "DRIVER\\WIN95");
  EXPECT_STREQ(app.m_InstallInfo.pCompnet[1], "Remote Panel");
  EXPECT_STREQ(app.m_InstallInfo.pSelectionComponent[0], "Printer Driver");
  EXPECT_STREQ(app.m_InstallInfo.pSelectionComponent[1], "");
}

TEST_F(SetupData, UnrecognisedSystemShowsNonWindowsVersion) {
  // m_nOSVersion is already 0 when the app is built. Reading the setup data then shows two boxes,
  // and each must contain the non-Windows text.
  WhProfile_SetVersion(5, 1, 2600, 7);  // an unknown platform id
  CInstallerApp& app = NewApp();
  EXPECT_EQ(app.m_nOSVersion, 0);
  app.MyReadSetupInfo();
  std::vector<std::string> boxes = Boxes();
  // Once for the system folder, once for the one .EXE component with a KVOS.DAT.
  ASSERT_EQ(boxes.size(), 2u);
  for (const std::string& box : boxes) EXPECT_NE(box.find("|non Windows Version"), std::string::npos) << box;
}

}  // namespace
