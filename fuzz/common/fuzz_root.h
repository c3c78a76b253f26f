// One machine root per fuzzing process: made in a temporary folder on first
// use, with the virtual clock, no faults and no scripted message boxes, and
// removed when the process ends. Harnesses write each input into it as a
// file and hand that file to the reader under test.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

// Makes the root (once) and makes it the current one. Aborts when it cannot.
void FuzzRoot_Enter(const char* osCode = "xp");

// Writes the bytes to a file under the root by Windows path, creating the
// folders on the way. Aborts when it cannot.
void FuzzRoot_WriteFile(const char* winPath, const uint8_t* data, size_t size);

// The Linux path of a Windows path under the root.
std::string FuzzRoot_MapPath(const char* winPath);

// Copies a file of the machine (a source file the build names) into the
// root by Windows path. Aborts when it cannot.
void FuzzRoot_InstallFile(const char* linuxPath, const char* winPath);

// Copies a module the build made into the root by Windows path. The build's
// output folder is WH_BUILD_OUT (as CTest sets it), else out/ beside the
// folder of this program (build/fuzz/.. in a build tree). Aborts when the
// module is not there.
void FuzzRoot_InstallBuilt(const char* file, const char* winPath);
