// Constants of the Windows SDK headers that scripts use (window, dialog and
// control styles, virtual keys, dialog ids, languages, version flags), with
// their documented values, so that a script's #include <windows.h> needs no
// SDK.
#pragma once

#include <cstdint>
#include <vector>

namespace rc {

struct Builtin {
  const char* name;
  uint32_t value;
};

const std::vector<Builtin>& Builtins();

}  // namespace rc
