// The progress of a device scan: the single entry Xfer_Progress through
// which the strip reader drives it, the cancel flag that Abort or any key
// sets, and the modeless "STATUS_DIALOG" that shows a bar or a status text.
//
// The state lives here, apart from the window, so that a scan without a
// dialog (none can be created) still counts, reports and cancels the same.
#include <stdio.h>
#include <string.h>

#include "ds/ds_state.h"
#include "loc_table.h"
#include "text_ids.h"
#include "xfer.h"
#include "xfer_run.h"
#include "xfer/xfer_progress.h"

namespace {

enum { kBarControl = 10451, kAbortButton = kTxtDlgButtonAbort, kCursorTimer = 100 };

ProgressState g_progress;
HWND g_progressWnd;
int g_parkingCount;  // how often the scans of this run have reached their parking text

void SendToDialog(WPARAM kind, LPARAM value) {
  if (g_progressWnd) {
    SendMessageA(g_progressWnd, UIM_PROGRESS, kind, value);
  } else {
    Xfer_ProgressDlgProc(nullptr, UIM_PROGRESS, kind, value);
  }
}

void ShowText(int textId) {
  // A key the table lacks shows "String not found!", as every text does.
  char text[64];
  Loc_GetString(textId, text, sizeof text);
  SendToDialog(0, reinterpret_cast<LPARAM>(text));
}

}  // namespace

const ProgressState& Xfer_ProgressState(void) { return g_progress; }

void Xfer_ProgressNewRun(void) { g_parkingCount = 0; }

HWND Xfer_ProgressWindow(void) { return g_progressWnd; }

void Xfer_PumpMessages(void) {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // The dialog gives the focus to Abort; a key pressed in it belongs to
    // the dialog all the same, so any key cancels the scan.
    if (msg.message == WM_KEYDOWN && g_progressWnd && msg.hwnd && IsChild(g_progressWnd, msg.hwnd)) {
      msg.hwnd = g_progressWnd;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

int Xfer_Progress(int code) {
  if (code >= 0 && code <= 100) {
    SendToDialog(1, code);
    return g_progress.cancelled;
  }
  switch (code) {
    case 200:
      g_progress.cancelled = 0;
      g_progress.abortDisabled = 0;
      g_progress.open = 1;
      if (!g_progressWnd) g_progressWnd = Xfer_CreateProgressDialog();
      break;
    case 201:
      ShowText(kTxtMsgScanStatusParking);
      if (g_session.appClass == kAppClassPicturePublisher && ++g_parkingCount >= 2) Xfer_EndTransferUI();
      break;
    case 202: ShowText(kTxtMsgScanStatusProcessing); break;
    case 204: ShowText(kTxtMsgScanStatusCalibrating); break;
    case 205:
      g_progress.abortDisabled = 1;
      if (g_progressWnd) EnableWindow(GetDlgItem(g_progressWnd, kAbortButton), FALSE);
      ShowText(kTxtMsgStatusConnectScanner);
      break;
    case 206:
      g_progress.open = 0;
      if (g_progressWnd) Xfer_DestroyProgressDialog(g_progressWnd);
      g_progressWnd = nullptr;
      break;
    case 207: ShowText(kTxtMsgError); break;
    case 208: ShowText(kTxtMsgScanStatusWarmUp); break;
    case 209: Xfer_PumpMessages(); break;
    case 210: ShowText(kTxtMsgAutoDeskewing); break;
    default: return 0;
  }
  return g_progress.cancelled;
}

INT_PTR CALLBACK Xfer_ProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case UIM_PROGRESS:
      if (wParam == 1) {
        if (static_cast<int>(lParam) == g_progress.percent) return TRUE;
        g_progress.percent = static_cast<int>(lParam);
      } else {
        const char* text = reinterpret_cast<const char*>(lParam);
        snprintf(g_progress.text, sizeof g_progress.text, "%s", text ? text : "");
        g_progress.percent = 0;
      }
      g_progress.updates += 1;
      if (dialog) Xfer_RepaintProgressBar(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == kAbortButton) g_progress.cancelled = 1;
      return TRUE;
    case WM_KEYDOWN: g_progress.cancelled = 1; return TRUE;
    default: return dialog ? Xfer_ProgressWindowMessage(dialog, message, wParam, lParam) : FALSE;
  }
}
