// Painting: update regions, WM_PAINT generation, erasing, clipping of
// children and siblings, non-client frames, scrolling and screenshots.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "winhost_test.h"
#include "winhost/user.h"
#include "winhost/gdi.h"

namespace {

struct Paint {
  HWND window;
  RECT rc;
  BOOL fErase;
};
std::vector<Paint> g_paints;
std::vector<HWND> g_erases;
std::vector<std::string> g_order;
HBRUSH g_paintBrush = nullptr;  // the paint handler fills the whole client area with it
bool g_validate = true;         // false: WM_PAINT answered without BeginPaint

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_PAINT: {
      g_order.push_back("PAINT");
      if (!g_validate) return 0;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      g_paints.push_back(Paint{h, ps.rcPaint, ps.fErase});
      if (g_paintBrush) {
        RECT c;
        GetClientRect(h, &c);
        FillRect(dc, &c, g_paintBrush);
      }
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND: g_erases.push_back(h); break;
    case WM_TIMER: g_order.push_back("TIMER"); return 0;
    case WM_USER: g_order.push_back("USER"); return 0;
    case WM_MOUSEMOVE: g_order.push_back("MOUSE"); return 0;
  }
  return DefWindowProcA(h, m, wp, lp);
}

class PaintTest : public WinhostTest {
 protected:
  void SetUp() override {
    WinhostTest::SetUp();
    g_paints.clear();
    g_erases.clear();
    g_order.clear();
    g_paintBrush = nullptr;
    g_validate = true;
    white = CreateSolidBrush(RGB(255, 255, 255));
    red = CreateSolidBrush(RGB(255, 0, 0));
    blue = CreateSolidBrush(RGB(0, 0, 255));
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "White";
    wc.hbrBackground = white;
    ASSERT_TRUE(RegisterClassA(&wc));
    wc.lpszClassName = "Red";
    wc.hbrBackground = red;
    ASSERT_TRUE(RegisterClassA(&wc));
    wc.lpszClassName = "Blue";
    wc.hbrBackground = blue;
    ASSERT_TRUE(RegisterClassA(&wc));
    wc.lpszClassName = "Bare";
    wc.hbrBackground = nullptr;
    ASSERT_TRUE(RegisterClassA(&wc));
  }
  void TearDown() override {
    WhUser_Reset();
    DeleteObject(white);
    DeleteObject(red);
    DeleteObject(blue);
    WinhostTest::TearDown();
  }
  HWND Top(const char* cls = "White", DWORD style = WS_POPUP | WS_VISIBLE) {
    return CreateWindowExA(0, cls, "top", style, 50, 40, 120, 100, nullptr, nullptr, nullptr, nullptr);
  }
  HWND Child(HWND parent, const char* cls, int x, int y, int w, int h, DWORD style = 0, int id = 1) {
    return CreateWindowExA(0, cls, "c", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, (HMENU)(intptr_t)id, nullptr,
                           nullptr);
  }
  int PaintsOf(HWND h) const {
    int n = 0;
    for (auto& p : g_paints) n += p.window == h;
    return n;
  }
  HBRUSH white, red, blue;
};

TEST_F(PaintTest, UpdateRegionsAddAndValidate) {
  HWND top = Top();
  WhUser_Pump();
  RECT r;
  EXPECT_FALSE(GetUpdateRect(top, &r, FALSE));
  RECT a{10, 10, 20, 20}, b{30, 5, 40, 15};
  InvalidateRect(top, &a, FALSE);
  InvalidateRect(top, &b, FALSE);
  ASSERT_TRUE(GetUpdateRect(top, &r, FALSE));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 5);
  EXPECT_EQ(r.right, 40);
  EXPECT_EQ(r.bottom, 20);
  ValidateRect(top, &b);
  GetUpdateRect(top, &r, FALSE);
  EXPECT_EQ(r.right, 20);
  EXPECT_EQ(r.top, 10);
  // Parts outside the client area are not kept.
  ValidateRect(top, nullptr);
  RECT outside{200, 200, 300, 300};
  InvalidateRect(top, &outside, TRUE);
  EXPECT_FALSE(GetUpdateRect(top, nullptr, FALSE));
  // The region of a window handle: as many pixels as invalidated.
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  InvalidateRect(top, &a, FALSE);
  EXPECT_EQ(GetUpdateRgn(top, rgn, FALSE), SIMPLEREGION);
  RECT box;
  GetRgnBox(rgn, &box);
  EXPECT_TRUE(EqualRect(&box, &a));
  DeleteObject(rgn);
}

TEST_F(PaintTest, PaintComesAfterPostedAndInputBeforeTimersAndRepeatsUntilValidated) {
  HWND top = Top();
  WhUser_Pump();
  g_order.clear();
  SetTimer(top, 1, 10, nullptr);
  WhClock_Advance(20);
  InvalidateRect(top, nullptr, FALSE);
  WhInput_MoveToWindow(top, 5, 5);
  PostMessageA(top, WM_USER, 0, 0);
  MSG m;
  for (int i = 0; i < 4 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); i++) DispatchMessageA(&m);
  EXPECT_EQ(g_order, (std::vector<std::string>{"USER", "MOUSE", "PAINT", "TIMER"}));
  KillTimer(top, 1);
  // A handler that never validates: the guard reports it once and drops the region.
  static int stalls;
  stalls = 0;
  WhUser_SetStallHandler([](const char*) { stalls++; });
  WhUser_SetPaintGuard(TRUE);
  g_validate = false;
  g_order.clear();
  InvalidateRect(top, nullptr, FALSE);
  WhUser_Pump();
  WhUser_SetPaintGuard(FALSE);
  EXPECT_EQ(g_order, (std::vector<std::string>{"PAINT"}));
  EXPECT_EQ(stalls, 1);
  EXPECT_FALSE(GetUpdateRect(top, nullptr, FALSE));
  // Without the guard only the event log hears of it.
  int notes = Events(WH_EV_NOTE);
  InvalidateRect(top, nullptr, FALSE);
  WhUser_Pump();
  EXPECT_EQ(stalls, 1);
  EXPECT_EQ(Events(WH_EV_NOTE), notes + 1);
}

TEST_F(PaintTest, ChildrenAreInvalidatedWithTheParentUnlessClipped) {
  struct Case {
    DWORD parentStyle;
    int childPaints;
  } cases[] = {{0, 1}, {WS_CLIPCHILDREN, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parentStyle);
    WhUser_Reset();
    SetUp();
    HWND top = Top("White", WS_POPUP | WS_VISIBLE | c.parentStyle);
    HWND child = Child(top, "Red", 10, 10, 30, 30);
    WhUser_Pump();
    g_paints.clear();
    InvalidateRect(top, nullptr, TRUE);
    WhUser_Pump();
    EXPECT_EQ(PaintsOf(top), 1);
    EXPECT_EQ(PaintsOf(child), c.childPaints);
    // Parents paint before their children.
    if (c.childPaints) {
      EXPECT_EQ(g_paints[0].window, top);
    }
  }
}

TEST_F(PaintTest, BeginPaintErasesWithTheClassBrushOnlyInsideTheUpdateRegion) {
  HWND top = Top("Bare");
  WhUser_Pump();
  EXPECT_EQ(WhWindow_GetPixel(top, 5, 5), RGB(255, 255, 255));  // a new surface is white
  SetClassLongA(top, GCL_HBRBACKGROUND, (LONG)(uintptr_t)blue);
  RECT a{0, 0, 10, 10};
  g_erases.clear();
  g_paints.clear();
  InvalidateRect(top, &a, TRUE);
  WhUser_Pump();
  ASSERT_EQ(g_paints.size(), 1u);
  EXPECT_EQ(g_erases.size(), 1u);
  EXPECT_FALSE(g_paints[0].fErase);  // erased by the default
  EXPECT_TRUE(EqualRect(&g_paints[0].rc, &a));
  EXPECT_EQ(WhWindow_GetPixel(top, 9, 9), RGB(0, 0, 255));
  EXPECT_EQ(WhWindow_GetPixel(top, 10, 9), RGB(255, 255, 255));  // right edge exclusive
  // Without erasing no WM_ERASEBKGND; a paint handler's drawing is clipped to the update region.
  g_erases.clear();
  g_paintBrush = red;
  RECT b{20, 20, 30, 25};
  InvalidateRect(top, &b, FALSE);
  WhUser_Pump();
  EXPECT_TRUE(g_erases.empty());
  EXPECT_EQ(WhWindow_GetPixel(top, 25, 22), RGB(255, 0, 0));
  EXPECT_EQ(WhWindow_GetPixel(top, 5, 5), RGB(0, 0, 255));
  EXPECT_EQ(WhWindow_GetPixel(top, 25, 25), RGB(255, 255, 255));
  // A class without a brush: nothing erased, fErase tells the handler.
  SetClassLongA(top, GCL_HBRBACKGROUND, 0);
  g_paintBrush = nullptr;
  g_paints.clear();
  InvalidateRect(top, nullptr, TRUE);
  WhUser_Pump();
  ASSERT_EQ(g_paints.size(), 1u);
  EXPECT_TRUE(g_paints[0].fErase);
  EXPECT_EQ(WhWindow_GetPixel(top, 5, 5), RGB(0, 0, 255));
}

TEST_F(PaintTest, ChildrenAndSiblingsClipAndTheScreenshotShowsThem) {
  HWND top = Top("White", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  HWND low = Child(top, "Red", 10, 10, 40, 40, WS_CLIPSIBLINGS, 1);
  HWND high = Child(top, "Blue", 30, 30, 40, 40, WS_CLIPSIBLINGS, 2);
  SetWindowPos(high, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  WhUser_Pump();
  EXPECT_EQ(WhWindow_GetPixel(top, 5, 5), RGB(255, 255, 255));
  EXPECT_EQ(WhWindow_GetPixel(top, 15, 15), RGB(255, 0, 0));
  EXPECT_EQ(WhWindow_GetPixel(top, 35, 35), RGB(0, 0, 255));  // the sibling above wins
  EXPECT_EQ(WhWindow_GetPixel(low, 25, 25), RGB(0, 0, 255));
  // Repainting the lower one leaves the one above alone.
  InvalidateRect(low, nullptr, TRUE);
  WhUser_Pump();
  EXPECT_EQ(WhWindow_GetPixel(top, 35, 35), RGB(0, 0, 255));
  // GetDC draws outside the update region but not over children (WS_CLIPCHILDREN).
  HDC dc = GetDC(top);
  RECT all{0, 0, 120, 100};
  FillRect(dc, &all, GetStockObject(BLACK_BRUSH) ? (HBRUSH)GetStockObject(BLACK_BRUSH) : red);
  ReleaseDC(top, dc);
  EXPECT_EQ(WhWindow_GetPixel(top, 5, 5), RGB(0, 0, 0));
  EXPECT_EQ(WhWindow_GetPixel(top, 15, 15), RGB(255, 0, 0));
  // Hiding a child gives its area back to the parent.
  ShowWindow(high, SW_HIDE);
  WhUser_Pump();
  EXPECT_EQ(WhWindow_GetPixel(top, 65, 65), RGB(255, 255, 255));
  EXPECT_EQ(WhWindow_GetPixel(top, 35, 35), RGB(255, 0, 0));
  std::string png = RootDir() + "/shot.png", screen = RootDir() + "/screen.png";
  ASSERT_TRUE(WhWindow_Screenshot(top, png.c_str()));
  ASSERT_TRUE(WhScreen_Screenshot(screen.c_str()));
  for (const auto& path : {png, screen}) {
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    unsigned char sig[8] = {};
    EXPECT_EQ(fread(sig, 1, 8, f), 8u);
    fclose(f);
    EXPECT_EQ(sig[1], 'P');
    EXPECT_EQ(sig[2], 'N');
  }
}

// A part of a window that another stops covering (hidden, moved, shrunk,
// destroyed) is repainted by whatever lies under it now: the parent, or a
// sibling below, not left with the pixels of the window that went.
TEST_F(PaintTest, AnUncoveredAreaIsRepaintedByWhatLiesUnderIt) {
  struct Case {
    const char* what;
    DWORD parentStyle;
    std::function<void(HWND cover)> uncover;
  } cases[] = {
      {"hidden", WS_CLIPCHILDREN, [](HWND c) { ShowWindow(c, SW_HIDE); }},
      {"hidden, parent not clipping", 0, [](HWND c) { ShowWindow(c, SW_HIDE); }},
      {"moved away", WS_CLIPCHILDREN,
       [](HWND c) { SetWindowPos(c, nullptr, 80, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }},
      {"moved, parent not clipping", 0,
       [](HWND c) { SetWindowPos(c, nullptr, 80, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }},
      {"shrunk", WS_CLIPCHILDREN, [](HWND c) { SetWindowPos(c, nullptr, 0, 0, 5, 5, SWP_NOMOVE | SWP_NOZORDER); }},
      {"destroyed", WS_CLIPCHILDREN, [](HWND c) { DestroyWindow(c); }},
      {"destroyed, parent not clipping", 0, [](HWND c) { DestroyWindow(c); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND top = Top("White", WS_POPUP | WS_VISIBLE | c.parentStyle);
    // A sibling below (red) and the cover above it (blue), both clipping siblings.
    HWND below = Child(top, "Red", 10, 10, 30, 30, WS_CLIPSIBLINGS, 1);
    HWND cover = Child(top, "Blue", 20, 20, 40, 40, WS_CLIPSIBLINGS, 2);
    SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    WhUser_Pump();
    ASSERT_EQ(WhWindow_GetPixel(top, 30, 30), RGB(0, 0, 255));
    c.uncover(cover);
    WhUser_Pump();
    EXPECT_EQ(WhWindow_GetPixel(top, 30, 30), RGB(255, 0, 0)) << "the sibling below";
    EXPECT_EQ(WhWindow_GetPixel(top, 50, 50), RGB(255, 255, 255)) << "the parent";
    EXPECT_EQ(WhWindow_GetPixel(top, 15, 15), RGB(255, 0, 0));
    (void)below;
    DestroyWindow(top);
  }
}

// A parent that does not clip its children paints over all of them, so its
// invalidation reaches a grandchild even through a child that clips its own.
TEST_F(PaintTest, AParentThatDoesNotClipRepaintsEveryDescendant) {
  HWND top = Top("White");
  HWND mid = Child(top, "Red", 10, 10, 80, 80, WS_CLIPCHILDREN);
  HWND inner = Child(mid, "Blue", 10, 10, 30, 30);
  WhUser_Pump();
  ASSERT_EQ(WhWindow_GetPixel(inner, 15, 15), RGB(0, 0, 255));
  g_paints.clear();
  InvalidateRect(top, nullptr, TRUE);
  WhUser_Pump();
  EXPECT_EQ(PaintsOf(mid), 1);
  EXPECT_EQ(PaintsOf(inner), 1);
  EXPECT_EQ(WhWindow_GetPixel(inner, 15, 15), RGB(0, 0, 255)) << "the grandchild shows again";
  DestroyWindow(top);
}

// A top-level window that goes, moves or shrinks uncovers what was beneath
// it: the window there is told to repaint just that part, and the desktop
// shows its background where no window is.
TEST_F(PaintTest, ATopLevelWindowThatGoesUncoversTheWindowsAndTheDesktop) {
  struct Case {
    const char* what;
    std::function<void(HWND cover)> uncover;
  } cases[] = {
      {"hidden", [](HWND c) { ShowWindow(c, SW_HIDE); }},
      {"destroyed", [](HWND c) { DestroyWindow(c); }},
      {"moved away", [](HWND c) { SetWindowPos(c, nullptr, 400, 400, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }},
      {"shrunk", [](HWND c) { SetWindowPos(c, nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOZORDER); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The window beneath spans (50, 40)-(170, 140) on the screen, the cover (100, 80)-(200, 180).
    HWND beneath = Top("White");
    HWND cover = CreateWindowExA(0, "Blue", "cover", WS_POPUP | WS_VISIBLE, 100, 80, 100, 100, nullptr, nullptr,
                                 nullptr, nullptr);
    WhUser_Pump();
    HDC screen = GetDC(nullptr);
    RECT mark{185, 165, 195, 175};  // on the desktop, under the cover alone
    FillRect(screen, &mark, (HBRUSH)GetStockObject(BLACK_BRUSH));
    ReleaseDC(nullptr, screen);
    g_paints.clear();
    c.uncover(cover);
    WhUser_Pump();
    ASSERT_EQ(PaintsOf(beneath), 1);
    for (const Paint& p : g_paints)
      if (p.window == beneath) {
        EXPECT_EQ(p.rc.left, 50);
        EXPECT_EQ(p.rc.top, 40);
        EXPECT_EQ(p.rc.right, 120);
        EXPECT_EQ(p.rc.bottom, 100);
      }
    std::vector<DWORD> pixels(1024 * 768);
    ASSERT_TRUE(WhScreen_Compose(pixels.data(), 1024, 768));
    EXPECT_EQ(pixels[170 * 1024 + 190] & 0xFFFFFF, pixels[5 * 1024 + 5] & 0xFFFFFF) << "the desktop's background";
    EXPECT_EQ(pixels[90 * 1024 + 110] & 0xFFFFFF, 0xFFFFFFu) << "the window beneath";
    if (IsWindow(cover)) DestroyWindow(cover);
    DestroyWindow(beneath);
    WhUser_Pump();
  }
}

TEST_F(PaintTest, UpdateWindowPaintsAtOnceAndTheRedrawFlagSuspends) {
  HWND top = Top();
  HWND child = Child(top, "Red", 10, 10, 20, 20);
  WhUser_Pump();
  g_paints.clear();
  UpdateWindow(top);
  EXPECT_TRUE(g_paints.empty());  // nothing to paint: nothing sent
  InvalidateRect(top, nullptr, FALSE);
  UpdateWindow(top);
  EXPECT_EQ(PaintsOf(top), 1);
  EXPECT_EQ(PaintsOf(child), 1);
  g_paints.clear();
  SendMessageA(top, WM_SETREDRAW, FALSE, 0);
  InvalidateRect(top, nullptr, FALSE);
  WhUser_Pump();
  EXPECT_TRUE(g_paints.empty());
  SendMessageA(top, WM_SETREDRAW, TRUE, 0);
  EXPECT_TRUE(g_paints.empty());  // resuming paints nothing by itself
  WhUser_Pump();
  EXPECT_EQ(PaintsOf(top), 1);  // what accumulated comes now
  // Validate all without drawing, invalidate the client without erasing, update: one paint.
  g_paints.clear();
  g_erases.clear();
  InvalidateRect(top, nullptr, TRUE);
  RedrawWindow(top, nullptr, nullptr, RDW_VALIDATE | RDW_NOFRAME | RDW_NOERASE | RDW_ALLCHILDREN);
  InvalidateRect(top, nullptr, FALSE);
  UpdateWindow(top);
  WhUser_Pump();
  EXPECT_EQ(PaintsOf(top), 1);
  EXPECT_TRUE(g_erases.empty());
}

TEST_F(PaintTest, ScrollWindowMovesPixelsAndInvalidatesTheStrip) {
  HWND top = Top("Bare");
  WhUser_Pump();
  HDC dc = GetDC(top);
  RECT band{0, 0, 120, 10};
  FillRect(dc, &band, red);
  ReleaseDC(top, dc);
  ValidateRect(top, nullptr);
  ScrollWindow(top, 0, 20, nullptr, nullptr);
  EXPECT_EQ(WhWindow_GetPixel(top, 50, 25), RGB(255, 0, 0));
  EXPECT_EQ(WhWindow_GetPixel(top, 50, 35), RGB(255, 255, 255));
  RECT r;
  ASSERT_TRUE(GetUpdateRect(top, &r, FALSE));
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.bottom, 20);
  EXPECT_EQ(r.right, 120);
  // ScrollWindowEx with a rectangle: only inside it, the uncovered part reported.
  ValidateRect(top, nullptr);
  RECT area{0, 20, 60, 40}, upd;
  ScrollWindowEx(top, 30, 0, &area, &area, nullptr, &upd, 0);
  EXPECT_EQ(WhWindow_GetPixel(top, 35, 25), RGB(255, 0, 0));
  EXPECT_EQ(upd.left, 0);
  EXPECT_EQ(upd.right, 30);
  EXPECT_FALSE(GetUpdateRect(top, nullptr, FALSE));  // no SW_INVALIDATE
}

TEST_F(PaintTest, TheClassicFrameAndCaption) {
  HWND top = CreateWindowExA(0, "White", "Caption", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 10, 10, 200,
                             120, nullptr, nullptr, nullptr, nullptr);
  WhUser_Pump();
  RECT wr;
  GetWindowRect(top, &wr);
  std::string png = RootDir() + "/frame.png";
  EXPECT_TRUE(WhWindow_Screenshot(top, png.c_str()));
  // A caption pixel in the active caption colour, a client pixel in the class brush.
  POINT inCaption{wr.left + 100, wr.top + 3 + 5};
  ScreenToClient(top, &inCaption);
  EXPECT_EQ(WhWindow_GetPixel(top, inCaption.x, inCaption.y), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(WhWindow_GetPixel(top, 10, 10), RGB(255, 255, 255));
  // Inactive: the caption turns to the inactive colour.
  HWND other = Top();
  WhUser_Pump();
  EXPECT_EQ(GetActiveWindow(), other);
  EXPECT_EQ(WhWindow_GetPixel(top, inCaption.x, inCaption.y), GetSysColor(COLOR_INACTIVECAPTION));
}

}  // namespace

// The screen's DC draws on the desktop's pixels, which every such DC and
// the composed screen share; a DC only asked for its caps or metrics works
// as well.
TEST_F(PaintTest, TheScreensDcDrawsOnTheDesktop) {
  HDC measure = GetDC(nullptr);
  ASSERT_TRUE(measure);
  EXPECT_EQ(GetDeviceCaps(measure, LOGPIXELSY), 96);
  TEXTMETRICA tm{};
  EXPECT_TRUE(GetTextMetricsA(measure, &tm));
  ReleaseDC(nullptr, measure);

  HDC dc = GetDC(nullptr);
  COLORREF desktop = GetPixel(dc, 5, 5);
  EXPECT_EQ(desktop, GetSysColor(COLOR_BACKGROUND));
  RECT r{10, 10, 20, 20};
  FillRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
  ReleaseDC(nullptr, dc);
  HDC again = GetDC(nullptr);
  EXPECT_EQ(GetPixel(again, 15, 15), RGB(0, 0, 0));
  ReleaseDC(nullptr, again);
  std::vector<DWORD> screen(1024 * 768);
  ASSERT_TRUE(WhScreen_Compose(screen.data(), 1024, 768));
  EXPECT_EQ(screen[15 * 1024 + 15] & 0xFFFFFF, 0u);
  EXPECT_EQ(screen[5 * 1024 + 5] & 0xFFFFFF, screen[700 * 1024 + 1000] & 0xFFFFFF);
}
