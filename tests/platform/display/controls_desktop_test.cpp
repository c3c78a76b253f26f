// The layer's controls as a person meets them on a real X server (Xvfb,
// xdotool): the remote panel's drop-down lists take a click on an item and
// Esc, and its phone book reaches its last row by keys and by the wheel.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "winhost_test.h"
#include "x_desktop.h"

extern char** environ;

namespace {

using namespace xdesktop;

struct Shot : Image {
  // The pixels of a rectangle, row by row.
  std::vector<DWORD> Area(RECT r) const {
    std::vector<DWORD> px;
    for (int y = r.top; y < r.bottom; y++)
      for (int x = r.left; x < r.right; x++) px.push_back(At(x, y));
    return px;
  }
  int Count(RECT r, DWORD color) const {
    int n = 0;
    for (DWORD p : Area(r)) n += p == color;
    return n;
  }
};

class ControlsDesktopTest : public XServerTest {
 protected:
  void TearDown() override {
    if (panel_ > 0) {
      kill(panel_, SIGKILL);
      waitpid(panel_, nullptr, 0);
    }
    XServerTest::TearDown();
  }

  // The remote panel on a fresh simulated machine, its window found by its title.
  void StartPanel() {
    const std::string machine = RootDir() + "/machine";
    ASSERT_EQ(system(("'" MKROOT_PATH "' '" + machine + "' >/dev/null").c_str()), 0);
    std::vector<std::string> env{"WINHOST_ROOT=" + machine, "WINHOST_DISPLAY=1", "DISPLAY=" + display_,
                                 "LSAN_OPTIONS=suppressions=" LSAN_SUPPRESSIONS};
    for (char** e = environ; *e; e++)
      if (strncmp(*e, "WINHOST_", 8) != 0 && strncmp(*e, "DISPLAY=", 8) != 0 && strncmp(*e, "LSAN_OPTIONS=", 13) != 0)
        env.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = REMOTEPANEL_PATH;
    char* argv[] = {path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ASSERT_EQ(posix_spawn(&panel_, path.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_TRUE(Eventually([&] {
      std::istringstream in(X("search --name '^Remote Control Panel$'"));
      return (bool)(in >> window_);
    })) << "the panel did not come up";
    // Its place: the top-left pixel of its active title bar.
    ASSERT_TRUE(Eventually([&] {
      Shot s = Capture();
      for (int y = 0; y < s.height; y++)
        for (int x = 0; x < s.width; x++)
          if (s.At(x, y) == 0x000080u) {
            origin_ = POINT{x, y};
            return true;
          }
      return false;
    })) << "no panel on the screen";
    Settle();
  }
  // Waits until two pictures in a row agree: the panel has drawn what it read.
  void Settle() {
    Shot last = Capture();
    Eventually([&] {
      poll(nullptr, 0, 200);
      Shot now = Capture();
      bool same = now.rgb == last.rgb;
      last = now;
      return same;
    });
  }
  std::string X(const std::string& args) const {
    return RunCommand("DISPLAY=" + display_ + " xdotool " + args + " 2>/dev/null").out;
  }
  Shot Capture() const {
    Shot s;
    // The whole screen: an open drop-down list is a desktop window of its own.
    if (!ParsePpm(RunCommand("DISPLAY=" + display_ + " xwd -silent -root | convert xwd:- ppm:-").out, &s)) s = Shot{};
    return s;
  }
  // A point of the panel on the screen, from the top-left of its title bar.
  POINT At(int x, int y) const { return POINT{origin_.x + x, origin_.y + y}; }
  RECT Box(int x0, int y0, int x1, int y1) const {
    return RECT{At(x0, y0).x, At(x0, y0).y, At(x1, y1).x, At(x1, y1).y};
  }
  void Click(int x, int y) const {
    POINT p = At(x, y);
    X("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
  }
  void Keys(const std::string& keys) const { X("key --delay 30 " + keys); }
  void Wheel(int x, int y, int notches) const {
    POINT p = At(x, y);
    X("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click --repeat " +
      std::to_string(std::abs(notches)) + " --delay 30 " + (notches > 0 ? "5" : "4"));
  }
  bool Running() {
    int status;
    return waitpid(panel_, &status, WNOHANG) == 0;
  }
  // Waits until the panel shows what `ok` takes.
  bool Shows(const std::function<bool(const Shot&)>& ok) {
    return Eventually([&] { return ok(Capture()); });
  }

  std::string window_;
  pid_t panel_ = 0;
  POINT origin_{};
};

// Places in the panel, from the top-left of its title bar: the Settings
// page's cassette paper size combo (its field and the area its open list
// covers), the Phonebook tab and its list of 40 one-touch keys (the rows
// above the last one it shows, and that last one).
constexpr POINT kCombo{230, 94}, kPhonebookTab{248, 58}, kRowOne{100, 135}, kListMiddle{200, 200};
constexpr int kItemLegalY = 137;

TEST_F(ControlsDesktopTest, APersonChoosesFromADropDownListAndClosesItWithEsc) {
  StartPanel();
  const RECT field = Box(169, 83, 260, 95), below = Box(169, 103, 260, 143);
  Shot before = Capture();
  Click(kCombo.x, kCombo.y);
  ASSERT_TRUE(Shows([&](const Shot& s) { return s.Area(below) != before.Area(below); })) << "the list did not open";
  Click(kCombo.x, kItemLegalY);
  EXPECT_TRUE(Shows([&](const Shot& s) {
    return s.Area(below) == before.Area(below) && s.Area(field) != before.Area(field);
  })) << "the click on an item did not choose it";
  Shot chosen = Capture();
  // Esc closes the open list; the panel stays, with the item it had.
  Click(kCombo.x, kCombo.y);
  ASSERT_TRUE(Shows([&](const Shot& s) { return s.Area(below) != before.Area(below); })) << "the list did not open";
  Keys("Escape");
  EXPECT_TRUE(Shows([&](const Shot& s) { return s.Area(below) == before.Area(below); })) << "Esc left the list open";
  EXPECT_TRUE(Running()) << "Esc in the open list ended the panel";
  EXPECT_EQ(Capture().Area(field), chosen.Area(field));
}

TEST_F(ControlsDesktopTest, APersonReachesTheLastPhoneBookRowByKeysAndByTheWheel) {
  StartPanel();
  const RECT upper = Box(30, 128, 440, 262), last = Box(30, 264, 440, 276);
  const DWORD highlight = 0x000080u;
  Click(kPhonebookTab.x, kPhonebookTab.y);
  ASSERT_TRUE(Shows([&](const Shot& s) { return s.Count(Box(30, 128, 440, 142), highlight) > 100; }))
      << "the phone book did not come with its first row chosen";
  Settle();
  Click(kRowOne.x, kRowOne.y);
  Keys("End");
  Shot atEnd;
  EXPECT_TRUE(Shows([&](const Shot& s) {
    atEnd = s;
    return s.Count(last, highlight) > 100;
  })) << "End did not bring row 40 into sight";
  // Home, then the wheel down to the end: the same rows, the choice still row 1.
  Keys("Home");
  ASSERT_TRUE(Shows([&](const Shot& s) { return s.Count(Box(30, 128, 440, 142), highlight) > 100; }));
  Wheel(kListMiddle.x, kListMiddle.y, 20);
  EXPECT_TRUE(Shows([&](const Shot& s) { return s.Area(upper) == atEnd.Area(upper) && !s.Count(last, highlight); }))
      << "the wheel did not scroll to row 40";
}

}  // namespace
