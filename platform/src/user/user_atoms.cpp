// The global atom table: strings to 16-bit atoms (0xC000 and above),
// reference counted, compared without regard to case; "#n" and integer
// atoms below 0xC000 stand for themselves.
#include <cstdlib>
#include <cstring>

#include "user_internal.h"

namespace {
// One string atom: the name as first added, whose case GlobalGetAtomNameA returns, and the number
// of adds not yet matched by deletes; the entry is erased when that count reaches zero.
struct Atom {
  std::string name;
  int refs = 0;
};
// Allocated once and never freed, so the table stays usable during static destruction at exit.
std::map<ATOM, Atom>& Atoms() {  // never destroyed
  static auto* a = new std::map<ATOM, Atom>;
  return *a;
}

// A pointer value at or below 0xFFFF is itself the atom (an integer atom passed in place of a
// string). Otherwise only "#" plus a decimal from 1 to 0xBFFF counts: "#12" gives 12, while "#",
// "#0", "#12x" and "#49152" answer false and are then treated as ordinary names.
bool IntegerAtom(LPCSTR name, ATOM* out) {
  if ((uintptr_t)name <= 0xFFFF) {
    *out = (ATOM)(uintptr_t)name;
    return true;
  }
  if (name[0] != '#') return false;
  char* end = nullptr;
  unsigned long v = strtoul(name + 1, &end, 10);
  if (end == name + 1 || *end || v == 0 || v >= 0xC000) return false;
  *out = (ATOM)v;
  return true;
}

// Linear scan comparing upper-cased names, so "Foo" finds "FOO"; the caller holds the lock, and 0
// means not found.
ATOM FindLocked(LPCSTR name) {
  std::string key = wh::Upper(name);
  for (auto& [a, e] : Atoms())
    if (wh::Upper(e.name) == key) return a;
  return 0;
}
}  // namespace

extern "C" {

WH_EXPORT ATOM WINAPI GlobalAddAtomA(LPCSTR name) {
  if (!name || WhFault_Check("GlobalAddAtom")) {
    wh::SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  ATOM a;
  if (IntegerAtom(name, &a)) return a;
  // String atoms need 1 to 255 characters.
  if (!*name || strlen(name) > 255) {
    wh::SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> lock(wh::user::Lock());
  if ((a = FindLocked(name))) {
    Atoms()[a].refs++;
    return a;
  }
  // Takes the lowest free atom from 0xC000 up; after 0xFFFF the ATOM wraps to 0, which ends the
  // loop with the table full.
  for (a = 0xC000; a != 0; a++) {
    if (!Atoms().count(a)) {
      Atoms()[a] = Atom{name, 1};
      return a;
    }
  }
  wh::SetError(ERROR_NOT_ENOUGH_MEMORY);
  return 0;
}

WH_EXPORT ATOM WINAPI GlobalFindAtomA(LPCSTR name) {
  if (!name) return 0;
  ATOM a;
  if (IntegerAtom(name, &a)) return a;
  std::lock_guard<std::recursive_mutex> lock(wh::user::Lock());
  return FindLocked(name);
}

// Answers 0 on success and the atom itself when it is unknown; integer atoms have no entry and
// always succeed.
WH_EXPORT ATOM WINAPI GlobalDeleteAtom(ATOM atom) {
  if (atom < 0xC000) return 0;
  std::lock_guard<std::recursive_mutex> lock(wh::user::Lock());
  auto it = Atoms().find(atom);
  if (it == Atoms().end()) {
    wh::SetError(ERROR_INVALID_HANDLE);
    return atom;
  }
  if (--it->second.refs == 0) Atoms().erase(it);
  return 0;
}

WH_EXPORT UINT WINAPI GlobalGetAtomNameA(ATOM atom, LPSTR out, int size) {
  if (!out || size <= 0) return 0;
  std::string name;
  if (atom < 0xC000) {
    // An integer atom reads back as its "#n" form, so 42 gives "#42".
    name = std::string("#").append(std::to_string(atom));
  } else {
    std::lock_guard<std::recursive_mutex> lock(wh::user::Lock());
    auto it = Atoms().find(atom);
    if (it == Atoms().end()) return 0;
    name = it->second.name;
  }
  return wh::CopyOut(name, out, (DWORD)size);
}

}  // extern "C"
