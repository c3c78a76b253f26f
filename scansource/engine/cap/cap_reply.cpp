// Replies to MSG_GET, MSG_GETCURRENT and MSG_GETDEFAULT: each a new block of
// exactly its container's size, handed to the application, which owns it.
#include <string.h>

#include "cap/cap_negotiate.h"
#include "cap/cap_table.h"
#include "command_ids.h"
#include "dev_blocks.h"
#include "dev_command.h"
#include "ds/ds_state.h"
#include "uivalue.h"
#include "value_ids.h"

namespace {

// GMEM_ZEROINIT leaves every byte that a builder does not write at zero.
const UINT kReplyFlags = GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_NOT_BANKED;

// Allocates and locks a reply block of `size` bytes and returns it still locked, so the caller
// must GlobalUnlock the handle. If the lock fails, the handle is freed again. ConType and
// hContainer are written only after a successful lock, so a failed reply leaves the caller's
// capability as it came.
void* NewReply(pTW_CAPABILITY cap, TW_UINT16 conType, SIZE_T size, HGLOBAL* handle) {
  *handle = GlobalAlloc(kReplyFlags, size);
  if (!*handle) return nullptr;
  void* block = GlobalLock(*handle);
  if (!block) {
    GlobalFree(*handle);
    *handle = nullptr;
    return nullptr;
  }
  cap->ConType = conType;
  cap->hContainer = *handle;
  return block;
}

bool IsFeederSlot(int index) { return index == 8 || index == 9 || index == 13; }

// The feeder capabilities answer what the device last reported: paper in the
// feeder, and for CAP_FEEDERENABLED only while the job scans from the feeder.
// The stored value is also what the next enable applies.
void RefreshFeederValue(int index, TW_ONEVALUE* one) {
  // The stored item itself is overwritten, so the refreshed value stays in the table after the
  // reply. For example, with paper in the feeder but kValSource not SRC_FEEDER, slot 8 stores 0
  // while slots 9 and 13 store 1.
  TW_UINT32 value = (Dev_Caps().probeBits & QX_PROBE_FEEDER_PAPER) ? 1 : 0;
  if (index == 8) {
    int source = 0;
    UIValue_Get(kValSource, &source);
    if (source != SRC_FEEDER) value = 0;
  }
  one->Item = value;
}

// A reply that cannot be had is reported as such, never as a success with
// no container.
TW_UINT16 ReplyResult(bool made) {
  if (made) return TWRC_SUCCESS;
  g_session.conditionCode = TWCC_LOWMEMORY;
  return TWRC_FAILURE;
}

TW_UINT16 BadCap() {
  g_session.conditionCode = TWCC_BADCAP;
  return TWRC_FAILURE;
}

// The slot of a request whose container can be read, or 0.
int LiveSlot(const TW_CAPABILITY* cap) {
  // Index 0 stands for no slot. A slot that is not live or has no container is answered like an
  // unknown capability.
  const int index = Cap_IdToIndex(cap->Cap);
  if (index == 0 || !g_capTable[index].live || !g_capTable[index].container) return 0;
  return index;
}

}  // namespace

bool Cap_MakeOneValue(pTW_CAPABILITY cap, TW_UINT16 itemType, TW_UINT32 value) {
  HGLOBAL handle;
  TW_ONEVALUE* one = static_cast<TW_ONEVALUE*>(NewReply(cap, TWON_ONEVALUE, sizeof(TW_ONEVALUE), &handle));
  if (!one) return false;
  // The overrides run in order, and the CAP_FEEDERLOADED line comes last. For example, a
  // photo-editor application asking for CAP_FEEDERLOADED with value 1 first gets 0, then 1 again,
  // because only the page-manager class is zeroed for that capability.
  one->ItemType = itemType;
  // The feeder capabilities answer the value the feeder rule refreshed
  // (paper in the feeder, and for CAP_FEEDERENABLED the job scanning from
  // it), so that they say what the next scan does.
  if (g_session.appClass == kAppClassPhotoEditor) {
    one->Item = 0;
  } else if (cap->Cap == CAP_FEEDERENABLED || cap->Cap == CAP_AUTOFEED) {
    one->Item = (Dev_Caps().probeBits & QX_PROBE_NO_AUTOFEED) ? 0 : value;
  } else {
    one->Item = value;
  }
  if (cap->Cap == CAP_FEEDERLOADED) one->Item = g_session.appClass == kAppClassPageManager ? 0 : value;
  GlobalUnlock(handle);
  return true;
}

bool Cap_MakeEnum(pTW_CAPABILITY cap, const TW_ENUMERATION* from) {
  // Item bytes are NumItems times the item size. For example, 3 items of TWTY_UINT16 give 6 bytes.
  // The reply keeps the slot's CurrentIndex and DefaultIndex unchanged.
  const SIZE_T items = (SIZE_T)from->NumItems * Cap_ItemSize(from->ItemType);
  HGLOBAL handle;
  TW_ENUMERATION* list = static_cast<TW_ENUMERATION*>(NewReply(cap, TWON_ENUMERATION, 15 + items, &handle));
  if (!list) return false;
  list->ItemType = from->ItemType;
  list->NumItems = from->NumItems;
  list->CurrentIndex = from->CurrentIndex;
  list->DefaultIndex = from->DefaultIndex;
  memcpy(list->ItemList, from->ItemList, items);
  GlobalUnlock(handle);
  return true;
}

bool Cap_MakeRange(pTW_CAPABILITY cap, const TW_RANGE* from) {
  HGLOBAL handle;
  void* range = NewReply(cap, TWON_RANGE, sizeof(TW_RANGE), &handle);
  if (!range) return false;
  memcpy(range, from, sizeof(TW_RANGE));
  GlobalUnlock(handle);
  return true;
}

bool Cap_MakeArray(pTW_CAPABILITY cap, const TW_ARRAY* from) {
  // The same sizing as the enumeration, after the array's shorter header.
  const SIZE_T items = (SIZE_T)from->NumItems * Cap_ItemSize(from->ItemType);
  HGLOBAL handle;
  TW_ARRAY* array = static_cast<TW_ARRAY*>(NewReply(cap, TWON_ARRAY, 7 + items, &handle));
  if (!array) return false;
  array->ItemType = from->ItemType;
  array->NumItems = from->NumItems;
  memcpy(array->ItemList, from->ItemList, items);
  GlobalUnlock(handle);
  return true;
}

bool Cap_MakeOneValueFromEnum(pTW_CAPABILITY cap, const TW_ENUMERATION* from, TW_UINT32 index, TW_UINT16 id) {
  HGLOBAL handle;
  TW_ONEVALUE* one = static_cast<TW_ONEVALUE*>(NewReply(cap, TWON_ONEVALUE, sizeof(TW_ONEVALUE), &handle));
  if (!one) return false;
  // The reply carries the slot's own id. The caller checks beforehand that `index` is below
  // NumItems.
  cap->Cap = id;
  one->ItemType = from->ItemType;
  one->Item = Cap_ReadItem(from->ItemList + (SIZE_T)index * Cap_ItemSize(from->ItemType), from->ItemType);
  GlobalUnlock(handle);
  return true;
}

TW_UINT16 Cap_Get(pTW_CAPABILITY cap) {
  const int index = LiveSlot(cap);
  if (!index) return BadCap();
  CapEntry& entry = g_capTable[index];
  // The slot's container stays locked while the reply is built from it and is unlocked on every
  // path below.
  void* block = GlobalLock(entry.container);
  if (!block) return BadCap();
  TW_UINT16 rc;
  switch (entry.conType) {
    case TWON_ENUMERATION: rc = ReplyResult(Cap_MakeEnum(cap, static_cast<TW_ENUMERATION*>(block))); break;
    case TWON_RANGE: rc = ReplyResult(Cap_MakeRange(cap, static_cast<TW_RANGE*>(block))); break;
    case TWON_ARRAY: rc = ReplyResult(Cap_MakeArray(cap, static_cast<TW_ARRAY*>(block))); break;
    case TWON_ONEVALUE: {
      TW_ONEVALUE* one = static_cast<TW_ONEVALUE*>(block);
      // The feeder slots are refreshed from the last device report before they are copied, so
      // MSG_GET answers the same as MSG_GETCURRENT.
      if (IsFeederSlot(index)) RefreshFeederValue(index, one);
      rc = ReplyResult(Cap_MakeOneValue(cap, one->ItemType, one->Item));
      break;
    }
    default: rc = BadCap(); break;
  }
  GlobalUnlock(entry.container);
  return rc;
}

TW_UINT16 Cap_GetCurrentOrDefault(pTW_CAPABILITY cap, TW_UINT16 msg) {
  const int index = LiveSlot(cap);
  if (!index) return BadCap();
  CapEntry& entry = g_capTable[index];
  void* block = GlobalLock(entry.container);
  if (!block) return BadCap();
  const bool current = msg == MSG_GETCURRENT;
  TW_UINT16 rc;
  switch (entry.conType) {
    case TWON_ENUMERATION: {
      const TW_ENUMERATION* list = static_cast<TW_ENUMERATION*>(block);
      // MSG_GETCURRENT takes CurrentIndex and MSG_GETDEFAULT takes DefaultIndex. An index past
      // NumItems is refused before any block is allocated.
      const TW_UINT32 at = current ? list->CurrentIndex : list->DefaultIndex;
      rc = at < list->NumItems ? ReplyResult(Cap_MakeOneValueFromEnum(cap, list, at, entry.id)) : BadCap();
      break;
    }
    case TWON_RANGE: {
      const TW_RANGE* range = static_cast<TW_RANGE*>(block);
      // A range is answered as one value that keeps its item type, so a FIX32 item is passed on in
      // its raw 32-bit form.
      rc = ReplyResult(Cap_MakeOneValue(cap, range->ItemType, current ? range->CurrentValue : range->DefaultValue));
      break;
    }
    case TWON_ONEVALUE: {
      TW_ONEVALUE* one = static_cast<TW_ONEVALUE*>(block);
      if (IsFeederSlot(index)) RefreshFeederValue(index, one);
      rc = ReplyResult(Cap_MakeOneValue(cap, one->ItemType, one->Item));
      break;
    }
    // An array slot has no current or default item, so these two messages end here with
    // TWCC_BADCAP.
    default: rc = BadCap(); break;
  }
  GlobalUnlock(entry.container);
  return rc;
}
