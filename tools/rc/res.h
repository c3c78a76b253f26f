// Compiled resources and the binary .res file of 32-bit Windows.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "bytes.h"

namespace rc {

// A resource type or name: an ordinal or an (upper-cased) string.
struct ResId {
  bool isString = false;
  uint16_t ordinal = 0;
  std::u16string name;

  static ResId Ord(uint16_t v) {
    ResId r;
    r.ordinal = v;
    return r;
  }
  static ResId Str(std::u16string s) {
    ResId r;
    r.isString = true;
    r.name = std::move(s);
    return r;
  }
};

// Memory flags of a resource entry.
enum : uint16_t { kMoveable = 0x10, kPure = 0x20, kPreload = 0x40, kDiscardable = 0x1000 };

// Standard resource types.
enum : uint16_t {
  kRtCursor = 1,
  kRtBitmap = 2,
  kRtIcon = 3,
  kRtMenu = 4,
  kRtDialog = 5,
  kRtString = 6,
  kRtAccelerator = 9,
  kRtRcdata = 10,
  kRtGroupCursor = 12,
  kRtGroupIcon = 14,
  kRtVersion = 16,
  kRtDlgInit = 240
};

struct Resource {
  ResId type;
  ResId name;
  uint16_t memoryFlags = kMoveable | kPure;
  uint16_t language = 0;
  uint32_t version = 0;
  uint32_t characteristics = 0;
  Bytes data;
};

// Writes a sized type/name field: 0xFFFF and the ordinal, or the zero-terminated UTF-16 name.
void WriteId(Writer& w, const ResId& id);

// The .res file: the empty leading entry, then every resource, each header
// and each payload padded to a multiple of four bytes.
Bytes WriteResFile(const std::vector<Resource>& resources);

// A C++ source that embeds `blob` and registers it with the module that the
// source is linked into, before that module's DllMain runs.
std::string WriteRegistrationSource(const Bytes& blob, const std::string& scriptName);

}  // namespace rc
