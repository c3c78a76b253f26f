/*
 * Records each call the scan window makes to its hooks and window effects as formatted text on
 * g_hookCalls, in call order, so a test can compare the sequence it expects. Control actions go
 * instead to g_controlActions as "type,kind". Most entries give a fixed answer.
 * UIFx_TakeDialogMessage returns whatever the test put in g_takeDialogMessage, UIFx_VisibleBed
 * always fills in the rectangle 1,2,3,4, and UIFx_FocusWindow reports the real focus.
 */
#include "recording_hooks.h"

#include <stdarg.h>
#include <stdio.h>

#include "ui_actions.h"
#include "window_hooks.h"

std::vector<std::string> g_hookCalls;
std::vector<std::string> g_controlActions;
int g_takeDialogMessage;

static void Record(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text is formatted into a 256-byte buffer, so vsnprintf cuts a longer entry to 255 characters
// rather than overrunning it; the format attribute lets the compiler check each caller's
// arguments.
static void Record(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  g_hookCalls.push_back(text);
}

int JobList_Refresh(int what) {
  Record("JobList_Refresh(%d)", what);
  return 0;
}
void UI_RefreshControls(void) { Record("UI_RefreshControls"); }
void UI_UpdateFrameSizeText(void) { Record("UI_UpdateFrameSizeText"); }
void Pvw_Invalidate(int rebuild, int erase) { Record("Pvw_Invalidate(%d,%d)", rebuild, erase); }
int UI_DoAction(int type, int kind, HWND) {
  char text[32];
  snprintf(text, sizeof text, "%d,%d", type, kind);
  g_controlActions.push_back(text);
  return 1;
}
int UI_OnCommand(int id) {
  Record("UI_OnCommand(%d)", id);
  return 1;
}

void UIFx_MoveMenuCheck(int menuButton, int oldId, int newId) {
  Record("MoveMenuCheck(%d,%d,%d)", menuButton, oldId, newId);
}
void UIFx_ZoomChanged(int zoom) { Record("ZoomChanged(%d)", zoom); }
void UIFx_JobCountChanged(int count) { Record("JobCountChanged(%d)", count); }
void UIFx_RulersShown(int shown) { Record("RulersShown(%d)", shown); }
void UIFx_SendToRulers(UINT msg, WPARAM wParam, LPARAM lParam) {
  // WPARAM and LPARAM are cast to unsigned long and long so that they match %lu and %ld whatever
  // width the platform gives them.
  Record("SendToRulers(%u,%lu,%ld)", msg, static_cast<unsigned long>(wParam), static_cast<long>(lParam));
}
void UIFx_QuickEditShow(int index, const char* text) { Record("QuickEditShow(%d,%s)", index, text); }
void UIFx_VisibleBed(RECT* out) { *out = RECT{1, 2, 3, 4}; }
HWND UIFx_FocusWindow(void) { return GetFocus(); }
int UIFx_TakeDialogMessage(HWND mainWnd, HACCEL accel, void* msg) {
  Record("TakeDialogMessage");
  return g_takeDialogMessage;
}
void UIFx_PumpMessages(void) { Record("PumpMessages"); }
