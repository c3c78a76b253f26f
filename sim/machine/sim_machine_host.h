// C++ side of sim_machine.cpp for the stand-ins built around the machine.
#pragma once

#include "core/options.h"

namespace simmachine {
// The options of the current root's sim.ini, as the machine reads them.
Options CurrentOptions();
}  // namespace simmachine
