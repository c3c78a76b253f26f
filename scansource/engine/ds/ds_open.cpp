// Opening and closing the source behind MSG_OPENDS and MSG_CLOSEDS, and
// enabling and disabling it (DAT_USERINTERFACE).
//
// The open takes the port lock, loads the localisation file, binds the
// scanner command library, opens, reserves and describes the scanner and
// loads the working settings; each failing step undoes the ones before it.
#include <stdio.h>
#include <string.h>

#include <string>

#include "dev_command.h"
#include "ds/ds_state.h"
#include "joblist.h"
#include "cap/cap_table.h"
#include "cfg_settings.h"
#include "loc_table.h"
#include "engine_helpers.h"
#include "pvw_coords.h"
#include "text_ids.h"
#include "tone_sets.h"
#include "window_hooks.h"
#include "uivalue.h"
#include "util/util_path.h"
#include "util_timers.h"
#include "value_ids.h"
#include "xfer.h"
#include "xfer_run.h"
#include "dev/dev_scanner.h"
#include "xfer/xfer_state.h"
#include "loc/loc_state.h"
#include "util/util_timer_state.h"
#include "cfg/uivalue_state.h"
#include "window_seam.h"

int g_uiShown;
int g_disabledOnce;

HWND DS_MainWindow(void) {
  HWND wnd = nullptr;
  UIValue_Get(kValMainWnd, &wnd);
  return wnd;
}

// A path in the Windows directory.
static void WindowsPath(const char* name, char* out, size_t size) {
  char dir[MAX_PATH] = "";
  GetWindowsDirectoryA(dir, sizeof dir);
  const size_t n = strlen(dir);
  std::string path = std::string(dir) + (n && dir[n - 1] == '\\' ? "" : "\\") + name;
  // A path that does not fit is left empty, so that no file is found.
  if (path.size() >= size) path.clear();
  memcpy(out, path.c_str(), path.size() + 1);
}

// A message text with the one path it names put in place of its first "%s".
// The text comes from a file, so no other directive in it is interpreted.
static void FormatWithPath(const char* format, const char* path, char* out, size_t size) {
  const char* at = strstr(format, "%s");
  if (!at) {
    snprintf(out, size, "%s", format);
    return;
  }
  snprintf(out, size, "%.*s%s%s", static_cast<int>(at - format), format, path, at + 2);
}

static void FileBox(const char* format, const char* path) {
  char text[600];
  FormatWithPath(format, path, text, sizeof text);
  MessageBeep(0xFFFFFFFF);
  MessageBoxA(UIFx_FocusWindow(), text, "Error", MB_OK);
}

static void LibraryBox(int formatId, const char* path) {
  char format[256], caption[129], text[600];
  Loc_GetString(formatId, format, sizeof format);
  Loc_GetString(kTxtMsgError, caption, sizeof caption);
  FormatWithPath(format, path, text, sizeof text);
  MessageBeep(0xFFFFFFFF);
  MessageBoxA(UIFx_FocusWindow(), text, caption, MB_OK);
}

// Step 7: open, reserve, wait until ready and read the descriptor.
static bool OpenDevice(void) {
  const uint32_t port = static_cast<uint32_t>(Dev_GetPortAddress());
  uint32_t handle = 0;
  int result = -1;
  const DWORD start = GetTickCount();
  do {
    g_scanner.devStatus.length = sizeof(DevStatus);
    result = g_scanner.cmdEntries.open(&handle, port, &g_scanner.devStatus);
  } while (result != 0 && GetTickCount() - start < 2000);
  const bool opened = result == 0;
  bool reserved = false;
  if (result == 0) {
    result =
        g_scanner.cmdEntries.command(handle, QX_CMD_RESERVE, nullptr, &g_scanner.reserveToken, &g_scanner.devStatus);
    reserved = result == 0;
  }
  if (result == 0) result = Dev_SendWaitCommand(handle, QX_WAIT_PLAIN, &g_scanner.devStatus);
  if (result == 0) {
    Dev_InitBlocks();
    result =
        g_scanner.cmdEntries.command(handle, QX_CMD_DESCRIPTOR, nullptr, &g_scanner.deviceInfo, &g_scanner.devStatus);
  }
  if (result == 0) {
    const int32_t value = static_cast<int32_t>(handle);
    UIValue_Set(kValDeviceHandle, &value);
    return true;
  }
  if (reserved)
    g_scanner.cmdEntries.command(handle, QX_CMD_RELEASE, &g_scanner.reserveToken, nullptr, &g_scanner.devStatus);
  if (opened) g_scanner.cmdEntries.close(handle, &g_scanner.devStatus);
  Dev_FreeCommandDll();
  return false;
}

static void CloseDevice(void) {
  if (!g_scanner.cmdEntries.command) return;
  int32_t handle = 0;
  UIValue_Get(kValDeviceHandle, &handle);
  g_scanner.devStatus.length = sizeof(DevStatus);
  g_scanner.cmdEntries.command(static_cast<uint32_t>(handle), QX_CMD_RELEASE, &g_scanner.reserveToken, nullptr,
                               &g_scanner.devStatus);
  g_scanner.cmdEntries.close(static_cast<uint32_t>(handle), &g_scanner.devStatus);
}

TW_UINT16 DS_OpenSource(void) {
  if (!Dev_AcquirePort(2)) {
    Dev_ShowMessage(8);
    return TWRC_FAILURE;
  }
  char locPath[MAX_PATH];
  WindowsPath("Zentro.loc", locPath, sizeof locPath);
  if (!Path_FileExists(locPath)) {
    FileBox("Can not found the localization file %s.\nPlease reinstall Velmora TWAIN for Scan.", locPath);
    Dev_ReleasePort(2);
    return TWRC_FAILURE;
  }
  if (!Loc_LoadFile(locPath, g_locKeyIds)) {
    FileBox("The localization file %s is invalid.\nPlease reinstall Velmora TWAIN for Scan.", locPath);
    Loc_Free();
    Dev_ReleasePort(2);
    return TWRC_FAILURE;
  }
  char libraryPath[MAX_PATH];
  Dev_GetCommandDllPath(libraryPath, sizeof libraryPath, g_networkMode);
  if (!Path_FileExists(libraryPath)) {
    LibraryBox(kTxtMsgQxNotFound, libraryPath);
    Loc_Free();
    Dev_ReleasePort(2);
    return TWRC_FAILURE;
  }
  if (!Dev_LoadCommandDll(libraryPath, g_networkMode)) {
    LibraryBox(kTxtMsgLoadFileError, libraryPath);
    Dev_FreeCommandDll();
    Loc_Free();
    Dev_ReleasePort(2);
    return TWRC_FAILURE;
  }
  Dev_SetDefaultInfo(&g_scanner.deviceInfo);
  // Opening the device can take seconds while it answers busy.
  HCURSOR before = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  const bool opened = OpenDevice();
  SetCursor(before);
  if (!opened) {
    Loc_Free();
    Dev_ReleasePort(2);
    return TWRC_FAILURE;
  }
  g_modelType = Dev_GetModelType(g_scanner.deviceInquiry.product);
  Pvw_BuildCubeIndexTables();
  Cfg_InitSettings(&g_scanner.deviceInfo, &g_settings, &g_prefs);
  // The table is built from the loaded working settings, so that every
  // capability reads what a scan without any set will use.
  Cfg_LoadFile("kvds32.ini", 0, &g_settings);
  Cfg_LoadPreferences();
  Cap_BuildAll(&g_scanner.deviceInfo, g_settings.currentJob);
  if (!Img_AllocToneTables()) {
    CloseDevice();
    Dev_FreeCommandDll();
    Job_FreeAll(1);
    Loc_Free();
    Dev_ReleasePort(2);
    return TWRC_FAILURE;
  }
  if (g_settings.currentJob) g_settings.currentJob->toFile = 0;
  // A new connection starts with no transfer under way.
  g_xferState = XferState{};
  g_xferState.phase = kXferPhaseEnded;
  g_scanEnded = 0;
  return TWRC_SUCCESS;
}

// What the source itself holds in the window system outside the scan
// window: a transfer under way ends as an abandoned one (its device scan
// ended, its progress dialog destroyed), and the source's timers stop. The
// library may be unloaded right after the close, and nothing may be left
// that points into it.
static void EndWhatTheSourceHolds(void) {
  if (g_xferState.phase == kXferPhaseReading) {
    g_xferState.phase = kXferPhaseEnded;
    Xfer_ReadStrip(nullptr);
  }
  g_xferState.phase = kXferPhaseEnded;
  Xfer_Progress(206);
  Xfer_SetWatchdog(0);
  UI_SetTimer(0);
}

// Everything the window's construction made goes, whether or not the main
// window exists.
static void TakeDownWindows(void) {
  UI_Destroy();
  const int windows[] = {kValHiddenOwner, kValPreviewContainer, kValHelpWnd};
  for (int id : windows) {
    HWND wnd = nullptr;
    UIValue_Get(id, &wnd);
    if (wnd && IsWindow(wnd)) DestroyWindow(wnd);
  }
  g_uiHandles.hiddenOwner = g_uiHandles.previewContainer = g_uiHandles.helpWnd = nullptr;
  UI_UnregisterClasses(g_resInstance);
  HWND none = nullptr;
  UIValue_Set(kValMainWnd, &none);
}

void DS_DestroyWindows(void) {
  HWND mainWnd = DS_MainWindow();
  if (mainWnd) {
    char helpFile[128] = "";
    GetPrivateProfileStringA("ZENTRO_TWAIN", "Help File", "zentro.hlp", helpFile, sizeof helpFile, "kvds32.ini");
    WinHelpA(mainWnd, helpFile, HELP_QUIT, 0);
    TakeDownWindows();
  }
}

TW_UINT16 DS_CloseSource(void) {
  EndWhatTheSourceHolds();
  // A run still in progress ends with its window: the window's busy state
  // and the current job are what the next open finds.
  Xfer_EndRun();
  Dev_ReleasePort(2);
  UIFx_PumpMessages();
  DS_DestroyWindows();
  CloseDevice();
  Dev_FreeCommandDll();
  Xfer_CloseRunFiles();
  Job_FreeAll(1);
  Img_FreeToneTables();
  Loc_Free();
  return TWRC_SUCCESS;
}

int Dev_GetModelType(const char*) { return 2; }

TW_UINT16 DS_EnableSource(int showUI) {
  // An enable while a transfer runs ends that transfer before the job changes.
  Xfer_EndDeviceScan();
  Cap_ApplyAll(g_settings.currentJob);
  g_xfersLeft = showUI ? 0 : Cap_XferCount();
  g_uiShown = 0;
  if (!showUI) {
    // Without the scan window the application's transfer is a scan of the
    // current job, not a prescan.
    g_scanner.runKind = kRunSingleJobs;
    Xfer_ProgressNewRun();
    return TWRC_SUCCESS;
  }
  HWND mainWnd = DS_MainWindow();
  if (mainWnd) {
    ShowWindow(mainWnd, SW_SHOW);
    g_uiShown = 1;
    return TWRC_SUCCESS;
  }
  // A failed registration still lets the window be built from what exists.
  UI_RegisterClasses(g_resInstance);
  if (!UI_CreateWindows(g_resInstance, &g_uiHandles)) {
    // A window that lacks a part is not shown as if whole: the enable fails
    // and the next one builds the window afresh.
    TakeDownWindows();
    if (g_aboutWnd && IsWindow(g_aboutWnd)) DestroyWindow(g_aboutWnd);
    return TWRC_FAILURE;
  }
  Tab_Register(g_resInstance, 0, 0);
  g_uiTimerProc = UI_TimerProc;
  UI_RefreshControls();
  Job_FitFrameToSource(0);
  int unit = 0;
  if (UIValue_Get(kValUnit, &unit) == 0) UIValue_Set(kValUnit, &unit);
  if (g_aboutWnd) SendMessageA(g_aboutWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  g_uiShown = 1;
  return TWRC_SUCCESS;
}

TW_UINT16 DS_HideUI(int showUI) {
  HWND mainWnd = DS_MainWindow();
  if (!showUI && mainWnd) ShowWindow(mainWnd, SW_HIDE);
  return TWRC_SUCCESS;
}

static TW_UINT16 Fail(TW_UINT16 cc) {
  g_session.conditionCode = cc;
  return TWRC_FAILURE;
}

TW_UINT16 DS_OpUserInterface(DsOperation* op) {
  pTW_USERINTERFACE ui = static_cast<pTW_USERINTERFACE>(op->data);
  switch (op->msg) {
    case MSG_ENABLEDS: {
      // Neither the enable nor the disable looks at the state: in state 3,
      // with no device bound, the transfers that follow fail on their own.
      if (!ui) return Fail(TWCC_BADVALUE);
      // A client of the Linux source manager passes the source none of its
      // window's messages (it has no DAT_EVENT loop; it waits for the
      // notices through its callback): the window gets a thread and a
      // message loop of the source's own, which serves this enable too.
      // Under a host's TWAIN_32.dll the application's loop offers every
      // message through DAT_EVENT, as on Windows.
      if (ui->ShowUI && !DS_OnOwnLoop() && DS_NoticesGoToLinuxManager()) {
        // Only a person can end that wait: with no desktop to show the
        // window on, the enable fails instead of waiting for nobody.
        if (WhDisplay_IsMissing()) {
          fprintf(stderr,
                  "Zentro32: the scanning window needs a desktop and there is none (DISPLAY); "
                  "enable the source without its window, or run on a desktop\n");
          return Fail(TWCC_OPERATIONERROR);
        }
        return DS_StartOwnLoop(op);
      }
      if (DS_EnableSource(ui->ShowUI) != TWRC_SUCCESS) return Fail(TWCC_OPERATIONERROR);
      if (!ui->ShowUI) {
        g_session.dsState = kDsXferReady;
        DS_SendXferReady();
      } else {
        g_session.dsState = kDsEnabled;
      }
      return TWRC_SUCCESS;
    }
    case MSG_DISABLEDS:
      Xfer_EndDeviceScan();  // a transfer broken off ends as at MSG_ENDXFER
      Xfer_EndRun();
      DS_HideUI(ui ? ui->ShowUI : 0);
      g_disabledOnce = 1;
      g_session.dsState = kDsOpen;
      return TWRC_SUCCESS;
    default:
      // MSG_ENABLEDSUIONLY and others: refused without a condition code of
      // their own, so DAT_STATUS still reports what an earlier control
      // request left (or none).
      return TWRC_FAILURE;
  }
}
