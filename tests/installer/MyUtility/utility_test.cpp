// Folder, RunOnce, registry and rename-list helpers, message texts and the
// record layout.
#include "installer_fixture.h"
#include "MyUtility/my_utility.h"
#include "shell_api.h"

namespace {

const char kRunOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

class Utility : public InstallerTest {
 public:
  // Returns a fresh app that has already read the setup data, so folder fields such as
  // pLocalDirectory are filled.
  CInstallerApp& ReadyApp() {
    CInstallerApp& app = NewApp();
    app.MyReadSetupInfo();
    return app;
  }
};

// MyDeleteFolder returns 0 after removing a read-only file and a two-level subfolder, and it keeps
// the local folder itself.
TEST_F(Utility, DeleteFolderEmptiesTheLocalFolder) {
  CInstallerApp& app = ReadyApp();
  WriteFile(std::string(kLocal) + "\\READONLY.TXT", "r");
  SetFileAttributesA((std::string(kLocal) + "\\READONLY.TXT").c_str(), FILE_ATTRIBUTE_READONLY);
  WriteFile(std::string(kLocal) + "\\NESTED\\DEEPER\\FILE.BIN", "x");
  EXPECT_EQ(app.MyDeleteFolder(kLocal), 0);
  EXPECT_TRUE(Exists(kLocal));
  EXPECT_FALSE(Exists(std::string(kLocal) + "\\READONLY.TXT"));
  EXPECT_FALSE(Exists(std::string(kLocal) + "\\NESTED"));
}

// The empty path, the Windows folder, the maker's folder, a sibling under it and the drive root
// are each passed to MyDeleteFolder. The files placed there must all survive; return values are
// not checked.
TEST_F(Utility, DeleteFolderRefusesOtherFolders) {
  CInstallerApp& app = ReadyApp();
  WriteFile("C:\\WINDOWS\\KEEP.TXT", "k");
  WriteFile("C:\\WINDOWS\\Velmora\\OTHER\\KEEP.TXT", "k");
  for (const char* folder : {"", "C:\\WINDOWS", "C:\\WINDOWS\\Velmora", "C:\\WINDOWS\\Velmora\\OTHER", "C:\\"})
    app.MyDeleteFolder(folder);
  EXPECT_TRUE(Exists("C:\\WINDOWS\\KEEP.TXT"));
  EXPECT_TRUE(Exists("C:\\WINDOWS\\Velmora\\OTHER\\KEEP.TXT"));
}

TEST_F(Utility, IncompleteSetupDataNamesNoOwnFolder) {
  // Without a maker and a local name the local folder would be the Windows folder itself.
  WritePrivateProfileStringA("START", "MANUFACTURE", "", "C:\\PACKAGE\\SETUP.DAT");
  WritePrivateProfileStringA("START", "PRINTER_MDL_VALUE", "", "C:\\PACKAGE\\SETUP.DAT");
  WriteFile("C:\\WINDOWS\\KEEP.TXT", "k");
  // With the maker and model value blanked, pLocalDirectory is not treated as the app's own
  // folder, and deleting it leaves the Windows folder's files.
  CInstallerApp& app = ReadyApp();
  EXPECT_FALSE(app.MyIsOwnFolder(app.m_InstallInfo.pLocalDirectory));
  app.MyDeleteFolder(app.m_InstallInfo.pLocalDirectory);
  EXPECT_TRUE(Exists("C:\\WINDOWS\\KEEP.TXT"));
  // MyIsPlainName rejects empty, blank and dot names, names with either separator, and drive
  // names. A name with an inner space passes.
  for (const char* name : {"", " ", ".", "..", "A\\B", "C:", "..\\X", "x/y"}) EXPECT_FALSE(MyIsPlainName(name)) << name;
  EXPECT_TRUE(MyIsPlainName("Velmora MF3100"));
}

// Maker and local folder names may be nested; only a name that leaves the
// folder it is joined to, or names none, is refused.
TEST(FolderBelow, NestedNamesStayAndNamesThatLeaveAreRefused) {
  // Accepted: nested names with either separator, a "." part, a trailing separator, ".." inside a
  // longer name, and a leading dot.
  for (const char* name : {"MF3100", "Velmora MF3100", "MF3100\\Panel", "Velmora/Imaging", "MF3100\\.\\Panel",
                           "MF3100\\", "A..B", ".hidden"})
    EXPECT_TRUE(MyIsFolderBelow(name)) << name;
  // Refused: blank or dot-only names, any ".." part at any depth, rooted and UNC paths,
  // drive-relative and drive-absolute names, and a drive in a later part.
  for (const char* name :
       {"", " ", ".", ".\\.", "..", "...", ". .", "..\\X", "MF3100\\..", "MF3100\\..\\..\\X", "MF3100/../X", "\\MF3100",
        "/MF3100", "\\\\server\\share", "C:", "C:MF3100", "D:\\MF3100", "MF3100\\C:\\X"})
    EXPECT_FALSE(MyIsFolderBelow(name)) << name;
  EXPECT_FALSE(MyIsFolderBelow(nullptr));
}

TEST_F(Utility, ProgramGroupWithoutANameIsNotRemoved) {
  // With both the product and model names empty, MyDeletePreviousVersion still returns 1. The
  // common Programs folder and an unrelated shortcut in it must remain.
  WritePrivateProfileStringA("START", "PRODUCT_NAME", "", "C:\\PACKAGE\\SETUP.DAT");
  WritePrivateProfileStringA("START", "PRINTER_MODEL_NAME", "", "C:\\PACKAGE\\SETUP.DAT");
  SetRegString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora MF3100 Printer Driver", "DisplayName",
               "Velmora MF3100 Printer Driver");
  char programs[MAX_PATH] = "";
  ASSERT_TRUE(SHGetSpecialFolderPathA(NULL, programs, CSIDL_COMMON_PROGRAMS, TRUE));
  WriteFile(std::string(programs) + "\\Other Program.lnk", "link");
  CInstallerApp& app = ReadyApp();
  EXPECT_EQ(app.MyDeletePreviousVersion(), 1);
  EXPECT_TRUE(Exists(std::string(programs) + "\\Other Program.lnk"));
  EXPECT_TRUE(Exists(programs));
}

// A value of 1 writes or overwrites the entry. A value of 0 deletes it and ignores the command.
// Both return 1. A 400-character command is stored as 255 characters, and an empty name writes
// nothing.
TEST_F(Utility, RunOnceSetAndDelete) {
  CInstallerApp& app = ReadyApp();
  EXPECT_EQ(app.MySetRunOnce(1, kModel, "first"), 1);
  EXPECT_EQ(RegString(kRunOnce, kModel), "first");
  EXPECT_EQ(app.MySetRunOnce(1, kModel, "second"), 1);
  EXPECT_EQ(RegString(kRunOnce, kModel), "second");
  EXPECT_EQ(app.MySetRunOnce(0, kModel, "ignored"), 1);
  EXPECT_EQ(RegString(kRunOnce, kModel), "<none>");
  std::string longLine(400, 'x');
  app.MySetRunOnce(1, kModel, longLine.c_str());
  EXPECT_EQ(RegString(kRunOnce, kModel), std::string(255, 'x'));
  // An empty name would be the key's default value.
  app.MySetRunOnce(1, "", "cmd");
  EXPECT_EQ(RegString(kRunOnce, ""), "<none>");
}

// MyKeyHasSubKeys gives 1 only when the key has a child key. A key with values only, or a missing
// key, gives 0.
TEST_F(Utility, KeyHasSubKeys) {
  SetRegString("SOFTWARE\\T\\ValuesOnly", "v", "1");
  MakeRegKey("SOFTWARE\\T\\WithChild\\Child");
  EXPECT_EQ(MyKeyHasSubKeys("SOFTWARE\\T\\ValuesOnly"), 0);
  EXPECT_EQ(MyKeyHasSubKeys("SOFTWARE\\T\\WithChild"), 1);
  EXPECT_EQ(MyKeyHasSubKeys("SOFTWARE\\T\\Missing"), 0);
}

// One call appends two lines after the existing entry: NUL= followed by the target, then the
// target equal to the temporary file, in that order.
TEST_F(Utility, RenameListAppendsAndRefusesWhenFull) {
  WriteFile("C:\\WINDOWS\\WININIT.INI", "[Rename]\r\nNUL=C:\\OLD.DLL\r\n");
  MyRenameOnReboot("C:\\WINDOWS\\SYSTEM32\\KVTMP1", "C:\\WINDOWS\\SYSTEM32\\A.DLL");
  char section[512];
  DWORD n = GetPrivateProfileSectionA("Rename", section, sizeof section, "C:\\WINDOWS\\WININIT.INI");
  std::vector<std::string> entries;
  // The section comes back as NUL-separated strings, so each step moves past one string and its
  // terminator.
  for (DWORD i = 0; i < n; i += (DWORD)strlen(section + i) + 1) entries.push_back(section + i);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], "NUL=C:\\OLD.DLL");
  EXPECT_EQ(entries[1], "NUL=C:\\WINDOWS\\SYSTEM32\\A.DLL");
  EXPECT_EQ(entries[2], "C:\\WINDOWS\\SYSTEM32\\A.DLL=C:\\WINDOWS\\SYSTEM32\\KVTMP1");

  // A list that fills the 16,384-byte buffer stays as it is.
  std::string full = "[Rename]\r\n";
  // The loop stops at the first size of 17,000 bytes or more, which is past the 16,384-byte buffer
  // named above.
  for (int i = 0; full.size() < 17000; ++i) full += "NUL=C:\\WINDOWS\\SYSTEM\\OLDFILE" + std::to_string(i) + ".DLL\r\n";
  WriteFile("C:\\WINDOWS\\WININIT.INI", full);
  MyRenameOnReboot("C:\\WINDOWS\\SYSTEM\\KVTMP1", "C:\\WINDOWS\\SYSTEM\\B.DLL");
  EXPECT_EQ(ReadFile("C:\\WINDOWS\\WININIT.INI"), full);
}

// FormatMessageText fills only %s, one argument each, up to count. A third %s with count 2 stays
// as written, and other specifiers are left untouched. %% becomes %, a trailing lone % is kept,
// and empty text stays empty.
TEST_F(Utility, MessageTextsFillOnlyTheirPlaceholders) {
  struct {
    const char* text;
    int count;
    const char* expected;
  } const rows[] = {
      {"needs %s.", 1, "needs A."},
      {"%s and %s", 2, "A and B"},
      {"%s %s %s", 2, "A B %s"},
      {"%d%n%x %s", 1, "%d%n%x A"},
      {"100%% %s", 1, "100% A"},
      {"trailing %", 1, "trailing %"},
      {"", 1, ""},
  };
  LPCSTR args[] = {"A", "B"};
  for (const auto& row : rows) EXPECT_EQ(FormatMessageText(row.text, row.count, args), row.expected) << row.text;
}

// WM_POWER is reported handled and shows one MB_OK box whose text is OnPower.
TEST_F(Utility, PowerMessageShowsItsBox) {
  CInstallerApp& app = NewApp();
  LRESULT result = -1;
  EXPECT_TRUE(app.OnWndMsg(WM_POWER, 0, 0, &result));
  ASSERT_EQ(BoxCount(), 1);
  EXPECT_STREQ(Box(0).text, "OnPower");
  EXPECT_EQ(Box(0).style, (DWORD)MB_OK);
}

// SetField keeps a terminator: a 24-character name is cut to 19 characters plus NUL, so pExeName
// holds 20 bytes. The last two checks fix the structure's byte layout, down to the function
// pointer's offset and the total size.
TEST(InstallInfoLayout, FieldsCutToKeepTheirTerminator) {
  InstallInfo info{};
  SetField(info.pExeName, "AVERYLONGPROGRAMNAME.EXE");
  EXPECT_STREQ(info.pExeName, "AVERYLONGPROGRAMNAM");
  EXPECT_EQ(info.pExeName[19], '\0');
  EXPECT_EQ((const char*)&info.pfnGetDevicePort - (const char*)&info, 24792);
  EXPECT_EQ(sizeof(InstallInfo), 24812u);
}

}  // namespace
