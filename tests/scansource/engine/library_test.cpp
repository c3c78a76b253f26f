// The built Zentro32.ds as a source manager meets it: loaded, asked for its
// identity and unloaded again, many times, by dlopen and by LoadLibrary.
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <sstream>
#include <string>

#include "twain.h"
#include "winhost_test.h"

namespace {

const char kWinPath[] = "C:\\WINDOWS\\TWAIN_32\\Zentro32\\Zentro32.ds";

class LibraryTest : public WinhostTest {
 protected:
  static std::string LibraryPath() { return BuildOut() + "/Zentro32.ds"; }
};

TW_IDENTITY App(TW_UINT32 id) {
  TW_IDENTITY app{};
  app.Id = id;
  strcpy(app.ProductName, "LibraryTest");
  return app;
}

TEST_F(LibraryTest, RepeatedDlopenIdentityAndClose) {
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    void* lib = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto entry = reinterpret_cast<DSENTRYPROC>(dlsym(lib, "DS_Entry"));
    auto name = reinterpret_cast<int (*)(char*)>(dlsym(lib, "GetDataSourceName"));
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(name, nullptr);
    TW_IDENTITY app = App(1), id{};
    ASSERT_EQ(entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
    EXPECT_STREQ(id.ProductName, "Solvi 610 USB");
    EXPECT_STREQ(id.Manufacturer, "Dornel");
    char buffer[32] = {};
    EXPECT_EQ(name(buffer), 13);
    // Each load starts from its own attach: a failed open of the previous
    // load left no application recorded here.
    TW_IDENTITY source = id;
    source.Id = 2;
    EXPECT_EQ(entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE);
    TW_STATUS status{};
    entry(&app, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    EXPECT_EQ(status.ConditionCode, TWCC_OPERATIONERROR);
    ASSERT_EQ(dlclose(lib), 0);
    // This bare machine has no localisation file: each open says so once.
    EXPECT_EQ(BoxCount(), round + 1);
  }
}

TEST(LibraryWithoutRoot, ListingBeforeAnyMachineIsChosen) {
  // A source manager may load every source it finds just to list them, in a
  // process that has no machine root at all.
  WhRoot_Use(nullptr);
  unsetenv("WINHOST_ROOT");
  const char* out = getenv("WH_BUILD_OUT");
  ASSERT_NE(out, nullptr);
  void* lib = dlopen((std::string(out) + "/Zentro32.ds").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto entry = reinterpret_cast<DSENTRYPROC>(dlsym(lib, "DS_Entry"));
  ASSERT_NE(entry, nullptr);
  TW_IDENTITY app = App(1), id{};
  EXPECT_EQ(entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
  EXPECT_STREQ(id.ProductName, "Solvi 610 USB");
  dlclose(lib);
}

TEST_F(LibraryTest, RepeatedLoadLibraryFromTheMachineRoot) {
  InstallFile(LibraryPath(), kWinPath);
  for (int round = 0; round < 10; ++round) {
    HMODULE module = LoadLibraryA(kWinPath);
    ASSERT_NE(module, nullptr) << GetLastError();
    auto entry = reinterpret_cast<DSENTRYPROC>(reinterpret_cast<void (*)()>(GetProcAddress(module, "DS_Entry")));
    ASSERT_NE(entry, nullptr);
    TW_IDENTITY app = App(1), id{};
    ASSERT_EQ(entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
    EXPECT_STREQ(id.ProductFamily, "Solvi 610");
    EXPECT_TRUE(FreeLibrary(module));
  }
}

TEST_F(LibraryTest, ExportsOnlyTheTwoEntries) {
  void* lib = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  for (const char* hidden : {"DllMain", "DS_ProcessAttach", "UIValue_Get", "UIValue_Set", "g_session.dsState",
                             "Job_Alloc", "DS_OpIdentity"}) {
    EXPECT_EQ(dlsym(lib, hidden), nullptr) << hidden;
  }
  dlclose(lib);
  const std::string command = "nm -D --defined-only '" + LibraryPath() + "' 2>/dev/null";
  std::istringstream nm(RunCommand(command).out);
  std::set<std::string> defined;
  std::string line;
  while (std::getline(nm, line)) {
    char address[64], type[8], symbol[400];
    if (sscanf(line.c_str(), "%63s %7s %399s", address, type, symbol) == 3 && strcmp(type, "A") != 0)
      defined.insert(symbol);
  }
  EXPECT_EQ(defined, (std::set<std::string>{"DS_Entry", "GetDataSourceName"}));
}

}  // namespace
