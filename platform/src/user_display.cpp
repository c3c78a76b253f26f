// The screen on the Linux desktop: the back end (libwinhost_display.so, on
// SDL2) is loaded from the folder of this library only when a display is
// asked for, so that headless programs and tests never touch the desktop.
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "display_backend.h"
#include "user_internal.h"

namespace wh::user {
namespace {

enum State { kUndecided, kOff, kOn };
std::atomic<int> g_state{kUndecided};
std::atomic<int> g_asked{-1};  // -1: the environment decides
DWORD g_owner = 0;             // the thread that shows the screen
ULONGLONG g_lastPoll = 0;

WhDisplayWaitFn g_wait = nullptr;

bool AskedByEnvironment() {
  const char* v = getenv("WINHOST_DISPLAY");
  return v && *v && strcmp(v, "0") != 0;
}

ULONGLONG RealMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (ULONGLONG)ts.tv_sec * 1000 + (ULONGLONG)ts.tv_nsec / 1000000;
}

// The back end lies beside this library, installed or in the build tree.
std::string BackendPath() {
  Dl_info info{};
  if (!dladdr((void*)&AskedByEnvironment, &info) || !info.dli_fname) return "libwinhost_display.so";
  std::string self = info.dli_fname;
  size_t slash = self.rfind('/');
  return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + "libwinhost_display.so";
}

// The window a person means by closing the program: the topmost visible
// top-level window that takes input (a modal box while one is open, the main
// window otherwise).
HWND TopWindow() {
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
    auto w = Find(h);
    if (w && !w->foreign && IsWindowVisible(h) && IsWindowEnabled(h)) return h;
  }
  return nullptr;
}

const WhDisplayHost& Host() {
  static const WhDisplayHost host{
      GetSystemMetrics(SM_CXSCREEN),
      GetSystemMetrics(SM_CYSCREEN),
      [](uint32_t* pixels) {
        WhScreen_Compose(reinterpret_cast<DWORD*>(pixels), GetSystemMetrics(SM_CXSCREEN),
                         GetSystemMetrics(SM_CYSCREEN));
      },
      [](int x, int y) { WhInput_MoveTo(x, y); },
      [](int button, int down) { down ? WhInput_ButtonDown(button) : WhInput_ButtonUp(button); },
      [](unsigned vk, int down) { down ? WhInput_KeyDown(vk) : WhInput_KeyUp(vk); },
      [](char* title, int size) -> int {
        HWND top = TopWindow();
        if (title && size > 0) {
          *title = 0;
          if (top) GetWindowTextA(top, title, size);
        }
        return top != nullptr;
      },
      [] {
        if (HWND top = TopWindow()) PostMessageA(top, WM_SYSCOMMAND, SC_CLOSE, 0);
      },
      [](int delta) { WhInput_Wheel(delta); },
  };
  return host;
}

bool Open() {
  std::string path = BackendPath();
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    fprintf(stderr, "winhost: no display (%s); the program runs without one\n", dlerror());
    return false;
  }
  auto open = reinterpret_cast<WhDisplayOpenFn>(dlsym(lib, "WhDisplayBackend_Open"));
  auto wait = reinterpret_cast<WhDisplayWaitFn>(dlsym(lib, "WhDisplayBackend_Wait"));
  if (!open || !wait || !open(&Host())) return false;
  g_wait = wait;  // the back end stays loaded for the life of the process
  return true;
}

// Decides once per process, on the first thread that runs a loop.
bool On() {
  int s = g_state.load();
  if (s == kUndecided) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    s = g_state.load();
    if (s == kUndecided) {
      int asked = g_asked.load();
      bool wanted = asked < 0 ? AskedByEnvironment() : asked != 0;
      s = wanted && Open() ? kOn : kOff;
      if (s == kOn) {
        g_owner = GetCurrentThreadId();
        WhClock_UseReal();  // a person's clicks and the program's timers run on the wall clock
      }
      g_state = s;
    }
  }
  return s == kOn && GetCurrentThreadId() == g_owner;
}

}  // namespace

void DisplayPoll() {
  if (!On()) return;
  // A loop that polls its queue in a busy loop (a progress box) still shows
  // its changes and hears the person, about 60 times a second.
  ULONGLONG now = RealMs();
  if (now - g_lastPoll < 16) return;
  g_lastPoll = now;
  g_wait(0);
}

bool DisplayWait(ULONGLONG ms, bool forever) {
  if (!On()) return false;
  // Without a due timer the screen is still looked at now and then, for
  // changes made by other threads.
  DWORD wait = forever ? 100 : (DWORD)std::min<ULONGLONG>(ms, 100);
  g_lastPoll = RealMs();
  return g_wait(wait) != FALSE;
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
  int asked = g_asked.load();
  return (asked < 0 ? AskedByEnvironment() : asked != 0) ? TRUE : FALSE;
}

WH_EXPORT void WINAPI WhDisplay_Ask(BOOL wanted) { g_asked = wanted ? 1 : 0; }

WH_EXPORT BOOL WINAPI WhDisplay_IsOn(void) { return On() ? TRUE : FALSE; }

}  // extern "C"
