#include "winhost_test.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

void WinhostTest::SetUp() {
  const char* tmp = getenv("TMPDIR");
  std::string base = (tmp && *tmp) ? tmp : "/tmp";
  std::string pattern = base + "/winhost-test-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  ASSERT_NE(mkdtemp(buf.data()), nullptr) << "cannot make a temporary folder";
  root_ = buf.data();
  ASSERT_TRUE(WhRoot_Create(root_.c_str(), OsCode())) << "cannot lay out a root with profile " << OsCode();
  ASSERT_TRUE(WhRoot_Use(root_.c_str()));
  // Tests stay headless whatever the environment asks: they run on the virtual clock.
  WhDisplay_Ask(FALSE);
  WhClock_UseVirtual(ClockStart());
  WhClock_SetPollStep(1);
  WhFault_ClearAll();
  WhMsgBox_ClearScript();
  WhLog_Clear();
  WhProcess_SetCurrentDirectory("C:\\");
  WhUser_Reset();
  // A message loop that would wait forever fails the test and ends instead.
  WhUser_SetStallHandler([](const char* what) { ADD_FAILURE() << "winhost: " << what; });
  // A window procedure that answers WM_PAINT without validating fails the test too.
  WhUser_SetPaintGuard(TRUE);
}

void WinhostTest::TearDown() {
  WhUser_Reset();
  WhUser_SetPaintGuard(FALSE);
  WhUser_SetStallHandler(nullptr);
  WhFault_ClearAll();
  WhMsgBox_ClearScript();
  WhRoot_Use(nullptr);
  const char* keep = getenv("WINHOST_KEEP_ROOT");
  if (!root_.empty() && !(keep && *keep == '1')) {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
}

std::string WinhostTest::MapPath(const std::string& winPath) const {
  char out[4096];
  DWORD n = WhRoot_MapPath(winPath.c_str(), out, sizeof out);
  return n ? std::string(out, n) : std::string();
}

void WinhostTest::WriteWinFile(const std::string& winPath, const std::string& content) const {
  std::string p = MapPath(winPath);
  ASSERT_FALSE(p.empty()) << winPath;
  fs::create_directories(fs::path(p).parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << content;
  ASSERT_TRUE(out.good()) << p;
}

std::string WinhostTest::ReadWinFile(const std::string& winPath) const {
  std::ifstream in(MapPath(winPath), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool WinhostTest::WinFileExists(const std::string& winPath) const {
  struct stat st {};
  std::string p = MapPath(winPath);
  return !p.empty() && stat(p.c_str(), &st) == 0;
}

WH_EVENT WinhostTest::Event(int kind, int index) const {
  WH_EVENT e{};
  e.text = "";
  e.caption = "";
  EXPECT_TRUE(WhLog_Get(kind, index, &e)) << "no event " << index << " of kind " << kind;
  return e;
}

std::vector<std::string> WinhostTest::EventTexts(int kind) const {
  std::vector<std::string> out;
  WH_EVENT e;
  for (int i = 0; WhLog_Get(kind, i, &e); i++) out.push_back(e.text);
  return out;
}

std::string WinhostTest::BuildOut() {
  const char* out = getenv("WH_BUILD_OUT");
  return out ? out : "";
}

void WinhostTest::InstallFile(const std::string& linuxPath, const std::string& winPath) const {
  std::string target = MapPath(winPath);
  ASSERT_FALSE(target.empty()) << winPath;
  fs::create_directories(fs::path(target).parent_path());
  std::error_code ec;
  fs::copy_file(linuxPath, target, fs::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec) << "cannot copy " << linuxPath << " to " << target << ": " << ec.message();
}

int WinhostTest::KillAtEachFileChange(const std::function<int()>& body, const std::function<void(int n)>& afterKill) {
  constexpr int kMostCalls = 100000;  // a run that never ends by itself fails the test
  for (int n = 1; n <= kMostCalls; ++n) {
    const int code = RunInChildProcess([&] {
      WhFault_SetKillAtFileChange(n);
      return body();
    });
    if (code != -1) return n - 1;
    afterKill(n);
  }
  ADD_FAILURE() << "a run was still killed after " << kMostCalls << " file-changing calls";
  return kMostCalls;
}

int WinhostTest::RunInChildProcess(const std::function<int()>& body) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) _exit(body());
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}
