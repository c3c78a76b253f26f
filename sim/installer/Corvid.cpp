// Corvid: loaded and freed by setup, no entries called.
#include "Entries.h"

INSTALLERSIM_LIBRARY(Corvid)
