// Stand-ins for entries of other modules that have not landed yet. Each is
// weak, so that the real one takes its place without a second definition.
#include "dev_pending.h"

#define PENDING __attribute__((weak))

// Zero until the scan window builds its rulers.
PENDING unsigned short g_viewDpi;
