// Device messages from the message file and the status-word boxes.
#include <stdio.h>
#include <string.h>

#include "dev_command.h"
#include "window_hooks.h"

// The boxes belong to the window that has the focus, so that they come up in
// front of the application or the scan window rather than behind them.
static HWND FocusWindow(void) { return UIFx_FocusWindow(); }

int Dev_ShowMessage(int n) {
  char file[MAX_PATH];
  UINT len = GetWindowsDirectoryA(file, sizeof file);
  if (len == 0 || len >= sizeof file - 16) file[0] = 0;
  lstrcatA(file, "\\KvqxMSG.loc");
  char key[16];
  snprintf(key, sizeof key, "MSG%d", n);
  char title[64], text[256];
  GetPrivateProfileStringA("ZENTRO MSG", "MSGTitle", "UNKNOWN", title, sizeof title, file);
  GetPrivateProfileStringA("ZENTRO MSG", key, "UNKNOWN", text, sizeof text, file);
  return MessageBoxA(FocusWindow(), text, title, MB_SYSTEMMODAL | MB_ICONWARNING);
}

int Dev_ShowStatus(uint32_t, int flag, DevStatus* status) {
  if (!flag || !status) return 1;
  const char* text = nullptr;
  switch (status->status) {
    case QX_STATUS_BUSY:
      text = "Scanner is busy receiving or printing data.\nWhen the current job is completed, try again.";
      break;
    case QX_STATUS_PAPER_JAM: text = "Paper Jam !!"; break;
    case QX_STATUS_COVER_OPEN: text = "Cover Open !!"; break;
    case QX_STATUS_DEVICE_MESSAGE: Dev_ShowMessage(50); return 1;
    default: return 1;
  }
  MessageBoxA(FocusWindow(), text, "Velmora TWAIN for Scan", MB_OK | MB_ICONINFORMATION);
  return 1;
}
