// The window core and the message queue.
#include <string>
#include <vector>

#include "winhost_test.h"
#include "winhost/user.h"

namespace {

// Each entry is "title:LABEL" for a message that Name knows, and WM_TIMER entries add ":id". SetUp
// clears it, and tests clear it again just before the calls whose exact sequence they compare.
std::vector<std::string> g_log;
// When nonzero, Recorder returns this from WM_CREATE instead of calling the default procedure.
// CreateAnsweringMinusOneGivesNoWindow sets -1 to make creation fail.
LRESULT g_createAnswer = 0;
// The one window that destroys itself when it handles WM_USER and then returns 7 from that same
// call.
HWND g_destroyInHandler = nullptr;
// When nonzero, Recorder raises WINDOWPOS.cx to at least this value during WM_WINDOWPOSCHANGING;
// the height is left alone.
int g_minWidth = 0;
bool g_editPos = false;  // the receiver rewrites every field of WM_WINDOWPOSCHANGING

// Gives an empty label for every message not listed, so Recorder logs only these. Logging anything
// else would break the exact sequence comparisons in the tests.
std::string Name(UINT m) {
  switch (m) {
    case WM_GETMINMAXINFO: return "GETMINMAXINFO";
    case WM_NCCREATE: return "NCCREATE";
    case WM_NCCALCSIZE: return "NCCALCSIZE";
    case WM_CREATE: return "CREATE";
    case WM_SIZE: return "SIZE";
    case WM_MOVE: return "MOVE";
    case WM_SHOWWINDOW: return "SHOWWINDOW";
    case WM_DESTROY: return "DESTROY";
    case WM_NCDESTROY: return "NCDESTROY";
    case WM_WINDOWPOSCHANGING: return "POSCHANGING";
    case WM_WINDOWPOSCHANGED: return "POSCHANGED";
    case WM_TIMER: return "TIMER";
    case WM_ENABLE: return "ENABLE";
    default: return "";
  }
}

// Window procedure of class "Rec". It logs, then applies whichever test hooks the globals switch
// on, then defers to DefWindowProcA. Only the WM_CREATE and WM_USER hooks return early; the
// position hooks edit the WINDOWPOS in place and still fall through.
LRESULT CALLBACK Recorder(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  std::string n = Name(m);
  // The buffer starts empty and holds 63 characters plus the terminator, so longer titles would be
  // cut short in the log.
  char text[64] = "";
  // The title is read through the default procedure on every message, so an entry logged before
  // the title was stored would have an empty prefix.
  DefWindowProcA(h, WM_GETTEXT, sizeof text, (LPARAM)text);
  // For example, timer id 100 on window "A" logs "A:TIMER:100", taken from wParam.
  if (!n.empty()) g_log.push_back(std::string(text) + ":" + n + (m == WM_TIMER ? ":" + std::to_string(wp) : ""));
  // Returning -1 here makes CreateWindowExA give back null, after the window has still been sent
  // WM_NCDESTROY.
  if (m == WM_CREATE && g_createAnswer) return g_createAnswer;
  // With g_minWidth 150, a MoveWindow to width 100 at x 5 ends with right edge 5 + 150 = 155.
  if (m == WM_WINDOWPOSCHANGING && g_minWidth) {
    auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
    if (pos->cx < g_minWidth) pos->cx = g_minWidth;
  }
  // Runs after the minimum-width clamp, so if both were set the fixed 333 would win. Each test
  // sets only one of them.
  if (m == WM_WINDOWPOSCHANGING && g_editPos) {
    auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
    pos->x += 7, pos->y += 7, pos->cx = 333, pos->cy = 44;
  }
  // Destroys the window in the middle of its own SendMessage. The caller must still receive 7, and
  // the parent must no longer list the child.
  if (m == WM_USER && h == g_destroyInHandler) {
    DestroyWindow(h);
    return 7;
  }
  // Everything else, WM_SETTEXT and WM_GETTEXT included, goes to the default procedure, which
  // stores and reads the title.
  return DefWindowProcA(h, m, wp, lp);
}

// Before each test, clears all hook globals and registers class "Rec" with Recorder. Its extra
// byte counts decide which indexes WindowAndClassLongs finds valid.
class UserTest : public WinhostTest {
 protected:
  void SetUp() override {
    WinhostTest::SetUp();
    // The globals outlive a test, so every hook is switched off again before each one.
    g_log.clear();
    g_createAnswer = 0;
    g_destroyInHandler = nullptr;
    g_minWidth = 0;
    g_editPos = false;
    WNDCLASSA wc{};
    wc.lpfnWndProc = Recorder;
    // Eight bytes hold 32-bit longs at offsets 0 and 4 only; offset 5 would need bytes 5 to 8.
    wc.cbWndExtra = 8;
    // Four bytes hold one class long, at offset 0 only.
    wc.cbClsExtra = 4;
    wc.lpszClassName = "Rec";
    // Registration is refused if "Rec" already exists, so no class of that name may survive from
    // an earlier test.
    ASSERT_NE(RegisterClassA(&wc), 0);
  }
  // Every top-level window starts at 10,20 with size 200x100, which several tests rely on. It
  // stays hidden unless the style includes WS_VISIBLE.
  HWND Top(const char* title, DWORD style = WS_OVERLAPPED, HWND owner = nullptr) {
    return CreateWindowExA(0, "Rec", title, style, 10, 20, 200, 100, owner, nullptr, nullptr, nullptr);
  }
  // The id travels in the hMenu argument, which GetDlgItem and GetDlgCtrlID read back. WS_VISIBLE
  // is always set, but the child only shows while its parent does.
  HWND Child(HWND parent, const char* title, int id, int x = 0, int y = 0, int w = 10, int h = 10) {
    return CreateWindowExA(0, "Rec", title, WS_CHILD | WS_VISIBLE, x, y, w, h, parent, (HMENU)(uintptr_t)id, nullptr,
                           nullptr);
  }
};

TEST_F(UserTest, CreationSendsItsMessagesInOrder) {
  HWND w = Top("A", WS_OVERLAPPED | WS_VISIBLE);
  ASSERT_NE(w, nullptr);
  // The title is stored before WM_GETMINMAXINFO is sent, so every entry carries it.
  EXPECT_EQ(g_log, (std::vector<std::string>{"A:GETMINMAXINFO", "A:NCCREATE", "A:NCCALCSIZE", "A:CREATE", "A:SIZE",
                                             "A:MOVE", "A:SHOWWINDOW"}));
  EXPECT_TRUE(IsWindowVisible(w));
  g_log.clear();
  // A child's sequence is the top-level one without GETMINMAXINFO.
  HWND c = Child(w, "c", 5);
  EXPECT_EQ(g_log,
            (std::vector<std::string>{"c:NCCREATE", "c:NCCALCSIZE", "c:CREATE", "c:SIZE", "c:MOVE", "c:SHOWWINDOW"}));
  EXPECT_EQ(GetDlgItem(w, 5), c);
  EXPECT_EQ(GetDlgCtrlID(c), 5);
}

TEST_F(UserTest, CreateAnsweringMinusOneGivesNoWindow) {
  g_createAnswer = -1;
  EXPECT_EQ(Top("B"), nullptr);
  // A window whose creation is refused still ends with NCDESTROY as its last logged message.
  EXPECT_EQ(g_log.back(), "B:NCDESTROY");
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_FALSE(UnregisterClassA("NoSuchClass", nullptr));
  // Nothing of the failed window is left behind.
  EXPECT_TRUE(UnregisterClassA("Rec", nullptr));
}

TEST_F(UserTest, DestructionOrderAndStaleHandles) {
  HWND p = Top("P");
  HWND a = Child(p, "a", 1);
  Child(a, "a1", 11);
  Child(p, "b", 2);
  HWND owned = Top("O", WS_POPUP, a);  // owned by P, the top-level window of a
  EXPECT_EQ(GetWindow(owned, GW_OWNER), p);
  g_log.clear();
  EXPECT_TRUE(DestroyWindow(p));
  // Owned windows go first. Then each window gets DESTROY before its children, children are taken
  // in z order and depth first, and each gets NCDESTROY after its whole subtree.
  EXPECT_EQ(g_log,
            (std::vector<std::string>{"O:DESTROY", "O:NCDESTROY", "P:DESTROY", "a:DESTROY", "a1:DESTROY",
                                      "a1:NCDESTROY", "a:NCDESTROY", "b:DESTROY", "b:NCDESTROY", "P:NCDESTROY"}));
  EXPECT_FALSE(IsWindow(p));
  EXPECT_FALSE(IsWindow(a));
  EXPECT_FALSE(IsWindow(owned));
  EXPECT_FALSE(DestroyWindow(p));  // harmless
  // A message sent to a stale handle returns 0 and never reaches Recorder.
  EXPECT_EQ(SendMessageA(p, WM_USER, 0, 0), 0);
  // A new window may take the freed slot but never the old handle.
  std::vector<HWND> fresh;
  // Eight creations give the freed slots a chance to be reused.
  for (int i = 0; i < 8; i++) fresh.push_back(Top("N"));
  for (HWND n : fresh) {
    EXPECT_NE(n, p);
    EXPECT_NE(n, a);
  }
  EXPECT_FALSE(IsWindow(nullptr));
  EXPECT_FALSE(IsWindow((HWND)(uintptr_t)0x104));  // a kernel handle value
  // Unlike the failed creation above, the eight "N" windows are still alive.
  EXPECT_FALSE(UnregisterClassA("Rec", nullptr));  // windows of the class still exist
}

TEST_F(UserTest, AWindowDestroysItselfFromItsHandler) {
  HWND p = Top("P");
  HWND c = Child(p, "c", 1);
  g_destroyInHandler = c;
  // The 7 still comes back even though the window no longer exists when the handler returns.
  EXPECT_EQ(SendMessageA(c, WM_USER, 0, 0), 7);
  EXPECT_FALSE(IsWindow(c));
  EXPECT_EQ(GetWindow(p, GW_CHILD), nullptr);
}

TEST_F(UserTest, WindowAndClassLongs) {
  HWND a = Top("A");
  HWND b = Top("B");
  struct Case {
    int index;
    bool ok;
  } cases[] = {{0, true}, {4, true}, {5, false}, {8, false}, {-1, false}, {-100, false}};
  for (auto c : cases) {
    // Cleared so the ERROR_INVALID_INDEX check reflects this case's calls.
    SetLastError(0);
    SetWindowLongA(a, c.index, 0x12345678);
    EXPECT_EQ(GetWindowLongA(a, c.index) == 0x12345678, c.ok) << c.index;
    if (!c.ok) {
      EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_INDEX) << c.index;
    }
  }
  // Index 4 still holds 0x12345678, written by the loop.
  EXPECT_EQ(SetWindowLongA(a, 4, 99), 0x12345678);  // the old value
  EXPECT_EQ(GetWindowLongA(b, 0), 0);               // extra bytes are per window and start zeroed
  // Class extra bytes and the class cursor are shared by every window of the class.
  SetClassLongA(a, 0, 42);
  EXPECT_EQ(GetClassLongA(b, 0), 42u);
  // Offset 4 lies past the 4 class bytes, so the read gives 0 and sets the error.
  EXPECT_EQ(GetClassLongA(b, 4), 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_INDEX);
  SetClassLongA(a, GCL_HCURSOR, 0x777);
  EXPECT_EQ(GetClassLongA(b, GCL_HCURSOR), 0x777u);
  // Top never sets WS_CHILD.
  EXPECT_EQ(GetWindowLongA(a, GWL_STYLE) & WS_CHILD, 0);
  SetWindowLongA(a, GWL_EXSTYLE, WS_EX_CLIENTEDGE);
  EXPECT_EQ(GetWindowLongA(a, GWL_EXSTYLE), WS_EX_CLIENTEDGE);
}

// Answers WM_USER+1 itself and forwards everything else to the previous procedure, saved in
// GWL_USERDATA. That saved value is a 32-bit long, widened through DWORD to pointer size before
// CallWindowProcA receives it.
LRESULT CALLBACK Subclass(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER + 1) return 55;
  WNDPROC old = (WNDPROC)(uintptr_t)(DWORD)GetWindowLongA(h, GWL_USERDATA);
  return CallWindowProcA(old, h, m, wp, lp);
}

TEST_F(UserTest, SubclassingThroughThirtyTwoBitLongs) {
  HWND a = Top("A");
  // A 64-bit procedure pointer does not fit in a LONG, so WhToken_FromPointer turns it into a
  // 32-bit value. The old procedure comes back in the same 32-bit form and is stored for Subclass.
  LONG old = SetWindowLongA(a, GWL_WNDPROC, (LONG)WhToken_FromPointer(reinterpret_cast<void*>(Subclass)));
  ASSERT_NE(old, 0);
  SetWindowLongA(a, GWL_USERDATA, old);
  EXPECT_EQ(SendMessageA(a, WM_USER + 1, 0, 0), 55);
  // The text goes through Subclass, then Recorder, then DefWindowProcA, which stores it.
  EXPECT_TRUE(SetWindowTextA(a, "renamed"));  // forwarded to the original procedure
  char text[16];
  // A size of 4 leaves room for 3 characters and the terminator, giving "ren".
  EXPECT_EQ(GetWindowTextA(a, text, 4), 3);  // at most size - 1 characters
  EXPECT_STREQ(text, "ren");
  // The length counts the whole stored title "renamed".
  EXPECT_EQ(GetWindowTextLengthA(a), 7);
}

TEST_F(UserTest, ZOrderOfChildrenAndTopLevelWindows) {
  HWND p = Top("P");
  HWND a = Child(p, "a", 1), b = Child(p, "b", 2), c = Child(p, "c", 3);
  // The first created child is on top; a new one goes to the bottom.
  EXPECT_EQ(GetWindow(p, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
  // Inserting after c gives the order b, c, a.
  SetWindowPos(a, c, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // behind c
  EXPECT_EQ(GetWindow(p, GW_CHILD), b);
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), a);
  // HWND_TOP restores the order a, b, c.
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(p, GW_CHILD), a);
  // Top-level: topmost windows stay above the others.
  HWND t = CreateWindowExA(WS_EX_TOPMOST, "Rec", "T", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  HWND q = Top("Q");
  // T is topmost and Q is not, so T heads the top-level list with Q right after it.
  EXPECT_EQ(GetTopWindow(nullptr), t);
  EXPECT_EQ(GetWindow(t, GW_HWNDNEXT), q);
  std::vector<HWND> seen;
  EnumChildWindows(
      p,
      [](HWND h, LPARAM l) {
        reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
        return TRUE;
      },
      (LPARAM)&seen);
  // Enumeration follows z order, which is a, b, c again after the HWND_TOP move.
  EXPECT_EQ(seen, (std::vector<HWND>{a, b, c}));
  // Makes the following EnumChildWindows call report failure.
  Fault("EnumChildWindows");
  EXPECT_FALSE(EnumChildWindows(
      p, [](HWND, LPARAM) { return TRUE; }, 0));
}

TEST_F(UserTest, EnumerationWalksASnapshot) {
  HWND p = Top("P");
  HWND a = Child(p, "a", 1);
  HWND a1 = Child(a, "a1", 11);
  HWND b = Child(p, "b", 2);
  struct Walk {
    std::vector<HWND> seen;
    HWND kill;
  } walk{{}, b};
  // The callback destroys a later sibling and creates a new child: the first is skipped, the second unseen.
  EnumChildWindows(
      p,
      [](HWND h, LPARAM l) {
        auto* w = reinterpret_cast<Walk*>(l);
        w->seen.push_back(h);
        // Only the first callback, for a, destroys b and adds a new child "n" to p, since
        // GetParent(a) is p.
        if (w->seen.size() == 1) {
          DestroyWindow(w->kill);
          CreateWindowExA(0, "Rec", "n", WS_CHILD, 0, 0, 1, 1, GetParent(h), nullptr, nullptr, nullptr);
        }
        return TRUE;
      },
      (LPARAM)&walk);
  // a's own child a1 is reached depth first, b is skipped because it was destroyed, and "n" was
  // not in the list taken at the start.
  EXPECT_EQ(walk.seen, (std::vector<HWND>{a, a1}));
}

TEST_F(UserTest, FramesClientAreasAndMapping) {
  // Set before the window is created, so its frame uses an 18-pixel caption.
  WhProfile_Set("sm4", "18");  // caption
  HWND w = CreateWindowExA(WS_EX_CLIENTEDGE, "Rec", "W", WS_CAPTION | WS_THICKFRAME | WS_VSCROLL, 100, 50, 300, 200,
                           nullptr, nullptr, nullptr, nullptr);
  RECT r, c;
  GetWindowRect(w, &r);
  EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{100, 50, 400, 250}));
  GetClientRect(w, &c);
  // frame 4 + client edge 2 on each side, caption 18, vertical bar 16.
  EXPECT_EQ(c.right, 300 - 12 - 16);
  // 200 - 12 - 18 = 170.
  EXPECT_EQ(c.bottom, 200 - 12 - 18);
  HWND ch = Child(w, "c", 1, 10, 20, 30, 40);
  POINT pt{0, 0};
  // The child's client origin is at x 100 + 6 + 10 = 116 and y 50 + 6 + 18 + 20 = 94.
  ClientToScreen(ch, &pt);
  EXPECT_EQ(pt.x, 100 + 6 + 10);
  EXPECT_EQ(pt.y, 50 + 6 + 18 + 20);
  // Converting back into W's client coordinates gives the child's position, 10,20.
  ScreenToClient(w, &pt);
  EXPECT_EQ(pt.x, 10);
  EXPECT_EQ(pt.y, 20);
  POINT pts[2] = {{0, 0}, {5, 5}};
  // The child point 5,5 lands at 10 + 5, 20 + 5 in W's client area.
  MapWindowPoints(ch, w, pts, 2);
  EXPECT_EQ(pts[1].x, 15);
  EXPECT_EQ(pts[1].y, 25);
  // Shown first so the hit tests below can find W and its visible child.
  ShowWindow(w, SW_SHOW);
  // Client x = 118 - 106 = 12 and y = 96 - 74 = 22, which lie inside the child's 10..40 by 20..60.
  EXPECT_EQ(WindowFromPoint(POINT{100 + 6 + 12, 50 + 24 + 22}), ch);
  // Client x 40 is the child's right edge, so the point belongs to W.
  EXPECT_EQ(WindowFromPoint(POINT{100 + 6 + 40, 50 + 24 + 22}), w);  // right edge of the child is outside it
  // x 99 is one pixel left of W's left edge at 100.
  EXPECT_EQ(WindowFromPoint(POINT{99, 60}), nullptr);
}

TEST_F(UserTest, PositionChangesAndTheReceiversMinimum) {
  HWND w = Top("W");
  g_log.clear();
  g_minWidth = 150;
  // The requested width 100 is raised to 150. SIZE and MOVE both follow POSCHANGED.
  MoveWindow(w, 5, 6, 100, 80, TRUE);
  EXPECT_EQ(g_log, (std::vector<std::string>{"W:POSCHANGING", "W:NCCALCSIZE", "W:POSCHANGED", "W:SIZE", "W:MOVE"}));
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{5, 6, 155, 86}));
  g_log.clear();
  // With all three NO flags nothing changes, and not even POSCHANGING is sent.
  SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_TRUE(g_log.empty());
}

TEST_F(UserTest, NoMoveAndNoSizeHoldAfterTheReceiverEditsThePosition) {
  HWND w = Top("W");  // 10,20 200x100
  g_editPos = true;
  // The cases run in order on one window, each starting from the rectangle the one before left.
  // The expected value is left, top, right, bottom.
  struct Case {
    int x, y, cx, cy;
    UINT flags;
    RECT expected;
    std::vector<std::string> log;
  } cases[] = {
      // A move keeps the size the receiver tried to change, and sends no WM_SIZE.
      {30, 40, 0, 0, SWP_NOSIZE, {37, 47, 237, 147}, {"W:POSCHANGING", "W:NCCALCSIZE", "W:POSCHANGED", "W:MOVE"}},
      // A resize keeps the position the receiver tried to change, and sends no WM_MOVE.
      {0, 0, 50, 60, SWP_NOMOVE, {37, 47, 370, 91}, {"W:POSCHANGING", "W:NCCALCSIZE", "W:POSCHANGED", "W:SIZE"}},
      // Without either flag every edit counts.
      {0, 0, 1, 1, 0, {7, 7, 340, 51}, {"W:POSCHANGING", "W:NCCALCSIZE", "W:POSCHANGED", "W:MOVE"}},
  };
  for (const Case& c : cases) {
    g_log.clear();
    // Third case: starting from 37,47 at 333x44, the receiver turns 0,0,1,1 into 7,7,333,44. That
    // gives 7,7,340,51, and no SIZE because the size did not change.
    SetWindowPos(w, nullptr, c.x, c.y, c.cx, c.cy, c.flags | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_TRUE(EqualRect(&r, &c.expected))
        << c.flags << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    EXPECT_EQ(g_log, c.log) << c.flags;
  }
}

TEST_F(UserTest, ShowEnableAndFocus) {
  HWND p = Top("P");
  HWND c = Child(p, "c", 1);
  EXPECT_FALSE(IsWindowVisible(c));  // the parent is hidden
  // Returns the earlier visibility, which was hidden.
  EXPECT_FALSE(ShowWindow(p, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(c));
  // Showing the top-level window made it active.
  EXPECT_EQ(GetActiveWindow(), p);
  // TRUE because P was visible before the call.
  EXPECT_TRUE(ShowWindow(p, SW_MINIMIZE));
  EXPECT_TRUE(IsIconic(p));
  ShowWindow(p, SW_RESTORE);
  EXPECT_FALSE(IsIconic(p));
  SetFocus(c);
  EXPECT_EQ(GetFocus(), c);
  g_log.clear();
  // FALSE means the window was not disabled before. Only one ENABLE is sent.
  EXPECT_FALSE(EnableWindow(c, FALSE));
  EXPECT_EQ(g_log, (std::vector<std::string>{"c:ENABLE"}));
  EXPECT_EQ(GetFocus(), nullptr);  // a disabled window loses the focus
  // A disabled window cannot take the focus, so none is set and null is returned.
  EXPECT_EQ(SetFocus(c), nullptr);
  // Nonzero because the window was disabled before this call.
  EXPECT_NE(EnableWindow(c, TRUE), FALSE);
  EXPECT_TRUE(IsWindowEnabled(c));
}

TEST_F(UserTest, FindWindowAndAnotherProgramsWindow) {
  HWND mine = Top("Setup Dialog");
  HWND child = Child(mine, "Model X", 1);
  // A window of another process, id 4321, that starts minimized.
  HWND other = WhWindow_PlantForeign("PanelClass", "Model X", WS_OVERLAPPED | WS_VISIBLE | WS_MINIMIZE, 4321);
  EXPECT_EQ(FindWindowA(nullptr, "model x"), other);  // top-level only, case ignored
  EXPECT_NE(FindWindowA(nullptr, "Model X"), child);
  EXPECT_EQ(FindWindowA("panelclass", nullptr), other);
  EXPECT_EQ(FindWindowA("Rec", "Setup"), nullptr);  // the whole title
  EXPECT_EQ(FindWindowA("Rec", "Setup Dialog"), mine);
  DWORD pid = 0;
  GetWindowThreadProcessId(other, &pid);
  EXPECT_EQ(pid, 4321u);
  EXPECT_TRUE(IsWindow(other));
  EXPECT_TRUE(IsIconic(other));
  ShowWindow(other, SW_RESTORE);
  EXPECT_FALSE(IsIconic(other));
  // Bringing the other program's window to the front is allowed.
  EXPECT_TRUE(SetForegroundWindow(other));
  EXPECT_EQ(GetForegroundWindow(), other);
  EXPECT_TRUE(SetForegroundWindow(GetDesktopWindow()));
  EXPECT_FALSE(DestroyWindow(other));  // not ours to destroy
}

TEST_F(UserTest, PropertiesAndAtoms) {
  HWND w = Top("W");
  ATOM a = GlobalAddAtomA("PageData");
  // String atoms are numbered from 0xC000 up.
  EXPECT_GE(a, 0xC000);
  // The name matches without regard to case, so the same atom comes back and gains a second
  // reference.
  EXPECT_EQ(GlobalAddAtomA("pagedata"), a);
  EXPECT_EQ(GlobalFindAtomA("PAGEDATA"), a);
  // "#42" gives the integer atom 42 and no string atom.
  EXPECT_EQ(GlobalAddAtomA("#42"), 42);
  EXPECT_TRUE(SetPropA(w, MAKEINTATOM(a), (HANDLE)(uintptr_t)5));
  EXPECT_EQ(GetPropA(w, "PageData"), (HANDLE)(uintptr_t)5);  // the name finds the atom's property
  SetPropA(w, "Other", (HANDLE)(uintptr_t)6);
  // Property names also match without regard to case. Removing a property returns its handle.
  EXPECT_EQ(RemovePropA(w, "other"), (HANDLE)(uintptr_t)6);
  EXPECT_EQ(GetPropA(w, "Other"), nullptr);
  char name[32];
  // Returns the name's length, 8, without the terminator.
  EXPECT_EQ(GlobalGetAtomNameA(a, name, sizeof name), 8u);
  EXPECT_STREQ(name, "PageData");
  // Returns 0 on success. The two adds left two references, so one still remains.
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtomA("PageData"), a);  // one reference left
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtomA("PageData"), 0);
  // Makes the next atom creation fail, and it returns 0.
  Fault("GlobalAddAtom");
  EXPECT_EQ(GlobalAddAtomA("Can't"), 0);
  DestroyWindow(w);
  // Properties go with the destroyed window.
  EXPECT_EQ(GetPropA(w, MAKEINTATOM(a)), nullptr);
}

TEST_F(UserTest, RectangleEdgesAreExclusive) {
  RECT r;
  SetRect(&r, 0, 0, 10, 5);
  EXPECT_TRUE(PtInRect(&r, POINT{9, 4}));
  EXPECT_FALSE(PtInRect(&r, POINT{10, 4}));
  EXPECT_FALSE(PtInRect(&r, POINT{9, 5}));
  RECT s{10, 0, 20, 5}, out;
  // r ends at x 10, which is exactly where s begins, so nothing overlaps.
  EXPECT_FALSE(IntersectRect(&out, &r, &s));  // touching rectangles share nothing
  EXPECT_TRUE(IsRectEmpty(&out));
  UnionRect(&out, &r, &s);
  EXPECT_TRUE(EqualRect(&out, &(const RECT&)RECT{0, 0, 20, 5}));
  // 10x5 shrunk by 5 and 3 on each side leaves left 5 and right 5, top 3 and bottom 2, which is
  // empty.
  InflateRect(&r, -5, -3);
  EXPECT_TRUE(IsRectEmpty(&r));
}

// ---- the queue ----

TEST_F(UserTest, PostedMessagesFiltersAndQuit) {
  // Messages are posted in the order WM_USER+1 to A, WM_USER+2 to B, WM_KEYDOWN to A, then the
  // quit.
  HWND a = Top("A"), b = Top("B");
  PostMessageA(a, WM_USER + 1, 1, 0);
  PostMessageA(b, WM_USER + 2, 2, 0);
  PostMessageA(a, WM_KEYDOWN, 'X', 0);
  PostQuitMessage(3);
  MSG m;
  // The key range picks WM_KEYDOWN even though it was posted third.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  EXPECT_EQ(m.wParam, (WPARAM)'X');
  // Filtered to window B and left in the queue.
  ASSERT_TRUE(PeekMessageA(&m, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, (UINT)WM_USER + 2);
  // The rest come out in posting order.
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, (UINT)WM_USER + 1);
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, (UINT)WM_USER + 2);
  EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));  // the quit comes after everything posted
  EXPECT_EQ(m.message, (UINT)WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  // A destroyed window's queued messages go with it.
  PostMessageA(a, WM_USER, 0, 0);
  DestroyWindow(a);
  // Nothing else was queued, so A's WM_USER was removed with A.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  // Posting to a destroyed window fails.
  EXPECT_FALSE(PostMessageA(a, WM_USER, 0, 0));
}

TEST_F(UserTest, TranslateMessageMakesCharacters) {
  HWND a = Top("A");
  MSG key{a, WM_KEYDOWN, 'Q', 0, 0, {0, 0}};
  // With no shift key down, 'Q' gives the character 'q', queued as WM_CHAR.
  EXPECT_TRUE(TranslateMessage(&key));
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, (UINT)WM_CHAR);
  EXPECT_EQ(m.wParam, (WPARAM)'q');
  key.wParam = 0x08;
  key.message = WM_SYSKEYDOWN;
  // A system key gives WM_SYSCHAR.
  EXPECT_TRUE(TranslateMessage(&key));
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, (UINT)WM_SYSCHAR);
  key.wParam = 0x10;  // shift alone gives no character
  EXPECT_FALSE(TranslateMessage(&key));
}

TEST_F(UserTest, WindowTimersOnTheVirtualClock) {
  HWND a = Top("A");
  MSG m;
  SetTimer(a, 100, 50, nullptr);
  SetTimer(a, 299, 80, nullptr);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));  // nothing due, and peeking does not move the clock
  ULONGLONG start = WhClock_Now();
  g_log.clear();
  // The loop jumps the clock to each due timer.
  for (int i = 0; i < 3; i++) {
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    DispatchMessageA(&m);
  }
  // Timer 100 is due at 50, timer 299 at 80, and timer 100 again at 100. The clock jumps to each
  // due time in turn.
  EXPECT_EQ(g_log, (std::vector<std::string>{"A:TIMER:100", "A:TIMER:299", "A:TIMER:100"}));
  EXPECT_EQ(WhClock_Now() - start, 100u);
  // A posted message comes before a due tick, and a tick is pending once however late it is.
  WhClock_Advance(1000);
  PostMessageA(a, WM_USER, 0, 0);
  // Both timers are overdue, yet the posted message is returned first.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, (UINT)WM_USER);
  ASSERT_TRUE(PeekMessageA(&m, a, WM_TIMER, WM_TIMER, PM_REMOVE));
  ASSERT_TRUE(PeekMessageA(&m, a, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_FALSE(PeekMessageA(&m, a, WM_TIMER, WM_TIMER, PM_REMOVE));  // both ticks taken, none piled up
  // Setting an id again restarts it; killing it drops its due tick.
  WhClock_Advance(80);
  // After 80 more milliseconds both timers are due. Setting 100 again restarts its period, so only
  // 299's tick remains.
  SetTimer(a, 100, 50, nullptr);
  ASSERT_TRUE(PeekMessageA(&m, a, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(m.wParam, 299u);
  EXPECT_FALSE(PeekMessageA(&m, a, WM_TIMER, WM_TIMER, PM_NOREMOVE));
  WhClock_Advance(50);
  // The 50 ms advance made timer 100 due, and killing it drops that tick.
  EXPECT_TRUE(KillTimer(a, 100));
  // A second kill fails because the timer is gone.
  EXPECT_FALSE(KillTimer(a, 100));
  EXPECT_FALSE(PeekMessageA(&m, a, WM_TIMER, WM_TIMER, PM_REMOVE));
}

// Ids in the order OnTick received them.
std::vector<UINT_PTR> g_ticks;
void CALLBACK OnTick(HWND, UINT, UINT_PTR id, DWORD) { g_ticks.push_back(id); }

TEST_F(UserTest, ThreadTimersCallTheirProcedure) {
  g_ticks.clear();
  // A timer with no window gets an id chosen by the system.
  UINT_PTR id = SetTimer(nullptr, 5, 20, OnTick);
  EXPECT_NE(id, 0u);
  EXPECT_NE(SetTimer(nullptr, 5, 20, OnTick), id);  // the id argument is ignored: a new timer
  MSG m;
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  // A thread timer's WM_TIMER has no window. DispatchMessageA calls OnTick for it.
  EXPECT_EQ(m.hwnd, nullptr);
  EXPECT_EQ(m.message, (UINT)WM_TIMER);
  DispatchMessageA(&m);
  // Both timers share the 20 ms interval, and the first one set fires first.
  EXPECT_EQ(g_ticks, (std::vector<UINT_PTR>{id}));
}

TEST_F(UserTest, AnIdleLoopWithNothingDueEndsInsteadOfHanging) {
  static int stalls = 0;
  stalls = 0;
  // The handler only counts calls, so a stall ends the call instead of waiting.
  WhUser_SetStallHandler([](const char*) { stalls++; });
  HWND a = Top("A");
  MSG m;
  // No message is queued and no timer is set, so GetMessageA reports a stall and returns FALSE
  // instead of blocking.
  EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(stalls, 1);
  SetTimer(a, 1, 30, nullptr);
  EXPECT_TRUE(WhUser_Idle());
  KillTimer(a, 1);
  // With the only timer killed, nothing is due, so a second stall is reported.
  EXPECT_FALSE(WhUser_Idle());
  EXPECT_EQ(stalls, 2);
}

}  // namespace

// Three rounds of 40 windows, each with a child. Every child must report its own window as parent.
TEST_F(UserTest, NoWindowHandleReadsAsTheDesktop) {
  // Enough windows to use every low slot, then frees and reuses them: each
  // one must stay a parent of its own children, never the desktop.
  std::vector<HWND> made;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 40; ++i) {
      HWND w = Top("T");
      ASSERT_NE(w, nullptr);
      EXPECT_NE(w, GetDesktopWindow());
      HWND c = Child(w, "c", 1);
      ASSERT_NE(c, nullptr);
      EXPECT_NE(c, GetDesktopWindow());
      EXPECT_EQ(GetParent(c), w);
      EXPECT_TRUE(IsChild(w, c));
      made.push_back(w);
    }
    // Freed slots are reused by the next round.
    for (HWND w : made) DestroyWindow(w);
    made.clear();
  }
}

TEST_F(UserTest, ResetKeepsTheSystemClasses) {
  WhUser_Reset();
  // The system's classes are there for a program's first call, whichever
  // it is: registering one of their names is refused as before any window.
  WNDCLASSA mine{};
  mine.lpfnWndProc = DefWindowProcA;
  mine.lpszClassName = "Button";
  // "Button" is a system class, so the program may not register it even right after a reset.
  EXPECT_EQ(RegisterClassA(&mine), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLASS_ALREADY_EXISTS);
  WhUser_Reset();
  WNDCLASSA info{};
  // A reset drops classes the program registered, such as "Rec".
  EXPECT_FALSE(GetClassInfoA(nullptr, "Rec", &info));  // the program's class is gone
  // Each system class is found, and a popup window of it can be created.
  for (const char* cls : {"#32770", "button", "edit", "static", "listbox", "combobox", "scrollbar"}) {
    EXPECT_TRUE(GetClassInfoA(nullptr, cls, &info)) << cls;
    HWND w = CreateWindowExA(0, cls, "", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(w, nullptr) << cls;
    DestroyWindow(w);
  }
}

TEST_F(UserTest, RemovedForeignWindowIsGone) {
  HWND other = WhWindow_PlantForeign("#32770", "Twain Setup", WS_POPUP | WS_VISIBLE, 4242);
  ASSERT_TRUE(IsWindow(other));
  SetForegroundWindow(other);
  EXPECT_EQ(FindWindowA("#32770", "Twain Setup"), other);
  EXPECT_TRUE(WhWindow_RemoveForeign(other));
  EXPECT_FALSE(IsWindow(other));
  EXPECT_EQ(FindWindowA("#32770", "Twain Setup"), nullptr);
  // The removed window no longer holds the foreground.
  EXPECT_NE(GetForegroundWindow(), other);
  EXPECT_FALSE(WhWindow_RemoveForeign(other));  // already gone
  HWND mine = Top("Mine");
  EXPECT_FALSE(WhWindow_RemoveForeign(mine));  // only planted windows
  EXPECT_TRUE(IsWindow(mine));
}
