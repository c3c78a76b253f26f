/*
 * Records each action a control reports as "type,kind" on g_controlActions, and always answers 1.
 */
#include "action_recorder.h"

#include <stdio.h>

#include "winhost/win32.h"

std::vector<std::string> g_controlActions;

int UI_DoAction(int type, int kind, HWND) {
  char text[32];
  snprintf(text, sizeof text, "%d,%d", type, kind);
  g_controlActions.push_back(text);
  return 1;
}
