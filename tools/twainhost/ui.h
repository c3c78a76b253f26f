// twainhost scan --ui: the source enabled with its user interface, its
// messages pumped through DS_Entry as a Windows application does, and an
// optional script of user actions run whenever the interface waits.
#pragma once

#include <string>
#include <vector>

#include "host.h"

struct UiAction {
  enum Kind { kClick, kTab, kMenu, kType, kKey, kWait, kClose } kind;
  unsigned number = 0;     // control or menu id, tab index, key, milliseconds
  unsigned modifiers = 0;  // WH_MOD_* for a key
  std::string text;        // typed text, a control's name or a tab's caption (then `number` is unused)
  int line = 0;            // in the script file
};

// Reads a script: one action a line, '#' starts a comment; the form is
// described in `twainhost --help` and tools/twainhost/README.md.
//   click ID|NAME | tab CAPTION|INDEX | menu ID | type TEXT | key [Ctrl+][Alt+][Shift+]NAME | wait MS | close
// A failure names FILE:LINE.
bool LoadUiScript(const std::string& path, std::vector<UiAction>* actions, std::string* error);

// Enables the source with ShowUI = TRUE and pumps messages until it signals
// MSG_XFERREADY (true) or MSG_CLOSEDSREQ, or the script has run out and the
// interface has waited ten seconds more (false, with the reason).
bool RunUserInterface(TwainHost& host, TW_USERINTERFACE* ui, const std::vector<UiAction>& script, std::string* error);
