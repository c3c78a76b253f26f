// Item sizes, reading and writing items by type, and TWAIN's fixed-point
// numbers.
#include <math.h>
#include <string.h>

#include "cap/cap_negotiate.h"

int Cap_ItemSize(TW_UINT16 itemType) {
  switch (itemType) {
    case TWTY_INT8:
    case TWTY_UINT8: return 1;
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32: return 4;
    default: return 2;
  }
}

TW_UINT32 Cap_ReadItem(const TW_UINT8* p, TW_UINT16 itemType) {
  if (itemType > TWTY_FIX32) return 0;
  TW_UINT32 value = 0;
  memcpy(&value, p, Cap_ItemSize(itemType));
  return value;
}

void Cap_WriteItem(TW_UINT8* p, TW_UINT16 itemType, TW_UINT32 value) {
  if (itemType <= TWTY_FIX32) memcpy(p, &value, Cap_ItemSize(itemType));
}

// Rounds half away from zero, so that a negative number is as exact as its
// positive counterpart; numbers beyond the 32-bit range are held at its ends.
TW_FIX32 Cap_FloatToFix32(double x) {
  double scaled = x * 65536.0 + (x < 0 ? -0.5 : 0.5);
  int32_t n;
  if (!(scaled == scaled)) {
    n = 0;
  } else if (scaled >= 2147483647.0) {
    n = INT32_MAX;
  } else if (scaled <= -2147483648.0) {
    n = INT32_MIN;
  } else {
    n = static_cast<int32_t>(scaled);  // toward zero
  }
  TW_FIX32 f;
  f.Whole = static_cast<TW_INT16>(n >> 16);
  f.Frac = static_cast<TW_UINT16>(n & 0xFFFF);
  return f;
}

double Cap_Fix32ToFloat(TW_FIX32 f) { return f.Whole + f.Frac / 65536.0; }

TW_UINT32 Cap_FloatToFix32Item(double x) {
  const TW_FIX32 f = Cap_FloatToFix32(x);
  TW_UINT32 item;
  memcpy(&item, &f, sizeof item);
  return item;
}

double Cap_Fix32ItemToFloat(TW_UINT32 item) {
  TW_FIX32 f;
  memcpy(&f, &item, sizeof f);
  return Cap_Fix32ToFloat(f);
}
