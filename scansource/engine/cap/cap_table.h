// The capability table: one TWAIN container for each capability the source
// supports, built at open from the device descriptor and the current job,
// answered and changed by the negotiation, and applied to the job at enable.
#pragma once

#include <stdint.h>

#include "bronvik.h"
#include "records.h"
#include "twain.h"
#include "winhost/win32.h"
#include "dev/dev_scanner.h"

struct CapEntry {
  uint16_t id;        // the TWAIN capability of the slot
  uint16_t conType;   // TWON_ENUMERATION, TWON_ONEVALUE or TWON_RANGE
  HGLOBAL container;  // the slot's own container, kept while the library is loaded
  int live;           // 1 once the slot was built
  int settable;       // 1 when MSG_SET may change it
  int changed;        // 1 after an accepted MSG_SET, until the slot is rebuilt
};

enum { kCapSlots = 66 };
extern CapEntry g_capTable[kCapSlots];

// The slot of a capability id; 0 when the source does not support it.
int Cap_IdToIndex(uint16_t id);

// `info` is the descriptor root whose block B holds the device capabilities
// (g_scanner.deviceInfo); `job` may be null, the rows then take their defaults as
// current values.
int Cap_BuildEntry(const DeviceInfo* info, int index, const ScanJob* job);
int Cap_BuildAll(DeviceInfo* info, ScanJob* job);

// Applies a slot's value to the job; 0 only when CAP_FEEDERENABLED cannot be
// applied as asked.
int Cap_ApplyEntry(int index, ScanJob* job);
// Every live, settable and changed slot in index order.
int Cap_ApplyAll(ScanJob* job);
// The transfer count the application set (CAP_XFERCOUNT): -1 for as many as
// come, else 1 and more.
int Cap_XferCount(void);

// The paper sizes of ICAP_SUPPORTEDSIZES in inches: true for codes 1 to 6.
bool Cap_GetPaperSize(int code, double* width, double* height);
