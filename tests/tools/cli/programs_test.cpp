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
  std::ofstream(scratch_ / "blank.script") << "wait 100\nclick \n";
  std::ofstream(scratch_ / "escape.script") << "wiggle\x1b[31mred\n";
  std::ofstream(scratch_ / "no-tab.script") << "wait 1000\ntab Nowhere\n";
  // The sample package's data, where a machine root keeps its package.
  fs::create_directories(MapPath("C:\\PACKAGE"));
  std::ofstream(MapPath("C:\\PACKAGE\\SETUP.DAT")) << "[Setup]\n";
  ASSERT_EQ(Run("kvjob", Q(scratch_ / "one.job") + " pages=1").status, 0);
  const std::string job = Q(scratch_ / "one.job");
  // A scan through the window, driven by a script of the scratch folder.
  const auto uiScan = [&](const char* script) {
    return root + " " + source + " scan --xfer memory --ui --script " + Q(scratch_ / script) + " --out " + Q(out);
  };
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
    std::string message;               // part of the one line on stderr
    std::vector<const char*> names{};  // for --help: the commands and options it names
    // A fault of the program not mended yet: the row is run and its outcome
    // printed, and it fails the test only once it passes (drop the mark then).
    bool knownFault = false;
    // Lines on stderr: 1, or 2 where a message box (its line from the layer)
    // comes before the program's own line.
    int lines = 1;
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
      {"an unknown script action", "twainhost", uiScan("bad.script"), "bad.script:4: unknown action wiggle"},
      {"an unknown key", "twainhost", uiScan("bad-key.script"), "bad-key.script:1: bad key"},
      {"a missing script", "twainhost",
       root + " " + source + " scan --xfer memory --ui --script " + missing + " --out " + Q(out), "cannot read"},
      {"a script line ending in a blank", "twainhost", uiScan("blank.script"),
       "blank.script:2: bad click: it needs a value"},
      {"escape bytes in a script", "twainhost", uiScan("escape.script"), "unknown action wiggle\\x1B[31mred"},
      {"a tab that is not there", "twainhost", uiScan("no-tab.script"),
       "no tab Nowhere (there are Basic, Image Quality, Filters, About)"},
      {"identity with an argument", "twainhost", root + " " + source + " identity extra",
       "identity takes no arguments, not extra (usage: twainhost [--root DIR] --source FILE identity)"},
      {"a triplet cut short", "twainhost", root + " " + source + " triplet 1 2",
       "triplet takes DG DAT MSG in threes, not 2 arguments (usage: twainhost [--root DIR] --source FILE triplet"},
      {"escape bytes in an option", "twainhost", "\"$(printf '%b' '--\\033[2J')\" identity",
       "unknown option --\\x1B[2J"},
      // One rule for paths: a Windows path is a file in the root.
      {"a file transfer outside the root", "twainhost", root + " " + source + " scan --xfer file --out " + Q(out),
       "is outside the machine root"},
      {"a Windows output in a missing folder", "twainhost",
       root + " " + source + " scan --xfer memory --out 'C:\\NOWHERE\\page.bmp'", "does not exist"},
      {"a Windows script that is missing", "twainhost",
       root + " " + source + " scan --xfer memory --ui --script 'C:\\none.script' --out " + Q(out), "cannot read"},
      // The window is shown and pumped; the script runs out before any image.
      {"a script that never scans", "twainhost", uiScan("wait.script"), "no image"},

      // mkroot
      {"usage", "mkroot", "--help", "", {"--os", "--force", "--show", "--check", "--root"}},
      {"no folder", "mkroot", "", "no folder given"},
      {"unknown option", "mkroot", Q(scratch_ / "m") + " --frobnicate", "unknown option --frobnicate"},
      {"below a file", "mkroot", Q(inFile), "is a file, not a folder"},
      {"a folder that is not a root", "mkroot", Q(scratch_) + " --force", "not a machine root"},
      {"a full folder that is not a root", "mkroot", Q(scratch_), "not a machine root"},
      {"check a full folder that is not a root", "mkroot", "--root " + Q(scratch_) + " --check", "not a machine root"},
      {"check a missing root", "mkroot", "--root " + Q(scratch_ / "nowhere") + " --check", "does not exist (mkroot"},
      {"check an empty folder", "mkroot", "--root " + folder + " --check", "is not a machine root (mkroot"},
      {"a plain file", "mkroot", Q(scratch_ / "a-file"), "is a file, not a folder"},
      {"check a plain file", "mkroot", "--root " + Q(scratch_ / "a-file") + " --check", "is a file, not a folder"},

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
      {"no pages", "kvjob", Q(out) + " pages=0", "pages=0: the driver writes a job of one page or more"},
      {"a page order the driver never sends", "kvjob", Q(out) + " pages=2 PageOrder=7",
       "PageOrder=7: the driver sends PageOrder from 0 to 3"},
      {"no copies", "kvjob", Q(out) + " pages=1 dmCopies=0", "the driver sends dmCopies from 1 to 999"},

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
      {"a printer that is not there", "spoolrun", root + " --printer Nope " + job + " " + Q(out),
       "there is no printer \"Nope\" in " + RootDir() + " (it has \"PCL6 Printer\")"},
      {"a Windows job file that is missing", "spoolrun", root + " " + printer + " 'C:\\none.kvj' " + Q(out),
       "cannot read"},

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
      // The missing library's box, empty without a language file, then the reason.
      {"a folder that is not a package",
       "setup",
       root,
       "holds no SETUP.DAT: run setup from its package folder, C:\\PACKAGE\\SETUP.EXE in the machine root",
       {},
       false,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.program + " " + c.args);
    const std::vector<std::string> before = Listing(scratch_);
    const RunResult r = Run(c.program, c.args);
    if (c.knownFault) {
      const bool passes = r.status != 0 && r.err.find(c.message) != std::string::npos &&
                          std::count(r.err.begin(), r.err.end(), '\n') == c.lines && Listing(scratch_) == before;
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
    // One line (or the box's and the program's): the message and its
    // newline, with no byte that drives the terminal.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.lines) << r.err;
    if (c.lines == 2) {
      EXPECT_EQ(r.err.rfind("[message box] ", 0), 0u) << r.err;
    }
    EXPECT_EQ(std::count_if(r.err.begin(), r.err.end(), [](char ch) { return ch != '\n' && ch >= 0 && ch < ' '; }), 0)
        << r.err;
    EXPECT_EQ(Listing(scratch_), before);
  }
}

class ScanPrograms : public Programs {
 protected:
  void SetUp() override {
    Programs::SetUp();
    InstallFile(BuildOut() + "/Zentro32.ds", "C:\\WINDOWS\\TWAIN_32\\Zentro32\\Zentro32.ds");
    InstallFile(BuildOut() + "/bronvik.so", "C:\\WINDOWS\\BRONVIK.DLL");
    InstallFile(ZENTRO_LOC_FILE, "C:\\WINDOWS\\Zentro.loc");
  }
  // A grey scan by memory transfer unless `args` says otherwise.
  RunResult Scan(const std::string& args) {
    return Run("twainhost", "--root " + Q(RootDir()) +
                                " --source 'C:\\WINDOWS\\TWAIN_32\\Zentro32\\Zentro32.ds' scan " +
                                "--cap ICAP_PIXELTYPE=TWPT_GRAY " + args);
  }

 public:
  static std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// A file transfer naming the loaded source's own file fails as the source's
// other failed transfers do, and the library stays whole: the layer refuses
// a loaded module as a target, as Windows refuses a mapped image.
TEST_F(ScanPrograms, AFileTransferOntoTheLoadedSourceFailsAndLeavesIt) {
  const char* const ds = "C:\\WINDOWS\\TWAIN_32\\Zentro32\\Zentro32.ds";
  const std::string before = ReadWinFile(ds);
  RunResult r = Scan(std::string("--xfer file --out '") + ds + "'");
  EXPECT_EQ(r.status, 1) << r.err;
  // A file that cannot be written fails the transfer without a condition code.
  EXPECT_NE(r.out.find("transfer: rc 1 TWRC_FAILURE"), std::string::npos) << r.out;
  EXPECT_TRUE(ReadWinFile(ds) == before) << "the library was changed";
  EXPECT_EQ(fs::directory_iterator(fs::path(MapPath(ds)).parent_path())->path().filename(), "Zentro32.ds");
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(MapPath(ds)).parent_path()), fs::directory_iterator{}), 1);
}

// Every path option follows one rule: a Windows path names a file in the
// root, any other a file on the host; the file transfer, which the source
// writes, takes a host path below the root as well.
TEST_F(ScanPrograms, WindowsPathsNameFilesInTheRootAndOthersFilesOnTheHost) {
  RunResult r = Scan("--xfer memory --out 'C:\\memory.bmp'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_regular_file(MapPath("C:\\memory.bmp"))) << r.out;
  EXPECT_FALSE(fs::exists("C:\\memory.bmp")) << "no host file named after the Windows path";
  r = Scan("--xfer file --out 'C:\\file.bmp'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Bytes(MapPath("C:\\file.bmp")).substr(0, 2), "BM");
  const std::string below = MapPath("C:\\below.bmp");
  r = Scan("--xfer file --out " + Q(below));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Bytes(below).substr(0, 2), "BM");
  r = Scan("--xfer native --out " + Q(scratch_ / "native.bmp"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_regular_file(scratch_ / "native.bmp"));

  // A job file in the root, the output on the host.
  ASSERT_EQ(Run("kvjob", Q(MapPath("C:\\one.kvj")) + " pages=1").status, 0);
  const std::string drivers = "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2\\";
  InstallFile(PRINTERS_INI_FILE, "C:\\WINDOWS\\system32\\spool\\printers.ini");
  InstallFile(BuildOut() + "/KVPCL6UM.so", drivers + "KVPCL6UM.DLL");
  InstallFile(BuildOut() + "/KVPCL6.so", drivers + "KVPCL6.DLL");
  InstallFile(BuildOut() + "/libKVPCL6O.so", drivers + "KVPCL6O.DLL");
  r = Run("spoolrun", "--root " + Q(RootDir()) + " --printer 'PCL6 Printer' 'C:\\one.kvj' " + Q(scratch_ / "one.pxl"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_GT(fs::file_size(scratch_ / "one.pxl"), 0u);
  // The driver's trace stays in the layer's debug stream.
  EXPECT_EQ(r.out.find("KVXLUMPD"), std::string::npos) << r.out;
}

// A script chooses the Image Quality tab by its caption: its gamma field,
// hidden on the first tab, is then there to click and type into, and the
// gamma typed there reaches the scanned image (in the fresh machine root of
// a first run, which holds no setting file yet). Without the tab the same
// click finds no such control.
TEST_F(ScanPrograms, AScriptChoosesATabByItsCaptionAndTypesTheGamma) {
  const std::string gamma = "click Gamma\nkey End\nkey Back\nkey Back\nkey Back\nkey Back\ntype 2.50\nwait 1500\n";
  std::ofstream(scratch_ / "tab.script") << "wait 1000\ntab Image Quality\nwait 1000\n" << gamma << "click Scan\n";
  std::ofstream(scratch_ / "plain.script") << "wait 1000\nclick Scan\n";
  std::ofstream(scratch_ / "no-tab.script") << "wait 1000\n" << gamma << "close\n";
  RunResult r =
      Scan("--xfer memory --ui --script " + Q(scratch_ / "tab.script") + " --out " + Q(scratch_ / "gamma.bmp"));
  ASSERT_EQ(r.status, 0) << r.err;
  r = Scan("--xfer memory --ui --script " + Q(scratch_ / "plain.script") + " --out " + Q(scratch_ / "plain.bmp"));
  ASSERT_EQ(r.status, 0) << r.err;
  // The mean grey level of the image: a gamma of 2.50 lifts the midtones.
  auto mean = [](const std::string& bmp) {
    if (bmp.size() < 54) return 0.0;
    const size_t at = static_cast<unsigned char>(bmp[10]) | static_cast<unsigned char>(bmp[11]) << 8 |
                      static_cast<unsigned char>(bmp[12]) << 16;
    double sum = 0;
    for (size_t i = at; i < bmp.size(); ++i) sum += static_cast<unsigned char>(bmp[i]);
    return bmp.size() > at ? sum / static_cast<double>(bmp.size() - at) : 0.0;
  };
  const double lifted = mean(Bytes(scratch_ / "gamma.bmp")), plain = mean(Bytes(scratch_ / "plain.bmp"));
  EXPECT_GT(plain, 0);
  EXPECT_GT(lifted, plain + 10) << "the typed gamma reached the scanned image";
  r = Scan("--xfer memory --ui --script " + Q(scratch_ / "no-tab.script") + " --out " + Q(scratch_ / "a.bmp"));
  EXPECT_NE(r.err.find("script line 2: no visible control Gamma"), std::string::npos) << r.err;
}

// `click Highlight` and `click Shadow` reach the quick-adjust edit fields the
// README names, whatever else on the tab carries those words: the values
// typed there give the image that the same values typed into the fields
// found by their ids (4170, 4171) give.
TEST_F(ScanPrograms, HighlightAndShadowNameTheQuickAdjustFields) {
  const auto script = [](const char* highlight, const char* shadow) {
    const std::string clear = "key End\nkey Back\nkey Back\nkey Back\n";
    return std::string("wait 1000\ntab Image Quality\nwait 1000\nclick ") + highlight + "\n" + clear +
           "type 180\nwait 1500\nclick " + shadow + "\n" + clear + "type 60\nwait 1500\nclick Scan\n";
  };
  std::ofstream(scratch_ / "names.script") << script("Highlight", "Shadow");
  std::ofstream(scratch_ / "ids.script") << script("4170", "4171");
  std::ofstream(scratch_ / "plain.script") << "wait 1000\nclick Scan\n";
  for (const char* name : {"names", "ids", "plain"}) {
    const RunResult r = Scan("--xfer memory --ui --script " + Q(scratch_ / (std::string(name) + ".script")) +
                             " --out " + Q(scratch_ / (std::string(name) + ".bmp")));
    ASSERT_EQ(r.status, 0) << name << ": " << r.err;
  }
  const std::string byIds = Bytes(scratch_ / "ids.bmp");
  ASSERT_GT(byIds.size(), 54u);
  EXPECT_NE(byIds, Bytes(scratch_ / "plain.bmp")) << "the typed highlight and shadow change the image";
  EXPECT_TRUE(Bytes(scratch_ / "names.bmp") == byIds) << "the names reach the fields the ids name";
}

// A test job with a deliberate fault says so.
TEST_F(Programs, KvjobSaysWhenItWritesADeliberatelyBadJob) {
  const RunResult r = Run("kvjob", Q(scratch_ / "bad.kvj") + " pages=2 fault.no_end_marker=1");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("fault.no_end_marker=1: wrote a deliberately bad job"), std::string::npos) << r.out;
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
