// The full-disk double and the kill point: every write a program makes
// through the layer runs out of space at the budget, and a process can be
// ended just before any of its file-changing calls.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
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
  // Temporary files of replaces in the Windows folder and the registry's.
  int Temps() const {
    int n = 0;
    for (const char* dir : {"/C/WINDOWS", "/registry"})
      for (const auto& e : std::filesystem::directory_iterator(RootDir() + dir))
        n += e.path().filename().string().find(".tmp") != std::string::npos;
    return n;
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
    // Killed before the rename, the new copy (made, perhaps not yet written) is left beside the file.
    EXPECT_EQ(Temps(), 1) << "kill at " << n;
  }
  // The next write of each file removes what killed writes left.
  ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "old", "C:\\WINDOWS\\A.INI"));
  ASSERT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, (const BYTE*)"old", 4), ERROR_SUCCESS);
  EXPECT_EQ(Temps(), 0);
  RegCloseKey(key);
}

// A temporary file is left only by a writer that has ended, and whether one
// has is told by the lock the writer holds on the file, not by a process id,
// which a zombie keeps and another process may be given.
TEST_F(FaultTest, TheNextReplaceRemovesTheTemporaryFilesOfEveryEndedWriter) {
  WriteWinFile("C:\\WINDOWS\\A.INI", "[s]\r\nk=old\r\n");
  const std::string ini = MapPath("C:\\WINDOWS\\A.INI");
  // A writer killed before its rename and not reaped: a zombie.
  fflush(nullptr);
  const pid_t zombie = fork();
  if (zombie == 0) {
    WhFault_SetKillAtFileChange(2);  // the new copy's write, then its replace
    WritePrivateProfileStringA("s", "k", "new", "C:\\WINDOWS\\A.INI");
    _exit(0);
  }
  ASSERT_GT(zombie, 0);
  siginfo_t ended{};
  ASSERT_EQ(waitid(P_PID, (id_t)zombie, &ended, WEXITED | WNOWAIT), 0);
  ASSERT_EQ(ended.si_code, CLD_KILLED);
  // Files left by writers whose ids now belong to living processes: this
  // test's parent and this test itself.
  for (pid_t reused : {getppid(), getpid()})
    std::ofstream(ini + ".tmp" + std::to_string(reused) + "-4711") << "[s]\r\nk=cut";
  ASSERT_EQ(Temps(), 3);

  EXPECT_TRUE(WritePrivateProfileStringA("s", "k", "newer", "C:\\WINDOWS\\A.INI"));
  EXPECT_EQ(Temps(), 0);
  EXPECT_EQ(ReadWinFile("C:\\WINDOWS\\A.INI"), "[s]\r\nk=newer\r\n");
  int status = 0;
  EXPECT_EQ(waitpid(zombie, &status, 0), zombie);
}

// A writer still at work keeps its temporary file through another writer's
// replace of the same file, and its own replace then goes through.
TEST_F(FaultTest, ALiveWritersTemporaryFileStaysThroughAnotherReplace) {
  WriteWinFile("C:\\WINDOWS\\A.INI", "[s]\r\nk=old\r\n");
  // The other writer copies from a pipe, so it stays in the middle of its
  // copy, its temporary file made, until this test writes the pipe.
  const std::string fifo = MapPath("C:\\WINDOWS\\PIPE.INI");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fflush(nullptr);
  const pid_t writer = fork();
  if (writer == 0) _exit(CopyFileA("C:\\WINDOWS\\PIPE.INI", "C:\\WINDOWS\\A.INI", FALSE) ? 0 : 1);
  ASSERT_GT(writer, 0);
  const int pipe = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);  // until the copy reads it
  ASSERT_GE(pipe, 0);
  EXPECT_EQ(Temps(), 1);
  EXPECT_TRUE(WritePrivateProfileStringA("s", "k", "mine", "C:\\WINDOWS\\A.INI"));
  EXPECT_EQ(Temps(), 1) << "the living writer's temporary file was taken";
  const std::string theirs = "[s]\r\nk=theirs\r\n";
  EXPECT_EQ(write(pipe, theirs.data(), theirs.size()), (ssize_t)theirs.size());
  close(pipe);
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other writer's copy failed";
  EXPECT_EQ(ReadWinFile("C:\\WINDOWS\\A.INI"), theirs);
  unlink(fifo.c_str());
  EXPECT_EQ(Temps(), 0);
}

// ---- the switch against a real small disk ----

// One write call of the layer from a known start: the old files below, a
// new file written, or an old one replaced. Its outcome is a line of text:
// whether it went, the error, and what the files hold after it.
struct DiskWriter {
  const char* name;
  std::function<std::string()> write;
};

std::string Outcome(bool ok, DWORD error, const std::string& holds) {
  return std::string(ok ? "ok" : "failed") + " error " + std::to_string(ok ? 0 : error) + ", " + holds;
}

std::string SizeOf(const char* winPath) {
  char host[4096];
  if (!WhRoot_MapPath(winPath, host, sizeof host)) return "unmapped";
  struct stat st {};
  return stat(host, &st) == 0 ? std::to_string(st.st_size) + " bytes" : "no file";
}

const std::string kBig(10000, 'b');

const DiskWriter kDiskWriters[] = {
    {"WriteFile",
     [] {
       HANDLE f = CreateFileA("C:\\NEW.TXT", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
       DWORD put = 0;
       const BOOL ok = WriteFile(f, kBig.data(), (DWORD)kBig.size(), &put, nullptr);
       const DWORD error = GetLastError();
       CloseHandle(f);
       return Outcome(ok, error, std::to_string(put) + " written, " + SizeOf("C:\\NEW.TXT"));
     }},
    {"_lwrite",
     [] {
       HFILE f = _lcreat("C:\\NEW.TXT", 0);
       const UINT put = _lwrite(f, kBig.data(), (UINT)kBig.size());
       const DWORD error = GetLastError();
       _lclose(f);
       return Outcome(put == kBig.size(), error, SizeOf("C:\\NEW.TXT"));
     }},
    {"a stream",
     [] {
       FILE* f = wh_fopen("C:\\NEW.TXT", "wb");
       const bool put = fwrite(kBig.data(), 1, kBig.size(), f) == kBig.size();
       errno = 0;
       const bool closed = fclose(f) == 0;
       return Outcome(put && closed, (DWORD)errno, SizeOf("C:\\NEW.TXT"));
     }},
    {"an INI write",
     [] {
       const BOOL ok = WritePrivateProfileStringA("s", "k", kBig.c_str(), "C:\\WINDOWS\\A.INI");
       const DWORD error = GetLastError();
       return Outcome(ok, error, SizeOf("C:\\WINDOWS\\A.INI"));
     }},
    {"a registry write",
     [] {
       HKEY key = nullptr;
       LONG error =
           RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\T", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
       if (error == ERROR_SUCCESS)
         error = RegSetValueExA(key, "v", 0, REG_BINARY, (const BYTE*)kBig.data(), (DWORD)kBig.size());
       DWORD size = 0;
       const LONG read = key ? RegQueryValueExA(key, "v", nullptr, nullptr, nullptr, &size) : ERROR_INVALID_HANDLE;
       if (key) RegCloseKey(key);
       return Outcome(error == ERROR_SUCCESS, (DWORD)error,
                      read == ERROR_SUCCESS ? std::to_string(size) + " bytes held" : "not held");
     }},
    {"CopyFile over an old file",
     [] {
       const BOOL ok = CopyFileA("C:\\SOURCE.BIN", "C:\\OLD.TXT", FALSE);
       const DWORD error = GetLastError();
       return Outcome(ok, error, SizeOf("C:\\OLD.TXT"));
     }},
};

// The full-disk switch does what a real disk as full does: at each of these
// levels every writer writes as much, fails with the same error and leaves
// the same files as on a tmpfs with that much room. Both runs start from the
// same files (the switch's on a real disk with room to spare), as the
// switch gives back nothing a truncation frees.
TEST_F(FaultTest, TheSwitchBehavesAsARealDiskAsFull) {
  WH_NEED_SMALL_DISK();
  WriteWinFile("C:\\OLD.TXT", "the old copy");
  WriteWinFile("C:\\SOURCE.BIN", kBig);
  WriteWinFile("C:\\WINDOWS\\A.INI", "[s]\r\nk=old\r\n");
  const std::string outcomeFile = RootDir() + "/outcome";
  auto recorded = [&](const std::function<std::string()>& write) {
    return [&outcomeFile, write] { std::ofstream(outcomeFile) << write(); };
  };
  auto readOutcome = [&] {
    std::ifstream in(outcomeFile);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(outcomeFile);
    return text.str();
  };
  for (const DiskWriter& writer : kDiskWriters) {
    for (long long free : {0, 4096, 8192, 12288}) {
      SCOPED_TRACE(std::string(writer.name) + " with " + std::to_string(free) + " bytes free");
      ASSERT_EQ(RunOnSmallDisk((unsigned long long)free, recorded(writer.write)), 0);
      const std::string real = readOutcome();
      ASSERT_EQ(RunOnSmallDisk(1 << 20,
                               [&] {
                                 WhFault_SetDiskFree(free);
                                 recorded(writer.write)();
                               }),
                0);
      const std::string switched = readOutcome();
      EXPECT_FALSE(real.empty());
      EXPECT_EQ(switched, real);
    }
  }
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
