// The standard controls: state rules and notifications, by messages and by
// the mouse and keyboard messages a user's actions make.
#include <algorithm>
#include <cstring>

#include "dialog_fixture.h"

namespace {

// Adds nothing to DialogTest; the Child, Codes, Notes, Text and Events used below all come from
// it.
class ControlsTest : public DialogTest {};

// Sends the press and release straight to the control's procedure at client point (x, y), so no
// system input path, hit test or capture takes part. The release leaves out MK_LBUTTON because the
// button is already up; keys adds MK_SHIFT or MK_CONTROL to both messages.
void Click(HWND c, int x = 2, int y = 2, WPARAM keys = 0) {
  SendMessageA(c, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(x, y));
  SendMessageA(c, WM_LBUTTONUP, keys, MAKELPARAM(x, y));
}
// One WM_CHAR per byte, cast through unsigned char so a byte above 127 does not become a negative
// WPARAM; lParam 1 is a repeat count of one, and "\b" arrives as a backspace character.
void Type(HWND c, const char* text) {
  for (; *text; ++text) SendMessageA(c, WM_CHAR, (unsigned char)*text, 1);
}

TEST_F(ControlsTest, ButtonClicksAndChecks) {
  // Each case gives a style, how many clicks it gets, the BM_GETCHECK expected after them and the
  // number of BN_CLICKED notices. For example, BS_AUTO3STATE clicked twice goes unchecked,
  // checked, indeterminate, so 2. A second click on BS_AUTORADIOBUTTON leaves it at 1. BS_CHECKBOX
  // and BS_RADIOBUTTON notify but stay 0, and a group box sends nothing.
  struct Case {
    DWORD style;
    int clicks;
    UINT check;
    int notices;
  } cases[] = {{BS_PUSHBUTTON, 1, 0, 1},   {BS_CHECKBOX, 1, 0, 1},   {BS_AUTOCHECKBOX, 1, 1, 1},
               {BS_AUTOCHECKBOX, 2, 0, 2}, {BS_AUTO3STATE, 2, 2, 2}, {BS_AUTORADIOBUTTON, 2, 1, 2},
               {BS_RADIOBUTTON, 1, 0, 1},  {BS_GROUPBOX, 1, 0, 0},   {BS_OWNERDRAW, 1, 0, 1}};
  // The pre-increment gives the first button id 11 and every case its own id, so Codes counts only
  // that button's notices.
  int id = 10;
  for (const auto& c : cases) {
    HWND b = Child("Button", "b", c.style, ++id);
    for (int i = 0; i < c.clicks; ++i) Click(b);
    // Streaming the style names the failing case.
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), (LRESULT)c.check) << c.style;
    EXPECT_EQ((int)Codes(WM_COMMAND, id).size(), c.notices) << c.style;
    for (int code : Codes(WM_COMMAND, id)) EXPECT_EQ(code, BN_CLICKED);
  }
}

TEST_F(ControlsTest, ReleaseOutsideSendsNothing) {
  HWND b = Child("Button", "b", BS_PUSHBUTTON, 5, 50, 20);
  SendMessageA(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_TRUE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  // x = 80 lies outside the 50-wide button, so the pushed look goes while the button is still
  // held.
  SendMessageA(b, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(80, 5));
  EXPECT_FALSE(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  SendMessageA(b, WM_LBUTTONUP, 0, MAKELPARAM(80, 5));
  EXPECT_TRUE(Codes(WM_COMMAND, 5).empty());
  // Space presses and releases; a disabled button ignores BM_CLICK.
  SendMessageA(b, WM_KEYDOWN, VK_SPACE, 0);
  SendMessageA(b, WM_KEYUP, VK_SPACE, 0);
  // The space key-down and key-up together make one notice, the first for this button.
  EXPECT_EQ(Codes(WM_COMMAND, 5).size(), 1u);
  EnableWindow(b, FALSE);
  SendMessageA(b, BM_CLICK, 0, 0);
  // BM_CLICK on the disabled button adds none, so the count stays 1.
  EXPECT_EQ(Codes(WM_COMMAND, 5).size(), 1u);
}

TEST_F(ControlsTest, AutoRadioClearsItsGroupOnly) {
  // A group runs from a WS_GROUP button to the next one: a, b and plain form one group, and c
  // starts another.
  HWND a = Child("Button", "a", BS_AUTORADIOBUTTON | WS_GROUP, 1);
  HWND b = Child("Button", "b", BS_AUTORADIOBUTTON, 2);
  HWND plain = Child("Button", "p", BS_RADIOBUTTON, 3);
  HWND c = Child("Button", "c", BS_AUTORADIOBUTTON | WS_GROUP, 4);
  // plain is checked by message, since clicking a non-automatic radio would leave it unchecked.
  SendMessageA(plain, BM_SETCHECK, BST_CHECKED, 0);
  // c is checked first, so the later clicks in a's group can be seen to leave it alone.
  Click(c);
  Click(a);
  EXPECT_EQ(SendMessageA(a, BM_GETCHECK, 0, 0), 1);
  Click(b);
  EXPECT_EQ(SendMessageA(a, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(SendMessageA(plain, BM_GETCHECK, 0, 0), 1);  // not an automatic one
  EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), 1);      // another group
}

TEST_F(ControlsTest, OwnerDrawnButtonReportsStateChanges) {
  HWND b = Child("Button", "", BS_OWNERDRAW, 9);
  SendMessageA(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
  SendMessageA(b, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
  // Notes keeps the draw's item action in code and its item state in extra.
  std::vector<std::pair<int, int>> draws;  // action, state
  for (auto& n : Notes())
    if (n.msg == WM_DRAWITEM) draws.push_back({n.code, n.extra});
  // Asserting before indexing stops the test instead of reading past the end.
  ASSERT_GE(draws.size(), 3u);
  // The press first gives the button the focus, then draws it selected; the release draws it
  // unselected with the focus kept.
  EXPECT_EQ(draws[0], std::make_pair((int)ODA_FOCUS, (int)ODS_FOCUS));
  EXPECT_EQ(draws[1], std::make_pair((int)ODA_SELECT, (int)(ODS_SELECTED | ODS_FOCUS)));
  EXPECT_EQ(draws[2], std::make_pair((int)ODA_SELECT, (int)ODS_FOCUS));
  // An owner-drawn button still answers the dialog manager as a plain, non-default push button.
  EXPECT_EQ(SendMessageA(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
  // Painting asks the parent for the colours of ordinary buttons.
  HWND push = Child("Button", "p", BS_PUSHBUTTON, 8);
  // WM_PAINT is sent by hand; the test only counts the single colour request from id 8.
  SendMessageA(push, WM_PAINT, 0, 0);
  EXPECT_EQ(Codes(WM_CTLCOLORBTN, 8).size(), 1u);
}

TEST_F(ControlsTest, SetStyleMovesTheDefaultLook) {
  HWND b = Child("Button", "b", BS_PUSHBUTTON, 1);
  EXPECT_EQ(SendMessageA(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
  // TRUE asks for a redraw; the test looks only at the style's effect on WM_GETDLGCODE.
  SendMessageA(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(SendMessageA(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  EXPECT_TRUE(GetWindowLongA(b, GWL_STYLE) & WS_VISIBLE);  // only the low word changes
}

TEST_F(ControlsTest, StaticHitTestAndNotify) {
  HWND plain = Child("Static", "label", SS_LEFT, 1);
  HWND notify = Child("Static", "link", SS_NOTIFY, 2);
  // Without SS_NOTIFY a static answers HTTRANSPARENT, so the mouse goes to what lies beneath it;
  // with the flag it takes the click and reports STN_CLICKED.
  EXPECT_EQ(SendMessageA(plain, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
  EXPECT_EQ(SendMessageA(notify, WM_NCHITTEST, 0, 0), HTCLIENT);
  Click(notify);
  EXPECT_EQ(Codes(WM_COMMAND, 2), std::vector<int>{STN_CLICKED});
  SetWindowTextA(plain, "new");
  EXPECT_EQ(Text(plain), "new");
  HWND icon = Child("Static", "#32515", SS_ICON, 3);
  // STM_SETICON returns the previous icon, none here, and STM_GETICON then reads back the value
  // just set.
  EXPECT_EQ(SendMessageA(icon, STM_SETICON, (WPARAM)0x1234, 0), 0);
  EXPECT_EQ(SendMessageA(icon, STM_GETICON, 0, 0), 0x1234);
  HWND frame = Child("Static", "", SS_GRAYFRAME, 4);
  // A frame static with no text still answers WM_GETDLGCODE as a static.
  EXPECT_EQ(SendMessageA(frame, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

TEST_F(ControlsTest, EditTypingSelectionAndNotices) {
  HWND e = Child("Edit", "", WS_BORDER, 7);
  SetFocus(e);
  Type(e, "abc");
  EXPECT_EQ(Text(e), "abc");
  EXPECT_TRUE(SendMessageA(e, EM_GETMODIFY, 0, 0));
  // Every change: EN_UPDATE then EN_CHANGE.
  std::vector<int> codes = Codes(WM_COMMAND, 7);
  // EN_SETFOCUS comes from SetFocus; each typed character then adds its own EN_UPDATE and
  // EN_CHANGE, three pairs for "abc".
  EXPECT_EQ(codes, (std::vector<int>{EN_SETFOCUS, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
  // Both start at 9, so an EM_GETSEL that wrote nothing would show.
  DWORD lo = 9, hi = 9;
  SendMessageA(e, EM_GETSEL, (WPARAM)&lo, (LPARAM)&hi);
  EXPECT_EQ(lo, 3u);
  EXPECT_EQ(hi, 3u);
  // Each case gives the selection set by EM_SETSEL, the characters typed, the key pressed, and the
  // text and selection expected. For example, {1, 1, "\b"} puts the caret after 'a', and the
  // backspace removes it, leaving "bc" with the caret at 0. In {5, 9, "Z"} both ends clamp to 3,
  // so Z is appended and the caret lands at 4.
  struct Case {
    int start, end;
    const char* typed;
    UINT key;
    const char* result;
    DWORD selLo, selHi;
  } cases[] = {
      {0, -1, "x", 0, "x", 1, 1},          // select all, type over it
      {1, 2, "", VK_DELETE, "ac", 1, 1},   // delete the selection
      {1, 1, "", VK_DELETE, "ac", 1, 1},   // delete after the caret
      {1, 1, "\b", 0, "bc", 0, 0},         // backspace before the caret
      {0, 0, "\b", 0, "abc", 0, 0},        // backspace at the start: nothing
      {3, 3, "", VK_DELETE, "abc", 3, 3},  // delete at the end: nothing
      {5, 9, "Z", 0, "abcZ", 4, 4},        // positions past the end clamp
  };
  for (const auto& c : cases) {
    // Every case starts again from the same three characters.
    SetWindowTextA(e, c.key == VK_DELETE && c.start == 1 && c.end == 1 ? "abc" : "abc");
    SendMessageA(e, EM_SETSEL, (WPARAM)c.start, (LPARAM)c.end);
    if (*c.typed) Type(e, c.typed);
    // Only the key-down is sent; Delete acts on it.
    if (c.key) SendMessageA(e, WM_KEYDOWN, c.key, 0);
    EXPECT_EQ(Text(e), c.result) << c.start << "," << c.end;
    SendMessageA(e, EM_GETSEL, (WPARAM)&lo, (LPARAM)&hi);
    EXPECT_EQ(lo, c.selLo) << c.result;
    EXPECT_EQ(hi, c.selHi) << c.result;
  }
}

TEST_F(ControlsTest, EditSetTextNotifiesAndClearsModify) {
  HWND e = Child("Edit", "start", 0, 3);
  EXPECT_EQ(Text(e), "start");
  Type(e, "x");
  EXPECT_TRUE(SendMessageA(e, EM_GETMODIFY, 0, 0));
  // Dropping the typing's notices leaves just what SetWindowTextA sends for an exact comparison.
  Notes().clear();
  SetWindowTextA(e, "set");
  EXPECT_FALSE(SendMessageA(e, EM_GETMODIFY, 0, 0));
  EXPECT_EQ(Codes(WM_COMMAND, 3), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
  SendMessageA(e, EM_SETMODIFY, TRUE, 0);
  EXPECT_TRUE(SendMessageA(e, EM_GETMODIFY, 0, 0));
}

TEST_F(ControlsTest, EditLimitAppliesToTypingOnly) {
  HWND e = Child("Edit", "", 0, 4);
  // With a limit of 3, typing keeps "abc" and refuses the fourth character.
  SendMessageA(e, EM_LIMITTEXT, 3, 0);
  Type(e, "abcd");
  EXPECT_EQ(Text(e), "abc");
  EXPECT_EQ(Events(WH_EV_BEEP), 1);  // the refused character beeps
  EXPECT_EQ(Codes(WM_COMMAND, 4).back(), EN_MAXTEXT);
  // A text set by the program is kept whole, eleven characters past the limit of three.
  SetWindowTextA(e, "longer text");
  EXPECT_EQ(Text(e), "longer text");
  // Paste is cut to the limit.
  SetWindowTextA(e, "12345");
  SendMessageA(e, EM_SETSEL, 0, -1);
  SendMessageA(e, WM_CHAR, 3, 0);  // Ctrl+C
  // Emptying the edit before the paste makes the result only the pasted text, cut to three
  // characters.
  SetWindowTextA(e, "");
  SendMessageA(e, WM_CHAR, 22, 0);  // Ctrl+V
  EXPECT_EQ(Text(e), "123");
  // EM_REPLACESEL puts its text at the caret.
  SendMessageA(e, EM_LIMITTEXT, 0, 0);
  // The selection 1..2 covers the "2" of "123", and "xyz" replaces it, giving "1xyz3"; TRUE makes
  // the change undoable.
  SendMessageA(e, EM_SETSEL, 1, 2);
  SendMessageA(e, EM_REPLACESEL, TRUE, (LPARAM) "xyz");
  EXPECT_EQ(Text(e), "1xyz3");
}

TEST_F(ControlsTest, EditNumberReadOnlyAndFocusNotices) {
  HWND n = Child("Edit", "", ES_NUMBER, 5);
  // ES_NUMBER refuses the 'a' and keeps the digits on either side.
  Type(n, "1a2");
  EXPECT_EQ(Text(n), "12");
  HWND r = Child("Edit", "fixed", ES_READONLY, 6);
  Type(r, "x");
  SendMessageA(r, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(Text(r), "fixed");
  SendMessageA(r, WM_PAINT, 0, 0);
  EXPECT_EQ(Codes(WM_CTLCOLORSTATIC, 6).size(), 1u);  // read-only edits paint as statics
  // Moving the focus from n to r leaves EN_KILLFOCUS last for id 5 and EN_SETFOCUS last for id 6.
  SetFocus(n);
  SetFocus(r);
  EXPECT_EQ(Codes(WM_COMMAND, 5).back(), EN_KILLFOCUS);
  EXPECT_EQ(Codes(WM_COMMAND, 6).back(), EN_SETFOCUS);
}

// A handler that rewrites the text from EN_CHANGE is re-entered once and the text stays its own.
LRESULT CALLBACK Rewriter(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // lp carries the edit's handle. The text is rewritten only when it is longer than two
  // characters, and "99" is two, so the nested EN_CHANGE that SetWindowTextA sends finds nothing
  // to do and the recursion ends.
  if (msg == WM_COMMAND && HIWORD(wp) == EN_CHANGE) {
    char buf[32];
    // GetWindowTextA cuts the text to fit the 32 bytes, ample for these lengths.
    GetWindowTextA((HWND)lp, buf, sizeof buf);
    if (strlen(buf) > 2) SetWindowTextA((HWND)lp, "99");
    return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

TEST_F(ControlsTest, EditHandlerMayRewriteTheText) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = Rewriter;
  wc.lpszClassName = "Rewriter";
  // Only the procedure and the name are filled in; the result is not checked.
  RegisterClassA(&wc);
  HWND p = CreateWindowExA(0, "Rewriter", "", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  // As a child with id 1 of p, the edit sends its WM_COMMAND notices to Rewriter.
  HWND e = CreateWindowExA(0, "Edit", "", WS_CHILD, 0, 0, 50, 20, p, (HMENU)1, nullptr, nullptr);
  // "1" and "12" are kept; at "123" the handler rewrites the text to "99".
  Type(e, "123");
  EXPECT_EQ(Text(e), "99");
}

TEST_F(ControlsTest, ListBoxSelection) {
  HWND l = Child("ListBox", "", LBS_NOTIFY | LBS_SORT, 20, 100, 80);
  // With LBS_SORT, "Apple" ends up at index 0, ahead of "fig" and "pear".
  for (const char* s : {"pear", "Apple", "fig"}) SendMessageA(l, LB_ADDSTRING, 0, (LPARAM)s);
  EXPECT_EQ(SendMessageA(l, LB_GETCOUNT, 0, 0), 3);
  char buf[16];
  SendMessageA(l, LB_GETTEXT, 0, (LPARAM)buf);
  EXPECT_STREQ(buf, "Apple");
  // Start -1 searches from the top. LB_FINDSTRING matches the prefix "PE" to "pear" at 2, while
  // LB_FINDSTRINGEXACT needs the whole text, so "fi" matches nothing.
  EXPECT_EQ(SendMessageA(l, LB_FINDSTRING, (WPARAM)-1, (LPARAM) "PE"), 2);
  EXPECT_EQ(SendMessageA(l, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "fi"), LB_ERR);
  EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), LB_ERR);
  SendMessageA(l, LB_SETCURSEL, 1, 0);
  EXPECT_TRUE(Codes(WM_COMMAND, 20).empty());  // no notice for the program's own choice
  int h = (int)SendMessageA(l, LB_GETITEMHEIGHT, 0, 0);
  // Rows are h tall from y = 0, so 2h + 1 falls in row 2.
  Click(l, 5, 2 * h + 1);
  EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 2);
  SendMessageA(l, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 1);
  SendMessageA(l, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 1));
  std::vector<int> codes = Codes(WM_COMMAND, 20);
  // The click and the Up key are the user's two changes; the double-click's notice comes last.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), LBN_SELCHANGE), 2);
  EXPECT_EQ(codes.back(), LBN_DBLCLK);
  // LB_DELETESTRING returns the items left, 3 - 1 = 2; index 5 is out of range.
  EXPECT_EQ(SendMessageA(l, LB_DELETESTRING, 0, 0), 2);
  EXPECT_EQ(SendMessageA(l, LB_GETTEXT, 5, (LPARAM)buf), LB_ERR);
}

TEST_F(ControlsTest, ListBoxMultipleAndExtended) {
  HWND m = Child("ListBox", "", LBS_MULTIPLESEL, 21, 100, 80);
  HWND x = Child("ListBox", "", LBS_EXTENDEDSEL, 22, 100, 80);
  for (HWND l : {m, x})
    for (const char* s : {"a", "b", "c", "d"}) SendMessageA(l, LB_ADDSTRING, 0, (LPARAM)s);
  int h = (int)SendMessageA(m, LB_GETITEMHEIGHT, 0, 0);
  // In a multiple-selection box each click toggles its row: rows 0, 2, then 0 again leave row 2
  // alone.
  Click(m, 1, 1);
  Click(m, 1, 2 * h + 1);
  Click(m, 1, 1);  // toggles off
  EXPECT_EQ(SendMessageA(m, LB_GETSELCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageA(m, LB_GETSEL, 2, 0), 1);
  // LB_SETCURSEL applies only to single-selection boxes and fails here.
  EXPECT_EQ(SendMessageA(m, LB_SETCURSEL, 0, 0), LB_ERR);
  Click(x, 1, h + 1);
  // Shift extends from row 1 to row 3, selecting three rows; Ctrl then toggles row 2 off, leaving
  // two, and a plain click leaves only row 0.
  Click(x, 1, 3 * h + 1, MK_SHIFT);
  int items[4] = {};
  // The buffer holds four, the most LB_GETSELITEMS is told it may write.
  EXPECT_EQ(SendMessageA(x, LB_GETSELITEMS, 4, (LPARAM)items), 3);
  EXPECT_EQ(items[0], 1);
  EXPECT_EQ(items[2], 3);
  Click(x, 1, 2 * h + 1, MK_CONTROL);
  EXPECT_EQ(SendMessageA(x, LB_GETSELCOUNT, 0, 0), 2);
  Click(x, 1, 1);
  EXPECT_EQ(SendMessageA(x, LB_GETSELCOUNT, 0, 0), 1);
}

TEST_F(ControlsTest, OwnerDrawnListBoxMeasuresAndDraws) {
  HWND l = Child("ListBox", "", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 23, 100, 80);
  SendMessageA(l, LB_ADDSTRING, 0, (LPARAM) "one");
  // Clearing drops the notices from creating and adding the item, so only the paint's draw
  // remains.
  Notes().clear();
  SendMessageA(l, WM_PAINT, 0, 0);
  ASSERT_EQ(Notes().size(), 1u);
  EXPECT_EQ(Notes()[0].msg, (UINT)WM_DRAWITEM);
  EXPECT_EQ(Notes()[0].code, ODA_DRAWENTIRE);
}

TEST_F(ControlsTest, DropDownListCombo) {
  HWND c = Child("ComboBox", "", CBS_DROPDOWNLIST, 30, 100, 100);
  for (const char* s : {"Letter", "A4", "Legal"}) SendMessageA(c, CB_ADDSTRING, 0, (LPARAM)s);
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessageA(c, CB_SETCURSEL, 1, 0), 1);
  EXPECT_TRUE(Codes(WM_COMMAND, 30).empty());  // CB_SETCURSEL sends nothing
  EXPECT_EQ(Text(c), "A4");
  char buf[16];
  // CB_GETLBTEXT returns the length without the terminator, 5 for "Legal"; index 3 is past the
  // three items.
  EXPECT_EQ(SendMessageA(c, CB_GETLBTEXT, 2, (LPARAM)buf), 5);
  EXPECT_STREQ(buf, "Legal");
  EXPECT_EQ(SendMessageA(c, CB_GETLBTEXT, 3, (LPARAM)buf), CB_ERR);
  // The user opens the list and picks an entry.
  Click(c);
  EXPECT_TRUE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
  HWND list = FindWindowA("ComboLBox", nullptr);
  ASSERT_NE(list, nullptr);
  int h = (int)SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
  Click(list, 2, 2 * h + 1);
  EXPECT_FALSE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 2);
  // The click also took the focus, so CBN_SETFOCUS comes before the drop-down notices.
  EXPECT_EQ(Codes(WM_COMMAND, 30), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_CLOSEUP}));
  // Keys choose too; choosing the same entry sends nothing.
  Notes().clear();
  // Up moves 2 to 1 and Home moves 1 to 0, a change each; the second Home is already at 0.
  SendMessageA(c, WM_KEYDOWN, VK_UP, 0);
  SendMessageA(c, WM_KEYDOWN, VK_HOME, 0);
  SendMessageA(c, WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(Codes(WM_COMMAND, 30), (std::vector<int>{CBN_SELCHANGE, CBN_SELCHANGE}));
  // A disabled combo keeps its selection.
  EnableWindow(c, FALSE);
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 0);
  SendMessageA(c, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageA(c, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), CB_ERR);
}

TEST_F(ControlsTest, ScrollBarControlReports) {
  HWND s = Child("ScrollBar", "", SBS_VERT, 40, 16, 116);
  SendMessageA(s, SBM_SETRANGE, 0, 10);
  // SBM_SETPOS returns the previous position, 0; the position asked for is clamped.
  EXPECT_EQ(SendMessageA(s, SBM_SETPOS, 20, TRUE), 0);
  EXPECT_EQ(SendMessageA(s, SBM_GETPOS, 0, 0), 10);  // clamped to the range
  SendMessageA(s, SBM_SETPOS, 5, TRUE);
  int lo = -1, hi = -1;
  SendMessageA(s, SBM_GETRANGE, (WPARAM)&lo, (LPARAM)&hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 10);
  struct Case {
    int y;
    int code;
  } cases[] = {{2, SB_LINEUP}, {113, SB_LINEDOWN}, {20, SB_PAGEUP}, {90, SB_PAGEDOWN}};
  for (const auto& c : cases) {
    Notes().clear();
    Click(s, 8, c.y);
    ASSERT_EQ(Notes().size(), 2u) << c.y;
    EXPECT_EQ(Notes()[0].msg, (UINT)WM_VSCROLL);
    EXPECT_EQ(Notes()[0].code, c.code) << c.y;
    EXPECT_EQ(Notes()[1].code, SB_ENDSCROLL);
    // from is the bar's own handle, so the parent can tell which bar spoke.
    EXPECT_EQ(Notes()[0].from, s);
  }
  EXPECT_EQ(SendMessageA(s, SBM_GETPOS, 0, 0), 5);  // the parent moves it, not the control
  // Dragging the thumb: tracking positions, then the final one.
  Notes().clear();
  // y 58 is the middle of the bar, where the thumb of position 5 sits; the release at y 100
  // reports position 10.
  SendMessageA(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 58));
  SendMessageA(s, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(8, 100));
  SendMessageA(s, WM_LBUTTONUP, 0, MAKELPARAM(8, 100));
  ASSERT_EQ(Notes().size(), 3u);
  EXPECT_EQ(Notes()[0].code, SB_THUMBTRACK);
  EXPECT_EQ(Notes()[1].code, SB_THUMBPOSITION);
  EXPECT_EQ(Notes()[1].extra, 10);
  EXPECT_EQ(Notes()[2].code, SB_ENDSCROLL);
  HWND hz = Child("ScrollBar", "", SBS_HORZ, 41, 100, 16);
  SendMessageA(hz, WM_KEYDOWN, VK_RIGHT, 0);
  // SB_LINERIGHT shares SB_LINEDOWN's value, so the horizontal bar's Right key is compared against
  // it.
  EXPECT_EQ(Codes(WM_HSCROLL, 41), std::vector<int>{SB_LINEDOWN});
}

TEST_F(ControlsTest, ScrollBarControlHeldWithTheMouse) {
  HWND s = Child("ScrollBar", "", SBS_VERT, 42, 16, 116);
  SendMessageA(s, SBM_SETRANGE, 0, 10);
  WhUser_Pump();
  POINT down{8, 110};  // the lower arrow, in screen coordinates
  ClientToScreen(s, &down);
  WhInput_MoveTo(down.x, down.y);
  WhInput_ButtonDown(WH_BUTTON_LEFT);
  // The hold lasts 375 ms, so the repeat due at 350 falls inside it and the next one does not.
  WhInput_Wait(375);
  WhInput_ButtonUp(WH_BUTTON_LEFT);
  WhUser_Pump();
  // At once, then at 250, 300 and 350 ms of the clock; the release ends it.
  EXPECT_EQ(Codes(WM_VSCROLL, 42),
            (std::vector<int>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
  // The release gives up the capture the press took.
  EXPECT_EQ(GetCapture(), nullptr);
  // A drag of the thumb to the far end.
  Notes().clear();
  // The parent never moved the bar, so the thumb is still at position 0 near the top, where y 20
  // picks it up; y 114 is at the far end.
  POINT thumb{8, 20}, end{8, 114};
  ClientToScreen(s, &thumb);
  ClientToScreen(s, &end);
  WhInput_Drag(thumb.x, thumb.y, end.x, end.y);
  WhUser_Pump();
  std::vector<int> codes = Codes(WM_VSCROLL, 42);
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes[codes.size() - 2], SB_THUMBPOSITION);
  EXPECT_EQ(codes.back(), SB_ENDSCROLL);
  std::vector<int> positions;
  for (auto& n : Notes())
    if (n.msg == WM_VSCROLL) positions.push_back(n.extra);
  // The value before the last is the one SB_THUMBPOSITION carries.
  EXPECT_EQ(positions[positions.size() - 2], 10);   // the thumb let go at the end
  EXPECT_EQ(SendMessageA(s, SBM_GETPOS, 0, 0), 0);  // the parent moves it, not the control
}

}  // namespace
