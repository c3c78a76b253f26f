// The full-disk double and the kill point: every write a program makes
// through the layer runs out of space at the budget, and a process can be
// ended just before any of its file-changing calls.
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "winhost_test.h"

namespace {

class FaultTest : public WinhostTest {
 protected:
  // Writes `text` with CreateFile/WriteFile; answers the bytes written and the error (0 on success).
  DWORD WriteWith(const char* path, const std::string& text, DWORD* put) const {
    HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(f, INVALID_HANDLE_VALUE);
    BOOL ok = WriteFile(f, text.data(), (DWORD)text.size(), put, nullptr);
    DWORD error = ok ? 0 : GetLastError();
    CloseHandle(f);
    return error;
  }
  std::string Helper(const std::string& env, const std::string& text) const {
    return "WINHOST_ROOT='" + RootDir() + "' " + env + " '" + SAVE_HELPER_PATH + "' '" + text + "' 2>&1";
  }
};

TEST_F(FaultTest, EveryWriterRunsOutOfSpaceAtTheBudget) {
  WriteWinFile("C:\\OLD.TXT", "the old copy");
  WriteWinFile("C:\\SOURCE.BIN", std::string(5000, 'x'));
  WriteWinFile("C:\\WINDOWS\\A.INI", "[s]\r\nk=old\r\n");
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\T", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);

  WhFault_SetDiskFree(10);
  // WriteFile writes what fits, then fails; nothing more fits after that.
  DWORD put = 0;
  EXPECT_EQ(WriteWith("C:\\NEW.TXT", std::string(25, 'a'), &put), (DWORD)ERROR_DISK_FULL);
  EXPECT_EQ(put, 10u);
  EXPECT_EQ(ReadWinFile("C:\\NEW.TXT"), std::string(10, 'a'));
  EXPECT_EQ(WhFault_DiskFree(), 0);
  EXPECT_EQ(WriteWith("C:\\NEW2.TXT", "b", &put), (DWORD)ERROR_DISK_FULL);
  EXPECT_EQ(put, 0u);

  // The 16-bit family.
  HFILE h = _lcreat("C:\\L.TXT", 0);
  ASSERT_NE(h, HFILE_ERROR);
  EXPECT_EQ(_lwrite(h, "abc", 3), (UINT)HFILE_ERROR);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DISK_FULL);
  _lclose(h);

  // A stream fails when what it buffered is flushed, with ENOSPC.
  for (bool flush : {true, false}) {
    FILE* stream = wh_fopen("C:\\S.TXT", "wb");
    ASSERT_NE(stream, nullptr);
    fputs("some text", stream);
    errno = 0;
    EXPECT_EQ(flush ? fflush(stream) : fclose(stream), EOF);
    EXPECT_EQ(errno, ENOSPC);
    if (flush) fclose(stream);
  }

  // The INI and registry writers fail and leave their files as they were.
  EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "new", "A.INI"));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DISK_FULL);
  EXPECT_EQ(ReadWinFile("C:\\WINDOWS\\A.INI"), "[s]\r\nk=old\r\n");
  EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, (const BYTE*)"x", 2), ERROR_DISK_FULL);
  EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);

  // A copy fails with the system's error and leaves no stump: a target that
  // was there stays whole, a new one is not made.
  EXPECT_FALSE(CopyFileA("C:\\SOURCE.BIN", "C:\\OLD.TXT", FALSE));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DISK_FULL);
  EXPECT_EQ(ReadWinFile("C:\\OLD.TXT"), "the old copy");
  EXPECT_FALSE(CopyFileA("C:\\SOURCE.BIN", "C:\\COPY.BIN", FALSE));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DISK_FULL);
  EXPECT_FALSE(WinFileExists("C:\\COPY.BIN"));

  // Reading, renaming and deleting need no space.
  EXPECT_TRUE(MoveFileA("C:\\NEW.TXT", "C:\\MOVED.TXT"));
  EXPECT_TRUE(DeleteFileA("C:\\MOVED.TXT"));

  // Without a limit everything goes again.
  WhFault_SetDiskFree(-1);
  EXPECT_EQ(WhFault_DiskFree(), -1);
  EXPECT_TRUE(CopyFileA("C:\\SOURCE.BIN", "C:\\OLD.TXT", FALSE));
  EXPECT_EQ(ReadWinFile("C:\\OLD.TXT"), std::string(5000, 'x'));
  EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, (const BYTE*)"x", 2), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(FaultTest, EachFileChangeCounts) {
  WriteWinFile("C:\\A.TXT", "abc");
  struct Case {
    const char* what;
    std::function<void()> run;
    long long changes;
  };
  const Case cases[] = {
      {"WriteFile",
       [] {
         DWORD put;
         HANDLE f = CreateFileA("C:\\A.TXT", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
         WriteFile(f, "xy", 2, &put, nullptr);
         WriteFile(f, "", 0, &put, nullptr);
         SetEndOfFile(f);
         CloseHandle(f);
       },
       2},
      {"a create that truncates",
       [] { CloseHandle(CreateFileA("C:\\A.TXT", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr)); }, 1},
      {"a create of a new file",
       [] { CloseHandle(CreateFileA("C:\\B.TXT", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr)); }, 0},
      {"MoveFile and DeleteFile",
       [] {
         MoveFileA("C:\\B.TXT", "C:\\C.TXT");
         DeleteFileA("C:\\C.TXT");
       },
       2},
      {"an INI write: the new file, then the replace", [] { WritePrivateProfileStringA("s", "k", "v", "C:\\T.INI"); },
       2},
      {"CopyFile: the copy, then the replace", [] { CopyFileA("C:\\T.INI", "C:\\U.INI", FALSE); }, 2},
      {"a stream: opening over a file, the flush, the rename and the remove",
       [] {
         FILE* f = wh_fopen("C:\\U.INI", "w");
         fputs("x", f);
         fclose(f);
         wh_rename("C:\\U.INI", "C:\\V.INI");
         wh_remove("C:\\V.INI");
       },
       4},
      {"a stream that only reads",
       [] {
         FILE* f = wh_fopen("C:\\T.INI", "r");
         fclose(f);
       },
       0},
  };
  for (const auto& c : cases) {
    long long before = WhFault_FileChanges();
    c.run();
    EXPECT_EQ(WhFault_FileChanges() - before, c.changes) << c.what;
  }
}

// A writer killed at each of its file changes in turn leaves the INI file and
// the hive whole: the old version or the new one.
TEST_F(FaultTest, KilledAtEveryChangeTheFilesAreOldOrNew) {
  WritePrivateProfileStringA("s", "k", "old", "C:\\WINDOWS\\A.INI");
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\T", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, "v", 0, REG_SZ, (const BYTE*)"old", 4);
  auto save = [&] {
    WritePrivateProfileStringA("s", "k", "new", "C:\\WINDOWS\\A.INI");
    RegSetValueExA(key, "v", 0, REG_SZ, (const BYTE*)"new", 4);
    return 0;
  };
  ASSERT_EQ(RunInChildProcess([&] {
              WhFault_ClearAll();
              save();
              return (int)WhFault_FileChanges();
            }),
            4);
  for (int n = 1; n <= 4; n++) {
    WritePrivateProfileStringA("s", "k", "old", "C:\\WINDOWS\\A.INI");
    RegSetValueExA(key, "v", 0, REG_SZ, (const BYTE*)"old", 4);
    EXPECT_EQ(RunInChildProcess([&] {
                WhFault_SetKillAtFileChange(n);
                return save();
              }),
              -1)
        << "kill at " << n;
    char value[16] = "";
    GetPrivateProfileStringA("s", "k", "", value, sizeof value, "C:\\WINDOWS\\A.INI");
    // 1 and 2: the INI file's new copy and its replace; 3 and 4: the hive's.
    EXPECT_STREQ(value, n <= 2 ? "old" : "new") << "kill at " << n;
    DWORD size = sizeof value;
    ASSERT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, (BYTE*)value, &size), ERROR_SUCCESS);
    EXPECT_STREQ(value, "old") << "kill at " << n;
  }
  RegCloseKey(key);
}

// A whole program on a full disk and killed, through the environment.
TEST_F(FaultTest, ProgramsTakeTheSettingsFromTheirEnvironment) {
  RunResult full = RunCommand(Helper("WINHOST_DISK_FREE=40", "a text longer than what is free"));
  EXPECT_EQ(full.status, 1) << full.out;
  EXPECT_NE(full.out.find("error 112"), std::string::npos) << full.out;

  const std::string countFile = RootDir() + "/changes";
  ASSERT_EQ(RunCommand(Helper("", "first")).status, 0);
  RunResult counted = RunCommand(Helper("WINHOST_FILE_CHANGE_COUNT='" + countFile + "'", "second"));
  ASSERT_EQ(counted.status, 0) << counted.out;
  std::ifstream in(countFile);
  int count = 0;
  in >> count;
  // The INI file's new copy and its replace, then the text file's truncation and write.
  ASSERT_EQ(count, 4);
  const char* ini[] = {"first", "first", "second", "second"};
  const char* text[] = {"first", "first", "first", ""};
  for (int n = 1; n <= count; n++) {
    ASSERT_EQ(RunCommand(Helper("", "first")).status, 0);
    RunResult killed = RunCommand(Helper("WINHOST_KILL_AT_FILE_CHANGE=" + std::to_string(n), "second"));
    EXPECT_NE(killed.status, 0) << "kill at " << n;
    char value[16] = "";
    GetPrivateProfileStringA("saved", "text", "", value, sizeof value, "C:\\WINDOWS\\SAVE.INI");
    EXPECT_STREQ(value, ini[n - 1]) << "kill at " << n;
    // CreateFile and WriteFile in place: a kill between them loses the old text.
    EXPECT_EQ(ReadWinFile("C:\\SAVE.TXT"), text[n - 1]) << "kill at " << n;
  }
}

}  // namespace
