// setup: the driver package's installer. It has no window of its own; the
// six dialog libraries show every dialog, the program decides their order
// and makes a few system changes of its own.
#pragma once

#include "afxwin.h"
#include "installer/install_info.h"
#include "installer/installer_entries.h"

// Operating-system codes.
enum {
  OS_UNKNOWN = 0,
  OS_WIN32S = 1,
  OS_WIN95 = 2,
  OS_WIN95OSR2 = 3,
  OS_WIN98 = 4,
  OS_WIN98SE = 5,
  OS_WINME = 6,
  OS_WINNT = 7,
  OS_WIN2K = 8,
  OS_WINXP = 9,
  OS_WIN2003 = 10,
};

// The word of an operating-system code (key of SETUP.DAT [START] and
// KVOS.DAT [SUPPORT_OS]); "" for 0 and codes outside the table.
LPCSTR OSWord(int code);

// A module handle or an address as a 32-bit field of InstallInfo, and back.
uint32_t InstallerToken(const void* pointer);
void* InstallerPointer(uint32_t token);
inline uint32_t ModuleField(HMODULE module) { return (uint32_t)(uintptr_t)module; }
inline HMODULE FieldModule(uint32_t field) { return (HMODULE)(uintptr_t)field; }

// An entry of a loaded library, or null when the library or the entry is missing.
template <class F>
F MyBindEntry(uint32_t module, LPCSTR name) {
  if (!module) return nullptr;
  FARPROC proc = GetProcAddress(FieldModule(module), name);
  return reinterpret_cast<F>(reinterpret_cast<void (*)(void)>(proc));
}

// Copies text into a fixed field, cut so that the terminating zero fits.
template <size_t N>
void SetField(char (&field)[N], LPCSTR text) {
  lstrcpynA(field, text ? text : "", (int)N);
}

// A copy of a package file made beside its target under a name of this
// run's own (the target's name with ".new", the process id, a dash and a
// count: "YORVEL.SYS.new1234-0"), which takes the target's place in one step
// once it is whole. Two setups writing the same system file at once (two
// models' packages) each make their own copy, so the file ends as one whole
// version: the one that took its place last.
//
// The copy is held open from its making to its end, so that the next copy
// to the same target can tell the copies of runs that ended without putting
// them in place (a killed setup) from those still at work: one no run holds
// open is removed. A copy that did not take its place goes with the object.
class CStagedCopy {
 public:
  CStagedCopy() = default;
  ~CStagedCopy() { Drop(); }
  CStagedCopy(CStagedCopy&& other) noexcept;
  CStagedCopy& operator=(CStagedCopy&&) = delete;
  CStagedCopy(const CStagedCopy&) = delete;

  // Removes the copies that ended runs left beside `target`, then copies
  // `source` whole beside it, on disk; FALSE (the last error set, nothing
  // left beside the target) when it could not.
  BOOL Make(LPCSTR source, LPCSTR target);
  // Puts the copy in the place of `place` (its target, or the name the
  // delayed replacement gave): FALSE, the last error set, when it could not
  // (the copy then goes).
  BOOL PutInPlace(LPCSTR place);
  // Ends the copy without using it.
  void Drop();
  BOOL IsMade() const { return !m_path.IsEmpty(); }

 private:
  CString m_path;
  // The copy held open for reading while the run lives: its mark.
  HANDLE m_hold = INVALID_HANDLE_VALUE;
};

class CInstallerApp : public CWinApp {
 public:
  CInstallerApp();
  ~CInstallerApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

  LRESULT OnPower(WPARAM, LPARAM);

  // Setup data (setup_data.cpp)
  void MyReadSetupInfo();
  int MySelectLanguage(LPCSTR setupDat, LPCSTR dataDirectory);
  int MyReadComponentList();
  BOOL MyReadComponentKeys(int n, int slot);
  void MyMakeComponentDirectory(int slot);
  int MyCheckComponentOS(int slot);
  void MyClearComponentSlot(int slot);
  CString MyGetProfileString(LPCSTR section, LPCSTR key, LPCSTR file);

  // Operating system (os_version.cpp)
  int MyGetOSVersion();
  int MyGetOSVersionBugFix();
  int MyReadOSDirectory();

  // Runs (sequences.cpp)
  void MyDoInstall();
  void MyDoMaintenance();
  int MyDoRepair();
  int MyDoRemove();
  int MyCheckDiskFreeSpace();
  // The language file's box for too little disk space, naming the space
  // SETUP.DAT asks for.
  void MyDiskSpaceBox();
  void MyOpenRegistrationPage();
  // 1 when the run goes on, 0 after the USB host box.
  int MyDetectDevice();

  // USB driver files (usb_driver.cpp); 0, or -1 when a file could not be
  // written (nothing was then changed, after MyCopyFailed).
  int MyInstallUsbDriverFiles();
  CString MyReplaceFileOnReboot(LPCSTR folder, LPCSTR target);

  // System changes (system_changes.cpp)
  // FALSE when the driver file could not be written: the run then ends
  // with the machine as it was, after MyCopyFailed.
  BOOL MyInstallVirtualEcpPort();
  // Copies a file of the package over a file of the system in one step: the
  // copy goes beside the target and replaces it once whole; FALSE when it
  // could not be made (the target is then as it was).
  static BOOL MyCopyWhole(LPCSTR source, LPCSTR target);
  // Says that a copy of the run failed, on stderr and in a box (the language
  // file's disk-space box when the disk is full, else the box of a missing
  // file captioned with the target's name), and sets exit code 1.
  void MyCopyFailed(LPCSTR source, LPCSTR target, DWORD error);
  // TRUE when the local folder the package goes into lies below the Windows
  // folder (the test the removal's clean-up makes); otherwise the box of bad
  // setup data, and the run ends.
  BOOL MyCheckLocalFolder();
  // TRUE when MANUFACTURE and the local folder name both stay below the
  // folder they are joined to (MyIsFolderBelow), so that the local folder
  // is one of the package's own.
  BOOL MyIsLocalFolderBelowSystem() const;
  int MyCheckMaintenanceMode(LPCSTR modelName);
  int MyDeletePreviousVersion();
  int MyGetAllComponentAndDeleteUninstallKey(LPCSTR uninstDat);
  int MyDeleteEmptyUninstallKeys();
  void MyCleanupOnExit();
  void MyRebootPC();

  // Folder and RunOnce helpers (file_util.cpp)
  int MyDeleteFolder(LPCSTR folder);
  int MySetRunOnce(int set, LPCSTR valueName, LPCSTR commandLine);
  // TRUE when folder is the package's own local folder or its program group,
  // the only folders this program empties or removes.
  BOOL MyIsOwnFolder(LPCSTR folder) const;

  // Message boxes
  // The box of a missing library or entry; the run then ends with exit code
  // 1 and `reason` (or the caption's name) on stderr.
  void MyMissingBox(LPCSTR caption, LPCSTR reason = NULL);

  int m_bReboot = 0;
  CString m_strErrMsg1;
  int m_bPreviousInstall = 0;
  int m_bDeviceConnected = 0;
  CString m_strSetupDat;
  CString m_strLocalDirectory;
  InstallInfo m_InstallInfo{};
  int m_bMaintenance = 0;
  int m_nOSVersion = 0;

  // The program's exit code: 0, 1 when the run could not be made, 2 for a
  // command line it does not take.
  int m_nExitCode = 0;

  // Not part of the record: the mutex of the single-instance test and the
  // program group this run may remove.
  HANDLE m_hMutex = NULL;
  CString m_strProgramGroup;
  PFN_RemoveHardwareWizardDialog m_pfnRemoveHardwareWizardDialog = nullptr;
  PFN_StartPreventPnP m_pfnStartPreventPnP = nullptr;
  PFN_EndPreventPnP m_pfnEndPreventPnP = nullptr;
  PFN_GetDevicePort m_pfnGetDevicePort = nullptr;

 protected:
  DECLARE_MESSAGE_MAP()
};

extern CInstallerApp g_theApp;

// TRUE for a name that can only name one folder below another: not empty,
// no path separator or drive, not "." or "..".
BOOL MyIsPlainName(LPCSTR name);

// TRUE for a folder name, one part or nested ("MF3100\Panel"), that stays
// below the folder it is joined to: at least one part names a folder, and
// no part steps up (".."), no drive and no leading separator.
BOOL MyIsFolderBelow(LPCSTR name);

// The usage text that --help prints.
extern const char kSetupUsage[];

// A failure of the run as one line on standard error, for a start from the
// command line (a box may show the same to the user).
void SetupError(LPCSTR text);

// A language-file text with its "%s" placeholders filled in order; no other
// conversion is honoured, so a text cannot read arguments it was not given.
CString FormatMessageText(LPCSTR text, int count, const LPCSTR* args);
