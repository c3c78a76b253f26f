// Entries of other engine modules that the main road of a scan calls and
// that no header of theirs declares yet. Each declaration goes when its
// owner's header carries it. xfer_pending.cpp stands in for them with weak
// definitions, which an owner's own definition replaces at link time.
#pragma once

#include "bronvik.h"
#include "records.h"
#include "winhost/win32.h"

// Scan run: the user-interface step at the end of a transfer.
void Xfer_EndTransferUI(void);

// Capabilities.
int Cap_BuildAll(DeviceInfo* info, ScanJob* job);
int Cap_ApplyAll(ScanJob* job);
