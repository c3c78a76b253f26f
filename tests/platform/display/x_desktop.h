// What the desktop tests share: tools on the PATH, waits on the wall clock
// for another process's work, a virtual X server and its screen dumps.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "winhost/types.h"
#include "winhost_test.h"

extern char** environ;

namespace xdesktop {

inline bool OnPath(const std::string& tool) {
  const char* path = getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
  return false;
}

// The tools a desktop test needs; empty when all are there, else the missing one.
inline std::string MissingTool() {
  for (const char* tool : {"Xvfb", "xdotool", "xwd", "convert"})
    if (!OnPath(tool)) return tool;
  return "";
}

inline ULONGLONG WallMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (ULONGLONG)ts.tv_sec * 1000 + (ULONGLONG)ts.tv_nsec / 1000000;
}

// Another process's work takes the time it takes: look again until `done` or
// the deadline (a failure then, not a timing measurement).
inline bool Eventually(const std::function<bool()>& done, int seconds = 30) {
  ULONGLONG end = WallMs() + (ULONGLONG)seconds * 1000;
  for (;;) {
    if (done()) return true;
    if (WallMs() > end) return false;
    poll(nullptr, 0, 25);
  }
}

// Starts Xvfb on a free display; answers ":N", or "" (and *pid 0) when no
// server could be started. -noreset: the server would otherwise reset each
// time its last client leaves (a program that ended, an xdotool call),
// dropping a program that connects at that moment with its window.
inline std::string StartXvfb(pid_t* pid) {
  *pid = 0;
  int fds[2];
  if (pipe(fds) != 0) return "";
  std::string fd = std::to_string(fds[1]);
  const char* args[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen",  "0",
                        "1280x1024x24", "-nolisten",  "tcp",      "-noreset", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (posix_spawnp(pid, "Xvfb", &actions, nullptr, const_cast<char**>(args), environ) != 0) *pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (*pid && poll(&p, 1, 15000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  return number.empty() ? "" : ":" + number;
}

// A screen or window dump as RGB rows.
struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  DWORD At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
    size_t i = ((size_t)y * width + x) * 3;
    return (DWORD)rgb[i] << 16 | (DWORD)rgb[i + 1] << 8 | rgb[i + 2];
  }
};

// A binary PPM (what ImageMagick makes of a window dump; the header may
// carry "#" comment lines, the window's name).
inline bool ParsePpm(const std::string& data, Image* out) {
  std::istringstream in(data);
  auto field = [&](std::string* f) {
    while (in >> *f && (*f)[0] == '#') in.ignore(1 << 20, '\n');
    return !in.fail();
  };
  std::string magic, w, h, maxval;
  if (!field(&magic) || !field(&w) || !field(&h) || !field(&maxval) || magic != "P6" || maxval != "255") return false;
  out->width = std::stoi(w), out->height = std::stoi(h);
  in.get();
  size_t size = (size_t)out->width * out->height * 3;
  out->rgb.resize(size);
  return in.read(reinterpret_cast<char*>(out->rgb.data()), (std::streamsize)size) && size > 0;
}

// A test on its own virtual X server, skipped where the machine has none.
// A fixture built on it ends its own programs before its TearDown calls
// this one, which ends the server.
class XServerTest : public WinhostTest {
 protected:
  void SetUp() override {
    WinhostTest::SetUp();
    if (std::string tool = MissingTool(); !tool.empty())
      GTEST_SKIP() << tool << " is not installed: no X server to show the screen on";
    display_ = StartXvfb(&xvfb_);
    if (display_.empty()) GTEST_SKIP() << "no X server could be started";
  }
  void TearDown() override {
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
    WinhostTest::TearDown();
  }

  std::string display_;
  pid_t xvfb_ = 0;
};

}  // namespace xdesktop
