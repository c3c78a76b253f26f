// Checks every command-line program makes the same way before it starts its
// work, each answering a reason a user can act on.
#pragma once

#include <string>

namespace cli {

// (wh_cli) Selects the machine root: `given` (from --root), else WINHOST_ROOT. Fails
// with the reason when neither names one, the folder is missing, or it is no
// machine root (a folder laid out by mkroot holds machine.ini).
bool UseRoot(const std::string& given, std::string* error);

// An existing regular file that can be read ("no such file", "is a folder").
bool CheckInputFile(const std::string& path, std::string* error);

// A file the program may create or replace: not a folder, in a folder that
// exists and can be written, and writable itself when it exists. Creates
// nothing, so a run that fails later leaves no file behind.
bool CheckOutputFile(const std::string& path, std::string* error);

}  // namespace cli
