// Scroll bars of windows: state, the client area they take, and the codes
// that clicks, holds and drags send.
#include <string>
#include <vector>

#include "winhost_test.h"
#include "winhost/user.h"

namespace {

struct Note {
  UINT message;
  int code;
  int pos;
};
std::vector<Note> g_notes;
std::vector<int> g_sizes;  // widths from WM_SIZE

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_VSCROLL || m == WM_HSCROLL) {
    g_notes.push_back(Note{m, LOWORD(wp), (short)HIWORD(wp)});
    return 0;
  }
  if (m == WM_SIZE) g_sizes.push_back(LOWORD(lp));
  return DefWindowProcA(h, m, wp, lp);
}

class ScrollTest : public WinhostTest {
 protected:
  void SetUp() override {
    WinhostTest::SetUp();
    g_notes.clear();
    g_sizes.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "Sc";
    ASSERT_TRUE(RegisterClassA(&wc));
    // A frameless window at (100, 100), 120 x 100: the vertical bar takes x 104..119.
    win = CreateWindowExA(0, "Sc", "s", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 100, 100, 120, 100, nullptr, nullptr,
                          nullptr, nullptr);
    ASSERT_TRUE(win);
    WhUser_Pump();
    g_sizes.clear();
  }
  std::vector<int> Codes() const {
    std::vector<int> out;
    for (auto& n : g_notes) out.push_back(n.code);
    return out;
  }
  // A point of the vertical bar, in screen coordinates.
  POINT Bar(int y) const { return POINT{100 + 112, 100 + y}; }
  HWND win = nullptr;
};

TEST_F(ScrollTest, RangeAndPositionClampAndAnEmptyRangeRemovesTheBar) {
  RECT c;
  GetClientRect(win, &c);
  EXPECT_EQ(c.right, 120 - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_TRUE(SetScrollRange(win, SB_VERT, 10, 50, TRUE));
  EXPECT_EQ(SetScrollPos(win, SB_VERT, 70, TRUE), 10);  // the old position, clamped to the new range
  EXPECT_EQ(GetScrollPos(win, SB_VERT), 50);
  int lo = 0, hi = 0;
  GetScrollRange(win, SB_VERT, &lo, &hi);
  EXPECT_EQ(lo, 10);
  EXPECT_EQ(hi, 50);
  // min == max: the bar goes, the client area grows and WM_SIZE says so.
  SetScrollRange(win, SB_VERT, 0, 0, TRUE);
  GetClientRect(win, &c);
  EXPECT_EQ(c.right, 120);
  EXPECT_EQ(GetWindowLongA(win, GWL_STYLE) & WS_VSCROLL, 0);
  ASSERT_FALSE(g_sizes.empty());
  EXPECT_EQ(g_sizes.back(), 120);
  // Both bars shown again by ShowScrollBar.
  ShowScrollBar(win, SB_BOTH, TRUE);
  GetClientRect(win, &c);
  EXPECT_EQ(c.right, 120 - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(c.bottom, 100 - GetSystemMetrics(SM_CYHSCROLL));
  EXPECT_EQ(g_sizes.back(), c.right);
}

TEST_F(ScrollTest, PageLimitsThePositionAndNothingToScrollHidesOrDisables) {
  struct Case {
    int min, max;
    UINT page;
    int pos;
    UINT mask;
    int expectPos;
    bool visible;
  } cases[] = {
      {0, 99, 10, 95, SIF_ALL, 90, true},
      {0, 99, 10, -5, SIF_ALL, 0, true},
      {0, 9, 20, 3, SIF_ALL, 0, false},  // a page larger than the range
      {0, 9, 20, 3, SIF_ALL | SIF_DISABLENOSCROLL, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max);
    SCROLLINFO si{sizeof si, c.mask, c.min, c.max, c.page, c.pos, 0};
    EXPECT_EQ(SetScrollInfo(win, SB_VERT, &si, TRUE), c.expectPos);
    EXPECT_EQ((GetWindowLongA(win, GWL_STYLE) & WS_VSCROLL) != 0, c.visible);
    SCROLLINFO out{sizeof out, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(win, SB_VERT, &out));
    EXPECT_EQ(out.nPos, c.expectPos);
    EXPECT_LE(out.nPage, (UINT)(c.max - c.min + 1));
  }
}

TEST_F(ScrollTest, ArrowsRepeatWhileHeldOnTheClock) {
  SetScrollRange(win, SB_VERT, 0, 100, TRUE);
  POINT down = Bar(95);  // the lower arrow
  WhInput_MoveTo(down.x, down.y);
  WhInput_ButtonDown(WH_BUTTON_LEFT);
  WhInput_Wait(375);
  WhInput_ButtonUp(WH_BUTTON_LEFT);
  DWORD start = GetTickCount();
  WhUser_Pump();
  // At once, then at 250, 300 and 350 ms; the release ends it.
  EXPECT_EQ(Codes(), (std::vector<int>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
  EXPECT_GE(GetTickCount() - start, 375u);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetScrollPos(win, SB_VERT), 0);  // the bar never moves by itself
  // A quick click on the upper arrow: one step and the end.
  g_notes.clear();
  POINT up = Bar(3);
  WhInput_Click(up.x, up.y);
  WhUser_Pump();
  EXPECT_EQ(Codes(), (std::vector<int>{SB_LINEUP, SB_ENDSCROLL}));
}

TEST_F(ScrollTest, ShaftPagesAndTheThumbTracks) {
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 99, 20, 0, 0};
  SetScrollInfo(win, SB_VERT, &si, TRUE);
  POINT shaft = Bar(70);
  WhInput_Click(shaft.x, shaft.y);
  WhUser_Pump();
  EXPECT_EQ(Codes(), (std::vector<int>{SB_PAGEDOWN, SB_ENDSCROLL}));
  // Drag the thumb (at the top of the shaft) to the bottom.
  g_notes.clear();
  POINT from = Bar(20), to = Bar(200);
  WhInput_Drag(from.x, from.y, to.x, to.y);
  WhUser_Pump();
  ASSERT_GE(g_notes.size(), 3u);
  EXPECT_EQ(g_notes[0].code, SB_THUMBTRACK);
  EXPECT_EQ(g_notes[g_notes.size() - 2].code, SB_THUMBPOSITION);
  EXPECT_EQ(g_notes[g_notes.size() - 2].pos, 80);  // the largest position the page allows
  EXPECT_EQ(g_notes.back().code, SB_ENDSCROLL);
  for (auto& n : g_notes) EXPECT_EQ(n.message, (UINT)WM_VSCROLL);
}

TEST_F(ScrollTest, DisabledArrowsTakeNoPress) {
  SetScrollRange(win, SB_VERT, 0, 100, TRUE);
  EXPECT_TRUE(EnableScrollBar(win, SB_VERT, ESB_DISABLE_DOWN));
  POINT down = Bar(95);
  WhInput_Click(down.x, down.y);
  WhUser_Pump();
  EXPECT_TRUE(g_notes.empty());
  POINT up = Bar(3);
  WhInput_Click(up.x, up.y);
  WhUser_Pump();
  EXPECT_EQ(Codes(), (std::vector<int>{SB_LINEUP, SB_ENDSCROLL}));
}

}  // namespace
