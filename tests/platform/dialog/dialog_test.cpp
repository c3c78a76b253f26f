// The dialog manager: templates from a compiled script, creation, dialog
// units, the default procedure, navigation, modal loops and message boxes.
#include <algorithm>
#include <cstring>

#include "dialog_fixture.h"

namespace {

// Template resource ids: the sample dialog, an extended template, and one naming a class that is
// not registered.
constexpr int kSample = 100, kEx = 200, kBadClass = 300;

// Set by a test before creating a dialog and read by TraceProc through g_trace; the flags steer
// how the procedure answers.
struct Trace {
  std::vector<UINT> messages;
  HWND initFocus = nullptr;
  LPARAM initParam = 0;
  // The value WM_INITDIALOG returns; TRUE lets the dialog manager focus the control it passed in
  // wParam.
  INT_PTR initAnswer = TRUE;
  HWND focusInInit = nullptr;  // a control the procedure focuses itself
  bool endInInit = false;
  std::vector<int> commands;
  bool endOnOk = true;
};
// While null, TraceProc records nothing and answers FALSE to every message.
Trace* g_trace = nullptr;

INT_PTR CALLBACK TraceProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (!g_trace) return FALSE;
  g_trace->messages.push_back(msg);
  switch (msg) {
    case WM_INITDIALOG:
      g_trace->initFocus = (HWND)wp;
      g_trace->initParam = lp;
      // Focusing before EndDialog lets a case combine both; EndDialog here ends the dialog before
      // it is shown, with result 42.
      if (g_trace->focusInInit) SetFocus(g_trace->focusInInit);
      if (g_trace->endInInit) EndDialog(h, 42);
      return g_trace->initAnswer;
    case WM_COMMAND:
      // Only BN_CLICKED is kept, so commands lists clicks and not the edit's change notices.
      if (HIWORD(wp) != BN_CLICKED) return FALSE;  // the edit's notices
      g_trace->commands.push_back(LOWORD(wp));
      // With endOnOk false, tests can watch OK and Cancel commands arrive without the dialog
      // closing.
      if (g_trace->endOnOk && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) EndDialog(h, LOWORD(wp));
      return TRUE;
  }
  return FALSE;
}

class DialogManagerTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // Each test starts with its own fresh trace_; TearDown clears the pointer before the base
    // teardown checks steps.
    g_trace = &trace_;
  }
  void TearDown() override {
    g_trace = nullptr;
    DialogTest::TearDown();
  }
  HWND Sample(HWND owner = nullptr) {
    // The parameter 7 reaches WM_INITDIALOG as lParam and is checked as initParam.
    return CreateDialogParamA(Res(), MAKEINTRESOURCEA(kSample), owner, TraceProc, 7);
  }
  Trace trace_;
};

TEST_F(DialogManagerTest, TemplateFromScriptBuildsTheControls) {
  HWND d = Sample();
  ASSERT_NE(d, nullptr);
  char cls[32];
  GetClassNameA(d, cls, sizeof cls);
  // "#32770" is the predefined dialog window class.
  EXPECT_STREQ(cls, "#32770");
  EXPECT_EQ(Text(d), "Sample");
  struct Case {
    int id;
    const char* cls;
    const char* text;
  } cases[] = {{101, "Static", "&Name:"},    {102, "Edit", ""},      {103, "Button", "Size"},
               {104, "Button", "&Small"},    {108, "ComboBox", ""},  {109, "ListBox", ""},
               {110, "SysTabControl32", ""}, {IDOK, "Button", "OK"}, {IDCANCEL, "Button", "Cancel"}};
  for (const auto& c : cases) {
    HWND item = GetDlgItem(d, c.id);
    ASSERT_NE(item, nullptr) << c.id;
    GetClassNameA(item, cls, sizeof cls);
    EXPECT_STREQ(cls, c.cls) << c.id;
    EXPECT_EQ(Text(item), c.text) << c.id;
    EXPECT_EQ(GetDlgCtrlID(item), c.id);
  }
  // Creation order is the z-order, and the template's styles arrive.
  EXPECT_EQ(GetWindow(d, GW_CHILD), GetDlgItem(d, 101));
  EXPECT_EQ(GetWindow(GetDlgItem(d, 101), GW_HWNDNEXT), GetDlgItem(d, 102));
  // Both bits must be set, not just one.
  EXPECT_EQ((DWORD)GetWindowLongA(GetDlgItem(d, 104), GWL_STYLE) & (WS_GROUP | WS_TABSTOP),
            (DWORD)(WS_GROUP | WS_TABSTOP));
  // 106 is disabled by the template, which the group and navigation tests below rely on.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 106)));
  // The dialog font goes to the dialog and to every control.
  HFONT font = (HFONT)SendMessageA(d, WM_GETFONT, 0, 0);
  EXPECT_NE(font, nullptr);
  EXPECT_EQ((HFONT)SendMessageA(GetDlgItem(d, 102), WM_GETFONT, 0, 0), font);
  // WM_INITDIALOG got the first tab stop and the parameter; a TRUE answer focused it.
  EXPECT_EQ(trace_.initFocus, GetDlgItem(d, 102));
  EXPECT_EQ(trace_.initParam, 7);
  EXPECT_EQ(GetFocus(), GetDlgItem(d, 102));
  EXPECT_FALSE(IsWindowVisible(d));  // no WS_VISIBLE in the template
  DestroyWindow(d);
}

TEST_F(DialogManagerTest, DialogUnitsFollowTheFont) {
  HWND d = Sample();
  ASSERT_NE(d, nullptr);
  // The dialog's font is a real GDI font of the template's face and size...
  HFONT font = (HFONT)SendMessageA(d, WM_GETFONT, 0, 0);
  ASSERT_NE(font, nullptr);
  LOGFONTA lf{};
  ASSERT_EQ(GetObjectA(font, sizeof lf, &lf), (int)sizeof lf);
  // 8 points at 96 dpi is 8 * 96 / 72 = 10.67, rounded to 11; negative asks for character height
  // rather than cell height.
  EXPECT_EQ(lf.lfHeight, -11);  // 8 points at 96 dots per inch
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA tm{};
  ASSERT_TRUE(GetTextMetricsA(dc, &tm));
  SIZE letters{};
  GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
  SelectObject(dc, old);
  DeleteDC(dc);
  // ...whose height and average letter width are the base units.
  int bx = (letters.cx / 26 + 1) / 2, by = tm.tmHeight;
  ASSERT_GT(bx, 3);
  RECT r{4, 8, 200, 120};
  // MapDialogRect scales x by bx / 4 and y by by / 8, so 4 and 8 dialog units map to exactly one
  // base unit each.
  ASSERT_TRUE(MapDialogRect(d, &r));
  EXPECT_EQ(r.left, bx);
  EXPECT_EQ(r.top, by);
  // MulDiv rounds, so 200 * bx / 4 is compared as the dialog manager computes it.
  EXPECT_EQ(r.right, MulDiv(200, bx, 4));
  EXPECT_EQ(r.bottom, MulDiv(120, by, 8));
  RECT c{};
  GetClientRect(d, &c);
  EXPECT_EQ(c.right, r.right);  // the template size is the client area
  EXPECT_EQ(c.bottom, r.bottom);
  RECT item{};
  GetWindowRect(GetDlgItem(d, 102), &item);
  POINT p{item.left, item.top};
  ScreenToClient(d, &p);
  // The edit sits at 50,5 dialog units in the template.
  EXPECT_EQ(p.x, MulDiv(50, bx, 4));
  EXPECT_EQ(p.y, MulDiv(5, by, 8));
  // Controls get the same font.
  EXPECT_EQ((HFONT)SendDlgItemMessageA(d, 102, WM_GETFONT, 0, 0), font);
  // The system's units come from the system font the same way.
  dc = CreateCompatibleDC(nullptr);
  old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  GetTextMetricsA(dc, &tm);
  GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
  SelectObject(dc, old);
  DeleteDC(dc);
  // The low word is the horizontal base unit, the high word the vertical.
  EXPECT_EQ(LOWORD(GetDialogBaseUnits()), (letters.cx / 26 + 1) / 2);
  EXPECT_EQ(HIWORD(GetDialogBaseUnits()), tm.tmHeight);
  // Without a dialog window there is no font to scale by, so the call fails.
  EXPECT_FALSE(MapDialogRect(nullptr, &r));
  DestroyWindow(d);
}

TEST_F(DialogManagerTest, DialogFontGoesWithTheDialog) {
  // Three create/destroy rounds leaving the live GDI object count unchanged shows each dialog
  // deletes the font it created.
  int before = WhGdi_LiveObjects();
  for (int i = 0; i < 3; ++i) {
    HWND d = Sample();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(GetObjectType((HGDIOBJ)SendMessageA(d, WM_GETFONT, 0, 0)), (DWORD)OBJ_FONT);
    DestroyWindow(d);
  }
  EXPECT_EQ(WhGdi_LiveObjects(), before);
}

TEST_F(DialogManagerTest, ExtendedTemplateAndVisibleStyle) {
  HWND d = CreateDialogParamA(Res(), MAKEINTRESOURCEA(kEx), nullptr, TraceProc, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(IsWindowVisible(d));
  EXPECT_TRUE(GetWindowLongA(d, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  char cls[32];
  GetClassNameA(GetDlgItem(d, 202), cls, sizeof cls);
  EXPECT_STREQ(cls, "msctls_progress32");
  RECT r{4, 8, 4, 8};
  MapDialogRect(d, &r);
  // The extended template's 10-point font makes 8 vertical dialog units one 15-pixel character
  // height.
  EXPECT_EQ(r.top, 15);  // 10 points: a 15-pixel character height
  DestroyWindow(d);
}

TEST_F(DialogManagerTest, BadTemplatesFail) {
  // A missing template makes DialogBoxParam return -1 and CreateDialogParam return null.
  EXPECT_EQ(DialogBoxParamA(Res(), MAKEINTRESOURCEA(999), nullptr, TraceProc, 0), -1);
  EXPECT_EQ(CreateDialogParamA(Res(), MAKEINTRESOURCEA(999), nullptr, TraceProc, 0), nullptr);
  // A control of a class nobody registered fails the dialog, and no window is left.
  EXPECT_EQ(DialogBoxParamA(Res(), MAKEINTRESOURCEA(kBadClass), nullptr, TraceProc, 0), -1);
  // No window of the dialog class remains after the failed creation.
  EXPECT_EQ(FindWindowA("#32770", nullptr), nullptr);
  // A null template fails the same way.
  EXPECT_EQ(DialogBoxIndirectParamA(Res(), nullptr, nullptr, TraceProc, 0), -1);
}

TEST_F(DialogManagerTest, InitDialogFocusRule) {
  struct Case {
    INT_PTR answer;
    int focusedByProc;
    int expected;
  } cases[] = {{TRUE, 0, 102}, {TRUE, IDOK, 102}, {FALSE, IDOK, IDOK}, {FALSE, 0, 0}};
  for (const auto& c : cases) {
    Trace t;
    t.initAnswer = c.answer;
    g_trace = &t;
    struct Ctx {
      Trace* t;
      int id;
    } ctx{&t, c.focusedByProc};
    // The procedure focuses a control by id during WM_INITDIALOG.
    static Ctx* s_ctx;
    s_ctx = &ctx;
    auto proc = [](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> INT_PTR {
      if (msg == WM_INITDIALOG && s_ctx->id) SetFocus(GetDlgItem(h, s_ctx->id));
      if (msg == WM_INITDIALOG) return s_ctx->t->initAnswer;
      return TraceProc(h, msg, wp, lp);
    };
    // Clearing the focus stops a previous case's focus from passing for this one's.
    SetFocus(nullptr);
    HWND d = CreateDialogParamA(Res(), MAKEINTRESOURCEA(kSample), nullptr, proc, 0);
    ASSERT_NE(d, nullptr);
    HWND want = c.expected ? GetDlgItem(d, c.expected) : nullptr;
    EXPECT_EQ(GetFocus(), want) << c.answer << " " << c.focusedByProc;
    DestroyWindow(d);
  }
  // The per-case traces are locals, so the fixture's trace is put back before they go out of
  // scope.
  g_trace = &trace_;
}

// The message-result rule of DefDlgProc, and the default processing after FALSE.
INT_PTR CALLBACK ResultProc(HWND h, UINT msg, WPARAM, LPARAM) {
  switch (msg) {
    // A TRUE answer makes SendMessage return whatever DWL_MSGRESULT holds.
    case WM_USER + 5: SetWindowLongA(h, DWL_MSGRESULT, 1234); return TRUE;
    // WM_CTLCOLOR* is an exception: the procedure's return value itself is the result and
    // DWL_MSGRESULT is ignored.
    case WM_CTLCOLORBTN: SetWindowLongA(h, DWL_MSGRESULT, 1); return 0x5555;
    // FALSE hands the message to default processing, which answers 0 for an unknown user message.
    case WM_USER + 6: return FALSE;
  }
  return FALSE;
}

TEST_F(DialogManagerTest, DefDlgProcResults) {
  HWND d = CreateDialogParamA(Res(), MAKEINTRESOURCEA(kSample), nullptr, ResultProc, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(SendMessageA(d, WM_USER + 5, 0, 0), 1234);       // DWL_MSGRESULT
  EXPECT_EQ(SendMessageA(d, WM_CTLCOLORBTN, 0, 0), 0x5555);  // the answer itself
  EXPECT_EQ(SendMessageA(d, WM_USER + 6, 0, 0), 0);
  // Colour requests the procedure leaves alone get the system brushes.
  EXPECT_EQ((HBRUSH)SendMessageA(d, WM_CTLCOLORSTATIC, 0, 0), GetSysColorBrush(COLOR_BTNFACE));
  EXPECT_EQ((HBRUSH)SendMessageA(d, WM_CTLCOLOREDIT, 0, 0), GetSysColorBrush(COLOR_WINDOW));
  // DM_GETDEFID finds the default push button; DM_SETDEFID moves the default look.
  EXPECT_EQ(SendMessageA(d, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
  SendMessageA(d, DM_SETDEFID, 111, 0);
  EXPECT_EQ(SendMessageA(d, DM_GETDEFID, 0, 0), MAKELONG(111, DC_HASDEFID));
  // Moving the default swaps the push-button styles: 111 becomes default and OK plain.
  EXPECT_EQ(GetWindowLongA(GetDlgItem(d, 111), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(GetWindowLongA(GetDlgItem(d, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  DestroyWindow(d);
}

TEST_F(DialogManagerTest, CloseBecomesCancel) {
  HWND d = Sample();
  ASSERT_NE(d, nullptr);
  trace_.endOnOk = false;
  SendMessageA(d, WM_CLOSE, 0, 0);
  // WM_CLOSE does not destroy the dialog; it posts a click of IDCANCEL, which stays in the queue
  // here until peeked.
  EXPECT_TRUE(IsWindow(d));  // the dialog stays; the command is posted
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, d, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, (UINT)WM_COMMAND);
  EXPECT_EQ(m.wParam, MAKEWPARAM(IDCANCEL, BN_CLICKED));
  EXPECT_EQ((HWND)m.lParam, GetDlgItem(d, IDCANCEL));
  DestroyWindow(d);
}

TEST_F(DialogManagerTest, ItemHelpers) {
  HWND d = Sample();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(SetDlgItemTextA(d, 102, "hello world"));
  char buf[6];
  // A six-byte buffer holds five characters and the terminator.
  EXPECT_EQ(GetDlgItemTextA(d, 102, buf, sizeof buf), 5u);  // size - 1 characters
  EXPECT_STREQ(buf, "hello");
  // An unknown id returns 0 and still leaves an empty string.
  EXPECT_EQ(GetDlgItemTextA(d, 999, buf, sizeof buf), 0u);
  EXPECT_STREQ(buf, "");
  struct IntCase {
    const char* text;
    BOOL isSigned;
    UINT value;
    BOOL ok;
  } ints[] = {{"42", FALSE, 42, TRUE},
              {"  7 ", FALSE, 7, TRUE},
              {"", FALSE, 0, FALSE},
              {"12a", FALSE, 0, FALSE},
              {"-5", TRUE, (UINT)-5, TRUE},
              {"-5", FALSE, 0, FALSE},
              {"4294967295", FALSE, 4294967295u, TRUE},
              {"4294967296", FALSE, 0, FALSE}};
  for (const auto& c : ints) {
    SetDlgItemTextA(d, 102, c.text);
    // 2 is neither TRUE nor FALSE, so the check shows the call wrote the flag.
    BOOL ok = 2;
    EXPECT_EQ(GetDlgItemInt(d, 102, &ok, c.isSigned), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  // Signed, the bits of (UINT)-3 print as "-3".
  SetDlgItemInt(d, 102, (UINT)-3, TRUE);
  EXPECT_EQ(Text(GetDlgItem(d, 102)), "-3");
  SetDlgItemInt(d, 102, 300, FALSE);
  // 300 unsigned is three characters.
  EXPECT_EQ(SendDlgItemMessageA(d, 102, WM_GETTEXTLENGTH, 0, 0), 3);
  CheckDlgButton(d, 107, BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(d, 107), (UINT)BST_CHECKED);
  // Only the given id in 104..106 is checked; the others in the range are cleared.
  CheckRadioButton(d, 104, 106, 105);
  EXPECT_EQ(IsDlgButtonChecked(d, 104), 0u);
  EXPECT_EQ(IsDlgButtonChecked(d, 105), 1u);
  CheckRadioButton(d, 104, 106, 104);
  EXPECT_EQ(IsDlgButtonChecked(d, 104), 1u);
  EXPECT_EQ(IsDlgButtonChecked(d, 105), 0u);
  DestroyWindow(d);
}

TEST_F(DialogManagerTest, TabOrderAndGroups) {
  HWND d = Sample();
  ASSERT_NE(d, nullptr);
  auto item = [d](int id) { return GetDlgItem(d, id); };
  // Tab stops: 102 edit, 104 and 105 radios, 107 check box, 108 combo, 109 list, 110 tab, IDOK, IDCANCEL, 111.
  struct Case {
    int from;
    BOOL previous;
    int to;
  } tabs[] = {{102, FALSE, 104}, {104, FALSE, 105}, {111, FALSE, 102},
              {102, TRUE, 111},  {108, TRUE, 107},  {IDOK, FALSE, IDCANCEL}};
  for (const auto& c : tabs) EXPECT_EQ(GetNextDlgTabItem(d, item(c.from), c.previous), item(c.to)) << c.from;
  // With no starting control, the first tab stop is returned.
  EXPECT_EQ(GetNextDlgTabItem(d, nullptr, FALSE), item(102));
  // Groups: 104..106 (106 disabled) form one; arrows wrap inside it.
  struct GroupCase {
    int from;
    BOOL previous;
    int to;
  } groups[] = {{104, FALSE, 105}, {105, FALSE, 104}, {104, TRUE, 105}, {107, FALSE, 108}};
  for (const auto& c : groups) EXPECT_EQ(GetNextDlgGroupItem(d, item(c.from), c.previous), item(c.to)) << c.from;
  // Hidden and disabled controls are skipped; with none left the dialog answers.
  ShowWindow(item(104), SW_HIDE);
  // The hidden 104 is skipped, so tab from 102 reaches 105.
  EXPECT_EQ(GetNextDlgTabItem(d, item(102), FALSE), item(105));
  for (int id : {102, 104, 105, 106, 107, 108, 109, 110, IDOK, IDCANCEL, 111}) EnableWindow(item(id), FALSE);
  // With every control disabled, the dialog itself is returned.
  EXPECT_EQ(GetNextDlgTabItem(d, nullptr, FALSE), d);
  DestroyWindow(d);
}

TEST_F(DialogManagerTest, ControlParentChildrenJoinTheTabOrder) {
  HWND d = Sample();
  ASSERT_NE(d, nullptr);
  // A child panel with its own controls sits between the list box and the tab control.
  HWND panel = CreateWindowExA(WS_EX_CONTROLPARENT, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, d, (HMENU)500,
                               nullptr, nullptr);
  // Inserting after 109 in z-order places the panel between the list box and the tab control,
  // where its child then appears in the tab order.
  SetWindowPos(panel, GetDlgItem(d, 109), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  HWND inner = CreateWindowExA(0, "Button", "in", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 20, 10, panel, (HMENU)501,
                               nullptr, nullptr);
  // WS_EX_CONTROLPARENT makes the panel's own children tab stops of the dialog.
  EXPECT_EQ(GetNextDlgTabItem(d, GetDlgItem(d, 109), FALSE), inner);
  EXPECT_EQ(GetNextDlgTabItem(d, inner, FALSE), GetDlgItem(d, 110));
  DestroyWindow(d);
}

// A table of keys through IsDialogMessage: where the focus goes and what commands arrive.
TEST_F(DialogManagerTest, KeyboardNavigation) {
  struct Case {
    const char* what;
    int focusBefore;
    UINT vk;
    UINT mods;
    int focusAfter;
    std::vector<int> commands;
    int checked;  // a radio button checked afterwards (0: not looked at)
  } cases[] = {
      {"tab", 102, VK_TAB, 0, 104, {}, 0},
      {"shift tab", 102, VK_TAB, WH_UI_SHIFT, 111, {}, 0},
      {"down in a group checks the radio", 104, VK_DOWN, 0, 105, {105}, 105},
      {"up wraps in the group", 104, VK_UP, 0, 105, {105}, 105},
      {"enter on an edit is the default button", 102, VK_RETURN, 0, 102, {IDOK}, 0},
      {"enter on a push button is that button", 111, VK_RETURN, 0, 111, {111}, 0},
      {"escape", 102, VK_ESCAPE, 0, 102, {IDCANCEL}, 0},
      {"alt mnemonic of a label focuses the edit", 111, 'N', WH_UI_ALT, 102, {}, 0},
      {"alt mnemonic of a push button clicks it", 102, 'A', WH_UI_ALT, 111, {111}, 0},
      {"alt mnemonic of a radio focuses and checks it", 102, 'L', WH_UI_ALT, 105, {105}, 105},
      {"a letter on a button is a mnemonic", 111, 'D', 0, 107, {107}, 0},
      {"a letter on an edit is typed", 102, 'D', 0, 102, {}, 0},
      {"mnemonic of a disabled control does nothing", 102, 'H', WH_UI_ALT, 102, {}, 0},
  };
  // Each case uses a fresh dialog and trace, so focus, checks and commands from one key cannot
  // leak into the next.
  for (const auto& c : cases) {
    Trace t;
    t.endOnOk = false;
    g_trace = &t;
    HWND d = CreateDialogParamA(Res(), MAKEINTRESOURCEA(kSample), nullptr, TraceProc, 0);
    ASSERT_NE(d, nullptr);
    ShowWindow(d, SW_SHOWNORMAL);
    SetFocus(GetDlgItem(d, c.focusBefore));
    // Commands produced by creation and the SetFocus are dropped so only those caused by the key
    // are compared.
    t.commands.clear();
    WhUi_PushKey(c.vk, c.mods);
    EXPECT_TRUE(WhUi_RunStep(d));
    MSG m;
    // The key step posts messages; draining them through IsDialogMessage applies navigation,
    // mnemonics and clicks before checking.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (!IsDialogMessageA(d, &m)) DispatchMessageA(&m);
    }
    EXPECT_EQ(GetFocus(), GetDlgItem(d, c.focusAfter)) << c.what;
    EXPECT_EQ(t.commands, c.commands) << c.what;
    if (c.checked) {
      EXPECT_EQ(IsDlgButtonChecked(d, c.checked), 1u) << c.what;
    }
    DestroyWindow(d);
  }
  g_trace = &trace_;
}

INT_PTR CALLBACK MenuCharProc(HWND h, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_MENUCHAR) {
    SetWindowLongA(h, DWL_MSGRESULT, MAKELONG(0, MNC_CLOSE));
    return TRUE;
  }
  return FALSE;
}

TEST_F(DialogManagerTest, UnknownMnemonicAsksTheDialog) {
  // Without an answer the dialog beeps; with MNC_CLOSE it stays silent.
  for (bool answers : {false, true}) {
    WhLog_Clear();
    HWND d = CreateDialogParamA(Res(), MAKEINTRESOURCEA(kSample), nullptr, answers ? MenuCharProc : TraceProc, 0);
    ASSERT_NE(d, nullptr);
    // Bit 29 of lParam is the context code that marks ALT as held; 'Q' is used as a letter with no
    // mnemonic in the sample.
    MSG m{GetDlgItem(d, 102), WM_SYSCHAR, 'Q', 1 << 29, 0, {0, 0}};
    EXPECT_TRUE(IsDialogMessageA(d, &m));
    // Without an answer to WM_MENUCHAR the dialog beeps once; MNC_CLOSE silences it.
    EXPECT_EQ(Events(WH_EV_BEEP), answers ? 0 : 1);
    DestroyWindow(d);
  }
}

TEST_F(DialogManagerTest, DialogWithoutControlsKeepsTheFocusAndGetsKeys) {
  // A progress dialog pumped without IsDialogMessage hears the keys itself.
  static std::vector<WPARAM> keys;
  keys.clear();
  HWND d = CreateDialogParamA(
      Res(), MAKEINTRESOURCEA(kEx), nullptr,
      [](HWND h, UINT msg, WPARAM wp, LPARAM) -> INT_PTR {
        if (msg == WM_INITDIALOG) {
          // With both controls disabled there is no control to focus, so the dialog keeps the
          // focus, and FALSE leaves it there.
          for (int id : {201, 202}) EnableWindow(GetDlgItem(h, id), FALSE);
          return FALSE;
        }
        if (msg == WM_KEYDOWN) keys.push_back(wp);
        return FALSE;
      },
      0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetFocus(), d);
  // Posted to the focus window and dispatched without IsDialogMessage, the key reaches the
  // procedure as WM_KEYDOWN.
  PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  EXPECT_EQ(keys, std::vector<WPARAM>{VK_ESCAPE});
  DestroyWindow(d);
}

TEST_F(DialogManagerTest, IsDialogMessageIgnoresOtherWindows) {
  HWND d = Sample();
  HWND other = Parent();
  MSG m{other, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  EXPECT_FALSE(IsDialogMessageA(d, &m));
  // A plain top-level window with controls navigates too.
  HWND a = Child("Button", "a", WS_TABSTOP, 1), b = Child("Button", "b", WS_TABSTOP, 2);
  SetFocus(a);
  MSG tab{a, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  EXPECT_TRUE(IsDialogMessageA(other, &tab));
  EXPECT_EQ(GetFocus(), b);
  DestroyWindow(d);
}

// ---- modal loops ----

TEST_F(DialogManagerTest, ModalDialogEndToEnd) {
  HWND owner = Parent();
  ASSERT_TRUE(IsWindowEnabled(owner));
  struct Seen {
    bool ownerDisabled = false;
    bool visible = false;
    HWND dialog = nullptr;
  };
  static Seen seen;
  seen = Seen{};
  // Steps run in queue order inside the modal loop; this first one records the state while the
  // dialog is up.
  WhUi_PushStep(
      [](HWND d, void* o) {
        seen.ownerDisabled = !IsWindowEnabled((HWND)o);
        seen.visible = IsWindowVisible(d);
        seen.dialog = d;
      },
      owner);
  WhUi_PushType("Ann");
  // 104 + 1 is 105, the "Large" radio.
  WhUi_PushClick(104 + 1);       // "Large"
  WhUi_PushClickText("Duplex");  // by its text
  WhUi_PushKey(VK_RETURN, 0);    // the default button
  INT_PTR r = DialogBoxParamA(
      Res(), MAKEINTRESOURCEA(kSample), owner,
      [](HWND h, UINT msg, WPARAM wp, LPARAM) -> INT_PTR {
        if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
          char name[16];
          GetDlgItemTextA(h, 102, name, sizeof name);
          // Each condition sets one bit: 1 for the name, 2 for radio 105, 4 for check 107; all
          // three make 100 + 7 = 107.
          int v = (strcmp(name, "Ann") == 0) * 1 + IsDlgButtonChecked(h, 105) * 2 + IsDlgButtonChecked(h, 107) * 4;
          EndDialog(h, 100 + v);
          return TRUE;
        }
        return msg == WM_INITDIALOG;
      },
      0);
  EXPECT_EQ(r, 107);
  EXPECT_TRUE(seen.ownerDisabled);
  EXPECT_TRUE(seen.visible);
  // DialogBoxParam destroys the dialog before it returns.
  EXPECT_FALSE(IsWindow(seen.dialog));  // destroyed before DialogBox returned
  EXPECT_TRUE(IsWindowEnabled(owner));
  // The owner is enabled again and activated after the dialog ends.
  EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(DialogManagerTest, EndDialogTakesEffectAfterTheMessage) {
  static std::vector<std::string> order;
  order.clear();
  WhUi_PushClick(IDOK);
  INT_PTR r = DialogBoxParamA(
      Res(), MAKEINTRESOURCEA(kSample), nullptr,
      [](HWND h, UINT msg, WPARAM wp, LPARAM) -> INT_PTR {
        if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
          EndDialog(h, 5);
          // EndDialog only marks the dialog; the window lives, and can take messages, until the
          // modal loop ends it.
          order.push_back(IsWindow(h) ? "alive after EndDialog" : "gone");
          SendMessageA(h, WM_USER + 1, 0, 0);
          return TRUE;
        }
        if (msg == WM_USER + 1) order.push_back("still gets messages");
        if (msg == WM_DESTROY) order.push_back("destroyed");
        return msg == WM_INITDIALOG;
      },
      0);
  EXPECT_EQ(r, 5);
  EXPECT_EQ(order, (std::vector<std::string>{"alive after EndDialog", "still gets messages", "destroyed"}));
}

TEST_F(DialogManagerTest, EndDialogInInitDialogNeverShows) {
  trace_.endInInit = true;
  EXPECT_EQ(DialogBoxParamA(Res(), MAKEINTRESOURCEA(kSample), nullptr, TraceProc, 0), 42);
  // A dialog ended during WM_INITDIALOG is destroyed without ever being shown.
  EXPECT_EQ(std::count(trace_.messages.begin(), trace_.messages.end(), (UINT)WM_SHOWWINDOW), 0);
}

TEST_F(DialogManagerTest, NestedModalDialogs) {
  HWND owner = Parent();
  // Window handle 0x00010010 is the desktop's in the window layer; a spare
  // window keeps the inner dialog off that slot.
  HWND spare =
      CreateWindowExA(0, "DialogTestParent", "", WS_OVERLAPPED, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  // Statics because the captureless lambdas used as procedures and steps cannot capture locals.
  static HWND outerDialog;
  static bool outerDisabled;
  WhUi_PushClick(111);  // Apply in the outer dialog opens the inner one
  // This step is taken by the inner dialog's loop, so d is the inner dialog and the outer one
  // should be disabled as its owner.
  WhUi_PushStep([](HWND d, void*) { outerDisabled = !IsWindowEnabled(outerDialog) && d != outerDialog; }, nullptr);
  WhUi_PushKey(VK_ESCAPE, 0);  // closes the inner
  WhUi_PushClick(IDOK);        // then the outer
  static INT_PTR innerResult;
  auto outer = [](HWND h, UINT msg, WPARAM wp, LPARAM) -> INT_PTR {
    if (msg == WM_INITDIALOG) outerDialog = h;
    if (msg == WM_COMMAND && LOWORD(wp) == 111)
      innerResult = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(100), h, TraceProc, 0);
    if (msg == WM_COMMAND && LOWORD(wp) == IDOK) EndDialog(h, 9);
    return msg == WM_INITDIALOG || msg == WM_COMMAND;
  };
  EXPECT_EQ(DialogBoxParamA(Res(), MAKEINTRESOURCEA(kSample), owner, outer, 0), 9);
  // Escape clicks Cancel, and TraceProc with endOnOk ends the inner dialog with IDCANCEL.
  EXPECT_EQ(innerResult, IDCANCEL);
  EXPECT_TRUE(outerDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  DestroyWindow(spare);
}

TEST_F(DialogManagerTest, TimersRunInTheModalLoop) {
  static int ticks;
  ticks = 0;
  INT_PTR r = DialogBoxParamA(
      Res(), MAKEINTRESOURCEA(kSample), nullptr,
      [](HWND h, UINT msg, WPARAM, LPARAM) -> INT_PTR {
        if (msg == WM_INITDIALOG) SetTimer(h, 1, 100, nullptr);
        // The third WM_TIMER ends the dialog, so the timer must be serviced by the modal loop.
        if (msg == WM_TIMER && ++ticks == 3) EndDialog(h, 3);
        return msg == WM_INITDIALOG;
      },
      0);
  EXPECT_EQ(r, 3);
  EXPECT_EQ(ticks, 3);
}

TEST_F(DialogManagerTest, StalledLoopEnds) {
  // With no steps and no input the loop stalls; the handler swallows the report so the stall ends
  // the dialog with -1 and no window left.
  WhUser_SetStallHandler([](const char*) {});  // this test wants the stall
  EXPECT_EQ(DialogBoxParamA(Res(), MAKEINTRESOURCEA(kSample), nullptr, TraceProc, 0), -1);
  EXPECT_EQ(FindWindowA("#32770", nullptr), nullptr);
}

TEST_F(DialogManagerTest, ClassesSurviveAReset) {
  // After the reset the dialog classes are gone until a dialog call registers them again.
  WhUser_Reset();
  HWND d = Sample();
  EXPECT_NE(d, nullptr);  // the dialog call registers them again
  if (d) DestroyWindow(d);
}

// ---- message boxes ----

TEST_F(DialogManagerTest, MessageBoxIsADialogAnsweredByTheScript) {
  HWND owner = Parent();
  // The scripted answer is taken without any click; each box shown is recorded for Box and
  // BoxCount.
  Answer("Replace", IDNO);
  int r = MessageBoxA(owner, "Replace the file?", "Save", MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(r, IDNO);
  ASSERT_EQ(BoxCount(), 1);
  EXPECT_STREQ(Box(0).text, "Replace the file?");
  EXPECT_STREQ(Box(0).caption, "Save");
  EXPECT_EQ(Box(0).answer, IDNO);
  // The owner handle is recorded as a DWORD.
  EXPECT_EQ(Box(0).owner, (DWORD)(UINT_PTR)owner);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(FindWindowA("#32770", "Save"), nullptr);  // the box window is gone
  EXPECT_EQ(WhMsgBox_Pending(), 0);
}

TEST_F(DialogManagerTest, MessageBoxDrivenByClicks) {
  HWND owner = Parent();
  static bool ownerDisabled;
  static std::string title, text;
  WhUi_PushStep(
      [](HWND box, void* o) {
        ownerDisabled = !IsWindowEnabled((HWND)o);
        title = DialogTest::Text(box);
        // The box's message text is read from its control with id 0xFFFF.
        text = DialogTest::Text(GetDlgItem(box, 0xFFFF));
      },
      owner);
  WhUi_PushClickText("Retry");
  int r = MessageBoxA(owner, "Paper jam", nullptr, MB_ABORTRETRYIGNORE | MB_ICONERROR | MB_DEFBUTTON3);
  EXPECT_EQ(r, IDRETRY);
  EXPECT_TRUE(ownerDisabled);
  // A null caption gives the box the title "Error".
  EXPECT_EQ(title, "Error");  // a NULL caption
  EXPECT_EQ(text, "Paper jam");
  EXPECT_EQ(Box(0).answer, IDRETRY);
  EXPECT_EQ(Box(0).style, (DWORD)(MB_ABORTRETRYIGNORE | MB_ICONERROR | MB_DEFBUTTON3));
}

TEST_F(DialogManagerTest, MessageBoxDefaultsAndKeys) {
  struct Case {
    UINT type;
    int scripted;  // 0: none
    UINT key;      // a key step instead (0: none)
    int expected;
  } cases[] = {
      {MB_OK, 0, 0, IDOK},
      {MB_YESNO | MB_DEFBUTTON2, 0, 0, IDNO},
      {MB_OKCANCEL, IDCANCEL, 0, IDCANCEL},
      {MB_OK, IDYES, 0, IDYES},  // an answer no button gives is still the answer
      {MB_YESNO | MB_DEFBUTTON2, 0, VK_RETURN, IDNO},
      {MB_OKCANCEL, 0, VK_ESCAPE, IDCANCEL},
      {MB_OK, 0, VK_ESCAPE, IDOK},
      {MB_YESNOCANCEL, 0, 'Y', IDYES},
  };
  // Each case shows one box answered by a scripted answer, a key, or neither, where the default
  // button is taken; a scripted answer is returned even if no button matches it, and escape on an
  // OK-only box gives IDOK.
  for (const auto& c : cases) {
    if (c.scripted) Answer(nullptr, c.scripted);
    if (c.key) WhUi_PushKey(c.key, 0);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.expected) << c.type << " " << c.key;
  }
}

TEST_F(DialogManagerTest, TaskModalBoxDisablesTheThreadsWindows) {
  HWND a = Parent();
  HWND b = CreateWindowExA(0, "DialogTestParent", "b", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                           nullptr, nullptr);
  static bool bothDisabled;
  struct Pair {
    HWND a, b;
  } pair{a, b};
  WhUi_PushStep(
      [](HWND, void* p) {
        auto* w = static_cast<Pair*>(p);
        bothDisabled = !IsWindowEnabled(w->a) && !IsWindowEnabled(w->b);
      },
      &pair);
  WhUi_PushClick(IDOK);
  // MB_TASKMODAL with no owner disables every top-level window of the thread, both a and b, and
  // enables them again on return.
  EXPECT_EQ(MessageBoxA(nullptr, "busy", "Tabset", MB_TASKMODAL | MB_ICONHAND), IDOK);
  EXPECT_TRUE(bothDisabled);
  EXPECT_TRUE(IsWindowEnabled(a));
  EXPECT_TRUE(IsWindowEnabled(b));
}

}  // namespace
