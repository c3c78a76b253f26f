// Capability names and values on the command line: "ICAP_XRESOLUTION",
// "ICAP_PIXELTYPE=TWPT_RGB", "ICAP_GAMMA=1.8", "CAP_XFERCOUNT=TWTY_INT16:-1",
// and the printing of the containers a source answers.
#pragma once

#include <stdio.h>

#include <string>
#include <vector>

#include "twain.h"

struct CapValue {
  TW_UINT16 cap = 0;
  TW_UINT16 itemType = 0;
  TW_UINT32 item = 0;
};

// A capability by name (CAP_..., ICAP_...) or number.
bool ParseCapName(const std::string& text, TW_UINT16* cap);
// The item type the TWAIN standard gives the capability (TWTY_UINT16 when
// it is not one this tool knows).
TW_UINT16 CapItemType(TW_UINT16 cap);
// The prefix of the names of the capability's values ("TWPT_"), or "".
const char* CapValuePrefix(TW_UINT16 cap);

// One value: an optional "TWTY_...:" type, then a name of the capability's
// values, TRUE or FALSE, an integer, or a real for TWTY_FIX32. `*itemType`
// comes in as the default type and goes out as the one used.
bool ParseCapItem(TW_UINT16 cap, const std::string& text, TW_UINT16* itemType, TW_UINT32* item);
// "NAME=VALUE".
bool ParseCapAssignment(const std::string& text, CapValue* out, std::string* error);

// Containers as an application builds them (movable global blocks; the
// caller frees them with GlobalFree).
TW_HANDLE NewOneValue(TW_UINT16 itemType, TW_UINT32 item);
TW_HANDLE NewEnumeration(TW_UINT16 itemType, const std::vector<TW_UINT32>& items, TW_UINT32 currentIndex,
                         TW_UINT32 defaultIndex);
TW_HANDLE NewRange(TW_UINT16 itemType, const TW_UINT32 (&values)[5]);  // min, max, step, default, current
TW_HANDLE NewArray(TW_UINT16 itemType, const std::vector<TW_UINT32>& items);

// A real as a TWTY_FIX32 item (rounded, saturating).
TW_UINT32 Fix32Of(double x);
// The item of a one-value container (checked against the block's size).
bool ReadOneValue(TW_HANDLE container, TW_UINT16* itemType, TW_UINT32* item);

// An item as text: a real for TWTY_FIX32, a signed number for the signed
// types, followed by the value's name where it has one.
std::string FormatCapItem(TW_UINT16 cap, TW_UINT16 itemType, TW_UINT32 item);
// Prints a container the source answered, one field a line; checks the
// block against its size first.
void PrintCapContainer(FILE* out, TW_UINT16 cap, TW_UINT16 conType, TW_HANDLE container);
