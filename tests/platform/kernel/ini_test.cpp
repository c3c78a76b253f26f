// INI files: lookups, truncation, defaults, quotes and blanks, integers,
// in-place replacement, sections and WIN.INI.
#include <cstring>

#include "winhost_test.h"

class IniTest : public WinhostTest {
 protected:
  void SetUp() override {
    WinhostTest::SetUp();
    WriteWinFile("C:\\WINDOWS\\kvds32.ini",
                 "; settings\r\n"
                 "[Scanner]\r\n"
                 "Model = Zentro 1000  \r\n"
                 "Quoted=\"  spaced  \"\r\n"
                 "Single='x'\r\n"
                 "Help File=help.hlp\r\n"
                 "Power save =5\r\n"
                 "Brightness= -40\r\n"
                 "Junk=12abc\r\n"
                 "Empty=\r\n"
                 "\r\n"
                 "[Other]\r\n"
                 "Model=second\r\n");
  }
  std::string Get(const char* section, const char* key, const char* def, DWORD size, DWORD* n = nullptr,
                  const char* file = "kvds32.ini") {
    std::string buf(size + 8, '#');
    DWORD r = GetPrivateProfileStringA(section, key, def, buf.data(), size, file);
    if (n) *n = r;
    return std::string(buf.c_str());
  }
};

TEST_F(IniTest, ValuesDefaultsAndTruncation) {
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    DWORD size;
    const char* expected;
    DWORD count;
  } cases[] = {
      {"scanner", "MODEL", "", 64, "Zentro 1000", 11},  // names ignore case, blanks trimmed
      {"Scanner", "Model", "", 7, "Zentro", 6},         // cut to size-1
      {"Scanner", "Quoted", "", 64, "  spaced  ", 10},  // one pair of quotes removed
      {"Scanner", "Single", "", 64, "x", 1},
      {"Scanner", "Help File", "", 64, "help.hlp", 8},
      {"Scanner", "Power save ", "", 64, "5", 1},
      {"Scanner", "Missing", "fallback", 64, "fallback", 8},
      {"Scanner", "Missing", "fallback", 5, "fall", 4},  // the default is cut the same way
      {"Scanner", "Missing", nullptr, 64, "", 0},
      {"Scanner", "Empty", "def", 64, "", 0},  // an empty value is present
      {"NoSection", "Model", "d", 64, "d", 1},
      {"Other", "Model", "", 64, "second", 6},
  };
  for (const auto& c : cases) {
    DWORD n = 99;
    EXPECT_EQ(Get(c.section, c.key, c.def, c.size, &n), c.expected) << c.section << "/" << c.key << "/" << c.size;
    EXPECT_EQ(n, c.count) << c.key;
  }
  DWORD n;
  EXPECT_EQ(Get("Scanner", "Model", "d", 64, &n, "nofile.ini"), "d");
  EXPECT_FALSE(WinFileExists("C:\\WINDOWS\\nofile.ini"));  // reading never creates the file
  // A full path is used as given.
  WriteWinFile("C:\\Data\\setup.dat", "[Lang]\nName=Deutsch\n");
  EXPECT_EQ(Get("lang", "name", "", 32, &n, "C:\\DATA\\SETUP.DAT"), "Deutsch");
}

TEST_F(IniTest, Integers) {
  struct Case {
    const char* key;
    INT def;
    int expected;
  } cases[] = {{"Power save ", 0, 5}, {"Brightness", 0, -40}, {"Junk", 7, 12},
               {"Model", 7, 0},       {"Missing", 7, 7},      {"Empty", 7, 0}};
  for (const auto& c : cases)
    EXPECT_EQ((int)GetPrivateProfileIntA("Scanner", c.key, c.def, "kvds32.ini"), c.expected) << c.key;
  EXPECT_EQ((SHORT)GetPrivateProfileIntW(u"Scanner", u"Brightness", 0, u"kvds32.ini"), -40);

  // Numbers past the 32-bit range saturate.
  WriteWinFile("C:\\WINDOWS\\big.ini",
               "[n]\r\nhuge=99999999999999999999\r\nlow=-99999999999999999999\r\nmax=2147483647\r\n"
               "min=-2147483648\r\nover=2147483648\r\n");
  struct Big {
    const char* key;
    INT expected;
  } big[] = {{"huge", 2147483647},
             {"low", (INT)0x80000000},
             {"max", 2147483647},
             {"min", (INT)0x80000000},
             {"over", 2147483647}};
  for (const auto& c : big) EXPECT_EQ((INT)GetPrivateProfileIntA("n", c.key, 0, "big.ini"), c.expected) << c.key;
}

// A write replaces its one line: every other byte stays, odd line endings included.
TEST_F(IniTest, AWriteKeepsEveryOtherByteOfTheFile) {
  struct Case {
    const char* before;
    const char* key;
    const char* after;
  } cases[] = {
      {"[a]\r\nkey=value\r\r\n[b]\r\nx=1\r\n", "x", "[a]\r\nkey=value\r\r\n[b]\r\nx=2\r\n"},
      {"[b]\r\nk2\r\r\r\nx=1\n[c]\ny=\r\n", "x", "[b]\r\nk2\r\r\r\nx=2\r\n[c]\ny=\r\n"},
      {"[b]\nx=1\r\nz=3", "x", "[b]\nx=2\nz=3"},
      {"[b]\nz=3", "x", "[b]\nz=3\nx=2\n"},
  };
  for (const auto& c : cases) {
    WriteWinFile("C:\\WINDOWS\\odd.ini", c.before);
    ASSERT_TRUE(WritePrivateProfileStringA("b", c.key, "2", "odd.ini"));
    EXPECT_EQ(ReadWinFile("C:\\WINDOWS\\odd.ini"), c.after) << c.before;
  }
  WriteWinFile("C:\\WINDOWS\\odd.ini", "[a]\r\nkey=value\r\r\n[b]\r\nk2\r\r\r\nx=1\r\n");
  ASSERT_TRUE(WritePrivateProfileStringA("b", "x", "2", "odd.ini"));
  EXPECT_EQ(Get("a", "key", "", 64, nullptr, "odd.ini"), "value");  // a lone CR ends the line
}

// A lone CR ends a line as CR-LF does: no name or value gains a CR, and a
// write into such a file changes its one line and keeps every other byte.
TEST_F(IniTest, ALoneCrEndsALine) {
  struct Case {
    const char* before;
    const char* section;
    const char* key;
    const char* after;
    const char* other;  // another key of the section and its value, read after the write
    const char* otherValue;
  } cases[] = {
      {"[abc\r", "abc", "k", "[abc\rk=2\r\n", nullptr, nullptr},
      {"[s]\r\nk=v\r", "s", "j", "[s]\r\nk=v\rj=2\r\n", "k", "v"},
      {"[s]\rk=v\r[t]\rx=1\r", "t", "x", "[s]\rk=v\r[t]\rx=2\r\n", nullptr, nullptr},
      {"[s]\rk=v\r\n[t]\nx=1", "s", "k", "[s]\rk=2\r\n[t]\nx=1", nullptr, nullptr},
      {"[s]\nk = v\r;c\r\n", "s", "j", "[s]\nk = v\r;c\r\nj=2\n", "k", "v"},
  };
  for (const auto& c : cases) {
    WriteWinFile("C:\\WINDOWS\\cr.ini", c.before);
    // The first section listed is named without the CR.
    EXPECT_EQ(Get(nullptr, nullptr, "", 64, nullptr, "cr.ini"), c.before[1] == 'a' ? "abc" : "s") << c.before;
    ASSERT_TRUE(WritePrivateProfileStringA(c.section, c.key, "2", "cr.ini")) << c.before;
    EXPECT_EQ(ReadWinFile("C:\\WINDOWS\\cr.ini"), c.after) << c.before;
    EXPECT_EQ(Get(c.section, c.key, "", 64, nullptr, "cr.ini"), "2") << c.before;
    if (c.other) {
      EXPECT_EQ(Get(c.section, c.other, "", 64, nullptr, "cr.ini"), c.otherValue) << c.before;
    }
  }
}

TEST_F(IniTest, WritesReplaceInPlaceAndKeepEverythingElse) {
  ASSERT_TRUE(WritePrivateProfileStringA("SCANNER", "model", "New", "kvds32.ini"));
  ASSERT_TRUE(WritePrivateProfileStringA("Scanner", "Added", "1", "kvds32.ini"));
  ASSERT_TRUE(WritePrivateProfileStringA("Other", "Junk", nullptr, "kvds32.ini"));  // missing: nothing to do
  ASSERT_TRUE(WritePrivateProfileStringA("Scanner", "Junk", nullptr, "kvds32.ini"));
  ASSERT_TRUE(WritePrivateProfileStringA("Fresh", "Key", "v", "kvds32.ini"));
  EXPECT_EQ(ReadWinFile("C:\\WINDOWS\\kvds32.ini"),
            "; settings\r\n"
            "[Scanner]\r\n"
            "model=New\r\n"
            "Quoted=\"  spaced  \"\r\n"
            "Single='x'\r\n"
            "Help File=help.hlp\r\n"
            "Power save =5\r\n"
            "Brightness= -40\r\n"
            "Empty=\r\n"
            "Added=1\r\n"
            "\r\n"
            "[Other]\r\n"
            "Model=second\r\n"
            "\r\n"
            "[Fresh]\r\n"
            "Key=v\r\n");
  // The very next read sees each write.
  EXPECT_EQ(Get("Scanner", "Model", "", 64), "New");
  ASSERT_TRUE(WritePrivateProfileStringA("Other", nullptr, nullptr, "kvds32.ini"));
  EXPECT_EQ(Get("Other", "Model", "gone", 64), "gone");
  EXPECT_TRUE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, "kvds32.ini"));  // a flush
  // A new file is made; a missing folder fails.
  ASSERT_TRUE(WritePrivateProfileStringW(u"GetUserID", u"UserID", u"", u"C:\\Data2.ini"));
  WCHAR w[8] = u"zzzz";
  EXPECT_EQ(GetPrivateProfileStringW(u"GetUserID", u"UserID", u"def", w, 8, u"C:\\Data2.ini"), 0u);
  EXPECT_EQ(w[0], 0);
  EXPECT_FALSE(WritePrivateProfileStringA("S", "K", "V", "C:\\NoDir\\x.ini"));
  Fault("WritePrivateProfileString");
  EXPECT_FALSE(WritePrivateProfileStringA("S", "K", "V", "kvds32.ini"));
}

TEST_F(IniTest, ASettingLoaderCanWriteTheFileItReads) {
  for (int i = 0; i < 3; i++) {
    char buf[16];
    GetPrivateProfileStringA("Scanner", "Model", "", buf, sizeof buf, "kvds32.ini");
    std::string v = std::to_string(i);
    ASSERT_TRUE(WritePrivateProfileStringA("Scanner", "SettingVer", v.c_str(), "kvds32.ini"));
    EXPECT_EQ((int)GetPrivateProfileIntA("Scanner", "SettingVer", -1, "kvds32.ini"), i);
  }
}

TEST_F(IniTest, SectionsAsListsWithTheShortBufferRule) {
  WriteWinFile("C:\\WINDOWS\\Uninst.Dat", "[Files]\r\nNUL=a\r\n; note\r\nNUL=b\r\nX = y \r\n[Next]\r\n");
  char buf[64];
  memset(buf, '#', sizeof buf);
  DWORD n = GetPrivateProfileSectionA("files", buf, sizeof buf, "Uninst.Dat");
  EXPECT_EQ(n, 18u);
  EXPECT_EQ(std::string(buf, 19), std::string("NUL=a\0NUL=b\0X = y\0\0", 19));
  memset(buf, '#', sizeof buf);
  EXPECT_EQ(GetPrivateProfileSectionA("Files", buf, 8, "Uninst.Dat"), 6u);  // size - 2 when cut
  EXPECT_EQ(std::string(buf, 8), std::string("NUL=a\0\0\0", 8));
  // Key and section lists.
  EXPECT_EQ(GetPrivateProfileStringA("Files", nullptr, "", buf, sizeof buf, "Uninst.Dat"), 10u);
  EXPECT_EQ(std::string(buf, 11), std::string("NUL\0NUL\0X\0", 11));
  EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, "Uninst.Dat"), 11u);
  EXPECT_EQ(std::string(buf, 12), std::string("Files\0Next\0\0", 12));

  ASSERT_TRUE(WritePrivateProfileSectionA("Files", "NUL=c\0NUL=d\0", "Uninst.Dat"));
  ASSERT_TRUE(WritePrivateProfileSectionA("Added", "K=1\0", "Uninst.Dat"));
  EXPECT_EQ(ReadWinFile("C:\\WINDOWS\\Uninst.Dat"), "[Files]\r\nNUL=c\r\nNUL=d\r\n[Next]\r\n\r\n[Added]\r\nK=1\r\n");
}

TEST_F(IniTest, WinIniThroughTheProfileCalls) {
  ASSERT_TRUE(WriteProfileStringA("Devices", "KV Printer", "winspool,LPT1:"));
  char buf[64];
  EXPECT_EQ(GetProfileStringA("devices", "kv printer", "", buf, sizeof buf), 14u);
  EXPECT_STREQ(buf, "winspool,LPT1:");
  EXPECT_EQ(GetProfileIntA("Devices", "Missing", 3), 3u);
  EXPECT_NE(ReadWinFile("C:\\WINDOWS\\WIN.INI").find("[windows]"), std::string::npos);
}

// Reads keep the parsed file; every way the file can change in between is
// seen by the next read: the layer's own file calls, another program's
// rewrite of the same size, a removal, a new file of another spelling.
TEST_F(IniTest, AKeptFileIsReadAgainWhenItChanges) {
  const char* file = "C:\\WINDOWS\\kvds32.ini";
  EXPECT_EQ(GetPrivateProfileIntA("Scanner", "Power save", 0, "kvds32.ini"), 5u);
  // Rewritten in place through CreateFile / WriteFile, at the same size.
  std::string text = ReadWinFile(file);
  size_t at = text.find("save =5");
  ASSERT_NE(at, std::string::npos);
  text[at + 6] = '7';
  HANDLE h = CreateFileA(file, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD put = 0;
  ASSERT_TRUE(WriteFile(h, text.data(), (DWORD)text.size(), &put, nullptr));
  EXPECT_EQ(GetPrivateProfileIntA("Scanner", "Power save", 0, "kvds32.ini"), 7u);  // the handle is still open
  CloseHandle(h);
  // Replaced by another program of the machine.
  ASSERT_EQ(
      RunInChildProcess([] { return WritePrivateProfileStringA("Scanner", "Power save", "8", "kvds32.ini") ? 0 : 1; }),
      0);
  EXPECT_EQ(GetPrivateProfileIntA("Scanner", "Power save", 0, "kvds32.ini"), 8u);
  // Removed, then made anew under another spelling of its name.
  ASSERT_TRUE(DeleteFileA(file));
  EXPECT_EQ(GetPrivateProfileIntA("Scanner", "Power save", -1, "kvds32.ini"), (UINT)-1);
  WriteWinFile("C:\\WINDOWS\\KVDS32.INI", "[Scanner]\r\nPower save=9\r\n");
  EXPECT_EQ(GetPrivateProfileIntA("Scanner", "Power save", 0, "kvds32.ini"), 9u);
  // A write through the profile calls is seen at once.
  ASSERT_TRUE(WritePrivateProfileStringA("Scanner", "Power save", "4", "kvds32.ini"));
  EXPECT_EQ(GetPrivateProfileIntA("Scanner", "Power save", 0, "KVDS32.INI"), 4u);
}

// A missing file is answered from the cache while its folder stays as it
// was; a file made there later, under any spelling, is read.
TEST_F(IniTest, AMissingFileIsSeenOnceItIsMade) {
  EXPECT_EQ(GetPrivateProfileIntA("Job", "Copies", 1, "later.ini"), 1u);
  EXPECT_EQ(GetPrivateProfileIntA("Job", "Copies", 1, "later.ini"), 1u);
  ASSERT_EQ(RunInChildProcess([] {
              HANDLE h = CreateFileA("C:\\WINDOWS\\LATER.INI", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
              DWORD put = 0;
              bool ok = h != INVALID_HANDLE_VALUE && WriteFile(h, "[Job]\r\nCopies=3\r\n", 17, &put, nullptr);
              CloseHandle(h);
              return ok ? 0 : 1;
            }),
            0);
  EXPECT_EQ(GetPrivateProfileIntA("Job", "Copies", 1, "later.ini"), 3u);
}
