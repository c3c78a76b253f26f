// mkroot lays out the profile's folders and installs the build's manifest.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_command.h"
#include "winhost/host.h"

namespace fs = std::filesystem;

namespace {

// Reads the build output folder from WH_BUILD_OUT; when it is unset the result is empty, so every
// path built from it starts at "/".
std::string Out() {
  const char* out = std::getenv("WH_BUILD_OUT");
  return out ? out : "";
}

// Returns the whole file byte for byte; binary mode keeps the bytes as stored, so an installed
// file compares exactly with its source, and a file that cannot be opened reads as an empty
// string.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test gets a fresh scratch folder; dir_ inside it is only named and never created here, so
// tests can check whether mkroot made it.
class Mkroot : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so the template must be a writable array.
    char tmpl[] = "/tmp/mkroot_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    scratch_ = tmpl;
    dir_ = scratch_ / "machine";
  }
  void TearDown() override {
    // WhRoot_Use is handed nullptr before the scratch tree goes, because some tests point it at
    // dir_ inside that tree.
    WhRoot_Use(nullptr);
    fs::remove_all(scratch_);
  }

  // Runs mkroot with the arguments; returns its exit code and keeps its output.
  int Run(const std::string& args) {
    // The program path is single-quoted; args is pasted as it is, so callers quote their own
    // paths. 2>&1 sends error messages into output_ with the rest.
    RunResult run = RunCommand("'" + Out() + "/mkroot' " + args + " 2>&1");
    output_ = run.out;
    return run.status;
  }

  std::string Map(const std::string& winPath) const {
    char out[4096];
    // An empty result on failure makes a later is_regular_file check fail, with the Windows path
    // in the message.
    return WhRoot_MapPath(winPath.c_str(), out, sizeof out) ? out : "";
  }

  // The manifest's "source|WINPATH" lines.
  std::vector<std::pair<std::string, std::string>> Manifest() const {
    std::vector<std::pair<std::string, std::string>> rows;
    // Reads the manifest from the build output, the one the built mkroot sits beside.
    std::ifstream in(Out() + "/root-manifest.txt");
    for (std::string l; std::getline(in, l);) {
      // rfind splits at the last bar, so a source may contain '|' but the Windows path may not;
      // lines without any bar are skipped.
      size_t bar = l.rfind('|');
      if (bar != std::string::npos) rows.emplace_back(l.substr(0, bar), l.substr(bar + 1));
    }
    return rows;
  }

  // scratch_ is the mkdtemp folder; dir_ is scratch_/machine, the target handed to mkroot.
  fs::path scratch_, dir_;
  std::string output_;
};

// One --os value with the folder name expected under C/WINDOWS; the cases cover both SYSTEM32 and
// SYSTEM.
struct Profile {
  const char* os;
  const char* systemFolder;  // as the profile names it
};
// Listed by its profile, not as bytes.
void PrintTo(const Profile& p, std::ostream* os) { *os << p.os; }

class MkrootProfiles : public Mkroot, public ::testing::WithParamInterface<Profile> {};

TEST_P(MkrootProfiles, MakesTheFoldersAndInstallsEveryManifestFile) {
  ASSERT_EQ(Run("'" + dir_.string() + "' --os " + GetParam().os), 0) << output_;
  // Selects the new root, so GetSystemDirectoryA and Map below resolve inside dir_.
  ASSERT_TRUE(WhRoot_Use(dir_.c_str()));
  EXPECT_TRUE(fs::is_directory(dir_ / "C/WINDOWS" / GetParam().systemFolder));
  EXPECT_TRUE(fs::is_directory(dir_ / "C/WINDOWS/TEMP"));
  char sys[MAX_PATH] = {};
  ASSERT_GT(GetSystemDirectoryA(sys, sizeof sys), 0u);
  // The reported folder follows the profile: win98 gives C:\WINDOWS\SYSTEM, xp and 2000 give
  // C:\WINDOWS\SYSTEM32.
  EXPECT_EQ(std::string(sys), std::string("C:\\WINDOWS\\") + GetParam().systemFolder);

  auto rows = Manifest();
  ASSERT_FALSE(rows.empty());
  for (const auto& [source, winPath] : rows) {
    // Rows starting "@devices\" go to the device folder, not the C drive: substr(9) drops the nine
    // characters of that prefix, so "@devices\x" becomes "<device folder>/x".
    std::string dest = winPath.rfind("@devices\\", 0) == 0
                           ? std::string(WhHost_DeviceFolder()) + "/" + winPath.substr(9)
                           : Map(winPath);
    ASSERT_TRUE(fs::is_regular_file(dest)) << winPath;
    EXPECT_EQ(ReadAll(dest), ReadAll(source)) << winPath;
  }
  // The port lock is where the plug-in and the standard search look, in any case.
  for (const char* p : {"c:\\windows\\system32\\TOLVAR.DLL", "C:\\Windows\\Tolvar.dll"})
    EXPECT_TRUE(fs::is_regular_file(Map(p))) << p;
  // The summary counts the manifest rows, so a skipped or extra install changes the number.
  EXPECT_NE(output_.find(std::to_string(rows.size()) + " files installed"), std::string::npos) << output_;
}

// Each case is named by its os value, and all three profiles share the one test body.
INSTANTIATE_TEST_SUITE_P(Cases, MkrootProfiles,
                         ::testing::Values(Profile{"xp", "SYSTEM32"}, Profile{"win98", "SYSTEM"},
                                           Profile{"2000", "SYSTEM32"}),
                         [](const ::testing::TestParamInfo<Profile>& i) { return std::string(i.param.os); });

TEST_F(Mkroot, ReplacesOnlyMachineRootsAndOnlyWithForce) {
  // A first run on a folder that does not exist yet needs no --force.
  ASSERT_EQ(Run("'" + dir_.string() + "'"), 0) << output_;
  // A file mkroot did not put there, showing whether a later run removed the old root.
  std::ofstream(dir_ / "marker") << "x";
  // A second run on an existing root is refused without --force, names that flag, and leaves the
  // marker in place.
  EXPECT_NE(Run("'" + dir_.string() + "'"), 0);
  EXPECT_NE(output_.find("--force"), std::string::npos) << output_;
  EXPECT_TRUE(fs::exists(dir_ / "marker"));
  // With --force the old root goes entirely, marker included, and is rebuilt for win98, whose
  // system folder is SYSTEM.
  EXPECT_EQ(Run("'" + dir_.string() + "' --force --os win98"), 0) << output_;
  EXPECT_FALSE(fs::exists(dir_ / "marker"));
  EXPECT_TRUE(fs::is_directory(dir_ / "C/WINDOWS/SYSTEM"));

  // A folder that is not a machine root is never removed.
  fs::path other = scratch_ / "documents";
  fs::create_directories(other);
  std::ofstream(other / "keep.txt") << "keep";
  // --force does not reach a folder that is not a machine root: the run fails and keep.txt is left
  // as it was.
  EXPECT_NE(Run("'" + other.string() + "' --force"), 0);
  EXPECT_EQ(ReadAll(other / "keep.txt"), "keep");
}

TEST_F(Mkroot, ShowListsTheFilesAndCheckTakesThePortLock) {
  ASSERT_EQ(Run("'" + dir_.string() + "' --show"), 0) << output_;
  EXPECT_NE(output_.find("C:\\WINDOWS\\SYSTEM32\\tolvar.dll"), std::string::npos) << output_;
  // The folder may also be named with --root.
  ASSERT_EQ(Run("--root '" + dir_.string() + "' --check"), 0) << output_;
  EXPECT_NE(output_.find("PortAcquire(2) = 1 (granted)"), std::string::npos) << output_;
  // The second process is refused while the first holds port 2, although it asks for port 8.
  EXPECT_NE(output_.find("PortAcquire(8) from a second process = 0 (refused)"), std::string::npos) << output_;
  EXPECT_NE(output_.find("PortRelease(2) = 1 (released)"), std::string::npos) << output_;
  EXPECT_EQ(output_.find("files installed"), std::string::npos) << "--check on a root must not remake it";

  // Without the library the check says so and fails.
  ASSERT_TRUE(WhRoot_Use(dir_.c_str()));
  // Removed from all three places, so no copy is left for LoadLibrary to find.
  for (const char* p :
       {"C:\\WINDOWS\\SYSTEM32\\tolvar.dll", "C:\\WINDOWS\\SYSTEM\\tolvar.dll", "C:\\WINDOWS\\tolvar.dll"})
    fs::remove(Map(p));
  EXPECT_NE(Run("'" + dir_.string() + "' --check"), 0);
  EXPECT_NE(output_.find("LoadLibrary(\"tolvar.dll\") failed"), std::string::npos) << output_;
}

TEST_F(Mkroot, RejectsAnUnknownProfile) {
  // Exit status 2 marks a bad command line; the failures in the other tests give 1.
  EXPECT_EQ(Run("'" + dir_.string() + "' --os win2050"), 2);
  EXPECT_NE(output_.find("unknown --os win2050"), std::string::npos) << output_;
  // The message lists the known profiles, win98 among them.
  EXPECT_NE(output_.find("win98"), std::string::npos) << output_;
  // Refused arguments leave no target folder behind.
  EXPECT_FALSE(fs::exists(dir_));
}

}  // namespace

namespace {

// A copy of mkroot beside a manifest of the test's own: a root it cannot
// complete is taken away again, and an empty folder given to it stays empty.
TEST_F(Mkroot, AnIncompleteLayoutLeavesNoRoot) {
  const fs::path bin = scratch_ / "bin";
  fs::create_directories(bin);
  // A copy outside the build output reads a manifest placed beside it, so each case can replace
  // that manifest without touching the build's.
  fs::copy_file(Out() + "/mkroot", bin / "mkroot");
  // Same as Run but for the copy; output_ again holds both streams.
  auto runCopy = [&](const fs::path& target) {
    RunResult run = RunCommand("'" + (bin / "mkroot").string() + "' '" + target.string() + "' 2>&1");
    output_ = run.out;
    return run.status;
  };
  struct Case {
    const char* what;
    const char* manifest;  // nullptr: none beside the program
    const char* message;
  };
  const Case cases[] = {
      {"no manifest", nullptr, "cannot read the root manifest"},
      {"a source that is missing", "/nonexistent/lib.dll|C:\\WINDOWS\\LIB.DLL\n",
       "cannot install /nonexistent/lib.dll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared first so a manifest left by the previous case does not carry over; the no-manifest
    // case writes none.
    fs::remove(bin / "root-manifest.txt");
    if (c.manifest) std::ofstream(bin / "root-manifest.txt") << c.manifest;
    // First with no folder: the failed run must take away the folder it created.
    fs::remove_all(dir_);
    EXPECT_EQ(runCopy(dir_), 1);
    EXPECT_NE(output_.find(c.message), std::string::npos) << output_;
    EXPECT_FALSE(fs::exists(dir_)) << output_;
    // Then with an existing empty folder: after the failure it must still be there and still be
    // empty.
    fs::create_directories(dir_);
    EXPECT_EQ(runCopy(dir_), 1);
    EXPECT_TRUE(fs::is_directory(dir_) && fs::is_empty(dir_)) << output_;
  }
}

TEST_F(Mkroot, ArgumentErrorsNameTheirCause) {
  struct Case {
    std::string args;
    int status;
    const char* message;
  };
  // A regular file, so a target below it can never be created.
  std::ofstream(scratch_ / "file") << "x";
  // Status 2 for the usage errors, 1 for a target below a file.
  const Case cases[] = {
      {"'" + dir_.string() + "' --frobnicate", 2, "unknown option --frobnicate"},
      {"'" + dir_.string() + "' --os", 2, "--os needs a value"},
      {"'" + dir_.string() + "' '" + (scratch_ / "b").string() + "'", 2, "one folder only"},
      {"'" + (scratch_ / "file" / "machine").string() + "'", 1, "is a file, not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Run(c.args), c.status);
    EXPECT_NE(output_.find(c.message), std::string::npos) << output_;
    // dir_ is never created by any of these runs.
    EXPECT_FALSE(fs::exists(dir_));
  }
}

}  // namespace
