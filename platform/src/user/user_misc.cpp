// The caret, help, flashing, and the wide-character entry points of the
// window calls (windows keep ANSI messages; texts are converted).
#include <algorithm>
#include <cstring>

#include "user_internal.h"

namespace wh::user {
namespace {

// One caret for the whole process; a null owner means no caret exists. `hide` is a count: a caret
// is drawn only when it is zero and the owner is visible.
struct Caret {
  HWND owner = nullptr;
  int width = 0, height = 0;
  POINT pos{0, 0};
  int hide = 1;  // a new caret is hidden until ShowCaret
  bool drawn = false;
  // Kept across DestroyCaret and returned by GetCaretBlinkTime; nothing that draws the caret reads
  // it.
  UINT blink = 530;
};

// Allocated once and never deleted, so the caret stays usable even during static destruction.
Caret& C() {
  static auto* c = new Caret;
  return *c;
}

// The caret is an inverted rectangle; drawing it twice restores the pixels.
// It does not blink, so that pixels never depend on the time.
void Invert() {
  Caret& c = C();
  if (!IsWindow(c.owner)) return;
  HDC dc = GetDC(c.owner);
  if (!dc) return;
  // A zero width or height still inverts a strip one pixel wide or tall.
  PatBlt(dc, c.pos.x, c.pos.y, std::max(c.width, 1), std::max(c.height, 1), DSTINVERT);
  ReleaseDC(c.owner, dc);
  // Each inversion flips `drawn`, so `drawn` says whether the caret's pixels are showing right
  // now.
  c.drawn = !c.drawn;
}

void Update() {
  Caret& c = C();
  // Invert runs only when the wanted state differs from `drawn`, so calling Update again changes
  // nothing.
  bool want = c.owner && c.hide == 0 && IsWindowVisible(c.owner);
  if (want != c.drawn) Invert();
}

}  // namespace

void CaretBeforePaint(HWND h) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // The caret is inverted away before the window paints. Otherwise a later inversion would xor
  // over freshly painted pixels. CaretAfterPaint puts it back.
  if (C().owner == h && C().drawn) Invert();
}

void CaretAfterPaint(HWND h) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (C().owner == h) Update();
}

void ForgetCaret(HWND h) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // This resets every field, the blink time included, and does not invert, unlike DestroyCaret.
  if (C().owner == h) C() = Caret{};
}

}  // namespace wh::user

using namespace wh::user;

extern "C" {

WH_EXPORT BOOL WINAPI CreateCaret(HWND window, HBITMAP, int width, int height) {
  if (!Find(window)) return FALSE;
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // Any earlier caret, of any window, is erased and dropped first. The lock is recursive, so this
  // nested call does not block.
  DestroyCaret();
  Caret& c = C();
  c.owner = window;
  // Width or height 0: the system's border width and the default height.
  c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
  // For example, with a border metric of 1, a height of 0 becomes 16 pixels.
  c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER) * 16;
  c.hide = 1;
  c.drawn = false;
  return TRUE;
}

WH_EXPORT BOOL WINAPI DestroyCaret(void) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Caret& c = C();
  if (!c.owner) return FALSE;
  if (c.drawn) Invert();
  UINT blink = c.blink;
  c = Caret{};
  c.blink = blink;
  return TRUE;
}

WH_EXPORT BOOL WINAPI ShowCaret(HWND window) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Caret& c = C();
  // A null window stands for the current owner.
  if (!c.owner || (window && window != c.owner)) return FALSE;
  // The count stops at zero. A new caret starts at 1: Show makes it 0 and drawn, a second Show
  // keeps 0, and one Hide hides it again.
  if (c.hide > 0) c.hide--;
  Update();
  return TRUE;
}

WH_EXPORT BOOL WINAPI HideCaret(HWND window) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Caret& c = C();
  if (!c.owner || (window && window != c.owner)) return FALSE;
  // The count has no upper limit, so each HideCaret needs its own ShowCaret before the caret
  // returns.
  c.hide++;
  Update();
  return TRUE;
}

WH_EXPORT BOOL WINAPI SetCaretPos(int x, int y) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Caret& c = C();
  if (!c.owner) return FALSE;
  bool was = c.drawn;
  // The caret is erased at the old position first; inverting only at the new one would leave the
  // old pixels inverted.
  if (was) Invert();
  c.pos = POINT{x, y};
  Update();
  return TRUE;
}

WH_EXPORT BOOL WINAPI GetCaretPos(LPPOINT point) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (!point || !C().owner) return FALSE;
  *point = C().pos;
  return TRUE;
}

WH_EXPORT UINT WINAPI GetCaretBlinkTime(void) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  return C().blink;
}

WH_EXPORT BOOL WINAPI SetCaretBlinkTime(UINT ms) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  C().blink = ms;
  return TRUE;
}

WH_EXPORT BOOL WINAPI FlashWindow(HWND window, BOOL) {
  // Recorded only: the caption keeps its colours.
  if (!Find(window)) return FALSE;
  WhLog_Add(WH_EV_NOTE, "FlashWindow", "window", (DWORD)(uintptr_t)window);
  // The result is TRUE only while the window's top-level window is the active one.
  return GetActiveWindow() == TopLevelOf(window);
}

WH_EXPORT BOOL WINAPI WinHelpA(HWND, LPCSTR file, UINT command, ULONG_PTR data) {
  // Recorded, never run: the file as given, the command, and its data.
  WhLog_Add(WH_EV_HELP, file ? file : "", std::to_string((unsigned long long)data).c_str(), command);
  return TRUE;
}

// ---- wide-character entry points ----

WH_EXPORT ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) return 0;
  // Class names at or below 0xFFFF are atoms and pass through unconverted. `cls` holds the
  // converted text until RegisterClassA returns. The menu name is not carried over.
  std::string cls = (uintptr_t)wc->lpszClassName <= 0xFFFF ? "" : wh::ToAnsi(wc->lpszClassName);
  WNDCLASSA a{wc->style,      wc->lpfnWndProc,
              wc->cbClsExtra, wc->cbWndExtra,
              wc->hInstance,  wc->hIcon,
              wc->hCursor,    wc->hbrBackground,
              nullptr,        (uintptr_t)wc->lpszClassName <= 0xFFFF ? (LPCSTR)wc->lpszClassName : cls.c_str()};
  return RegisterClassA(&a);
}

WH_EXPORT HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                                      int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                      LPVOID param) {
  std::string cls = (uintptr_t)className <= 0xFFFF ? "" : wh::ToAnsi(className);
  std::string name = windowName ? wh::ToAnsi(windowName) : "";
  // A null window name stays null rather than becoming an empty string.
  return CreateWindowExA(exStyle, (uintptr_t)className <= 0xFFFF ? (LPCSTR)className : cls.c_str(),
                         windowName ? name.c_str() : nullptr, style, x, y, width, height, parent, menu, instance,
                         param);
}

WH_EXPORT BOOL WINAPI SetWindowTextW(HWND window, LPCWSTR text) {
  std::string a = text ? wh::ToAnsi(text) : "";
  return SetWindowTextA(window, a.c_str());
}

WH_EXPORT int WINAPI GetWindowTextW(HWND window, LPWSTR out, int size) {
  if (!out || size <= 0) return 0;
  int n = GetWindowTextLengthA(window);
  // The buffer has one extra byte for the terminator. The resize to strlen then cuts the string at
  // the first terminator actually written.
  std::string a((size_t)n + 1, '\0');
  GetWindowTextA(window, a.data(), n + 1);
  a.resize(strlen(a.c_str()));
  std::u16string w = wh::ToWide(a.c_str());
  // The copy keeps one unit for the terminator. With size 4 and the text "Hello", "Hel" is copied
  // and 3 is returned.
  size_t count = std::min(w.size(), (size_t)size - 1);
  std::copy(w.begin(), w.begin() + (long)count, out);
  out[count] = 0;
  return (int)count;
}

WH_EXPORT HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  std::string c = className ? wh::ToAnsi(className) : "", n = windowName ? wh::ToAnsi(windowName) : "";
  return FindWindowA(className ? c.c_str() : nullptr, windowName ? n.c_str() : nullptr);
}

WH_EXPORT LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The message goes on unchanged; any text a pointer in wParam or lParam refers to is not
  // converted.
  return SendMessageA(window, message, wParam, lParam);
}

WH_EXPORT BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessageA(window, message, wParam, lParam);
}

WH_EXPORT LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

WH_EXPORT LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcA(proc, window, message, wParam, lParam);
}

}  // extern "C"
