// LoadLibrary, reference counts, DllMain on LoadLibrary and on a plain
// dlopen, GetProcAddress, built-in modules and resources.
#include <dlfcn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cerrno>
#include <cstring>
#include <functional>

#include "winhost/resources.h"
#include "winhost_test.h"

namespace {
template <class F>
F As(FARPROC p) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}
void* Addr(FARPROC p) { return reinterpret_cast<void*>(p); }

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) n++;
  return n;
}
}  // namespace

const char* const kPlainDll = "C:\\WINDOWS\\SYSTEM32\\Plain.dll";

class ModulesTest : public WinhostTest {
 protected:
  void SetUp() override {
    WinhostTest::SetUp();
    InstallFile(TESTMOD_PATH, "C:\\WINDOWS\\SYSTEM32\\TestMod.dll");
    InstallFile(TESTMOD_PLAIN_PATH, kPlainDll);
  }
};

TEST_F(ModulesTest, SearchFindsBareAndFullNamesWithoutRegardToCase) {
  InstallFile(TESTMOD_PATH, "C:\\App\\Local.dll");
  WhProcess_SetImagePath("C:\\App\\host.exe");
  struct Case {
    const char* name;
    bool found;
  } cases[] = {{"testmod.dll", true},
               {"TESTMOD", true},  // ".dll" is implied
               {"C:\\WINDOWS\\system32\\TESTMOD.DLL", true},
               {"local.dll", true},  // the program's folder
               {"C:\\WINDOWS\\TestMod.dll", false},
               {"nothere.dll", false}};
  for (const auto& c : cases) {
    HMODULE h = LoadLibraryA(c.name);
    EXPECT_EQ(h != nullptr, c.found) << c.name;
    if (h) {
      EXPECT_LE((uintptr_t)h, 0xFFFFFFFFu);  // fits a 32-bit field
      EXPECT_TRUE(FreeLibrary(h));
    } else {
      EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND) << c.name;
    }
  }
}

TEST_F(ModulesTest, ReferenceCountsAndDllMainOnLoadLibrary) {
  HMODULE a = LoadLibraryA("C:\\WINDOWS\\SYSTEM32\\TestMod.dll");
  ASSERT_NE(a, nullptr);
  HMODULE b = LoadLibraryW(u"testmod.dll");
  EXPECT_EQ(a, b);
  EXPECT_EQ(WhModule_RefCount(a), 2);
  EXPECT_EQ(Count(DebugText(), "testmod attach"), 1);

  auto self = As<HMODULE (*)(void)>(GetProcAddress(a, "TestMod_Self"));
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self(), a);  // DllMain and the module agree on the handle
  auto attachString = As<int (*)(void)>(GetProcAddress(a, "TestMod_AttachString"));
  ASSERT_NE(attachString, nullptr);
  EXPECT_EQ(attachString(), 5);  // DllMain could already read its string table

  char name[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(a, name, sizeof name), 0u);
  EXPECT_STREQ(name, "C:\\WINDOWS\\SYSTEM32\\TestMod.dll");
  EXPECT_EQ(GetModuleHandleA("TESTMOD.DLL"), a);

  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(Count(DebugText(), "testmod detach"), 0);  // still loaded once
  EXPECT_NE(GetProcAddress(b, "TestMod_Add"), nullptr);
  EXPECT_TRUE(FreeLibrary(b));
  EXPECT_EQ(Count(DebugText(), "testmod detach"), 1);
  EXPECT_FALSE(FreeLibrary(b));
}

TEST_F(ModulesTest, PlainDlopenAttachesAndDetachesEveryCycle) {
  std::string path = MapPath("C:\\WINDOWS\\SYSTEM32\\TestMod.dll");
  for (int cycle = 1; cycle <= 2; cycle++) {
    void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(dl, nullptr) << dlerror();
    EXPECT_EQ(Count(DebugText(), "testmod attach"), cycle);
    auto self = (HMODULE(*)(void))dlsym(dl, "TestMod_Self");
    ASSERT_NE(self, nullptr);
    HMODULE h = self();
    char buf[16];
    EXPECT_EQ(LoadStringA(h, 1, buf, sizeof buf), 5);
    // LoadLibrary of the object that is already there shares its record.
    HMODULE again = LoadLibraryA("testmod.dll");
    EXPECT_EQ(again, h);
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_EQ(Count(DebugText(), "testmod detach"), cycle - 1);
    dlclose(dl);
    EXPECT_EQ(Count(DebugText(), "testmod detach"), cycle);
  }
}

// A root made by another installation holds libraries that ask for that
// installation's layer by its name: loaded by this layer, such a library is
// rebound to this one (in place, the rest of the file unchanged) instead of
// failing to load or binding to another copy of the layer.
TEST_F(ModulesTest, ALibraryAskingForAnotherLayerIsReboundToThisOne) {
  const char* const name = "C:\\WINDOWS\\SYSTEM32\\TestMod.dll";
  std::string bytes = ReadWinFile(name);
  const std::string ours("libwinhost.so\0", 14), theirs("libwhq7k2m.so\0", 14);
  size_t at = bytes.find(ours);
  ASSERT_NE(at, std::string::npos);
  std::string rebound = bytes;
  rebound.replace(at, ours.size(), theirs);
  WriteWinFile(name, rebound);
  HMODULE h = LoadLibraryA("testmod.dll");
  ASSERT_NE(h, nullptr) << GetLastError();
  char buf[16];
  EXPECT_EQ(LoadStringA(h, 1, buf, sizeof buf), 5);
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(ReadWinFile(name), bytes);
}

// Writing to a loaded module's file would change the pages it runs from
// (SIGBUS, a destroyed library): every way a program opens a file for
// writing or truncation refuses a loaded module as Windows refuses a mapped
// image, and the file stays as it was. Reading it is allowed, and so is
// writing it once it is unloaded.
TEST_F(ModulesTest, ALoadedModulesFileIsNotOpenedForWriting) {
  const char* const name = "C:\\WINDOWS\\SYSTEM32\\TestMod.dll";
  WriteWinFile("C:\\other.dll", "not a module");
  const std::string before = ReadWinFile(name);
  struct Case {
    const char* how;
    std::function<bool(const char*)> open;  // true when the file was opened or replaced
  } cases[] = {
      {"CreateFile for writing",
       [](const char* n) {
         HANDLE h = CreateFileA(n, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
         return h != INVALID_HANDLE_VALUE && CloseHandle(h);
       }},
      {"CreateFile truncating",
       [](const char* n) {
         HANDLE h = CreateFileA(n, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
         return h != INVALID_HANDLE_VALUE && CloseHandle(h);
       }},
      {"_lcreat",
       [](const char* n) {
         HFILE f = _lcreat(n, 0);
         return f != HFILE_ERROR && _lclose(f) == 0;
       }},
      {"_lopen for writing",
       [](const char* n) {
         HFILE f = _lopen(n, OF_WRITE);
         return f != HFILE_ERROR && _lclose(f) == 0;
       }},
      {"OpenFile creating",
       [](const char* n) {
         OFSTRUCT of{};
         HFILE f = OpenFile(n, &of, OF_CREATE | OF_WRITE);
         return f != HFILE_ERROR && _lclose(f) == 0;
       }},
      {"a stream",
       [](const char* n) {
         FILE* f = wh_fopen(n, "r+b");
         return f && fclose(f) == 0;
       }},
      {"CopyFile onto it", [](const char* n) { return CopyFileA("C:\\other.dll", n, FALSE) != FALSE; }},
      {"MoveFileEx onto it",
       [](const char* n) {
         CopyFileA("C:\\other.dll", "C:\\aside.dll", FALSE);
         return MoveFileExA("C:\\aside.dll", n, MOVEFILE_REPLACE_EXISTING) != FALSE;
       }},
  };
  HMODULE h = LoadLibraryA("testmod.dll");
  ASSERT_NE(h, nullptr);
  for (const Case& c : cases) {
    SetLastError(0);
    errno = 0;
    EXPECT_FALSE(c.open(name)) << c.how;
    if (std::string(c.how) == "a stream")
      EXPECT_EQ(errno, ETXTBSY);
    else
      EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION) << c.how;
    EXPECT_EQ(ReadWinFile(name), before) << c.how;
  }
  HANDLE reading = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(reading, INVALID_HANDLE_VALUE);
  CloseHandle(reading);
  char buf[16];
  EXPECT_EQ(LoadStringA(h, 1, buf, sizeof buf), 5);  // still runs
  ASSERT_TRUE(FreeLibrary(h));
  EXPECT_TRUE(cases[0].open(name));
  EXPECT_TRUE(cases[6].open(name));
  EXPECT_EQ(ReadWinFile(name), "not a module");
}

TEST_F(ModulesTest, FailedAttachGivesNull) {
  InstallFile(TESTMOD_FAIL_PATH, "C:\\WINDOWS\\Fail.dll");
  EXPECT_EQ(LoadLibraryA("C:\\WINDOWS\\FAIL.DLL"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DLL_INIT_FAILED);
  EXPECT_EQ(Count(DebugText(), "fail attach"), 1);
  EXPECT_EQ(Count(DebugText(), "fail detach"), 0);  // a refused attach gets no detach
}

TEST_F(ModulesTest, GetProcAddressIsExactAndMissesAreInjectable) {
  HMODULE h = LoadLibraryA("testmod.dll");
  ASSERT_NE(h, nullptr);
  auto add = As<int (*)(int, int)>(GetProcAddress(h, "TestMod_Add"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  EXPECT_EQ(GetProcAddress(h, "testmod_add"), nullptr);  // names are case-sensitive
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PROC_NOT_FOUND);
  Fault("GetProcAddress:TestMod_Add");
  EXPECT_EQ(GetProcAddress(h, "TestMod_Add"), nullptr);
  EXPECT_NE(GetProcAddress(h, "TestMod_Add"), nullptr);
  Fault("LoadLibrary:TestMod.dll");
  EXPECT_EQ(LoadLibraryA("C:\\WINDOWS\\SYSTEM32\\testmod.dll"), nullptr);
  FreeLibrary(h);
}

namespace {
int WINAPI FakeDsmEntry() { return 42; }
int WINAPI OtherEntry() { return 7; }
}  // namespace

TEST_F(ModulesTest, BuiltinModulesByNameAndOrdinal) {
  const WH_EXPORT_ENTRY rows[] = {{"DSM_Entry", 1, (const void*)&FakeDsmEntry}, {nullptr, 2, (const void*)&OtherEntry}};
  HMODULE reg = WhModule_RegisterBuiltin("TWAIN_32.dll", rows, 2);
  ASSERT_NE(reg, nullptr);
  HMODULE h = LoadLibraryA("twain_32.dll");
  EXPECT_EQ(h, reg);
  EXPECT_EQ(Addr(GetProcAddress(h, "DSM_Entry")), (void*)&FakeDsmEntry);
  EXPECT_EQ(Addr(GetProcAddress(h, MAKEINTRESOURCE(1))), (void*)&FakeDsmEntry);
  EXPECT_EQ(Addr(GetProcAddress(h, MAKEINTRESOURCE(2))), (void*)&OtherEntry);
  EXPECT_EQ(GetProcAddress(h, MAKEINTRESOURCE(3)), nullptr);
  FreeLibrary(h);
  EXPECT_TRUE(WhModule_UnregisterBuiltin("TWAIN_32.DLL"));
  EXPECT_EQ(LoadLibraryA("TWAIN_32.dll"), nullptr);  // a missing source manager

  // kernel32 by the system folder's full path, without a file.
  char sys[MAX_PATH];
  GetSystemDirectoryA(sys, sizeof sys);
  HMODULE k = LoadLibraryA((std::string(sys) + "\\kernel32.dll").c_str());
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(Addr(GetProcAddress(k, "GetVersionExA")), (void*)&GetVersionExA);
  Fault("GetProcAddress:GetVersionExA");
  EXPECT_EQ(GetProcAddress(k, "GetVersionExA"), nullptr);
  FreeLibrary(k);
}

TEST_F(ModulesTest, ResourcesOfTheModule) {
  HMODULE h = LoadLibraryA("testmod.dll");
  ASSERT_NE(h, nullptr);
  struct StringCase {
    UINT id;
    int size;
    int expected;
    const char* text;
  } strings[] = {{1, 32, 5, "Hello"},
                 {3, 21, 20, "ABCDEFGHIJKLMNOPQRST"},  // a buffer of 21 holds 20 characters
                 {3, 34, 30, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"},
                 {2, 32, 0, ""},  // empty means absent
                 {40, 32, 0, ""}};
  for (const auto& c : strings) {
    char buf[64];
    memset(buf, 'x', sizeof buf);
    EXPECT_EQ(LoadStringA(h, c.id, buf, c.size), c.expected) << c.id;
    EXPECT_STREQ(buf, c.text) << c.id;
  }
  WCHAR w[8];
  EXPECT_EQ(LoadStringW(h, 1, w, 8), 5);
  EXPECT_EQ(std::u16string(w), u"Hello");

  HRSRC dlg = FindResourceA(h, "status_dialog", RT_DIALOG);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(SizeofResource(h, dlg), 4u);
  auto* bytes = (const unsigned char*)LockResource(LoadResource(h, dlg));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[3], 4);
  HRSRC tab = FindResourceA(h, MAKEINTRESOURCE(390), "TABBEDDIALOG");
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(SizeofResource(h, tab), 52u);
  EXPECT_EQ(FindResourceA(h, "#390", "tabbeddialog"), tab);
  EXPECT_EQ(FindResourceA(h, "IDD_NEW_FRAME", RT_DIALOG), nullptr);
  EXPECT_EQ(FindResourceA(nullptr, "STATUS_DIALOG", RT_DIALOG), nullptr);  // the host's own resources

  // Each step can be made to fail.
  Fault("FindResource");
  EXPECT_EQ(FindResourceA(h, "STATUS_DIALOG", RT_DIALOG), nullptr);
  Fault("LoadResource");
  EXPECT_EQ(LoadResource(h, dlg), nullptr);
  Fault("LockResource");
  EXPECT_EQ(LockResource(LoadResource(h, dlg)), nullptr);
  Fault("SizeofResource");
  EXPECT_EQ(SizeofResource(h, dlg), 0u);
  Fault("LoadString");
  char buf[8];
  EXPECT_EQ(LoadStringA(h, 1, buf, sizeof buf), 0);
  FreeLibrary(h);
}

// What a module leaves behind: windows, timers, its class and its idle
// handler. `alive` says whether they must still be there.
struct ModObjects {
  HWND window;
  const char* cls;
  void Expect(bool alive) const {
    WNDCLASSA wc;
    EXPECT_EQ(IsWindow(window) != 0, alive);
    EXPECT_EQ(GetClassInfoA(nullptr, cls, &wc) != 0, alive);
    EXPECT_EQ(KillTimer(window, 1) != 0, alive);
  }
};

TEST_F(ModulesTest, ReleasingAModuleTakesDownItsWindowsTimersClassesAndHandlers) {
  HMODULE h = LoadLibraryA("TestMod.dll");
  ASSERT_NE(h, nullptr);
  auto make = As<HWND (*)(void)>(GetProcAddress(h, "TestMod_MakeObjects"));
  auto destroyed = As<int (*)(void)>(GetProcAddress(h, "TestMod_Destroyed"));
  auto release = As<void (*)(void)>(GetProcAddress(h, "TestMod_Release"));
  ASSERT_TRUE(make && destroyed && release);
  // A window of other code, owned by nothing of the module, stays.
  HWND other = CreateWindowExA(0, "static", "other", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);

  ModObjects objects{make(), "TestModClass"};
  ASSERT_NE(objects.window, nullptr);
  release();
  EXPECT_EQ(destroyed(), 2);  // the window and its child saw WM_DESTROY while the code was there
  objects.Expect(false);
  EXPECT_TRUE(IsWindow(other));
  for (int i = 0; i < 5; i++) WhUser_Pump();  // no timer or idle handler of the module is left to run

  // Unloading does it by itself, and a reload (mapped elsewhere after another
  // object took the place) starts clean.
  objects = {make(), "TestModClass"};
  EXPECT_TRUE(FreeLibrary(h));
  objects.Expect(false);
  HMODULE plain = LoadLibraryA(kPlainDll);
  ASSERT_NE(plain, nullptr);
  h = LoadLibraryA("TestMod.dll");
  ASSERT_NE(h, nullptr);
  make = As<HWND (*)(void)>(GetProcAddress(h, "TestMod_MakeObjects"));
  objects = {make(), "TestModClass"};
  objects.Expect(true);  // (kills the window timer)
  EXPECT_TRUE(FreeLibrary(h));
  objects.Expect(false);

  // A module without a DllMain is unmapped before the layer hears of it: its
  // window goes without any of its code running.
  auto plainMake = As<HWND (*)(void)>(GetProcAddress(plain, "Plain_MakeObjects"));
  ASSERT_NE(plainMake, nullptr);
  ModObjects plainObjects{plainMake(), "PlainClass"};
  ASSERT_NE(plainObjects.window, nullptr);
  EXPECT_TRUE(FreeLibrary(plain));
  plainObjects.Expect(false);
  for (int i = 0; i < 5; i++) WhUser_Pump();
  EXPECT_TRUE(IsWindow(other));
  DestroyWindow(other);
}

// A process that loads a module with a DllMain and ends without unloading it
// exits normally: the detach runs while the layer still stands.
TEST_F(ModulesTest, ExitWithAModuleStillLoaded) {
  std::string cmd =
      std::string("WINHOST_TRACE=1 '") + EXIT_HELPER_PATH + "' '" + RootDir() + "' '" + TESTMOD_PATH + "' 2>&1";
  const RunResult run = RunCommand(cmd);
  const std::string& out = run.out;
  ASSERT_NE(run.status, -1) << out;
  EXPECT_EQ(run.status, 0) << out;
  EXPECT_EQ(Count(out, "testmod detach"), 1) << out;
}

// A .res blob: the empty first entry, then entries with numeric or named
// types and names (named ones as upper-case ASCII).
struct ResEntry {
  std::string type, name;  // "#6" for a number
  std::vector<unsigned char> data;
};
std::vector<unsigned char> ResBlob(const std::vector<ResEntry>& entries) {
  std::vector<unsigned char> out(32, 0);
  out[4] = 32;
  auto put16 = [](std::vector<unsigned char>& v, unsigned x) { v.push_back(x & 0xFF), v.push_back((x >> 8) & 0xFF); };
  auto put32 = [&](std::vector<unsigned char>& v, unsigned x) { put16(v, x & 0xFFFF), put16(v, x >> 16); };
  auto putId = [&](std::vector<unsigned char>& v, const std::string& id) {
    if (id[0] == '#') {
      put16(v, 0xFFFF), put16(v, (unsigned)std::stoi(id.substr(1)));
    } else {
      for (char c : id) put16(v, (unsigned char)c);
      put16(v, 0);
    }
  };
  for (const ResEntry& e : entries) {
    std::vector<unsigned char> h;
    putId(h, e.type);
    putId(h, e.name);
    while ((h.size() + 8) % 4) h.push_back(0);
    put32(h, 0), put16(h, 0x30), put16(h, 0x409), put32(h, 0), put32(h, 0);
    put32(out, (unsigned)e.data.size());
    put32(out, (unsigned)h.size() + 8);
    out.insert(out.end(), h.begin(), h.end());
    out.insert(out.end(), e.data.begin(), e.data.end());
    while (out.size() % 4) out.push_back(0);
  }
  return out;
}
// String block 1 with "text" as string 1.
std::vector<unsigned char> StringBlock(const std::string& text) {
  std::vector<unsigned char> d = {0, 0, (unsigned char)text.size(), 0};
  for (char c : text) d.push_back((unsigned char)c), d.push_back(0);
  for (int i = 2; i < 16; i++) d.push_back(0), d.push_back(0);
  return d;
}

TEST(ResourceBlobs, LookUpsFollowTheModulesCurrentBlobAndTakeTheFirstOfTwins) {
  static int anchor;  // the test program's own module
  auto first = ResBlob({{"#6", "#1", StringBlock("first")},
                        {"#6", "#1", StringBlock("twin")},
                        {"PICTURE", "LOGO", {1, 2, 3, 4}},
                        {"PICTURE", "LOGO", {9, 9}},
                        {"#10", "#7", {5, 6}}});
  WhModule_RegisterResources((const void*)&anchor, first.data(), first.size());
  char buf[16];
  EXPECT_EQ(LoadStringA(nullptr, 1, buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "first");
  HRSRC logo = FindResourceA(nullptr, "logo", "Picture");  // names compare without regard to case
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(SizeofResource(nullptr, logo), 4u);
  HRSRC data = FindResourceA(nullptr, MAKEINTRESOURCE(7), MAKEINTRESOURCE(10));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(SizeofResource(nullptr, data), 2u);
  EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCE(7), MAKEINTRESOURCE(11)), nullptr);
  EXPECT_EQ(FindResourceA(nullptr, "#7", "#10"), data);
  // A new blob for the module: look-ups see it, not what was read before.
  auto second = ResBlob({{"#6", "#1", StringBlock("second")}});
  WhModule_RegisterResources((const void*)&anchor, second.data(), second.size());
  EXPECT_EQ(LoadStringA(nullptr, 1, buf, sizeof buf), 6);
  EXPECT_STREQ(buf, "second");
  EXPECT_EQ(FindResourceA(nullptr, "LOGO", "PICTURE"), nullptr);
}

// A module unloaded and loaded again at another address can have a menu
// start where the earlier load had a two-byte resource: the menu loads
// whole, with its own length, not the earlier resource's.
TEST(ResourceBlobs, AResourceWhereAnEarlierLoadHadAnotherKeepsItsOwnLength) {
  static int anchor;                // the test program's own module
  static unsigned char image[256];  // where both loads put their blobs
  auto first = ResBlob({{"#10", "#7", {5, 6}}});
  ASSERT_LE(first.size(), sizeof image);
  memcpy(image, first.data(), first.size());
  WhModule_RegisterResources((const void*)&anchor, image, first.size());
  HRSRC data = FindResourceA(nullptr, MAKEINTRESOURCE(7), MAKEINTRESOURCE(10));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(SizeofResource(nullptr, data), 2u);
  // The second load: menu 1000 (popup "A" holding item 1 "B") at the same address.
  const std::vector<unsigned char> menu = {0, 0, 0, 0, 0x90, 0, 'A', 0, 0, 0, 0x80, 0, 1, 0, 'B', 0, 0, 0};
  auto second = ResBlob({{"#4", "#1000", menu}});
  ASSERT_LE(second.size(), sizeof image);
  memcpy(image, second.data(), second.size());
  WhModule_RegisterResources((const void*)&anchor, image, second.size());
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCE(1000), RT_MENU);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(LoadResource(nullptr, found), LoadResource(nullptr, data)) << "both resources start at one address";
  EXPECT_EQ(SizeofResource(nullptr, found), menu.size());
  HMENU loaded = LoadMenuA(nullptr, MAKEINTRESOURCE(1000));
  ASSERT_NE(loaded, nullptr);
  HMENU popup = GetSubMenu(loaded, 0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(GetMenuItemID(popup, 0), 1u);
  DestroyMenu(loaded);
}

TEST(ResourceBlobs, MalformedBlobsFailCleanly) {
  static unsigned char junk[64];
  for (int i = 0; i < 64; i++) junk[i] = (unsigned char)(i * 37);
  WhModule_RegisterResources((const void*)&junk, junk, sizeof junk);  // the test program's own module
  char buf[8];
  EXPECT_EQ(LoadStringA(nullptr, 1, buf, sizeof buf), 0);
  EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCE(1), RT_DIALOG), nullptr);
  static const unsigned char truncated[] = {0x10, 0, 0, 0, 0x20, 0, 0, 0, 0xFF, 0xFF, 6, 0};
  WhModule_RegisterResources((const void*)&junk, truncated, sizeof truncated);
  EXPECT_EQ(LoadStringA(nullptr, 1, buf, sizeof buf), 0);
}
