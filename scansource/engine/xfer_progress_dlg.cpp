// The window layer of the progress dialog. The window system of this build
// offers no dialogs yet, so no window is made: the scan's progress and its
// cancel flag are kept by Xfer_Progress all the same.
#include "xfer_progress.h"

HWND Xfer_CreateProgressDialog(void) { return nullptr; }

void Xfer_DestroyProgressDialog(HWND dialog) { DestroyWindow(dialog); }

void Xfer_RepaintProgressBar(HWND) {}

INT_PTR Xfer_ProgressWindowMessage(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
