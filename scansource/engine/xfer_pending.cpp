// Stand-ins for entries of other engine modules that the main road of a
// scan needs and that have not landed yet; each gives the plain answer of
// its module and goes as soon as its owner's version exists.
#include "dev_command.h"
#include "xfer_pending.h"

#define WH_STANDIN __attribute__((weak))

// The end of a transfer as the feeder capability reads it.
WH_STANDIN void Xfer_EndTransferUI(void) { g_devStatus.transferEnded = 1; }
