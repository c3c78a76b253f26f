// The panel's application object: start-up (single copy, port lock, port
// detection, the first query) and the one error box every page uses.
#pragma once

#include "afxwin.h"

class CRcpApp : public CWinApp {
 public:
  CRcpApp();
  BOOL InitInstance() override;
  int ExitInstance() override;
  // A box owned by the main window: that string, caption string 1, error icon, OK.
  int ShowError(int stringId);
  void OnHelpContents();

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  // Non-zero when start-up or the main dialog failed; the program's exit code.
  int m_exitCode = 0;
};

// The quiet time after every exchange of a page with the machine.
inline constexpr unsigned kExchangeQuietMs = 500;
// One exchange of a page with the machine: the wait cursor over the
// operation and the quiet time after it, then "Not responding" when it
// failed. Answers the operation's result.
int PageExchange(int (*operation)());

// The usage text that --help prints.
extern const char kUsage[];

// The application object of the process (the program's, or a test's).
CRcpApp* RcpApp();

// The port lock of the panel's client number through "tolvar.dll".
int AcquirePort(int client);
int ReleasePort(int client);
extern HMODULE g_portLockLibrary;

inline constexpr int kPanelClient = 8;

// The operating-system family from the version query.
void DetectOsFamily();
// Chooses g_portKind: USB when the USB library gives a write pipe that
// opens, else the parallel port (Windows 9x) or the virtual ECP port.
void DetectPort();
// The wait cursor around QueryDevice, tried twice; 1 when one answered.
int QueryTwice();
