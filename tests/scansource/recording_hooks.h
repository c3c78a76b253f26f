// Recording stand-ins for the scan window's hooks and window effects: each
// call is written to a list the test reads.
#pragma once

#include <string>
#include <vector>

extern std::vector<std::string> g_hookCalls;
// What the scan window's dialog handling answers for an offered message.
extern int g_takeDialogMessage;
// The action dispatcher's stand-in keeps every action a control reported,
// as "type,kind", and answers 1.
extern std::vector<std::string> g_controlActions;
