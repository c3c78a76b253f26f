/*
 * Turns command-line capability text into TWAIN items and containers, and prints the containers a
 * source answers. The kCaps table gives each known capability its standard item type and the
 * prefix of its value names; parsing and formatting both look it up there. Any other capability
 * gets TWTY_UINT16 and no names. An item always travels as a TW_UINT32, and ItemSize decides how
 * many of its low bytes go into or come out of a container. Containers are movable global blocks
 * that are built zeroed, then locked, filled and unlocked, and the caller frees them; a block
 * being read is checked against its size before its fields are touched.
 */
#include "capvalue.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "names.h"
#include "winhost/win32.h"

namespace {

// One known capability: its item type, and the prefix of its value names, "" where its values have
// no names.
struct CapInfo {
  TW_UINT16 cap;
  TW_UINT16 itemType;
  const char* valuePrefix;
};

// Searched from the start by InfoOf.
const CapInfo kCaps[] = {
    {CAP_XFERCOUNT, TWTY_INT16, ""},
    {ICAP_COMPRESSION, TWTY_UINT16, "TWCP_"},
    {ICAP_PIXELTYPE, TWTY_UINT16, "TWPT_"},
    {ICAP_UNITS, TWTY_UINT16, "TWUN_"},
    {ICAP_XFERMECH, TWTY_UINT16, "TWSX_"},
    {CAP_FEEDERENABLED, TWTY_BOOL, ""},
    {CAP_FEEDERLOADED, TWTY_BOOL, ""},
    {CAP_AUTOFEED, TWTY_BOOL, ""},
    {CAP_CLEARPAGE, TWTY_BOOL, ""},
    {CAP_FEEDPAGE, TWTY_BOOL, ""},
    {CAP_REWINDPAGE, TWTY_BOOL, ""},
    {CAP_INDICATORS, TWTY_BOOL, ""},
    {CAP_PAPERDETECTABLE, TWTY_BOOL, ""},
    {CAP_UICONTROLLABLE, TWTY_BOOL, ""},
    {CAP_DEVICEONLINE, TWTY_BOOL, ""},
    {ICAP_AUTOBRIGHT, TWTY_BOOL, ""},
    {ICAP_BRIGHTNESS, TWTY_FIX32, ""},
    {ICAP_CONTRAST, TWTY_FIX32, ""},
    {ICAP_EXPOSURETIME, TWTY_FIX32, ""},
    {ICAP_FILTER, TWTY_UINT16, "TWFT_"},
    {ICAP_GAMMA, TWTY_FIX32, ""},
    {ICAP_HIGHLIGHT, TWTY_FIX32, ""},
    {ICAP_IMAGEFILEFORMAT, TWTY_UINT16, "TWFF_"},
    {ICAP_LAMPSTATE, TWTY_BOOL, ""},
    {ICAP_LIGHTSOURCE, TWTY_UINT16, "TWLS_"},
    {ICAP_PHYSICALWIDTH, TWTY_FIX32, ""},
    {ICAP_PHYSICALHEIGHT, TWTY_FIX32, ""},
    {ICAP_SHADOW, TWTY_FIX32, ""},
    {ICAP_XNATIVERESOLUTION, TWTY_FIX32, ""},
    {ICAP_YNATIVERESOLUTION, TWTY_FIX32, ""},
    {ICAP_XRESOLUTION, TWTY_FIX32, ""},
    {ICAP_YRESOLUTION, TWTY_FIX32, ""},
    {ICAP_TILES, TWTY_BOOL, ""},
    {ICAP_BITORDER, TWTY_UINT16, "TWBO_"},
    {ICAP_CCITTKFACTOR, TWTY_UINT16, ""},
    {ICAP_LIGHTPATH, TWTY_UINT16, "TWLP_"},
    {ICAP_PIXELFLAVOR, TWTY_UINT16, "TWPF_"},
    {ICAP_ROTATION, TWTY_FIX32, ""},
    {ICAP_SUPPORTEDSIZES, TWTY_UINT16, "TWSS_"},
    {ICAP_THRESHOLD, TWTY_FIX32, ""},
    {ICAP_XSCALING, TWTY_FIX32, ""},
    {ICAP_YSCALING, TWTY_FIX32, ""},
    {ICAP_BITDEPTH, TWTY_UINT16, ""},
};

const CapInfo* InfoOf(TW_UINT16 cap) {
  for (const CapInfo& info : kCaps) {
    if (info.cap == cap) return &info;
  }
  return nullptr;
}

// Bytes an item takes in a container; TWTY_INT16, TWTY_UINT16, TWTY_BOOL and any type not listed
// count as 2.
int ItemSize(TW_UINT16 itemType) {
  switch (itemType) {
    case TWTY_INT8:
    case TWTY_UINT8: return 1;
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32: return 4;
    default: return 2;
  }
}

// Only the item's own bytes are copied into a zeroed word, so a 2-byte -1 reads back as 0xFFFF,
// not sign-extended; FormatCapItem restores the sign.
TW_UINT32 ReadItem(const TW_UINT8* p, TW_UINT16 itemType) {
  TW_UINT32 value = 0;
  memcpy(&value, p, ItemSize(itemType));
  return value;
}

void WriteItem(TW_UINT8* p, TW_UINT16 itemType, TW_UINT32 value) { memcpy(p, &value, ItemSize(itemType)); }

double RealOf(TW_UINT32 item) {
  TW_FIX32 f;
  memcpy(&f, &item, sizeof f);
  return f.Whole + f.Frac / 65536.0;
}

// Hands back the block still locked, with its pointer in *data, and the caller must GlobalUnlock
// it; if the lock fails, the block is freed and both results are null.
TW_HANDLE NewBlock(SIZE_T size, void** data) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  *data = h ? GlobalLock(h) : nullptr;
  if (h && !*data) {
    GlobalFree(h);
    h = nullptr;
  }
  return h;
}

}  // namespace

// Rounds half away from zero to the nearest 65536th and saturates at the int32 limits. The high 16
// bits become Whole and the low 16 become Frac. For 1.8: 117964.8 + 0.5 truncates to 117965,
// giving Whole 1 and Frac 52429. For -1.5: -98304.5 truncates to -98304, giving Whole -2 and Frac
// 32768.
TW_UINT32 Fix32Of(double x) {
  const double scaled = x * 65536.0 + (x < 0 ? -0.5 : 0.5);
  const int32_t n = scaled >= 2147483647.0 ? INT32_MAX : scaled <= -2147483648.0 ? INT32_MIN : (int32_t)scaled;
  TW_FIX32 f;
  f.Whole = static_cast<TW_INT16>(n >> 16);
  f.Frac = static_cast<TW_UINT16>(n & 0xFFFF);
  TW_UINT32 item;
  memcpy(&item, &f, sizeof item);
  return item;
}

// Refuses a null handle or a block smaller than TW_ONEVALUE; the type is read at offset 0 and the
// item at offset 2, in the width of that type.
bool ReadOneValue(TW_HANDLE container, TW_UINT16* itemType, TW_UINT32* item) {
  const SIZE_T size = container ? GlobalSize(container) : 0;
  const TW_UINT8* data = size >= sizeof(TW_ONEVALUE) ? static_cast<const TW_UINT8*>(GlobalLock(container)) : nullptr;
  if (!data) return false;
  memcpy(itemType, data, 2);
  *item = ReadItem(data + 2, *itemType);
  GlobalUnlock(container);
  return true;
}

// The "ICAP_" prefix picks that family of names; anything else is looked up as CAP_. Values above
// 0xFFFF are refused because Cap is 16 bits.
bool ParseCapName(const std::string& text, TW_UINT16* cap) {
  uint32_t value;
  if (strncasecmp(text.c_str(), "ICAP_", 5) == 0 ? !ParseTwainValue(text, "ICAP_", &value)
                                                 : !ParseTwainValue(text, "CAP_", &value)) {
    return false;
  }
  if (value > 0xFFFF) return false;
  *cap = static_cast<TW_UINT16>(value);
  return true;
}

TW_UINT16 CapItemType(TW_UINT16 cap) {
  const CapInfo* info = InfoOf(cap);
  return info ? info->itemType : TWTY_UINT16;
}

const char* CapValuePrefix(TW_UINT16 cap) {
  const CapInfo* info = InfoOf(cap);
  return info ? info->valuePrefix : "";
}

// The cases are tried in order: an optional type, then a value name, then TRUE/FALSE, then a real
// for FIX32, then an integer. A "TWTY_UINT32:" prefix replaces *itemType before the value is read,
// so the FIX32 test below uses the new type.
bool ParseCapItem(TW_UINT16 cap, const std::string& text, TW_UINT16* itemType, TW_UINT32* item) {
  std::string value = text;
  const size_t colon = text.find(':');
  if (colon != std::string::npos) {
    uint32_t type;
    if (!ParseTwainValue(text.substr(0, colon), "TWTY_", &type) || type > TWTY_STR255) return false;
    *itemType = static_cast<TW_UINT16>(type);
    value = text.substr(colon + 1);
  }
  // "TWTY_INT16:" with nothing after the colon is refused.
  if (value.empty()) return false;
  const char* prefix = CapValuePrefix(cap);
  uint32_t named;
  // Text that starts with the capability's prefix must be one of its names; a failed lookup
  // refuses the value instead of trying it as a number.
  if (*prefix && strncasecmp(value.c_str(), prefix, strlen(prefix)) == 0) {
    if (!ParseTwainValue(value, prefix, &named)) return false;
    *item = named;
    return true;
  }
  // TRUE and FALSE are taken for any capability, as 1 and 0.
  if (strcasecmp(value.c_str(), "TRUE") == 0 || strcasecmp(value.c_str(), "FALSE") == 0) {
    *item = strcasecmp(value.c_str(), "TRUE") == 0 ? 1 : 0;
    return true;
  }
  char* end = nullptr;
  // Trailing text, infinities and NaN are refused; large finite reals saturate in Fix32Of.
  if (*itemType == TWTY_FIX32) {
    const double real = strtod(value.c_str(), &end);
    if (*end != 0 || !isfinite(real)) return false;
    *item = Fix32Of(real);
    return true;
  }
  // Base 0 takes 0x10 and, as octal, 010. The range from INT32_MIN to UINT32_MAX admits both
  // signed and unsigned spellings, so -1 becomes 0xFFFFFFFF, and a 2-byte container keeps 0xFFFF
  // of it.
  const long long number = strtoll(value.c_str(), &end, 0);
  if (*end != 0 || number < -2147483648LL || number > 0xFFFFFFFFLL) return false;
  *item = static_cast<TW_UINT32>(number);
  return true;
}

// Splits at the first '='; *out is written only on success.
bool ParseCapAssignment(const std::string& text, CapValue* out, std::string* error) {
  const size_t equals = text.find('=');
  if (equals == std::string::npos) {
    *error = "expected NAME=VALUE: " + text;
    return false;
  }
  CapValue v;
  if (!ParseCapName(text.substr(0, equals), &v.cap)) {
    *error = "unknown capability: " + text.substr(0, equals);
    return false;
  }
  // Must come before ParseCapItem, which reads *itemType as its default.
  v.itemType = CapItemType(v.cap);
  if (!ParseCapItem(v.cap, text.substr(equals + 1), &v.itemType, &v.item)) {
    *error = "bad value: " + text.substr(equals + 1);
    return false;
  }
  *out = v;
  return true;
}

TW_HANDLE NewOneValue(TW_UINT16 itemType, TW_UINT32 item) {
  void* data;
  TW_HANDLE h = NewBlock(sizeof(TW_ONEVALUE), &data);
  if (!h) return nullptr;
  TW_ONEVALUE one{itemType, item};
  memcpy(data, &one, sizeof one);
  GlobalUnlock(h);
  return h;
}

TW_HANDLE NewEnumeration(TW_UINT16 itemType, const std::vector<TW_UINT32>& items, TW_UINT32 currentIndex,
                         TW_UINT32 defaultIndex) {
  const int size = ItemSize(itemType);
  void* data;
  // The header plus NumItems times the item size; an empty list gives the header alone.
  TW_HANDLE h = NewBlock(offsetof(TW_ENUMERATION, ItemList) + items.size() * size, &data);
  if (!h) return nullptr;
  TW_ENUMERATION* e = static_cast<TW_ENUMERATION*>(data);
  e->ItemType = itemType;
  e->NumItems = static_cast<TW_UINT32>(items.size());
  // Both indexes are stored as given, without being checked against the item count.
  e->CurrentIndex = currentIndex;
  e->DefaultIndex = defaultIndex;
  for (size_t i = 0; i < items.size(); ++i) WriteItem(e->ItemList + i * size, itemType, items[i]);
  GlobalUnlock(h);
  return h;
}

TW_HANDLE NewRange(TW_UINT16 itemType, const TW_UINT32 (&values)[5]) {
  void* data;
  TW_HANDLE h = NewBlock(sizeof(TW_RANGE), &data);
  if (!h) return nullptr;
  // The field order is min, max, step, default, current.
  TW_RANGE r{itemType, values[0], values[1], values[2], values[3], values[4]};
  memcpy(data, &r, sizeof r);
  GlobalUnlock(h);
  return h;
}

TW_HANDLE NewArray(TW_UINT16 itemType, const std::vector<TW_UINT32>& items) {
  const int size = ItemSize(itemType);
  void* data;
  TW_HANDLE h = NewBlock(offsetof(TW_ARRAY, ItemList) + items.size() * size, &data);
  if (!h) return nullptr;
  TW_ARRAY* a = static_cast<TW_ARRAY*>(data);
  a->ItemType = itemType;
  a->NumItems = static_cast<TW_UINT32>(items.size());
  for (size_t i = 0; i < items.size(); ++i) WriteItem(a->ItemList + i * size, itemType, items[i]);
  GlobalUnlock(h);
  return h;
}

std::string FormatCapItem(TW_UINT16 cap, TW_UINT16 itemType, TW_UINT32 item) {
  char text[64];
  switch (itemType) {
    case TWTY_FIX32: {
      // Four decimals show every step a source commonly offers; trailing
      // zeros are dropped.
      snprintf(text, sizeof text, "%.4f", RealOf(item));
      // Strips zeros back to the point, and the point too: "1.8000" becomes "1.8" and "2.0000"
      // becomes "2".
      char* end = text + strlen(text) - 1;
      while (*end == '0') *end-- = 0;
      if (*end == '.') *end = 0;
      // -1/65536 prints as "-0.0000", which strips to "-0" and is shown as "0".
      if (strcmp(text, "-0") == 0) strcpy(text, "0");
      return text;
    }
    // Each signed type reinterprets only its low bytes, so 0xFFFF as TWTY_INT16 prints -1.
    case TWTY_INT8: snprintf(text, sizeof text, "%d", static_cast<int8_t>(item & 0xFF)); return text;
    case TWTY_INT16: snprintf(text, sizeof text, "%d", static_cast<int16_t>(item & 0xFFFF)); return text;
    case TWTY_INT32: snprintf(text, sizeof text, "%d", static_cast<int32_t>(item)); return text;
    case TWTY_BOOL: return item ? "TRUE" : "FALSE";
    default: break;
  }
  // Unsigned types are masked to their width. A name follows only when the capability has a prefix
  // and TwainName knows the value.
  const TW_UINT32 value = itemType == TWTY_UINT8 ? item & 0xFF : itemType == TWTY_UINT32 ? item : item & 0xFFFF;
  snprintf(text, sizeof text, "%u", value);
  std::string out = text;
  const char* prefix = CapValuePrefix(cap);
  const char* name = *prefix ? TwainName(prefix, value) : "";
  if (*name) out += std::string(" ") + name;
  return out;
}

void PrintCapContainer(FILE* out, TW_UINT16 cap, TW_UINT16 conType, TW_HANDLE container) {
  const char* conName = TwainName("TWON_", conType);
  fprintf(out, "container: %s\n", *conName ? conName : std::to_string(conType).c_str());
  const SIZE_T size = container ? GlobalSize(container) : 0;
  const TW_UINT8* data = size ? static_cast<const TW_UINT8*>(GlobalLock(container)) : nullptr;
  // A null handle, an empty block, a failed lock or fewer than 2 bytes, too few to hold the item
  // type, all print "no container".
  if (!data || size < 2) {
    fprintf(out, "no container\n");
    return;
  }
  TW_UINT16 itemType;
  memcpy(&itemType, data, 2);
  const char* typeName = TwainName("TWTY_", itemType);
  fprintf(out, "itemType: %s\n", *typeName ? typeName : std::to_string(itemType).c_str());
  // The offsets assume 4-byte fields packed right after the 2-byte item type: 2, then 6, 10 and so
  // on.
  auto field = [&](size_t offset) {
    TW_UINT32 v;
    memcpy(&v, data + offset, 4);
    return v;
  };
  const int itemSize = ItemSize(itemType);
  // Prints no more items than the bytes after the header hold, and reports the block's size when
  // the count claims more.
  auto printItems = [&](size_t head, TW_UINT32 count) {
    const SIZE_T room = (size - head) / itemSize;
    for (TW_UINT32 i = 0; i < count && i < room; ++i) {
      fprintf(out, "item: %s\n", FormatCapItem(cap, itemType, ReadItem(data + head + i * itemSize, itemType)).c_str());
    }
    if (count > room) fprintf(out, "short container: %zu bytes\n", static_cast<size_t>(size));
  };
  switch (conType) {
    case TWON_ONEVALUE:
      if (size >= sizeof(TW_ONEVALUE)) fprintf(out, "item: %s\n", FormatCapItem(cap, itemType, field(2)).c_str());
      break;
    case TWON_RANGE:
      if (size >= sizeof(TW_RANGE)) {
        const char* names[5] = {"min", "max", "step", "default", "current"};
        for (int i = 0; i < 5; ++i) {
          fprintf(out, "%s: %s\n", names[i], FormatCapItem(cap, itemType, field(2 + 4 * i)).c_str());
        }
      }
      break;
    case TWON_ENUMERATION:
      // Each form checks that its fixed fields fit before reading them; an unknown container type
      // prints only its header lines.
      if (size >= offsetof(TW_ENUMERATION, ItemList)) {
        fprintf(out, "count: %u\ncurrentIndex: %u\ndefaultIndex: %u\n", field(2), field(6), field(10));
        printItems(offsetof(TW_ENUMERATION, ItemList), field(2));
      }
      break;
    case TWON_ARRAY:
      if (size >= offsetof(TW_ARRAY, ItemList)) {
        fprintf(out, "count: %u\n", field(2));
        printItems(offsetof(TW_ARRAY, ItemList), field(2));
      }
      break;
    default: break;
  }
  GlobalUnlock(container);
}
