// The dialog-library stand-ins' script, sim.ini: a rewrite of it (an answer
// popped) is whole or does not happen.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "installer_sim.h"
#include "winhost_test.h"

namespace {

class InstallerSimTest : public WinhostTest {
 protected:
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The files beside sim.ini that begin with its name.
  std::vector<std::string> Beside() const {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(RootDir())) {
      const std::string name = e.path().filename().string();
      if (name.size() > 7 && name.compare(0, 7, "sim.ini") == 0) found.push_back(name);
    }
    return found;
  }
};

// A rewrite that the disk refuses part-way (a file size limit, as a disk
// that fills up) leaves the script as it was, answers and all, and nothing
// beside it; the next rewrite that can be written goes through.
TEST_F(InstallerSimTest, ARewriteThatCannotBeWrittenLeavesTheScriptWhole) {
  installersim::Set("answers.SdAutoRunDlg", "10,9,8,7,6,5,4,3,2,1");
  installersim::Set("answers.SdFinish", "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
  const std::string old = Read(installersim::SimIniPath());
  ASSERT_GT(old.size(), 40u);
  const int code = RunInChildProcess([] {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {
      20, 20
    };
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    int answer = -1;
    return installersim::PopAnswer("SdAutoRunDlg", &answer) && answer == 10 ? 0 : 1;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Read(installersim::SimIniPath()), old);
  EXPECT_EQ(Beside(), std::vector<std::string>{});
  int answer = -1;
  ASSERT_TRUE(installersim::PopAnswer("SdAutoRunDlg", &answer));
  EXPECT_EQ(answer, 10);
  EXPECT_EQ(installersim::Get("answers.SdAutoRunDlg"), "9,8,7,6,5,4,3,2,1");
  EXPECT_EQ(installersim::Get("answers.SdFinish"), "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
}

}  // namespace
