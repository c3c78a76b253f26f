// The desktop back end of the layer's display: each visible top-level window
// of the layer is a desktop window of its own (SDL2), at its place on the
// layer's screen, with its title and pixels; the desktop's mouse, keys,
// moves, focus and close requests go back into the layer. It runs on a
// thread of its own, so that every thread of the program that shows windows
// is served alike, whether or not it runs a loop at the time. libwinhost
// loads this module only when a display is asked for and hands it the few
// calls it needs (display_backend.h).
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../src/display/display_backend.h"
#include "winhost/user.h"

namespace {

// One desktop window for one layer window.
struct Shown {
  SDL_Window* window = nullptr;
  uintptr_t owner = 0;
  SDL_Rect at{};  // where the layer has the window
  bool visible = false;
  bool minimized = false;  // iconified on the desktop (asked for, or done by it)
  bool exposed = true;     // the desktop lost the window's pixels
  // Shown while another window was the active one: the keyboard the
  // desktop gives it for being shown goes back to that window.
  bool shownInactive = false;
  std::string title;
  std::vector<uint32_t> frame, shown;
};

struct Display {
  WhDisplayHost host{};
  std::map<uintptr_t, Shown> windows;
  uintptr_t active = 0;  // the layer's active window as last seen
  uintptr_t raised = 0;  // the active window the desktop last raised and gave the keyboard
  POINT mouse{-1, -1};
  int buttons = 0;  // held down, for the mouse capture
  std::thread thread;
  std::atomic<bool> stop{false};
};
Display g;

// Keys by what they mean on the person's keyboard, as the keys of a US
// keyboard that the layer's character translation knows.
UINT VirtualKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return (UINT)('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return (UINT)('0' + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (UINT)(k - SDLK_F1);
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (UINT)(k - SDLK_KP_1);
  switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
  }
}

int Button(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return WH_BUTTON_LEFT;
    case SDL_BUTTON_RIGHT: return WH_BUTTON_RIGHT;
    case SDL_BUTTON_MIDDLE: return WH_BUTTON_MIDDLE;
    default: return -1;
  }
}

Shown* ByDesktopId(Uint32 windowId, uintptr_t* id) {
  for (auto& [layer, shown] : g.windows)
    if (shown.window && SDL_GetWindowID(shown.window) == windowId) {
      if (id) *id = layer;
      return &shown;
    }
  return nullptr;
}

// A point of a desktop window on the layer's screen.
void MoveMouse(Uint32 windowId, int x, int y) {
  Shown* s = ByDesktopId(windowId, nullptr);
  if (!s) return;
  POINT p{s->at.x + x, s->at.y + y};
  if (g.mouse.x == p.x && g.mouse.y == p.y) return;
  g.mouse = p;
  g.host.move(p.x, p.y);
}

// Between the moment the back end last heard of a window and the moment it
// sends a request about it, a window manager may unmap the window's frame
// (iconify it) or the window may already be gone (a frame or a transient
// window destroyed by the desktop). The X server then refuses: BadMatch for
// the keyboard focus, BadWindow for any request that names the window; and
// Xlib's default answer to any error is to end the program. A request on a
// window that is no longer there does nothing, and nothing is lost (the
// focus stays where it was; the next activation gives it again), so those
// two refusals are passed over; every other error goes on to the handler
// that was there before.
struct XErrorReport {  // Xlib's error event, as its protocol lays it out
  int type;
  void* display;
  unsigned long resource;
  unsigned long serial;
  unsigned char error_code, request_code, minor_code;
};
using XErrorHandlerFn = int (*)(void*, XErrorReport*);
XErrorHandlerFn g_previous_x_handler = nullptr;

int PassOverStaleWindowErrors(void* display, XErrorReport* error) {
  constexpr unsigned char kBadWindow = 3, kBadMatch = 8, kSetInputFocus = 42;
  if (error->error_code == kBadWindow) return 0;
  if (error->error_code == kBadMatch && error->request_code == kSetInputFocus) return 0;
  return g_previous_x_handler ? g_previous_x_handler(display, error) : 0;
}

// Installed before SDL starts its X11 driver: SDL keeps the handler it finds
// as the one to answer after its own (which puts the screen's mode back
// first), and puts that one back before it closes its connection at its
// end, when the last errors of the connection still come in; both times it
// is this one.
void TrapStaleWindowErrors() {
  // Kept loaded: the handler stays while SDL loads and unloads the library.
  static void* const x11 = dlopen("libX11.so.6", RTLD_NOW);
  if (!x11) return;
  using SetHandlerFn = XErrorHandlerFn (*)(XErrorHandlerFn);
  if (auto set = reinterpret_cast<SetHandlerFn>(dlsym(x11, "XSetErrorHandler"))) {
    XErrorHandlerFn before = set(PassOverStaleWindowErrors);
    if (before != PassOverStaleWindowErrors) g_previous_x_handler = before;
  }
}

// Gives the window the keyboard if the desktop shows it now: not while it is
// hidden or iconified as far as SDL last heard. Whether it did.
bool GiveKeyboard(SDL_Window* window) {
  if (SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) return false;
  return SDL_SetWindowInputFocus(window) == 0;
}

void Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT: {
      uintptr_t id = 0;
      Shown* s = ByDesktopId(e.window.windowID, &id);
      if (!s) break;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: s->exposed = true; break;
        // The desktop iconified the window (its taskbar, a key of the window
        // manager's) or brought it back: the layer's window follows.
        case SDL_WINDOWEVENT_MINIMIZED:
          if (!s->minimized) s->minimized = true, g.host.minimized(id);
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          s->exposed = true;
          if (s->minimized) s->minimized = false, g.host.restored(id);
          break;
        case SDL_WINDOWEVENT_MOVED:
          if (e.window.data1 != s->at.x || e.window.data2 != s->at.y) g.host.moved(id, e.window.data1, e.window.data2);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          // A window shown without being activated gets the keyboard from
          // the desktop all the same (on a bare X server SDL gives it to
          // every window it shows; a window manager may focus a new
          // window): it stays inactive, and the keyboard goes back to the
          // active window, as a window shown without activation on Windows.
          if (s->shownInactive) {
            s->shownInactive = false;
            auto active = g.windows.find(g.active);
            if (id != g.active && active != g.windows.end() && active->second.visible && !active->second.minimized) {
              GiveKeyboard(active->second.window);
              break;
            }
          }
          // Told even when it is the active window as last seen: that may
          // be stale (the desktop focused another window and this one
          // again before the next look at the layer's windows); the layer
          // activates only a window that is not active already.
          g.host.focused(id);
          break;
        case SDL_WINDOWEVENT_CLOSE: g.host.close(id); break;
        default: break;
      }
      break;
    }
    case SDL_MOUSEMOTION: MoveMouse(e.motion.windowID, e.motion.x, e.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int b = Button(e.button.button);
      if (b < 0) break;
      uintptr_t id = 0;
      Shown* s = ByDesktopId(e.button.windowID, &id);
      // Without a window manager an iconified window stays where it was: a
      // press on it restores it, as a click on a minimised window's button does.
      if (s && s->minimized) {
        if (e.type == SDL_MOUSEBUTTONDOWN) s->minimized = false, s->exposed = true, g.host.restored(id);
        break;
      }
      // Without a window manager nobody gives a window the keyboard when it
      // is clicked: the press does, so that the keys go on to the layer.
      if (s && e.type == SDL_MOUSEBUTTONDOWN) s->shownInactive = false;
      if (s && e.type == SDL_MOUSEBUTTONDOWN && !SDL_GetKeyboardFocus()) GiveKeyboard(s->window);
      MoveMouse(e.button.windowID, e.button.x, e.button.y);
      // While a button is held the window that took the press hears the
      // mouse outside it too (a scroll bar's thumb, a selection drag).
      g.buttons += e.type == SDL_MOUSEBUTTONDOWN ? 1 : -1;
      g.buttons = std::max(g.buttons, 0);
      SDL_CaptureMouse(g.buttons > 0 ? SDL_TRUE : SDL_FALSE);
      g.host.button(b, e.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_MOUSEWHEEL: {
      int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (notches) g.host.wheel(notches * WHEEL_DELTA);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Keys go to the layer's focus, whichever desktop window has it.
      if (UINT vk = VirtualKey(e.key.keysym.sym)) g.host.key(vk, e.type == SDL_KEYDOWN);
      break;
    default: break;
  }
}

// The desktop drags a window by its caption, as its own title bar.
SDL_HitTestResult HitTest(SDL_Window* window, const SDL_Point* at, void* data) {
  (void)window;
  return g.host.caption((uintptr_t)data, at->x, at->y) ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
}

void Present(uintptr_t id, Shown& s) {
  const size_t size = (size_t)s.at.w * (size_t)s.at.h;
  if (s.frame.size() != size) s.frame.assign(size, 0), s.exposed = true;
  if (!g.host.pixels(id, s.frame.data(), s.at.w, s.at.h)) return;
  if (!s.exposed && s.frame == s.shown) return;
  // The window's own surface, in whatever format the desktop has: no
  // renderer and no GL, so nothing but the desktop's protocol is needed.
  SDL_Surface* surface = SDL_GetWindowSurface(s.window);
  if (!surface) return;
  int w = std::min(s.at.w, surface->w), h = std::min(s.at.h, surface->h);
  if (SDL_LockSurface(surface) == 0) {
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, s.frame.data(), s.at.w * (int)sizeof(uint32_t),
                      surface->format->format, surface->pixels, surface->pitch);
    SDL_UnlockSurface(surface);
  }
  if (SDL_UpdateWindowSurface(s.window) != 0) return;  // tried again at the next look
  s.shown = s.frame;
  s.exposed = false;
}

void Create(uintptr_t id, Shown& s, const WhDisplayWindow& w) {
  // Borderless: the layer draws the window's own frame and caption, and the
  // hit test below lets the desktop move it by that caption. A captionless
  // popup (a menu, a drop-down list) is placed by the program and never
  // managed by the desktop.
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | (w.popup ? SDL_WINDOW_POPUP_MENU : 0);
  s.window = SDL_CreateWindow(w.title, w.x, w.y, w.width, w.height, flags);
  if (!s.window) return;
  s.title = w.title;
  if (!w.popup) SDL_SetWindowHitTest(s.window, HitTest, (void*)id);
  // An owned window stays above its owner on the desktop.
  auto owner = g.windows.find(w.owner);
  if (owner != g.windows.end() && owner->second.window) SDL_SetWindowModalFor(s.window, owner->second.window);
  s.owner = w.owner;
}

// Brings the desktop windows in line with the layer's windows.
void Sync() {
  std::vector<WhDisplayWindow> list(64);
  int n = g.host.windows(list.data(), (int)list.size());
  if (n > (int)list.size()) {
    list.resize((size_t)n + 16);
    n = std::min(g.host.windows(list.data(), (int)list.size()), (int)list.size());
  }
  list.resize((size_t)std::max(n, 0));
  // Gone from the layer: gone from the desktop.
  for (auto it = g.windows.begin(); it != g.windows.end();) {
    bool kept = std::any_of(list.begin(), list.end(), [&](const WhDisplayWindow& w) { return w.id == it->first; });
    if (!kept && it->second.window) SDL_DestroyWindow(it->second.window);
    it = kept ? std::next(it) : g.windows.erase(it);
  }
  uintptr_t active = 0;
  for (const WhDisplayWindow& w : list)
    if (w.active) active = w.id;
  // Bottom first, so that a window made now lies above those below it.
  for (auto w = list.rbegin(); w != list.rend(); ++w) {
    // An iconic window stays on the desktop, iconified there.
    bool visible = (w->visible || w->iconic) && w->width > 0 && w->height > 0;
    auto found = g.windows.find(w->id);
    if (found == g.windows.end() && !visible) continue;
    Shown& s = g.windows[w->id];
    if (!s.window) {
      Create(w->id, s, *w);
      if (!s.window) continue;
    } else {
      if (w->x != s.at.x || w->y != s.at.y) {
        int x, y;
        SDL_GetWindowPosition(s.window, &x, &y);
        if (x != w->x || y != w->y) SDL_SetWindowPosition(s.window, w->x, w->y);
      }
      if (w->width != s.at.w || w->height != s.at.h) SDL_SetWindowSize(s.window, w->width, w->height);
      if (s.title != w->title) SDL_SetWindowTitle(s.window, w->title), s.title = w->title;
    }
    s.at = SDL_Rect{w->x, w->y, w->width, w->height};
    if (visible != s.visible) {
      visible ? SDL_ShowWindow(s.window) : SDL_HideWindow(s.window);
      s.shownInactive = visible && w->id != active;
      s.visible = visible;
      s.exposed = visible;
      if (!visible) s.minimized = false;
    }
    if (visible && w->iconic && !s.minimized) {
      SDL_MinimizeWindow(s.window);
      s.minimized = true;
    } else if (visible && !w->iconic && s.minimized) {
      // The program restored it itself.
      SDL_RestoreWindow(s.window);
      s.minimized = false;
      s.exposed = true;
    }
    if (visible) Present(w->id, s);
  }
  // The layer activated another window (a dialog that opened, the owner
  // when it closed): the desktop raises it and gives it the focus.
  // The keyboard goes with it: on a bare X server no window manager gives
  // it, and after a dialog went nobody would have it. A window activated
  // before it is shown (a dialog focuses its control while still hidden)
  // gets both once it is on the desktop.
  g.active = active;
  if (!active) g.raised = 0;
  if (active && active != g.raised) {
    auto it = g.windows.find(active);
    if (it != g.windows.end() && it->second.visible && !it->second.minimized) {
      SDL_RaiseWindow(it->second.window);
      if (GiveKeyboard(it->second.window)) g.raised = active;
    }
  }
}

void Quit() {
  for (auto& [id, s] : g.windows)
    if (s.window) SDL_DestroyWindow(s.window);
  g.windows.clear();
  SDL_Quit();
}

// Only a real desktop will do: SDL's offscreen and dummy drivers would take
// the windows where nobody sees them, and the program would wait for a
// person forever.
bool Start(std::string* why) {
  // The program's signals stay the program's (SIGTERM ends it).
  SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  std::string reasons;
  for (const char* driver : {"x11", "wayland"}) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
    if (std::strcmp(driver, "x11") == 0) TrapStaleWindowErrors();
    if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
    reasons += (reasons.empty() ? "" : "; ") + std::string(driver) + ": " + SDL_GetError();
    SDL_Quit();
  }
  *why = reasons;
  return false;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void WhDisplayBackend_Close(void) {
  if (!g.thread.joinable()) return;
  g.stop = true;
  g.thread.join();
}

__attribute__((visibility("default"))) int WhDisplayBackend_Open(const WhDisplayHost* host, char* why, int size) {
  if (!host || g.thread.joinable()) return 0;
  g.host = *host;
  std::mutex m;
  std::condition_variable cv;
  int result = -1;
  std::string reason;
  // SDL is used from this one thread alone, for the life of the display.
  g.thread = std::thread([&] {
    bool ok = Start(&reason);
    {
      std::lock_guard<std::mutex> lock(m);
      result = ok ? 1 : 0;
    }
    cv.notify_all();
    if (!ok) return;
    while (!g.stop) {
      Sync();
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, 16)) {
        Handle(e);
        while (SDL_PollEvent(&e)) Handle(e);
      }
    }
    Quit();
  });
  std::unique_lock<std::mutex> lock(m);
  cv.wait(lock, [&] { return result >= 0; });
  if (!result) {
    lock.unlock();
    g.thread.join();
    if (why && size > 0) snprintf(why, (size_t)size, "%s", reason.c_str());
    return 0;
  }
  // The windows go before the program's own objects do.
  atexit(WhDisplayBackend_Close);
  return 1;
}

}  // extern "C"
