// Injected mouse and keyboard input: routing, hit testing, capture, double
// clicks, cursor, key state, focus and activation.
#include <string>
#include <vector>

#include "winhost_test.h"
#include "winhost/user.h"

namespace {

struct Seen {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  SHORT shift;  // GetKeyState(VK_SHIFT) while handling it
};
std::vector<Seen> g_seen;
HWND g_transparent = nullptr;     // answers HTTRANSPARENT
LRESULT g_mouseActivate = 0;      // non-zero: the answer to WM_MOUSEACTIVATE
HCURSOR g_setCursorTo = nullptr;  // set in WM_SETCURSOR and answered TRUE

bool Interesting(UINT m) {
  return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_KEYFIRST && m <= WM_KEYLAST) || m == WM_SETFOCUS ||
         m == WM_KILLFOCUS || m == WM_ACTIVATE || m == WM_MOUSEACTIVATE || m == WM_CAPTURECHANGED ||
         m == WM_NCLBUTTONDOWN || m == WM_CLOSE || m == WM_MOUSELEAVE || m == WM_USER;
}

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (Interesting(m)) g_seen.push_back(Seen{h, m, wp, lp, GetKeyState(VK_SHIFT)});
  if (m == WM_NCHITTEST && h == g_transparent) return HTTRANSPARENT;
  if (m == WM_MOUSEACTIVATE && g_mouseActivate) return g_mouseActivate;
  if (m == WM_SETCURSOR && g_setCursorTo) {
    SetCursor(g_setCursorTo);
    return TRUE;
  }
  return DefWindowProcA(h, m, wp, lp);
}

class InputTest : public WinhostTest {
 protected:
  void SetUp() override {
    WinhostTest::SetUp();
    g_seen.clear();
    g_transparent = nullptr;
    g_mouseActivate = 0;
    g_setCursorTo = nullptr;
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "In";
    wc.hCursor = (HCURSOR)(uintptr_t)0x777;
    ASSERT_TRUE(RegisterClassA(&wc));
    wc.lpszClassName = "InDbl";
    wc.style = CS_DBLCLKS;
    ASSERT_TRUE(RegisterClassA(&wc));
  }
  // A frameless top-level window at (100, 100), 200 x 150, and a child at (10, 10), 50 x 40.
  void Build(const char* cls = "In") {
    top = CreateWindowExA(0, cls, "top", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr, nullptr, nullptr);
    child = CreateWindowExA(0, cls, "child", WS_CHILD | WS_VISIBLE, 10, 10, 50, 40, top, (HMENU)1, nullptr, nullptr);
    ASSERT_TRUE(top && child);
    WhUser_Pump();
    g_seen.clear();
  }
  std::vector<Seen> Of(UINT message) const {
    std::vector<Seen> out;
    for (auto& s : g_seen)
      if (s.message == message) out.push_back(s);
    return out;
  }
  std::vector<UINT> Messages(HWND h) const {
    std::vector<UINT> out;
    for (auto& s : g_seen)
      if (s.window == h) out.push_back(s.message);
    return out;
  }
  HWND top = nullptr, child = nullptr;
};

TEST_F(InputTest, ClickGoesToTheDeepestWindowInClientCoordinates) {
  Build();
  WhInput_ClickWindow(child, 5, 7);
  WhUser_Pump();
  EXPECT_EQ(Messages(child), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  auto down = Of(WM_LBUTTONDOWN);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(down[0].lParam), 5);
  EXPECT_EQ(GET_Y_LPARAM(down[0].lParam), 7);
  EXPECT_EQ(down[0].wParam, (WPARAM)MK_LBUTTON);
  EXPECT_EQ(Of(WM_LBUTTONUP)[0].wParam, 0u);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 115);
  EXPECT_EQ(p.y, 117);
  DWORD pos = GetMessagePos();
  EXPECT_EQ((short)LOWORD(pos), 115);
  // Outside the child the parent takes it.
  g_seen.clear();
  WhInput_ClickWindow(top, 100, 100);
  WhUser_Pump();
  EXPECT_EQ(Messages(top), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  // Nothing there: no message at all.
  g_seen.clear();
  WhInput_Click(600, 600);
  WhUser_Pump();
  EXPECT_TRUE(g_seen.empty());
}

TEST_F(InputTest, HitTestingPassesTransparentWindowsAndDisabledChildren) {
  Build();
  HWND over = CreateWindowExA(0, "In", "over", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top, (HMENU)2, nullptr, nullptr);
  SetWindowPos(over, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  struct Case {
    const char* name;
    HWND transparent;
    bool disableChild;
    HWND expect;
    int x, y;  // in the expected window's client area
  } cases[] = {
      {"the top sibling", nullptr, false, over, 15, 15},
      {"transparent sibling: the one below", over, false, child, 5, 5},
      {"transparent sibling, disabled child: the parent", over, true, top, 15, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_seen.clear();
    g_transparent = c.transparent;
    EnableWindow(child, !c.disableChild);
    WhInput_ClickWindow(top, 15, 15);
    WhUser_Pump();
    auto down = Of(WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].window, c.expect);
    EXPECT_EQ(GET_X_LPARAM(down[0].lParam), c.x);
    EXPECT_EQ(GET_Y_LPARAM(down[0].lParam), c.y);
  }
  // A disabled top-level window takes no click; the press beeps.
  EnableWindow(top, FALSE);
  g_seen.clear();
  int beeps = Events(WH_EV_BEEP);
  WhInput_ClickWindow(top, 150, 100);
  WhUser_Pump();
  EXPECT_TRUE(Of(WM_LBUTTONDOWN).empty());
  EXPECT_EQ(Events(WH_EV_BEEP), beeps + 1);
}

TEST_F(InputTest, CaptureTakesEveryMouseMessageUntilReleased) {
  Build();
  EXPECT_EQ(SetCapture(child), nullptr);
  EXPECT_EQ(GetCapture(), child);
  WhInput_Click(105, 104);  // outside the child, inside the parent
  WhUser_Pump();
  auto down = Of(WM_LBUTTONDOWN);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].window, child);
  EXPECT_EQ(GET_X_LPARAM(down[0].lParam), -5);  // negative while captured outside
  EXPECT_EQ(GET_Y_LPARAM(down[0].lParam), -6);
  EXPECT_EQ(GetCapture(), child);  // the release of the button keeps it
  g_seen.clear();
  SetCapture(top);
  ASSERT_EQ(Of(WM_CAPTURECHANGED).size(), 1u);
  EXPECT_EQ(Of(WM_CAPTURECHANGED)[0].window, child);
  EXPECT_EQ(Of(WM_CAPTURECHANGED)[0].lParam, (LPARAM)top);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  // WM_CANCELMODE and destruction end it too.
  SetCapture(child);
  SendMessageA(child, WM_CANCELMODE, 0, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  SetCapture(child);
  DestroyWindow(child);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(InputTest, DoubleClicksOnlyForDoubleClickClassesWithinTimeAndDistance) {
  struct Case {
    const char* name;
    const char* cls;
    DWORD wait;
    int dx;
    bool dbl;
  } cases[] = {
      {"double-click class", "InDbl", 0, 0, true},  {"plain class: two presses", "In", 0, 0, false},
      {"within the time", "InDbl", 400, 0, true},   {"too late", "InDbl", 401, 0, false},
      {"within the distance", "InDbl", 0, 2, true}, {"too far", "InDbl", 0, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WhUser_Reset();
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = c.cls;
    wc.style = std::string(c.cls) == "InDbl" ? CS_DBLCLKS : 0;
    RegisterClassA(&wc);
    SetDoubleClickTime(400);
    Build(c.cls);
    WhInput_ClickWindow(child, 5, 5);
    WhInput_Wait(c.wait);
    WhInput_ClickWindow(child, 5 + c.dx, 5);
    WhUser_Pump();
    EXPECT_EQ(Of(WM_LBUTTONDBLCLK).size(), c.dbl ? 1u : 0u);
    EXPECT_EQ(Of(WM_LBUTTONDOWN).size(), c.dbl ? 1u : 2u);
  }
}

TEST_F(InputTest, KeysGoToTheFocusWithCharactersAndKeyState) {
  Build();
  SetFocus(child);
  g_seen.clear();
  WhInput_Type("aB!");
  WhUser_Pump();
  std::string typed;
  for (auto& s : Of(WM_CHAR)) {
    EXPECT_EQ(s.window, child);
    typed += (char)s.wParam;
  }
  EXPECT_EQ(typed, "aB!");
  // Shift is down while 'B' is handled and up again afterwards.
  for (auto& s : Of(WM_KEYDOWN))
    if (s.wParam == 'B') {
      EXPECT_LT(s.shift, 0);
    }
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  auto ups = Of(WM_KEYUP);
  ASSERT_FALSE(ups.empty());
  EXPECT_NE(ups[0].lParam & (1L << 30), 0);  // previous state down
  // With Alt the key comes as a system key and its character as WM_SYSCHAR.
  g_seen.clear();
  WhInput_Key('X', WH_MOD_ALT);
  WhUser_Pump();
  auto sys = Of(WM_SYSKEYDOWN);
  ASSERT_EQ(sys.size(), 2u);  // Alt, then X
  EXPECT_EQ(sys[1].wParam, (WPARAM)'X');
  EXPECT_NE(sys[1].lParam & (1L << 29), 0);
  ASSERT_EQ(Of(WM_SYSCHAR).size(), 1u);
  EXPECT_EQ(Of(WM_SYSCHAR)[0].wParam, (WPARAM)'x');
  EXPECT_TRUE(Of(WM_KEYDOWN).empty());
  // Characters without a key on the keyboard come as WM_CHAR alone.
  g_seen.clear();
  WhInput_Type("\xE9");
  WhUser_Pump();
  ASSERT_EQ(Of(WM_CHAR).size(), 1u);
  EXPECT_EQ(Of(WM_CHAR)[0].wParam, 0xE9u);
  // Caps Lock toggles.
  WhInput_Key(VK_CAPITAL, 0);
  WhUser_Pump();
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
}

TEST_F(InputTest, WithoutFocusKeysGoToTheActiveWindowAsSystemKeys) {
  Build();
  SetFocus(nullptr);
  ASSERT_EQ(GetActiveWindow(), top);
  g_seen.clear();
  WhInput_Key('Q', 0);
  WhUser_Pump();
  ASSERT_EQ(Of(WM_SYSKEYDOWN).size(), 1u);
  EXPECT_EQ(Of(WM_SYSKEYDOWN)[0].window, top);
}

TEST_F(InputTest, AltF4ClosesThroughTheDefaultProcedure) {
  Build();
  SetFocus(top);
  WhInput_Key(VK_F4, WH_MOD_ALT);
  WhUser_Pump();
  EXPECT_EQ(Of(WM_CLOSE).size(), 1u);
  EXPECT_FALSE(IsWindow(top));
}

TEST_F(InputTest, ClickActivatesAnInactiveWindowUnlessItRefuses) {
  Build();
  HWND other =
      CreateWindowExA(0, "In", "other", WS_POPUP | WS_VISIBLE, 400, 100, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(GetActiveWindow(), other);
  g_seen.clear();
  WhInput_ClickWindow(child, 5, 5);
  WhUser_Pump();
  EXPECT_EQ(GetActiveWindow(), top);
  auto ma = Of(WM_MOUSEACTIVATE);
  ASSERT_EQ(ma.size(), 2u);  // the child asks its parent first
  EXPECT_EQ(ma[0].window, child);
  EXPECT_EQ(ma[1].window, top);
  EXPECT_EQ(LOWORD(ma[0].lParam), HTCLIENT);
  EXPECT_EQ(HIWORD(ma[0].lParam), WM_LBUTTONDOWN);
  bool click = false;
  for (auto& s : Of(WM_ACTIVATE))
    if (s.window == top && LOWORD(s.wParam) == WA_CLICKACTIVE) click = true;
  EXPECT_TRUE(click);
  EXPECT_EQ(GetFocus(), top);
  EXPECT_EQ(Of(WM_LBUTTONDOWN).size(), 1u);
  // A window that answers "no activation, eat the click".
  g_mouseActivate = MA_NOACTIVATEANDEAT;
  g_seen.clear();
  WhInput_ClickWindow(other, 5, 5);
  WhUser_Pump();
  EXPECT_EQ(GetActiveWindow(), top);
  EXPECT_TRUE(Of(WM_LBUTTONDOWN).empty());
  EXPECT_EQ(Of(WM_LBUTTONUP).size(), 1u);
}

TEST_F(InputTest, FocusReturnsToTheOwnerAfterAModalBox) {
  Build();
  SetFocus(child);
  HWND box = CreateWindowExA(0, "In", "box", WS_POPUP | WS_CAPTION | WS_VISIBLE, 120, 120, 80, 60, top, nullptr,
                             nullptr, nullptr);
  EnableWindow(top, FALSE);
  EXPECT_EQ(GetActiveWindow(), box);
  EXPECT_EQ(GetFocus(), box);
  g_seen.clear();
  EnableWindow(top, TRUE);
  DestroyWindow(box);
  EXPECT_EQ(GetActiveWindow(), top);
  EXPECT_EQ(GetFocus(), top);
  EXPECT_EQ(Of(WM_SETFOCUS).size(), 1u);
}

TEST_F(InputTest, FocusRulesForHiddenAndDisabledWindows) {
  Build();
  SetFocus(child);
  g_seen.clear();
  EXPECT_EQ(SetFocus(top), child);
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].message, (UINT)WM_KILLFOCUS);
  EXPECT_EQ(g_seen[0].wParam, (WPARAM)top);
  EXPECT_EQ(g_seen[1].message, (UINT)WM_SETFOCUS);
  EXPECT_EQ(g_seen[1].wParam, (WPARAM)child);
  EnableWindow(child, FALSE);
  EXPECT_EQ(SetFocus(child), nullptr);
  EXPECT_EQ(GetFocus(), top);
  EnableWindow(child, TRUE);
  SetFocus(child);
  ShowWindow(child, SW_HIDE);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(InputTest, CursorClipAndShape) {
  Build();
  RECT clip{120, 130, 140, 131};  // one pixel high
  ClipCursor(&clip);
  WhInput_MoveTo(500, 10);
  WhUser_Pump();
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 139);
  EXPECT_EQ(p.y, 130);
  auto moves = Of(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].window, child);
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 29);
  ClipCursor(nullptr);
  SetCursorPos(20, 30);
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 20);
  // The default WM_SETCURSOR sets the class cursor over the client area.
  SetCursor(nullptr);
  WhInput_MoveToWindow(child, 1, 1);
  WhUser_Pump();
  EXPECT_EQ(GetCursor(), (HCURSOR)(uintptr_t)0x777);
  HCURSOR mine = (HCURSOR)(uintptr_t)0x999;
  EXPECT_EQ(SetCursor(mine), (HCURSOR)(uintptr_t)0x777);
  g_setCursorTo = (HCURSOR)(uintptr_t)0x555;
  WhInput_MoveToWindow(child, 2, 2);
  WhUser_Pump();
  EXPECT_EQ(GetCursor(), (HCURSOR)(uintptr_t)0x555);
}

TEST_F(InputTest, InputComesAfterPostedMessagesAndWaitsForItsTime) {
  Build();
  WhInput_ClickWindow(child, 1, 1);
  WhInput_Wait(250);
  WhInput_KeyDown(VK_SHIFT);
  PostMessageA(top, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, (UINT)WM_USER);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, (UINT)WM_MOUSEMOVE);
  // A filter for keys skips the mouse and the key is not due yet.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  DWORD before = GetTickCount();
  WhUser_Pump();
  EXPECT_EQ(GetTickCount() - before, 250u);
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  EXPECT_EQ(WhInput_Pending(), 0);
}

TEST_F(InputTest, DragMovesWithTheButtonHeld) {
  Build();
  WhInput_DragWindow(child, 2, 2, 30, 20);
  WhUser_Pump();
  auto moves = Of(WM_MOUSEMOVE);
  ASSERT_GE(moves.size(), 3u);
  EXPECT_EQ(moves.back().wParam, (WPARAM)MK_LBUTTON);
  EXPECT_EQ(GET_X_LPARAM(moves.back().lParam), 30);
  auto up = Of(WM_LBUTTONUP);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(GET_Y_LPARAM(up[0].lParam), 20);
}

TEST_F(InputTest, MouseLeaveOnceAfterTracking) {
  Build();
  WhInput_MoveToWindow(child, 5, 5);
  WhUser_Pump();
  TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, child, 0};
  ASSERT_TRUE(_TrackMouseEvent(&t));
  WhInput_MoveToWindow(child, 6, 6);
  WhInput_MoveToWindow(top, 150, 100);
  WhInput_MoveToWindow(child, 6, 6);
  WhInput_MoveToWindow(top, 150, 100);
  WhUser_Pump();
  EXPECT_EQ(Of(WM_MOUSELEAVE).size(), 1u);
}

}  // namespace

namespace {

struct SizeSeen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<SizeSeen> g_sizes;
LRESULT CALLBACK SizeProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_SIZE || m == WM_ACTIVATE || m == WM_PAINT || m == WM_SHOWWINDOW) g_sizes.push_back({m, wp, lp});
  return DefWindowProcA(h, m, wp, lp);
}

// The class of the windows whose sizes and activations are noted.
void RegisterSized() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = SizeProc;
  wc.lpszClassName = "Sized";
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  RegisterClassA(&wc);  // once per machine root; a second time fails harmlessly
}

// The point of a caption box of a window, on the screen.
POINT BoxPoint(HWND h, int fromRight) {
  RECT r{};
  GetWindowRect(h, &r);
  const int frame = GetSystemMetrics(SM_CXDLGFRAME), cy = GetSystemMetrics(SM_CYCAPTION), bw = cy - 2;
  return POINT{r.right - frame - 2 - fromRight * (bw + 2) - bw / 2, r.top + frame + cy / 2};
}

// The minimise box minimises (WM_SIZE SIZE_MINIMIZED, the window's owned
// windows hidden with it, the activation gone to the next window); the
// restore gives WM_SIZE SIZE_RESTORED with the client size, the activation
// and a paint of the whole window. A maximise box the style does not give is
// drawn greyed and does nothing.
TEST_F(InputTest, TheCaptionBoxesAsTheStyleSays) {
  RegisterSized();
  HWND other = CreateWindowExA(0, "In", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 300, 200, 100, nullptr, nullptr,
                               nullptr, nullptr);
  HWND panel = CreateWindowExA(0, "Sized", "panel", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 50, 50, 300,
                               200, nullptr, nullptr, nullptr, nullptr);
  HWND owned =
      CreateWindowExA(0, "In", "owned", WS_POPUP | WS_VISIBLE, 60, 260, 100, 40, panel, nullptr, nullptr, nullptr);
  ASSERT_TRUE(other && panel && owned);
  ShowWindow(panel, SW_SHOW);
  WhUser_Pump();
  ASSERT_EQ(GetActiveWindow(), panel);
  RECT client{};
  GetClientRect(panel, &client);
  // The maximise box: greyed (its glyph in the grey text colour, where the
  // minimise box's is in the button text colour), and a click does nothing.
  POINT max = BoxPoint(panel, 1), min = BoxPoint(panel, 2);
  auto count = [&](POINT centre, COLORREF color) {
    ScreenToClient(panel, &centre);
    int n = 0;
    for (int y = -5; y <= 5; y++)
      for (int x = -5; x <= 5; x++) n += WhWindow_GetPixel(panel, centre.x + x, centre.y + y) == color;
    return n;
  };
  EXPECT_GT(count(max, GetSysColor(COLOR_GRAYTEXT)), 0);
  EXPECT_EQ(count(max, GetSysColor(COLOR_BTNTEXT)), 0);
  EXPECT_GT(count(min, GetSysColor(COLOR_BTNTEXT)), 0);
  RECT wr{};
  g_sizes.clear();
  WhInput_Click(max.x, max.y);
  WhUser_Pump();
  EXPECT_FALSE(IsZoomed(panel)) << "a window without WS_MAXIMIZEBOX was maximised";
  GetWindowRect(panel, &wr);
  EXPECT_EQ(wr.left, 50);
  EXPECT_EQ(wr.right - wr.left, 300);
  // The minimise box.
  g_sizes.clear();
  WhInput_Click(min.x, min.y);
  WhUser_Pump();
  ASSERT_TRUE(IsIconic(panel)) << "the minimise box did not minimise";
  EXPECT_FALSE(IsWindowVisible(owned)) << "the owned window stays up over nothing";
  EXPECT_NE(GetActiveWindow(), panel);
  bool minimized = false;
  for (auto& s : g_sizes) minimized |= s.message == WM_SIZE && s.wParam == SIZE_MINIMIZED;
  EXPECT_TRUE(minimized);
  // A click where it was reaches what lies beneath, not the icon.
  EXPECT_NE(WindowFromPoint(POINT{100, 120}), panel);
  // Restored (as the desktop's taskbar does, through the window menu's command).
  g_sizes.clear();
  SendMessageA(panel, WM_SYSCOMMAND, SC_RESTORE, 0);
  WhUser_Pump();
  EXPECT_FALSE(IsIconic(panel));
  EXPECT_TRUE(IsWindowVisible(owned));
  EXPECT_EQ(GetActiveWindow(), panel);
  bool restored = false, activated = false, painted = false;
  for (auto& s : g_sizes) {
    restored |=
        s.message == WM_SIZE && s.wParam == SIZE_RESTORED && s.lParam == MAKELPARAM(client.right, client.bottom);
    activated |= s.message == WM_ACTIVATE && LOWORD(s.wParam) != WA_INACTIVE;
    painted |= s.message == WM_PAINT;
  }
  EXPECT_TRUE(restored);
  EXPECT_TRUE(activated);
  EXPECT_TRUE(painted);
}

// The maximise box of a window that has one fills the screen with the
// window (its frame outside it, WM_SIZE SIZE_MAXIMIZED); the same box, now
// the restore box, puts it back where it was (SIZE_RESTORED).
TEST_F(InputTest, TheMaximiseBoxFillsTheScreenAndRestores) {
  RegisterSized();
  HWND h = CreateWindowExA(0, "Sized", "sized", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                           50, 50, 300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  ShowWindow(h, SW_SHOW);
  WhUser_Pump();
  auto sized = [](WPARAM kind) {
    for (auto& s : g_sizes)
      if (s.message == WM_SIZE && s.wParam == kind) return true;
    return false;
  };
  g_sizes.clear();
  POINT max = BoxPoint(h, 1);
  WhInput_Click(max.x, max.y);
  WhUser_Pump();
  ASSERT_TRUE(IsZoomed(h)) << "the maximise box did not maximise";
  RECT r{};
  GetWindowRect(h, &r);
  EXPECT_LE(r.left, 0);
  EXPECT_LE(r.top, 0);
  EXPECT_GE(r.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_GE(r.bottom, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_TRUE(sized(SIZE_MAXIMIZED));
  g_sizes.clear();
  POINT restore = BoxPoint(h, 1);
  WhInput_Click(restore.x, restore.y);
  WhUser_Pump();
  EXPECT_FALSE(IsZoomed(h));
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(r.bottom - r.top, 200);
  EXPECT_TRUE(sized(SIZE_RESTORED));
}

}  // namespace
