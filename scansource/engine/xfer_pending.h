// Entries of other engine modules that the main road of a scan calls and
// that no header of theirs declares yet. Each declaration goes when its
// owner's header carries it. xfer_pending.cpp stands in for them with weak
// definitions, which an owner's own definition replaces at link time.
#pragma once

// Scan run: the user-interface step at the end of a transfer.
void Xfer_EndTransferUI(void);
