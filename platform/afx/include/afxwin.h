// The class-library subset over winhost: application object and its run,
// message maps, message boxes, strings and the file finder. Window-based
// classes join when a program needs them.
#pragma once

#include "winhost/win32.h"
#include "afxstr.h"

#define WM_POWER 0x0048
#define WM_COMMAND 0x0111
#define ID_HELP 0xE146  // 57670
#define AFX_IDS_APP_TITLE 0xE000

class CWnd;
class CCmdTarget;

// ---- message maps -------------------------------------------------------------
typedef void (CCmdTarget::*AFX_PMSG)(void);
typedef LRESULT (CCmdTarget::*AFX_PMSG_MESSAGE)(WPARAM, LPARAM);

enum AfxSig { AfxSig_end = 0, AfxSig_vv, AfxSig_lwl };

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // WM_COMMAND for command entries
  UINT nID;       // command id (0 for message entries)
  AfxSig nSig;
  AFX_PMSG pfn;                    // AfxSig_vv
  AFX_PMSG_MESSAGE pfnMessage;     // AfxSig_lwl
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                      \
 protected:                                        \
  static const AFX_MSGMAP* GetThisMessageMap();    \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                           \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }      \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                      \
    using ThisClass [[maybe_unused]] = theClass;                                          \
    using TheBaseClass = baseClass;                                                       \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                  \
  {0, 0, AfxSig_end, nullptr, nullptr}};                                                   \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                      \
  }

#define ON_MESSAGE(message, memberFxn) \
  {message, 0, AfxSig_lwl, nullptr, static_cast<AFX_PMSG_MESSAGE>(&ThisClass::memberFxn)},
#define ON_COMMAND(id, memberFxn) \
  {WM_COMMAND, (UINT)(id), AfxSig_vv, static_cast<AFX_PMSG>(&ThisClass::memberFxn), nullptr},

class CObject {
 public:
  virtual ~CObject() = default;
};

class CCmdTarget : public CObject {
 public:
  // Routes a message through this object's map and its bases' maps; TRUE when
  // an entry handled it (*result then holds the handler's answer).
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Routes a command id (menu item, button, ID_HELP).
  BOOL OnCmdMsg(UINT id);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
};

// ---- application ----------------------------------------------------------------
class CWinApp : public CCmdTarget {
 public:
  explicit CWinApp(LPCSTR appName = NULL);
  ~CWinApp() override;

  virtual BOOL InitInstance();
  // No message loop runs yet: Run ends the instance at once.
  virtual int Run();
  virtual int ExitInstance();
  virtual void WinHelp(DWORD_PTR data, UINT command = 1);

  void OnHelp();

  // Sets instance, command line and names the way program start-up does.
  void AfxInitForRun();

  HINSTANCE m_hInstance = NULL;
  LPSTR m_lpCmdLine = NULL;  // the arguments after the program name
  int m_nCmdShow = SW_SHOWNORMAL;
  LPCSTR m_pszAppName = NULL;
  LPCSTR m_pszExeName = NULL;  // executable name without extension
  LPCSTR m_pszHelpFilePath = NULL;
  CWnd* m_pMainWnd = NULL;

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  CString m_appName, m_exeName, m_helpPath, m_cmdLine;
  BOOL m_appNameGiven = FALSE;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
BOOL AfxEnableControlContainer();
BOOL AfxEnable3dControlsStatic();

// The program's run: initialise the application object, InitInstance, then
// Run, or ExitInstance at once when InitInstance answers FALSE. Answers the
// exit code.
int AfxWinMain(CWinApp* app);

// A box captioned with the application's name, owned by its main window or none.
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT textId, UINT type = MB_OK, UINT helpId = (UINT)-1);

// ---- files -----------------------------------------------------------------------
class CFileFind : public CObject {
 public:
  CFileFind() = default;
  ~CFileFind() override { Close(); }
  CFileFind(const CFileFind&) = delete;
  CFileFind& operator=(const CFileFind&) = delete;

  // Starts a search; the first entry becomes readable after FindNextFile.
  BOOL FindFile(LPCSTR pattern = NULL);
  // Moves to the next entry; FALSE for the last one, which is still readable.
  BOOL FindNextFile();
  void Close();

  CString GetFileName() const;
  CString GetFilePath() const;
  CString GetFileTitle() const;
  CString GetRoot() const { return m_root; }
  DWORD GetAttributes() const { return m_current.dwFileAttributes; }
  DWORD GetLength() const { return m_current.nFileSizeLow; }
  BOOL IsDots() const;
  BOOL IsDirectory() const { return (m_current.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
  BOOL IsReadOnly() const { return (m_current.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0; }
  BOOL IsHidden() const { return (m_current.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0; }

 private:
  HANDLE m_find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAA m_current{};
  WIN32_FIND_DATAA m_next{};
  BOOL m_haveNext = FALSE;
  BOOL m_haveCurrent = FALSE;
  CString m_root;
};
