// MSG_SET: reading the application's container, matching its value into an
// enumeration, clamping it into a range, or storing it.
#include <math.h>
#include <stdlib.h>

#include "cap/cap_negotiate.h"
#include "cap/cap_table.h"
#include "ds/ds_state.h"
#include "uivalue.h"
#include "value_ids.h"

namespace {

TW_UINT16 Fail(TW_UINT16 cc) {
  g_session.conditionCode = cc;
  return TWRC_FAILURE;
}

// Reads an item's number as the comparison of the nearest-value rule does.
int64_t Signed(TW_UINT32 raw, TW_UINT16 itemType) {
  switch (itemType) {
    case TWTY_INT8: return static_cast<int8_t>(raw & 0xFF);
    case TWTY_INT16: return static_cast<int16_t>(raw & 0xFFFF);
    case TWTY_UINT8: return raw & 0xFF;
    case TWTY_UINT16: return raw & 0xFFFF;
    case TWTY_FIX32: return static_cast<int64_t>(trunc(Cap_Fix32ItemToFloat(raw)));
    default: return static_cast<int32_t>(raw);  // TWTY_INT32, TWTY_UINT32
  }
}

TW_UINT16 Nearest(TW_ENUMERATION* list, TW_UINT32 value) {
  TW_UINT32 distance = 0;
  if (!Cap_FindNearest(value, &distance, list)) return Fail(TWCC_BADVALUE);
  return distance == 0 ? TWRC_SUCCESS : TWRC_CHECKSTATUS;
}

TW_UINT16 Clamp(TW_RANGE* range, TW_UINT32 value) {
  if (range->ItemType == TWTY_FIX32) {
    const double v = Cap_Fix32ItemToFloat(value);
    const double min = Cap_Fix32ItemToFloat(range->MinValue), max = Cap_Fix32ItemToFloat(range->MaxValue);
    if (v < min) {
      range->CurrentValue = Cap_FloatToFix32Item(min);
      return TWRC_CHECKSTATUS;
    }
    if (v > max) {
      range->CurrentValue = Cap_FloatToFix32Item(max);
      return TWRC_CHECKSTATUS;
    }
  } else if (value < range->MinValue) {
    range->CurrentValue = range->MinValue;
    return TWRC_CHECKSTATUS;
  } else if (value > range->MaxValue) {
    range->CurrentValue = range->MaxValue;
    return TWRC_CHECKSTATUS;
  }
  range->CurrentValue = value;
  return TWRC_SUCCESS;
}

// The application's container, locked once its block is known to hold at
// least `least` bytes. A block the layer does not know, or cannot lock,
// answers `lockFailure`; a smaller one TWCC_BADVALUE.
class CallerBlock {
 public:
  CallerBlock(const TW_CAPABILITY* cap, SIZE_T least, TW_UINT16 lockFailure) : handle_(cap->hContainer) {
    const SIZE_T size = handle_ ? GlobalSize(handle_) : 0;
    if (size == 0 || !(data_ = GlobalLock(handle_))) {
      cc_ = lockFailure;
      return;
    }
    size_ = size;
    if (size < least) cc_ = TWCC_BADVALUE;
  }
  ~CallerBlock() {
    if (data_) GlobalUnlock(handle_);
  }
  CallerBlock(const CallerBlock&) = delete;
  CallerBlock& operator=(const CallerBlock&) = delete;

  TW_UINT16 cc() const { return cc_; }
  SIZE_T size() const { return size_; }
  template <typename T>
  T* as() const {
    return static_cast<T*>(data_);
  }

 private:
  HGLOBAL handle_;
  void* data_ = nullptr;
  SIZE_T size_ = 0;
  TW_UINT16 cc_ = TWCC_SUCCESS;
};

// The slot's own container, locked for one request.
class EntryBlock {
 public:
  explicit EntryBlock(const CapEntry& entry) : handle_(entry.container) {
    if (handle_) data_ = GlobalLock(handle_);
  }
  ~EntryBlock() {
    if (data_) GlobalUnlock(handle_);
  }
  EntryBlock(const EntryBlock&) = delete;
  EntryBlock& operator=(const EntryBlock&) = delete;
  void* get() const { return data_; }

 private:
  HGLOBAL handle_;
  void* data_ = nullptr;
};

// Stores a one-value entry's new item. A transfer count is -1 (as many as
// the application takes) or 1 and more; 0 and other negative counts are
// refused.
TW_UINT16 StoreOne(const TW_CAPABILITY* cap, void* entry, TW_UINT32 item) {
  if (cap->Cap == CAP_XFERCOUNT) {
    const TW_INT16 count = static_cast<TW_INT16>(item & 0xFFFF);
    if (count == 0 || count < -1) return Fail(TWCC_BADVALUE);
  }
  static_cast<TW_ONEVALUE*>(entry)->Item = item;
  return TWRC_SUCCESS;
}

// The scanner's pixels are square: the job holds one resolution for both
// axes. A resolution set on one axis therefore moves the other, which is
// then applied with it; true when the other had another value.
bool MoveOtherAxis(int index) {
  CapEntry& other = g_capTable[index == 38 ? 39 : 38];
  if (!other.live || other.conType != TWON_RANGE || g_capTable[index].conType != TWON_RANGE) return false;
  EntryBlock from(g_capTable[index]), to(other);
  if (!from.get() || !to.get()) return false;
  const TW_UINT32 value = static_cast<const TW_RANGE*>(from.get())->CurrentValue;
  TW_RANGE* range = static_cast<TW_RANGE*>(to.get());
  other.changed = 1;
  if (range->CurrentValue == value) return false;
  range->CurrentValue = value;
  return true;
}

}  // namespace

bool Cap_FindNearest(TW_UINT32 value, TW_UINT32* distance, TW_ENUMERATION* list) {
  *distance = 0xFFFFFFFFu;
  const TW_UINT16 type = list->ItemType;
  if (type > TWTY_FIX32 || type == TWTY_BOOL) return false;
  const int size = Cap_ItemSize(type);
  const int64_t wanted = Signed(value, type);
  for (TW_UINT32 i = 0; i < list->NumItems; ++i) {
    const int64_t item = Signed(Cap_ReadItem(list->ItemList + (SIZE_T)i * size, type), type);
    const TW_UINT32 difference = static_cast<TW_UINT32>(llabs(item - wanted));
    if (difference < *distance) {
      *distance = difference;
      list->CurrentIndex = i;
    }
  }
  return true;
}

TW_UINT16 Cap_SetFromOneValue(pTW_CAPABILITY cap, int index) {
  const CapEntry& entry = g_capTable[index];
  if (entry.id != cap->Cap) return Fail(TWCC_BADCAP);
  // A missing container or one of the wrong item type is the caller's bad
  // value, not a shortage of memory.
  CallerBlock caller(cap, sizeof(TW_ONEVALUE), TWCC_BADVALUE);
  if (caller.cc()) return Fail(caller.cc());
  const TW_ONEVALUE* one = caller.as<TW_ONEVALUE>();
  EntryBlock block(entry);
  if (!block.get()) return Fail(TWCC_BADCAP);
  switch (entry.conType) {
    case TWON_ENUMERATION: {
      TW_ENUMERATION* list = static_cast<TW_ENUMERATION*>(block.get());
      // Applications commonly send the transfer mechanism with another
      // integer type; its value is taken as it is.
      if (one->ItemType != list->ItemType && cap->Cap != ICAP_XFERMECH) return Fail(TWCC_BADVALUE);
      return Nearest(list, one->Item);
    }
    case TWON_ONEVALUE: return StoreOne(cap, block.get(), one->Item);
    case TWON_RANGE: {
      TW_RANGE* range = static_cast<TW_RANGE*>(block.get());
      if (one->ItemType != range->ItemType) return Fail(TWCC_BADVALUE);
      return Clamp(range, one->Item);
    }
    default: return Fail(TWCC_BADCAP);
  }
}

TW_UINT16 Cap_SetFromEnum(pTW_CAPABILITY cap, int index) {
  const CapEntry& entry = g_capTable[index];
  if (entry.id != cap->Cap) return Fail(TWCC_BADCAP);
  CallerBlock caller(cap, offsetof(TW_ENUMERATION, ItemList), TWCC_BADCAP);
  if (caller.cc()) return Fail(caller.cc());
  const TW_ENUMERATION* from = caller.as<TW_ENUMERATION>();
  if (from->CurrentIndex >= from->NumItems) return Fail(TWCC_BADVALUE);
  // Items are read by the sender's type: a list of strings or frames has no
  // number to match, and its declared items must lie inside the block.
  if (from->ItemType > TWTY_FIX32) return Fail(TWCC_BADVALUE);
  const SIZE_T itemSize = Cap_ItemSize(from->ItemType);
  if ((caller.size() - offsetof(TW_ENUMERATION, ItemList)) / itemSize < from->NumItems) return Fail(TWCC_BADVALUE);
  const TW_UINT32 value = Cap_ReadItem(from->ItemList + from->CurrentIndex * itemSize, from->ItemType);
  EntryBlock block(entry);
  if (!block.get()) return Fail(TWCC_BADCAP);
  switch (entry.conType) {
    case TWON_ENUMERATION: return Nearest(static_cast<TW_ENUMERATION*>(block.get()), value);
    case TWON_ONEVALUE: return StoreOne(cap, block.get(), value);
    case TWON_RANGE: return Clamp(static_cast<TW_RANGE*>(block.get()), value);
    default: return Fail(TWCC_BADCAP);
  }
}

TW_UINT16 Cap_SetFromRange(pTW_CAPABILITY cap, int index) {
  const CapEntry& entry = g_capTable[index];
  if (entry.id != cap->Cap) return Fail(TWCC_BADCAP);
  CallerBlock caller(cap, sizeof(TW_RANGE), TWCC_BADCAP);
  if (caller.cc()) return Fail(caller.cc());
  const TW_RANGE* from = caller.as<TW_RANGE>();
  EntryBlock block(entry);
  if (!block.get()) return Fail(TWCC_BADCAP);
  switch (entry.conType) {
    case TWON_ENUMERATION: {
      TW_ENUMERATION* list = static_cast<TW_ENUMERATION*>(block.get());
      if (from->ItemType != list->ItemType) return Fail(TWCC_BADCAP);
      return Nearest(list, from->CurrentValue);
    }
    case TWON_ONEVALUE: {
      TW_ONEVALUE* one = static_cast<TW_ONEVALUE*>(block.get());
      if (from->ItemType != one->ItemType) return Fail(TWCC_BADCAP);
      return StoreOne(cap, one, from->CurrentValue);
    }
    case TWON_RANGE: {
      TW_RANGE* range = static_cast<TW_RANGE*>(block.get());
      if (from->ItemType != range->ItemType) return Fail(TWCC_BADCAP);
      range->MinValue = from->MinValue;
      range->MaxValue = from->MaxValue;
      range->StepSize = from->StepSize;
      range->DefaultValue = from->DefaultValue;
      range->CurrentValue = from->CurrentValue;
      return TWRC_SUCCESS;
    }
    default: return Fail(TWCC_BADCAP);
  }
}

TW_UINT16 Cap_Set(pTW_CAPABILITY cap) {
  const int index = Cap_IdToIndex(cap->Cap);
  CapEntry* entry = index ? &g_capTable[index] : nullptr;
  if (!entry || !entry->live || !entry->settable) return Fail(TWCC_BADCAP);
  TW_UINT16 rc;
  switch (cap->ConType) {
    case TWON_ENUMERATION: rc = Cap_SetFromEnum(cap, index); break;
    case TWON_ONEVALUE: rc = Cap_SetFromOneValue(cap, index); break;
    case TWON_RANGE: rc = Cap_SetFromRange(cap, index); break;
    default: rc = Fail(TWCC_BADCAP); break;
  }
  if (rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) {
    entry->changed = 1;
    if ((index == 38 || index == 39) && MoveOtherAxis(index)) rc = TWRC_CHECKSTATUS;
  }
  // The feeder takes effect at once: the device is asked whether it has
  // paper. A set that failed stays a failure whatever the device says.
  if (index == 8 && entry->live && entry->settable && entry->changed) {
    ScanJob* job = nullptr;
    UIValue_Get(kValCurrentJob, &job);
    if (!Cap_ApplyEntry(index, job) && rc != TWRC_FAILURE) rc = TWRC_CHECKSTATUS;
  }
  return rc;
}
