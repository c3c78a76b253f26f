// The scan run: the end-of-transfer step of the user interface, the
// lowered resolution of whole-image passes, and the native and file
// transfers built on the strip reader.
#pragma once

#include "ds_state.h"
#include "winhost/win32.h"

enum { UIM_MARQUEE_ON = 1039, UIM_MARQUEE_OFF = 1040 };

// The prescan and scan buttons enabled again, the busy state ended, the
// preview's marquees back on, and the device status's end-of-transfer flag.
void Xfer_EndTransferUI(void);
// The lower resolution a whole-image pass is scanned at.
int Xfer_ReduceResolution(int dpi);
