// Capability negotiation: reply containers, reading the application's
// containers, the nearest-value rule, clamping and FIX32 conversion.
#pragma once

#include <stdint.h>

#include "twain.h"

// Bytes of one item of a container by its item type.
int Cap_ItemSize(TW_UINT16 itemType);

// One item read by its type (1, 2 or 4 bytes, zero-extended); 0 for a type
// above TWTY_FIX32, which is never copied.
TW_UINT32 Cap_ReadItem(const TW_UINT8* p, TW_UINT16 itemType);
void Cap_WriteItem(TW_UINT8* p, TW_UINT16 itemType, TW_UINT32 value);

TW_FIX32 Cap_FloatToFix32(double x);
double Cap_Fix32ToFloat(TW_FIX32 f);
// The same on the 32-bit Item of a container (Whole in the low half).
TW_UINT32 Cap_FloatToFix32Item(double x);
double Cap_Fix32ItemToFloat(TW_UINT32 item);

TW_UINT16 Cap_Get(pTW_CAPABILITY cap);
TW_UINT16 Cap_GetCurrentOrDefault(pTW_CAPABILITY cap, TW_UINT16 msg);
TW_UINT16 Cap_Set(pTW_CAPABILITY cap);
TW_UINT16 Cap_SetFromOneValue(pTW_CAPABILITY cap, int index);
TW_UINT16 Cap_SetFromEnum(pTW_CAPABILITY cap, int index);
TW_UINT16 Cap_SetFromRange(pTW_CAPABILITY cap, int index);

// Reply builders: each stores a new block of the exact size in the caller's
// hContainer and sets its ConType; false when the block cannot be had.
bool Cap_MakeOneValue(pTW_CAPABILITY cap, TW_UINT16 itemType, TW_UINT32 value);
bool Cap_MakeEnum(pTW_CAPABILITY cap, const TW_ENUMERATION* from);
bool Cap_MakeRange(pTW_CAPABILITY cap, const TW_RANGE* from);
bool Cap_MakeArray(pTW_CAPABILITY cap, const TW_ARRAY* from);
bool Cap_MakeOneValueFromEnum(pTW_CAPABILITY cap, const TW_ENUMERATION* from, TW_UINT32 index, TW_UINT16 id);

// Moves the enumeration's CurrentIndex to the item nearest `value`; false for
// an item type the rule does not compare. An empty list leaves `distance` at
// 0xFFFFFFFF.
bool Cap_FindNearest(TW_UINT32 value, TW_UINT32* distance, TW_ENUMERATION* list);
