/*
 * Starts the panel in a fixed order: it reads the command line, keeps one running copy, takes the
 * port lock, allocates the phone book, detects the operating-system family and the port, and then
 * queries the machine until it answers or the user stops. After that it runs the main dialog
 * modally. Port detection fills shared globals (family, port kind, USB library handle, entry
 * pointers and pipe paths) that later exchanges use. ExitInstance releases the lock and the phone
 * book and returns the recorded exit code. PageExchange and ShowError give every page the same
 * wait cursor, quiet delay and error box.
 */
#include "rcp_app.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "machine_data.h"
#include "port_state.h"
#include "protocol.h"
#include "rcp_dlg.h"
#include "transport.h"
#include "resource.h"
#include "tolvar.h"

// Set by AcquirePort and cleared by ReleasePort; nullptr when the lock library could not be loaded
// or has been freed.
HMODULE g_portLockLibrary = nullptr;

namespace {
template <class Pfn>
Pfn Entry(HMODULE module, const char* name) {
  // GetProcAddress gives NULL for a missing export, so the typed pointer is null and callers test
  // it before calling.
  return reinterpret_cast<Pfn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

CString LoadText(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// Binds the USB library's entries; false when one the family needs is missing.
bool BindUsbEntries() {
  // GetControlPortName is needed by both families; the read and write entries are bound only for
  // NtFrom5, where all three must be found.
  g_pfnGetControlPortName = Entry<PFN_GetControlPortName>(g_usbLibrary, "GetControlPortName");
  if (g_osFamily == NtFrom5) {
    g_pfnWin2kUsbWrite = Entry<PFN_Win2kUsbWrite>(g_usbLibrary, "Win2kUsbWrite");
    g_pfnWin2kUsbRead = Entry<PFN_Win2kUsbRead>(g_usbLibrary, "Win2kUsbRead");
    return g_pfnGetControlPortName && g_pfnWin2kUsbWrite && g_pfnWin2kUsbRead;
  }
  return g_pfnGetControlPortName != nullptr;
}

// The second copy is bounded by the space left. For example, a port name of 250 characters in a
// 256-byte buffer leaves 6, so the 7-character pipe suffix is cut to 5 characters plus the
// terminator.
void PipePath(char (&out)[kUsbPathSize], const char* pipe) {
  lstrcpynA(out, g_usbPortName, kUsbPathSize);
  size_t used = strlen(out);
  lstrcpynA(out + used, pipe, (int)(kUsbPathSize - used));
}

// The USB road of port detection; false selects the family's other port.
bool TryUsb(const char* libraryName) {
  // A library loaded once stays loaded, so a later detection reuses the handle.
  if (!g_usbLibrary) g_usbLibrary = LoadLibraryA(libraryName);
  if (!g_usbLibrary || !BindUsbEntries()) return false;
  // Zeroing first means a shorter name from this call leaves no tail of an earlier, longer one.
  memset(g_usbPortName, 0, sizeof g_usbPortName);
  memset(g_usbReadPath, 0, sizeof g_usbReadPath);
  memset(g_usbWritePath, 0, sizeof g_usbWritePath);
  g_pfnGetControlPortName(g_usbPortName, kUsbPathSize);
  // Terminates the name even if the library filled the whole buffer.
  g_usbPortName[kUsbPathSize - 1] = '\0';
  // The pipe names are cut to the buffers rather than run past them.
  PipePath(g_usbReadPath, "\\PIPE01");
  PipePath(g_usbWritePath, "\\PIPE00");
  // Only the write pipe is opened, as a probe, and the handle is closed at once; success shows
  // only that the pipe could be opened now.
  HANDLE pipe = CreateFileA(g_usbWritePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (pipe == INVALID_HANDLE_VALUE) return false;
  CloseHandle(pipe);
  return true;
}
}  // namespace

// Printed to standard output when the command line asks for help.
const char kUsage[] =
    "usage: remotepanel [--root DIR] [--display] [--help]\n"
    "  --root DIR  run on the machine root DIR (else WINHOST_ROOT)\n"
    "  --display   show the windows on the desktop (as WINHOST_DISPLAY=1)\n"
    "  --help      print this text and end\n";

namespace {
// A failure of a start from the command line: one line on standard error.
void CommandLineError(const char* text) { std::fprintf(stderr, "remotepanel: %s\n", text); }
}  // namespace

// The cast holds only while the process's application object is a CRcpApp.
CRcpApp* RcpApp() { return static_cast<CRcpApp*>(AfxGetApp()); }

BEGIN_MESSAGE_MAP(CRcpApp, CWinApp)
ON_COMMAND(ID_HELP_CONTENTS, OnHelpContents)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CRcpApp::CRcpApp() = default;

// Returns 1 when the lock library cannot be loaded, so the port counts as unshared. Returns 0 and
// unloads the library when PortAcquire is missing. When PortAcquire refuses, the library stays
// loaded, so ReleasePort at exit still calls PortRelease.
int AcquirePort(int client) {
  g_portLockLibrary = LoadLibraryA(TOLVAR_LIBRARY_NAME);
  if (!g_portLockLibrary) return 1;  // no lock library: nobody to share the port with
  auto acquire = Entry<PORTACQUIRE_PROC>(g_portLockLibrary, "PortAcquire");
  if (!acquire) {
    FreeLibrary(g_portLockLibrary);
    g_portLockLibrary = nullptr;
    OutputDebugStringA("RCP: Port Acquire - FAILED");
    return 0;
  }
  if (acquire(client)) {
    OutputDebugStringA("RCP: Port Acquire - SUCCESS");
    return 1;
  }
  OutputDebugStringA("RCP: Port Acquire - FAILED");
  return 0;
}

// Every path that finds the library also unloads it and clears the handle, so a second call
// returns 0 without calling into it.
int ReleasePort(int client) {
  if (!g_portLockLibrary) return 0;
  auto release = Entry<PORTRELEASE_PROC>(g_portLockLibrary, "PortRelease");
  if (!release) {
    FreeLibrary(g_portLockLibrary);
    g_portLockLibrary = nullptr;
    return 0;
  }
  int released = release(client);
  FreeLibrary(g_portLockLibrary);
  g_portLockLibrary = nullptr;
  OutputDebugStringA(released ? "RCP: Port Release - TRUE\n" : "RCP: Port Release - FALSE\n");
  return released ? 1 : 0;
}

void DetectOsFamily() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = 148;
  if (!GetVersionExA(&info)) {
    // A failed version query and NT before major version 5 both fall to OtherOs.
    g_osFamily = OtherOs;
  } else if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
    g_osFamily = Win9x;
  } else if (info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion >= 5) {
    g_osFamily = NtFrom5;
  } else {
    g_osFamily = OtherOs;
  }
}

// Each family tries its own USB library first. The fallback is the parallel port on Win9x and the
// ECP port otherwise; OtherOs never tries USB.
void DetectPort() {
  switch (g_osFamily) {
    case Win9x: g_portKind = TryUsb("quastel.dll") ? PortUsb : PortLpt1; break;
    case NtFrom5: g_portKind = TryUsb("mirendo.dll") ? PortUsb : PortEcp1; break;
    case OtherOs: g_portKind = PortEcp1; break;
  }
}

int QueryTwice() {
  CWaitCursor wait;
  // Because || short-circuits, the second query runs only when the first returns zero.
  return QueryDevice() || QueryDevice();
}

BOOL CRcpApp::InitInstance() {
  CString problem;
  // Help prints the usage text and ends with code 0, and a bad line reports its problem and ends
  // with code 2; only Run goes on.
  switch (AfxReadRootCommandLine(m_lpCmdLine, &problem)) {
    case AfxCommandLineChoice::Run: break;
    case AfxCommandLineChoice::Help: std::fputs(kUsage, stdout); return FALSE;
    case AfxCommandLineChoice::Bad:
      CommandLineError(problem);
      m_exitCode = 2;
      return FALSE;
  }

  AfxEnableControlContainer();
  AfxEnable3dControlsStatic();

  // One copy: an earlier one is brought forward instead.
  CString title = LoadText(IDS_APP_TITLE);
  // The earlier copy is found by its window title. A minimized copy is restored, and any other
  // copy is brought to the foreground.
  if (HWND other = FindWindowA(NULL, title)) {
    if (::IsIconic(other))
      ::ShowWindow(other, SW_RESTORE);
    else
      SetForegroundWindow(other);
    return FALSE;
  }

  InitDeviceData();
  // A busy port ends start-up with code 1, before the phone book is allocated.
  if (!AcquirePort(kPanelClient)) {
    MessageBoxA(NULL, LoadText(IDS_PORT_BUSY), title, MB_ICONERROR);
    m_exitCode = 1;
    return FALSE;
  }
  if (!AllocatePhonebook()) {
    CommandLineError("out of memory for the phone book");
    m_exitCode = 1;
    return FALSE;
  }
  DetectOsFamily();

  // Each round detects the port again. When USB was chosen and did not answer, the family's
  // parallel or ECP port is tried before asking. Abort ends with code 1, Ignore goes on to the
  // dialog with no answer, and Retry repeats the detection.
  for (;;) {
    DetectPort();
    int answered = QueryTwice();
    if (!answered && g_portKind == PortUsb) {
      g_portKind = g_osFamily == Win9x ? PortLpt1 : PortEcp1;
      answered = QueryTwice();
    }
    if (answered) break;
    int choice = MessageBoxA(NULL, LoadText(IDS_NOT_RESPONDING), title, MB_ICONERROR | MB_ABORTRETRYIGNORE);
    if (choice == IDABORT) {
      m_exitCode = 1;
      return FALSE;
    }
    if (choice == IDIGNORE) break;
  }

  CRcpDlg dialog;
  // The main-window pointer refers to the stack dialog only while DoModal runs, and it is cleared
  // once the dialog is gone.
  m_pMainWnd = &dialog;
  // -1: the dialog could not be made, or its loop could not go on.
  if (dialog.DoModal() == -1) {
    // Headless, nobody can press the dialog's buttons: say how to show it.
    CommandLineError(WhDisplay_IsOn() ? "the main dialog could not go on"
                                      : "the main dialog could not go on: it waits for a person and there is no "
                                        "display (WINHOST_DISPLAY=1 shows it on the desktop)");
    m_exitCode = 1;
  }
  m_pMainWnd = nullptr;
  SetForegroundWindow(GetDesktopWindow());
  // FALSE ends the application without a message loop; ExitInstance still runs and supplies the
  // exit code.
  return FALSE;
}

int CRcpApp::ExitInstance() {
  ReleasePort(kPanelClient);
  FreePhonebook();
  // The base ExitInstance always runs; its result is returned only when m_exitCode is zero.
  int code = CWinApp::ExitInstance();
  return m_exitCode ? m_exitCode : code;
}

int CRcpApp::ShowError(int stringId) {
  // With no main window the box has no owner.
  HWND owner = m_pMainWnd ? m_pMainWnd->m_hWnd : NULL;
  return MessageBoxA(owner, LoadText((UINT)stringId), LoadText(IDS_APP_TITLE), MB_ICONERROR | MB_OK);
}

// The wait cursor's scope closes before the error box, so the box appears with the normal cursor.
// The quiet delay follows every exchange, whether it failed or not.
int PageExchange(int (*operation)()) {
  int ok;
  {
    CWaitCursor wait;
    ok = operation();
    DelayMs(kExchangeQuietMs);
  }
  if (!ok) RcpApp()->ShowError(IDS_NOT_RESPONDING);
  return ok;
}

void CRcpApp::OnHelpContents() { WinHelp(1, HELP_CONTEXT); }
