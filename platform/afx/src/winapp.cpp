/*
 * Holds the single application object and its start-up. The CWinApp constructor makes itself the
 * global app, and AfxWinMain then fills in the instance handle, argument string, executable name,
 * title and help path through AfxInitForRun before calling InitInstance and Run. Command-line
 * words are checked against the root options (--root DIR, --help), and a root problem recorded
 * earlier through AfxSetRootProblem is reported. Message boxes and the wait cursor use the app's
 * state.
 */
#include <string.h>

#include <string>
#include <vector>

#include "afxwin.h"

namespace {
CWinApp* g_app = nullptr;
CString g_rootProblem;

std::vector<std::string> SplitArguments(LPCSTR line) {
  std::vector<std::string> words;
  LPCSTR p = line ? line : "";
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) return words;
    std::string word;
    bool quoted = false;
    for (; *p && (quoted || (*p != ' ' && *p != '\t')); ++p) {
      if (*p == '"')
        quoted = !quoted;
      else
        word += *p;
    }
    words.push_back(word);
  }
}
}  // namespace

AfxCommandLineChoice AfxReadRootCommandLine(LPCSTR arguments, CString* problem) {
  std::vector<std::string> words = SplitArguments(arguments);
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--help") return AfxCommandLineChoice::Help;
    if (word == "--root") {
      // --root as the last word has no folder behind it.
      if (i + 1 == words.size()) {
        *problem = "--root needs a folder";
        return AfxCommandLineChoice::Bad;
      }
      // The folder word is skipped here; it is not checked.
      ++i;
      continue;
    }
    *problem = (!word.empty() && word[0] == '-' ? "unknown option " : "unexpected argument ") + CString(word.c_str()) +
               " (see --help)";
    return AfxCommandLineChoice::Bad;
  }
  // A recorded root problem is reported only after every word has passed, so --help still wins
  // over it.
  if (!g_rootProblem.IsEmpty()) {
    *problem = g_rootProblem;
    return AfxCommandLineChoice::Bad;
  }
  return AfxCommandLineChoice::Run;
}

void AfxSetRootProblem(LPCSTR problem) { g_rootProblem = problem ? problem : ""; }

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }
// Before AfxInitForRun sets m_hInstance, the module handle is used.
HINSTANCE AfxGetInstanceHandle() { return g_app && g_app->m_hInstance ? g_app->m_hInstance : GetModuleHandleA(NULL); }
HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

// Containment and the 3-D look have nothing to switch on here; both succeed.
BOOL AfxEnableControlContainer() { return TRUE; }
BOOL AfxEnable3dControlsStatic() { return TRUE; }

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR appName) {
  if (appName) {
    m_appName = appName;
    m_appNameGiven = TRUE;
    m_pszAppName = m_appName;
  }
  // The last CWinApp constructed becomes the global app.
  g_app = this;
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }
// The default Run has no message loop; it just ends through ExitInstance.
int CWinApp::Run() { return ExitInstance(); }
int CWinApp::ExitInstance() { return 0; }
void CWinApp::WinHelp(DWORD_PTR data, UINT command) {
  HWND owner = m_pMainWnd ? m_pMainWnd->m_hWnd : NULL;
  ::WinHelpA(owner, m_pszHelpFilePath, command, data);
}
void CWinApp::OnHelp() { WinHelp(0, 3 /* HELP_INDEX */); }

void CWinApp::BeginWaitCursor() {
  HCURSOR previous = SetCursor(LoadCursorA(NULL, IDC_WAIT));
  // Nested calls are counted; only the outermost one saves the cursor that was there before, and
  // EndWaitCursor brings it back at count zero.
  if (m_waitCount++ == 0) m_waitPrevious = previous;
}

void CWinApp::EndWaitCursor() {
  // An EndWaitCursor without a matching BeginWaitCursor is ignored.
  if (m_waitCount <= 0) return;
  if (--m_waitCount == 0) SetCursor(m_waitPrevious);
}

void CWinApp::AfxInitForRun() {
  m_hInstance = GetModuleHandleA(NULL);

  // The arguments: the command line after the program's name and the blanks behind it.
  LPCSTR line = GetCommandLineA();
  if (!line) line = "";
  LPCSTR p = line;
  CString first;
  // Example: "C:\Prog Files\A.EXE" -x gives the first word C:\Prog Files\A.EXE and arguments -x.
  if (*p == '"') {
    ++p;
    while (*p && *p != '"') first += *p++;
    if (*p == '"') ++p;
  } else {
    while (*p && *p != ' ' && *p != '\t') first += *p++;
  }
  while (*p == ' ' || *p == '\t') ++p;
  m_cmdLine = p;
  // m_lpCmdLine points into m_cmdLine's own buffer.
  m_lpCmdLine = const_cast<LPSTR>(m_cmdLine.GetString());

  // The executable's name without folder and extension.
  char module[MAX_PATH] = "";
  // When GetModuleFileNameA fails, the program's word from the command line is used.
  CString path = GetModuleFileNameA(NULL, module, sizeof module) ? CString(module) : first;
  int slash = path.ReverseFind('\\');
  // Whichever of backslash and slash comes last ends the folder.
  if (path.ReverseFind('/') > slash) slash = path.ReverseFind('/');
  CString name = path.Mid(slash + 1);
  int dot = name.ReverseFind('.');
  m_exeName = dot >= 0 ? name.Left(dot) : name;
  m_pszExeName = m_exeName;

  if (!m_appNameGiven) {
    CString title;
    // The title comes from the AFX_IDS_APP_TITLE string, or the executable's name when the string
    // does not load.
    m_appName = title.LoadString(AFX_IDS_APP_TITLE) ? title : m_exeName;
    m_pszAppName = m_appName;
  }
  int pathDot = path.ReverseFind('.');
  // "C:\APP\DEMO.EXE" gives "C:\APP\DEMO.HLP"; the dot must come after the folder, so
  // "C:\A.B\DEMO" gives "C:\A.B\DEMO.HLP".
  m_helpPath = (pathDot > slash ? path.Left(pathDot) : path) + ".HLP";
  m_pszHelpFilePath = m_helpPath;
}

int AfxWinMain(CWinApp* app) {
  if (!app) return -1;
  app->AfxInitForRun();
  // ExitInstance still runs when InitInstance fails, and its value becomes the exit code.
  if (!app->InitInstance()) return app->ExitInstance();
  return app->Run();
}

int AfxMessageBox(LPCSTR text, UINT type, UINT) {
  CWinApp* app = AfxGetApp();
  HWND owner = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : NULL;
  // A main-window handle that is no longer a window is not used as the owner.
  if (owner && !IsWindow(owner)) owner = NULL;
  return MessageBoxA(owner, text ? text : "", app && app->m_pszAppName ? app->m_pszAppName : "", type);
}

int AfxMessageBox(UINT textId, UINT type, UINT helpId) {
  CString text;
  text.LoadString(textId);
  return AfxMessageBox(text, type, helpId);
}
