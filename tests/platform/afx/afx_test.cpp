// The class-library subset: strings, the file finder, the application run and
// message maps.
#include <vector>

#include "afxwin.h"
#include "winhost_test.h"

namespace {

// Backslashes sit at indexes 2 and 6 of "C:\SRC\SETUP.EXE". A search for '\\' from 3 therefore
// skips the first and finds 6. "setup" gives -1 because Find matches case, and a start past the
// end also gives -1.
TEST(CStringTest, SearchAndSlices) {
  CString s = "C:\\SRC\\SETUP.EXE";
  EXPECT_EQ(s.Find("SETUP"), 7);
  EXPECT_EQ(s.Find("setup"), -1);
  EXPECT_EQ(s.Find('\\', 3), 6);
  EXPECT_EQ(s.Find('\\', 40), -1);
  EXPECT_EQ(s.ReverseFind('\\'), 6);
  EXPECT_EQ(s.Left(6), "C:\\SRC");
  EXPECT_EQ(s.Mid(7), "SETUP.EXE");
  EXPECT_EQ(s.Mid(7, 5), "SETUP");
  // Slices past the end or with a negative count yield empty text, and GetAt past the end yields
  // '\0' rather than failing.
  EXPECT_EQ(s.Mid(99), "");
  EXPECT_EQ(s.Right(3), "EXE");
  EXPECT_EQ(s.Left(-1), "");
  EXPECT_EQ(s.GetAt(99), '\0');
}

// The command line of a program that takes only --root DIR and --help.
TEST(CommandLineTest, RootAndHelpOnly) {
  // Each row holds a command line, the choice expected for it, and the exact problem text, which
  // is empty when the line is accepted.
  struct {
    const char* line;
    AfxCommandLineChoice choice;
    const char* problem;
  } const rows[] = {
      {"", AfxCommandLineChoice::Run, ""},
      {"   ", AfxCommandLineChoice::Run, ""},
      {"--root /tmp/r", AfxCommandLineChoice::Run, ""},
      {"--root \"/tmp/a root\"", AfxCommandLineChoice::Run, ""},
      {"--root /tmp/r --help", AfxCommandLineChoice::Help, ""},
      {"--help --frobnicate", AfxCommandLineChoice::Help, ""},
      {"--root", AfxCommandLineChoice::Bad, "--root needs a folder"},
      {"--frobnicate", AfxCommandLineChoice::Bad, "unknown option --frobnicate (see --help)"},
      {"/s", AfxCommandLineChoice::Bad, "unexpected argument /s (see --help)"},
      {"--root /tmp/r \"a file\"", AfxCommandLineChoice::Bad, "unexpected argument a file (see --help)"},
      {"\"\"", AfxCommandLineChoice::Bad, "unexpected argument  (see --help)"},
  };
  // A quoted argument counts as one, so "/tmp/a root" is a single folder. A stray argument is
  // echoed without its quotes, so the empty "" leaves two spaces in its message.
  for (const auto& row : rows) {
    CString problem;
    EXPECT_EQ(AfxReadRootCommandLine(row.line, &problem), row.choice) << row.line;
    EXPECT_EQ(problem, row.problem) << row.line;
  }
  // A root the program entry could not select fails a command line that is
  // otherwise fine, after the arguments' own faults and never the usage.
  AfxSetRootProblem("no machine root");
  // The root problem set above persists across calls until it is cleared, which is why it must be
  // reset at the end.
  CString problem;
  EXPECT_EQ(AfxReadRootCommandLine("", &problem), AfxCommandLineChoice::Bad);
  EXPECT_EQ(problem, "no machine root");
  // A fault in the arguments themselves still outranks the root problem.
  EXPECT_EQ(AfxReadRootCommandLine("--frobnicate", &problem), AfxCommandLineChoice::Bad);
  EXPECT_EQ(problem, "unknown option --frobnicate (see --help)");
  EXPECT_EQ(AfxReadRootCommandLine("--help", &problem), AfxCommandLineChoice::Help);
  // Passing nullptr clears the stored problem, so an empty line runs again.
  AfxSetRootProblem(nullptr);
  EXPECT_EQ(AfxReadRootCommandLine("", &problem), AfxCommandLineChoice::Run);
}

TEST(CStringTest, EditAndCompare) {
  struct {
    const char* text;
    const char* old;
    const char* with;
    int count;
    const char* result;
  } const rows[] = {{"a MODEL_NAME b MODEL_NAME", "MODEL_NAME", "MF", 2, "a MF b MF"},
                    {"model_name", "MODEL_NAME", "MF", 0, "model_name"},
                    {"aaa", "a", "aa", 3, "aaaaaa"},
                    {"x", "", "y", 0, "x"}};
  // Replace returns the number of replacements and matches case. It does not rescan inserted text,
  // so each of the three 'a' becomes "aa" exactly once, giving six. An empty search string
  // replaces nothing.
  for (const auto& row : rows) {
    CString s = row.text;
    EXPECT_EQ(s.Replace(row.old, row.with), row.count) << row.text;
    EXPECT_EQ(s, row.result);
  }
  CString up = "Lang_gr.dat";
  up.MakeUpper();
  EXPECT_EQ(up, "LANG_GR.DAT");
  EXPECT_EQ(CString("Lang_GR.Dat").CompareNoCase("LANG_gr.DAT"), 0);
  EXPECT_NE(CString("a").Compare("b"), 0);
  CString f;
  // Format follows printf: %3d pads 7 to "  7", %.2f prints 1.5 as 1.50, and %% yields one percent
  // sign.
  f.Format("%s\\%s %d %3d|%.2f %%", "C:", "X", 5, 7, 1.5);
  EXPECT_EQ(f, "C:\\X 5   7|1.50 %");
  CString b;
  // After writing through the buffer, ReleaseBuffer recomputes the length from the terminator, so
  // the length is 3 rather than the 10 reserved.
  char* buffer = b.GetBuffer(10);
  lstrcpyA(buffer, "abc");
  b.ReleaseBuffer();
  EXPECT_EQ(b.GetLength(), 3);
  EXPECT_EQ(CString("a") + "b" + CString("c") + 'd', "abcd");
}

// The fixture supplies WriteWinFile, which creates files and folders on the emulated drive.
class FileFindTest : public WinhostTest {};

TEST_F(FileFindTest, LastEntryStaysReadable) {
  WriteWinFile("C:\\F\\ONE.TXT", "1");
  WriteWinFile("C:\\F\\SUB\\X", "2");
  CFileFind finder;
  ASSERT_TRUE(finder.FindFile("C:\\F\\*.*"));
  std::vector<std::string> names;
  BOOL more = TRUE;
  // FindNextFile returns FALSE for the last entry, but that entry is still loaded. The body
  // therefore runs one final time with more already FALSE, and the last name is not lost.
  while (more) {
    more = finder.FindNextFile();
    // The "." and ".." entries are skipped, leaving only the file and the subfolder.
    if (finder.IsDots()) continue;
    names.push_back(finder.GetFileName().str() + (finder.IsDirectory() ? "/" : ""));
    EXPECT_EQ(finder.GetFilePath(), CString("C:\\F\\") + finder.GetFileName());
  }
  EXPECT_EQ(names.size(), 2u);
  EXPECT_NE(std::find(names.begin(), names.end(), "ONE.TXT"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "SUB/"), names.end());
  // A failed FindFile leaves the finder empty: a following FindNextFile fails and the name reads
  // as empty.
  EXPECT_FALSE(finder.FindFile("C:\\NOWHERE\\*.*"));
  EXPECT_FALSE(finder.FindNextFile());
  EXPECT_EQ(finder.GetFileName(), "");
}

// This test app records each call in m_calls. InitInstance returns the flag given to the
// constructor, ExitInstance returns 7, and OnPower returns 5, so the tests can tell which path
// produced a result.
class RecordingApp : public CWinApp {
 public:
  explicit RecordingApp(BOOL init) : m_init(init) {}
  BOOL InitInstance() override {
    m_calls.push_back("InitInstance");
    return m_init;
  }
  int ExitInstance() override {
    m_calls.push_back("ExitInstance");
    return 7;
  }
  LRESULT OnPower(WPARAM w, LPARAM) {
    m_calls.push_back("OnPower " + std::to_string(w));
    return 5;
  }
  void OnAbout() { m_calls.push_back("OnAbout"); }
  std::vector<std::string> m_calls;
  BOOL m_init;

 protected:
  DECLARE_MESSAGE_MAP()
};

// The map sends WM_POWER to OnPower and the command with id 57664 to OnAbout; anything else goes
// unhandled.
BEGIN_MESSAGE_MAP(RecordingApp, CWinApp)
ON_MESSAGE(WM_POWER, OnPower)
ON_COMMAND(57664, OnAbout)
END_MESSAGE_MAP()

class AppTest : public WinhostTest {};

TEST_F(AppTest, ExitInstanceRunsWhenInitInstanceFails) {
  // In both cases, whether InitInstance succeeds or fails, ExitInstance runs and its 7 becomes
  // AfxWinMain's return value.
  for (BOOL init : {FALSE, TRUE}) {
    WhProcess_SetImagePath("C:\\TOOLS\\Setup.exe");
    WhProcess_SetCommandLine("\"C:\\TOOLS\\Setup.exe\" /a  b");
    RecordingApp app(init);
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(AfxWinMain(&app), 7);
    std::vector<std::string> expected = {"InitInstance", "ExitInstance"};
    EXPECT_EQ(app.m_calls, expected);
    // The exe name is the image file name without folder or extension. The command line drops the
    // quoted program name and the one space after it, keeping the double space inside the
    // arguments.
    EXPECT_STREQ(app.m_pszExeName, "Setup");
    EXPECT_STREQ(app.m_lpCmdLine, "/a  b");
    EXPECT_STREQ(app.m_pszAppName, "Setup");
  }
  // Once the last app has been destroyed, the global app pointer is back to null.
  EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST_F(AppTest, MessageMapRoutesMessagesAndCommands) {
  RecordingApp app(FALSE);
  LRESULT result = 0;
  // OnWndMsg returns TRUE for a mapped message and places the handler's return value in result.
  EXPECT_TRUE(app.OnWndMsg(WM_POWER, 3, 0, &result));
  EXPECT_EQ(result, 5);
  // A WM_COMMAND is routed by the id in wParam. An unmapped message or command id returns FALSE
  // and calls nothing.
  EXPECT_TRUE(app.OnWndMsg(WM_COMMAND, 57664, 0, &result));
  EXPECT_FALSE(app.OnWndMsg(0x0400, 0, 0, &result));
  EXPECT_FALSE(app.OnCmdMsg(1234));
  std::vector<std::string> expected = {"OnPower 3", "OnAbout"};
  EXPECT_EQ(app.m_calls, expected);
}

TEST_F(AppTest, MessageBoxCaptionIsTheApplicationName) {
  WhProcess_SetImagePath("C:\\TOOLS\\Setup.exe");
  WhProcess_SetCommandLine("Setup.exe");
  RecordingApp app(FALSE);
  // AfxInitForRun sets up the names without running the app, so the message box can take its
  // caption from the app name.
  app.AfxInitForRun();
  // With no text to match, this scripted reply answers the next message box.
  Answer(nullptr, IDCANCEL);
  EXPECT_EQ(AfxMessageBox("Hello\nthere", MB_OKCANCEL), IDCANCEL);
  ASSERT_EQ(BoxCount(), 1);
  EXPECT_STREQ(Box(0).text, "Hello\nthere");
  EXPECT_STREQ(Box(0).caption, "Setup");
  EXPECT_EQ(Box(0).style, (DWORD)MB_OKCANCEL);
}

}  // namespace
