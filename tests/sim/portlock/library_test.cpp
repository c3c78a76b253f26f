// tolvar.dll in a machine root: the exports, the cross-process lock, the
// settings in sim.ini and the log.
#include <dlfcn.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "tolvar.h"
#include "winhost_test.h"

namespace {

class TolvarTest : public WinhostTest {
 protected:
  void SetUp() override {
    WinhostTest::SetUp();
    InstallFile(BuildOut() + "/tolvar.dll", "C:\\WINDOWS\\SYSTEM32\\tolvar.dll");
  }
  void TearDown() override {
    if (lib_) dlclose(lib_);
    WinhostTest::TearDown();
  }

  // Loads the library of this root straight from its file.
  void Load() {
    lib_ = dlopen(MapPath("C:\\WINDOWS\\SYSTEM32\\tolvar.dll").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib_, nullptr) << dlerror();
    acquire_ = reinterpret_cast<PORTACQUIRE_PROC>(dlsym(lib_, "PortAcquire"));
    release_ = reinterpret_cast<PORTRELEASE_PROC>(dlsym(lib_, "PortRelease"));
    ASSERT_NE(acquire_, nullptr);
    ASSERT_NE(release_, nullptr);
  }

  void SimIni(const std::string& text) const { std::ofstream(RootDir() + "/sim.ini") << text; }

  std::vector<std::string> LogLines() const {
    std::ifstream in(RootDir() + "/sim/tolvar.log");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l.substr(l.find(' ', l.find(' ') + 1) + 1));
    return lines;
  }

  // Runs fn in a child process and returns what it returned (its exit code).
  template <typename Fn>
  int InChild(Fn fn) {
    pid_t pid = fork();
    if (pid == 0) _exit(fn());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void* lib_ = nullptr;
  PORTACQUIRE_PROC acquire_ = nullptr;
  PORTRELEASE_PROC release_ = nullptr;
};

TEST_F(TolvarTest, ExportsExactlyTheTwoEntries) {
  Load();
  EXPECT_EQ(dlsym(lib_, "_ZN8portlock7AcquireERNS_6HolderERKNS_8SettingsERKNS_6CallerEib"), nullptr);
  std::string out;
  std::istringstream nm(RunCommand("nm -D --defined-only '" + MapPath("C:\\WINDOWS\\SYSTEM32\\tolvar.dll") + "'").out);
  std::string line;
  while (std::getline(nm, line)) {
    if (line.find(" T ") != std::string::npos || line.find(" D ") != std::string::npos) out += line + "\n";
  }
  EXPECT_NE(out.find("PortAcquire"), std::string::npos) << out;
  EXPECT_NE(out.find("PortRelease"), std::string::npos) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
}

TEST_F(TolvarTest, TwoProcessesContendForThePort) {
  Load();
  ASSERT_EQ(acquire_(2), 1);
  // Another process is refused, and its release does not free our lock.
  EXPECT_EQ(InChild([&] { return acquire_(8) * 10 + release_(8); }), 0);
  EXPECT_EQ(InChild([&] { return acquire_(1); }), 0);
  // The holder may release under another number (the plug-in's 1/16 rule).
  EXPECT_EQ(release_(16), 1);
  // Now the other process is granted; it ends without releasing, which frees the port.
  EXPECT_EQ(InChild([&] { return acquire_(8); }), 1);
  EXPECT_EQ(acquire_(2), 1);
  EXPECT_EQ(InChild([&] { return acquire_(8); }), 0);
  EXPECT_EQ(release_(2), 1);
  EXPECT_EQ(release_(2), 0);
}

TEST_F(TolvarTest, EveryCallIsLoggedWithHolderAndCount) {
  Load();
  acquire_(2);
  acquire_(2);
  release_(2);
  release_(2);
  release_(2);
  int me = getpid();
  std::string p = "pid=" + std::to_string(me);
  std::vector<std::string> expected = {"acquire " + p + " client=2 result=1 holder=" + std::to_string(me) + " count=1",
                                       "acquire " + p + " client=2 result=1 holder=" + std::to_string(me) + " count=2",
                                       "release " + p + " client=2 result=1 holder=" + std::to_string(me) + " count=1",
                                       "release " + p + " client=2 result=1 holder=0 count=0",
                                       "release " + p + " client=2 result=0 holder=0 count=0"};
  EXPECT_EQ(LogLines(), expected);
  EXPECT_EQ(EventTexts(WH_EV_NOTE).size(), 5u);
  EXPECT_EQ(EventTexts(WH_EV_NOTE)[0], "tolvar " + expected[0]);
}

TEST_F(TolvarTest, SettingsForceRefusalGrantAndAnOutsideHolder) {
  Load();
  SimIni("[other]\nmode=grant\n[TOLVAR]\nMode = refuse\n");
  EXPECT_EQ(acquire_(2), 0);
  SimIni("[tolvar]\nmode=grant\n");
  EXPECT_EQ(acquire_(2), 1);
  EXPECT_EQ(InChild([&] { return acquire_(8); }), 1);  // the lock itself is not taken
  SimIni("[tolvar]\nexternal_holder=1\n");
  EXPECT_EQ(acquire_(2), 0);
  EXPECT_EQ(release_(2), 0);
  SimIni("");
  EXPECT_EQ(acquire_(2), 1);  // the settings are read at every call
  EXPECT_EQ(release_(2), 1);
}

TEST_F(TolvarTest, UnreadableStateFileCountsAsFree) {
  Load();
  mkdir((RootDir() + "/sim").c_str(), 0755);
  std::ofstream(RootDir() + "/sim/tolvar.state") << "not a state";
  EXPECT_EQ(acquire_(2), 1);
  EXPECT_NE(LogLines().at(0).find("state=corrupt"), std::string::npos);
  EXPECT_EQ(InChild([&] { return acquire_(8); }), 0);
}

// On a full disk the lock cannot record its holder: it is not taken, and the
// port stays free for the next caller once there is room.
TEST_F(TolvarTest, ALockThatCannotRecordItselfIsNotTaken) {
  Load();
  ASSERT_EQ(acquire_(2), 1);
  ASSERT_EQ(release_(2), 1);
  WhFault_SetDiskFree(0);
  EXPECT_EQ(acquire_(2), 0);
  EXPECT_NE(LogLines().back().find("error=112"), std::string::npos) << LogLines().back();
  EXPECT_EQ(InChild([&] {
              WhFault_SetDiskFree(-1);
              return acquire_(8);
            }),
            1);
}

// A release always frees the port, full disk or not: a client that is done
// with the port never leaves it held. The library is loaded by name, as the
// data source and the panel load it; the holder stays alive throughout, so
// the port is free because of the release, not because its holder ended.
TEST_F(TolvarTest, AReleaseOnAFullDiskFreesThePort) {
  HMODULE m = LoadLibraryA("tolvar.dll");
  ASSERT_NE(m, nullptr);
  using Entry = void (*)(void);
  auto acquire = reinterpret_cast<PORTACQUIRE_PROC>(reinterpret_cast<Entry>(GetProcAddress(m, "PortAcquire")));
  auto release = reinterpret_cast<PORTRELEASE_PROC>(reinterpret_cast<Entry>(GetProcAddress(m, "PortRelease")));
  ASSERT_NE(acquire, nullptr);
  ASSERT_NE(release, nullptr);
  auto otherClientGranted = [&] {
    return InChild([&] {
      WhFault_SetDiskFree(-1);
      const int granted = acquire(8);
      release(8);
      return granted;
    });
  };
  // The disk as the layer's switch makes it, and a real write refused by a
  // file size limit (no byte of a new file may be written).
  struct Full {
    const char* name;
    std::function<void()> on, off;
  };
  struct rlimit unlimited {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
  const Full fulls[] = {
      {"the layer's full disk", [] { WhFault_SetDiskFree(0); }, [] { WhFault_SetDiskFree(-1); }},
      {"a file size limit",
       [&] {
         signal(SIGXFSZ, SIG_IGN);
         struct rlimit none = unlimited;
         none.rlim_cur = 0;
         setrlimit(RLIMIT_FSIZE, &none);
       },
       [&] {
         setrlimit(RLIMIT_FSIZE, &unlimited);
         signal(SIGXFSZ, SIG_DFL);
       }},
  };
  for (const Full& full : fulls) {
    SCOPED_TRACE(full.name);
    ASSERT_EQ(acquire(1), 1);
    ASSERT_EQ(otherClientGranted(), 0);
    full.on();
    const int released = release(16);
    full.off();
    EXPECT_EQ(released, 1);
    EXPECT_EQ(otherClientGranted(), 1);
    // This process's own record of the call (a file size limit keeps the log file from it too).
    EXPECT_NE(EventTexts(WH_EV_NOTE).back().find("state=removed"), std::string::npos) << EventTexts(WH_EV_NOTE).back();
  }

  // Acquired twice (the nested watermark job): the inner release on a full
  // disk counts down where the state stands, the outer one frees the port.
  ASSERT_EQ(acquire(1), 1);
  ASSERT_EQ(acquire(1), 1);
  WhFault_SetDiskFree(0);
  EXPECT_EQ(release(1), 1);
  EXPECT_EQ(otherClientGranted(), 0);
  EXPECT_NE(EventTexts(WH_EV_NOTE).back().find("state=in-place"), std::string::npos) << EventTexts(WH_EV_NOTE).back();
  EXPECT_EQ(release(1), 1);
  WhFault_SetDiskFree(-1);
  EXPECT_EQ(otherClientGranted(), 1);
  EXPECT_EQ(release(1), 0);  // nothing more to release
  FreeLibrary(m);
}

// Binding through the layer: a missing file and an entry hidden from GetProcAddress.
TEST_F(TolvarTest, HiddenEntryAndMissingFileThroughTheLayer) {
  SimIni("[tolvar]\nhide = PortAcquire\n");
  HMODULE m = LoadLibraryA("C:\\WINDOWS\\SYSTEM32\\tolvar.dll");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(GetProcAddress(m, "PortAcquire"), nullptr);
  EXPECT_NE(GetProcAddress(m, "PortRelease"), nullptr);
  FreeLibrary(m);
  SimIni("");
  m = LoadLibraryA("tolvar.dll");
  ASSERT_NE(m, nullptr);
  EXPECT_NE(GetProcAddress(m, "PortAcquire"), nullptr);
  FreeLibrary(m);
  ASSERT_EQ(unlink(MapPath("C:\\WINDOWS\\SYSTEM32\\tolvar.dll").c_str()), 0);
  EXPECT_EQ(LoadLibraryA("C:\\WINDOWS\\SYSTEM32\\tolvar.dll"), nullptr);
}

}  // namespace
