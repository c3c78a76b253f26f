// What the parts of the tabbed-dialog control share.
#pragma once

#include <stdint.h>

#include "tabdialog.h"
#include "text_ids.h"

enum { kTabSlots = 64 };  // the per-page tables
enum : UINT {
  kTabFrameId = 405,                    // the control whose rectangle the tabs and the page area are laid out in
  kTabLeaveQuery = WM_QUERYENDSESSION,  // asks the callback whether the current page may be left
  kTabOkId = kTxtDlgButtonOK,
  kTabCancelId = kTxtDlgButtonCancel,
};
enum : UINT {
  kTabTextIniKey = 10300,
  kTabTextCaption = 10301,
  kTabTextFocusClass = 10302,
  kTabTextNoAtom = 10303,
  kTabTextNoClass = 10304,
  kTabTextNotFound = 10305,
  kTabTextNotLoaded = 10306,
  kTabTextNotLocked = 10307,
  kTabTextNoControl = 10308,
};
enum : uint16_t { kTabLayoutAbove = 1 };

// The TABBEDDIALOG resource as read and checked: the texts point into it.
struct TabResource {
  uint16_t pageCount, defaultPage, rows, tabsPerRow, layoutFlags;
  const char* iniFile;
  const char* iniSection;
  struct Page {
    const char* name;
    uint16_t flags, templateId, bitmapId;
  } pages[kTabSlots];
};
// Reads the resource; false when it ends early, leaves a text unterminated,
// has no slot, more than kTabSlots slots or more pages than slots.
bool Tab_ReadResource(const uint8_t* data, size_t size, TabResource* out);

// What Tab_DialogBox hands to the dialog's WM_INITDIALOG.
struct TabInitRecord {
  HINSTANCE instance;
  HWND owner;
  int initialPage;
  TabbedDialogCallback callback;
  DWORD userData;
  const TabResource* resource;
};

struct TabbedDialogState {
  HWND dialog;
  HINSTANCE instance;
  int redraw;  // mirrors the WM_SETREDRAW the control last sent
  DWORD userData;
  uint16_t layoutFlags;
  int pageCount, capacity, rows, tabsPerRow;
  TabbedDialogCallback callback;
  int currentPage;  // -1 while none is shown
  HWND focusWnd;    // takes the keyboard for the tab strip
  int changingPage;
  int tabWidth, tabHeight;
  int rowOffsetX, rowOffsetY;
  RECT pageArea;
  POINT tabOrigin;
  char* iniFile;
  char* iniSection;
  char* pageNames[kTabSlots];
  uint16_t pageFlags[kTabSlots];
  uint16_t pageTemplates[kTabSlots];
  uint16_t pageBitmaps[kTabSlots];
};

extern ATOM g_tabDialogAtom;
extern ATOM g_tabControlAtom;

TabbedDialogState* Tab_StateOf(HWND dialog);
bool Tab_IsMarked(HWND window);
// Text `id` of the instance's string table; empty when it has none.
int Tab_LoadText(HINSTANCE instance, UINT id, char* buffer, int size);
// A message box of the control: no owner, its own caption, task-modal.
void Tab_ShowMessage(HINSTANCE instance, const char* text, UINT flags);

void Tab_OnCommand(TabbedDialogState* s, UINT id, HWND control, UINT code);
int Tab_SelectPage(TabbedDialogState* s, int index);
// The slot an index names, wrapped once around the slots; -1 when it is
// still outside them.
int Tab_WrapIndex(const TabbedDialogState* s, int index);
// Sends the dialog WM_SETREDRAW and keeps the redraw flag with it.
void Tab_SetRedraw(TabbedDialogState* s, int on);
// Builds the current page's controls from its template; false when it fails.
bool Tab_CreatePageControls(TabbedDialogState* s);
HWND Tab_CreateFocusWindow(HWND dialog);

// Layout (tab_layout.cpp).
void Tab_Layout(TabbedDialogState* s);
bool Tab_Above(const TabbedDialogState* s);
// The index a tab slot in row `row` (0: the front row) and column `column` shows.
int Tab_SlotIndex(const TabbedDialogState* s, int row, int column);
RECT Tab_SlotRect(const TabbedDialogState* s, int row, int column);
// The current tab's rectangle: its slot, wider and taller away from the page.
RECT Tab_CurrentTabRect(const TabbedDialogState* s);
void Tab_HitTest(TabbedDialogState* s, POINT at);
LRESULT Tab_FindMnemonic(TabbedDialogState* s, char pressed);
void Tab_OnArrowKey(TabbedDialogState* s, UINT key);

void Tab_Paint(TabbedDialogState* s);
