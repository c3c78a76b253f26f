// Shared by the six stand-in libraries.
#pragma once

#include <string>

#include "installer_sim.h"
#include "installer/installer_entries.h"
#include "winhost/win32.h"

namespace installersim {
// The scripted answer of the entry, or its default.
inline int Answer(const char* entry, int fallback) {
  int answer;
  return PopAnswer(entry, &answer) ? answer : fallback;
}

// A dialog entry's call: its scripted answer (or the default), logged with
// its arguments and the record it was given.
inline int AnswerCall(const char* library, const char* entry, int fallback, const InstallInfo& info,
                      const std::string& args = "") {
  int answer = Answer(entry, fallback);
  LogCall(library, entry, args, answer, info);
  return answer;
}

// select.<entry>: the component selection a by-address entry makes.
void ApplySelection(const char* entry, InstallInfo* info);

inline std::string Num(int v) { return std::to_string(v); }
}  // namespace installersim

// Logs "load"/"free" of a library at attach and detach.
#define INSTALLERSIM_LIBRARY(name)                                              \
  static BOOL WINAPI name##DllMain(HINSTANCE, DWORD reason, LPVOID) {           \
    if (reason == DLL_PROCESS_ATTACH) installersim::LogLine("load lib=" #name); \
    if (reason == DLL_PROCESS_DETACH) installersim::LogLine("free lib=" #name); \
    return TRUE;                                                                \
  }                                                                             \
  WH_DLLMAIN(name##DllMain)
