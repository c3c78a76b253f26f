// The machine root a program of the layer runs in, chosen before its work
// starts: the class library's program entry chooses it so, and any other
// program of the layer can choose it the same way.
#pragma once

#include <string>

// Selects the machine root: `given` (from --root), else WINHOST_ROOT. Fails
// with the reason when neither names one, the folder is missing, or it is no
// machine root (a folder laid out by mkroot holds machine.ini).
bool AfxUseRoot(const std::string& given, std::string* error);
