// The progress of a scan as the strip reader reports it, and the window layer
// of the progress dialog that shows it.
#pragma once

#include "winhost/win32.h"

struct ProgressState {
  int open;           // between codes 200 and 206
  int cancelled;      // Abort or a key pressed since code 200
  int abortDisabled;  // code 205 greyed out Abort
  int percent;        // 0 while a text is shown
  char text[64];
  int updates;  // percentages and texts taken, for tests
};

const ProgressState& Xfer_ProgressState(void);

// The dialog window, or null where no dialog can be made.
HWND Xfer_CreateProgressDialog(void);
void Xfer_DestroyProgressDialog(HWND dialog);
void Xfer_RepaintProgressBar(HWND dialog);
// Where the bar is painted, in the dialog's client coordinates.
const RECT& Xfer_ProgressBarRect(void);
// The dialog's messages other than progress, Abort and keys.
INT_PTR Xfer_ProgressWindowMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
