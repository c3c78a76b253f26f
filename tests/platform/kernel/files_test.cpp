// Files under the root: dispositions, sharing (also between processes),
// attributes, find order, temp and short names, the 16-bit family, devices.
#include <dlfcn.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "winhost/replace.h"
#include "winhost_test.h"

namespace fs = std::filesystem;

// The test program's own fsync, fdatasync and rename come before the C
// library's for every object of the process, the layer included: they note
// what reaches the disk and in which order, and can fail a flush as a full
// disk does.
namespace {
// Held by the hooks below and by the fixture whenever they touch g_diskEvents or g_syncErrno, so a
// hook running on another thread never meets a half-changed vector or errno.
std::mutex g_diskMutex;
// Events stay in call order, and FlushedAroundRename depends on that order. Sync paths come from
// /proc and rename paths from Canonical; both are resolved, so the two kinds compare equal for one
// file.
std::vector<std::string> g_diskEvents;  // "sync <path>" and "rename <from> <to>"
// With 0, every sync goes through to the real call. With a nonzero errno, NoteSync makes every
// fsync and fdatasync fail with it and skip the real flush. SetUp and TearDown put it back to 0,
// so an injected ENOSPC or EIO never outlives its test.
int g_syncErrno = 0;

// weakly_canonical resolves the part of the path that exists even when the last name does not,
// such as a rename's target before the rename. This lets a rename's paths match the resolved paths
// that /proc reports for syncs.
std::string Canonical(const std::string& path) { return fs::weakly_canonical(path).string(); }

// Finds the path behind fd through its /proc/self/fd link. A flushed folder's descriptor therefore
// shows up as "sync <folder>". Returns 0, or -1 with g_syncErrno put in errno.
int NoteSync(int fd) {
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  // readlink does not add a terminator, so only its n bytes are used. When it fails, nothing is
  // noted, but an injected failure still applies.
  ssize_t n = readlink(link, path, sizeof path - 1);
  std::lock_guard<std::mutex> lock(g_diskMutex);
  if (n > 0) g_diskEvents.push_back("sync " + std::string(path, (size_t)n));
  // The event is noted before this check, so a flush that is made to fail still appears in the
  // log.
  if (!g_syncErrno) return 0;
  errno = g_syncErrno;
  return -1;
}
}  // namespace

// These C-linkage definitions in the test program come before the C library's for every object of
// the process. dlsym(RTLD_NEXT) fetches the next definition, the C library's, once on the first
// call. The real flush runs only when NoteSync lets it.
extern "C" int fsync(int fd) {
  static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  return NoteSync(fd) == 0 ? real(fd) : -1;
}
// Same as fsync, so a layer that flushes with either call is logged and made to fail in the same
// way.
extern "C" int fdatasync(int fd) {
  static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
  return NoteSync(fd) == 0 ? real(fd) : -1;
}
// The rename is noted before the real call, so a rename that then fails is still in the log.
extern "C" int rename(const char* from, const char* to) {
  static auto real = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
  {
    // Computed before the rename, while `from` still exists and `to` may not. Canonical handles
    // the missing target, and this is done outside the lock.
    const std::string note = "rename " + Canonical(from) + " " + Canonical(to);
    std::lock_guard<std::mutex> lock(g_diskMutex);
    g_diskEvents.push_back(note);
  }
  return real(from, to);
}

// Adds the flush and rename log to WinhostTest's machine root.
class FilesTest : public WinhostTest {
 protected:
  // The base SetUp runs first, so anything it logged is dropped and each test starts with an empty
  // log and no injected errno.
  void SetUp() override {
    WinhostTest::SetUp();
    std::lock_guard<std::mutex> lock(g_diskMutex);
    g_diskEvents.clear();
    g_syncErrno = 0;
  }
  // The injected errno is cleared before the base teardown runs, so that teardown's own file work
  // is not made to fail.
  void TearDown() override {
    {
      std::lock_guard<std::mutex> lock(g_diskMutex);
      g_syncErrno = 0;
    }
    WinhostTest::TearDown();
  }
  // std::exchange moves the log out and leaves it empty under the lock, so each call answers only
  // what happened since the previous call.
  static std::vector<std::string> TakeDiskEvents() {
    std::lock_guard<std::mutex> lock(g_diskMutex);
    return std::exchange(g_diskEvents, {});
  }
  // Empty when the file named `winPath` got its name by a rename whose
  // source was flushed before it and whose folder was flushed after it;
  // otherwise what is missing, with the events seen.
  std::string FlushedAroundRename(const std::string& winPath) const {
    // Both are host paths resolved like the logged ones: the target, and its parent folder, whose
    // flush /proc reports as that folder's path.
    const std::string target = Canonical(MapPath(winPath)), folder = fs::path(target).parent_path().string();
    // Also empties the log, so each check sees only the events since the last take.
    const auto events = TakeDiskEvents();
    std::string seen;
    for (const auto& e : events) seen += "\n  " + e;
    // `at` stays at events.size() when no rename onto the target is found.
    size_t at = events.size();
    std::string from;
    // Keeps the last rename whose text ends in " " + target, so the last of several renames onto
    // one name is the one checked. Example: with target /r/C/a.ini, "rename /r/C/a.ini.tmp
    // /r/C/a.ini" matches.
    for (size_t i = 0; i < events.size(); i++)
      if (events[i].compare(0, 7, "rename ") == 0 && events[i].size() > target.size() &&
          events[i].compare(events[i].size() - target.size() - 1, std::string::npos, " " + target) == 0) {
        at = i;
        // Cuts out the text between "rename " (7 characters) and the space before the target.
        // Example: "rename /a /b" has 12 characters, so 12 - 2 - 8 = 2 gives "/a".
        from = events[i].substr(7, events[i].size() - target.size() - 8);
      }
    if (at == events.size()) return "no rename onto " + target + seen;
    bool dataFirst = false, folderAfter = false;
    // Only a sync of the exact source path before the rename counts for the data. Only a sync of
    // the target's folder after it counts for the folder; the source's folder does not count.
    for (size_t i = 0; i < at; i++) dataFirst = dataFirst || events[i] == "sync " + from;
    for (size_t i = at + 1; i < events.size(); i++) folderAfter = folderAfter || events[i] == "sync " + folder;
    // The data check is reported before the folder check, and both messages carry the whole log.
    if (!dataFirst) return "the data was not flushed before the rename" + seen;
    if (!folderAfter) return "the folder was not flushed after the rename" + seen;
    return "";
  }
};

namespace {
// Defaults to OPEN_EXISTING, so tests that open a file already there pass only the access and
// share modes.
HANDLE Open(const char* name, DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING) {
  return CreateFileA(name, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}
}  // namespace

TEST_F(FilesTest, CreateReadWriteSeekAndSize) {
  HANDLE h = Open("C:\\WINDOWS\\TEMP\\Job.prn", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD put = 0;
  ASSERT_TRUE(WriteFile(h, "0123456789", 10, &put, nullptr));
  EXPECT_EQ(put, 10u);
  // The size counts the unclosed write: 10 bytes, with the pointer left at 10.
  EXPECT_EQ(GetFileSize(h, nullptr), 10u);
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), 0u);
  char buf[16] = {};
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(h, buf, 16, &got, nullptr));
  EXPECT_EQ(got, 10u);  // fewer at the end of the file
  // From the end of 10, -3 gives 7.
  EXPECT_EQ(SetFilePointer(h, -3, nullptr, FILE_END), 7u);
  // From 7, -20 would give -13, so the call is refused and the pointer stays at 7.
  EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  // Cuts the file at the pointer, 7, which leaves "0123456".
  EXPECT_TRUE(SetEndOfFile(h));
  EXPECT_EQ(GetFileSize(h, nullptr), 7u);
  EXPECT_TRUE(CloseHandle(h));
  // Read back through a path in other case: names match whatever their case.
  EXPECT_EQ(ReadWinFile("c:\\windows\\temp\\JOB.PRN"), "0123456");
  // A handle already closed is no longer valid, so a second close fails.
  EXPECT_FALSE(CloseHandle(h));

  // The error is checked after successes too. A successful open must leave 0, except CREATE_ALWAYS
  // over an existing file, which succeeds with ERROR_ALREADY_EXISTS.
  struct Case {
    DWORD disposition;
    bool exists;
    bool ok;
    DWORD error;
  } cases[] = {{CREATE_NEW, true, false, ERROR_FILE_EXISTS},
               {CREATE_NEW, false, true, 0},
               {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND},
               {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS},
               {OPEN_ALWAYS, false, true, 0},
               {TRUNCATE_EXISTING, true, true, 0}};
  for (const auto& c : cases) {
    // Each case starts without the file. When the file is already gone, this delete fails and sets
    // an error that the open must replace.
    DeleteFileA("C:\\d.bin");
    if (c.exists) WriteWinFile("C:\\d.bin", "old");
    HANDLE f = Open("C:\\d.bin", GENERIC_WRITE, 0, c.disposition);
    EXPECT_EQ(f != INVALID_HANDLE_VALUE, c.ok) << c.disposition;
    EXPECT_EQ(GetLastError(), c.error) << c.disposition;
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
  }
  // A missing parent folder gives PATH_NOT_FOUND, not FILE_NOT_FOUND.
  EXPECT_EQ(Open("C:\\NoFolder\\x.bin", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
}

// Each handle has a file pointer of its own: reads and writes go where its
// pointer stands, a seek past the end and a write there leave zeros between,
// and FILE_END counts what another handle wrote.
TEST_F(FilesTest, EachHandleKeepsItsOwnFilePointer) {
  // Both opens share reading and writing, so the second open can stand beside the first.
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE writer = Open("C:\\WINDOWS\\TEMP\\Two.bin", GENERIC_READ | GENERIC_WRITE, share, CREATE_ALWAYS);
  HANDLE reader = Open("C:\\WINDOWS\\TEMP\\Two.bin", GENERIC_READ, share);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(writer, "abcdef", 6, &n, nullptr));
  char got[16] = {};
  // The reader's pointer moves to 2; the writer's stays at 6.
  ASSERT_TRUE(ReadFile(reader, got, 2, &n, nullptr));
  EXPECT_EQ(std::string(got, n), "ab");
  EXPECT_EQ(SetFilePointer(writer, 0, nullptr, FILE_CURRENT), 6u) << "the reader's read moved only its pointer";
  // 2 past the end of 6 is 8. The write of "Z" there makes the file 9 bytes long, with zeros at 6
  // and 7.
  EXPECT_EQ(SetFilePointer(writer, 2, nullptr, FILE_END), 8u);
  ASSERT_TRUE(WriteFile(writer, "Z", 1, &n, nullptr));
  EXPECT_EQ(SetFilePointer(reader, 0, nullptr, FILE_CURRENT), 2u);
  ASSERT_TRUE(ReadFile(reader, got, sizeof got, &n, nullptr));
  // From 2, the reader gets the 7 bytes that remain: "cdef", two zeros and "Z".
  EXPECT_EQ(std::string(got, n), std::string("cdef\0\0Z", 7));
  // The end is now 9, so -1 gives 8.
  EXPECT_EQ(SetFilePointer(reader, -1, nullptr, FILE_END), 8u) << "the end is where the writer left it";
  ASSERT_TRUE(ReadFile(reader, got, sizeof got, &n, nullptr));
  EXPECT_EQ(std::string(got, n), "Z");
  ASSERT_TRUE(ReadFile(reader, got, sizeof got, &n, nullptr));
  EXPECT_EQ(n, 0u) << "at the end a read gives nothing";
  EXPECT_TRUE(CloseHandle(reader));
  EXPECT_TRUE(CloseHandle(writer));
}

TEST_F(FilesTest, InjectedFileFailures) {
  WriteWinFile("C:\\WINDOWS\\wm.dat", "watermark");
  // The fault names the path in upper case while the open uses lower case. As the next two opens
  // show, it fails only the first matching call.
  Fault("CreateFile:C:\\WINDOWS\\WM.DAT");
  EXPECT_EQ(Open("c:\\windows\\wm.dat", GENERIC_READ, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
  HANDLE h = Open("C:\\WINDOWS\\wm.dat", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  char buf[4];
  DWORD n;
  Fault("ReadFile");
  EXPECT_FALSE(ReadFile(h, buf, 4, &n, nullptr));
  Fault("SetFilePointer");
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  Fault("GetFileSize");
  EXPECT_EQ(GetFileSize(h, nullptr), INVALID_FILE_SIZE);
  // This fault lets the write succeed but reports 4 of the 8 bytes as put.
  Fault("WriteFile:short");
  EXPECT_TRUE(WriteFile(h, "abcdefgh", 8, &n, nullptr));
  EXPECT_EQ(n, 4u);
  Fault("WriteFile");
  EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
  CloseHandle(h);
}

// A second open succeeds only if the first's share mode admits the second's access and the
// second's share mode admits the first's. In row five, the first holds write access but the second
// shares only reading, so it is refused. In row six, both share both ways, so writing is allowed.
TEST_F(FilesTest, SharingModesBetweenOpens) {
  WriteWinFile("C:\\shared.dat", "data");
  struct Case {
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool secondOk;
  } cases[] = {
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},       // first denies writing
      {GENERIC_WRITE, 0, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false},  // exclusive
      {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_READ, FILE_SHARE_READ, true},
      {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_READ, FILE_SHARE_READ, false},
      {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
  };
  for (const auto& c : cases) {
    HANDLE a = Open("C:\\shared.dat", c.firstAccess, c.firstShare);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    HANDLE b = Open("C:\\SHARED.DAT", c.secondAccess, c.secondShare);
    EXPECT_EQ(b != INVALID_HANDLE_VALUE, c.secondOk)
        << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/" << c.secondShare;
    // A refusal must say why: ERROR_SHARING_VIOLATION.
    if (b == INVALID_HANDLE_VALUE)
      EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    else
      CloseHandle(b);
    CloseHandle(a);
    // Closing releases the claim at once.
    HANDLE c2 = Open("C:\\shared.dat", GENERIC_READ | GENERIC_WRITE, 0);
    EXPECT_NE(c2, INVALID_HANDLE_VALUE);
    CloseHandle(c2);
  }
}

// toParent carries the child's open result and later its signal that it has closed; toChild tells
// the child when to close.
TEST_F(FilesTest, SharingIsEnforcedBetweenProcesses) {
  WriteWinFile("C:\\WINDOWS\\spool.tmp", "x");
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Share mode 0: the child's claim denies every other open.
    HANDLE h = Open("C:\\WINDOWS\\spool.tmp", GENERIC_WRITE, 0);
    char ok = h != INVALID_HANDLE_VALUE ? 'y' : 'n';
    (void)!write(toParent[1], &ok, 1);
    char wait;
    (void)!read(toChild[0], &wait, 1);
    CloseHandle(h);
    (void)!write(toParent[1], &ok, 1);
    _exit(0);
  }
  char ok = 0;
  // Waiting for the child's answer puts the opens below after its claim.
  ASSERT_EQ(read(toParent[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  // A refused claim leaves the holder's lock in force: refused again.
  for (int attempt = 0; attempt < 2; attempt++) {
    EXPECT_EQ(Open("C:\\WINDOWS\\spool.tmp", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
  }
  // A file held in another process cannot be deleted either.
  EXPECT_FALSE(DeleteFileA("C:\\WINDOWS\\spool.tmp"));
  (void)!write(toChild[1], "x", 1);
  // The child writes this byte only after CloseHandle, so the open that follows runs once the
  // claim is gone.
  ASSERT_EQ(read(toParent[0], &ok, 1), 1);
  HANDLE h = Open("C:\\WINDOWS\\spool.tmp", GENERIC_READ, FILE_SHARE_READ);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  int status = 0;
  // Reaps the child so no zombie remains.
  waitpid(pid, &status, 0);
  // The claims live in the root's one claims file: no file a path.
  EXPECT_FALSE(fs::exists(fs::path(RootDir()) / "winhost/locks/share"));
}

// A claims file made anew (a root laid out again under a running program)
// is the one every claim then goes to: a program that opened files before
// still meets another process's claims, and they meet its.
TEST_F(FilesTest, SharingHoldsAfterTheClaimsFileIsMadeAnew) {
  WriteWinFile("C:\\WINDOWS\\job.spl", "x");
  // This process uses the claims file once before it is removed.
  HANDLE before = Open("C:\\WINDOWS\\job.spl", GENERIC_READ, FILE_SHARE_READ);
  ASSERT_NE(before, INVALID_HANDLE_VALUE);
  CloseHandle(before);
  const fs::path claims = fs::path(RootDir()) / "winhost/locks/share.claims";
  // fs::remove answers true only if the file was there, so this also checks where the claims file
  // lives.
  ASSERT_TRUE(fs::remove(claims));
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child, forked after the removal, makes its claim in whatever claims file the layer now
    // uses.
    HANDLE h = Open("C:\\WINDOWS\\job.spl", GENERIC_WRITE, 0);
    char ok = h != INVALID_HANDLE_VALUE ? 'y' : 'n';
    (void)!write(toParent[1], &ok, 1);
    char wait;
    (void)!read(toChild[0], &wait, 1);
    _exit(0);  // the claim goes with the process
  }
  char ok = 0;
  ASSERT_EQ(read(toParent[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  // The parent, which used the old file, must still meet the child's claim. Both processes must
  // therefore be using the one new file.
  EXPECT_EQ(Open("C:\\WINDOWS\\job.spl", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
  (void)!write(toChild[1], "x", 1);
  int status = 0;
  waitpid(pid, &status, 0);
  // The child ended without CloseHandle, so its claim ended with the process.
  HANDLE after = Open("C:\\WINDOWS\\job.spl", GENERIC_READ, FILE_SHARE_READ);
  EXPECT_NE(after, INVALID_HANDLE_VALUE) << "the dead holder's claim went with it";
  CloseHandle(after);
}

// Of opens in several processes that race for one file, each denying the
// others, exactly one gets it, round after round. The processes wait for
// the start spinning on shared memory, so that their opens meet.
TEST_F(FilesTest, OfRacingOpensThatDenyEachOtherExactlyOneWins) {
  WriteWinFile("C:\\WINDOWS\\race.dat", "x");
  constexpr int kProcesses = 4, kRounds = 100;
  // Placed in MAP_SHARED anonymous memory so the forked children and the parent see the same
  // counters. They are atomics because several processes change them.
  struct Race {
    std::atomic<int> ready, go, answered, release;
    char answers[kProcesses];
  };
  void* shared = mmap(nullptr, sizeof(Race), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  // Placement new builds the Race, zeroed, inside the shared mapping.
  Race* race = new (shared) Race{};
  for (int round = 0; round < kRounds; round++) {
    // Reset before each round's forks, so every child starts from zeros.
    race->ready = race->go = race->answered = race->release = 0;
    std::vector<pid_t> children;
    for (int i = 0; i < kProcesses; i++) {
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        // The parent sets go only after all four children have counted in here, so their opens
        // start close together.
        race->ready++;
        while (!race->go) sched_yield();
        // Share mode 0: each open denies all the others.
        HANDLE h = Open("C:\\WINDOWS\\race.dat", GENERIC_READ | GENERIC_WRITE, 0);
        // '?' marks any other failure, which makes the sorted answers differ from the expected
        // ones.
        race->answers[i] = h != INVALID_HANDLE_VALUE ? 'y' : GetLastError() == ERROR_SHARING_VIOLATION ? 'n' : '?';
        race->answered++;
        while (!race->release) sched_yield();  // the winner holds the file until every one has tried
        _exit(0);
      }
      children.push_back(pid);
    }
    while (race->ready < kProcesses) sched_yield();
    race->go = 1;
    while (race->answered < kProcesses) sched_yield();
    // The winner is released only after every child has answered. Otherwise a late opener could
    // find the file free after the winner left, and two 'y' answers would appear.
    race->release = 1;
    for (pid_t pid : children) waitpid(pid, nullptr, 0);
    std::string answers(race->answers, kProcesses);
    // Sorted, one winner and three losers read "nnny", since 'n' sorts before 'y'.
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, std::string(kProcesses - 1, 'n') + "y") << "round " << round;
  }
  munmap(shared, sizeof(Race));
}

// A read-only mark another process sets or clears counts at this process's
// next open for writing: also once the root's claims file is made anew, and
// when that process was killed just after its change.
TEST_F(FilesTest, AttributesAnotherProcessChangesCountAtTheNextOpen) {
  const char* const form = "C:\\WINDOWS\\form.ovl";
  WriteWinFile(form, "x");
  // Answers 0 when the open succeeds, else the open's error.
  auto openForWriting = [&]() -> DWORD {
    HANDLE h = Open(form, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);
    if (h == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(h);
    return 0;
  };
  // The child changes the attributes and exits with 0 only when SetFileAttributesA succeeded. The
  // lambda answers true only for that exit. With killedAfter, the child first arms the
  // "AttributesCounted" fault.
  auto markInAnotherProcess = [&](DWORD attributes, bool killedAfter) {
    pid_t pid = fork();
    if (pid == 0) {
      if (killedAfter) WhFault_Set("AttributesCounted", 1);
      _exit(SetFileAttributesA(form, attributes) ? 0 : 1);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  const fs::path claims = fs::path(RootDir()) / "winhost/locks/share.claims";
  struct Case {
    const char* when;
    bool killedAfter, claimsMadeAnew;
  } cases[] = {{"at first", false, false},
               {"when the other process was killed after its change", true, false},
               {"after the claims file was made anew", false, true},
               {"with a change since made whole", false, false}};
  // The cases share one file and run in order. Each ends with the mark cleared, so the next case
  // starts writable.
  for (const Case& c : cases) {
    if (c.claimsMadeAnew) {
      // Removed before this case's changes, so the other process's mark must be seen through a
      // claims file made anew.
      ASSERT_TRUE(fs::remove(claims));
    }
    EXPECT_EQ(openForWriting(), 0u) << c.when;
    ASSERT_TRUE(markInAnotherProcess(FILE_ATTRIBUTE_READONLY, c.killedAfter));
    // The mark set in the other process must be seen at this open, as ERROR_ACCESS_DENIED.
    EXPECT_EQ(openForWriting(), (DWORD)ERROR_ACCESS_DENIED) << c.when;
    HANDLE reader = Open(form, GENERIC_READ, FILE_SHARE_READ);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE) << "a read-only file opens for reading, " << c.when;
    CloseHandle(reader);
    ASSERT_TRUE(markInAnotherProcess(FILE_ATTRIBUTE_NORMAL, c.killedAfter));
    EXPECT_EQ(openForWriting(), 0u) << c.when;
  }
}

// Sharing claims make no file of their own and the lock files of INI
// writers go with their last holder: a long run that opens many distinct
// files leaves none behind, and a holder's close leaves the claims of the
// others in force.
TEST_F(FilesTest, LockFilesGoWithTheirLastHolder) {
  const fs::path locks = fs::path(RootDir()) / "winhost/locks";
  // Counts regular files inside a "share" folder, or named "ini-...", anywhere under the locks
  // folder. The error_code form makes a missing locks folder count as 0 instead of throwing.
  auto leftovers = [&] {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(locks, ec)) {
      const std::string name = e.path().filename().string();
      if (e.is_regular_file() && (e.path().parent_path().filename() == "share" || name.rfind("ini-", 0) == 0)) n++;
    }
    return n;
  };
  // Sixty distinct opens and INI writes, each closed or finished, must leave no lock file behind.
  for (int i = 0; i < 60; i++) {
    const std::string name = "C:\\scan" + std::to_string(i) + ".bmp";
    HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << name;
    CloseHandle(h);
    const std::string ini = "C:\\set" + std::to_string(i) + ".ini";
    ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "v", ini.c_str()));
  }
  EXPECT_EQ(leftovers(), 0);

  // Two readers; the first goes, the second still denies writing.
  HANDLE a = Open("C:\\scan1.bmp", GENERIC_READ, FILE_SHARE_READ);
  // Two read opens that share only reading.
  HANDLE b = Open("C:\\scan1.bmp", GENERIC_READ, FILE_SHARE_READ);
  ASSERT_NE(b, INVALID_HANDLE_VALUE);
  // Closing a leaves b's claim in force, so the write open below must still be refused.
  CloseHandle(a);
  EXPECT_EQ(Open("C:\\scan1.bmp", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
  EXPECT_EQ(leftovers(), 0) << "a held claim is a lock in the claims file";
  CloseHandle(b);
  EXPECT_EQ(leftovers(), 0);
  HANDLE c = Open("C:\\scan1.bmp", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  EXPECT_NE(c, INVALID_HANDLE_VALUE) << "the last reader's close let the claim go";
  CloseHandle(c);
}

TEST_F(FilesTest, DeleteRules) {
  WriteWinFile("C:\\a.txt", "a");
  HANDLE h = Open("C:\\a.txt", GENERIC_READ, FILE_SHARE_READ);
  // A read-only file refuses both deletion and an open for writing, each with access denied.
  EXPECT_FALSE(DeleteFileA("C:\\a.txt"));  // open without delete sharing
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
  CloseHandle(h);
  ASSERT_TRUE(SetFileAttributesA("C:\\a.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(DeleteFileA("C:\\a.txt"));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  EXPECT_EQ(Open("C:\\a.txt", GENERIC_WRITE, 0), INVALID_HANDLE_VALUE);
  ASSERT_TRUE(SetFileAttributesA("C:\\a.txt", FILE_ATTRIBUTE_NORMAL));
  // As the next two calls show, this fault fails only the first delete.
  Fault("DeleteFile:C:\\A.TXT");  // in use by another program
  EXPECT_FALSE(DeleteFileA("c:\\a.txt"));
  EXPECT_TRUE(DeleteFileA("c:\\a.txt"));
  // Once the file is gone, a delete reports FILE_NOT_FOUND.
  EXPECT_FALSE(DeleteFileA("c:\\a.txt"));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, AttributesPersistAndFollowCopies) {
  WriteWinFile("C:\\Program Files\\App\\app.ini", "x");
  struct Case {
    const char* path;
    DWORD expected;
  } cases[] = {{"C:\\Program Files\\App", FILE_ATTRIBUTE_DIRECTORY},
               {"C:\\Program Files\\App\\app.ini", FILE_ATTRIBUTE_ARCHIVE},
               {"C:\\Program Files\\App\\none.ini", INVALID_FILE_ATTRIBUTES}};
  // A folder reports DIRECTORY, a newly written file ARCHIVE, and a missing name
  // INVALID_FILE_ATTRIBUTES.
  for (const auto& c : cases) EXPECT_EQ(GetFileAttributesA(c.path), c.expected) << c.path;
  // Set through a path in other case, then read back through the original case: attributes follow
  // the file whatever case names it.
  ASSERT_TRUE(SetFileAttributesA("C:\\PROGRAM FILES\\app\\APP.INI", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetFileAttributesA("C:\\Program Files\\App\\app.ini"),
            (DWORD)(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(CopyFileA("C:\\Program Files\\App\\app.ini", "C:\\copy.ini", FALSE));
  // The copy takes the source's attributes, so it is read-only in turn. That makes the next copy
  // onto it fail.
  EXPECT_EQ(GetFileAttributesA("C:\\copy.ini"), (DWORD)(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_FALSE(CopyFileA("C:\\Program Files\\App\\app.ini", "C:\\copy.ini", FALSE));  // read-only target
  SetFileAttributesA("C:\\copy.ini", FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributesA("C:\\copy.ini"), (DWORD)FILE_ATTRIBUTE_NORMAL);
  // With fail-if-exists TRUE, an existing target gives ERROR_FILE_EXISTS.
  EXPECT_FALSE(CopyFileA("C:\\Program Files\\App\\app.ini", "C:\\copy.ini", TRUE));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);
  EXPECT_FALSE(CopyFileA("C:\\missing.ini", "C:\\copy2.ini", FALSE));
  ASSERT_TRUE(MoveFileA("C:\\copy.ini", "C:\\COPY.INI"));  // a rename that only changes case
  // The host file's name then follows the new case.
  EXPECT_EQ(MapPath("c:\\copy.ini"), RootDir() + "/C/COPY.INI");
  EXPECT_FALSE(MoveFileA("C:\\COPY.INI", "C:\\WINDOWS\\WIN.INI"));  // an existing target refuses
  EXPECT_FALSE(CopyFileA("C:\\copy.ini", "C:\\NoDir\\copy.ini", FALSE));
  // Moving a folder keeps the attributes of the files in it.
  ASSERT_TRUE(MoveFileA("C:\\Program Files\\App", "C:\\Program Files\\Moved"));
  EXPECT_EQ(GetFileAttributesA("C:\\Program Files\\Moved\\app.ini"),
            (DWORD)(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_FALSE(RemoveDirectoryA("C:\\Program Files\\Moved"));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIR_NOT_EMPTY);
  EXPECT_TRUE(CreateDirectoryA("C:\\Program Files\\Empty", nullptr));
  EXPECT_FALSE(CreateDirectoryA("C:\\Program Files\\Empty", nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(RemoveDirectoryA("c:\\program files\\empty"));
}

// A replacing move takes the target's place in one step; what may not be
// replaced stays as it was and so does the source.
TEST_F(FilesTest, MoveReplacingTheTarget) {
  WriteWinFile("C:\\new.ini", "[s]\r\nk=new\r\n");
  WriteWinFile("C:\\old.ini", "[s]\r\nk=old\r\n");
  char value[16] = "";
  GetPrivateProfileStringA("s", "k", "", value, sizeof value, "C:\\old.ini");  // kept parsed
  EXPECT_STREQ(value, "old");
  EXPECT_FALSE(MoveFileExA("C:\\new.ini", "C:\\old.ini", 0));  // without the flag, as MoveFile
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  // MOVEFILE_REPLACE_EXISTING lets the move take the existing name. The value read next must be
  // the new file's, not the copy kept parsed above.
  ASSERT_TRUE(MoveFileExA("C:\\new.ini", "C:\\old.ini", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_FALSE(WinFileExists("C:\\new.ini"));
  GetPrivateProfileStringA("s", "k", "", value, sizeof value, "C:\\old.ini");
  EXPECT_STREQ(value, "new");
  // A missing target is a plain move.
  WriteWinFile("C:\\a.txt", "a");
  ASSERT_TRUE(MoveFileExA("C:\\a.txt", "C:\\b.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadWinFile("C:\\b.txt"), "a");

  WriteWinFile("C:\\a.txt", "a2");
  CreateDirectoryA("C:\\dir", nullptr);
  SetFileAttributesA("C:\\b.txt", FILE_ATTRIBUTE_READONLY);
  HANDLE open = CreateFileA("C:\\c.txt", GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);
  const struct {
    const char* target;
    DWORD error;
  } kRefused[] = {
      {"C:\\b.txt", ERROR_ACCESS_DENIED}, {"C:\\dir", ERROR_ACCESS_DENIED}, {"C:\\c.txt", ERROR_SHARING_VIOLATION}};
  for (const auto& c : kRefused) {
    EXPECT_FALSE(MoveFileExA("C:\\a.txt", c.target, MOVEFILE_REPLACE_EXISTING)) << c.target;
    EXPECT_EQ(GetLastError(), c.error) << c.target;
    EXPECT_EQ(ReadWinFile("C:\\a.txt"), "a2");
  }
  CloseHandle(open);
  SetFileAttributesA("C:\\b.txt", FILE_ATTRIBUTE_NORMAL);
  // The target refused read-only still holds what the earlier move put there.
  EXPECT_EQ(ReadWinFile("C:\\b.txt"), "a");
  EXPECT_FALSE(MoveFileExA("C:\\a.txt", "C:\\b.txt", 0x4));  // no delayed moves
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

// Every replace the layer offers as safe puts the new file's data on the
// disk before it takes the name, and the folder's new entry after: a first
// save to a new name as well as a save over an old file.
TEST_F(FilesTest, ReplacesFlushTheDataBeforeTheRenameAndTheFolderAfter) {
  // The loop clears the log before each save. It then asks that the last rename onto the target
  // was preceded by a sync of its source and followed by a sync of the target's folder.
  CreateDirectoryA("C:\\scans", nullptr);
  CreateDirectoryA("C:\\other", nullptr);
  WriteWinFile("C:\\scans\\old.bmp", "old");
  const struct {
    const char* what;
    const char* target;
    std::function<bool()> save;
  } kCases[] = {
      {"a written-through move onto a new name", "C:\\scans\\new.bmp",
       [&] {
         WriteWinFile("C:\\scans\\new.bmp.new", "new");
         return MoveFileExA("C:\\scans\\new.bmp.new", "C:\\scans\\new.bmp",
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
       }},
      {"a written-through move over an old file", "C:\\scans\\old.bmp",
       [&] {
         WriteWinFile("C:\\scans\\old.bmp.new", "new");
         return MoveFileExA("C:\\scans\\old.bmp.new", "C:\\scans\\old.bmp",
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
       }},
      {"a written-through move from another folder", "C:\\scans\\moved.bmp",
       [&] {
         WriteWinFile("C:\\other\\moved.bmp", "new");
         return MoveFileExA("C:\\other\\moved.bmp", "C:\\scans\\moved.bmp",
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
       }},
      {"WhFile_Replace onto a new name", "C:\\scans\\state.dat",
       [&] { return WhFile_Replace(MapPath("C:\\scans\\state.dat").c_str(), "new", 3) != FALSE; }},
      {"WhFile_Replace over an old file", "C:\\scans\\old.bmp",
       [&] { return WhFile_Replace(MapPath("C:\\scans\\old.bmp").c_str(), "new", 3) != FALSE; }},
      {"WhFile_ReplaceWith over an old file", "C:\\scans\\old.bmp",
       [&] {
         // WhFile_ReplaceWith hands the callback the replace to fill. Here it writes the 3 bytes
         // in one piece at offset 0.
         return WhFile_ReplaceWith(
                    MapPath("C:\\scans\\old.bmp").c_str(),
                    [](WH_REPLACE* r, void*) { return WhFile_ReplaceWrite(r, "new", 3, 0); }, nullptr) != FALSE;
       }},
      {"CopyFile onto a new name", "C:\\scans\\copy.bmp",
       [&] { return CopyFileA("C:\\scans\\old.bmp", "C:\\scans\\copy.bmp", FALSE) != FALSE; }},
      {"a profile write", "C:\\scans\\a.ini",
       [&] { return WritePrivateProfileStringA("s", "k", "new", "C:\\scans\\a.ini") != FALSE; }},
  };
  for (const auto& c : kCases) {
    TakeDiskEvents();
    ASSERT_TRUE(c.save()) << c.what;
    EXPECT_EQ(FlushedAroundRename(c.target), "") << c.what;
    // find rather than equality, since a profile write stores "new" inside a section line.
    EXPECT_NE(ReadWinFile(c.target).find("new"), std::string::npos) << c.what;
  }
  // The other folder lost the moved file's name: its entry is flushed too.
  WriteWinFile("C:\\other\\moved2.bmp", "new");
  TakeDiskEvents();
  ASSERT_TRUE(MoveFileExA("C:\\other\\moved2.bmp", "C:\\scans\\moved2.bmp",
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  // A move from another folder must also flush the source folder, which lost an entry.
  const auto events = TakeDiskEvents();
  EXPECT_NE(std::find(events.begin(), events.end(), "sync " + Canonical(MapPath("C:\\other"))), events.end());
}

// The unflushed replace, for state that means nothing after a restart: the
// same one step onto the name and the same refusal on a full disk, without
// a flush on the way.
TEST_F(FilesTest, AnUnflushedReplaceTakesTheNameInOneStepWithoutAFlush) {
  CreateDirectoryA("C:\\state", nullptr);
  WriteWinFile("C:\\state\\lock.dat", "old");
  const std::string path = MapPath("C:\\state\\lock.dat");
  TakeDiskEvents();
  ASSERT_TRUE(WhFile_ReplaceUnflushed(path.c_str(), "new", 3));
  const auto events = TakeDiskEvents();
  // Exactly one event, the rename onto the name, with no sync before or after it.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].compare(0, 7, "rename "), 0) << events[0];
  EXPECT_NE(events[0].find(" " + Canonical(path)), std::string::npos) << events[0];
  EXPECT_EQ(ReadWinFile("C:\\state\\lock.dat"), "new");

  WhFault_SetDiskFree(0);
  // Cleared first, so the error checked next can only come from this call.
  SetLastError(0);
  EXPECT_FALSE(WhFile_ReplaceUnflushed(path.c_str(), "newer", 5));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DISK_FULL);
  // Room is made unlimited again before the checks that follow.
  WhFault_SetDiskFree(-1);
  EXPECT_EQ(ReadWinFile("C:\\state\\lock.dat"), "new");
  size_t entries = 0;
  // Only lock.dat may remain: the refused replace removed its temporary file.
  for (const auto& e : fs::directory_iterator(fs::path(path).parent_path())) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1u) << "the refused replace left its temporary file";
}

// A replace written piece by piece takes the pieces at their offsets, in any
// order; when a piece does not fit on the disk, or the writer gives up, the
// old file stays whole and no temporary file is left beside it.
TEST_F(FilesTest, AReplaceWrittenInPiecesTakesTheNameOnlyWhole) {
  CreateDirectoryA("C:\\scans", nullptr);
  WriteWinFile("C:\\scans\\page.bmp", "old page");
  const std::string path = MapPath("C:\\scans\\page.bmp");
  struct Fill {
    bool giveUp = false;
    // The callback's answer decides the replace. FALSE makes it fail even after every byte was
    // written.
    static BOOL WINAPI Run(WH_REPLACE* r, void* context) {
      const Fill* f = static_cast<const Fill*>(context);
      // The second half first, then the first: rows of a bottom-up image come last first.
      if (!WhFile_ReplaceWrite(r, "efgh", 4, 4) || !WhFile_ReplaceWrite(r, "abcd", 4, 0)) return FALSE;
      // The callback sets the error that the failed replace is expected to report.
      if (f->giveUp) SetLastError(ERROR_NOT_SUPPORTED);
      return !f->giveUp;
    }
  };
  const auto entries = [&] {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(fs::path(path).parent_path())) n += e.is_regular_file();
    return n;
  };
  Fill giveUp{true};
  EXPECT_FALSE(WhFile_ReplaceWith(path.c_str(), Fill::Run, &giveUp));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_SUPPORTED);
  EXPECT_EQ(ReadWinFile("C:\\scans\\page.bmp"), "old page");
  // 6 bytes free: the 4-byte piece at offset 4 fits, and the next 4 would make 8, so the replace
  // fails with DISK_FULL.
  WhFault_SetDiskFree(6);
  Fill whole;
  EXPECT_FALSE(WhFile_ReplaceWith(path.c_str(), Fill::Run, &whole));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DISK_FULL);
  WhFault_SetDiskFree(-1);
  EXPECT_EQ(ReadWinFile("C:\\scans\\page.bmp"), "old page");
  // One regular file: page.bmp alone, with no temporary file beside it.
  EXPECT_EQ(entries(), 1u) << "a refused replace left its temporary file";
  ASSERT_TRUE(WhFile_ReplaceWith(path.c_str(), Fill::Run, &whole));
  EXPECT_EQ(ReadWinFile("C:\\scans\\page.bmp"), "abcdefgh");
  // The successful replace also leaves only page.bmp.
  EXPECT_EQ(entries(), 1u);
}

// FlushFileBuffers puts what was written through the handle on the disk
// before it returns, and says when it could not: a save that checks it
// never reports a file written that is not there.
TEST_F(FilesTest, FlushFileBuffersFlushesAndReportsFailure) {
  HANDLE h = Open("C:\\scan.bmp.new", GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD put = 0;
  ASSERT_TRUE(WriteFile(h, "BM", 2, &put, nullptr));
  TakeDiskEvents();
  EXPECT_TRUE(FlushFileBuffers(h));
  // Exactly one sync, of the file behind the handle.
  EXPECT_EQ(TakeDiskEvents(), std::vector<std::string>{"sync " + Canonical(MapPath("C:\\scan.bmp.new"))});
  // The 16-bit family's handles are the same handles.
  HFILE f16 = _lcreat("C:\\scan16.bmp", 0);
  ASSERT_NE(f16, HFILE_ERROR);
  // An HFILE cast to HANDLE is accepted by the 32-bit call.
  EXPECT_TRUE(FlushFileBuffers((HANDLE)(intptr_t)f16));
  EXPECT_EQ(TakeDiskEvents().size(), 1u);
  _lclose(f16);

  g_syncErrno = ENOSPC;  // the disk filled before the cache reached it
  SetLastError(0);
  // ENOSPC from the flush becomes ERROR_DISK_FULL; EIO below becomes ERROR_WRITE_FAULT.
  EXPECT_FALSE(FlushFileBuffers(h));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DISK_FULL);
  SetLastError(0);
  g_syncErrno = EIO;
  EXPECT_FALSE(FlushFileBuffers(h));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_WRITE_FAULT);
  // A written-through move whose data cannot be flushed moves nothing.
  CloseHandle(h);
  // EIO is still injected, so the move's flush of its source fails. The move is refused, the
  // source stays and no target is made.
  EXPECT_FALSE(MoveFileExA("C:\\scan.bmp.new", "C:\\scan.bmp", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_WRITE_FAULT);
  EXPECT_TRUE(WinFileExists("C:\\scan.bmp.new"));
  EXPECT_FALSE(WinFileExists("C:\\scan.bmp"));
  g_syncErrno = 0;

  HANDLE reading = Open("C:\\scan.bmp.new", GENERIC_READ, FILE_SHARE_READ);
  ASSERT_NE(reading, INVALID_HANDLE_VALUE);
  SetLastError(0);
  // A handle opened only for reading cannot be flushed: ERROR_ACCESS_DENIED.
  EXPECT_FALSE(FlushFileBuffers(reading));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  CloseHandle(reading);
  SetLastError(0);
  // A closed handle, like INVALID_HANDLE_VALUE below, gives ERROR_INVALID_HANDLE.
  EXPECT_FALSE(FlushFileBuffers(reading));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  EXPECT_FALSE(FlushFileBuffers(INVALID_HANDLE_VALUE));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

// Names Windows refuses (a character 0-31, or <>:"|?* in a name part) are
// refused wherever a file name enters the layer, and make nothing.
TEST_F(FilesTest, NamesWindowsRefusesAreRefusedEverywhere) {
  WriteWinFile("C:\\WINDOWS\\kvds32.ini", "[s]\r\nk=v\r\n");
  // Made with a line break, this name used to forge a line of the attribute store.
  const std::string forged = "C:\\x\n00000001 C/WINDOWS/kvds32.ini";
  // The list covers control characters in a file name and in a folder part, each refused
  // punctuation character, and a colon in a name without a folder.
  const std::string names[] = {forged,        "C:\\a\rb.txt", "C:\\a\x01b.txt", "C:\\dir\x1f\\b.txt",
                               "C:\\a<b.txt", "C:\\a>b.txt",  "C:\\a:b.txt",    "C:\\a\"b.txt",
                               "C:\\a|b.txt", "C:\\a?b.txt",  "C:\\a*b.txt",    "ab:c.txt"};
  WriteWinFile("C:\\src.txt", "x");
  for (const std::string& name : names) {
    const char* n = name.c_str();
    SCOPED_TRACE(testing::PrintToString(name));
    // Counts only a failure with ERROR_INVALID_NAME, so a failure for any other reason counts as
    // not refused.
    auto refused = [](bool failed) { return failed && GetLastError() == ERROR_INVALID_NAME; };
    EXPECT_TRUE(refused(CreateFileA(n, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_READONLY, nullptr) ==
                        INVALID_HANDLE_VALUE));
    EXPECT_TRUE(refused(!CopyFileA("C:\\src.txt", n, FALSE)));
    EXPECT_TRUE(refused(!MoveFileA("C:\\src.txt", n)));
    EXPECT_TRUE(refused(!CreateDirectoryA(n, nullptr)));
    EXPECT_TRUE(refused(!SetFileAttributesA(n, FILE_ATTRIBUTE_READONLY)));
    EXPECT_TRUE(refused(GetFileAttributesA(n) == INVALID_FILE_ATTRIBUTES));
    EXPECT_TRUE(refused(!DeleteFileA(n)));
    EXPECT_TRUE(refused(!WritePrivateProfileStringA("s", "k", "v", n)));
    OFSTRUCT of;
    EXPECT_TRUE(refused(OpenFile(n, &of, OF_CREATE) == HFILE_ERROR));
    char temp[MAX_PATH];
    EXPECT_TRUE(refused(GetTempFileNameA(n, "KDX", 0, temp) == 0));
    errno = 0;
    // Streams report the refusal C-style: nullptr, with errno EINVAL.
    EXPECT_EQ(wh_fopen(n, "w"), nullptr);
    EXPECT_EQ(errno, EINVAL);
  }
  // Nothing was made, and kvds32.ini is as writable as before.
  EXPECT_EQ(GetFileAttributesA("C:\\WINDOWS\\kvds32.ini"), (DWORD)FILE_ATTRIBUTE_ARCHIVE);
  // A bare file name, which the profile calls look up in the Windows folder.
  EXPECT_TRUE(WritePrivateProfileStringA("s", "k", "w", "kvds32.ini"));
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA("C:\\*", &fd);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  std::string listed;
  do listed += std::string(fd.cFileName) + "/";
  while (FindNextFileA(find, &fd));
  FindClose(find);
  EXPECT_EQ(listed.find_first_of("<>:\"|?*\r\n\x01"), std::string::npos) << listed;
  EXPECT_TRUE(WinFileExists("C:\\src.txt"));
}

TEST_F(FilesTest, FindListsDotsFirstThenNamesInOrder) {
  for (const char* n : {"zeta.txt", "Alpha.dat", "beta", "KVTMP1"}) WriteWinFile(std::string("C:\\Data\\") + n, "x");
  CreateDirectoryA("C:\\Data\\Sub", nullptr);
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"C:\\Data\\*.*", {".", "..", "Alpha.dat", "beta", "KVTMP1", "Sub", "zeta.txt"}},
      {"C:\\DATA\\*.txt", {"zeta.txt"}},
      {"C:\\Data\\kvtmp?", {"KVTMP1"}},
      {"C:\\Data\\beta", {"beta"}},
  };
  for (const auto& c : cases) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(c.pattern, &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << c.pattern;
    std::vector<std::string> names;
    do names.push_back(fd.cFileName);
    while (FindNextFileA(h, &fd));
    // A listing ends with FindNextFileA failing and ERROR_NO_MORE_FILES.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
    FindClose(h);
    EXPECT_EQ(names, c.names) << c.pattern;
  }
  WIN32_FIND_DATAA fd;
  // A pattern without wildcards that names a folder finds the folder itself.
  HANDLE h = FindFirstFileA("C:\\Data\\Sub", &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(fd.dwFileAttributes, (DWORD)FILE_ATTRIBUTE_DIRECTORY);
  FindClose(h);
  EXPECT_EQ(FindFirstFileA("C:\\Data\\*.none", &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFileA("C:\\NoDir\\*.*", &fd), INVALID_HANDLE_VALUE);
  // A drive's root lists no dots.
  h = FindFirstFileA("C:\\*.*", &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_STRNE(fd.cFileName, ".");
  FindClose(h);
}

TEST_F(FilesTest, TempNamesAndShortNames) {
  WCHAR temp[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  WCHAR name1[MAX_PATH], name2[MAX_PATH];
  ASSERT_NE(GetTempFileNameW(temp, u"KDX", 0, name1), 0u);
  ASSERT_NE(GetTempFileNameW(temp, u"KDX", 0, name2), 0u);
  // Each call counts up for the prefix within the temp folder: KDX1.TMP, then KDX2.TMP.
  EXPECT_EQ(std::u16string(name1), u"C:\\WINDOWS\\TEMP\\KDX1.TMP");
  EXPECT_EQ(std::u16string(name2), u"C:\\WINDOWS\\TEMP\\KDX2.TMP");
  HANDLE h = CreateFileW(name1, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);

  WriteWinFile("C:\\Program Files\\Long Name Folder\\ReadMe First.txt", "x");
  WriteWinFile("C:\\Program Files\\Long Name Folder\\ReadMe Second.txt", "x");
  char out[MAX_PATH];
  struct Case {
    const char* path;
    const char* alias;
  } cases[] = {{"C:\\program files\\long name folder\\readme first.txt", "C:\\PROGRA~1\\LONGNA~1\\README~1.TXT"},
               {"C:\\Program Files\\Long Name Folder\\ReadMe Second.txt", "C:\\PROGRA~1\\LONGNA~1\\README~2.TXT"},
               {"C:\\WINDOWS\\INF", "C:\\WINDOWS\\INF"}};
  for (const auto& c : cases) {
    // The answer is the alias's length without its terminator.
    EXPECT_EQ(GetShortPathNameA(c.path, out, sizeof out), strlen(c.alias)) << c.path;
    EXPECT_STREQ(out, c.alias);
  }
  EXPECT_EQ(GetShortPathNameA("C:\\Program Files\\Missing Thing", out, sizeof out), 0u);
}

TEST_F(FilesTest, SearchPathAndDiskFreeSpace) {
  WriteWinFile("C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2\\KVUSER.INI", "x");
  WCHAR out[MAX_PATH];
  EXPECT_GT(
      SearchPathW(u"C:\\WINDOWS\\SYSTEM32\\SPOOL\\DRIVERS\\W32X86\\2", u"kvuser.ini", nullptr, MAX_PATH, out, nullptr),
      0u);
  // The answer keeps the folder as passed and the file's name as stored, KVUSER.INI.
  EXPECT_EQ(std::u16string(out), u"C:\\WINDOWS\\SYSTEM32\\SPOOL\\DRIVERS\\W32X86\\2\\KVUSER.INI");
  // The search looks only in the folder given, not in folders below it.
  EXPECT_EQ(SearchPathW(u"C:\\WINDOWS", u"kvuser.ini", nullptr, MAX_PATH, out, nullptr), 0u);

  DWORD spc, bps, freeC, total;
  // The arguments give sectors per cluster, bytes per sector, free and total clusters: 4 * 512 *
  // 100 = 204800 free bytes.
  WhProfile_SetDiskFree('C', 4, 512, 100, 200);
  ASSERT_TRUE(GetDiskFreeSpaceA("C:\\", &spc, &bps, &freeC, &total));
  EXPECT_EQ(spc * bps * freeC, 4u * 512 * 100);
  EXPECT_FALSE(GetDiskFreeSpaceA("Q:\\", &spc, &bps, &freeC, &total));
  // The count 1 fails one call; the next call succeeds again.
  Fault("GetDiskFreeSpace", 1);
  EXPECT_FALSE(GetDiskFreeSpaceA("C:\\", &spc, &bps, &freeC, &total));
  EXPECT_TRUE(GetDiskFreeSpaceA("C:\\", &spc, &bps, &freeC, &total));
}

// What the drive reports: a full disk's bytes whatever the profile says (a
// program that checks the room first meets the full disk the writes meet),
// else the profile's line, else the host's own file system; the 32-bit call
// caps its counts (at 2 GB on the 9x family), the 64-bit one does not.
class DiskSpaceTest : public FilesTest {
 protected:
  static ULONGLONG FreeBytes(const char* root) {
    DWORD spc = 0, bps = 0, freeC = 0, total = 0;
    EXPECT_TRUE(GetDiskFreeSpaceA(root, &spc, &bps, &freeC, &total));
    EXPECT_LE(freeC, total);
    // Multiplied in 64 bits, since free bytes above 4 GB would overflow a 32-bit product.
    return (ULONGLONG)spc * bps * freeC;
  }
  static ULONGLONG FreeBytesEx(const char* dir) {
    ULARGE_INTEGER caller{}, total{}, free{};
    EXPECT_TRUE(GetDiskFreeSpaceExA(dir, &caller, &total, &free));
    // The space open to the caller must equal the disk's free space.
    EXPECT_EQ(caller.QuadPart, free.QuadPart);
    EXPECT_LE(free.QuadPart, total.QuadPart);
    return free.QuadPart;
  }
};

TEST_F(DiskSpaceTest, AFullDiskIsReportedByBothCalls) {
  CreateDirectoryA("C:\\scans", nullptr);
  for (const ULONGLONG bytes : {0ull, 4096ull * 3, 1000000ull}) {
    for (const bool profile : {false, true}) {
      // 8 * 512 gives 4096-byte clusters; 1000000 free makes about 4 GB. The full-disk setting
      // must still win over it.
      if (profile) WhProfile_SetDiskFree('C', 8, 512, 1000000, 2000000);  // 4 GB of room
      WhFault_SetDiskFree((long long)bytes);
      SCOPED_TRACE(std::to_string(bytes) + (profile ? " over the profile" : " over the host"));
      // Rounded down to whole 4096-byte clusters: 1000000 gives 244 clusters, 999424 bytes. 12288
      // and 0 stay as they are.
      EXPECT_EQ(FreeBytes("C:\\"), bytes / 4096 * 4096) << "whole clusters";
      EXPECT_EQ(FreeBytesEx("C:\\scans\\"), bytes);
      // nullptr asks about the current directory's drive.
      EXPECT_EQ(FreeBytesEx(nullptr), bytes) << "the current directory's drive";
    }
  }
  WhFault_SetDiskFree(-1);
  EXPECT_EQ(FreeBytes("C:\\"), 4096ull * 1000000) << "the profile again";
  // Lower case, forward slashes and no trailing separator are accepted too.
  EXPECT_EQ(FreeBytesEx("c:/scans"), 4096ull * 1000000);
}

TEST_F(DiskSpaceTest, WithoutAProfileTheHostsFileSystemAnswers) {
  struct statvfs fs {};
  ASSERT_EQ(statvfs(MapPath("C:\\").c_str(), &fs), 0);
  // The host's free space as statvfs counts it for an unprivileged user: available blocks times
  // the fragment size.
  const double host = (double)fs.f_bavail * fs.f_frsize;
  // Other programs write to the same disk meanwhile: a gigabyte either way.
  EXPECT_NEAR((double)FreeBytesEx("C:\\"), host, 1e9);
  // The 32-bit call can report at most 0xFFFFFFFF clusters of 4096 bytes.
  EXPECT_NEAR((double)FreeBytes("C:\\"), std::min(host, 4096.0 * 0xFFFFFFFFu), 1e9);
  ULARGE_INTEGER total{};
  ASSERT_TRUE(GetDiskFreeSpaceExA("C:\\", nullptr, &total, nullptr));
  // The total must match the host's exactly, since it does not move while other programs write.
  EXPECT_EQ(total.QuadPart, (ULONGLONG)fs.f_blocks * fs.f_frsize);
  EXPECT_FALSE(GetDiskFreeSpaceExA("Q:\\", nullptr, &total, nullptr)) << "a drive without its folder";
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
}

class DiskSpace9xTest : public DiskSpaceTest {
 protected:
  // Selects the 9x family, whose 32-bit call caps at 2 GB.
  const char* OsCode() const override { return "win98"; }
};

TEST_F(DiskSpace9xTest, TheOldCallStopsAtTwoGigabytes) {
  WhFault_SetDiskFree(5ll << 30);
  // 5 GB free: the 32-bit call gives 0x7FFFFFFF rounded down to whole 4096-byte clusters,
  // 0x7FFFF000. The Ex call gives all 5 GB.
  EXPECT_EQ(FreeBytes("C:\\"), 0x7FFFFFFFull / 4096 * 4096);
  EXPECT_EQ(FreeBytesEx("C:\\"), 5ull << 30);
  WhFault_SetDiskFree(1 << 20);
  // 1 MB is under the cap and is reported whole: 256 clusters.
  EXPECT_EQ(FreeBytes("C:\\"), 1ull << 20);
}

TEST_F(FilesTest, SixteenBitFamily) {
  OFSTRUCT of;
  // An empty name fails, as does OF_EXIST on a file not yet there.
  EXPECT_EQ(OpenFile("", &of, OF_READ), HFILE_ERROR);
  EXPECT_EQ(OpenFile("C:\\img.bmp", &of, OF_EXIST), HFILE_ERROR);
  HFILE f = OpenFile("C:\\img.bmp", &of, OF_CREATE | OF_WRITE);
  ASSERT_NE(f, HFILE_ERROR);
  // szPathName keeps the path as passed.
  EXPECT_STREQ(of.szPathName, "C:\\img.bmp");
  EXPECT_EQ(_lwrite(f, "BMxxxxxx", 8), 8u);
  // Origins 1, 2 and 0 are the current position, the end and the start: 8, 8 and then 2.
  EXPECT_EQ(_llseek(f, 0, 1), 8);
  EXPECT_EQ(_llseek(f, 0, 2), 8);
  EXPECT_EQ(_llseek(f, 2, 0), 2);
  EXPECT_EQ(_lwrite(f, "", 0), 0u);  // cuts the file here
  // Fails the one _lwrite that follows with HFILE_ERROR.
  Fault("_lwrite");
  EXPECT_EQ(_lwrite(f, "x", 1), (UINT)HFILE_ERROR);
  EXPECT_EQ(_lclose(f), 0);
  // The file was cut at 2, so only "BM" remains.
  EXPECT_EQ(ReadWinFile("C:\\img.bmp"), "BM");
  EXPECT_NE(OpenFile("c:\\IMG.BMP", &of, OF_EXIST), HFILE_ERROR);
  HFILE r = _lopen("C:\\img.bmp", OF_READ);
  char buf[8];
  EXPECT_EQ(_lread(r, buf, 8), 2u);
  // The same handle works with the 32-bit calls.
  EXPECT_EQ(GetFileSize((HANDLE)(intptr_t)r, nullptr), 2u);
  _lclose(r);
  // OpenFile then fails for this path, given in upper case.
  Fault("OpenFile:C:\\IMG.BMP");
  EXPECT_EQ(OpenFile("C:\\img.bmp", &of, OF_READ), HFILE_ERROR);
  HFILE c = _lcreat("C:\\new.bin", 0);
  EXPECT_NE(c, HFILE_ERROR);
  _lclose(c);
}

namespace {
// The port's state: `written` collects every write, `opens` counts successful opens, and `held`
// makes a second open fail until PortClose.
struct Port {
  std::string written;
  int opens = 0;
  bool held = false;
};
Port g_port;
// Refuses with a sharing violation while the port is held. Otherwise it marks the port held and
// hands back the context as the instance, which read, write and close then receive.
BOOL PortOpen(void* ctx, const char* name, DWORD, DWORD, void** instance, DWORD* error) {
  auto* p = (Port*)ctx;
  if (p->held) {
    *error = ERROR_SHARING_VIOLATION;
    return FALSE;
  }
  p->held = true;
  p->opens++;
  *instance = p;
  (void)name;
  return TRUE;
}
// Answers at most 3 bytes of 'r' whatever size is asked, as a short reply.
BOOL PortRead(void*, void* buffer, DWORD size, DWORD* got) {
  memset(buffer, 'r', size > 3 ? 3 : size);
  *got = size > 3 ? 3 : size;  // a short reply
  return TRUE;
}
// Appends every byte and reports all of them put.
BOOL PortWrite(void* instance, const void* buffer, DWORD size, DWORD* put) {
  ((Port*)instance)->written.append((const char*)buffer, size);
  *put = size;
  return TRUE;
}
void PortClose(void* instance) { ((Port*)instance)->held = false; }
}  // namespace

TEST_F(FilesTest, DevicesRouteToTheirHandlers) {
  g_port = Port{};
  // Open, read and write are set, the next three handlers are left null, then close and the
  // context. The DeviceIoControl call below relies on one of the null slots.
  WH_DEVICE_OPS ops{PortOpen, PortRead, PortWrite, nullptr, nullptr, nullptr, PortClose, &g_port};
  ASSERT_TRUE(WhRegisterDevice("LPT1", &ops));
  // "lpt1:", lower case with a colon, reaches the device registered as "LPT1".
  HANDLE h = CreateFileA("lpt1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The port is held by h, so PortOpen refuses. Its error becomes the call's last error.
  EXPECT_EQ(CreateFileA("LPT1", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);  // held elsewhere
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "\x1b%-12345X", 9, &n, nullptr));
  char buf[16];
  ASSERT_TRUE(ReadFile(h, buf, 16, &n, nullptr));
  // The handler's short reply: 3 bytes for 16 asked.
  EXPECT_EQ(n, 3u);
  // In COMMTIMEOUTS order: read interval, read multiplier, read constant, write multiplier, write
  // constant.
  COMMTIMEOUTS t{200, 0, 3000, 0, 5000};
  ASSERT_TRUE(SetCommTimeouts(h, &t));
  COMMTIMEOUTS back{};
  ASSERT_TRUE(GetCommTimeouts(h, &back));
  EXPECT_EQ(back.ReadTotalTimeoutConstant, 3000u);
  EXPECT_EQ(back.WriteTotalTimeoutConstant, 5000u);
  Fault("GetCommTimeouts");
  EXPECT_FALSE(GetCommTimeouts(h, &back));
  EXPECT_FALSE(DeviceIoControl(h, 0x182014, nullptr, 0, nullptr, 0, &n, nullptr));  // no ioctl handler
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_FUNCTION);
  CloseHandle(h);
  // Every byte written reached the handler, and close released the port.
  EXPECT_EQ(g_port.written, "\x1b%-12345X");
  EXPECT_FALSE(g_port.held);

  // A trailing * matches any name that begins with the pattern. Here it matches "kvusb0", in lower
  // case, with a further path part.
  ASSERT_TRUE(WhRegisterDevice("\\\\.\\KVUSB*", &ops));
  HANDLE pipe = CreateFileA("\\\\.\\kvusb0\\PIPE00", GENERIC_WRITE, 3, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(pipe, INVALID_HANDLE_VALUE);
  CloseHandle(pipe);
  // A device name nobody serves fails.
  EXPECT_EQ(CreateFileA("\\\\.\\Yorvel1", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  // Removes both registrations, so the device names do not outlive this test.
  WhUnregisterDevice("LPT1");
  WhUnregisterDevice("\\\\.\\KVUSB*");
}

TEST_F(FilesTest, StreamsTakeWindowsPaths) {
  WriteWinFile("C:\\WINDOWS\\Lang_GR.loc", "line one\r\nline two\r\n");
  // wh_fopen maps Windows paths whatever their case. In "r" mode, "\r\n" comes back unchanged.
  FILE* f = wh_fopen("c:\\windows\\LANG_GR.LOC", "r");
  ASSERT_NE(f, nullptr);
  char line[1024];
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "line one\r\n");
  fclose(f);
  FILE* w = wh_fopen("C:\\out.bin", "wb");
  ASSERT_NE(w, nullptr);
  fwrite("abc", 1, 3, w);
  fclose(w);
  EXPECT_EQ(ReadWinFile("C:\\OUT.BIN"), "abc");
  // A missing folder gives nullptr.
  EXPECT_EQ(wh_fopen("C:\\nothere\\x.txt", "r"), nullptr);
}

TEST_F(FilesTest, RelativeNamesFollowTheCurrentDirectory) {
  ASSERT_TRUE(CreateDirectoryA("C:\\Scans", nullptr));
  ASSERT_TRUE(SetCurrentDirectoryA("c:\\scans"));
  HANDLE h = Open("page1.bmp", GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_TRUE(WinFileExists("C:\\Scans\\page1.bmp"));
  char full[MAX_PATH];
  LPSTR part = nullptr;
  // From C:\Scans, "..\WINDOWS\x.ini" resolves to C:\WINDOWS\x.ini, 16 characters without the
  // terminator. `part` points at the file name inside `full`.
  EXPECT_EQ(GetFullPathNameA("..\\WINDOWS\\x.ini", sizeof full, full, &part), 16u);
  EXPECT_STREQ(full, "C:\\WINDOWS\\x.ini");
  EXPECT_STREQ(part, "x.ini");
  // A replaced file takes the attributes of the new create.
  SetFileAttributesA("page1.bmp", FILE_ATTRIBUTE_HIDDEN);
  h = Open("PAGE1.BMP", GENERIC_WRITE, 0, CREATE_ALWAYS);
  CloseHandle(h);
  // Recreated with CREATE_ALWAYS, the file gets the new create's ARCHIVE in place of the hidden
  // mark.
  EXPECT_EQ(GetFileAttributesA("page1.bmp"), (DWORD)FILE_ATTRIBUTE_ARCHIVE);
}
