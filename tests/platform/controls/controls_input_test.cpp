// The controls as a person uses them: clicks at screen points, the wheel and
// keys go through the layer's input path into a modeless dialog run by its
// own IsDialogMessage loop, as a program runs it.
#include <algorithm>
#include <string>
#include <vector>

#include "dialog_fixture.h"

namespace {

constexpr int kScrolling = 500, kCombo = 501, kEdit = 502, kView = 503, kList = 504, kBar = 505;
constexpr int kMaxText = 9000;  // what RecordProc notes for the edit's EN_MAXTEXT

std::vector<int>& Commands() {
  static std::vector<int> c;
  return c;
}

INT_PTR CALLBACK RecordProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  (void)h;
  switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) Commands().push_back(LOWORD(wp));
      if (LOWORD(wp) == kEdit && HIWORD(wp) == EN_MAXTEXT) Commands().push_back(kMaxText);
      return TRUE;
    case WM_VSCROLL:
      if (GetDlgCtrlID((HWND)lp) == kBar) Commands().push_back(1000 + LOWORD(wp));
      return TRUE;
  }
  return FALSE;
}

class ControlsInputTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    Commands().clear();
    dialog_ = CreateDialogParamA(Res(), MAKEINTRESOURCEA(kScrolling), nullptr, RecordProc, 0);
    ASSERT_NE(dialog_, nullptr);
    ShowWindow(dialog_, SW_SHOW);
    combo_ = GetDlgItem(dialog_, kCombo);
    for (const char* s : {"Letter", "A4", "Legal", "Executive"}) SendMessageA(combo_, CB_ADDSTRING, 0, (LPARAM)s);
    SendMessageA(combo_, CB_SETCURSEL, 0, 0);
    view_ = GetDlgItem(dialog_, kView);
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 150;
    col.pszText = const_cast<char*>("Name");
    SendMessageA(view_, LVM_INSERTCOLUMNA, 0, (LPARAM)&col);
    for (int i = 0; i < 40; i++) {
      std::string name = "Entry " + std::to_string(i + 1);
      LVITEMA it{};
      it.mask = LVIF_TEXT;
      it.iItem = i;
      it.pszText = name.data();
      SendMessageA(view_, LVM_INSERTITEMA, 0, (LPARAM)&it);
    }
    list_ = GetDlgItem(dialog_, kList);
    for (int i = 0; i < 30; i++) SendMessageA(list_, LB_ADDSTRING, 0, (LPARAM)("Item " + std::to_string(i)).c_str());
    HWND bar = GetDlgItem(dialog_, kBar);
    SendMessageA(bar, SBM_SETRANGE, 0, 10);
    Run();
  }
  void TearDown() override {
    if (IsWindow(dialog_)) DestroyWindow(dialog_);
    DialogTest::TearDown();
  }
  // The program's loop: every message through IsDialogMessage until the
  // injected input is taken.
  void Run() { RunDialogLoop(dialog_); }
  HWND DroppedList() { return FindWindowA("ComboLBox", nullptr); }
  // The client middle of a row of a list view, and whether the row is seen whole.
  RECT RowRect(int row) {
    RECT r{};
    SendMessageA(view_, LVM_GETITEMRECT, (WPARAM)row, (LPARAM)&r);
    return r;
  }
  bool RowSeen(int row) {
    RECT r = RowRect(row), c{};
    GetClientRect(view_, &c);
    return r.top >= 0 && r.bottom <= c.bottom;
  }
  void ClickRow(int row) {
    RECT r = RowRect(row);
    WhInput_ClickWindow(view_, 10, (r.top + r.bottom) / 2);
    Run();
  }
  void WheelOver(HWND h, int notches) {
    WhInput_MoveToWindow(h, 10, 10);
    WhInput_Wheel(-notches * WHEEL_DELTA);
    Run();
  }

  HWND dialog_ = nullptr, combo_ = nullptr, view_ = nullptr, list_ = nullptr;
};

// A click on an item of the open list chooses it: the list never takes the
// activation, so the combo keeps the focus and its list until the release.
TEST_F(ControlsInputTest, AClickOnAnItemOfTheOpenListChoosesIt) {
  RECT field{};
  GetClientRect(combo_, &field);
  WhInput_ClickWindow(combo_, field.right - 5, field.bottom / 2);
  Run();
  HWND list = DroppedList();
  ASSERT_NE(list, nullptr) << "the list did not open";
  int ih = (int)SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
  WhInput_ClickWindow(list, 10, 2 * ih + ih / 2);
  Run();
  EXPECT_EQ(DroppedList(), nullptr);
  EXPECT_EQ(SendMessageA(combo_, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(GetFocus(), combo_);
  EXPECT_EQ(GetActiveWindow(), dialog_);
}

// A press outside the open list and its combo closes the list, as the list
// holds the mouse while it is open, and goes no further: the control under
// it takes nothing, and what the list covered shows the dialog again.
TEST_F(ControlsInputTest, APressOutsideTheOpenListClosesItAndGoesNoFurther) {
  // A point of the dialog's own background, and one on the list box.
  RECT client{};
  GetClientRect(dialog_, &client);
  POINT bare{-1, -1};
  for (int y = client.bottom - 2; y > 0 && bare.x < 0; y -= 3)
    for (int x = client.right - 2; x > 0 && bare.x < 0; x -= 3)
      if (ChildWindowFromPoint(dialog_, POINT{x, y}) == dialog_) bare = POINT{x, y};
  ASSERT_GE(bare.x, 0);
  const struct {
    const char* where;
    HWND window;
    POINT at;
  } kPresses[] = {{"the dialog's background", dialog_, bare}, {"another control", list_, POINT{10, 5}}};
  for (const auto& p : kPresses) {
    SCOPED_TRACE(p.where);
    WhInput_ClickWindow(combo_, 10, 5);
    Run();
    HWND list = DroppedList();
    ASSERT_NE(list, nullptr);
    RECT covered{};
    GetWindowRect(list, &covered);
    WhInput_ClickWindow(p.window, p.at.x, p.at.y);
    Run();
    EXPECT_EQ(DroppedList(), nullptr) << "the list stayed open";
    EXPECT_EQ(SendMessageA(combo_, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageA(list_, LB_GETCURSEL, 0, 0), LB_ERR) << "the press went on to the control";
    EXPECT_EQ(GetFocus(), combo_);
    // The last row the list covered, right of the field: the dialog's colour
    // or a control's, never the list's white.
    POINT probe{covered.right - 3, covered.bottom - 3};
    ScreenToClient(dialog_, &probe);
    if (ChildWindowFromPoint(dialog_, probe) == dialog_) {
      EXPECT_EQ(WhWindow_GetPixel(dialog_, probe.x, probe.y), GetSysColor(COLOR_BTNFACE));
    }
  }
}

// Esc and Enter with the list open are the list's: Esc closes it and Enter
// chooses, and the dialog stays.
TEST_F(ControlsInputTest, EscAndEnterWithTheListOpenLeaveTheDialogOpen) {
  WhInput_ClickWindow(combo_, 10, 5);
  Run();
  ASSERT_NE(DroppedList(), nullptr);
  WhInput_Key(VK_DOWN, 0);
  WhInput_Key(VK_ESCAPE, 0);
  Run();
  EXPECT_EQ(DroppedList(), nullptr);
  EXPECT_TRUE(IsWindow(dialog_));
  EXPECT_EQ(Commands(), std::vector<int>{});
  EXPECT_EQ(SendMessageA(combo_, CB_GETCURSEL, 0, 0), 0) << "Esc keeps the item";
  WhInput_Key(VK_F4, 0);
  WhInput_Key(VK_DOWN, 0);
  WhInput_Key(VK_DOWN, 0);
  WhInput_Key(VK_RETURN, 0);
  Run();
  EXPECT_EQ(DroppedList(), nullptr);
  EXPECT_EQ(SendMessageA(combo_, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Commands(), std::vector<int>{});
  // Closed, Esc is the dialog's again.
  WhInput_Key(VK_ESCAPE, 0);
  Run();
  EXPECT_EQ(Commands(), std::vector<int>{IDCANCEL});
}

// A combo's WS_VSCROLL is its list's: the field has no bar, the open list
// has one only while its items do not fit, and it is no higher than they.
TEST_F(ControlsInputTest, AComboPassesItsScrollBarToItsList) {
  EXPECT_FALSE(GetWindowLongA(combo_, GWL_STYLE) & WS_VSCROLL);
  RECT w{}, c{};
  GetWindowRect(combo_, &w);
  GetClientRect(combo_, &c);
  EXPECT_EQ(c.right, w.right - w.left) << "the field lost width to a scroll bar";
  WhInput_ClickWindow(combo_, 10, 5);
  Run();
  HWND list = DroppedList();
  ASSERT_NE(list, nullptr);
  int ih = (int)SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
  RECT lr{};
  GetWindowRect(list, &lr);
  EXPECT_EQ(lr.bottom - lr.top, 4 * ih + 2) << "four items";
  EXPECT_FALSE(GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL) << "four items fit";
  WhInput_Key(VK_ESCAPE, 0);
  for (int i = 0; i < 20; i++) SendMessageA(combo_, CB_ADDSTRING, 0, (LPARAM)("Size " + std::to_string(i)).c_str());
  WhInput_ClickWindow(combo_, 10, 5);
  Run();
  list = DroppedList();
  ASSERT_NE(list, nullptr);
  GetWindowRect(list, &lr);
  EXPECT_LT(lr.bottom - lr.top, 24 * ih) << "the template's height, not the items'";
  EXPECT_TRUE(GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL);
  // The wheel over the open list scrolls it and keeps it open.
  WheelOver(list, 2);
  ASSERT_EQ(DroppedList(), list);
  EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 6);
}

// The phone book's case: 40 rows in a view that shows a few. A scroll bar
// comes; End, Down and Page Down keep the focused row in sight; the wheel and
// the bar's arrow scroll.
TEST_F(ControlsInputTest, AListViewScrollsByKeysWheelAndBar) {
  int page = (int)SendMessageA(view_, LVM_GETCOUNTPERPAGE, 0, 0);
  ASSERT_GT(page, 2);
  ASSERT_LT(page, 40);
  EXPECT_TRUE(GetWindowLongA(view_, GWL_STYLE) & WS_VSCROLL) << "no scroll bar for rows that do not fit";
  ClickRow(0);
  WhInput_Key(VK_END, 0);
  Run();
  EXPECT_EQ(SendMessageA(view_, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED), 39);
  EXPECT_TRUE(RowSeen(39));
  EXPECT_EQ(GetScrollPos(view_, SB_VERT), 40 - page);
  WhInput_Key(VK_HOME, 0);
  for (int i = 0; i < page + 2; i++) WhInput_Key(VK_DOWN, 0);
  Run();
  EXPECT_TRUE(RowSeen(page + 2));
  WhInput_Key(VK_NEXT, 0);
  Run();
  int focus = (int)SendMessageA(view_, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_FOCUSED);
  EXPECT_GT(focus, page + 2);
  EXPECT_TRUE(RowSeen(focus));
  // The wheel: three rows a notch; the selection stays.
  WhInput_Key(VK_HOME, 0);
  Run();
  WheelOver(view_, 1);
  EXPECT_EQ(SendMessageA(view_, LVM_GETTOPINDEX, 0, 0), 3);
  WheelOver(view_, 20);
  EXPECT_TRUE(RowSeen(39));
  EXPECT_EQ(SendMessageA(view_, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED), 0);
  WheelOver(view_, -2);
  EXPECT_EQ(SendMessageA(view_, LVM_GETTOPINDEX, 0, 0), 40 - page - 6);
  // The bar's upper arrow, in the window's frame.
  RECT w{}, c{};
  GetWindowRect(view_, &w);
  GetClientRect(view_, &c);
  POINT origin{0, 0};
  ClientToScreen(view_, &origin);
  WhInput_Click(origin.x + c.right + GetSystemMetrics(SM_CXVSCROLL) / 2, origin.y + 4);
  Run();
  EXPECT_EQ(SendMessageA(view_, LVM_GETTOPINDEX, 0, 0), 40 - page - 7);
  // LVM_ENSUREVISIBLE brings a row into sight.
  SendMessageA(view_, LVM_ENSUREVISIBLE, 0, FALSE);
  EXPECT_TRUE(RowSeen(0));
  EXPECT_EQ(GetScrollPos(view_, SB_VERT), 0);
}

// The wheel goes to the window with the keyboard focus, wherever the pointer
// is, as on Windows of this era: the focused list box scrolls while the
// pointer is over the combo, whose item stays; the focused combo moves its
// item; a scroll bar with the focus scrolls.
TEST_F(ControlsInputTest, TheWheelScrollsTheControlWithTheFocus) {
  WhInput_ClickWindow(list_, 10, 5);
  Run();
  ASSERT_EQ(GetFocus(), list_);
  ASSERT_EQ(SendMessageA(list_, LB_GETCURSEL, 0, 0), 0);
  WheelOver(combo_, 2);
  EXPECT_EQ(SendMessageA(combo_, CB_GETCURSEL, 0, 0), 0) << "the wheel went to the combo under the pointer";
  EXPECT_EQ(SendMessageA(list_, LB_GETTOPINDEX, 0, 0), 6);
  EXPECT_EQ(SendMessageA(list_, LB_GETCURSEL, 0, 0), 0) << "the wheel selects nothing";
  WheelOver(combo_, 100);
  int rows = (int)SendMessageA(list_, LB_GETTOPINDEX, 0, 0);
  EXPECT_GT(rows, 20);
  RECT r{}, c{};
  SendMessageA(list_, LB_GETITEMRECT, 29, (LPARAM)&r);
  GetClientRect(list_, &c);
  EXPECT_LE(r.bottom, c.bottom) << "the last item in sight, no further";
  EXPECT_EQ(GetScrollPos(list_, SB_VERT), rows);
  // The combo with the focus moves its item, the pointer over the list.
  SetFocus(combo_);
  WheelOver(list_, 1);
  EXPECT_EQ(SendMessageA(combo_, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessageA(list_, LB_GETTOPINDEX, 0, 0), rows);
  SetFocus(GetDlgItem(dialog_, kBar));
  WheelOver(view_, 1);
  EXPECT_EQ(Commands(),
            (std::vector<int>{1000 + SB_LINEDOWN, 1000 + SB_LINEDOWN, 1000 + SB_LINEDOWN, 1000 + SB_ENDSCROLL}));
  EXPECT_EQ(SendMessageA(view_, LVM_GETTOPINDEX, 0, 0), 0);
}

int g_wheelsHeard = 0;
WNDPROC g_parentProc = nullptr;
LRESULT CALLBACK CountWheel(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_MOUSEWHEEL) g_wheelsHeard++;
  return CallWindowProcA(g_parentProc, h, m, wp, lp);
}

// The parent chain: a control that does not take the wheel (a one-line
// edit, which has no lines to scroll, as on Windows) hands it to its parent;
// the default scrolls nothing there, even where the parent has a scroll bar
// of its own.
TEST_F(ControlsInputTest, TheWheelGoesUpToTheParentAndScrollsNothingByDefault) {
  HWND parent = Parent();
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 50, 10, 0, 0};
  SetScrollInfo(parent, SB_VERT, &si, TRUE);
  HWND edit = Child("Edit", "a text longer than the edit is wide", ES_AUTOHSCROLL, 60, 40, 20);
  g_parentProc = (WNDPROC)(LONG_PTR)SetWindowLongA(parent, GWL_WNDPROC, (LONG)WhToken_FromPointer((void*)CountWheel));
  g_wheelsHeard = 0;
  SetForegroundWindow(parent);
  WhInput_ClickWindow(edit, 5, 5);
  Run();
  ASSERT_EQ(GetFocus(), edit);
  Notes().clear();
  const LRESULT sel = SendMessageA(edit, EM_GETSEL, 0, 0);
  WheelOver(edit, 1);
  EXPECT_EQ(g_wheelsHeard, 1) << "the parent did not hear the wheel";
  std::vector<int> codes;
  for (auto& n : Notes())
    if (n.msg == WM_VSCROLL) codes.push_back(n.code);
  EXPECT_EQ(codes, std::vector<int>{}) << "the default scrolled the parent";
  EXPECT_EQ(GetScrollPos(parent, SB_VERT), 0);
  EXPECT_EQ(SendMessageA(edit, EM_GETSEL, 0, 0), sel) << "the edit's caret moved";
}

// Alt+Down opens a drop-down list and Alt+Up closes it with the item the
// keys moved to, as F4 does: they come as system keys.
TEST_F(ControlsInputTest, AltDownAndAltUpOpenAndCloseTheList) {
  SetFocus(combo_);
  WhInput_Key(VK_DOWN, WH_MOD_ALT);
  Run();
  ASSERT_NE(DroppedList(), nullptr) << "Alt+Down did not open the list";
  EXPECT_EQ(SendMessageA(combo_, CB_GETCURSEL, 0, 0), 0) << "Alt+Down moved the item";
  WhInput_Key(VK_DOWN, 0);
  WhInput_Key(VK_DOWN, 0);
  WhInput_Key(VK_UP, WH_MOD_ALT);
  Run();
  EXPECT_EQ(DroppedList(), nullptr) << "Alt+Up did not close the list";
  EXPECT_EQ(SendMessageA(combo_, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(GetFocus(), combo_);
  EXPECT_TRUE(IsWindow(dialog_));
}

// Before any EM_LIMITTEXT a person can type 32,767 characters into an edit;
// what goes past that is refused with a beep and EN_MAXTEXT.
TEST_F(ControlsInputTest, AnEditTakes32767CharactersBeforeItsLimitIsSet) {
  HWND edit = GetDlgItem(dialog_, kEdit);
  EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 32767);
  SetWindowTextA(edit, std::string(32765, 'a').c_str());
  WhInput_ClickWindow(edit, 3, 3);
  WhInput_Key(VK_END, 0);
  WhInput_Type("xyz");
  Run();
  EXPECT_EQ(GetWindowTextLengthA(edit), 32767);
  std::vector<char> text(40000);
  GetWindowTextA(edit, text.data(), (int)text.size());
  EXPECT_EQ(std::string(text.data()).substr(32765), "xy");
  EXPECT_EQ(Commands(), std::vector<int>{kMaxText});
  EXPECT_EQ(Events(WH_EV_BEEP), 1);
}

// A text the program sets shows from its first character, and the dialog's
// focus (which selects it, the caret at its end) does not scroll it away.
TEST_F(ControlsInputTest, AnEditShowsASetTextFromItsFirstCharacter) {
  HWND edit = GetDlgItem(dialog_, kEdit);
  WhInput_ClickWindow(combo_, 10, 5);
  WhInput_Key(VK_ESCAPE, 0);
  Run();
  ASSERT_EQ(GetFocus(), combo_);
  SetWindowTextA(edit, "1.50000000");
  WhUser_Pump();
  RECT c{};
  GetClientRect(edit, &c);
  auto band = [&] {
    std::vector<COLORREF> px;
    for (int y = 0; y < c.bottom; y++)
      for (int x = 0; x < c.right; x++) px.push_back(WhWindow_GetPixel(edit, x, y));
    return px;
  };
  std::vector<COLORREF> first = band();
  WhInput_Key(VK_TAB, 0);  // onto the edit: its text selected, the caret at the end
  Run();
  ASSERT_EQ(GetFocus(), edit);
  WhInput_Key(VK_TAB, WH_MOD_SHIFT);  // and back: the selection no longer shows
  Run();
  ASSERT_EQ(GetFocus(), combo_);
  EXPECT_EQ(first, band()) << "the edit no longer shows the text from its first character";
}

}  // namespace
