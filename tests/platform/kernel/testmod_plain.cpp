// A test module without a DllMain: a class, a window and a timer of its own,
// left behind when it is unloaded.
#include "winhost/win32.h"

namespace {
LRESULT CALLBACK PlainProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(h, msg, wp, lp); }
void CALLBACK PlainTimer(HWND, UINT, UINT_PTR, DWORD) {}
}  // namespace

extern "C" WH_EXPORT HWND Plain_MakeObjects(void) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "PlainClass";
  RegisterClassA(&wc);
  HWND h = CreateWindowExA(0, "PlainClass", "plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 80, nullptr, nullptr,
                           nullptr, nullptr);
  SetTimer(h, 1, 100, PlainTimer);
  return h;
}
