// The screen on a desktop: the composed screen the display shows, the
// --display option, and a person's clicks and keys on a real X server
// (Xvfb, xdotool) reaching a program of the layer and coming back as pixels.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "winhost_test.h"
#include "x_desktop.h"

extern char** environ;

// x11_close.cpp: the desktop's close request (WM_DELETE_WINDOW) to a window.
bool SendCloseRequest(const char* display, unsigned long window);

namespace {

// ---- headless: what the display shows ----

class ComposeTest : public WinhostTest {};

LRESULT CALLBACK Filled(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    HBRUSH b = CreateSolidBrush((COLORREF)GetWindowLongA(h, GWL_USERDATA));
    FillRect(dc, &r, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcA(h, m, wp, lp);
}

TEST_F(ComposeTest, TheScreenHoldsTheWindowsInZOrderClippedAtTheEdges) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = Filled;
  wc.lpszClassName = "Filled";
  ASSERT_NE(RegisterClassA(&wc), 0);
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  struct Win {
    RECT r;
    COLORREF color;
  } wins[] = {
      {{-50, -30, 100, 60}, RGB(255, 0, 0)},                   // over the top-left corner
      {{cx - 40, cy - 20, cx + 60, cy + 90}, RGB(0, 0, 255)},  // over the bottom-right corner
      {{80, 40, 200, 120}, RGB(0, 255, 0)},                    // above the first one
  };
  for (const Win& w : wins) {
    HWND h = CreateWindowExA(0, "Filled", "", WS_POPUP, w.r.left, w.r.top, w.r.right - w.r.left, w.r.bottom - w.r.top,
                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    SetWindowLongA(h, GWL_USERDATA, (LONG)w.color);
    ShowWindow(h, SW_SHOWNA);
    UpdateWindow(h);
  }
  // A buffer wider and higher than the screen: the rest is the desktop colour.
  const int bw = cx + 8, bh = cy + 4;
  std::vector<DWORD> px((size_t)bw * bh, 0x12345678);
  ASSERT_TRUE(WhScreen_Compose(px.data(), bw, bh));
  auto at = [&](int x, int y) { return px[(size_t)y * bw + x]; };
  const DWORD desk = (DWORD)(((GetSysColor(COLOR_BACKGROUND) & 0xFF) << 16) | (GetSysColor(COLOR_BACKGROUND) & 0xFF00) |
                             ((GetSysColor(COLOR_BACKGROUND) >> 16) & 0xFF));
  EXPECT_EQ(at(0, 0), 0xFF0000u);
  EXPECT_EQ(at(99, 39), 0xFF0000u);
  EXPECT_EQ(at(100, 10), desk);
  EXPECT_EQ(at(90, 50), 0x00FF00u);  // the later window lies above
  EXPECT_EQ(at(cx - 1, cy - 1), 0x0000FFu);
  EXPECT_EQ(at(cx - 41, cy - 1), desk);
  EXPECT_EQ(at(cx + 3, 5), desk);
  EXPECT_EQ(at(5, cy + 2), desk);
  // A smaller buffer is the screen's top-left part.
  std::vector<DWORD> small(20 * 10);
  ASSERT_TRUE(WhScreen_Compose(small.data(), 20, 10));
  EXPECT_EQ(small[9 * 20 + 19], 0xFF0000u);
  EXPECT_FALSE(WhScreen_Compose(nullptr, 20, 10));
  EXPECT_FALSE(WhScreen_Compose(small.data(), 0, 10));
}

TEST_F(ComposeTest, TheDisplayOptionIsTakenOutOfTheArguments) {
  struct Case {
    std::vector<std::string> args, left;
    bool asked;
  } cases[] = {
      {{"prog", "--display", "scan"}, {"prog", "scan"}, true},
      {{"prog", "scan", "--display", "--display"}, {"prog", "scan"}, true},
      {{"prog", "--displayx", "-d"}, {"prog", "--displayx", "-d"}, false},
      {{"prog"}, {"prog"}, false},
  };
  for (const Case& c : cases) {
    WhDisplay_Ask(FALSE);  // never opened here: the tests stay headless
    std::vector<std::string> storage = c.args;
    std::vector<char*> argv;
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    int argc = (int)storage.size();
    EXPECT_EQ(WhDisplay_UseIfAsked(&argc, argv.data()) != FALSE, c.asked) << c.args.size();
    std::vector<std::string> left(argv.begin(), argv.begin() + argc);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(argv[argc], nullptr);
  }
  WhDisplay_Ask(FALSE);
  EXPECT_FALSE(WhDisplay_IsOn());
}

// A display asked for where there is no desktop: a line on stderr, and the
// program runs headless (ending as a headless loop does) instead of waiting
// for a person on a desktop nobody sees.
TEST_F(ComposeTest, AnAskedDisplayWithoutADesktopSaysSoAndRunsHeadless) {
  for (const char* display : {"", "DISPLAY=:4711"}) {
    RunResult run =
        RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(display) +
                   " WINHOST_DISPLAY=1 WINHOST_ROOT='" + RootDir() + "' timeout 60 '" DISPLAY_DEMO_PATH "' 2>&1");
    EXPECT_NE(run.status, 124) << display << ": the program waited for a person";
    EXPECT_NE(run.out.find("winhost: no desktop to show the windows on"), std::string::npos) << display << run.out;
    EXPECT_NE(run.out.find("display 0"), std::string::npos) << display << run.out;
  }
}

// ---- a person at a real X server ----

using namespace xdesktop;

std::string Shell(const std::string& command) { return RunCommand(command).out; }

class DesktopTest : public XServerTest {
 protected:
  void SetUp() override {
    XServerTest::SetUp();
    if (IsSkipped()) return;
    setenv("DISPLAY", display_.c_str(), 1);
  }
  void TearDown() override {
    if (input_ >= 0) close(input_);
    if (program_ > 0) {
      kill(program_, SIGKILL);
      waitpid(program_, nullptr, 0);
    }
    XServerTest::TearDown();
  }

  // The TWAIN host on a fresh machine root, scanning through the source's
  // window by memory transfer into `out`.
  void StartScanWindow(const std::string& out) {
    const std::string machine = RootDir() + "/machine";
    ASSERT_EQ(system(("'" MKROOT_PATH "' '" + machine + "' >/dev/null").c_str()), 0);
    Start(
        TWAINHOST_PATH,
        {"--source", "C:\\WINDOWS\\TWAIN_32\\Zentro32\\Zentro32.ds", "scan", "--xfer", "memory", "--out", out, "--ui"},
        machine);
  }
  // Starts a program with the display asked for, on this root; its output
  // goes to a file that the test reads as it grows.
  void Start(const std::string& path, const std::vector<std::string>& extra, const std::string& root = "") {
    StartWith(path, extra, {"WINHOST_ROOT=" + (root.empty() ? RootDir() : root), "WINHOST_DISPLAY=1"});
  }
  // The same with the program's own variables instead of a root and the
  // display asked for.
  void StartWith(const std::string& path, const std::vector<std::string>& extra, std::vector<std::string> env) {
    output_ = RootDir() + "/program-output.txt";
    env.push_back("DISPLAY=" + display_);
    env.push_back("LSAN_OPTIONS=suppressions=" LSAN_SUPPRESSIONS);
    for (char** e = environ; *e; e++)
      if (strncmp(*e, "WINHOST_", 8) != 0 && strncmp(*e, "DISPLAY=", 8) != 0 && strncmp(*e, "LSAN_OPTIONS=", 13) != 0 &&
          strncmp(*e, "HOME=", 5) != 0 && strncmp(*e, "XDG_DATA_HOME=", 14) != 0)
        env.push_back(*e);
    std::vector<std::string> args{path};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Its stdin: lines the test writes (Go).
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    const int rc = posix_spawn(&program_, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (input_ >= 0) close(input_);
    input_ = fds[1];
    ASSERT_EQ(rc, 0);
  }
  // A line on the program's stdin.
  void Go() const { ASSERT_EQ(write(input_, "\n", 1), 1); }
  std::string Output() const {
    std::ifstream in(output_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // "name x y w h" from the program's output.
  bool Rect(const std::string& name, RECT* r) const {
    std::istringstream in(Output());
    for (std::string line; std::getline(in, line);) {
      std::istringstream l(line);
      std::string n;
      int x, y, w, h;
      if (l >> n >> x >> y >> w >> h && n == name) {
        *r = RECT{x, y, x + w, y + h};
        return true;
      }
    }
    return false;
  }
  std::string DesktopWindowOf(const std::string& title) const {
    std::string id;
    Eventually([&] { return !(id = VisibleWindowOf(title)).empty(); });
    return id;
  }
  // The shown desktop window with that title, or with `all` any such window.
  std::string VisibleWindowOf(const std::string& title, bool all = false) const {
    std::string id;
    std::istringstream in(
        Shell("xdotool search " + std::string(all ? "" : "--onlyvisible ") + "--name '^" + title + "$' 2>/dev/null"));
    in >> id;
    return id;
  }
  // X, Y, WIDTH, HEIGHT of a desktop window.
  RECT Geometry(const std::string& window) const {
    std::istringstream in(Shell("xdotool getwindowgeometry --shell " + window));
    std::map<std::string, int> v;
    for (std::string line; std::getline(in, line);)
      if (size_t eq = line.find('='); eq != std::string::npos) v[line.substr(0, eq)] = atoi(line.c_str() + eq + 1);
    return RECT{v["X"], v["Y"], v["X"] + v["WIDTH"], v["Y"] + v["HEIGHT"]};
  }
  Image CaptureScreen() const {
    Image image;
    ParsePpm(Shell("xwd -silent -root | convert xwd:- ppm:-"), &image);
    return image;
  }
  Image Capture(const std::string& window) const {
    Image image;
    ParsePpm(Shell("xwd -silent -id " + window + " | convert xwd:- ppm:-"), &image);
    return image;
  }
  // Waits until the window shows its active title bar: its capture then,
  // and the title bar's top-left pixel in it.
  bool Drawn(const std::string& window, Image* img, POINT* title) const;
  // Sends the window manager's close request, as a person closing the window does.
  void CloseOnDesktop(const std::string& window) const {
    ASSERT_TRUE(SendCloseRequest(display_.c_str(), std::stoul(window)));
  }
  bool Exited(int* status) {
    pid_t r = waitpid(program_, status, WNOHANG);
    if (r == program_) program_ = 0;
    return r == program_ || program_ == 0;
  }

  std::string output_;
  pid_t program_ = 0;
  int input_ = -1;
};

// The top-left pixel of the first active title bar: windows are found by it
// where the program does not say where it put them.
bool TitleOrigin(const Image& img, POINT* at) {
  for (int y = 0; y < img.height; y++)
    for (int x = 0; x < img.width; x++)
      if (img.At(x, y) == 0x000080u) {
        *at = POINT{x, y};
        return true;
      }
  return false;
}

bool DesktopTest::Drawn(const std::string& window, Image* img, POINT* title) const {
  return Eventually([&] {
    *img = Capture(window);
    return TitleOrigin(*img, title);
  });
}

int NonWhite(const Image& img, RECT r) {
  int n = 0;
  for (int y = r.top + 3; y < r.bottom - 3; y++)
    for (int x = r.left + 3; x < r.right - 3; x++) n += img.At(x, y) != 0xFFFFFFu;
  return n;
}

TEST_F(DesktopTest, APersonClicksAndTypesAndClosesTheWindow) {
  Start(DISPLAY_DEMO_PATH, {});
  ASSERT_TRUE(Eventually([&] { return Output().find("display ") != std::string::npos; })) << Output();
  ASSERT_NE(Output().find("display 1"), std::string::npos) << "the program did not show its screen: " << Output();
  RECT button, edit, mark;
  ASSERT_TRUE(Rect("button", &button) && Rect("edit", &edit) && Rect("mark", &mark)) << Output();
  std::string window = DesktopWindowOf("Display check");
  ASSERT_FALSE(window.empty()) << "no desktop window carries the program's title";

  // The screen as the program drew it: the mark grey, the edit empty.
  int mx = (mark.left + mark.right) / 2, my = (mark.top + mark.bottom) / 2;
  Image first;
  ASSERT_TRUE(Eventually([&] {
    first = Capture(window);
    return first.width > mx && first.height > my && first.At(mx, my) == 0x808080u;
  })) << first.width
      << "x" << first.height << " " << std::hex << (first.width > mx ? first.At(mx, my) : 0);
  EXPECT_EQ(NonWhite(Capture(window), edit), 0);

  // A click on the button turns the mark red.
  Shell("xdotool mousemove --window " + window + " " + std::to_string((button.left + button.right) / 2) + " " +
        std::to_string((button.top + button.bottom) / 2) + " click 1");
  EXPECT_TRUE(Eventually([&] { return Capture(window).At(mx, my) == 0xFF0000u; })) << "the click did not arrive";

  // A click in the edit and typed keys, with a shifted one, show as text.
  Shell("xdotool mousemove --window " + window + " " + std::to_string(edit.left + 20) + " " +
        std::to_string((edit.top + edit.bottom) / 2) + " click 1");
  Shell("xdotool type --delay 20 'Hi there'");
  EXPECT_TRUE(Eventually([&] { return NonWhite(Capture(window), edit) > 20; })) << "no text in the edit";
  // The window is closed once the last key has reached the edit, as a
  // person closes it after seeing the text.
  EXPECT_TRUE(Eventually([&] { return Output().find("text Hi there\n") != std::string::npos; })) << Output();

  // Closing the desktop window closes the program's window; the program ends.
  CloseOnDesktop(window);
  int status = -1;
  ASSERT_TRUE(Eventually([&] { return Exited(&status); })) << "the program did not end";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_NE(Output().find("edit=Hi there pressed=1"), std::string::npos) << Output();
}

// The desktop moves a window and gives another the focus: the layer's own
// windows follow (their place, the active window and the focus), as the
// program sees them in WM_MOVE, WM_ACTIVATE and WM_SETFOCUS.
TEST_F(DesktopTest, TheDesktopMovesAWindowAndGivesTheFocus) {
  Start(DISPLAY_DEMO_PATH, {});
  ASSERT_TRUE(Eventually([&] { return Output().find("display 1") != std::string::npos; })) << Output();
  const std::string first = DesktopWindowOf("Display check"), second = DesktopWindowOf("Second check");
  ASSERT_FALSE(first.empty() || second.empty()) << Output();
  auto count = [&](const std::string& line) {
    const std::string out = Output();
    int n = 0;
    for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) n++;
    return n;
  };

  Shell("xdotool windowmove " + first + " 150 300");
  EXPECT_TRUE(Eventually([&] { return count("moved Display check 150 300\n") == 1; })) << Output();
  RECT moved = Geometry(first);
  EXPECT_EQ(moved.left, 150);
  EXPECT_EQ(moved.top, 300);

  const int activeFirst = count("active Display check\n");
  Shell("xdotool windowfocus --sync " + second);
  EXPECT_TRUE(Eventually([&] { return count("active Second check\n") == 1 && count("focus Second check\n") == 1; }))
      << Output();
  Shell("xdotool windowfocus --sync " + first);
  EXPECT_TRUE(Eventually([&] { return count("active Display check\n") == activeFirst + 1; })) << Output();
  EXPECT_GE(count("focus Display check\n"), 2) << Output();
}

// The data source's scanning window through the TWAIN host: a person clicks
// Scan and the page arrives.
TEST_F(DesktopTest, APersonScansThroughTheScanWindow) {
  const std::string out = RootDir() + "/page.bmp";
  StartScanWindow(out);
  std::string window = DesktopWindowOf("Scan Control Window");
  ASSERT_FALSE(window.empty()) << "the scanning window did not come up: " << Output();
  POINT title{};
  ASSERT_TRUE(Eventually([&] { return TitleOrigin(Capture(window), &title); })) << "no window on the screen";
  // The Scan button, where the window's layout puts it below its title bar.
  Shell("xdotool mousemove --window " + window + " " + std::to_string(title.x + 287) + " " +
        std::to_string(title.y + 410) + " click 1");
  int status = -1;
  ASSERT_TRUE(Eventually([&] { return Exited(&status); })) << "the scan did not end: " << Output();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Output();
  EXPECT_NE(Output().find("ImageWidth: 600"), std::string::npos) << Output();
  std::ifstream bmp(out, std::ios::binary);
  char magic[2] = {};
  bmp.read(magic, 2);
  EXPECT_TRUE(magic[0] == 'B' && magic[1] == 'M') << "no image in " << out;
}

// The window's frame fills its desktop window exactly: the light outer edge
// at the left, the dark one at the right and at the bottom.
bool FrameFits(const Image& img) {
  if (img.width < 8 || img.height < 8) return false;
  const int w = img.width, h = img.height;
  return img.At(w - 1, h / 2) == 0 && img.At(w / 2, h - 1) == 0 && img.At(0, h / 2) != 0 && img.At(1, h / 2) != 0 &&
         img.At(w - 2, h / 2) != img.At(w - 3, h / 2);
}

// The scanning window and the dialog it opens are desktop windows of their
// own: each found by its title, each as large as its frame, the dialog kept
// above the scanning window (its transient) and shown above it.
TEST_F(DesktopTest, TheScanWindowAndItsEnhancementDialogAreWindowsOfTheirOwn) {
  const std::string out = RootDir() + "/page.bmp";
  StartScanWindow(out);
  std::string scan = DesktopWindowOf("Scan Control Window");
  ASSERT_FALSE(scan.empty()) << "the scanning window is no desktop window: " << Output();
  // Its hidden owner, off the layer's screen, is never a desktop window:
  // a window manager would bring it into view and list it.
  EXPECT_EQ(VisibleWindowOf("Solvi 610 USB", true), "") << "the hidden owner is on the desktop";
  POINT t{};
  Image img;
  ASSERT_TRUE(Drawn(scan, &img, &t));
  EXPECT_LT(t.x, 8) << "the desktop window holds more than the scanning window";
  EXPECT_LT(t.y, 8);
  EXPECT_TRUE(FrameFits(img)) << img.width << "x" << img.height;
  // The Image Quality tab, then its Advanced button.
  auto click = [&](POINT at) {
    Shell("xdotool mousemove --window " + scan + " " + std::to_string(t.x + at.x) + " " + std::to_string(t.y + at.y) +
          " click 1");
  };
  click(POINT{369, 38});
  poll(nullptr, 0, 500);
  std::string enh;
  ASSERT_TRUE(Eventually(
      [&] {
        click(POINT{450, 364});
        return !(enh = VisibleWindowOf("Enhancement")).empty();
      },
      20))
      << "the Enhancement dialog did not open";
  ASSERT_NE(enh, scan);
  Image dialog;
  EXPECT_TRUE(Eventually([&] { return FrameFits(dialog = Capture(enh)); })) << dialog.width << "x" << dialog.height;
  char transient[32];
  snprintf(transient, sizeof transient, "0x%lx", std::stoul(scan));
  EXPECT_NE(Shell("xprop -id " + enh + " WM_TRANSIENT_FOR").find(transient), std::string::npos)
      << "the dialog is not kept above its owner";
  // Where the two overlap the desktop shows the dialog's active title bar.
  RECT s = Geometry(scan), e = Geometry(enh);
  RECT both{};
  ASSERT_TRUE(IntersectRect(&both, &s, &e)) << "the dialog does not lie over its owner";
  POINT dt{};
  ASSERT_TRUE(TitleOrigin(Capture(enh), &dt));
  const int x = e.left + dt.x + 40, y = e.top + dt.y + 2;
  ASSERT_TRUE(x < both.right && y < both.bottom && x >= both.left && y >= both.top);
  EXPECT_TRUE(Eventually([&] { return CaptureScreen().At(x, y) == 0x000080u; })) << "the dialog is not above";
}

// A TWAIN application of the desktop and the installed source, with no
// variable of the layer's: every enable with the window shows a live
// desktop window, which disabling hides and closing takes away; the
// person scans, closes the window by its close box, scans again after the
// application closed and reopened the source; SIGTERM ends the process.
TEST_F(DesktopTest, TheInstalledSourceShowsItsWindowAtEveryEnable) {
  const std::string stage = RootDir() + "/stage";
  RunResult install =
      RunCommand("DESTDIR='" + stage +
                 "' '" CMAKE_COMMAND "' --install '" BUILD_DIR "' --component twain --prefix /usr/local 2>&1");
  ASSERT_EQ(install.status, 0) << install.out;
  StartWith(WINDOW_CLIENT_PATH, {TWAINDSM_PATH, "scan", "scan", "scan", "reopen", "scan", "wait"},
            {"HOME=" + RootDir() + "/home", "TWAINDSM_SEARCH_ROOT=" + stage + "/usr/local/lib/twain"});
  const std::string title = "Scan Control Window";
  auto said = [&](const std::string& line) {
    return Eventually([&] { return Output().find(line + "\n") != std::string::npos; });
  };
  auto shown = [&](int round) {
    Go();
    EXPECT_TRUE(said("enabled " + std::to_string(round))) << Output();
    std::string w = DesktopWindowOf(title);
    POINT t{};
    EXPECT_TRUE(!w.empty() && Eventually([&] { return TitleOrigin(Capture(w), &t); }))
        << "enable " << round << " shows no window: " << Output();
    return std::make_pair(w, t);
  };
  auto scanned = [&](int round) {
    auto [w, t] = shown(round);
    if (w.empty()) return;
    Shell("xdotool mousemove --window " + w + " " + std::to_string(t.x + 287) + " " + std::to_string(t.y + 410) +
          " click 1");
    EXPECT_TRUE(said("image " + std::to_string(round) + " 600x600"))
        << "no image at enable " << round << ": " << Output();
    EXPECT_TRUE(said("disabled " + std::to_string(round))) << Output();
    EXPECT_TRUE(Eventually([&] { return VisibleWindowOf(title).empty(); })) << "the window stays after the disable";
  };
  scanned(1);
  {
    // The window's own close box, at the right end of its title bar.
    auto [w, t] = shown(2);
    ASSERT_FALSE(w.empty());
    Image img = Capture(w);
    int x = img.width - 1;
    while (x > 0 && img.At(x, t.y + 6) != 0x000080u) x--;
    while (x > 0 && img.At(x, t.y + 6) == 0x000080u) x--;
    Shell("xdotool mousemove --window " + w + " " + std::to_string(x - 6) + " " + std::to_string(t.y + 6) + " click 1");
    EXPECT_TRUE(said("close requested 2")) << Output();
    EXPECT_TRUE(said("disabled 2")) << Output();
  }
  scanned(3);
  ASSERT_TRUE(said("closed")) << Output();
  EXPECT_TRUE(Eventually([&] { return VisibleWindowOf(title, true).empty(); })) << "the window stays after the close";
  scanned(4);
  shown(5);
  ASSERT_FALSE(HasFailure()) << Output();
  kill(program_, SIGTERM);
  int status = -1;
  ASSERT_TRUE(Eventually([&] { return Exited(&status); })) << "SIGTERM did not end the process";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

int Dark(const Image& img, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) n += (img.At(x, y) & 0xFF) < 0x40 && ((img.At(x, y) >> 8) & 0xFF) < 0x40;
  return n;
}

// The remote panel on the simulated machine: a person ticks a setting,
// applies it, changes the tab, closes the window; the next start shows the
// setting the machine kept.
TEST_F(DesktopTest, APersonChangesAPanelSettingAndATab) {
  const std::string panel = REMOTEPANEL_PATH, mkroot = MKROOT_PATH;
  const std::string machine = RootDir() + "/machine";
  ASSERT_EQ(system(("'" + mkroot + "' '" + machine + "' >/dev/null").c_str()), 0);
  // Places in the panel, from its title bar: the "Auto journal" box, Apply
  // and the Advanced tab. The box (at 172 dialog units) and Apply (centred
  // at 210) follow the horizontal base unit of the dialogs' font, MS Sans
  // Serif 8; the tabs are as wide as their texts in it, each with 12 pixels
  // of padding and its 20-pixel icon and gap. The vertical base unit is 13.
  HDC measure = CreateCompatibleDC(nullptr);
  HFONT dialogFont = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  HGDIOBJ oldFont = SelectObject(measure, dialogFont);
  auto width = [&](const char* text) {
    SIZE size{};
    GetTextExtentPoint32A(measure, text, (int)strlen(text), &size);
    return (int)size.cx;
  };
  const int baseX = (width("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
  const int tabSettings = 12 + 26 + width("Settings"), tabAdvanced = 12 + 26 + width("Advanced");
  SelectObject(measure, oldFont);
  DeleteObject(dialogFont);
  DeleteDC(measure);
  const POINT box{15 + MulDiv(172, baseX, 4) + 6, 199}, apply{12 + MulDiv(210, baseX, 4), 328},
      advanced{25 + tabSettings + tabAdvanced / 2, 59};
  auto ticked = [&](const Image& i, POINT at) {
    return Dark(i, at.x + box.x - 3, at.y + box.y - 3, at.x + box.x + 4, at.y + box.y + 4);
  };
  auto click = [&](const std::string& w, POINT t, POINT at) {
    Shell("xdotool mousemove --window " + w + " " + std::to_string(t.x + at.x) + " " + std::to_string(t.y + at.y) +
          " click 1");
  };

  Start(panel, {}, machine);
  std::string window = DesktopWindowOf("Remote Control Panel");
  ASSERT_FALSE(window.empty()) << "the panel did not come up: " << Output();
  POINT t{};
  Image before;
  ASSERT_TRUE(Drawn(window, &before, &t));
  ASSERT_EQ(ticked(before, t), 0) << "the box starts ticked";
  click(window, t, box);
  EXPECT_TRUE(Eventually([&] { return ticked(Capture(window), t) > 5; })) << "the click did not tick the box";
  click(window, t, apply);
  click(window, t, advanced);
  // The Advanced page reads the machine first, then takes the settings
  // page's place: its left part (the paper size labels) changes.
  auto left = [&](const Image& i) {
    std::vector<DWORD> px;
    for (int y = t.y + 90; y < t.y + 150; y++)
      for (int x = t.x + 20; x < t.x + 260; x++) px.push_back(i.At(x, y));
    return px;
  };
  EXPECT_TRUE(Eventually([&] { return left(Capture(window)) != left(before); })) << "the Advanced page did not come";
  CloseOnDesktop(window);
  int status = -1;
  ASSERT_TRUE(Eventually([&] { return Exited(&status); })) << "the panel did not end";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  Start(panel, {}, machine);
  window = DesktopWindowOf("Remote Control Panel");
  ASSERT_FALSE(window.empty());
  Image again;
  EXPECT_TRUE(Eventually([&] {
    again = Capture(window);
    return TitleOrigin(again, &t) && ticked(again, t) > 5;
  })) << "the machine did not keep the setting";
  CloseOnDesktop(window);
  ASSERT_TRUE(Eventually([&] { return Exited(&status); }));
}

// A message box raised before any window, on the desktop: it shows and waits
// for the person (nothing answers it meanwhile); Enter gives its default
// button. The pointer is away from every window, so the keys reach the box
// only through the keyboard focus the layer gives it.
TEST_F(DesktopTest, AMessageBoxWaitsForThePersonAndEnterAnswersIt) {
  Start(DISPLAY_DEMO_PATH, {"box"});
  std::string box = DesktopWindowOf("Demo box");
  ASSERT_FALSE(box.empty()) << "the box did not come up: " << Output();
  POINT t{};
  ASSERT_TRUE(Eventually([&] { return TitleOrigin(Capture(box), &t); })) << "the box is not drawn";
  EXPECT_EQ(Output().find("answer"), std::string::npos) << "the box answered itself: " << Output();
  Shell("xdotool mousemove 1270 1020");
  Shell("xdotool key Return");
  int status = -1;
  ASSERT_TRUE(Eventually([&] { return Exited(&status); })) << "Enter did not answer the box: " << Output();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_NE(Output().find("answer 7\n"), std::string::npos) << "not the default button (No): " << Output();
}

// With no window manager the layer gives the keyboard to the window it
// activates: the dialog the button opens takes Enter, and after it closed
// the keys go to the window's edit, the pointer away from every window.
TEST_F(DesktopTest, KeysReachTheWindowAfterADialogClosesWithoutAWindowManager) {
  Start(DISPLAY_DEMO_PATH, {"dialog"});
  ASSERT_TRUE(Eventually([&] { return Output().find("display 1") != std::string::npos; })) << Output();
  RECT button{};
  ASSERT_TRUE(Rect("button", &button)) << Output();
  std::string window = DesktopWindowOf("Display check");
  ASSERT_FALSE(window.empty());
  // The person clicks once the window shows, active: the second window,
  // shown without activation, does not take the activation from it.
  Image shown;
  POINT title{};
  ASSERT_TRUE(Drawn(window, &shown, &title)) << "the window is not drawn active: " << Output();
  Shell("xdotool mousemove " + std::to_string((button.left + button.right) / 2) + " " +
        std::to_string((button.top + button.bottom) / 2) + " click 1");
  ASSERT_FALSE(DesktopWindowOf("Demo dialog").empty()) << "the dialog did not open: " << Output();
  Shell("xdotool mousemove 1270 1020");
  Shell("xdotool key Return");
  ASSERT_TRUE(Eventually([&] { return Output().find("dialog 1\n") != std::string::npos; }))
      << "Enter did not reach the dialog: " << Output();
  EXPECT_TRUE(Eventually([&] { return VisibleWindowOf("Demo dialog").empty(); }));
  Shell("xdotool type --delay 20 abc");
  EXPECT_TRUE(Eventually([&] { return Output().find("text abc\n") != std::string::npos; })) << Output();
  // Until it closes the window stayed the active one.
  EXPECT_EQ(Output().find("active Second check"), std::string::npos) << Output();
  CloseOnDesktop(window);
  int status = -1;
  ASSERT_TRUE(Eventually([&] { return Exited(&status); })) << "the program did not end";
  EXPECT_NE(Output().find("edit=abc pressed=0"), std::string::npos) << "the keys went nowhere: " << Output();
}

// A window manager on the virtual X server, for what only a desktop with
// one does (iconify and restore); skipped where none is installed.
class ManagedDesktopTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    if (IsSkipped()) return;
    if (!OnPath("openbox")) GTEST_SKIP() << "openbox is not installed: no window manager to iconify with";
    const char* args[] = {"openbox", "--sm-disable", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ASSERT_EQ(posix_spawnp(&manager_, "openbox", &actions, nullptr, const_cast<char**>(args), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_TRUE(Eventually([&] {
      return Shell("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") != std::string::npos;
    })) << "the window manager did not start";
  }
  void TearDown() override {
    if (program_ > 0) {
      kill(program_, SIGKILL);
      waitpid(program_, nullptr, 0);
      program_ = 0;
    }
    if (manager_ > 0) {
      kill(manager_, SIGTERM);
      waitpid(manager_, nullptr, 0);
    }
    DesktopTest::TearDown();
  }
  pid_t manager_ = 0;
};

// The panel's own minimise box iconifies it on the desktop (a window the
// desktop can list and restore, not one withdrawn from it); restored from
// the desktop, the panel is drawn again and answers.
TEST_F(ManagedDesktopTest, ThePanelMinimisedByItsBoxComesBackFromTheDesktopDrawn) {
  const std::string machine = RootDir() + "/machine";
  ASSERT_EQ(system(("'" MKROOT_PATH "' '" + machine + "' >/dev/null").c_str()), 0);
  Start(REMOTEPANEL_PATH, {}, machine);
  const std::string title = "Remote Control Panel";
  std::string window = DesktopWindowOf(title);
  ASSERT_FALSE(window.empty()) << "the panel did not come up: " << Output();
  POINT t{};
  Image before;
  ASSERT_TRUE(Drawn(window, &before, &t));
  // The minimise box: left of the greyed maximise box, left of the close box,
  // at the caption's right end (boxes as wide as the caption is high, less 2).
  const int cy = GetSystemMetrics(SM_CYCAPTION), bw = cy - 2;
  const int right = before.width - t.x - 2;  // the close box's right edge
  const POINT box{right - bw - 2 - bw - bw / 2, t.y + cy / 2};
  Shell("xdotool mousemove --window " + window + " " + std::to_string(box.x) + " " + std::to_string(box.y) +
        " click 1");
  ASSERT_TRUE(Eventually([&] { return VisibleWindowOf(title).empty(); })) << "the minimise box did not minimise";
  EXPECT_EQ(VisibleWindowOf(title, true), window) << "the panel left the desktop";
  EXPECT_NE(Shell("xprop -id " + window + " WM_STATE").find("Iconic"), std::string::npos)
      << "the panel is not iconified: " << Shell("xprop -id " + window + " WM_STATE");
  // The desktop restores it, as its taskbar does.
  Shell("xdotool windowactivate " + window);
  ASSERT_FALSE(DesktopWindowOf(title).empty()) << "the desktop could not restore the panel";
  Image after;
  EXPECT_TRUE(Eventually([&] {
    after = Capture(window);
    POINT again{};
    return TitleOrigin(after, &again) &&
           after.At(after.width / 2, after.height / 2) == before.At(before.width / 2, before.height / 2);
  })) << "the restored panel is not drawn";
  CloseOnDesktop(window);
  int status = -1;
  ASSERT_TRUE(Eventually([&] { return Exited(&status); })) << "the restored panel does not answer";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Every program with windows takes --display: the panel shows its window on
// the desktop with it, and so does setup (here on a machine without its
// package in C:\, where it ends after its box, which waits for the person
// on the desktop and takes Enter).
TEST_F(DesktopTest, ThePanelAndSetupTakeTheDisplayOption) {
  const std::string machine = RootDir() + "/machine";
  ASSERT_EQ(system(("'" MKROOT_PATH "' '" + machine + "' >/dev/null").c_str()), 0);
  StartWith(REMOTEPANEL_PATH, {"--display"}, {"WINHOST_ROOT=" + machine});
  std::string window = DesktopWindowOf("Remote Control Panel");
  ASSERT_FALSE(window.empty()) << "remotepanel --display showed no window: " << Output();
  CloseOnDesktop(window);
  int status = -1;
  ASSERT_TRUE(Eventually([&] { return Exited(&status); }));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  StartWith(SETUP_PATH, {"--display"}, {"WINHOST_ROOT=" + machine});
  std::string box = DesktopWindowOf("Corvid.Dll");
  ASSERT_FALSE(box.empty()) << "setup --display showed no box";
  EXPECT_FALSE(Exited(&status)) << "the box did not wait for the person";
  Shell("xdotool mousemove 1270 1020");
  Shell("xdotool key Return");
  ASSERT_TRUE(Eventually([&] { return Exited(&status); })) << "Enter did not answer setup's box";
  // It ends as it does without the option (a failed run), not refusing its
  // command line (2).
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

// The desktop may take a window away (a window manager's frame, a transient
// window) between the program's last news of it and a request that names
// it; the X server then refuses the request, which did nothing. The program
// goes on: requests about a window already destroyed and a focus given to
// a window that is not mapped do not end it, nor does such a refusal that
// comes in after the layer closed the desktop, at the program's end.
TEST_F(DesktopTest, ARequestAboutAWindowAlreadyGoneDoesNotEndTheProgram) {
  Start(DISPLAY_DEMO_PATH, {"stale"});
  int status = -1;
  ASSERT_TRUE(Eventually([&] { return Exited(&status); })) << Output();
  EXPECT_NE(Output().find("display 1"), std::string::npos) << Output();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Output();
  EXPECT_NE(Output().find("survived"), std::string::npos) << Output();
}

}  // namespace
