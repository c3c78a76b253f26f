// UIHandleBlock: everything the scan window creates, in one process-wide
// record. Every handle is null until the window is built.
#pragma once

#include "winhost/win32.h"

struct ControlEntry {
  HWND wnd;
  RECT rect;  // in the parent's client coordinates
};

struct QuickEditEntry {
  HWND slider;
  HWND edit;
  RECT sliderRect;
};

struct UIHandleBlock {
  HFONT uiFont;
  HFONT smallFont;
  HFONT boldFont;
  HPEN lightPen;
  HPEN greyPen;
  HMENU shortcutMenu;
  HWND helpWnd;
  HWND hiddenOwner;
  HWND mainWnd;
  HWND preview;
  HWND previewContainer;
  HWND xRuler;
  HWND yRuler;
  HWND magnifier;
  ControlEntry menuButtons[14];  // 0-2 menu buttons, 3-13 popup buttons
  ControlEntry buttons[100];
  ControlEntry pageButtons[4];
  ControlEntry toggles[5];
  ControlEntry checkBoxes[3];
  ControlEntry tools[9];
  QuickEditEntry quickEdits[3];  // 0 highlight or threshold, 1 shadow, 2 gamma
  ControlEntry texts[44];
};

extern UIHandleBlock g_uiHandles;
// Set by the preview while the new-frame tool is creating a job.
extern int g_pvwCreatingJob;
