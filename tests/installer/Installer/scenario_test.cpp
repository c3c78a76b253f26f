// Whole runs of setup against the sample package: each row scripts the
// dialog libraries' answers and the machine, and names the dialog calls
// expected and the registry and file effects.
#include <filesystem>
#include <functional>

#include "installer_fixture.h"
#include "shell_api.h"

namespace {

using Hook = std::function<void(InstallerTest&)>;

// The mutex of a first copy that is still running.
HANDLE g_firstCopy = NULL;

// One scenario for Scenario.Run: prepare shapes the machine before RunSetup, calls must equal
// DialogCalls() exactly and in order, and check inspects the result afterwards. Either hook may be
// null and is then skipped, so a row with a null check tests only the dialog sequence.
struct Row {
  // Becomes the test's name through the generator passed to INSTANTIATE_TEST_SUITE_P and through
  // PrintTo, so each row needs a distinct name made only of letters, digits and underscores.
  const char* name;
  // Handed to the fixture through Scenario::OsCode; the rows use "win95", "win98", "me", "nt4",
  // "2000", "xp", "2003" and "win32s".
  const char* os;
  Hook prepare;
  std::vector<std::string> calls;  // "Entry(args)=answer" of the dialog entries
  Hook check;
};

// The buffer starts empty and MAX_PATH long, so the result is whatever GetSystemDirectoryA wrote;
// the helpers append "\\Drivers", "\\KVUSB.SYS" and similar to it.
std::string SystemDir() {
  char system[MAX_PATH] = "";
  GetSystemDirectoryA(system, sizeof system);
  return system;
}

// The dialog sequence of a first install. The number before the colon in the copy entry differs by
// run type (12 here, 9 in repair rows, 10 in removal rows), and the list after it names the
// install files of the components the copy gets.
const std::vector<std::string> kFreshInstall = {"SdAutoRunDlg(0)=0",
                                                "FileCopyAndSystempUpdate(12:KVPRN.INF;SCANSET.EXE)=1",
                                                "SdTeatPagePrinting(1)=0", "SdFinish=0"};
// As kFreshInstall but without SCANSET.EXE in the copy: the win95 and nt4 rows expect the
// scanner's file to be left out.
const std::vector<std::string> kFreshInstallNoScanner = {
    "SdAutoRunDlg(0)=0", "FileCopyAndSystempUpdate(12:KVPRN.INF)=1", "SdTeatPagePrinting(1)=0", "SdFinish=0"};
// SdAutoRunDlg gets 1 instead of 0 once the package counts as installed; its answer 9 leads to
// SdMaintenanceComponent and then to the copy with 9.
const std::vector<std::string> kRepair = {"SdAutoRunDlg(1)=9", "SdMaintenanceComponent=0",
                                          "FileCopyAndSystempUpdate(9:KVPRN.INF;SCANSET.EXE)=1",
                                          "SdTeatPagePrinting(1)=0", "SdFinish=0"};

// Makes the machine look as if this package were installed: the Components key under the product
// key, the uninstall entry's DisplayName and an old driver file in the local folder.
// StaleUninstallKeyGivesInstall sets only the uninstall entry and gets a fresh install, so the
// product key is what makes maintenance here.
void Installed(InstallerTest& t) {
  t.MakeRegKey(std::string(kProductKey) + "\\Components");
  t.SetRegString(kUninstallModel, "DisplayName", kModel);
  t.WriteFile(std::string(kLocal) + "\\KVPRN.INF", "old driver");
}

// Per-component uninstall entries and a shortcut in the all-users Programs folder, as the rows on
// an earlier version expect to find and remove.
void EarlierVersion(InstallerTest& t) {
  t.SetRegString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora MF3100 Printer Driver",
                 "DisplayName", "Velmora MF3100 Printer Driver");
  t.SetRegString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora MF3100 Remote Panel", "DisplayName",
                 "Velmora MF3100 Remote Panel");
  char programs[MAX_PATH] = "";
  // TRUE creates the Programs folder if absent. An ASSERT here only leaves this helper, which is
  // why Run checks HasFatalFailure after prepare.
  ASSERT_TRUE(SHGetSpecialFolderPathA(NULL, programs, CSIDL_COMMON_PROGRAMS, TRUE));
  t.WriteFile(std::string(programs) + "\\Velmora MF3100\\Remote Panel.lnk", "link");
}

// Overwrites just one key of the package's SETUP.DAT through the profile API; the rest of the file
// is untouched.
void SetupDat(const char* section, const char* key, const char* value) {
  WritePrivateProfileStringA(section, key, value, "C:\\PACKAGE\\SETUP.DAT");
}

// Installed by the sample package's copy: product key, uninstall entry, local files.
void ExpectInstalled(InstallerTest& t) {
  EXPECT_TRUE(t.RegKeyExists(std::string(kProductKey) + "\\Components"));
  EXPECT_EQ(t.RegString(kUninstallModel, "DisplayName"), kModel);
  EXPECT_TRUE(t.Exists(std::string(kLocal) + "\\KVPRN.INF"));
  // A good run shows no message box at all.
  EXPECT_TRUE(t.Boxes().empty());
}

// withMonitor is true for the win98 rows and false for the Me row; the INF belongs in the INF
// folder, not the system folder.
void ExpectUsbFiles(InstallerTest& t, bool withMonitor) {
  std::string sys = SystemDir();
  EXPECT_TRUE(t.Exists(sys + "\\KVUSB.SYS"));
  EXPECT_TRUE(t.Exists("C:\\WINDOWS\\INF\\KVUSB.INF"));
  EXPECT_FALSE(t.Exists(sys + "\\KVUSB.INF"));
  EXPECT_TRUE(t.Exists(sys + "32\\Drivers\\KVUSB.SYS"));
  EXPECT_EQ(t.Exists(sys + "\\USBMON.DLL"), withMonitor);
  // The InstalledFiles values are checked by type and exact bytes: KVUSB.SYS must hold exactly two
  // bytes, 0x0B then 0x00.
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\InstalledFiles", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  BYTE data[8];
  DWORD size = sizeof data, type = 0;
  EXPECT_EQ(RegQueryValueExA(key, "KVUSB.SYS", NULL, &type, data, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, (DWORD)REG_BINARY);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(data[0], 0x0B);
  EXPECT_EQ(data[1], 0x00);
  // RegQueryValueExA overwrites size with the length it read, so it is reset to the buffer size
  // before each further query.
  size = sizeof data;
  // The monitor's value exists exactly when the monitor file is installed.
  EXPECT_EQ(RegQueryValueExA(key, "USBMON.DLL", NULL, &type, data, &size) == ERROR_SUCCESS, withMonitor);
  size = sizeof data;
  // The INF gets no InstalledFiles value at all.
  EXPECT_NE(RegQueryValueExA(key, "KVUSB.INF", NULL, &type, data, &size), ERROR_SUCCESS);
  RegCloseKey(key);
  // PrepareUsb stored "old value" here, so this proves the value was rewritten.
  EXPECT_EQ(t.RegString("SOFTWARE\\Velmora\\USBSETUP", "MF3100"), kModel);
  // PrepareUsb created this index file; a USB install must remove it.
  EXPECT_FALSE(t.Exists("C:\\WINDOWS\\INF\\Drvidx.bin"));
}

// Builds what the USB checks need before the run: a Drivers folder made by writing a .keep file
// into it, a stale Drvidx.bin that ExpectUsbFiles wants gone, and an old USBSETUP value that must
// be replaced.
void PrepareUsb(InstallerTest& t) {
  t.WriteFile(SystemDir() + "32\\Drivers\\.keep", "");
  t.WriteFile("C:\\WINDOWS\\INF\\Drvidx.bin", "index");
  t.SetRegString("SOFTWARE\\Velmora\\USBSETUP", "MF3100", "old value");
}

// With installed, the port driver must exist and exactly one process must have been started, the
// /add_vecp command, with SW_HIDE as its show argument. Without it, no process may be started at
// all. The nt4, 2000 and xp rows expect true, the 9x rows false.
void ExpectEcpPort(InstallerTest& t, bool installed) {
  EXPECT_EQ(t.Exists(SystemDir() + "\\Drivers\\YORVEL.SYS"), installed);
  std::vector<std::string> started = t.EventList(WH_EV_EXEC);
  if (installed) {
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], "\"C:\\PACKAGE\\DATA\\Dravok.exe\" /add_vecp");
    WH_EVENT e;
    ASSERT_TRUE(WhLog_Get(WH_EV_EXEC, 0, &e));
    EXPECT_EQ(e.arg, (DWORD)SW_HIDE);
  } else {
    EXPECT_TRUE(started.empty());
  }
}

// Each entry of Boxes() is "caption|text"; the caption names what was missing (a library file, an
// entry, a file name or SETUP.DAT) and the text is the missing-file message.
void ExpectOnlyBox(InstallerTest& t, const std::string& caption) {
  std::vector<std::string> boxes = t.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], caption + "|A file needed for the installation is missing.\nPlease check the installation disk.");
  // A run that cannot go on is no success.
  EXPECT_EQ(t.m_app->m_nExitCode, 1);
}

// Each element becomes one instance of Scenario.Run, named by its first field.
const Row kRows[] = {
    // Fresh install on each operating system.
    {"FreshWin95B", "win95", [](InstallerTest&) { WhProfile_SetServicePack("B"); }, kFreshInstallNoScanner,
     [](InstallerTest& t) {
       // The os code and the scripted service pack choose m_nOSVersion: win95 with "B" gives 2 and
       // with "C" gives 3, win98 gives 4 or 5, then me 6, nt4 7, 2000 8, xp 9 and 2003 10.
       EXPECT_EQ(t.m_app->m_nOSVersion, 2);
       ExpectInstalled(t);
       ExpectEcpPort(t, false);
       // Without PrepareUsb no USB driver file appears.
       EXPECT_FALSE(t.Exists(SystemDir() + "\\KVUSB.SYS"));
     }},
    {"FreshWin95Osr2", "win95", [](InstallerTest&) { WhProfile_SetServicePack("C"); }, kFreshInstallNoScanner,
     [](InstallerTest& t) {
       EXPECT_EQ(t.m_app->m_nOSVersion, 3);
       ExpectInstalled(t);
     }},
    {"FreshWin98", "win98",
     [](InstallerTest& t) {
       WhProfile_SetServicePack("");
       PrepareUsb(t);
     },
     kFreshInstall,
     [](InstallerTest& t) {
       EXPECT_EQ(t.m_app->m_nOSVersion, 4);
       ExpectInstalled(t);
       ExpectEcpPort(t, false);
       // The win98 rows install the USB monitor too; the Me row below does not.
       ExpectUsbFiles(t, true);
     }},
    {"FreshWin98SE", "win98",
     [](InstallerTest& t) {
       WhProfile_SetServicePack("A");
       PrepareUsb(t);
     },
     kFreshInstall,
     [](InstallerTest& t) {
       EXPECT_EQ(t.m_app->m_nOSVersion, 5);
       ExpectUsbFiles(t, true);
     }},
    {"FreshWinMe", "me", PrepareUsb, kFreshInstall,
     [](InstallerTest& t) {
       EXPECT_EQ(t.m_app->m_nOSVersion, 6);
       ExpectInstalled(t);
       ExpectUsbFiles(t, false);
     }},
    {"FreshWinNT4", "nt4", nullptr, kFreshInstallNoScanner,
     [](InstallerTest& t) {
       EXPECT_EQ(t.m_app->m_nOSVersion, 7);
       ExpectInstalled(t);
       ExpectEcpPort(t, true);
     }},
    {"FreshWin2000", "2000", nullptr, kFreshInstall,
     [](InstallerTest& t) {
       EXPECT_EQ(t.m_app->m_nOSVersion, 8);
       ExpectInstalled(t);
       ExpectEcpPort(t, true);
     }},
    {"FreshWinXP", "xp", nullptr, kFreshInstall,
     [](InstallerTest& t) {
       EXPECT_EQ(t.m_app->m_nOSVersion, 9);
       ExpectInstalled(t);
       ExpectEcpPort(t, true);
       EXPECT_FALSE(t.Exists(SystemDir() + "\\KVUSB.SYS"));
       // The product key records the run's language as "EN".
       EXPECT_EQ(t.RegString(kProductKey, "Language"), "EN");
     }},
    {"FreshWin2003", "2003", nullptr, kFreshInstall,
     [](InstallerTest& t) {
       EXPECT_EQ(t.m_app->m_nOSVersion, 10);
       ExpectInstalled(t);
     }},
    {"UnrecognisedSystem",
     "xp",
     [](InstallerTest&) { WhProfile_SetVersion(5, 1, 2600, 7); },
     {"SdAutoRunDlg(0)=0", "FileCopyAndSystempUpdate(12:)=1", "SdTeatPagePrinting(1)=0", "SdFinish=0"},
     [](InstallerTest& t) {
       // Version 5.1.2600 with the extra 7 matches no known system, so m_nOSVersion is 0 and the
       // copy gets an empty file list "12:". The ECP command still runs, and each of the two boxes
       // carries the "non Windows Version" text.
       EXPECT_EQ(t.m_app->m_nOSVersion, 0);
       EXPECT_EQ(t.EventList(WH_EV_EXEC), std::vector<std::string>{"\"C:\\PACKAGE\\DATA\\Dravok.exe\" /add_vecp"});
       std::vector<std::string> boxes = t.Boxes();
       ASSERT_EQ(boxes.size(), 2u);  // the system folder and the one .EXE component with a KVOS.DAT
       for (const std::string& box : boxes) EXPECT_NE(box.find("|non Windows Version"), std::string::npos);
     }},
    {"Win32sStopsSilently",
     "win32s",
     nullptr,
     {},
     [](InstallerTest& t) {
       // No dialog call, no box and an empty simulator log: on win32s setup ends before it loads
       // anything.
       EXPECT_TRUE(t.Boxes().empty());
       EXPECT_TRUE(installersim::ReadLog().empty());
     }},

    // The device.
    {"DeviceMissingThenConnected",
     "xp",
     [](InstallerTest& t) {
       // With no device found, SdDeviceConnection comes first with 1. Its answer 2 lets the
       // install go on and the test page gets 1; answer 4 in the next row also goes on, but the
       // test page then gets 0.
       t.Script("device.count", "0");
       t.Script("answers.SdDeviceConnection", "2");
     },
     {"SdDeviceConnection(1)=2", "SdAutoRunDlg(0)=0", "FileCopyAndSystempUpdate(12:KVPRN.INF;SCANSET.EXE)=1",
      "SdTeatPagePrinting(1)=0", "SdFinish=0"},
     ExpectInstalled},
    {"DeviceNotConnected",
     "xp",
     [](InstallerTest& t) {
       t.Script("device.count", "0");
       t.Script("answers.SdDeviceConnection", "4");
     },
     {"SdDeviceConnection(1)=4", "SdAutoRunDlg(0)=0", "FileCopyAndSystempUpdate(12:KVPRN.INF;SCANSET.EXE)=1",
      "SdTeatPagePrinting(0)=0", "SdFinish=0"},
     ExpectInstalled},
    {"TestPageAndConnectionLoop",
     "xp",
     [](InstallerTest& t) {
       // Answers are used in order from the comma list. Trace: connection 4 goes on to the
       // install, test page 13 reopens the connection dialog with 0, its 1 returns to the test
       // page, the second 13 reopens the connection dialog, and 5 goes straight to SdFinish.
       t.Script("device.count", "0");
       t.Script("answers.SdDeviceConnection", "4,1,5");
       t.Script("answers.SdTeatPagePrinting", "13,13");
     },
     {"SdDeviceConnection(1)=4", "SdAutoRunDlg(0)=0", "FileCopyAndSystempUpdate(12:KVPRN.INF;SCANSET.EXE)=1",
      "SdTeatPagePrinting(0)=13", "SdDeviceConnection(0)=1", "SdTeatPagePrinting(0)=13", "SdDeviceConnection(0)=5",
      "SdFinish=0"},
     nullptr},
    {"ConnectionDialogEndsRun",
     "xp",
     [](InstallerTest& t) {
       // Answer 3 ends the run right after the connection dialog, before anything is registered.
       t.Script("device.count", "0");
       t.Script("answers.SdDeviceConnection", "3");
     },
     {"SdDeviceConnection(1)=3"},
     [](InstallerTest& t) { EXPECT_FALSE(t.RegKeyExists(kProductKey)); }},
    {"UsbHostBroken",
     "xp",
     [](InstallerTest& t) {
       // A device count of -1 together with DEVICE_ONLY_USB_PORT=1 gives only the USB host box and
       // no dialog; without that key the next row asks the connection dialog, whose unscripted
       // answer is 2, and installs normally.
       t.Script("device.count", "-1");
       SetupDat("START", "DEVICE_ONLY_USB_PORT", "1");
     },
     {},
     [](InstallerTest& t) {
       std::vector<std::string> boxes = t.Boxes();
       ASSERT_EQ(boxes.size(), 1u);
       EXPECT_EQ(boxes[0], std::string(kModel) +
                               "|The USB host controller of this computer does not work.\nConnect the device to a "
                               "working USB port and start the installation again.");
     }},
    {"UsbHostBrokenButOtherPorts",
     "xp",
     [](InstallerTest& t) { t.Script("device.count", "-1"); },
     {"SdDeviceConnection(1)=2", "SdAutoRunDlg(0)=0", "FileCopyAndSystempUpdate(12:KVPRN.INF;SCANSET.EXE)=1",
      "SdTeatPagePrinting(1)=0", "SdFinish=0"},
     nullptr},

    // Disk space.
    {"DiskTooSmall",
     "xp",
     [](InstallerTest& t) {
       // 200 against the 250 that SETUP.DAT asks for: the box quotes 250MB and nothing is
       // registered.
       t.Script("disk.free", "200");
       SetupDat("START", "LOCAL_DISK_FREE_SPACE", "250");
     },
     {},
     [](InstallerTest& t) {
       std::vector<std::string> boxes = t.Boxes();
       ASSERT_EQ(boxes.size(), 1u);
       EXPECT_EQ(boxes[0],
                 std::string(kModel) + "|There is not enough free disk space.\nThe installation needs 250MB.");
       EXPECT_FALSE(t.RegKeyExists(kProductKey));
     }},

    {"DiskFigureFromTheSystemWithoutTheEntry",
     "xp",
     [](InstallerTest&) {
       // With GetDiskFreeSpaceKV unavailable, the free space comes from the system figure: 8
       // sectors × 512 bytes × 10000 free clusters = 40,960,000 bytes, about 39 MB, below the
       // 100MB the box then quotes.
       WhFault_Set("GetProcAddress:GetDiskFreeSpaceKV", WH_FAULT_ALWAYS);
       WhProfile_SetDiskFree('C', 8, 512, 10000, 100000);  // about 39 MB
     },
     {},
     [](InstallerTest& t) {
       std::vector<std::string> boxes = t.Boxes();
       ASSERT_EQ(boxes.size(), 1u);
       EXPECT_EQ(boxes[0],
                 std::string(kModel) + "|There is not enough free disk space.\nThe installation needs 100MB.");
     }},
    {"TessinWithoutBackground", "xp",
     [](InstallerTest&) { WhFault_Set("GetProcAddress:SdBackGourndImage", WH_FAULT_ALWAYS); }, kFreshInstall,
     [](InstallerTest& t) {
       // With the background entry missing the run still completes, and every call's record has no
       // background.
       for (const installersim::Call& c : t.Calls()) EXPECT_EQ(c.info.pBackground, 0u) << c.entry;
       // The Tessin handle is cleared at exit, and the log shows the library freed.
       EXPECT_EQ(t.m_app->m_InstallInfo.hTessin, 0u);  // freed at exit
       std::vector<std::string> log = installersim::ReadLog();
       EXPECT_NE(std::find(log.begin(), log.end(), "free lib=Tessin"), log.end());
     }},

    // Setup type and components.
    {"SetupTypeCancel",
     "xp",
     [](InstallerTest& t) { t.Script("answers.SdAutoRunDlg", "14"); },
     {"SdAutoRunDlg(0)=14"},
     [](InstallerTest& t) { EXPECT_FALSE(t.RegKeyExists(kProductKey)); }},
    {"CustomBackRestoresRecord",
     "xp",
     [](InstallerTest& t) {
       // Answer 7 opens SdLanguageAndComponent, whose 1 goes back to SdAutoRunDlg; the second 7
       // opens it again and its 0 goes on to a copy of PANELSET.EXE alone, the Remote Panel
       // choice.
       t.Script("answers.SdAutoRunDlg", "7,7");
       t.Script("answers.SdLanguageAndComponent", "1,0");
       t.Script("select.SdLanguageAndComponent", "Remote Panel");
     },
     {"SdAutoRunDlg(0)=7", "SdLanguageAndComponent=1", "SdAutoRunDlg(0)=7", "SdLanguageAndComponent=0",
      "FileCopyAndSystempUpdate(12:PANELSET.EXE)=1", "SdTeatPagePrinting(1)=0", "SdFinish=0"},
     [](InstallerTest& t) {
       // The second SdAutoRunDlg must see the selection as it was before the component dialog
       // (printer and scanner, third slot empty), not the choice made in the dialog that was
       // backed out of.
       std::vector<installersim::Call> calls = t.Calls();
       const installersim::Call* second = nullptr;
       int autoRuns = 0;
       // second points into calls, which lives until the end of this lambda.
       for (const installersim::Call& c : calls)
         if (c.entry == "SdAutoRunDlg" && ++autoRuns == 2) second = &c;
       ASSERT_NE(second, nullptr);
       EXPECT_STREQ(second->info.pSelectionComponent[0], "Printer Driver");
       EXPECT_STREQ(second->info.pSelectionComponent[1], "Scanner Driver");
       EXPECT_STREQ(second->info.pSelectionComponent[2], "");
     }},
    {"NorvikMissingUsesSetupType",
     "xp",
     [](InstallerTest& t) { t.RemoveFile("C:\\PACKAGE\\Norvik.Dll"); },
     {"SdSetupType=0", "FileCopyAndSystempUpdate(12:KVPRN.INF;SCANSET.EXE)=1", "SdTeatPagePrinting(1)=0", "SdFinish=0"},
     ExpectInstalled},
    // The printer driver's file is missing from the package: its slot and
    // the selection entry of the same index are cleared, the scanner driver
    // moves to slot 0 and keeps selection entry 1.
    {"PreselectionWithTheDriverFileMissing",
     "xp",
     [](InstallerTest& t) { t.RemoveFile("C:\\PACKAGE\\DRIVER\\WINXP\\KVPRN.INF"); },
     {"SdAutoRunDlg(0)=0", "FileCopyAndSystempUpdate(12:SCANSET.EXE)=1", "SdTeatPagePrinting(1)=0", "SdFinish=0"},
     [](InstallerTest& t) {
       std::vector<installersim::Call> calls = t.Calls();
       int seen = 0;
       for (const installersim::Call& c : calls) {
         if (c.entry != "SdAutoRunDlg" && c.entry != "FileCopyAndSystempUpdate") continue;
         ++seen;
         EXPECT_STREQ(c.info.pCompnet[0], "Scanner Driver") << c.entry;
         EXPECT_STREQ(c.info.pCompnet[1], "Remote Panel") << c.entry;
         EXPECT_STREQ(c.info.pSelectionComponent[0], "") << c.entry;
         EXPECT_STREQ(c.info.pSelectionComponent[1], "Scanner Driver") << c.entry;
         EXPECT_STREQ(c.info.pSelectionComponent[2], "") << c.entry;
       }
       // Exactly those two entries were seen, so both got the rearranged record.
       EXPECT_EQ(seen, 2);
       EXPECT_TRUE(t.Exists(std::string(kLocal) + "\\SCANSET.EXE"));
       EXPECT_TRUE(t.Boxes().empty());
     }},

    // Finish: reboot and registration page.
    {"RebootRequestedNT",
     "xp",
     [](InstallerTest& t) { t.Script("answers.SdFinish", "15"); },
     {"SdAutoRunDlg(0)=0", "FileCopyAndSystempUpdate(12:KVPRN.INF;SCANSET.EXE)=1", "SdTeatPagePrinting(1)=0",
      "SdFinish=15"},
     [](InstallerTest& t) {
       WH_EVENT e;
       // Answer 15 gives exactly one restart, with EWX_REBOOT; on xp at least three privilege
       // events come with it, and nothing is opened through the shell.
       ASSERT_EQ(WhLog_Count(WH_EV_RESTART), 1);
       ASSERT_TRUE(WhLog_Get(WH_EV_RESTART, 0, &e));
       EXPECT_EQ(e.arg, (DWORD)EWX_REBOOT);
       EXPECT_GE(WhLog_Count(WH_EV_PRIVILEGE), 3);
       EXPECT_TRUE(t.EventList(WH_EV_SHELL).empty());
     }},
    {"RebootRequestedWin98",
     "win98",
     [](InstallerTest& t) { t.Script("answers.SdFinish", "15"); },
     {"SdAutoRunDlg(0)=0", "FileCopyAndSystempUpdate(12:KVPRN.INF;SCANSET.EXE)=1", "SdTeatPagePrinting(1)=0",
      "SdFinish=15"},
     [](InstallerTest&) {
       EXPECT_EQ(WhLog_Count(WH_EV_RESTART), 1);
       // On win98 the same answer restarts without any privilege event.
       EXPECT_EQ(WhLog_Count(WH_EV_PRIVILEGE), 0);
     }},
    {"RegistrationPage",
     "xp",
     [](InstallerTest& t) { t.Script("answers.SdFinish", "4"); },
     {"SdAutoRunDlg(0)=0", "FileCopyAndSystempUpdate(12:KVPRN.INF;SCANSET.EXE)=1", "SdTeatPagePrinting(1)=0",
      "SdFinish=4"},
     [](InstallerTest& t) {
       // Answer 4 opens the product's registration page through a single shell "open" whose
       // address carries the model and the language, and no restart follows.
       std::vector<std::string> shell = t.EventList(WH_EV_SHELL);
       ASSERT_EQ(shell.size(), 1u);
       EXPECT_NE(shell[0].find("open"), std::string::npos);
       EXPECT_NE(shell[0].find("http://register.example.com/product?model=MF3100&lang=en"), std::string::npos);
       EXPECT_EQ(WhLog_Count(WH_EV_RESTART), 0);
     }},

    // Maintenance.
    {"MaintenanceByUninstallKey", "xp", Installed, kRepair,
     [](InstallerTest& t) {
       EXPECT_TRUE(t.m_app->m_bMaintenance);
       ExpectInstalled(t);
       EXPECT_EQ(t.RegString("Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", kModel), "<none>");
     }},
    {"StaleUninstallKeyGivesInstall", "xp",
     [](InstallerTest& t) { t.SetRegString(kUninstallModel, "DisplayName", kModel); }, kFreshInstall,
     [](InstallerTest& t) { EXPECT_FALSE(t.m_app->m_bMaintenance); }},
    {"MaintenanceWithoutNorvik",
     "xp",
     [](InstallerTest& t) {
       // Without Norvik.Dll, maintenance asks SdMaintenance instead of SdAutoRunDlg and then
       // follows the same repair path.
       Installed(t);
       t.RemoveFile("C:\\PACKAGE\\Norvik.Dll");
     },
     {"SdMaintenance=9", "SdMaintenanceComponent=0", "FileCopyAndSystempUpdate(9:KVPRN.INF;SCANSET.EXE)=1",
      "SdTeatPagePrinting(1)=0", "SdFinish=0"},
     nullptr},
    {"RepairBackToChoiceThenEnd",
     "xp",
     [](InstallerTest& t) {
       Installed(t);
       // The component dialog's 1 goes back to the maintenance choice, where 3 ends the run
       // without a copy.
       t.Script("answers.SdAutoRunDlg", "9,3");
       t.Script("answers.SdMaintenanceComponent", "1");
     },
     {"SdAutoRunDlg(1)=9", "SdMaintenanceComponent=1", "SdAutoRunDlg(1)=3"},
     nullptr},
    {"RepairComponentChoiceReachesTheCopy",
     "xp",
     [](InstallerTest& t) {
       Installed(t);
       // Choosing only Remote Panel in the maintenance component dialog passes only PANELSET.EXE
       // to the repair copy.
       t.Script("select.SdMaintenanceComponent", "Remote Panel");
     },
     {"SdAutoRunDlg(1)=9", "SdMaintenanceComponent=0", "FileCopyAndSystempUpdate(9:PANELSET.EXE)=1",
      "SdTeatPagePrinting(1)=0", "SdFinish=0"},
     nullptr},
    {"RepairDeviceDialogBack",
     "xp",
     [](InstallerTest& t) {
       // In maintenance with no device, answer 9 brings the connection dialog before the component
       // dialog; its 1 goes back to the choice.
       Installed(t);
       t.Script("device.count", "0");
       t.Script("answers.SdAutoRunDlg", "9,3");
       t.Script("answers.SdDeviceConnection", "1");
     },
     {"SdAutoRunDlg(1)=9", "SdDeviceConnection(1)=1", "SdAutoRunDlg(1)=3"},
     nullptr},
    {"RemoveSchedulesUninstaller",
     "xp",
     [](InstallerTest& t) {
       // Removal must delete even a read-only file and a subfolder with its contents, yet leave
       // the local folder itself. The copy gets 10 with no file list, no test page is shown, and
       // RunOnce gets the Ulbren.exe command from the system folder.
       Installed(t);
       t.WriteFile(std::string(kLocal) + "\\SUB\\NOTES.TXT", "notes");
       SetFileAttributesA((std::string(kLocal) + "\\KVPRN.INF").c_str(), FILE_ATTRIBUTE_READONLY);
       t.Script("answers.SdAutoRunDlg", "10");
     },
     {"SdAutoRunDlg(1)=10", "SdMaintenanceComponent=0", "FileCopyAndSystempUpdate(10)=1", "SdFinish=0"},
     [](InstallerTest& t) {
       EXPECT_FALSE(t.RegKeyExists(kProductKey));
       EXPECT_FALSE(t.RegKeyExists(kUninstallModel));
       EXPECT_TRUE(t.Exists(kLocal));
       EXPECT_FALSE(t.Exists(std::string(kLocal) + "\\KVPRN.INF"));
       EXPECT_FALSE(t.Exists(std::string(kLocal) + "\\SUB"));
       EXPECT_EQ(t.RegString("Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", kModel),
                 "\"" + SystemDir() + "\\Ulbren.exe\" /MVelmora /FMF3100");
     }},
    {"RemoveKeepsProductKey",
     "xp",
     [](InstallerTest& t) {
       Installed(t);
       t.Script("answers.SdAutoRunDlg", "10");
       // With copy.keepproduct scripted for the copy, the local file stays and no RunOnce command
       // is written.
       t.Script("copy.keepproduct", "1");
     },
     {"SdAutoRunDlg(1)=10", "SdMaintenanceComponent=0", "FileCopyAndSystempUpdate(10)=1", "SdFinish=0"},
     [](InstallerTest& t) {
       EXPECT_TRUE(t.Exists(std::string(kLocal) + "\\KVPRN.INF"));
       EXPECT_EQ(t.RegString("Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", kModel), "<none>");
     }},

    // An earlier version that registered its components one by one.
    {"EarlierVersionRepair",
     "xp",
     EarlierVersion,
     {"SdAutoRunDlg(1)=9", "FileCopyAndSystempUpdate(9:KVPRN.INF;SCANSET.EXE;PANELSET.EXE)=1",
      "SdTeatPagePrinting(1)=0", "SdFinish=0"},
     [](InstallerTest& t) {
       // The earlier per-component entries set m_bPreviousInstall. SdAutoRunDlg gets 1 but no
       // component dialog follows, and the copy gets all three components selected with the fourth
       // slot empty.
       EXPECT_TRUE(t.m_app->m_bPreviousInstall);
       for (const installersim::Call& c : t.Calls()) {
         if (c.entry != "FileCopyAndSystempUpdate") continue;
         EXPECT_STREQ(c.info.pSelectionComponent[0], "Printer Driver");
         EXPECT_STREQ(c.info.pSelectionComponent[1], "Scanner Driver");
         EXPECT_STREQ(c.info.pSelectionComponent[2], "Remote Panel");
         EXPECT_STREQ(c.info.pCompnet[3], "");
       }
       // A repair over the earlier version deletes its uninstall keys and its shortcut folder, but
       // not the Programs folder holding it.
       EXPECT_FALSE(
           t.RegKeyExists("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora MF3100 Printer Driver"));
       EXPECT_FALSE(
           t.RegKeyExists("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora MF3100 Remote Panel"));
       char programs[MAX_PATH] = "";
       // FALSE, so the lookup itself does not create the Programs folder that is checked below.
       ASSERT_TRUE(SHGetSpecialFolderPathA(NULL, programs, CSIDL_COMMON_PROGRAMS, FALSE));
       EXPECT_FALSE(t.Exists(std::string(programs) + "\\Velmora MF3100"));
       EXPECT_TRUE(t.Exists(programs));
     }},
    {"EarlierVersionRemove",
     "xp",
     [](InstallerTest& t) {
       EarlierVersion(t);
       t.Script("answers.SdAutoRunDlg", "10");
     },
     {"SdAutoRunDlg(1)=10", "FileCopyAndSystempUpdate(10)=1", "SdFinish=0"},
     [](InstallerTest& t) {
       // Removal passes only the components whose earlier entries were found, in table order, with
       // the next slot empty.
       for (const installersim::Call& c : t.Calls()) {
         if (c.entry != "FileCopyAndSystempUpdate") continue;
         EXPECT_STREQ(c.info.pCompnet[0], "Printer Driver");
         EXPECT_STREQ(c.info.pCompnet[1], "Remote Panel");
         EXPECT_STREQ(c.info.pCompnet[2], "");
       }
     }},

    {"EarlierVersionRemoveClearsTheOldList",
     "xp",
     [](InstallerTest& t) {
       // Only the printer driver's earlier entry exists, so after the list is rebuilt one
       // component remains.
       t.SetRegString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora MF3100 Printer Driver",
                      "DisplayName", "Velmora MF3100 Printer Driver");
       t.Script("answers.SdAutoRunDlg", "10");
     },
     {"SdAutoRunDlg(1)=10", "FileCopyAndSystempUpdate(10)=1", "SdFinish=0"},
     [](InstallerTest& t) {
       // The list read at start held three components; the rebuilt one holds one.
       for (const installersim::Call& c : t.Calls()) {
         if (c.entry != "FileCopyAndSystempUpdate") continue;
         EXPECT_STREQ(c.info.pCompnet[0], "Printer Driver");
         EXPECT_STREQ(c.info.pSelectionComponent[0], "Printer Driver");
         // Every slot after the first stays empty in all three arrays.
         for (int s = 1; s < INSTALLINFO_COMPONENTS; ++s) {
           EXPECT_STREQ(c.info.pCompnet[s], "") << s;
           EXPECT_STREQ(c.info.pSelectionComponent[s], "") << s;
           EXPECT_STREQ(c.info.pComponentInstallFile[s], "") << s;
         }
       }
     }},
    {"EarlierComponentWithEmptyNameEndsSearch", "xp",
     [](InstallerTest& t) {
       // An empty DisplayName on the first earlier entry ends the search, so the Remote Panel
       // entry after it is never seen and the run is a fresh install.
       t.SetRegString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora MF3100 Printer Driver",
                      "DisplayName", "");
       t.SetRegString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora MF3100 Remote Panel",
                      "DisplayName", "Velmora MF3100 Remote Panel");
     },
     kFreshInstall, [](InstallerTest& t) { EXPECT_FALSE(t.m_app->m_bPreviousInstall); }},
    {"EarlierKeyWithSubkeyStays",
     "xp",
     [](InstallerTest& t) {
       // An earlier key with a subkey keeps its key and loses only its DisplayName value; the
       // printer key, which has no subkey, is deleted.
       EarlierVersion(t);
       t.MakeRegKey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora MF3100 Remote Panel\\Parts");
     },
     {"SdAutoRunDlg(1)=9", "FileCopyAndSystempUpdate(9:KVPRN.INF;SCANSET.EXE;PANELSET.EXE)=1",
      "SdTeatPagePrinting(1)=0", "SdFinish=0"},
     [](InstallerTest& t) {
       const std::string panel = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora MF3100 Remote Panel";
       EXPECT_TRUE(t.RegKeyExists(panel));
       EXPECT_EQ(t.RegString(panel, "DisplayName"), "<none>");
       EXPECT_FALSE(
           t.RegKeyExists("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora MF3100 Printer Driver"));
     }},

    // USB driver files with a file in use.
    {"UsbFileInUseWin98", "win98",
     [](InstallerTest& t) {
       // The old monitor cannot be deleted and KVTMP1 is already taken, so the new monitor is
       // written to KVTMP2, and the replacement is left to WININIT.INI.
       PrepareUsb(t);
       std::string sys = SystemDir();
       t.WriteFile(sys + "\\USBMON.DLL", "old monitor");
       t.WriteFile(sys + "\\KVTMP1", "earlier pending copy");
       WhFault_Set(("DeleteFile:" + sys + "\\USBMON.DLL").c_str(), WH_FAULT_ALWAYS);
     },
     kFreshInstall,
     [](InstallerTest& t) {
       std::string sys = SystemDir();
       EXPECT_EQ(t.ReadFile(sys + "\\USBMON.DLL"), "old monitor");
       EXPECT_EQ(t.ReadFile(sys + "\\KVTMP1"), "earlier pending copy");
       EXPECT_EQ(t.ReadFile(sys + "\\KVTMP2"), t.ReadFile("C:\\PACKAGE\\USB\\USBMON.DLL"));
       // The Rename section must hold exactly two entries, in this order: NUL= for the old
       // monitor, then the monitor's name taking KVTMP2.
       char section[4096];
       DWORD n = GetPrivateProfileSectionA("Rename", section, sizeof section, "C:\\WINDOWS\\WININIT.INI");
       std::vector<std::string> entries;
       // The section comes back as strings each ending in a null, and n excludes the final null;
       // each step skips one string and its terminator.
       for (DWORD i = 0; i < n; i += (DWORD)strlen(section + i) + 1) entries.push_back(section + i);
       std::vector<std::string> expected = {"NUL=" + sys + "\\USBMON.DLL", sys + "\\USBMON.DLL=" + sys + "\\KVTMP2"};
       EXPECT_EQ(entries, expected);
     }},
    {"UsbInstallZeroOne", "win98",
     [](InstallerTest& t) {
       PrepareUsb(t);
       // USB_INSTALL "01" turns the USB install on; in the next row "yes", on a machine without
       // PrepareUsb, leaves no USB driver file.
       SetupDat("INSTALL_USB", "USB_INSTALL", "01");
     },
     kFreshInstall, [](InstallerTest& t) { EXPECT_TRUE(t.Exists(SystemDir() + "\\KVUSB.SYS")); }},
    {"UsbInstallWord", "win98", [](InstallerTest&) { SetupDat("INSTALL_USB", "USB_INSTALL", "yes"); }, kFreshInstall,
     [](InstallerTest& t) { EXPECT_FALSE(t.Exists(SystemDir() + "\\KVUSB.SYS")); }},

    // The virtual ECP port comes before any dialog.
    {"EcpPortEvenWhenCancelled",
     "2000",
     [](InstallerTest& t) { t.Script("answers.SdAutoRunDlg", "3"); },
     {"SdAutoRunDlg(0)=3"},
     [](InstallerTest& t) { ExpectEcpPort(t, true); }},

    // Missing libraries and entries.
    {"CorvidAndAmbrelMissing",
     "xp",
     [](InstallerTest& t) {
       t.RemoveFile("C:\\PACKAGE\\Corvid.Dll");
       t.RemoveFile("C:\\PACKAGE\\DATA\\Ambrel.Dll");
     },
     {},
     [](InstallerTest& t) {
       // Both libraries are missing, yet only one box appears, captioned Corvid.Dll, and Tessin is
       // still freed.
       ExpectOnlyBox(t, "Corvid.Dll");
       std::vector<std::string> log = installersim::ReadLog();
       EXPECT_NE(std::find(log.begin(), log.end(), "free lib=Tessin"), log.end());
     }},
    {"TessinMissing",
     "xp",
     [](InstallerTest& t) { t.RemoveFile("C:\\PACKAGE\\Tessin.Dll"); },
     {},
     [](InstallerTest& t) { ExpectOnlyBox(t, "Tessin.Dll"); }},
    {"QuivenMissing",
     "xp",
     [](InstallerTest& t) { t.RemoveFile("C:\\PACKAGE\\Quiven.Dll"); },
     {},
     [](InstallerTest& t) { ExpectOnlyBox(t, "Quiven.Dll"); }},
    // A language file without the text still gives the box, with an empty
    // text, captioned with the library that is missing.
    {"LibraryMissingAndNoTextForIt",
     "xp",
     [](InstallerTest& t) {
       t.RemoveFile("C:\\PACKAGE\\Pallor.Dll");
       // A NULL value deletes ERR_MSG1 from the English language file, so the box's text after "|"
       // is empty.
       WritePrivateProfileStringA("ERROR_MSG", "ERR_MSG1", NULL, "C:\\PACKAGE\\DATA\\Lang_EN.Dat");
     },
     {},
     [](InstallerTest& t) {
       EXPECT_EQ(t.Boxes(), std::vector<std::string>{"Pallor.Dll|"});
       EXPECT_EQ(t.m_app->m_nExitCode, 1);
       EXPECT_FALSE(t.RegKeyExists(kProductKey));
     }},
    {"FinishEntryMissing",
     "xp",
     [](InstallerTest&) { WhFault_Set("GetProcAddress:SdFinish", WH_FAULT_ALWAYS); },
     {},
     [](InstallerTest& t) { ExpectOnlyBox(t, "SdFinish"); }},
    {"CopyEntryMissing",
     "xp",
     [](InstallerTest&) { WhFault_Set("GetProcAddress:FileCopyAndSystempUpdate", WH_FAULT_ALWAYS); },
     {},
     [](InstallerTest& t) { ExpectOnlyBox(t, "FileCopyAndUpdateConfigDlg"); }},
    {"TestPageEntryMissing",
     "xp",
     [](InstallerTest&) { WhFault_Set("GetProcAddress:SdTeatPagePrinting", WH_FAULT_ALWAYS); },
     {},
     [](InstallerTest& t) { ExpectOnlyBox(t, "TestPageDlg"); }},
    {"MaintenanceConnectionEntryMissing",
     "xp",
     [](InstallerTest& t) {
       Installed(t);
       // With the package installed, the missing connection entry gives the box before any dialog
       // runs.
       WhFault_Set("GetProcAddress:SdDeviceConnection", WH_FAULT_ALWAYS);
     },
     {},
     [](InstallerTest& t) { ExpectOnlyBox(t, "DeviceConnectDlg"); }},
    {"RepairComponentEntryMissing",
     "xp",
     [](InstallerTest& t) {
       Installed(t);
       // This entry is looked up only after the maintenance choice, so SdAutoRunDlg has already
       // answered 9 when the box appears.
       WhFault_Set("GetProcAddress:SdMaintenanceComponent", WH_FAULT_ALWAYS);
     },
     {"SdAutoRunDlg(1)=9"},
     [](InstallerTest& t) { ExpectOnlyBox(t, "SdMaintComp"); }},

    // The package goes only into a folder below the Windows folder, the one
    // the removal cleans up again: a name that leaves it is refused.
    {"LocalFolderOutsideTheMakersFolder",
     "xp",
     [](InstallerTest&) { SetupDat("START", "LOCAL_DIRECTORY", "..\\..\\..\\.."); },
     {},
     [](InstallerTest& t) {
       // A LOCAL_DIRECTORY climbing out of the maker's folder is refused with a SETUP.DAT box, and
       // nothing is written at the drive root or registered.
       ExpectOnlyBox(t, "SETUP.DAT");
       EXPECT_FALSE(t.Exists("C:\\KVPRN.INF"));
       EXPECT_FALSE(t.RegKeyExists(kProductKey));
     }},
    {"RepairIntoAFolderOutsideTheMakersFolder",
     "xp",
     [](InstallerTest& t) {
       Installed(t);
       // In a repair the same refusal comes only after the maintenance choice.
       SetupDat("START", "LOCAL_DIRECTORY", "..\\..");
     },
     {"SdAutoRunDlg(1)=9"},
     [](InstallerTest& t) {
       ExpectOnlyBox(t, "SETUP.DAT");
       EXPECT_FALSE(t.Exists("C:\\KVPRN.INF"));
     }},
    {"LocalFolderWithADrive",
     "xp",
     [](InstallerTest&) { SetupDat("START", "LOCAL_DIRECTORY", "D:\\MF3100"); },
     {},
     [](InstallerTest& t) { ExpectOnlyBox(t, "SETUP.DAT"); }},
    {"MakerFolderFromTheDriveRoot",
     "xp",
     [](InstallerTest&) { SetupDat("START", "MANUFACTURE", "\\Velmora"); },
     {},
     [](InstallerTest& t) { ExpectOnlyBox(t, "SETUP.DAT"); }},
    // A nested local folder or maker folder is still the package's own,
    // below the Windows folder: install, repair and removal go into it.
    // (The maker's folder is there from an earlier product.)
    {"NestedLocalFolder", "xp",
     [](InstallerTest& t) {
       // The nested local folder is resolved below the maker's folder in the Windows folder, and
       // OTHER.TXT shows that folder already holding another product.
       SetupDat("START", "LOCAL_DIRECTORY", "MF3100\\Panel");
       t.WriteFile("C:\\WINDOWS\\Velmora\\OTHER.TXT", "an earlier product");
     },
     kFreshInstall,
     [](InstallerTest& t) {
       EXPECT_TRUE(t.Boxes().empty());
       EXPECT_EQ(t.m_app->m_nExitCode, 0);
       EXPECT_STREQ(t.m_app->m_InstallInfo.pLocalDirectory, "C:\\WINDOWS\\Velmora\\MF3100\\Panel");
       EXPECT_TRUE(t.Exists("C:\\WINDOWS\\Velmora\\MF3100\\Panel\\KVPRN.INF"));
       EXPECT_TRUE(t.RegKeyExists(kProductKey));
     }},
    {"NestedMakerFolder", "xp",
     [](InstallerTest& t) {
       SetupDat("START", "MANUFACTURE", "Velmora\\Imaging");
       t.WriteFile("C:\\WINDOWS\\Velmora\\OTHER.TXT", "an earlier product");
     },
     kFreshInstall,
     [](InstallerTest& t) {
       EXPECT_TRUE(t.Boxes().empty());
       EXPECT_TRUE(t.Exists("C:\\WINDOWS\\Velmora\\Imaging\\MF3100\\SCANSET.EXE"));
     }},
    {"RepairIntoANestedLocalFolder", "xp",
     [](InstallerTest& t) {
       Installed(t);
       SetupDat("START", "LOCAL_DIRECTORY", "MF3100\\Panel");
     },
     kRepair,
     [](InstallerTest& t) {
       EXPECT_TRUE(t.Boxes().empty());
       EXPECT_TRUE(t.Exists("C:\\WINDOWS\\Velmora\\MF3100\\Panel\\KVPRN.INF"));
     }},
    {"RemoveEmptiesANestedLocalFolder",
     "xp",
     [](InstallerTest& t) {
       Installed(t);
       SetupDat("START", "LOCAL_DIRECTORY", "MF3100\\Panel");
       // Installed put the old driver in kLocal; this copy sits in the nested folder the removal
       // works on.
       t.WriteFile("C:\\WINDOWS\\Velmora\\MF3100\\Panel\\KVPRN.INF", "old driver");
       t.Script("answers.SdAutoRunDlg", "10");
     },
     {"SdAutoRunDlg(1)=10", "SdMaintenanceComponent=0", "FileCopyAndSystempUpdate(10)=1", "SdFinish=0"},
     [](InstallerTest& t) {
       // Removal empties the nested folder but keeps the folder itself.
       EXPECT_TRUE(t.Exists("C:\\WINDOWS\\Velmora\\MF3100\\Panel"));
       EXPECT_FALSE(t.Exists("C:\\WINDOWS\\Velmora\\MF3100\\Panel\\KVPRN.INF"));
       // The folder above it is not the package's: what else it holds stays.
       EXPECT_TRUE(t.Exists(std::string(kLocal) + "\\KVPRN.INF"));
     }},
    // A driver file that cannot be written ends the run before anything
    // else changes: the old file stays, nothing is left beside it, no
    // dialog runs and the earlier version's keys are as they were.
    {"DriverFileThatCannotBeReplaced",
     "xp",
     [](InstallerTest& t) {
       EarlierVersion(t);
       t.WriteFile(SystemDir() + "\\Drivers\\YORVEL.SYS", "old driver");
       // The read-only attribute makes replacing the port driver fail; the box is captioned with
       // its file name and no process is started.
       SetFileAttributesA((SystemDir() + "\\Drivers\\YORVEL.SYS").c_str(), FILE_ATTRIBUTE_READONLY);
     },
     {},
     [](InstallerTest& t) {
       ExpectOnlyBox(t, "YORVEL.SYS");
       EXPECT_EQ(t.ReadFile(SystemDir() + "\\Drivers\\YORVEL.SYS"), "old driver");
       EXPECT_EQ(t.FilesBeside(SystemDir() + "\\Drivers\\YORVEL.SYS"), std::vector<std::string>{});
       EXPECT_TRUE(t.EventList(WH_EV_EXEC).empty());
       EXPECT_EQ(t.RegString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora MF3100 Printer Driver",
                             "DisplayName"),
                 "Velmora MF3100 Printer Driver");
       EXPECT_FALSE(t.RegKeyExists(kProductKey));
     }},

    // One copy at a time.
    {"SecondCopyEndsSilently",
     "xp",
     [](InstallerTest&) {
       // The test process holds a mutex named kModel, so setup finds a copy already running.
       g_firstCopy = CreateMutexA(NULL, TRUE, kModel);
       ASSERT_NE(g_firstCopy, nullptr);
     },
     {},
     [](InstallerTest& t) {
       // Closed first, so later tests are not blocked by it.
       CloseHandle(g_firstCopy);
       EXPECT_TRUE(t.Boxes().empty());
       EXPECT_TRUE(installersim::ReadLog().empty());
       EXPECT_FALSE(t.RegKeyExists(kProductKey));
     }},
};

// gtest prints each parameter as its row name instead of as raw bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class Scenario : public InstallerTest, public ::testing::WithParamInterface<Row> {
 public:
  // Gives each row's os code to InstallerTest.
  const char* OsCode() const override { return GetParam().os; }
};

// Order: prepare, stop if prepare hit a fatal failure, run setup, compare the dialog sequence,
// check. The comparison is an EXPECT, so check still runs and reports even when the sequence
// differs.
TEST_P(Scenario, Run) {
  const Row& row = GetParam();
  if (row.prepare) row.prepare(*this);
  if (HasFatalFailure()) return;
  RunSetup();
  EXPECT_EQ(DialogCalls(), row.calls);
  if (row.check) row.check(*this);
}

INSTANTIATE_TEST_SUITE_P(Installer, Scenario, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// The start-up binds the libraries in order, shows the background, keeps
// Plug and Play off around the run and frees everything at exit.
TEST_F(InstallerTest, StartUpCallsAroundTheRun) {
  // Calls() holds every entry, including ones that are not dialogs; each is written as its name,
  // with its arguments in brackets when it has any.
  RunSetup();
  std::vector<std::string> seen;
  for (const installersim::Call& c : Calls()) seen.push_back(c.entry + (c.args.empty() ? "" : "(" + c.args + ")"));
  std::vector<std::string> expected = {"SdBackGourndImage",
                                       "RemoveHardwareWizardDialog",
                                       "StartPreventPnP(VelmoraMF3100)",
                                       "SdBackGourndScreenUpdateRect(0,0,0,0,1)",
                                       "GetDiskFreeSpaceKV(0)",
                                       "GetDevicePort(Velmora,MF3100,VID_1A2B&PID_0031)",
                                       "SdAutoRunDlg(0)",
                                       "FileCopyAndSystempUpdate(12:KVPRN.INF;SCANSET.EXE)",
                                       "SdTeatPagePrinting(1)",
                                       "SdFinish",
                                       "RemoveHardwareWizardDialog",
                                       "EndPreventPnP(VelmoraMF3100)"};
  EXPECT_EQ(seen, expected);
  std::vector<std::string> loads;
  for (const std::string& line : installersim::ReadLog())
    if (line.rfind("load ", 0) == 0 || line.rfind("free ", 0) == 0) loads.push_back(line);
  std::vector<std::string> expectedLoads = {"load lib=Ambrel", "load lib=Corvid", "load lib=Tessin", "load lib=Pallor",
                                            "load lib=Quiven", "load lib=Norvik", "free lib=Ambrel", "free lib=Corvid",
                                            "free lib=Norvik", "free lib=Tessin", "free lib=Pallor", "free lib=Quiven"};
  // Loading follows one order, freeing another: Norvik is freed third, right after Ambrel and
  // Corvid.
  EXPECT_EQ(loads, expectedLoads);

  // The record every entry got: module handles, entry tokens, texts.
  std::vector<installersim::Call> calls = Calls();
  ASSERT_FALSE(calls.empty());
  // The first call's record holds the module handles, the paths and the component folders for the
  // xp machine (m_nOSVersion 9).
  const InstallInfo& info = calls.front().info;
  EXPECT_NE(info.hAmbrel, 0u);
  EXPECT_NE(info.hNorvik, 0u);
  EXPECT_EQ(info.nOSVersion, 9);
  EXPECT_STREQ(info.pExeName, "SETUP.EXE");
  EXPECT_STREQ(info.pSourceDirectory, "C:\\PACKAGE");
  EXPECT_STREQ(info.pDataDirectory, "C:\\PACKAGE\\DATA");
  EXPECT_STREQ(info.pSetupDataFile, "C:\\PACKAGE\\SETUP.DAT");
  EXPECT_STREQ(info.pPnPKey, "VelmoraMF3100");
  EXPECT_STREQ(info.pDefaultPort, "LPT1:");
  EXPECT_STREQ(info.pLocalDirectory, kLocal);
  EXPECT_STREQ(info.pOSDirectory, "WINXP");
  EXPECT_STREQ(info.pComponentDirectory[0], "DRIVER\\WINXP");
  EXPECT_STREQ(info.pComponentDirectory[1], "SCAN");
  EXPECT_STREQ(info.pComponentDirectory[2], "PANEL\\ENGLISH");
  EXPECT_EQ(info.pBackground, 0u);  // shown only after the record went to SdBackGourndImage
  for (const installersim::Call& c : calls) {
    // By SdFinish the record has a background, a device-port callback and install mode.
    if (c.entry != "SdFinish") continue;
    EXPECT_NE(c.info.pBackground, 0u);
    EXPECT_NE(c.info.pfnGetDevicePort, 0u);
    EXPECT_EQ(c.info.nSetupMode, SETUPMODE_INSTALL);
  }
}

// A second run after a finished one is not stopped by the first one's mutex.
TEST_F(InstallerTest, MutexReleasedAfterRun) {
  // The second run made further dialog calls, so the first run's mutex no longer stopped it, and
  // it saw the package as installed.
  RunSetup();
  size_t first = DialogCalls().size();
  RunSetup();
  EXPECT_GT(DialogCalls().size(), first);
  EXPECT_TRUE(m_app->m_bMaintenance);  // the first run's copy registered the package
}

// ---- a full disk and a killed setup -----------------------------------------------------

// On a full disk setup says what failed, ends with exit code 1 and leaves the
// machine as it was: the old driver file whole, no file of nothing anywhere,
// the earlier version's uninstall keys as they were, no dialog run.
TEST_F(InstallerTest, OnAFullDiskSetupSaysSoAndChangesNothing) {
  const std::string driver = SystemDir() + "\\Drivers\\YORVEL.SYS";
  WriteFile(driver, "old driver");
  const std::string earlier = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora MF3100 Printer Driver";
  SetRegString(earlier, "DisplayName", "Velmora MF3100 Printer Driver");
  // Free space is limited through the fault hooks, and they are cleared right after the run so the
  // checks' own file access is not affected.
  WhFault_SetDiskFree(4);
  EXPECT_EQ(RunSetup(), 1);
  WhFault_ClearAll();
  EXPECT_EQ(ReadFile(driver), "old driver");
  EXPECT_EQ(FilesBeside(driver), std::vector<std::string>{});
  // The local folder is not even created.
  EXPECT_FALSE(Exists(kLocal));
  EXPECT_EQ(RegString(earlier, "DisplayName"), "Velmora MF3100 Printer Driver");
  EXPECT_FALSE(RegKeyExists(kProductKey));
  // No dialog runs, and the only box reports the lack of disk space.
  EXPECT_TRUE(DialogCalls().empty());
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("There is not enough free disk space"), std::string::npos) << boxes[0];
}

// Setup killed just before each of its file-changing calls in turn: the
// driver file it replaces is the old one or the new one, never a part, and
// a setup run after the killed one runs through and puts the new driver in.
TEST_F(InstallerTest, AKilledSetupLeavesWholeFilesAndTheNextRunInstalls) {
  const std::string driver = SystemDir() + "\\Drivers\\YORVEL.SYS";
  WriteFile(driver, "old driver");
  const std::string fresh = ReadFile("C:\\PACKAGE\\DATA\\YORVEL.SYS");
  // Every run starts from this machine.
  namespace fs = std::filesystem;
  // The whole simulated machine is copied to a sibling ".before" folder so every killed run starts
  // from the same state.
  const std::string root = RootDir(), saved = root + ".before";
  fs::copy(root, saved, fs::copy_options::recursive);
  // restore deletes the machine and copies the saved one back; it is called after the checks for
  // each kill.
  const auto restore = [&] {
    fs::remove_all(root);
    fs::copy(saved, root, fs::copy_options::recursive);
  };
  // KillAtEachFileChange runs setup killed at file-changing call n, then calls the second lambda
  // with n, and returns how many kill points it found.
  const int calls = KillAtEachFileChange(
      [&] { return RunSetup(); },
      [&](int n) {
        const std::string now = ReadFile(driver);
        // After a kill the driver is whole: either the old text or exactly the package's file.
        EXPECT_TRUE(now == "old driver" || now == fresh) << "killed at call " << n;
        // A fresh setup in a child process must then finish with exit code 0 and put the package's
        // driver in place.
        EXPECT_EQ(RunInChildProcess([&] { return RunSetup(); }), 0) << "after a kill at call " << n;
        EXPECT_EQ(ReadFile(driver), fresh) << "after a kill at call " << n;
        // What the killed run left beside it is gone.
        EXPECT_EQ(FilesBeside(driver), std::vector<std::string>{}) << "after a kill at call " << n;
        restore();
      });
  // More than two kill points must have been tried, so the test cannot pass without killing
  // anything.
  EXPECT_GT(calls, 2);
  fs::remove_all(saved);
}

}  // namespace
