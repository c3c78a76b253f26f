// The remotepanel program itself, installed into a machine root and run
// from the command line without anyone at the machine: boxes are printed
// and answered by their defaults, and the main dialog ends when nothing is
// left to do.
#include <sys/wait.h>

#include <cstdio>

#include "PanelAppTest.h"

namespace {
const char kProgram[] = "C:\\Program Files\\Remote Control Panel\\remotepanel.exe";

class ProgramTest : public PanelAppTest {
 protected:
  void SetUp() override {
    PanelAppTest::SetUp();
    InstallFile(BuildOut() + "/remotepanel", kProgram);
  }
  // Runs the installed program; its stderr and stdout, and the exit status in *status.
  std::string Run(int* status, const std::string& env = "") {
    const std::string command = "cd '" + RootDir() + "' && WINHOST_ROOT='" + RootDir() +
                                "' WINHOST_CLOCK=virtual " + env + " '" + MapPath(kProgram) + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string out;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int raw = pclose(pipe);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
  }
};

TEST_F(ProgramTest, RunsAgainstTheSimulatedMachineAndGivesTheLockBack) {
  int status = -1;
  std::string out = Run(&status);
  EXPECT_EQ(status, 0) << out;
  std::vector<FrameSeen> frames = FramesSeen();
  ASSERT_EQ(frames.size(), 2u) << out;
  EXPECT_EQ(frames[0].op, 0xCD);
  EXPECT_EQ(frames[1].op, 0xC1);
  EXPECT_EQ(frames[1].block, 0x41) << "the Settings page reads when first shown";
  EXPECT_EQ(TolvarLog("acquire").size(), 1u);
  EXPECT_EQ(TolvarLog("release").size(), 1u);
}

TEST_F(ProgramTest, BusyPortIsPrintedAndEndsTheProgram) {
  TolvarOption("mode = refuse");
  int status = -1;
  std::string out = Run(&status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("Remote Control Panel: Port is busy"), std::string::npos) << out;
  EXPECT_TRUE(FramesSeen().empty());
}

TEST_F(ProgramTest, AnswerFileChoosesIgnoreForASilentMachine) {
  Option("mute", "1");
  std::FILE* f = std::fopen((RootDir() + "/answers.txt").c_str(), "w");
  ASSERT_TRUE(f);
  std::fputs("Not responding|5\n", f);
  std::fclose(f);
  int status = -1;
  std::string out = Run(&status, "WINHOST_ANSWERS='" + RootDir() + "/answers.txt'");
  EXPECT_EQ(status, 0);
  // Ignore opens the dialog, whose Settings page asks once more.
  std::vector<FrameSeen> frames = FramesSeen();
  ASSERT_EQ(frames.size(), 5u) << out;
  EXPECT_EQ(frames[4].op, 0xC1);
}
}  // namespace
