// The installer's setup data: the input is SETUP.DAT of a package in
// C:\PACKAGE, and the same bytes stand for the package's language file and a
// component's KVOS.DAT, so one INI file reaches every key the installer reads
// before its dialogs. Every text field of the record must come out
// terminated; the language texts are filled with their arguments.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "installer_app.h"
#include "fuzz_root.h"
#include "winhost/host.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  fprintf(stderr, "setup data: %s\n", what);
  abort();
}

template <size_t N>
void Terminated(const char (&field)[N], const char* name) {
  if (memchr(field, 0, N) == nullptr) Fail(name);
}

void CheckRecord(const InstallInfo& info) {
  Terminated(info.pManufacture, "pManufacture not terminated");
  Terminated(info.pProductName, "pProductName not terminated");
  Terminated(info.pPrinterModelName, "pPrinterModelName not terminated");
  Terminated(info.pPrinterMdlValue, "pPrinterMdlValue not terminated");
  Terminated(info.pPrinterVidPidValue, "pPrinterVidPidValue not terminated");
  Terminated(info.pPnPKey, "pPnPKey not terminated");
  Terminated(info.pDefaultPort, "pDefaultPort not terminated");
  Terminated(info.pLanguage, "pLanguage not terminated");
  Terminated(info.pLanguageDirectory, "pLanguageDirectory not terminated");
  Terminated(info.pSetupDataFile, "pSetupDataFile not terminated");
  Terminated(info.pLanguageFile, "pLanguageFile not terminated");
  Terminated(info.pSystemLanguageFile, "pSystemLanguageFile not terminated");
  Terminated(info.pDataDirectory, "pDataDirectory not terminated");
  Terminated(info.pLocalDirectory, "pLocalDirectory not terminated");
  Terminated(info.pSourceDirectory, "pSourceDirectory not terminated");
  Terminated(info.pOSDirectory, "pOSDirectory not terminated");
  Terminated(info.pExeName, "pExeName not terminated");
  for (int s = 0; s < INSTALLINFO_COMPONENTS; ++s) {
    Terminated(info.pCompnet[s], "a component name not terminated");
    Terminated(info.pComponentInstallFile[s], "a component install file not terminated");
    Terminated(info.pSelectionComponent[s], "a selected component not terminated");
    Terminated(info.pComponentDirectory[s], "a component folder not terminated");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzRoot_Enter();
  static bool laidOut = false;
  if (!laidOut) {
    // The parts of the sample package a setup data file can name.
    const uint8_t nothing = 0;
    FuzzRoot_WriteFile("C:\\PACKAGE\\DRIVER\\WINXP\\KVPRN.INF", &nothing, 0);
    FuzzRoot_WriteFile("C:\\PACKAGE\\SCAN\\SCANSET.EXE", &nothing, 0);
    FuzzRoot_WriteFile("C:\\PACKAGE\\PANEL\\ENGLISH\\PANELSET.EXE", &nothing, 0);
    laidOut = true;
  }
  FuzzRoot_WriteFile("C:\\PACKAGE\\SETUP.DAT", data, size);
  FuzzRoot_WriteFile("C:\\PACKAGE\\DATA\\Lang_EN.Dat", data, size);
  FuzzRoot_WriteFile("C:\\PACKAGE\\SCAN\\KVOS.DAT", data, size);
  WhProcess_SetImagePath("C:\\PACKAGE\\SETUP.EXE");
  WhProcess_SetCommandLine("\"C:\\PACKAGE\\SETUP.EXE\"");
  WhProcess_SetCurrentDirectory("C:\\");

  CInstallerApp* app = new CInstallerApp;
  app->AfxInitForRun();
  app->MyGetOSVersion();
  app->MyReadSetupInfo();
  CheckRecord(app->m_InstallInfo);

  // The texts the runs show, each with the arguments it is given.
  const InstallInfo& info = app->m_InstallInfo;
  const char* keys[] = {"ERR_MSG1", "LOCAL_DISK_ERROR", "USB_HOST_CONTROL_ERROR"};
  for (const char* key : keys) {
    CString text = app->MyGetProfileString("ERROR_MSG", key, info.pLanguageFile);
    LPCSTR args[] = {"A", "B"};
    (void)FormatMessageText(text, 2, args);
  }
  for (int s = 0; s < INSTALLINFO_COMPONENTS; ++s) (void)app->MyCheckComponentOS(s);
  CheckRecord(app->m_InstallInfo);
  delete app;
  return 0;
}
