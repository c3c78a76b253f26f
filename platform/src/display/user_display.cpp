// The layer's windows on the Linux desktop: the back end
// (libwinhost_display.so, on SDL2) is loaded from the folder of this library
// only when a display is wanted, so that headless programs and tests never
// touch the desktop. It shows each visible top-level window as a desktop
// window of its own, on a thread of its own; what the desktop does to a
// window (a move, the focus) is queued here and done by the window's own
// thread the next time its loop looks at its queue.
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "display_backend.h"
#include "user/user_internal.h"

namespace wh::user {
namespace {

// kWanted: a display is wanted, and the back end starts when a window is
// first to be shown (a headless run that shows none never loads it).
// kMissing: a display was wanted but no desktop could be shown, so nobody
// sees the windows.
enum State { kUndecided, kOff, kWanted, kOn, kMissing };
std::atomic<int> g_state{kUndecided};
std::atomic<int> g_asked{-1};  // -1: the environment decides
bool g_tell = false;           // the display was asked for: its absence is worth a line

// Whether a display is wanted, and whether its absence is worth a line on
// stderr (it is when the user asked for it).
bool Wanted(bool* asked) {
  *asked = true;
  int a = g_asked.load();
  if (a >= 0) return a != 0;
  const char* v = getenv("WINHOST_DISPLAY");
  if (v && *v) return strcmp(v, "0") != 0;
  // An installed layer (a data source a desktop application loads) shows
  // its windows on the user's desktop; the build tree (tests, the project's
  // tools) stays headless unless asked.
  *asked = false;
  return InstalledLayer();
}

// Whether the environment names a desktop at all.
bool DesktopNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = getenv(name); value && *value) return true;
  return false;
}

// The back end lies beside this library, installed or in the build tree.
std::string BackendPath() {
  Dl_info info{};
  if (!dladdr((void*)&Wanted, &info) || !info.dli_fname) return "libwinhost_display.so";
  std::string self = info.dli_fname;
  size_t slash = self.rfind('/');
  return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + "libwinhost_display.so";
}

// The window's text as UTF-8 (the layer keeps window texts in the ANSI code
// page, Windows-1252: its upper half is taken as Latin-1).
void Utf8Title(const std::string& text, char* out, size_t size) {
  size_t n = 0;
  for (unsigned char c : text) {
    if (c < 0x80) {
      if (n + 1 >= size) break;
      out[n++] = (char)c;
    } else {
      if (n + 2 >= size) break;
      out[n++] = (char)(0xC0 | (c >> 6));
      out[n++] = (char)(0x80 | (c & 0x3F));
    }
  }
  out[n] = 0;
}

// A window the person can see: shown by the program and with a part on the
// layer's screen. One wholly off the screen (a hidden owner parked at
// -100, -100) is never put on the desktop, where a window manager would
// bring it into view.
bool ShownOnDesktop(const Window& w) {
  if (!(w.style & WS_VISIBLE) || w.foreign || w.destroying) return false;
  RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, both{};
  return IntersectRect(&both, &screen, &w.rect) != FALSE;
}

int Windows(WhDisplayWindow* out, int max) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  HWND active = GetActiveWindow();
  int n = 0;
  for (HWND h : TopLevel()) {
    auto w = Find(h);
    if (!w || w->foreign || w->destroying) continue;
    if (n < max) {
      WhDisplayWindow& d = out[n];
      d = WhDisplayWindow{};
      d.id = (uintptr_t)h;
      d.owner = (uintptr_t)w->owner;
      d.x = w->rect.left, d.y = w->rect.top;
      d.width = w->rect.right - w->rect.left, d.height = w->rect.bottom - w->rect.top;
      d.visible = ShownOnDesktop(*w) && !w->iconic;
      d.iconic = ShownOnDesktop(*w) && w->iconic;
      d.popup = (w->style & WS_CAPTION) != WS_CAPTION;
      d.active = h == active;
      Utf8Title(w->text, d.title, sizeof d.title);
    }
    n++;
  }
  return n;
}

int Pixels(uintptr_t id, uint32_t* out, int width, int height) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto w = Find((HWND)id);
  if (!w) return 0;
  // A window not painted yet shows the dialog colour.
  const uint32_t fill = wh::gdi::ToPixel(wh::gdi::SysColor(COLOR_BTNFACE));
  const auto& s = w->surface;
  for (int y = 0; y < height; y++) {
    uint32_t* row = out + (size_t)y * (size_t)width;
    int inside = s && y < s->height ? std::min(width, s->width) : 0;
    if (inside) memcpy(row, s->Row(y), (size_t)inside * sizeof(uint32_t));
    std::fill(row + inside, row + width, fill);
  }
  return 1;
}

int Caption(uintptr_t id, int x, int y) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto w = Find((HWND)id);
  if (!w) return 0;
  NcLayout l = Layout(*w);
  POINT p{x, y};
  for (const RECT& button : {l.sysIcon, l.closeBox, l.maxBox, l.minBox})
    if (PtInRect(&button, p)) return 0;
  return PtInRect(&l.caption, p);
}

// What the desktop did to a window, for the window's own thread.
struct Pending {
  bool move = false, focus = false, restore = false, minimize = false;
  POINT at{};
};
std::mutex g_pendingLock;
std::map<HWND, Pending> g_pending;

void Queue(HWND h, const std::function<void(Pending&)>& change) {
  {
    std::lock_guard<std::mutex> lock(g_pendingLock);
    change(g_pending[h]);
  }
  wh::WakeWaiters();
}

// Done on the thread that made the windows, as the desktop asked.
void ApplyPending() {
  std::map<HWND, Pending> mine;
  {
    std::lock_guard<std::mutex> lock(g_pendingLock);
    if (g_pending.empty()) return;
    const DWORD self = GetCurrentThreadId();
    for (auto it = g_pending.begin(); it != g_pending.end();) {
      auto w = Find(it->first);
      if (w && w->thread != self) {
        ++it;
        continue;
      }
      if (w) mine.insert(*it);
      it = g_pending.erase(it);
    }
  }
  for (auto& [h, p] : mine) {
    if (p.move) SetWindowPos(h, nullptr, p.at.x, p.at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A window kept disabled by its modal dialog takes no activation, and
    // neither does a captionless popup (an open drop-down list, a menu): the
    // desktop focuses it when it appears, but activating it would close it.
    const bool popup = (GetWindowLongA(h, GWL_STYLE) & WS_CAPTION) != WS_CAPTION;
    // The desktop restored or minimised the window (its taskbar, a click on
    // an icon): the window hears it as the window menu's command, as from
    // Windows' taskbar, and its default restores or minimises it.
    if (p.restore && IsIconic(h)) SendMessageA(h, WM_SYSCOMMAND, SC_RESTORE, 0);
    if (p.minimize && IsWindow(h) && !IsIconic(h) && IsWindowVisible(h)) SendMessageA(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    if (p.focus && !popup && IsWindowVisible(h) && IsWindowEnabled(h) && !IsIconic(h) && GetActiveWindow() != h)
      SetActiveWindow(h);
  }
}

const WhDisplayHost& Host() {
  static const WhDisplayHost host{
      .windows = Windows,
      .pixels = Pixels,
      .caption = Caption,
      .moved = [](uintptr_t id, int x,
                  int y) { Queue((HWND)id, [&](Pending& p) {
                             p.move = true, p.at = POINT{x, y};
                           }); },
      .focused = [](uintptr_t id) { Queue((HWND)id, [](Pending& p) { p.focus = true; }); },
      // A window kept disabled by its modal dialog is not closed under it.
      .close =
          [](uintptr_t id) {
            if (IsWindowEnabled((HWND)id)) PostMessageA((HWND)id, WM_SYSCOMMAND, SC_CLOSE, 0);
          },
      .restored = [](uintptr_t id) { Queue((HWND)id, [](Pending& p) { p.restore = true, p.minimize = false; }); },
      .minimized = [](uintptr_t id) { Queue((HWND)id, [](Pending& p) { p.minimize = true, p.restore = false; }); },
      .move = [](int x, int y) { WhInput_MoveTo(x, y); },
      .button = [](int button, int down) { down ? WhInput_ButtonDown(button) : WhInput_ButtonUp(button); },
      .key = [](unsigned vk, int down) { down ? WhInput_KeyDown(vk) : WhInput_KeyUp(vk); },
      .wheel = [](int delta) { WhInput_Wheel(delta); },
  };
  return host;
}

bool Open(bool tell) {
  std::string path = BackendPath();
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  char why[512] = "";
  if (!lib) {
    snprintf(why, sizeof why, "%s", dlerror());
  } else {
    auto open = reinterpret_cast<WhDisplayOpenFn>(dlsym(lib, "WhDisplayBackend_Open"));
    if (!open) snprintf(why, sizeof why, "%s has no display", path.c_str());
    if (open && open(&Host(), why, sizeof why)) return true;  // loaded for the life of the process
  }
  if (tell) fprintf(stderr, "winhost: no desktop to show the windows on (%s); the program runs without one\n", why);
  return false;
}

bool AnyShown() {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  for (HWND h : TopLevel())
    if (auto w = Find(h); w && ShownOnDesktop(*w)) return true;
  return false;
}

// Whether a display is wanted is decided once per process, the first time a
// loop looks at its queue (or a program asks); the back end is started when
// a window is first to be shown on it (`starting`), or when a program asks
// whether there is a desktop.
int Decide(bool starting) {
  int s = g_state.load();
  if (s != kUndecided && (s != kWanted || !starting)) return s;
  std::lock_guard<std::recursive_mutex> lock(Lock());
  s = g_state.load();
  if (s == kUndecided) {
    bool asked = false;
    s = Wanted(&asked) ? kWanted : kOff;
    g_tell = asked;
    g_state = s;
  }
  if (s != kWanted || !starting) return s;
  // Unasked (an installed layer) and with no desktop named, the run is
  // headless without loading the back end, whose libraries would only
  // complain of the missing desktop.
  s = (g_tell || DesktopNamed()) && Open(g_tell) ? kOn : kMissing;
  // A person's clicks and the program's timers run on the wall clock.
  if (s == kOn) WhClock_UseReal();
  g_state = s;
  return s;
}

// On once a window is shown (the back end started then).
bool On() {
  int s = Decide(false);
  if (s == kWanted && AnyShown()) s = Decide(true);
  return s == kOn;
}

}  // namespace

bool DisplayForWindow() { return Decide(true) == kOn; }

void DisplayPoll() {
  if (On()) ApplyPending();
}

bool DisplayWait(ULONGLONG ms, bool forever) {
  if (!On()) return false;
  ApplyPending();
  // With no window left nobody can act: the loop ends as a headless one does.
  if (!AnyShown()) return false;
  // The back end's thread wakes the layer's waiters; this short sleep bounds
  // how late this thread sees what another thread posted meanwhile.
  ULONGLONG wait = forever ? 10 : std::min<ULONGLONG>(ms, 10);
  timespec ts{0, (long)wait * 1000000L};
  nanosleep(&ts, nullptr);
  return true;
}

}  // namespace wh::user

using namespace wh::user;

extern "C" {

WH_EXPORT BOOL WINAPI WhDisplay_UseIfAsked(int* argc, char** argv) {
  bool option = false;
  if (argc && argv) {
    int out = 1;
    for (int i = 1; i < *argc; i++) {
      if (argv[i] && strcmp(argv[i], "--display") == 0)
        option = true;
      else
        argv[out++] = argv[i];
    }
    if (*argc > 0) {
      *argc = out;
      argv[out] = nullptr;
    }
  }
  if (option) g_asked = 1;
  bool asked = false;
  return Wanted(&asked) ? TRUE : FALSE;
}

WH_EXPORT void WINAPI WhDisplay_Ask(BOOL wanted) { g_asked = wanted ? 1 : 0; }

WH_EXPORT BOOL WINAPI WhDisplay_IsOn(void) { return On() ? TRUE : FALSE; }

// Whether the windows can be shown is known only by trying: the back end
// starts here when a display is wanted.
WH_EXPORT BOOL WINAPI WhDisplay_IsMissing(void) { return Decide(true) == kMissing ? TRUE : FALSE; }

}  // extern "C"
