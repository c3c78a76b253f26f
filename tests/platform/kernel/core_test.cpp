// The machine root, path mapping, profiles and version, the clock, memory,
// strings, the event log and message boxes, processes and mutexes.
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <malloc.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "winhost_test.h"

namespace {
// Copies each UTF-16 unit into one char by truncation, so only ASCII text comes through unchanged;
// that is enough for the four-digit language codes it is used on. The input must end in a zero
// unit, or the loop runs past it.
std::string Narrow(const WCHAR* w) {
  std::string s;
  while (*w) s += (char)*w++;
  return s;
}

}  // namespace

// Adds nothing of its own: every test below relies on the helpers of WinhostTest for the machine
// root, mapped paths, faults, scripted answers and the event log.
class CoreTest : public WinhostTest {};

// Each profile gets its own root, and the root must be used before the directory calls reflect it.
// The system folder differs between profiles, yet the Drivers folder sits under SYSTEM32 in both.
TEST_F(CoreTest, RootLayoutFollowsThePlatform) {
  struct Case {
    const char* os;
    const char* system;
    const char* drivers;  // the system Drivers folder
  } cases[] = {{"xp", "C:\\WINDOWS\\SYSTEM32", "C:\\WINDOWS\\SYSTEM32\\Drivers"},
               {"win98", "C:\\WINDOWS\\SYSTEM", "C:\\WINDOWS\\SYSTEM32\\Drivers"}};
  for (const auto& c : cases) {
    std::string dir = RootDir() + "/" + c.os;
    ASSERT_TRUE(WhRoot_Create(dir.c_str(), c.os));
    ASSERT_TRUE(WhRoot_Use(dir.c_str()));
    char buf[MAX_PATH];
    // The return is the length without the terminator. For example, "C:\WINDOWS\SYSTEM32" gives 19
    // and "C:\WINDOWS\SYSTEM" gives 17.
    EXPECT_EQ(GetSystemDirectoryA(buf, sizeof buf), strlen(c.system));
    EXPECT_STREQ(buf, c.system) << c.os;
    // Each folder must report exactly FILE_ATTRIBUTE_DIRECTORY with no other bit set. The spool
    // path is spelled with a lowercase system32, so it is also found without regard to case.
    for (const char* folder : {c.system, c.drivers, "C:\\WINDOWS\\TEMP", "C:\\WINDOWS\\INF", "C:\\Program Files",
                               "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2"})
      EXPECT_EQ(GetFileAttributesA(folder), (DWORD)FILE_ATTRIBUTE_DIRECTORY) << c.os << " " << folder;
  }
  // A profile name the layer does not know makes creating the root fail.
  EXPECT_FALSE(WhRoot_Create((RootDir() + "/bad").c_str(), "os2"));
}

// The one rule between a file of the machine and the host's own: a drive
// letter or a backslash anywhere makes a Windows path.
TEST_F(CoreTest, WindowsPathsAreToldFromHostPaths) {
  // A drive prefix counts only at the very start, and only with a letter. So "./C:page.bmp" is a
  // host path, "1:/page.bmp" is too, and "1:\page.bmp" is Windows only because of its backslash.
  // An empty string and a lone "C" are host paths.
  const struct {
    const char* path;
    BOOL windows;
  } cases[] = {
      {"C:\\PAGE.BMP", TRUE},
      {"c:page.bmp", TRUE},
      {"z:/scans/page.bmp", TRUE},
      {"\\PAGE.BMP", TRUE},
      {"scans\\page.bmp", TRUE},
      {"/tmp/scans\\page.bmp", TRUE},
      {"/tmp/page.bmp", FALSE},
      {"page.bmp", FALSE},
      {"./C:page.bmp", FALSE},
      {"1:\\page.bmp", TRUE},
      {"1:/page.bmp", FALSE},
      {"", FALSE},
      {"C", FALSE},
  };
  for (const auto& c : cases) EXPECT_EQ(WhRoot_IsWindowsPath(c.path), c.windows) << c.path;
  // A null path answers FALSE rather than being dereferenced.
  EXPECT_FALSE(WhRoot_IsWindowsPath(nullptr));
}

TEST_F(CoreTest, PathMappingIsCaseInsensitiveAndKeepsCase) {
  // The file is written in mixed case so that lookups in other cases can be checked against the
  // spelling on the disk.
  WriteWinFile("C:\\WINDOWS\\Bronvik.Dll", "x");
  struct Case {
    const char* win;
    const char* linuxTail;  // under the root
  } cases[] = {
      {"C:\\WINDOWS\\BRONVIK.DLL", "/C/WINDOWS/Bronvik.Dll"},
      {"c:/windows/bronvik.dll", "/C/WINDOWS/Bronvik.Dll"},
      {"C:\\WINDOWS\\TEMP\\..\\.\\bronvik.DLL", "/C/WINDOWS/Bronvik.Dll"},
      {"C:\\windows\\NewDir\\New.Txt", "/C/WINDOWS/NewDir/New.Txt"},  // missing parts keep their case
      {"\\WINDOWS\\inf", "/C/WINDOWS/INF"},
  };
  // Each existing part takes the disk's spelling, while parts that do not exist keep the spelling
  // asked for. ".." and "." are folded before the lookup, and a path with no drive resolves on C.
  for (const auto& c : cases) EXPECT_EQ(MapPath(c.win), RootDir() + c.linuxTail) << c.win;
  // A name found once is found again after it changes case on the disk,
  // and not at all once it is gone.
  for (const char* now : {"bronvik.dll", "BRONVIK.dll"}) {
    // Each pass renames the file to a new case behind the mapper's back, and the old spelling must
    // not be returned.
    std::string was = MapPath("C:\\WINDOWS\\BRONVIK.DLL");
    ASSERT_EQ(rename(was.c_str(), (RootDir() + "/C/WINDOWS/" + now).c_str()), 0);
    EXPECT_EQ(MapPath("C:\\WINDOWS\\Bronvik.Dll"), RootDir() + "/C/WINDOWS/" + now);
  }
  ASSERT_EQ(unlink(MapPath("C:\\WINDOWS\\BRONVIK.DLL").c_str()), 0);
  // Once the file is gone, the mapping falls back to the spelling that was asked for.
  EXPECT_EQ(MapPath("C:\\WINDOWS\\Bronvik.Dll"), RootDir() + "/C/WINDOWS/Bronvik.Dll");
  EXPECT_EQ(GetFileAttributesA("C:\\WINDOWS\\Bronvik.Dll"), INVALID_FILE_ATTRIBUTES);
  // The file is recreated so that the relative lookup below finds it.
  WriteWinFile("C:\\WINDOWS\\Bronvik.Dll", "x");
  // Relative paths follow the current directory.
  ASSERT_TRUE(SetCurrentDirectoryA("c:\\windows"));
  EXPECT_EQ(MapPath("bronvik.dll"), RootDir() + "/C/WINDOWS/Bronvik.Dll");
  char cwd[MAX_PATH];
  // 10 is the length of "C:\windows". The drive letter comes back uppercased, but the rest keeps
  // the case passed to SetCurrentDirectoryA rather than the disk's "WINDOWS".
  EXPECT_EQ(GetCurrentDirectoryA(sizeof cwd, cwd), 10u);
  EXPECT_STREQ(cwd, "C:\\windows");
  // Unmapped drives and roots fail.
  char out[256];
  EXPECT_EQ(WhRoot_MapPath("D:\\x", out, sizeof out), 0u);
  // A buffer of 4 bytes cannot hold the host path, so the call fails with 0 instead of truncating.
  EXPECT_EQ(WhRoot_MapPath("C:\\WINDOWS", out, 4), 0u);
  EXPECT_FALSE(SetCurrentDirectoryA("C:\\NoSuchFolder"));
  char back[MAX_PATH];
  // The reverse mapping turns a host path under the root back into drive C with backslashes.
  ASSERT_GT(WhRoot_UnmapPath((RootDir() + "/C/WINDOWS/INF").c_str(), back, sizeof back), 0u);
  EXPECT_STREQ(back, "C:\\WINDOWS\\INF");
  // A path found in one machine root is looked for afresh in another, where
  // the disk spells it otherwise.
  std::filesystem::create_directories(RootDir() + "/C/WINDOWS/Mixed");
  // The same Windows path is spelled differently in each root. That proves a lookup made in one
  // root is not reused after WhRoot_Use switches roots, in either direction.
  std::ofstream(RootDir() + "/C/WINDOWS/Mixed/Name.Txt") << "x";
  EXPECT_EQ(MapPath("c:\\windows\\mixed\\name.txt"), RootDir() + "/C/WINDOWS/Mixed/Name.Txt");
  const std::string other = RootDir() + "/other";
  ASSERT_TRUE(WhRoot_Create(other.c_str(), "xp"));
  std::filesystem::create_directories(other + "/C/WINDOWS/MIXED");
  std::ofstream(other + "/C/WINDOWS/MIXED/NAME.TXT") << "y";
  ASSERT_TRUE(WhRoot_Use(other.c_str()));
  EXPECT_EQ(MapPath("c:\\windows\\mixed\\name.txt"), other + "/C/WINDOWS/MIXED/NAME.TXT");
  ASSERT_TRUE(WhRoot_Use(RootDir().c_str()));
  EXPECT_EQ(MapPath("c:\\windows\\mixed\\name.txt"), RootDir() + "/C/WINDOWS/Mixed/Name.Txt");
}

TEST_F(CoreTest, CurrentDirectoryEndsInBackslashOnlyAtRootAndCanFail) {
  char cwd[MAX_PATH];
  // At the root the directory is "C:\", 3 characters. Elsewhere no trailing backslash is kept, as
  // the "C:\windows" case above shows.
  EXPECT_EQ(GetCurrentDirectoryA(sizeof cwd, cwd), 3u);
  EXPECT_STREQ(cwd, "C:\\");
  // When the buffer is too small, the return is the size needed including the terminator: 3
  // characters plus 1 gives 4.
  EXPECT_EQ(GetCurrentDirectoryA(2, cwd), 4u);  // too small: the size needed
  // With no count given, the fault hits the next call only, as the GetVersionEx test below shows.
  Fault("GetCurrentDirectory");
  EXPECT_EQ(GetCurrentDirectoryA(sizeof cwd, cwd), 0u);
}

// GetVersion packs the major version in the low byte and the minor in the next byte. The top bit
// is set only for the profiles whose platform id is 0 or 1.
TEST_F(CoreTest, VersionByProfileAndRecordSize) {
  struct Case {
    const char* os;
    DWORD major, minor, platform;
    const char* csd;
    bool exKnown;
    DWORD versionTopBit;
  } cases[] = {
      {"win32s", 3, 10, 0, "", false, 0x80000000u},   {"win95", 4, 0, 1, "", false, 0x80000000u},
      {"osr2", 4, 0, 1, " B", false, 0x80000000u},    {"win98se", 4, 10, 1, "A", false, 0x80000000u},
      {"me", 4, 90, 1, "", false, 0x80000000u},       {"nt4", 4, 0, 2, "Service Pack 5", false, 0},
      {"nt4sp6", 4, 0, 2, "Service Pack 6", true, 0}, {"2000", 5, 0, 2, "Service Pack 4", true, 0},
      {"xp", 5, 1, 2, "Service Pack 2", true, 0},     {"win7", 6, 1, 2, "Service Pack 1", true, 0},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(WhProfile_SetOs(c.os));
    DWORD v = GetVersion();
    EXPECT_EQ(v & 0xFF, c.major) << c.os;
    EXPECT_EQ((v >> 8) & 0xFF, c.minor) << c.os;
    EXPECT_EQ(v & 0x80000000u, c.versionTopBit) << c.os;
    OSVERSIONINFOA info{};
    // 148 is sizeof(OSVERSIONINFOA), which the static_assert below pins.
    info.dwOSVersionInfoSize = 148;
    ASSERT_TRUE(GetVersionExA(&info)) << c.os;
    EXPECT_EQ(info.dwPlatformId, c.platform) << c.os;
    EXPECT_EQ(info.dwMajorVersion, c.major);
    EXPECT_EQ(info.dwMinorVersion, c.minor);
    EXPECT_STREQ(info.szCSDVersion, c.csd) << c.os;
    OSVERSIONINFOEXA ex{};
    // The extended record of 156 bytes is accepted only from the nt4sp6 profile onward; the older
    // profiles reject it.
    ex.dwOSVersionInfoSize = 156;
    EXPECT_EQ(GetVersionExA((LPOSVERSIONINFOA)&ex) != 0, c.exKnown) << c.os;
  }
  static_assert(sizeof(OSVERSIONINFOA) == 148 && sizeof(OSVERSIONINFOEXA) == 156);
  OSVERSIONINFOA bad{};
  // A size matching neither record fails.
  bad.dwOSVersionInfoSize = 100;
  EXPECT_FALSE(GetVersionExA(&bad));
}

TEST_F(CoreTest, VersionFailuresAndOverridesAreScriptable) {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = 148;
  // A fault named with a record size fails only calls made with that size. This one fails once,
  // while WH_FAULT_ALWAYS keeps failing the 156-byte calls and leaves 148-byte calls working.
  Fault("GetVersionEx:148");
  EXPECT_FALSE(GetVersionExA(&info));
  EXPECT_TRUE(GetVersionExA(&info));  // once only
  Fault("GetVersionEx:156", WH_FAULT_ALWAYS);
  OSVERSIONINFOEXA ex{};
  ex.dwOSVersionInfoSize = 156;
  EXPECT_FALSE(GetVersionExA((LPOSVERSIONINFOA)&ex));
  EXPECT_FALSE(GetVersionExA((LPOSVERSIONINFOA)&ex));
  EXPECT_TRUE(GetVersionExA(&info));
  // Each override changes only its own field: the version word, then the service pack string.
  WhProfile_SetVersionWord(0);
  EXPECT_EQ(GetVersion(), 0u);
  WhProfile_SetServicePack("B");
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_STREQ(info.szCSDVersion, "B");
  // Setting version 4.10 on the Windows platform moves the system folder to SYSTEM, so the folder
  // follows the platform fields and not only the profile's name.
  WhProfile_SetVersion(4, 10, 3000, VER_PLATFORM_WIN32_WINDOWS);
  char sys[MAX_PATH];
  GetSystemDirectoryA(sys, sizeof sys);
  EXPECT_STREQ(sys, "C:\\WINDOWS\\SYSTEM");
}

TEST_F(CoreTest, WindowsFolderRootForm) {
  // With the Windows folder at a drive root, its name keeps the single backslash. The system
  // folder is joined without doubling it, and the temp path stays at 16 characters under
  // C:\WINDOWS\TEMP\.
  WhProfile_Set("windir", "C:\\");
  char buf[MAX_PATH];
  EXPECT_EQ(GetWindowsDirectoryA(buf, sizeof buf), 3u);
  EXPECT_STREQ(buf, "C:\\");
  GetSystemDirectoryA(buf, sizeof buf);
  EXPECT_STREQ(buf, "C:\\SYSTEM32");
  WCHAR w[MAX_PATH];
  EXPECT_EQ(GetTempPathW(MAX_PATH, w), 16u);
  EXPECT_EQ(std::u16string(w), u"C:\\WINDOWS\\TEMP\\");
}

TEST_F(CoreTest, LocaleFieldsFollowTheProfile) {
  struct Case {
    LANGID user, system;
    DWORD country;
    const char* ilanguage;
    const char* english;
  } cases[] = {{0x0409, 0x0409, 1, "0409", "English"},
               {0x0412, 0x0412, 82, "0412", "Korean"},
               {0x0C0C, 0x0C0C, 2, "0c0c", "French"},
               {0x0416, 0x0816, 55, "0416", "Portuguese"}};
  for (const auto& c : cases) {
    WhProfile_SetLocale(c.user, c.system, c.country, 1252);
    char buf[64];
    // The A call counts the terminator: country 82 gives "82" and a return of 3.
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, buf, sizeof buf),
              (int)std::to_string(c.country).size() + 1);
    EXPECT_EQ(std::string(buf), std::to_string(c.country));
    // The English language name is read through the system locale; in the last case that gives
    // Portuguese from 0x0816, while the user locale is 0x0416.
    GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SENGLANGUAGE, buf, sizeof buf);
    EXPECT_STREQ(buf, c.english);
    WCHAR w[16];
    // The default language is four lowercase hex digits plus the terminator, hence 5 (for example
    // "0c0c").
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTLANGUAGE, w, 16), 5);
    EXPECT_EQ(Narrow(w), c.ilanguage);
    EXPECT_EQ(GetSystemDefaultLangID(), c.system);
  }
  WhProfile_SetLocale(0, 0, 1, 1252);
  EXPECT_EQ(GetSystemDefaultLangID(), 0);
  char small[2];
  // A 2-byte buffer cannot hold the name, so the call returns 0 and sets
  // ERROR_INSUFFICIENT_BUFFER.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, small, sizeof small), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
}

TEST_F(CoreTest, VirtualClockPollsSleepsAndWraps) {
  // Each GetTickCount poll moves the clock one step, and Sleep adds its full time. The start is
  // set 16 ticks below the 32-bit wrap to make the counter overflow.
  WhClock_UseVirtual(0xFFFFFFF0u);
  DWORD t0 = GetTickCount();
  EXPECT_EQ(t0, 0xFFFFFFF0u);
  EXPECT_EQ(GetTickCount(), 0xFFFFFFF1u);  // each poll moves the clock by the step
  Sleep(100);
  DWORD t1 = GetTickCount();
  // 0xFFFFFFF2 + 100 wraps to 0x56. The unsigned difference still gives 102: two polls plus the
  // sleep.
  EXPECT_EQ(t1, (DWORD)(0xFFFFFFF2u + 100));  // wrapped past zero
  EXPECT_EQ((DWORD)(t1 - t0), 102u);
  // A busy wait of 2000 ms ends.
  DWORD start = GetTickCount();
  int polls = 0;
  while (GetTickCount() - start < 2000) polls++;
  // The clock moves only on a poll or a sleep, so the loop ends. The bounds limit how far one poll
  // may move it.
  EXPECT_GE(polls, 900);
  EXPECT_LE(polls, 2000);
  ULONGLONG now = WhClock_Now();
  EXPECT_EQ(WhClock_Now(), now);  // reading the clock does not move it
  WhClock_Advance(5000);
  EXPECT_EQ(WhClock_Now(), now + 5000);
}

TEST_F(CoreTest, VirtualLocalTimeRunsFromTheEpoch) {
  SYSTEMTIME epoch{2004, 12, 0, 31, 23, 59, 59, 0};
  // The epoch is set before the virtual clock starts. 23:59:59.000 plus 1500 ms crosses the year
  // to 00:00:00.500, and the day of the week is computed, not copied from the epoch's 0.
  WhClock_SetEpoch(&epoch);
  WhClock_UseVirtual(0);
  WhClock_Advance(1500);
  SYSTEMTIME t{};
  GetLocalTime(&t);
  EXPECT_EQ(t.wYear, 2005);
  EXPECT_EQ(t.wMonth, 1);
  EXPECT_EQ(t.wDay, 1);
  EXPECT_EQ(t.wHour, 0);
  EXPECT_EQ(t.wSecond, 0);
  EXPECT_EQ(t.wMilliseconds, 500);
  EXPECT_EQ(t.wDayOfWeek, 6);  // a Saturday
}

TEST_F(CoreTest, GlobalMemoryExactSizesZeroFillLocksAndFailures) {
  int live = WhMem_LiveGlobalBlocks();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_NOT_BANKED, 1001);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 1001u);  // exact, never rounded
  auto* p = (unsigned char*)GlobalLock(h);
  // The handle and the locked pointer are the same address.
  ASSERT_EQ((void*)p, h);
  for (int i = 0; i < 1001; i++) ASSERT_EQ(p[i], 0);
  // The low byte of the flags holds the lock count, 1 after a single lock.
  EXPECT_EQ(GlobalFlags(h) & 0xFF, 1u);
  memset(p, 0xAB, 1001);
  // Unlock returns FALSE once the count reaches zero, and an extra unlock leaves it there.
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_FALSE(GlobalUnlock(h));  // harmless
  // Growing keeps the old bytes and zero-fills the added tail.
  HGLOBAL g = GlobalReAlloc(h, 3000, GMEM_MOVEABLE);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GlobalSize(g), 3000u);
  p = (unsigned char*)GlobalLock(g);
  EXPECT_EQ(p[1000], 0xAB);
  EXPECT_EQ(p[1001], 0);  // the new tail is zero
  GlobalUnlock(g);
  // Only g is still live here, since h was replaced by the reallocation.
  EXPECT_EQ(WhMem_LiveGlobalBlocks(), live + 1);
  EXPECT_EQ(GlobalFree(g), nullptr);
  EXPECT_EQ(WhMem_LiveGlobalBlocks(), live);
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
  EXPECT_EQ(GlobalLock(nullptr), nullptr);
  EXPECT_EQ(GlobalSize(nullptr), 0u);

  // The second allocation from now fails; so does any of a given size.
  Fault("GlobalAlloc", 2);
  HGLOBAL a = GlobalAlloc(GHND, 10);
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(GlobalAlloc(GHND, 10), nullptr);
  HGLOBAL b = GlobalAlloc(GHND, 10);
  EXPECT_NE(b, nullptr);
  // A size-keyed fault fails only that exact size: 4096 fails while 4095 succeeds.
  Fault("GlobalAlloc:4096", WH_FAULT_ALWAYS);
  EXPECT_EQ(GlobalAlloc(GHND, 4096), nullptr);
  HGLOBAL c = GlobalAlloc(GHND, 4095);
  EXPECT_NE(c, nullptr);
  Fault("GlobalLock");
  EXPECT_EQ(GlobalLock(a), nullptr);
  EXPECT_EQ(GlobalLock(a), a);
  GlobalFree(a);
  GlobalFree(c);
  // Blocks from GlobalAlloc come from the C library, so free() releases them as well.
  free(b);  // an outside program may release a block with free()
}

// A source manager on Linux hands over blocks from calloc and frees the
// layer's reply blocks with free(); both kinds are valid handles.
TEST_F(CoreTest, GlobalMemoryTakesTheCLibrarysBlocks) {
  int live = WhMem_LiveGlobalBlocks();
  auto* c = (unsigned char*)calloc(1, 500);
  ASSERT_NE(c, nullptr);
  // A block the layer did not make reports its allocator's usable size, which is at least the 500
  // bytes asked for.
  EXPECT_GE(GlobalSize(c), 500u);
  EXPECT_EQ(GlobalSize(c), malloc_usable_size(c));
  EXPECT_EQ(GlobalLock(c), c);
  // No lock count is kept for such a block, so its flags stay 0 and unlocking sets no error.
  EXPECT_EQ(GlobalFlags(c), 0u);
  EXPECT_EQ(GlobalHandle(c), c);
  EXPECT_FALSE(GlobalUnlock(c));
  EXPECT_EQ(GetLastError(), (DWORD)NO_ERROR);
  // Reallocating makes it one of the layer's blocks, with the exact size.
  HGLOBAL grown = GlobalReAlloc(c, 2000, GMEM_MOVEABLE);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(GlobalSize(grown), 2000u);  // now one of the layer's, with its bytes
  EXPECT_EQ(GlobalFree(grown), nullptr);
  EXPECT_EQ(WhMem_LiveGlobalBlocks(), live);
  EXPECT_EQ(LocalFree(malloc(10)), nullptr);  // freed by the C library's free

  // Addresses that cannot be blocks stay invalid handles.
  alignas(16) static unsigned char image[64];
  alignas(16) unsigned char stack[64] = {};
  // Static, stack and misaligned addresses all fail as invalid handles. GlobalFree returns the
  // address it was given, which is how it reports failure.
  for (void* bad : {(void*)image, (void*)stack, (void*)(image + 1)}) {
    SetLastError(0);
    EXPECT_EQ(GlobalLock(bad), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_EQ(GlobalSize(bad), 0u);
    EXPECT_EQ(GlobalFree(bad), bad);
  }

  // A reply block freed with free(), then a client's calloc: where the C
  // library hands the same address out again, the layer's old size for it
  // must not answer. Each size is tried a few times so that the same-size
  // bin of the allocator gives the address back.
  for (size_t first : {100u, 1000u, 70000u}) {
    // The later sizes sit just above, just below and well above the first: for 100 they are 104,
    // 96 and 300.
    for (size_t later : {first + 4, first - 4, first * 3}) {
      HGLOBAL reply = GlobalAlloc(GHND, first);
      ASSERT_NE(reply, nullptr);
      free(reply);
      auto* block = (unsigned char*)calloc(1, later);
      ASSERT_NE(block, nullptr);
      SCOPED_TRACE(std::to_string(first) + " then " + std::to_string(later) + (block == reply ? " (reused)" : ""));
      // Sizes come from the allocator, not from a stale record. For example, a 1000-byte reply
      // freed and then calloc(3000) at the same address must not report 1000.
      EXPECT_GE(GlobalSize(block), later);
      EXPECT_LE(GlobalSize(block), malloc_usable_size(block));
      EXPECT_EQ(GlobalLock(block), block);
      EXPECT_FALSE(GlobalUnlock(block));
      EXPECT_EQ(GlobalFree(block), nullptr);
    }
  }
}

TEST_F(CoreTest, StringComparisonIsAConsistentWordOrder) {
  // Words compare without case first. Ties go lowercase first at the first difference, so "a" <
  // "A" < "ab" and "aB" < "Ab", and the result is exactly -1, 0 or 1.
  const char* sorted[] = {"", "a", "A", "ab", "aB", "Ab", "AB", "abc", "b", "B", "Zeta", "zz"};
  int n = (int)(sizeof sorted / sizeof sorted[0]);
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      int expected = i < j ? -1 : i > j ? 1 : 0;
      EXPECT_EQ(lstrcmpA(sorted[i], sorted[j]), expected) << sorted[i] << " vs " << sorted[j];
    }
  EXPECT_EQ(lstrcmpiA("VBControl", "vbcontrol"), 0);
  EXPECT_LT(lstrcmpiA("abc", "ABD"), 0);
  EXPECT_EQ(lstrcmpW(u"a", u"A"), -1);
  EXPECT_EQ(lstrcmpiW(u"Port", u"PORT"), 0);
}

TEST_F(CoreTest, CopyCaseAndFormat) {
  char buf[32];
  // The count includes the terminator, so 6 copies five characters.
  lstrcpynA(buf, "Hello, world", 6);
  EXPECT_STREQ(buf, "Hello");
  char up[] = "driver\xe9.dll";
  CharUpperA(up);
  EXPECT_STREQ(up, "DRIVER\xc9.DLL");
  // A pointer whose value is a single character is the character form: the uppercased character is
  // returned instead of being written through.
  EXPECT_EQ((char)(uintptr_t)CharUpperA((LPSTR)(uintptr_t)'q'), 'Q');
  char out[256];
  // The return excludes the terminator. %05d puts the zeros after the sign, and %u prints
  // 4000000000 unsigned.
  EXPECT_EQ(wsprintfA(out, "%d|%5d|%-4d|%05d|%u|%x|%X|%s|%c|%%", -42, 7, 3, -12, 4000000000u, 255, 255, "ab", 'z'),
            (int)strlen("-42|    7|3   |-0012|4000000000|ff|FF|ab|z|%"));
  EXPECT_STREQ(out, "-42|    7|3   |-0012|4000000000|ff|FF|ab|z|%");
  WCHAR w[64];
  // In the wide form %s takes a wide string and %S a narrow one, giving 13 characters.
  EXPECT_EQ(wsprintfW(w, u"%s=%d %S", u"Key", 12, "narrow"), 13);
  EXPECT_EQ(std::u16string(w), u"Key=12 narrow");
  // Halves round away from zero on both signs. 2000000000 * 3 needs 64 bits, and a zero divisor
  // gives -1.
  EXPECT_EQ(MulDiv(10, 3, 4), 8);  // 7.5 rounds to 8
  EXPECT_EQ(MulDiv(-10, 3, 4), -8);
  EXPECT_EQ(MulDiv(2000000000, 3, 4), 1500000000);  // 64-bit intermediate
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST_F(CoreTest, CodePageConversion) {
  const char ansi[] = "caf\xe9 \x80 \x93q\x94";
  WCHAR w[32];
  int n = MultiByteToWideChar(CP_ACP, 0, ansi, -1, w, 32);
  // The expected text is 10 characters plus the terminator, hence 11. A null buffer returns the
  // same size needed.
  EXPECT_EQ(n, 11);
  EXPECT_EQ(std::u16string(w), u"café € “q”");
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0), 11);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, ansi, -1, w, 5), 0);  // does not fit
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
  Fault("MultiByteToWideChar");
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, ansi, -1, w, 32), 0);
  char back[32];
  BOOL usedDefault = FALSE;
  const WCHAR text[] = u"a\u4e00€";
  // A character outside the code page becomes '?' and sets usedDefault. 4 is three bytes plus the
  // terminator.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, back, sizeof back, nullptr, &usedDefault), 4);
  EXPECT_STREQ(back, "a?\x80");
  EXPECT_TRUE(usedDefault);
}

TEST_F(CoreTest, MessageBoxesTakeScriptedOrDefaultAnswers) {
  // A text-keyed answer and a catch-all are queued; the catch-all answers one box only.
  Answer("Replace", IDNO);
  Answer(nullptr, IDRETRY);
  // The scripted entry for "Replace" waits for its box; the catch-all answers the first.
  EXPECT_EQ(MessageBoxA((HWND)(uintptr_t)0x44, "Disk not ready", "Setup", MB_RETRYCANCEL), IDRETRY);
  EXPECT_EQ(MessageBoxA(nullptr, "Replace the file?", "Setup", MB_YESNO | MB_ICONQUESTION), IDNO);
  struct Case {
    UINT style;
    int answer;
  } defaults[] = {{MB_OK, IDOK},
                  {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
                  {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                  {MB_YESNO, IDYES},
                  {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY}};
  // With every script used up, each box takes its default button: MB_DEFBUTTON2 on OK/Cancel gives
  // Cancel, and a plain Yes/No gives Yes.
  for (const auto& c : defaults) EXPECT_EQ(MessageBoxA(nullptr, "text", "cap", c.style), c.answer) << c.style;
  EXPECT_EQ(MessageBoxW(nullptr, u"Wide €", u"Cap", MB_OK), IDOK);
  // 2 scripted, 5 default and 1 wide box make 8 records.
  ASSERT_EQ(BoxCount(), 8);
  WH_EVENT first = Box(0);
  EXPECT_STREQ(first.text, "Disk not ready");
  EXPECT_STREQ(first.caption, "Setup");
  EXPECT_EQ(first.owner, 0x44u);
  EXPECT_EQ(first.style, (DWORD)MB_RETRYCANCEL);
  EXPECT_EQ(first.answer, IDRETRY);
  // The wide text is recorded narrowed to the code page, where € is byte 0x80, as in the
  // conversion test.
  EXPECT_STREQ(Box(7).text, "Wide \x80");
  EXPECT_EQ(WhMsgBox_Pending(), 0);
}

// A long run (thousands of pages) keeps the latest events and debug output
// only: the log stays bounded and what is kept is the end, in order.
TEST_F(CoreTest, TheEventLogKeepsTheLatestAndStaysBounded) {
  std::string line(100, 'x');
  line += '\n';
  // This writes 20000 notes and 10000 debug lines, 30000 events in all; only the last 10000 are
  // expected to remain.
  for (int i = 0; i < 20000; i++) {
    WhLog_Add(WH_EV_NOTE, ("page " + std::to_string(i)).c_str(), nullptr, (DWORD)i);
    if (i % 2 == 0) OutputDebugStringA(line.c_str());
  }
  OutputDebugStringA("last\n");
  EXPECT_EQ(Events(WH_EV_ANY), 10000);
  EXPECT_STREQ(Event(WH_EV_ANY, 9999).text, "last\n");
  int notes = Events(WH_EV_NOTE);
  ASSERT_GT(notes, 1000);
  EXPECT_EQ(Event(WH_EV_NOTE, notes - 1).arg, 19999u);
  // The kept notes run without gaps to the end: if 5000 are kept, their args run from 15000 to
  // 19999.
  EXPECT_EQ(Event(WH_EV_NOTE, 0).arg, 20000u - (DWORD)notes);  // the latest ones, none missing
  std::string text = DebugText();
  // The debug text stays between 512 KiB and 1 MiB.
  EXPECT_LE(text.size(), 1u << 20);
  EXPECT_GE(text.size(), 1u << 19);
  // 106 is the 101-byte line plus the 5 bytes of "last\n".
  EXPECT_EQ(text.substr(text.size() - 106), line + "last\n");
}

TEST_F(CoreTest, EventLogRecordsDebugBeepsAndLaunches) {
  OutputDebugStringA("WEP DS 000\n");
  OutputDebugStringW(u"RCP: Port Release - TRUE\n");
  // An empty string is still logged as a debug event, hence 3, but adds no text.
  OutputDebugStringA("");
  MessageBeep(0xFFFFFFFF);
  MessageBeep(MB_ICONEXCLAMATION);
  EXPECT_EQ(DebugText(), "WEP DS 000\nRCP: Port Release - TRUE\n");
  EXPECT_EQ(Events(WH_EV_DEBUG), 3);
  ASSERT_EQ(Events(WH_EV_BEEP), 2);
  EXPECT_EQ(Event(WH_EV_BEEP, 0).arg, 0xFFFFFFFFu);
  EXPECT_EQ(Event(WH_EV_BEEP, 1).arg, (DWORD)MB_ICONEXCLAMATION);

  // WinExec reports success with a value above 31.
  EXPECT_GT(WinExec("\"C:\\DATA\\Dravok.exe\" /add_vecp", SW_HIDE), 31u);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  char line[] = "notepad.exe readme.txt";
  ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_TRUE(CloseHandle(pi.hProcess));
  EXPECT_TRUE(CloseHandle(pi.hThread));
  Fault("CreateProcess");
  // Under a CreateProcess fault WinExec is expected to fail, yet it is still logged as the third
  // launch.
  EXPECT_LE(WinExec("missing.exe", SW_SHOW), 31u);
  auto launches = EventTexts(WH_EV_EXEC);
  ASSERT_EQ(launches.size(), 3u);
  EXPECT_EQ(launches[0], "\"C:\\DATA\\Dravok.exe\" /add_vecp");
  EXPECT_EQ(Event(WH_EV_EXEC, 0).arg, (DWORD)SW_HIDE);
  EXPECT_EQ(launches[1], "notepad.exe readme.txt");

  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
  TOKEN_PRIVILEGES tp{};
  tp.PrivilegeCount = 1;
  ASSERT_TRUE(LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &tp.Privileges[0].Luid));
  tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr));
  EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT, 0));
  CloseHandle(token);
  // The token calls are expected to log three privilege events, and the reboot request only logs
  // its flags.
  EXPECT_EQ(Events(WH_EV_PRIVILEGE), 3);
  ASSERT_EQ(Events(WH_EV_RESTART), 1);
  EXPECT_EQ(Event(WH_EV_RESTART, 0).arg, (DWORD)EWX_REBOOT);
}

TEST_F(CoreTest, CommandLineAndImagePath) {
  WhProcess_SetCommandLine("\"C:\\SETUP\\setup.exe\" /s");
  EXPECT_STREQ(GetCommandLineA(), "\"C:\\SETUP\\setup.exe\" /s");
  EXPECT_EQ(std::u16string(GetCommandLineW()), u"\"C:\\SETUP\\setup.exe\" /s");
  WhProcess_SetImagePath("c:\\setup\\Setup.exe");
  char buf[MAX_PATH];
  // 18 is the length of "C:\setup\Setup.exe". The drive letter is uppercased and the rest keeps
  // its case.
  EXPECT_EQ(GetModuleFileNameA(nullptr, buf, sizeof buf), 18u);
  EXPECT_STREQ(buf, "C:\\setup\\Setup.exe");
  // A 5-byte buffer gets four characters and the terminator, and the return is the buffer size.
  EXPECT_EQ(GetModuleFileNameA(nullptr, buf, 5), 5u);  // cut, still terminated
  EXPECT_STREQ(buf, "C:\\s");
}

TEST_F(CoreTest, NamedMutexesAcrossProcesses) {
  HANDLE a = CreateMutexA(nullptr, TRUE, "SetupSingle");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetLastError(), 0u);
  // Names match without case; the second create is expected to report ERROR_ALREADY_EXISTS.
  HANDLE b = CreateMutexA(nullptr, TRUE, "setupsingle");
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  CloseHandle(b);
  CloseHandle(a);
  // The name disappears with its last handle.
  HANDLE c = CreateMutexA(nullptr, TRUE, "SetupSingle");
  EXPECT_EQ(GetLastError(), 0u);
  CloseHandle(c);

  // Another process of the same root holds the name until it dies.
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child reports over the pipe once it holds the name, so the parent's create below runs
    // only after that.
    HANDLE m = CreateMutexA(nullptr, TRUE, "PanelInstance");
    char ok = m && GetLastError() == 0 ? 'y' : 'n';
    (void)!write(toParent[1], &ok, 1);
    char wait;
    (void)!read(toChild[0], &wait, 1);
    _exit(0);  // dies holding the handle
  }
  char ok = 0;
  ASSERT_EQ(read(toParent[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'y');
  HANDLE d = CreateMutexA(nullptr, TRUE, "PanelInstance");
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  CloseHandle(d);
  (void)!write(toChild[1], "x", 1);
  int status = 0;
  waitpid(pid, &status, 0);
  // After the child is reaped, the name is free again, though the child never closed its handle.
  HANDLE e = CreateMutexA(nullptr, TRUE, "PanelInstance");
  EXPECT_EQ(GetLastError(), 0u);
  CloseHandle(e);
}

TEST_F(CoreTest, ProgramEndsCleanlyWithNamedMutexesOpen) {
  // exit() runs the library's static destructors while handles are still open.
  int code = RunInChildProcess([] {
    CreateMutexA(nullptr, TRUE, "StillOpen");
    CreateMutexA(nullptr, TRUE, "stillopen");
    CreateMutexA(nullptr, FALSE, nullptr);
    exit(5);
    return 0;
  });
  EXPECT_EQ(code, 5);
  HANDLE again = CreateMutexA(nullptr, TRUE, "StillOpen");
  EXPECT_EQ(GetLastError(), 0u);
  CloseHandle(again);
}

TEST_F(CoreTest, FormatMessageAllocatesALocalBuffer) {
  char* text = nullptr;
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED,
                           MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), (LPSTR)&text, 0, nullptr);
  ASSERT_GT(n, 0u);
  ASSERT_NE(text, nullptr);
  // The returned count excludes the terminator, and the buffer is a local block that LocalFree
  // releases.
  EXPECT_EQ(strlen(text), n);
  int live = WhMem_LiveLocalBlocks();
  EXPECT_EQ(LocalFree(text), nullptr);
  EXPECT_EQ(WhMem_LiveLocalBlocks(), live - 1);
}

TEST_F(CoreTest, TokensCarryPointersInThirtyTwoBits) {
  int x = 0, y = 0;
  // A pointer maps to a nonzero 32-bit value, and the same pointer always gets the same token. A
  // released token maps back to null, and null maps to 0.
  DWORD tx = WhToken_FromPointer(&x);
  EXPECT_NE(tx, 0u);
  EXPECT_EQ(WhToken_FromPointer(&x), tx);
  EXPECT_NE(WhToken_FromPointer(&y), tx);
  EXPECT_EQ(WhToken_ToPointer(tx), &x);
  WhToken_Release(tx);
  EXPECT_EQ(WhToken_ToPointer(tx), nullptr);
  EXPECT_EQ(WhToken_FromPointer(nullptr), 0u);
}

TEST_F(CoreTest, ASecondProgramSeesTheSameMachine) {
  WriteWinFile("C:\\WINDOWS\\app.ini", "[s]\r\nk=1\r\n");
  HANDLE mine = CreateMutexA(nullptr, TRUE, "Only");
  int code = RunInChildProcess([] {
    // The child runs on the same root: it finds the parent's mutex under another case, and its
    // write to app.ini is seen by the parent.
    HANDLE m = CreateMutexA(nullptr, TRUE, "ONLY");
    bool exists = m && GetLastError() == ERROR_ALREADY_EXISTS;
    WritePrivateProfileStringA("s", "k", "2", "app.ini");
    return exists ? 7 : 1;
  });
  EXPECT_EQ(code, 7);
  EXPECT_EQ(GetPrivateProfileIntA("s", "k", 0, "app.ini"), 2u);
  CloseHandle(mine);
}

TEST_F(CoreTest, AnswerFileForProgramsRunFromTheCommandLine) {
  // Each line is "text|answer" and "#" starts a comment. An empty text answers any box, so "|7"
  // takes the first box while the Overwrite entry waits for its own. Once both are used, the
  // default button answers.
  WriteWinFile("C:\\answers.txt", "# answers\nOverwrite|NO\n|7\n");
  setenv("WINHOST_ANSWERS", MapPath("C:\\answers.txt").c_str(), 1);
  EXPECT_EQ(MessageBoxA(nullptr, "Insert disk 2", "Setup", MB_OKCANCEL), 7);  // "|7" answers any box
  EXPECT_EQ(MessageBoxA(nullptr, "Overwrite newer file?", "Setup", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "Done", "Setup", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);  // script used up
  unsetenv("WINHOST_ANSWERS");
}

TEST_F(CoreTest, EachThreadAndAForkedChildHaveTheirOwnThreadId) {
  const DWORD mine = GetCurrentThreadId();
  // The thread id is the kernel's thread id.
  EXPECT_EQ(mine, (DWORD)syscall(SYS_gettid));
  EXPECT_EQ(GetCurrentThreadId(), mine);
  DWORD other = 0;
  std::thread([&] { other = GetCurrentThreadId(); }).join();
  EXPECT_NE(other, 0u);
  EXPECT_NE(other, mine);
  // The child's thread is not the parent's, though it is the forking one.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child checks that its id is the kernel's and differs from the parent's, so an id kept
    // from before fork is not reused.
    char same = GetCurrentThreadId() == (DWORD)syscall(SYS_gettid) && GetCurrentThreadId() != mine ? 'y' : 'n';
    (void)!write(fds[1], &same, 1);
    _exit(0);
  }
  char same = 0;
  EXPECT_EQ(read(fds[0], &same, 1), 1);
  EXPECT_EQ(same, 'y');
  waitpid(pid, nullptr, 0);
  close(fds[0]);
  close(fds[1]);
}
