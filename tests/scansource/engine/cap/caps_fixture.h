// The engine with a described device, a current job and a built capability
// table, and the containers an application sends.
#pragma once

#include <math.h>
#include <string.h>

#include <vector>

#include "cap/cap_negotiate.h"
#include "cap/cap_table.h"
#include "dev_command.h"
#include "engine_fixture.h"
#include "joblist.h"
#include "dev/dev_scanner.h"

// A field of a packed record as a value (gtest binds references).
template <typename T>
T V(T value) {
  return value;
}

class CapsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ClearTable();
    g_scanner.devStatus = DevStatus{};
    g_scanner.cmdEntries = CommandEntries{};
    g_scanner.deviceInfo = DeviceInfo{};  // block B is then g_scanner.deviceCaps
    SetCapsU16(4, 2400);                  // maximum resolution
    SetCapsU16(10, 1200);                 // optical resolution
    SetCapsU16(24, 10200);                // 8.5 inches
    SetCapsU16(26, 14040);                // 11.7 inches
    g_scanner.deviceCaps[40] = 0x0A;      // grey and one-pass colour
    g_scanner.deviceCaps[15] = 0x03;      // adapter ready, paper in the feeder
    job_ = MakeCurrentJob();
  }
  void TearDown() override {
    ClearTable();
    for (HGLOBAL h : sent_) GlobalFree(h);
    g_scanner.cmdEntries = CommandEntries{};
    EngineTest::TearDown();
  }

  static void ClearTable() {
    for (CapEntry& e : g_capTable) {
      if (e.container) GlobalFree(e.container);
      e = CapEntry{};
    }
  }
  void Build() { Cap_BuildAll(&g_scanner.deviceInfo, job_); }

  // One request through the entry point; the condition code it left.
  TW_UINT16 Request(TW_UINT16 msg, TW_CAPABILITY* cap, TW_UINT16* cc = nullptr) {
    TW_IDENTITY app = AppIdentity(7);
    const TW_UINT16 rc = DS_Entry(&app, DG_CONTROL, DAT_CAPABILITY, msg, cap);
    TW_STATUS status{};
    DS_Entry(&app, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    if (cc) *cc = status.ConditionCode;
    return rc;
  }

  // A container as an application allocates it; freed at tear-down.
  HGLOBAL Block(SIZE_T size) {
    HGLOBAL h = GlobalAlloc(GHND, size);
    sent_.push_back(h);
    return h;
  }
  TW_CAPABILITY OneValue(TW_UINT16 id, TW_UINT16 type, TW_UINT32 item) {
    HGLOBAL h = Block(sizeof(TW_ONEVALUE));
    auto* one = static_cast<TW_ONEVALUE*>(GlobalLock(h));
    one->ItemType = type;
    one->Item = item;
    GlobalUnlock(h);
    return TW_CAPABILITY{id, TWON_ONEVALUE, h};
  }
  TW_CAPABILITY Range(TW_UINT16 id, TW_UINT16 type, const TW_UINT32 (&v)[5]) {
    HGLOBAL h = Block(sizeof(TW_RANGE));
    auto* r = static_cast<TW_RANGE*>(GlobalLock(h));
    *r = TW_RANGE{type, v[0], v[1], v[2], v[3], v[4]};
    GlobalUnlock(h);
    return TW_CAPABILITY{id, TWON_RANGE, h};
  }
  TW_CAPABILITY Enum(TW_UINT16 id, TW_UINT16 type, const std::vector<TW_UINT32>& items, TW_UINT32 current) {
    const int size = Cap_ItemSize(type);
    HGLOBAL h = Block(14 + items.size() * size);
    auto* e = static_cast<TW_ENUMERATION*>(GlobalLock(h));
    e->ItemType = type;
    e->NumItems = static_cast<TW_UINT32>(items.size());
    e->CurrentIndex = current;
    for (size_t i = 0; i < items.size(); ++i) Cap_WriteItem(e->ItemList + i * size, type, items[i]);
    GlobalUnlock(h);
    return TW_CAPABILITY{id, TWON_ENUMERATION, h};
  }

  // The container handle, read out of the packed record by value.
  static TW_HANDLE Handle(const TW_CAPABILITY& cap) { return cap.hContainer; }
  // The one value of a reply (and frees the reply).
  static bool ReplyOneValue(TW_CAPABILITY* cap, TW_ONEVALUE* out) {
    if (cap->ConType != TWON_ONEVALUE || !cap->hContainer || GlobalSize(cap->hContainer) != 6) return false;
    memcpy(out, GlobalLock(cap->hContainer), sizeof *out);
    GlobalUnlock(cap->hContainer);
    GlobalFree(cap->hContainer);
    cap->hContainer = nullptr;
    return true;
  }
  // MSG_GETCURRENT or MSG_GETDEFAULT of a capability as a number.
  double Value(TW_UINT16 id, TW_UINT16 msg = MSG_GETCURRENT) {
    TW_CAPABILITY cap{id, TWON_DONTCARE16, nullptr};
    if (Request(msg, &cap) != TWRC_SUCCESS) return NAN;
    TW_ONEVALUE one;
    if (!ReplyOneValue(&cap, &one)) return NAN;
    return AsNumber(one.ItemType, one.Item);
  }
  static double AsNumber(TW_UINT16 type, TW_UINT32 item) {
    switch (type) {
      case TWTY_FIX32: return Cap_Fix32ItemToFloat(item);
      case TWTY_INT16: return static_cast<int16_t>(item & 0xFFFF);
      case TWTY_INT8: return static_cast<int8_t>(item & 0xFF);
      case TWTY_INT32: return static_cast<int32_t>(item);
      default: return item;
    }
  }
  static TW_UINT32 AsItem(TW_UINT16 type, double v) {
    return type == TWTY_FIX32 ? Cap_FloatToFix32Item(v) : static_cast<TW_UINT32>(static_cast<int64_t>(v));
  }
  // The slot's own container, copied.
  template <typename T>
  static T Stored(int index) {
    T out;
    memcpy(&out, GlobalLock(g_capTable[index].container), sizeof out);
    GlobalUnlock(g_capTable[index].container);
    return out;
  }
  // The items of the slot's enumeration.
  static std::vector<TW_UINT32> StoredItems(int index) {
    std::vector<TW_UINT32> items;
    auto* e = static_cast<const TW_ENUMERATION*>(GlobalLock(g_capTable[index].container));
    for (TW_UINT32 i = 0; i < e->NumItems; ++i) items.push_back(Cap_ReadItem(e->ItemList + i * 2, e->ItemType));
    GlobalUnlock(g_capTable[index].container);
    return items;
  }

  ScanJob* job_ = nullptr;

 private:
  std::vector<HGLOBAL> sent_;
};
