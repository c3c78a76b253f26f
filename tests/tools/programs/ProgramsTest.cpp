// Every shipped program as a user first meets it: --help names every
// command or option and exits 0; a command line or a file it cannot use
// gets one clear line on stderr and a non-zero exit, and leaves no file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "winhost_test.h"

namespace fs = std::filesystem;

namespace {

// status is -1 when the program did not exit normally; stdout and stderr are kept apart.
struct Result {
  int status = -1;
  std::string out, err;
};

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class Programs : public WinhostTest {
 protected:
  void SetUp() override {
    WinhostTest::SetUp();
    // A sibling of the machine root, named after it with "-programs" added (/tmp/r1 gives
    // /tmp/r1-programs); it holds the fixtures and the captured output.
    scratch_ = fs::path(RootDir()).parent_path() / (fs::path(RootDir()).filename().string() + "-programs");
    // plain-folder exists but is not a machine root; a-file is a regular file, so no path below it
    // can exist.
    fs::create_directories(scratch_ / "plain-folder");
    std::ofstream(scratch_ / "a-file") << "not a folder\n";
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of TearDown.
    fs::remove_all(scratch_, ec);
    WinhostTest::TearDown();
  }
  // Runs a program of the build with a command line (already quoted); WINHOST_ROOT is not set.
  Result Run(const std::string& program, const std::string& args) {
    const fs::path out = scratch_ / "stdout", err = scratch_ / "stderr";
    // env -u drops WINHOST_ROOT, so only --root can choose the root; stdout and stderr go to
    // separate files in scratch_ and are read back.
    const std::string cmd = "env -u WINHOST_ROOT '" + BuildOut() + "/" + program + "' " + args + " >'" +
                            out.string() + "' 2>'" + err.string() + "'";
    Result r;
    const int raw = system(cmd.c_str());
    // system returns a wait status; a program ended by a signal gets -1, which fails every status
    // check.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    // Removed after each run, so one case's output never shows up in the next.
    fs::remove(out);
    fs::remove(err);
    return r;
  }
  // Wraps a path in single quotes for the shell.
  std::string Q(const fs::path& p) const { return "'" + p.string() + "'"; }
  fs::path scratch_;
};

TEST_F(Programs, HelpNamesEveryCommandAndExitsZero) {
  struct Case {
    const char* program;
    std::vector<const char*> names;
  };
  // Each program with the names its help must contain; matching is by substring, so "cap get" must
  // appear with its space.
  const Case cases[] = {
      {"twainhost",
       {"--root", "--source", "--app", "identity", "triplet", "cap get", "cap set", "scan", "--xfer", "--out", "--cap",
        "--frame", "--pages", "--cancel-after", "--ui", "--script"}},
      {"mkroot", {"--os", "--force", "--show", "--check", "--root"}},
      {"wh_rc", {"-I", "-D", "-l", "-o", "-c", "-d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const Result r = Run(c.program, "--help");
    EXPECT_EQ(r.status, 0);
    // Help goes to stdout only; anything on stderr fails the case.
    EXPECT_EQ(r.err, "");
    for (const char* name : c.names) EXPECT_NE(r.out.find(name), std::string::npos) << name << "\n" << r.out;
  }
}

TEST_F(Programs, MisuseGetsOneLineOnStderrAndLeavesNoFile) {
  // A data source installed in the root, so that cases naming it with --source find a file there.
  InstallFile(BuildOut() + "/Zentro32.ds", "C:\\WINDOWS\\TWAIN_32\\Zentro32\\Zentro32.ds");
  const std::string root = "--root " + Q(RootDir());
  const std::string source = "--source 'C:\\WINDOWS\\TWAIN_32\\Zentro32\\Zentro32.ds'";
  const fs::path out = scratch_ / "out.file";
  const fs::path noFolder = scratch_ / "no-such-folder" / "out.file";
  const fs::path inFile = scratch_ / "a-file" / "out.file";
  std::ofstream(scratch_ / "empty.rc") << "";
  std::ofstream(scratch_ / "bad.script") << "# a comment\nclick 1\nkey Ctrl+Q\nwiggle 3\n";
  std::ofstream(scratch_ / "bad-key.script") << "key Ctrl+NoSuchKey\n";
  // Used twice: refused without --ui, and with --ui it runs out before any image is taken.
  std::ofstream(scratch_ / "wait.script") << "wait 100\n";
  InstallFile(BuildOut() + "/bronvik.so", "C:\\WINDOWS\\BRONVIK.DLL");
  InstallFile(ZENTRO_LOC_FILE, "C:\\WINDOWS\\Zentro.loc");
  struct Case {
    const char* what;
    const char* program;
    std::string args;
    const char* message;  // part of the one line on stderr
    fs::path absent;      // a file that must not exist afterwards
  };
  // absent stays empty where there is nothing to check: the path already exists as a folder, or it
  // lies below a regular file and cannot exist.
  const std::vector<Case> cases = {
      {"no arguments", "twainhost", "", "no command given", {}},
      {"unknown option", "twainhost", "--frobnicate identity", "unknown option --frobnicate", {}},
      {"unknown command", "twainhost", root + " " + source + " frobnicate", "unknown command frobnicate", {}},
      {"option without its value", "twainhost", "--root", "--root needs a value", {}},
      {"no machine root", "twainhost", source + " identity", "no machine root", {}},
      {"a missing root", "twainhost", "--root " + Q(scratch_ / "nowhere") + " " + source + " identity",
       "does not exist", {}},
      {"a folder that is not a root", "twainhost", "--root " + Q(scratch_ / "plain-folder") + " " + source + " identity",
       "is not a machine root", {}},
      {"a missing source", "twainhost", root + " --source 'C:\\NOWHERE\\X.ds' identity", "no such file", {}},
      {"a Linux source that is missing", "twainhost", root + " --source " + Q(scratch_ / "x.ds") + " identity",
       "no such file", {}},
      {"a folder for the source", "twainhost", root + " --source " + Q(scratch_ / "plain-folder") + " identity",
       "is a folder", {}},
      {"a file that is no library", "twainhost", root + " --source " + Q(scratch_ / "a-file") + " identity",
       "cannot load", {}},
      {"scan without --xfer", "twainhost", root + " " + source + " scan --out " + Q(out), "no --xfer", out},
      {"scan with an unknown option", "twainhost", root + " " + source + " scan --xfer memory --bogus 1 --out " + Q(out),
       "unknown option --bogus", out},
      {"scan with a bad frame", "twainhost", root + " " + source + " scan --xfer memory --frame 2,0,1,1 --out " + Q(out),
       "--frame takes", out},
      {"scan into a folder", "twainhost", root + " " + source + " scan --xfer memory --out " + Q(scratch_ / "plain-folder"),
       "is a folder", {}},
      {"scan into a missing folder", "twainhost", root + " " + source + " scan --xfer memory --out " + Q(noFolder),
       "does not exist", noFolder},
      {"scan below a file", "twainhost", root + " " + source + " scan --xfer memory --out " + Q(inFile),
       "does not exist", {}},
      {"a script without --ui", "twainhost",
       root + " " + source + " scan --xfer memory --script " + Q(scratch_ / "wait.script") + " --out " + Q(out),
       "give --ui too", out},
      {"an unknown script action", "twainhost",
       root + " " + source + " scan --xfer memory --ui --script " + Q(scratch_ / "bad.script") + " --out " + Q(out),
       "bad.script:4: unknown action wiggle", out},
      {"an unknown key", "twainhost",
       root + " " + source + " scan --xfer memory --ui --script " + Q(scratch_ / "bad-key.script") + " --out " + Q(out),
       "bad-key.script:1: bad key", out},
      {"a missing script", "twainhost",
       root + " " + source + " scan --xfer memory --ui --script " + Q(scratch_ / "none.script") + " --out " + Q(out),
       "cannot read", out},
      // The window is shown and pumped; the script runs out before any image.
      {"a script that never scans", "twainhost",
       root + " " + source + " scan --xfer memory --ui --script " + Q(scratch_ / "wait.script") + " --out " + Q(out),
       "no image", out},
      {"mkroot without a folder", "mkroot", "", "no folder given", {}},
      {"mkroot unknown option", "mkroot", Q(scratch_ / "m") + " --frobnicate", "unknown option --frobnicate",
       scratch_ / "m"},
      {"mkroot below a file", "mkroot", Q(inFile), "is a file, not a folder", {}},
      {"mkroot on a folder that is not a root", "mkroot", Q(scratch_) + " --force", "not a machine root", {}},
      {"wh_rc without arguments", "wh_rc", "", "no script given", {}},
      {"wh_rc unknown option", "wh_rc", "-q " + Q(scratch_ / "empty.rc"), "unknown option -q", {}},
      {"wh_rc without an output", "wh_rc", Q(scratch_ / "empty.rc"), "no output given", {}},
      {"wh_rc missing script", "wh_rc", "-o " + Q(out) + " " + Q(scratch_ / "none.rc"), "cannot read", out},
      {"wh_rc folder for the script", "wh_rc", "-o " + Q(out) + " " + Q(scratch_ / "plain-folder"), "is a folder", out},
      {"wh_rc unwritable output", "wh_rc", "-o " + Q(noFolder) + " " + Q(scratch_ / "empty.rc"), "does not exist",
       noFolder},
      {"wh_rc folder for the output", "wh_rc", "-o " + Q(scratch_ / "plain-folder") + " " + Q(scratch_ / "empty.rc"),
       "is a folder", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.program + " " + c.args);
    const Result r = Run(c.program, c.args);
    // Any non-zero status counts, and the message need only be part of stderr.
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // One line: the message and its newline.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // An empty path means the case has no file to check.
    if (!c.absent.empty()) {
      EXPECT_FALSE(fs::exists(c.absent));
    }
  }
}

// A compile that fails after its checks takes away what it wrote.
TEST_F(Programs, FailedCompileLeavesNoOutput) {
  // A script that gets past the command-line checks and fails while being compiled.
  std::ofstream(scratch_ / "bad.rc") << "1 DIALOG 0, 0, 10\n";
  const fs::path res = scratch_ / "bad.res", cpp = scratch_ / "bad.cpp";
  // Both an -o and a -c output are asked for, so neither may be left after the failure.
  const Result r = Run("wh_rc", "-o " + Q(res) + " -c " + Q(cpp) + " " + Q(scratch_ / "bad.rc"));
  // Exit status 1, and the error names the script.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("bad.rc"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(res));
  EXPECT_FALSE(fs::exists(cpp));
}

}  // namespace
