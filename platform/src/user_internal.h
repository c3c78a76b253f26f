// The window system's shared state: the class and window tables.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "internal.h"
#include "winhost/user.h"

namespace wh::user {

struct WindowClass {
  std::string name;  // as registered
  UINT style = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::vector<BYTE> extra;
  int wndExtra = 0;
  int windows = 0;
};

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;  // NULL for top-level windows
  HWND owner = nullptr;
  UINT_PTR id = 0;
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  std::string text;
  RECT rect{};    // window rectangle in the parent's client coordinates (screen for top-level)
  RECT client{};  // client rectangle in the same coordinates
  std::vector<BYTE> extra;
  std::vector<HWND> children;  // z-order, top first
  std::map<std::string, HANDLE> props;
  DWORD thread = 0;
  DWORD process = 0;  // another program's window when not ours
  bool foreign = false;
  bool destroying = false;
  bool iconic = false;
  bool zoomed = false;
  bool redraw = true;
};

std::recursive_mutex& Lock();
std::shared_ptr<Window> Find(HWND h);
// Top-level windows, z-order, top first.
std::vector<HWND>& TopLevel();
// Called by DestroyWindow: drops the window's timers and queued messages.
void ForgetWindowInQueue(HWND h);
void ResetQueue();

}  // namespace wh::user
