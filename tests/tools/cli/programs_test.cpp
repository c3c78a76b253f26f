// Every shipped program as a user first meets it: --help names every
// command or option and exits 0; a command line or a file it cannot use
// gets one clear line on stderr and a non-zero exit, and leaves no file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "winhost_test.h"

namespace fs = std::filesystem;

namespace {

class Programs : public WinhostTest {
 protected:
  void SetUp() override {
    WinhostTest::SetUp();
    scratch_ = fs::path(RootDir()).parent_path() / (fs::path(RootDir()).filename().string() + "-programs");
    fs::create_directories(scratch_ / "plain-folder");
    std::ofstream(scratch_ / "a-file") << "not a folder\n";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(scratch_, ec);
    WinhostTest::TearDown();
  }
  // Runs a program of the build with a command line (already quoted); WINHOST_ROOT is not set.
  RunResult Run(const std::string& program, const std::string& args) {
    const fs::path err = scratch_ / "stderr";
    RunResult r = RunCommand("env -u WINHOST_ROOT '" + BuildOut() + "/" + program + "' " + args, err.string());
    fs::remove(err);
    return r;
  }
  std::string Q(const fs::path& p) const { return "'" + p.string() + "'"; }
  fs::path scratch_;
};

// Every file and folder below the scratch folder, with its size: a run that
// fails must leave this as it found it.
std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name == "stdout" || name == "stderr") continue;
    names.push_back(entry.path().string() + (entry.is_regular_file() ? " " + std::to_string(entry.file_size()) : "/"));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// One row per way a user meets a program. A row with `names` is a request
// for the usage: exit 0, nothing on stderr, every name in the text. Any other
// row is a failure: a non-zero exit, one line on stderr that holds
// `message`, and no file made or changed in the scratch folder.
TEST_F(Programs, EveryShippedProgramAsAUserMeetsIt) {
  InstallFile(BuildOut() + "/Zentro32.ds", "C:\\WINDOWS\\TWAIN_32\\Zentro32\\Zentro32.ds");
  InstallFile(BuildOut() + "/bronvik.so", "C:\\WINDOWS\\BRONVIK.DLL");
  InstallFile(ZENTRO_LOC_FILE, "C:\\WINDOWS\\Zentro.loc");
  const std::string root = "--root " + Q(RootDir());
  const std::string source = "--source 'C:\\WINDOWS\\TWAIN_32\\Zentro32\\Zentro32.ds'";
  const fs::path out = scratch_ / "out.file";
  const fs::path noFolder = scratch_ / "no-such-folder" / "out.file";
  const fs::path inFile = scratch_ / "a-file" / "out.file";
  const std::string folder = Q(scratch_ / "plain-folder");
  const std::string notRoot = "--root " + folder;
  const std::string missingRoot = "--root " + Q(scratch_ / "nowhere");
  const std::string missing = Q(scratch_ / "none.file");
  std::ofstream(scratch_ / "empty.rc") << "";
  std::ofstream(scratch_ / "bad.script") << "# a comment\nclick 1\nkey Ctrl+Q\nwiggle 3\n";
  std::ofstream(scratch_ / "bad-key.script") << "key Ctrl+NoSuchKey\n";
  std::ofstream(scratch_ / "wait.script") << "wait 100\n";
  ASSERT_EQ(Run("kvjob", Q(scratch_ / "one.job") + " pages=1").status, 0);
  const std::string job = Q(scratch_ / "one.job");
  const std::string printer = "--printer 'PCL6 Printer'";
  // The printer with its spool-side plug-in, as a machine root has it.
  const std::string drivers = "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2\\";
  InstallFile(PRINTERS_INI_FILE, "C:\\WINDOWS\\system32\\spool\\printers.ini");
  InstallFile(BuildOut() + "/KVPCL6UM.so", drivers + "KVPCL6UM.DLL");
  InstallFile(BuildOut() + "/KVPCL6.so", drivers + "KVPCL6.DLL");
  InstallFile(BuildOut() + "/libKVPCL6O.so", drivers + "KVPCL6O.DLL");
  struct Case {
    const char* what;
    const char* program;
    std::string args;
    const char* message;               // part of the one line on stderr
    std::vector<const char*> names{};  // for --help: the commands and options it names
    // A fault of the program not mended yet: the row is run and its outcome
    // printed, and it fails the test only once it passes (drop the mark then).
    bool knownFault = false;
  };
  const std::vector<Case> cases = {
      // twainhost
      {"usage",
       "twainhost",
       "--help",
       "",
       {"--root", "--source", "--app", "identity", "triplet", "cap get", "cap set", "scan", "--xfer", "--out", "--cap",
        "--frame", "--pages", "--cancel-after", "--ui", "--script"}},
      {"no arguments", "twainhost", "", "no command given"},
      {"unknown option", "twainhost", "--frobnicate identity", "unknown option --frobnicate"},
      {"unknown command", "twainhost", root + " " + source + " frobnicate", "unknown command frobnicate"},
      {"option without its value", "twainhost", "--root", "--root needs a value"},
      {"no machine root", "twainhost", source + " identity", "no machine root"},
      {"a missing root", "twainhost", missingRoot + " " + source + " identity", "does not exist"},
      {"a folder that is not a root", "twainhost", notRoot + " " + source + " identity", "is not a machine root"},
      {"a missing source", "twainhost", root + " --source 'C:\\NOWHERE\\X.ds' identity", "no such file"},
      {"a Linux source that is missing", "twainhost", root + " --source " + Q(scratch_ / "x.ds") + " identity",
       "no such file"},
      {"a folder for the source", "twainhost", root + " --source " + folder + " identity", "is a folder"},
      {"a file that is no library", "twainhost", root + " --source " + Q(scratch_ / "a-file") + " identity",
       "cannot load"},
      {"scan without --xfer", "twainhost", root + " " + source + " scan --out " + Q(out), "no --xfer"},
      {"scan with an unknown option", "twainhost",
       root + " " + source + " scan --xfer memory --bogus 1 --out " + Q(out), "unknown option --bogus"},
      {"scan with a bad frame", "twainhost",
       root + " " + source + " scan --xfer memory --frame 2,0,1,1 --out " + Q(out), "--frame takes"},
      {"scan into a folder", "twainhost", root + " " + source + " scan --xfer memory --out " + folder, "is a folder"},
      {"scan into a missing folder", "twainhost", root + " " + source + " scan --xfer memory --out " + Q(noFolder),
       "does not exist"},
      {"scan below a file", "twainhost", root + " " + source + " scan --xfer memory --out " + Q(inFile),
       "does not exist"},
      {"a script without --ui", "twainhost",
       root + " " + source + " scan --xfer memory --script " + Q(scratch_ / "wait.script") + " --out " + Q(out),
       "give --ui too"},
      {"an unknown script action", "twainhost",
       root + " " + source + " scan --xfer memory --ui --script " + Q(scratch_ / "bad.script") + " --out " + Q(out),
       "bad.script:4: unknown action wiggle"},
      {"an unknown key", "twainhost",
       root + " " + source + " scan --xfer memory --ui --script " + Q(scratch_ / "bad-key.script") + " --out " + Q(out),
       "bad-key.script:1: bad key"},
      {"a missing script", "twainhost",
       root + " " + source + " scan --xfer memory --ui --script " + missing + " --out " + Q(out), "cannot read"},
      // The window is shown and pumped; the script runs out before any image.
      {"a script that never scans", "twainhost",
       root + " " + source + " scan --xfer memory --ui --script " + Q(scratch_ / "wait.script") + " --out " + Q(out),
       "no image"},

      // mkroot
      {"usage", "mkroot", "--help", "", {"--os", "--force", "--show", "--check", "--root"}},
      {"no folder", "mkroot", "", "no folder given"},
      {"unknown option", "mkroot", Q(scratch_ / "m") + " --frobnicate", "unknown option --frobnicate"},
      {"below a file", "mkroot", Q(inFile), "is a file, not a folder"},
      {"a folder that is not a root", "mkroot", Q(scratch_) + " --force", "not a machine root"},
      {"a full folder that is not a root", "mkroot", Q(scratch_), "not a machine root"},
      {"check a full folder that is not a root", "mkroot", "--root " + Q(scratch_) + " --check", "not a machine root"},

      // wh_rc
      {"usage", "wh_rc", "--help", "", {"-I", "-D", "-l", "-o", "-c", "-d"}},
      {"no arguments", "wh_rc", "", "no script given"},
      {"unknown option", "wh_rc", "-q " + Q(scratch_ / "empty.rc"), "unknown option -q"},
      {"no output", "wh_rc", Q(scratch_ / "empty.rc"), "no output given"},
      {"a missing script", "wh_rc", "-o " + Q(out) + " " + missing, "cannot read"},
      {"a folder for the script", "wh_rc", "-o " + Q(out) + " " + folder, "is a folder"},
      {"an unwritable output", "wh_rc", "-o " + Q(noFolder) + " " + Q(scratch_ / "empty.rc"), "does not exist"},
      {"a folder for the output", "wh_rc", "-o " + folder + " " + Q(scratch_ / "empty.rc"), "is a folder"},

      // kvjob
      {"usage", "kvjob", "--help", "", {"pages=", "orientation=", "text.K=", "printer=", "FIELD=VALUE", "--help"}},
      {"no arguments", "kvjob", "", "no job file"},
      {"unknown option", "kvjob", Q(out) + " --frobnicate", "unknown option --frobnicate"},
      {"a bad description", "kvjob", Q(out) + " pages=abc", "bad page count"},
      {"an unwritable output", "kvjob", Q(noFolder) + " pages=1", "cannot write"},
      {"a folder for the output", "kvjob", folder + " pages=1", "cannot write"},

      // pxlcheck
      {"usage", "pxlcheck", "--help", "", {"--strip-markers", "--body", "--help"}},
      {"no arguments", "pxlcheck", "", "no file to check"},
      {"unknown option", "pxlcheck", "--frobnicate " + Q(out), "unknown option --frobnicate"},
      {"a missing file", "pxlcheck", missing, "cannot read"},
      {"a folder for the file", "pxlcheck", folder, "cannot read"},

      // spoolrun
      {"usage", "spoolrun", "--help", "", {"--root", "--printer", "--doc", "JOBFILE", "OUTFILE", "--help"}},
      {"no arguments", "spoolrun", "", "no printer"},
      {"unknown option", "spoolrun", root + " " + printer + " --frobnicate " + job + " " + Q(out),
       "unknown option --frobnicate"},
      {"a bad document number", "spoolrun", root + " " + printer + " --doc abc " + job + " " + Q(out), "--doc takes"},
      {"no machine root", "spoolrun", printer + " " + job + " " + Q(out), "no machine root"},
      {"a missing root", "spoolrun", missingRoot + " " + printer + " " + job + " " + Q(out), "does not exist"},
      {"a folder that is not a root", "spoolrun", notRoot + " " + printer + " " + job + " " + Q(out),
       "not a machine root"},
      {"a missing job file", "spoolrun", root + " " + printer + " " + missing + " " + Q(out), "cannot read"},
      {"a folder for the job file", "spoolrun", root + " " + printer + " " + folder + " " + Q(out), "cannot read"},
      {"an unwritable output", "spoolrun", root + " " + printer + " " + job + " " + Q(noFolder), "no-such-folder"},
      {"a folder for the output", "spoolrun", root + " " + printer + " " + job + " " + folder, "plain-folder"},

      // remotepanel
      {"usage", "remotepanel", "--help", "", {"--root", "--help"}},
      {"no machine root", "remotepanel", "", "no machine root"},
      {"unknown option", "remotepanel", root + " --frobnicate", "unknown option --frobnicate"},
      {"an argument it does not take", "remotepanel", root + " " + missing, "unexpected argument"},
      {"option without its value", "remotepanel", "--root", "--root needs a folder"},
      {"a missing root", "remotepanel", missingRoot, "does not exist"},
      {"a folder that is not a root", "remotepanel", notRoot, "is not a machine root"},
      {"a machine that does not answer", "remotepanel", root, "Not responding"},

      // setup
      {"usage", "setup", "--help", "", {"--root", "--help", "SETUP.DAT"}},
      {"no machine root", "setup", "", "no machine root"},
      {"unknown option", "setup", root + " --frobnicate", "unknown option --frobnicate"},
      {"an argument it does not take", "setup", root + " " + missing, "unexpected argument"},
      {"option without its value", "setup", "--root", "--root needs a folder"},
      {"a missing root", "setup", missingRoot, "does not exist"},
      {"a folder that is not a root", "setup", notRoot, "is not a machine root"},
      {"a folder that is not a package", "setup", root, "holds no SETUP.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.program + " " + c.args);
    const std::vector<std::string> before = Listing(scratch_);
    const RunResult r = Run(c.program, c.args);
    if (c.knownFault) {
      const bool passes = r.status != 0 && r.err.find(c.message) != std::string::npos &&
                          std::count(r.err.begin(), r.err.end(), '\n') == 1 && Listing(scratch_) == before;
      EXPECT_FALSE(passes) << "the row passes now: drop its knownFault mark";
      std::printf("known fault, %s: %s %s: exit %d, stderr: %s", c.what, c.program, c.args.c_str(), r.status,
                  r.err.c_str());
      continue;
    }
    if (!c.names.empty()) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      for (const char* name : c.names) EXPECT_NE(r.out.find(name), std::string::npos) << name << "\n" << r.out;
      continue;
    }
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // One line: the message and its newline.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(Listing(scratch_), before);
  }
}

// A compile that fails after its checks takes away what it wrote.
TEST_F(Programs, FailedCompileLeavesNoOutput) {
  std::ofstream(scratch_ / "bad.rc") << "1 DIALOG 0, 0, 10\n";
  const fs::path res = scratch_ / "bad.res", cpp = scratch_ / "bad.cpp";
  const RunResult r = Run("wh_rc", "-o " + Q(res) + " -c " + Q(cpp) + " " + Q(scratch_ / "bad.rc"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("bad.rc"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(res));
  EXPECT_FALSE(fs::exists(cpp));
}

}  // namespace
