/*
 * Backs the winhost test fixture. SetUp makes a fresh temporary folder, lays out a root with the
 * test's OS profile and resets the clock, faults, message-box script, log and user state; TearDown
 * clears those hooks and removes the folder. The file helpers turn Windows paths into Linux paths
 * through WhRoot_MapPath. The child-process helpers fork so that a run can be killed or confined
 * without touching the test process. KillAtEachFileChange repeats runs with a later kill point
 * each time, and RunOnSmallDisk puts C and the registry on a sized tmpfs in a private mount
 * namespace, which SmallDiskUnavailable probes once.
 */
#include "winhost_test.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

void WinhostTest::SetUp() {
  const char* tmp = getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp.
  std::string base = (tmp && *tmp) ? tmp : "/tmp";
  std::string pattern = base + "/winhost-test-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated buffer of its
  // own.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  ASSERT_NE(mkdtemp(buf.data()), nullptr) << "cannot make a temporary folder";
  root_ = buf.data();
  // The root is laid out before WhRoot_Use selects it, and both happen before any other Wh call
  // that acts on it.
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
  // The user state is reset while the root is still in use, and the root is released before its
  // folder is removed.
  WhUser_Reset();
  WhUser_SetPaintGuard(FALSE);
  WhUser_SetStallHandler(nullptr);
  WhFault_ClearAll();
  WhMsgBox_ClearScript();
  WhRoot_Use(nullptr);
  const char* keep = getenv("WINHOST_KEEP_ROOT");
  // Any value whose first character is '1' keeps the folder for inspection.
  if (!root_.empty() && !(keep && *keep == '1')) {
    std::error_code ec;
    // The error_code overload means a failed removal neither throws nor fails the test.
    fs::remove_all(root_, ec);
  }
}

std::string WinhostTest::MapPath(const std::string& winPath) const {
  char out[4096];
  // WhRoot_MapPath answers a length. Zero gives an empty string, which the callers below treat as
  // a path that does not map.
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
  // A file that cannot be opened reads as an empty string, the same as an empty file.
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
  // A failed lookup still returns printable empty texts rather than null pointers.
  e.text = "";
  e.caption = "";
  EXPECT_TRUE(WhLog_Get(kind, index, &e)) << "no event " << index << " of kind " << kind;
  return e;
}

std::vector<std::string> WinhostTest::EventTexts(int kind) const {
  std::vector<std::string> out;
  WH_EVENT e;
  // Events are read in index order up to the first index WhLog_Get refuses.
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
  // Example: a body making three file-changing calls is killed at n = 1, 2 and 3, ends by itself
  // at n = 4, and the function answers 3.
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
  // Buffered output is flushed first so that parent and child do not both write it.
  fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return -1;
  // _exit ends the child without running the copied process's exit handlers. Only the low 8 bits
  // of the body's answer reach the parent.
  if (pid == 0) _exit(body());
  int status = 0;
  // A death by signal, or a failed wait, answers -1.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

namespace {

constexpr unsigned long long kPage = 4096;

// In a child process: a mount namespace of its own whose changes stay in
// it. Empty, or what failed.
std::string PrivateMounts() {
  if (unshare(CLONE_NEWNS) != 0) return std::string("no private mount namespace (unshare: ") + strerror(errno) + ")";
  // Marking every mount private keeps the mounts made in this namespace from spreading back to the
  // host.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("mounts cannot be made private (") + strerror(errno) + ")";
  return "";
}

std::string MountTmpfs(const std::string& at, unsigned long long bytes) {
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
    return std::string("no tmpfs (mount: ") + strerror(errno) + ")";
  return "";
}

// The pages the files below `dir` take on a tmpfs, with room to spare.
unsigned long long PagesBelow(const fs::path& dir) {
  unsigned long long bytes = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) bytes += (it->file_size(ec) + kPage - 1) / kPage * kPage;
  return bytes;
}

unsigned long long FreeBytes(const std::string& path) {
  struct statvfs vfs {};
  if (statvfs(path.c_str(), &vfs) != 0) return 0;
  // f_bavail counts the blocks an unprivileged process may still use.
  return (unsigned long long)vfs.f_bavail * vfs.f_frsize;
}

// Fills the file system of `filler` until `leave` bytes are free.
std::string FillUntil(const std::string& filler, unsigned long long leave) {
  // The free space is that of the folder holding `filler`.
  const unsigned long long free = FreeBytes(filler.substr(0, filler.rfind('/')));
  if (free < leave) return "the small disk has " + std::to_string(free) + " bytes free, not " + std::to_string(leave);
  std::ofstream out(filler, std::ios::binary);
  const std::string page(kPage, 'f');
  // Writes in page-sized chunks, the last one partial. Example: 57344 free and 8192 to leave gives
  // 49152 bytes, 12 pages.
  for (unsigned long long left = free - leave; left > 0; left -= std::min(left, kPage))
    out.write(page.data(), (std::streamsize)std::min(left, kPage));
  out.close();
  if (!out) return "the small disk cannot be filled";
  const unsigned long long now = FreeBytes(filler.substr(0, filler.rfind('/')));
  // The result must match exactly, so `leave` has to be whole pages; RunOnSmallDisk rounds it up.
  if (now != leave)
    return "the small disk has " + std::to_string(now) + " bytes free after filling, not " + std::to_string(leave);
  return "";
}

// The failed assertions of the running test so far.
int FailedParts() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!test) return 0;
  int failed = 0;
  // Counts every failed part of the test, including those made before a fork.
  for (int i = 0; i < test->result()->total_part_count(); ++i) failed += test->result()->GetTestPartResult(i).failed();
  return failed;
}

}  // namespace

std::string WinhostTest::SmallDiskUnavailable() {
  // The static lambda runs the probe once per process, and later calls get the cached answer.
  static const std::string why = [] {
    if (geteuid() != 0) return std::string("needs root to mount a small tmpfs (not root here)");
    char dir[] = "/tmp/winhost-disk-probe-XXXXXX";
    if (!mkdtemp(dir)) return std::string("no temporary folder for the probe");
    int pipes[2];
    if (pipe(pipes) != 0) return std::string("no pipe for the probe");
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      close(pipes[0]);
      std::string failed = PrivateMounts();
      // The probe tries the whole path on a small scale: a 64 KiB tmpfs filled down to 8192 free
      // bytes.
      if (failed.empty()) failed = MountTmpfs(dir, 64 * 1024);
      if (failed.empty()) failed = FillUntil(std::string(dir) + "/filler", 8192);
      // An empty message means success. The parent reads until end of file, which comes when the
      // child exits.
      ssize_t ignored = write(pipes[1], failed.data(), failed.size());
      (void)ignored;
      _exit(failed.empty() ? 0 : 1);
    }
    // The parent closes its own write end, or its read would never reach end of file.
    close(pipes[1]);
    std::string failed;
    char buffer[512];
    for (ssize_t n; (n = read(pipes[0], buffer, sizeof buffer)) > 0;) failed.append(buffer, (size_t)n);
    close(pipes[0]);
    int status = 0;
    const bool exited = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status);
    // The mount lived only in the child's namespace, so the parent's folder is empty and rmdir can
    // remove it.
    rmdir(dir);
    if (pid < 0) return std::string("cannot start the probe");
    if (!exited) return std::string("the small-disk probe did not end");
    return failed;
  }();
  return why;
}

int WinhostTest::RunOnSmallDisk(unsigned long long freeBytes, const std::function<void()>& body) const {
  // Rounds up to whole pages: 10000 becomes 12288.
  const unsigned long long leave = (freeBytes + kPage - 1) / kPage * kPage;
  const std::string disk = root_ + "/small-disk";
  const char* shared[] = {"C", "registry"};
  return RunInChildProcess([&]() {
    std::string failed = PrivateMounts();
    // Size is the free space wanted plus 16 pages of slack plus the pages of C and the registry.
    // The filler then takes up the surplus.
    unsigned long long size = leave + 16 * kPage;
    for (const char* dir : shared) size += PagesBelow(root_ + "/" + dir);
    std::error_code ec;
    fs::create_directories(disk, ec);
    if (failed.empty()) failed = MountTmpfs(disk, size);
    // The drive's files and the hives move onto the small disk, bound where they were.
    for (const char* dir : shared) {
      if (!failed.empty()) break;
      // Binding the copies over the original paths makes the root's paths resolve onto the tmpfs,
      // but only inside this child's namespace.
      fs::copy(root_ + "/" + dir, disk + "/" + dir, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
      if (ec)
        failed = std::string("cannot copy ") + dir + " onto the small disk: " + ec.message();
      else if (mount((disk + "/" + dir).c_str(), (root_ + "/" + dir).c_str(), nullptr, MS_BIND, nullptr) != 0)
        failed = std::string("cannot bind the small disk's ") + dir + ": " + strerror(errno);
    }
    // Filling comes last, after the copies have taken their pages.
    if (failed.empty()) failed = FillUntil(disk + "/filler", leave);
    if (!failed.empty()) {
      ADD_FAILURE() << failed;
      // Exit code 2 marks a failed set-up, apart from 1 for a failed body.
      return 2;
    }
    // The child has the failures the test had before it: only the body's count.
    const int before = FailedParts();
    body();
    // Output is flushed before the child ends, so the body's messages are not lost.
    fflush(nullptr);
    return FailedParts() > before ? 1 : 0;
  });
}
