// A small program for the display tests: a window with a button, an edit and
// a mark that turns red once the button was pressed, and a second window
// beside it. It prints where its controls are on the screen, where a window
// lands when it moves ("moved TITLE X Y"), which window the layer makes
// active ("active TITLE") and has the focus in, and at the end what the edit
// holds.
#include <cstdio>

#include "winhost/win32.h"

namespace {

constexpr int kButton = 1, kEdit = 2;
constexpr RECT kMark{250, 20, 350, 120};  // client coordinates
bool g_pressed = false;
HWND g_edit = nullptr;

void PrintScreenRect(const char* name, HWND window, RECT r) {
  POINT a{r.left, r.top};
  ClientToScreen(window, &a);
  printf("%s %d %d %d %d\n", name, (int)a.x, (int)a.y, (int)(r.right - r.left), (int)(r.bottom - r.top));
}

// What a desktop move or focus did to the layer's own windows.
bool Reported(HWND h, UINT m, WPARAM wp) {
  if (m != WM_MOVE && m != WM_ACTIVATE) return false;
  char title[64] = "";
  GetWindowTextA(h, title, sizeof title);
  if (m == WM_MOVE) {
    RECT r;
    GetWindowRect(h, &r);
    printf("moved %s %d %d\n", title, (int)r.left, (int)r.top);
    return true;
  }
  if (m == WM_ACTIVATE && LOWORD(wp) != WA_INACTIVE) {
    printf("active %s\n", title);
    return false;  // DefWindowProc gives the focus
  }
  return false;
}

LRESULT CALLBACK SecondProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (Reported(h, m, wp)) return 0;
  if (m == WM_SETFOCUS) printf("focus %s\n", "Second check");
  return DefWindowProcA(h, m, wp, lp);
}

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (Reported(h, m, wp)) return 0;
  switch (m) {
    case WM_SETFOCUS: printf("focus %s\n", "Display check"); break;
    case WM_COMMAND:
      if (LOWORD(wp) == kButton && HIWORD(wp) == BN_CLICKED) {
        g_pressed = true;
        InvalidateRect(h, &kMark, FALSE);
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      HBRUSH b = CreateSolidBrush(g_pressed ? RGB(255, 0, 0) : RGB(128, 128, 128));
      FillRect(dc, &kMark, b);
      DeleteObject(b);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_DESTROY: {
      char text[128] = "";
      GetWindowTextA(g_edit, text, sizeof text);
      printf("edit=%s pressed=%d\n", text, g_pressed ? 1 : 0);
      PostQuitMessage(0);
      return 0;
    }
  }
  return DefWindowProcA(h, m, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  WhDisplay_UseIfAsked(&argc, argv);
  WNDCLASSA wc{};
  wc.lpfnWndProc = Proc;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = "DisplayDemo";
  RegisterClassA(&wc);
  HWND main = CreateWindowExA(0, "DisplayDemo", "Display check", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200, nullptr, nullptr,
                              nullptr, nullptr);
  HWND button = CreateWindowExA(0, "BUTTON", "Press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 100, 30, main,
                                (HMENU)(uintptr_t)kButton, nullptr, nullptr);
  g_edit = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 20, 70,
                           200, 24, main, (HMENU)(uintptr_t)kEdit, nullptr, nullptr);
  wc.lpfnWndProc = SecondProc;
  wc.lpszClassName = "DisplaySecond";
  RegisterClassA(&wc);
  HWND second = CreateWindowExA(0, "DisplaySecond", "Second check", WS_OVERLAPPEDWINDOW, 420, 0, 200, 150, nullptr,
                                nullptr, nullptr, nullptr);
  if (!main || !button || !g_edit || !second) return 2;
  ShowWindow(second, SW_SHOWNOACTIVATE);
  ShowWindow(main, SW_SHOW);
  UpdateWindow(main);
  RECT r;
  GetClientRect(button, &r);
  PrintScreenRect("button", button, r);
  GetClientRect(g_edit, &r);
  PrintScreenRect("edit", g_edit, r);
  PrintScreenRect("mark", main, kMark);
  printf("display %d\n", WhDisplay_IsOn() ? 1 : 0);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return (int)msg.wParam;
}
