// The tabbed-dialog control: one modal dialog whose pages are dialog
// templates of their own, chosen from a strip of tabs. A TABBEDDIALOG
// resource with the dialog template's id lists the pages and the tab layout.
#pragma once

#include "winhost/win32.h"

// Receives every message of a tabbed dialog with the template id of the page
// concerned; what it does not handle goes on to Tab_DefPageProc.
typedef LRESULT(CALLBACK* TabbedDialogCallback)(HWND dialog, UINT pageId, UINT message, WPARAM wParam, LPARAM lParam);

struct TabbedDialogParams {
  DWORD size;           // kTabbedDialogParamsSize
  HINSTANCE instance;   // holds the dialog template, the TABBEDDIALOG resource and the page templates
  LPCSTR resourceName;  // names the dialog template and the TABBEDDIALOG resource
  HWND owner;
  INT initialPage;  // negative: the page kept in the INI file, or the resource's default page
  TabbedDialogCallback callback;
  DWORD userData;  // the lParam of every page's WM_INITDIALOG
};
// The size callers put into the block: the record's size in its 32-bit layout,
// whatever the width of the pointers in it here.
enum { kTabbedDialogParamsSize = 28 };

// Adds the control's atoms and registers its focus-window class; 1, or 0
// after an error message.
int Tab_Register(HINSTANCE instance, int a, int b);
void Tab_Unregister(void);
// Opens the tabbed dialog modally: the dialog's result; 0 when the block or
// the TABBEDDIALOG resource is unusable, -1 without a dialog template.
INT_PTR Tab_DialogBox(const TabbedDialogParams* params);
INT_PTR CALLBACK Tab_DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The default handling of a page's messages.
LRESULT Tab_DefPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// 1 while the control itself sends the callback the messages of a change of
// page; 0 otherwise and for a window that is no tabbed dialog.
int Tab_IsChangingPage(HWND dialog);
// Sets the flags of the page with this template id (not the page shown): 1
// when it was found and changed, else 0.
int Tab_EnablePage(HWND dialog, UINT pageId, UINT flags);
void Tab_EndDialog(HWND dialog, INT_PTR result);
LRESULT CALLBACK Tab_FocusWndProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
