// The desktop back end of the layer's display: one SDL2 window shows the
// composed screen 1:1 and feeds the desktop's mouse and keyboard into the
// layer's input. libwinhost loads this module only when a display is asked
// for and hands it the few calls it needs (display_backend.h).
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../src/display_backend.h"
#include "winhost/user.h"

namespace {

struct Display {
  WhDisplayHost host{};
  SDL_Window* window = nullptr;
  int width = 0, height = 0;
  std::vector<uint32_t> frame, shown;
  std::string title;
  bool closed = false;  // the person closed the desktop window
  bool exposed = true;  // the desktop lost the window's pixels
  POINT mouse{-1, -1};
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

void MoveMouse(int x, int y) {
  if (g.mouse.x == x && g.mouse.y == y) return;
  g.mouse = POINT{x, y};
  g.host.move(x, y);
}

void Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      g.closed = true;
      g.host.close();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) g.exposed = true;
      break;
    case SDL_MOUSEMOTION: MoveMouse(e.motion.x, e.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int b = Button(e.button.button);
      if (b < 0) break;
      MoveMouse(e.button.x, e.button.y);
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
      if (UINT vk = VirtualKey(e.key.keysym.sym)) {
        g.host.key(vk, e.type == SDL_KEYDOWN);
      }
      break;
    default: break;
  }
}

void Present() {
  char text[256] = "";
  g.host.topWindow(text, sizeof text);
  if (!*text) strcpy(text, "winhost");
  if (g.title != text) {
    g.title = text;
    SDL_SetWindowTitle(g.window, text);
  }
  g.host.compose(g.frame.data());
  if (!g.exposed && g.frame == g.shown) return;
  // The window's own surface, in whatever format the desktop has: no
  // renderer and no GL, so nothing but X11 is needed.
  SDL_Surface* surface = SDL_GetWindowSurface(g.window);
  if (!surface) return;
  int w = std::min(g.width, surface->w), h = std::min(g.height, surface->h);
  if (SDL_LockSurface(surface) == 0) {
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, g.frame.data(), g.width * (int)sizeof(uint32_t),
                      surface->format->format, surface->pixels, surface->pitch);
    SDL_UnlockSurface(surface);
  }
  if (SDL_UpdateWindowSurface(g.window) != 0) return;  // tried again at the next look
  g.shown = g.frame;
  g.exposed = false;
}

void Quit() {
  if (g.window) SDL_DestroyWindow(g.window);
  g.window = nullptr;
  SDL_Quit();
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int WhDisplayBackend_Open(const WhDisplayHost* host) {
  if (!host || host->width <= 0 || host->height <= 0) return 0;
  int width = host->width, height = host->height;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    fprintf(stderr, "winhost: no display (%s); the program runs without one\n", SDL_GetError());
    return 0;
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  g.window = SDL_CreateWindow("winhost", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, 0);
  if (!g.window || !SDL_GetWindowSurface(g.window)) {
    fprintf(stderr, "winhost: no display (%s); the program runs without one\n", SDL_GetError());
    Quit();
    return 0;
  }
  g.host = *host;
  g.width = width, g.height = height;
  g.frame.assign((size_t)width * (size_t)height, 0);
  atexit(Quit);
  Present();
  return 1;
}

__attribute__((visibility("default"))) int WhDisplayBackend_Wait(unsigned ms) {
  if (!g.window) return 0;
  Present();
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, (int)ms)) {
    Handle(e);
    while (SDL_PollEvent(&e)) Handle(e);
  }
  Present();
  return g.closed && !g.host.topWindow(nullptr, 0) ? 0 : 1;
}

}  // extern "C"
