// The class library's windows through small dialogs: message maps with
// typed handlers, the modal loop, data exchange with validation, the
// template's menu and list data, property sheets and the file dialog.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "afxdlgs.h"
#include "winhost_test.h"

namespace {
// Each body is kept in a static list because WhUi_PushStep receives only a raw pointer to it. The
// fixture's TearDown empties the list after every test.
class StepRunner {
 public:
  // Runs body inside the innermost modal loop once it goes idle.
  static void Push(std::function<void(HWND)> body) {
    // Holding each function through unique_ptr keeps its address fixed while the vector grows.
    // Storing the functions directly would move them and leave the pushed pointers dangling.
    bodies().push_back(std::make_unique<std::function<void(HWND)>>(std::move(body)));
    // A captureless lambda converts to the plain callback the step API takes, and the data pointer
    // carries the body to call.
    WhUi_PushStep([](HWND dialog, void* data) { (*static_cast<std::function<void(HWND)>*>(data))(dialog); },
                  bodies().back().get());
  }
  static std::vector<std::unique_ptr<std::function<void(HWND)>>>& bodies() {
    static std::vector<std::unique_ptr<std::function<void(HWND)>>> b;
    return b;
  }
};

// Template 100's controls, as the tests use them: 10 is the name edit, 11 the check box, 12 the
// combo box, 13 and 14 the radio group, 15 the Press button, 16 the number edit, and 210 a menu
// command. calls records handlers in the order they run.
class ExchangeDlg : public CDialog {
 public:
  ExchangeDlg() : CDialog(100) {}
  CString m_name = "start";
  int m_check = 1, m_colour = 1, m_radio = 1, m_number = 7;
  std::vector<std::string> calls;
  BOOL m_validate = FALSE;

  // The same exchange fills the controls when the dialog opens and reads them back on OK. The
  // number range is checked only when m_validate is set. A failing check stops the exchange, so
  // the name's length is checked before the number.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, 10, m_name);
    DDV_MaxChars(dx, m_name, 8);
    DDX_Check(dx, 11, m_check);
    DDX_CBIndex(dx, 12, m_colour);
    DDX_Radio(dx, 13, m_radio);
    DDX_Text(dx, 16, m_number);
    if (m_validate) DDV_MinMaxInt(dx, m_number, 0, 9);
  }
  void OnPress() { calls.push_back("press"); }
  void OnGo() { calls.push_back("go"); }
  void OnNameChange() { calls.push_back("change"); }
  // The 42 returned here is what SendMessage hands back to the sender.
  LRESULT OnUser(WPARAM w, LPARAM l) {
    calls.push_back("user " + std::to_string(w) + " " + std::to_string(l));
    return 42;
  }
  void OnPaint() {
    calls.push_back("paint");
    CDialog::OnPaint();  // the dialog's own painting follows
  }

 protected:
  DECLARE_MESSAGE_MAP()
};

// Maps a click on 15, command 210, a change in edit 10, WM_USER+5 and painting to the handlers
// above.
BEGIN_MESSAGE_MAP(ExchangeDlg, CDialog)
ON_BN_CLICKED(15, OnPress)
ON_COMMAND(210, OnGo)
ON_EN_CHANGE(10, OnNameChange)
ON_MESSAGE(WM_USER + 5, OnUser)
ON_WM_PAINT()
END_MESSAGE_MAP()

class AfxDialogTest : public WinhostTest {
 protected:
  // Bodies are cleared before the base teardown, because they capture locals of a test that has
  // already ended.
  void TearDown() override {
    StepRunner::bodies().clear();
    WinhostTest::TearDown();
  }
  CWinApp app_{"Afx test"};
};

std::string Text(HWND dialog, int id) {
  char text[64] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// The step reads what the exchange put into the controls, changes every one, then posts OK. The
// radio reads 1 when button 14 is checked, 0 for 13 and -1 for neither. After OK the members hold
// the changed values and the window is detached.
TEST_F(AfxDialogTest, ModalDialogExchangesDataBothWays) {
  ExchangeDlg dlg;
  std::string shownName;
  int shownCheck = -1, shownColour = -1, shownRadio = -1, listCount = -1;
  bool menu = false;
  StepRunner::Push([&](HWND h) {
    shownName = Text(h, 10);
    shownCheck = (int)IsDlgButtonChecked(h, 11);
    shownColour = (int)SendDlgItemMessageA(h, 12, CB_GETCURSEL, 0, 0);
    listCount = (int)SendDlgItemMessageA(h, 12, CB_GETCOUNT, 0, 0);
    shownRadio = IsDlgButtonChecked(h, 14) ? 1 : IsDlgButtonChecked(h, 13) ? 0 : -1;
    menu = GetMenu(h) != NULL;
    SetDlgItemTextA(h, 10, "typed");
    CheckDlgButton(h, 11, 0);
    SendDlgItemMessageA(h, 12, CB_SETCURSEL, 0, 0);
    CheckRadioButton(h, 13, 14, 13);
    SetDlgItemTextA(h, 16, "3");
    PostMessageA(h, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(shownName, "start");
  EXPECT_EQ(shownCheck, 1);
  EXPECT_EQ(listCount, 2) << "entries from the initialisation data";
  EXPECT_EQ(shownColour, 1);
  EXPECT_EQ(shownRadio, 1);
  EXPECT_TRUE(menu) << "the template's menu";
  EXPECT_EQ(dlg.m_name, "typed");
  EXPECT_EQ(dlg.m_check, 0);
  EXPECT_EQ(dlg.m_colour, 0);
  EXPECT_EQ(dlg.m_radio, 0);
  EXPECT_EQ(dlg.m_number, 3);
  EXPECT_EQ(dlg.m_hWnd, (HWND)NULL) << "detached when the window went";
}

// The first OK fails the 0 to 9 range with 12, keeping the dialog open with focus on edit 16. The
// second fixes the number but fails the eight-character name limit. Cancel then closes the dialog,
// and exactly these two boxes, in this order, must have been shown.
TEST_F(AfxDialogTest, FailedValidationKeepsTheDialogOpen) {
  ExchangeDlg dlg;
  dlg.m_validate = TRUE;
  Answer("between 0 and 9", IDOK);
  Answer("no more than 8", IDOK);
  bool stillOpen = false;
  StepRunner::Push([&](HWND h) {
    SetDlgItemTextA(h, 16, "12");
    PostMessageA(h, WM_COMMAND, IDOK, 0);
  });
  StepRunner::Push([&](HWND h) {
    stillOpen = IsWindowVisible(h);
    EXPECT_EQ(GetFocus(), GetDlgItem(h, 16)) << "the failing control gets the focus";
    SetDlgItemTextA(h, 16, "4");
    SetDlgItemTextA(h, 10, "far too long");
    PostMessageA(h, WM_COMMAND, IDOK, 0);
  });
  StepRunner::Push([&](HWND h) { PostMessageA(h, WM_COMMAND, IDCANCEL, 0); });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(BoxCount(), 2);
  EXPECT_STREQ(Box(0).text, "Enter an integer between 0 and 9.");
  EXPECT_STREQ(Box(1).text, "Enter no more than 8 characters.");
}

// The expected order follows the message queue. SetDlgItemText sends EN_CHANGE at once and
// SendMessage runs OnUser at once, while the posted command 210 waits in the queue and painting
// comes only once the queue is empty.
TEST_F(AfxDialogTest, MessageMapRoutesTypedHandlersAndCommands) {
  ExchangeDlg dlg;
  LRESULT user = 0;
  StepRunner::Push([&](HWND h) {
    dlg.calls.clear();
    WhInput_ClickWindow(GetDlgItem(h, 15), 5, 5);
  });
  StepRunner::Push([&](HWND h) {
    PostMessageA(h, WM_COMMAND, 210, 0);  // the menu command
    SetDlgItemTextA(h, 10, "x");          // EN_CHANGE
    user = SendMessageA(h, WM_USER + 5, 3, 4);
    InvalidateRect(h, NULL, TRUE);
  });
  // EndDialog's code is what DoModal returns.
  StepRunner::Push([&](HWND) { dlg.EndDialog(5); });
  EXPECT_EQ(dlg.DoModal(), 5);
  EXPECT_EQ(user, 42);
  std::vector<std::string> expected = {"press", "change", "user 3 4", "go", "paint"};
  EXPECT_EQ(dlg.calls, expected);
}

TEST_F(AfxDialogTest, MissingTemplateAnswersMinusOne) {
  CDialog dlg(999);
  EXPECT_EQ(dlg.DoModal(), -1);
}

// No step is pushed, so the modal loop goes idle with nothing to do. The stall handler must run
// exactly once, and DoModal gives -1. The counter is static so the lambda needs no capture.
TEST_F(AfxDialogTest, StalledLoopAnswersMinusOne) {
  static int stalls = 0;
  WhUser_SetStallHandler([](const char*) { ++stalls; });
  ExchangeDlg dlg;
  EXPECT_EQ(dlg.DoModal(), -1);
  EXPECT_EQ(stalls, 1);
}

// Logs each call with its template id. OnKillActive returns false while refuse is set, which keeps
// the page active.
class Page : public CPropertyPage {
 public:
  Page(UINT id, std::vector<std::string>* log) : CPropertyPage(id), log_(log) {}
  BOOL OnInitDialog() override {
    log_->push_back("init " + std::to_string(m_nIDTemplate));
    return CPropertyPage::OnInitDialog();
  }
  BOOL OnSetActive() override {
    log_->push_back("set " + std::to_string(m_nIDTemplate));
    return TRUE;
  }
  BOOL OnKillActive() override {
    log_->push_back("kill " + std::to_string(m_nIDTemplate));
    return !refuse;
  }
  bool refuse = false;

 private:
  std::vector<std::string>* log_;
};

// Only the first page exists after Create, and the log is init 300 then set 300. The tab click
// adds kill 300, init 301 and set 301. The refused move adds kill 301 and nothing else, and the
// move that follows adds kill 301 and set 300.
TEST_F(AfxDialogTest, SheetMakesPagesWhenFirstShownAndAsksBeforeLeavingOne) {
  HWND host = CreateWindowExA(0, "static", "host", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400, NULL, NULL,
                              GetModuleHandleA(NULL), NULL);
  std::vector<std::string> log;
  Page first(300, &log), second(301, &log);
  CPropertySheet sheet;
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  ASSERT_TRUE(sheet.Create(CWnd::FromHandle(host)));
  EXPECT_EQ(sheet.GetTabControl()->GetItemCount(), 2);
  EXPECT_TRUE(first.m_hWnd);
  EXPECT_FALSE(second.m_hWnd) << "made when first shown";
  EXPECT_EQ(log, (std::vector<std::string>{"init 300", "set 300"}));

  // The sheet holds the larger page.
  RECT page{}, client{};
  // The second page does not exist yet at this point, so the first page's rectangle is the one
  // compared with the sheet's client area.
  GetWindowRect(second.m_hWnd ? second.m_hWnd : first.m_hWnd, &page);
  sheet.GetClientRect(&client);
  EXPECT_GT(client.right, page.right - page.left);

  // A tab click moves to the second page.
  CTabCtrl* tab = sheet.GetTabControl();
  RECT item{};
  tab->GetItemRect(1, &item);
  // Clicks the middle of tab item 1, and the pump delivers the click before the active page is
  // checked.
  WhInput_ClickWindow(tab->m_hWnd, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
  WhUser_Pump();
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  EXPECT_TRUE(second.m_hWnd && IsWindowVisible(second.m_hWnd));
  EXPECT_FALSE(IsWindowVisible(first.m_hWnd));

  // A page that refuses to go stays.
  second.refuse = true;
  // Pages can be chosen by index or by pointer; the index call fails while the current page
  // refuses to go.
  EXPECT_FALSE(sheet.SetActivePage(0));
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  second.refuse = false;
  EXPECT_TRUE(sheet.SetActivePage(&first));
  EXPECT_EQ(log, (std::vector<std::string>{"init 300", "set 300", "kill 300", "init 301", "set 301", "kill 301",
                                           "kill 301", "set 300"}));
  EXPECT_EQ(std::string(first.GetCaption()), "First");

  sheet.DestroyWindow();
  EXPECT_FALSE(first.m_hWnd);
  EXPECT_EQ(sheet.GetPageCount(), 0) << "the pages belong to the window's life";
  DestroyWindow(host);
}

// WhFileDlg_Push gives the path the dialog answers. The name, extension and title are all taken
// from that path, so the extension keeps its upper case.
TEST_F(AfxDialogTest, FileDialogAnswersThePathChosen) {
  WriteWinFile("C:\\DATA\\A.TXT", "a");
  WhFileDlg_Push("C:\\DATA\\A.TXT");
  CFileDialog dlg(TRUE, "txt", NULL, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "Text files (*.txt)|*.txt||");
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(std::string(dlg.GetPathName()), "C:\\DATA\\A.TXT");
  EXPECT_EQ(std::string(dlg.GetFileName()), "A.TXT");
  EXPECT_EQ(std::string(dlg.GetFileExt()), "TXT");
  EXPECT_EQ(std::string(dlg.GetFileTitle()), "A");
}

// The wait cursor lasts for the object's scope, and the arrow set before it returns afterwards.
TEST_F(AfxDialogTest, WaitCursorComesAndGoes) {
  HCURSOR arrow = LoadCursorA(NULL, IDC_ARROW);
  SetCursor(arrow);
  {
    CWaitCursor wait;
    EXPECT_EQ(GetCursor(), LoadCursorA(NULL, IDC_WAIT));
  }
  EXPECT_EQ(GetCursor(), arrow);
}

// The help request is recorded as one event carrying HELP_CONTEXT, the context id 7 as text, and
// the app's help file path.
TEST_F(AfxDialogTest, HelpGoesToTheApplicationsHelpFile) {
  app_.AfxInitForRun();
  app_.WinHelp(7, HELP_CONTEXT);
  ASSERT_EQ(Events(WH_EV_HELP), 1);
  WH_EVENT e = Event(WH_EV_HELP, 0);
  EXPECT_EQ(e.arg, (DWORD)HELP_CONTEXT);
  EXPECT_STREQ(e.caption, "7");
  EXPECT_EQ(std::string(e.text), std::string(app_.m_pszHelpFilePath));
}
// What the outer dialog's Press button opens, and where the focus was when
// that had closed.
enum class Inner { kDialog, kMessageBox, kFileDialog };
// Press opens the inner window only the first time. focusAfter records which window has the focus
// once that inner window has closed.
class OuterDlg : public CDialog {
 public:
  explicit OuterDlg(Inner inner) : CDialog(100), inner_(inner) {}
  HWND focusAfter = NULL;
  int presses = 0;
  void OnPress() {
    // The count rises before the early return, so the second Space is counted but opens nothing,
    // and the outer dialog can then be cancelled.
    if (++presses > 1) return;
    if (inner_ == Inner::kDialog) {
      ExchangeDlg inner;
      inner.DoModal();
    } else if (inner_ == Inner::kMessageBox) {
      ::MessageBoxA(m_hWnd, "Done.", "Press", MB_OK);
    } else {
      CFileDialog file(TRUE, "txt", NULL, OFN_HIDEREADONLY, "Text files (*.txt)|*.txt||");
      file.DoModal();
    }
    focusAfter = ::GetFocus();
  }

 private:
  Inner inner_;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(OuterDlg, CDialog)
ON_BN_CLICKED(15, OnPress)
END_MESSAGE_MAP()

// A class-library modal dialog, a message box or a file dialog opened by a
// button and closed by a key: the focus is back on the button the person
// left (pressed by a click, or by Space after Tab), and a Space presses it
// again.
TEST_F(AfxDialogTest, TheFocusComesBackToTheButtonAfterWhatItOpenedCloses) {
  struct Case {
    const char* what;
    Inner inner;
    bool byClick;
    UINT closeKey;
  } cases[] = {
      {"dialog, clicked, Escape", Inner::kDialog, true, VK_ESCAPE},
      {"dialog, by Space, Enter", Inner::kDialog, false, VK_RETURN},
      {"message box, clicked, Enter", Inner::kMessageBox, true, VK_RETURN},
      {"message box, by Space, Escape", Inner::kMessageBox, false, VK_ESCAPE},
      {"file dialog, clicked, Escape", Inner::kFileDialog, true, VK_ESCAPE},
      {"file dialog, by Space, Escape", Inner::kFileDialog, false, VK_ESCAPE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The four steps below run in turn: press the button, close the inner window with a key inside
    // its own modal loop, press Space in the outer dialog, then record the focus and cancel.
    OuterDlg dlg(c.inner);
    HWND press = NULL, focusAtEnd = NULL;
    StepRunner::Push([&](HWND h) {
      press = GetDlgItem(h, 15);
      if (c.byClick) {
        WhInput_ClickWindow(press, 5, 5);
      } else {
        ::SetFocus(GetDlgItem(h, 16));  // the edit before it
        WhInput_Key(VK_TAB, 0);
        WhInput_Key(VK_SPACE, 0);
      }
    });
    StepRunner::Push([&](HWND) { WhInput_Key(c.closeKey, 0); });  // in what Press opened
    StepRunner::Push([&](HWND) { WhInput_Key(VK_SPACE, 0); });
    StepRunner::Push([&](HWND h) {
      focusAtEnd = ::GetFocus();
      PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_NE(press, (HWND)NULL);
    EXPECT_EQ(dlg.focusAfter, press) << "the focus went elsewhere";
    EXPECT_EQ(focusAtEnd, press);
    EXPECT_EQ(dlg.presses, 2) << "Space did not press the button again";
    // Cleared between cases because each body captures this iteration's locals.
    StepRunner::bodies().clear();
  }
}
}  // namespace
