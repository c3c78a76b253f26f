// twainhost scan --ui: the source enabled with its user interface, its
// messages pumped through DS_Entry as a Windows application does, and an
// optional script of user actions run whenever the interface waits.
#pragma once

#include <string>
#include <vector>

#include "host.h"

struct UiAction {
  enum Kind { kClick, kMenu, kType, kKey, kWait, kClose } kind;
  unsigned number = 0;     // control or menu id, key, milliseconds
  unsigned modifiers = 0;  // WH_MOD_* for a key
  std::string text;        // typed text
  int line = 0;            // in the script file
};

// Reads a script: one action a line, '#' starts a comment.
//   click ID | menu ID | type TEXT | key [Ctrl+][Alt+][Shift+]NAME | wait MS | close
// NAME is a letter, a digit, F1-F12, Enter, Esc, Tab, Space, Back, Delete,
// Left, Right, Up or Down. A failure names FILE:LINE.
bool LoadUiScript(const std::string& path, std::vector<UiAction>* actions, std::string* error);

// Enables the source with ShowUI = TRUE and pumps messages until it signals
// MSG_XFERREADY (true) or MSG_CLOSEDSREQ, or the script has run out and the
// interface has waited ten seconds more (false, with the reason).
bool RunUserInterface(TwainHost& host, TW_USERINTERFACE* ui, const std::vector<UiAction>& script, std::string* error);
