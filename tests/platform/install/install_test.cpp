// `cmake --install` into a staging folder (DESTDIR), then a TWAIN client
// from another folder, with no WINHOST_ROOT, loads the installed source
// through the source manager and scans a page: the layer comes from beside
// the source ($ORIGIN) and the machine is laid out in the user's data folder
// from the installed template.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_command.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

const char* const kPrefix = "/usr/local";
const char* const kSourceDir = "lib/twain/Zentro32";
const char* const kTemplateDir = "share/winhost/root-template";

std::string Shell(const std::string& command, int* status = nullptr) {
  RunResult run = RunCommand(command);
  if (status) *status = run.status;
  return run.out;
}

std::string RunPath(const fs::path& elf) {
  std::istringstream in(Shell("readelf -d '" + elf.string() + "' 2>/dev/null"));
  for (std::string line; std::getline(in, line);) {
    size_t at = line.find("(RUNPATH)");
    if (at == std::string::npos) at = line.find("(RPATH)");
    if (at == std::string::npos) continue;
    size_t open = line.find('[', at), close = line.rfind(']');
    return line.substr(open + 1, close - open - 1);
  }
  return "";
}

bool IsElf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  return in && memcmp(magic,
                      "\x7f"
                      "ELF",
                      4) == 0;
}

// Every library and program the build makes searches only named folders: an
// empty entry in a search path is the current folder, from which a program
// of the build tree would load whatever library lies there.
TEST(BuildTree, SearchPathsHoldNoEmptyEntry) {
  int elves = 0;
  for (const auto& e : fs::directory_iterator(fs::path(BUILD_DIR) / "out")) {
    if (!e.is_regular_file() || !IsElf(e.path())) continue;
    elves++;
    const std::string path = RunPath(e.path());
    if (path.empty()) continue;
    EXPECT_TRUE(path.front() != ':' && path.back() != ':' && path.find("::") == std::string::npos)
        << e.path() << " searches \"" << path << "\"";
  }
  EXPECT_GT(elves, 3);
}

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/winhost-install-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    ASSERT_NE(mkdtemp(buf.data()), nullptr);
    dir_ = buf.data();
    stage_ = dir_ / "stage";
    Install();
    installed_ = stage_ / (std::string(kPrefix).substr(1)) / kSourceDir;
    template_ = stage_ / (std::string(kPrefix).substr(1)) / kTemplateDir;
  }
  void Install() {
    int status = -1;
    std::string log =
        Shell("DESTDIR='" + stage_.string() +
                  "' '" CMAKE_COMMAND "' --install '" BUILD_DIR "' --component twain --prefix " + kPrefix + " 2>&1",
              &status);
    ASSERT_EQ(status, 0) << log;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Runs the client from a folder of its own with only the given variables
  // (no WINHOST_ROOT, no library path); its output goes to `out`.
  int RunClient(const std::vector<std::string>& vars, std::string* out, const std::vector<std::string>& args = {}) {
    fs::path elsewhere = dir_ / "elsewhere";
    fs::create_directories(elsewhere);
    fs::path log = dir_ / "client.txt";
    std::vector<std::string> env = vars;
    env.push_back("TWAINDSM_SEARCH_ROOT=" + (installed_.parent_path()).string());
    env.push_back("PATH=/usr/bin:/bin");
    for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TMPDIR"})
      if (const char* v = getenv(keep)) env.push_back(std::string(keep) + "=" + v);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string client = INSTALL_CLIENT_PATH, manager = TWAINDSM_PATH;
    std::vector<std::string> words = args;
    std::vector<char*> argv{client.data(), manager.data()};
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::string cwd = fs::current_path().string();
    fs::current_path(elsewhere);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, client.c_str(), &actions, nullptr, argv.data(), envp.data());
    fs::current_path(cwd);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(log);
    std::stringstream s;
    s << in.rdbuf();
    *out = s.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  fs::path dir_, stage_, installed_, template_;
};

TEST_F(InstallTest, TheSourceLiesWhereTheManagerLooksWithTheLayerBesideIt) {
  for (const char* name : {"Zentro32.ds", "libwinhost.so"}) {
    fs::path p = installed_ / name;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(p))) << p << " is not a real file";
    EXPECT_EQ(RunPath(p), "$ORIGIN") << p;
  }
  ASSERT_TRUE(fs::is_regular_file(template_ / "machine.ini"));
  int elves = 0;
  for (const auto& e : fs::recursive_directory_iterator(template_)) {
    if (!e.is_regular_file() || !IsElf(e.path())) continue;
    elves++;
    EXPECT_EQ(RunPath(e.path()), "") << e.path() << " still searches the build tree";
  }
  EXPECT_GT(elves, 3);
}

TEST_F(InstallTest, AClientElsewhereScansOnTheUsersOwnMachine) {
  struct Case {
    std::string name;
    std::vector<std::string> vars;
    fs::path root;
  } cases[] = {
      {"home", {"HOME=" + (dir_ / "home").string()}, dir_ / "home/.local/share/winhost/root"},
      {"xdg",
       {"HOME=" + (dir_ / "home2").string(), "XDG_DATA_HOME=" + (dir_ / "data").string()},
       dir_ / "data/winhost/root"},
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_EQ(RunClient(c.vars, &out), 0) << c.name << ": " << out;
    EXPECT_NE(out.find("layer " + installed_.string() + "/libwinhost.so"), std::string::npos) << c.name << ": " << out;
    EXPECT_NE(out.find("page 600x600 24 bits"), std::string::npos) << c.name << ": " << out;
    // No window was asked for: the run stays headless, the desktop back end
    // never loaded (nor its libraries' complaints about a missing desktop).
    EXPECT_EQ(out.find("the display back end was loaded"), std::string::npos) << c.name << ": " << out;
    EXPECT_EQ(out.find("XDG_RUNTIME_DIR"), std::string::npos) << c.name << ": " << out;
    ASSERT_TRUE(fs::is_regular_file(c.root / "machine.ini")) << c.name;
    // The next run uses the same machine: what the user's machine holds stays.
    std::ofstream(c.root / "kept.txt") << "mine";
    ASSERT_EQ(RunClient(c.vars, &out), 0) << c.name << ": " << out;
    EXPECT_TRUE(fs::exists(c.root / "kept.txt")) << c.name;
  }
}

// Every "source S layer L" line of the client: each loaded source must use
// the layer installed beside it.
void ExpectEachSourceUsesItsOwnLayer(const std::string& out, size_t sources) {
  std::istringstream in(out);
  size_t seen = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("source /", 0) != 0) continue;
    size_t at = line.find(" layer ");
    ASSERT_NE(at, std::string::npos) << line;
    fs::path source = line.substr(7, at - 7), layer = line.substr(at + 7);
    EXPECT_EQ(layer.parent_path().lexically_normal(), source.parent_path().lexically_normal()) << line;
    seen++;
  }
  EXPECT_GE(seen, sources) << out;
}

// The manager loads every source it lists, and a layer once loaded stays in
// the process. A source opened after another copy's layer was loaded still
// runs with its own: the one installed beside it, with its machine root.
TEST_F(InstallTest, TheSecondOfTwoCopiesRunsWithItsOwnLayer) {
  const fs::path twain = installed_.parent_path();
  struct Case {
    const char* name;
    std::function<void()> first;  // puts the copy the manager lists first
  } cases[] = {
      // The build tree's source, whose layer has no machine of its own.
      {"build copy",
       [&] {
         fs::create_directories(twain / "Build");
         fs::copy_file(fs::path(BUILD_DIR) / "out/Zentro32.ds", twain / "Build/Zentro32.ds");
       }},
      // An earlier installation, moved aside, then installed again.
      {"two installations",
       [&] {
         fs::rename(installed_, twain / "Older");
         Install();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.first();
    std::string out;
    EXPECT_EQ(RunClient({"HOME=" + (dir_ / "home").string()}, &out, {"1"}), 0) << out;
    EXPECT_NE(out.find("page 600x600 24 bits"), std::string::npos) << out;
    ExpectEachSourceUsesItsOwnLayer(out, 1);
    fs::remove_all(twain / "Build");
    fs::remove_all(twain / "Older");
  }
}

// With no desktop at all, an application that enables with the window is
// told so at once (and the user on stderr) instead of waiting for a window
// nobody sees.
TEST_F(InstallTest, AnEnableWithTheWindowFailsWithoutADesktop) {
  std::string out;
  ASSERT_EQ(RunClient({"HOME=" + (dir_ / "home").string()}, &out, {"0", "--show-ui"}), 0) << out;
  EXPECT_NE(out.find("enable with the window: rc 1 cc 5\n"), std::string::npos)
      << out;  // TWRC_FAILURE, TWCC_OPERATIONERROR
  EXPECT_NE(out.find("the scanning window needs a desktop"), std::string::npos) << out;
}

}  // namespace
