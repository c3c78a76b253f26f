// Only the scan window's own code creates its windows; until it is built here
// every handle of the UIHandleBlock stays null and each effect below has
// nothing to act on.
#include "ui_effects.h"

void UIFx_MoveMenuCheck(int menuButton, int oldId, int newId) {}

void UIFx_ZoomChanged(int zoom) {}

void UIFx_JobCountChanged(int count) {}

void UIFx_RulersShown(int shown) {}

void UIFx_SendToRulers(UINT msg, WPARAM wParam, LPARAM lParam) {}

void UIFx_QuickEditShow(int index, const char* text) {}

void UIFx_VisibleBed(RECT* out) { *out = RECT{0, 0, 0, 0}; }

HWND UIFx_FocusWindow(void) { return nullptr; }

int UIFx_TakeDialogMessage(HWND mainWnd, HACCEL accel, void* msg) { return 0; }

void UIFx_PumpMessages(void) {}
