// A small program for the display tests: a window with a button, an edit and
// a mark that turns red once the button was pressed, and a second window
// beside it. It prints where its controls are on the screen, where a window
// lands when it moves ("moved TITLE X Y"), which window the layer makes
// active ("active TITLE") and has the focus in, what the edit holds after
// each change ("text TEXT") and at the end.
//
//   display_demo [box | dialog | stale]
//
// "box": a message box before any window ("answer N" once answered), then
// the program ends. "dialog": the button opens a modal dialog (OK, the
// default) instead of marking the window. "stale": once its windows are on
// the desktop, the program makes requests about windows that are gone
// ("survived" when it is still there after them) and ends; the refusal of
// the last one comes in after the layer has closed the desktop.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "winhost/win32.h"

// stale_window.cpp
bool RequestOnGoneWindows(const char* name);
void CloseAtTheEnd();
bool RequestOnAGoneWindowAnsweredAtTheEnd(const char* name);

namespace {

constexpr int kButton = 1, kEdit = 2;
constexpr RECT kMark{250, 20, 350, 120};  // client coordinates
bool g_pressed = false;
bool g_dialog = false;
HWND g_edit = nullptr;

INT_PTR CALLBACK DemoDialogProc(HWND h, UINT m, WPARAM wp, LPARAM) {
  if (m == WM_INITDIALOG) return TRUE;
  if (m == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    EndDialog(h, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

// "Demo dialog" with one default OK button, as a template in memory.
INT_PTR ShowDemoDialog(HWND owner) {
  std::vector<WORD> t;
  auto dword = [&](DWORD v) { t.push_back(LOWORD(v)), t.push_back(HIWORD(v)); };
  auto text = [&](const char* s) {
    while (*s) t.push_back((WORD)*s++);
    t.push_back(0);
  };
  dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);  // style
  dword(0);                                                   // extended style
  for (int w : {1, 10, 10, 120, 40}) t.push_back((WORD)w);    // one item; x, y, cx, cy
  t.push_back(0), t.push_back(0);                             // no menu, the dialog class
  text("Demo dialog");
  if (t.size() % 2) t.push_back(0);  // the item on a 4-byte boundary
  dword(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
  dword(0);
  for (int w : {35, 12, 50, 14, IDOK}) t.push_back((WORD)w);
  t.push_back(0xFFFF), t.push_back(0x0080);  // a button
  text("OK");
  t.push_back(0);  // no creation data
  return DialogBoxIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(t.data()), owner, DemoDialogProc, 0);
}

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
      if (LOWORD(wp) == kButton && HIWORD(wp) == BN_CLICKED && g_dialog) {
        printf("dialog %d\n", (int)ShowDemoDialog(h));
        SetFocus(g_edit);
        return 0;
      }
      if (LOWORD(wp) == kButton && HIWORD(wp) == BN_CLICKED) {
        g_pressed = true;
        InvalidateRect(h, &kMark, FALSE);
      }
      if (LOWORD(wp) == kEdit && HIWORD(wp) == EN_CHANGE) {
        char text[128] = "";
        GetWindowTextA(g_edit, text, sizeof text);
        printf("text %s\n", text);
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
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "box") {
    // Before any window: the box still shows, and waits for the person.
    printf("answer %d\n", MessageBoxA(nullptr, "Answer me", "Demo box", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    return 0;
  }
  if (mode == "stale") CloseAtTheEnd();
  g_dialog = mode == "dialog";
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
  if (mode == "stale") {
    // The windows reach the desktop as the queue is pumped.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    if (!RequestOnGoneWindows(getenv("DISPLAY")) || !RequestOnAGoneWindowAnsweredAtTheEnd(getenv("DISPLAY"))) return 3;
    printf("survived\n");
    return 0;
  }
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return (int)msg.wParam;
}
