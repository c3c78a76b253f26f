// The file dialogs by script: filters, the folder shown, the default
// extension, the checks of a name, hooks of both kinds and templates.
#include <cstring>

#include "dialog_fixture.h"

namespace {

// Before each test, the fixture empties the file-dialog script, creates two .twn files and one
// .txt file in C:\DATA, and starts in C:\. TearDown checks that every scripted answer was used.
class FileDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    WhFileDlg_ClearScript();
    WriteWinFile("C:\\DATA\\one.twn", "1");
    WriteWinFile("C:\\DATA\\two.twn", "2");
    WriteWinFile("C:\\DATA\\notes.txt", "3");
    SetCurrentDirectoryA("C:\\");
  }
  void TearDown() override {
    EXPECT_EQ(WhFileDlg_Pending(), 0);
    DialogTest::TearDown();
  }
  // Ofn builds a structure whose filter has two entries (index 1 is *.twn), with C:\DATA as the
  // initial folder and twn as the default extension. It empties file_ and title_ each time it is
  // called, so a rebuilt structure starts clean.
  OPENFILENAMEA Ofn(DWORD flags) {
    OPENFILENAMEA o{};
    o.lStructSize = sizeof o;
    // The filter alternates descriptions and patterns. The final explicit \0 plus the literal's
    // own terminator end the list with a double NUL.
    o.lpstrFilter = "TWAIN Setting (*.TWN)\0*.twn\0All files\0*.*\0";
    o.nFilterIndex = 1;
    file_[0] = 0;
    title_[0] = 0;
    o.lpstrFile = file_;
    o.nMaxFile = sizeof file_;
    o.lpstrFileTitle = title_;
    o.nMaxFileTitle = sizeof title_;
    o.lpstrInitialDir = "C:\\DATA";
    o.lpstrDefExt = "twn";
    o.Flags = flags;
    return o;
  }
  // Searches the note log from newest to oldest for the first record whose caption starts with
  // "Get", returning its caption and text, or "" if none exists.
  static std::string LastRecord() {
    int n = WhLog_Count(WH_EV_NOTE);
    for (int i = n - 1; i >= 0; --i) {
      WH_EVENT e{};
      WhLog_Get(WH_EV_NOTE, i, &e);
      if (strncmp(e.caption, "Get", 3) == 0) return std::string(e.caption) + " " + e.text;
    }
    return "";
  }
  char file_[128];
  char title_[32];
};

TEST_F(FileDialogTest, OpenAnswersAndBuffers) {
  OPENFILENAMEA o = Ofn(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
  WhFileDlg_Push("one");  // the default extension is added
  ASSERT_TRUE(GetOpenFileNameA(&o));
  EXPECT_STREQ(file_, "C:\\DATA\\one.twn");
  EXPECT_STREQ(title_, "one.twn");
  // In "C:\DATA\one.twn" the name starts at index 8, and the "twn" after the dot starts at 12.
  EXPECT_EQ(o.nFileOffset, 8);
  EXPECT_EQ(o.nFileExtension, 12);
  EXPECT_EQ(o.nFilterIndex, 1u);
  EXPECT_EQ(LastRecord(), "GetOpenFileName C:\\DATA\\one.twn");
  // Without OFN_NOCHANGEDIR, the current folder follows the chosen file.
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  EXPECT_STREQ(cwd, "C:\\DATA");  // the chosen file's folder
  // Cancel.
  WhFileDlg_Push(nullptr);
  // A cancel returns FALSE with extended error 0, which separates it from a failure. The record
  // then has empty text.
  EXPECT_FALSE(GetOpenFileNameA(&o));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(LastRecord(), "GetOpenFileName ");
}

TEST_F(FileDialogTest, MissingFileIsRefusedAndTheDialogStays) {
  OPENFILENAMEA o = Ofn(OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR);
  // The first name does not exist, so with OFN_FILEMUSTEXIST a box reports it and the dialog takes
  // the second scripted answer.
  WhFileDlg_Push("gone.twn");
  WhFileDlg_Push("C:\\DATA\\two.twn");
  ASSERT_TRUE(GetOpenFileNameA(&o));
  EXPECT_STREQ(file_, "C:\\DATA\\two.twn");
  ASSERT_EQ(BoxCount(), 1);
  EXPECT_NE(std::string(Box(0).text).find("File not found"), std::string::npos);
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  EXPECT_STREQ(cwd, "C:\\");  // OFN_NOCHANGEDIR
  // A missing folder with OFN_PATHMUSTEXIST.
  o = Ofn(OFN_PATHMUSTEXIST);
  WhFileDlg_Push("C:\\NOWHERE\\x.twn");
  WhFileDlg_Push(nullptr);
  // The missing folder is refused, and the scripted cancel closes the dialog. Its box has index 1
  // because the first part already showed one.
  EXPECT_FALSE(GetOpenFileNameA(&o));
  EXPECT_NE(std::string(Box(1).text).find("Path does not exist"), std::string::npos);
}

TEST_F(FileDialogTest, SaveAsksBeforeReplacing) {
  struct Case {
    int reply;
    bool accepted;
  } cases[] = {{IDYES, true}, {IDNO, false}};
  // IDYES accepts the existing name. With IDNO the dialog stays open, so only that case pushes a
  // cancel; otherwise TearDown would find an unused answer.
  for (const auto& c : cases) {
    OPENFILENAMEA o = Ofn(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);
    Answer("already exists", c.reply);
    WhFileDlg_Push("one.twn");
    if (!c.accepted) WhFileDlg_Push(nullptr);
    EXPECT_EQ(GetSaveFileNameA(&o), c.accepted ? TRUE : FALSE) << c.reply;
    EXPECT_EQ(Box(BoxCount() - 1).style, (DWORD)(MB_YESNO | MB_ICONEXCLAMATION));
  }
  // A new name needs no question.
  OPENFILENAMEA o = Ofn(OFN_OVERWRITEPROMPT);
  int boxes = BoxCount();
  // "new" does not exist, so it gets the default extension and no question is asked.
  WhFileDlg_Push("new");
  ASSERT_TRUE(GetSaveFileNameA(&o));
  EXPECT_STREQ(file_, "C:\\DATA\\new.twn");
  EXPECT_EQ(BoxCount(), boxes);
  EXPECT_EQ(LastRecord(), "GetSaveFileName C:\\DATA\\new.twn");
}

TEST_F(FileDialogTest, BadStructuresAndSmallBuffers) {
  OPENFILENAMEA o = Ofn(0);
  // A size of 12 matches no known structure size and is rejected before the dialog opens.
  o.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileNameA(&o));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_STRUCTSIZE);
  o = Ofn(0);
  o.lStructSize = 76;  // the size of the 32-bit system's structure is accepted
  char tiny[8];
  o.lpstrFile = tiny;
  o.nMaxFile = sizeof tiny;
  WhFileDlg_Push("one.twn");
  // The chosen "C:\DATA\one.twn" needs 15 characters plus a terminator, which is 16 bytes against
  // 8. The call fails, and the needed size is written into the buffer's first two bytes as a WORD.
  EXPECT_FALSE(GetOpenFileNameA(&o));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)FNERR_BUFFERTOOSMALL);
  WORD need;
  // memcpy reads the WORD without assuming the char buffer is aligned for it.
  memcpy(&need, tiny, 2);
  EXPECT_EQ(need, 16);
  o = Ofn(OFN_ENABLETEMPLATE);
  o.hInstance = Res();
  o.lpTemplateName = MAKEINTRESOURCEA(999);
  // The resource module has no template with id 999, so the call fails before showing anything.
  EXPECT_FALSE(GetOpenFileNameA(&o));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_FINDRESFAILURE);
}

// An old-style hook: WM_INITDIALOG with the structure, extra controls of its
// own, and IDOK before the dialog acts.
struct HookLog {
  // The lParam received with WM_INITDIALOG.
  LPARAM initParam = 0;
  bool sawOk = false;
  // Id of the radio button checked when IDOK arrived: 551 or 552.
  UINT radio = 0;
  // Text of the file-type selection, recorded at each change.
  std::vector<std::string> filters;
};
// Shared with OldHook, which is a plain callback; each test resets it.
HookLog g_hook;

UINT_PTR CALLBACK OldHook(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    g_hook.initParam = lp;
    // The hook adds its own group box and two radio buttons, 551 and 552, to the dialog and checks
    // 551 first.
    CreateWindowExA(0, "Button", "Format", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, 0, 80, 40, h, (HMENU)550, nullptr,
                    nullptr);
    CreateWindowExA(0, "Button", "Binary", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP, 4, 10, 60, 10, h,
                    (HMENU)551, nullptr, nullptr);
    CreateWindowExA(0, "Button", "Text", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 4, 22, 60, 10, h, (HMENU)552,
                    nullptr, nullptr);
    CheckRadioButton(h, 551, 552, 551);
    return TRUE;
  }
  // When the file-type combo box changes selection, the text of the new current item is recorded.
  if (msg == WM_COMMAND && LOWORD(wp) == cmb1 && HIWORD(wp) == CBN_SELCHANGE) {
    char buf[64];
    LRESULT i = SendDlgItemMessageA(h, cmb1, CB_GETCURSEL, 0, 0);
    SendDlgItemMessageA(h, cmb1, CB_GETLBTEXT, (WPARAM)i, (LPARAM)buf);
    g_hook.filters.push_back(buf);
  }
  // The hook sees IDOK before the dialog checks the name. It can read its own controls here, and
  // it changes "rewrite" to "two.twn" before the dialog reads edt1.
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
    g_hook.sawOk = true;
    g_hook.radio = IsDlgButtonChecked(h, 552) ? 552 : 551;
    char name[64];
    GetDlgItemTextA(h, edt1, name, sizeof name);
    if (strcmp(name, "rewrite") == 0) SetDlgItemTextA(h, edt1, "two.twn");  // the hook edits the name
  }
  // Returning 0 lets the dialog carry out its own handling of every message.
  return 0;
}

TEST_F(FileDialogTest, OldStyleHookWithControlsOfItsOwn) {
  g_hook = HookLog{};
  OPENFILENAMEA o = Ofn(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLEHOOK);
  o.lpfnHook = OldHook;
  o.lCustData = 77;
  // The scripted steps run in order: pick "Text", press Down in the type box to reach "All files",
  // type "rewrite", then press OK.
  WhUi_PushClick(552);  // the user picks "Text"
  WhUi_PushStep(
      [](HWND d, void*) {  // the user picks the second file type
        HWND combo = GetDlgItem(d, cmb1);
        SetFocus(combo);
        SendMessageA(combo, WM_KEYDOWN, VK_DOWN, 0);
      },
      nullptr);
  WhUi_PushStep([](HWND d, void*) { SetDlgItemTextA(d, edt1, "rewrite"); }, nullptr);
  WhUi_PushClick(IDOK);
  // The rewritten name two.twn exists, so the overwrite question comes up and is answered Yes.
  Answer("already exists", IDYES);
  ASSERT_TRUE(GetSaveFileNameA(&o));
  EXPECT_EQ(g_hook.initParam, (LPARAM)&o);
  EXPECT_TRUE(g_hook.sawOk);
  EXPECT_EQ(g_hook.radio, 552u);
  EXPECT_EQ(g_hook.filters, std::vector<std::string>{"All files"});
  // nFilterIndex is one-based, so "All files" is 2.
  EXPECT_EQ(o.nFilterIndex, 2u);
  EXPECT_STREQ(file_, "C:\\DATA\\two.twn");
}

// An explorer-style hook gets a child dialog and the notices.
std::vector<UINT> g_notices;
UINT_PTR CALLBACK ExplorerHook(HWND h, UINT msg, WPARAM, LPARAM lp) {
  // Records 1 only when the hook's dialog has a parent and an lParam arrived, showing that it runs
  // as a child dialog of the file dialog.
  if (msg == WM_INITDIALOG) g_notices.push_back(GetParent(h) && lp ? 1 : 0);
  if (msg == WM_NOTIFY) {
    auto* n = reinterpret_cast<OFNOTIFYA*>(lp);
    g_notices.push_back(n->hdr.code);
    // At this point the list holds the init entry, CDN_INITDONE and the first CDN_FILEOK. Only
    // that first OK is refused, by setting a nonzero DWL_MSGRESULT and returning TRUE.
    if (n->hdr.code == CDN_FILEOK && g_notices.size() == 3) {
      SetWindowLongA(h, DWL_MSGRESULT, 1);  // refuse the first name
      return TRUE;
    }
  }
  return 0;
}

TEST_F(FileDialogTest, ExplorerHookGetsNotices) {
  g_notices.clear();
  OPENFILENAMEA o = Ofn(OFN_EXPLORER | OFN_ENABLEHOOK | OFN_FILEMUSTEXIST);
  o.lpfnHook = ExplorerHook;
  // The hook refuses one.twn, so the dialog stays open and takes two.twn.
  WhFileDlg_Push("one.twn");
  WhFileDlg_Push("two.twn");
  ASSERT_TRUE(GetOpenFileNameA(&o));
  EXPECT_STREQ(file_, "C:\\DATA\\two.twn");
  ASSERT_GE(g_notices.size(), 4u);
  EXPECT_EQ(g_notices[0], 1u);  // WM_INITDIALOG with the structure, in a child of the dialog
  EXPECT_EQ(g_notices[1], (UINT)CDN_INITDONE);
  EXPECT_EQ(g_notices[2], (UINT)CDN_FILEOK);
  EXPECT_EQ(g_notices[3], (UINT)CDN_FILEOK);
}

TEST_F(FileDialogTest, ListShowsTheFilterAndAClickChooses) {
  OPENFILENAMEA o = Ofn(OFN_FILEMUSTEXIST);
  // The list is static because the steps are captureless lambdas passed as callbacks, and they
  // cannot capture a local.
  static std::vector<std::string> listed;
  listed.clear();
  WhUi_PushStep(
      [](HWND d, void*) {
        // The list shows only names matching the *.twn filter, so notes.txt is absent.
        HWND list = GetDlgItem(d, lst1);
        char buf[64];
        for (int i = 0; i < (int)SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
          SendMessageA(list, LB_GETTEXT, (WPARAM)i, (LPARAM)buf);
          listed.push_back(buf);
        }
        int h = (int)SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
        // Rows start at the top in steps of the item height, so y = h + 1 falls in the second row,
        // two.twn.
        SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, h + 1));
      },
      nullptr);
  WhUi_PushStep(
      [](HWND d, void*) {
        HWND list = GetDlgItem(d, lst1);
        int h = (int)SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
        SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, h + 1));
        SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(3, h + 1));
        SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, h + 1));
      },
      nullptr);
  ASSERT_TRUE(GetOpenFileNameA(&o));
  EXPECT_EQ(listed, (std::vector<std::string>{"one.twn", "two.twn"}));
  EXPECT_STREQ(file_, "C:\\DATA\\two.twn");
}

}  // namespace
