// Checks every command-line program makes the same way before it starts its
// work, each answering a reason a user can act on.
#pragma once

#include <string>

namespace cli {

// (wh_cli) Selects the machine root as the layer's programs do (AfxUseRoot,
// platform/afx): `given` (from --root), else WINHOST_ROOT, with the reason
// when there is none to use.
bool UseRoot(const std::string& given, std::string* error);

// The host file a path names under the layer's rule (WhRoot_IsWindowsPath):
// a Windows path (a drive, "C:\scan.bmp", or a backslash) mapped into the
// current machine root (see UseRoot), any other path as given. Fails
// with the reason when a Windows path cannot be mapped.
bool HostPath(const std::string& given, std::string* hostPath, std::string* error);

// The Windows path, in the current root, of a file that a program in the
// root writes itself (a data source's file transfer): a Windows path as it
// stands, a host path below the root as its Windows path. A host path
// outside the root is refused with what to give instead.
bool RootPath(const std::string& given, std::string* winPath, std::string* error);

// Text to show in a message: bytes below 32 (escape sequences among them),
// 127 and above shown as \xNN, so that a message never drives the terminal.
std::string Printable(const std::string& text);

// An existing regular file that can be read ("no such file", "is a folder").
bool CheckInputFile(const std::string& path, std::string* error);

// A file the program may create or replace: not a folder, in a folder that
// exists and can be written, and writable itself when it exists. Creates
// nothing, so a run that fails later leaves no file behind.
bool CheckOutputFile(const std::string& path, std::string* error);

}  // namespace cli
