// The focus in dialogs as a person moves it with the mouse and the keys
// (injected input through the layer's queue): Tab into a radio group, the
// default push button following the focus, and the focus coming back to the
// control the person left after a modal dialog, a message box or a file
// dialog closes.
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "winhost/commdlg.h"

namespace {

constexpr int kFocusSample = 100, kFocusEx = 200;
constexpr int kEdit = 102, kSmall = 104, kLarge = 105, kApply = 111;
constexpr int kGo = 201;  // the modal dialog's one push button, which has its focus

// What the sample dialog's Apply opens, and the focus seen when it closed.
enum Inner { kNone, kMessageBox, kModalDialog, kFileDialog };
Inner g_inner = kNone;
HWND g_focusAfter = nullptr;
std::vector<int> g_commands;

// The modal dialog ends by Go (Enter presses it, the focused push button)
// or Escape.
INT_PTR CALLBACK InnerProc(HWND h, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (LOWORD(wp) == kGo || LOWORD(wp) == IDCANCEL)) {
    EndDialog(h, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK SampleProc(HWND h, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
      if (HIWORD(wp) != BN_CLICKED) return FALSE;
      g_commands.push_back(LOWORD(wp));
      if (LOWORD(wp) == kApply && g_inner != kNone) {
        switch (g_inner) {
          case kMessageBox: MessageBoxA(h, "Settings applied.", "Apply", MB_OK | MB_ICONINFORMATION); break;
          case kModalDialog:
            DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kFocusEx), h, InnerProc, 0);
            break;
          case kFileDialog: {
            char file[MAX_PATH] = "*.stf";
            OPENFILENAMEA ofn{};
            ofn.lStructSize = sizeof ofn;
            ofn.hwndOwner = h;
            ofn.lpstrFilter = "Settings\0*.stf\0";
            ofn.lpstrFile = file;
            ofn.nMaxFile = sizeof file;
            GetOpenFileNameA(&ofn);
            break;
          }
          case kNone: break;
        }
        g_focusAfter = GetFocus();
      }
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) EndDialog(h, LOWORD(wp));
      return TRUE;
  }
  return FALSE;
}

class DialogFocusTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    g_inner = kNone;
    g_focusAfter = nullptr;
    g_commands.clear();
  }
  // The sample dialog, modeless (RunDialogLoop runs it).
  HWND Open() {
    HWND d = CreateDialogParamA(Res(), MAKEINTRESOURCEA(kFocusSample), nullptr, SampleProc, 0);
    if (d) ShowWindow(d, SW_SHOW);
    return d;
  }
  static bool LooksDefault(HWND button) {
    RECT r{};
    GetClientRect(button, &r);
    // The default button's dark frame lies outside its 3-D edge.
    return (SendMessageA(button, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) &&
           (GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON &&
           WhWindow_GetPixel(button, r.right / 2, 0) == RGB(0, 0, 0);
  }
};

// Tab into a group of radio buttons lands on its checked button, not on the
// group's first (so a Space there does not change the choice).
TEST_F(DialogFocusTest, TabIntoARadioGroupLandsOnItsCheckedButton) {
  HWND d = Open();
  ASSERT_NE(d, nullptr);
  CheckRadioButton(d, kSmall, kLarge, kLarge);
  SetFocus(GetDlgItem(d, kEdit));
  WhInput_Key(VK_TAB, 0);
  RunDialogLoop(d);
  EXPECT_EQ(GetFocus(), GetDlgItem(d, kLarge));
  WhInput_Key(VK_SPACE, 0);
  RunDialogLoop(d);
  EXPECT_EQ(IsDlgButtonChecked(d, kLarge), 1u);
  EXPECT_EQ(IsDlgButtonChecked(d, kSmall), 0u);
  // Shift+Tab back from the control after the group lands there too.
  WhInput_Key(VK_TAB, 0);
  WhInput_Key(VK_TAB, WH_MOD_SHIFT);
  RunDialogLoop(d);
  EXPECT_EQ(GetFocus(), GetDlgItem(d, kLarge));
  DestroyWindow(d);
}

// The default push button follows the focus: a push button reached by Tab,
// a click or WM_NEXTDLGCTL takes the default frame and DLGC_DEFPUSHBUTTON;
// when the focus goes to a control that is no push button, the dialog's
// default (OK) has it again, and Enter there is OK.
TEST_F(DialogFocusTest, TheDefaultPushButtonFollowsTheFocus) {
  HWND d = Open();
  ASSERT_NE(d, nullptr);
  HWND ok = GetDlgItem(d, IDOK), cancel = GetDlgItem(d, IDCANCEL), apply = GetDlgItem(d, kApply);
  SetFocus(GetDlgItem(d, kEdit));
  WhUser_Pump();
  ASSERT_TRUE(LooksDefault(ok));
  WhInput_Key(VK_TAB, WH_MOD_SHIFT);  // from the edit back to Apply
  RunDialogLoop(d);
  ASSERT_EQ(GetFocus(), apply);
  EXPECT_TRUE(LooksDefault(apply));
  EXPECT_FALSE(LooksDefault(ok));
  WhInput_Key(VK_TAB, 0);  // on to the edit
  RunDialogLoop(d);
  EXPECT_TRUE(LooksDefault(ok));
  EXPECT_FALSE(LooksDefault(apply));
  EXPECT_EQ(LOWORD(SendMessageA(d, DM_GETDEFID, 0, 0)), IDOK);
  WhInput_ClickWindow(apply, 5, 5);
  RunDialogLoop(d);
  EXPECT_TRUE(LooksDefault(apply));
  EXPECT_FALSE(LooksDefault(ok));
  SendMessageA(d, WM_NEXTDLGCTL, (WPARAM)cancel, TRUE);
  WhUser_Pump();
  EXPECT_TRUE(LooksDefault(cancel));
  EXPECT_FALSE(LooksDefault(apply));
  SendMessageA(d, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(d, kEdit), TRUE);
  WhUser_Pump();
  EXPECT_TRUE(LooksDefault(ok));
  EXPECT_FALSE(LooksDefault(cancel));
  g_commands.clear();
  WhInput_Key(VK_RETURN, 0);
  RunDialogLoop(d);
  EXPECT_EQ(g_commands, std::vector<int>{IDOK});
}

// Apply opens a message box, a modal dialog or a file dialog; the person
// answers it by a key; the focus is back on Apply, where the person left it,
// and a Space there presses Apply again.
TEST_F(DialogFocusTest, TheFocusComesBackToTheControlThePersonLeft) {
  struct Case {
    const char* what;
    Inner inner;
    bool byClick;  // Apply clicked, else pressed by Space after Shift+Tab
    UINT answer;   // the key that closes what Apply opened
  } cases[] = {
      {"message box, Apply clicked", kMessageBox, true, VK_RETURN},
      {"message box, Apply by Space", kMessageBox, false, VK_RETURN},
      {"modal dialog, Apply clicked", kModalDialog, true, VK_RETURN},
      {"modal dialog, Apply by Space", kModalDialog, false, VK_ESCAPE},
      {"file dialog, Apply clicked", kFileDialog, true, VK_ESCAPE},
      {"file dialog, Apply by Space", kFileDialog, false, VK_ESCAPE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_inner = c.inner;
    g_focusAfter = nullptr;
    g_commands.clear();
    HWND d = Open();
    ASSERT_NE(d, nullptr);
    HWND apply = GetDlgItem(d, kApply);
    SetFocus(GetDlgItem(d, kEdit));
    if (c.byClick) {
      WhInput_ClickWindow(apply, 5, 5);
    } else {
      WhInput_Key(VK_TAB, WH_MOD_SHIFT);
      WhInput_Key(VK_SPACE, 0);
    }
    WhInput_Key(c.answer, 0);
    RunDialogLoop(d);
    EXPECT_EQ(g_focusAfter, apply) << "the focus went elsewhere";
    EXPECT_EQ(GetFocus(), apply);
    g_inner = kNone;
    WhInput_Key(VK_SPACE, 0);
    RunDialogLoop(d);
    EXPECT_EQ(g_commands, (std::vector<int>{kApply, kApply}));
    DestroyWindow(d);
  }
}

}  // namespace
