// The remotepanel program itself, installed into a machine root and run
// from the command line without anyone at the machine: boxes are printed
// and answered by their defaults, and the main dialog's loop stops when
// nothing is left to do, which the program reports as a failure.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "panel_app_test.h"

namespace {
const char kProgram[] = "C:\\Program Files\\Remote Control Panel\\remotepanel.exe";

class ProgramTest : public PanelAppTest {
 protected:
  void SetUp() override {
    PanelAppTest::SetUp();
    InstallFile(BuildOut() + "/remotepanel", kProgram);
  }
  // Runs the installed program with those arguments, its root from
  // WINHOST_ROOT unless envRoot is false.
  RunResult Run(const std::string& arguments = "", const std::string& env = "", bool envRoot = true) {
    const std::string command = "cd '" + RootDir() + "' && " + (envRoot ? "WINHOST_ROOT='" + RootDir() + "' " : "") +
                                "WINHOST_CLOCK=virtual " + env + " '" + MapPath(kProgram) + "' " + arguments;
    return RunCommand(command, RootDir() + "/stderr.txt");
  }
};

TEST_F(ProgramTest, RunsAgainstTheSimulatedMachineAndGivesTheLockBack) {
  RunResult o = Run();
  // Nobody closes the dialog: its loop stops, and that is no success.
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_NE(o.err.find("remotepanel: the main dialog could not go on"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("no display (WINHOST_DISPLAY=1 shows it"), std::string::npos) << o.err;
  std::vector<FrameSeen> frames = FramesSeen();
  ASSERT_EQ(frames.size(), 2u) << o.err;
  EXPECT_EQ(frames[0].op, 0xCD);
  EXPECT_EQ(frames[1].op, 0xC1);
  EXPECT_EQ(frames[1].block, 0x41) << "the Settings page reads when first shown";
  EXPECT_EQ(TolvarLog("acquire").size(), 1u);
  EXPECT_EQ(TolvarLog("release").size(), 1u);
}

TEST_F(ProgramTest, BusyPortIsPrintedAndEndsTheProgram) {
  TolvarOption("mode = refuse");
  RunResult o = Run();
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("Remote Control Panel: Port is busy"), std::string::npos) << o.err;
  EXPECT_TRUE(FramesSeen().empty());
}

TEST_F(ProgramTest, AnswerFileChoosesIgnoreForASilentMachine) {
  Option("mute", "1");
  std::FILE* f = std::fopen((RootDir() + "/answers.txt").c_str(), "w");
  ASSERT_TRUE(f);
  std::fputs("Not responding|5\n", f);
  std::fclose(f);
  RunResult o = Run("", "WINHOST_ANSWERS='" + RootDir() + "/answers.txt'");
  EXPECT_EQ(o.status, 1) << "the dialog's loop stopped";
  // Ignore opens the dialog, whose Settings page asks once more.
  std::vector<FrameSeen> frames = FramesSeen();
  ASSERT_EQ(frames.size(), 5u) << o.err;
  EXPECT_EQ(frames[4].op, 0xC1);
}

TEST_F(ProgramTest, AnUnansweredMachineIsAFailure) {
  Option("mute", "1");
  RunResult o = Run();
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("Remote Control Panel: Not responding"), std::string::npos) << o.err;
}

TEST_F(ProgramTest, TheRootCanBeGivenOnTheCommandLine) {
  RunResult o = Run("--root '" + RootDir() + "'", "", false);
  EXPECT_EQ(FramesSeen().size(), 2u) << o.err;
  EXPECT_EQ(TolvarLog("acquire").size(), 1u);
}

struct CommandLineCase {
  const char* name;
  std::string arguments;
  int status;
  const char* out;  // a part of standard output
  const char* err;  // standard error, whole
};

std::ostream& operator<<(std::ostream& os, const CommandLineCase& c) { return os << c.name; }

class CommandLineTest : public ProgramTest, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLineTest, AnswersWithoutStarting) {
  const CommandLineCase& c = GetParam();
  RunResult o = Run(c.arguments, "", false);
  EXPECT_EQ(o.status, c.status) << o.err;
  EXPECT_NE(o.out.find(c.out), std::string::npos) << o.out;
  EXPECT_EQ(o.err, c.err);
  EXPECT_TRUE(FramesSeen().empty());
  EXPECT_TRUE(TolvarLog("acquire").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(CommandLineCase{"Help", "--help", 0, "usage: remotepanel [--root DIR] [--display] [--help]", ""},
                      CommandLineCase{"HelpNamesBothOptions", "--help", 0, "  --root DIR  run on the machine root DIR",
                                      ""},
                      CommandLineCase{"UnknownOption", "--frobnicate", 2, "",
                                      "remotepanel: unknown option --frobnicate (see --help)\n"},
                      CommandLineCase{"UnexpectedArgument", "settings.stf", 2, "",
                                      "remotepanel: unexpected argument settings.stf (see --help)\n"},
                      CommandLineCase{"RootWithoutFolder", "--root", 2, "", "remotepanel: --root needs a folder\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramTest, AMissingRootIsRefused) {
  RunResult o = Run("--root /nonexistent/root", "", false);
  EXPECT_EQ(o.status, 2);
  EXPECT_NE(o.err.find("remotepanel: the machine root /nonexistent/root does not exist"), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line";
}
}  // namespace
