// The controls' tests put this recorder in the place of the action
// dispatcher: it keeps every action a control reported, as "type,kind".
#pragma once

#include <string>
#include <vector>

extern std::vector<std::string> g_controlActions;
