// The registry: exact value bytes, A and W forms, enumeration, deletion rules
// by platform, access, persistence across processes.
#include <dlfcn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

#include "winhost_test.h"

// The test program's own mkdir and flock come before the C library's for
// every object of the process, the layer included: they count the calls the
// layer makes and pass them on.
namespace {
// Atomic counters bumped by the two wrappers below; the cost test reads them before and after each
// batch, so only their differences matter.
std::atomic<int> g_mkdirs{0}, g_flocks{0};
}
// Looks up the next mkdir once through RTLD_NEXT (a function-local static is initialised on first
// call), counts the call, then forwards path and mode unchanged.
extern "C" int mkdir(const char* path, mode_t mode) {
  static auto real = reinterpret_cast<int (*)(const char*, mode_t)>(dlsym(RTLD_NEXT, "mkdir"));
  g_mkdirs++;
  return real(path, mode);
}
// Every call counts, whatever op is, so a lock followed by its unlock adds two to g_flocks.
extern "C" int flock(int fd, int op) {
  static auto real = reinterpret_cast<int (*)(int, int)>(dlsym(RTLD_NEXT, "flock"));
  g_flocks++;
  return real(fd, op);
}

// Plain fixture with WinhostTest's own OS code; Registry9xTest reports "me" instead, and the tests
// expect different delete rules and a VersionNumber value under it.
class RegistryTest : public WinhostTest {};
class Registry9xTest : public WinhostTest {
  const char* OsCode() const override { return "me"; }
};

// A value must come back with exactly the byte count it was stored with: no terminator added or
// trimmed, and zeros inside the data kept.
TEST_F(RegistryTest, ValuesKeepTheirExactBytes) {
  HKEY k;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KVPrint\\BASE", 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &k, &disposition),
            ERROR_SUCCESS);
  // The key must not exist yet, so the hive this test starts from has no KVPrint\BASE.
  EXPECT_EQ(disposition, (DWORD)REG_CREATED_NEW_KEY);
  const BYTE bin[2] = {0x0B, 0x00};
  // 256 bytes of REG_SZ whose tail is zeros; the read must report 256, not stop at the first zero
  // after "USB".
  unsigned char field[256] = {'U', 'S', 'B'};
  struct Case {
    const char* name;
    DWORD type;
    const BYTE* data;
    DWORD size;
  } cases[] = {{"NoTerminator", REG_SZ, (const BYTE*)"abc", 3},
               {"Terminated", REG_SZ, (const BYTE*)"abc", 4},
               {"Field", REG_SZ, field, 256},
               {"Binary", REG_BINARY, bin, 2},
               {"Empty", REG_SZ, (const BYTE*)"", 1},
               {"", REG_SZ, (const BYTE*)"default", 8}};
  for (const auto& c : cases) ASSERT_EQ(RegSetValueExA(k, c.name, 0, c.type, c.data, c.size), ERROR_SUCCESS);
  for (const auto& c : cases) {
    BYTE out[300];
    // Filling with 0xEE makes any byte written past c.size show up at out[c.size].
    memset(out, 0xEE, sizeof out);
    DWORD type = 0, size = sizeof out;
    ASSERT_EQ(RegQueryValueExA(k, c.name, nullptr, &type, out, &size), ERROR_SUCCESS) << c.name;
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(size, c.size) << c.name;
    EXPECT_EQ(memcmp(out, c.data, c.size), 0);
    EXPECT_EQ(out[c.size], 0xEE);  // nothing added after the stored bytes
  }
  // A 2-byte buffer for the 4-byte "Terminated" value gives ERROR_MORE_DATA and sets size to the 4
  // bytes needed.
  DWORD size = 2;
  BYTE small[2];
  EXPECT_EQ(RegQueryValueExA(k, "Terminated", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 4u);
  size = 0;
  // A null data pointer asks only for the length: success and 256, even though size came in as 0.
  EXPECT_EQ(RegQueryValueExA(k, "Field", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 256u);
  EXPECT_EQ(RegQueryValueExA(k, "Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueA(k, "Missing"), ERROR_FILE_NOT_FOUND);
  // Deleting "binary" removes the value stored as "Binary", because value names match without
  // regard to case, as the next query confirms.
  EXPECT_EQ(RegDeleteValueA(k, "binary"), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(k, "Binary", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  // The first close spends the handle, so a second close of it is refused.
  EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, WideValuesAndThePredefinedUserKey) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\KVPrint\\HRW\\Overlay Data", 0, nullptr, 0, KEY_WRITE,
                            nullptr, &k, nullptr),
            ERROR_SUCCESS);
  const WCHAR digits[] = u"12";
  // Sizes are in bytes: the two WCHARs of "12" make 4, and no terminator is stored.
  ASSERT_EQ(RegSetValueExW(k, u"Overlay Message", 0, REG_SZ, (const BYTE*)digits, 4), ERROR_SUCCESS);
  RegCloseKey(k);
  // Closing a predefined root succeeds but leaves it usable, as the open right after relies on.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);  // stays usable
  // The path differs in case from the one created, so key names also match without regard to case.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\kvprint\\hrw\\OVERLAY DATA", 0, KEY_QUERY_VALUE, &k),
            ERROR_SUCCESS);
  WCHAR out[8] = {};
  DWORD size = sizeof out;
  ASSERT_EQ(RegQueryValueExW(k, u"overlay message", nullptr, nullptr, (BYTE*)out, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(std::u16string(out), u"12");
  char narrow[8] = {};
  size = sizeof narrow;
  // The A form converts the wide value: two narrow bytes, none counted for a terminator; narrow
  // was zeroed so STREQ still finds one.
  ASSERT_EQ(RegQueryValueExA(k, "Overlay Message", nullptr, nullptr, (BYTE*)narrow, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 2u);
  EXPECT_STREQ(narrow, "12");
  // A key opened for reading refuses writes.
  EXPECT_EQ(RegSetValueExW(k, u"X", 0, REG_SZ, (const BYTE*)digits, 4), ERROR_ACCESS_DENIED);
  RegCloseKey(k);
}

TEST_F(RegistryTest, FixtureKeysAndAccessDenial) {
  HKEY k;
  EXPECT_EQ(
      RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0, KEY_ALL_ACCESS, &k),
      ERROR_SUCCESS);
  RegCloseKey(k);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nobody", 0, KEY_QUERY_VALUE, &k), ERROR_FILE_NOT_FOUND);
  // The Fault key joins the call name and the path; the test expects it to apply although the call
  // spells Software in a different case.
  Fault("RegOpenKeyEx:HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", WH_FAULT_ALWAYS);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
                          KEY_ALL_ACCESS, &k),
            ERROR_ACCESS_DENIED);
}

TEST_F(Registry9xTest, VersionNumberOnWindowsMe) {
  HKEY k;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0, KEY_QUERY_VALUE, &k),
            ERROR_SUCCESS);
  char v[32] = {};
  DWORD size = sizeof v;
  ASSERT_EQ(RegQueryValueExA(k, "VersionNumber", nullptr, nullptr, (BYTE*)v, &size), ERROR_SUCCESS);
  // The 9x fixture starts with this VersionNumber; WhProfile_SetVersionNumber replaces it for keys
  // opened afterwards.
  EXPECT_STREQ(v, "4.90.3000");
  RegCloseKey(k);
  WhProfile_SetVersionNumber("4.10.2222");
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0, KEY_QUERY_VALUE, &k),
            ERROR_SUCCESS);
  size = sizeof v;
  // Result unchecked: if the query failed, v would keep the old string and the expectation below
  // would not pass.
  RegQueryValueExA(k, "VersionNumber", nullptr, nullptr, (BYTE*)v, &size);
  EXPECT_STREQ(v, "4.10.2222");
  RegCloseKey(k);
}

namespace {
// Creating the deep paths makes Maker and Model as needed; Sub2 is made before sub1, and only sub1
// gets a value, 3 bytes with terminator. Return codes are ignored; the tests check the tree
// afterwards.
void MakeTree() {
  HKEY k;
  RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker\\Model\\Sub2", &k);
  RegCloseKey(k);
  RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker\\Model\\sub1", &k);
  RegSetValueExA(k, "Language", 0, REG_SZ, (const BYTE*)"GR", 3);
  RegCloseKey(k);
}
}  // namespace

TEST_F(RegistryTest, KeysWithSubkeysAreRefusedOnNt) {
  MakeTree();
  HKEY k;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\maker\\model", 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
  // values starts at 9 so that a call leaving it untouched could not pass as zero.
  DWORD subkeys = 0, values = 9;
  ASSERT_EQ(RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 2u);
  EXPECT_EQ(values, 0u);
  char name[32];
  // Sub2 was created first, yet sub1 is index 0, so creation order does not decide key
  // enumeration.
  ASSERT_EQ(RegEnumKeyA(k, 0, name, sizeof name), ERROR_SUCCESS);
  EXPECT_STREQ(name, "sub1");  // sorted without regard to case
  ASSERT_EQ(RegEnumKeyA(k, 1, name, sizeof name), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Sub2");
  EXPECT_EQ(RegEnumKeyA(k, 2, name, sizeof name), ERROR_NO_MORE_ITEMS);
  RegCloseKey(k);
  // Under the plain fixture a key with subkeys is refused; once both children are gone (Sub1
  // matched despite case) the parent deletes, and a second delete finds nothing.
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker\\Model"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker\\Model\\Sub1"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker\\Model\\Sub2"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker\\Model"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker\\Model"), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry9xTest, KeysAreDeletedWithTheirBranchOn9x) {
  MakeTree();
  // Under the 9x fixture Model goes with its whole branch while its parent Maker remains.
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker\\Model"), ERROR_SUCCESS);
  HKEY k;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker\\Model\\sub1", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker", 0, KEY_READ, &k), ERROR_SUCCESS);
  RegCloseKey(k);
}

// A registry call costs the same however many came before: a read makes no
// folder and takes no lock, a change takes the hive's lock and its own aside
// file's and makes no folder once the hive's folder is there.
TEST_F(RegistryTest, ACallCostsTheSameHoweverManyCameBefore) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\KVPrint\\BASE", &k), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(k, "Port", 0, REG_SZ, (const BYTE*)"USB001", 7), ERROR_SUCCESS);
  struct Cost {
    int mkdirs, flocks;
  };
  // Runs 100 calls of one kind and returns the counter deltas: a read is a query plus an open and
  // close of the same key; a change writes "100000" up to "100099", 7 bytes each with terminator.
  auto batch = [&](bool change) {
    const int m = g_mkdirs, f = g_flocks;
    for (int i = 0; i < 100; i++) {
      if (change) {
        const std::string v = std::to_string(100000 + i);
        EXPECT_EQ(RegSetValueExA(k, "Count", 0, REG_SZ, (const BYTE*)v.c_str(), (DWORD)v.size() + 1), ERROR_SUCCESS);
      } else {
        char v[16] = {};
        DWORD size = sizeof v;
        EXPECT_EQ(RegQueryValueExA(k, "Port", nullptr, nullptr, (BYTE*)v, &size), ERROR_SUCCESS);
        HKEY again;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\KVPrint\\BASE", 0, KEY_READ, &again), ERROR_SUCCESS);
        RegCloseKey(again);
      }
    }
    return Cost{g_mkdirs - m, g_flocks - f};
  };
  const Cost firstReads = batch(false), firstChanges = batch(true);
  // Five alternating rounds, starting with changes, build up history between the first and last
  // measurements, so any growth with past calls would show as a difference.
  for (int round = 0; round < 5; round++) batch(round % 2 == 0);
  const Cost laterReads = batch(false), laterChanges = batch(true);
  EXPECT_EQ(firstReads.mkdirs, 0);
  EXPECT_EQ(firstReads.flocks, 0);
  EXPECT_EQ(firstChanges.mkdirs, 0);
  EXPECT_GT(firstChanges.flocks, 0);
  // At most 200 counted flock calls for 100 changes, that is two per change on average, locks and
  // unlocks counted alike.
  EXPECT_LE(firstChanges.flocks, 200);
  EXPECT_EQ(laterReads.mkdirs, firstReads.mkdirs);
  EXPECT_EQ(laterReads.flocks, firstReads.flocks);
  EXPECT_EQ(laterChanges.flocks, firstChanges.flocks);
  RegCloseKey(k);
}

// Two processes take turns changing one value to another of the same length
// and each reads the other's change at once: a reader that keeps the parsed
// hive never takes an older file for the current one.
TEST_F(RegistryTest, TwoWritersEachSeeTheOthersLatestValue) {
  HKEY k;
  // The key is made before the fork so the child only has to open it.
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared", &k), ERROR_SUCCESS);
  RegCloseKey(k);
  // toChild carries the parent's one-byte go signal; toParent carries the child's 'y' or 'n'
  // verdict for that round.
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  auto read = [](HKEY key) {
    char v[16] = {};
    DWORD size = sizeof v;
    // Any failed query yields "", which never equals an expected number, so a missing value fails
    // the comparison.
    return RegQueryValueExA(key, "Turn", nullptr, nullptr, (BYTE*)v, &size) == ERROR_SUCCESS ? std::string(v) : "";
  };
  auto write = [](HKEY key, int n) {
    // For n below 200 every value is four digits, 1000 to 1199, so each write keeps the same
    // length.
    const std::string v = std::to_string(1000 + n);
    return RegSetValueExA(key, "Turn", 0, REG_SZ, (const BYTE*)v.c_str(), (DWORD)v.size() + 1) == ERROR_SUCCESS;
  };
  const int rounds = 200;
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    HKEY c;
    bool ok = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared", 0, KEY_ALL_ACCESS, &c) == ERROR_SUCCESS;
    // The child takes the even rounds: at n = 0 it must read "1000" and then write "1001"; it
    // stops at the first mismatch or closed pipe.
    for (int n = 0; n < rounds && ok; n += 2) {
      char go;
      if (::read(toChild[0], &go, 1) != 1) break;
      ok = read(c) == std::to_string(1000 + n) && write(c, n + 1);
      (void)!::write(toParent[1], ok ? "y" : "n", 1);
    }
    // _exit ends the forked copy without running exit handlers or static destructors inherited
    // from the parent.
    _exit(ok ? 0 : 1);
  }
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared", 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
  for (int n = 0; n < rounds; n += 2) {
    // The write finishes before the go byte is sent, so the child's read always comes after it.
    ASSERT_TRUE(write(k, n));
    (void)!::write(toChild[1], "x", 1);
    char ok = 0;
    ASSERT_EQ(::read(toParent[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y') << "the other process read a stale value at round " << n;
    // The child has answered by now, so its odd value, such as "1001" in round 0, must already be
    // visible here.
    ASSERT_EQ(read(k), std::to_string(1000 + n + 1)) << "round " << n;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  RegCloseKey(k);
}

TEST_F(RegistryTest, ChangesAreSharedBetweenProcesses) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    HKEY k;
    RegCreateKeyA(HKEY_CURRENT_USER, "Software\\KVPrint\\BASE", &k);
    RegSetValueExA(k, "DrvCntCode", 0, REG_SZ, (const BYTE*)"DE", 3);
    RegCloseKey(k);
    _exit(0);
  }
  int status = 0;
  // Waiting for the child to exit ensures its change was made before the parent reads.
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  HKEY k;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\KVPrint\\BASE", 0, KEY_QUERY_VALUE, &k), ERROR_SUCCESS);
  char v[8] = {};
  DWORD size = sizeof v;
  EXPECT_EQ(RegQueryValueExA(k, "DrvCntCode", nullptr, nullptr, (BYTE*)v, &size), ERROR_SUCCESS);
  EXPECT_STREQ(v, "DE");
  RegCloseKey(k);
  // Values enumerate in the order they were made.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\KVPrint\\BASE", 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
  // The 4 bytes are the DWORD 1 in little-endian order; the result is unchecked, since the
  // enumeration below fails if the value was not stored.
  RegSetValueExA(k, "Second", 0, REG_DWORD, (const BYTE*)"\1\0\0\0", 4);
  char name[32];
  DWORD nameSize = sizeof name, type = 0;
  // Only name and type are asked for; DrvCntCode was made first and is index 0, so "Second" must
  // be index 1.
  ASSERT_EQ(RegEnumValueA(k, 1, name, &nameSize, nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Second");
  EXPECT_EQ(type, (DWORD)REG_DWORD);
  RegCloseKey(k);
}

TEST_F(RegistryTest, ADamagedHiveKeepsItsGoodKeys) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker\\USBSETUP", &k), ERROR_SUCCESS);
  RegSetValueExA(k, "Port", 0, REG_SZ, (const BYTE*)"USB001", 7);
  RegCloseKey(k);
  std::string hive = RootDir() + "/registry/HKLM.reg";
  FILE* f = fopen(hive.c_str(), "ab");
  ASSERT_NE(f, nullptr);
  // Incomplete and unrecognised lines are appended to the hive file; the key written above, the
  // value in it and the RunOnce key must still be found afterwards.
  fputs("V\nV 1 x\nK\ngarbage line\nV 3 half 0\n", f);
  fclose(f);
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker\\USBSETUP", 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
  char v[16] = {};
  DWORD size = sizeof v;
  EXPECT_EQ(RegQueryValueExA(k, "Port", nullptr, nullptr, (BYTE*)v, &size), ERROR_SUCCESS);
  EXPECT_STREQ(v, "USB001");
  // A change made after the damaged tail has been read must still succeed.
  EXPECT_EQ(RegSetValueExA(k, "Next", 0, REG_SZ, (const BYTE*)"1", 2), ERROR_SUCCESS);
  RegCloseKey(k);
  HKEY run;
  EXPECT_EQ(
      RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0, KEY_READ, &run),
      ERROR_SUCCESS);
  RegCloseKey(run);
}

// A damaged hive may name one value twice in a key, or hold a zero byte in a
// name: the key keeps one value per name (the later line) and drops the name
// that could be listed but never read.
TEST_F(RegistryTest, ADamagedHiveKeepsOneValuePerReadableName) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker\\Twice", &k), ERROR_SUCCESS);
  RegCloseKey(k);
  std::string hive = RootDir() + "/registry/HKLM.reg";
  FILE* f = fopen(hive.c_str(), "ab");
  ASSERT_NE(f, nullptr);
  // The lines name one value twice, differing only in case, and add a name holding an encoded zero
  // byte.
  fputs("K SOFTWARE\\Maker\\Twice\nV 3 Name 414100\nV 3 name 42\nV 3 Bad%00Name 43\n", f);
  fclose(f);
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker\\Twice", 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
  DWORD values = 99;
  ASSERT_EQ(RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  // One value survives: the duplicates merged and the name with a zero byte dropped.
  EXPECT_EQ(values, 1u);
  BYTE data[8] = {};
  DWORD size = sizeof data;
  EXPECT_EQ(RegQueryValueExA(k, "NAME", nullptr, nullptr, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 1u);
  // The later line's data, the single byte 0x42, is the one kept.
  EXPECT_EQ(data[0], 0x42);
  EXPECT_EQ(RegDeleteValueA(k, "Name"), ERROR_SUCCESS);
  // The second delete finds nothing, so no second copy of the name was left behind.
  EXPECT_EQ(RegDeleteValueA(k, "Name"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(k);
}
